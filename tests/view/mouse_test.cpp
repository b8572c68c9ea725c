// The mouse tools on the real view: creating, selecting, moving, resizing,
// snapping, guide lines, the column dropped from the table view, and every
// drag as one undo step.
#include <QMouseEvent>
#include <functional>
#include "objects/drawbook.h"
#include "objects/drawtemptexts.h"
#include "objects/guideline.h"
#include "objects/kdrawrect.h"
#include "objects/recogobj.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "platform/overlay.h"
#include "resources/cursors.h"
#include "resources/resource.h"
#include "table/columndrag.h"
#include "table/table.h"
#include "table/tableview.h"
#include "tests/common/tableobject.h"
#include "view/mousetool.h"
#include "viewfixture.h"

namespace {

class MouseTest : public ActiveViewTest {};

} // namespace

// A dragged selection stops where one of its objects reaches the edge of
// the coordinates a saved document holds, and goes on from there.
TEST_F(MouseTest, ADraggedSelectionStopsAtTheEdgeOfWhatAFileHolds)
{
    CDrawObj* near = AddText(doc.get(), CRect(40, 40, 100, 80));
    CDrawObj* far = AddText(doc.get(), CRect(kMaxCoord - 70, 40, kMaxCoord - 10, 80));
    view->Select(near, FALSE);
    view->Select(far, TRUE);
    Drag(QPoint(60, 60), QPoint(100, 70));
    EXPECT_EQ(far->m_position, CRect(kMaxCoord - 60, 50, kMaxCoord, 90));
    EXPECT_EQ(near->m_position, CRect(50, 50, 110, 90));
    Drag(QPoint(70, 70), QPoint(40, 70));
    EXPECT_EQ(near->m_position, CRect(20, 50, 80, 90));
}

TEST_F(MouseTest, TextToolDrawsByDragAndAClickGivesTheNumberBack)
{
    SetCurrentTool(toolText);
    Drag(QPoint(150, 90), QPoint(50, 50));
    ASSERT_EQ(doc->GetObjects().size(), 1);
    CDrawObj* text = doc->GetObjects().first();
    EXPECT_EQ(text->m_nKind, kindText);
    EXPECT_EQ(text->m_position, CRect(50, 50, 150, 90));
    EXPECT_EQ(text->m_nFieldNo, 1);
    EXPECT_EQ(GetCurrentTool(), toolText);  // several in a row
    EXPECT_EQ(doc->GetUndoGroups().size(), 1);

    // A click of 5 pixels makes nothing and ends the tool.
    Drag(QPoint(200, 200), QPoint(205, 203));
    EXPECT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(GetCurrentTool(), toolSelect);
    EXPECT_EQ(AddText(doc.get(), CRect(300, 200, 340, 240))->m_nFieldNo, 2);
    doc->RemoveObject(doc->GetObjects().last());

    doc->OnEditUndo();
    EXPECT_TRUE(doc->GetObjects().isEmpty());
    doc->OnEditRedo();
    EXPECT_EQ(doc->GetObjects(), CDrawObjList{text});
}

TEST_F(MouseTest, TableRangeToolAndNarrowObjects)
{
    SetCurrentTool(toolTableRange);
    Drag(QPoint(40, 40), QPoint(41, 100));
    ASSERT_EQ(doc->GetObjects().size(), 1);
    CDrawObj* range = doc->GetObjects().first();
    EXPECT_EQ(range->m_nKind, kindTableRange);
    // Narrower than 3 pixels: 2 pixels wider.
    EXPECT_EQ(range->m_position, CRect(40, 40, 43, 100));
    EXPECT_EQ(doc->GetUndoGroups().size(), 1);
    // A creation tool pressed on an object selects instead.
    Press(QPoint(41, 60));
    EXPECT_EQ(GetCurrentTool(), toolSelect);
    Release(QPoint(41, 60));
    EXPECT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(view->m_selection, CDrawObjList{range});
}

