// The table-data record byte for byte, its checks on reading, and the
// table-data file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "components/grid/spreadsheet.h"
#include "platform/archive.h"
#include "platform/msgbox.h"
#include "platform/printutil.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "tests/common/privatecups.h"
#include "table/table.h"
#include "tests/common/bytes.h"
#include "tests/common/files.h"
#include "tests/common/roundtrip.h"

namespace {
// A private print system, empty until a test starts its scheduler (the
// margin check needs a printer; without one margins stay as read).
const bool s_cups = PreparePrivateCups();


// Fields 6 to 21 at the defaults of a new table.
void DefaultTail(Bytes& x)
{
    // Seven flags and settings of four bytes each, then the paper code in two. Without the u16 the
    // margins after it would start two bytes late and read as other numbers.
    x.i32(1).i32(0).i32(1).i32(1).i32(1).i32(1).i32(1).u16(9);
    x.f64(25.4).f64(25.4).f64(25.4).f64(25.4);
    // Two break counts, columns then rows, both zero so that no break numbers follow, and two
    // empty strings of one length byte each. These ten bytes end the record, which the damage test
    // counts back from.
    x.i32(0).i32(0).u8(0).u8(0);
}

// Stores a small table and compares it with a record built by hand, then loads those bytes into a
// second table and stores that again. The second comparison catches a field lost on reading even
// where no getter is checked.
TEST(TableRecord, ItemNameRowMarksAndCellsInFieldOrder)
{
    std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(t->NewTable(2, 3));
    t->SetCell(0, 0, WString(u"品名"));
    t->SetCell(0, 2, WString(u"単価"));
    t->SetCell(1, 1, WString(u"ｱ"));
    t->SetRowCheck(1, FALSE);
    t->SetHeaderRow();
    t->SetCurrentRow(1);

    Bytes x;
    // The sixteen bytes ahead of the cells: item-name flag at offset 0, current row at 4, row
    // count at 8, column count at 12. Other tests patch records at these offsets.
    x.i32(1).i32(1).i32(2).i32(3);
    // Each row is its check mark followed by its cells from left to right. Empty cells are written
    // too, since position alone tells which column a text belongs to. The item names are row 0 and
    // count among the two rows.
    x.i32(1).wstr(QStringLiteral("品名")).wstr(QString()).wstr(QStringLiteral("単価"));
    x.i32(0).wstr(QString()).wstr(QStringLiteral("ｱ")).wstr(QString());
    DefaultTail(x);
    EXPECT_EQ(StoreRecord(*t).toHex(), x.b.toHex());

    std::unique_ptr<CTable> back = CTable::CreateDetached(nullptr);
    LoadRecord(*back, x.b);
    EXPECT_TRUE(back->HasHeaderRow());
    EXPECT_EQ(back->GetRowCount(), 2);
    EXPECT_EQ(back->GetColCount(), 3);
    EXPECT_EQ(back->GetCell(0, 2), WString(u"単価"));
    EXPECT_EQ(back->GetCell(1, 1), WString(u"ｱ"));
    EXPECT_TRUE(back->GetRowCheck(0));
    EXPECT_FALSE(back->GetRowCheck(1));
    EXPECT_EQ(back->GetCurrentRow(), 1);
    EXPECT_EQ(StoreRecord(*back).toHex(), x.b.toHex());
}

TEST(TableRecord, PrintSettingsBreaksAndLongCellsReadBack)
{
    // One character past the 2000 that a cell keeps on reading. The fields after the cell must
    // still be read from their right places, so the whole long text has to be consumed, not just
    // the part that is kept.
    const QString longCell(2001, QChar(u'字'));
    Bytes x;
    x.i32(0).i32(0).i32(1).i32(1).i32(1).wstr(longCell);
    // border, extra, grid, header colour, data only (reversed), landscape,
    // across then down, B5, margins bottom, left, right, top.
    x.i32(0).i32(1).i32(0).i32(0).i32(1).i32(2).i32(2).u16(13);
    x.f64(10).f64(11).f64(12).f64(13);
    // Each list is its count and then its numbers: two column breaks, 3 and 1, then one row break,
    // 40. The column breaks come back as 3, 1, so reading must not sort them.
    x.i32(2).i32(3).i32(1).i32(1).i32(40);
    x.u8(0).u8(0);
    std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
    LoadRecord(*t, x.b);
    EXPECT_EQ(t->GetCell(0, 0).size(), 2000u);
    EXPECT_FALSE(t->m_bPrintBorder);
    EXPECT_TRUE(t->m_bPrintExtra);
    EXPECT_FALSE(t->m_bPrintGrid);
    EXPECT_FALSE(t->m_bPrintHeaderColor);
    EXPECT_TRUE(t->m_bPrintDataOnly);
    EXPECT_EQ(t->m_nOrientation, 2);
    EXPECT_EQ(t->m_nPageOrder, 2);
    EXPECT_EQ(t->m_nPaperSize, 13);
    EXPECT_DOUBLE_EQ(t->m_dMarginBottom, 10);
    EXPECT_DOUBLE_EQ(t->m_dMarginLeft, 11);
    EXPECT_DOUBLE_EQ(t->m_dMarginRight, 12);
    EXPECT_DOUBLE_EQ(t->m_dMarginTop, 13);
    EXPECT_EQ(t->m_colBreaks, (QList<int>{3, 1}));
    EXPECT_EQ(t->m_rowBreaks, QList<int>{40});
    EXPECT_EQ(t->GetGrid()->GetStartingRowNumber(), 1);
}

// Sizes set by hand go into the record's two spare strings, which readers
// that know nothing of them read and drop; a reader takes them back, and a
// spare string it does not know (or cannot read) sets nothing.
TEST(TableRecord, SizesSetByHandTravelInTheSpareStrings)
{
    std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(t->NewTable(1, 2));
    // Sizes go by grid numbers, not table numbers: grid column 3 is table column 1, and grid row 1
    // is table row 0. The same numbers appear in the stored strings.
    t->GetGrid()->SetColWidthByHand(3, 2.5);
    t->GetGrid()->SetRowHeightByHand(1, 30);
    Bytes x;
    x.i32(0).i32(0).i32(1).i32(2).i32(1).wstr(QString()).wstr(QString());
    // The default tail spelled out, because here the two closing strings are not empty.
    x.i32(1).i32(0).i32(1).i32(1).i32(1).i32(1).i32(1).u16(9);
    x.f64(25.4).f64(25.4).f64(25.4).f64(25.4).i32(0).i32(0);
    x.str("colwidths 3:2.5").str("rowheights 1:30");
    EXPECT_EQ(StoreRecord(*t).toHex(), x.b.toHex());

    std::unique_ptr<CTable> back = CTable::CreateDetached(nullptr);
    LoadRecord(*back, x.b);
    EXPECT_DOUBLE_EQ(back->GetGrid()->GetColWidth(3), 2.5);
    EXPECT_TRUE(back->GetGrid()->IsColWidthByHand(3));
    EXPECT_FALSE(back->GetGrid()->IsColWidthByHand(2));
    EXPECT_DOUBLE_EQ(back->GetGrid()->GetRowHeight(1), 30);
    EXPECT_TRUE(back->GetGrid()->IsRowHeightByHand(1));

    // The second string spoils every entry in its own way: a column beyond the table, a width that
    // is no number, column 0, a negative width, and a bare colon. The third gives a width that
    // parses as a number but is not usable as one.
    for (const char* spare : {"something else", "colwidths 9:2 3:x 0:4 3:-1 :", "colwidths 3:nan"}) {
        SCOPED_TRACE(spare);
        Bytes y;
        // Cuts off both spare strings: each has 15 characters and a length byte, so 2 x 16 = 32
        // bytes. Changing either text above means changing this number.
        y.b = x.b.left(x.b.size() - 32);
        y.str(spare).str("");
        std::unique_ptr<CTable> other = CTable::CreateDetached(nullptr);
        LoadRecord(*other, y.b);
        for (int c = 0; c <= 3; ++c)
            EXPECT_FALSE(other->GetGrid()->IsColWidthByHand(c)) << c;
        EXPECT_EQ(other->GetCell(0, 0), WString());
    }
}

TEST(TableRecord, DamagedRecordsThrowAndLeaveTheTableAsItWas)
{
    std::unique_ptr<CTable> src = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(src->NewTable(3, 2));
    src->SetCell(2, 1, WString(u"末尾"));
    const QByteArray good = StoreRecord(*src);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Overwrites four bytes in a copy of the good record. The length stays the same, so a patched
    // case fails by its value and not by a shifted layout.
    auto patched = [&](int offset, qint64 value) {
        QByteArray b = good;
        QByteArray v = Bytes().i32(value).b;
        b.replace(offset, 4, v);
        return b;
    };
    // The source has 3 rows and 2 columns. Offset 20 is the length of the first cell, after the 16
    // leading bytes and the 4-byte mark of row 0. Ten bytes from the end is the column break
    // count, before the row break count and two empty strings. Huge lengths and counts have to end
    // in the archive exception too.
    const Case cases[] = {
        {"truncated", good.left(good.size() - 1)},
        {"cut in a cell", good.left(40)},
        {"negative rows", patched(8, -1)},
        {"too many rows", patched(8, 65536)},
        {"too many columns", patched(12, 260)},
        {"rows beyond the data", patched(8, 60000)},
        {"absurd cell length", patched(20, 0x7FFFFFFF)},
        {"absurd break count", patched(good.size() - 10, 0x40000000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
        // A size and a text unlike the source's, so that a reader which changed the table before
        // finding the damage would show in the counts or in the cell.
        ASSERT_TRUE(t->NewTable(1, 1));
        t->SetCell(0, 0, WString(u"元"));
        EXPECT_THROW(LoadRecord(*t, c.bytes), CArchiveException);
        EXPECT_EQ(t->GetRowCount(), 1);
        EXPECT_EQ(t->GetColCount(), 1);
        EXPECT_EQ(t->GetCell(0, 0), WString(u"元"));
    }
}

TEST(TableRecord, CurrentRecordOutsideTheRowsIsTakenIntoTheTable)
{
    // Row deletion and its undo can leave the current record past the rows.
    std::unique_ptr<CTable> src = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(src->NewTable(3, 1));
    src->SetCell(2, 0, WString(u"末尾"));
    QByteArray bytes = StoreRecord(*src);
    // Pairs of stored and expected row for rows 0 to 2: 7 and 3 become the last row, 2; -5 becomes
    // 0; 1 is inside and stays.
    const std::pair<int, int> cases[] = {{7, 2}, {3, 2}, {-5, 0}, {1, 1}};
    for (const auto& [stored, taken] : cases) {
        // The current row is the second field, at offset 4. Patching the bytes gives values such
        // as -5 without relying on what the setter accepts.
        bytes.replace(4, 4, Bytes().i32(stored).b);
        std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
        ASSERT_NO_THROW(LoadRecord(*t, bytes)) << stored;
        EXPECT_EQ(t->GetCurrentRow(), taken) << stored;
        EXPECT_EQ(t->GetCell(2, 0), WString(u"末尾")) << stored;
    }
}

TEST(TableRecord, MarginsThatDoNotFitThePrintersPageAreReset)
{
    QTemporaryDir dir;
    SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
    ResetPrinterDeviceDefaults();
    PrivateCups cups;
    ORV_START_CUPS(cups, QStringLiteral("Orv_Table"));
    ASSERT_TRUE(SelectPrinter(QStringLiteral("Orv_Table"), 9, 1));  // A4 portrait
    // A record with no rows and no columns, so the tail follows the two zero counts directly. The
    // arguments are in stored order: bottom, left, right, top.
    auto record = [](double bottom, double left, double right, double top) {
        Bytes x;
        x.i32(0).i32(0).i32(0).i32(0);
        x.i32(1).i32(0).i32(1).i32(1).i32(1).i32(1).i32(1).u16(9);
        x.f64(bottom).f64(left).f64(right).f64(top);
        x.i32(0).i32(0).u8(0).u8(0);
        return x.b;
    };
    std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
    // Left and right take 150 + 150 = 300 mm of a page 210 mm wide. All four margins go back to
    // 25.4, including the top and bottom, which would have fitted.
    LoadRecord(*t, record(10, 150, 150, 20));
    EXPECT_DOUBLE_EQ(t->m_dMarginLeft, 25.4);
    EXPECT_DOUBLE_EQ(t->m_dMarginRight, 25.4);
    EXPECT_DOUBLE_EQ(t->m_dMarginTop, 25.4);
    EXPECT_DOUBLE_EQ(t->m_dMarginBottom, 25.4);
    // 100 + 100 = 200 mm fits both the 210 mm width and the 297 mm height, so large margins are
    // kept as long as some page is left between them.
    LoadRecord(*t, record(100, 100, 100, 100));
    EXPECT_DOUBLE_EQ(t->m_dMarginLeft, 100);
    EXPECT_DOUBLE_EQ(t->m_dMarginTop, 100);
    ResetPrinterDeviceDefaults();
    SetProfileFile(QString());
}

// Gives each test its own folder and collects message box texts in place of showing them, so that
// a test can check what the user would be told and no box waits for an answer.
class OvtFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return IDOK;
        });
    }
    // The hook holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { SetMessageBoxHook({}); }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
    QStringList messages;
};

