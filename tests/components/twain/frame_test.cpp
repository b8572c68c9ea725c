// Scanned frames become packed DIBs only when their parameters and bytes agree.
#include <gtest/gtest.h>
#include <vector>
#include "components/twain/sanescan.h"
#include "platform/dib.h"

namespace {

SANE_Parameters Params(SANE_Frame format, int depth, int ppl, int bpl, int lines)
{
    SANE_Parameters p{};
    p.format = format;
    p.last_frame = SANE_TRUE;
    p.depth = depth;
    p.pixels_per_line = ppl;
    p.bytes_per_line = bpl;
    p.lines = lines;
    return p;
}

struct Dib {
    explicit Dib(HGLOBAL h) : h(h), base(h ? static_cast<unsigned char*>(GlobalLock(h)) : nullptr)
    {
        if (h) {
            EXPECT_TRUE(ValidatePackedDib(base, GlobalSize(h), &layout));
        }
    }
    ~Dib()
    {
        if (h) {
            GlobalUnlock(h);
            GlobalFree(h);
        }
    }
    // Byte x of the image row y counted from the top.
    unsigned char At(int y, int x) const
    {
        return base[layout.bitsOffset + size_t(layout.height - 1 - y) * layout.rowBytes + size_t(x)];
    }
    const RGBQUAD& Color(int i) const { return reinterpret_cast<const RGBQUAD*>(base + layout.headerSize)[i]; }
    HGLOBAL h;
    unsigned char* base;
    DibLayout layout;
};

}  // namespace

TEST(ScannedFrame, ParametersThatDoNotMatchTheBytesAreRefused)
{
    const std::vector<unsigned char> bytes(100, 0x80);
    struct Case {
        const char* what;
        SANE_Parameters p;
        size_t size;
    } cases[] = {
        {"line shorter than its pixels", Params(SANE_FRAME_GRAY, 8, 10, 9, 2), 20},
        {"rgb line shorter than its pixels", Params(SANE_FRAME_RGB, 8, 4, 11, 2), 24},
        {"less than one line", Params(SANE_FRAME_GRAY, 8, 10, 10, 5), 9},
        {"no pixels", Params(SANE_FRAME_GRAY, 8, 0, 10, 5), 50},
        {"negative line length", Params(SANE_FRAME_GRAY, 8, 10, -10, 5), 50},
        {"depth 4", Params(SANE_FRAME_GRAY, 4, 10, 5, 5), 25},
        {"rgb line art", Params(SANE_FRAME_RGB, 1, 8, 3, 5), 15},
        {"one pass of three", Params(SANE_FRAME_RED, 8, 10, 10, 5), 50},
        {"no bytes", Params(SANE_FRAME_GRAY, 8, 10, 10, -1), 0},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> b(bytes.begin(), bytes.begin() + long(c.size));
        HGLOBAL h = twain::FrameToDib(c.p, b, 100, nullptr);
        EXPECT_EQ(h, nullptr) << c.what;
        if (h)
            GlobalFree(h);
    }
}

// A frame is taken only at the size the device announced: whole lines, as
// many as it said when it said. A device that sends twice the bytes (16-bit
// samples announced as 8) or stops short gives no picture.
TEST(ScannedFrame, AFrameOfAnotherSizeThanAnnouncedIsRefused)
{
    const struct Case {
        const char* what;
        int lines;  // announced, -1 unknown
        size_t size;
        int height;  // 0: refused
    } cases[] = {
        {"three lines announced and sent", 3, 30, 3},
        {"five lines of an unknown count", -1, 50, 5},
        {"twice the bytes announced", 3, 60, 0},
        {"more than announced, not whole lines", 3, 55, 0},
        {"fewer lines than announced", 3, 20, 0},
        {"half a line more of an unknown count", -1, 55, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes(c.size, 7);
        const SANE_Parameters p = Params(SANE_FRAME_GRAY, 8, 10, 10, c.lines);
        EXPECT_EQ(twain::FrameMatches(p, c.size), c.height > 0);
        TW_IMAGEINFO info{};
        Dib d(twain::FrameToDib(p, bytes, 100, &info));
        if (c.height == 0) {
            EXPECT_EQ(d.h, nullptr);
            continue;
        }
        ASSERT_NE(d.h, nullptr);
        EXPECT_EQ(d.layout.height, c.height);
        EXPECT_EQ(info.ImageLength, c.height);
    }
}

TEST(ScannedFrame, PixelsKeepTheirPlaceAndColour)
{
    // Colour, two pixels by two lines, padded lines of 8 bytes.
    const std::vector<unsigned char> rgb = {10, 20, 30, 40, 50, 60, 0, 0,    //
                                            70, 80, 90, 1, 2, 3, 0, 0};
    TW_IMAGEINFO info{};
    Dib c(twain::FrameToDib(Params(SANE_FRAME_RGB, 8, 2, 8, 2), rgb, 300, &info));
    ASSERT_NE(c.h, nullptr);
    EXPECT_EQ(c.layout.bitCount, 24);
    EXPECT_EQ(c.At(0, 0), 30);   // blue first, top line first in the picture
    EXPECT_EQ(c.At(0, 2), 10);
    EXPECT_EQ(c.At(1, 3), 3);
    EXPECT_EQ(c.At(1, 5), 1);
    EXPECT_EQ(info.XResolution.Whole, 300);
    EXPECT_EQ(info.SamplesPerPixel, 3);
    EXPECT_EQ(info.BitsPerPixel, 24);

    // 16-bit grey keeps the high byte of each sample.
    const std::vector<unsigned char> grey16 = {0x34, 0x12, 0xFF, 0xAB};
    Dib g(twain::FrameToDib(Params(SANE_FRAME_GRAY, 16, 2, 4, 1), grey16, 200, nullptr));
    ASSERT_NE(g.h, nullptr);
    EXPECT_EQ(g.layout.bitCount, 8);
    EXPECT_EQ(g.At(0, 0), 0x12);
    EXPECT_EQ(g.At(0, 1), 0xAB);
    EXPECT_EQ(g.Color(200).rgbRed, 200);

    // Line art: SANE's set bit is black, and black is the palette's first entry.
    const std::vector<unsigned char> art = {0xF0};
    TW_IMAGEINFO artInfo{};
    Dib m(twain::FrameToDib(Params(SANE_FRAME_GRAY, 1, 8, 1, 1), art, 200, &artInfo));
    ASSERT_NE(m.h, nullptr);
    EXPECT_EQ(m.layout.bitCount, 1);
    EXPECT_EQ(m.Color(0).rgbRed, 0);
    EXPECT_EQ(m.Color(1).rgbRed, 255);
    EXPECT_EQ(m.At(0, 0), 0x0F);
    EXPECT_EQ(artInfo.PixelType, TWPT_BW);
}

TEST(ScannedFrame, ResolutionAsFixedPoint)
{
    const TW_FIX32 a = twain::ToFix32(299.5);
    EXPECT_EQ(a.Whole, 299);
    EXPECT_EQ(a.Frac, 0x8000);
    const TW_FIX32 b = twain::ToFix32(600);
    EXPECT_EQ(b.Whole, 600);
    EXPECT_EQ(b.Frac, 0);
}
