// The document file through the running application: files dropped onto
// the main window, the recent files, a failed open.
#include <QApplication>
#include <QDir>
#include <unistd.h>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include "runningapp.h"
#include "app/docfile.h"
#include "app/layboarddoc.h"
#include "app/tabledata.h"
#include "docfiletest.h"
#include "components/pdfconv/pdfconv.h"
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/filelock.h"
#include "platform/filepath.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/table.h"
#include "tests/common/childprocess.h"
#include "tests/common/docfixture.h"
#include "tests/common/needs.h"
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// A document file with a table of size x size, its last cell holding the
// text, written by a document of its own.
bool SaveTableDocument(const QString& path, int size, const char16_t* text)
{
    CLayboardDoc other;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&other);
    table->NewTable(size, size);
    table->SetCell(size - 1, size - 1, WString(text));
    other.m_pTable = table.release();
    return other.OnSaveDocument(path);
}

class RunningApp : public RunningAppTest {
protected:
    // A document file with table data, written by a document of its own.
    QString MakeFile(const char* name)
    {
        const QString path = env.Path(QString::fromUtf8(name));
        EXPECT_TRUE(SaveTableDocument(path, 2, u"中身"));
        return path;
    }
};

TEST_F(RunningApp, DroppedFileIsOpenedAndJoinsTheRecentFiles)
{
    const QString path = MakeFile("dropped.ovm");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window (the event loop's drag machinery is not running).
    static_cast<QObject*>(app->m_pMainWnd)->event(&drop);

    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("dropped.ovm"));
    ASSERT_NE(doc->GetTable(), nullptr);
    EXPECT_EQ(doc->GetTable()->GetCell(1, 1), WString(u"中身"));
    ASSERT_NE(app->GetRecentFileList(), nullptr);
    EXPECT_EQ((*app->GetRecentFileList())[0], path);
    EXPECT_NE(app->m_hDocMutex, nullptr);
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'|').toStdString();
}

// File > Open, No to saving the changes, a truncated file: the message names
// the file, and the document shown stays with its changes, its name and its
// lock.
TEST_F(RunningApp, DamagedFileLeavesTheDocumentShownAndIsNamed)
{
    const QString good = MakeFile("good.ovm");
    ASSERT_NE(app->OpenDocumentFile(good), nullptr);
    doc->GetTable()->SetCell(0, 0, WString(u"変更"));
    doc->SetModifiedFlag(TRUE);
    const QString bad = env.Path(QStringLiteral("bad.ovm"));
    WriteAll(bad, ReadAll(good).left(40));

    DocFileDialogs dialogs;
    dialogs.open = [&](QWidget*, const QString&, int) { return bad; };
    SetDocFileDialogs(dialogs);
    env.answers = {IDNO};
    doc->OnFileOpen();
    SetDocFileDialogs({});

    EXPECT_EQ(env.messages, (QStringList{LoadResString(61451), bad + QStringLiteral("\nﾌｧｲﾙを読み込むことができません。")}));
    EXPECT_EQ(doc->GetPathName(), good);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("good.ovm"));
    ASSERT_NE(doc->GetTable(), nullptr);
    EXPECT_EQ(doc->GetTable()->GetCell(0, 0), WString(u"変更"));
    EXPECT_EQ(doc->GetTable()->GetCell(1, 1), WString(u"中身"));
    EXPECT_TRUE(doc->IsModified());
    // The document's own file stays locked; the damaged one is free again.
    DWORD err = 0;
    EXPECT_EQ(AcquireDocLock(good, &err), nullptr);
    HDOCLOCK probe = AcquireDocLock(bad, &err);
    EXPECT_NE(probe, nullptr);
    ReleaseDocLock(probe);
}

