/*
 * Checks the sheet's data model directly, with no grid widget shown. Most writes go through a
 * cursor: SetCol and SetRow choose the target, and the property set next lands there. That cursor
 * stays put between calls, so each step depends on the ones before it. Results are read back
 * mostly by coordinates, through calls such as CellText and FormatAt, which take no cursor.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include "components/grid/spreadsheet.h"

namespace {
// Leaves block mode on, so the caller has to switch it off before it addresses single cells again.
void block(SpreadSheet& s, int c1, int r1, int c2, int r2)
{
    s.SetCol(c1);
    s.SetRow(r1);
    s.SetCol2(c2);
    s.SetRow2(r2);
    s.SetBlockMode(TRUE);
}
}  // namespace

TEST(SpreadSheet, BlockModeReachesTheBlockAndOnlyIt)
{
    SpreadSheet s;
    s.SetMaxCols(5);
    s.SetMaxRows(5);
    block(s, 2, 2, 3, 4);
    s.SetText(QStringLiteral("x"));
    s.SetBackColor(RGB(200, 200, 200));
    s.SetFontName(QStringLiteral("IPAGothic"));
    s.SetFontSize(12.5f);
    s.SetBlockMode(FALSE);
    // Starts at 0 so that the header column and row are checked too: 6 of the 36 cells lie in the
    // block.
    for (int c = 0; c <= 5; ++c) {
        for (int r = 0; r <= 5; ++r) {
            bool in = c >= 2 && c <= 3 && r >= 2 && r <= 4;
            s.SetCol(c);
            s.SetRow(r);
            EXPECT_EQ(s.GetText(), in ? QStringLiteral("x") : QString()) << c << "," << r;
            EXPECT_EQ(s.GetBackColor(), in ? RGB(200, 200, 200) : RGB(255, 255, 255));
            EXPECT_EQ(s.GetFontSize(), in ? 12.5f : 10.0f);
            EXPECT_EQ(s.GetFontName(), in ? QStringLiteral("IPAGothic") : QStringLiteral(u"ＭＳ Ｐゴシック"));
        }
    }
    // Without block mode only the cursor cell; -1 stands for all.
    s.SetCol(5);
    s.SetRow(5);
    // The second corner is now (1, 4), the row left over from block(). If it still counted, the
    // check box type would also reach (1, 5), which must stay text.
    s.SetCol2(1);
    s.SetCellType(CellTypeCheckBox);
    EXPECT_EQ(s.FormatAt(5, 5).type, CellTypeCheckBox);
    EXPECT_EQ(s.FormatAt(1, 5).type, CellTypeText);
    s.SetCol(-1);
    s.SetRow(-1);
    s.SetTypeNumberFormat(5);
    EXPECT_EQ(s.FormatAt(0, 0).numberKind, 5);
    EXPECT_EQ(s.FormatAt(4, 3).numberKind, 5);
    // A whole sheet of one format keeps a handful of distinct formats.
    s.SetCol(4);
    s.SetRow(3);
    s.SetTypeNumberFormat(0);
    // Both cells lie outside the earlier block, so the number format is their only difference, and
    // setting it back to 5 makes them equal again.
    EXPECT_NE(s.FormatAt(4, 3), s.FormatAt(4, 4));
    s.SetTypeNumberFormat(5);
    EXPECT_EQ(s.FormatAt(4, 3), s.FormatAt(4, 4));
}

TEST(SpreadSheet, CheckBoxWritesFireTheButtonEventOthersDoNot)
{
    SpreadSheet s;
    s.SetMaxCols(3);
    s.SetMaxRows(3);
    s.SetCol(1);
    // Row -1 makes all of column 1 check boxes, while column 2 keeps its text cells.
    s.SetRow(-1);
    s.SetCellType(CellTypeCheckBox);
    QSignalSpy spy(&s, &SpreadSheet::ButtonClicked);
    s.SetValue(1, 2, QVariant(QStringLiteral("1")));
    s.SetValue(1, 3, QVariant(QStringLiteral("0")));
    s.SetValue(2, 2, QVariant(QStringLiteral("1")));  // not a check box
    s.SetCol(1);
    s.SetRow(1);
    s.SetText(QStringLiteral("1"));  // the text property is a plain write
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0], (QList<QVariant>{1, 2, short(1)}));
    EXPECT_EQ(spy[1], (QList<QVariant>{1, 3, short(0)}));
    s.ToggleCheckBox(1, 2);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[2], (QList<QVariant>{1, 2, short(0)}));
    // Disabling events silences the signal but not the write: the toggle left "0", and "1" is read
    // back below.
    s.SetEventsEnabled(false);
    s.SetValue(1, 2, QVariant(QStringLiteral("1")));
    EXPECT_EQ(spy.count(), 3);
    QVariant v{QString()};
    EXPECT_TRUE(s.GetValue(1, 2, &v));
    EXPECT_EQ(v.toString(), QStringLiteral("1"));
}

TEST(SpreadSheet, StructureMovesSizesFormatsAndKeepsCounts)
{
    SpreadSheet s;
    s.SetMaxCols(4);
    s.SetMaxRows(6);
    s.SetRowHeight(3, 40);
    s.SetColWidth(2, 20);
    s.SetCol(2);
    s.SetRow(3);
    s.SetText(QStringLiteral("r3"));
    s.SetBackColor(RGB(1, 2, 3));
    // Row 3 moves to 3 + 2 = 5 with its height, text and colour. The row count stays at 6, so the
    // last two rows drop off the end.
    s.InsertRows(2, 2);
    EXPECT_EQ(s.GetMaxRows(), 6);
    EXPECT_EQ(s.GetRowHeight(5), 40);
    EXPECT_EQ(s.GetRowHeight(2), kDefaultRowHeight);
    EXPECT_EQ(s.CellText(2, 5), QStringLiteral("r3"));
    EXPECT_EQ(s.FormatAt(2, 5).back, RGB(1, 2, 3));
    s.DeleteRows(1, 4);
    EXPECT_EQ(s.CellText(2, 1), QStringLiteral("r3"));
    EXPECT_EQ(s.GetRowHeight(1), 40);
    s.InsertCols(1, 1);
    EXPECT_EQ(s.GetMaxCols(), 4);
    EXPECT_EQ(s.CellText(3, 1), QStringLiteral("r3"));
    EXPECT_EQ(s.GetColWidth(3), 20);
    s.DeleteCols(2, 1);
    EXPECT_EQ(s.CellText(2, 1), QStringLiteral("r3"));
    EXPECT_EQ(s.GetMaxCols(), 4);
    // The counts give the last column and row in use, not how many are filled: the single text at
    // (2, 1) yields 2 and 1.
    EXPECT_EQ(s.GetDataColCnt(), 2);
    EXPECT_EQ(s.GetDataRowCnt(), 1);

    s.SetColWidth(-1, 5);
    EXPECT_EQ(s.GetColWidth(0), 5);
    EXPECT_EQ(s.GetColWidth(4), 5);
    // Fitting sizes never make a column or row vanish.
    EXPECT_GT(s.GetMaxTextColWidth(3), 0);
    EXPECT_GT(s.GetMaxTextRowHeight(4), 0);
    s.SetCol(2);
    s.SetRow(1);
    s.SetText(QStringLiteral("a much longer text than the other"));
    EXPECT_GT(s.GetMaxTextColWidth(2), s.GetMaxTextColWidth(3));
}

TEST(SpreadSheet, SelectionBlocksAndActiveCell)
{
    SpreadSheet s;
    s.SetMaxCols(5);
    s.SetMaxRows(5);
    EXPECT_EQ(s.GetSelBlockCount(), 0);
    s.SetSelection(4, 3, 2, 1);
    // The rows are put in order, 4 to 5, but -1 is kept as the mark for all columns.
    s.AddSelection(-1, 5, -1, 4);
    ASSERT_EQ(s.GetSelBlockCount(), 2);
    int c, r, c2, r2;
    ASSERT_TRUE(s.GetSelBlock(0, &c, &r, &c2, &r2));
    EXPECT_EQ((std::array{c, r, c2, r2}), (std::array{2, 1, 4, 3}));
    ASSERT_TRUE(s.GetSelBlock(1, &c, &r, &c2, &r2));
    EXPECT_EQ((std::array{c, r, c2, r2}), (std::array{-1, 4, -1, 5}));
    EXPECT_FALSE(s.GetSelBlock(2, &c, &r, &c2, &r2));
    // Out of range positions are clamped: column 9 to the last, 5, and row 0, the header, to 1.
    s.SetActiveCell(9, 0);
    EXPECT_EQ(s.GetActiveCol(), 5);
    EXPECT_EQ(s.GetActiveRow(), 1);
}

TEST(SpreadSheet, PrintBreaksAtTheCursor)
{
    SpreadSheet s;
    s.SetMaxCols(10);
    s.SetMaxRows(10);
    // Out of order and with 3 twice, to show that the breaks are kept sorted and without
    // duplicates.
    for (int c : {7, 3, 3}) {
        s.SetCol(c);
        s.SetPrintColBreak(TRUE);
    }
    EXPECT_EQ(s.PrintSettings().colBreaks, (std::vector<int>{3, 7}));
    s.SetCol(-1);
    s.SetPrintColBreak(FALSE);
    EXPECT_TRUE(s.PrintSettings().colBreaks.empty());
}
