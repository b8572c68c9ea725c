// The table view in the real main frame beside the layout view: its
// commands from the context menus, typing into bound columns, the column
// binding drag, the table's keys, new table data and the zoom toolbar.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include "tests/common/gridticks.h"
#include "tests/common/keepshot.h"
#include "app/layboarddoc.h"
#include "layoutframe.h"
#include "app/mainfrm.h"
#include "objects/image.h"
#include "objects/drawbook.h"
#include "objects/drawrect.h"
#include "objects/imagelib.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/table.h"
#include "table/columndrag.h"
#include "table/tableview.h"
#include "table/zoomtoolbar.h"
#include "view/layboardview.h"
#include "view/programframe.h"

namespace {

WString W(const QString& s) { return WStringFromCString(s); }
QString Q(const WString& s) { return CStringFromWString(s); }

const char* const kNames[] = {"佐藤 一郎", "鈴木 花子", "高橋 健", "田中 美咲", "伊藤 翔",
                              "渡辺 真由", "山本 大輔", "中村 彩", "小林 誠", "加藤 由美"};
const char* const kCities[] = {"東京都", "大阪府", "京都府", "北海道", "福岡県",
                               "愛知県", "神奈川県", "広島県", "宮城県", "沖縄県"};

// A drop target beside the layout: the layout view's part of the drag as the
// table sees it. While "over", the pointer counts as over it; a drop binds
// its text object through the table view.
class DropTarget : public QWidget, public CView, public CColumnDropTarget {
public:
    QWidget* GetWidget() override { return this; }
    BOOL IsColumnDropPoint(const QPoint&) const override { return over; }
    void ColumnDragOver(const QPoint&) override { ++moves; }
    void ColumnDrop(const QPoint&) override
    {
        ++drops;
        if (auto* view = dynamic_cast<CTableView*>(tableView))
            bound = view->BindDraggedColumn(obj);
    }
    bool over = false;
    int moves = 0, drops = 0;
    BOOL bound = FALSE;
    CView* tableView = nullptr;
    CDrawObj* obj = nullptr;
};

class TableFrameTest : public LayoutFrameTest {
protected:
    TableFrameTest()
    {
        m_imageSize = QSize(800, 600);
        m_frameSize = QSize(1200, 760);
        m_defaultAnswer = IDOK;
    }
    void SetUp() override
    {
        LayoutFrameTest::SetUp();
        layout->setFocus();
    }
    // Ten records of name and city (and a third, empty column), all checked
    // but the first three unchecked... as the case needs.
    void GiveTable(int rows = 10, int cols = 3)
    {
        std::unique_ptr<CTable> t = CTable::CreateDetached(doc.get());
        ASSERT_TRUE(t->NewTable(rows, cols));
        for (int r = 0; r < rows && r < 10; ++r) {
            t->SetCell(r, 0, W(QString::fromUtf8(kNames[r])));
            if (cols > 1)
                t->SetCell(r, 1, W(QString::fromUtf8(kCities[r])));
        }
        doc->ReplaceTable(t.release());
        frame->SendCommand(ID_BOTH_WINDOWS);
        QApplication::processEvents();
        ASSERT_TRUE(grid()->isVisible());
    }
    SpreadGrid* grid() { return tableView->GetGrid(); }
    QWidget* viewport() { return grid()->viewport(); }
    CTable* table() { return doc->GetTable(); }
    QPoint at(int col, int row) { return grid()->CellRect(col, row).center(); }
    CDrawRect* addText(int column)
    {
        auto* obj = new CDrawRect(CRect(40, 40, 240, 90), doc.get());
        EXPECT_TRUE(doc->AddObject(obj));
        obj->m_nColumn = column;
        return obj;
    }
    // The right-click menu at a cell, its item with the command id run.
    // A right click as an X server delivers it: the press, the context-menu
    // event Qt makes of it, then the release.
    void RightClick(QPoint p)
    {
        QTest::mousePress(viewport(), Qt::RightButton, {}, p);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, p, viewport()->mapToGlobal(p));
        QApplication::sendEvent(viewport(), &menuEvent);
        QTest::mouseRelease(viewport(), Qt::RightButton, {}, p);
    }
    void RunContextCommand(int col, int row, UINT menuId, UINT command)
    {
        RightClick(at(col, row));
        QMenu* menu = tableView->GetLastContextMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QString::number(menuId));
        QAction* item = menu->findChild<QAction*>(QString::number(command));
        ASSERT_NE(item, nullptr) << command;
        frame->UpdateMenu(menu);
        EXPECT_TRUE(item->isEnabled()) << command;
        menu->close();
        item->trigger();
    }
    void DragHeaders(int col1, int row1, int col2, int row2)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, at(col1, row1));
        QMouseEvent move(QEvent::MouseMove, at(col2, row2), viewport()->mapToGlobal(at(col2, row2)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(col2, row2));
    }

};

}  // namespace

