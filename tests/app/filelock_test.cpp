// The lock of an open document: its name, one holder per path, and the lock
// between two real processes (this test binary started again as the holder).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include "app/layboardapp.h"
#include "apptestenv.h"
#include "platform/filelock.h"

namespace {

constexpr char kChildEnv[] = "ORV_LOCK_CHILD_PATH";

TEST(DocLock, NameFromThePathWithCaseKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/Sub")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/Sub"), base + QStringLiteral("/link")));
    QString expected = base + QStringLiteral("/Sub/X.OVM");
    expected.replace(QLatin1Char('/'), QLatin1Char('|'));

    const QString same[] = {
        base + QStringLiteral("/Sub/X.OVM"),
        QStringLiteral("\"") + base + QStringLiteral("/Sub/X.OVM\""),
        base + QStringLiteral("/Sub/../Sub/X.OVM"),
        base + QStringLiteral("/link/X.OVM"),
    };
    for (const QString& p : same)
        EXPECT_EQ(DocLockName(p), expected) << p.toStdString();
    EXPECT_NE(DocLockName(base + QStringLiteral("/Sub/x.ovm")), expected);
    EXPECT_TRUE(DocLockName(QStringLiteral("C:\\A\\X.OVM")).endsWith(QStringLiteral("|C:|A|X.OVM")));
}

TEST(DocLock, OnePathIsLockedOnceAndOtherFilesNever)
{
    AppTestEnv env;
    CLayboardApp app;
    const QString path = env.Path(QStringLiteral("Form.OVM"));
    HDOCLOCK first = app.LockDocumentFile(path);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(env.messages.isEmpty());

    EXPECT_EQ(app.LockDocumentFile(QStringLiteral("\"") + path + QStringLiteral("\"")), nullptr);
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], QStringLiteral("このファイルは既に開いています。"));

    // A file that is not a document gets no lock and no message.
    EXPECT_EQ(app.LockDocumentFile(env.Path(QStringLiteral("notes.txt"))), nullptr);
    EXPECT_EQ(env.messages.size(), 1);

    app.m_hDocMutex = first;
    app.m_nUnlockDelayMs = 0;
    EXPECT_TRUE(app.UnlockDocumentFile());
    EXPECT_EQ(app.m_hDocMutex, nullptr);
    EXPECT_FALSE(app.UnlockDocumentFile());
    HDOCLOCK again = app.LockDocumentFile(path);
    EXPECT_NE(again, nullptr);
    ReleaseDocLock(again);
}

TEST(DocLock, UnlockWaitsASecond)
{
    AppTestEnv env;
    CLayboardApp app;
    app.m_hDocMutex = app.LockDocumentFile(env.Path(QStringLiteral("a.ovm")));
    ASSERT_NE(app.m_hDocMutex, nullptr);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(app.UnlockDocumentFile());
    EXPECT_GE(t.elapsed(), 990);
}

// The holder: started by the test below with the path in its environment.
TEST(DocLockChild, HoldLock)
{
    const QString path = qEnvironmentVariable(kChildEnv);
    if (path.isEmpty())
        GTEST_SKIP() << "only run as the holder of a lock";
    DWORD err = 0;
    HDOCLOCK lock = AcquireDocLock(DocLockName(path), &err);
    ASSERT_NE(lock, nullptr) << err;
    std::printf("locked\n");
    std::fflush(stdout);
    // Held until the parent ends this process.
    for (int i = 0; i < 600; ++i)
        QThread::msleep(100);
}

TEST(DocLock, SecondProcessIsRefusedUntilTheHolderDies)
{
    AppTestEnv env;
    const QString path = env.Path(QStringLiteral("Shared.ovm"));
    QProcess child;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QString::fromLatin1(kChildEnv), path);
    child.setProcessEnvironment(pe);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DocLockChild.HoldLock")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("locked") && child.waitForReadyRead(10000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("locked")) << out.toStdString();

    CLayboardApp app;
    EXPECT_EQ(app.LockDocumentFile(path), nullptr);
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], QStringLiteral("このファイルは既に開いています。"));

    // The kernel drops the lock of a process that dies.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    HDOCLOCK lock = app.LockDocumentFile(path);
    EXPECT_NE(lock, nullptr);
    ReleaseDocLock(lock);
}

} // namespace
