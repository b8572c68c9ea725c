// The main frame: bars, window layouts and their check marks, bar toggles,
// menus ending in-place editing, the colour pop-up, closing, accelerators and
// the command route through the frame.
#include <QApplication>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>
#include "app/mainfrm.h"
#include "platform/profile.h"
#include "resources/resource.h"

namespace {

// Filled by the command handlers of the fake view and fake document in the order they run, so a
// test can tell which target took a command. It is global and outlives a test, so SetUp empties
// it.
std::vector<std::string> g_trail;

// Stands in for the layout view. Tests steer it through its public flags and read back what the
// frame told it from endEdits and layouts.
class FakeLayoutView : public QWidget, public CView, public CFrameLayoutView {
public:
    explicit FakeLayoutView(QWidget* parent) : QWidget(parent)
    {
        // The second handler reads undoEnabled each time it runs, so a test may change the flag
        // after the view is made and the next update sees it.
        AddCommand(ID_EDIT_UNDO, [] { g_trail.push_back("view-undo"); }, [this](CCmdUI* ui) { ui->Enable(undoEnabled); });
    }
    QWidget* GetWidget() override { return this; }
    BOOL IsDirectEditing() override { return editing; }
    // Clears the flag as well as counting, so a frame that asks IsDirectEditing before each call
    // ends one edit only once.
    void EndDirectEdit() override
    {
        editing = FALSE;
        ++endEdits;
    }
    // Keeps every report in order. The tests below expect 0 for the layout window, 1 for the table
    // window, 2 for both and 3 for a split finished by the keyboard.
    void OnFrameLayoutChanged(int n) override { layouts.push_back(n); }
    BOOL IsRulerShown() override { return rulers; }
    BOOL editing = FALSE, rulers = FALSE, undoEnabled = TRUE;
    int endEdits = 0;
    std::vector<int> layouts;
};

class FakeTableView : public QWidget, public CView {
public:
    using QWidget::QWidget;
    QWidget* GetWidget() override { return this; }
};

// Answers undo as the fake view does, and redo, which the view lacks. Undo therefore shows who is
// asked first, and redo shows that a command the view does not know goes on to the document.
class FakeDoc : public CDocument {
public:
    FakeDoc()
    {
        AddCommand(ID_EDIT_UNDO, [] { g_trail.push_back("doc-undo"); });
        AddCommand(ID_EDIT_REDO, [] { g_trail.push_back("doc-redo"); });
    }
    // Refuses to close unless a test sets allowClose.
    BOOL CanCloseFrame(CFrameWnd*) override { return allowClose; }
    BOOL allowClose = FALSE;
};

class MainFrameTest : public ::testing::Test {
protected:
    // The profile lies in this test's own temporary directory, so no test sees another's saved
    // bars. Within one test the file outlives the frame, which is how a second Make acts as a
    // second start.
    void SetUp() override
    {
        SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini")));
        g_trail.clear();
    }
    // The frame goes before the document it was loaded with. The profile file is released last, so
    // that whatever a dying frame writes still lands in the temporary directory.
    void TearDown() override
    {
        frame.reset();
        doc.reset();
        SetProfileFile(QString());
    }
    // Starts the program's frame with the fakes. Before a second call the test must reset the
    // frame, because the first statement here destroys the old document. A failed ASSERT leaves
    // only this helper, and the test itself runs on.
    void Make(bool show = true)
    {
        doc = std::make_unique<FakeDoc>();
        // The first factory also keeps the new view in layout, so the pointer follows the latest
        // frame; the view is a child of the widget passed in, and the fixture must not delete it.
        frame = std::make_unique<CMainFrame>(
            [this](QWidget* p) -> CView* { return layout = new FakeLayoutView(p); },
            [](QWidget* p) -> CView* { return new FakeTableView(p); });
        ASSERT_TRUE(frame->LoadFrame(doc.get()));
        if (show) {
            frame->resize(1000, 700);
            frame->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
            // These two commands are sent only for a shown frame. The second gives the single 0
            // with which the view's layouts list starts in every test that shows the frame.
            frame->SendCommand(ID_INIT_BARS);
            frame->SendCommand(ID_LAYOUT_WINDOW);
            QApplication::processEvents();
        }
    }
    // Asks for the command's state through the frame's own update route, so the mark is read fresh
    // without opening a menu: 1 is checked, 0 is not.
    int Check(UINT id)
    {
        CCmdUI ui(id);
        frame->UpdateCommandUI(id, &ui);
        return ui.m_nCheck;
    }
    // Counts from zero along the menu bar; index 1 is the edit menu.
    QMenu* TopMenu(int index) { return frame->menuBar()->actions().at(index)->menu(); }

