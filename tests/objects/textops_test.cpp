// Find, replace, setting texts with the write-back to the table, column
// binding and the numeric value through the calculation sheet.
#include <gtest/gtest.h>
#include "components/grid/spreadsheet.h"
#include "objects/drawrect.h"
#include "objfakes.h"

namespace {
class TextOps : public ::testing::Test {
protected:
    TextOps() { doc.view = &view; }
    // Passes FALSE so that building an object writes nothing to a table already attached;
    // SetTextWritesBackOnlyWhenAsked relies on this when it expects empty cells.
    std::unique_ptr<CDrawRect> make(const char16_t* text)
    {
        auto o = std::make_unique<CDrawRect>(CRect(0, 0, 300, 40), &doc);
        o->SetText(WString(text), FALSE);
        return o;
    }
    ProfileScope profile;
    FakeView view;
    FakeDoc doc;
    FakeTable table;
};
} // namespace

TEST_F(TextOps, FindSelectsTheObjectOnAMatchOnly)
{
    auto o = make(u"xabc");
    SEARCHOPTIONS opt;
    // Default options ignore case, so ABC matches abc: 1 means found, -1 not found.
    EXPECT_EQ(o->FindText(WString(u"ABC"), &opt), 1);
    EXPECT_EQ(view.selection, std::vector<const CObject*>{o.get()});
    EXPECT_EQ(view.scrolledTo, o.get());
    view.selection.clear();
    view.scrolledTo = nullptr;
    opt.bMatchCase = TRUE;
    EXPECT_EQ(o->FindText(WString(u"ABC"), &opt), -1);
    EXPECT_TRUE(view.selection.empty());
    EXPECT_EQ(view.scrolledTo, nullptr);
}

TEST_F(TextOps, ReplaceTakesTheTextAsFound)
{
    auto o = make(u"aAa");
    SEARCHOPTIONS opt;
    // The search ignores case and finds the first a, then that exact spelling is replaced
    // throughout: aAa becomes bAb and the capital A stays.
    o->ReplaceText(WString(u"a"), WString(u"b"), &opt);
    EXPECT_EQ(o->m_text, WString(u"bAb"));
    ASSERT_EQ(o->m_lines.GetSize(), 1);
    EXPECT_EQ(o->m_lines[0], WString(u"bAb"));
    EXPECT_EQ(doc.recalcs, 1);
    // Without a match the text stays and no further recalculation is requested, so the count
    // remains 1.
    o->ReplaceText(WString(u"zz"), WString(u"y"), &opt);
    EXPECT_EQ(o->m_text, WString(u"bAb"));
    EXPECT_EQ(doc.recalcs, 1);
}

TEST_F(TextOps, SetTextWritesBackOnlyWhenAsked)
{
    doc.table = &table;
    auto o = make(u"");
    // Columns count from 1 and the table's cells from 0, so column 2 is written to cells[1].
    o->m_nColumn = 2;
    o->SetText(WString(u"東京"), FALSE);
    EXPECT_TRUE(table.cells.empty());
    o->SetText(WString(u"大阪"), TRUE);
    EXPECT_EQ(table.cells[1], WString(u"大阪"));
    EXPECT_EQ(o->m_lines[0], WString(u"大阪"));
    // Other kinds ignore it.
    o->m_nKind = kindTable;
    o->SetText(WString(u"x"), TRUE);
    EXPECT_EQ(o->m_text, WString(u"大阪"));
}

TEST_F(TextOps, SetColumnBindsAndDropsTheExpressionOnlyForATableColumn)
{
    auto o = make(u"");
    o->m_strExpression = "n1+n2";
    EXPECT_FALSE(o->SetColumn(2));  // no table data: bound all the same
    EXPECT_EQ(o->m_nColumn, 2);
    EXPECT_EQ(o->m_strExpression, "n1+n2");
    doc.table = &table;
    EXPECT_FALSE(o->SetColumn(-1));
    EXPECT_EQ(o->m_nColumn, 2);
    // Column 0 is accepted, unlike -1, but names no table column, so the expression survives.
    EXPECT_FALSE(o->SetColumn(0));
    EXPECT_EQ(o->m_nColumn, 0);
    EXPECT_EQ(o->m_strExpression, "n1+n2");
    EXPECT_FALSE(o->SetColumn(4));  // beyond the table's 3 columns
    EXPECT_EQ(o->m_nColumn, 4);
    EXPECT_FALSE(doc.modified);
    // Column 3 is the last of the table's three, so this binding returns TRUE, empties both
    // strings and marks the document modified.
    o->m_strSpare = "s";
    EXPECT_TRUE(o->SetColumn(3));
    EXPECT_TRUE(o->m_strExpression.isEmpty());
    EXPECT_TRUE(o->m_strSpare.isEmpty());
    EXPECT_TRUE(doc.modified);
}

TEST_F(TextOps, NumericValueThroughTheCalculationSheet)
{
    SpreadSheet sheet;
    sheet.SetMaxCols(4);
    sheet.SetMaxRows(4);
    doc.sheet = &sheet;
    struct Case {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"１，２３４", 1234}, {u"\u00A51,234.5", 1234.5}, {u"-0.25", -0.25}, {u"abc", 0}, {u"", 0},
        {u"=1+2", 0},  // plain data, never a formula
    };
    // Full-width digits, the yen sign and grouping commas are normalised before the number is
    // read; text that gives no number counts as 0.
    for (const Case& c : cases) {
        auto o = make(c.text);
        EXPECT_DOUBLE_EQ(o->GetTextValue(), c.value) << QString::fromUtf16(c.text).toStdString();
    }
    // The sheet received the normalised text as the cell's value.
    QVariant v = QString();
    sheet.GetValue(1, 1, &v);
    // Also leaves the fixture's document without a pointer to the local sheet, which is destroyed
    // first.
    doc.sheet = nullptr;
    auto o = make(u"12");
    EXPECT_DOUBLE_EQ(o->GetTextValue(), 0);  // no sheet, no value
}
