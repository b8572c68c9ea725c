#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <functional>
#include <QSignalSpy>
#include <QTest>
#include "components/grid/spreadgrid.h"

namespace {
class GridWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        sheet.SetMaxCols(10);
        sheet.SetMaxRows(60);
        sheet.SetCol(1);
        sheet.SetRow(-1);
        sheet.SetCellType(CellTypeCheckBox);
        sheet.SetTypeHAlign(AlignCentre);
        grid.SetSheet(&sheet);
        grid.resize(640, 400);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.activateWindow();
        grid.setFocus();
    }
    QPoint at(int col, int row) const { return grid.CellRect(col, row).center(); }
    void click(int col, int row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, at(col, row));
    }

    SpreadSheet sheet;
    SpreadGrid grid;
};

QList<QVariant> args(std::initializer_list<QVariant> l) { return QList<QVariant>(l); }
}  // namespace

TEST_F(GridWidget, ClickSelectsTheCellAndReportsIt)
{
    QSignalSpy clicks(&grid, &SpreadGrid::Click);
    QSignalSpy blocks(&grid, &SpreadGrid::BlockSelected);
    QSignalSpy downs(&grid, &SpreadGrid::MouseDown);
    QSignalSpy ups(&grid, &SpreadGrid::MouseUp);
    click(3, 4);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0], args({3, 4}));
    EXPECT_EQ(blocks.count(), 0);
    EXPECT_EQ(sheet.GetActiveCol(), 3);
    EXPECT_EQ(sheet.GetActiveRow(), 4);
    EXPECT_EQ(sheet.GetSelBlockCount(), 0);
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs[0][0].value<short>(), 1);
    QPoint w = grid.viewport()->mapTo(&grid, at(3, 4));
    EXPECT_EQ(downs[0][2].toInt(), w.x());
    EXPECT_EQ(downs[0][3].toInt(), w.y());
    EXPECT_EQ(ups.count(), 1);
}

TEST_F(GridWidget, BlockSelectionWithMouseAndKeys)
{
    QSignalSpy blocks(&grid, &SpreadGrid::BlockSelected);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at(2, 2));
    QTest::mouseMove(grid.viewport(), at(3, 3));
    QTest::mouseMove(grid.viewport(), at(4, 5));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at(4, 5));
    ASSERT_EQ(blocks.count(), 1);
    EXPECT_EQ(blocks[0], args({2, 2, 4, 5}));
    ASSERT_EQ(sheet.GetSelBlockCount(), 1);
    EXPECT_EQ(sheet.Blocks()[0], (SpreadBlock{2, 2, 4, 5}));

    // Headers select whole columns, whole rows and the whole sheet.
    QSignalSpy clicks(&grid, &SpreadGrid::Click);
    blocks.clear();
    click(5, 0);
    click(0, 7);
    click(0, 0);
    ASSERT_EQ(blocks.count(), 3);
    EXPECT_EQ(blocks[0], args({5, -1, 5, -1}));
    EXPECT_EQ(blocks[1], args({-1, 7, -1, 7}));
    EXPECT_EQ(blocks[2], args({-1, -1, -1, -1}));
    EXPECT_EQ(clicks[0], args({5, 0}));
    EXPECT_EQ(clicks[1], args({0, 7}));

    // Shift with the arrows extends a block from the active cell.
    click(3, 3);
    blocks.clear();
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(blocks.count(), 2);
    EXPECT_EQ(blocks[1], args({3, 3, 4, 4}));
    EXPECT_EQ(sheet.Blocks()[0], (SpreadBlock{3, 3, 4, 4}));

    // Ctrl adds a further block.
    click(7, 8);
    click(8, 9, Qt::ShiftModifier);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, at(2, 10));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, at(2, 10));
    EXPECT_EQ(sheet.GetSelBlockCount(), 2);
}

