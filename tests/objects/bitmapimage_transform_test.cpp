// Quarter turns, free rotation, resampling and capture, as pixel tables on tiny
// pictures. Coordinates are stored coordinates (y = 0 is the bottom row).
#include <QImage>
#include <gtest/gtest.h>
#include <vector>
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/gdiobj.h"
#include "tests/common/dibtest.h"

using namespace dibtest;

namespace {

// Pixel (x, y) of a test picture: a value that names its place.
Rgb Id(int x, int y) { return Rgb(0x100000 * (y + 1) + 0x10 * (x + 1)); }

void Set(CImage& img, HGLOBAL h)
{
    ASSERT_TRUE(img.SetDib(h));
    GlobalFree(h);
}

constexpr Rgb W = 0xFFFFFF;

} // namespace

TEST(Rotate90, ThreeByTwoTurnedByQuarterTurns)
{
    // Stored rows of the 3 x 2 source: y = 0: a b c; y = 1: d e f.
    const Rgb a = Id(0, 0), b = Id(1, 0), c = Id(2, 0), d = Id(0, 1), e = Id(1, 1), f = Id(2, 1);
    struct Case { int degrees; int w, h; std::vector<Rgb> rows; };
    const Case cases[] = {
        // Counter-clockwise as displayed: the top-left pixel d goes to the bottom-left.
        {90, 2, 3, {d, a, e, b, f, c}},
        {180, 3, 2, {f, e, d, c, b, a}},
        // Clockwise: the top-left pixel d goes to the top-right.
        {270, 2, 3, {c, f, b, e, a, d}},
        {450, 2, 3, {d, a, e, b, f, c}},
        {-90, 2, 3, {c, f, b, e, a, d}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.degrees);
        CImage img;
        Set(img, MakeDib24(3, 2, Id, 7874, 3937));
        ASSERT_TRUE(img.Rotate90(cs.degrees));
        EXPECT_TRUE(img.m_bModified);
        EXPECT_EQ(img.GetWidth(), cs.w);
        EXPECT_EQ(img.GetHeight(), cs.h);
        EXPECT_EQ(img.GetRect(), CRect(0, 0, cs.w, cs.h));
        EXPECT_EQ(Pixels(img.GetDib()), cs.rows);
        const BITMAPINFOHEADER hdr = Header(img.GetDib());
        EXPECT_EQ(hdr.biWidth, cs.w);
        EXPECT_EQ(hdr.biSizeImage, DWORD(DibRowBytes(cs.w, 24) * cs.h));
        // The resolution stays as it was, axes not exchanged.
        int dx = 0, dy = 0;
        img.GetResolution(&dx, &dy);
        EXPECT_EQ(dx, 200);
        EXPECT_EQ(dy, 100);
        EXPECT_EQ(GlobalSize(img.GetDib()), 40 + DibRowBytes(cs.w, 24) * cs.h);
    }
    for (int none : {0, 360, 45}) {
        CImage img;
        Set(img, MakeDib24(3, 2, Id));
        const QByteArray before = BlockBytes(img.GetDib());
        EXPECT_FALSE(img.Rotate90(none));
        EXPECT_FALSE(img.m_bModified);
        EXPECT_EQ(BlockBytes(img.GetDib()), before);
    }
}

