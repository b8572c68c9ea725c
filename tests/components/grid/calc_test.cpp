/*
 * Tests formulas in a sheet from the cell down to the parser: results, failures, recalculation,
 * limits and number texts. CalcSheet wraps a one-column SpreadSheet whose rows the formulas
 * address as a1, a2 and so on; value() and formula() fill a row, and read() returns the success
 * flag together with the number. A formula that cannot be worked out has to read as failed with 0,
 * and so does whatever depends on it.
 */
#include <gtest/gtest.h>
#include <QVariant>
#include "components/grid/calc.h"
#include "components/grid/spreadsheet.h"

namespace {
// A calculation sheet as the document uses it: column 1, one row per field.
struct CalcSheet {
    SpreadSheet s;
    explicit CalcSheet(int rows)
    {
        s.SetMaxCols(1);
        s.SetMaxRows(rows);
        // With column and row both at -1 the type and number format below go to the whole sheet,
        // not to one cell.
        s.SetCol(-1);
        s.SetRow(-1);
        s.SetCellType(CellTypeNumberFloat);
        s.SetTypeNumberFormat(5);
    }
    void value(int row, const QString& v) { s.SetValue(1, row, QVariant(v)); }
    void formula(int row, const QString& f)
    {
        s.SetCol(1);
        s.SetRow(row);
        s.SetFormula(f);
    }
    std::pair<bool, double> read(int row)
    {
        // Starting at 0.0 means a failed read yields 0 even where GetValue() leaves the variable
        // alone.
        QVariant v(0.0);
        BOOL ok = s.GetValue(1, row, &v);
        return {ok != FALSE, v.toDouble()};
    }
};
}  // namespace

