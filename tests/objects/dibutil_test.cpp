#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <functional>
#include <vector>

#include "objects/dibutil.h"

#include "tests/common/dibtest.h"
#include "tests/common/render.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Runs of ink along a row: pairs of first and last x.
std::vector<std::pair<int, int>> Runs(const QImage& img, int y)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < img.width(); ++x) {
        if (At(img, x, y) == kWhite)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// Left half red, right half blue, the top row green.
COLORREF Quadrants(int x, int y)
{
    return y == 0 ? kGreen : x < 2 ? kRed : kBlue;
}

}  // namespace

TEST(DibUtil, ColorCountPaletteAndBits)
{
    BITMAPINFOHEADER bih{};
    bih.biSize = 40;
    bih.biBitCount = 24;
    EXPECT_EQ(GetDibColorCount(&bih), 0);
    EXPECT_EQ(FindDibBits(&bih), reinterpret_cast<BYTE*>(&bih) + 40);
    bih.biBitCount = 8;
    EXPECT_EQ(GetDibColorCount(&bih), 256);
    EXPECT_EQ(GetDibPaletteSize(&bih), 1024);
    bih.biBitCount = 4;
    EXPECT_EQ(GetDibColorCount(&bih), 16);
    bih.biBitCount = 1;
    EXPECT_EQ(GetDibColorCount(&bih), 2);
    bih.biClrUsed = 7;
    EXPECT_EQ(GetDibColorCount(&bih), 7);
    EXPECT_EQ(FindDibBits(&bih), reinterpret_cast<BYTE*>(&bih) + 40 + 28);
    // The bit-field masks of a 40-byte header come before the rows.
    bih.biBitCount = 16;
    bih.biClrUsed = 0;
    bih.biCompression = BI_BITFIELDS;
    EXPECT_EQ(FindDibBits(&bih), reinterpret_cast<BYTE*>(&bih) + 52);
}

TEST(DibUtil, DuplicateGlobalHandle)
{
    EXPECT_EQ(DuplicateGlobalHandle(nullptr), nullptr);
    HGLOBAL h = GlobalAlloc(GHND, 5);
    std::memcpy(GlobalLock(h), "abcde", 5);
    GlobalUnlock(h);
    HGLOBAL d = DuplicateGlobalHandle(h);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d, h);
    EXPECT_EQ(GlobalSize(d), 5u);
    EXPECT_EQ(std::memcmp(GlobalLock(d), "abcde", 5), 0);
    GlobalUnlock(d);
    GlobalFree(d);
    GlobalFree(h);
}

