#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "platform/dc.h"
#include "tests/common/dibtest.h"
#include "tests/common/pdfpage.h"
#include "tests/common/render.h"
#include "tests/common/needs.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// One figure for every device: a red rectangle, a one-pixel line, a 4 x 2
// picture stretched and a wide line, in units of 1/100 inch.
void Figure(CDC& dc)
{
    CBrush red(kRed);
    dc.SelectObject(&red);
    CPen none(PS_NULL, 0, 0);
    dc.SelectObject(&none);
    dc.Rectangle(10, 10, 30, 25);
    dc.SelectStockObject(BLACK_PEN);
    dc.MoveTo(10, 40);
    dc.LineTo(60, 40);
    // 24 bits, 4 x 2: the top row blue, the bottom row red.
    HGLOBAL block = dibtest::MakeDibFromTop(4, 2, 24, [](int, int y) { return y == 0 ? RGB(0, 0, 255) : RGB(255, 0, 0); });
    QByteArray dib = dibtest::BlockBytes(block);
    GlobalFree(block);
    dc.StretchDIBits(40, 10, 20, 10, 0, 0, 4, 2, dib.data() + 40, reinterpret_cast<BITMAPINFO*>(dib.data()), 0, SRCCOPY);
}

void Map(CDC& dc)
{
    // 1/100 inch to the device's pixels.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}

}  // namespace

TEST(DeviceContextPdf, EdgesLandWhereTheMappingSays)
{
    ORV_NEED_TOOL("pdftoppm");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage page = PrintPdfPage(dir.filePath(QStringLiteral("figure.pdf")), QSizeF(1, 1), 600, [](CDC& dc) {
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
        EXPECT_TRUE(dc.IsPrinting());
        Map(dc);
        Figure(dc);
    });
    ASSERT_EQ(page.size(), QSize(600, 600));

    // The rectangle (10, 10)-(30, 25) is device pixels 60-179 by 60-149.
    EXPECT_EQ(At(page, 60, 100), kRed);
    EXPECT_EQ(At(page, 59, 100), RGB(255, 255, 255));
    EXPECT_EQ(At(page, 179, 100), kRed);
    EXPECT_EQ(At(page, 180, 100), RGB(255, 255, 255));
    EXPECT_EQ(At(page, 100, 60), kRed);
    EXPECT_EQ(At(page, 100, 59), RGB(255, 255, 255));
    EXPECT_EQ(At(page, 100, 149), kRed);
    EXPECT_EQ(At(page, 100, 150), RGB(255, 255, 255));
    // The line at y 40 is the one device row 240.
    EXPECT_EQ(At(page, 200, 240), RGB(0, 0, 0));
    EXPECT_EQ(At(page, 200, 239), RGB(255, 255, 255));
    EXPECT_EQ(At(page, 200, 241), RGB(255, 255, 255));
    EXPECT_EQ(At(page, 60, 240), RGB(0, 0, 0));
    // The picture (40, 10)-(60, 20): pixels 240-359 by 60-119, blue above red.
    EXPECT_EQ(At(page, 240, 60), kBlue);
    EXPECT_EQ(At(page, 359, 89), kBlue);
    EXPECT_EQ(At(page, 300, 90), kRed);
    EXPECT_EQ(At(page, 359, 119), kRed);
    EXPECT_EQ(At(page, 360, 100), RGB(255, 255, 255));
    EXPECT_EQ(At(page, 300, 120), RGB(255, 255, 255));
    EXPECT_EQ(At(page, 239, 100), RGB(255, 255, 255));

    // The same figure into an image at 600 dpi lands on the same pixels.
    QImage img(600, 600, QImage::Format_RGB32);
    img.setDotsPerMeterX(23622);
    img.setDotsPerMeterY(23622);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        CDC dc(&painter);
        Map(dc);
        Figure(dc);
    }
    for (QPoint q : {QPoint(60, 100), QPoint(59, 100), QPoint(179, 149), QPoint(180, 150), QPoint(200, 240),
                     QPoint(200, 241), QPoint(240, 60), QPoint(359, 119), QPoint(360, 119), QPoint(240, 90)})
        EXPECT_EQ(At(img, q.x(), q.y()), At(page, q.x(), q.y())) << q.x() << "," << q.y();
}

