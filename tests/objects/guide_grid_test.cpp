// Guide lines, the table-range object and the bulk-text grid.
#include <gtest/gtest.h>
#include <QImage>
#include "objects/guideline.h"
#include "objects/recogobj.h"
#include "objects/drawtemptexts.h"
#include "objfakes.h"
#include "platform/dc.h"
#include "resources/cursors.h"

namespace {
// The constructor body runs once the members exist, so the document can be given its view there.
// Tests reach the same view both as an argument and through doc.view, which is why counters on it
// also catch repaints asked for by way of the document.
class GuideGrid : public ::testing::Test {
protected:
    GuideGrid() { doc.view = &view; }
    ProfileScope profile;
    FakeView view;
    FakeDoc doc;
};

// Matches the colour exactly, alpha included, and adds one per equal pixel. Comparing the count
// for white with width times height therefore proves that a drawing call left the image untouched.
int countColour(const QImage& img, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}
} // namespace

TEST_F(GuideGrid, GuideBandAndHits)
{
    // The position is cut down, not rounded: 10.7 counts as 10, and the band reaches two units
    // either way, from 8 to 12. Rounding to 11 would give 9 to 13.
    CGuideLine h(FALSE, 10.7, &doc);
    EXPECT_EQ(h.GetRect(), CRect(0, 8, 1000, 12));
    // The bottom of the band is exclusive, so 8 to 11 hit and 12 already misses. A hit answers 1
    // for a horizontal guide and 2 for a vertical one.
    for (int y : {8, 9, 10, 11})
        EXPECT_EQ(h.HitTest(CPoint(500, y), &view), 1) << y;
    EXPECT_EQ(h.HitTest(CPoint(500, 12), &view), 0);
    EXPECT_EQ(h.HitTest(CPoint(500, 7), &view), 0);
    CGuideLine v(TRUE, 50, &doc);
    EXPECT_EQ(v.HitTest(CPoint(49, 3), &view), 2);
    // The rectangle has left and right swapped and must be put in order before it is compared. The
    // guide's band is 48 to 52, so 51 to 60 shares one column with it, while 52 to 60 only touches
    // the exclusive edge.
    EXPECT_TRUE(v.Intersects(CRect(60, 10, 51, 20)));
    EXPECT_FALSE(v.Intersects(CRect(60, 10, 52, 20)));
    // The point tested next is the one that hit a moment ago; only the image has gone.
    doc.hasImage = false;
    EXPECT_EQ(v.HitTest(CPoint(49, 3), &view), 0);  // no image, no band
}

TEST_F(GuideGrid, GuideMovesStayOnTheImage)
{
    struct Case {
        double from;
        int by;
        double to;
    } cases[] = {{999.5, 1, 999.5}, {0.5, -1, 0.5}, {1, -1, 0}, {10, 5, 15}, {998, 1, 999}};
    // A step that would leave the image is refused whole, not clamped: 999.5 + 1 stays 999.5
    // instead of stopping at a border, and 0.5 - 1 stays 0.5. Landing exactly on 0 is still
    // allowed, as 1 - 1 shows.
    for (const Case& c : cases) {
        CGuideLine g(TRUE, c.from, &doc);
        g.MoveBy(&view, c.by, 77);  // a vertical guide ignores dy
        EXPECT_DOUBLE_EQ(g.GetPosition(), c.to) << c.from << " by " << c.by;
    }
    // The moves above may have marked the document and asked for repaints, so both records are
    // reset before the locked guide is tried. Otherwise the checks below would see traces of the
    // loop.
    doc.guideLocked = TRUE;
    doc.modified = FALSE;
    view.guideInvalidations = 0;
    CGuideLine locked(FALSE, 100, &doc);
    locked.MoveBy(&view, 0, 5);
    EXPECT_DOUBLE_EQ(locked.GetPosition(), 100);
    EXPECT_FALSE(doc.modified);
    // The lock holds guides already placed. One still coming out of a ruler has to follow the
    // mouse, so this flag overrides the lock and the same call now moves from 100 to 105.
    locked.m_bFromRuler = TRUE;  // being dragged out of a ruler
    locked.MoveBy(&view, 0, 5);
    EXPECT_DOUBLE_EQ(locked.GetPosition(), 105);
    EXPECT_TRUE(doc.modified);
    // The count runs since the reset and so covers both calls. A move concerns two places, the one
    // left and the one reached.
    EXPECT_EQ(view.guideInvalidations, 2);
}