TEST(DibUtil, DrawDibOneToOneStretchedAndZoomed)
{
    for (int bits : {8, 24}) {
        HGLOBAL dib = dibtest::MakeDibFromTop(4, 4, bits, Quadrants);
        const CRect whole(0, 0, 4, 4);
        // Equal sizes: the pixels 1:1, upright.
        const QImage same = Render(20, 20, [&](CDC& dc) {
            const CRect dest(2, 2, 6, 6);
            EXPECT_EQ(DrawDib(&dc, &dest, dib, &whole, nullptr), 4);
        });
        EXPECT_EQ(At(same, 2, 2), kGreen);
        EXPECT_EQ(At(same, 5, 2), kGreen);
        EXPECT_EQ(At(same, 3, 3), kRed);
        EXPECT_EQ(At(same, 4, 5), kBlue);
        EXPECT_EQ(At(same, 6, 5), kWhite);
        EXPECT_EQ(At(same, 4, 6), kWhite);
        // Twice as large.
        const QImage twice = Render(20, 20, [&](CDC& dc) {
            const CRect dest(0, 0, 8, 8);
            DrawDib(&dc, &dest, dib, &whole, nullptr);
        });
        EXPECT_EQ(At(twice, 0, 1), kGreen);
        EXPECT_EQ(At(twice, 0, 2), kRed);
        EXPECT_EQ(At(twice, 3, 7), kRed);
        EXPECT_EQ(At(twice, 4, 7), kBlue);
        EXPECT_EQ(At(twice, 8, 7), kWhite);
        // Equal sizes at zoom 3/2 follow the mapping: 4 logical pixels are 6.
        const QImage zoomed = Render(20, 20, [&](CDC& dc) {
            Zoom(dc, 3, 2);
            const CRect dest(2, 2, 6, 6);
            DrawDib(&dc, &dest, dib, &whole, nullptr);
        });
        EXPECT_EQ(At(zoomed, 3, 3), kGreen);
        EXPECT_EQ(At(zoomed, 3, 5), kRed);
        EXPECT_EQ(At(zoomed, 8, 8), kBlue);
        EXPECT_EQ(At(zoomed, 9, 8), kWhite);
        EXPECT_EQ(At(zoomed, 8, 9), kWhite);
        EXPECT_EQ(At(zoomed, 2, 3), kWhite);
        // A destination with right < left and bottom < top mirrors the picture.
        const QImage mirrored = Render(20, 20, [&](CDC& dc) {
            const CRect dest(8, 8, 0, 0);
            DrawDib(&dc, &dest, dib, &whole, nullptr);
        });
        EXPECT_EQ(At(mirrored, 1, 1), kBlue);
        EXPECT_EQ(At(mirrored, 6, 1), kRed);
        EXPECT_EQ(At(mirrored, 6, 7), kGreen);
        GlobalFree(dib);
    }
}

TEST(DibUtil, DrawDibRefusesADamagedBlock)
{
    HGLOBAL dib = dibtest::MakeDibFromTop(4, 4, 24, Quadrants);
    // The first 60 bytes only: the rows end early.
    HGLOBAL cut = GlobalAlloc(GHND, 60);
    std::memcpy(GlobalLock(cut), GlobalLock(dib), 60);
    GlobalUnlock(dib);
    GlobalUnlock(cut);
    const CRect whole(0, 0, 4, 4), dest(0, 0, 4, 4);
    const QImage img = Render(10, 10, [&](CDC& dc) {
        EXPECT_EQ(DrawDib(&dc, &dest, cut, &whole, nullptr), 0);
        EXPECT_EQ(DrawDib(&dc, &dest, nullptr, &whole, nullptr), 0);
        EXPECT_TRUE(DrawDibTransparent(&dc, &dest, cut, &whole, nullptr, kRed));
    });
    EXPECT_EQ(At(img, 1, 1), kWhite);
    GlobalFree(cut);
    GlobalFree(dib);
}

TEST(DibUtil, DrawDibTransparentLeavesTheKeyOut)
{
    HGLOBAL dib = dibtest::MakeDibFromTop(4, 4, 24, Quadrants);
    const CRect whole(0, 0, 4, 4);
    const QImage img = Render(20, 20, [&](CDC& dc) {
        dc.FillSolidRect(CRect(0, 0, 20, 20), kBlack);
        const CRect dest(12, 12, 0, 0);  // normalised before drawing
        DrawDibTransparent(&dc, &dest, dib, &whole, nullptr, kRed);
    });
    EXPECT_EQ(At(img, 1, 5), kBlack);  // red: left out
    EXPECT_EQ(At(img, 5, 5), kBlack);
    EXPECT_EQ(At(img, 6, 5), kBlue);
    EXPECT_EQ(At(img, 11, 11), kBlue);
    EXPECT_EQ(At(img, 1, 1), kGreen);
    EXPECT_EQ(At(img, 12, 11), kBlack);
    GlobalFree(dib);
}

