// Coordinates, zoom and the enable rules of the zoom commands.
#include <cmath>
#include "objects/imagelib.h"
#include "platform/cmdtarget.h"
#include "viewfixture.h"

namespace {

// Rounds half away from zero, as the view is expected to: a negative value is mirrored, floored
// and negated, so -2.5 gives -3, where floor(v + 0.5) alone would give -2.
long R(double v)
{
    return v < 0 ? -long(std::floor(-v + 0.5)) : long(std::floor(v + 0.5));
}

struct MapCase {
    int num, den;
    // Scroll offset in zoomed pixels, while doc is in unscaled image pixels.
    CPoint scroll;
    CPoint doc;
};

} // namespace

TEST_F(LoneViewTest, DocAndClientMapExactlyAtEveryZoomAndScroll)
{
    GiveImage(doc.get(), 2000, 3000);
    Show(400, 300);
    const MapCase cases[] = {
        {1, 2, {0, 0}, {5, -5}},     {1, 2, {0, 0}, {7, 9}},      {3, 2, {0, 0}, {1, 3}},
        {3, 2, {0, 0}, {-1, -3}},    {600, 3000, {0, 0}, {2, 12}}, {600, 3000, {0, 0}, {1999, 2999}},
        {1, 1, {37, 120}, {40, 130}}, {1, 2, {25, 40}, {101, 77}}, {3, 2, {11, 7}, {13, 29}},
    };
    for (const MapCase& c : cases) {
        view->SetZoom(c.num, c.den, FALSE);
        view->UpdateScrollSizes();
        view->ScrollToPosition(c.scroll);
        // Stops the test if the position was not taken as given, because the expected points below
        // are computed from c.scroll.
        ASSERT_EQ(view->GetScrollPosition(), c.scroll) << c.num << "/" << c.den;
        CPoint p = c.doc;
        view->DocToClient(p);
        // The scaled coordinate is rounded before the scroll offset comes off, and the order
        // shows: 77 at 1/2 scrolled by 40 is 39 - 40 = -1, while rounding 38.5 - 40 = -1.5 would
        // give -2.
        const CPoint expected(R(double(c.doc.x) * c.num / c.den) - c.scroll.x,
                              R(double(c.doc.y) * c.num / c.den) - c.scroll.y);
        EXPECT_EQ(p, expected) << c.num << "/" << c.den << " doc " << c.doc.x << "," << c.doc.y;
        // Back: the nearest image pixel of the client point.
        CPoint q = p;
        view->ClientToDoc(q);
        // The expected value starts from the client point, not from c.doc, since zooming out loses
        // pixels: 101 at 1/2 scrolled by 25 maps to 26, which comes back as (26 + 25) * 2 = 102.
        EXPECT_EQ(q, CPoint(R(double(p.x + c.scroll.x) * c.den / c.num), R(double(p.y + c.scroll.y) * c.den / c.num)));
    }
    // Rounding half away from zero, on both sides of the origin.
    view->SetZoom(1, 2, FALSE);
    view->UpdateScrollSizes();
    view->ScrollToPosition(CPoint(0, 0));
    CPoint five(5, -5);
    view->DocToClient(five);
    EXPECT_EQ(five, CPoint(3, -3));
    view->SetZoom(3, 2, FALSE);
    CPoint one(1, 1);
    view->ClientToDoc(one);
    EXPECT_EQ(one, CPoint(1, 1));
    // Rectangles map corner by corner.
    view->SetZoom(1, 2, FALSE);
    // Each edge is halved and rounded by itself: 2.5, 3.5, 10.5 and 16.5 become 3, 4, 11 and 17.
    CRect r(5, 7, 21, 33);
    view->DocToClient(r);
    EXPECT_EQ(r, CRect(3, 4, 11, 17));
}