TEST_F(GridWidget, TypingEditsTheCellAndEnterCommits)
{
    QSignalSpy changes(&grid, &SpreadGrid::Change);
    QSignalSpy modes(&grid, &SpreadGrid::EditMode);
    QSignalSpy keys(&grid, &SpreadGrid::KeyDown);
    sheet.SetEditEnterAction(2);
    click(2, 2);
    QTest::keyClicks(&grid, "abc");
    EXPECT_TRUE(grid.GetEditMode());
    ASSERT_GE(modes.count(), 1);
    EXPECT_EQ(modes[0], args({2, 2, short(1), FALSE}));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_FALSE(grid.GetEditMode());
    EXPECT_EQ(sheet.CellText(2, 2), QStringLiteral("abc"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0], args({2, 2}));
    EXPECT_EQ(modes.last(), args({2, 2, short(0), TRUE}));
    EXPECT_EQ(sheet.GetActiveRow(), 3);  // the Enter direction: down
    EXPECT_EQ(keys.count(), 4);          // a, b, c, Enter

    // The program's own writes are no user change.
    sheet.SetCellText(5, 5, QStringLiteral("program"));
    sheet.SetValue(5, 6, QVariant(QStringLiteral("program")));
    EXPECT_EQ(changes.count(), 1);

    // Escape drops what was typed; no change is reported.
    QTest::keyClicks(&grid, "zz");
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_TRUE(sheet.CellText(2, 3).isEmpty());
    EXPECT_EQ(changes.count(), 1);

    // The cell's maximum length holds for typing.
    sheet.SetCol(4);
    sheet.SetRow(4);
    sheet.SetTypeMaxEditLen(3);
    click(4, 4);
    QTest::keyClicks(&grid, "123456");
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(sheet.CellText(4, 4), QStringLiteral("123"));
    EXPECT_EQ(sheet.GetActiveCol(), 5);
}

TEST_F(GridWidget, KeyDownComesFirstAndCanConsumeTheKey)
{
    std::vector<std::pair<short, short>> seen;
    QObject::connect(&grid, &SpreadGrid::KeyDown, [&](short* code, short shift) {
        if (*code < 16 || *code > 18)  // the modifier keys themselves are reported too
            seen.emplace_back(*code, shift);
        if (*code == 40)
            *code = 0;
    });
    click(3, 3);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QTest::keyClick(&grid, Qt::Key_Tab);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_pair(short(67), short(2)));
    EXPECT_EQ(seen[1], std::make_pair(short(40), short(0)));
    EXPECT_EQ(seen[2], std::make_pair(short(46), short(0)));
    EXPECT_EQ(seen[3], std::make_pair(short(9), short(0)));
    EXPECT_EQ(sheet.GetActiveRow(), 3);  // Down was consumed
    EXPECT_EQ(sheet.GetActiveCol(), 4);  // Tab moved one column right
    EXPECT_FALSE(grid.GetEditMode());
}

TEST_F(GridWidget, HandlersPlaceTheActiveCellForTabAndEnter)
{
    // As the table view does: Tab goes to the target's left neighbour so that
    // the grid's own step lands on the target; Enter goes to the target.
    sheet.SetEditEnterAction(2);
    QObject::connect(&grid, &SpreadGrid::KeyDown, [&](short* code, short) {
        int c = sheet.GetActiveCol(), r = sheet.GetActiveRow();
        if (*code == 9)
            sheet.SetActiveCell(c - 1, std::min(r + 1, sheet.GetMaxRows()));
        else if (*code == 13 && grid.GetEditMode())
            sheet.SetActiveCell(c, std::min(r + 1, sheet.GetMaxRows()));
    });
    click(4, 4);
    QTest::keyClicks(&grid, "x");
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(sheet.CellText(4, 4), QStringLiteral("x"));
    EXPECT_EQ(sheet.GetActiveRow(), 5);  // one step, not two
    EXPECT_EQ(sheet.GetActiveCol(), 4);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(sheet.GetActiveRow(), 6);
    EXPECT_EQ(sheet.GetActiveCol(), 4);
    QTest::keyClick(&grid, Qt::Key_Return);  // outside edit mode: the grid's own step
    EXPECT_EQ(sheet.GetActiveRow(), 7);
}

