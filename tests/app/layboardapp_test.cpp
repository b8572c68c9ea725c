// Start-up and shut-down of the application under a private program folder
// and profile.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "apptestenv.h"
#include "objects/dates.h"
#include "platform/profile.h"
#include "platform/shellreg.h"

// Records the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& u) { urls.append(u); }
};

namespace {

// Runs the start-up steps the program runs before its event loop.
BOOL startUp(CLayboardApp& app)
{
    return app.InitApplication() && app.InitInstance();
}

TEST(AppStartup, CreatesDataFoldersAndAppliesInitPathRules)
{
    AppTestEnv env;
    WriteProfileString(QStringLiteral("InitPath"), QStringLiteral("DataPath"), QStringLiteral("\\Sub\\Data"));
    WriteProfileString(QStringLiteral("InitPath"), QStringLiteral("TablePath"), QStringLiteral("/abs/tables"));
    WriteProfileInt(QStringLiteral("InitPath"), QStringLiteral("TableFilter"), 3);
    {
        CLayboardApp app;
        ASSERT_TRUE(startUp(app));
        const QString prog = env.programDir + QLatin1Char('/');
        EXPECT_EQ(app.GetProgramDir(), prog);
        for (const char* f : {"Table", "Image", "Data"})
            EXPECT_TRUE(QFileInfo(prog + QLatin1String(f)).isDir()) << f;

        // Empty: the program folder's own folder; leading backslash: relative
        // to the program folder, as stored (so two separators meet); else as is.
        EXPECT_EQ(app.m_strImagePath, prog + QLatin1String("Image"));
        EXPECT_EQ(app.m_strImageObjOpenPath, prog + QLatin1String("Image"));
        EXPECT_EQ(app.m_strPrintToImagePath, prog + QLatin1String("Image"));
        EXPECT_EQ(app.m_strDataPath, prog + QLatin1String("/Sub/Data"));
        EXPECT_EQ(app.m_strTablePath, QLatin1String("/abs/tables"));
        EXPECT_EQ(app.m_nImageFilter, 0);
        EXPECT_EQ(app.m_nDataFilter, 1);
        EXPECT_EQ(app.m_nTableFilter, 3);
        EXPECT_EQ(app.m_nImageObjOpenFilter, 1);
        EXPECT_EQ(app.m_nPrintToImageFilter, 1);

        EXPECT_NE(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(app.m_pMainWnd->isMaximized() || app.m_pMainWnd->isVisible());
        EXPECT_EQ(app.m_pSplash, nullptr);
        auto* doc = app.GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetTitle(), QStringLiteral("無題"));

        app.m_strImagePath = QStringLiteral("/picked/images");
        app.ExitInstance();
    }
    // Written back at exit as absolute folders.
    EXPECT_EQ(GetProfileString(QStringLiteral("InitPath"), QStringLiteral("ImagePath")), QLatin1String("/picked/images"));
    EXPECT_EQ(GetProfileString(QStringLiteral("InitPath"), QStringLiteral("DataPath")),
              env.programDir + QLatin1String("//Sub/Data"));
    EXPECT_EQ(GetProfileInt(QStringLiteral("InitPath"), QStringLiteral("TableFilter"), 0), 3);
    EXPECT_EQ(GetProfileInt(QStringLiteral("InitPath"), QStringLiteral("ImageFilter"), -1), 0);
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'|').toStdString();
}

TEST(AppStartup, MissingComponentLibrariesLeaveEntryPointsEmpty)
{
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
    env.CopyFromBin(QStringLiteral("Recog.so"));
    env.CopyFromBin(QStringLiteral("QX_BARCD.so"));
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    EXPECT_NE(app.m_pfnBmptoMem, nullptr);
    EXPECT_NE(app.m_pfnGetBarcodeWidth, nullptr);
    EXPECT_NE(app.m_pfnBarcodeDisplay2, nullptr);
    app.ExitInstance();
    EXPECT_EQ(app.m_hRecogLib, nullptr);
    EXPECT_EQ(app.m_pfnBmptoMem, nullptr);
    EXPECT_EQ(app.m_hBarcodeLib, nullptr);
    EXPECT_EQ(app.m_pfnGetBarcodeWidth, nullptr);
}

