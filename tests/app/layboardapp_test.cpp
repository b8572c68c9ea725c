// Start-up and shut-down of the application under a private program folder
// and profile.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QMenu>
#include <QScreen>
#include <cstdio>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>
#include "app/aboutdlg.h"
#include "app/appdialogs.h"
#include "app/layboardapp.h"
#include "app/logo.h"
#include "app/mainfrm.h"
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "apptestenv.h"
#include "objects/dates.h"
#include "platform/profile.h"
#include "platform/shellreg.h"
#include "tests/common/files.h"
#include "tests/common/privatecups.h"

// Records the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Filled by open() in the order of the calls. It stays empty unless the catcher is registered
    // as a URL handler.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by the name "open" at run time, so the name and the single
    // QUrl argument have to stay as they are.
    void open(const QUrl& u) { urls.append(u); }
};

namespace {

// The print system of these tests is a private one that no scheduler serves
// unless a test starts it: no printer, whatever the machine has installed.
const bool s_privatePrinting = PreparePrivateCups();

// Runs the start-up steps the program runs before its event loop.
BOOL startUp(CLayboardApp& app)
{
    // The && keeps InitInstance from running after a failed InitApplication. A FALSE therefore
    // does not say which step ended start-up. ExitInstance is not called here; a test that needs
    // the exit work calls it itself.
    return app.InitApplication() && app.InitInstance();
}

TEST(AppStartup, CreatesTheDataFoldersInTheDocumentsAndAppliesInitPathRules)
{
    // Declared before the application so that it is destroyed after it. The profile entries below
    // are written before the application is built, because start-up reads them.
    AppTestEnv env;
    WriteProfileString(QStringLiteral("InitPath"), QStringLiteral("DataPath"), QStringLiteral("\\Sub\\Data"));
    WriteProfileString(QStringLiteral("InitPath"), QStringLiteral("TablePath"), QStringLiteral("/abs/tables"));
    WriteProfileInt(QStringLiteral("InitPath"), QStringLiteral("TableFilter"), 3);
    // Ends with a slash, so the folder names can be appended directly in the checks below.
    const QString user = env.documentsDir + QLatin1String("/Orvanta/");
    {
        CLayboardApp app;
        // A failed ASSERT leaves the test at once; the checks that follow need a started
        // application.
        ASSERT_TRUE(startUp(app));
        const QString prog = env.programDir + QLatin1Char('/');
        EXPECT_EQ(app.GetProgramDir(), prog);
        EXPECT_EQ(app.GetUserDir(), user);
        // The three folders have to appear under the user folder and must not appear beside the
        // program.
        for (const char* f : {"Table", "Image", "Data"}) {
            EXPECT_TRUE(QFileInfo(user + QLatin1String(f)).isDir()) << f;
            EXPECT_FALSE(QFileInfo::exists(prog + QLatin1String(f))) << f;
        }

        // Empty: the user folder's own folder; leading backslash: relative
        // to the user folder, as stored (so two separators meet); else as is.
        EXPECT_EQ(app.m_strImagePath, user + QLatin1String("Image"));
        // No path was stored for this one or for the print-to-image path, and both fall back to
        // the same Image folder as m_strImagePath.
        EXPECT_EQ(app.m_strImageObjOpenPath, user + QLatin1String("Image"));
        EXPECT_EQ(app.m_strPrintToImagePath, user + QLatin1String("Image"));
        // The stored "\Sub\Data" has its backslashes turned into slashes and is appended to a
        // folder that already ends in one, which gives ".../Orvanta//Sub/Data".
        EXPECT_EQ(app.m_strDataPath, user + QLatin1String("/Sub/Data"));
        EXPECT_EQ(app.m_strTablePath, QLatin1String("/abs/tables"));
        // TableFilter is the one filter that was stored. The others show their defaults, which
        // differ: 0 for images, 1 for the rest.
        EXPECT_EQ(app.m_nImageFilter, 0);
        EXPECT_EQ(app.m_nDataFilter, 1);
        EXPECT_EQ(app.m_nTableFilter, 3);
        EXPECT_EQ(app.m_nImageObjOpenFilter, 1);
        EXPECT_EQ(app.m_nPrintToImageFilter, 1);

        EXPECT_NE(app.m_pMainWnd, nullptr);
        // Either state will do, since a window system may not report the maximized state at once.
        EXPECT_TRUE(app.m_pMainWnd->isMaximized() || app.m_pMainWnd->isVisible());
        // The splash window exists between InitApplication and the end of InitInstance; AppSplash
        // looks at it in between.
        EXPECT_EQ(app.m_pSplash, nullptr);
        auto* doc = app.GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetTitle(), QStringLiteral("無題"));

        // Changed while running, so the check after the exit shows that the current value is
        // written and not the one read at start.
        app.m_strImagePath = QStringLiteral("/picked/images");
        app.ExitInstance();
    }
    // Written back at exit as absolute folders.
    EXPECT_EQ(GetProfileString(QStringLiteral("InitPath"), QStringLiteral("ImagePath")), QLatin1String("/picked/images"));
    // The relative entry has been replaced by the resolved folder, doubled slash included. At the
    // next start it no longer begins with a backslash and is taken as is.
    EXPECT_EQ(GetProfileString(QStringLiteral("InitPath"), QStringLiteral("DataPath")), user + QLatin1String("/Sub/Data"));
    EXPECT_EQ(GetProfileInt(QStringLiteral("InitPath"), QStringLiteral("TableFilter"), 0), 3);
    // The default of -1 tells a stored 0 from an entry that was not written.
    EXPECT_EQ(GetProfileInt(QStringLiteral("InitPath"), QStringLiteral("ImageFilter"), -1), 0);
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'|').toStdString();
}

