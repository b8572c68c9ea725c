// The records of the barcode, table and image objects, from byte fixtures made
// by hand: read at the versions they are gated on, written again at the
// current version byte for byte, and refused when a value is out of bounds.
#include <gtest/gtest.h>
#include <cmath>
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objfakes.h"
#include "recordbytes.h"

namespace {
using namespace records;

class KindRecords : public ::testing::Test {
protected:
    ProfileScope profile;
};

// Sound values for one barcode record, nearly all different, so that two fields read in the wrong
// order show up. The flag bottomShown is 5 to test that any non-zero number counts as set.
struct BarcodeValues {
    int bottomShown = 5, topShown = 0, textShown = 1;
    int type = barcodeNw7, bottomMargin = 11, frame = 2, barHeight = 60, sideMargin = 9, lineWidth = 3;
    int start = 1, stop = 2, topMargin = 13;
    QByteArray data = "12345", bottom = "bottom", top = "top";
};

// Writes the fields in the order of the record, with the three strings last. It must keep step
// with the object's own reading and writing, because the result is compared byte for byte.
QByteArray barcodePart(const BarcodeValues& v)
{
    Bytes r;
    r.i32(v.bottomShown).i32(v.topShown).i32(v.textShown);
    r.i32(v.type).i32(v.bottomMargin).i32(v.frame).i32(v.barHeight).i32(v.sideMargin).i32(v.lineWidth);
    r.i32(v.start).i32(v.stop).i32(v.topMargin);
    r.str(v.data).str(v.bottom).str(v.top);
    return r.b;
}

// Only an archive exception counts as a refusal. Any other exception passes through and fails the
// test, so a crash of another sort isn't taken for a proper rejection.
template <class T> bool refused(T& obj, const QByteArray& bytes, double version = 2.038)
{
    try {
        load(obj, bytes, version);
    } catch (const CArchiveException&) {
        return true;
    }
    return false;
}

} // namespace

TEST_F(KindRecords, BarcodeRecord)
{
    CDrawBarcode obj;
    const BarcodeValues v;
    load(obj, baseRecord(BaseValues(), 2.038) + barcodePart(v), 2.038);
    expectBase(obj, BaseValues(), "read");
    EXPECT_EQ(obj.m_nKind, kindBarcode);
    EXPECT_TRUE(obj.m_bBottomComment) << "any non-zero value";
    EXPECT_FALSE(obj.m_bTopComment);
    EXPECT_TRUE(obj.m_bShowText);
    EXPECT_EQ(obj.m_nType, barcodeNw7);
    EXPECT_EQ(obj.m_nBottomMargin, 11);
    EXPECT_EQ(obj.m_nFrame, 2);
    EXPECT_EQ(obj.m_nBarHeight, 60);
    EXPECT_EQ(obj.m_nSideMargin, 9);
    EXPECT_EQ(obj.m_nLineWidth, 3);
    EXPECT_EQ(obj.m_nStartChar, 1);
    EXPECT_EQ(obj.m_nStopChar, 2);
    EXPECT_EQ(obj.m_nTopMargin, 13);
    EXPECT_EQ(obj.m_strData, QStringLiteral("12345"));
    EXPECT_EQ(obj.m_strBottomComment, QStringLiteral("bottom"));
    EXPECT_EQ(obj.m_strTopComment, QStringLiteral("top"));
    EXPECT_EQ(obj.m_pBitmap, nullptr);

    // The flag went in as 5 and is held as true or false, so it is written as 1. It is the one
    // value that differs from the record read.
    BarcodeValues again = v;
    again.bottomShown = 1;
    EXPECT_EQ(store(obj), baseRecord(BaseValues(), 2.038) + barcodePart(again));
}