TEST(AppStartup, DamagedWidthMapEndsStartUpWithItsMessage)
{
    AppTestEnv env;
    QFile f(env.programDir + QStringLiteral("/FtoH.map"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\x01", 1);
    f.close();
    CLayboardApp app;
    EXPECT_FALSE(startUp(app));
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].startsWith(QStringLiteral("FtoH.map"))) << env.messages[0].toStdString();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(AppStartup, DesktopEntryAndMimePackageWrittenAtEveryStart)
{
    AppTestEnv env;
    const ShellFileType type{QStringLiteral("Orvanta2.Document"), {}, QStringLiteral(".ovm"), {}, {}};
    {
        CLayboardApp app;
        ASSERT_TRUE(startUp(app));
        app.ExitInstance();
    }
    QFile entry(ShellDesktopEntryPath(type));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    EXPECT_TRUE(entry.fileName().startsWith(env.Path(QStringLiteral("data"))));
    const QString desktop = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nMimeType=application/x-orvanta2-document;\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=\"%1\" %f\n").arg(QCoreApplication::applicationFilePath())));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nName=Orvanta Vista対応版\n")));

    QFile pkg(ShellMimePackagePath(type));
    ASSERT_TRUE(pkg.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(pkg.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<mime-type type=\"application/x-orvanta2-document\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<glob pattern=\"*.ovm\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<comment>Orvanta Vista対応版 Document</comment>")));

    // The unregistration switch removes both and ends start-up.
    CLayboardApp::SetCommandLineForTest(QStringList{QStringLiteral("-Unregserver")});
    CLayboardApp app;
    EXPECT_FALSE(startUp(app));
    EXPECT_FALSE(QFileInfo::exists(ShellDesktopEntryPath(type)));
    EXPECT_FALSE(QFileInfo::exists(ShellMimePackagePath(type)));
}

TEST(AppStartup, DocumentOnTheCommandLineThatCannotBeOpenedEndsStartUp)
{
    AppTestEnv env;
    CLayboardApp::SetCommandLineForTest(QStringList{env.Path(QStringLiteral("missing.ovm"))});
    CLayboardApp app;
    EXPECT_FALSE(startUp(app));
    // The frame was shown before the open was tried.
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(app.m_pMainWnd->isVisible());
}

TEST(AppStartup, EmbeddingSwitchShowsTheFrameAndSkipsTheFile)
{
    AppTestEnv env;
    CLayboardApp::SetCommandLineForTest(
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
    struct Case {
        QStringList args;
        CCommandLineInfo::ShellCommand cmd;
        QString file;
        bool embedded, automated;
    };
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, {}, false, false},
        {{"/home/u/a.ovm"}, CCommandLineInfo::FileOpen, "/home/u/a.ovm", false, false},
        {{"-embedding"}, CCommandLineInfo::FileNew, {}, true, false},
        {{"/Automation", "x.ovm"}, CCommandLineInfo::FileOpen, "x.ovm", false, true},
        {{"/Unregister"}, CCommandLineInfo::FileUnregister, {}, false, false},
        {{"-UNREGSERVER"}, CCommandLineInfo::FileUnregister, {}, false, false},
        {{"-x", "b.ovm", "c.ovm"}, CCommandLineInfo::FileOpen, "b.ovm", false, false},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        info.ParseCommandLine(c.args);
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(info.m_nShellCommand, c.cmd);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(bool(info.m_bRunEmbedded), c.embedded);
        EXPECT_EQ(bool(info.m_bRunAutomated), c.automated);
    }
}

TEST(AppSettings, CurrentPrinterRecordedAtStartIsRestoredAtExit)
{
    AppTestEnv env;
    WriteProfileString(QStringLiteral("Windows"), QStringLiteral("Device"), QStringLiteral("Office,CUPS,Office"));
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    EXPECT_EQ(app.m_strDefaultPrinter, QStringLiteral("Office,CUPS,Office"));
    // A document's printer became the current one meanwhile.
    WriteProfileString(QStringLiteral("Windows"), QStringLiteral("Device"), QStringLiteral("Other,CUPS,Other"));
    app.ExitInstance();
    EXPECT_EQ(GetProfileString(QStringLiteral("Windows"), QStringLiteral("Device")), QStringLiteral("Office,CUPS,Office"));
}

