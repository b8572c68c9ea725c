// Files named from outside: names kept as their bytes, one file under any of
// its names, pipes and devices refused before they are opened, and files
// written whole under any name.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/filepath.h"

namespace {

QByteArray Native(const QTemporaryDir& dir, const QByteArray& name)
{
    return QFile::encodeName(dir.path()) + '/' + name;
}

// The names in the folder as bytes (Qt's listing leaves out names that are no
// UTF-8); with remove, they go (Qt cannot remove them either).
QList<QByteArray> Entries(const QTemporaryDir& dir, bool remove = false)
{
    QList<QByteArray> names;
    const QByteArray folder = QFile::encodeName(dir.path());
    if (DIR* d = ::opendir(folder.constData())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] != 0 && e->d_name[1] != '.'))
                names.append(QByteArray(e->d_name));
        ::closedir(d);
    }
    if (remove)
        for (const QByteArray& n : names)
            ::unlink((folder + '/' + n).constData());
    return names;
}

bool MakeFile(const QByteArray& native, const QByteArray& bytes)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

TEST(FileNames, BytesComeBackAsTheyWentWhateverTheyAre)
{
    const QByteArray names[] = {
        "plain.ovm",
        "\xe5\xb8\xb3\xe7\xa5\xa8.ovm",      // UTF-8 Japanese
        "\xff\xfe.ovm",                      // no UTF-8 at all
        "\x8a\xbf\x8e\x9a.ovm",              // code page 932
        "\xc0\xaf overlong",                 // an overlong slash
        "\xed\xa0\x80 surrogate",            // a surrogate in UTF-8 form
        "\xf0\x9f\x98\x80 beyond the BMP",
        "\xe5\xb8 cut short",
    };
    for (const QByteArray& n : names) {
        SCOPED_TRACE(n.toHex().toStdString());
        const QString name = DecodeFileName(n);
        EXPECT_EQ(EncodeFileName(name), n);
        // UTF-8 decodes as Qt decodes it.
        if (QString::fromUtf8(n).toUtf8() == n)
            EXPECT_EQ(name, QString::fromUtf8(n));
        else
            EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
    }
    char arg0[] = "orvanta", arg1[] = "\xff\xfe.ovm", arg2[] = "-Embedding";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    const QStringList args = DecodeArguments(3, argv);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(EncodeFileName(args[0]), QByteArray("\xff\xfe.ovm"));
    EXPECT_EQ(args[1], QStringLiteral("-Embedding"));
}

TEST(FileNames, OneFileWhateverItsNameAndOnlyIt)
{
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/real")));
    ASSERT_TRUE(MakeFile(QFile::encodeName(base + QStringLiteral("/real/d.ovm")), "x"));
    ASSERT_TRUE(MakeFile(QFile::encodeName(base + QStringLiteral("/real/other.ovm")), "x"));
    ASSERT_EQ(::symlink("real", QFile::encodeName(base + QStringLiteral("/link")).constData()), 0);
    ASSERT_EQ(::symlink("d.ovm", QFile::encodeName(base + QStringLiteral("/real/soft.ovm")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(base + QStringLiteral("/real/d.ovm")).constData(),
                     QFile::encodeName(base + QStringLiteral("/real/hard.ovm")).constData()),
              0);
    const QString d = base + QStringLiteral("/real/d.ovm");
    for (const char* same : {"/real/d.ovm", "/link/d.ovm", "/real/soft.ovm", "/real/hard.ovm", "/real/../real/d.ovm"}) {
        SCOPED_TRACE(same);
        EXPECT_TRUE(IsSameFile(base + QString::fromLatin1(same), d));
    }
    EXPECT_FALSE(IsSameFile(base + QStringLiteral("/real/other.ovm"), d));
    EXPECT_FALSE(IsSameFile(QString(), d));
    // Files that are not there yet are compared by their canonical paths.
    EXPECT_TRUE(IsSameFile(base + QStringLiteral("/link/new.ovm"), base + QStringLiteral("/real/new.ovm")));
    EXPECT_EQ(CanonicalFilePath(base + QStringLiteral("/link/soft.ovm")), d);
    EXPECT_EQ(CanonicalFilePath(base + QStringLiteral("/link/new.ovm")), base + QStringLiteral("/real/new.ovm"));
    EXPECT_EQ(CanonicalFilePath(QStringLiteral("/no/such/folder/x.ovm")), QStringLiteral("/no/such/folder/x.ovm"));
}

// A pipe with no writer would make an open wait for ever: it is refused at
// once, as are a device and a folder; a file under a name that is no UTF-8
// opens.
TEST(FileNames, OnlyRegularFilesOpenAndAPipeNeverWaits)
{
    QTemporaryDir dir;
    const QByteArray pipe = Native(dir, "pipe.ovm");
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const QByteArray odd = Native(dir, "\xff\xfe.ovm");
    ASSERT_TRUE(MakeFile(odd, "content"));
    const struct Case {
        QString path;
        InputOpen expected;
    } cases[] = {
        {DecodeFileName(pipe), InputOpen::NotAFile},
        {QStringLiteral("/dev/zero"), InputOpen::NotAFile},
        {dir.path(), InputOpen::NotAFile},
        {DecodeFileName(Native(dir, "missing.ovm")), InputOpen::Failed},
        {DecodeFileName(odd), InputOpen::Opened},
    };
    QElapsedTimer t;
    t.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QFile f;
        EXPECT_EQ(OpenInputFile(f, c.path), c.expected);
        EXPECT_EQ(IsNonRegularFile(c.path), c.expected == InputOpen::NotAFile);
        if (c.expected == InputOpen::Opened) {
            EXPECT_EQ(f.readAll(), QByteArray("content"));
        }
    }
    EXPECT_LT(t.elapsed(), 2000);
    Entries(dir, true);
}