TEST(Rotate90, EveryDepthAndSizeMovesItsPixels)
{
    // Each turn puts every pixel where the turn says; turning on round the
    // circle gives the picture back. Sizes: rows not a whole number of bytes at
    // 1 and 4 bits; several tiles with and without row padding at 24 bits.
    struct Case { int bits, w, h; };
    const Case cases[] = {{1, 9, 3}, {4, 9, 3}, {8, 9, 3}, {16, 9, 3}, {32, 9, 3},
                          {24, 9, 3}, {24, 130, 70}, {24, 132, 68}, {24, 1, 5}, {24, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.w << " x " << c.h);
        const std::uint32_t mask = c.bits >= 32 ? 0xFFFFFFFF : c.bits == 24 ? 0xFFFFFF : (1u << c.bits) - 1;
        auto value = [mask](int x, int y) { return std::uint32_t(x * 7 + y * 0x10003 + 1) & mask; };
        const std::vector<RGBQUAD> table = c.bits <= 8 ? GreyTable(1 << c.bits) : std::vector<RGBQUAD>{};
        CImage img;
        Set(img, MakeDib(c.w, c.h, c.bits, table, value));
        const QByteArray before = BlockBytes(img.GetDib());
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k * 90);
            CImage t;
            ASSERT_TRUE(t.SetDib(img.GetDib()));
            ASSERT_TRUE(t.Rotate90(k * 90));
            ASSERT_EQ(t.GetWidth(), k == 2 ? c.w : c.h);
            bool same = true;
            for (int y = 0; y < c.h && same; ++y) {
                for (int x = 0; x < c.w && same; ++x) {
                    const int tx = k == 1 ? c.h - 1 - y : k == 2 ? c.w - 1 - x : y;
                    const int ty = k == 1 ? x : k == 2 ? c.h - 1 - y : c.w - 1 - x;
                    same = Pixel(t.GetDib(), tx, ty) == value(x, y);
                    EXPECT_TRUE(same) << x << "," << y;
                }
            }
        }
        ASSERT_TRUE(img.Rotate90(90));
        ASSERT_TRUE(img.Rotate90(270));
        EXPECT_EQ(BlockBytes(img.GetDib()), before);
        ASSERT_TRUE(img.Rotate90(180));
        ASSERT_TRUE(img.Rotate90(180));
        EXPECT_EQ(BlockBytes(img.GetDib()), before);
    }
}

TEST(Rotate, FreeAngleNearestPixelWhiteFill)
{
    CImage img;
    Set(img, MakeDib24(4, 4, Id));
    const QByteArray before = BlockBytes(img.GetDib());
    // 0 degrees reproduces the picture.
    ASSERT_TRUE(img.Rotate(0.0f));
    EXPECT_EQ(BlockBytes(img.GetDib()), before);
    EXPECT_FALSE(img.m_bModified);

    // 90 degrees (C = 0, S = 65536): target (x, y) takes source (4 - y, x); the
    // first stored row, whose source column would be 4, stays white.
    ASSERT_TRUE(img.Rotate(90.0f));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(img.GetDib(), x, y), y == 0 ? W : Id(4 - y, x)) << x << "," << y;
    EXPECT_FALSE(img.m_bModified);
    EXPECT_EQ(img.GetWidth(), 4);
}

TEST(Rotate, SmallAngleOnEveryRowOfAnOddHeight)
{
    // 5 x 3 at 10 degrees: S = 11380, C = 64540. Expected by the inverse mapping
    // in 16.16 fixed point, nearest pixel, white outside.
    CImage img;
    Set(img, MakeDib24(5, 3, Id));
    ASSERT_TRUE(img.Rotate(10.0f));
    const long S = 11380, C = 64540;
    int whites = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const long j = x - 2, i = y - 1;
            const long sx = ((j * C - i * S) >> 16) + 2, sy = ((j * S + i * C) >> 16) + 1;
            const Rgb want = (sx < 0 || sx >= 5 || sy < 0 || sy >= 3) ? W : Id(int(sx), int(sy));
            EXPECT_EQ(Pixel(img.GetDib(), x, y), want) << x << "," << y;
            whites += want == W;
        }
    }
    EXPECT_GT(whites, 0);
    EXPECT_LT(whites, 15);
    // The top row (y = 2) takes source pixels too.
    EXPECT_NE(Pixel(img.GetDib(), 2, 2), W);
}