TEST_F(KindRecords, BarcodeValuesOutOfBoundsAreRefused)
{
    // Starts from the sound record and lets the case spoil a single value, so a refusal can be put
    // down to that value alone.
    const auto with = [](auto change) {
        BarcodeValues v;
        change(v);
        return baseRecord(BaseValues(), 2.038) + barcodePart(v);
    };
    // The values lie outside the bounds on either side. Negative sizes matter as much as huge
    // ones, since both would otherwise reach the drawing arithmetic.
    const QByteArray cases[] = {
        with([](BarcodeValues& v) { v.type = 5; }),
        with([](BarcodeValues& v) { v.type = -1; }),
        with([](BarcodeValues& v) { v.start = 4; }),
        with([](BarcodeValues& v) { v.stop = -1; }),
        with([](BarcodeValues& v) { v.lineWidth = 100000; }),
        with([](BarcodeValues& v) { v.sideMargin = 1 << 30; }),
        with([](BarcodeValues& v) { v.barHeight = -1; }),
        with([](BarcodeValues& v) { v.frame = -3; }),
    };
    for (const QByteArray& bytes : cases) {
        CDrawBarcode obj;
        EXPECT_TRUE(refused(obj, bytes));
    }
    // A record cut short ends the read.
    CDrawBarcode obj;
    // Nothing is changed here; the record only loses its last three bytes, so the read runs out
    // inside the final string.
    EXPECT_TRUE(refused(obj, with([](BarcodeValues&) {}).chopped(3)));
}

namespace {
// Sound values for a table record. The hor, lines and later members go into every column, while
// firstColumn and firstWidth go into the first one only.
struct BookValues {
    int rows = 4, ruled = 7, ruleWidth = 2;
    DWORD ruleColor = RGB(10, 20, 30);
    double colSpacing = 1.5, rowSpacing = 2.25;
    int autoSize = 0;
    double rowHeight = 25.5;
    int fit = 1;
    int count = 2;
    int firstColumn = 3;
    double firstWidth = 40.25;
    int hor = 2, lines = 3, decimals = 2, currencyKind = 1;
};

// The count is written and also drives the loop. With 260 there really are 260 columns in the
// record, so its refusal comes from the limit and not from missing bytes; with -1 no column
// follows.
QByteArray bookPart(const BookValues& v)
{
    Bytes r;
    r.i32(v.rows).i32(v.ruled).i32(v.ruleWidth).i32(v.ruleColor).f64(v.colSpacing).f64(v.rowSpacing);
    r.i32(v.autoSize).f64(v.rowHeight).i32(v.fit).i32(v.count);
    BaseValues font;
    for (int i = 0; i < v.count; ++i) {
        r.i32(i == 0 ? v.firstColumn : 1).f64(i == 0 ? v.firstWidth : 59.5);
        r.i32(v.hor).i32(0).i32(v.lines).i32(4).i32(5);
        r.raw(logFontBytes(font));
        // The column's index is the blue part of its colour, so the second column can be
        // recognised after loading as RGB(200, 0, 1).
        r.i32(1).i32(0).i32(1).i32(v.decimals).i32(1).i32(1).i32(1).i32(v.currencyKind).i32(RGB(200, 0, i));
    }
    return r.b;
}
} // namespace