TEST(AppStartup, MissingComponentLibrariesLeaveEntryPointsEmpty)
{
    // No library is copied into the program folder here, unlike in the next test. Start-up has to
    // succeed without a message and leave the handles and entry points null, so code that calls
    // through them has to test them first.
    AppTestEnv env;
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    EXPECT_EQ(app.m_hRecogLib, nullptr);
    EXPECT_EQ(app.m_pfnBmptoMem, nullptr);
    EXPECT_EQ(app.m_hBarcodeLib, nullptr);
    EXPECT_EQ(app.m_pfnGetBarcodeWidth, nullptr);
    EXPECT_EQ(app.m_pfnBarcodeDisplay, nullptr);
    EXPECT_EQ(app.m_pfnBarcodeDisplay2, nullptr);
    EXPECT_EQ(app.m_hImageLib, nullptr);
    EXPECT_TRUE(env.messages.isEmpty());
    app.ExitInstance();
}

TEST(AppStartup, ComponentLibrariesLoadFromTheProgramFolderAndAreFreedAtExit)
{
    AppTestEnv env;
    // The copies have to be in the program folder before startUp, because the libraries are loaded
    // during start-up.
    env.CopyFromBin(QStringLiteral("Recog.so"));
    env.CopyFromBin(QStringLiteral("QX_BARCD.so"));
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    EXPECT_NE(app.m_pfnBmptoMem, nullptr);
    EXPECT_NE(app.m_pfnGetBarcodeWidth, nullptr);
    EXPECT_NE(app.m_pfnBarcodeDisplay2, nullptr);
    app.ExitInstance();
    // The entry points are cleared along with the handles. A pointer kept past the unloading would
    // lead into code that is no longer mapped.
    EXPECT_EQ(app.m_hRecogLib, nullptr);
    EXPECT_EQ(app.m_pfnBmptoMem, nullptr);
    EXPECT_EQ(app.m_hBarcodeLib, nullptr);
    EXPECT_EQ(app.m_pfnGetBarcodeWidth, nullptr);
}

TEST(AppStartup, DamagedWidthMapEndsStartUpWithItsMessage)
{
    AppTestEnv env;
    // A single byte is enough to make the map count as damaged. The file has to be there before
    // start-up reads it.
    ASSERT_TRUE(WriteAll(env.programDir + QStringLiteral("/FtoH.map"), QByteArray("\x01", 1)));
    CLayboardApp app;
    EXPECT_FALSE(startUp(app));
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].startsWith(QStringLiteral("FtoH.map"))) << env.messages[0].toStdString();
    // The map is read before the frame is made, so this failure leaves no window. A document that
    // cannot be opened fails later, with the frame already on screen.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(AppStartup, DesktopEntryAndMimePackageWrittenAtEveryStart)
{
    AppTestEnv env;
    // The path functions get a type with nothing but its progId set, which is enough to find both
    // files.
    ShellFileType type;
    type.progId = QStringLiteral("Orvanta2.Document");
    {
        // The block ends the first application before the files are read, so they are shown to
        // outlast the program that wrote them.
        CLayboardApp app;
        ASSERT_TRUE(startUp(app));
        app.ExitInstance();
    }
    QFile entry(ShellDesktopEntryPath(type));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    // The entry has to lie in the environment's own data folder, so that a test run leaves the
    // user's real desktop entries alone.
    EXPECT_TRUE(entry.fileName().startsWith(env.Path(QStringLiteral("data"))));
    const QString desktop = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The newline on both sides makes the pattern match a whole line, so a longer value that
    // merely contains this text would not pass.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nMimeType=application/x-orvanta2-document;\n")));
    // The quotes around the program path are optional here. The path is escaped because it may
    // hold characters with a meaning in a regular expression, and arg() replaces %1 but leaves %f
    // alone.
    EXPECT_TRUE(desktop.contains(QRegularExpression(
        QStringLiteral("\nExec=\"?%1\"? %f\n").arg(QRegularExpression::escape(QCoreApplication::applicationFilePath())))))
        << desktop.toStdString();
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nName=Orvanta Vista対応版\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nIcon=orvanta\n")));

    QFile pkg(ShellMimePackagePath(type));
    ASSERT_TRUE(pkg.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(pkg.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<mime-type type=\"application/x-orvanta2-document\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<glob pattern=\"*.ovm\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<comment>Orvanta Vista対応版 Document</comment>")));

    // The unregistration switch removes both and ends start-up.
    CLayboardApp::SetCommandLine(QStringList{QStringLiteral("-Unregserver")});
    // The command line is set through a static function, so it has to be in place before this
    // second application starts.
    CLayboardApp app;
    // The switch returns the same FALSE as a failed start: in both cases the event loop is not to
    // be entered.
    EXPECT_FALSE(startUp(app));
    EXPECT_FALSE(QFileInfo::exists(ShellDesktopEntryPath(type)));
    EXPECT_FALSE(QFileInfo::exists(ShellMimePackagePath(type)));
}

