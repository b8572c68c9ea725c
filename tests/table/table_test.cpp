/*
 * Checks the table model CTable against the SpreadSheet it keeps its cells in: sizes and limits,
 * inserting and deleting, check marks, the item-name row and page breaks. Grid row 0 is the header
 * and grid column 1 holds the check marks, so table cell (r, c) lies at grid column c + 2, row r +
 * 1, and grid calls take the column first. Tests change one side and read through the other, as
 * both work on the same cells. A Fixture owns a grid with its table; labelled cells show after an
 * insert or delete where they came from.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <vector>
#include "components/grid/spreadsheet.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/table.h"

// Cells are wide strings; the tests write their texts as QStrings.
WString W(const QString& s) { return WStringFromCString(s); }
// Lets EXPECT_EQ compare a cell with a QString. It has to stay outside the unnamed namespace,
// because gtest's templates find it through the argument types and QString lives in the global
// namespace.
bool operator==(const WString& a, const QString& b) { return CStringFromWString(a) == b; }

namespace {
// The grid is declared before the table, which is built on its address; members are destroyed in
// reverse order, so the table goes first.
struct Fixture {
    SpreadSheet grid;
    CTable table{&grid, nullptr};
    explicit Fixture(int rows = 0, int cols = 0)
    {
        // Without sizes the table is left as constructed, with no NewTable call.
        if (rows || cols) {
            EXPECT_TRUE(table.NewTable(rows, cols));
        }
    }
    // Cell texts "r,c" in every cell.
    void label()
    {
        for (int r = 0; r < table.GetRowCount(); ++r)
            for (int c = 0; c < table.GetColCount(); ++c)
                table.SetCell(r, c, W(QStringLiteral("%1,%2").arg(r).arg(c)));
    }
    // Selects table rows first..last as the view does (whole grid rows).
    void selectRows(int first, int last) { grid.SetSelection(-1, first + 1, -1, last + 1); }
};
}  // namespace

TEST(Table, NewTableSizesChecksAndFormats)
{
    Fixture f(2, 2);
    // Two table columns give three in the grid, as the check column comes first. The rows get no
    // such extra, since the header is row 0 and not counted.
    EXPECT_EQ(f.grid.GetMaxCols(), 3);
    EXPECT_EQ(f.grid.GetMaxRows(), 2);
    EXPECT_EQ(f.table.GetColCount(), 2);
    // Asked for record 0, GetCheckedRow answers with the number of checked rows; a new table has
    // all its rows checked.
    EXPECT_EQ(f.table.GetCheckedRow(0), 2);
    EXPECT_EQ(f.grid.CellText(1, 1), QStringLiteral("1"));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(f.table.GetCell(r, c).empty());
    // Grid column 3, row 2 is the last table cell, row 1 and column 1, so the format has reached
    // the far corner.
    const CellFormat& cell = f.grid.FormatAt(3, 2);
    EXPECT_EQ(cell.maxLength, 2000);
    EXPECT_EQ(FontNames::name(cell.fontName), QStringLiteral(u"ＭＳ Ｐゴシック"));
    EXPECT_EQ(cell.fontSize, 10.0f);
    EXPECT_TRUE(cell.multiLine);
    EXPECT_EQ(f.grid.FormatAt(1, 2).type, CellTypeCheckBox);
    EXPECT_EQ(f.grid.GetStartingRowNumber(), 1);

    // The second byte of ソ in code page 932 is a backslash, and ～ has two rival Unicode mappings.
    // Both would suffer from a detour through that code page.
    f.table.SetCell(1, 0, W(QStringLiteral("表ソ～")));
    EXPECT_EQ(f.table.GetCell(1, 0), QStringLiteral("表ソ～"));
    EXPECT_EQ(f.grid.CellText(2, 2), QStringLiteral("表ソ～"));

    // Too large: refused, the table as it was.
    EXPECT_FALSE(f.table.NewTable(65536, 2));
    // The limits are 65535 rows and 259 columns, and going over either one is enough for a
    // refusal. A refused call must leave sizes and cells alone, which the next two lines check.
    EXPECT_FALSE(f.table.NewTable(2, 260));
    EXPECT_EQ(f.table.GetRowCount(), 2);
    EXPECT_EQ(f.table.GetCell(1, 0), QStringLiteral("表ソ～"));
    EXPECT_TRUE(f.table.NewTable(65535, 259));
    EXPECT_EQ(f.table.GetCheckedRow(0), 65535);
}

TEST(Table, ColumnLimit)
{
    Fixture f(2, 258);
    // Grid column 259 is the last of the 258 table columns; the added one becomes grid column 260
    // and must copy this width.
    f.grid.SetColWidth(259, 12.0);
    EXPECT_TRUE(f.table.AddColumn());
    EXPECT_EQ(f.table.GetColCount(), 259);
    EXPECT_EQ(f.grid.GetColWidth(260), 12.0);  // the width of the former last column
    EXPECT_EQ(FontNames::name(f.grid.FormatAt(260, 0).fontName), QStringLiteral(u"ＭＳ Ｐゴシック"));
    EXPECT_FALSE(f.table.AddColumn());
    EXPECT_FALSE(f.table.InsertColumn(0));
    EXPECT_EQ(f.table.GetColCount(), 259);

    // A second table is needed because the first is already full: the last free column has to be
    // open to InsertColumn as well as to AddColumn.
    Fixture g(2, 258);
    EXPECT_TRUE(g.table.InsertColumn(0));
    EXPECT_EQ(g.table.GetColCount(), 259);
}

TEST(Table, RowLimit)
{
    Fixture f(65534, 1);
    EXPECT_TRUE(f.table.AddRow());
    EXPECT_EQ(f.table.GetRowCount(), 65535);
    EXPECT_FALSE(f.table.AddRow());
    EXPECT_FALSE(f.table.InsertRow(0));
    EXPECT_EQ(f.table.GetRowCount(), 65535);
    EXPECT_FALSE(f.table.GetRowCheck(65534));  // an added row is not checked

    Fixture g(65534, 1);
    g.table.SetCell(0, 0, W(QStringLiteral("first")));
    EXPECT_TRUE(g.table.InsertRow(0));
    EXPECT_EQ(g.table.GetRowCount(), 65535);
    // The former first row moved down by one to make room, although the table reached its limit
    // with this insert.
    EXPECT_EQ(g.table.GetCell(1, 0), QStringLiteral("first"));
    EXPECT_TRUE(g.table.GetRowCheck(0));  // an inserted row is
}

TEST(Table, LimitMessages)
{
    QString seen;
    SetMessageBoxHook([&](const QString& t, UINT) { seen = t; return IDOK; });
    ReportTableTooLarge();
    EXPECT_EQ(seen, QStringLiteral(u"表ﾃﾞｰﾀのｻｲｽﾞが大きすぎます。"));
    // The hook refers to the local variable seen, so it has to be removed before the test ends.
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(LoadResString(IDS_TABLE_TOO_MANY_ROWS), QStringLiteral(u"表ﾃﾞｰﾀの行数が最大行数を超えます。"));
    EXPECT_EQ(LoadResString(IDS_TABLE_TOO_MANY_COLS), QStringLiteral(u"表ﾃﾞｰﾀの列数が最大列数を超えます。"));
}

TEST(Table, InsertRowKeepsTheCurrentRecord)
{
    // A row put in at or before the current one pushes it down, so current 2 becomes 3 for inserts
    // at 0 and 2; an insert at 3 leaves it at 2. The last case inserts at 5, the row count, which
    // appends.
    struct Case {
        int current, insertAt, expected;
    } cases[] = {{2, 2, 3}, {2, 0, 3}, {2, 3, 2}, {0, 0, 1}, {4, 5, 4}};
    for (const Case& c : cases) {
        Fixture f(5, 2);
        f.label();
        // Grid row insertAt is table row insertAt - 1 because of the header. The new row lands one
        // below it and must take over the height 30.
        f.grid.SetRowHeight(c.insertAt, 30);  // the row above the new one, or the header
        f.table.SetCurrentRow(c.current);
        WString record = f.table.GetCurrentRowCell(0);
        ASSERT_TRUE(f.table.InsertRow(c.insertAt));
        EXPECT_EQ(f.table.GetCurrentRow(), c.expected) << c.insertAt;
        EXPECT_EQ(f.table.GetCurrentRowCell(0), record);
        EXPECT_TRUE(f.table.GetRowCheck(c.insertAt));
        EXPECT_TRUE(f.table.GetCell(c.insertAt, 0).empty());
        EXPECT_EQ(f.grid.GetRowHeight(c.insertAt + 1), 30);
    }
    Fixture f(3, 3);
    f.label();
    f.table.SetCurrentRow(1);
    ASSERT_TRUE(f.table.InsertColumn(1));
    EXPECT_EQ(f.table.GetCurrentRow(), 1);
    EXPECT_EQ(f.table.GetCell(1, 0), QStringLiteral("1,0"));
    EXPECT_TRUE(f.table.GetCell(1, 1).empty());
    EXPECT_EQ(f.table.GetCell(1, 2), QStringLiteral("1,1"));
    EXPECT_EQ(f.table.GetCell(1, 3), QStringLiteral("1,2"));
    EXPECT_FALSE(f.table.InsertRow(-1));  // never into the header row
    EXPECT_FALSE(f.table.InsertColumn(-1));
}

TEST(Table, DeleteRowsKeepsOrClampsTheCurrentRecord)
{
    // Rows deleted before the current one are subtracted: 7 with rows 3..5 gone gives 4. If its
    // own row goes, it moves to the first deleted index, 3 in the third case, where the old row 6
    // now stands; when nothing follows, it falls back to the last row left.
    struct Case {
        int rows, current, first, last, expected;
    } cases[] = {
        {10, 7, 3, 5, 4},  // three rows before it went
        {10, 0, 0, 0, 0},  // its own row went: the next record takes its place
        {10, 4, 3, 5, 3},
        {10, 9, 5, 9, 4},  // its row and all after it: clamped to the last row
        {10, 2, 5, 9, 2},  // rows after it: stays
        {3, 1, 0, 2, 0},   // every row
    };
    for (const Case& c : cases) {
        Fixture f(c.rows, 2);
        f.label();
        f.table.SetCurrentRow(c.current);
        // DeleteRows goes by the selected blocks before its arguments, so both are given the same
        // range here.
        f.selectRows(c.first, c.last);
        f.table.DeleteRows(c.first, c.last);
        int left = c.rows - (c.last - c.first + 1);
        EXPECT_EQ(f.table.GetRowCount(), left);
        EXPECT_EQ(f.table.GetCurrentRow(), c.expected) << c.first << ".." << c.last << " at " << c.current;
        // A record that survived must still be the same one wherever it now stands: old row 7
        // still reads "7,0" at its new index 4.
        if (c.current < c.first || c.current > c.last) {
            EXPECT_EQ(f.table.GetCurrentRowCell(0), QStringLiteral("%1,0").arg(c.current));
        }
    }
}

TEST(Table, DeleteUsesTheSelectedBlocks)
{
    Fixture f(10, 5);
    f.label();
    // Two blocks, overlapping, and one of whole columns that row deletion skips.
    f.grid.SetSelection(2, 2, 3, 4);        // rows 1..3
    f.grid.AddSelection(-1, 3, -1, 5);      // rows 2..4
    f.grid.AddSelection(4, -1, 4, -1);      // whole column
    f.grid.AddSelection(-1, 9, -1, 10);     // rows 8..9
    // The arguments 1 and 3 do not count while blocks are selected. The blocks join to rows 1..4
    // and 8..9, six different rows, so an overlap deleted twice would show in the four that
    // remain.
    f.table.DeleteRows(1, 3);
    EXPECT_EQ(f.table.GetRowCount(), 4);
    QStringList left;
    for (int r = 0; r < 4; ++r)
        left << CStringFromWString(f.table.GetCell(r, 0));
    EXPECT_EQ(left, (QStringList{"0,0", "5,0", "6,0", "7,0"}));

    f.grid.SetSelection(-1, 1, -1, 1);  // whole rows: skipped by column deletion
    f.grid.AddSelection(3, -1, 4, -1);  // table columns 1..2
    // Grid columns 3..4 are table columns 1..2, so the old columns 0, 3 and 4 close up.
    f.table.DeleteColumns(1, 2);
    EXPECT_EQ(f.table.GetColCount(), 3);
    EXPECT_EQ(f.table.GetCell(1, 0), QStringLiteral("5,0"));
    EXPECT_EQ(f.table.GetCell(1, 1), QStringLiteral("5,3"));
    EXPECT_EQ(f.table.GetCell(1, 2), QStringLiteral("5,4"));
    EXPECT_EQ(f.table.GetRowCount(), 4);

    // No block selected: the caller's rows.
    f.grid.ClearSelection();
    // The rows left read 0, 5, 6 and 7 at this point, so deleting indexes 1..2 removes 5 and 6.
    f.table.DeleteRows(1, 2);
    EXPECT_EQ(f.table.GetRowCount(), 2);
    EXPECT_EQ(f.table.GetCell(1, 0), QStringLiteral("7,0"));
}

TEST(Table, CheckMarksAndCheckedRows)
{
    Fixture f(6, 2);
    f.label();
    f.table.SetRowCheck(1, FALSE);
    f.table.SetRowCheck(3, FALSE);
    // Rows 0, 2, 4 and 5 are still checked. Records count from 1, so record 2 is row 2 and record
    // 4 is row 5; past the last one the answer is -1.
    EXPECT_EQ(f.table.GetCheckedRow(0), 4);
    EXPECT_EQ(f.table.GetCheckedRow(1), 0);
    EXPECT_EQ(f.table.GetCheckedRow(2), 2);
    EXPECT_EQ(f.table.GetCheckedRow(3), 4);
    EXPECT_EQ(f.table.GetCheckedRow(4), 5);
    EXPECT_EQ(f.table.GetCheckedRow(5), -1);
    EXPECT_EQ(f.table.GetCheckedRowCell(2, 1), QStringLiteral("2,1"));
    EXPECT_TRUE(f.table.GetCheckedRowCell(5, 1).empty());
    // Number 0 asks for the count in GetCheckedRow and stands for no record, so there is no cell
    // to return.
    EXPECT_TRUE(f.table.GetCheckedRowCell(0, 1).empty());
    // Only "1" is checked.
    f.grid.SetCellText(1, 5, QStringLiteral("yes"));
    EXPECT_FALSE(f.table.GetRowCheck(4));

    // The item-name row: row 0 is skipped and its mark is kept aside.
    f.table.SetRowCheck(0, FALSE);
    f.table.SetHeaderRow();
    EXPECT_TRUE(f.table.HasHeaderRow());
    EXPECT_FALSE(f.table.GetRowCheck(0));
    // While row 0 holds the item names, its check mark lives in m_bRow0Check, and GetRowCheck(0)
    // reads it there instead of in the grid.
    f.table.m_bRow0Check = TRUE;
    EXPECT_TRUE(f.table.GetRowCheck(0));
    // Even with the mark kept aside set to TRUE, row 0 is no record: rows 2 and 5 are left, so the
    // first is 2 and the count is 2.
    EXPECT_EQ(f.table.GetCheckedRow(1), 2);
    EXPECT_EQ(f.table.GetCheckedRow(0), 2);
    f.table.m_bRow0Check = FALSE;
    // Switching the row off writes the mark kept aside back to the check cell, where FALSE becomes
    // the text "0".
    f.table.ClearHeaderRow();
    EXPECT_FALSE(f.table.GetRowCheck(0));
    EXPECT_EQ(f.grid.CellText(1, 1), QStringLiteral("0"));
}

// The checked records as the check column holds them now, found by reading
// every row.
std::vector<int> CheckedRowsByScan(const Fixture& f)
{
    std::vector<int> rows;
    // Starts at row 1 when the item names occupy row 0, and takes the exact text "1" as checked,
    // the same two rules the table has to follow.
    for (int r = f.table.HasHeaderRow() ? 1 : 0; r < f.table.GetRowCount(); ++r)
        if (f.grid.CellText(1, r + 1) == QStringLiteral("1"))
            rows.push_back(r);
    return rows;
}

TEST(Table, CheckedRecordsFollowEveryChangeOfTheTable)
{
    Fixture f(8, 2);
    f.label();
    struct Step {
        const char* name;
        std::function<void(Fixture&)> apply;
    };
    // The steps run in order on one fixture and build on each other: the undo step needs the
    // deletion just before it. They mix writes through the table with writes straight into the
    // grid.
    const Step steps[] = {
        {"unchecked by the table", [](Fixture& x) { x.table.SetRowCheck(2, FALSE); }},
        {"unchecked in the grid", [](Fixture& x) { x.grid.SetCellText(1, 5, QStringLiteral("0")); }},
        {"a mark that is not \"1\"", [](Fixture& x) { x.grid.SetCellText(1, 6, QStringLiteral("yes")); }},
        {"checked again in the grid", [](Fixture& x) { x.grid.SetValue(1, 3, QVariant(QStringLiteral("1"))); }},
        {"a row inserted", [](Fixture& x) { x.table.InsertRow(1); }},
        {"a row inserted unchecked",
         [](Fixture& x) {
             x.table.InsertRow(0);
             x.table.SetRowCheck(0, FALSE);
         }},
        {"rows deleted",
         [](Fixture& x) {
             // Without a selected block DeleteRows takes the rows given as arguments.
             x.grid.ClearSelection();
             x.table.DeleteRows(3, 4);
         }},
        {"the deletion undone", [](Fixture& x) { x.table.UndoStep(); }},
        {"the item-name row on", [](Fixture& x) { x.table.SetHeaderRow(); }},
        {"the item-name row off", [](Fixture& x) { x.table.ClearHeaderRow(); }},
        {"a row added", [](Fixture& x) { x.table.AddRow(); x.table.SetRowCheck(x.table.GetRowCount() - 1, TRUE); }},
        {"the table cut short", [](Fixture& x) { x.table.SetRowCount(4); }},
        {"the sheet emptied", [](Fixture& x) { x.grid.ClearAll(); }},
        {"a new table", [](Fixture& x) { x.table.NewTable(5, 1); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Asked before the change, so that an answer kept from then shows.
        (void)f.table.GetCheckedRow(1);
        step.apply(f);
        const std::vector<int> rows = CheckedRowsByScan(f);
        ASSERT_EQ(f.table.GetCheckedRow(0), int(rows.size()));
        for (size_t n = 1; n <= rows.size(); ++n)
            EXPECT_EQ(f.table.GetCheckedRow(int(n)), rows[n - 1]) << "record " << n;
        EXPECT_EQ(f.table.GetCheckedRow(int(rows.size()) + 1), -1);
        EXPECT_EQ(f.table.GetCheckedRow(-1), -1);
        // Runs one past the last row, so that a start beyond the end is asked for as well.
        for (int row = 0; row <= f.table.GetRowCount(); ++row) {
            const auto at = std::lower_bound(rows.begin(), rows.end(), row);
            // The answer is a record number counted from 1, or 0 if no checked row follows. With
            // rows 0, 2, 4 and 5 checked, starting from row 3 finds row 4, which is record 3.
            const int expected = at == rows.end() ? 0 : int(at - rows.begin()) + 1;
            EXPECT_EQ(f.table.GetFirstCheckedFrom(row), expected) << "from row " << row;
        }
    }
}

TEST(Table, ItemNameRowOnAndOff)
{
    Fixture f(3, 3);
    CellFormat before = f.grid.FormatAt(1, 1);
    f.table.SetHeaderRow();
    // With numbering from 0, the first data row below the item names is numbered 1.
    EXPECT_EQ(f.grid.GetStartingRowNumber(), 0);
    EXPECT_EQ(f.grid.CellText(0, 1), QStringLiteral(u"項目"));
    // The check cell turns into plain text and loses its mark, which is why the mark has to be
    // kept elsewhere until the row is switched off.
    EXPECT_EQ(f.grid.FormatAt(1, 1).type, CellTypeStatic);
    EXPECT_TRUE(f.grid.CellText(1, 1).isEmpty());
    EXPECT_EQ(f.grid.GetProp107(), 1);
    for (int c = 2; c <= 4; ++c) {
        EXPECT_EQ(f.grid.FormatAt(c, 1).back, RGB(200, 200, 200));
        EXPECT_EQ(f.grid.FormatAt(c, 1).hAlign, AlignCentre);
        EXPECT_TRUE(f.grid.FormatAt(c, 1).bold);
    }
    EXPECT_EQ(f.grid.FormatAt(2, 2).back, kNoColour);
    f.table.ClearHeaderRow();
    EXPECT_EQ(f.grid.GetStartingRowNumber(), 1);
    // The whole format is compared, so anything left over from the static cell would show.
    EXPECT_EQ(f.grid.FormatAt(1, 1), before);
    EXPECT_TRUE(f.table.GetRowCheck(0));  // the mark it had before
    EXPECT_FALSE(f.grid.FormatAt(2, 1).bold);
    EXPECT_EQ(f.grid.FormatAt(2, 1).hAlign, AlignDefault);
}

// The item names are no record: a current record on row 0 moves to the first
// data row, any other stays, and switching the row off again moves nothing.
TEST(Table, ItemNameRowIsNeverTheCurrentRecord)
{
    // In the last case the table has a single row, so there is no data row to move to and the
    // index stays 0.
    struct Case {
        int rows, current, expected;
    } const cases[] = {{3, 0, 1}, {3, 2, 2}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, current " << c.current);
        Fixture f(c.rows, 2);
        f.table.SetCurrentRow(c.current);
        f.table.SetHeaderRow();
        EXPECT_EQ(f.table.GetCurrentRow(), c.expected);
        f.table.ClearHeaderRow();
        EXPECT_EQ(f.table.GetCurrentRow(), c.expected);
    }
}

TEST(Table, PageBreaksBeyondTheTableGo)
{
    // The breaks sit at column 10 and row 20. They stay when exactly 10 columns and 20 rows are
    // left, and go as soon as the table is one shorter.
    struct Case {
        int cols, rows;
        bool keep;
    } cases[] = {{10, 20, true}, {9, 19, false}};
    for (const Case& c : cases) {
        Fixture f(25, 12);
        f.table.GetColBreaks()->append(10);
        f.table.GetRowBreaks()->append(20);
        // Selects table columns from c.cols to 11 as whole grid columns, so 10 becomes 12 and the
        // last one is 13.
        f.grid.SetSelection(c.cols + 2, -1, 13, -1);
        f.table.DeleteColumns(c.cols, 11);
        f.selectRows(c.rows, 24);
        f.table.DeleteRows(c.rows, 24);
        EXPECT_EQ(f.table.GetColCount(), c.cols);
        EXPECT_EQ(f.table.GetRowCount(), c.rows);
        EXPECT_EQ(f.table.GetColBreaks()->size(), c.keep ? 1 : 0) << c.cols;
        EXPECT_EQ(f.table.GetRowBreaks()->size(), c.keep ? 1 : 0) << c.rows;
    }
}

TEST(Table, DefaultsAndADetachedTableLeavesTheShownOneAlone)
{
    Fixture shown(3, 2);
    shown.label();
    EXPECT_EQ(shown.table.m_nPaperSize, 9);
    EXPECT_EQ(shown.table.m_dMarginLeft, 25.4);
    EXPECT_EQ(shown.table.m_nPageOrder, 1);
    EXPECT_EQ(shown.table.m_nOrientation, 1);
    EXPECT_TRUE(shown.table.m_bPrintBorder && shown.table.m_bPrintGrid && shown.table.m_bPrintHeaderColor
                && shown.table.m_bPrintDataOnly);
    EXPECT_FALSE(shown.table.m_bPrintExtra);
    EXPECT_NE(shown.table.m_cfCellBlock, 0u);
    EXPECT_EQ(shown.table.m_hClipData, nullptr);

    // The query is static and thus shared by all tables, so it is set for this one creation and
    // then taken away, or tables made later would get size 8 too.
    CTable::SetDefaultPaperQuery([] { return std::optional<int>(8); });
    std::unique_ptr<CTable> loading = CTable::CreateDetached(nullptr);
    CTable::SetDefaultPaperQuery(nullptr);
    EXPECT_EQ(loading->m_nPaperSize, 8);
    EXPECT_EQ(loading->m_cfCellBlock, shown.table.m_cfCellBlock);
    ASSERT_TRUE(loading->OwnsGrid());
    EXPECT_NE(loading->GetGrid(), &shown.grid);
    loading->NewTable(5, 5);
    loading->SetCell(0, 0, W(QStringLiteral("new")));
    // Dropping the detached table deletes its grid with it; the shown table has a grid of its own
    // and must keep its size and texts.
    loading.reset();  // a failed load: dropped
    EXPECT_EQ(shown.table.GetRowCount(), 3);
    EXPECT_EQ(shown.table.GetCell(0, 0), QStringLiteral("0,0"));

    CTable dynamic;
    EXPECT_EQ(dynamic.GetGrid(), nullptr);
    EXPECT_TRUE(dynamic.m_bRow0Check);
    EXPECT_EQ(dynamic.GetRuntimeClass()->m_lpszClassName, std::string("CTable"));
    EXPECT_EQ(dynamic.GetRuntimeClass()->m_wSchema, 1u);
}

TEST(Table, FillingSendsNoCheckEventsProgramWritesDo)
{
    // Built without the Fixture, because the spy has to listen before NewTable fills the check
    // column.
    SpreadSheet grid;
    QSignalSpy spy(&grid, &SpreadSheet::ButtonClicked);
    CTable table(&grid, nullptr);
    table.NewTable(100, 3);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(grid.EventsEnabled());
    table.SetRowCheck(4, FALSE);
    ASSERT_EQ(spy.count(), 1);
    // The signal carries grid positions: check column 1, and row 5 for table row 4, then 0 for
    // unchecked.
    EXPECT_EQ(spy[0], (QList<QVariant>{1, 5, short(0)}));
}
