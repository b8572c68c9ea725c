// The barcode module through its entry points: widths, drawing decoded back by
// zbarimg, rejected data, and the loader without the module.
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include "tests/common/zbar.h"
#include "components/barcode/barcode.h"
#include "tests/common/needs.h"

namespace {

const BarcodeEntries& Entries()
{
    static const BarcodeEntries e = LoadBarcodeLibrary(QStringLiteral(ORV_BIN_DIR));
    return e;
}

// Renders as the barcode object does: white bitmap of width + 2 margins by 100
// pixels, bars drawn from the side margin.
QImage Render(const char* cmd, int lineWidth, int margin, int* width = nullptr)
{
    const int w = Entries().pfnGetBarcodeWidth(cmd, short(lineWidth), nullptr);
    if (width)
        *width = w;
    if (w < 1)
        return {};
    QImage img(w + 2 * margin, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    CDC dc(&p);
    const int rc = Entries().pfnBarcodeDisplay2(cmd, 0, 0, short(margin), 100, short(lineWidth), &dc);
    p.end();
    EXPECT_EQ(rc, 0) << cmd;
    return img;
}


}  // namespace

// Each entry is the one it is kept as: the width is the symbol's modules
// times the line width, the drawing with a side margin starts its bars after
// it, and the older drawing without one draws the same bars at its x.
TEST(BarcodeLibrary, ModuleHasAllEntries)
{
    const BarcodeEntries& e = Entries();
    ASSERT_NE(e.pfnGetBarcodeWidth, nullptr);
    ASSERT_NE(e.pfnBarcodeDisplay2, nullptr);
    ASSERT_NE(e.pfnBarcodeDisplay, nullptr);
    // Three functions: one name taken twice is caught before a call with the
    // other's arguments.
    ASSERT_NE(reinterpret_cast<void*>(e.pfnBarcodeDisplay), reinterpret_cast<void*>(e.pfnBarcodeDisplay2));
    ASSERT_NE(reinterpret_cast<void*>(e.pfnBarcodeDisplay), reinterpret_cast<void*>(e.pfnGetBarcodeWidth));
    ASSERT_NE(reinterpret_cast<void*>(e.pfnBarcodeDisplay2), reinterpret_cast<void*>(e.pfnGetBarcodeWidth));
    const char* cmd = "JAN-4901234567894";
    EXPECT_EQ(e.pfnGetBarcodeWidth(cmd, 2, nullptr), 2 * 95);
    const int margin = 9, height = 40;
    const auto draw = [&](const std::function<int(CDC*)>& f) {
        QImage img(2 * 95 + 2 * margin, 50, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        CDC dc(&p);
        EXPECT_EQ(f(&dc), 0);
        p.end();
        return img;
    };
    const QImage withMargin = draw([&](CDC* dc) { return e.pfnBarcodeDisplay2(cmd, 0, 0, short(margin), short(height), 2, dc); });
    const QImage atX = draw([&](CDC* dc) { return e.pfnBarcodeDisplay(cmd, margin, 0, short(height), 2, dc); });
    for (int y : {0, height - 1}) {
        EXPECT_EQ(withMargin.pixel(margin - 1, y), qRgb(255, 255, 255)) << y;
        EXPECT_EQ(withMargin.pixel(margin, y), qRgb(0, 0, 0)) << y;           // the start guard
        EXPECT_EQ(withMargin.pixel(margin + 189, y), qRgb(0, 0, 0)) << y;     // the end guard
        EXPECT_EQ(withMargin.pixel(margin + 190, y), qRgb(255, 255, 255)) << y;
    }
    EXPECT_EQ(withMargin.pixel(margin, height), qRgb(255, 255, 255)) << "drawn beyond its height";
    EXPECT_EQ(atX, withMargin);
}

TEST(BarcodeLibrary, EverySymbologyDecodesAtTwoLineWidths)
{
    ORV_NEED_TOOL("zbarimg");
    struct Case {
        const char* cmd;
        const char* decoded;
    } cases[] = {
        {"C39-*ABC-123*", "ABC-123"},
        {"JAN-4901234567894", "4901234567894"},
        {"JAS-49012347", "49012347"},
        {"NW7-A123456D", "A123456D"},
        {"ITF-12345678", "12345678"},
    };
    for (const Case& c : cases) {
        int w1 = 0, w2 = 0;
        const QImage narrow = Render(c.cmd, 2, 20, &w1);
        const QImage wide = Render(c.cmd, 3, 30, &w2);
        ASSERT_GT(w1, 0) << c.cmd;
        EXPECT_EQ(w2 * 2, w1 * 3) << c.cmd;
        EXPECT_EQ(DecodeBarcode(narrow), QString::fromLatin1(c.decoded)) << c.cmd;
        EXPECT_EQ(DecodeBarcode(wide), QString::fromLatin1(c.decoded)) << c.cmd;
    }
}

TEST(BarcodeLibrary, WidthGrowsWithLineWidth)
{
    for (const char* cmd : {"C39-*A*", "JAN-4901234567894", "JAS-49012347", "NW7-A1B", "ITF-00"}) {
        int prev = 0;
        for (int lw = 1; lw <= 4; ++lw) {
            const int w = Entries().pfnGetBarcodeWidth(cmd, short(lw), nullptr);
            EXPECT_GT(w, prev) << cmd << " " << lw;
            prev = w;
        }
    }
    // The EAN symbols have a fixed number of modules.
    EXPECT_EQ(Entries().pfnGetBarcodeWidth("JAN-4901234567894", 1, nullptr), 95);
    EXPECT_EQ(Entries().pfnGetBarcodeWidth("JAS-49012347", 1, nullptr), 67);
}

TEST(BarcodeLibrary, BarsStartAtTheMarginAndEndAtTheWidth)
{
    int w = 0;
    const int margin = 17;
    const QImage img = Render("JAN-4901234567894", 2, margin, &w);
    ASSERT_EQ(img.width(), w + 2 * margin);
    for (int y : {0, 50, 99}) {
        EXPECT_EQ(img.pixel(margin - 1, y), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(margin, y), qRgb(0, 0, 0));        // the start guard
        EXPECT_EQ(img.pixel(margin + w - 1, y), qRgb(0, 0, 0)); // the end guard
        EXPECT_EQ(img.pixel(margin + w, y), qRgb(255, 255, 255));
    }
}

TEST(BarcodeLibrary, RejectedDataHasNoWidthAndDrawsNothing)
{
    const char* bad[] = {
        "",
        "JAN-",                // empty data
        "JAN-490123456789A",   // a letter in JAN
        "JAN-4901234567890",   // wrong check digit
        "JAN-490123456789",    // no check digit
        "JAS-49012340",        // wrong check digit
        "JAS-4901234",
        "C39-**",
        "C39-*abc*",           // Code 39 has no lower case
        "C39-ABC",             // no start and stop characters
        "NW7-123456",          // no start and stop characters
        "NW7-AD",
        "NW7-A12X4D",
        "ITF-123",             // odd number of digits
        "ITF-",
        "ITF-12A4",
        "QR-12345",
    };
    QImage img(50, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    CDC dc(&p);
    for (const char* cmd : bad) {
        EXPECT_LE(Entries().pfnGetBarcodeWidth(cmd, 2, &dc), 0) << cmd;
        EXPECT_NE(Entries().pfnBarcodeDisplay2(cmd, 0, 0, 5, 100, 2, &dc), 0) << cmd;
    }
    EXPECT_LE(Entries().pfnGetBarcodeWidth(nullptr, 2, &dc), 0);
    EXPECT_LE(Entries().pfnGetBarcodeWidth("JAN-4901234567894", 0, &dc), 0);
    EXPECT_NE(Entries().pfnBarcodeDisplay2("JAN-4901234567894", 0, 0, 5, 100, 2, nullptr), 0);
    p.end();
    for (int x = 0; x < img.width(); ++x)
        ASSERT_EQ(img.pixel(x, 50), qRgb(255, 255, 255)) << x;
}

TEST(BarcodeLibrary, DrawsInTheDeviceContextsCoordinates)
{
    // The bars go through the device context, so its transformation applies.
    const int w = Entries().pfnGetBarcodeWidth("ITF-00", 1, nullptr);
    QImage img(2 * w + 40, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(10, 5);
    p.scale(2, 0.5);
    CDC dc(&p);
    EXPECT_EQ(Entries().pfnBarcodeDisplay2("ITF-00", 0, 0, 5, 100, 1, &dc), 0);
    p.end();
    EXPECT_EQ(img.pixel(19, 30), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(20, 30), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(20, 54), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(20, 56), qRgb(255, 255, 255));
}

TEST(BarcodeLibrary, MissingOrBrokenModuleLeavesEntriesEmpty)
{
    QTemporaryDir dir;
    BarcodeEntries none = LoadBarcodeLibrary(dir.path());
    EXPECT_EQ(none.pfnGetBarcodeWidth, nullptr);
    EXPECT_EQ(none.pfnBarcodeDisplay2, nullptr);
    EXPECT_EQ(none.pfnBarcodeDisplay, nullptr);

    QFile junk(dir.filePath(QString::fromLatin1(kBarcodeLibraryName)));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    BarcodeEntries broken = LoadBarcodeLibrary(dir.path());
    EXPECT_EQ(broken.pfnGetBarcodeWidth, nullptr);
    EXPECT_EQ(broken.pfnBarcodeDisplay2, nullptr);
}