TEST(AppStartup, DocumentOnTheCommandLineThatCannotBeOpenedEndsStartUp)
{
    AppTestEnv env;
    // The file is not created, so the open has to fail.
    CLayboardApp::SetCommandLine(QStringList{env.Path(QStringLiteral("missing.ovm"))});
    CLayboardApp app;
    // The failed open makes InitInstance return FALSE, although the frame already exists by then.
    EXPECT_FALSE(startUp(app));
    // The frame was shown before the open was tried.
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(app.m_pMainWnd->isVisible());
}

TEST(AppStartup, EmbeddingSwitchShowsTheFrameAndSkipsTheFile)
{
    AppTestEnv env;
    // The path is the same missing one that ends start-up in the test before. That start-up
    // succeeds here without a message shows that the embedding switch keeps the file from being
    // opened.
    CLayboardApp::SetCommandLine(
        QStringList{QStringLiteral("/Embedding"), env.Path(QStringLiteral("missing.ovm"))});
    CLayboardApp app;
    EXPECT_TRUE(startUp(app));
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(app.m_pMainWnd->isVisible());
    EXPECT_TRUE(env.messages.isEmpty());
    app.ExitInstance();
}

TEST(AppCommandLine, SwitchesAndPath)
{
    // One command line and the four results expected from parsing it.
    struct Case {
        QStringList args;
        CCommandLineInfo::ShellCommand cmd;
        QString file;
        bool embedded, automated;
    };
    // Switches may begin with a slash or a dash and match in any letter case, yet "/home/u/a.ovm"
    // is taken as a path. An unknown switch is passed over, the first path wins ("-x b.ovm c.ovm"
    // gives b.ovm), and an empty argument counts as neither switch nor path.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, {}, false, false},
        {{"/home/u/a.ovm"}, CCommandLineInfo::FileOpen, "/home/u/a.ovm", false, false},
        {{"-embedding"}, CCommandLineInfo::FileNew, {}, true, false},
        {{"/Automation", "x.ovm"}, CCommandLineInfo::FileOpen, "x.ovm", false, true},
        {{"/Unregister"}, CCommandLineInfo::FileUnregister, {}, false, false},
        {{"-UNREGSERVER"}, CCommandLineInfo::FileUnregister, {}, false, false},
        {{"-x", "b.ovm", "c.ovm"}, CCommandLineInfo::FileOpen, "b.ovm", false, false},
        {{"", "d.ovm"}, CCommandLineInfo::FileOpen, "d.ovm", false, false},
        {{""}, CCommandLineInfo::FileNew, {}, false, false},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that flags set by one command line do not carry over into
        // the next.
        CCommandLineInfo info;
        info.ParseCommandLine(c.args);
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(info.m_nShellCommand, c.cmd);
        EXPECT_EQ(info.m_strFileName, c.file);
        // The conversion makes any nonzero flag equal to true.
        EXPECT_EQ(bool(info.m_bRunEmbedded), c.embedded);
        EXPECT_EQ(bool(info.m_bRunAutomated), c.automated);
    }
}