TEST_F(OvtFileTest, WriteThenReadIsTheVersionThenTheRecord)
{
    std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(t->NewTable(2, 2));
    t->SetCell(1, 0, WString(u"値"));
    ASSERT_TRUE(t->WriteOvt(Path("a.ovt")));
    const QByteArray bytes = ReadAll(Path("a.ovt"));
    ASSERT_FALSE(bytes.isEmpty());
    // The version is a double of 1.0 in the first eight bytes; from the ninth on the file is
    // exactly the record.
    EXPECT_EQ(bytes.left(8).toHex(), Bytes().f64(1.0).b.toHex());
    EXPECT_EQ(bytes.mid(8).toHex(), StoreRecord(*t).toHex());

    std::unique_ptr<CTable> back = CTable::CreateDetached(nullptr);
    EXPECT_TRUE(back->ReadOvt(Path("a.ovt")));
    EXPECT_EQ(back->GetCell(1, 0), WString(u"値"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(OvtFileTest, CurrentRecordPastTheRowsOpensAndLongCellsAreCutAndToldOnce)
{
    std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(t->NewTable(2, 2));
    const WString longText(2500, u'長');
    t->SetCell(0, 0, longText);
    t->SetCell(1, 1, longText);
    t->SetCell(1, 0, WString(u"短"));
    // Past the two rows on purpose; the file must still open, with the last row, 1, as the current
    // one.
    t->SetCurrentRow(5);
    ASSERT_TRUE(t->WriteOvt(Path("long.ovt")));

    std::unique_ptr<CTable> back = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(back->ReadOvt(Path("long.ovt")));
    EXPECT_EQ(back->GetCell(0, 0), WString(2000, u'長'));
    EXPECT_EQ(back->GetCell(1, 1), WString(2000, u'長'));
    EXPECT_EQ(back->GetCell(1, 0), WString(u"短"));
    EXPECT_EQ(back->GetCurrentRow(), 1);
    // Two cells were cut, yet the list holds a single message: the notice is given per file, not
    // per cell.
    EXPECT_EQ(messages, QStringList{LoadResString(62911)});

    // A file without long cells says nothing.
    messages.clear();
    // The table still holds two texts of exactly 2000 characters, so this also checks that a cell
    // at the limit counts as not cut.
    ASSERT_TRUE(back->WriteOvt(Path("short.ovt")));
    ASSERT_TRUE(back->ReadOvt(Path("short.ovt")));
    EXPECT_TRUE(messages.isEmpty());
}

// The first eight bytes as a version: an earlier edition's (below 1.0, in
// whole thousandths) loads nothing and is no failure; anything else, a CSV
// or random bytes named .ovt, is said to be no table-data file.
TEST_F(OvtFileTest, VersionsOfNoEditionAreRefusedAndEarlierOnesLoadNothing)
{
    // 0.5 is 500 thousandths and 0.001 is one, so both pass as earlier editions. 0.5004 is 500.4
    // thousandths. The CSV's first eight characters, read as a double, give a positive number far
    // below one thousandth; like 1e-200 it must not pass by being rounded to zero thousandths.
    const struct Case {
        const char* what;
        QByteArray bytes;
        bool earlier;
    } cases[] = {
        {"an earlier edition's 0.5", Bytes().f64(0.5).i32(1).b, true},
        {"an earlier edition's 0.001", Bytes().f64(0.001).b, true},
        {"a CSV", QByteArray("a,b,c\r\n1,2,3\r\n"), false},
        {"not a number", Bytes().f64(std::nan("")).i32(1).b, false},
        {"zero", Bytes().f64(0.0).i32(1).b, false},
        {"below zero", Bytes().f64(-0.5).i32(1).b, false},
        {"a tiny number", Bytes().f64(1e-200).i32(1).b, false},
        {"between thousandths", Bytes().f64(0.5004).i32(1).b, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        ASSERT_TRUE(WriteAll(Path("old.ovt"), c.bytes));
        std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->NewTable(10, 20));
        // An earlier edition's file makes ReadFile succeed although the table keeps its 10 rows
        // and 20 columns. A caller has to ask LoadedNothing afterwards to tell this from a real
        // load.
        EXPECT_EQ(bool(t->ReadFile(Path("old.ovt"), -1)), c.earlier);
        EXPECT_EQ(bool(t->LoadedNothing()), c.earlier);
        EXPECT_EQ(t->GetRowCount(), 10);
        EXPECT_EQ(t->GetColCount(), 20);
        if (c.earlier)
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        else
            EXPECT_EQ(messages, QStringList{Path("old.ovt") + QStringLiteral("\nはOrvantaﾃﾞｰﾀﾌｧｲﾙではありません。")});
    }
}

TEST_F(OvtFileTest, OpenFailuresSayWhy)
{
    std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
    EXPECT_FALSE(t->ReadOvt(Path("missing.ovt")));
    // A folder with a file's name exists but cannot be opened as a file, which gives the access
    // message and not the one for a missing file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ovt"));
    EXPECT_FALSE(t->ReadOvt(Path("folder.ovt")));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("ファイルが見つかりません。"),
                                     QStringLiteral("ファイルアクセスが禁止になります。")}));
    // A folder that cannot be written to gives FALSE without a message.
    EXPECT_FALSE(t->WriteOvt(Path("no/such/folder/x.ovt")));
    // Still the two messages from reading; for a failed write the return value is the caller's
    // sign.
    EXPECT_EQ(messages.size(), 2);
}
} // namespace
