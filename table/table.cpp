/*
 * Presents a spreadsheet grid as a data table whose rows and columns count from 0. Data row r is
 * grid row r + 1 and data column c is grid column c + 2, because grid row 0 and column 0 are
 * headers and grid column 1 holds the check marks. Operations that add, insert or delete rows and
 * columns record an undo action first, unless one is being replayed, then change the grid and
 * adjust what depends on positions, such as fonts, the current record or page breaks. Check marks
 * are read through a cached list that is rebuilt when the cell store's revision changes.
 */
#include "table/table.h"
#include <QHash>
#include <algorithm>
#include <vector>
#include "components/grid/spreadsheet.h"
#include "platform/msgbox.h"
#include "resources/resource.h"

ORV_IMPLEMENT_SERIAL(CTable, CObject, 1)

const char* const CTable::kCellBlockFormatName = "ORVN2_CELLBLOCK_CLIP_FORMAT";

namespace {

const QString kTableFont = QStringLiteral(u"ＭＳ Ｐゴシック");
constexpr float kTableFontSize = 10.0f;
constexpr int kMaxColsBeforeAdd = kTableMaxCols - 1;  // 258: the last that may grow
constexpr int kMaxRowsBeforeAdd = kTableMaxRows - 1;

// One callback shared by the whole program; it is empty until SetDefaultPaperQuery is called.
CTable::DefaultPaperQuery& paperQuery()
{
    static CTable::DefaultPaperQuery q;
    return q;
}

// Clipboard formats registered by name get ids from 0xC000 on, the same id
// for the same name throughout the program's run.
UINT registerClipboardFormat(const QString& name)
{
    static QHash<QString, UINT> ids;
    auto it = ids.constFind(name);
    if (it != ids.constEnd())
        return *it;
    // Entries are not removed, so the size yields a fresh id each time: 0xC000 for the first name,
    // 0xC001 for the second.
    UINT id = 0xC000 + UINT(ids.size());
    ids.insert(name, id);
    return id;
}

}  // namespace

void ReportTableTooLarge()
{
    AfxMessageBox(IDS_TABLE_TOO_LARGE);
}

void CTable::SetDefaultPaperQuery(DefaultPaperQuery query)
{
    paperQuery() = std::move(query);
}

CTable::CTable()
{
    m_cfCellBlock = registerClipboardFormat(QString::fromLatin1(kCellBlockFormatName));
}

// The grid stays the caller's, but initNew sets it to no rows and no data columns, so it should
// not be handed over with data to keep.
CTable::CTable(SpreadSheet* grid, CLayboardDoc* doc) : m_pDoc(doc), m_pGrid(grid)
{
    initNew();
}

std::unique_ptr<CTable> CTable::CreateDetached(CLayboardDoc* doc)
{
    auto sheet = std::make_unique<SpreadSheet>();
    auto table = std::make_unique<CTable>(sheet.get(), doc);
    // Moving the pointer does not move the sheet, so the address the table already holds stays
    // valid.
    table->m_ownedGrid = std::move(sheet);
    return table;
}

void CTable::initNew()
{
    m_bHeaderRow = FALSE;
    m_bRow0Check = TRUE;
    m_nCurRow = 0;
    if (m_pGrid) {
        SetRowCount(0);
        SetColCount(0);
        // Grid column 1 holds the check marks: the letters over the data
        // columns start at "A", as every list of the columns names them.
        m_pGrid->SetStartingColNumber(0);
    }
    m_dMarginLeft = m_dMarginRight = m_dMarginTop = m_dMarginBottom = 25.4;
    m_bPrintBorder = m_bPrintGrid = m_bPrintHeaderColor = m_bPrintDataOnly = TRUE;
    m_bPrintExtra = FALSE;
    m_nPageOrder = 1;
    m_nOrientation = 1;
    m_nPaperSize = 9;
    // The first test asks whether a callback is set, the second whether it knows a paper; if
    // either fails, the 9 above stays.
    if (paperQuery()) {
        if (std::optional<int> paper = paperQuery()())
            m_nPaperSize = *paper;
    }
    m_cfCellBlock = registerClipboardFormat(QString::fromLatin1(kCellBlockFormatName));
    m_hClipData = nullptr;
}

CTable::~CTable()
{
    // Dropped first, so that ClearAll runs without a grid: a borrowed one belongs to someone else,
    // and an owned one is released by m_ownedGrid.
    m_pGrid = nullptr;
    m_colBreaks.clear();
    m_rowBreaks.clear();
    ClearAll();
}

// ---------------------------------------------------------------- size and cells