    QTemporaryDir m_dir;
    std::unique_ptr<FakeDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    FakeLayoutView* layout = nullptr;
};

} // namespace

TEST_F(MainFrameTest, FirstStartHasFourToolbarRowsHiddenRulersAndTheStatusBar)
{
    Make();
    const UINT order[] = {IDW_TOOLBAR_MAIN, IDW_TOOLBAR_EDIT, IDW_TOOLBAR_IMAGE, IDW_TOOLBAR_DATA, IDW_TOOLBAR_OBJECT, IDW_TOOLBAR_ALIGN, IDW_TOOLBAR_FONT};
    for (UINT id : order) {
        QToolBar* bar = frame->GetToolBar(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_EQ(bar->objectName(), QString::number(id));
        EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea) << id;
        EXPECT_TRUE(bar->isVisible()) << id;
    }
    // Bars in one row share a top edge, and a later row has a greater one. The comparisons below
    // thus give main and edit, image and data, object and align, then font alone: four rows.
    const auto y = [this](UINT id) { return frame->GetToolBar(id)->geometry().top(); };
    const auto x = [this](UINT id) { return frame->GetToolBar(id)->geometry().left(); };
    EXPECT_EQ(y(IDW_TOOLBAR_MAIN), y(IDW_TOOLBAR_EDIT));
    EXPECT_GT(x(297), x(128));
    EXPECT_EQ(y(IDW_TOOLBAR_IMAGE), y(IDW_TOOLBAR_DATA));
    EXPECT_GT(x(133), x(138));
    EXPECT_EQ(y(IDW_TOOLBAR_OBJECT), y(IDW_TOOLBAR_ALIGN));
    EXPECT_LT(y(IDW_TOOLBAR_MAIN), y(IDW_TOOLBAR_IMAGE));
    EXPECT_LT(y(IDW_TOOLBAR_IMAGE), y(IDW_TOOLBAR_OBJECT));
    EXPECT_LT(y(IDW_TOOLBAR_OBJECT), y(IDW_TOOLBAR_FONT));
    EXPECT_EQ(frame->GetToolBar(IDW_TOOLBAR_FONT)->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // Button slots as listed, separators included.
    EXPECT_EQ(frame->GetToolBar(IDW_TOOLBAR_MAIN)->actions().size(), 15);
    EXPECT_EQ(frame->GetToolBar(IDW_TOOLBAR_IMAGE)->actions().size(), 16);
    EXPECT_EQ(frame->GetToolBar(IDW_TOOLBAR_FONT)->actions().size(), 12);
    // Standard commands show the desktop's icons, the others pictures of ours.
    for (UINT id : {ID_FILE_OPEN, ID_EDIT_UNDO, ID_EDIT_FIND}) {
        const QIcon icon = frame->CommandAction(id)->icon();
        // QIcon gives a name only for an icon taken from the icon theme, so an empty name marks a
        // picture of the program's own. The pixmap is checked too, since a name alone does not
        // prove that the theme has the icon.
        EXPECT_FALSE(icon.name().isEmpty()) << id;
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << id;
    }
    EXPECT_TRUE(frame->CommandAction(ID_TOOL_TEXT)->icon().name().isEmpty());
    // Every button has a picture, and no two buttons look the same.
    QMap<QByteArray, UINT> seen;
    for (UINT bar : order)
        for (QAction* a : frame->GetToolBar(bar)->actions()) {
            if (a->isSeparator() || a->data().isNull())
                continue;
            // One common format makes the bytes comparable between icons, and four bytes a pixel
            // leave no padding at the row ends to differ by chance.
            const QImage img = a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_FALSE(img.isNull()) << a->data().toUInt();
            // This constructor copies the pixels, so the key stays valid in the map after img is
            // gone.
            const QByteArray key(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
            EXPECT_FALSE(seen.contains(key)) << a->data().toUInt() << " looks like " << seen.value(key);
            seen.insert(key, a->data().toUInt());
        }

    EXPECT_FALSE(frame->GetHorzRulerBar()->isVisible());
    EXPECT_FALSE(frame->GetVertRulerBar()->isVisible());
    EXPECT_TRUE(frame->GetStatusBar()->isVisible());
    EXPECT_EQ(Check(ID_VIEW_STATUS_BAR), 1);
    // The item answers its S key in the open menu.
    EXPECT_EQ(QKeySequence::mnemonic(frame->CommandAction(ID_VIEW_STATUS_BAR)->text()), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(frame->GetPaneText(1), QStringLiteral(" 背景画像のｻｲｽﾞ = 0    x    0 "));
    EXPECT_EQ(frame->GetPaneText(2), QStringLiteral(" 解像度(dpi) = 0   "));
    EXPECT_EQ(frame->GetPaneText(3), QStringLiteral(" ﾃﾞｰﾀ ｻｲｽﾞ = 0    x    0 "));
    EXPECT_EQ(frame->GetPaneText(4), QStringLiteral("ｶﾅ"));
    EXPECT_EQ(frame->GetPaneText(7), QStringLiteral("SCRL"));
    // The layout window alone after start.
    EXPECT_EQ(Check(ID_LAYOUT_WINDOW), 1);
    EXPECT_EQ(layout->layouts, std::vector<int>{0});
}

namespace {
QStringList g_warnings;
// Qt takes a plain function here, so the texts go to a global list. Messages that do not match are
// dropped while this handler is installed.
void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("Negative sizes")))
        g_warnings.append(text);
}
} // namespace

