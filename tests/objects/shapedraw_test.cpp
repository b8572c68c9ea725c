// Drawing shapes, checked at known pixels: on the screen at 0 and 30
// degrees, on a 600 dpi printer mapping, dashed, hatched and hollow.
#include <gtest/gtest.h>
#include <QtMath>
#include <memory>
#include "objects/dibutil.h"
#include "objects/kdrawrect.h"
#include "objfakes.h"
#include "platform/overlay.h"
#include "tests/common/render.h"

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

class ShapeDrawing : public ::testing::Test {
protected:
    ProfileScope profile;
    FakeDoc doc;
    // A finished shape (kind and angle applied, as the attribute sheet does):
    // solid red outline of width 5, solid blue fill.
    std::unique_ptr<CKDrawRect> Make(const CRect& rc, int kind, double degrees = 0)
    {
        auto s = std::make_unique<CKDrawRect>(rc, &doc);
        s->SetShape(kind);
        s->SetAngle(degrees * M_PI / 180);
        s->UpdateBoundsFromPoints();
        s->m_bDash = FALSE;
        s->m_logpen = LOGPEN{PS_SOLID, {5, 0}, kRed};
        s->m_logbrush = LOGBRUSH{BS_SOLID, kBlue, -1};
        return s;
    }
};

QImage RenderOn(int w, int h, COLORREF ground, const std::function<void(CDC&)>& draw)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(GetRValue(ground), GetGValue(ground), GetBValue(ground)));
    QPainter p(&img);
    CDC dc(&p);
    draw(dc);
    p.end();
    return img;
}
} // namespace

bool AllOf(const QImage& img, COLORREF c)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (At(img, x, y) != c)
                return false;
    return true;
}

struct Probe {
    int x, y;
    COLORREF c;
};

void ExpectPixels(const QImage& img, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes)
        EXPECT_EQ(At(img, p.x, p.y), p.c) << "at " << p.x << "," << p.y;
}

TEST_F(ShapeDrawing, RectangleUnturnedTurnedAndOnAPrinter)
{
    auto flat = Make(CRect(20, 20, 120, 70), shapeRectangle);
    // The outline of width 5 lies centred on the edge x = 20.
    ExpectPixels(Render(140, 90, [&](CDC& dc) { flat->Draw(&dc, TRUE); }),
                 {{18, 45, kRed}, {22, 45, kRed}, {15, 45, kWhite}, {26, 45, kBlue}, {70, 45, kBlue},
                  {70, 18, kRed}, {70, 15, kWhite}, {122, 45, kRed}, {125, 45, kWhite}});

    // Turned by 30 degrees about (90, 65): corners (121, 18), (34, 68),
    // (59, 112), (146, 62).
    auto turned = Make(CRect(40, 40, 140, 90), shapeRectangle, 30);
    const QImage t = Render(200, 140, [&](CDC& dc) { turned->Draw(&dc, TRUE); });
    ExpectPixels(t, {{90, 65, kBlue}, {40, 40, kWhite}, {140, 90, kWhite}, {77, 43, kRed}, {146, 62, kRed},
                     {152, 62, kWhite}, {102, 87, kRed}, {100, 95, kWhite}});

    // 600 dpi against a 200 dpi layout: the same edges, three times as far
    // and the pen three times as wide.
    ExpectPixels(Render(420, 270,
                        [&](CDC& dc) {
                            Zoom(dc, 3, 1);
                            flat->Draw(&dc, TRUE);
                        }),
                 {{55, 135, kRed}, {65, 135, kRed}, {49, 135, kWhite}, {70, 135, kBlue}, {210, 135, kBlue},
                  {210, 54, kRed}, {210, 50, kWhite}});
    ExpectPixels(Render(600, 420,
                        [&](CDC& dc) {
                            Zoom(dc, 3, 1);
                            turned->Draw(&dc, TRUE);
                        }),
                 {{270, 195, kBlue}, {120, 120, kWhite}, {232, 129, kRed}, {438, 186, kRed}, {452, 186, kWhite}});
}

