// Cell blocks on the clipboard, table search and replace, and the undo of
// every table edit.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include "components/grid/spreadsheet.h"
#include "platform/archive.h"
#include "platform/stringtable.h"
#include "tabletest.h"

using namespace Qt::StringLiterals;

namespace {
using Rows = std::vector<std::vector<QString>>;

// Every cell starts out holding its own position, row letter then column digit, so a cell that
// lands in the wrong place shows where it came from.
class BlockTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // The clipboard belongs to the whole application, so a block left by an earlier test would
        // still be there to paste.
        QApplication::clipboard()->clear();
        Fill(*m_table, {{"a0", "a1", "a2", "a3"}, {"b0", "b1", "b2", "b3"}, {"c0", "c1", "c2", "c3"}, {"d0", "d1", "d2", "d3"}});
    }
};

TEST_F(BlockTest, CopiedBlockPastesInsideTheTableAndUndoes)
{
    // The arguments are first row, first column, last row and last column, with both ends
    // included: rows 1 to 2 and columns 0 to 2, which gives two lines of three cells.
    m_table->CopyBlock(1, 0, 2, 2);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), u"b0\tb1\tb2\nc0\tc1\tc2\n"_s);
    EXPECT_TRUE(m_table->CanPaste());
    const Rows before = Cells(*m_table);

    LONG rows = 0, cols = 0;
    // Two rows by three columns pasted at row 0, column 1 fill columns 1 to 3, so the block just
    // reaches the right edge of the four columns.
    m_table->PasteBlock(0, 1, &rows, &cols);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(Cells(*m_table), (Rows{{"a0", "b0", "b1", "b2"}, {"b0", "c0", "c1", "c2"}, {"c0", "c1", "c2", "c3"}, {"d0", "d1", "d2", "d3"}}));
    m_table->UndoStep();
    EXPECT_EQ(Cells(*m_table), before);
    m_table->RedoStep();
    EXPECT_EQ(m_table->GetCell(1, 1), WString(u"c0"));

    // Past the edge nothing is pasted (no size to select comes back) and a
    // message says why.
    const std::pair<std::pair<int, int>, UINT> edges[] = {{{3, 0}, 61693}, {{0, 2}, 61694}};
    // The two by three block is still on the clipboard. At row 3 it would need rows 3 and 4, at
    // column 2 it would need columns 2 to 4, and the table ends at index 3 both ways.
    for (const auto& [at, id] : edges) {
        m_messages.clear();
        const Rows now = Cells(*m_table);
        m_table->PasteBlock(at.first, at.second, &rows, &cols);
        EXPECT_EQ(m_messages, QStringList{LoadResString(id)});
        EXPECT_EQ(Cells(*m_table), now);
        // On the first pass rows and cols still hold 2 and 3 from the paste that worked, so the
        // zeros show that a refused paste writes them too.
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(cols, 0);
    }
}

TEST_F(BlockTest, TabSeparatedTextFromAnotherProgramPastes)
{
    // The second line has quoted cells: a line break inside quotes stays in the cell instead of
    // starting a new row, and a doubled quote stands for one. Read wrongly, the text would give
    // more than two rows.
    QApplication::clipboard()->setText(u"x\ty\r\n\"two\nlines\"\t\"q\"\"\"\r\n"_s);
    EXPECT_TRUE(m_table->CanPaste());
    LONG rows = 0, cols = 0;
    m_table->PasteBlock(2, 2, &rows, &cols);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(m_table->GetCell(2, 2), WString(u"x"));
    EXPECT_EQ(m_table->GetCell(2, 3), WString(u"y"));
    // The bare line feed inside the quotes is stored in the cell as a carriage return and line
    // feed.
    EXPECT_EQ(m_table->GetCell(3, 2), WString(u"two\r\nlines"));
    EXPECT_EQ(m_table->GetCell(3, 3), WString(u"q\""));
    m_table->UndoStep();
    EXPECT_EQ(m_table->GetCell(3, 2), WString(u"d2"));
}