TEST_F(TableFrameTest, InsertAndDeleteRowsAndColumnsOnTheSelection)
{
    GiveTable();
    grid()->setFocus();
    RunContextCommand(0, 3, IDR_CONTEXT_TABLE_ROW, ID_INSERT_ROW);
    ASSERT_EQ(table()->GetRowCount(), 11);
    EXPECT_EQ(Q(table()->GetCell(2, 0)), QString());
    EXPECT_TRUE(table()->GetRowCheck(2));
    EXPECT_EQ(Q(table()->GetCell(3, 0)), QString::fromUtf8(kNames[2]));
    // Rows 2 to 3 (the second record and the new row) go.
    DragHeaders(0, 2, 0, 3);
    EXPECT_EQ(tableView->m_nSelRow1, 2);
    EXPECT_EQ(tableView->m_nSelRow2, 3);
    frame->SendCommand(ID_DELETE_ROWS);
    ASSERT_EQ(table()->GetRowCount(), 9);
    EXPECT_EQ(Q(table()->GetCell(1, 0)), QString::fromUtf8(kNames[2]));

    RunContextCommand(3, 0, IDR_CONTEXT_TABLE_COL, ID_INSERT_COLUMN);
    ASSERT_EQ(table()->GetColCount(), 4);
    EXPECT_EQ(Q(table()->GetCell(0, 1)), QString());
    EXPECT_EQ(Q(table()->GetCell(0, 2)), QString::fromUtf8(kCities[0]));
    RunContextCommand(2, 0, IDR_CONTEXT_TABLE_COL, ID_ADD_COLUMN);
    ASSERT_EQ(table()->GetColCount(), 5);
    DragHeaders(2, 0, 3, 0);
    frame->SendCommand(ID_DELETE_COLUMNS);
    ASSERT_EQ(table()->GetColCount(), 3);
    EXPECT_EQ(Q(table()->GetCell(0, 0)), QString::fromUtf8(kCities[0]));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(TableFrameTest, TypingIntoABoundColumnChangesTheTextObject)
{
    GiveTable();
    CDrawRect* obj = addText(2);  // the city column
    doc->ApplyRecord(CRecordCells::All());
    EXPECT_EQ(Q(obj->m_text), QString::fromUtf8(kCities[0]));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(3, 1));
    QTest::keyClicks(grid(), QStringLiteral("Nagoya"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Q(table()->GetCell(0, 1)), QStringLiteral("Nagoya"));
    EXPECT_EQ(Q(obj->m_text), QStringLiteral("Nagoya"));
    EXPECT_TRUE(doc->IsModified());
    // Another record made current by its row header.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(0, 4));
    EXPECT_EQ(table()->GetCurrentRow(), 3);
    EXPECT_EQ(Q(obj->m_text), QString::fromUtf8(kCities[3]));
}

TEST_F(TableFrameTest, RightDragFromAColumnHeaderBindsATextObject)
{
    GiveTable();
    CDrawRect* obj = addText(0);
    table()->SetCurrentRow(1);
    DropTarget target;
    target.tableView = tableView;
    target.obj = obj;
    // The stand-in goes before the layout view, which takes drops over itself.
    doc->RemoveView(layout);
    doc->AddView(&target);
    doc->AddView(layout);
    auto rightMove = [this](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::RightButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    };
    const auto shownMenu = [this]() -> QString {
        QMenu* menu = tableView->GetLastContextMenu();
        return menu && menu->isVisible() ? menu->objectName() : QString();
    };
    // The press and the context-menu event that comes with it on X11 leave
    // the pointer free: the header's menu waits for the release.
    const QPoint header = at(3, 0);
    QTest::mousePress(viewport(), Qt::RightButton, {}, header);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, header, viewport()->mapToGlobal(header));
    QApplication::sendEvent(viewport(), &menuEvent);
    EXPECT_EQ(tableView->GetDragColumn(), 3);
    EXPECT_EQ(shownMenu(), QString());
    // A hand's tremble of two pixels is no drag: the release shows the menu.
    rightMove(header + QPoint(2, 0));
    EXPECT_NE(viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, header + QPoint(2, 0));
    EXPECT_EQ(shownMenu(), QStringLiteral("171"));
    EXPECT_EQ(tableView->GetDragColumn(), 0);
    tableView->GetLastContextMenu()->close();
    // Dragged and released over the grid: no binding, no menu, the drag ends.
    QTest::mousePress(viewport(), Qt::RightButton, {}, header);
    EXPECT_EQ(tableView->GetDragColumn(), 3);
    rightMove(at(3, 1));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, at(3, 2));
    EXPECT_EQ(tableView->GetDragColumn(), 0);
    EXPECT_EQ(target.moves + target.drops, 0);
    EXPECT_EQ(obj->m_nColumn, 0);
    EXPECT_NE(viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(shownMenu(), QString());
    // A press on a data cell starts no drag; its release shows the cell's menu.
    QTest::mousePress(viewport(), Qt::RightButton, {}, at(3, 2));
    EXPECT_EQ(tableView->GetDragColumn(), 0);
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, at(3, 2));
    EXPECT_EQ(shownMenu(), QStringLiteral("210"));
    tableView->GetLastContextMenu()->close();
    // Moved out over the layout's text object and released there.
    QTest::mousePress(viewport(), Qt::RightButton, {}, at(3, 0));
    target.over = true;
    rightMove(at(3, 1) + QPoint(-600, 0));
    EXPECT_EQ(target.moves, 1);
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, at(3, 1) + QPoint(-600, 0));
    EXPECT_EQ(target.drops, 1);
    EXPECT_TRUE(target.bound);
    EXPECT_EQ(obj->m_nColumn, 2);
    EXPECT_EQ(Q(obj->m_text), QString::fromUtf8(kCities[1]));
    EXPECT_EQ(tableView->GetDragColumn(), 0);
    // Without a drag nothing is bound.
    CDrawRect* other = addText(0);
    EXPECT_FALSE(tableView->BindDraggedColumn(other));
    EXPECT_EQ(other->m_nColumn, 0);
    doc->RemoveView(&target);
}