TEST_F(RunningApp, OpeningAFileHeldElsewhereAfterNoKeepsTheChangesMarked)
{
    const QString mine = MakeFile("mine.ovm");
    const QString held = MakeFile("held.ovm");
    ASSERT_NE(app->OpenDocumentFile(mine), nullptr);
    doc->GetTable()->SetCell(0, 0, WString(u"変更"));
    doc->SetModifiedFlag(TRUE);

    // A second instance holds the other file.
    LockHolder other(held);
    ASSERT_TRUE(other.locked());

    DocFileDialogs dialogs;
    dialogs.open = [&](QWidget*, const QString&, int) { return held; };
    SetDocFileDialogs(dialogs);
    env.messages.clear();
    env.answers = {IDNO};
    doc->OnFileOpen();
    SetDocFileDialogs({});
    other.release();

    EXPECT_EQ(env.messages, (QStringList{LoadResString(61451), QStringLiteral("このファイルは既に開いています。")}));
    EXPECT_EQ(doc->GetPathName(), mine);
    EXPECT_EQ(doc->GetTable()->GetCell(0, 0), WString(u"変更"));
    EXPECT_TRUE(doc->IsModified());
}

// The open document reached again through a link to its folder or to
// itself, or through a hard link, is the document already open: nothing is
// read, nothing is refused.
TEST_F(RunningApp, TheOpenDocumentUnderAnotherNameIsTheSameDocument)
{
    const QString real = env.Path(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString path = MakeFile("real/d.ovm");
    ASSERT_TRUE(QFile::link(real, env.Path(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(path, real + QStringLiteral("/soft.ovm")));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(real + QStringLiteral("/hard.ovm")).constData()), 0);
    ASSERT_NE(app->OpenDocumentFile(path), nullptr);
    doc->GetTable()->SetCell(0, 0, WString(u"変更"));
    doc->SetModifiedFlag(TRUE);
    for (const QString& name : {env.Path(QStringLiteral("link/d.ovm")), real + QStringLiteral("/soft.ovm"),
                                real + QStringLiteral("/hard.ovm")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(app->OpenDocumentFile(name), doc);
        EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'|').toStdString();
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->GetTable()->GetCell(0, 0), WString(u"変更"));
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST(AppStartupOnce, FileOnTheCommandLineIsPreparedOnce)
{
    // An earlier edition's file says so as it is prepared: once.
    AppTestEnv env;
    const QString path = env.Path(QStringLiteral("lite.ovd"));
    ASSERT_TRUE(SaveTableDocument(env.Path(QStringLiteral("lite.ovm")), 1, u""));
    ASSERT_TRUE(QFile::copy(env.Path(QStringLiteral("lite.ovm")), path));
    CLayboardApp::SetCommandLine(QStringList{path});
    CLayboardApp app;
    app.m_nUnlockDelayMs = 0;
    ASSERT_TRUE(app.InitApplication());
    app.InitInstance();
    EXPECT_EQ(env.messages.count(LoadResString(62078)), 1) << env.messages.join(u'|').toStdString();
    app.ExitInstance();
}
// A document whose name is no UTF-8 (bytes FF FE), given on the command line
// as main() has it: it opens, its lock is taken, and saving writes that very
// file and no other.
TEST(AppStartupOnce, ADocumentNamedInBytesThatAreNoUtf8OpensAndSavesInPlace)
{
    AppTestEnv env;
    const QString plain = env.Path(QStringLiteral("plain.ovm"));
    ASSERT_TRUE(SaveTableDocument(plain, 1, u"元"));
    const QByteArray name = QFile::encodeName(env.Path(QString())) + "/\xff\xfe.ovm";
    ASSERT_EQ(::rename(QFile::encodeName(plain).constData(), name.constData()), 0);
    QByteArray arg0("orvanta"), arg1(name);
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    CLayboardApp::SetCommandLine(DecodeArguments(2, argv));
    {
        CLayboardApp app;
        app.m_nUnlockDelayMs = 0;
        ASSERT_TRUE(app.InitApplication());
        ASSERT_TRUE(app.InitInstance()) << env.messages.join(u'|').toStdString();
        EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'|').toStdString();
        CLayboardDoc* doc = app.GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(EncodeFileName(doc->GetPathName()), name);
        ASSERT_NE(doc->GetTable(), nullptr);
        EXPECT_EQ(doc->GetTable()->GetCell(0, 0), WString(u"元"));
        // Held under its own bytes.
        DWORD err = 0;
        EXPECT_EQ(AcquireDocLock(doc->GetPathName(), &err), nullptr);
        EXPECT_EQ(err, ERROR_ALREADY_EXISTS);

        doc->GetTable()->SetCell(0, 0, WString(u"新"));
        doc->SetModifiedFlag(TRUE);
        EXPECT_EQ(doc->DoFileSave(), 1);
        app.ExitInstance();
    }
    // The file under those bytes holds the change; nothing else was written.
    CLayboardDoc back;
    ASSERT_TRUE(back.OnOpenDocument(DecodeFileName(name)));
    ASSERT_NE(back.GetTable(), nullptr);
    EXPECT_EQ(back.GetTable()->GetCell(0, 0), WString(u"新"));
    QStringList documents = QDir(env.Path(QString())).entryList(QDir::Files);
    documents.removeAll(QStringLiteral("profile.ini"));
    EXPECT_TRUE(documents.isEmpty()) << documents.join(u'|').toStdString();
    ::unlink(name.constData());
}

// Run by the test below inside a mount namespace of its own, where TMPDIR is
// a file system of 64 KiB: opens the document and prints what it was told.
const bool kFullTempRegistered = RegisterChildProcess("open-with-full-temp", [] {
    SetMessageBoxHook([](const QString& text, UINT) {
        std::printf("message=%s\n", text.toUtf8().replace('\n', ' ').constData());
        return IDOK;
    });
    if (!LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)))
        return 3;
    CLayboardDoc doc;
    const BOOL opened = doc.OnOpenDocument(qEnvironmentVariable("ORV_TEST_DOCUMENT"));
    std::printf("opened=%d\n", int(opened));
    // A PDF page as the background is written into the same folder.
    PdfConvSetHelperFolder(QStringLiteral(ORV_BIN_DIR));
    const BOOL loaded = doc.LoadBackgroundFile(QStringLiteral(ORV_SOURCE_DIR "/tests/fuzz/corpus/pdfrender/two_pages.pdf"),
                                               1, 96, QString());
    std::printf("loaded=%d\n", int(loaded));
    std::fflush(stdout);
    return 0;
});

