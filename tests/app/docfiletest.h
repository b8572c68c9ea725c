#pragma once
// A private world for the document-file tests: profile, lock folder and
// files in one temporary folder, message boxes answered and recorded, an
// application object for the lock and a document; and a builder that writes
// the expected bytes field by field.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "app/docfile.h"
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "tests/common/bytes.h"
#include "tests/common/files.h"

// A second instance of the program holding a document's lock: this test
// program started again with ORV_TEST_HOLD_LOCK, until the holder goes.
class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_TEST_HOLD_LOCK"), path);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_list_tests")});
        m_locked = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "locked";
    }
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    void release()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    bool m_locked = false;
};

class DocFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(Path(QStringLiteral("run")));
        QFile::setPermissions(Path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldRun = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Path(QStringLiteral("run"))));
        SetProfileFile(Path(QStringLiteral("profile.ini")));
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return answers.isEmpty() ? IDOK : answers.takeFirst();
        });
        app = std::make_unique<CLayboardApp>();
        app->m_nUnlockDelayMs = 0;
        doc = std::make_unique<CLayboardDoc>();
    }
    void TearDown() override
    {
        doc.reset();
        app.reset();
        SetDocFileDialogs({});
        SetDocWriteLimitForTest(-1);
        SetMessageBoxHook({});
        SetProfileFile(QString());
        if (m_oldRun.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_oldRun);
    }
    QString Path(const QString& rel) const { return m_dir.filePath(rel); }
    QString Path(const char* rel) const { return m_dir.filePath(QString::fromUtf8(rel)); }

    std::unique_ptr<CLayboardApp> app;
    std::unique_ptr<CLayboardDoc> doc;
    QStringList messages;
    QList<int> answers;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldRun;
};