TEST_F(GuideGrid, GuideDrawnInDevicePixelsAtTheZoom)
{
    // The view's zoom is what places the line: 10.25 * 2 = 20.5, which becomes device column 21.
    view.num = 2;
    CGuideLine g(TRUE, 10.25, &doc);
    QImage img(100, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the DC before the pixels are read. Its mapping enlarges by two as
        // well, yet the line must stay one device pixel wide, so columns 20 and 22 are checked for
        // white.
        CImageDC dc(&img);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1, 1);
        dc.SetViewportExt(2, 2);
        g.Draw(&dc, FALSE);
    }
    EXPECT_EQ(img.pixelColor(21, 10), QColor(0, 0, 200));  // 20.5 rounded away from zero
    EXPECT_EQ(img.pixelColor(20, 10), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(22, 10), QColor(255, 255, 255));
    view.guideSelection.push_back(&g);
    img.fill(Qt::white);
    {
        // No mapping is set on this DC and the line still lands in column 21, so the position
        // doesn't depend on the mapping the caller left behind.
        CImageDC dc(&img);
        g.Draw(&dc, FALSE);
        g.Draw(&dc, TRUE);  // printing draws nothing
    }
    EXPECT_EQ(img.pixelColor(21, 10), QColor(200, 0, 200));
    // The earlier line is wiped first. Only on a blank image does a full count of white show that
    // the printing call by itself paints nothing.
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        g.Draw(&dc, TRUE);
    }
    EXPECT_EQ(countColour(img, QColor(255, 255, 255)), 100 * 60);
}

TEST_F(GuideGrid, TableRangeIsDrawnOnTheScreenOnly)
{
    CRecogObj range(CRect(10, 10, 60, 50), &doc);
    EXPECT_EQ(range.m_nKind, kindText);  // the tool sets the kind after construction
    // Drawing goes by the kind, so it has to be set before the first Draw. With the kind left at
    // text, the checks below would be testing another object's drawing.
    range.m_nKind = kindTableRange;
    QImage img(80, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        range.Draw(&dc, TRUE);
    }
    EXPECT_EQ(countColour(img, QColor(255, 255, 255)), 80 * 80);
    {
        CImageDC dc(&img);
        range.Draw(&dc, FALSE);
    }
    EXPECT_EQ(img.pixelColor(10, 30), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(35, 30), QColor(255, 255, 255));  // hollow inside
    range.OnEditProperties();  // nothing to edit
}

namespace {
struct GridServices : CObjectServices {
    // Answers for the user. The two outputs are written only on confirmation, so after a cancel
    // the caller still has whatever it passed in.
    BOOL RunBulkTextDialog(int* pRows, int* pCols) override
    {
        asked = true;
        if (!ok)
            return FALSE;
        *pRows = rows;
        *pCols = cols;
        return TRUE;
    }
    void SetSelectTool() override { selectTool = true; }
    // Tells the grid which handle is being dragged; DrawDragOutline depends on it to choose
    // between a single line and something else.
    int GetDragHandle() const override { return dragHandle; }
    bool ok = true, asked = false, selectTool = false;
    int rows = 7, cols = 3, dragHandle = 0;
};
} // namespace

TEST_F(GuideGrid, GridLinesAreSpacedEvenlyAfterTheDialog)
{
    GridServices services;
    // The registered pointer refers to a local object, so it has to be taken back before the test
    // returns.
    SetObjectServices(&services);
    // The grid must live on the heap, because OnEditProperties deletes the object when the dialog
    // is cancelled.
    auto* grid = new CDrawTempTexts(CRect(100, 100, 0, 0), &doc);  // drawn up-left
    doc.AddObject(grid);
    grid->OnEditProperties();
    SetObjectServices(nullptr);
    EXPECT_TRUE(services.selectTool);
    EXPECT_EQ(doc.created, std::vector<CDrawObj*>{grid});
    EXPECT_EQ(grid->m_nRows, 7);
    // Lines are offsets from the left or top edge of the ordered rectangle, with fractions
    // dropped: 100 / 3 gives 33 and 66, and 3 * 100 / 7 = 42.86 gives 42. Multiplying before
    // dividing keeps the error from adding up; steps of 14 would end at 84, not 85.
    EXPECT_EQ(grid->m_colLines, (std::vector<DWORD>{33, 66}));
    EXPECT_EQ(grid->m_rowLines, (std::vector<DWORD>{14, 28, 42, 57, 71, 85}));
    // Eight handles belong to the rectangle, then one to each inner line: 8 + 6 + 2.
    EXPECT_EQ(grid->GetHandleCount(), 16);
    EXPECT_FALSE(grid->m_bTrans);
    delete grid;
}