// A sound document with a JPEG background, and a PDF page as a background,
// while the temporary folder is full: the messages say the folder is full,
// not that the files cannot be read.
TEST(FullTemporaryFolder, SoundFilesSayTheFolderIsFull)
{
    ORV_NEED_TOOL("unshare");
    AppTestEnv env;
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    const QString path = env.Path(QStringLiteral("form.ovm"));
    {
        // Noise keeps the JPEG large: some hundred kilobytes.
        QImage noise(400, 400, QImage::Format_RGB32);
        quint32 x = 12345;
        for (int y = 0; y < noise.height(); ++y)
            for (int i = 0; i < noise.width(); ++i) {
                x = x * 1103515245u + 12345u;
                noise.setPixel(i, y, x >> 8);
            }
        CLayboardDoc d;
        ASSERT_TRUE(SetBackground(d, noise));
        d.GetImage()->SetType(imageJpeg);
        ASSERT_TRUE(d.OnSaveDocument(path));
        ASSERT_GT(QFileInfo(path).size(), 128 * 1024);
        // With room it opens.
        CLayboardDoc again;
        ASSERT_TRUE(again.OnOpenDocument(path));
    }
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    ORV_NEED(probe.waitForFinished(10000) && probe.exitCode() == 0, "mount namespaces of the user (unshare -rm)");

    QTemporaryDir mount;
    QProcess child;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("ORV_TEST_CHILD"), QStringLiteral("open-with-full-temp"));
    pe.insert(QStringLiteral("ORV_TEST_DOCUMENT"), path);
    pe.insert(QStringLiteral("TMPDIR"), mount.path());
    child.setProcessEnvironment(pe);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$TMPDIR\" && exec \"$0\""),
                 QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    EXPECT_TRUE(out.contains(QStringLiteral("opened=0"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("loaded=0"))) << out.toStdString();
    const QString full = QStringLiteral("message=一時ﾌｫﾙﾀﾞ %1 に空きがないため、ﾌｧｲﾙを読み込むことができません。").arg(mount.path());
    EXPECT_EQ(out.count(full), 2) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("message=")), 2) << out.toStdString();
    FreeImageLibrary();
}