TEST(Calc, FormulasAgainstCellValues)
{
    // Operators of equal rank group from the left: a1-a2-a3 is (2-3)-4 = -5, not 2-(3-4) = 3, and
    // a3/a1/a1 is 4/2/2 = 1, not 4.
    struct Case {
        const char* formula;
        bool ok;
        double value;
    } cases[] = {
        {"(a1+a2)*1.08", true, (2 + 3) * 1.08},
        {"a1+a2*a3", true, 2 + 3 * 4},
        {"a1-a2-a3", true, 2 - 3 - 4},
        {"a3/a1/a1", true, 1},
        {"-a1*3", true, -6},
        {"2*-a2", true, -6},
        {"-(a1+a2)", true, -5},
        {"--a1", true, 2},
        {"=a1+1", true, 3},
        {"a4", true, 0},          // "0.0"
        {"a5+1", true, 1},        // empty cell
        {"a6+1", true, 1},        // other text counts as 0
        {"a7*2", true, 2469},     // a number text with spaces around it
        {"1.5+.5", true, 2},
        {"a1/0", false, 0},
        {"a1/(a2-3)", false, 0},
        {"a9", false, 0},         // beyond the rows
        {"a0", false, 0},
        {"b1", false, 0},
        {"a1+", false, 0},
        {"(a1", false, 0},
        {"a1)", false, 0},
        {"1.2.3", false, 0},
        {".", false, 0},
        {"sum(a1)", false, 0},
        {"a99999999999", false, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new sheet. Row 5 is left unset as the empty operand, and the formula
        // sits in the last row, 8, which makes a9 the first address out of range.
        CalcSheet sh(8);
        sh.value(1, "2");
        sh.value(2, "3");
        sh.value(3, "4");
        sh.value(4, "0.0");
        sh.value(6, "abc");
        sh.value(7, " 1234.5 ");
        sh.formula(8, QString::fromLatin1(c.formula));
        auto [ok, v] = sh.read(8);
        EXPECT_EQ(ok, c.ok) << c.formula;
        EXPECT_DOUBLE_EQ(v, c.value) << c.formula;
        // The text reads back as the same number.
        sh.s.SetCol(1);
        sh.s.SetRow(8);
        EXPECT_DOUBLE_EQ(sh.s.GetText().toDouble(), c.value) << c.formula;
    }
}

TEST(Calc, ChainsCyclesAndWritesThatClearFormulas)
{
    CalcSheet sh(5);
    sh.value(1, "2");
    sh.formula(2, "a1*3");
    sh.formula(3, "a2+a1");
    sh.s.ReCalc();
    EXPECT_EQ(sh.read(2), std::make_pair(true, 6.0));
    EXPECT_EQ(sh.read(3), std::make_pair(true, 8.0));
    // Only a1 is rewritten; the formulas in rows 2 and 3 stay and follow it: 4*3 = 12, then 12+4 =
    // 16.
    sh.value(1, "4");
    sh.s.ReCalc();
    EXPECT_EQ(sh.read(3), std::make_pair(true, 16.0));

    // a1 <-> a2: both fail with 0, and what depends on them fails too.
    sh.formula(1, "a2+1");
    sh.formula(2, "a1+1");
    sh.formula(4, "5");
    sh.s.ReCalc();
    EXPECT_EQ(sh.read(1), std::make_pair(false, 0.0));
    EXPECT_EQ(sh.read(2), std::make_pair(false, 0.0));
    EXPECT_EQ(sh.read(3), std::make_pair(false, 0.0));
    EXPECT_EQ(sh.read(4), std::make_pair(true, 5.0));
    // A cell that names itself is the shortest cycle, and it has to fail without a ReCalc() first.
    sh.formula(5, "a5");
    EXPECT_EQ(sh.read(5), std::make_pair(false, 0.0));

    // Writing a value ends the cell's formula.
    sh.value(1, "7");
    // GetFormula() takes no address, so the cell has to be selected before it is asked.
    sh.s.SetCol(1);
    sh.s.SetRow(1);
    EXPECT_TRUE(sh.s.GetFormula().isEmpty());
    EXPECT_EQ(sh.read(1), std::make_pair(true, 7.0));
    // Row 2 still holds a1+1, so it recovers once the cycle is broken: 7+1 = 8, and row 3 gives
    // 8+7 = 15.
    EXPECT_EQ(sh.read(2), std::make_pair(true, 8.0));
    EXPECT_EQ(sh.read(3), std::make_pair(true, 15.0));
}

TEST(Calc, LongChainsAndDeepNestingEnd)
{
    // Every formula needs the row above, so the last one rests on 19,999 earlier results; going
    // one call deeper per row could exhaust the stack. From 1 in a1, adding 1 per row gives n in
    // row n.
    const int n = 20000;
    CalcSheet sh(n);
    sh.value(1, "1");
    for (int r = 2; r <= n; ++r)
        sh.formula(r, QStringLiteral("a%1+1").arg(r - 1));
    EXPECT_EQ(sh.read(n), std::make_pair(true, double(n)));

    // The parentheses balance, so depth alone is the ground for refusal: 50 levels must compile,
    // 5000 must not.
    QString deep = QString(5000, u'(') + "1" + QString(5000, u')');
    EXPECT_FALSE(CalcFormula::compile(deep).isValid());
    QString ok = QString(50, u'(') + "1" + QString(50, u')');
    EXPECT_TRUE(CalcFormula::compile(ok).isValid());
}

TEST(Calc, NumberTexts)
{
    EXPECT_EQ(ParseCalcNumber(u"1234"), 1234.0);
    EXPECT_EQ(ParseCalcNumber(u"-0.5"), -0.5);
    EXPECT_EQ(ParseCalcNumber(u"1e3"), 1000.0);
    EXPECT_FALSE(ParseCalcNumber(u"1.2.3"));
    EXPECT_FALSE(ParseCalcNumber(u"."));
    EXPECT_FALSE(ParseCalcNumber(u"1,234"));
    EXPECT_FALSE(ParseCalcNumber(u""));
    // The comparison is exact, so the text must carry enough digits to restore even 1.0 / 3.
    for (double v : {0.1, 1.0 / 3, 2.5, 1e21, -7.25, 123456789.125})
        EXPECT_EQ(FormatCalcNumber(v).toDouble(), v);
    EXPECT_EQ(FormatCalcNumber(3.0), QStringLiteral("3"));
    // Compared as text because -0.0 == 0.0 holds as numbers and would hide a leftover minus sign.
    EXPECT_EQ(FormatCalcNumber(-0.0), QStringLiteral("0"));
}
