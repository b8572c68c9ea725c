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
#include "tests/common/childprocess.h"
#include <cstdio>
#include <unistd.h>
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

// The lock is released first, then the unlock waits a second.
TEST(DocLock, UnlockReleasesThenWaitsASecond)
{
    AppTestEnv env;
    CLayboardApp app;
    const QString path = env.Path(QStringLiteral("a.ovm"));
    app.m_hDocMutex = app.LockDocumentFile(path);
    ASSERT_NE(app.m_hDocMutex, nullptr);
    QList<int> waits;
    app.m_waitAfterUnlock = [&](int ms) {
        waits.append(ms);
        HDOCLOCK other = AcquireDocLock(path, nullptr);
        EXPECT_NE(other, nullptr);
        ReleaseDocLock(other);
    };
    EXPECT_TRUE(app.UnlockDocumentFile());
    EXPECT_EQ(waits, QList<int>{1000});
    EXPECT_EQ(app.m_hDocMutex, nullptr);
}

// The holder: started by the test below with the path in its environment.
const bool kHolderRegistered = RegisterChildProcess("hold-lock", [] {
    const QString path = qEnvironmentVariable(kChildEnv);
    DWORD err = 0;
    HDOCLOCK lock = AcquireDocLock(path, &err);
    if (!lock)
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    // Held until the parent ends this process (or its input closes).
    std::getchar();
    return 0;
});

// Starts the holder of the path's lock: true once it holds it.
bool StartHolder(QProcess& child, const QString& path)
{
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QString::fromLatin1(kChildEnv), path);
    StartChildProcess(child, "hold-lock", pe);
    if (!child.waitForStarted(10000))
        return false;
    QByteArray out;
    while (!out.contains("locked") && child.waitForReadyRead(10000))
        out += child.readAllStandardOutput();
    return out.contains("locked");
}

TEST(DocLock, SecondProcessIsRefusedUntilTheHolderDies)
{
    AppTestEnv env;
    const QString path = env.Path(QStringLiteral("Shared.ovm"));
    QProcess child;
    ASSERT_TRUE(StartHolder(child, path));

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

// Another instance holds a document: under any name of that file (a link to
// it, a link to its folder, a hard link) it is refused, and under the name of
// another file not.
TEST(DocLock, AFileHeldElsewhereIsRefusedUnderEveryNameOfIt)
{
    AppTestEnv env;
    const QString real = env.Path(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString path = real + QStringLiteral("/d.ovm");
    for (const char* name : {"/d.ovm", "/other.ovm"}) {
        QFile f(real + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(real, env.Path(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(path, real + QStringLiteral("/soft.ovm")));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(real + QStringLiteral("/hard.ovm")).constData()), 0);

    QProcess child;
    ASSERT_TRUE(StartHolder(child, path));

    CLayboardApp app;
    for (const QString& name : {env.Path(QStringLiteral("link/d.ovm")), real + QStringLiteral("/soft.ovm"),
                                real + QStringLiteral("/hard.ovm"), env.Path(QStringLiteral("link/hard.ovm"))}) {
        SCOPED_TRACE(name.toStdString());
        env.messages.clear();
        EXPECT_EQ(app.LockDocumentFile(name), nullptr);
        EXPECT_EQ(env.messages, QStringList{QStringLiteral("このファイルは既に開いています。")});
    }
    HDOCLOCK other = app.LockDocumentFile(real + QStringLiteral("/other.ovm"));
    EXPECT_NE(other, nullptr);
    ReleaseDocLock(other);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
}

} // namespace
