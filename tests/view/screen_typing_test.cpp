// Everyday typing in the real program on a real X server, each key sent once
// with xdotool as a keyboard sends it: letters with Shift into table cells
// however their edit starts, Enter and Ctrl+S at once, Ctrl+S while a cell
// is still edited, the in-place text editor, and keys typed while a sheet
// opened by its key comes up. What was typed is read back from the saved
// file.
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "programdocs.h"
#include "screengrid.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

TEST(SeenAsAPerson, KeysTypedIntoCellsGoInOnceAndASaveAtOnceKeepsThem)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("cells.ovm"));
    ASSERT_FALSE(StartOnTypingForm(s, path, 6, 3).isEmpty()) << s.Output().toStdString();
    const ShownCells cells = SettledCells(s);
    ASSERT_TRUE(cells.Ok()) << "the table's grid is not on the screen";

    // However the edit starts, capitals (each with its Shift) and small
    // letters go in once; Enter with Ctrl+S right after it, or Ctrl+S alone
    // while the cell is still edited, saves what the cell shows.
    struct Way {
        const char* name;
        int col, row;  // grid coordinates
        QStringList start;  // xdotool commands after the pointer is on the cell
        const char* typed;
        bool enter;
    };
    const Way ways[] = {
        {"click, then letters", 2, 2, {QStringLiteral("click"), QStringLiteral("1")}, "AB", true},
        {"click and F2", 3, 3, {QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("F2")}, "cD", true},
        {"double click", 2, 4,
         {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
          QStringLiteral("80"), QStringLiteral("1")},
         "eF", true},
        {"still editing at Ctrl+S", 3, 5, {QStringLiteral("click"), QStringLiteral("1")}, "Gh", false},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        const FileStamp before = StampOf(path);
        const QPoint at = cells.Centre(w.col, w.row);
        bool ok = false;
        s.XDo(QStringList{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())} + w.start, &ok);
        ASSERT_TRUE(ok);
        s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QString::fromLatin1(w.typed)},
              &ok);
        ASSERT_TRUE(ok);
        QStringList keys{QStringLiteral("key")};
        if (w.enter)
            keys << QStringLiteral("Return");
        keys << QStringLiteral("ctrl+s");
        s.XDo(keys, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(WaitForReplaced(s, path, before)) << "not saved";
        ASSERT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    }
    KeepInBuild(s.Grab(), "typing-cells.png");
    s.StopProgram();

    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_NE(doc.m_pTable, nullptr);
    for (const Way& w : ways)
        EXPECT_EQ(doc.m_pTable->GetCell(w.row - 1, w.col - 2), WStringFromCString(QString::fromLatin1(w.typed))) << w.name;
}