TEST_F(BlockTest, LongTextsPasteCutToTheCellLimitAndAreToldOnce)
{
    const QString longText(5000, u'長');
    // Our block with two long texts, and the same as tab-separated text
    // (quoted and not).
    QByteArray block;
    {
        CArchive ar(&block, CArchive::store);
        // The block begins with its row count and column count, here one row of three cells, and
        // the texts follow.
        ar << LONG(1) << LONG(3);
        for (const WString& t : {WStringFromCString(longText), WString(u"短"), WStringFromCString(longText)}) {
            WString text = t;
            SerializeWString(ar, text);
        }
        // Any bytes still held by the archive have to reach the array before it is handed to the
        // mime data below.
        ar.Flush();
    }
    auto* mime = new QMimeData;
    mime->setData(u"application/x-ORVN2_CELLBLOCK_CLIP_FORMAT"_s, block);
    // The first long text is bare and the second is quoted, so the cut is checked on both ways of
    // reading a cell.
    const QString tsv = longText + u"\t短\t\""_s + longText + u"\"\n"_s;
    for (int round = 0; round < 2; ++round) {
        // The clipboard takes ownership of the mime object, so it is set in the first round only
        // and not touched once the text has replaced it.
        if (round == 0)
            QApplication::clipboard()->setMimeData(mime);
        else
            QApplication::clipboard()->setText(tsv);
        m_messages.clear();
        LONG rows = 0, cols = 0;
        m_table->PasteBlock(0, 0, &rows, &cols);
        EXPECT_EQ(cols, 3) << round;
        EXPECT_EQ(m_table->GetCell(0, 0), WString(2000, u'長')) << round;
        EXPECT_EQ(m_table->GetCell(0, 1), WString(u"短")) << round;
        EXPECT_EQ(m_table->GetCell(0, 2), WString(2000, u'長')) << round;
        // Two cells were cut in the one paste, yet the list must hold a single message.
        EXPECT_EQ(m_messages, QStringList{LoadResString(62911)}) << round;
    }
    // Texts within the limit paste without a word.
    m_messages.clear();
    // Exactly 2000 characters is the longest text that is kept whole. With no tab or line end it
    // pastes as a single cell.
    QApplication::clipboard()->setText(QString(2000, u'a'));
    // A caller that has no use for the pasted size passes null for both pointers.
    m_table->PasteBlock(1, 0, nullptr, nullptr);
    EXPECT_EQ(m_table->GetCell(1, 0), WString(2000, u'a'));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(BlockTest, DamagedBlocksPasteNothing)
{
    // Each block opens with two little-endian 32-bit counts, rows then columns. The last one
    // announces a single cell with a text of length 5 and then ends.
    const QByteArray blocks[] = {
        QByteArray::fromHex("ffffff7f01000000"),          // rows = INT_MAX
        QByteArray::fromHex("0100000001000000"),          // no texts
        QByteArray::fromHex("010000000100000005000000"),  // a text past the end
    };
    for (const QByteArray& b : blocks) {
        // Each pass needs a new object, because the clipboard owns the one it was given and
        // deletes it when the next replaces it.
        auto* mime = new QMimeData;
        mime->setData(u"application/x-ORVN2_CELLBLOCK_CLIP_FORMAT"_s, b);
        QApplication::clipboard()->setMimeData(mime);
        m_messages.clear();
        // Starting from 9 makes the zero below proof that the call wrote the row count.
        LONG rows = 9, cols = 9;
        m_table->PasteBlock(0, 0, &rows, &cols);
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(m_messages.size(), 1);
        EXPECT_EQ(m_table->GetCell(0, 0), WString(u"a0"));
    }
    // A refused paste must leave no undo entry, or the user's next undo would appear to do
    // nothing.
    EXPECT_EQ(m_table->GetUndoCount(), 0);
}

TEST_F(BlockTest, CutAndClearOfSelectedBlocksUndoAndRedo)
{
    m_table->CutBlock(0, 0, 0, 1);
    EXPECT_EQ(m_table->GetCell(0, 0), WString());
    EXPECT_EQ(m_table->GetCell(0, 1), WString());
    m_table->UndoStep();
    EXPECT_EQ(m_table->GetCell(0, 1), WString(u"a1"));

    // Two selected blocks, grid coordinates (column + 2, row + 1).
    SpreadSheet* g = m_table->GetGrid();
    // In table terms these are row 0, columns 0 to 1, and column 3, rows 2 to 3.
    g->SetSelection(2, 1, 3, 1);
    g->AddSelection(5, 3, 5, 4);
    const Rows before = Cells(*m_table);
    // The arguments name only the first selected block, but the second is emptied as well: the
    // grid's selection decides what is cleared.
    m_table->ClearBlock(0, 0, 0, 1);
    const Rows cleared = {{"", "", "a2", "a3"}, {"b0", "b1", "b2", "b3"}, {"c0", "c1", "c2", ""}, {"d0", "d1", "d2", ""}};
    EXPECT_EQ(Cells(*m_table), cleared);
    m_table->UndoStep();
    EXPECT_EQ(Cells(*m_table), before);
    m_table->RedoStep();
    EXPECT_EQ(Cells(*m_table), cleared);
    // Undoing again after the redo shows that the old texts are still held after a full round
    // trip.
    m_table->UndoStep();
    EXPECT_EQ(Cells(*m_table), before);

    // Without a selection only the first cell of the block is emptied.
    g->ClearSelection();
    m_table->ClearBlock(1, 1, 2, 2);
    EXPECT_EQ(m_table->GetCell(1, 1), WString());
    EXPECT_EQ(m_table->GetCell(1, 2), WString(u"b2"));
}

class SearchTest : public TableTest {
protected:
    SEARCHOPTIONS Options(BOOL matchCase, BOOL matchWidth)
    {
        SEARCHOPTIONS o;
        o.bMatchCase = matchCase;
        o.bMatchWidth = matchWidth;
        return o;
    }
    void SetUp() override
    {
        TableTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no search is judged
        // without the width maps.
        ASSERT_TRUE(LoadWidthMaps(ORV_BIN_DIR));
    }
};

TEST_F(SearchTest, StepsColumnByColumnAndRestarts)
{
    Fill(*m_table, {{"", "key"}, {"", "key"}, {"key", ""}});
    const SEARCHOPTIONS o = Options(FALSE, FALSE);
    m_table->BeginSearch();
    std::vector<std::pair<int, int>> found;
    // FindNext leaves the place of the match in m_search and returns false once the range is used
    // up. Going down each column in turn finds row 2 of column 0 first; going row by row would
    // find it last.
    while (m_table->FindNext(WString(u"key"), &o))
        found.emplace_back(m_table->m_search.nCurRow, m_table->m_search.nCurCol);
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{2, 0}, {0, 1}, {1, 1}}));
    EXPECT_TRUE(m_table->IsSearchFinished());
    int c1, r1, c2, r2;
    m_table->GetGrid()->GetSelBlock(0, &c1, &r1, &c2, &r2);
    EXPECT_EQ(std::vector<int>({c1, r1, c2, r2}), std::vector<int>({3, 2, 3, 2}));  // the last match

    EXPECT_TRUE(m_table->RestartSearch());
    ASSERT_TRUE(m_table->FindNext(WString(u"key"), &o));
    EXPECT_EQ(m_table->m_search.nCurCol, 0);
    EXPECT_FALSE(m_table->RestartSearch());  // not finished

    // A selected block of more than one cell is the range.
    m_table->GetGrid()->SetSelection(3, 2, 3, 3);
    m_table->BeginSearch();
    ASSERT_TRUE(m_table->FindNext(WString(u"key"), &o));
    EXPECT_EQ(m_table->m_search.nCurRow, 1);
    EXPECT_FALSE(m_table->FindNext(WString(u"key"), &o));
}