TEST_F(ShapeDrawing, AnisotropicPrinterMapping)
{
    // A calibrated printer scales x and y apart: 3 and 2 device pixels a unit.
    auto s = Make(CRect(20, 20, 120, 70), shapeDiamond);
    const QImage img = Render(400, 160, [&](CDC& dc) {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1, 1);
        dc.SetViewportExt(3, 2);
        s->Draw(&dc, TRUE);
    });
    // The diamond's left and right tips at (20, 45) and (120, 45), its top
    // and bottom at (70, 20) and (70, 70), in units; the pen of 5 units is
    // 15 device pixels wide.
    ExpectPixels(img, {{62, 90, kRed}, {54, 90, kRed}, {50, 90, kWhite}, {210, 90, kBlue}, {358, 90, kRed},
                       {369, 90, kWhite}, {210, 42, kRed}, {210, 30, kWhite}, {210, 138, kRed}, {100, 50, kWhite}});
}

TEST_F(ShapeDrawing, DashedOutlineRunsOnAroundACorner)
{
    // Top edge 97 long, from the top-right corner leftwards: dashes of 10
    // and gaps of 5; the dash from 90 to 100 turns the corner by 3.
    auto s = Make(CRect(20, 20, 117, 80), shapeRectangle);
    s->m_bDash = TRUE;
    s->m_nDashLength = 10;
    s->m_nDashGap = 5;
    s->m_logpen.lopnWidth.x = 3;
    s->m_logbrush = LOGBRUSH{BS_NULL, 0, 0};
    const QImage img = Render(140, 100, [&](CDC& dc) { s->Draw(&dc, TRUE); });
    ExpectPixels(img, {{112, 20, kRed}, {104, 20, kWhite}, {97, 20, kRed}, {23, 20, kRed}, {20, 21, kRed},
                       {20, 26, kWhite}, {20, 33, kRed}, {70, 50, kWhite}, {112, 24, kWhite}});
    // The same dashes on the printer, three times as long.
    const QImage printed = Render(420, 300, [&](CDC& dc) {
        Zoom(dc, 3, 1);
        s->Draw(&dc, TRUE);
    });
    ExpectPixels(printed, {{336, 60, kRed}, {312, 60, kWhite}, {291, 60, kRed}, {60, 63, kRed}, {60, 78, kWhite},
                           {60, 99, kRed}});
}

TEST_F(ShapeDrawing, DashedTurnedShapesRepaintFromKeptGeometryUnchanged)
{
    // Every kind turned and dashed, pens 1 to 3 wide, over a hatched fill:
    // the second paint takes the kept dash outlines.
    std::vector<std::unique_ptr<CKDrawRect>> shapes;
    for (int i = 0; i < 14; ++i) {
        const int x = (i % 7) * 70 + 10, y = (i / 7) * 60 + 10;
        auto s = Make(CRect(x, y, x + 60, y + 34), i % 7, 17 + 29 * i);
        s->m_nStarNum = 5 + i % 3;
        s->m_bDash = TRUE;
        s->m_nDashLength = 4 + i % 5;
        s->m_nDashGap = 2 + i % 3;
        s->m_logpen.lopnWidth.x = 1 + i % 3;
        if (i % 2)
            s->m_logbrush = LOGBRUSH{BS_HATCHED, RGB(0, 128, 0), i % 6};
        shapes.push_back(std::move(s));
    }
    for (const int zoom : {1, 3}) {
        const auto paint = [&] {
            return Render(500 * zoom, 130 * zoom, [&](CDC& dc) {
                Zoom(dc, zoom, 1);
                for (const auto& s : shapes)
                    s->Draw(&dc, TRUE);
            });
        };
        ForgetDashGeometry();
        const QImage first = paint();
        const QImage again = paint();
        ForgetDashGeometry();
        const QImage cleared = paint();
        EXPECT_TRUE(first == again) << "zoom " << zoom;
        EXPECT_TRUE(first == cleared) << "zoom " << zoom;
        EXPECT_FALSE(AllOf(first, kWhite));
        // A new dash pattern or pen width on the same outline is walked anew.
        for (const auto& s : shapes) {
            s->m_nDashLength += 3;
            s->m_logpen.lopnWidth.x += 1;
        }
        const QImage changed = paint();
        ForgetDashGeometry();
        EXPECT_TRUE(changed == paint()) << "zoom " << zoom;
        EXPECT_FALSE(changed == first);
        for (const auto& s : shapes) {
            s->m_nDashLength -= 3;
            s->m_logpen.lopnWidth.x -= 1;
        }
    }
}