TEST_F(TableFrameTest, TableKeysLeaveTheLayoutObjectsAlone)
{
    GiveTable();
    CDrawRect* obj = addText(0);
    layout->Select(obj, FALSE);
    const CRect before = obj->m_position;
    QSignalSpy clears(frame->CommandAction(ID_EDIT_CLEAR), &QAction::triggered);
    QSignalSpy copies(frame->CommandAction(ID_EDIT_COPY), &QAction::triggered);
    QSignalSpy cuts(frame->CommandAction(ID_EDIT_CUT), &QAction::triggered);
    QSignalSpy pastes(frame->CommandAction(ID_EDIT_PASTE), &QAction::triggered);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(2, 2));
    ASSERT_EQ(frame->GetActiveView(), tableView);
    // The second record's name copied to the third, then cleared there, and
    // the clearing undone: all on the table.
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(2, 3));
    QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Q(table()->GetCell(2, 0)), QString::fromUtf8(kNames[1]));
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(Q(table()->GetCell(2, 0)), QString());
    QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Q(table()->GetCell(2, 0)), QString::fromUtf8(kNames[1]));
    QTest::keyClick(grid(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Q(table()->GetCell(2, 0)), QString());
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(2, 2));
    QTest::keyClick(grid(), Qt::Key_Right);
    EXPECT_EQ(tableView->m_nSelCol1, 3);
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(tableView->m_nSelRow1, 3);
    EXPECT_EQ(grid()->Sheet()->GetActiveCol(), 3);
    EXPECT_EQ(grid()->Sheet()->GetActiveRow(), 3);
    EXPECT_EQ(clears.count() + copies.count() + cuts.count() + pastes.count(), 0);
    EXPECT_EQ(doc->m_objects.size(), 1);
    EXPECT_TRUE(layout->IsSelected(obj, FALSE));
    EXPECT_EQ(obj->m_position, before);
    // Outside the table pane the frame's keys work as before.
    // Its buttons follow it at once, so a key pressed right away is not lost
    // to the table pane's disabled command.
    EXPECT_FALSE(frame->CommandAction(ID_EDIT_COPY)->isEnabled());
    layout->setFocus();
    EXPECT_TRUE(frame->CommandAction(ID_EDIT_COPY)->isEnabled());
    QTest::keyClick(layout, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies.count(), 1);
}

