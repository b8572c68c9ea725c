#pragma once
// A private world for one test of the application: a program folder with the
// width maps, a profile file, a data folder for the desktop files, a
// documents folder (named as a Japanese desktop names it) and a runtime folder
// for the locks, all in one temporary folder; message boxes answered and
// recorded.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include "app/layboardapp.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

class AppTestEnv {
public:
    AppTestEnv()
    {
        EXPECT_TRUE(m_dir.isValid());
        programDir = m_dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(programDir);
        QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_oldRun = qgetenv("XDG_RUNTIME_DIR");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        documentsDir = m_dir.filePath(QStringLiteral("ドキュメント"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        QFile dirs(m_dir.filePath(QStringLiteral("config/user-dirs.dirs")));
        EXPECT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documentsDir) + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("run"))));
        SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini")));
        CopyFromBin(QStringLiteral("FtoH.map"));
        CopyFromBin(QStringLiteral("HtoF.map"));
        CLayboardApp::SetProgramDirForTest(programDir);
        CLayboardApp::SetCommandLine(QStringList());
        CLayboardApp::SetFrameFactory([] { return new CFrameWnd; });
        SetMessageBoxHook([this](const QString& text, UINT type) {
            messages.append(text);
            return answers.isEmpty() ? IDOK : answers.takeFirst();
        });
    }
    ~AppTestEnv()
    {
        SetMessageBoxHook({});
        CLayboardApp::SetProgramDirForTest(QString());
        CLayboardApp::SetCommandLine(std::nullopt);
        CLayboardApp::SetFrameFactory({});
        SetProfileFile(QString());
        restore("XDG_DATA_HOME", m_oldData);
        restore("XDG_RUNTIME_DIR", m_oldRun);
        restore("XDG_CONFIG_HOME", m_oldConfig);
    }

    void CopyFromBin(const QString& name)
    {
        QFile::copy(QStringLiteral(ORV_BIN_DIR "/") + name, programDir + QLatin1Char('/') + name);
    }
    QString Path(const QString& rel) const { return m_dir.filePath(rel); }

    QString programDir;
    // Where the user's documents are, as the desktop's user folders name it.
    QString documentsDir;
    QStringList messages;
    QList<int> answers;

private:
    static void restore(const char* name, const QByteArray& old)
    {
        if (old.isNull())
            qunsetenv(name);
        else
            qputenv(name, old);
    }
    QTemporaryDir m_dir;
    QByteArray m_oldData, m_oldRun, m_oldConfig;
};