// The gesture as a new user makes it: a new 2 x 2 table from the data menu
// with the pointer, a click on A1, A, then B, Enter; Ctrl+S names the file in
// its dialog.
TEST(SeenAsAPerson, TwoKeysTypedIntoACellOfANewTableGoIn)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ASSERT_TRUE(s.StartProgram());
    const QString win = s.WaitForWindow(QStringLiteral("^無題"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(win));
    const QRect menu = ShownMenuItem(s, QStringLiteral("^無題"), QStringLiteral("ﾃﾞｰﾀ(D)"));
    ASSERT_FALSE(menu.isEmpty());
    ClickAt(s, menu.center());
    const QRect item = ShownMenuItem(s, QStringLiteral("^無題"), QStringLiteral("新規作成(N)..."));
    ASSERT_FALSE(item.isEmpty());
    ClickAt(s, item.center());
    const QPoint a1 = AcceptNewTable(s);
    ASSERT_GE(a1.x(), 0) << "no new table on the screen; " << s.Output().toStdString();
    ASSERT_TRUE(TypeIntoCurrentRecord(s, {QStringLiteral("A"), QStringLiteral("B")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return"), QStringLiteral("ctrl+s")}));
    const QString save = s.WaitForWindow(QStringLiteral("^名前を付けて保存$"));
    ASSERT_FALSE(save.isEmpty()) << "no save dialog; " << s.Output().toStdString();
    const QString path = s.Path(QStringLiteral("new.ovm"));
    TypePath(s, save, path);
    ASSERT_TRUE(WaitUntil(s, [&] { return QFileInfo::exists(path); }, 15000)) << "not saved";
    ASSERT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    s.StopProgram();
    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_NE(doc.m_pTable, nullptr);
    EXPECT_EQ(doc.m_pTable->GetCell(0, 0), WString(u"AB"));
}

TEST(SeenAsAPerson, TextTypedInPlaceAndIntoASheetWhileItOpensByItsKey)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("text.ovm"));
    ASSERT_FALSE(StartOnTypingForm(s, path, 6, 3).isEmpty()) << s.Output().toStdString();
    const QRect box = TextObjectOnScreen(s);
    ASSERT_FALSE(box.isEmpty()) << "the layout is not on the screen";

    // In place: a double click right of the text puts the caret after it;
    // a click on the form beside it ends the edit.
    ASSERT_TRUE(OpenTextEditor(s, box, QPoint(box.right() - 20, box.center().y())));
    bool ok = false;
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Xy")}, &ok);
    ASSERT_TRUE(ok);
    ClickAt(s, box.bottomLeft() + QPoint(0, 200));

    // The object selected, Alt+Enter opens its sheet with its text selected
    // in the text box; End and two letters typed at once, before the sheet
    // has the focus, go to the box.
    ClickAt(s, box.center());
    const FileStamp before = StampOf(path);
    s.XDo({QStringLiteral("key"), QStringLiteral("alt+Return"), QStringLiteral("End"), QStringLiteral("Z"),
           QStringLiteral("w")},
          &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(PressSheetOk(s)) << s.Output().toStdString();
    s.Keys({QStringLiteral("ctrl+s")});
    CLayboardDoc doc;
    ASSERT_TRUE(SavedAndReadBack(s, path, before, doc));
    ASSERT_EQ(doc.GetObjects().size(), 1);
    EXPECT_EQ(doc.GetObjects().first()->m_text, WString(u"文字XyZw"));
}

// Ctrl+S while the in-place editor is still open on an unchanged document:
// the save takes what the editor shows.
TEST(SeenAsAPerson, CtrlSWhileTheTextIsEditedInPlaceSavesWhatTheEditorShows)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("inplace.ovm"));
    ASSERT_FALSE(StartOnTypingForm(s, path, 6, 3).isEmpty()) << s.Output().toStdString();
    const QRect box = TextObjectOnScreen(s);
    ASSERT_FALSE(box.isEmpty()) << "the layout is not on the screen";

    ASSERT_TRUE(OpenTextEditor(s, box, QPoint(box.right() - 20, box.center().y())));
    const FileStamp before = StampOf(path);
    bool ok = false;
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Qr")}, &ok);
    ASSERT_TRUE(ok);
    s.XDo({QStringLiteral("key"), QStringLiteral("ctrl+s")}, &ok);
    ASSERT_TRUE(ok);
    CLayboardDoc doc;
    ASSERT_TRUE(SavedAndReadBack(s, path, before, doc));
    ASSERT_EQ(doc.GetObjects().size(), 1);
    EXPECT_EQ(doc.GetObjects().first()->m_text, WString(u"文字Qr"));
}