TEST_F(SearchTest, WidthAndCaseOptions)
{
    Fill(*m_table, {{u"ＡＢＣ"_s, "abc", u"ｱｲｳ"_s}});
    struct Case {
        const char16_t* find;
        BOOL matchCase, matchWidth;
        int hits;
    };
    // Hits are counted in cells. In the fourth case the full-width cell fails on width and the
    // half-width one on case, so nothing is left.
    const Case cases[] = {
        {u"abc", FALSE, FALSE, 2},  // full-width and half-width alike, any case
        {u"abc", FALSE, TRUE, 1},
        {u"ABC", TRUE, FALSE, 1},   // only the full-width upper case one
        {u"ABC", TRUE, TRUE, 0},
        {u"アイウ", FALSE, FALSE, 1},
        {u"アイウ", FALSE, TRUE, 0},
    };
    for (const Case& c : cases) {
        const SEARCHOPTIONS o = Options(c.matchCase, c.matchWidth);
        m_table->BeginSearch();
        int hits = 0;
        while (m_table->FindNext(WString(c.find), &o))
            ++hits;
        EXPECT_EQ(hits, c.hits) << QString::fromUtf16(c.find).toStdString() << c.matchCase << c.matchWidth;
    }
}

TEST_F(SearchTest, ReplaceCurrentKeepsTheMatchedSpellingAndUndoes)
{
    Fill(*m_table, {{"abcab"}, {"AbcAB"}});
    const SEARCHOPTIONS o = Options(FALSE, FALSE);
    m_table->BeginSearch();
    ASSERT_TRUE(m_table->FindNext(WString(u"ab"), &o));
    // Both places in "abcab" are spelled "ab", so one call replaces both and gives "xcx".
    m_table->ReplaceCurrent(WString(u"ab"), WString(u"x"), &o);
    EXPECT_EQ(m_table->GetCell(0, 0), WString(u"xcx"));
    ASSERT_TRUE(m_table->FindNext(WString(u"ab"), &o));
    m_table->ReplaceCurrent(WString(u"ab"), WString(u"x"), &o);
    // The match found in "AbcAB" is spelled "Ab". Only that spelling is replaced, so "AB" stays
    // although the search itself ignores case.
    EXPECT_EQ(m_table->GetCell(1, 0), WString(u"xcAB"));
    m_table->UndoStep();
    m_table->UndoStep();
    EXPECT_EQ(Cells(*m_table), (Rows{{"abcab"}, {"AbcAB"}}));
}

