// The drawing-object base: handles, hit tests, moves and resizes, and the
// undo of rectangles and texts.
#include <gtest/gtest.h>
#include <cmath>
#include "objects/drawrect.h"
#include "objfakes.h"

namespace {
// The document points at the view, so the view is declared first: members are destroyed in reverse
// order, and the document goes before what it points at. Objects made in a test body are gone
// before either of them.
class DrawObjTest : public ::testing::Test {
protected:
    DrawObjTest() { doc.view = &view; }
    ProfileScope profile;
    FakeView view;
    FakeDoc doc;
};
} // namespace

TEST_F(DrawObjTest, NewObjectTakesTheEnvironDefaults)
{
    // The constructor reads these values, so they have to be written before the object is made.
    // Keys not written here, such as Ver, show the built-in defaults in the checks below.
    WriteProfileInt("Environ", "Hor", 2);
    WriteProfileInt("Environ", "FontSize", 36);
    WriteProfileInt("Environ", "Bold", 1);
    WriteProfileInt("Environ", "Line", 0);
    CDrawObj obj(CRect(0, 0, 10, 10), &doc);
    EXPECT_EQ(obj.m_nHor, 2);
    EXPECT_EQ(obj.m_nVer, 1);
    EXPECT_EQ(obj.m_nLine, 0);
    EXPECT_TRUE(obj.m_bAutoSize);
    EXPECT_EQ(obj.m_logfont.lfHeight, 36);
    EXPECT_EQ(obj.m_logfont.lfWeight, 700);
    EXPECT_EQ(obj.m_logfont.lfCharSet, 128);
    EXPECT_EQ(obj.m_logfont.lfPitchAndFamily, 50);
    EXPECT_EQ(GetFaceName(obj.m_logfont), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(obj.m_nDecimals, 4);
    EXPECT_EQ(obj.m_logpen.lopnStyle, PS_DOT);
    EXPECT_EQ(obj.m_logbrush.lbColor, RGB(228, 128, 255));
}

// A hand-edited profile: values outside their ranges give the defaults, flags
// are TRUE or FALSE and the colour keeps its 24 bits.
TEST_F(DrawObjTest, EnvironValuesOutOfRangeGiveTheDefaults)
{
    // Values lie beyond either end of their ranges, such as Ver -1 and Hor 7, and both give the
    // default 1 rather than the nearest limit. Same and AutoSize must come out as exactly 1, not
    // as the 5 and 9 that were written. Color -1 has all 32 bits set and loses the top eight.
    const struct {
        const char* key;
        int value;
    } edited[] = {{"Horiz", 3}, {"Hor", 7},       {"Ver", -1},       {"Line", 10000}, {"CharDis", 1000},
                  {"LineDis", -4}, {"FontSize", 0}, {"Same", 5},   {"AutoSize", 9},  {"Color", -1}};
    for (const auto& e : edited)
        WriteProfileInt("Environ", e.key, e.value);
    CDrawObj obj(CRect(0, 0, 10, 10), &doc);
    EXPECT_EQ(obj.m_bHoriz, 0);
    EXPECT_EQ(obj.m_nHor, 1);
    EXPECT_EQ(obj.m_nVer, 1);
    EXPECT_EQ(obj.m_nLine, 1);
    EXPECT_EQ(obj.m_nCharDis, 0);
    EXPECT_EQ(obj.m_nLineDis, 0);
    EXPECT_EQ(obj.m_logfont.lfHeight, 20);
    EXPECT_EQ(obj.m_bSame, TRUE);
    EXPECT_EQ(obj.m_bAutoSize, TRUE);
    EXPECT_EQ(obj.m_color, COLORREF(0x00FFFFFF));
    // FontSize 0 above tested the lower end; this is the upper one. A second object is needed
    // because the first keeps the height it read when it was made.
    WriteProfileInt("Environ", "FontSize", 1000);
    EXPECT_EQ(CDrawObj(CRect(0, 0, 10, 10), &doc).m_logfont.lfHeight, 20);
}

TEST_F(DrawObjTest, FontBarFaceWithTheVerticalForm)
{
    // Echoes the name it is asked for and returns a character set and pitch that differ from the
    // defaults 128 and 50, so the checks can tell that the lookup was used.
    struct Services : CObjectServices {
        BOOL LookupFontFace(const QString& name, BYTE, CFontFace* pFace) override
        {
            pFace->strFaceName = name;
            pFace->nCharSet = 1;
            pFace->nPitchAndFamily = 17;
            return TRUE;
        }
    } services;
    SetObjectServices(&services);
    WriteProfileInt("Environ", "Horiz", 1);
    WriteProfileString("Environ", "FontName", QStringLiteral("ＭＳ 明朝"));
    CDrawObj obj(CRect(0, 0, 10, 10), &doc);
    // The services live on this test's stack, so the global pointer must be cleared before they
    // go. The checks below need only what the constructor left in m_logfont.
    SetObjectServices(nullptr);
    EXPECT_EQ(GetFaceName(obj.m_logfont), QStringLiteral("@ＭＳ 明朝"));
    EXPECT_EQ(obj.m_logfont.lfCharSet, 1);
    EXPECT_EQ(obj.m_logfont.lfPitchAndFamily, 17);
}

TEST_F(DrawObjTest, ThinRectanglesAreHitTwoPixelsAround)
{
    CDrawObj line(CRect(10, 10, 11, 50), &doc);
    // Only the thin direction is widened. The width of 1 grows by two on each side, from 10-11 to
    // 8-13 with the right edge excluded, so x 8 and 12 hit while 7 and 13 miss. The height of 40
    // stays as it is, so y 49 hits and 50 misses.
    struct Case {
        CPoint p;
        int hit;
    } cases[] = {{{8, 20}, 1}, {{7, 20}, 0}, {{12, 20}, 1}, {{13, 20}, 0}, {{10, 49}, 1}, {{10, 50}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(line.HitTest(c.p, &view, FALSE), c.hit) << c.p.x << "," << c.p.y;
    CDrawObj flat(CRect(100, 30, 10, 30), &doc);  // un-normalised and zero high
    EXPECT_EQ(flat.HitTest(CPoint(50, 28), &view, FALSE), 1);
    EXPECT_EQ(flat.HitTest(CPoint(50, 32), &view, FALSE), 0);
    // The flat rectangle counts as y 28 to 32. This area is given with left and right, and top and
    // bottom, swapped, and still has to meet it at 31; the next one starts at 33 and misses.
    EXPECT_TRUE(flat.Intersects(CRect(60, 40, 40, 31)));
    EXPECT_FALSE(flat.Intersects(CRect(40, 33, 60, 40)));
}

TEST_F(DrawObjTest, SelectedObjectReportsTheFirstHandleInOrder)
{
    view.num = 2;  // client pixels are twice the document's
    CDrawObj obj(CRect(100, 100, 10, 10), &doc);  // drawn up-left
    // GetHandle answers in client pixels, while HitTest takes a document point. Handle 1 is the
    // stored left and top, (100, 100) doubled, and handle 6 is the middle of the stored bottom
    // edge: x (100 + 10) / 2 = 55, doubled to 110.
    EXPECT_EQ(obj.GetHandle(1), CPoint(200, 200));  // handles follow the stored corners
    EXPECT_EQ(obj.GetHandle(6), CPoint(110, 20));
    EXPECT_EQ(obj.HitTest(CPoint(100, 100), &view, TRUE), 1);
    EXPECT_EQ(obj.HitTest(CPoint(10, 55), &view, TRUE), 4);
    EXPECT_EQ(obj.HitTest(CPoint(50, 50), &view, TRUE), 0);  // in the body, away from every handle
    // Handle 3 is the stored right and top, (10, 100), which is (20, 200) in client pixels. The
    // square reaches three client pixels to each side whatever the zoom doubles.
    EXPECT_EQ(obj.GetHandleRect(3, &view), CRect(17, 197, 23, 203));
}

TEST_F(DrawObjTest, CursorsOfMirroredRectangles)
{
    CDrawObj normal(CRect(0, 0, 100, 50), &doc);
    CDrawObj mirrored(CRect(100, 0, 0, 50), &doc);
    // Swapping both pairs of corners is a half turn, which leaves each diagonal on its own line,
    // so the order counts as normal. Only a single swap exchanges the two diagonal cursors.
    CDrawObj both(CRect(100, 50, 0, 0), &doc);
    EXPECT_TRUE(normal.IsCornerOrderNormal());
    EXPECT_FALSE(mirrored.IsCornerOrderNormal());
    EXPECT_TRUE(both.IsCornerOrderNormal());
    EXPECT_EQ(normal.GetHandleCursor(1)->shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(mirrored.GetHandleCursor(1)->shape(), Qt::SizeBDiagCursor);  // as handle 7
    EXPECT_EQ(mirrored.GetHandleCursor(4)->shape(), Qt::SizeHorCursor);
    EXPECT_EQ(mirrored.GetHandleCursor(2)->shape(), Qt::SizeVerCursor);
}

TEST_F(DrawObjTest, MovesKeepTheStoredOrientation)
{
    CDrawObj obj(CRect(100, 80, 20, 10), &doc);
    // Handle 5 sets the stored right and bottom, here the visually upper left corner, and leaves
    // 100 and 80 in place.
    obj.MoveHandleTo(5, CPoint(5, 2), &view);
    EXPECT_EQ(obj.m_position, CRect(100, 80, 5, 2));
    // The arguments are the normalised left, top, width and height. They give 50, 60, 80, 80,
    // which is then stored with both pairs swapped, as before.
    obj.SetBounds(50, 60, 30, 20, FALSE);
    EXPECT_EQ(obj.m_position, CRect(80, 80, 50, 60));  // left still greater than right
    EXPECT_EQ(obj.GetWidth(), 30);
    EXPECT_EQ(obj.GetHeight(), 20);
    EXPECT_TRUE(doc.modified);
}

TEST_F(DrawObjTest, MoveToTheSameRectangleChangesNothing)
{
    CDrawObj obj(CRect(10, 10, 50, 50), &doc);
    view.client = CRect(0, 0, 100, 100);
    // The point lies far outside the client area and would cause a scroll, so the zero counts show
    // that an unchanged rectangle returns before any scrolling, repainting or marking of the
    // document.
    obj.MoveTo(CRect(10, 10, 50, 50), &view, CPoint(500, 500), TRUE);
    EXPECT_EQ(doc.modifiedCalls, 0);
    EXPECT_EQ(view.scrolls, 0);
    EXPECT_EQ(view.invalidations, 0);

    // A real move repaints the old and the new place and keeps the point in sight.
    obj.MoveTo(CRect(20, 20, 60, 60), &view, CPoint(150, 120), TRUE);
    EXPECT_EQ(view.invalidations, 2);
    // The view scrolls just as far as the point lies beyond the 100 x 100 client area: 150 - 100
    // and 120 - 100.
    EXPECT_EQ(view.scroll, CPoint(50, 20));
    EXPECT_TRUE(doc.modified);

    // The first move of a drag leaves the old place alone: no outline is on the screen yet.
    obj.m_bRefreshOld = FALSE;
    // Only the new place is repainted, taking the count from 2 to 3. The move sets the flag again,
    // so later moves of the same drag also erase the old place.
    obj.MoveTo(CRect(30, 30, 70, 70), &view, CPoint(30, 30), FALSE);
    EXPECT_EQ(view.invalidations, 3);
    EXPECT_TRUE(obj.m_bRefreshOld);
}

TEST_F(DrawObjTest, FixedObjectIgnoresMovesAndResizes)
{
    CDrawObj obj(CRect(10, 10, 50, 50), &doc);
    // The flag has to stop all three ways of changing the rectangle, and none of them may mark the
    // document as modified.
    obj.m_bFix = TRUE;
    obj.MoveTo(CRect(0, 0, 5, 5), &view, CPoint(), TRUE);
    obj.MoveHandleTo(5, CPoint(99, 99), &view);
    obj.SetBounds(1, 2, 3, 4, TRUE);
    EXPECT_EQ(obj.m_position, CRect(10, 10, 50, 50));
    EXPECT_EQ(doc.modifiedCalls, 0);
}

TEST_F(DrawObjTest, DiagonalAngle)
{
    // Angles count upward while y grows downward, so a diagonal going down and to the right is
    // negative. The stored corners decide the sign: a vertical line gives -90 or +90 degrees
    // depending on which end is stored first. Zero width must work too.
    struct Case {
        CRect r;
        double angle;
    } cases[] = {
        {{0, 0, 10, 10}, -M_PI / 4}, {{5, 0, 5, 10}, -M_PI / 2}, {{5, 10, 5, 0}, M_PI / 2}, {{0, 0, 10, 0}, 0}};
    for (const Case& c : cases) {
        CDrawObj obj(c.r, nullptr);
        EXPECT_NEAR(obj.GetDiagonalAngle(), c.angle, 1e-12);
    }
}

TEST_F(DrawObjTest, ColumnNames)
{
    // Letters count from A = 1 with no zero digit: 27 is 1 * 26 + 1, AA, and 256 is 9 * 26 + 22,
    // IV. Column 0 has no name.
    EXPECT_EQ(GetColumnName(1), "A");
    EXPECT_EQ(GetColumnName(26), "Z");
    EXPECT_EQ(GetColumnName(27), "AA");
    EXPECT_EQ(GetColumnName(256), "IV");
    EXPECT_EQ(GetColumnName(259), "IY");  // the table holds more columns than 256
    EXPECT_EQ(GetColumnName(0), "");
}

// --- undo ---

TEST_F(DrawObjTest, UndoAndRedoRestoreMovesAndResizesExactly)
{
    CDrawObj obj(CRect(100, 80, 20, 10), &doc);
    // An action is recorded before its change, because it has to hold the rectangle to go back to.
    obj.RecordAction(undoMove, 0);
    obj.MoveTo(CRect(110, 95, 30, 25), &view, CPoint(), FALSE);
    obj.RecordAction(undoResize, 0);
    obj.MoveHandleTo(1, CPoint(140, 99), &view);
    EXPECT_EQ(obj.m_position, CRect(140, 99, 30, 25));
    EXPECT_EQ(obj.GetUndoHead()->GetUndoText(), GetUndoText(undoResize));

    obj.UndoStep();
    EXPECT_EQ(obj.m_position, CRect(110, 95, 30, 25));
    obj.UndoStep();
    EXPECT_EQ(obj.m_position, CRect(100, 80, 20, 10));
    EXPECT_EQ(obj.GetRedoCount(), 2);
    EXPECT_EQ(view.wholeRepaints, 2);
    // With the undo list empty this must leave both the rectangle and the redo list alone; the two
    // redo steps below depend on that.
    obj.UndoStep();  // nothing left
    EXPECT_EQ(obj.m_position, CRect(100, 80, 20, 10));

    obj.RedoStep();
    EXPECT_EQ(obj.m_position, CRect(110, 95, 30, 25));
    obj.RedoStep();
    EXPECT_EQ(obj.m_position, CRect(140, 99, 30, 25));
    EXPECT_EQ(obj.GetUndoCount(), 2);
}

TEST_F(DrawObjTest, PendingDragCommitsTheRectangleItBeganWith)
{
    CDrawObj obj(CRect(0, 0, 40, 40), &doc);
    obj.BeginAction(undoTextEdit, 0);
    EXPECT_EQ(obj.GetPending(), nullptr);  // texts are recorded at once, never pending
    obj.BeginAction(undoMove, 0);
    ASSERT_NE(obj.GetPending(), nullptr);
    // The move comes between BeginAction and CommitPending. Had the commit taken the rectangle of
    // that moment, the undo would stop at (5, 5, 45, 45).
    obj.MoveTo(CRect(5, 5, 45, 45), &view, CPoint(), FALSE);
    obj.CommitPending();
    obj.UndoStep();
    EXPECT_EQ(obj.m_position, CRect(0, 0, 40, 40));
}

TEST_F(DrawObjTest, TextUndoWritesBackAndRecalculates)
{
    FakeTable table;
    doc.table = &table;
    CDrawRect obj(CRect(0, 0, 200, 40), &doc);
    // Columns count from 1 and the table's cells from 0, so column 2 is cells[1].
    obj.m_nColumn = 2;
    obj.SetText(WString(u"old"), TRUE);
    obj.RecordAction(undoTextEdit, 0);
    obj.SetText(WString(u"new"), TRUE);
    EXPECT_EQ(table.cells[1], WString(u"new"));

    obj.UndoStep();
    EXPECT_EQ(obj.m_text, WString(u"old"));
    EXPECT_EQ(table.cells[1], WString(u"old"));  // the current record follows
    EXPECT_EQ(doc.recalcs, 1);
    obj.RedoStep();
    EXPECT_EQ(obj.m_text, WString(u"new"));
    EXPECT_EQ(table.cells[1], WString(u"new"));
    // Undo and redo each recalculate once, so the count goes from 1 to 2.
    EXPECT_EQ(doc.recalcs, 2);
    obj.UndoStep();
    EXPECT_EQ(obj.m_text, WString(u"old"));
}

// Shift on a handle of any object but a shape keeps the captured ratio.
TEST_F(DrawObjTest, KeepAspectResize)
{
    // The captured ratio is 200 / 100 = 2. For a corner, the distances are taken from the opposite
    // corner, which stays put: handle 3 at (250, 80) is 250 across and 20 up from (0, 100), so the
    // width wins and the height becomes 125. A side handle fixes its own direction and spreads the
    // other evenly about the middle: handle 2 at y -100 makes the height 200 and the width 400,
    // from -100 to 300.
    struct Case {
        int handle;
        CPoint point;
        CRect result;
    } cases[] = {
        {5, {300, 120}, {0, 0, 300, 150}},   // |dx| wins: the height follows
        {5, {100, 200}, {0, 0, 400, 200}},   // |dy| wins: the width follows
        {1, {-100, -10}, {-100, -50, 200, 100}},
        {3, {250, 80}, {0, -25, 250, 100}},  // anchored at the bottom left
        {2, {100, -100}, {-100, -100, 300, 100}},
        {6, {100, 150}, {-50, 0, 250, 150}},
        {4, {400, 50}, {0, -50, 400, 150}},
        {8, {100, 50}, {100, 25, 200, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        CDrawObj obj(CRect(0, 0, 200, 100), &doc);
        obj.CaptureAspect(c.handle);
        EXPECT_EQ(obj.m_dAspect, 2.0);
        obj.MoveHandleKeepAspect(c.handle, c.point, &view);
        EXPECT_EQ(obj.m_position, c.result);
    }
    // A rectangle drawn up-left keeps its orientation.
    CDrawObj up(CRect(200, 100, 0, 0), &doc);
    // Handle 6 is the stored bottom, here the upper edge. Moving it to -100 makes the height 200
    // and the width 400 around x 100, with left still the greater value.
    up.CaptureAspect(6);
    up.MoveHandleKeepAspect(6, CPoint(100, -100), &view);
    EXPECT_EQ(up.m_position, CRect(300, 100, -100, -100));
    // Without height there is no ratio to capture: the last one stays.
    CDrawObj flat(CRect(0, 0, 100, 0), &doc);
    // A known value is set first, so that the check shows the capture left it alone instead of
    // dividing by the zero height.
    flat.m_dAspect = 1.5;
    flat.CaptureAspect(5);
    EXPECT_EQ(flat.m_dAspect, 1.5);
}
