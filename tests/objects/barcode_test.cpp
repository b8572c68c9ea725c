// The barcode object: command strings, bands, the cached rendering, drawing
// decoded back by zbarimg, and the object without the barcode library.
#include <gtest/gtest.h>
#include "tests/common/barcodesamples.h"
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include "tests/common/zbar.h"
#include "objects/drawbarcode.h"
#include "objfakes.h"
#include "tests/common/render.h"
#include "tests/common/needs.h"

namespace {

// Checks CDrawBarcode from its command strings through to pictures that zbarimg reads back.
// LibraryServices hands the objects the real barcode library, or an empty set of entries, and
// counts the requests; the Barcode fixture installs it for the length of one test. The drawing
// tests set fields on an object, draw it into an image and look at which rows or pixels are dark,
// so they depend on the box being placed at known coordinates.
class LibraryServices : public CObjectServices {
public:
    BarcodeEntries GetBarcodeEntries() const override
    {
        // Loaded at the first request and then shared by the tests of this process; the loaded
        // flag only chooses whether the entries are handed out.
        static const BarcodeEntries e = LoadBarcodeLibrary(QStringLiteral(ORV_BIN_DIR));
        // Counted even when the answer is empty. An unchanged count across a Draw shows that the
        // cached rendering was used.
        ++calls;
        return loaded ? e : BarcodeEntries();
    }
    // Stands in for the property sheet: TRUE is a confirmed sheet, FALSE a cancelled one.
    BOOL RunBarcodeSheet(CDrawObj*) override { return confirm; }
    bool loaded = true;
    BOOL confirm = FALSE;
    mutable int calls = 0;
};

// SetUp passes out a pointer to the services member, so TearDown has to take it back before the
// fixture is destroyed.
class Barcode : public ::testing::Test {
protected:
    void SetUp() override { SetObjectServices(&services); }
    void TearDown() override { SetObjectServices(nullptr); }
    ProfileScope profile;
    LibraryServices services;
};


bool IsBlack(COLORREF c)
{
    // All three channels must be dark, so the pure red and pure blue grounds some tests paint do
    // not count as bars.
    return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
}

// Rows of the image that hold any dark pixel between x0 and x1.
std::vector<int> DarkRows(const QImage& img, int x0, int x1)
{
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (IsBlack(At(img, x, y))) {
                rows.push_back(y);
                // One dark pixel is enough, so a row is listed once and in rising order: front()
                // is the topmost dark row, back() the lowest, and size() their number.
                break;
            }
    return rows;
}

} // namespace