TEST_F(GridWidget, CheckBoxClicksToggleAndAreDrawn)
{
    QSignalSpy buttons(&grid, &SpreadGrid::ButtonClicked);
    QSignalSpy clicks(&grid, &SpreadGrid::Click);
    auto darkPixels = [&](int col, int row) {
        QImage img = grid.viewport()->grab().toImage();
        QRect r = grid.CellRect(col, row).adjusted(4, 4, -4, -4);
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(img.pixel(x * img.width() / grid.viewport()->width(),
                                        y * img.height() / grid.viewport()->height())) < 60;
        return dark;
    };
    int blank = darkPixels(1, 3);
    click(1, 3);
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons[0], args({1, 3, short(1)}));
    EXPECT_EQ(clicks.count(), 1);  // the click comes before the toggle
    EXPECT_EQ(sheet.CellText(1, 3), QStringLiteral("1"));
    EXPECT_GT(darkPixels(1, 3), blank + 5);
    click(1, 3);
    EXPECT_EQ(buttons.last(), args({1, 3, short(0)}));
    EXPECT_EQ(sheet.CellText(1, 3), QStringLiteral("0"));
    EXPECT_EQ(darkPixels(1, 3), blank);
    // A program write to a check cell is reported too.
    sheet.SetValue(1, 5, QVariant(QStringLiteral("1")));
    EXPECT_EQ(buttons.last(), args({1, 5, short(1)}));
}

TEST_F(GridWidget, BackColoursTextAndHeadersAreDrawn)
{
    sheet.SetCol(3);
    sheet.SetRow(2);
    sheet.SetBackColor(RGB(200, 0, 0));
    grid.repaint();
    QImage img = grid.viewport()->grab().toImage();
    QRect red = grid.CellRect(3, 2);
    double sx = double(img.width()) / grid.viewport()->width();
    EXPECT_EQ(QColor(img.pixel(int((red.left() + 4) * sx), int((red.top() + 4) * sx))), QColor(200, 0, 0));
    QRect plain = grid.CellRect(4, 2);
    EXPECT_EQ(QColor(img.pixel(int((plain.left() + 4) * sx), int((plain.top() + 4) * sx))), QColor(Qt::white));
    QRect header = grid.CellRect(4, 0);
    EXPECT_NE(QColor(img.pixel(int((header.left() + 3) * sx), int((header.top() + 3) * sx))), QColor(Qt::white));
}

TEST_F(GridWidget, ScrollingVisibilityCellPositionsAndZoom)
{
    EXPECT_TRUE(grid.IsVisible(2, 1, TRUE));
    EXPECT_FALSE(grid.IsVisible(2, 55, TRUE));
    EXPECT_FALSE(grid.IsVisible(-1, 55, TRUE));
    grid.ShowCell(2, 55);
    EXPECT_TRUE(grid.IsVisible(2, 55, FALSE));
    EXPECT_FALSE(grid.IsVisible(2, 1, TRUE));
    EXPECT_TRUE(grid.IsVisible(2, 0, FALSE));  // the header row stays

    int x, y, w, h;
    ASSERT_TRUE(grid.GetCellPos(2, 0, &x, &y, &w, &h));
    QRect r = grid.CellRect(2, 0);
    EXPECT_EQ(x, r.x() * 15);
    EXPECT_EQ(w, r.width() * 15);
    EXPECT_EQ(h, r.height() * 15);

    // Keys scroll the active cell into view.
    click(2, grid.TopRow());
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_TRUE(grid.IsVisible(2, sheet.GetActiveRow(), FALSE));

    int before = grid.CellRect(2, 0).width();
    grid.SetZoom(2.0);
    EXPECT_NEAR(grid.CellRect(2, 0).width(), 2 * before, 1);
}

TEST_F(GridWidget, ShowsWhicheverSheetIsCurrent)
{
    SpreadSheet other;
    other.SetMaxCols(2);
    other.SetMaxRows(2);
    other.SetCellText(1, 1, QStringLiteral("other"));
    grid.SetSheet(&other);
    EXPECT_TRUE(grid.CellRect(5, 5).isEmpty());
    QSignalSpy clicks(&grid, &SpreadGrid::Click);
    click(2, 2);
    EXPECT_EQ(other.GetActiveCol(), 2);
    EXPECT_EQ(sheet.GetActiveCol(), 1);  // the former sheet is untouched
    grid.SetSheet(&sheet);
}