// What a save killed midway left beside a document goes when a document of
// that folder is opened: a save's new file that no process holds; the one
// another instance is writing (it holds the lock) and files of other names
// stay.
TEST_F(RunningApp, OpenRemovesWhatAKilledSaveLeftInTheFolder)
{
    QDir().mkpath(env.Path(QStringLiteral("docs")));
    const QString path = env.Path(QStringLiteral("docs/form.ovm"));
    ASSERT_TRUE(SaveTableDocument(path, 2, u"中身"));
    const QString stale = env.Path(QStringLiteral("docs/.form.ovm.orvanta-cniz18ab.tmp"));
    const QString live = env.Path(QStringLiteral("docs/.other.ovm.orvanta-0123abcd.tmp"));
    const QString foreign = env.Path(QStringLiteral("docs/k.csv.OFMCPN"));
    for (const QString& f : {stale, live, foreign})
        WriteAll(f, QByteArray(4096, 'x'));
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    ASSERT_NE(app->OpenDocumentFile(path), nullptr);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    ::close(held);
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'|').toStdString();
}

// Run by the test below as a user who may write the files but not their
// folder: saves the document and the table data there and prints what it was
// told.
const bool kClosedFolderRegistered = RegisterChildProcess("save-in-closed-folder", [] {
    QTemporaryDir own;
    QDir().mkpath(own.filePath(QStringLiteral("run")));
    QFile::setPermissions(own.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own.filePath(QStringLiteral("run"))));
    SetProfileFile(own.filePath(QStringLiteral("profile.ini")));
    SetMessageBoxHook([](const QString& text, UINT) {
        std::printf("message=%s\n", text.toUtf8().replace('\n', ' ').constData());
        std::fflush(stdout);
        return IDYES;
    });
    const QString folder = qEnvironmentVariable("ORV_TEST_FOLDER");
    CLayboardDoc doc;
    const QString path = folder + QStringLiteral("/form.ovm");
    std::printf("opened=%d\n", int(doc.OnOpenDocument(path)));
    std::fflush(stdout);
    // What the framework's open does besides: the document's name.
    doc.SetPathName(path, FALSE);
    doc.SetModifiedFlag(TRUE);
    std::printf("saved=%d\n", doc.DoFileSave());
    std::fflush(stdout);
    if (!doc.GetTable())
        return 3;
    QString pick;
    SetTableDataDialogs({nullptr, [&](const QString&, int*) { return pick; }, nullptr});
    for (const char* name : {"k.csv", "k.xls", "k.ovt"}) {
        pick = folder + QLatin1Char('/') + QLatin1String(name);
        doc.OnSaveTableData();
        std::printf("table=%s\n", name);
        std::fflush(stdout);
    }
    SetTableDataDialogs({});
    std::fflush(stdout);
    return 0;
});