// A start with the bar state of an earlier run lays the bars out without
// complaints about impossible sizes.
TEST_F(MainFrameTest, SecondStartLaysOutTheRulersWithoutWarnings)
{
    Make();
    frame->SaveBarState();
    frame.reset();
    g_warnings.clear();
    const QtMessageHandler old = qInstallMessageHandler(RecordWarning);
    Make();
    // Make leaves the rulers hidden, so they are switched while the handler still listens, and the
    // events are run to let the pending layout happen.
    frame->SendCommand(ID_TOGGLE_RULERS);
    QApplication::processEvents();
    // The old handler returns before the check, so later messages are printed as usual.
    qInstallMessageHandler(old);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();
}

TEST_F(MainFrameTest, WindowLayoutsSetTheSplitAndTheirCheckMarks)
{
    Make();
    frame->SendCommand(ID_BOTH_WINDOWS);
    EXPECT_EQ(frame->GetLayoutPaneWidth(), frame->GetClientWidth() / 2);
    EXPECT_EQ(Check(ID_BOTH_WINDOWS), 1);
    EXPECT_EQ(Check(ID_SPLIT_WINDOW), 0);
    EXPECT_EQ(Check(ID_LAYOUT_WINDOW), 0);
    frame->SendCommand(ID_TABLE_WINDOW);
    // Below 2 and not exactly 0: the pane may keep a pixel.
    EXPECT_LT(frame->GetLayoutPaneWidth(), 2);
    EXPECT_EQ(Check(ID_TABLE_WINDOW), 1);
    EXPECT_EQ(Check(ID_BOTH_WINDOWS), 0);
    // A split dragged elsewhere: the split item has the mark.
    frame->GetSplitter()->setSizes({300, 600});
    EXPECT_EQ(Check(ID_SPLIT_WINDOW), 1);
    EXPECT_EQ(Check(ID_LAYOUT_WINDOW) + Check(ID_TABLE_WINDOW) + Check(ID_BOTH_WINDOWS), 0);
    frame->SendCommand(ID_LAYOUT_WINDOW);
    EXPECT_EQ(Check(ID_LAYOUT_WINDOW), 1);
    // The 0 is from Make, then both windows, the table window and the layout window again.
    EXPECT_EQ(layout->layouts, (std::vector<int>{0, 2, 1, 0}));
}