// However editing starts, the editor stands on its cell: at the zoom, after
// a scroll, and while the grid scrolls under it.
TEST_F(GridWidget, TheEditorStandsOnItsCellAtEveryZoomAndScroll)
{
    const auto editor = [&] { return grid.viewport()->findChild<QPlainTextEdit*>(); };
    struct Way {
        const char* name;
        std::function<void(int col, int row)> start;
    };
    const Way ways[] = {
        {"typing", [&](int, int) { QTest::keyClicks(&grid, "a"); }},
        {"F2", [&](int, int) { QTest::keyClick(&grid, Qt::Key_F2); }},
        {"double click",
         [&](int col, int row) { QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at(col, row)); }},
        {"input method",
         [&](int, int) {
             QInputMethodEvent e(QStringLiteral("に"), {});
             QApplication::sendEvent(&grid, &e);
             QInputMethodEvent done;
             done.setCommitString(QStringLiteral("に"));
             QApplication::sendEvent(&grid, &done);
         }},
    };
    struct View {
        double zoom;
        int scrollRows, scrollCols;
    };
    for (const View v : {View{1.0, 0, 0}, View{1.5, 0, 0}, View{0.75, 12, 2}}) {
        grid.SetZoom(v.zoom);
        grid.verticalScrollBar()->setValue(v.scrollRows);
        grid.horizontalScrollBar()->setValue(v.scrollCols);
        const int col = grid.LeftCol() + 2, row = grid.TopRow() + 3;
        for (const Way& w : ways) {
            SCOPED_TRACE(testing::Message() << w.name << " at " << v.zoom << " scrolled " << v.scrollRows);
            click(col, row);
            w.start(col, row);
            ASSERT_TRUE(grid.GetEditMode());
            EXPECT_EQ(editor()->geometry(), grid.CellRect(col, row));
            EXPECT_TRUE(editor()->hasFocus());
            QTest::keyClick(editor(), Qt::Key_Escape);
            EXPECT_FALSE(grid.GetEditMode());
        }
        // Scrolling while a cell is edited takes the editor along.
        click(col, row);
        QTest::keyClick(&grid, Qt::Key_F2);
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->value() + 1);
        EXPECT_EQ(editor()->geometry(), grid.CellRect(col, row));
        QTest::keyClick(editor(), Qt::Key_Escape);
    }
}

// A composition typed into a cell that is not being edited starts the edit
// and keeps every letter: the grid keeps the focus (moving it would reset the
// input method) and hands the composition to the editor, telling the input
// method where the editor's cursor is, until the composition ends.
TEST_F(GridWidget, ACompositionStartedInACellKeepsItsLettersAndShowsOverTheCell)
{
    click(3, 4);
    const QRect cell = grid.CellRect(3, 4).translated(grid.viewport()->mapTo(&grid, QPoint(0, 0)));
    const auto told = [&] {
        QInputMethodQueryEvent q(Qt::ImCursorRectangle);
        QApplication::sendEvent(&grid, &q);
        return q.value(Qt::ImCursorRectangle).toRect();
    };
    // Before anything is composed: at the active cell's left edge.
    EXPECT_EQ(told().topLeft(), cell.topLeft());
    EXPECT_EQ(told().height(), cell.height());
    QInputMethodEvent first(QStringLiteral("ｎ"), {});
    QApplication::sendEvent(&grid, &first);
    ASSERT_TRUE(grid.GetEditMode());
    const auto editor = grid.viewport()->findChild<QPlainTextEdit*>();
    EXPECT_TRUE(grid.hasFocus());
    QInputMethodEvent more(QStringLiteral("にほんご"), {});
    QApplication::sendEvent(&grid, &more);
    EXPECT_TRUE(grid.hasFocus());
    // The editor's cursor after the composition, inside the cell.
    const QRect cursor = told();
    EXPECT_TRUE(cell.contains(cursor.center())) << cursor.x() << "," << cursor.y();
    EXPECT_GT(cursor.left(), cell.left() + 20);
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("日本語"));
    QApplication::sendEvent(&grid, &done);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("日本語"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(sheet.CellText(3, 4), QStringLiteral("日本語"));
}