TEST(DibUtil, OutlinePolylineSplitsTheWidth)
{
    const POINT line[2] = {{10, 10}, {30, 10}};
    POINT out[4];
    ASSERT_EQ(OutlinePolyline(line, 2, out, 4, 4, nullptr, nullptr), 4);
    // Width 4: one pixel to the left of the travel direction (up), two to the right.
    EXPECT_EQ(out[0], CPoint(10, 9));
    EXPECT_EQ(out[1], CPoint(30, 9));
    EXPECT_EQ(out[2], CPoint(30, 12));
    EXPECT_EQ(out[3], CPoint(10, 12));
    OutlinePolyline(line, 2, out, 4, 1, nullptr, nullptr);
    EXPECT_EQ(out[0], CPoint(10, 10));
    EXPECT_EQ(out[3], CPoint(10, 10));

    // A right-angle corner is mitered: the offsets grow by 1 / sin(45 degrees).
    const POINT corner[3] = {{0, 0}, {20, 0}, {20, 20}};
    POINT co[6];
    OutlinePolyline(corner, 3, co, 6, 5, nullptr, nullptr);
    EXPECT_EQ(co[1], CPoint(22, -2));   // outside of the corner
    EXPECT_EQ(co[4], CPoint(18, 2));    // inside
    // Both turn directions get the same miter.
    const POINT left[3] = {{0, 0}, {20, 0}, {20, -20}};
    OutlinePolyline(left, 3, co, 6, 5, nullptr, nullptr);
    EXPECT_EQ(co[1], CPoint(18, -2));
    EXPECT_EQ(co[4], CPoint(22, 2));

    // A hairpin turn stays within the miter limit.
    const POINT hairpin[3] = {{0, 0}, {100, 0}, {0, 1}};
    OutlinePolyline(hairpin, 3, co, 6, 21, nullptr, nullptr);
    for (const POINT& p : co) {
        EXPECT_LT(std::abs(p.x), 250);
        EXPECT_LT(std::abs(p.y), 150);
    }
    // Repeated points do not break the outline.
    const POINT dup[4] = {{0, 0}, {0, 0}, {10, 0}, {10, 0}};
    POINT d8[8];
    OutlinePolyline(dup, 4, d8, 8, 3, nullptr, nullptr);
    EXPECT_EQ(d8[0], CPoint(0, -1));
    EXPECT_EQ(d8[7], CPoint(0, 1));
    EXPECT_EQ(d8[3], CPoint(10, -1));
}

TEST(DibUtil, DashesOfAHundredPixelLine)
{
    const QImage img = Render(120, 20, [](CDC& dc) {
        const POINT line[2] = {{0, 10}, {100, 10}};
        DrawDashedPolyline(&dc, line, 2, 1, 10, 5, kBlack, 0, nullptr, nullptr);
    });
    // Dashes 0-10, 15-25, ... 90-100; the one-pixel pen of each zero-thickness
    // polygon covers its end point too.
    const auto runs = Runs(img, 10);
    ASSERT_EQ(runs.size(), 7u);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, int(i) * 15);
        EXPECT_EQ(runs[i].second, int(i) * 15 + 10);
    }
}

TEST(DibUtil, DashesRunOnAroundCornersAndTheTailIsDrawn)
{
    // A 20 x 20 square, dash 30, gap 5: the first dash runs from the top-left
    // corner along the top and 10 down the right side, as one mitered polygon.
    const QImage img = Render(40, 40, [](CDC& dc) {
        const POINT sq[4] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}};
        DrawDashedPolyline(&dc, sq, 4, 3, 30, 5, kBlack, 0, nullptr, nullptr);
    });
    EXPECT_EQ(At(img, 15, 5), kBlack);
    EXPECT_EQ(At(img, 26, 4), kBlack);   // the miter at the corner
    EXPECT_EQ(At(img, 25, 12), kBlack);
    EXPECT_EQ(At(img, 25, 17), kWhite);  // the gap 30-35
    EXPECT_EQ(At(img, 20, 25), kBlack);  // the second dash, 35-65
    EXPECT_EQ(At(img, 5, 17), kWhite);   // the gap 65-70
    // The last dash, 70-80, still running when the walk is back at the start.
    EXPECT_EQ(At(img, 5, 8), kBlack);

    // A line shorter than one dash is still drawn.
    const QImage tail = Render(40, 20, [](CDC& dc) {
        const POINT line[2] = {{0, 10}, {7, 10}};
        DrawDashedPolyline(&dc, line, 2, 1, 10, 5, kBlack, 0, nullptr, nullptr);
    });
    EXPECT_EQ(Runs(tail, 10), (std::vector<std::pair<int, int>>{{0, 7}}));
    // 95 pixels with dash 10 and gap 5: the last dash 90-95 is drawn.
    const QImage last = Render(120, 20, [](CDC& dc) {
        const POINT line[2] = {{0, 10}, {95, 10}};
        DrawDashedPolyline(&dc, line, 2, 1, 10, 5, kBlack, 0, nullptr, nullptr);
    });
    EXPECT_EQ(Runs(last, 10).back(), (std::pair<int, int>{90, 95}));
}

