// Search and replace over a range of the table, column by column and each
// column from top to bottom.
#include "components/grid/spreadsheet.h"
#include "table/table.h"

// Searches and replaces text over a remembered range of cells, walking each column from top to
// bottom. BeginSearch must run first: it stores the selected block, or the whole table, in
// m_search and marks the position as not started. FindNext moves that position to the next
// matching cell and selects it, and ReplaceCurrent changes the cell it stopped on. ReplaceAll
// ignores the position and covers the full range. Table coordinates count from 0, while the grid
// is one row and two columns further on.
BOOL CTable::GetSelection(int* pFirstRow, int* pFirstCol, int* pLastRow, int* pLastCol) const
{
    int c1 = -1, r1 = -1, c2 = -1, r2 = -1;
    if (!m_pGrid->GetSelBlock(0, &c1, &r1, &c2, &r2))
        c1 = r1 = c2 = r2 = -1;
    // Whole rows or columns (-1) stay negative after the shift.
    *pFirstRow = r1 < 0 ? r1 : r1 - 1;
    *pFirstCol = c1 < 0 ? c1 : c1 - 2;
    *pLastRow = r2 < 0 ? r2 : r2 - 1;
    *pLastCol = c2 < 0 ? c2 : c2 - 2;
    // Whole rows or columns have a negative start here and fail, so BeginSearch then takes the
    // whole table.
    if (*pFirstRow < 0 || *pFirstCol < 0)
        return FALSE;
    // A single cell is no range to search in; it is just where the cursor stands.
    if (*pFirstRow == *pLastRow && *pFirstCol == *pLastCol)
        return FALSE;
    return TRUE;
}

void CTable::SelectCell(int row, int col)
{
    m_pGrid->SetSelection(col + 2, row + 1, col + 2, row + 1);
    // The active cell is the one the table view scrolls into view.
    m_pGrid->SetActiveCell(col + 2, row + 1);
}

BOOL CTable::BeginSearch()
{
    int r1, c1, r2, c2;
    if (GetSelection(&r1, &c1, &r2, &c2)) {
        m_search.nFirstRow = r1;
        m_search.nFirstCol = c1;
        m_search.nLastRow = std::min(r2, GetRowCount() - 1);
        m_search.nLastCol = std::min(c2, GetColCount() - 1);
    } else {
        m_search.nFirstRow = 0;
        m_search.nFirstCol = 0;
        m_search.nLastRow = GetRowCount() - 1;
        m_search.nLastCol = GetColCount() - 1;
    }
    // The pair -1, -1 means not started; FindNext turns it into a real position.
    m_search.nCurRow = -1;
    m_search.nCurCol = -1;
    return TRUE;
}

BOOL CTable::FindNext(const WString& find, const SEARCHOPTIONS* options)
{
    TABLESEARCH& s = m_search;
    if (s.nCurRow == -1 && s.nCurCol == -1) {
        // The loop steps down before it reads, so the position starts one row above the range.
        // With rows 3 to 5 it starts at 2 and reads 3, 4 and 5; at 6 it goes back to 2 in the next
        // column.
        s.nCurRow = s.nFirstRow - 1;
        s.nCurCol = s.nFirstCol;
    }
    while (s.nCurCol <= s.nLastCol) {
        ++s.nCurRow;
        if (s.nCurRow > s.nLastRow) {
            ++s.nCurCol;
            s.nCurRow = s.nFirstRow - 1;
            continue;
        }
        if (FindWString(GetCell(s.nCurRow, s.nCurCol), find, options, nullptr) >= 0) {
            SelectCell(s.nCurRow, s.nCurCol);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CTable::RestartSearch()
{
    if (!IsSearchFinished())
        return FALSE;
    // Same starting point as a first FindNext, so the search wraps to the top of its range.
    m_search.nCurRow = m_search.nFirstRow - 1;
    m_search.nCurCol = m_search.nFirstCol;
    return TRUE;
}

void CTable::ReplaceCurrent(const WString& find, const WString& replace, const SEARCHOPTIONS* options)
{
    const int row = m_search.nCurRow, col = m_search.nCurCol;
    // Also catches the -1 position of a search that has found nothing yet.
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColCount())
        return;
    WString text = GetCell(row, col);
    WString match;
    if (FindWString(text, find, options, &match) < 0)
        return;
    auto* undo = new TABLECELLSUNDO;
    // The old text is recorded before SetCell, and RecordAction takes over the object.
    undo->cells.push_back({col, row, text});
    RecordAction(undoReplace, std::uintptr_t(undo));
    ReplaceAllWString(text, match, replace);
    SetCell(row, col, text);
    setModified();
}

int CTable::ReplaceAll(const WString& find, const WString& replace, const SEARCHOPTIONS* options)
{
    auto undo = std::make_unique<TABLECELLSUNDO>();
    const TABLESEARCH& s = m_search;
    // Clipped again, since the table may have fewer rows or columns than when the range was
    // stored.
    const int lastRow = std::min(s.nLastRow, GetRowCount() - 1), lastCol = std::min(s.nLastCol, GetColCount() - 1);
    // The old texts are kept first, the cells changed after the action is
    // recorded, so that a new action always precedes its changes.
    std::vector<std::pair<TABLECELLUNDO, WString>> changes;
    for (int c = std::max(s.nFirstCol, 0); c <= lastCol; ++c)
        for (int r = std::max(s.nFirstRow, 0); r <= lastRow; ++r) {
            WString text = GetCell(r, c);
            WString match;
            if (FindWString(text, find, options, &match) < 0)
                continue;
            WString replaced = text;
            ReplaceAllWString(replaced, match, replace);
            undo->cells.push_back({c, r, text});
            changes.push_back({{c, r, WString()}, std::move(replaced)});
        }
    const int count = int(changes.size());
    if (count > 0) {
        // One action holds all the cells, so a single undo reverts the whole replacement.
        RecordAction(undoReplaceAll, std::uintptr_t(undo.release()));
        SpreadEventPause pause(m_pGrid);
        for (const auto& [cell, text] : changes)
            SetCell(cell.nRow, cell.nCol, text);
    }
    setModified();
    return count;
}