namespace {

// "colour-space components" of each image that pdfimages lists, in order.
QStringList PdfImageKinds(const QString& pdf)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdfimages")), {QStringLiteral("-list"), pdf});
    p.waitForFinished(30000);
    QStringList kinds;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(QLatin1Char(' '));
        if (f.size() > 6)
            kinds << f[5] + QLatin1Char(' ') + f[6];
    }
    return kinds;
}

std::vector<RGBQUAD> GreyTable(bool tinted)
{
    std::vector<RGBQUAD> t(256);
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = RGBQUAD{BYTE(i), BYTE(i), BYTE(tinted && i == 7 ? 200 : i), 0};
    return t;
}

}  // namespace

// A grey picture goes into the PDF with one channel, a colour one with three;
// the pen and brush chosen before the picture keep their colours after it.
TEST(DeviceContextPdf, GreyPicturesAreStoredGreyAndTheColoursAroundThemStay)
{
    ORV_NEED_TOOL("pdftoppm");
    ORV_NEED_TOOL("pdfimages");
    struct Case {
        const char* name;
        int bits;
        std::vector<RGBQUAD> table;
        std::function<std::uint32_t(int, int)> value;
        QString kind;
        COLORREF right;  // the right half as printed
    };
    // Two halves, 60 on the left and 123 on the right.
    const auto halves = [](int x, int) { return x < 4 ? 60u : 123u; };
    const auto greyRgb = [halves](int x, int y) { const std::uint32_t v = halves(x, y); return v | v << 8 | v << 16; };
    const Case cases[] = {
        {"8 bits, grey palette", 8, GreyTable(false), halves, QStringLiteral("gray 1"), RGB(123, 123, 123)},
        {"24 bits, grey pixels", 24, {}, greyRgb, QStringLiteral("gray 1"), RGB(123, 123, 123)},
        {"8 bits, a coloured entry in use", 8, GreyTable(true),
         [halves](int x, int y) { return x == 0 && y == 0 ? 7u : halves(x, y); }, QStringLiteral("rgb 3"),
         RGB(123, 123, 123)},
        {"24 bits, colour", 24, {}, [halves](int x, int y) { return halves(x, y) << 16; }, QStringLiteral("rgb 3"),
         RGB(123, 0, 0)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HGLOBAL block = dibtest::MakeDib(8, 8, c.bits, c.table, c.value);
        QByteArray dib = dibtest::BlockBytes(block);
        GlobalFree(block);
        const int bitsOffset = 40 + int(c.table.size()) * 4;
        const QString pdf = dir.filePath(QStringLiteral("picture.pdf"));
        const QImage page = PrintPdfPage(pdf, QSizeF(1, 1), 100, [&](CDC& dc) {
            Map(dc);
            CPen red(PS_SOLID, 4, kRed);
            CBrush blue(kBlue);
            CPen* oldPen = dc.SelectObject(&red);
            CBrush* oldBrush = dc.SelectObject(&blue);
            dc.MoveTo(10, 10);
            dc.LineTo(90, 10);
            dc.Rectangle(10, 20, 30, 40);
            dc.StretchDIBits(35, 45, 30, 30, 0, 0, 8, 8, dib.data() + bitsOffset,
                             reinterpret_cast<BITMAPINFO*>(dib.data()), 0, SRCCOPY);
            dc.MoveTo(10, 90);
            dc.LineTo(90, 90);
            dc.Rectangle(70, 20, 90, 40);
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
        });
        ASSERT_EQ(page.size(), QSize(100, 100));
        EXPECT_EQ(PdfImageKinds(pdf), QStringList{c.kind});
        EXPECT_EQ(At(page, 50, 10), kRed);
        EXPECT_EQ(At(page, 20, 30), kBlue);
        EXPECT_EQ(At(page, 50, 90), kRed);
        EXPECT_EQ(At(page, 80, 30), kBlue);
        // The right half covers device pixels 50-64 by 45-74.
        EXPECT_EQ(At(page, 58, 60), c.right) << std::hex << At(page, 58, 60);
    }
}
