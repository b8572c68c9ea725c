/*
 * Checks how numbers become text and how typed text becomes a number again. Rounding comes first,
 * then the thousands separators, then the currency sign, and FormatNumber is checked for the three
 * together. In the other direction text is normalised, tested for being numeric and trimmed of
 * zeros. The cases are tables of input and exact expected text, so a change of a single character
 * shows up.
 */
#include <gtest/gtest.h>
#include "objects/numtext.h"

namespace {

QString q(const WString& w) { return CStringFromWString(w); }

TEST(NumberText, RoundingOnTheFiveDecimalText)
{
    struct Case { double v; int dec; int mode; const char* want; };
    // Rounding looks at digits of the text, not at the binary value. 9.996 is 9.99600, its third
    // decimal 6 rounds up and the carry runs through to 10.00. With ndAuto up to three decimals
    // remain and trailing zeros go: 0.1234 gives 0.123 and 2.0 gives 2. Not-a-number is formatted
    // as zero.
    const Case cases[] = {
        {2.345, 2, rmRoundHalfUp, "2.35"},
        {2.345, 2, rmTruncate, "2.34"},
        {2.345, 2, rmRoundUp, "2.35"},
        {2.3401, 2, rmRoundUp, "2.34"},   // only the first dropped digit decides
        {1.2301, 2, rmRoundUp, "1.23"},
        {9.5, 0, rmRoundHalfUp, "10"},
        {9.996, 2, rmRoundHalfUp, "10.00"},
        {9.96, 1, rmRoundUp, "10.0"},
        {0.0049999, 2, rmRoundHalfUp, "0.01"}, // its five-decimal text is 0.00500
        {1.999996, 2, rmTruncate, "2.00"},     // already 2.00000 at five decimals
        {-2.345, 2, rmRoundHalfUp, "-2.35"},
        {-0.001, 2, rmRoundHalfUp, "-0.00"},   // the sign stays on a zero result
        {0, 2, rmRoundUp, "0.00"},
        {12.5, 7, rmTruncate, "12.500"},       // more than 3 decimals: 3
        {1.5, ndAuto, rmRoundHalfUp, "1.5"},
        {2.0, ndAuto, rmRoundHalfUp, "2"},
        {0.1234, ndAuto, rmRoundHalfUp, "0.123"},
        {0, ndAuto, rmRoundHalfUp, "0"},
        {-0.0004, ndAuto, rmRoundHalfUp, "-0"},
        {std::numeric_limits<double>::quiet_NaN(), 1, rmRoundHalfUp, "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(q(RoundNumberText(c.v, c.dec, c.mode)), QString(c.want)) << c.v << " " << c.dec << " " << c.mode;
    // Mode 3 gives empty text, not some default rounding.
    EXPECT_TRUE(RoundNumberText(1.0, 2, 3).empty());
}

TEST(NumberText, SeparatorsAndCurrency)
{
    struct Case { const char16_t* in; const char16_t* want; };
    // Grouping counts integer digits alone: the minus sign of -123 does not make a fourth one, and
    // the decimals .8912 stay ungrouped. Empty text and a lone sign pass through.
    for (Case c : {Case{u"-123", u"-123"}, Case{u"-1234", u"-1,234"}, Case{u"1234567.8912", u"1,234,567.8912"},
                   Case{u"123", u"123"}, Case{u"1234", u"1,234"}, Case{u"", u""}, Case{u"-", u"-"}})
        EXPECT_EQ(InsertThousandsSeparators(c.in), WString(c.want)) << q(c.in).toStdString();

    // The currency sign goes in front of the minus: -1234.5 becomes -1234.50, then -1,234.50, then
    // the yen sign before it all.
    EXPECT_EQ(FormatNumber(-1234.5, 2, rmRoundHalfUp, TRUE, TRUE, ckYen), WString(u"\u00A5-1,234.50"));
    EXPECT_EQ(FormatNumber(1234.5, 0, rmTruncate, TRUE, TRUE, ckDollar), WString(u"$1,234"));
    EXPECT_EQ(FormatNumber(7, 1, rmTruncate, FALSE, TRUE, ckPound), WString(u"\u00A37.0"));
    EXPECT_EQ(FormatNumber(7, 1, rmTruncate, FALSE, TRUE, ckNone), WString(u"7.0"));
    EXPECT_EQ(FormatNumber(7, 1, rmTruncate, FALSE, FALSE, ckYen), WString(u"7.0"));
    // An unknown currency kind empties the whole text instead of leaving the bare number.
    EXPECT_TRUE(PrefixCurrencySign(u"1", 3).empty());
}

TEST(NumberText, NumericTest)
{
    struct Case { const char* text; bool numeric; };
    for (Case c : {Case{"-.5", true}, Case{"0", true}, Case{"-12.50", true}, Case{"5.", true},
                   Case{".", false}, Case{"1.2.3", false}, Case{"-", false}, Case{"", false},
                   Case{"1-2", false}, Case{"1,000", false}, Case{"--1", false}, Case{" 1", false}}) {
        // The narrow and the wide test must agree on every entry. Digits may be missing on one
        // side of the point but not on both, and a minus counts only at the front.
        EXPECT_EQ(bool(IsNumericText(c.text)), c.numeric) << c.text;
        EXPECT_EQ(bool(IsNumericTextW(WStringFromCString(c.text))), c.numeric) << c.text;
    }
    EXPECT_FALSE(IsNumericTextW(u"\uFF11")); // full-width digits need normalising first
}

TEST(NumberText, NormalizeAndTrim)
{
    EXPECT_EQ(NormalizeNumberText(u"\uFF11\uFF0C\uFF12\uFF13\uFF14\uFF0E\uFF15"), WString(u"1234.5"));
    // Separators, line breaks and currency signs are dropped, but other characters such as x stay,
    // so normalised text may still fail the numeric test.
    EXPECT_EQ(NormalizeNumberText(u"\u00A5-1,234\r\n$\u00A3x"), WString(u"-1234x"));

    struct Case { const char* in; const char* trim; const char* keep; };
    // Text that is no number counts as zero here, and a negative zero loses its sign, unlike in
    // RoundNumberText, which gives -0.00.
    for (Case c : {Case{"100", "100", "100"}, Case{"0.000", "0", "0.0"}, Case{"-0.00", "0", "0.0"},
                   Case{"1.500", "1.5", "1.5"}, Case{"2.000", "2", "2.0"}, Case{"abc.0", "0", "0.0"},
                   Case{"-3.10", "-3.1", "-3.1"}}) {
        EXPECT_EQ(TrimZeros(c.in), QString(c.trim)) << c.in;
        EXPECT_EQ(TrimZerosKeepDecimal(c.in), QString(c.keep)) << c.in;
    }
}

TEST(NumberText, RoundingToIntegers)
{
    struct Case { double x; int want; };
    // Halves go away from zero, so -2.5 gives -3. Values outside the int range are clamped to its
    // ends.
    for (Case c : {Case{2.5, 3}, Case{-2.5, -3}, Case{-0.4, 0}, Case{0.49999, 0}, Case{1e12, INT_MAX},
                   Case{-1e12, INT_MIN}}) {
        EXPECT_EQ(RoundToInt(c.x), c.want) << c.x;
        // The two large entries expect the clamp to int, which says nothing about RoundHalfAway,
        // so it is compared for the small ones.
        if (std::abs(c.x) < 1e9) {
            EXPECT_EQ(RoundHalfAway(c.x), long(c.want)) << c.x;
        }
    }
    // Zero counts as positive, so a factor taken from Sign does not wipe out a product.
    EXPECT_EQ(Sign(0.0), 1.0);
    EXPECT_EQ(Sign(-0.1), -1.0);
}

} // namespace