TEST_F(SearchTest, ReplaceAllIsOneUndoStepAndCountsTheCells)
{
    bool modified = false;
    CTable::SetHooks({nullptr, [&](CLayboardDoc*) { modified = true; }, nullptr});
    // The pointer only has to be something to pass along: the hook set above ignores its argument,
    // and it must not be dereferenced as a document.
    auto table = CTable::CreateDetached(reinterpret_cast<CLayboardDoc*>(this));  // any document
    Fill(*table, {{"ab", "no"}, {"xab", "ab"}});
    const SEARCHOPTIONS o = Options(FALSE, FALSE);
    table->BeginSearch();
    // The new text contains the text searched for, so replaced text must not be searched again.
    // Each of the three cells gains just one exclamation mark.
    EXPECT_EQ(table->ReplaceAll(WString(u"ab"), WString(u"ab!"), &o), 3);
    EXPECT_TRUE(modified);
    EXPECT_EQ(Cells(*table), (Rows{{"ab!", "no"}, {"xab!", "ab!"}}));
    EXPECT_EQ(table->GetUndoCount(), 1);
    table->UndoStep();
    EXPECT_EQ(Cells(*table), (Rows{{"ab", "no"}, {"xab", "ab"}}));
    table->RedoStep();
    EXPECT_EQ(Cells(*table), (Rows{{"ab!", "no"}, {"xab!", "ab!"}}));

    modified = false;
    EXPECT_EQ(table->ReplaceAll(WString(u"zz"), WString(u"y"), &o), 0);
    // The document is reported as modified even when nothing matched, while the undo count stays
    // at 1.
    EXPECT_TRUE(modified);
    EXPECT_EQ(table->GetUndoCount(), 1);
    // The hooks are shared by all tables and this one refers to a local variable, so it has to go
    // before the test returns.
    CTable::SetHooks({});
}

class RowUndoTest : public TableTest {};

