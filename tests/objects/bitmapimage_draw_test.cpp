// Drawing the picture 1:1 in logical units, within the clip rectangle.
#include <QImage>
#include <gtest/gtest.h>
#include "objects/image.h"
#include "platform/dc.h"
#include "tests/common/dibtest.h"
#include "tests/common/render.h"

using namespace dibtest;

namespace {

// A 6 x 4 picture: the top row as displayed red, the rest blue, the top-left
// pixel green.
CImage* MakePicture()
{
    // The caller owns the returned image; both tests put it in a unique_ptr at once.
    auto* img = new CImage;
    HGLOBAL h = MakeDib24(6, 4, [](int x, int y) -> Rgb {
        // y counts from the bottom row, as a DIB stores it, so y == 3 is the top of a picture 4
        // rows high.
        if (y == 3)
            return x == 0 ? 0x00FF00 : 0xFF0000;
        return 0x0000FF;
    });
    EXPECT_TRUE(img->SetDib(h));
    GlobalFree(h);
    return img;
}

} // namespace

TEST(ImageDraw, OneToOneUprightAndClipped)
{
    std::unique_ptr<CImage> img(MakePicture());
    // The clip rectangle is far larger than the picture, which must not be stretched to fill it:
    // column 6 and row 4 stay white.
    const QImage canvas = Render(10, 10, [&](CDC& dc) { EXPECT_TRUE(img->Draw(&dc, CRect(0, 0, 100, 100))); });
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(5, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(5, 3), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(6, 0), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(0, 4), qRgb(255, 255, 255));

    // Only the part inside the clip rectangle is drawn, at its own place.
    const QImage part = Render(10, 10, [&](CDC& dc) { EXPECT_TRUE(img->Draw(&dc, CRect(1, 0, 3, 2))); });
    // The right and bottom edges are exclusive, so CRect(1, 0, 3, 2) lets through columns 1 and 2
    // of rows 0 and 1. Pixel (1, 0) is red, not green, because the picture is not shifted to the
    // corner of the clip.
    EXPECT_EQ(part.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(part.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(part.pixel(2, 1), qRgb(0, 0, 255));
    EXPECT_EQ(part.pixel(3, 0), qRgb(255, 255, 255));
    EXPECT_EQ(part.pixel(1, 2), qRgb(255, 255, 255));
}

TEST(ImageDraw, FollowsTheMappingMode)
{
    std::unique_ptr<CImage> img(MakePicture());
    const QImage canvas = Render(20, 20, [&](CDC& dc) {
        // Each logical unit becomes 2 x 2 device pixels, so the 6 x 4 picture covers 12 x 8: (11,
        // 7) is its last pixel, and column 12 and row 8 are outside.
        Zoom(dc, 2, 1);
        EXPECT_TRUE(img->Draw(&dc, CRect(0, 0, 6, 4)));
    });
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(11, 7), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(12, 2), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(2, 8), qRgb(255, 255, 255));
}

TEST(ImageDraw, EmptyImageDrawsNothing)
{
    CImage img;
    const QImage canvas = Render(4, 4, [&](CDC& dc) { EXPECT_FALSE(img.Draw(&dc, CRect(0, 0, 4, 4))); });
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}