TEST(AppSettings, CurrentPrinterRecordedAtStartIsRestoredAtExit)
{
    AppTestEnv env;
    // Stored before start-up, which is when the application takes its record of the current
    // printer.
    WriteProfileString(QStringLiteral("Windows"), QStringLiteral("Device"), QStringLiteral("Office,CUPS,Office"));
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    EXPECT_EQ(app.m_strDefaultPrinter, QStringLiteral("Office,CUPS,Office"));
    // A document's printer became the current one meanwhile.
    WriteProfileString(QStringLiteral("Windows"), QStringLiteral("Device"), QStringLiteral("Other,CUPS,Other"));
    app.ExitInstance();
    // The exit writes back what was recorded at start, so the "Other" entry stored in between does
    // not outlive the run.
    EXPECT_EQ(GetProfileString(QStringLiteral("Windows"), QStringLiteral("Device")), QStringLiteral("Office,CUPS,Office"));
}

TEST(AppSettings, RecentFilesKeepFourNewestFirst)
{
    AppTestEnv env;
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    const QString sec = QStringLiteral("Recent File List");
    // Five paths go into four places. The newest comes first, so File1 to File4 end up as /d/5,
    // /d/4, /d/3 and /d/2, and /d/1 drops out.
    for (int i = 1; i <= 5; ++i)
        app.AddToRecentFileList(QStringLiteral("/d/%1.ovm").arg(i));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(GetProfileString(sec, QStringLiteral("File%1").arg(i)), QStringLiteral("/d/%1.ovm").arg(6 - i));
    // The default "none" comes back when there is no entry at all; an empty entry would be
    // returned as empty.
    EXPECT_EQ(GetProfileString(sec, QStringLiteral("File5"), QStringLiteral("none")), QStringLiteral("none"));

    // A path already among the four leaves the stored entries as they are,
    // while the menu's list brings it to the front.
    app.AddToRecentFileList(QStringLiteral("/d/3.ovm"));
    // The stored order stays 5, 4, 3, 2, so /d/3 is still File3.
    EXPECT_EQ(GetProfileString(sec, QStringLiteral("File1")), QStringLiteral("/d/5.ovm"));
    EXPECT_EQ(GetProfileString(sec, QStringLiteral("File3")), QStringLiteral("/d/3.ovm"));
    // The list in memory is now 3, 5, 4, 2. The profile and the menu therefore differ until the
    // exit.
    EXPECT_EQ((*app.GetRecentFileList())[0], QStringLiteral("/d/3.ovm"));
    EXPECT_EQ((*app.GetRecentFileList())[3], QStringLiteral("/d/2.ovm"));

    // Exit writes the menu's list.
    app.ExitInstance();
    EXPECT_EQ(GetProfileString(sec, QStringLiteral("File1")), QStringLiteral("/d/3.ovm"));
}

TEST(AppSettings, RecentFileListReadAtStart)
{
    AppTestEnv env;
    // Only the second place is stored, which leaves a gap in front of it.
    WriteProfileString(QStringLiteral("Recent File List"), QStringLiteral("File2"), QStringLiteral("/x/b.ovm"));
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    // The gap is kept as an empty string and File2 stays at index 1. Code that walks the list has
    // to expect empty entries before filled ones.
    EXPECT_EQ((*app.GetRecentFileList())[0], QString());
    EXPECT_EQ((*app.GetRecentFileList())[1], QStringLiteral("/x/b.ovm"));
    // The size is the number of places, not of filled entries: 4 here with a single path.
    EXPECT_EQ(app.GetRecentFileList()->GetSize(), 4);
    app.ExitInstance();
}

TEST(AppSettings, DateFormatListInItsOrder)
{
    AppTestEnv env;
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    const QStringList& f = app.m_dateFormats;
    // Seven fixed pictures at the front and two at the end make nine. The size is asserted first
    // because the checks below index from both ends.
    ASSERT_GE(f.size(), 9);
    QStringList era;
    GetEraNames(era);
    // The first era name goes with the 年月日 picture, the second with the dotted one. The %d marks
    // stay in the list as text and are filled in by GetDateFormatEra when a date is shown.
    const QStringList fixed{QStringLiteral("yyyy"), QStringLiteral("yy"), QStringLiteral("MM"), QStringLiteral("dd"),
                            QStringLiteral("ddd"), era[0] + QStringLiteral("%d年%d月%d日"),
                            era[1] + QStringLiteral("%d.%d.%d.")};
    EXPECT_EQ(f.mid(0, 7), fixed);
    EXPECT_EQ(f[f.size() - 2], QStringLiteral("yyMMdd"));
    EXPECT_EQ(f.last(), QStringLiteral("yyyyMMdd"));
    // Between them only the locale's own pictures, none repeated.
    for (int i = 7; i < f.size() - 2; ++i)
        EXPECT_EQ(f.mid(0, i).count(f[i]), 0) << f[i].toStdString();

    const QStringList shown = app.GetDateFormatDisplayList();
    // Both lists run in step: the entry at an index of the display list shows the picture at the
    // same index of m_dateFormats.
    ASSERT_EQ(shown.size(), f.size());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(shown[0], QStringLiteral("年のみ（%1）").arg(today.year()));
    // The month is padded to two digits, so March reads 03.
    EXPECT_EQ(shown[2], QStringLiteral("月のみ（%1）").arg(today.month(), 2, 10, QLatin1Char('0')));
    // Only the beginning is compared, as the name of the weekday that follows depends on the
    // locale.
    EXPECT_TRUE(shown[4].startsWith(QStringLiteral("曜日のみ（")));
    EXPECT_EQ(shown[5], GetDateFormatEra(f[5], today));
    EXPECT_EQ(shown.last(), today.toString(QStringLiteral("yyyyMMdd")));
    app.ExitInstance();
}

