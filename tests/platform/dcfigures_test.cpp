// Figures drawn again from their kept pixels must give the very pixels of a
// fresh drawing: every pen and brush, hatch patterns from several origins,
// curves, figures at the image's edges, shifted painters, both 32-bit
// formats, a zoomed mapping and a context that may draw on some rows only.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>
#include <functional>

#include "platform/dc.h"
#include "tests/common/render.h"

namespace {

// A turned star of the given points about a centre.
std::vector<POINT> Star(int cx, int cy, int r, int points, double turn)
{
    std::vector<POINT> p;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = turn + i * M_PI / points, rr = i % 2 ? r * 0.45 : r;
        p.push_back({cx + int(std::lround(rr * std::cos(a))), cy + int(std::lround(rr * std::sin(a)))});
    }
    return p;
}

// Figures of every pen and brush, overlapping so that their order shows, some
// across the image's edges.
void DrawFigures(CDC& dc, int zoomNum, int zoomDen)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(zoomDen, zoomDen);
    dc.SetViewportExt(zoomNum, zoomNum);
    const struct {
        UINT style;
        int width;
    } pens[] = {{PS_NULL, 0}, {PS_SOLID, 0}, {PS_SOLID, 2}, {PS_SOLID, 3}, {PS_SOLID, 6}, {PS_SOLID, 9},
                {PS_DOT, 0}, {PS_DASH, 1}};
    int i = 0;
    for (const auto& pen : pens) {
        for (int brush = 0; brush < 9; ++brush, ++i) {
            const int x = (i % 12) * 27 - 12, y = (i / 12) * 31 - 9;
            CPen p(pen.style, pen.width, RGB(20 * (i % 12), 0, 150));
            const LOGBRUSH lb = brush == 0   ? LOGBRUSH{BS_NULL, 0, 0}
                                : brush <= 6 ? LOGBRUSH{BS_HATCHED, RGB(0, 120, 20 * brush), brush - 1}
                                             : LOGBRUSH{BS_SOLID, RGB(230, 200 - 10 * i % 100, 40), 0};
            CBrush b;
            b.CreateBrushIndirect(&lb);
            dc.SelectObject(&p);
            dc.SelectObject(&b);
            dc.SetBkMode(i % 3 ? OPAQUE : TRANSPARENT);
            dc.SetBkColor(i % 2 ? RGB(255, 255, 255) : RGB(255, 255, 180));
            dc.SetBrushOrg(i % 8, (i * 3) % 8);
            const std::vector<POINT> star = Star(x + 20, y + 20, 10 + i % 15, 5 + i % 4, i * 0.37);
            dc.Polygon(star.data(), int(star.size()));
            // A sliver, a point-thin figure and one that crosses itself.
            const POINT sliver[] = {{x, y + 30}, {x + 31, y + 33}, {x + 2, y + 31}};
            dc.Polygon(sliver, 3);
            const POINT thin[] = {{x + 5, y + 5}, {x + 6, y + 5}};
            dc.Polygon(thin, 2);
            const POINT crossed[] = {{x, y}, {x + 24, y + 18}, {x + 24, y}, {x, y + 18}};
            dc.Polygon(crossed, 4);
            // A closed curve, filled and outlined as a path.
            const POINT heart[] = {{x + 12, y + 8}, {x + 2, y - 4}, {x - 6, y + 10}, {x + 12, y + 24},
                                   {x + 30, y + 10}, {x + 22, y - 4}, {x + 12, y + 8}};
            dc.BeginPath();
            dc.PolyBezier(heart, 7);
            dc.EndPath();
            dc.StrokeAndFillPath();
        }
    }
    // The same hatched figure at several places: some share the pattern's
    // phase with an earlier one, some do not.
    CPen p(PS_SOLID, 0, RGB(0, 0, 0));
    const LOGBRUSH lb{BS_HATCHED, RGB(200, 0, 0), HS_DIAGCROSS};
    CBrush b;
    b.CreateBrushIndirect(&lb);
    dc.SelectObject(&p);
    dc.SelectObject(&b);
    dc.SetBrushOrg(0, 0);
    for (const POINT at : {POINT{40, 200}, POINT{48, 216}, POINT{43, 248}, POINT{80, 203}, POINT{120, 240}}) {
        const std::vector<POINT> star = Star(at.x, at.y, 18, 6, 0.2);
        dc.Polygon(star.data(), int(star.size()));
    }
    // One figure with a two-pixel pen at many places: the pixels on the
    // pen's edge follow where it lies, not only its shape.
    CPen wide(PS_SOLID, 2, RGB(0, 0, 160));
    CBrush none;
    const LOGBRUSH hollow{BS_NULL, 0, 0};
    none.CreateBrushIndirect(&hollow);
    dc.SelectObject(&wide);
    dc.SelectObject(&none);
    // A rounded outline of a shape's turned sides (the points as laid out),
    // at many places.
    static const POINT rounded[] = {{0, 44}, {0, 45}, {0, 46}, {0, 48}, {1, 49}, {1, 50}, {2, 51}, {2, 52}, {3, 53}, {4, 55}, {4, 56}, {5, 56}, {6, 57}, {7, 58}, {8, 58}, {9, 59}, {10, 59}, {11, 60}, {13, 60}, {14, 60}, {15, 60}, {15, 60}, {19, 60}, {20, 60}, {21, 60}, {23, 60}, {24, 59}, {25, 59}, {26, 58}, {27, 58}, {28, 57}, {29, 56}, {30, 56}, {30, 55}, {31, 54}, {32, 54}, {32, 53}, {33, 52}, {33, 51}, {34, 50}, {34, 48}, {34, 47}, {34, 46}, {34, 46}, {36, 16}, {36, 15}, {36, 14}, {36, 12}, {35, 11}, {35, 10}, {34, 9}, {34, 8}, {33, 7}, {32, 5}, {32, 4}, {31, 4}, {30, 3}, {29, 2}, {28, 2}, {27, 1}, {26, 1}, {25, 0}, {23, 0}, {22, 0}, {21, 0}, {21, 0}, {17, 0}, {16, 0}, {15, 0}, {13, 0}, {12, 1}, {11, 1}, {10, 2}, {9, 2}, {8, 3}, {7, 4}, {6, 4}, {6, 5}, {5, 6}, {4, 6}, {4, 7}, {3, 8}, {3, 9}, {2, 10}, {2, 12}, {2, 13}, {2, 14}, {2, 14}};
    for (int k = 0; k < 45; ++k) {
        std::vector<POINT> at(std::begin(rounded), std::end(rounded));
        for (POINT& q : at)
            q = {q.x + 4 + (k % 15) * 21, q.y + 100 + (k / 15) * 47};
        dc.Polygon(at.data(), int(at.size()));
    }
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
}

