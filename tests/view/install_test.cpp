// The program installed as Linux programs are: `cmake --install` of this build
// into a prefix of the test's own, then the installed command started on a
// document on a real X server, and documents opened as the desktop opens
// them. The installation is never written to; the user's data folders are
// made among the user's documents.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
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

// `cmake --install` of this build into the prefix; FALSE with its output
// in *log when it failed.
bool Install(const QString& prefix, QString* log)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ORV_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(ORV_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    const bool done = install.waitForFinished(120000);
    *log = QString::fromLocal8Bit(install.readAll());
    return done && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
}

class InstalledProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_session = new ScreenSession;
        if (!s_session->Ok())
            return;
        // A space in the prefix: the desktop entry must quote the program.
        s_prefix = s_session->Path(QStringLiteral("インストール 先"));
        s_installed = Install(s_prefix, &s_installLog);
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
    // The caches the desktop reads them through.
    EXPECT_TRUE(ReadText(Prefixed("share/applications/mimeinfo.cache"))
                    .contains(QStringLiteral("\napplication/x-orvanta2-document=x-orvanta2-document.desktop;")));
    EXPECT_TRUE(ReadText(Prefixed("share/mime/globs2")).contains(QStringLiteral(":application/x-orvanta2-document:*.ovm")));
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
    EXPECT_TRUE(ReadText(s.Path(QStringLiteral("data/icons/hicolor/scalable/apps/orvanta.svg"))).contains(QStringLiteral("<svg")));
    s.StopProgram();

    EXPECT_EQ(Listing(s_prefix).join(u'\n').toStdString(), before);
}

// A document double-clicked in a file manager: gio (as file managers open
// files) and xdg-open (in its generic way, with no desktop named) find the
// program for a .ovm through the MIME database and the desktop entries' cache
// and run it on the file, first from what the installation wrote in its
// share folder, then, with that folder no longer among the data folders,
// from what the program registered in the user's own at its first start. A
// launcher that splits the entry at spaces (xdg-open) runs a prefix without
// one; the entry quotes a prefix with a space for the others.
TEST_F(InstalledProgram, OpensDocumentsAsTheDesktopDoes)
{
    for (const char* tool : {"gio", "xdg-open", "mimetype", "update-mime-database", "update-desktop-database"})
        ORV_NEED_TOOL(tool);
    ScreenSession& s = *s_session;
    // The session's own folders again for the tests after this one.
    struct Restore {
        ScreenSession& s;
        ~Restore()
        {
            s.SetProgramVariable(QStringLiteral("XDG_DATA_HOME"), s.Path(QStringLiteral("data")));
            s.SetProgramVariable(QStringLiteral("XDG_CONFIG_HOME"), s.Path(QStringLiteral("config")));
            s.SetProgramVariable(QStringLiteral("XDG_DATA_DIRS"), qEnvironmentVariable("XDG_DATA_DIRS"));
        }
    } restore{s};
    const QString plain = s.Path(QStringLiteral("プログラム"));
    QString log;
    ASSERT_TRUE(Install(plain, &log)) << log.toStdString();
    const struct {
        const QString& prefix;
        QStringList opener;
    } cases[] = {
        {s_prefix, {QStringLiteral("gio"), QStringLiteral("open")}},
        {plain, {QStringLiteral("gio"), QStringLiteral("open")}},
        {plain, {QStringLiteral("xdg-open")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener.join(u' ').toStdString() + " with " + c.prefix.toStdString());
        const QString user = s.Path(QStringLiteral("desktop%1").arg(n));
        s.SetProgramVariable(QStringLiteral("XDG_DATA_HOME"), user + QStringLiteral("/data"));
        s.SetProgramVariable(QStringLiteral("XDG_CONFIG_HOME"), user + QStringLiteral("/config"));
        s.SetProgramVariable(QStringLiteral("XDG_CURRENT_DESKTOP"), QString());
        s.SetProgramVariable(QStringLiteral("DESKTOP_SESSION"), QString());
        for (const QString& dataDirs : {c.prefix + QStringLiteral("/share:/usr/share"), QStringLiteral("/usr/share")}) {
            s.SetProgramVariable(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
            const QString doc = s.Path(QStringLiteral("開く%1.ovm").arg(n++));
            {
                CLayboardDoc d;
                ASSERT_TRUE(AddStoredKind(d, StoredKind::Text));
                ASSERT_TRUE(d.OnSaveDocument(doc));
            }
            // The opener, then a wait that keeps the session's process alive
            // while the program runs on its own.
            ASSERT_TRUE(s.StartProgramAt(QStringLiteral("/bin/sh"),
                                         QStringList{QStringLiteral("-c"), QStringLiteral("\"$@\"; exec sleep 600"),
                                                     QStringLiteral("sh")} +
                                             c.opener + QStringList{doc}));
            const QString win =
                s.WaitForWindow(QStringLiteral("^%1").arg(QRegularExpression::escape(QFileInfo(doc).fileName())), 60000);
            ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
            bool ok = false;
            const qint64 pid = s.XDo({QStringLiteral("getwindowpid"), win}).toLongLong(&ok);
            ASSERT_TRUE(ok && pid > 0);
            EXPECT_TRUE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath().startsWith(
                QFileInfo(c.prefix).canonicalFilePath() + u'/'));
            ::kill(pid_t(pid), SIGKILL);
            for (int i = 0; i < 100 && QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid)); ++i)
                QThread::msleep(100);
            s.StopProgram();
        }
        // The program put its icon into the user's icon theme.
        EXPECT_TRUE(ReadText(user + QStringLiteral("/data/icons/hicolor/scalable/apps/orvanta.svg")).contains(QStringLiteral("<svg")));
    }
}