TEST(AppSettings, RecentFilesKeepFourNewestFirst)
{
    AppTestEnv env;
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    const QString sec = QStringLiteral("Recent File List");
    for (int i = 1; i <= 5; ++i)
        app.AddToRecentFileList(QStringLiteral("/d/%1.ovm").arg(i));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(GetProfileString(sec, QStringLiteral("File%1").arg(i)), QStringLiteral("/d/%1.ovm").arg(6 - i));
    EXPECT_EQ(GetProfileString(sec, QStringLiteral("File5"), QStringLiteral("none")), QStringLiteral("none"));

    // A path already among the four leaves the stored entries as they are,
    // while the menu's list brings it to the front.
    app.AddToRecentFileList(QStringLiteral("/d/3.ovm"));
    EXPECT_EQ(GetProfileString(sec, QStringLiteral("File1")), QStringLiteral("/d/5.ovm"));
    EXPECT_EQ(GetProfileString(sec, QStringLiteral("File3")), QStringLiteral("/d/3.ovm"));
    EXPECT_EQ((*app.GetRecentFileList())[0], QStringLiteral("/d/3.ovm"));
    EXPECT_EQ((*app.GetRecentFileList())[3], QStringLiteral("/d/2.ovm"));

    // Exit writes the menu's list.
    app.ExitInstance();
    EXPECT_EQ(GetProfileString(sec, QStringLiteral("File1")), QStringLiteral("/d/3.ovm"));
}

TEST(AppSettings, RecentFileListReadAtStart)
{
    AppTestEnv env;
    WriteProfileString(QStringLiteral("Recent File List"), QStringLiteral("File2"), QStringLiteral("/x/b.ovm"));
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    EXPECT_EQ((*app.GetRecentFileList())[0], QString());
    EXPECT_EQ((*app.GetRecentFileList())[1], QStringLiteral("/x/b.ovm"));
    EXPECT_EQ(app.GetRecentFileList()->GetSize(), 4);
    app.ExitInstance();
}

TEST(AppSettings, DateFormatListInItsOrder)
{
    AppTestEnv env;
    CLayboardApp app;
    ASSERT_TRUE(startUp(app));
    const QStringList& f = app.m_dateFormats;
    ASSERT_GE(f.size(), 9);
    QStringList era;
    GetEraNames(era);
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
    ASSERT_EQ(shown.size(), f.size());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(shown[0], QStringLiteral("年のみ（%1）").arg(today.year()));
    EXPECT_EQ(shown[2], QStringLiteral("月のみ（%1）").arg(today.month(), 2, 10, QLatin1Char('0')));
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
    app.WinHelp();
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].contains(QStringLiteral("Orvex2.chm")));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QFile help(env.programDir + QStringLiteral("/Orvex2.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    app.WinHelp(0, 0);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QFileInfo(help.fileName()).absoluteFilePath());
    EXPECT_EQ(env.messages.size(), 1);
    app.ExitInstance();
}

TEST(AppAbout, ModificationTimeOfTheProgram)
{
    AppTestEnv env;
    CLayboardApp app;
    const QString text = app.GetModifiedTimeText();
    const QRegularExpression re(QStringLiteral("^更新日時：\\d{4}/\\d{2}/\\d{2}、\\d{2}:\\d{2}$"));
    EXPECT_TRUE(re.match(text).hasMatch()) << text.toStdString();
    const QDateTime t = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    EXPECT_TRUE(text.endsWith(t.toString(QStringLiteral("HH:mm"))));
}

TEST(AppPrinterSetup, WithoutPrintersSaysSo)
{
    AppTestEnv env;
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    CLayboardApp app;
    app.OnFilePrintSetup();
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].startsWith(QStringLiteral("印刷に関連した作業")));
}

} // namespace

#include "layboardapp_test.moc"
