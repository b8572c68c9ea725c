// The program's dialogs on a real X server, driven as a person drives them:
// keys typed straight after the command that opens a dialog belong to it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include "app/layboarddoc.h"
#include "gestures.h"
#include "platform/keydecisions.h"
#include "programdocs.h"
#include "screenlook.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

// A document with a plain white form and nothing on it.
bool SavePlainForm(const QString& path)
{
    QImage plain(800, 600, QImage::Format_RGB32);
    plain.fill(Qt::white);
    CLayboardDoc doc;
    return SetStoredBackground(doc, plain) && doc.OnSaveDocument(path);
}

}  // namespace

// ファイル > 開く by Ctrl+O, an absolute path through three folders typed
// briskly, then Return: the document opens. The box's list of completions
// comes up after each "/" and goes as the text stops matching; the keys typed
// meanwhile reach the box all the same. Typed at once, before the dialog has
// the focus, and into the dialog already open; with fcitx5 (keyboard in
// Latin) and without an input method; back and forth, so that the second
// dialog lists what the first had read.
TEST(DialogsOnTheScreen, APathTypedIntoTheOpenDialogLosesNoKey)
{
    struct Case {
        const char* name;
        bool inputMethod;
        bool atOnce;
        int delayMs;
    };
    for (const Case c : {Case{"into the open dialog", false, false, 12}, Case{"at once", false, true, 12},
                         Case{"into the open dialog, input method", true, false, 12},
                         Case{"at once, input method", true, true, 12},
                         Case{"into the open dialog, input method, a person's pace", true, false, 60}}) {
        SCOPED_TRACE(c.name);
        ScreenSession s(QSize(1280, 1024));
        ORV_NEED(s.Ok(), s.Why().toStdString());
        GestureDriver d(s);
        if (c.inputMethod) {
            QString why;
            ORV_NEED(d.UseInputMethod(&why), why.toStdString());
        }
        const QString path = s.Path(QStringLiteral("first.ovm"));
        const QString other = s.Path(QStringLiteral("deep/a/b/fuzz.ovm"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
        for (const QString& p : {path, other}) {
            CLayboardDoc doc;
            ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)) && doc.OnSaveDocument(p));
        }
        ASSERT_TRUE(d.Start(path)) << s.Output().toStdString();
        const QString open = QStringLiteral("^Orvantaファイルを開く$");
        for (int round = 0; round < 4; ++round) {
            const QString target = round % 2 ? path : other;
            const QString title = QStringLiteral("^%1").arg(QRegularExpression::escape(QFileInfo(target).fileName()));
            const qsizetype lists = ShownWindowsOf(s, QStringLiteral("^$")).size();
            if (c.atOnce) {
                ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+o")}));
            } else {
                ASSERT_FALSE(d.KeyOpens(QStringLiteral("ctrl+o"), open).isEmpty()) << s.Output().toStdString();
                ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+a")}));
            }
            ASSERT_TRUE(s.Type(target, c.delayMs));
            // Return once the box holds the whole path; it takes the list of
            // completions away when that shows, and a second one opens.
            const QString dialog = s.WaitForWindow(open);
            ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
            QString why;
            const bool accepted = AcceptTypedPath(s, dialog, target, lists, &why);
            if (!accepted)
                KeepInBuild(s.Grab(), "typedopenpath.png");
            ASSERT_TRUE(accepted) << "the typed path did not reach the box whole, round " << round << ": "
                                  << why.toStdString();
            const QString opened = d.WaitActive(title, 30000);
            if (opened.isEmpty())
                KeepInBuild(s.Grab(), "typedopenpath.png");
            ASSERT_FALSE(opened.isEmpty()) << "the typed path did not open the document, round " << round;
        }
        EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    }
}