// Needs no fixture, as both functions are static and work without a library. For NW7 the start and
// stop numbers pick a letter from A to D: 0 and 3 around "123" give "A123D". The unknown type 7
// gives two empty strings.
TEST(BarcodeText, CommandStringAndDisplayTextOfEveryType)
{
    struct Case {
        int type, start, stop;
        const char* data;
        const char* cmd;
        const char* text;
    } cases[] = {
        {barcodeCode39, 0, 0, "ABC", "C39-*ABC*", "*ABC*"},
        {barcodeJan13, 0, 0, "4901234567894", "JAN-4901234567894", "4901234567894"},
        {barcodeJan8, 0, 0, "49012347", "JAS-49012347", "49012347"},
        {barcodeNw7, 0, 3, "123", "NW7-A123D", "A123D"},
        {barcodeNw7, 2, 1, "9", "NW7-C9B", "C9B"},
        {barcodeItf, 0, 0, "1234", "ITF-1234", "1234"},
        {7, 0, 0, "1234", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(CDrawBarcode::MakeCommandString(QString::fromLatin1(c.data), c.type, c.start, c.stop),
                  QString::fromLatin1(c.cmd));
        EXPECT_EQ(CDrawBarcode::MakeDisplayText(QString::fromLatin1(c.data), c.type, c.start, c.stop),
                  QString::fromLatin1(c.text));
    }
}

TEST_F(Barcode, NewObjectDefaults)
{
    FakeDoc doc;
    CDrawBarcode b(CRect(0, 0, 200, 90), &doc);
    EXPECT_EQ(b.m_nKind, kindBarcode);
    EXPECT_EQ(b.m_nType, barcodeCode39);
    EXPECT_TRUE(b.m_bShowText);
    EXPECT_EQ(b.m_nSideMargin, 20);
    // The top, bar and bottom heights are shares of the box, not units. They add up to 90, so in a
    // box 90 high each share equals its height in units.
    EXPECT_EQ(b.m_nTopMargin, 20);
    EXPECT_EQ(b.m_nBottomMargin, 20);
    EXPECT_EQ(b.m_nBarHeight, 50);
    EXPECT_EQ(b.m_nLineWidth, 2);
    EXPECT_EQ(b.m_logfont.lfHeight, 17);
    EXPECT_FALSE(b.HasData());
    EXPECT_EQ(b.m_pBitmap, nullptr);
}

TEST_F(Barcode, ValidDataIsWhatTheLibraryMeasures)
{
    FakeDoc doc;
    CDrawBarcode b(CRect(0, 0, 200, 90), &doc);
    // Each bad text breaks a rule of its type: lower case in Code 39, 12 digits instead of 13, 7
    // instead of 8, a letter among the NW7 digits, an odd number of digits for ITF.
    struct Case {
        int type;
        const char* good;
        const char* bad;
    } cases[] = {
        {barcodeCode39, "ABC-12", "abc"},
        {barcodeJan13, "4901234567894", "490123456789"},
        {barcodeJan8, "49012347", "4901234"},
        {barcodeNw7, "123456", "12A4"},
        {barcodeItf, "123456", "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(b.IsValidData(c.type, QString::fromLatin1(c.good)));
        EXPECT_FALSE(b.IsValidData(c.type, QString::fromLatin1(c.bad)));
        EXPECT_FALSE(b.IsValidData(c.type, QString()));
    }
    // The same digits pass for NW7 and ITF above, so here it is the type that is refused.
    EXPECT_FALSE(b.IsValidData(9, QStringLiteral("123456")));
}

TEST_F(Barcode, RenderedBitmapIsLibraryWidthPlusMarginsBy100)
{
    FakeDoc doc;
    CDrawBarcode b(CRect(0, 0, 200, 90), &doc);
    b.m_nType = barcodeJan13;
    b.m_strData = QStringLiteral("4901234567894");
    b.m_nLineWidth = 1;
    b.m_nSideMargin = 7;
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(b.RenderBitmap(&screen, &bmp));
    const QImage& img = bmp.Image();
    // A JAN-13 symbol is 95 modules wide, one pixel each at line width 1; the margins add 7 on
    // both sides, which makes 109.
    ASSERT_EQ(img.width(), 95 + 14);
    ASSERT_EQ(img.height(), 100);
    // White margins, the first bar right after the left margin.
    for (int y : {0, 50, 99}) {
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(img.pixel(7, y) & 0xFFFFFF, 0u);
        EXPECT_EQ(img.pixel(img.width() - 1, y) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST_F(Barcode, EachTypeDrawnAtTwoLineWidthsDecodesToTheBoundCell)
{
    ORV_NEED_TOOL("zbarimg");
    FakeTable table;
    FakeDoc doc;
    doc.table = &table;
    for (const BarcodeSample& c : kBarcodeSamples) {
        for (int lw : {2, 3}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(c.data)).arg(lw).toStdString());
            CDrawBarcode b(CRect(20, 20, 520, 220), &doc);
            b.m_nType = c.type;
            // Stop letter D for the NW7 sample.
            b.m_nStopChar = 3;
            b.m_nLineWidth = lw;
            b.m_strData = QStringLiteral("0");  // the bound cell wins
            // Columns count from 1 here while the cells count from 0, so column 2 reads cells[1].
            b.m_nColumn = 2;
            table.cells[1] = WString(QString::fromLatin1(c.data).toStdU16String());
            const QImage img = Render(540, 240, [&](CDC& dc) { b.Draw(&dc, FALSE); });
            // The asterisks are Code 39's start and stop signs and not part of the data, so they
            // are taken out of the expected text.
            EXPECT_EQ(DecodeBarcode(img), QString::fromLatin1(c.decoded).remove(u'*'));
            b.m_pDocument = nullptr;
        }
    }
}

TEST_F(Barcode, BandsOfTheDefaultShares)
{
    // 20 : 50 : 20 of 90 units: bars from 20 for 33 units, the text line at 53,
    // the bottom comment band from 70.
    FakeDoc doc;
    CDrawBarcode b(CRect(10, 10, 210, 100), &doc);
    b.m_strData = QStringLiteral("AB");
    // With the text hidden the bars are the only dark rows. They still end at 53: the bar share of
    // 50 keeps 17 units free for the text line.
    b.m_bShowText = FALSE;
    const QImage img = Render(220, 110, [&](CDC& dc) { b.Draw(&dc, FALSE); });
    const std::vector<int> rows = DarkRows(img, 10, 210);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 10 + 20);
    EXPECT_EQ(rows.back(), 10 + 20 + 33 - 1);
    // Together with the first and last row this proves the band has no gaps: rows 30 to 62 are 33
    // rows.
    EXPECT_EQ(int(rows.size()), 33);

    // The same object 40 high: bars of 5 units; at 30 only the white box.
    b.m_position = CRect(10, 10, 210, 50);
    const QImage low = Render(220, 110, [&](CDC& dc) { b.Draw(&dc, FALSE); });
    // The bar share is 40 x 50 / 90, about 22 units; less 17 for the text line, 5 remain.
    EXPECT_EQ(int(DarkRows(low, 10, 210).size()), 5);
    // At 30 high the bar share is about 17 units, which the text line uses up.
    b.m_position = CRect(10, 10, 210, 40);
    const QImage none = Render(220, 110, [&](CDC& dc) {
        // The red ground tells the white box from untouched surroundings: x = 100 lies in the box,
        // x = 5 left of it.
        dc.FillSolidRect(CRect(0, 0, 220, 110), RGB(255, 0, 0));
        b.Draw(&dc, FALSE);
    });
    EXPECT_TRUE(DarkRows(none, 10, 210).empty());
    EXPECT_EQ(At(none, 100, 20), RGB(255, 255, 255));
    EXPECT_EQ(At(none, 5, 20), RGB(255, 0, 0));

    // Shares that add up to nothing draw the white box only.
    b.m_position = CRect(10, 10, 210, 100);
    b.m_nTopMargin = b.m_nBarHeight = b.m_nBottomMargin = 0;
    const QImage zero = Render(220, 110, [&](CDC& dc) { b.Draw(&dc, FALSE); });
    EXPECT_TRUE(DarkRows(zero, 10, 210).empty());
}

TEST_F(Barcode, FrameSurroundsTheNarrowedBars)
{
    FakeDoc doc;
    CDrawBarcode b(CRect(10, 10, 210, 100), &doc);
    b.m_strData = QStringLiteral("AB");
    b.m_bShowText = FALSE;
    b.m_nFrame = 2;
    // Without a side margin the first bar starts directly after the two frame columns 10 and 11,
    // at x = 12.
    b.m_nSideMargin = 0;
    const QImage img = Render(220, 110, [&](CDC& dc) { b.Draw(&dc, FALSE); });
    // Two nested outlines: the columns at the left edge and the rows at the top
    // of the bar band; inside them the bars start 2 units in.
    for (int y = 31; y < 55; ++y) {
        EXPECT_TRUE(IsBlack(At(img, 10, y))) << y;
        EXPECT_TRUE(IsBlack(At(img, 11, y))) << y;
        // The right outline lies on x = 210 itself, the right coordinate of the box.
        EXPECT_TRUE(IsBlack(At(img, 210, y))) << y;
    }
    // Sampled across the width, these rows must be dark where the bar pattern alone would leave
    // spaces.
    for (int x = 14; x < 200; x += 7) {
        EXPECT_TRUE(IsBlack(At(img, x, 30))) << x;
        EXPECT_TRUE(IsBlack(At(img, x, 31))) << x;
    }
    EXPECT_TRUE(IsBlack(At(img, 12, 40))) << "first bar right inside the frame";
    // Row 29 is the last one of the top margin, so the frame surrounds the bar band and not the
    // whole box.
    EXPECT_FALSE(IsBlack(At(img, 12, 29)));
}

TEST_F(Barcode, TheRenderingIsCachedUntilDataOrWidthChanges)
{
    FakeDoc doc;
    CDrawBarcode b(CRect(0, 0, 200, 90), &doc);
    b.m_strData = QStringLiteral("AB");
    Render(220, 110, [&](CDC& dc) { b.Draw(&dc, FALSE); });
    CBitmap* first = b.m_pBitmap;
    ASSERT_NE(first, nullptr);
    const int calls = services.calls;
    Render(220, 110, [&](CDC& dc) { b.Draw(&dc, FALSE); });
    EXPECT_EQ(b.m_pBitmap, first);
    // The pointer alone would not prove the cache, since a new bitmap can land at a freed address;
    // the unchanged count does.
    EXPECT_EQ(services.calls, calls) << "the library is not asked again";
    b.m_strData = QStringLiteral("ABC");
    Render(220, 110, [&](CDC& dc) { b.Draw(&dc, FALSE); });
    // Copied as a number now, because the next Draw may replace the bitmap.
    const int wide = b.m_pBitmap->GetBitmapDimension().cx;
    b.m_nLineWidth = 3;
    Render(220, 110, [&](CDC& dc) { b.Draw(&dc, FALSE); });
    // The data stayed the same, so the growth comes from the line width going from 2 to 3.
    EXPECT_GT(b.m_pBitmap->GetBitmapDimension().cx, wide);
    // Output renders anew; that rendering stays.
    const int before = services.calls;
    Render(220, 110, [&](CDC& dc) { b.Draw(&dc, TRUE); });
    EXPECT_GT(services.calls, before);
    ASSERT_NE(b.m_pBitmap, nullptr);
}

TEST_F(Barcode, EmptyDataRejectedDataAndNoLibraryDrawAWhiteBox)
{
    FakeDoc doc;
    // Variant 0 has no data, variant 1 has lower case that Code 39 refuses and is drawn as output,
    // variant 2 has good data but no library.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        services.loaded = variant != 2;
        CDrawBarcode b(CRect(10, 10, 110, 60), &doc);
        b.m_strData = variant == 0 ? QString() : variant == 1 ? QStringLiteral("abc") : QStringLiteral("ABC");
        const QImage img = Render(120, 70, [&](CDC& dc) {
            dc.FillSolidRect(CRect(0, 0, 120, 70), RGB(0, 0, 255));
            b.Draw(&dc, variant == 1);
        });
        EXPECT_EQ(b.m_pBitmap, nullptr);
        EXPECT_EQ(At(img, 10, 10), RGB(255, 255, 255));
        EXPECT_EQ(At(img, 109, 59), RGB(255, 255, 255));
        // The right and bottom edges are exclusive: 109, 59 is the last white pixel and 110, 60
        // keeps the blue ground.
        EXPECT_EQ(At(img, 110, 60), RGB(0, 0, 255));
        // Matters for variant 2 only: without the library even good data is not valid.
        EXPECT_FALSE(b.IsValidData(barcodeCode39, QStringLiteral("ABC")) && variant == 2);
    }
}

TEST_F(Barcode, CommentsAndTextOnlyWhenShownAndNotEmpty)
{
    FakeDoc doc;
    CDrawBarcode b(CRect(0, 0, 300, 150), &doc);
    b.m_strData = QStringLiteral("AB");
    b.m_bShowText = FALSE;
    // Draws afresh at each call, so it sees the fields as last changed, and looks for dark rows
    // from y0 up to but not including y1. The bars stay clear of both bands checked: 150 x 20 / 90
    // is 33 for the top and the bottom.
    const auto darkAbove = [&](int y0, int y1) {
        const QImage img = Render(300, 150, [&](CDC& dc) { b.Draw(&dc, FALSE); });
        for (const int y : DarkRows(img, 0, 300))
            if (y >= y0 && y < y1)
                return true;
        return false;
    };
    // Top band 0-33, bars 33-..., bottom band from 117.
    b.m_strTopComment = QStringLiteral("TOP");
    EXPECT_FALSE(darkAbove(0, 33)) << "switched off";
    b.m_bTopComment = TRUE;
    EXPECT_TRUE(darkAbove(0, 33));
    b.m_strTopComment.clear();
    EXPECT_FALSE(darkAbove(0, 33)) << "switched on but empty";
    b.m_bBottomComment = TRUE;
    EXPECT_FALSE(darkAbove(117, 150));
    b.m_strBottomComment = QStringLiteral("BOTTOM");
    EXPECT_TRUE(darkAbove(117, 150));
}

TEST_F(Barcode, CreationConfirmedIsRecordedCancelledIsRemoved)
{
    FakeView view;
    FakeDoc doc;
    doc.view = &view;
    // Made with new because a cancelled creation deletes the object.
    auto* kept = new CDrawBarcode(CRect(0, 0, 100, 50), &doc);
    doc.AddObject(kept);
    services.confirm = TRUE;
    kept->OnEditProperties();
    ASSERT_EQ(doc.created.size(), 1u);
    EXPECT_EQ(doc.created[0], kept);
    EXPECT_TRUE(doc.modified);

    auto* dropped = new CDrawBarcode(CRect(0, 0, 100, 50), &doc);
    doc.AddObject(dropped);
    // Selected first, so that the test shows the removal also clears the selection.
    view.Select(dropped, TRUE);
    services.confirm = FALSE;
    dropped->OnEditProperties();  // deletes it
    EXPECT_EQ(doc.objects.size(), 1u);
    EXPECT_FALSE(view.IsSelected(dropped, FALSE));
    // Still the one entry of the confirmed object; a cancelled creation is not recorded.
    EXPECT_EQ(doc.created.size(), 1u);
    // The confirmed object is still alive and is the test's to delete.
    delete kept;
}

TEST_F(Barcode, PrintedUnderAZoomedMappingStillDecodes)
{
    ORV_NEED_TOOL("zbarimg");
    FakeDoc doc;
    CDrawBarcode b(CRect(10, 10, 190, 90), &doc);
    b.m_nType = barcodeJan13;
    b.m_strData = QStringLiteral("4901234567894");
    b.m_nSideMargin = 10;
    for (int zoom : {2, 3}) {
        SCOPED_TRACE(zoom);
        const QImage img = Render(200 * zoom, 100 * zoom, [&](CDC& dc) {
            Zoom(dc, zoom, 1);
            b.Draw(&dc, TRUE);
        });
        EXPECT_EQ(DecodeBarcode(img), QStringLiteral("4901234567894"));
        // The bars fill the band scaled: the first dark row at the top margin.
        const std::vector<int> rows = DarkRows(img, 10 * zoom, 190 * zoom);
        ASSERT_FALSE(rows.empty());
        // The margin is rounded to 18 before the zoom is applied. At zoom 3 that gives row 84;
        // scaling first would give 240 x 20 / 90, about 53, and row 83.
        EXPECT_EQ(rows.front(), (10 + 18) * zoom);  // 80 x 20 / 90, rounded
    }
}