TEST_F(MouseTest, ClickCtrlClickAndRubberBandSelect)
{
    CDrawRect* a = AddText(doc.get(), CRect(20, 20, 60, 60));
    CDrawRect* b = AddText(doc.get(), CRect(100, 20, 140, 60));
    CDrawRect* c = AddText(doc.get(), CRect(100, 150, 140, 190));
    Drag(QPoint(40, 40), QPoint(40, 40));
    EXPECT_EQ(view->m_selection, CDrawObjList{a});
    Drag(QPoint(120, 40), QPoint(120, 40), Qt::ControlModifier);
    EXPECT_EQ(view->m_selection, (CDrawObjList{a, b}));
    Drag(QPoint(300, 250), QPoint(300, 250));
    EXPECT_TRUE(view->m_selection.isEmpty());
    // The band takes what it touches; the dotted outline goes with the button.
    Press(QPoint(90, 10));
    MoveTo(QPoint(150, 100));
    EXPECT_FALSE(view->GetOverlay()->IsEmpty());
    MoveTo(QPoint(150, 160));
    Release(QPoint(150, 160));
    EXPECT_EQ(view->m_selection, (CDrawObjList{b, c}));
    EXPECT_TRUE(view->GetOverlay()->IsEmpty());
    EXPECT_TRUE(doc->GetUndoGroups().isEmpty());
}

TEST_F(MouseTest, MoveIsOneUndoStepRestoredExactly)
{
    CDrawRect* a = AddText(doc.get(), CRect(20, 20, 60, 60));
    CDrawRect* b = AddText(doc.get(), CRect(100, 20, 140, 60));
    view->Select(a, FALSE);
    view->Select(b, TRUE);
    Drag(QPoint(40, 40), QPoint(70, 60));
    EXPECT_EQ(a->m_position, CRect(50, 40, 90, 80));
    EXPECT_EQ(b->m_position, CRect(130, 40, 170, 80));
    ASSERT_EQ(doc->GetUndoGroups().size(), 1);
    EXPECT_EQ(doc->GetUndoGroups().first()->size(), 2);
    CCmdUI ui(ID_EDIT_UNDO);
    doc->OnUpdateEditUndo(&ui);
    EXPECT_EQ(ui.m_strText, QString::fromUtf16(u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ移動\tCtrl+Z"));
    doc->OnEditUndo();
    EXPECT_EQ(a->m_position, CRect(20, 20, 60, 60));
    EXPECT_EQ(b->m_position, CRect(100, 20, 140, 60));
    doc->OnEditRedo();
    EXPECT_EQ(a->m_position, CRect(50, 40, 90, 80));

    // Out and back to the start: nothing changed, no step.
    Press(QPoint(60, 50));
    MoveTo(QPoint(61, 50));
    MoveTo(QPoint(60, 50));
    Release(QPoint(60, 50));
    EXPECT_EQ(doc->GetUndoGroups().size(), 1);
    EXPECT_EQ(a->GetPending(), nullptr);
}

TEST_F(MouseTest, EachHandleResizesAndUndoes)
{
    const CRect start(100, 100, 200, 160);
    struct Case {
        int handle;
        QPoint at;
        CRect expected;
    } const cases[] = {
        {1, {100, 100}, {110, 110, 200, 160}}, {2, {150, 100}, {100, 110, 200, 160}},
        {3, {200, 100}, {100, 110, 210, 160}}, {4, {200, 130}, {100, 100, 210, 160}},
        {5, {200, 160}, {100, 100, 210, 170}}, {6, {150, 160}, {100, 100, 200, 170}},
        {7, {100, 160}, {110, 100, 200, 170}}, {8, {100, 130}, {110, 100, 200, 160}},
    };
    CDrawRect* obj = AddText(doc.get(), start);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.handle);
        view->Select(obj, FALSE);
        Drag(k.at, k.at + QPoint(10, 10));
        EXPECT_EQ(obj->m_position, k.expected);
        CCmdUI ui(ID_EDIT_UNDO);
        doc->OnUpdateEditUndo(&ui);
        EXPECT_EQ(ui.m_strText, QString::fromUtf16(u"元に戻す-ｵﾌﾞｼﾞｪｸﾄｻｲｽﾞ変更\tCtrl+Z"));
        doc->OnEditUndo();
        EXPECT_EQ(obj->m_position, start);
    }
}

