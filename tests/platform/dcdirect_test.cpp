// Text and rectangles written straight into 32-bit images must give the very
// pixels of the painter's own drawing, which a clip forces.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "tests/common/render.h"
#include "platform/dc.h"
#include "tests/common/dibtest.h"

namespace {

struct Case {
    const char* name;
    QImage::Format format;
    QPoint shift;
    COLORREF text;
};

void DrawScene(QImage& img, const Case& c, bool clipped)
{
    img.fill(QColor(250, 240, 200));
    QPainter p(&img);
    p.translate(c.shift);
    if (clipped)
        p.setClipRect(QRect(-100, -100, 1000, 1000));  // all of it, yet the painter draws
    CDC dc(&p);
    CPen pen(PS_SOLID, 0, RGB(0, 0, 128));
    CBrush brush(RGB(228, 255, 228));
    LOGFONT lf{};
    lf.lfHeight = 15;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    SetFaceName(lf, QStringLiteral("ＭＳ Ｐゴシック"));
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(c.text);
    for (int i = 0; i < 6; ++i) {
        CRect r(-5 + i * 31, 4 + i * 17, 120 + i * 31, 30 + i * 17);  // overlapping, past the left edge
        dc.Rectangle(&r);
        dc.TextOut(r.left + 2, r.top + 2, QStringLiteral("請求書 Wave, fi ｶﾅ１２"));
    }
    dc.Rectangle(200, 150, 201, 190);
    dc.Rectangle(210, 150, 212, 152);
    dc.TextOut(190, 185, QStringLiteral("端の文字"));  // past the bottom and right edges
}

TEST(DirectDrawing, SamePixelsAsThePainter)
{
    const Case cases[] = {
        {"rgb32", QImage::Format_RGB32, QPoint(0, 0), RGB(0, 0, 0)},
        {"rgb32 shifted", QImage::Format_RGB32, QPoint(7, -3), RGB(200, 30, 30)},
        {"premultiplied", QImage::Format_ARGB32_Premultiplied, QPoint(0, 0), RGB(90, 90, 90)},
        {"premultiplied shifted", QImage::Format_ARGB32_Premultiplied, QPoint(-4, 9), RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage direct(230, 200, c.format), painted(230, 200, c.format);
        DrawScene(direct, c, false);
        DrawScene(painted, c, true);
        EXPECT_EQ(direct, painted) << FirstDifference(direct, painted).toStdString();
        // The scene drew: frame, fill and ink are there.
        EXPECT_EQ(direct.pixel(10 + c.shift.x(), 4 + c.shift.y()), QColor(0, 0, 128).rgb());
        EXPECT_EQ(direct.pixel(10 + c.shift.x(), 6 + c.shift.y()), QColor(228, 255, 228).rgb());
    }
}

// A 24-bit bottom-up picture drawn 1:1, whole and in parts of every width
// up to past a few pixel groups, on the screen's straight copy and on the
// painter (a clip forces it).
TEST(DirectDrawing, BottomUpPictureRowsAsThePainterDraws)
{
    HGLOBAL block = dibtest::MakeDibFromTop(37, 9, 24, [](int x, int y) { return RGB(x * 7, y * 25, (x * y) % 256); });
    const QByteArray dib = dibtest::BlockBytes(block);
    GlobalFree(block);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const void* bits = dib.data() + 40;
    for (int left = 0; left < 3; ++left) {
        for (int width = 1; width <= 37 - left; ++width) {
            SCOPED_TRACE(testing::Message() << "from " << left << ", " << width << " wide");
            const auto draw = [&](bool clipped) {
                QImage img(50, 20, QImage::Format_RGB32);
                img.fill(Qt::white);
                QPainter p(&img);
                if (clipped)
                    p.setClipRect(QRect(-100, -100, 1000, 1000));
                CDC dc(&p);
                dc.StretchDIBits(3, 2, width, 9, left, 0, width, 9, bits, info, 0, SRCCOPY);
                p.end();
                return img;
            };
            const QImage direct = draw(false), painted = draw(true);
            EXPECT_TRUE(direct == painted);
            EXPECT_EQ(direct.pixel(3, 2), qRgb(left * 7, 0, 0));
        }
    }
}

}  // namespace