TEST_F(GuideGrid, OneByOneHasNoInnerLinesAndCancelRemovesTheGrid)
{
    GridServices services;
    services.rows = services.cols = 1;
    SetObjectServices(&services);
    auto* grid = new CDrawTempTexts(CRect(0, 0, 100, 100), &doc);
    doc.AddObject(grid);
    grid->OnEditProperties();
    EXPECT_EQ(grid->GetHandleCount(), 8);
    EXPECT_TRUE(grid->m_rowLines.empty());

    // The services are still registered, so changing the flag is enough to make the next dialog a
    // cancelled one.
    services.ok = false;
    auto* cancelled = new CDrawTempTexts(CRect(0, 0, 100, 100), &doc);
    doc.AddObject(cancelled);
    // Selected on purpose: the view must drop its pointer as well, or it would go on holding a
    // deleted object.
    view.selection.push_back(cancelled);
    cancelled->OnEditProperties();  // deletes itself
    SetObjectServices(nullptr);
    EXPECT_EQ(doc.objects, std::vector<CDrawObj*>{grid});
    EXPECT_TRUE(view.selection.empty());
    // Only the confirmed grid is left to free; the cancelled one has already deleted itself.
    delete grid;
}

TEST_F(GuideGrid, DraggedLinesBecomeInvalidAtTheEdges)
{
    CDrawTempTexts grid(CRect(10, 20, 110, 120), &doc);
    grid.m_nRows = 2;
    grid.m_nCols = 2;
    grid.m_rowLines = {50};
    grid.m_colLines = {50};
    EXPECT_EQ(grid.GetHandleRect(9, &view), CRect(10, 69, 110, 71));
    EXPECT_EQ(grid.GetHandleRect(10, &view), CRect(59, 20, 61, 120));
    EXPECT_EQ(grid.GetHandleCursor(9), LoadCursor(287));
    EXPECT_EQ(grid.GetHandleCursor(10), LoadCursor(288));

    // While this is FALSE there is no earlier outline to clear, so the first move asks for one
    // repaint. The next one asks for two, old place and new, which makes three.
    grid.m_bRefreshOld = FALSE;  // a drag begins
    grid.MoveHandleTo(9, CPoint(40, 20), &view);  // to the very top
    EXPECT_EQ(view.invalidations, 1);
    EXPECT_EQ(grid.m_nDragPos, 20);
    EXPECT_FALSE(grid.IsRowLineValid(0));
    EXPECT_TRUE(grid.GetHandleRect(9, &view).IsRectNull());
    grid.MoveHandleTo(10, CPoint(5, 40), &view);  // left of the left edge
    EXPECT_EQ(view.invalidations, 3);
    // The offset is 5 - 10 = -5, kept in an unsigned value as 4294967291. It is larger than the
    // grid's width, so the line counts as invalid.
    EXPECT_EQ(grid.m_colLines[0], DWORD(-5));
    EXPECT_FALSE(grid.IsColumnLineValid(0));
    // Both edges are excluded: with a width of 100 the offset 100 is invalid and 99 is valid. An
    // invalid line keeps its entry and its handle number, so the same drag can bring it back.
    grid.MoveHandleTo(10, CPoint(110, 40), &view);  // onto the right edge
    EXPECT_FALSE(grid.IsColumnLineValid(0));
    grid.MoveHandleTo(10, CPoint(109, 40), &view);
    EXPECT_TRUE(grid.IsColumnLineValid(0));

    // Invalid lines are not drawn; nothing is drawn for output.
    QImage img(130, 130, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        grid.Draw(&dc, TRUE);
    }
    EXPECT_EQ(countColour(img, QColor(255, 255, 255)), 130 * 130);
    {
        CImageDC dc(&img);
        grid.Draw(&dc, FALSE);
    }
    EXPECT_EQ(img.pixelColor(50, 50), QColor(50, 200, 200));
    EXPECT_EQ(img.pixelColor(109, 50), QColor(0, 0, 0));   // the column line at offset 99
    EXPECT_EQ(img.pixelColor(50, 20), QColor(0, 0, 0));    // the frame; the row line at 0 is not drawn
    EXPECT_EQ(img.pixelColor(50, 21), QColor(50, 200, 200));
}

