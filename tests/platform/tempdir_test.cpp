#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/common/childprocess.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include "platform/tempdir.h"

TEST(TempDir, PrivateFolderAndUniqueNames)
{
    const QString dir = GetInstanceTempDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_EQ(dir, GetInstanceTempDir());
    EXPECT_TRUE(QDir::isAbsolutePath(dir));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString p = MakeUniqueTempPath(QStringLiteral("orvnt2"), QStringLiteral(".bmp"));
        EXPECT_EQ(QFileInfo(p).absolutePath(), dir);
        EXPECT_TRUE(QFileInfo(p).fileName().startsWith(QStringLiteral("orvnt2")));
        EXPECT_TRUE(p.endsWith(QStringLiteral(".bmp")));
        EXPECT_FALSE(QFileInfo::exists(p));
        EXPECT_FALSE(seen.contains(p));
        seen.insert(p);
    }
    EXPECT_TRUE(MakeUniqueTempPath(QStringLiteral("a"), QStringLiteral("jpg")).endsWith(QStringLiteral(".jpg")));
    EXPECT_FALSE(QFileInfo(MakeUniqueTempPath(QStringLiteral("a"), QString())).fileName().contains(QLatin1Char('.')));
}

TEST(TempDir, NameTakenByAFileIsSkipped)
{
    // A file placed under the next name must not be handed out.
    const QString p1 = MakeUniqueTempPath(QStringLiteral("x"), QStringLiteral("tmp"));
    const QString dir = QFileInfo(p1).absolutePath();
    const int n = QFileInfo(p1).completeBaseName().mid(1).toInt();
    const QString taken = dir + QStringLiteral("/x%1.tmp").arg(n + 1);
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString p2 = MakeUniqueTempPath(QStringLiteral("x"), QStringLiteral("tmp"));
    EXPECT_NE(p2, taken);
    EXPECT_FALSE(QFileInfo::exists(p2));
    QFile::remove(taken);
}

// Run by the tests below: makes its folder under TMPDIR with a file in it,
// says where, and lives until its input closes or it is killed.
const bool kLiveChildRegistered = RegisterChildProcess("temp-folder-live", [] {
    const QString p = MakeUniqueTempPath(QStringLiteral("Orvn2ForJpg"), QStringLiteral("jpg"));
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write("jpeg");
    f.close();
    printf("CHILDDIR=%s\n", QFile::encodeName(GetInstanceTempDir()).constData());
    fflush(stdout);
    getchar();
    return 0;
});

namespace {
QString StartLiveChild(QProcess& child, const QString& tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    StartChildProcess(child, "temp-folder-live", env);
    QByteArray out;
    while (!out.contains('\n') && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    const int at = out.indexOf("CHILDDIR=");
    return at < 0 ? QString() : QString::fromLocal8Bit(out.mid(at + 9).trimmed());
}
} // namespace

TEST(TempDir, OtherProcessHasItsOwnFolderRemovedAtExit)
{
    QProcess child;
    const QString childDir = StartLiveChild(child, QDir::tempPath());
    ASSERT_FALSE(childDir.isEmpty());
    EXPECT_NE(childDir, GetInstanceTempDir());
    EXPECT_TRUE(QFileInfo(childDir).isDir());
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(childDir));
}

// A killed instance leaves its folder; the next start removes it, and only
// it: a running instance's folder, a folder without an instance lock (of no
// instance this program can tell about), one of another user, and a link
// of the name stay.
TEST(TempDir, FoldersOfInstancesThatNoLongerRunAreRemovedAtTheNextStart)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcess killed, running;
    const QString dead = StartLiveChild(killed, tmp.path());
    const QString alive = StartLiveChild(running, tmp.path());
    ASSERT_FALSE(dead.isEmpty());
    ASSERT_FALSE(alive.isEmpty());
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo(dead).isDir());
    EXPECT_EQ(QDir(dead).entryList(QDir::Files).filter(QStringLiteral("Orvn2ForJpg")).size(), 1);

    QStringList kept = {alive};
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("orvanta-nolock")));
    kept << tmp.filePath(QStringLiteral("orvanta-nolock"));
    // A link of the name to a folder whose lock is free is not followed.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("target")));
    ASSERT_TRUE(QFile(tmp.filePath(QStringLiteral("target/instance.lock"))).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("target")), tmp.filePath(QStringLiteral("orvanta-linked"))));
    kept << tmp.filePath(QStringLiteral("orvanta-linked")) << tmp.filePath(QStringLiteral("target/instance.lock"));
    if (geteuid() == 0) {
        // Another user's folder with a free lock (only root can make one here).
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("orvanta-others")));
        const QString lock = tmp.filePath(QStringLiteral("orvanta-others/instance.lock"));
        ASSERT_TRUE(QFile(lock).open(QIODevice::WriteOnly));
        ASSERT_EQ(chown(QFile::encodeName(tmp.filePath(QStringLiteral("orvanta-others"))).constData(), 65534, 65534), 0);
        ASSERT_EQ(chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
        kept << lock;
    }

    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const int removed = RemoveLeftoverTempDirs();
    qputenv("TMPDIR", oldTmp);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(QFileInfo::exists(dead));
    for (const QString& k : kept)
        EXPECT_TRUE(QFileInfo::exists(k)) << k.toStdString();

    running.closeWriteChannel();
    ASSERT_TRUE(running.waitForFinished(10000));
    // An instance that ends removes its own.
    EXPECT_FALSE(QFileInfo::exists(alive));
}