int CTable::GetRowCount() const { return m_pGrid ? m_pGrid->GetMaxRows() : 0; }
// The grid's column count includes the check column: 5 data columns are 6 grid columns. The
// getters accept a missing grid, while the setters below need one.
int CTable::GetColCount() const { return m_pGrid ? m_pGrid->GetMaxCols() - 1 : 0; }
void CTable::SetRowCount(int n) { m_pGrid->SetMaxRows(n); }
void CTable::SetColCount(int n) { m_pGrid->SetMaxCols(n + 1); }

// Cells go between the grid and wide strings as the text conversions do,
// ending at a first zero unit, without an intermediate copy.
WString CTable::GetCell(int row, int col) const
{
    // A formula cell is read through CellText instead of taking the stored text directly.
    if (m_pGrid->HasFormula(col + 2, row + 1))
        return WStringFromCString(m_pGrid->CellText(col + 2, row + 1));
    if (!m_pGrid->Store().contains(col + 2, row + 1))
        return {};
    QStringView v = m_pGrid->Store().textView(col + 2, row + 1);
    const char16_t* p = v.utf16();
    // Without a zero unit, find returns the end and the whole text is taken; "ab", zero, "c" gives
    // "ab".
    return WString(p, size_t(std::find(p, p + v.size(), u'\0') - p));
}

void CTable::SetCell(int row, int col, const WString& text)
{
    size_t n = text.find(u'\0');
    m_pGrid->SetCellText(col + 2, row + 1, QStringView(text.data(), qsizetype(n == WString::npos ? text.size() : n)));
}

void CTable::SetCellText(int row, int col, const QString& text)
{
    m_pGrid->SetCellText(col + 2, row + 1, text);
}

// Positions are grid coordinates, not table ones. The source font is read before the active cell
// moves to the target block, and only its name and size are copied, not bold or colours. The
// grid's active cell and block are left at the target.
void CTable::copyFont(int fromCol, int fromRow, int col1, int row1, int col2, int row2)
{
    SpreadSheet& g = *m_pGrid;
    g.SetCol(fromCol);
    g.SetRow(fromRow);
    QString name = g.GetFontName();
    float size = g.GetFontSize();
    g.SetCol(col1);
    g.SetRow(row1);
    g.SetCol2(col2);
    g.SetRow2(row2);
    g.SetBlockMode(TRUE);
    g.SetFontName(name);
    g.SetFontSize(size);
    g.SetBlockMode(FALSE);
}

// ---------------------------------------------------------------- rows and columns

BOOL CTable::AddColumn()
{
    // The limit is tested against the count before growing: 258 columns may still become 259.
    int n = GetColCount();
    if (n > kMaxColsBeforeAdd)
        return FALSE;
    // Recorded while the table still has its old shape; a replayed action must not record itself
    // again.
    if (!m_bReplaying)
        RecordAction(undoAddColumn, 0);
    SetColCount(n + 1);
    // Table column n is grid column n + 2, so with 3 data columns the new one is grid column 5 and
    // takes its width from column 4. The font below also covers the header cell in row 0.
    m_pGrid->SetColWidth(n + 2, m_pGrid->GetColWidth(n + 1));
    copyFont(n + 1, 1, n + 2, 0, n + 2, GetRowCount());
    return TRUE;
}

BOOL CTable::AddRow()
{
    int n = GetRowCount();
    if (n > kMaxRowsBeforeAdd)
        return FALSE;
    if (!m_bReplaying)
        RecordAction(undoAddRow, 0);
    SetRowCount(n + 1);
    // The new row copies the height and font of the row above it; in an empty table that is the
    // header row.
    m_pGrid->SetRowHeight(n + 1, m_pGrid->GetRowHeight(n));
    copyFont(2, n, 0, n + 1, m_pGrid->GetMaxCols(), n + 1);
    return TRUE;
}

BOOL CTable::InsertRow(int row)
{
    int n = GetRowCount();
    if (n >= kTableMaxRows)
        return FALSE;
    if (row < 0 || row > n)
        return FALSE;  // a position outside the table would insert into the headers
    // The action receives the address of a local parameter, so the position must be copied before
    // this function returns.
    if (!m_bReplaying)
        RecordAction(undoInsertRow, std::uintptr_t(&row));
    SetRowCount(n + 1);
    m_pGrid->InsertRows(row + 1, 1);
    m_pGrid->SetRowHeight(row + 1, m_pGrid->GetRowHeight(row));
    copyFont(2, row, 0, row + 1, m_pGrid->GetMaxCols(), row + 1);
    // The current record keeps pointing at the same data: with record 4 current, inserting at 4 or
    // above makes it 5.
    if (m_nCurRow >= row)
        ++m_nCurRow;
    SetRowCheck(row, TRUE);
    return TRUE;
}

