// The program installed as Linux programs are: `cmake --install` of this build
// into a prefix of the test's own, then the installed command started on a
// document on a real X server. The installation is never written to; the
// user's data folders are made among the user's documents.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include "programdocs.h"
#include "tests/common/files.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

// Every file and folder below the folder with its size and modification time.
QStringList Listing(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        out << QStringLiteral("%1 %2 %3").arg(f.filePath()).arg(f.size()).arg(
                   f.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class InstalledProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_session = new ScreenSession;
        if (!s_session->Ok())
            return;
        s_prefix = s_session->Path(QStringLiteral("インストール 先"));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(ORV_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(ORV_BUILD_DIR), QStringLiteral("--prefix"), s_prefix});
        const bool done = install.waitForFinished(120000);
        s_installLog = QString::fromLocal8Bit(install.readAll());
        s_installed = done && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_session;
        s_session = nullptr;
    }
    void SetUp() override
    {
        ORV_NEED(s_session->Ok(), s_session->Why().toStdString());
        ASSERT_TRUE(s_installed) << s_installLog.toStdString();
    }
    void TearDown() override { s_session->StopProgram(); }

    static QString Prefixed(const char* rel) { return s_prefix + QLatin1Char('/') + QLatin1String(rel); }

    static ScreenSession* s_session;
    static QString s_prefix, s_installLog;
    static bool s_installed;
};
ScreenSession* InstalledProgram::s_session = nullptr;
QString InstalledProgram::s_prefix, InstalledProgram::s_installLog;
bool InstalledProgram::s_installed = false;

} // namespace

TEST_F(InstalledProgram, KeepsTheProgramFolderTogetherWithACommandAndTheDesktopFiles)
{
    // The program, its PDF helper, the libraries it loads by name and the
    // width maps in one folder; the command in bin/ leads there.
    for (const char* part : {"orvanta", "orvanta-pdfconv", "ImageIO.so", "Recog.so", "QX_BARCD.so", "FtoH.map",
                             "HtoF.map"})
        EXPECT_TRUE(QFileInfo(Prefixed("lib/orvanta/") + QLatin1String(part)).isFile()) << part;
    EXPECT_TRUE(QFileInfo(Prefixed("lib/orvanta/orvanta")).isExecutable());
    const QFileInfo command(Prefixed("bin/orvanta"));
    EXPECT_TRUE(command.isSymLink());
    EXPECT_EQ(command.canonicalFilePath(), QFileInfo(Prefixed("lib/orvanta/orvanta")).canonicalFilePath());

    // The desktop entry opens documents with the command; the MIME type names
    // the extension; the icon the entry names is there.
    const QString entry = ReadText(Prefixed("share/applications/x-orvanta2-document.desktop"));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"%1\" %f\n").arg(Prefixed("bin/orvanta")))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-orvanta2-document;\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=orvanta\n")));
    const QString mime = ReadText(Prefixed("share/mime/packages/x-orvanta2-document.xml"));
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.ovm\"/>"))) << mime.toStdString();
    EXPECT_TRUE(ReadText(Prefixed("share/icons/hicolor/scalable/apps/orvanta.svg")).contains(QStringLiteral("<svg")));
}

TEST_F(InstalledProgram, OpensADocumentAndKeepsTheUsersDataInTheDocuments)
{
    ScreenSession& s = *s_session;
    const QString path = s.Path(QStringLiteral("installed.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(AddStoredKind(doc, StoredKind::Background));
        ASSERT_TRUE(AddStoredKind(doc, StoredKind::Text));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    const std::string before = Listing(s_prefix).join(u'\n').toStdString();
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(s.StartProgramAt(Prefixed("bin/orvanta"), {path}));
    const QString title = QRegularExpression::escape(QFileInfo(path).fileName());
    ASSERT_FALSE(s.WaitForWindow(QStringLiteral("^%1").arg(title)).isEmpty()) << s.Output().toStdString();

    // The libraries it loads by name came from the installed program folder.
    const QString maps = ReadText(QStringLiteral("/proc/%1/maps").arg(s.ProgramId()));
    const QString folder = QFileInfo(Prefixed("lib/orvanta")).canonicalFilePath() + QLatin1Char('/');
    for (const char* lib : {"ImageIO.so", "Recog.so", "QX_BARCD.so"})
        EXPECT_TRUE(maps.contains(folder + QLatin1String(lib))) << lib;
    EXPECT_FALSE(maps.contains(QStringLiteral(ORV_BIN_DIR)));

    // The user's data folders among the user's documents ($HOME is the
    // session's folder); the desktop told of the installed program.
    for (const char* f : {"Table", "Image", "Data"})
        EXPECT_TRUE(QFileInfo(s.Path(QStringLiteral("Documents/Orvanta/")) + QLatin1String(f)).isDir()) << f;
    const QString registered = ReadText(s.Path(QStringLiteral("data/applications/x-orvanta2-document.desktop")));
    EXPECT_TRUE(registered.contains(QStringLiteral("\nExec=\"%1orvanta\" %f\n").arg(folder))) << registered.toStdString();
    s.StopProgram();

    EXPECT_EQ(Listing(s_prefix).join(u'\n').toStdString(), before);
}