// Ctrl+O and a path typed at once while one of the processes is held back,
// as on a machine too loaded to give it a turn: the window manager, longer
// than keys were once kept for a dialog (the dialog maps and gets the focus
// only once it runs again); or the program itself, which then reads Ctrl+O
// and the whole path in one go, before the dialog shows and blocks the
// window the keys were passed on to. The path reaches the name box whole.
TEST(DialogsOnTheScreen, APathTypedWhileAProcessIsHeldBackReachesTheOpenDialogWhole)
{
    const struct {
        const char* name;
        ScreenSession::Process held;
        int holdMs;
    } rows[] = {
        {"the window manager held back", ScreenSession::Process::WindowManager, int(KeyDecisions::kHoldLimitMs) + 2000},
        {"the program held back", ScreenSession::Process::Program, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ScreenSession s(QSize(1280, 1024));
        ORV_NEED(s.Ok(), s.Why().toStdString());
        GestureDriver d(s);
        const QString path = s.Path(QStringLiteral("first.ovm"));
        const QString other = s.Path(QStringLiteral("deep/a/b/other.ovm"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
        for (const QString& p : {path, other}) {
            CLayboardDoc doc;
            ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)) && doc.OnSaveDocument(p));
        }
        ASSERT_TRUE(d.Start(path)) << s.Output().toStdString();
        const qsizetype lists = ShownWindowsOf(s, QStringLiteral("^$")).size();
        ASSERT_TRUE(s.HoldBack(r.held));
        const bool typed = s.Keys({QStringLiteral("ctrl+o")}) && s.Type(other, 12);
        QThread::msleep(r.holdMs);
        ASSERT_TRUE(s.LetGo(r.held));
        ASSERT_TRUE(typed);
        const QString dialog = s.WaitForWindow(QStringLiteral("^Orvantaファイルを開く$"));
        ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
        QString why;
        const bool accepted = AcceptTypedPath(s, dialog, other, lists, &why);
        if (!accepted)
            KeepInBuild(s.Grab(), "heldbackopenpath.png");
        ASSERT_TRUE(accepted) << "the typed path did not reach the box whole: " << why.toStdString();
        EXPECT_FALSE(d.WaitActive(QStringLiteral("^other\\.ovm"), 30000).isEmpty())
            << "the typed path did not open the document";
        EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    }
}

// The background dialog opened from the menu and the file's path typed at
// once, before the window manager has moved the focus to it: the path goes
// into the dialog's name box, Return opens the file, and the new form shows.
TEST(DialogsOnTheScreen, KeysTypedRightAfterTheFileDialogOpensGoIntoIt)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("keys.ovm"));
    const QString bmp = s.Path(QStringLiteral("marked.bmp"));
    ASSERT_TRUE(SavePlainForm(path));
    ASSERT_TRUE(MarkedForm(900, 700).save(bmp, "BMP"));
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^keys\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();

    // The image menu, then its "open" item and the path in one go, with no
    // wait for the dialog; then Return, once the name box holds the path
    // (the box's list of completions, which may come up late, takes a
    // Return sent earlier). The lists are counted before the menu opens.
    const qsizetype lists = ShownWindowsOf(s, QStringLiteral("^$")).size();
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+i")}));
    s.XDo({QStringLiteral("key"), QStringLiteral("f"), QStringLiteral("type"), QStringLiteral("--delay"),
           QStringLiteral("5"), bmp});
    const QString dialog = s.WaitForWindow(QStringLiteral("^背景画像の読み込み$"));
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    QString why;
    const bool accepted = AcceptTypedPath(s, dialog, bmp, lists, &why);
    if (!accepted)
        KeepInBuild(s.Grab(), "typedpath-notaccepted.png");
    EXPECT_TRUE(accepted) << "the typed path did not reach the dialog: " << why.toStdString();

    // The dialog closes (its preview shows the form too), and the layout
    // shows the new form.
    EXPECT_TRUE(WaitForWindowGone(s, QStringLiteral("背景画像の読み込み"))) << "the dialog stays";
    const QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    KeepInBuild(shot, "typedpath.png");
    EXPECT_GE(MarkerAt(shot).x(), 0) << "the form did not load";
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}