BOOL CTable::InsertColumn(int col)
{
    int n = GetColCount();
    if (n > kMaxColsBeforeAdd)
        return FALSE;
    if (col < 0 || col > n)
        return FALSE;  // a position outside the table would insert into the check column
    if (!m_bReplaying)
        RecordAction(undoInsertColumn, std::uintptr_t(&col));
    // The same scheme as InsertRow, but neither the current record nor the check marks depend on
    // column positions.
    SetColCount(n + 1);
    m_pGrid->InsertCols(col + 2, 1);
    m_pGrid->SetColWidth(col + 2, m_pGrid->GetColWidth(col + 1));
    copyFont(col + 1, 1, col + 2, 0, col + 2, GetRowCount());
    return TRUE;
}

// Returns sorted, non-overlapping, inclusive grid ranges. The arguments first and last are table
// positions and count only when the grid has no selected blocks; if blocks exist but none fits the
// direction, the result is empty.
std::vector<std::pair<int, int>> CTable::selectedRanges(bool rows, int first, int last) const
{
    // Grid coordinates of the data area along the chosen direction.
    int lo = rows ? 1 : 2;
    int hi = rows ? m_pGrid->GetMaxRows() : m_pGrid->GetMaxCols();
    int offset = rows ? 1 : 2;
    std::vector<std::pair<int, int>> ranges;
    for (const SpreadBlock& b : m_pGrid->Blocks()) {
        int a = rows ? b.row : b.col;
        int z = rows ? b.row2 : b.col2;
        if (a == -1)
            continue;  // whole columns when deleting rows, whole rows when deleting columns
        ranges.emplace_back(std::max(a, lo), std::min(z, hi));
    }
    if (m_pGrid->Blocks().empty() && first <= last)
        ranges.emplace_back(std::max(first + offset, lo), std::min(last + offset, hi));
    // Clamping turns a block that lies wholly in the headers into a reversed range, such as 1 to
    // 0, which is dropped here.
    std::erase_if(ranges, [](const auto& r) { return r.first > r.second; });
    // Overlapping blocks must not delete a row twice.
    std::sort(ranges.begin(), ranges.end());
    // Adjacent ranges are joined as well as overlapping ones: 2-4, 5-6 and 9-9 become 2-6 and 9-9.
    // The callers add up the lengths, which is right only if no line occurs twice.
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

void CTable::DeleteRows(int first, int last)
{
    int n = GetRowCount();
    std::vector<std::pair<int, int>> ranges = selectedRanges(true, first, last);
    if (!m_bReplaying && !ranges.empty()) {
        std::vector<TABLEBLOCKSUNDO::Block> blocks;
        for (const auto& [a, z] : ranges)
            blocks.push_back({a - 1, 0, z - 1, GetColCount() - 1});
        RecordAction(undoDeleteRows, std::uintptr_t(&blocks));
    }
    // Counts the deleted rows above the current one. With record 6 current, that is grid row 7,
    // and ranges 2-4 and 6-8 give 3 + (7 - 6) = 4, so the current record becomes 2, the row that
    // followed the deleted block.
    int total = 0, before = 0;
    int cur = m_nCurRow + 1;  // grid row of the current record
    for (const auto& [a, z] : ranges) {
        total += z - a + 1;
        if (z < cur)
            before += z - a + 1;
        else if (a <= cur)
            before += cur - a;
    }
    // Largest first, so that a deletion does not move the blocks still to go.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        m_pGrid->DeleteRows(it->first, it->second - it->first + 1);
    // n was read before the deletions, so the new count does not depend on what DeleteRows does to
    // the grid's maximum.
    SetRowCount(n - total);
    // The current record stays on the same record; when its own row went, it
    // moves to the row that took its place, within the table.
    m_nCurRow = std::clamp(m_nCurRow - before, 0, std::max(GetRowCount() - 1, 0));
    // Needs the new row count, so it comes after SetRowCount.
    TrimPageBreaks();
}

void CTable::DeleteColumns(int first, int last)
{
    int n = GetColCount();
    std::vector<std::pair<int, int>> ranges = selectedRanges(false, first, last);
    if (!m_bReplaying && !ranges.empty()) {
        std::vector<TABLEBLOCKSUNDO::Block> blocks;
        for (const auto& [a, z] : ranges)
            blocks.push_back({0, a - 2, GetRowCount() - 1, z - 2});
        RecordAction(undoDeleteColumns, std::uintptr_t(&blocks));
    }
    int total = 0;
    for (const auto& [a, z] : ranges)
        total += z - a + 1;
    // From the right end backwards, so that the remaining ranges keep their column numbers.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        m_pGrid->DeleteCols(it->first, it->second - it->first + 1);
    SetColCount(n - total);
    TrimPageBreaks();
}

// ---------------------------------------------------------------- check marks

BOOL CTable::GetRowCheck(int row) const
{
    // While row 0 holds the item names its cell shows no check box, so its mark is kept in
    // m_bRow0Check.
    if (row == 0 && m_bHeaderRow)
        return m_bRow0Check;
    QVariant v{QString()};
    m_pGrid->GetValue(1, row + 1, &v);
    return v.toString() == u"1" ? TRUE : FALSE;
}

void CTable::SetRowCheck(int row, BOOL check)
{
    m_pGrid->SetValue(1, row + 1, QVariant(check ? QStringLiteral("1") : QStringLiteral("0")));
}

// The caller must hold m_checkedMutex, also while using the returned reference, since a rebuild
// changes the list in place. The list is reused while the store, its revision and the header flag
// are unchanged; it ascends and leaves out the item-name row.
const std::vector<int>& CTable::checkedRows() const
{
    const CellStore* store = m_pGrid ? &m_pGrid->Store() : nullptr;
    if (store == m_checkedStore && m_bHeaderRow == m_checkedHeaderRow
        && (!store || store->revision() == m_checkedRevision))
        return m_checkedRows;
    m_checkedRows.clear();
    if (store && m_pGrid->GetMaxCols() >= 1) {
        const int rows = GetRowCount();
        for (int r = m_bHeaderRow ? 1 : 0; r < rows; ++r)
            if (store->textView(1, r + 1) == u"1")
                m_checkedRows.push_back(r);
    }
    m_checkedStore = store;
    m_checkedRevision = store ? store->revision() : 0;
    m_checkedHeaderRow = m_bHeaderRow;
    return m_checkedRows;
}

// Counts from 1, with 0 asking for the number of checked rows. If rows 1, 4 and 5 are checked, 0
// gives 3, 2 gives row 4, and 4 gives -1.
int CTable::GetCheckedRow(int n) const
{
    std::lock_guard lock(m_checkedMutex);
    const std::vector<int>& rows = checkedRows();
    if (n == 0)
        return int(rows.size());
    return n > 0 && size_t(n) <= rows.size() ? rows[size_t(n) - 1] : -1;
}

// Returns an ordinal for GetCheckedRow, not a row, and 0 when none follows. If rows 1, 4 and 5 are
// checked, row 2 gives 2 and row 6 gives 0. The binary search relies on the list's ascending
// order.
int CTable::GetFirstCheckedFrom(int row) const
{
    std::lock_guard lock(m_checkedMutex);
    const std::vector<int>& rows = checkedRows();
    const auto it = std::lower_bound(rows.begin(), rows.end(), row);
    return it == rows.end() ? 0 : int(it - rows.begin()) + 1;
}

// ---------------------------------------------------------------- item-name row

void CTable::SetHeaderRow()
{
    SpreadSheet& g = *m_pGrid;
    // Must come before the flag is set and the cell is emptied, since this saves the mark that
    // ClearHeaderRow restores. On a repeated call GetRowCheck returns the saved value itself.
    m_bRow0Check = GetRowCheck(0);
    m_bHeaderRow = TRUE;
    // The item names are no record: the current record is a data row.
    if (m_nCurRow == 0 && GetRowCount() > 1)
        m_nCurRow = 1;
    // Numbering from 0 gives the first data row the number 1.
    g.SetStartingRowNumber(0);

    g.SetCol(0);
    g.SetRow(1);
    g.SetFontName(kTableFont);
    g.SetFontBold(FALSE);
    g.SetText(QStringLiteral(u"項目"));
    g.SetFontBold(FALSE);

    g.SetCol(1);
    g.SetRow(1);
    g.SetCellType(CellTypeStatic);
    g.SetText(QString());
    g.SetProp107(1);

    g.SetCol(2);
    g.SetCol2(g.GetMaxCols());
    g.SetRow(1);
    g.SetRow2(1);
    g.SetBlockMode(TRUE);
    g.SetTypeHAlign(AlignCentre);
    g.SetTypeVAlign(AlignCentre);
    g.SetBackColor(RGB(200, 200, 200));
    g.SetFontBold(TRUE);
    g.SetBlockMode(FALSE);
}

void CTable::ClearHeaderRow()
{
    SpreadSheet& g = *m_pGrid;
    m_bHeaderRow = FALSE;
    g.SetStartingRowNumber(1);

    g.SetCol(1);
    g.SetRow(1);
    g.SetCellType(CellTypeCheckBox);
    g.SetTypeHAlign(AlignCentre);
    g.SetTypeVAlign(AlignCentre);
    g.SetProp107(0);

    g.SetCol(2);
    g.SetCol2(g.GetMaxCols());
    g.SetRow(1);
    g.SetRow2(1);
    g.SetBlockMode(TRUE);
    g.SetTypeHAlign(AlignDefault);
    g.SetTypeVAlign(AlignDefault);
    g.SetBackColor(RGB(255, 255, 255));
    g.SetFontBold(FALSE);
    g.SetBlockMode(FALSE);

    // Last, because the cell has to be a check box again and SetHeaderRow had emptied its text.
    SetRowCheck(0, m_bRow0Check);
}

// ---------------------------------------------------------------- new table

void CTable::ApplyStandardFormat()
{
    SpreadSheet& g = *m_pGrid;
    g.SetCol(2);
    g.SetCol2(g.GetMaxCols());
    g.SetRow(1);
    g.SetRow2(g.GetMaxRows());
    g.SetBlockMode(TRUE);
    g.SetMultiLine(TRUE);
    g.SetTypeMaxEditLen(short(kTableCellMaxLen));
    g.SetFontName(kTableFont);
    g.SetFontSize(kTableFontSize);
    g.SetBlockMode(FALSE);

    g.SetCol(0);
    g.SetCol2(g.GetMaxCols());
    g.SetRow(0);
    g.SetRow2(0);
    g.SetBlockMode(TRUE);
    g.SetFontName(kTableFont);
    g.SetFontSize(kTableFontSize);
    g.SetBlockMode(FALSE);

    // The check column shows its marks as check boxes.
    if (g.GetMaxRows() >= 1 && g.GetMaxCols() >= 1) {
        g.SetCol(1);
        g.SetCol2(1);
        // Starts below the item names, whose cell in the check column is to stay without a box.
        g.SetRow(m_bHeaderRow ? 2 : 1);
        g.SetRow2(g.GetMaxRows());
        g.SetBlockMode(TRUE);
        g.SetCellType(CellTypeCheckBox);
        g.SetTypeHAlign(AlignCentre);
        g.SetTypeVAlign(AlignCentre);
        g.SetBlockMode(FALSE);
    }
}

BOOL CTable::NewTable(int rows, int cols)
{
    // Zero rows or columns are allowed and the maxima are inclusive; a refused size leaves the
    // table untouched.
    if (rows > kTableMaxRows || cols > kTableMaxCols || rows < 0 || cols < 0)
        return FALSE;
    SpreadEventPause pause(m_pGrid);
    SetRowCount(rows);
    SetColCount(cols);
    ApplyStandardFormat();
    for (int r = 0; r < rows; ++r)
        SetRowCheck(r, TRUE);
    // Every cell empty: one block write.
    SpreadSheet& g = *m_pGrid;
    if (rows > 0 && cols > 0) {
        g.SetCol(2);
        g.SetCol2(cols + 1);
        g.SetRow(1);
        g.SetRow2(rows);
        g.SetBlockMode(TRUE);
        g.SetText(QString());
        g.SetBlockMode(FALSE);
    }
    m_pGrid->SetStartingRowNumber(1);
    return TRUE;
}

// ---------------------------------------------------------------- current record

WString CTable::GetCurrentRowCell(int col)
{
    return GetCell(m_nCurRow, col);
}

void CTable::SetCurrentRowCell(int col, const WString& text)
{
    SetCell(m_nCurRow, col, text);
}

WString CTable::GetCheckedRowCell(int n, int col) const
{
    // Needed because GetCheckedRow(0) returns a count, which would be mistaken for a row.
    if (n < 1)
        return {};
    int row = GetCheckedRow(n);
    return row < 0 ? WString() : GetCell(row, col);
}

double CTable::GetColumnWidth(int col) const
{
    return m_pGrid ? m_pGrid->GetColWidth(col + 2) : kDefaultColWidth;
}

// ---------------------------------------------------------------- page breaks

void CTable::TrimPageBreaks()
{
    // A break equal to the count is kept: with 10 rows, breaks 4, 10 and 12 become 4 and 10.
    int rows = GetRowCount(), cols = GetColCount();
    m_rowBreaks.removeIf([rows](int b) { return b > rows; });
    m_colBreaks.removeIf([cols](int b) { return b > cols; });
}