TEST(AppHelp, MissingHelpFileIsSaidAndPresentOneIsOpened)
{
    AppTestEnv env;
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    // The help file is not in the program folder yet, so this call has to give one message with
    // the file's name.
    app.WinHelp();
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].contains(QStringLiteral("Orvex2.chm")));

    UrlCatcher catcher;
    // From here on file URLs go to the catcher and not to the desktop. The handler holds for the
    // whole process, so it is unset again right after the call.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QFile help(env.programDir + QStringLiteral("/Orvex2.chm"));
    // An empty file will do: it has to exist, and the catcher does not read it.
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    app.WinHelp(0, 0);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QFileInfo(help.fileName()).absoluteFilePath());
    // Still the one message of the first call; the second opened the file without a word.
    EXPECT_EQ(env.messages.size(), 1);
    app.ExitInstance();
}

TEST(AppAbout, ModificationTimeOfTheProgram)
{
    AppTestEnv env;
    // Start-up is not run here: the constructed application is enough for the text and for the
    // dialog.
    CLayboardApp app;
    const QString text = app.GetModifiedTimeText();
    const QRegularExpression re(QStringLiteral("^更新日時：\\d{4}/\\d{2}/\\d{2}、\\d{2}:\\d{2}$"));
    EXPECT_TRUE(re.match(text).hasMatch()) << text.toStdString();
    const QDateTime t = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    // The minutes are compared with the modification time of the running test program, which is
    // the file the text describes.
    EXPECT_TRUE(text.endsWith(t.toString(QStringLiteral("HH:mm"))));

    CAboutDlg dlg;
    // The control is looked up by its object name, the number written as text.
    auto* label = dlg.findChild<QLabel*>(QStringLiteral("1102"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
}

TEST(AppPaths, ShortPathOfAMissingFileIsEmpty)
{
    AppTestEnv env;
    CLayboardApp app;
    // Empty is the answer for a path that does not exist, so a caller can tell the failure from a
    // usable path.
    EXPECT_EQ(app.GetShortPath(env.Path(QStringLiteral("none.pdf"))), QString());
    // An existing path comes back unchanged.
    EXPECT_EQ(app.GetShortPath(env.programDir), env.programDir);
    char buf[260];
    std::snprintf(buf, sizeof buf, "%s", QFile::encodeName(env.Path(QStringLiteral("none.pdf"))).constData());
    // Works in the caller's buffer: the path is replaced by its result, here by an empty string as
    // the file is missing.
    app.ToShortPathName(buf);
    EXPECT_STREQ(buf, "");
    std::snprintf(buf, sizeof buf, "%s", QFile::encodeName(env.programDir).constData());
    app.ToShortPathName(buf);
    EXPECT_EQ(QFile::decodeName(buf), env.programDir);
}

TEST(AppSplash, ShownOnTopCentredUntilTheFrameIsUp)
{
    AppTestEnv env;
    CLayboardApp app;
    // The two steps are called one by one instead of through startUp, because the splash window is
    // gone again once InitInstance has returned.
    ASSERT_TRUE(app.InitApplication());
    ASSERT_NE(app.m_pSplash, nullptr);
    EXPECT_TRUE(app.m_pSplash->isVisible());
    EXPECT_TRUE(app.m_pSplash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(app.m_pSplash->size(), QSize(400, 337));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The origin is added because the primary screen need not start at 0,0. On a 1920 by 1080
    // screen at the origin the window goes to (760, 371): 1520 / 2 and 743 / 2, with the half
    // pixel dropped.
    EXPECT_EQ(app.m_pSplash->pos(), QPoint(screen.x() + (screen.width() - 400) / 2,
                                          screen.y() + (screen.height() - 337) / 2));
    // The bitmap is painted: not one flat colour.
    const QImage shot = app.m_pSplash->pixmap().toImage();
    // One pixel near the middle and one near the corner; a pixmap that was created but not painted
    // would give the same colour for both.
    EXPECT_NE(shot.pixel(200, 120), shot.pixel(5, 5));
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_pSplash, nullptr);
    app.ExitInstance();
}

// A layout view that is editing a text in place.
class EditingLayoutView : public QWidget, public CView, public CFrameLayoutView {
public:
    // The parent widget owns the view, so the tests keep a plain pointer and do not delete it.
    explicit EditingLayoutView(QWidget* parent) : QWidget(parent) {}
    QWidget* GetWidget() override { return this; }
    BOOL IsDirectEditing() override { return editing; }
    // Counts each call, even one made while nothing is being edited, so the tests can check that a
    // command ends the editing exactly once.
    void EndDirectEdit() override
    {
        editing = FALSE;
        ++endEdits;
    }
    void OnFrameLayoutChanged(int) override {}
    BOOL IsRulerShown() override { return FALSE; }
    BOOL editing = FALSE;
    int endEdits = 0;
};

// Fills the table side of the frame, which takes one maker for each of its two views. It adds
// nothing to a bare widget.
class PlainTablePane : public QWidget, public CView {
public:
    using QWidget::QWidget;
    QWidget* GetWidget() override { return this; }
};

// Frames made from here on show an editing layout view, noted in *ppLayout.
void UseEditingFrame(EditingLayoutView** ppLayout)
{
    // Has to be called before startUp, which makes the frame. The lambdas keep ppLayout and write
    // through it when the view is made, so the caller's pointer variable must still exist then.
    CLayboardApp::SetFrameFactory([ppLayout] {
        // The assignment notes the new view for the test and passes the same object on as a CView.
        return new CMainFrame([ppLayout](QWidget* p) -> CView* { return *ppLayout = new EditingLayoutView(p); },
                              [](QWidget* p) -> CView* { return new PlainTablePane(p); });
    });
}

TEST(AppPrinterSetup, EndsInPlaceEditingAndWithoutPrintersSaysSo)
{
    AppTestEnv env;
    ASSERT_TRUE(s_privatePrinting);
    // The message checked below appears when there is no printer, so an empty list is a condition
    // of this test.
    ASSERT_TRUE(QPrinterInfo::availablePrinters().isEmpty()) << "the tests' own print system lists a printer";
    EditingLayoutView* layout = nullptr;
    UseEditingFrame(&layout);
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    ASSERT_NE(layout, nullptr);
    // Set by hand to put the view into editing; the command has to end it through EndDirectEdit.
    layout->editing = TRUE;
    app.OnFilePrintSetup();
    EXPECT_EQ(layout->endEdits, 1);
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].startsWith(QStringLiteral("印刷に関連した作業")));
    // The recent-file command ends it too, also with nothing to open.
    layout->editing = TRUE;
    app.OnOpenRecentFile(ID_FILE_MRU_FILE1);
    EXPECT_EQ(layout->endEdits, 2);
    app.ExitInstance();
}