TEST(Rotate, PaletteDepthsFillWithTheWhiteIndex)
{
    struct Case { int bits; std::vector<RGBQUAD> table; std::uint32_t white; };
    const std::vector<RGBQUAD> whiteFirst8 = [] {
        std::vector<RGBQUAD> t = GreyTable(256);
        std::swap(t[0], t[255]);
        return t;
    }();
    const Case cases[] = {
        {8, whiteFirst8, 0},
        {8, GreyTable(256), 255},
        {4, GreyTable(16), 15},
        {1, {{255, 255, 255, 0}, {0, 0, 0, 0}}, 0},
        {1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, white " << c.white);
        CImage img;
        Set(img, MakeDib(4, 4, c.bits, c.table, [&](int, int) { return c.white ^ 1u; }));
        EXPECT_EQ(img.GetWhiteIndex(), c.white);
        ASSERT_TRUE(img.Rotate(90.0f));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(img.GetDib(), x, 0), c.white);
        EXPECT_EQ(Pixel(img.GetDib(), 1, 1), c.white ^ 1u);
        EXPECT_EQ(Pixel(img.GetDib(), 3, 3), c.white ^ 1u);
    }
}

TEST(Resample, HalfResolutionTakesEverySecondPixel)
{
    HGLOBAL src = MakeDib24(100, 100, [](int x, int y) { return Rgb(x | (y << 8) | 0x550000); }, 7874, 7874);
    HGLOBAL out = ResampleDib24(src, 200, 200, 100, 100);
    ASSERT_NE(out, nullptr);
    const BITMAPINFOHEADER hdr = Header(out);
    EXPECT_EQ(hdr.biWidth, 50);
    EXPECT_EQ(hdr.biHeight, 50);
    EXPECT_EQ(hdr.biBitCount, 24);
    EXPECT_EQ(hdr.biSizeImage, 0u);
    EXPECT_EQ(hdr.biXPelsPerMeter, 3937);
    EXPECT_EQ(hdr.biYPelsPerMeter, 3937);
    EXPECT_EQ(GlobalSize(out), 40 + DibRowBytes(50, 24) * 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(Pixel(out, x, y), Pixel(src, 2 * x, 2 * y)) << x << "," << y;
    // And back to 200 dpi: each pixel an unblended copy, columns 0, 1, 1, 2, 2, ...
    HGLOBAL up = ResampleDib24(out, 100, 100, 200, 200);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(Header(up).biWidth, 100);
    EXPECT_EQ(Header(up).biXPelsPerMeter, 7874);
    const int cols[] = {0, 1, 1, 2, 2, 3, 3};
    for (int X = 0; X < 7; ++X)
        EXPECT_EQ(Pixel(up, X, 0), Pixel(out, cols[X], 0)) << X;
    for (int Y = 0; Y < 7; ++Y)
        EXPECT_EQ(Pixel(up, 0, Y), Pixel(out, 0, cols[Y])) << Y;
    EXPECT_EQ(Pixel(up, 99, 99), Pixel(out, 49, 49));
    GlobalFree(up);
    GlobalFree(out);
    GlobalFree(src);
}

TEST(Resample, ThreeTimesBlendsWithTheWeightsOfThePosition)
{
    // Source columns 0 .. 3 with blue 0, 30, 60, 90; rows alike in green.
    HGLOBAL src = MakeDib24(4, 4, [](int x, int y) { return Rgb(x * 30 + ((y * 30) << 8)); });
    HGLOBAL out = ResampleDib24(src, 100, 100, 300, 300);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Header(out).biWidth, 12);
    EXPECT_EQ(Header(out).biHeight, 12);
    // Column X: f = MulDiv(X, 1, 3), u = (X - 3f) / 3 clamped to 0 .. 1.
    const int blue[] = {0, 10, 30, 30, 40, 60, 60, 70, 90, 90, 90, 90};
    for (int X = 0; X < 12; ++X)
        EXPECT_EQ(int(Pixel(out, X, 0) & 0xFF), blue[X]) << X;
    for (int Y = 0; Y < 12; ++Y)
        EXPECT_EQ(int((Pixel(out, 0, Y) >> 8) & 0xFF), blue[Y]) << Y;
    // Column 1, row 1: weights 2/3 and 1/3 on both axes.
    EXPECT_EQ(Pixel(out, 1, 1), Rgb(10 | (10 << 8)));
    GlobalFree(out);

    // Rounded half away from zero: from 100 to 400 dpi column 1 is 3/4 of 0
    // and 1/4 of 2, that is 0.5, which gives 1.
    HGLOBAL two = MakeDib24(2, 1, [](int x, int) { return Rgb(x == 0 ? 0 : 2); });
    HGLOBAL r = ResampleDib24(two, 100, 100, 400, 100);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Header(r).biWidth, 8);
    EXPECT_EQ(Pixel(r, 1, 0) & 0xFF, 1u);
    EXPECT_EQ(Pixel(r, 3, 0) & 0xFF, 2u);
    GlobalFree(r);
    GlobalFree(two);
    GlobalFree(src);
}