TEST(FileNames, SafeWriterReplacesTheFileOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QByteArray native = Native(dir, "\xff\xfe.ovm");
    ASSERT_TRUE(MakeFile(native, "old"));
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    const QString path = DecodeFileName(native);
    {
        SafeFileWriter w(path);
        ASSERT_TRUE(w.open());
        w.device()->write("half");
        // Not committed: the old file stays, and nothing else is left.
    }
    QFile f;
    ASSERT_EQ(OpenInputFile(f, path), InputOpen::Opened);
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
    EXPECT_EQ(Entries(dir), QList<QByteArray>{"\xff\xfe.ovm"});

    SafeFileWriter w(path);
    ASSERT_TRUE(w.open());
    w.device()->write("new");
    ASSERT_TRUE(w.commit());
    ASSERT_EQ(OpenInputFile(f, path), InputOpen::Opened);
    EXPECT_EQ(f.readAll(), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(dir), QList<QByteArray>{"\xff\xfe.ovm"});

    // Through a link the file it leads to is written, and the link stays.
    const QByteArray link = Native(dir, "link.ovm");
    ASSERT_EQ(::symlink(native.constData(), link.constData()), 0);
    SafeFileWriter through(DecodeFileName(link));
    ASSERT_TRUE(through.open());
    through.device()->write("linked");
    ASSERT_TRUE(through.commit());
    struct stat ls {};
    ASSERT_EQ(::lstat(link.constData(), &ls), 0);
    EXPECT_TRUE(S_ISLNK(ls.st_mode));
    QFile g;
    ASSERT_EQ(OpenInputFile(g, path), InputOpen::Opened);
    EXPECT_EQ(g.readAll(), QByteArray("linked"));

    // A link to no file yet, by an absolute or a relative name, through a
    // second link: the file it names is made, and the links stay.
    ASSERT_EQ(::mkdir(Native(dir, "sub").constData(), 0700), 0);
    const std::pair<QByteArray, QByteArray> dangling[] = {
        {"abs.ovm", Native(dir, "sub/made-abs.ovm")}, {"rel.ovm", "sub/made-rel.ovm"}};
    for (const auto& [name, to] : dangling) {
        const QByteArray first = Native(dir, "via-" + name), second = Native(dir, name);
        ASSERT_EQ(::symlink(to.constData(), second.constData()), 0);
        ASSERT_EQ(::symlink(name.constData(), first.constData()), 0);
        SafeFileWriter made(DecodeFileName(first));
        ASSERT_TRUE(made.open()) << name.constData();
        made.device()->write("made");
        ASSERT_TRUE(made.commit()) << name.constData();
        for (const QByteArray& l : {first, second}) {
            struct stat st2 {};
            ASSERT_EQ(::lstat(l.constData(), &st2), 0);
            EXPECT_TRUE(S_ISLNK(st2.st_mode)) << l.constData();
        }
        QFile m(DecodeFileName(to.startsWith('/') ? to : Native(dir, to)));
        ASSERT_TRUE(m.open(QIODevice::ReadOnly)) << name.constData();
        EXPECT_EQ(m.readAll(), QByteArray("made"));
    }
    // Links in a circle: the save goes to the name itself, as before.
    const QByteArray loop = Native(dir, "loop.ovm");
    ASSERT_EQ(::symlink("loop.ovm", loop.constData()), 0);
    SafeFileWriter round(DecodeFileName(loop));
    ASSERT_TRUE(round.open());
    round.device()->write("x");
    EXPECT_TRUE(round.commit());
    Entries(dir, true);
}