TEST_F(ShapeDrawing, HatchGapsAreWhite)
{
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
        SCOPED_TRACE(hatch);
        auto s = Make(CRect(20, 20, 120, 70), shapeEllipse, 30);
        s->m_bShowOutline = FALSE;
        s->m_logbrush = LOGBRUSH{BS_HATCHED, RGB(0, 0, 0), hatch};
        const QImage img = RenderOn(140, 90, kGrey, [&](CDC& dc) { s->Draw(&dc, TRUE); });
        int black = 0, white = 0;
        for (int y = 35; y < 55; ++y)
            for (int x = 55; x < 85; ++x) {
                const COLORREF c = At(img, x, y);
                black += c == RGB(0, 0, 0);
                white += c == kWhite;
            }
        EXPECT_EQ(black + white, 20 * 30);  // nothing of the ground shows through
        EXPECT_GT(black, 20);
        EXPECT_GT(white, black);
        EXPECT_EQ(At(img, 5, 5), kGrey);
    }
}

TEST_F(ShapeDrawing, StarPoints)
{
    auto s = Make(CRect(0, 0, 100, 100), shapeStar);
    s->m_bShowOutline = FALSE;
    ExpectPixels(Render(110, 110, [&](CDC& dc) { s->Draw(&dc, TRUE); }),
                 {{50, 4, kBlue}, {50, 25, kBlue}, {40, 25, kWhite}, {50, 50, kBlue}, {10, 37, kBlue},
                  {20, 20, kWhite}, {5, 45, kWhite}});
    // Turned by 30 degrees the top tip lies at (25, 7).
    auto t = Make(CRect(0, 0, 100, 100), shapeStar, 30);
    t->m_bShowOutline = FALSE;
    ExpectPixels(Render(110, 110, [&](CDC& dc) { t->Draw(&dc, TRUE); }),
                 {{30, 16, kBlue}, {50, 4, kWhite}, {50, 50, kBlue}});
    // Eight points: the tip after the top one lies at 45 degrees.
    auto eight = Make(CRect(0, 0, 100, 100), shapeStar);
    eight->m_bShowOutline = FALSE;
    eight->m_nStarNum = 8;
    ExpectPixels(Render(110, 110, [&](CDC& dc) { eight->Draw(&dc, TRUE); }), {{19, 19, kBlue}, {4, 50, kBlue}});
}

TEST_F(ShapeDrawing, RoundedCorner)
{
    auto s = Make(CRect(10, 10, 110, 70), shapeRoundRect);
    s->m_bShowOutline = FALSE;
    s->m_sizeCorner = CSize(40, 40);
    ExpectPixels(Render(120, 80, [&](CDC& dc) { s->Draw(&dc, TRUE); }),
                 {{14, 14, kWhite}, {18, 18, kBlue}, {30, 11, kBlue}, {11, 30, kBlue}, {106, 66, kWhite},
                  {102, 62, kBlue}, {60, 40, kBlue}});
}