TEST_F(TableFrameTest, NewTableOfThreeByFiveFromTheMenuCommand)
{
    ASSERT_FALSE(grid()->isVisible());
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("135"));
        dlg->findChild<QLineEdit*>(QStringLiteral("1010"))->setText(QStringLiteral("3"));
        dlg->findChild<QLineEdit*>(QStringLiteral("1009"))->setText(QStringLiteral("5"));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    frame->SendCommand(ID_NEW_TABLE_DATA);
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->GetRowCount(), 3);
    EXPECT_EQ(table()->GetColCount(), 5);
    EXPECT_EQ(table()->GetCheckedRow(0), 3);
    frame->SendCommand(ID_BOTH_WINDOWS);
    QApplication::processEvents();
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(grid()->Sheet(), table()->GetGrid());
}

TEST_F(TableFrameTest, NewTableDataAsksBeforeItTakesTheTableObject)
{
    GiveTable();
    auto* book = new CDrawBook(CRect(40, 200, 400, 320), doc.get());
    ASSERT_TRUE(doc->AddObject(book));
    layout->Select(book, TRUE);
    CTable* old = table();
    auto acceptThreeByFive = [] {
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->findChild<QLineEdit*>(QStringLiteral("1010"))->setText(QStringLiteral("3"));
            dlg->findChild<QLineEdit*>(QStringLiteral("1009"))->setText(QStringLiteral("5"));
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
    };
    // Cancel: nothing changes.
    messages.clear();
    answers = {IDCANCEL};
    acceptThreeByFive();
    frame->SendCommand(ID_NEW_TABLE_DATA);
    EXPECT_EQ(messages, QStringList{LoadResString(62071)});
    EXPECT_EQ(table(), old);
    EXPECT_TRUE(doc->m_objects.contains(book));

    // OK: the table object goes, out of the selection too, and the new table comes.
    messages.clear();
    answers = {IDOK};
    acceptThreeByFive();
    frame->SendCommand(ID_NEW_TABLE_DATA);
    EXPECT_EQ(messages, QStringList{LoadResString(62071)});
    EXPECT_FALSE(doc->HasTableObject());
    EXPECT_TRUE(doc->m_objects.isEmpty());
    EXPECT_FALSE(layout->IsSelected(book, FALSE));
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->GetRowCount(), 3);
    EXPECT_EQ(table()->GetColCount(), 5);

    // Without a table object no question comes.
    messages.clear();
    acceptThreeByFive();
    frame->SendCommand(ID_NEW_TABLE_DATA);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TableFrameTest, ZoomStepsAndTypedZoomFromTheToolbar)
{
    GiveTable();
    auto* bar = dynamic_cast<CZoomToolBar*>(frame->m_wndDataBar);
    ASSERT_NE(bar, nullptr);
    CBarComboBox* combo = bar->m_wndZoomCombo;
    EXPECT_EQ(combo->parentWidget(), bar);
    bar->OnUpdateCmdUI();
    EXPECT_TRUE(combo->isEnabled());
    QString shown;
    combo->GetComboText(shown);
    EXPECT_EQ(shown, QStringLiteral("100%"));
    // The data menu's zoom also while the layout is the active view.
    ASSERT_EQ(frame->GetActiveView(), layout);
    frame->SendCommand(ID_TABLE_ZOOM_IN);
    EXPECT_EQ(tableView->GetZoomPercent(), 150);
    grid()->setFocus();
    combo->GetComboText(shown);
    EXPECT_EQ(shown, QStringLiteral("150%"));
    frame->SendCommand(ID_TABLE_ZOOM_OUT);
    frame->SendCommand(ID_TABLE_ZOOM_OUT);
    EXPECT_EQ(tableView->GetZoomPercent(), 75);
    // Typed and Enter: the focus leaves the box, which applies the value.
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("120"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(frame->m_bComboEnterPressed);
    EXPECT_EQ(tableView->GetZoomPercent(), 120);
    combo->GetComboText(shown);
    EXPECT_EQ(shown, QStringLiteral("120%"));
    // Out of range: the message, the zoom stays.
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("400"));
    grid()->setFocus();
    EXPECT_EQ(tableView->GetZoomPercent(), 120);
    EXPECT_EQ(messages, QStringList{QStringLiteral("表ﾃﾞｰﾀの拡大縮小は25～300間の値になければなりません。")});
}