TEST(Resample, RefusedInputs)
{
    HGLOBAL grey = MakeDib(4, 4, 8, GreyTable(256), [](int, int) { return 1u; });
    EXPECT_EQ(ResampleDib24(grey, 100, 100, 200, 200), nullptr);
    EXPECT_EQ(ResampleDib24(nullptr, 100, 100, 200, 200), nullptr);
    HGLOBAL src = MakeDib24(10, 10, Id);
    EXPECT_EQ(ResampleDib24(src, 0, 100, 200, 200), nullptr);
    EXPECT_EQ(ResampleDib24(src, 100, 100, -200, 200), nullptr);
    // Past the pixel cap (a 10 x 10 picture taken from 1 to 3,000,000 dpi).
    EXPECT_EQ(ResampleDib24(src, 1, 1, 3000000, 3000000), nullptr);
    // To nothing.
    EXPECT_EQ(ResampleDib24(src, 3000, 3000, 100, 100), nullptr);
    GlobalFree(src);
    GlobalFree(grey);
}

TEST(CreateFromBitmap, DepthFollowsTheBitmap)
{
    // A device bitmap (32 bits) becomes 24 bits; the rows come out bottom-up.
    CBitmap bmp;
    QImage q(3, 2, QImage::Format_ARGB32);
    q.fill(qRgb(10, 20, 30));
    q.setPixel(0, 0, qRgb(200, 100, 50));  // top-left as displayed
    ASSERT_TRUE(bmp.Attach(q));
    CImage img;
    ASSERT_TRUE(img.CreateFromBitmap(nullptr, &bmp, 200, 300));
    EXPECT_EQ(img.GetBitCount(), 24);
    EXPECT_EQ(img.GetWidth(), 3);
    EXPECT_EQ(img.GetHeight(), 2);
    EXPECT_EQ(Pixel(img.GetDib(), 0, 1), 0xC86432u);
    EXPECT_EQ(Pixel(img.GetDib(), 0, 0), 0x0A141Eu);
    int dx = 0, dy = 0;
    img.GetResolution(&dx, &dy);
    EXPECT_EQ(dx, 200);
    EXPECT_EQ(dy, 300);

    QImage mono(10, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(9, 0, 1);
    ASSERT_TRUE(img.CreateFromBitmap(mono, 100, 100));
    EXPECT_EQ(img.GetBitCount(), 1);
    EXPECT_EQ(img.GetPaletteSize(), 8);
    EXPECT_EQ(img.GetWhiteIndex(), 1);
    EXPECT_EQ(Pixel(img.GetDib(), 9, 0), 1u);
    EXPECT_EQ(Pixel(img.GetDib(), 8, 0), 0u);

    QImage grey(2, 2, QImage::Format_Grayscale8);
    grey.fill(77);
    ASSERT_TRUE(img.CreateFromBitmap(grey, 100, 100));
    EXPECT_EQ(img.GetBitCount(), 8);
    EXPECT_EQ(img.GetPaletteSize(), 1024);
    EXPECT_EQ(Pixel(img.GetDib(), 1, 1), 77u);

    EXPECT_FALSE(img.CreateFromBitmap(nullptr, nullptr, 100, 100));
    EXPECT_FALSE(img.CreateFromBitmap(QImage(), 100, 100));
}