// The background dialog on the screen lists many rows of files above its
// preview panel, not three.
TEST(DialogsOnTheScreen, TheBackgroundDialogListsManyRowsOfFiles)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("rows.ovm"));
    ASSERT_TRUE(SavePlainForm(path));
    // The folder the dialog opens first, with thirty pictures.
    const QDir images(s.Path(QStringLiteral("Documents/Orvanta/Image")));
    ASSERT_TRUE(images.mkpath(QStringLiteral(".")));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(MarkedForm(60, 40).save(images.filePath(QStringLiteral("form%1.bmp").arg(i, 2, 10, QLatin1Char('0'))), "BMP"));
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^rows\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+i")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("f")}));
    ASSERT_FALSE(s.WaitForWindow(QStringLiteral("背景画像の読み込み"), 15000).isEmpty()) << s.Output().toStdString();

    // The files the list shows whole, each once (the detail view shows
    // more columns of a row).
    const auto shownFiles = [](const QList<Accessible>& tree) {
        QStringList names;
        if (tree.isEmpty())
            return names;
        for (const Accessible& a : tree)
            if (a.showing && a.name.startsWith(QStringLiteral("form")) && a.name.endsWith(QStringLiteral(".bmp"))
                && tree.first().extents.contains(a.extents) && !names.contains(a.name))
                names.append(a.name);
        return names;
    };
    QString why;
    const QList<Accessible> tree = s.AccessibleTreeWhen(
        QStringLiteral("背景画像の読み込み"), [&](const QList<Accessible>& t) { return shownFiles(t).size() >= 8; },
        15000, &why);
    KeepInBuild(s.Grab(), "backgrounddialog.png");
    EXPECT_GE(shownFiles(tree).size(), 8) << why.toStdString() << shownFiles(tree).join(u'|').toStdString();
}

// Table data loaded while both panes are shown: the toolbar's "both" button
// keeps its check, as on the window menu, also with the rulers shown.
TEST(DialogsOnTheScreen, TableDataLoadedBesideTheFormKeepsTheBothPanesCheck)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("both.ovm"));
    const QString csv = s.Path(QStringLiteral("data.csv"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        ASSERT_TRUE(doc.OnSaveDocument(path));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Wide and long: the table pane gets scroll bars.
        for (int r = 0; r < 200; ++r) {
            QByteArray line;
            for (int c = 0; c < 40; ++c)
                line += (c ? "," : "") + QByteArray::number(r * 100 + c);
            f.write(line + "\r\n");
        }
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^both\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const auto bothChecked = [](const QList<Accessible>& tree) {
        for (const Accessible& a : tree)
            if (a.showing && a.name.contains(QStringLiteral("一緒に表示")))
                return a.checked;
        return false;
    };
    // Rulers on, then both panes from the window menu, opened once the view
    // menu has gone.
    ASSERT_TRUE(PickFromMenuOf(s, win, {QStringLiteral("alt+v")}, QStringLiteral("r"))) << "the view menu stays";
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+w")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("c")}));
    QString why;
    QList<Accessible> tree = s.AccessibleTreeWhen(QStringLiteral("^both\\.ovm"), bothChecked, 30000, &why);
    ASSERT_TRUE(bothChecked(tree)) << why.toStdString();

    // The table data by its typed name. Once the status bar shows its size
    // and the work after the load is over, the window's state is read.
    ASSERT_TRUE(OpenMenuOf(s, win, {QStringLiteral("alt+d")})) << s.Output().toStdString();
    ASSERT_TRUE(s.Keys({QStringLiteral("t")}));
    const QString files = s.WaitForWindow(QStringLiteral("^表ﾃﾞｰﾀの読み込み$"));
    ASSERT_FALSE(files.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(LoadTableDataInDialog(s, win, files, csv, DataSizePane(200, 40), 60000)) << s.Output().toStdString();
    // The button's check follows the panes at the toolbars' next update.
    tree = s.AccessibleTreeWhen(QStringLiteral("^both\\.ovm"), bothChecked, 30000, &why);
    KeepInBuild(s.Grab(), "tableloaded.png");
    EXPECT_TRUE(bothChecked(tree)) << why.toStdString() << s.Output().toStdString();
}