// A zoom picked from the list of the table bar's box, by the mouse and by
// the keys.
TEST_F(TableFrameTest, AZoomPickedFromTheToolbarListIsApplied)
{
    GiveTable();
    auto* bar = dynamic_cast<CZoomToolBar*>(frame->m_wndDataBar);
    ASSERT_NE(bar, nullptr);
    bar->OnUpdateCmdUI();
    const std::pair<ListPick, const char*> cases[] = {
        {ListPick::Mouse, "200%"}, {ListPick::Keys, "300%"}, {ListPick::Mouse, "75%"}, {ListPick::Keys, "100%"}};
    for (const auto& [how, entry] : cases) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(PickFromList(bar->m_wndZoomCombo, QString::fromLatin1(entry), how));
        EXPECT_EQ(tableView->GetZoomPercent(), atoi(entry));
        bar->OnUpdateCmdUI();
        EXPECT_EQ(bar->m_wndZoomCombo->currentText(), QString::fromLatin1(entry));
    }
    EXPECT_TRUE(messages.isEmpty());
}

// The border between two column headers dragged to the left: that column
// alone is narrower, as one step of the table's undo, the document marked
// modified; the table-data record keeps it at 100 % whatever the zoom, and
// the fit that follows an open leaves it.
TEST_F(TableFrameTest, AColumnNarrowedByItsHeaderBorderIsOneStepAndIsKept)
{
    GiveTable(4, 3);
    tableView->AutoFitCells();
    SpreadSheet* s = table()->GetGrid();
    const double w2 = s->GetColWidth(2), w3 = s->GetColWidth(3), w4 = s->GetColWidth(4);
    doc->SetModifiedFlag(FALSE);
    const QRect head = grid()->CellRect(3, 0);
    ASSERT_GT(head.width(), 30);
    const QPoint from(head.right(), head.center().y()), to(head.left() + 12, head.center().y());
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    const double narrow = s->GetColWidth(3);
    EXPECT_NEAR(narrow * kPixelsPerWidthUnit, 13, 1.5);
    EXPECT_EQ(s->GetColWidth(2), w2);
    EXPECT_EQ(s->GetColWidth(4), w4);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(table()->GetUndoHead()->GetUndoText(), QStringLiteral("元に戻す-ｾﾙｻｲｽﾞ変更\tCtrl+Z"));
    tableView->OnTableUndo();
    EXPECT_DOUBLE_EQ(s->GetColWidth(3), w3);
    EXPECT_FALSE(s->IsColWidthByHand(3));
    EXPECT_EQ(table()->GetUndoHead(), nullptr);
    tableView->OnTableRedo();
    EXPECT_DOUBLE_EQ(s->GetColWidth(3), narrow);
    EXPECT_TRUE(s->IsColWidthByHand(3));

    // Saved at 200 %: the file holds the width of 100 % (the document holds
    // the same record).
    tableView->SetZoom(200);
    const QString ovt = m_dir.filePath(QStringLiteral("narrow.ovt"));
    ASSERT_TRUE(table()->WriteOvt(ovt));
    tableView->SetZoom(100);
    std::unique_ptr<CTable> read = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(read->ReadOvt(ovt));
    EXPECT_NEAR(read->GetGrid()->GetColWidth(3), narrow, 1e-6);
    EXPECT_TRUE(read->GetGrid()->IsColWidthByHand(3));
    EXPECT_FALSE(read->GetGrid()->IsColWidthByHand(2));

    // Read back and fitted, as after an open: the narrowed column stays, the
    // others fit their texts as before.
    doc->ReplaceTable(read.release());
    tableView->AutoFitCells();
    s = table()->GetGrid();
    EXPECT_NEAR(s->GetColWidth(3), narrow, 1e-6);
    EXPECT_NEAR(s->GetColWidth(2), w2, 1e-6);
    // The cell size dialog sets every column: the hand's width goes with it.
    s->SetColWidth(-1, 10);
    EXPECT_FALSE(s->IsColWidthByHand(3));
}