// While a cell is edited, every key reaches the editor once, whether the
// editor or the grid has the focus (the grid keeps it while a composition
// runs), and a key the editor leaves (a modifier, a function key) goes on up
// to the grid's parent once, never back down into the editor.
TEST_F(GridWidget, AKeyReachesTheCellEditorOnceAndWhatItLeavesGoesUp)
{
    struct Counter : QObject {
        QList<int> keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                keys.append(static_cast<QKeyEvent*>(e)->key());
            return false;
        }
    };
    struct Parent : QWidget {
        QList<int> keys;
        void keyPressEvent(QKeyEvent* e) override { keys.append(e->key()); }
    };
    Parent parent;
    grid.setParent(&parent);
    parent.resize(640, 400);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    parent.activateWindow();
    const auto editor = [&] { return grid.viewport()->findChild<QPlainTextEdit*>(); };
    struct Case {
        const char* name;
        bool toGrid;  // the grid has the focus, else the editor
    };
    for (const Case c : {Case{"editor focused", false}, Case{"grid focused", true}}) {
        SCOPED_TRACE(c.name);
        click(2, 2 + int(c.toGrid));
        const QString a = QStringLiteral("a");
        grid.StartEditing(&a, !c.toGrid);
        ASSERT_TRUE(grid.GetEditMode());
        Counter seen;
        editor()->installEventFilter(&seen);
        parent.keys.clear();
        QWidget* target = QApplication::focusWidget();
        ASSERT_EQ(target, c.toGrid ? static_cast<QWidget*>(&grid) : editor());
        QTest::keyClick(target, 'B', Qt::ShiftModifier);  // Shift down, B, Shift up
        QTest::keyClick(target, Qt::Key_F5);
        EXPECT_EQ(seen.keys, QList<int>({Qt::Key_Shift, Qt::Key_B, Qt::Key_F5}));
        EXPECT_EQ(parent.keys, QList<int>({Qt::Key_Shift, Qt::Key_F5}));
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("aB"));
        editor()->removeEventFilter(&seen);
        QTest::keyClick(editor(), Qt::Key_Return);
        EXPECT_EQ(sheet.CellText(2, 2 + int(c.toGrid)), QStringLiteral("aB"));
    }
    grid.setParent(nullptr);
}

// A click on another cell while a composition shows in the cell being edited
// puts the composition into that cell and ends it there, whether the grid
// (the composition started the edit) or the editor (it went on after a
// commit) has the focus. What the input method sends in answer to the end
// (the letters once more, an empty composition) starts no edit of the cell
// clicked; the next composition does.
TEST_F(GridWidget, ACompositionEndsInItsOwnCellWhenAnotherCellIsClicked)
{
    const auto editor = [&] { return grid.viewport()->findChild<QPlainTextEdit*>(); };
    const auto compose = [](QObject* to, const QString& preedit, const QString& commit = QString()) {
        QInputMethodEvent e(preedit, {});
        e.setCommitString(commit);
        QApplication::sendEvent(to, &e);
    };
    struct Case {
        const char* name;
        bool editorFocused;
    };
    for (const Case c : {Case{"grid focused", false}, Case{"editor focused", true}}) {
        SCOPED_TRACE(c.name);
        click(3, 4);
        if (c.editorFocused) {
            compose(&grid, QString(), QStringLiteral("日本"));
            ASSERT_TRUE(editor()->hasFocus());
            compose(editor(), QStringLiteral("か"));
        } else {
            compose(&grid, QStringLiteral("か"));
            ASSERT_TRUE(grid.hasFocus());
        }
        ASSERT_TRUE(grid.GetEditMode());
        EXPECT_TRUE(grid.EditChanged());
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at(5, 6));
        compose(QGuiApplication::focusObject(), QString(), QStringLiteral("か"));
        compose(QGuiApplication::focusObject(), QString());
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at(5, 6));
        EXPECT_EQ(sheet.CellText(3, 4), c.editorFocused ? QStringLiteral("日本か") : QStringLiteral("か"));
        EXPECT_FALSE(grid.GetEditMode());
        EXPECT_EQ(sheet.GetActiveCol(), 5);
        EXPECT_EQ(sheet.GetActiveRow(), 6);
        QCoreApplication::processEvents();
        compose(QGuiApplication::focusObject(), QString());
        EXPECT_FALSE(grid.GetEditMode()) << "an empty composition started an edit";
        compose(QGuiApplication::focusObject(), QStringLiteral("い"));
        ASSERT_TRUE(grid.GetEditMode());
        compose(QGuiApplication::focusObject(), QString(), QStringLiteral("い"));
        QTest::keyClick(editor(), Qt::Key_Return);
        EXPECT_EQ(sheet.CellText(5, 6), QStringLiteral("い"));
        sheet.SetCellText(3, 4, QString());
        sheet.SetCellText(5, 6, QString());
    }
}

