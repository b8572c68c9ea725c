#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include "tests/common/childprocess.h"
#include <sys/stat.h>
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

// Run by the test below in a second process: prints its folder and leaves a file in it.
const bool kChildRegistered = RegisterChildProcess("temp-folder", [] {
    const QString p = MakeUniqueTempPath(QStringLiteral("orvnt2"), QStringLiteral("jpg"));
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write("x");
    f.close();
    printf("CHILDDIR=%s\n", QFile::encodeName(GetInstanceTempDir()).constData());
    fflush(stdout);
    return 0;
});

TEST(TempDir, OtherProcessHasItsOwnFolderRemovedAtExit)
{
    QProcess child;
    StartChildProcess(child, "temp-folder");
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const int at = out.indexOf(QStringLiteral("CHILDDIR="));
    ASSERT_GE(at, 0) << out.toStdString();
    const QString childDir = out.mid(at + 9).section(QLatin1Char('\n'), 0, 0).trimmed();
    ASSERT_FALSE(childDir.isEmpty());
    EXPECT_NE(childDir, GetInstanceTempDir());
    EXPECT_FALSE(QFileInfo::exists(childDir));
}