// A file the user may write in a folder they may not: the save makes its new
// file in the folder and cannot, and the message names the folder, for the
// document and for each kind of table file. The files stay as they were.
TEST(ClosedFolder, SaveRefusedByTheFolderNamesIt)
{
    AppTestEnv env;
    QTemporaryDir base;
    ASSERT_TRUE(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                       | QFile::ExeOther));
    const QString folder = base.filePath(QStringLiteral("閉じたﾌｫﾙﾀﾞ"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(SaveTableDocument(folder + QStringLiteral("/form.ovm"), 2, u"中身"));
    const QByteArray before = ReadAll(folder + QStringLiteral("/form.ovm"));
    for (const char* name : {"k.csv", "k.xls", "k.ovt"})
        WriteAll(folder + QLatin1Char('/') + QLatin1String(name), "old");
    // Root writes anywhere by the permission bits: the save then runs as a
    // user of no rights, who owns the files but not the folder.
    const bool root = ::geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    for (const char* name : {"form.ovm", "k.csv", "k.xls", "k.ovt"}) {
        const QByteArray f = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_EQ(::chmod(f.constData(), 0644), 0);
        if (root) {
            ASSERT_EQ(::chown(f.constData(), kNobody, kNobody), 0);
        }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    QProcess child;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("ORV_TEST_CHILD"), QStringLiteral("save-in-closed-folder"));
    pe.insert(QStringLiteral("ORV_TEST_FOLDER"), folder);
    pe.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    pe.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    child.setProcessEnvironment(pe);
    if (root) {
        ORV_NEED_TOOL("setpriv");
        child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()});
    } else {
        child.start(QCoreApplication::applicationFilePath(), {});
    }
    const bool finished = child.waitForFinished(20000);
    if (!finished)
        child.kill();
    child.waitForFinished(5000);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QString out = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    ASSERT_TRUE(finished) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("opened=1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("saved=0"))) << out.toStdString();
    const QString docMessage =
        QStringLiteral("message=ﾌｫﾙﾀﾞ %1 に書き込むことができないため、ﾌｧｲﾙを保存することができません。").arg(folder);
    const QString tableMessage =
        QStringLiteral("message=ﾌｫﾙﾀﾞ %1 に書き込むことができないため、表ﾃﾞｰﾀを保存することができません。").arg(folder);
    EXPECT_EQ(out.count(docMessage), 1) << out.toStdString();
    EXPECT_EQ(out.count(tableMessage), 3) << out.toStdString();
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/form.ovm")), before);
    for (const char* name : {"k.csv", "k.xls", "k.ovt"}) {
        EXPECT_EQ(ReadAll(folder + QLatin1Char('/') + QLatin1String(name)), QByteArray("old")) << name;
    }
}

// A settings file is a named pipe, the program's own or the company's that
// the settings read too: opening it would wait for a writer for ever. The
// program starts with the default settings, keeps what this run sets and
// says so once; the pipe is never opened and stays a pipe.
void StartWithSettingsFileThatIsAPipe(const QString& name)
{
    {
        AppTestEnv env;
        ASSERT_TRUE(QDir().mkpath(env.Path(QStringLiteral("config/Tavrel"))));
        const QString fifo = env.Path(QStringLiteral("config/") + name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Back to the user's own settings file, under the test's config folder.
        SetProfileFile(QString());

        // Anyone who opens the pipe to read is found out (and let go with an
        // empty file, so that the test ends).
        std::atomic<bool> done{false}, opened{false};
        std::thread watch([&] {
            while (!done) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        {
            CLayboardApp app;
            app.m_nUnlockDelayMs = 0;
            const bool started = app.InitApplication() && app.InitInstance();
            EXPECT_TRUE(started);
            if (started) {
                EXPECT_NE(app.GetActiveDocument(), nullptr);
                WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), 7);
                EXPECT_EQ(GetProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), 0), 7);
                app.ExitInstance();
            }
        }
        done = true;
        watch.join();
        EXPECT_FALSE(opened);
        EXPECT_EQ(env.messages.count(LoadResString(IDS_SETTINGS_NOT_A_FILE, fifo)), 1)
            << env.messages.join(u'|').toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        ::unlink(QFile::encodeName(fifo).constData());
    }
}

TEST(AppStartupOnce, SettingsFileThatIsAPipeIsRefusedAndTheProgramStarts)
{
    StartWithSettingsFileThatIsAPipe(QString::fromUtf16(u"Tavrel/Orvanta Vista対応版.ini"));
}

TEST(AppStartupOnce, CompanySettingsFileThatIsAPipeIsRefusedAndTheProgramStarts)
{
    StartWithSettingsFileThatIsAPipe(QStringLiteral("Tavrel.ini"));
}

} // namespace