TEST_F(LoneViewTest, WholePageTakesTheSideThatDecides)
{
    // The side is chosen by comparing cw * ih with ch * iw. In the second case 800 * 1000 is below
    // 600 * 3000, so the width decides and the zoom is client width over image width.
    struct Case {
        int iw, ih, cw, ch, num, den;
    } cases[] = {
        {2000, 3000, 800, 600, 600, 3000},  // 800 x 3000 is not below 600 x 2000: the height decides
        {3000, 1000, 800, 600, 800, 3000},  // the width decides
        {1600, 1200, 800, 600, 600, 1200},  // equal products: the height
    };
    for (const Case& c : cases) {
        GiveImage(doc.get(), c.iw, c.ih);
        Show(c.cw, c.ch);
        view->ZoomFitPage();
        // The fraction is kept unreduced: the last case expects 600/1200, not 1/2.
        EXPECT_EQ(view->m_nZoomNum, c.num);
        EXPECT_EQ(view->m_nZoomDen, c.den);
        EXPECT_TRUE(view->m_bFitPage);
        EXPECT_EQ(view->GetTotalSize(), CSize(R(double(c.iw) * c.num / c.den), R(double(c.ih) * c.num / c.den)));
    }
}

TEST_F(LoneViewTest, WholePageInATinyClientChangesNothing)
{
    GiveImage(doc.get(), 2000, 3000);
    // By the usual rule the width would decide here and give 3/2000. The expected 1/1 is the zoom
    // the view had before the call.
    Show(3, 200);
    view->ZoomFitPage();
    EXPECT_EQ(view->m_nZoomNum, 1);
    EXPECT_EQ(view->m_nZoomDen, 1);
    EXPECT_FALSE(view->m_bFitPage);
}

TEST_F(LoneViewTest, ResizingRefitsTheWholePage)
{
    GiveImage(doc.get(), 2000, 3000);
    Show(800, 600);
    view->ZoomFitPage();
    // ZoomFitPage is not called again, so the new zoom has to come from the resize itself. The
    // height still decides, which gives 300/3000.
    view->resize(800, 300);
    QApplication::processEvents();
    EXPECT_EQ(view->m_nZoomNum, 300);
    EXPECT_EQ(view->m_nZoomDen, 3000);
}

TEST_F(LoneViewTest, ZoomCommandsEnableByImageZoomAndWholePage)
{
    // Passing a CCmdUI through OnCmdMsg asks for the command's state without running it. A command
    // that nothing handles counts as disabled.
    const auto enabled = [this](bool actual) {
        CCmdUI ui(actual ? ID_ZOOM_ACTUAL : ID_ZOOM_FIT);
        view->OnCmdMsg(ui.m_nID, &ui);
        return ui.m_bHandled && ui.m_bEnabled;
    };
    Show(400, 300);
    EXPECT_FALSE(enabled(true));  // no image
    EXPECT_FALSE(enabled(false));
    GiveImage(doc.get(), 800, 600);
    view->OnInitialUpdate();
    EXPECT_FALSE(enabled(true));  // 1/1
    EXPECT_TRUE(enabled(false));
    view->ZoomFitPage();
    EXPECT_TRUE(enabled(true));
    EXPECT_FALSE(enabled(false));
    // 100/100 must count as actual size although the pair differs from 1/1, so the enable rule has
    // to compare the ratio and not the two numbers.
    view->SetZoom(100, 100, FALSE);  // the image toolbar's 100 % preset
    EXPECT_FALSE(enabled(true));
    view->SetZoom(50, 100, FALSE);
    EXPECT_TRUE(enabled(true));
    // With a null CCmdUI the same call runs the command, which replaces 50/100 by exactly 1/1.
    ASSERT_TRUE(view->OnCmdMsg(ID_ZOOM_ACTUAL, nullptr));
    EXPECT_EQ(view->m_nZoomNum, 1);
    EXPECT_EQ(view->m_nZoomDen, 1);
    EXPECT_FALSE(enabled(true));
}

