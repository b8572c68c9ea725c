#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/dc.h"
#include "platform/overlay.h"

namespace {


QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

COLORREF At(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

}  // namespace

TEST(DeviceContext, RectangleLeavesOutRightAndBottomEdges)
{
    QImage img = White(40, 40);
    {
        QPainter p(&img);
        CDC dc(&p);
        CBrush red(kRed);
        dc.SelectObject(&red);
        dc.Rectangle(10, 10, 20, 20);
    }
    // The frame (black pen of one pixel) is on the outermost pixels inside.
    EXPECT_EQ(At(img, 10, 10), kBlack);
    EXPECT_EQ(At(img, 19, 19), kBlack);
    EXPECT_EQ(At(img, 19, 15), kBlack);
    EXPECT_EQ(At(img, 15, 19), kBlack);
    EXPECT_EQ(At(img, 20, 15), kWhite);
    EXPECT_EQ(At(img, 15, 20), kWhite);
    EXPECT_EQ(At(img, 9, 15), kWhite);
    EXPECT_EQ(At(img, 11, 11), kRed);
    EXPECT_EQ(At(img, 18, 18), kRed);
}

TEST(DeviceContext, Explore)
{
    QImage img = White(40, 40);
    {
        QPainter p(&img);
        CDC dc(&p);
        dc.MoveTo(5, 5);
        dc.LineTo(15, 5);
        dc.MoveTo(5, 10);
        dc.LineTo(5, 20);
        CPen wide(PS_SOLID, 3, kRed);
        dc.SelectObject(&wide);
        dc.MoveTo(20, 30);
        dc.LineTo(30, 30);
        CPen dot(PS_DOT, 0, kBlack);
        dc.SelectObject(&dot);
        dc.SetBkColor(RGB(0, 0, 255));
        dc.MoveTo(0, 35);
        dc.LineTo(20, 35);
    }
    for (int y : {5, 29, 30, 31, 32, 35}) {
        std::string s;
        for (int x = 0; x < 36; ++x) {
            COLORREF c = At(img, x, y);
            s += c == kWhite ? '.' : c == kBlack ? '#' : c == kRed ? 'r' : c == RGB(0,0,255) ? 'b' : '?';
        }
        printf("y=%2d %s\n", y, s.c_str());
    }
    for (int y = 8; y < 22; ++y) printf("%c", At(img, 5, y) == kBlack ? '#' : '.');
    printf("\n");
}