TEST_F(KindRecords, TableObjectRecord)
{
    CDrawBook obj;
    const BookValues v;
    load(obj, baseRecord(BaseValues(), 2.038) + bookPart(v), 2.038);
    expectBase(obj, BaseValues(), "read");
    EXPECT_EQ(obj.m_nKind, kindTable);
    EXPECT_FALSE(obj.m_bPending);
    EXPECT_EQ(obj.m_nRows, 4);
    EXPECT_TRUE(obj.m_bRuledLines);
    EXPECT_EQ(obj.m_nRuleWidth, 2);
    EXPECT_EQ(obj.m_crRule, RGB(10, 20, 30));
    EXPECT_DOUBLE_EQ(obj.m_dColSpacing, 1.5);
    EXPECT_DOUBLE_EQ(obj.m_dRowSpacing, 2.25);
    EXPECT_FALSE(obj.m_bAutoCellSize);
    EXPECT_DOUBLE_EQ(obj.m_dRowHeight, 25.5);
    EXPECT_TRUE(obj.m_bFitToCells);
    ASSERT_EQ(obj.m_columns.size(), 2u);
    const BookColumn& c = obj.m_columns[0];
    EXPECT_EQ(c.nColumn, 3);
    EXPECT_DOUBLE_EQ(c.dWidth, 40.25);
    EXPECT_EQ(c.nHor, 2);
    EXPECT_EQ(c.nLine, 3);
    EXPECT_EQ(c.nLineDis, 4);
    EXPECT_EQ(c.nCharDis, 5);
    EXPECT_EQ(c.logfont.lfHeight, 24);
    EXPECT_EQ(GetFaceName(c.logfont), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_TRUE(c.bAutoSize);
    EXPECT_FALSE(c.bHoriz);
    EXPECT_TRUE(c.bSame);
    EXPECT_EQ(c.nDecimals, 2);
    EXPECT_EQ(c.nRoundMode, 1);
    EXPECT_TRUE(c.bThousands);
    EXPECT_TRUE(c.bCurrency);
    EXPECT_EQ(c.nCurrency, 1);
    // Checks the second column by the colour made from its index, which would be wrong if the
    // first column had been read with a wrong length.
    EXPECT_EQ(obj.m_columns[1].color, RGB(200, 0, 1));

    // The ruled flag was read from 7 and is written as 1; the rest must come back unchanged.
    BookValues again = v;
    again.ruled = 1;
    EXPECT_EQ(store(obj), baseRecord(BaseValues(), 2.038) + bookPart(again));
    // Loading replaces the columns.
    BookValues one = v;
    // The object still holds two columns from the first load. Appending instead of replacing would
    // leave three.
    one.count = 1;
    load(obj, baseRecord(BaseValues(), 2.038) + bookPart(one), 2.038);
    EXPECT_EQ(obj.m_columns.size(), 1u);
}

TEST_F(KindRecords, TableObjectValuesOutOfBoundsAreRefused)
{
    const auto with = [](auto change) {
        BookValues v;
        change(v);
        return baseRecord(BaseValues(), 2.038) + bookPart(v);
    };
    // Most cases spoil one number. NaN needs its own case because every ordered comparison with it
    // is false, so a test such as "below 0 or above the limit" would let it through.
    const QByteArray cases[] = {
        with([](BookValues& v) { v.rows = 0; }),
        with([](BookValues& v) { v.rows = 70000; }),
        with([](BookValues& v) { v.count = -1; }),
        with([](BookValues& v) { v.count = 260; }),
        with([](BookValues& v) { v.rowHeight = std::nan(""); }),
        with([](BookValues& v) { v.colSpacing = -1; }),
        with([](BookValues& v) { v.firstWidth = -0.5; }),
        with([](BookValues& v) { v.firstWidth = 1e300; }),
        with([](BookValues& v) { v.firstColumn = 0; }),
        with([](BookValues& v) { v.hor = 3; }),
        with([](BookValues& v) { v.lines = 10000; }),
        with([](BookValues& v) { v.decimals = 5; }),
        with([](BookValues& v) { v.currencyKind = 3; }),
        // More columns announced than the record holds.
        with([](BookValues& v) { v.count = 2; }).chopped(10),
    };
    for (const QByteArray& bytes : cases) {
        CDrawBook obj;
        EXPECT_TRUE(refused(obj, bytes));
        // In the shortened record the first column is complete and the second breaks off. The good
        // one must be dropped as well, so a failed load leaves no partial table.
        EXPECT_TRUE(obj.m_columns.empty()) << "nothing half-read stays";
    }
    // A count beyond the bytes left is refused before anything is read.
    Bytes big;
    // The header is sound and announces 259 columns, one fewer than the number refused above, but
    // none follow. The count has to be weighed against the bytes that remain.
    big.raw(baseRecord(BaseValues(), 2.038)).i32(4).i32(0).i32(1).i32(0).f64(0).f64(0).i32(1).f64(30).i32(0).i32(259);
    CDrawBook obj;
    EXPECT_TRUE(refused(obj, big.b));
}