// The focus going elsewhere in the window while a cell is edited keeps what
// was typed in the cell, and the focus stays where it went.
TEST_F(GridWidget, TheFocusLeavingTheEditorKeepsTheTextAndGoesWhereItWent)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    grid.setParent(&window);
    window.resize(700, 450);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    click(2, 2);
    QTest::keyClicks(&grid, "ab");
    ASSERT_TRUE(grid.GetEditMode());
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(grid.GetEditMode());
    EXPECT_EQ(sheet.CellText(2, 2), QStringLiteral("ab"));
    EXPECT_TRUE(other->hasFocus());
    grid.setParent(nullptr);
}

// Ctrl+End goes to the last cell of the sheet and Ctrl+Home to the first,
// from anywhere, scrolled into view; with Shift they select the block from
// the active cell; a cell being edited keeps the keys for its text.
TEST_F(GridWidget, CtrlEndAndCtrlHomeGoToTheLastAndTheFirstCell)
{
    struct Case {
        int fromCol, fromRow;
        Qt::Key key;
        int col, row;
    };
    const Case cases[] = {{3, 4, Qt::Key_End, 10, 60}, {10, 60, Qt::Key_Home, 1, 1},
                          {1, 1, Qt::Key_End, 10, 60}, {7, 30, Qt::Key_Home, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key == Qt::Key_End ? "Ctrl+End" : "Ctrl+Home");
        sheet.SetActiveCell(c.fromCol, c.fromRow);
        grid.ShowCell(c.fromCol, c.fromRow);
        QTest::keyClick(&grid, c.key, Qt::ControlModifier);
        EXPECT_EQ(sheet.GetActiveCol(), c.col);
        EXPECT_EQ(sheet.GetActiveRow(), c.row);
        EXPECT_EQ(sheet.GetSelBlockCount(), 0);
        EXPECT_TRUE(grid.IsVisible(c.col, c.row, FALSE));
    }
    // Shift widens the selection from the active cell to the far corner.
    sheet.SetActiveCell(4, 5);
    QSignalSpy blocks(&grid, &SpreadGrid::BlockSelected);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(sheet.GetSelBlockCount(), 1);
    EXPECT_EQ(sheet.Blocks()[0], (SpreadBlock{4, 5, 10, 60}));
    ASSERT_EQ(blocks.count(), 1);
    EXPECT_EQ(blocks[0], args({4, 5, 10, 60}));
    // While a cell is edited the keys move the text cursor, not the cell.
    sheet.SetActiveCell(2, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.GetEditMode());
    auto* editor = grid.findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(grid.GetEditMode());
    EXPECT_EQ(sheet.GetActiveCol(), 2);
    EXPECT_EQ(sheet.GetActiveRow(), 2);
    QTest::keyClick(editor, Qt::Key_Escape);
}

// The border between two column headers (two row headers) dragged: that
// one column (row) takes the new size, set by hand, the others keep theirs,
// the selection stays, and the change is told once with the size before.
TEST_F(GridWidget, DraggingAHeaderBorderSizesOneColumnOrRow)
{
    sheet.SetActiveCell(5, 5);
    const double width3 = sheet.GetColWidth(3), width4 = sheet.GetColWidth(4);
    const double height2 = sheet.GetRowHeight(2);
    QSignalSpy widths(&grid, &SpreadGrid::ColWidthChanged);
    QSignalSpy heights(&grid, &SpreadGrid::RowHeightChanged);
    QSignalSpy blocks(&grid, &SpreadGrid::BlockSelected);
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(grid.viewport(), (from + to) / 2);
        QTest::mouseMove(grid.viewport(), to);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    };
    const QRect col3 = grid.CellRect(3, 0);
    // A hair left of the border: the grip takes it.
    drag(QPoint(col3.right(), col3.center().y()), QPoint(col3.right() - 28, col3.center().y()));
    EXPECT_NEAR(sheet.GetColWidth(3), width3 - 28 / kPixelsPerWidthUnit, 0.2);
    EXPECT_EQ(sheet.GetColWidth(4), width4);
    EXPECT_TRUE(sheet.IsColWidthByHand(3));
    EXPECT_FALSE(sheet.IsColWidthByHand(4));
    ASSERT_EQ(widths.count(), 1);
    EXPECT_EQ(widths[0][0].toInt(), 3);
    EXPECT_DOUBLE_EQ(widths[0][1].toDouble(), width3);
    EXPECT_EQ(grid.CellRect(3, 0).width(), col3.width() - 28);

    const QRect row2 = grid.CellRect(0, 2);
    drag(QPoint(row2.center().x(), row2.bottom() + 1), QPoint(row2.center().x(), row2.bottom() + 21));
    EXPECT_NEAR(sheet.GetRowHeight(2), height2 + 20 / kPixelsPerHeightUnit, 0.2);
    EXPECT_TRUE(sheet.IsRowHeightByHand(2));
    EXPECT_FALSE(sheet.IsRowHeightByHand(3));
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights[0][0].toInt(), 2);
    EXPECT_DOUBLE_EQ(heights[0][1].toDouble(), height2);
    // No column or row was selected by the drags.
    EXPECT_EQ(blocks.count(), 0);
    EXPECT_EQ(sheet.GetSelBlockCount(), 0);
    EXPECT_EQ(sheet.GetActiveCol(), 5);

    // A click in the middle of a header still selects the column; a border
    // let go where it was taken tells nothing.
    click(4, 0);
    EXPECT_EQ(sheet.Blocks()[0], (SpreadBlock{4, -1, 4, -1}));
    const QRect col5 = grid.CellRect(5, 0);
    drag(QPoint(col5.right() + 1, 4), QPoint(col5.right() + 1, 4));
    EXPECT_EQ(widths.count(), 1);
    // A width written for every column makes them all the program's again.
    sheet.SetColWidth(-1, 9);
    EXPECT_FALSE(sheet.IsColWidthByHand(3));
}