TEST_F(MouseTest, MovesSnapToTheGridAndToGuides)
{
    doc->SetSnapToGrid(TRUE);
    struct Case {
        int left;
        std::vector<int> moves;   // mouse x offsets from the press, in turn
        std::vector<int> lefts;   // the object's left edge after each
    } const cases[] = {
        {20, {4, 5}, {20, 30}},
        {20, {-5, -6}, {20, 10}},
        {3, {-10}, {-10}},  // below zero the nearest line is -10, not 0
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.left);
        CDrawRect* obj = AddText(doc.get(), CRect(k.left, 100, k.left + 40, 140));
        view->Select(obj, FALSE);
        const QPoint from(k.left + 20, 120);
        Press(from);
        for (size_t i = 0; i < k.moves.size(); ++i) {
            MoveTo(from + QPoint(k.moves[i], 0));
            EXPECT_EQ(obj->m_position.left, k.lefts[i]) << "move " << i;
            EXPECT_EQ(obj->m_position.top, 100);
        }
        Release(from + QPoint(k.moves.back(), 0));
        doc->RemoveObject(obj);
        view->Select(nullptr, FALSE);
    }

    // A guide line ahead pulls the nearer edge onto it.
    doc->SetSnapToGrid(FALSE);
    doc->m_bSnapToGuide = TRUE;
    doc->AddGuide(146.0, FALSE);
    CDrawRect* obj = AddText(doc.get(), CRect(20, 100, 60, 140));
    view->Select(obj, FALSE);
    Drag(QPoint(40, 120), QPoint(40, 121));
    EXPECT_EQ(obj->m_position, CRect(20, 106, 60, 146));
}

TEST_F(MouseTest, ShiftKeepsTheMoveOnOneAxis)
{
    CDrawRect* obj = AddText(doc.get(), CRect(20, 20, 60, 60));
    view->Select(obj, FALSE);
    Drag(QPoint(40, 40), QPoint(80, 50), Qt::ShiftModifier);
    EXPECT_EQ(obj->m_position, CRect(60, 20, 100, 60));
}