TEST_F(RowUndoTest, DeletedRowsComeBackScaledToTheZoomWithTheirMarks)
{
    int zoom = 100;
    CTable::SetHooks({[&](CLayboardDoc*) { return zoom; }, nullptr, nullptr});
    Fill(*m_table, {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}});
    SpreadSheet* g = m_table->GetGrid();
    // Grid rows 3 and 4 are table rows 2 and 3, the two that are deleted below.
    g->SetRowHeight(3, 20);
    g->SetRowHeight(4, 30);
    m_table->SetRowCheck(2, FALSE);
    m_table->SetCurrentRow(4);
    m_table->DeleteRows(2, 3);
    EXPECT_EQ(Cells(*m_table), (Rows{{"0"}, {"1"}, {"4"}}));
    // The current row was 4, and with two rows above it gone the same record is now row 2.
    EXPECT_EQ(m_table->GetCurrentRow(), 2);

    // The hook reads this variable at each call. Heights of 20 and 30 saved at 100 percent must
    // therefore come back as 30 and 45.
    zoom = 150;
    // The second pass deletes and restores rows already sized for 150 percent. Scaling them once
    // more would give 45 instead of 30.
    for (int pass = 0; pass < 2; ++pass) {
        m_table->UndoStep();
        EXPECT_EQ(Cells(*m_table), (Rows{{"0"}, {"1"}, {"2"}, {"3"}, {"4"}})) << pass;
        EXPECT_DOUBLE_EQ(g->GetRowHeight(3), 30) << pass;
        EXPECT_DOUBLE_EQ(g->GetRowHeight(4), 45) << pass;
        EXPECT_FALSE(m_table->GetRowCheck(2)) << pass;
        EXPECT_TRUE(m_table->GetRowCheck(3)) << pass;
        EXPECT_EQ(m_table->GetCurrentRow(), 4) << pass;
        m_table->RedoStep();
        EXPECT_EQ(Cells(*m_table), (Rows{{"0"}, {"1"}, {"4"}})) << pass;
    }
    CTable::SetHooks({});
}

TEST_F(RowUndoTest, TwoColumnBlocksDeletedRedoTheSameColumns)
{
    Fill(*m_table, {{"a", "b", "c", "d", "e"}});
    SpreadSheet* g = m_table->GetGrid();
    g->SetColWidth(3, 7);
    // Row -1 at both ends picks out whole columns: table column 1, then columns 3 to 4. The
    // arguments of DeleteColumns name column 0, which survives, so the selection decides here too.
    g->SetSelection(3, -1, 3, -1);
    g->AddSelection(5, -1, 6, -1);
    m_table->DeleteColumns(0, 0);
    EXPECT_EQ(Cells(*m_table), (Rows{{"a", "c"}}));
    // With the selection gone, the redo can find its columns only in what the undo step recorded.
    g->ClearSelection();
    m_table->UndoStep();
    EXPECT_EQ(Cells(*m_table), (Rows{{"a", "b", "c", "d", "e"}}));
    EXPECT_DOUBLE_EQ(g->GetColWidth(3), 7);
    m_table->RedoStep();
    EXPECT_EQ(Cells(*m_table), (Rows{{"a", "c"}}));
    m_table->UndoStep();
    EXPECT_DOUBLE_EQ(g->GetColWidth(3), 7);
}

TEST_F(RowUndoTest, AddedAndInsertedRowsAndColumnsUndoAndRedo)
{
    Fill(*m_table, {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    m_table->SetCurrentRow(5);
    ASSERT_TRUE(m_table->InsertRow(2));
    // The new row goes in above the current one, so the index moves from 5 to 6 to stay on the
    // same record.
    EXPECT_EQ(m_table->GetCurrentRow(), 6);
    m_table->UndoStep();
    EXPECT_EQ(m_table->GetRowCount(), 6);
    EXPECT_EQ(m_table->GetCurrentRow(), 5);  // back on its record
    m_table->RedoStep();
    EXPECT_EQ(m_table->GetCurrentRow(), 6);
    EXPECT_TRUE(m_table->GetRowCheck(2));
    EXPECT_EQ(m_table->GetCell(3, 0), WString(u"2"));

    ASSERT_TRUE(m_table->AddColumn());
    ASSERT_TRUE(m_table->InsertColumn(0));
    ASSERT_TRUE(m_table->AddRow());
    EXPECT_EQ(m_table->GetColCount(), 3);
    // The steps come off in reverse order: the added row, the column inserted at 0, then the added
    // column. The row inserted earlier stays, which leaves seven rows.
    m_table->UndoStep();
    m_table->UndoStep();
    m_table->UndoStep();
    EXPECT_EQ(m_table->GetColCount(), 1);
    EXPECT_EQ(m_table->GetRowCount(), 7);
    EXPECT_EQ(m_table->GetCell(0, 0), WString(u"0"));
    // One redo brings back only the added column, so two steps are still waiting when the next
    // action is taken.
    m_table->RedoStep();
    EXPECT_EQ(m_table->GetColCount(), 2);

    // A new action empties the redo list.
    m_table->AddRow();
    EXPECT_EQ(m_table->GetRedoCount(), 0);
    EXPECT_EQ(m_table->GetUndoHead()->GetUndoText(), GetUndoText(undoAddRow));
}

} // namespace