TEST_F(ShapeDrawing, EllipseHeartAndLine)
{
    auto e = Make(CRect(20, 20, 120, 70), shapeEllipse);
    e->m_bShowOutline = FALSE;
    ExpectPixels(Render(140, 90, [&](CDC& dc) { e->Draw(&dc, TRUE); }),
                 {{70, 45, kBlue}, {22, 22, kWhite}, {21, 45, kBlue}, {70, 21, kBlue}, {118, 68, kWhite}});

    auto h = Make(CRect(0, 0, 150, 150), shapeHeart);
    h->m_bShowOutline = FALSE;
    ExpectPixels(Render(160, 160, [&](CDC& dc) { h->Draw(&dc, TRUE); }),
                 {{75, 140, kBlue}, {75, 25, kWhite}, {40, 20, kBlue}, {110, 20, kBlue}, {5, 5, kWhite},
                  {10, 120, kWhite}});
    // Dashed: the dashes follow the curves, the fill stays.
    h->m_bShowOutline = TRUE;
    h->m_bDash = TRUE;
    h->m_logpen.lopnWidth.x = 3;
    const QImage dashed = Render(160, 160, [&](CDC& dc) { h->Draw(&dc, TRUE); });
    int red = 0;
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 160; ++y)
            red += At(dashed, x, y) == kRed;
    EXPECT_GT(red, 300);
    EXPECT_EQ(At(dashed, 75, 100), kBlue);

    CKDrawRect line(CRect(10, 10, 110, 60), &doc);
    line.SetShape(shapeLine);
    line.m_bDash = FALSE;
    line.m_logpen = LOGPEN{PS_SOLID, {5, 0}, kRed};
    ExpectPixels(Render(120, 70, [&](CDC& dc) { line.Draw(&dc, TRUE); }),
                 {{60, 35, kRed}, {60, 37, kRed}, {60, 41, kWhite}});
    line.m_bDash = TRUE;
    line.m_position = CRect(10, 10, 110, 10);
    ExpectPixels(Render(120, 70, [&](CDC& dc) { line.Draw(&dc, TRUE); }),
                 {{15, 10, kRed}, {22, 10, kWhite}, {27, 10, kRed}});
}

TEST_F(ShapeDrawing, HollowWithoutOutlineDrawsNothing)
{
    for (int kind = shapeLine; kind <= shapeHeart; ++kind) {
        for (BOOL dash : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " dash " << dash);
            auto s = Make(CRect(20, 20, 120, 70), kind, 30);
            s->m_bShowOutline = FALSE;
            s->m_bDash = dash;
            s->m_logbrush = LOGBRUSH{BS_NULL, kBlue, 0};
            EXPECT_TRUE(AllOf(Render(140, 90, [&](CDC& dc) { s->Draw(&dc, TRUE); }), kWhite));
        }
    }
}

TEST_F(ShapeDrawing, DashedWithoutOutlineIsFilledOnly)
{
    auto s = Make(CRect(20, 20, 120, 70), shapeRectangle);
    s->m_bDash = TRUE;
    s->m_bShowOutline = FALSE;
    ExpectPixels(Render(140, 90, [&](CDC& dc) { s->Draw(&dc, TRUE); }),
                 {{18, 45, kWhite}, {22, 45, kBlue}, {70, 19, kWhite}, {70, 45, kBlue}});
}

TEST_F(ShapeDrawing, NewShapeHasASolidOutline)
{
    CKDrawRect s(CRect(20, 20, 120, 70), &doc);
    ASSERT_TRUE(s.m_bDash);
    s.m_logpen = LOGPEN{PS_DOT, {1, 0}, kRed};
    s.m_logbrush = LOGBRUSH{BS_NULL, 0, 0};
    const QImage img = Render(140, 90, [&](CDC& dc) { s.Draw(&dc, FALSE); });
    for (int y = 22; y < 68; ++y)
        EXPECT_EQ(At(img, 20, y), kRed) << y;
    // Every paint follows the rectangle.
    s.m_position = CRect(30, 20, 120, 70);
    Render(140, 90, [&](CDC& dc) { s.Draw(&dc, FALSE); });
    EXPECT_EQ(s.m_ptCorner[0], CDPoint(30, 20));
}

TEST_F(ShapeDrawing, DragOutlineGoesToTheOverlay)
{
    QWidget window;
    window.resize(140, 90);
    COverlay overlay(&window);
    auto s = Make(CRect(20, 20, 120, 70), shapeStar, 30);
    s->m_bDash = TRUE;
    {
        CClientDC dc(&window);
        s->DrawDragOutline(&dc);
        EXPECT_EQ(overlay.Count(), 1);
        // Drawn twice it is gone, as an XOR outline would be.
        s->DrawDragOutline(&dc);
        EXPECT_TRUE(overlay.IsEmpty());
        s->DrawDragOutline(&dc);
        // The pen's mode is given back: a plain figure goes nowhere near the overlay.
        dc.Rectangle(0, 0, 10, 10);
        EXPECT_EQ(overlay.Count(), 1);
    }
    QImage img(140, 90, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    overlay.Paint(&p);
    p.end();
    EXPECT_FALSE(AllOf(img, kWhite));
    EXPECT_EQ(At(img, 70, 45), kWhite);  // an outline, no fill
}