// Addresses narrowed by their header border until they are cut on one
// line, saved and opened again: the fit that follows the open shows every
// column and row as saved; the data menu's automatic cell size then fits
// the column again.
TEST_F(TableFrameTest, AColumnNarrowedByHandOpensAgainAsItWasSaved)
{
    GiveTable(4, 2);
    for (int r = 0; r < 4; ++r)
        table()->SetCell(r, 0, W(QStringLiteral("東京都千代田区千代田一丁目%1番一号").arg(r + 1)));
    tableView->AutoFitCells();
    const TABLESIZEUNDO fitted = table()->TakeSizes();
    const QRect head = grid()->CellRect(2, 0);
    const QPoint from(head.right(), head.center().y()), to(head.left() + head.width() / 2, head.center().y());
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    ASSERT_TRUE(table()->GetGrid()->IsColWidthByHand(2));
    const TABLESIZEUNDO saved = table()->TakeSizes();
    // The document writes its picture through the program's image library.
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    const QString path = m_dir.filePath(QStringLiteral("narrow.ovm"));
    ASSERT_TRUE(doc->OnSaveDocument(path));

    doc->SetPathName(QString(), FALSE);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    QApplication::processEvents();
    ASSERT_NE(table()->GetGrid(), nullptr);
    // The file keeps a size set by hand to eight digits.
    const TABLESIZEUNDO opened = table()->TakeSizes();
    ASSERT_EQ(opened.sizes.size(), saved.sizes.size());
    for (size_t i = 0; i < saved.sizes.size(); ++i) {
        const TABLESIZEUNDO::Size &was = saved.sizes[i], &now = opened.sizes[i];
        SCOPED_TRACE(std::string(was.bRow ? "row " : "column ") + std::to_string(was.nIndex));
        EXPECT_NEAR(now.dSize, was.dSize, 1e-6);
        EXPECT_EQ(now.bByHand, was.bByHand);
    }
    EXPECT_FALSE(doc->IsModified());

    frame->SendCommand(ID_AUTOFIT_CELLS);
    EXPECT_EQ(table()->TakeSizes().sizes, fitted.sizes);
}

TEST_F(TableFrameTest, SeenAsAPersonTenRecordsThreeCheckedCurrentMarked)
{
    GiveTable();
    for (int r = 0; r < 10; ++r)
        table()->SetRowCheck(r, r == 1 || r == 4 || r == 7);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(0, 5));
    ASSERT_EQ(table()->GetCurrentRow(), 4);
    tableView->AutoFitCells();
    QApplication::processEvents();
    const QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    KeepInBuild(shot, "tableframe.png");
    // Layout left, table right.
    const QPoint layoutAt = layout->mapTo(frame.get(), QPoint(0, 0));
    const QPoint tableAt = tableView->mapTo(frame.get(), QPoint(0, 0));
    EXPECT_LT(layoutAt.x(), tableAt.x());
    EXPECT_GT(tableView->width(), 300);
    // The current record's row header is marked, the others are not.
    const QPoint marked = grid()->viewport()->mapTo(frame.get(), grid()->CellRect(0, 5).topLeft() + QPoint(2, 2));
    const QPoint plain = grid()->viewport()->mapTo(frame.get(), grid()->CellRect(0, 4).topLeft() + QPoint(2, 2));
    EXPECT_EQ(QColor(shot.pixel(marked)), QColor(255, 214, 120));
    EXPECT_NE(QColor(shot.pixel(plain)), QColor(255, 214, 120));
    // The boxes of the checked records show their ticks, the others none.
    QList<int> ticked;
    for (int r = 1; r <= 10; ++r)
        if (Ticked(shot, grid()->CellRect(1, r).translated(grid()->viewport()->mapTo(frame.get(), QPoint(0, 0)))))
            ticked.append(r);
    EXPECT_EQ(ticked, (QList<int>{2, 5, 8}));
    // Text is drawn in the record's cells: dark pixels in the name cell.
    const QRect name = grid()->CellRect(2, 1).translated(grid()->viewport()->mapTo(frame.get(), QPoint(0, 0)));
    int dark = 0;
    for (int y = name.top(); y <= name.bottom(); ++y)
        for (int x = name.left(); x <= name.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
}

