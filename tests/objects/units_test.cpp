/*
 * Checks conversion between pixels and physical units, the choice of ruler steps, and integer
 * mapping between logical and device points. Expected values are worked out by hand, except the
 * ruler's pixel lengths, which are compared with UnitToPixels, so the ruler test leans on the
 * conversion test. The mapping is driven first through a plain CMappingValues and then through a
 * fake context, where the map mode decides who does the arithmetic.
 */
#include <gtest/gtest.h>
#include "objects/units.h"

namespace {

TEST(Units, ConversionsBothWays)
{
    struct Case { int unit; double value; };
    // Each value is one inch in its unit, because 300 pixels at 300 dpi make one inch; the same
    // row therefore serves both directions.
    for (Case c : {Case{unitMillimetre, 25.4}, Case{unitInch, 1}, Case{unitPoint, 72}, Case{unitCentimetre, 2.54},
                   Case{unitPixel, 300}}) {
        EXPECT_NEAR(PixelsToUnit(c.unit, 300, 300), c.value, 1e-12) << c.unit;
        EXPECT_NEAR(UnitToPixels(c.unit, 300, c.value), 300, 1e-9) << c.unit;
    }
    // An unknown unit gives 0 in either direction rather than an error.
    EXPECT_EQ(PixelsToUnit(9, 300, 300), 0);
    EXPECT_EQ(UnitToPixels(-1, 300, 1), 0);
    EXPECT_EQ(PixelsToUnit(unitMillimetre, 0, 300), 0); // no resolution: no division by zero
    EXPECT_NEAR(UnitToInches(unitPoint, 36), 0.5, 1e-12);
    // A pixel count has no length without a resolution, and this call takes none, so the result is
    // 0.
    EXPECT_EQ(UnitToInches(unitPixel, 300), 0);
}

TEST(Units, RulerSteps)
{
    // The len in the rows is the number of units in one centimetre of screen. Row one: 96 / 2.54 =
    // 37.8 screen pixels, divided by zoom 1 and by 200 / 25.4 = 7.87 image pixels per millimetre,
    // gives 4.8, and the step is 5.
    struct Case { int unit; int screenDpi; double zoom; int imageDpi; int step; };
    const Case cases[] = {
        {unitMillimetre, 96, 1.0, 200, 5},     // len 4.8
        {unitMillimetre, 96, 0.25, 200, 20},   // len 19.2
        {unitMillimetre, 96, 0.01, 200, 200},  // len 480: the largest step
        {unitMillimetre, 254, 1.0, 2540, 1},   // len exactly 1
        // len 3 is at the midpoint of 2 and 5 and keeps 2; a little more gives 5
        {unitPixel, 254, 100.0 / 3.0, 254, 2},
        {unitPixel, 254, 100.0 / 3.01, 254, 5},
        {unitInch, 96, 1.0, 96, 1},
        {unitMillimetre, 96, 0.0, 200, 200},    // zoom 0: no division by zero
    };
    for (const Case& c : cases) {
        RulerStep r;
        GetRulerStep(c.unit, c.screenDpi, c.zoom, c.imageDpi, &r);
        EXPECT_EQ(r.nStep, c.step) << c.unit << " " << c.zoom;
        EXPECT_DOUBLE_EQ(r.dImagePixels, UnitToPixels(c.unit, c.imageDpi, c.step));
        EXPECT_DOUBLE_EQ(r.dScreenPixels, c.zoom > 0 ? c.zoom * r.dImagePixels : 0);
    }
    RulerStep r;
    GetRulerStep(7, 96, 1.0, 200, &r);
    EXPECT_EQ(r.dImagePixels, 0);
}

TEST(ExactMapping, RoundsHalfAwayFromZeroAfterTheProduct)
{
    CMappingValues m;
    m.nMapMode = MM_ANISOTROPIC;
    m.windowExt = {2, 2};
    m.viewportExt = {3, 3};
    struct Case { LONG in; LONG out; };
    // The extents scale by 3/2, so 1 becomes 1.5 and then 2, and -1 becomes -2. Rounding the ratio
    // before multiplying would give other results.
    for (Case c : {Case{1, 2}, Case{-1, -2}, Case{2, 3}, Case{3, 5}, Case{0, 0}}) {
        CPoint p(c.in, c.in);
        LPtoDPExactPoints(m, &p, 1);
        EXPECT_EQ(p, CPoint(c.out, c.out)) << c.in;
    }
    // With origins, and back; a rectangle keeps its orientation.
    m.windowOrg = {10, 20};
    m.viewportOrg = {-5, 7};
    m.windowExt = {1000, 3};
    m.viewportExt = {333, -7};
    // Left is greater than right on purpose. Left maps to (1010 - 10) * 333 / 1000 - 5 = 328 and
    // top to (23 - 20) * -7 / 3 + 7 = 0; sorting the edges would break the comparison.
    CRect r(1010, 23, 10, 20);
    LPtoDPExactRect(m, &r);
    EXPECT_EQ(r, CRect(-5 + 333, 7 - 7, -5, 7));
    DPtoLPExactRect(m, &r);
    EXPECT_EQ(r, CRect(1010, 23, 10, 20));
    CPoint pts[2] = {{-5 + 1, 7}, {-5, 7 - 14}};
    // The second point lies 14 above the viewport origin; the negative extent turns that into -14
    // * 3 / -7 = 6 below the window origin.
    DPtoLPExactPoints(m, pts, 2);
    EXPECT_EQ(pts[0], CPoint(10 + 3, 20));   // 1 * 1000 / 333 = 3.003
    EXPECT_EQ(pts[1], CPoint(10, 20 + 6));

    // A zero extent maps to the other origin instead of dividing by zero.
    m.windowExt = {0, 0};
    CPoint p(5, 5);
    LPtoDPExactPoints(m, &p, 1);
    EXPECT_EQ(p, m.viewportOrg);
}

// A stand-in with the device context's mapping queries; its own conversion
// truncates, so a result shows which path was taken.
struct FakeDC {
    int mode;
    int GetMapMode() const { return mode; }
    CPoint GetWindowOrg() const { return {}; }
    CSize GetWindowExt() const { return {2, 2}; }
    CPoint GetViewportOrg() const { return {}; }
    CSize GetViewportExt() const { return {3, 3}; }
    void LPtoDP(CRect* r) const { r->SetRect(r->left * 3 / 2, r->top * 3 / 2, r->right * 3 / 2, r->bottom * 3 / 2); }
    void LPtoDP(CPoint* p, int n) const { for (int i = 0; i < n; ++i) p[i] = {p[i].x * 3 / 2, p[i].y * 3 / 2}; }
    void DPtoLP(CRect* r) const { r->SetRect(r->left * 2 / 3, r->top * 2 / 3, r->right * 2 / 3, r->bottom * 2 / 3); }
    void DPtoLP(CPoint* p, int n) const { for (int i = 0; i < n; ++i) p[i] = {p[i].x * 2 / 3, p[i].y * 2 / 3}; }
};

TEST(ExactMapping, OtherModesUseTheContextsOwnConversion)
{
    // Mode 1 is MM_TEXT, so that context must be left to convert by itself.
    FakeDC aniso{MM_ANISOTROPIC}, text{1};
    CRect r(1, 1, -1, -1), r2 = r;
    LPtoDPExactRect(&aniso, &r);
    LPtoDPExactRect(&text, &r2);
    // 1 * 3 / 2 is 1.5: the exact path rounds it to 2, while the fake's integer division gives 1.
    EXPECT_EQ(r, CRect(2, 2, -2, -2));
    EXPECT_EQ(r2, CRect(1, 1, -1, -1));
    CPoint p(2, 2), p2 = p;
    DPtoLPExactPoints(&aniso, &p, 1);
    DPtoLPExactPoints(&text, &p2, 1);
    EXPECT_EQ(p, CPoint(1, 1));
    EXPECT_EQ(p2, CPoint(1, 1));
}

} // namespace
