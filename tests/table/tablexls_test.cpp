// Excel workbooks as table data: the sheet choice, export and import.
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QFile>
#include <fcntl.h>
#include <string>
#include "components/xls/biff8.h"
#include "components/xls/xlsfile.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/sheetselectdlg.h"
#include "tabletest.h"
#include "tests/common/files.h"

using namespace Qt::StringLiterals;

namespace {
using Rows = std::vector<std::vector<QString>>;

// The expectations below depend on this workbook's contents: three sheets, where the second has an
// empty first cell beside 42 and the third has two rows of one column.
const QString kSheets3 = QStringLiteral(ORV_SOURCE_DIR "/tests/components/xls/data/sheets3.xls");

class XlsTableTest : public TableTest {
protected:
    // Answers the next sheet choice by double-clicking the sheet, or with
    // Escape for -1; keeps the names it listed.
    void AnswerSheetChoice(int index)
    {
        // The choice is queued before ReadFile is called, because ReadFile does not return while
        // the dialog is open. The timer fires inside the dialog's own event loop, when the dialog
        // is the active modal widget. So this helper must be called ahead of the read, and the
        // index is captured by value because the helper has returned by then.
        QTimer::singleShot(0, [this, index] {
            auto* dlg = dynamic_cast<CSheetSelectDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            // The dialog's controls are looked up by object name, which is a number written as
            // text.
            auto* list = dlg->findChild<QListWidget*>(u"1162"_s);
            ASSERT_TRUE(list);
            // The names are gathered before the answer, so that a cancelled choice records them
            // too.
            for (int i = 0; i < list->count(); ++i)
                m_listed << list->item(i)->text();
            if (index < 0) {
                QTest::keyClick(dlg, Qt::Key_Escape);
                return;
            }
            // The row has to be current before the button is clicked, since the click accepts
            // whichever row is current.
            list->setCurrentRow(index);
            dlg->findChild<QPushButton*>(u"1"_s)->click();
        });
    }
    // Names are appended and not cleared between choices, so a test that answers two dialogs would
    // find both lists here, one after the other.
    QStringList m_listed;
};

TEST_F(XlsTableTest, WorkbookOfThreeSheetsAsksWhichSheet)
{
    AnswerSheetChoice(2);
    // A sheet of -1 leaves the choice to the user; an index counted from 0 picks the sheet
    // directly.
    ASSERT_TRUE(m_table->ReadFile(kSheets3, -1));
    EXPECT_EQ(m_listed, (QStringList{u"売上"_s, u"Data 2"_s, u"ｼｰﾄ3"_s}));
    EXPECT_EQ(Cells(*m_table), (Rows{{u"三枚目"_s}, {u"x"_s}}));
    EXPECT_TRUE(m_table->GetRowCheck(1));

    // A given sheet is taken without asking; numbers come in as written.
    auto second = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(second->ReadFile(kSheets3, 1));
    // The empty cell to the left of 42 is kept, so a value stays in its own column.
    EXPECT_EQ(Cells(*second), (Rows{{"", "42"}}));
}

TEST_F(XlsTableTest, CancelledSheetChoiceLeavesTheTable)
{
    Fill(*m_table, {{"keep"}});
    AnswerSheetChoice(-1);
    EXPECT_FALSE(m_table->ReadFile(kSheets3, -1));
    // ReadFile returns false both for a cancelled choice and for a refused file. This flag tells
    // the two apart, and a cancel shows no message.
    EXPECT_TRUE(m_table->WasLoadCancelled());
    EXPECT_EQ(Cells(*m_table), (Rows{{"keep"}}));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(XlsTableTest, ExportThenImportGivesTheSameCells)
{
    // Rows past those the export gathers at a time, too.
    Rows tall;
    // Every seventh row, from row 0 on, has an empty second cell, while the others repeat one
    // text. The third column holds 150 different texts out of order: 31 shares no factor with 150,
    // so r * 31 % 150 runs 0, 31, 62, 93, 124, 5 and so on without repeating.
    for (int r = 0; r < 150; ++r)
        tall.push_back({QString::number(r), r % 7 ? u"同じ"_s : QString(), u"行%1"_s.arg(r * 31 % 150), ""});
    // This is the fourth column's one filled cell, so the column is lost on the way back unless
    // the export looks as far as the last row.
    tall[149][3] = u"端"_s;
    const Rows cells = {{u"品名"_s, u"単価"_s, ""}, {u"ﾘﾝｺﾞ"_s, "120", "l1\r\nl2"}, {"", "12345678", "end"}};
    // The order matters: each pass overwrites out.xls, and the check after the loop reads the file
    // that the second set, cells, left behind.
    for (const Rows& rows : {tall, cells}) {
        m_messages.clear();
        Fill(*m_table, rows);
        ASSERT_TRUE(m_table->WriteFile(Path("out.xls")));
        EXPECT_EQ(m_messages, QStringList{LoadResString(62035)});
        auto back = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(back->ReadFile(Path("out.xls"), -1));  // one sheet: no question
        EXPECT_EQ(Cells(*back), rows);
    }

    // Every cell is written as text, numbers too, as the table holds them.
    class Kinds : public xls::CellSink {
    public:
        void SetUsedSize(int, int) override {}
        void SetCell(int, int, QStringView text, bool numeric, double) override
        {
            (numeric ? numbers : texts) << text.toString();
        }
        QStringList texts, numbers;
    } kinds;
    // The file is read past the table, straight into the sink, because the table's cells would not
    // show whether a value was stored as a number or as text.
    ASSERT_EQ(xls::ImportSheet(Path("out.xls"), 0, kinds), xls::Result::Ok);
    // Seven texts come from nine cells: the two empty ones are not reported to the sink at all.
    EXPECT_EQ(kinds.texts, (QStringList{u"品名"_s, u"単価"_s, u"ﾘﾝｺﾞ"_s, u"120"_s, u"l1\r\nl2"_s, u"12345678"_s, u"end"_s}));
    EXPECT_TRUE(kinds.numbers.isEmpty());
}

TEST_F(XlsTableTest, FilesThatAreNoWorkbookAreRefused)
{
    ASSERT_TRUE(WriteAll(Path("fake.xls"), "not a workbook"));
    // No answer is queued here, as the file has to be refused before any sheet choice opens.
    EXPECT_FALSE(m_table->ReadFile(Path("fake.xls"), -1));
    EXPECT_EQ(m_messages, QStringList{u"MicroSoft Excel 97ー2002 ワークブックファイル形式ではありません。"_s});
}

// Cells of a workbook as (row, column, text), for the cases that need more
// than the table holds.
struct BookCell {
    int row, col;
    QString text;
    bool numeric = false;
};

// Feeds listed cells to ExportWorkbook. The used size is one past the greatest index, so cells in
// columns 0 and 1 give 2 columns, and an empty list gives 0. Positions not in the list read as
// empty text, and the first entry wins if a position is listed twice.
class BookSource : public xls::CellSource {
public:
    explicit BookSource(std::vector<BookCell> cells) : m_cells(std::move(cells)) {}
    int GetUsedCols() const override
    {
        int n = 0;
        for (const BookCell& c : m_cells)
            n = std::max(n, c.col + 1);
        return n;
    }
    int GetUsedRows() const override
    {
        int n = 0;
        for (const BookCell& c : m_cells)
            n = std::max(n, c.row + 1);
        return n;
    }
    // The numeric flag is written on both paths, so the caller needs no initial value but must
    // pass a valid pointer.
    QString GetCellText(int r, int c, bool* numeric) const override
    {
        for (const BookCell& cell : m_cells)
            if (cell.row == r && cell.col == c) {
                *numeric = cell.numeric;
                return cell.text;
            }
        *numeric = false;
        return QString();
    }

private:
    std::vector<BookCell> m_cells;
};

// Little-endian bytes and BIFF8 records, for a workbook past the format's
// 256 columns, which no writer makes.
std::string Le(uint64_t v, int n)
{
    std::string b;
    // The lowest byte goes first: Le(0x0809, 2) gives 09 08. Higher bytes that do not fit in n are
    // dropped.
    for (int i = 0; i < n; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
    return b;
}
// The body's length is stored in two bytes, so a body must stay below 65536 bytes.
std::string Rec(uint16_t id, const std::string& body) { return Le(id, 2) + Le(body.size(), 2) + body; }
std::string Bof(int dt) { return Rec(0x0809, Le(0x0600, 2) + Le(dt, 2) + Le(0x0DBB, 2) + Le(0x07CC, 2) + Le(0, 4) + Le(6, 4)); }
std::string Label(int row, int col, const std::string& text)
{
    // The zero byte before the text marks one byte per character, so the text must be plain Latin
    // characters. Row and column take two bytes each, which lets a column such as 300 be written.
    return Rec(0x0204, Le(row, 2) + Le(col, 2) + Le(15, 2) + Le(text.size(), 2) + Le(0, 1) + text);
}

bool WriteRawWorkbook(const QString& path, const std::string& sheetCells)
{
    auto entry = [](uint32_t off) { return Rec(0x0085, Le(off, 4) + Le(0, 2) + Le(1, 1) + Le(0, 1) + "S"); };
    const std::string eof = Rec(0x000A, {});
    // The sheet entry must hold the offset at which the sheet's own BOF starts, which is the size
    // of everything before it. The entry's length does not depend on the offset's value, so a
    // trial run with 0 measures it: 20 + 13 + 4 = 37 bytes.
    const size_t globals = (Bof(5) + entry(0) + eof).size();
    const std::string stream = Bof(5) + entry(uint32_t(globals)) + eof + Bof(0x10) + sheetCells + eof;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string* parts[] = {&stream};
    return fd >= 0 && xls::WriteCompoundFd(fd, "Workbook", parts, 1, false);
}

// Cell texts longer than the table's cells are cut to their first 2000
// units as they are read, with one message for all of them.
TEST_F(XlsTableTest, LongCellTextsAreCutOnceWithAMessage)
{
    // With 1999 units here, adding "x" gives exactly 2000, which fits, and adding "xy" gives 2001,
    // which loses its last unit. Both cells therefore read back alike.
    const QString head = QString(1999, u'長');
    ASSERT_EQ(xls::ExportWorkbook(Path("long.xls"), BookSource({{0, 0, head + u"x"_s},
                                                               {0, 1, head + u"xy"_s},
                                                               {1, 0, QString(5000, u'a')},
                                                               {1, 1, u"short"_s}})),
              xls::Result::Ok);
    ASSERT_TRUE(m_table->ReadFile(Path("long.xls"), -1));
    EXPECT_EQ(Cells(*m_table), (Rows{{head + u"x"_s, head + u"x"_s}, {QString(2000, u'a'), u"short"_s}}));
    // Two cells were cut, yet a single message is expected.
    EXPECT_EQ(m_messages, QStringList{LoadResString(IDS_TABLE_CELLS_CUT)});

    // Texts within the length say nothing.
    m_messages.clear();
    ASSERT_EQ(xls::ExportWorkbook(Path("fits.xls"), BookSource({{0, 0, head + u"x"_s}})), xls::Result::Ok);
    ASSERT_TRUE(m_table->ReadFile(Path("fits.xls"), -1));
    EXPECT_EQ(Cells(*m_table), (Rows{{head + u"x"_s}}));
    EXPECT_TRUE(m_messages.isEmpty());
}

// A workbook past the table's 65535 rows or 259 columns says so and keeps
// the first rows and columns.
TEST_F(XlsTableTest, OverLimitWorkbooksAreCut)
{
    // Indexes count from 0, so row 65534 and column 258 are the last that fit. A dropped cell
    // still counts towards the size: in cols.xls the second row's one cell is dropped but the row
    // remains, and both.xls fills the whole limit with one kept cell.
    struct Case {
        const char* name;
        std::string cells;
        QStringList messages;
        int rows, cols;
        Rows corner; // the first two rows' first and last kept cells
    } cases[] = {
        {"rows.xls", Label(0, 0, "first") + Label(65534, 1, "kept") + Label(65535, 0, "dropped"),
         {LoadResString(61691)}, 65535, 2, {{u"first"_s, ""}, {"", ""}}},
        {"cols.xls", Label(0, 0, "first") + Label(0, 258, "kept") + Label(1, 300, "dropped"),
         {LoadResString(61692)}, 2, 259, {{u"first"_s, u"kept"_s}, {"", ""}}},
        {"both.xls", Label(0, 0, "first") + Label(65535, 300, "dropped"),
         {LoadResString(61692), LoadResString(61691)}, 65535, 259, {{u"first"_s, ""}, {"", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteRawWorkbook(Path(QString::fromLatin1(c.name)), c.cells));
        m_messages.clear();
        auto table = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(table->ReadFile(Path(QString::fromLatin1(c.name)), -1));
        // The order is checked too: when both limits are passed, the message on columns comes
        // before the one on rows.
        EXPECT_EQ(m_messages, c.messages);
        // The sizes are asserted, not just expected, because the loop below reads cells at
        // positions taken from them.
        ASSERT_EQ(table->GetRowCount(), c.rows);
        ASSERT_EQ(table->GetColCount(), c.cols);
        Rows corner(2);
        for (int r = 0; r < 2; ++r)
            for (int col : {0, c.cols - 1}) {
                const WString w = table->GetCell(r, col);
                corner[size_t(r)].push_back(QString::fromUtf16(w.data(), qsizetype(w.size())));
            }
        EXPECT_EQ(corner, c.corner);
    }
    // The row past the limit is gone, the one before it stays.
    auto table = CTable::CreateDetached(nullptr);
    // This reads the file written by the first case, so it has to follow the loop. The corner
    // check looked at the first two rows and could not see this cell.
    ASSERT_TRUE(table->ReadFile(Path(u"rows.xls"_s), -1));
    const WString last = table->GetCell(65534, 1);
    EXPECT_EQ(QString::fromUtf16(last.data(), qsizetype(last.size())), u"kept"_s);
}

// Numbers come into the table as the reader writes them, which the shown
// numbers' cleaning keeps as they are; date cells as their dates.
TEST_F(XlsTableTest, NumbersComeInWrittenPlainly)
{
    // The values cover a sign, small fractions and a number of 21 digits, which must come back
    // without an exponent.
    const char* numbers[] = {"0", "-7", "2.5", "0.001", "1234.5", "100000000000000000000", "-0.000125", "3"};
    std::vector<BookCell> cells;
    for (int i = 0; i < int(std::size(numbers)); ++i)
        cells.push_back({i, 0, QString::fromLatin1(numbers[i]), true});
    ASSERT_EQ(xls::ExportWorkbook(Path("n.xls"), BookSource(cells)), xls::Result::Ok);
    ASSERT_TRUE(m_table->ReadFile(Path("n.xls"), -1));
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        const WString w = m_table->GetCell(i, 0);
        const QString got = QString::fromUtf16(w.data(), qsizetype(w.size()));
        EXPECT_EQ(got, QString::fromLatin1(numbers[i]));
        // Cleaning a number that is already plain must change nothing, for either kind.
        for (int kind : {0, 5})
            EXPECT_EQ(CleanExcelNumber(got, kind), got) << kind;
    }
    const QString peer = QStringLiteral(ORV_SOURCE_DIR "/tests/components/xls/data/peer.xls");
    ASSERT_TRUE(m_table->ReadFile(peer, -1));
    // This is the fourth row, where a date cell arrives as date and time text and an empty cell
    // keeps its place.
    EXPECT_EQ(Cells(*m_table)[3], (std::vector<QString>{u"abc"_s, u"120000"_s, u"0.001"_s, u"2010/05/18 13:05:00"_s, "", u"a,b"_s}));
}

TEST(ExcelNumbers, ShownNumbersKeepSignDigitsAndPoint)
{
    // Kind 0 drops the currency sign and the grouping comma but leaves an exponent alone. Kind 5
    // drops zeros at the end of the fraction, and the point with them if nothing follows it: 2.500
    // becomes 2.5 and 3.000 becomes 3. The zeros in 1.05 and 1200 carry value and stay.
    struct Case {
        const char16_t* text;
        int kind;
        const char16_t* want;
    } cases[] = {
        {u"¥1,234", 0, u"1234"}, {u"2.500", 5, u"2.5"}, {u"3.000", 5, u"3"}, {u"1.05", 5, u"1.05"},
        {u"-1.2E+05", 0, u"-1.2E+05"}, {u"1200", 5, u"1200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanExcelNumber(QString::fromUtf16(c.text), c.kind), QString::fromUtf16(c.want))
            << QString::fromUtf16(c.text).toStdString();
}

} // namespace