// Notes whether in-place editing had ended when the dialog was run.
class FakeAppDialogs : public CAppDialogs {
public:
    void RunAttrDefaultsDialog(CLayboardApp* pApp) override
    {
        runs.append(pApp);
        // Taken at the moment of the call, because the state after the command would not show
        // whether editing ended before or after the dialog ran.
        editingAtRun = layout && layout->editing;
    }
    QList<CLayboardApp*> runs;
    // Set by the test before the command runs; while it is null, editingAtRun comes out false.
    EditingLayoutView* layout = nullptr;
    // Starts true, so that a dialog that was not run cannot pass the check for false.
    bool editingAtRun = true;
};

TEST(AppAttributeDefaults, CommandEndsInPlaceEditingThenRunsTheDialog)
{
    AppTestEnv env;
    EditingLayoutView* layout = nullptr;
    UseEditingFrame(&layout);
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    ASSERT_NE(layout, nullptr);
    // Without the dialogs installed the command does nothing.
    layout->editing = TRUE;
    // The command counts as handled even with no dialogs installed, and it still ends the editing.
    EXPECT_TRUE(app.OnCmdMsg(ID_ATTRIBUTE_DEFAULTS, nullptr));
    FakeAppDialogs dialogs;
    dialogs.layout = layout;
    // The application is handed a pointer to a local object, so it is taken back below before the
    // object goes.
    SetAppDialogs(&dialogs);
    layout->editing = TRUE;
    app.OnCmdMsg(ID_ATTRIBUTE_DEFAULTS, nullptr);
    SetAppDialogs(nullptr);
    // One end for each of the two commands, the one without dialogs included.
    EXPECT_EQ(layout->endEdits, 2);
    ASSERT_EQ(dialogs.runs.size(), 1);
    EXPECT_EQ(dialogs.runs[0], &app);
    EXPECT_FALSE(dialogs.editingAtRun);
    app.ExitInstance();
}

} // namespace

