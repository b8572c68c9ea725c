/*
 * Exercises the expressions and the number display of drawing objects. The first tests call
 * ParseFieldRefs and RenumberFieldRefs on bare strings, then check both steps through a CDrawRect
 * that is stored and renumbered. The later ones run FormatNumberDisplay over a table and finish
 * with whole objects. There a plain text is formatted only in what FormatValue returns, while a
 * calculated object's stored text is itself rounded.
 */
#include <gtest/gtest.h>
#include "objects/calcexpr.h"
#include "objects/drawrect.h"
#include "objfakes.h"

namespace {
WString W(const char16_t* s)
{
    return WString(s);
}
} // namespace

TEST(CalcExpr, FieldReferencesInOrderWithRepeats)
{
    // An n without digits still counts, as reference 0, and a number too large for an int stops at
    // 2147483647 instead of wrapping. Plain numbers such as 1.08 give no reference.
    struct Case {
        QString expr;
        std::vector<UINT> refs;
    } cases[] = {
        {"(n1+n12)*n1", {1, 12, 1}},
        {"n+3", {0}},
        {"1.08*2", {}},
        {"", {}},
        {QString("n5+n6") + QChar(0) + "n7", {5, 6}},  // the expression ends at its first NUL
        {"n99999999999", {2147483647u}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFieldRefs(c.expr), c.refs) << c.expr.toStdString();
}

TEST(CalcExpr, RenumberRewritesWholeReferencesOnly)
{
    // A reference is matched with all its digits: turning 1 into 3 must leave n12 alone, not make
    // it n32.
    struct Case {
        QString expr;
        int from, to;
        QString expect;
    } cases[] = {
        {"n1+n12+n1", 1, 3, "n3+n12+n3"},
        {"n12*n1", 12, 1, "n1*n1"},
        {"n1", 1, 11, "n11"},   // the inserted n11 is not searched again
        {"n11", 1, 5, "n11"},
        {"(n2+n2)/n20", 2, 7, "(n7+n7)/n20"},
        {"", 1, 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenumberFieldRefs(c.expr, c.from, c.to), c.expect) << c.expr.toStdString();
}

TEST(CalcExpr, ObjectParsesAfterSerialisationAndRenumbers)
{
    ProfileScope profile;
    CDrawRect obj(CRect(0, 0, 100, 40), nullptr);
    obj.m_strExpression = "(n1+n12)*n1";
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        obj.Serialize(ar);
    }
    // Storing alone fills these members; nothing is loaded here.
    EXPECT_EQ(obj.m_fieldRefs, (std::vector<UINT>{1, 12, 1}));
    EXPECT_TRUE(obj.m_bCalcPending);
    EXPECT_TRUE(obj.m_bCalcPendingNext);
    obj.RenumberField(1, 3);
    EXPECT_EQ(obj.m_strExpression, "(n3+n12)*n3");
    EXPECT_EQ(obj.m_fieldRefs, (std::vector<UINT>{1, 12, 1}));  // not touched by renumbering
}

// The display of number texts, as FormatValue gives it and the layout shows it.
TEST(CalcExpr, NumberDisplayTable)
{
    // Decimals of 4 leave the fraction as typed, while 2 pads 0.5 to 0.50 and 0 rounds -1234.5
    // away from zero to -1,235. The currency kinds 0, 1 and 2 select the yen, dollar and pound
    // signs.
    struct Case {
        const char16_t* text;
        int decimals;
        BOOL thousands, currency;
        int currencyKind;
        const char16_t* expect;
    } cases[] = {
        // leading zeros come back without separators or sign
        {u"0012", 4, 0, 0, 0, u"0012"},
        {u"-0012", 4, 0, 0, 0, u"-0012"},
        {u"0", 4, 0, 0, 0, u"0"},
        {u"00.5", 4, 0, 0, 0, u"00.5"},
        {u"-0.5", 4, 0, 0, 0, u"-0.5"},
        {u"-00.5", 4, 0, 0, 0, u"-00.5"},
        {u"0.5", 2, 0, 0, 0, u"0.50"},
        {u"007", 2, 0, 0, 0, u"007.00"},
        {u"007", 4, 0, 0, 0, u"007"},
        {u"0.5", 4, 0, 0, 0, u"0.5"},
        // separators and currency drop the zeros
        {u"0012345", 4, 1, 0, 0, u"12,345"},
        {u"1234.5", 2, 1, 1, 0, u"\u00A51,234.50"},
        {u"-1234.5", 0, 1, 1, 1, u"$-1,235"},  // the sign goes in front of the number text
        {u"1234", 4, 0, 1, 2, u"\u00A31234"},
        // the 15-character gate, non-numbers and the empty text
        {u"123456789012345", 2, 1, 0, 0, u"123456789012345"},
        {u"12345678901234", 0, 1, 0, 0, u"12,345,678,901,234"},
        {u"abc", 2, 1, 1, 0, u"abc"},
        {u"", 2, 1, 1, 0, u""},
        {u"1.2.3", 2, 0, 0, 0, u"1.2.3"},  // not a number: at most one point
    };
    for (const Case& c : cases) {
        NumberFormatSpec format{c.decimals, 0, c.thousands, c.currency, c.currencyKind};
        EXPECT_EQ(QString::fromStdU16String(FormatNumberDisplay(W(c.text), format)), QString::fromUtf16(c.expect))
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(CalcExpr, FormatValueLeavesTheTextAlone)
{
    ProfileScope profile;
    CDrawRect obj(CRect(0, 0, 200, 40), nullptr);
    obj.m_text = W(u"1234.5");
    obj.m_nDecimals = 2;
    obj.m_bThousands = TRUE;
    EXPECT_EQ(obj.FormatValue(), W(u"1,234.50"));
    EXPECT_EQ(obj.m_text, W(u"1234.5"));
}

TEST(CalcExpr, CalculatedObjectKeepsItsRoundedValue)
{
    ProfileScope profile;
    CDrawRect obj(CRect(0, 0, 200, 40), nullptr);
    obj.m_strExpression = "n1*2";
    obj.m_nDecimals = 2;
    obj.m_bThousands = TRUE;
    // With an expression set, the rounding goes into the stored text and not only into the
    // display: 2.345 becomes 2.35 in m_text and in the laid-out line.
    obj.SetText(W(u"2.345"), FALSE);
    EXPECT_EQ(obj.m_text, W(u"2.35"));
    ASSERT_EQ(obj.m_lines.GetSize(), 1);
    EXPECT_EQ(obj.m_lines[0], W(u"2.35"));
}