// A click on the table pane beyond its cells while a text is edited in place
// ends the edit: the text keeps what was typed, and the keys after the click
// go to the grid's active cell, not into an editor that no longer has them.
TEST(SeenAsAPerson, AClickOnTheTablePaneEndsTheInPlaceEditAndTheKeysGoToTheGrid)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("beside.ovm"));
    ASSERT_FALSE(StartOnTypingForm(s, path, 3, 3).isEmpty()) << s.Output().toStdString();
    const ShownCells cells = SettledCells(s);
    ASSERT_TRUE(cells.Ok()) << "the table's grid is not on the screen";
    const QRect box = TextObjectOnScreen(s);
    ASSERT_FALSE(box.isEmpty()) << "the layout is not on the screen";

    // B2 the grid's active cell, then the text edited in place.
    ClickAt(s, cells.Centre(3, 2));
    ASSERT_TRUE(OpenTextEditor(s, box, QPoint(box.right() - 20, box.center().y())));
    bool ok = false;
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Xy")}, &ok);
    ASSERT_TRUE(ok);
    // Below the last record: the grey beyond the cells.
    const QRect last = cells.Cell(2, 3);
    ClickAt(s, QPoint(last.center().x(), last.bottom() + 5 * cells.RowPitch()));
    const QPoint corner(box.left() + 5, box.bottom() - 5);
    const QImage ended = s.GrabWhen([&](const QImage& i) { return !Near(i.pixel(corner), qRgb(255, 255, 255)); }, 5000);
    EXPECT_FALSE(Near(ended.pixel(corner), qRgb(255, 255, 255))) << "the editor stayed open";
    const FileStamp before = StampOf(path);
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Q")}, &ok);
    ASSERT_TRUE(ok);
    s.XDo({QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("ctrl+s")}, &ok);
    ASSERT_TRUE(ok);
    CLayboardDoc doc;
    ASSERT_TRUE(SavedAndReadBack(s, path, before, doc));
    ASSERT_EQ(doc.GetObjects().size(), 1);
    EXPECT_EQ(doc.GetObjects().first()->m_text, WString(u"文字Xy"));
    ASSERT_NE(doc.m_pTable, nullptr);
    EXPECT_EQ(doc.m_pTable->GetCell(1, 1), WString(u"Q")) << "the key after the click is not in the active cell";
}

// The window manager may give the keyboard to the program's wait window
// (the PDF wait, which takes no focus of the program's own); a key typed
// then comes addressed to it, and when the wait is over before the key is
// read, the key still reaches the box that has the focus. A small program
// with the same key handling (it closes its wait window at that moment
// itself, which the real program does only by chance).
// Also when the program had taken the wait window for its focus window: the
// key waits until the box's window has the focus again.
TEST(TypeAhead, AKeySentToAWaitWindowThatWentReachesTheBoxWithTheFocus)
{
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "the wait window had the focus" : "the box's window had the focus");
        ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
        ORV_NEED(s.Ok(), s.Why().toStdString());
        QStringList args;
        if (focused)
            args << QStringLiteral("focused");
        ASSERT_TRUE(s.StartProgramAt(QStringLiteral(ORV_BUILD_DIR "/tests/orv_keyprobe"), args));
        ASSERT_TRUE(WaitUntil(s, [&] { return !s.ProgramRunning(); }, 60000)) << s.Output().toStdString();
        EXPECT_TRUE(s.Output().contains(QStringLiteral("box: a\n"))) << s.Output().toStdString();
    }
}

// A modal wait window (a short load's) that closes before the window
// manager has focused it: the window under it took the server's focus while
// the wait window blocked it and keeps it; its shortcuts take keys at once.
// A small program with the same focus handling (its wait window takes no
// focus, which the real program's does only when it closes that soon).
TEST(TypeAhead, AWindowWhoseModalWaitClosedUnfocusedTakesItsShortcuts)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ASSERT_TRUE(s.StartProgramAt(QStringLiteral(ORV_BUILD_DIR "/tests/orv_focusprobe")));
    ASSERT_TRUE(WaitUntil(s, [&] { return !s.ProgramRunning(); }, 60000)) << s.Output().toStdString();
    EXPECT_TRUE(s.Output().contains(QStringLiteral("shortcut: ran\n"))) << s.Output().toStdString();
}

// A dialog answered by a key hands the server's focus to the window under it
// before it goes: the server would give it to none, or the window manager
// to a window of its own for a moment, and keys typed on would be lost
// before the program saw them. The hand-over is dated by the answer's key,
// so that the toolkit's next move of the focus, dated by the same key, is not
// turned down as older. Asked with the server held, so that the window
// manager's move cannot answer for the program's.
TEST(TypeAhead, ADialogAnsweredHandsTheServersFocusToTheWindowUnderItBeforeItGoes)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ASSERT_TRUE(s.StartProgramAt(QStringLiteral(ORV_BUILD_DIR "/tests/orv_focusprobe"), {QStringLiteral("answered")}));
    ASSERT_TRUE(WaitUntil(s, [&] { return !s.ProgramRunning(); }, 60000)) << s.Output().toStdString();
    EXPECT_TRUE(s.Output().contains(QStringLiteral("focus after the answer: the window\n"))) << s.Output().toStdString();
    EXPECT_TRUE(s.Output().contains(QStringLiteral("a move at the answer's time: taken\n"))) << s.Output().toStdString();
}