namespace {

// An application started with its frame and an untitled document that has a
// background image (so that it can be modified).
struct OpenFixture {
    // The environment is not used inside, but asking for it makes the caller create it first, and
    // it then also outlives the application.
    explicit OpenFixture(AppTestEnv& env)
    {
        // The result is stored because a fatal assertion cannot be used in a constructor. Each
        // test checks ok and doc before it goes on.
        ok = startUp(app);
        doc = app.GetActiveDocument();
        if (doc) {
            // The image has to come before the flag: a document with neither image nor table does
            // not take the modified mark.
            doc->m_pImage = new CImage;
            doc->SetModifiedFlag(TRUE);
        }
    }
    // Runs also when an assertion leaves the test early, so the exit work is done on each way out.
    ~OpenFixture() { app.ExitInstance(); }
    CLayboardApp app;
    // Belongs to the application; the fixture does not delete it.
    CLayboardDoc* doc = nullptr;
    BOOL ok = FALSE;
};

TEST(AppOpen, CancelKeepsEverything)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    // Answers are laid in before the call that asks the question, since the call does not return
    // until it has one.
    env.answers = {IDCANCEL};
    // Null tells the caller that nothing was opened. The single message shows that the file was
    // not even tried, as a.ovm does not exist and its read would have added a second.
    EXPECT_EQ(f.app.OpenDocumentFile(env.Path(QStringLiteral("a.ovm"))), nullptr);
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], QStringLiteral("Orvantaﾌｧｲﾙが変更されました。保存しますか？"));
    EXPECT_TRUE(f.doc->IsModified());
    EXPECT_NE(f.doc->GetImage(), nullptr);
}

TEST(AppOpen, NoThenRefusedByThePreOpenCheckStaysModified)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    env.answers = {IDNO};
    // The name is refused before anything is read, and without a message: the question stays the
    // only one.
    EXPECT_EQ(f.app.OpenDocumentFile(env.Path(QStringLiteral("notes.txt"))), nullptr);
    EXPECT_EQ(env.messages.size(), 1);
    // Answering No must not clear the mark by itself, because the old contents are still there
    // when the open comes to nothing.
    EXPECT_TRUE(f.doc->IsModified());
}

TEST(AppOpen, NoThenFailedOpenKeepsTheChangesMarked)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    env.answers = {IDNO};
    // Unlike notes.txt, this name passes the check made before opening and fails at the read.
    EXPECT_EQ(f.app.OpenDocumentFile(env.Path(QStringLiteral("missing.ovm"))), nullptr);
    // The question, then the failure of the read.
    ASSERT_EQ(env.messages.size(), 2);
    EXPECT_NE(f.doc->GetImage(), nullptr);
    EXPECT_TRUE(f.doc->IsModified());
}

TEST(AppOpen, YesWithAFailedSaveAbandonsTheOpenAfterOneMessage)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    // A path in a folder that does not exist cannot be written.
    f.doc->SetPathName(env.Path(QStringLiteral("no/such/folder/cur.ovm")), FALSE);
    env.answers = {IDYES};
    EXPECT_EQ(f.app.OpenDocumentFile(env.Path(QStringLiteral("b.ovm"))), nullptr);
    // The question and the failed save. A third message would mean that b.ovm, which does not
    // exist either, had been tried after all.
    ASSERT_EQ(env.messages.size(), 2);
    EXPECT_EQ(env.messages[1], QStringLiteral("ﾌｧｲﾙを保存することができません。"));
    EXPECT_TRUE(f.doc->IsModified());
}

TEST(AppOpen, TheCurrentPathAgainAsksNothing)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    const QString cur = env.Path(QStringLiteral("cur.ovm"));
    f.doc->SetPathName(cur, FALSE);
    // The document itself is returned. The file was not written to disk, so an attempt to read it
    // again would have failed with a message.
    EXPECT_EQ(f.app.OpenDocumentFile(cur), f.doc);
    EXPECT_TRUE(env.messages.isEmpty());
    EXPECT_TRUE(f.doc->IsModified());
}