TEST_F(MouseTest, GuidesAreDraggedPulledFromTheRulerAndDropped)
{
    CGuideLine* guide = doc->AddGuide(150.0, FALSE);
    doc->SetGuidesShown(TRUE);
    doc->SetModifiedFlag(FALSE);
    SetCurrentTool(toolGuide);
    Drag(QPoint(100, 150), QPoint(100, 170));
    EXPECT_DOUBLE_EQ(guide->GetPosition(), 170.0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->m_guideSelection.size(), 1);
    EXPECT_EQ(GetCurrentTool(), toolGuide);

    // Out of the vertical ruler and back onto it.
    doc->SetRulerShown(TRUE);
    view->StartGuideFromRuler(TRUE);
    MoveTo(QPoint(80, 100));
    ASSERT_EQ(doc->GetGuides().size(), 2);
    CGuideLine* pulled = doc->GetGuides().last();
    EXPECT_TRUE(pulled->IsVertical());
    EXPECT_DOUBLE_EQ(pulled->GetPosition(), 80.0);
    EXPECT_TRUE(pulled->m_bFromRuler);
    MoveTo(QPoint(60, 100));
    EXPECT_DOUBLE_EQ(pulled->GetPosition(), 60.0);
    Release(QPoint(-5, 100));
    EXPECT_EQ(doc->GetGuides(), CGuideList{guide});

    // Deleting them all is a change to save.
    doc->SetModifiedFlag(FALSE);
    doc->OnCmdMsg(ID_DELETE_ALL_GUIDES, nullptr);
    EXPECT_TRUE(doc->GetGuides().isEmpty());
    EXPECT_TRUE(view->m_guideSelection.isEmpty());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(MouseTest, ColumnDroppedOnATextObjectBindsIt)
{
    CTableView table;
    doc->m_pTableView = &table;
    CDrawRect* text = AddText(doc.get(), CRect(50, 50, 150, 90));
    CDrawRect* other = AddText(doc.get(), CRect(200, 50, 250, 90));
    view->Select(other, FALSE);
    table.m_nDragColumn = 4;  // grid column 4: data column 3
    MoveTo(QPoint(100, 70));
    EXPECT_EQ(view->viewport()->cursor().pixmap().cacheKey(), LoadCursor(234)->pixmap().cacheKey());
    CColumnDropTarget* target = view.get();
    EXPECT_TRUE(target->IsColumnDropPoint(view->viewport()->mapToGlobal(QPoint(100, 70))));
    EXPECT_FALSE(target->IsColumnDropPoint(view->viewport()->mapToGlobal(QPoint(-10, 70))));
    target->ColumnDrop(view->viewport()->mapToGlobal(QPoint(100, 70)));
    EXPECT_EQ(text->m_nColumn, 3);
    EXPECT_EQ(view->m_selection, CDrawObjList{text});
    EXPECT_EQ(table.GetDragColumn(), 0);

    // Dropped on no object: nothing bound, the drag ends all the same.
    table.m_nDragColumn = 3;
    target->ColumnDrop(view->viewport()->mapToGlobal(QPoint(350, 250)));
    EXPECT_EQ(other->m_nColumn, 0);
    EXPECT_EQ(table.GetDragColumn(), 0);
    doc->m_pTableView = nullptr;
}

TEST_F(MouseTest, ObjectRefusedAtTheLimitIsDiscarded)
{
    for (int i = 0; i < kMaxDocObjects; ++i)
        AddText(doc.get(), CRect(700, 500, 701, 501));
    SetCurrentTool(toolText);
    Drag(QPoint(50, 50), QPoint(150, 90));
    EXPECT_EQ(messages, QStringList{QString::fromUtf16(u"これ以上オブジェクトの作成はできません。")});
    EXPECT_EQ(doc->GetObjects().size(), kMaxDocObjects);
    EXPECT_TRUE(view->m_selection.isEmpty());
    EXPECT_EQ(GetCurrentTool(), toolSelect);
    EXPECT_TRUE(doc->GetUndoGroups().isEmpty());
}

namespace {
// The barcode sheet, answered as the test says.
class SheetServices : public CObjectServices {
public:
    BOOL RunBarcodeSheet(CDrawObj*) override
    {
        ++sheets;
        return confirm;
    }
    BOOL RunImageObjDialog(CImageObjDialogValues*) override
    {
        ++imageDialogs;
        return FALSE;
    }
    int sheets = 0, imageDialogs = 0;
    BOOL confirm = TRUE;
};
} // namespace

TEST_F(MouseTest, DrawnBarcodeAndImageOpenTheirSheetsThatRecordTheCreation)
{
    SheetServices services;
    SetObjectServices(&services);
    SetCurrentTool(toolBarcode);
    Drag(QPoint(50, 50), QPoint(200, 120));
    EXPECT_EQ(services.sheets, 1);
    ASSERT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(doc->GetObjects().first()->m_nKind, kindBarcode);
    EXPECT_EQ(doc->GetUndoGroups().size(), 1);
    EXPECT_EQ(GetCurrentTool(), toolBarcode);

    // Cancelled: the object goes, nothing to undo.
    services.confirm = FALSE;
    Drag(QPoint(50, 150), QPoint(200, 220));
    EXPECT_EQ(services.sheets, 2);
    EXPECT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(doc->GetUndoGroups().size(), 1);
    // The image tool asks for the picture; cancelled, nothing is made.
    SetCurrentTool(toolImage);
    Drag(QPoint(250, 150), QPoint(350, 220));
    EXPECT_EQ(services.imageDialogs, 1);
    EXPECT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(doc->GetUndoGroups().size(), 1);
    SetObjectServices(nullptr);

    // A second table object is refused silently.
    AddText(doc.get(), CRect(0, 0, 1, 1))->m_nKind = kindTable;
    SetCurrentTool(toolTable);
    Drag(QPoint(250, 50), QPoint(350, 120));
    EXPECT_EQ(doc->GetObjects().size(), 2);
    EXPECT_EQ(GetCurrentTool(), toolSelect);
}

TEST_F(MouseTest, TableColumnHandleDragIsOneUndoStep)
{
    auto* book = new CDrawBook(CRect(10, 20, 310, 120), doc.get());
    ASSERT_TRUE(doc->AddObject(book));
    book->m_bPending = FALSE;
    book->m_columns.resize(3);
    const double widths[3] = {50, 100, 120};
    for (int i = 0; i < 3; ++i) {
        book->m_columns[size_t(i)].nColumn = i + 1;
        book->m_columns[size_t(i)].dWidth = widths[i];
    }
    view->Select(book, FALSE);
    Drag(QPoint(160, 60), QPoint(190, 60));
    const double moved = book->m_columns[1].dWidth;
    EXPECT_NE(moved, 100.0);
    EXPECT_EQ(book->m_position, CRect(10, 20, 310, 120));
    ASSERT_EQ(doc->GetUndoGroups().size(), 1);
    doc->OnEditUndo();
    EXPECT_DOUBLE_EQ(book->m_columns[1].dWidth, 100.0);
    doc->OnEditRedo();
    EXPECT_DOUBLE_EQ(book->m_columns[1].dWidth, moved);
}

// Every drag that leaves an undo step is a change to save: the document is
// marked modified, whichever handle the drag took.
TEST_F(MouseTest, EveryDragThatLeavesAnUndoStepMarksTheDocumentModified)
{
    doc->m_pTable = CTable::CreateDetached(doc.get()).release();
    ASSERT_TRUE(doc->m_pTable->NewTable(3, 2));
    // Two columns of 150.
    const auto book = [this](BOOL autoCells) {
        CDrawBook* b = MakeTableObject(CRect(10, 20, 310, 120), doc.get(), 2, 150, 3);
        b->m_bAutoCellSize = autoCells;
        EXPECT_TRUE(doc->AddObject(b));
        return static_cast<CDrawObj*>(b);
    };
    const auto grid = [this] {
        auto* g = new CDrawTempTexts(CRect(10, 20, 310, 220), doc.get());
        EXPECT_TRUE(doc->AddObject(g));
        g->m_nRows = g->m_nCols = 2;
        g->m_rowLines = {100};
        g->m_colLines = {150};
        return static_cast<CDrawObj*>(g);
    };
    struct Case {
        const char* name;
        std::function<CDrawObj*()> make;
        QPoint from, to;
    } const cases[] = {
        {"a text object moved", [this] { return AddText(doc.get(), CRect(20, 20, 120, 80)); }, {70, 50}, {90, 70}},
        {"a text object's corner", [this] { return AddText(doc.get(), CRect(20, 20, 120, 80)); }, {120, 80},
         {150, 100}},
        {"a table object's inner column boundary", [&] { return book(FALSE); }, {160, 70}, {190, 70}},
        {"a table object's last boundary, cells fitted", [&] { return book(TRUE); }, {310, 70}, {260, 70}},
        {"a bulk-text grid's column line", grid, {160, 60}, {200, 60}},
        {"a bulk-text grid's row line", grid, {60, 120}, {60, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made last, the object lies over those of the cases before.
        CDrawObj* obj = c.make();
        view->Select(obj, FALSE);
        doc->SetModifiedFlag(FALSE);
        const qsizetype steps = doc->GetUndoGroups().size();
        Drag(c.from, c.to);
        ASSERT_EQ(doc->GetUndoGroups().size(), steps + 1) << "no undo step";
        EXPECT_TRUE(doc->IsModified());
    }
}

// With the cells following the object, the last column's boundary stays on
// the object's right edge: each drag of it narrows the last column to the
// pointer and fits the columns to the object again, from the widths that
// drag started with.
TEST_F(MouseTest, LastColumnBoundaryDraggedTwiceFollowsThePointerEachTime)
{
    doc->m_pTable = CTable::CreateDetached(doc.get()).release();
    ASSERT_TRUE(doc->m_pTable->NewTable(3, 2));
    auto* book = new CDrawBook(CRect(10, 20, 310, 120), doc.get());
    ASSERT_TRUE(doc->AddObject(book));
    book->m_bPending = FALSE;
    book->m_columns.resize(2);
    book->m_columns[0].nColumn = 1;
    book->m_columns[0].dWidth = 100;
    book->m_columns[1].nColumn = 2;
    book->m_columns[1].dWidth = 200;
    view->Select(book, FALSE);
    Drag(QPoint(310, 60), QPoint(260, 60));
    EXPECT_DOUBLE_EQ(book->m_columns[0].dWidth, 120);
    EXPECT_DOUBLE_EQ(book->m_columns[1].dWidth, 180);
    // From 120 and 180: 120 and 285 - 130 = 155, fitted to 300.
    Drag(QPoint(310, 60), QPoint(285, 60));
    EXPECT_DOUBLE_EQ(book->m_columns[0].dWidth, 130.91);
    EXPECT_DOUBLE_EQ(book->m_columns[1].dWidth, 169.09);
    EXPECT_EQ(book->m_position, CRect(10, 20, 310, 120));
}

namespace {
// The shape sheet confirms the new shape as a rectangle.
class ShapeServices : public CObjectServices {
public:
    BOOL RunShapeSheet(CDrawObj* pShape) override
    {
        static_cast<CKDrawRect*>(pShape)->SetShape(shapeRectangle);
        return TRUE;
    }
};
} // namespace

TEST_F(MouseTest, ShapeDrawnThenRotatedByItsHandleAndUndone)
{
    ShapeServices services;
    SetObjectServices(&services);
    SetCurrentTool(toolShape);
    Drag(QPoint(100, 100), QPoint(200, 160));
    SetObjectServices(nullptr);
    ASSERT_EQ(doc->GetObjects().size(), 1);
    auto* shape = dynamic_cast<CKDrawRect*>(doc->GetObjects().first());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetShape(), shapeRectangle);
    EXPECT_EQ(shape->GetNormalizedRect(), CRect(100, 100, 200, 160));
    ASSERT_EQ(doc->GetUndoGroups().size(), 1);

    SetCurrentTool(toolSelect);
    view->Select(shape, FALSE);
    const CRect before = shape->m_position;
    const double angle = shape->GetAngle();
    const CPoint handle = shape->GetHandle(10);
    const CPoint centre(150, 130);
    // A quarter turn: the handle goes from the right of the centre to above it.
    const int radius = std::abs(handle.x - centre.x) + std::abs(handle.y - centre.y);
    Drag(QPoint(handle.x, handle.y), QPoint(centre.x, centre.y - radius));
    EXPECT_NEAR(std::remainder(shape->GetAngle() - angle, 2 * M_PI), M_PI / 2, 0.05);
    EXPECT_NE(shape->m_position, before);
    ASSERT_EQ(doc->GetUndoGroups().size(), 2);
    CCmdUI ui(ID_EDIT_UNDO);
    doc->OnUpdateEditUndo(&ui);
    EXPECT_EQ(ui.m_strText, QString::fromUtf16(u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ回転\tCtrl+Z"));
    doc->OnEditUndo();
    EXPECT_EQ(shape->m_position, before);
    EXPECT_NEAR(shape->GetAngle(), angle, 1e-9);

    // The rotation commands' step: shapes only, one group.
    doc->RotateSelectedShapes(CDrawObjList{shape}, 90);
    EXPECT_EQ(doc->GetUndoGroups().size(), 2);
    CDrawRect* text = AddText(doc.get(), CRect(300, 200, 340, 240));
    doc->RotateSelectedShapes(CDrawObjList{text}, 90);
    EXPECT_EQ(doc->GetUndoGroups().size(), 2);
}

TEST_F(MouseTest, ShiftPressedDuringTheDragPinsAnAxisUntilReleased)
{
    CDrawRect* obj = AddText(doc.get(), CRect(20, 20, 60, 60));
    view->Select(obj, FALSE);
    Press(QPoint(40, 40));
    MoveTo(QPoint(70, 48));
    EXPECT_EQ(obj->m_position, CRect(50, 28, 90, 68));
    QTest::keyPress(view.get(), Qt::Key_Shift);
    EXPECT_EQ(obj->m_position, CRect(50, 20, 90, 60));  // back on the horizontal axis
    MoveTo(QPoint(80, 50), Qt::ShiftModifier);
    EXPECT_EQ(obj->m_position, CRect(60, 20, 100, 60));
    QTest::keyRelease(view.get(), Qt::Key_Shift);
    EXPECT_EQ(obj->m_position, CRect(60, 30, 100, 70));  // follows the whole drag again
    Release(QPoint(80, 50));
    EXPECT_EQ(obj->m_position, CRect(60, 30, 100, 70));
}

TEST_F(MouseTest, HandlesShowTheirCursorsAndADragOutsideScrollsAndEndsThere)
{
    CDrawRect* obj = AddText(doc.get(), CRect(300, 100, 360, 140));
    view->Select(obj, FALSE);
    Send(QEvent::MouseMove, QPoint(360, 140), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeFDiagCursor);
    Send(QEvent::MouseMove, QPoint(330, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeVerCursor);

    // Carried past the right edge the view scrolls after the pointer; the
    // release out there still ends the drag.
    Press(QPoint(330, 120));
    MoveTo(QPoint(380, 120));
    MoveTo(QPoint(430, 120));
    EXPECT_GT(view->GetScrollPosition().x, 0);
    Release(QPoint(430, 120));
    EXPECT_FALSE(view->HasCapture());
    EXPECT_EQ(CMouseTool::s_nSelectionMode, selNone);
    EXPECT_EQ(obj->m_position, CRect(400, 100, 460, 140));
    EXPECT_EQ(doc->GetUndoGroups().size(), 1);
}

TEST_F(MouseTest, CreationPointSnapsToTheNearerOfGridAndGuide)
{
    doc->SetSnapToGrid(TRUE);
    doc->m_bSnapToGuide = TRUE;
    doc->AddGuide(45.0, TRUE);   // vertical at x = 45
    doc->AddGuide(122.0, FALSE); // horizontal at y = 122
    struct Case {
        CPoint in, out;
    } const cases[] = {
        {{43, 97}, {45, 100}},   // grid 3 away on x, guide 2 away: the guide
        {{70, 120}, {70, 122}},  // on a grid line, 2 from a guide: the guide
        {{73, 64}, {70, 60}},    // no guide near: the grid
    };
    for (const Case& k : cases)
        EXPECT_EQ(view->SnapPoint(k.in), k.out) << k.in.x << "," << k.in.y;

    // A stored spacing of 3 snaps as 4; at 1/4 a spacing of 10 pulls nothing.
    doc->m_bSnapToGuide = FALSE;
    doc->m_dGridX = doc->m_dGridY = 3.0;
    EXPECT_EQ(view->SnapPoint(CPoint(7, 9)), CPoint(8, 8));
    doc->m_dGridX = doc->m_dGridY = 10.0;
    view->SetZoom(1, 4, FALSE);
    EXPECT_EQ(view->SnapPoint(CPoint(73, 64)), CPoint(73, 64));

    // A new text object starts on the snapped point.
    view->SetZoom(1, 1, FALSE);
    SetCurrentTool(toolText);
    Drag(QPoint(73, 64), QPoint(150, 120));
    ASSERT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(doc->GetObjects().first()->GetNormalizedRect().TopLeft(), CPoint(70, 60));
}