TEST_F(TableFrameTest, ContextMenusByPlaceAndNoneOutsideTheData)
{
    GiveTable(4, 2);
    grid()->setFocus();
    auto menuAt = [this](QPoint p) -> QString {
        if (QMenu* old = tableView->GetLastContextMenu())
            old->hide();
        RightClick(p);
        QMenu* menu = tableView->GetLastContextMenu();
        const QString id = menu && menu->isVisible() ? menu->objectName() : QString();
        if (!menu || !menu->isVisible())
            return QString();
        if (menu)
            menu->close();
        return id;
    };
    EXPECT_EQ(menuAt(at(0, 2)), QStringLiteral("168"));
    EXPECT_EQ(menuAt(at(3, 0)), QStringLiteral("171"));
    EXPECT_EQ(menuAt(at(2, 3)), QStringLiteral("210"));
    // The check column, the corner and the empty area beyond the cells.
    EXPECT_EQ(menuAt(at(1, 2)), QString());
    EXPECT_EQ(menuAt(at(0, 0)), QString());
    const QRect last = grid()->CellRect(3, 4);
    EXPECT_EQ(menuAt(last.bottomRight() + QPoint(20, 20)), QString());
    // A header's menu right after a press beyond the cells (of either
    // button): the press on the header is inside them.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, last.bottomRight() + QPoint(20, 20));
    EXPECT_EQ(menuAt(at(3, 0)), QStringLiteral("171"));
    menuAt(last.bottomRight() + QPoint(20, 20));
    EXPECT_EQ(menuAt(at(2, 0)), QStringLiteral("171"));
    // With the item-name row on, its row.
    frame->SendCommand(ID_ITEM_NAME_ROW);
    ASSERT_TRUE(table()->HasHeaderRow());
    EXPECT_EQ(menuAt(at(0, 1)), QString());
    EXPECT_EQ(menuAt(at(2, 1)), QString());
    EXPECT_EQ(menuAt(at(0, 2)), QStringLiteral("168"));
    // The cell menu's items, in order, with their shortcut hints; with no
    // table action to undo or redo, those two show the plain texts.
    menuAt(at(2, 3));
    QStringList texts;
    for (QAction* a : tableView->GetLastContextMenu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("元に戻す\tCtrl+Z"), QStringLiteral("繰り返す\tShift+Ctrl+Z"),
                                  QString(), QStringLiteral("ｺﾋﾟｰ(&C)\tCtrl+C"), QStringLiteral("貼り付け(&P)\tCtrl+V"),
                                  QStringLiteral("削除(&D)\tDEL"), QStringLiteral("切り取り(&X)\tCtrl+X")}));
}

TEST_F(TableFrameTest, LoadOfAFullSizeCsvShowsProgressAndCancelKeepsTheTable)
{
    GiveTable();
    CTable* old = table();
    // 65535 records of 259 fields.
    const QString path = m_dir.filePath(QStringLiteral("full.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray row;
        for (int c = 0; c < kTableMaxCols; ++c)
            row += c ? ",x" : "x";
        row += "\r\n";
        QByteArray all;
        all.reserve(row.size() * kTableMaxRows);
        for (int r = 0; r < kTableMaxRows; ++r)
            all += row;
        ASSERT_EQ(f.write(all), all.size());
    }
    std::unique_ptr<CTable> loading = CTable::CreateDetached(doc.get());
    loading->SetLoadProgress([this](int percent) { return tableView->ShowProgress(percent); });
    QString caption;
    QTimer::singleShot(0, [&caption] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("216") && w->isVisible()) {
                caption = w->windowTitle();
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
            }
    });
    EXPECT_FALSE(loading->ReadFile(path, -1));
    EXPECT_TRUE(loading->WasLoadCancelled());
    EXPECT_EQ(caption, QStringLiteral("表ﾃﾞｰﾀを読み込み中。。。"));
    EXPECT_EQ(tableView->m_dlgLoadProgress, nullptr);
    // The document's table is the one it had, shown as before.
    EXPECT_EQ(table(), old);
    EXPECT_EQ(table()->GetRowCount(), 10);
    EXPECT_EQ(grid()->Sheet(), old->GetGrid());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(TableFrameTest, TablePrintCommandsRunInTheTableView)
{
    CCmdUI ui(ID_TABLE_PRINT_SETUP);
    frame->UpdateCommandUI(ID_TABLE_PRINT_SETUP, &ui);
    EXPECT_FALSE(ui.m_bEnabled);
    GiveTable();
    frame->UpdateCommandUI(ID_TABLE_PRINT_SETUP, &ui);
    EXPECT_TRUE(ui.m_bEnabled);
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dlg->reject();
        }
    });
    doc->SetModifiedFlag(FALSE);
    frame->SendCommand(ID_TABLE_PRINT_SETUP);
    // The setup sheet, with a queue or on the PDF file output without one.
    EXPECT_TRUE(opened);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_FALSE(doc->IsModified());
}