// Every way the cursor or the selection moves is told once it has moved:
// what the last notice finds on the sheet is where they ended.
TEST_F(GridWidget, EveryMoveOfTheCursorOrTheSelectionIsToldOnceItIsDone)
{
    struct Seen {
        int col = 0, row = 0;
        std::vector<SpreadBlock> blocks;
        bool operator==(const Seen&) const = default;
    };
    const auto now = [&] { return Seen{sheet.GetActiveCol(), sheet.GetActiveRow(), sheet.Blocks()}; };
    Seen last;
    int told = 0;
    sheet.SetEditEnterAction(2);
    QObject::connect(&grid, &SpreadGrid::SelectionChanged, &grid, [&] {
        last = now();
        ++told;
    });
    struct Way {
        const char* name;
        std::function<void()> move;
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) { return [&, k, m] { QTest::keyClick(&grid, k, m); }; };
    const Way ways[] = {
        {"click", [&] { click(4, 6); }},
        {"Ctrl+End", key(Qt::Key_End, Qt::ControlModifier)},
        {"Ctrl+Home", key(Qt::Key_Home, Qt::ControlModifier)},
        {"PageDown", key(Qt::Key_PageDown)},
        {"PageUp", key(Qt::Key_PageUp)},
        {"Right", key(Qt::Key_Right)},
        {"Shift+Down", key(Qt::Key_Down, Qt::ShiftModifier)},
        {"Tab", key(Qt::Key_Tab)},
        {"Enter", key(Qt::Key_Return)},
        {"drag",
         [&] {
             QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at(2, 2));
             QTest::mouseMove(grid.viewport(), at(3, 4));
             QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at(3, 4));
         }},
        {"column header", [&] { click(5, 0); }},
        {"a caller's selection on the sheet (the find command)", [&] { sheet.SetSelection(6, 7, 6, 7); }},
        {"the caller's move", [&] { grid.MoveActiveCell(8, 50); }},
        {"rows going from under the cursor", [&] { sheet.SetMaxRows(40); }},
        {"columns going from under the cursor", [&] { sheet.SetMaxCols(6); }},
        {"every cell going", [&] {
             sheet.SetMaxRows(0);
             sheet.SetMaxCols(0);
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        const Seen before = now();
        told = 0;
        w.move();
        ASSERT_NE(now(), before) << "nothing moved";
        EXPECT_GE(told, 1);
        EXPECT_EQ(last, now()) << "the last notice came before the move ended";
    }
    // Another sheet shown: its cursor is where the selection now is.
    SpreadSheet other;
    other.SetMaxCols(3);
    other.SetMaxRows(3);
    told = 0;
    grid.SetSheet(&other);
    EXPECT_GE(told, 1);
    grid.SetSheet(&sheet);
}