TEST(AppOpen, FailedRecentFileIsDroppedFromAnEmptyDocumentOnly)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    // The path added last stands first, so gone2.ovm is the entry behind ID_FILE_MRU_FILE1.
    f.app.AddToRecentFileList(env.Path(QStringLiteral("gone1.ovm")));
    f.app.AddToRecentFileList(env.Path(QStringLiteral("gone2.ovm")));
    // The document holds an image: the failed entry stays.
    env.answers = {IDNO};
    f.app.OnOpenRecentFile(ID_FILE_MRU_FILE1);
    EXPECT_EQ((*f.app.GetRecentFileList())[0], env.Path(QStringLiteral("gone2.ovm")));
    // Without image and table data it goes.
    f.doc->DeleteContents();
    // With gone2.ovm dropped, gone1.ovm moves up to the first place.
    f.app.OnOpenRecentFile(ID_FILE_MRU_FILE1);
    EXPECT_EQ((*f.app.GetRecentFileList())[0], env.Path(QStringLiteral("gone1.ovm")));
}

TEST(AppOpen, RecentFileMenuHoldsOneItemPerEntry)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    QMenu menu;
    // An item before and a separator after the recent-file item show that the entries are put in
    // at its place and leave their neighbours alone.
    menu.addAction(f.app.m_pMainWnd->CommandAction(ID_FILE_NEW, QStringLiteral("新規作成")));
    menu.addAction(f.app.m_pMainWnd->CommandAction(ID_FILE_MRU_FILE1, QStringLiteral("最近使ったﾌｧｲﾙ")));
    menu.addSeparator();
    // Spells the menu out as a list of strings, "-" for a separator and "(off)" after a disabled
    // item, so one comparison covers order, text and state.
    auto texts = [&] {
        QStringList t;
        for (QAction* a : menu.actions())
            t.append(a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : "(off)"));
        return t;
    };
    f.app.m_pMainWnd->UpdateMenu(&menu);
    // With no entries the placeholder item stays in the menu, disabled.
    EXPECT_EQ(texts(), (QStringList{"新規作成", "最近使ったﾌｧｲﾙ(off)", "-"}));

    f.app.AddToRecentFileList(QStringLiteral("/d/a.ovm"));
    f.app.AddToRecentFileList(QStringLiteral("/d/b.ovm"));
    f.app.m_pMainWnd->UpdateMenu(&menu);
    // The entries take the place of the placeholder, newest first. The number starts at 1 and the
    // & makes it the access key.
    EXPECT_EQ(texts(), (QStringList{"新規作成", "&1 /d/b.ovm", "&2 /d/a.ovm", "-"}));
    // Made anew each time, never twice.
    f.app.m_pMainWnd->UpdateMenu(&menu);
    EXPECT_EQ(texts(), (QStringList{"新規作成", "&1 /d/b.ovm", "&2 /d/a.ovm", "-"}));
}

TEST(AppOpen, FilesDroppedOnTheFrameAreOpenedThroughTheApplication)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    EXPECT_TRUE(f.app.m_pMainWnd->acceptDrops());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(env.Path(QStringLiteral("dropped.ovm")))});
    // The events are built by hand and sent straight to the frame, so no real drag is needed.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.app.m_pMainWnd, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Cancel stops the open at the question, so the dropped file does not have to exist.
    env.answers = {IDCANCEL};
    QApplication::sendEvent(f.app.m_pMainWnd, &drop);
    // The modified document asked first: the open went the application's way.
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], QStringLiteral("Orvantaﾌｧｲﾙが変更されました。保存しますか？"));
}

TEST(AppOpen, RecentFileCommandsShowTheirEntries)
{
    AppTestEnv env;
    OpenFixture f(env);
    ASSERT_TRUE(f.ok && f.doc);
    f.app.AddToRecentFileList(QStringLiteral("/d/a.ovm"));
    // Passing a CCmdUI asks for the state and text of the command; with a null pointer OnCmdMsg
    // runs it, as the attribute defaults test does.
    CCmdUI first(ID_FILE_MRU_FILE1);
    f.app.OnCmdMsg(ID_FILE_MRU_FILE1, &first);
    EXPECT_TRUE(first.m_bEnabled);
    EXPECT_EQ(first.m_strText, QStringLiteral("&1 /d/a.ovm"));
    // The command numbers run on from ID_FILE_MRU_FILE1, one for each place. The list holds one
    // path, so the second command has to be disabled.
    CCmdUI second(ID_FILE_MRU_FILE1 + 1);
    f.app.OnCmdMsg(ID_FILE_MRU_FILE1 + 1, &second);
    EXPECT_FALSE(second.m_bEnabled);
}

} // namespace

#include "layboardapp_test.moc"