// A save killed midway leaves the old file intact and at most its new file,
// hidden under the save's name, where the file system gives no file without
// a name; the next save in that folder removes such files, and only them: a
// file that another writer is writing (it holds the lock) and files of other
// names stay.
TEST(FileNames, SaveKilledMidwayLeavesAtMostAFileTheNextSaveRemoves)
{
    QTemporaryDir dir;
    const QByteArray doc = Native(dir, "b.ovm");
    ASSERT_TRUE(MakeFile(doc, "old"));
    const QString path = DecodeFileName(doc);

    // The writer is a process of its own, killed while it writes.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SafeFileWriter w(path);
        if (!w.open())
            ::_exit(1);
        w.device()->write(QByteArray(1 << 20, 'x'));
        static_cast<QFile*>(w.device())->flush();
        (void)!::write(ready[1], "w", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QList<QByteArray> left;
    for (const QByteArray& n : Entries(dir))
        if (n != "b.ovm")
            left.append(n);
    ASSERT_LE(left.size(), 1);
    if (!left.isEmpty()) {
        EXPECT_TRUE(IsSaveFileName(left[0]) && left[0].startsWith(".b.ovm.orvanta-")) << left[0].constData();
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));

    // What a writer killed on a file system without nameless files left (no
    // process holds it), and the file of a writer at work in another
    // instance (it holds the lock).
    const QByteArray stale = ".b.ovm.orvanta-stale000.tmp", live = ".c.ovm.orvanta-0123abcd.tmp";
    for (const QByteArray& n : {stale, live}) {
        EXPECT_TRUE(IsSaveFileName(n)) << n.constData();
        ASSERT_TRUE(MakeFile(Native(dir, n), "half"));
    }
    const int held = ::open(Native(dir, live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Of other names, or like it but not of its form: never removed.
    const QList<QByteArray> others{".b.ovm.cniz18.tmp", "k.csv.OFMCPN", ".b.ovm.orvanta-ABCDEFGH.tmp",
                                   ".b.ovm.orvanta-abcdefg.tmp", "b.ovm.orvanta-abcdefgh.tmp", ".orvanta-abcdefgh.tmp"};
    for (const QByteArray& n : others) {
        EXPECT_FALSE(IsSaveFileName(n)) << n.constData();
        ASSERT_TRUE(MakeFile(Native(dir, n), "keep"));
    }
    // A link of the form leads elsewhere: neither it nor its file goes.
    QTemporaryDir elsewhere;
    const QByteArray target = Native(elsewhere, "kept.ovm");
    ASSERT_TRUE(MakeFile(target, "kept"));
    const QByteArray link = ".k.ovm.orvanta-0000link.tmp";
    ASSERT_EQ(::symlink(target.constData(), Native(dir, link).constData()), 0);

    SafeFileWriter next(path);
    ASSERT_TRUE(next.open());
    next.device()->write("new");
    ASSERT_TRUE(next.commit());
    const QList<QByteArray> after = Entries(dir);
    EXPECT_FALSE(after.contains(stale));
    for (const QByteArray& n : left)
        EXPECT_FALSE(after.contains(n)) << n.constData();
    EXPECT_TRUE(after.contains(live));
    for (const QByteArray& n : others)
        EXPECT_TRUE(after.contains(n)) << n.constData();
    EXPECT_TRUE(after.contains(link));
    QFile kept(QFile::decodeName(target));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new"));

    // Once its writer is gone, the next sweep takes it too.
    ::close(held);
    EXPECT_EQ(RemoveStaleSaveFiles(dir.path()), 1);
    EXPECT_FALSE(Entries(dir).contains(live));
    Entries(dir, true);
}

// The new file of a save is named for the target, within the longest name a
// folder takes.
TEST(FileNames, SaveFileNameFitsBesideALongName)
{
    QTemporaryDir dir;
    const QByteArray name = QByteArray(250, 'n') + ".ovm";
    const QString path = DecodeFileName(Native(dir, name));
    SafeFileWriter w(path);
    ASSERT_TRUE(w.open());
    w.device()->write("x");
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(Entries(dir), QList<QByteArray>{name});
    Entries(dir, true);
}

} // namespace