TEST_F(MainFrameTest, KeyboardSplitReportsTheLayoutWhenCompleted)
{
    Make();
    frame->SendCommand(ID_BOTH_WINDOWS);
    // Drops the 0 from Make and the 2 from the command above, so that only what the keyboard split
    // reports is left.
    layout->layouts.clear();
    const int start = frame->GetLayoutPaneWidth();
    frame->SendCommand(ID_SPLIT_WINDOW);
    QTest::keyClick(frame.get(), Qt::Key_Left);
    QTest::keyClick(frame.get(), Qt::Key_Left);
    // Two presses of Left move the split 16 pixels in all. The view hears nothing until Return, so
    // it is not told of each step on the way.
    EXPECT_EQ(frame->GetLayoutPaneWidth(), start - 16);
    EXPECT_TRUE(layout->layouts.empty());
    QTest::keyClick(frame.get(), Qt::Key_Return);
    EXPECT_EQ(layout->layouts, std::vector<int>{3});
    EXPECT_EQ(Check(ID_SPLIT_WINDOW), 1);
    // Escape goes back.
    frame->SendCommand(ID_SPLIT_WINDOW);
    QTest::keyClick(frame.get(), Qt::Key_Right);
    QTest::keyClick(frame.get(), Qt::Key_Escape);
    // Escape restores the width at which this second split began, start - 16, and not the width
    // before the first one.
    EXPECT_EQ(frame->GetLayoutPaneWidth(), start - 16);
}

TEST_F(MainFrameTest, BarTogglesShowAndHideAtOnce)
{
    Make();
    // Pairs of a toggle command and the id of its toolbar. The first is spelled out as std::pair
    // because the type of the list is deduced from it.
    for (auto [cmd, bar] : {std::pair{59392u, 128u}, {33086u, 297u}, {32803u, 138u}, {32804u, 133u},
                            {32965u, 105u}, {33058u, 255u}, {32960u, 32778u}}) {
        EXPECT_EQ(Check(cmd), 1) << cmd;
        frame->SendCommand(cmd);
        // No events are run between the command and the check, so a bar hidden only later would
        // fail here.
        EXPECT_TRUE(frame->GetToolBar(bar)->isHidden()) << cmd;
        EXPECT_EQ(Check(cmd), 0) << cmd;
        frame->SendCommand(cmd);
        EXPECT_FALSE(frame->GetToolBar(bar)->isHidden()) << cmd;
    }
    frame->SendCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame->GetStatusBar()->isHidden());
    EXPECT_EQ(Check(ID_VIEW_STATUS_BAR), 0);
}

TEST_F(MainFrameTest, StatusBarItemShowsTheChoiceWhileTheStateShowsTheBar)
{
    // Saved state shows the status bar, the choice says 0.
    Make();
    frame->SaveBarState();
    frame.reset();
    // Written once the old frame is gone, so nothing that frame stores at its end can replace the
    // 0.
    WriteProfileInt(QStringLiteral("Environ"), QStringLiteral("View_StatusBar"), 0);
    Make();
    EXPECT_TRUE(frame->GetStatusBar()->isVisible());
    EXPECT_EQ(Check(ID_VIEW_STATUS_BAR), 0);
    // The bar is already visible while the choice is 0, so this command turns the choice to 1 and
    // leaves the bar shown instead of hiding it.
    frame->SendCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame->GetStatusBar()->isVisible());
    EXPECT_EQ(Check(ID_VIEW_STATUS_BAR), 1);
    frame.reset();
    // The default of -1 tells a missing entry from a stored 0 or 1.
    EXPECT_EQ(GetProfileInt(QStringLiteral("Environ"), QStringLiteral("View_StatusBar"), -1), 1);
}

TEST_F(MainFrameTest, SavedBarStateComesBackAndRulersStayHidden)
{
    Make();
    frame->SendCommand(ID_VIEW_EDITBAR);  // edit bar off
    // A ruler is made visible before the save, so the state on file has it shown and the next
    // start has something to override.
    frame->ShowControlBar(frame->GetHorzRulerBar(), TRUE);
    frame->SaveBarState();
    frame.reset();
    Make();
    EXPECT_TRUE(frame->GetToolBar(IDW_TOOLBAR_EDIT)->isHidden());
    EXPECT_EQ(Check(ID_VIEW_EDITBAR), 0);
    // Lets a ruler that would be shown late appear before the check.
    QApplication::processEvents();
    EXPECT_FALSE(frame->GetHorzRulerBar()->isVisible());
}