TEST(DibUtil, DashesOfZeroOrLessAreOnePixel)
{
    for (auto [dash, gap] : {std::pair{0, 0}, std::pair{-3, 2}, std::pair{2, -1}}) {
        const QImage img = Render(40, 10, [&](CDC& dc) {
            const POINT line[2] = {{0, 5}, {20, 5}};
            DrawDashedPolyline(&dc, line, 2, 1, dash, gap, kBlack, 0, nullptr, nullptr);
        });
        EXPECT_EQ(At(img, 0, 5), kBlack);
        EXPECT_EQ(At(img, 25, 5), kWhite);
    }
}

TEST(DibUtil, WideDashesAndASinglePoint)
{
    const QImage wide = Render(60, 30, [](CDC& dc) {
        const POINT line[2] = {{0, 10}, {50, 10}};
        DrawDashedPolyline(&dc, line, 2, 4, 20, 10, kBlue, 0, nullptr, nullptr);
    });
    // One row above the path and two below; flat ends.
    for (int y : {9, 10, 11, 12})
        EXPECT_EQ(At(wide, 10, y), kBlue) << y;
    EXPECT_EQ(At(wide, 10, 8), kWhite);
    EXPECT_EQ(At(wide, 10, 13), kWhite);
    EXPECT_EQ(At(wide, 25, 10), kWhite);
    EXPECT_EQ(At(wide, 21, 10), kWhite);

    const QImage dot = Render(30, 30, [](CDC& dc) {
        const POINT p[1] = {{15, 15}};
        DrawDashedPolyline(&dc, p, 1, 5, 10, 5, kRed, 0, nullptr, nullptr);
    });
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ink += At(dot, x, y) == kRed;
    EXPECT_EQ(At(dot, 15, 15), kRed);
    EXPECT_EQ(At(dot, 13, 15), kRed);
    EXPECT_EQ(At(dot, 12, 15), kWhite);
    EXPECT_GE(ink, 15);
    EXPECT_LE(ink, 25);
}

TEST(DibUtil, DashesWithTravelDirections)
{
    // The directions decide the offsets: a horizontal path told to travel up
    // (y counted upward) is widened to the left and right instead.
    const POINT line[3] = {{10, 10}, {20, 10}, {30, 10}};
    const double dx[4] = {0, 0, 0, 0};
    const double dy[4] = {1, 1, 1, 1};
    POINT out[6];
    OutlinePolyline(line, 3, out, 6, 5, dx, dy);
    EXPECT_EQ(out[0], CPoint(8, 10));
    EXPECT_EQ(out[5], CPoint(12, 10));
    const QImage img = Render(40, 20, [&](CDC& dc) {
        const POINT two[2] = {{5, 10}, {30, 10}};
        DrawDashedPolyline(&dc, two, 2, 3, 100, 5, kBlack, 0, dx, dy);
    });
    EXPECT_EQ(At(img, 4, 10), kBlack);
}