struct Case {
    const char* name;
    QImage::Format format;
    QPoint shift;
    int zoomNum, zoomDen;
    QRect rows;  // the rows the context may draw on; empty: all
};

QImage Paint(const Case& c)
{
    QImage img(330, 290, c.format);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(240 - (x / 10 % 2) * 40, 240, 200 + (y / 10 % 2) * 40));
    // The drawing goes through a second image over the same memory, as the
    // bands of a paint do.
    QImage part(img.bits(), img.width(), img.height(), img.bytesPerLine(), img.format());
    if (!c.rows.isEmpty())
        part.paintEngine()->setSystemClip(QRegion(c.rows));
    {
        QPainter p(&part);
        p.translate(c.shift);
        CDC dc(&p);
        DrawFigures(dc, c.zoomNum, c.zoomDen);
    }
    return img.copy();
}

class KeptFigures : public ::testing::Test {
protected:
    void TearDown() override { KeepDrawnFigures(true); }
};

TEST_F(KeptFigures, DrawTheFreshPixels)
{
    const Case cases[] = {
        {"rgb32", QImage::Format_RGB32, {0, 0}, 1, 1, {}},
        {"premultiplied, shifted", QImage::Format_ARGB32_Premultiplied, {5, -7}, 1, 1, {}},
        {"zoom 3/2", QImage::Format_RGB32, {0, 0}, 3, 2, {}},
        {"zoom 2/3, shifted", QImage::Format_RGB32, {-3, 11}, 2, 3, {}},
        {"rows 61 to 140", QImage::Format_RGB32, {0, 0}, 1, 1, QRect(0, 61, 330, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepDrawnFigures(false);
        const QImage fresh = Paint(c);
        KeepDrawnFigures(true);
        ForgetDrawnFigures();
        const QImage first = Paint(c);
        ASSERT_GT(KeptFigureCount(), 100u);
        const QImage again = Paint(c);
        EXPECT_TRUE(fresh == first) << FirstDifference(fresh, first).toStdString();
        EXPECT_TRUE(fresh == again) << FirstDifference(fresh, again).toStdString();
    }
    // Kept at one zoom, drawn at another: nothing of the first shows.
    KeepDrawnFigures(false);
    const QImage fresh = Paint(cases[3]);
    KeepDrawnFigures(true);
    Paint(cases[2]);
    const QImage reused = Paint(cases[3]);
    EXPECT_TRUE(fresh == reused) << FirstDifference(fresh, reused).toStdString();
}

// A clip, a vector device or the XOR pen are drawn straight, and so are
// figures too large to keep.
TEST_F(KeptFigures, NotKeptWhereTheyCannotServe)
{
    ForgetDrawnFigures();
    QImage img(1200, 1200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setClipRect(QRect(10, 10, 500, 500));
    {
        CDC dc(&p);
        const std::vector<POINT> star = Star(100, 100, 40, 5, 0);
        dc.Polygon(star.data(), int(star.size()));
        dc.SetROP2(R2_XORPEN);
        p.setClipping(false);
        dc.Polygon(star.data(), int(star.size()));
        dc.SetROP2(R2_COPYPEN);
        const std::vector<POINT> big = Star(600, 600, 500, 5, 0);
        dc.Polygon(big.data(), int(big.size()));
    }
    p.end();
    EXPECT_EQ(KeptFigureCount(), 0u);
}

}  // namespace