// A text wider than its cell, typed or composed, stays in sight whole: the
// editor grows to the right over the neighbours (one line, never wrapped, in
// a cell whose texts wrap), and the input method's caret stands at the end
// of what shows. At the viewport's edge the editor stops and scrolls to its
// caret.
TEST_F(GridWidget, TheCellEditorGrowsOverItsNeighboursToKeepTheTextAndTheCaretInSight)
{
    sheet.SetCol(3);
    sheet.SetRow(-1);
    sheet.SetMultiLine(TRUE);
    sheet.SetColWidth(3, 56.0 / (kPixelsPerWidthUnit * 1.0));
    const auto editor = [&] { return grid.viewport()->findChild<QPlainTextEdit*>(); };
    const auto toldCaret = [&] {
        QInputMethodQueryEvent q(Qt::ImCursorRectangle);
        QApplication::sendEvent(&grid, &q);
        return q.value(Qt::ImCursorRectangle).toRect().translated(-grid.viewport()->mapTo(&grid, QPoint(0, 0)));
    };
    struct Case {
        const char* name;
        int col;
        std::function<void()> type;
        QString shown;  // the line the editor shows
    };
    const QString kana = QStringLiteral(u"とうきょうとっきょきょかきょく");
    const Case cases[] = {
        {"a composition", 3,
         [&] {
             QInputMethodEvent e(kana, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(kana.size()), 1)});
             QApplication::sendEvent(&grid, &e);
         },
         kana},
        {"its conversion taken", 3,
         [&] {
             QInputMethodEvent e(kana, {});
             QApplication::sendEvent(&grid, &e);
             QInputMethodEvent done;
             done.setCommitString(QStringLiteral(u"東京特許許可局"));
             QApplication::sendEvent(&grid, &done);
         },
         QStringLiteral(u"東京特許許可局")},
        {"Latin letters", 3, [&] { QTest::keyClicks(&grid, "abcdefghijklmnopqrstuvwxyz"); },
         QStringLiteral("abcdefghijklmnopqrstuvwxyz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.col, 5);
        const QRect cell = grid.CellRect(c.col, 5);
        c.type();
        ASSERT_TRUE(grid.GetEditMode());
        QPlainTextEdit* e = editor();
        const QRect r = e->geometry();
        const int textWidth = QFontMetrics(e->font()).horizontalAdvance(c.shown);
        ASSERT_GT(textWidth, cell.width());
        EXPECT_EQ(r.topLeft(), cell.topLeft());
        EXPECT_EQ(r.height(), cell.height()) << "the line wrapped";
        EXPECT_GE(r.width(), textWidth) << "the editor cuts the text";
        EXPECT_EQ(e->horizontalScrollBar()->value(), 0) << "the text's start is scrolled away";
        const QRect caret = toldCaret();
        EXPECT_TRUE(r.contains(caret.center())) << "the caret told is outside the editor";
        EXPECT_NEAR(caret.left(), r.left() + textWidth, 6) << "the caret told is not at the end of the text";
        // Drawn over the neighbours: ink right of the cell, in its row.
        const QImage shot = grid.viewport()->grab().toImage();
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = cell.right() + 3; x < r.left() + textWidth; ++x)
                ink += qGray(shot.pixel(x, y)) < 128;
        EXPECT_GT(ink, 30) << "nothing of the text shows beyond its cell";
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();  // the input method's answers to the end
        EXPECT_EQ(sheet.CellText(c.col, 5), c.shown);
        EXPECT_FALSE(grid.GetEditMode());
        EXPECT_EQ(grid.CellRect(c.col, 5), cell);
    }
    // The last column shown: the editor reaches the viewport's edge and
    // shows the caret, the text's start scrolled off.
    const int col = 10;
    grid.ShowCell(col, 5);
    click(col, 5);
    const QString longText = QStringLiteral("x").repeated(200);
    QTest::keyClicks(&grid, longText);
    ASSERT_TRUE(grid.GetEditMode());
    const QRect r = editor()->geometry();
    EXPECT_EQ(r.right(), grid.viewport()->rect().right());
    const QRect caret = toldCaret();
    EXPECT_TRUE(r.contains(caret.center())) << "the caret is scrolled out of sight: " << caret.x() << "," << caret.y() << " in " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_GT(editor()->horizontalScrollBar()->value(), 0);
    QTest::keyClick(editor(), Qt::Key_Escape);
}