TEST_F(LoneViewTest, FitHeightWorksOnTheDenominatorWithinOneToEight)
{
    // The two results of 8 differ in kind: 3000 / 8 = 375 fits into the client height of 600,
    // while 30000 / 8 = 3750 does not and the search just ends there.
    struct Case {
        int ih, startDen, den;
    } cases[] = {
        {3000, 1, 8},   // 3000, 1500, 750 still reach 600; stops at 8
        {30000, 1, 8},  // never fits: the limit
        {1000, 8, 2},   // halved to 1, then 1000 >= 600 doubles once
        {500, 4, 1},    // fits at 1
    };
    for (const Case& c : cases) {
        GiveImage(doc.get(), 100, c.ih);
        Show(400, 600);
        view->SetZoom(1, c.startDen, FALSE);
        view->FitHeight();
        EXPECT_EQ(view->m_nZoomDen, c.den) << c.ih;
        EXPECT_EQ(view->m_nZoomNum, 1);
        EXPECT_EQ(view->GetTotalSize().cy, R(double(c.ih) / c.den));
    }
}

TEST_F(LoneViewTest, AZoomThatFitsKeepsScrollAndModifiedState)
{
    GiveImage(doc.get(), 800, 600);
    Show(400, 300);
    doc->SetModifiedFlag(FALSE);
    view->SetZoom(1, 2, FALSE);
    // At 1/2 the image is 400 x 300, exactly the client size passed in, so an equal size still
    // counts as fitting.
    view->KeepSelectionInView(400, 300);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
}

TEST_F(LoneViewTest, ALargerZoomScrollsTheSelectionHeadToTheMiddle)
{
    GiveImage(doc.get(), 2000, 2000);
    Show(400, 300);
    CDrawRect* obj = AddText(doc.get(), CRect(900, 1100, 1100, 1300));  // centre (1000, 1200)
    doc->SetModifiedFlag(FALSE);
    view->Select(obj, FALSE);
    view->SetZoom(1, 1, FALSE);
    view->ApplyZoom();
    // The object's centre minus half the 400 x 300 client: (800, 1050).
    EXPECT_EQ(view->GetScrollPosition(), CPoint(1000 - 200, 1200 - 150));
    EXPECT_TRUE(doc->IsModified());
    // Nothing selected: the top-left corner.
    view->Select(nullptr, FALSE);
    view->SetZoom(3, 2, FALSE);
    view->ApplyZoom();
    // The view stood at (800, 1050) before, so this shows that zooming without a selection resets
    // the position instead of keeping it.
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
}

TEST_F(LoneViewTest, ScrollToObjectCentresIt)
{
    GiveImage(doc.get(), 2000, 2000);
    Show(400, 300);
    CDrawRect* obj = AddText(doc.get(), CRect(100, 1000, 300, 1200));
    view->SetZoom(1, 2, FALSE);
    view->UpdateScrollSizes();
    view->ScrollToObject(obj);
    // The centre (200, 1100) is (100, 550) at 1/2. Taking off half the client gives (-100, 400),
    // and the negative x is held at 0.
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 550 - 150));  // x: 100 - 200 < 0
}

// The document file keeps the view's zoom: saved from the view, put back
// into it when the file is read again; and the document's own end of an
// in-place edit reaches the view's editor.
TEST_F(LoneViewTest, TheDocumentFileKeepsTheViewsZoomAndEndsItsEdit)
{
    // Saving stores the picture through the image library.
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    GiveImage(doc.get(), 800, 600);
    Show(400, 300);
    view->SetZoom(3, 2, FALSE);
    const QString path = m_dir.filePath(QStringLiteral("zoom.ovm"));
    ASSERT_TRUE(doc->OnSaveDocument(path));

    // Every argument differs from the saved call, so the zoom checked after reopening cannot be
    // left over from before.
    view->SetZoom(1, 1, TRUE);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(view->m_nZoomNum, 3);
    EXPECT_EQ(view->m_nZoomDen, 2);
    EXPECT_FALSE(view->m_bFitPage);

    CDrawRect* text = AddText(doc.get(), CRect(10, 10, 200, 60));
    view->StartDirectEdit(text);
    // Without an open editor the last check would pass even if the command ended nothing.
    ASSERT_TRUE(view->IsDirectEditing());
    // A document command that ends the edit first.
    ASSERT_TRUE(doc->OnCmdMsg(ID_SHOW_FIELD_INFO, nullptr));
    // The command went to the document, so the closed editor shows that the document reached the
    // view.
    EXPECT_FALSE(view->IsDirectEditing());
}