TEST_F(GuideGrid, DragOutlineOfALineIsOneDottedXorLine)
{
    GridServices services;
    SetObjectServices(&services);
    CDrawTempTexts grid(CRect(10, 20, 110, 120), &doc);
    grid.m_rowLines = {50};
    grid.m_colLines = {50};
    // The drag position is a document coordinate, not an offset: 70 is the top, 20, plus the
    // line's 50.
    grid.m_nDragPos = 70;
    services.dragHandle = 9;  // the row line
    QImage img(130, 130, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        grid.DrawDragOutline(&dc);
    }
    int changed = 0;
    for (int x = 0; x < 130; ++x)
        changed += img.pixelColor(x, 70) != QColor(255, 255, 255);
    // The grid is 100 wide, so a solid line would change 100 pixels. The loose limits accept a
    // dotted line without fixing the exact pattern.
    EXPECT_GT(changed, 20);
    EXPECT_LT(changed, 100);  // dotted
    // Rows 20 and 119 are the first and last of the grid, 69 and 71 the neighbours of the line.
    // White there rules out a rectangle outline and a thicker line.
    for (int y : {20, 69, 71, 119})
        EXPECT_EQ(img.pixelColor(60, y), QColor(255, 255, 255)) << y;
    {
        CImageDC dc(&img);
        grid.DrawDragOutline(&dc);  // a second time erases it
    }
    for (int x = 0; x < 130; ++x)
        EXPECT_EQ(img.pixelColor(x, 70), QColor(255, 255, 255)) << x;
    grid.m_nDragPos = 130;  // below the grid: nothing
    {
        CImageDC dc(&img);
        grid.DrawDragOutline(&dc);
    }
    EXPECT_EQ(countColour(img, QColor(255, 255, 255)), 130 * 130);
    SetObjectServices(nullptr);
}

// A dragged line is undone with the rectangle it belongs to: each undo takes
// back one drag, lines and rectangle alike, and redo brings it again.
TEST_F(GuideGrid, UndoTakesBackTheDraggedLinesOneDragAtATime)
{
    CDrawTempTexts grid(CRect(0, 0, 300, 300), &doc);
    grid.m_nRows = grid.m_nCols = 2;
    grid.m_rowLines = {100};
    grid.m_colLines = {150};
    // Mimics one mouse drag. The action is opened before the move, while the old lines and
    // rectangle are still there to be kept, and committed after it, so each call makes one undo
    // step.
    const auto drag = [&](int handle, CPoint to) {
        grid.BeginAction(undoResize, 0);
        grid.m_bRefreshOld = FALSE;
        grid.MoveHandleTo(handle, to, &view);
        grid.CommitPending();
    };
    drag(5, CPoint(320, 320));   // the rectangle's corner first
    drag(9, CPoint(40, 140));    // the row line from 100 to 140
    drag(10, CPoint(190, 40));   // the column line from 150 to 190
    // The grid starts at 0, 0, so the mouse position equals the offset, and a row line takes only
    // y, a column line only x. The earlier corner drag has not rescaled either of them.
    EXPECT_EQ(grid.m_rowLines, std::vector<DWORD>{140});
    EXPECT_EQ(grid.m_colLines, std::vector<DWORD>{190});

    grid.UndoStep();
    EXPECT_EQ(grid.m_colLines, std::vector<DWORD>{150});
    EXPECT_EQ(grid.m_rowLines, std::vector<DWORD>{140});
    grid.UndoStep();
    EXPECT_EQ(grid.m_rowLines, std::vector<DWORD>{100});
    EXPECT_EQ(grid.m_position, CRect(0, 0, 320, 320));
    grid.UndoStep();
    EXPECT_EQ(grid.m_position, CRect(0, 0, 300, 300));
    EXPECT_EQ(grid.m_rowLines, std::vector<DWORD>{100});

    grid.RedoStep();
    grid.RedoStep();
    grid.RedoStep();
    EXPECT_EQ(grid.m_position, CRect(0, 0, 320, 320));
    EXPECT_EQ(grid.m_rowLines, std::vector<DWORD>{140});
    EXPECT_EQ(grid.m_colLines, std::vector<DWORD>{190});
}
