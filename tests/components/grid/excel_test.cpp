/*
 * Tests writing a sheet to an Excel file and reading it back, and the refusal of bad input.
 * Reading takes two steps: GetExcelSheetList() opens the workbook and hands out a handle with the
 * sheet names, then ImportExcelSheet() loads one sheet by that handle and uses it up. Cell types
 * have to survive the trip along with the texts.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "components/grid/spreadsheet.h"
#include "tests/common/files.h"

namespace {
// Moves the sheet's current cell and leaves it there, since GetText() reads whichever cell is
// selected.
QString cellText(SpreadSheet& s, int col, int row)
{
    s.SetCol(col);
    s.SetRow(row);
    return s.GetText();
}
} // namespace

TEST(SpreadSheetExcel, ExportListAndImportThroughAHandle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xls"));
    SpreadSheet out;
    out.SetMaxCols(3);
    out.SetMaxRows(3);
    out.SetValue(1, 1, QStringLiteral("名前"));
    out.SetValue(2, 1, QStringLiteral("12.50"));
    // Half-width kana plus a character outside the 16-bit range, which QString holds as two units:
    // four characters, five units.
    out.SetValue(1, 2, QStringLiteral("ｱｲｳ𠮷"));
    out.SetCol(2);
    out.SetRow(2);
    out.SetCellType(CellTypeNumber);
    out.SetText(QStringLiteral("1234"));
    ASSERT_TRUE(out.ExportToExcel(path, QStringLiteral("Sheet1"), QString()));

    SpreadSheet in;
    EXPECT_EQ(in.IsExcelFile(path), 1);
    short handle = 0, count = 0;
    QStringList names;
    ASSERT_TRUE(in.GetExcelSheetList(path, &names, &count, QString(), &handle, TRUE));
    EXPECT_EQ(count, 1);
    EXPECT_NE(handle, 0);
    // The second listing reuses the open workbook.
    const short first = handle;
    // FALSE together with the handle from the first call keeps the workbook open instead of
    // opening it anew.
    ASSERT_TRUE(in.GetExcelSheetList(path, &names, &count, QString(), &handle, FALSE));
    EXPECT_EQ(handle, first);
    // Still one name after two listings, so the list is replaced, not appended to.
    EXPECT_EQ(names, QStringList{QStringLiteral("Sheet1")});
    ASSERT_TRUE(in.ImportExcelSheet(handle, 0));
    // The exported sheet was 3 by 3, but only the part holding data counts.
    EXPECT_EQ(in.GetDataColCnt(), 2);
    EXPECT_EQ(in.GetDataRowCnt(), 2);
    EXPECT_EQ(cellText(in, 1, 1), QStringLiteral("名前"));
    // A text stays text, however it reads; a numeric cell comes back numeric.
    EXPECT_EQ(cellText(in, 2, 1), QStringLiteral("12.50"));
    // Turned into a number, 12.50 would lose its final zero.
    EXPECT_EQ(in.FormatAt(2, 1).type, CellTypeText);
    EXPECT_EQ(cellText(in, 1, 2), QStringLiteral("ｱｲｳ𠮷"));
    EXPECT_EQ(cellText(in, 2, 2), QStringLiteral("1234"));
    EXPECT_EQ(in.FormatAt(2, 2).type, CellTypeNumber);
    // The handle is spent by the import.
    EXPECT_FALSE(in.ImportExcelSheet(handle, 0));
}

TEST(SpreadSheetExcel, RefusalsLeaveNothingBehind)
{
    QTemporaryDir dir;
    // Comma-separated text under an .xls name, so the decision has to come from the content, not
    // the extension.
    const QString csv = dir.filePath(QStringLiteral("a.xls"));
    {
        ASSERT_TRUE(WriteAll(csv, "a,b\n1,2\n"));
    }
    SpreadSheet s;
    EXPECT_EQ(s.IsExcelFile(csv), 0);
    // The count and the name list start with stale values to show that a failed listing clears
    // them.
    short handle = 0, count = 5;
    QStringList names{QStringLiteral("old")};
    EXPECT_FALSE(s.GetExcelSheetList(csv, &names, &count, QString(), &handle, TRUE));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(count, 0);

    // More columns than a sheet of the format holds: refused, nothing written.
    SpreadSheet wide;
    // One more than the 256 columns an .xls sheet can hold, with the text placed in the column
    // that does not fit.
    wide.SetMaxCols(257);
    wide.SetMaxRows(1);
    wide.SetValue(257, 1, QStringLiteral("x"));
    const QString path = dir.filePath(QStringLiteral("wide.xls"));
    EXPECT_FALSE(wide.ExportToExcel(path, QStringLiteral("Sheet1"), QString()));
    EXPECT_FALSE(wide.GetLastExcelError().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}
