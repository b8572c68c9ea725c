// Selection operations and what the update hints repaint.
#include "view/layboardview.h"
#include "objects/recogobj.h"
#include "platform/overlay.h"
#include "viewfixture.h"

namespace {

// CRect's right and bottom lie just outside the rectangle, so the QRect is built from width and
// height: CRect(100, 100, 200, 150) gives 100 by 50 pixels, the last one at (199, 149). Region
// comparisons below are exact and would fail on one extra pixel row or column.
QRect Q(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

TEST_F(LoneViewTest, SelectKeepsOrderAndTheTailIsTheLastNewOne)
{
    GiveImage(doc.get(), 800, 600);
    Show(400, 300);
    CDrawRect* a = AddText(doc.get(), CRect(10, 10, 50, 50));
    CDrawRect* b = AddText(doc.get(), CRect(60, 10, 90, 50));
    CDrawRect* c = AddText(doc.get(), CRect(100, 10, 150, 50));
    view->Select(a, FALSE);
    view->Select(b, TRUE);
    view->Select(a, TRUE);  // already selected: stays where it is
    EXPECT_EQ(view->m_selection, (QList<CDrawObj*>{a, b}));
    view->Select(c, TRUE);
    EXPECT_EQ(view->m_selection.last(), c);
    // b is in the list but c is its tail, so only the second argument makes these two answers
    // differ.
    EXPECT_TRUE(view->IsSelected(b, FALSE));
    EXPECT_FALSE(view->IsSelected(b, TRUE));
    view->Select(b, FALSE);
    EXPECT_EQ(view->m_selection, (QList<CDrawObj*>{b}));
    // With FALSE the old selection goes first, and a null object adds nothing in its place.
    view->Select(nullptr, FALSE);
    EXPECT_TRUE(view->m_selection.isEmpty());
}

TEST_F(LoneViewTest, SelectWithinRectTakesObjectsInListOrder)
{
    GiveImage(doc.get(), 800, 600);
    Show(400, 300);
    view->SetZoom(1, 2, FALSE);
    view->UpdateScrollSizes();
    // a is added first but lies to the right of b, so the expected {a, b} can't come from sorting
    // by position.
    CDrawRect* a = AddText(doc.get(), CRect(300, 20, 340, 60));
    CDrawRect* b = AddText(doc.get(), CRect(20, 20, 60, 60));
    AddText(doc.get(), CRect(500, 500, 540, 540));
    CDrawRect* d = AddText(doc.get(), CRect(700, 20, 740, 60));
    // Selected beforehand so that the FALSE call below has something to drop: d starts at x 700,
    // beyond the 400 that the rectangle reaches.
    view->Select(d, FALSE);
    // Client (0,0)-(200,50) is document (0,0)-(400,100).
    view->SelectWithinRect(CRect(0, 0, 200, 50), FALSE);
    EXPECT_EQ(view->m_selection, (QList<CDrawObj*>{a, b}));
    // At zoom 1/2 this is document (680,0)-(760,100), which encloses d; TRUE appends it behind a
    // and b.
    view->SelectWithinRect(CRect(340, 0, 380, 50), TRUE);
    EXPECT_EQ(view->m_selection, (QList<CDrawObj*>{a, b, d}));
}

TEST_F(LoneViewTest, HintsRepaintWhatTheyName)
{
    GiveImage(doc.get(), 800, 600);
    Show(400, 300);
    CDrawRect* a = AddText(doc.get(), CRect(100, 100, 200, 150));
    CDrawRect* b = AddText(doc.get(), CRect(250, 50, 300, 80));
    PaintSpy spy(view->viewport());
    // Discards the paints left over from the setup, so that the next Flush returns only what the
    // hint caused.
    spy.Flush();

    view->NotifyUpdate(nullptr, hintRedrawItem, a, FALSE);
    EXPECT_EQ(spy.Flush(), QRegion(Q(CRect(100, 100, 200, 150))));

    // Selected while active: with room for the handles.
    view->m_bActive = TRUE;
    view->Select(a, FALSE);
    spy.Flush();
    view->NotifyUpdate(nullptr, hintRedrawItem, a, FALSE);
    // Three pixels more on each side: 100 - 3 = 97, 200 + 3 = 203, 150 + 3 = 153.
    EXPECT_EQ(spy.Flush(), QRegion(Q(CRect(97, 97, 203, 153))));
    // a stays selected, so the margin must vanish because of the active flag alone.
    view->m_bActive = FALSE;
    view->NotifyUpdate(nullptr, hintRedrawItem, a, FALSE);
    EXPECT_EQ(spy.Flush(), QRegion(Q(CRect(100, 100, 200, 150))));

    // Hint 2 without a list: the selection.
    view->Select(b, TRUE);
    spy.Flush();
    view->NotifyUpdate(nullptr, hintRedrawList, nullptr, FALSE);
    // Two separate rectangles, not their bounding box (100,50)-(300,150), which would fail the
    // comparison.
    EXPECT_EQ(spy.Flush(), QRegion(Q(CRect(100, 100, 200, 150))) + Q(CRect(250, 50, 300, 80)));

    // Hint 3 with the selection itself changes nothing.
    view->NotifyUpdate(nullptr, hintDropFromSelection, &view->m_selection, FALSE);
    EXPECT_EQ(view->m_selection.size(), 2);
    EXPECT_TRUE(spy.Flush().isEmpty());
    // With another list: repainted and dropped.
    CDrawObjPtrList drop;
    drop.append(b);
    view->NotifyUpdate(nullptr, hintDropFromSelection, &drop, FALSE);
    EXPECT_EQ(view->m_selection, (QList<CDrawObj*>{a}));
    EXPECT_EQ(spy.Flush(), QRegion(Q(CRect(250, 50, 300, 80))));

    // Hint 0: everything; unknown hints: nothing.
    view->NotifyUpdate(nullptr, 7, a, FALSE);
    EXPECT_TRUE(spy.Flush().isEmpty());
    view->NotifyUpdate(nullptr, hintRedrawAll, nullptr, FALSE);
    EXPECT_EQ(spy.Flush(), QRegion(0, 0, 400, 300));
}

TEST_F(LoneViewTest, AnObjectBeingDraggedDrawsItsOutlineInsteadOfRepainting)
{
    GiveImage(doc.get(), 800, 600);
    Show(400, 300);
    CDrawRect* a = AddText(doc.get(), CRect(100, 100, 200, 150));
    PaintSpy spy(view->viewport());
    spy.Flush();
    // The flag alone switches InvalidateObject to the overlay. Calls must pair up, as the count
    // goes 1, then 0.
    a->SetDragging(TRUE);
    view->InvalidateObject(a);
    EXPECT_EQ(view->GetOverlay()->Count(), 1);
    view->InvalidateObject(a);  // the second outline takes the first away
    EXPECT_EQ(view->GetOverlay()->Count(), 0);
    a->SetDragging(FALSE);
}