TEST_F(MainFrameTest, ClosingSavesTheBarStateEvenWhenCancelled)
{
    Make();
    frame->SendCommand(ID_VIEW_IMAGEBAR);  // image bar off
    doc->allowClose = FALSE;
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    QByteArray state;
    EXPECT_TRUE(GetProfileBinary(QStringLiteral("BarState\\-Summary"), QStringLiteral("Layout"), &state));
    EXPECT_FALSE(state.isEmpty());
    // Shows the image bar again without a save. If the next start still hides it, that state was
    // stored by the refused close.
    frame->SendCommand(ID_VIEW_IMAGEBAR);
    frame.reset();
    Make(false);
    EXPECT_TRUE(frame->GetToolBar(IDW_TOOLBAR_IMAGE)->isHidden());
}

TEST_F(MainFrameTest, MenusEndInPlaceEditingExceptTheColourPopup)
{
    Make();
    layout->editing = TRUE;
    frame->SendCommand(ID_COLOR_BUTTON);
    QMenu* colors = frame->GetColorMenu();
    ASSERT_NE(colors, nullptr);
    // The signal is emitted by hand, which runs the frame's handlers without a real menu waiting
    // for input.
    emit colors->aboutToShow();
    EXPECT_TRUE(layout->editing);
    EXPECT_EQ(colors->actions().size(), 18);
    EXPECT_EQ(colors->actions().at(1)->text(), QStringLiteral("濃い赤"));
    EXPECT_EQ(colors->actions().last()->text(), QStringLiteral("その他の色..."));
    colors->close();
    emit TopMenu(1)->aboutToShow();
    EXPECT_FALSE(layout->editing);
    // One call in all: the edit menu ended the editing and the colour menu did not.
    EXPECT_EQ(layout->endEdits, 1);
}

TEST_F(MainFrameTest, CommandsReachTheViewFirstAndUpdateHandlersGreyMenuItems)
{
    Make();
    EXPECT_TRUE(frame->SendCommand(ID_EDIT_UNDO));
    EXPECT_TRUE(frame->SendCommand(ID_EDIT_REDO));
    EXPECT_EQ(g_trail, (std::vector<std::string>{"view-undo", "doc-redo"}));
    QMenu* edit = TopMenu(1);
    EXPECT_EQ(edit->title(), QStringLiteral("編集(&E)"));
    layout->undoEnabled = FALSE;
    // The update handlers run as the menu is about to show, so the flag changed above reaches the
    // menu item only now.
    emit edit->aboutToShow();
    QAction* undo = frame->CommandAction(ID_EDIT_UNDO);
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す(&U)\tCtrl+Z"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(frame->CommandAction(ID_EDIT_REDO)->isEnabled());
    // A command no target knows is greyed.
    EXPECT_FALSE(frame->CommandAction(ID_EDIT_CLEAR)->isEnabled());
    // A disabled command does not run from its accelerator either.
    g_trail.clear();
    EXPECT_FALSE(frame->SendCommand(ID_EDIT_UNDO));
    // The document has an undo handler as well, so an empty trail also shows that a command the
    // view disables is not passed on to it.
    EXPECT_TRUE(g_trail.empty());
}

TEST_F(MainFrameTest, AcceleratorsRunTheirCommands)
{
    Make();
    frame->activateWindow();
    // Qt matches shortcuts only in the active window, so the keys would be lost without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(frame.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(g_trail, (std::vector<std::string>{"view-undo", "doc-redo"}));
}

TEST_F(MainFrameTest, FailedViewFailsTheFrame)
{
    // Built by hand because Make asserts that loading succeeds. Only the layout factory fails, and
    // TearDown must still be able to destroy the half-loaded frame.
    doc = std::make_unique<FakeDoc>();
    frame = std::make_unique<CMainFrame>([](QWidget*) -> CView* { return nullptr; },
                                         [](QWidget* p) -> CView* { return new FakeTableView(p); });
    EXPECT_FALSE(frame->LoadFrame(doc.get()));
}
