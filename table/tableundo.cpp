// The table's undo actions: what each keeps, and undoing and redoing it.
#include <algorithm>
#include "components/grid/spreadsheet.h"
#include "table/table.h"

namespace {
// Records table changes as undo actions and replays them in both directions. RecordAction copies
// what a change is about to destroy into a data object and puts the action at the head of the undo
// list. UndoStep and RedoStep move that same action between the two lists. Text and size actions
// swap their contents with the grid, so one routine serves both directions, while inserted, added
// and deleted rows or columns have separate code for each. The hooks, shared by all tables, link
// to the document's zoom, modified state and layout.
CTable::Hooks& hooks()
{
    static CTable::Hooks h;
    return h;
}

// Falls back to 100 without a hook or when the hook gives zero or less, so the result can be used
// as a divisor.
int zoomPercent(CLayboardDoc* doc)
{
    const int zoom = hooks().zoomPercent ? hooks().zoomPercent(doc) : 100;
    return zoom > 0 ? zoom : 100;
}

using Block = TABLEBLOCKSUNDO::Block;

TABLESIZEUNDO::Size sizeNow(const SpreadSheet& grid, bool bRow, int nIndex)
{
    return bRow ? TABLESIZEUNDO::Size{true, nIndex, grid.GetRowHeight(nIndex), grid.IsRowHeightByHand(nIndex)}
                : TABLESIZEUNDO::Size{false, nIndex, grid.GetColWidth(nIndex), grid.IsColWidthByHand(nIndex)};
}

// Visits row by row, left to right in each row. Texts are kept as a flat list without positions,
// so recording and restoring must both walk in this order.
template <class F> void forEachCell(const Block& b, F&& f)
{
    for (int r = b.nFirstRow; r <= b.nLastRow; ++r)
        for (int c = b.nFirstCol; c <= b.nLastCol; ++c)
            f(r, c);
}
} // namespace

void CTable::SetHooks(Hooks h)
{
    hooks() = std::move(h);
}

int CTable::viewZoom() const
{
    // A table of no document has no view.
    return m_pDoc ? zoomPercent(m_pDoc) : 100;
}

void CTable::RecordCellEdit(int row, int col, const WString& before)
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColCount())
        return;
    auto undo = std::make_unique<TABLECELLSUNDO>();
    undo->cells.push_back({col, row, before});
    RecordAction(undoCellEdit, std::uintptr_t(undo.release()));
}

// Goes through RecordSizesChange, so a size that ends up as it was records nothing.
void CTable::RecordSizeChange(bool bRow, int nIndex, double dBefore)
{
    TABLESIZEUNDO before;
    before.nZoom = viewZoom();
    before.sizes.push_back(sizeNow(*m_pGrid, bRow, nIndex));
    before.sizes.back().dSize = dBefore;
    RecordSizesChange(before);
}

// A snapshot to take before an operation that may change many sizes; RecordSizesChange later
// compares it with the grid. Index 0, the heading row and column, is included, hence the 2 extra
// entries.
TABLESIZEUNDO CTable::TakeSizes() const
{
    TABLESIZEUNDO taken;
    taken.nZoom = viewZoom();
    const int cols = m_pGrid->GetMaxCols(), rows = m_pGrid->GetMaxRows();
    taken.sizes.reserve(size_t(cols) + size_t(rows) + 2);
    for (int c = 0; c <= cols; ++c)
        taken.sizes.push_back(sizeNow(*m_pGrid, false, c));
    for (int r = 0; r <= rows; ++r)
        taken.sizes.push_back(sizeNow(*m_pGrid, true, r));
    return taken;
}

// Keeps the old values of only those rows and columns that differ now in size or in the by-hand
// flag, and records no action when none do. The sizes are compared unscaled, so the zoom should
// not change between snapshot and call.
void CTable::RecordSizesChange(const TABLESIZEUNDO& before)
{
    auto changed = std::make_unique<TABLESIZEUNDO>();
    changed->nZoom = before.nZoom;
    for (const TABLESIZEUNDO::Size& was : before.sizes) {
        const TABLESIZEUNDO::Size now = sizeNow(*m_pGrid, was.bRow, was.nIndex);
        if (now.dSize != was.dSize || now.bByHand != was.bByHand)
            changed->sizes.push_back(was);
    }
    if (!changed->sizes.empty())
        RecordAction(undoCellSize, std::uintptr_t(changed.release()));
}

void CTable::exchangeSize(TABLESIZEUNDO& d)
{
    // Kept at the zoom they were taken at, put back at the current one.
    const int zoom = viewZoom();
    // A height of 20 kept at zoom 100 goes back as 30 at zoom 150.
    const double scale = double(zoom) / d.nZoom;
    for (TABLESIZEUNDO::Size& size : d.sizes) {
        const TABLESIZEUNDO::Size now = sizeNow(*m_pGrid, size.bRow, size.nIndex);
        if (size.bRow)
            m_pGrid->SetRowHeightByHand(size.nIndex, size.dSize * scale, size.bByHand);
        else
            m_pGrid->SetColWidthByHand(size.nIndex, size.dSize * scale, size.bByHand);
        // The replaced size is kept in turn, measured at the current zoom, which is why d.nZoom is
        // updated after the loop. The next call then reverses this one.
        size.dSize = now.dSize;
        size.bByHand = now.bByHand;
    }
    d.nZoom = zoom;
}

void CTable::setModified()
{
    if (hooks().setModified && m_pDoc)
        hooks().setModified(m_pDoc);
}

void CTable::redrawLayout()
{
    if (hooks().redrawLayout && m_pDoc)
        hooks().redrawLayout(m_pDoc);
}

// Converts the grid's selection to table coordinates, with -1 standing for the whole extent. Grid
// columns 1 to 4 become table columns 0 to 2, as the check column is cut off. A block in the check
// column alone gets last column -1, below its first, and is dropped.
std::vector<Block> CTable::selectedBlocks() const
{
    std::vector<Block> blocks;
    const int rows = GetRowCount(), cols = GetColCount();
    for (int i = 0; i < m_pGrid->GetSelBlockCount(); ++i) {
        int c1, r1, c2, r2;
        if (!m_pGrid->GetSelBlock(i, &c1, &r1, &c2, &r2))
            continue;
        Block b;
        b.nFirstRow = r1 == -1 ? 0 : std::max(r1 - 1, 0);
        b.nFirstCol = c1 == -1 ? 0 : std::max(c1 - 2, 0);
        b.nLastRow = r2 == -1 ? rows - 1 : std::min(r2 - 1, rows - 1);
        b.nLastCol = c2 == -1 ? cols - 1 : std::min(c2 - 2, cols - 1);
        if (b.nFirstRow <= b.nLastRow && b.nFirstCol <= b.nLastCol)
            blocks.push_back(b);
    }
    return blocks;
}

// Must be called before the change, because for blocks and deletions it reads the cells as they
// still are. What dwParam points to depends on the kind: block, deletion and insertion kinds only
// read the caller's object, while the replace, cell edit and size kinds hand over a heap object
// that the action then owns.
void CTable::RecordAction(int nKind, std::uintptr_t dwParam)
{
    CUndoHistory::RecordAction(nKind, dwParam);
    std::unique_ptr<CUndoData> data;
    switch (nKind) {
    case undoClearBlock:
    case undoCutBlock:
    case undoPasteBlock: {
        auto d = std::make_unique<TABLEBLOCKSUNDO>();
        const Block caller = *reinterpret_cast<const Block*>(dwParam);
        if (nKind == undoClearBlock)
            d->blocks = selectedBlocks();
        // Cut and paste use the caller's block. Clear uses the selected blocks; with none selected
        // it keeps just the top left cell of the caller's block and leaves nBlocks alone, and
        // exchangeTexts treats an nBlocks of 0 as that single cell.
        if (nKind != undoClearBlock || !d->blocks.empty()) {
            if (d->blocks.empty())
                d->blocks.push_back(caller);
            d->nBlocks = int(d->blocks.size());
            for (const Block& b : d->blocks)
                forEachCell(b, [&](int r, int c) { d->texts.push_back(GetCell(r, c)); });
        } else {
            d->blocks.push_back(caller);
            d->texts.push_back(GetCell(caller.nFirstRow, caller.nFirstCol));
        }
        data = std::move(d);
        break;
    }
    case undoDeleteRows:
    case undoDeleteColumns: {
        // The ranges that the deletion removes, whole rows or whole columns.
        auto d = std::make_unique<TABLEBLOCKSUNDO>();
        // The order of the blocks is kept as given, and the texts, sizes and checks are appended
        // in that order.
        d->blocks = *reinterpret_cast<const std::vector<Block>*>(dwParam);
        d->nBlocks = int(d->blocks.size());
        // The sizes are read at the current zoom, so the zoom is kept with them for rescaling on
        // restore.
        d->nZoom = zoomPercent(m_pDoc);
        for (const Block& b : d->blocks) {
            forEachCell(b, [&](int r, int c) { d->texts.push_back(GetCell(r, c)); });
            if (nKind == undoDeleteRows) {
                for (int r = b.nFirstRow; r <= b.nLastRow; ++r) {
                    d->rowHeights.push_back(m_pGrid->GetRowHeight(r + 1));
                    d->rowChecks.push_back(GetRowCheck(r) ? 1 : 0);
                }
            } else {
                for (int c = b.nFirstCol; c <= b.nLastCol; ++c)
                    d->colWidths.push_back(m_pGrid->GetColWidth(c + 2));
            }
        }
        data = std::move(d);
        break;
    }
    case undoInsertRow:
    case undoInsertColumn: {
        auto d = std::make_unique<TABLEBLOCKSUNDO>();
        const int index = *reinterpret_cast<const int*>(dwParam);
        // The index fills all four fields, so undo and redo can read it as a row or as a column.
        d->blocks.push_back(Block{index, index, index, index});
        data = std::move(d);
        break;
    }
    case undoAddRow:
    case undoAddColumn:
        // These kinds need no data: the new row or column is the last one, so undo just lowers the
        // count.
        break;
    case undoReplace:
    case undoReplaceAll:
    case undoCellEdit:
        data.reset(reinterpret_cast<TABLECELLSUNDO*>(dwParam));
        break;
    case undoCellSize:
        data.reset(reinterpret_cast<TABLESIZEUNDO*>(dwParam));
        break;
    default:
        return;  // the table records no other kind
    }
    m_undoList.AddHead(new CUndoAction(nKind, std::move(data)));
    // A step that can be undone is a change to save.
    setModified();
}

void CTable::DeleteAction(CUndoAction* pAction, BOOL bUndoSide)
{
    // The action's data frees its texts and sizes with it.
    CUndoHistory::DeleteAction(pAction, bUndoSide);
}

// Uses the text list as a queue: each cell's present text goes to the back and the kept one is
// taken from the front. With A, B kept and x, y in the cells, the list runs A B, B x, x y. After a
// full pass it holds the replaced texts in the same order, ready for the opposite step.
void CTable::exchangeTexts(TABLEBLOCKSUNDO& d)
{
    auto swap = [&](int r, int c) {
        d.texts.push_back(GetCell(r, c));
        SetCell(r, c, d.texts.front());
        d.texts.pop_front();
    };
    if (d.nBlocks == 0) {
        if (!d.blocks.empty())
            swap(d.blocks[0].nFirstRow, d.blocks[0].nFirstCol);
        return;
    }
    for (const Block& b : d.blocks)
        forEachCell(b, swap);
}

// Undoes a deletion: makes room, inserts empty rows or columns where the blocks were, then puts
// back sizes, fonts, checks and texts.
void CTable::restoreDeleted(TABLEBLOCKSUNDO& d, bool rows)
{
    SpreadEventPause pause(m_pGrid);
    std::vector<Block> order = d.blocks;
    // Ascending order makes each original index right when its turn comes. For deleted rows 2 and
    // 5, row 2 must be back before index 5 means the old place again.
    std::sort(order.begin(), order.end(), [rows](const Block& a, const Block& b) {
        return rows ? a.nFirstRow < b.nFirstRow : a.nFirstCol < b.nFirstCol;
    });
    int total = 0;
    for (const Block& b : order)
        total += rows ? b.nLastRow - b.nFirstRow + 1 : b.nLastCol - b.nFirstCol + 1;
    // The table grows by the full total first, so that the insertions have room to push the later
    // rows or columns down.
    if (rows)
        SetRowCount(GetRowCount() + total);
    else
        SetColCount(GetColCount() + total);
    for (const Block& b : order) {
        if (rows) {
            const int count = b.nLastRow - b.nFirstRow + 1;
            m_pGrid->InsertRows(b.nFirstRow + 1, count);
            // The current record stays on its record.
            if (b.nFirstRow <= m_nCurRow)
                m_nCurRow += count;
        } else {
            m_pGrid->InsertCols(b.nFirstCol + 2, b.nLastCol - b.nFirstCol + 1);
        }
    }
    // Sizes scaled from the zoom they were taken at to the current one; the
    // kept sizes and zoom stay, so that a later undo scales them alike.
    const double scale = double(zoomPercent(m_pDoc)) / double(d.nZoom);
    // k runs on across the blocks and does not restart. The loop takes d.blocks, not the sorted
    // copy, because the sizes were recorded in that order.
    size_t k = 0;
    for (const Block& b : d.blocks) {
        if (rows) {
            for (int r = b.nFirstRow; r <= b.nLastRow; ++r, ++k) {
                m_pGrid->SetRowHeight(r + 1, d.rowHeights[k] * scale);
                SetRowCheck(r, d.rowChecks[k] ? TRUE : FALSE);
            }
            copyFont(2, b.nFirstRow, 0, b.nFirstRow + 1, m_pGrid->GetMaxCols(), b.nLastRow + 1);
            m_pGrid->SetCol(1);
            m_pGrid->SetCol2(1);
            m_pGrid->SetRow(b.nFirstRow + 1);
            m_pGrid->SetRow2(b.nLastRow + 1);
            // In block mode the settings apply to the whole range from SetCol to SetRow2, here the
            // check column of the restored rows. It is switched off again so that later settings
            // do not hit the range.
            m_pGrid->SetBlockMode(TRUE);
            m_pGrid->SetCellType(CellTypeCheckBox);
            m_pGrid->SetTypeHAlign(AlignCentre);
            m_pGrid->SetTypeVAlign(AlignCentre);
            m_pGrid->SetBlockMode(FALSE);
        } else {
            for (int c = b.nFirstCol; c <= b.nLastCol; ++c, ++k)
                m_pGrid->SetColWidth(c + 2, d.colWidths[k] * scale);
            copyFont(b.nFirstCol + 1, 1, b.nFirstCol + 2, 0, b.nLastCol + 2, GetRowCount());
        }
    }
    // The texts are copied, not moved out, since the same data must serve another undo after a
    // redo.
    auto it = d.texts.begin();
    for (const Block& b : d.blocks)
        forEachCell(b, [&](int r, int c) {
            if (it != d.texts.end())
                SetCell(r, c, *it++);
        });
}

// Deletes the blocks again from the last to the first, so that removing one does not shift the
// indices of those still to come. The counts are lowered only after the grid has closed the gaps.
void CTable::redoDelete(TABLEBLOCKSUNDO& d, bool rows)
{
    std::vector<Block> order = d.blocks;
    std::sort(order.begin(), order.end(), [rows](const Block& a, const Block& b) {
        return rows ? a.nFirstRow > b.nFirstRow : a.nFirstCol > b.nFirstCol;
    });
    int total = 0;
    for (const Block& b : order) {
        if (rows) {
            const int count = b.nLastRow - b.nFirstRow + 1;
            m_pGrid->DeleteRows(b.nFirstRow + 1, count);
            // A current record below the block moves up with its record: at 7, with rows 2 to 4
            // deleted, it becomes 4. One inside the block goes to the block's first row, which now
            // holds the record that followed.
            if (b.nLastRow < m_nCurRow)
                m_nCurRow -= count;
            else if (b.nFirstRow <= m_nCurRow)
                m_nCurRow = b.nFirstRow;
            total += count;
        } else {
            const int count = b.nLastCol - b.nFirstCol + 1;
            m_pGrid->DeleteCols(b.nFirstCol + 2, count);
            total += count;
        }
    }
    if (rows) {
        SetRowCount(GetRowCount() - total);
        // If the deleted block was at the end, its first row is now past the last record. An empty
        // table gives 0.
        m_nCurRow = std::clamp(m_nCurRow, 0, std::max(GetRowCount() - 1, 0));
    } else {
        SetColCount(GetColCount() - total);
    }
}

// Swaps the kept text of each cell with the present one, so calling it again reverses it.
void CTable::undoReplaceCells(TABLECELLSUNDO& d)
{
    for (TABLECELLUNDO& cell : d.cells) {
        WString now = GetCell(cell.nRow, cell.nCol);
        SetCell(cell.nRow, cell.nCol, cell.text);
        cell.text = std::move(now);
    }
}

// Handles the kinds whose undo and redo are the same swap. It returns false, changing nothing, for
// kinds that add or remove rows or columns.
bool CTable::exchangeStep(CUndoAction* action)
{
    // Undo and redo of texts are the same exchange.
    switch (action->GetKind()) {
    case undoClearBlock:
    case undoCutBlock:
    case undoPasteBlock:
        exchangeTexts(*action->GetDataAs<TABLEBLOCKSUNDO>());
        return true;
    case undoReplace:
    case undoReplaceAll:
    case undoCellEdit:
        undoReplaceCells(*action->GetDataAs<TABLECELLSUNDO>());
        return true;
    case undoCellSize:
        exchangeSize(*action->GetDataAs<TABLESIZEUNDO>());
        return true;
    default:
        return false;
    }
}

void CTable::UndoStep()
{
    if (m_undoList.IsEmpty())
        return;
    CUndoAction* action = m_undoList.RemoveHead();
    // Null for actions with no block data, such as an added row or a text replacement; only the
    // insert and delete cases below use it.
    auto* blocks = dynamic_cast<TABLEBLOCKSUNDO*>(action->GetData());
    switch (action->GetKind()) {
    case undoAddRow:
        SetRowCount(GetRowCount() - 1);
        m_nCurRow = std::clamp(m_nCurRow, 0, std::max(GetRowCount() - 1, 0));
        break;
    case undoAddColumn:
        SetColCount(GetColCount() - 1);
        break;
    case undoInsertRow: {
        const int r = blocks->blocks[0].nFirstRow;
        m_pGrid->DeleteRows(r + 1, 1);
        SetRowCount(GetRowCount() - 1);
        // The current record goes back to the record it was on.
        if (m_nCurRow > r)
            --m_nCurRow;
        m_nCurRow = std::clamp(m_nCurRow, 0, std::max(GetRowCount() - 1, 0));
        break;
    }
    case undoInsertColumn:
        m_pGrid->DeleteCols(blocks->blocks[0].nFirstCol + 2, 1);
        SetColCount(GetColCount() - 1);
        break;
    case undoDeleteRows:
    case undoDeleteColumns:
        restoreDeleted(*blocks, action->GetKind() == undoDeleteRows);
        break;
    default:
        exchangeStep(action);
        break;
    }
    // The step may have left fewer rows or columns than there were when the page breaks were set.
    TrimPageBreaks();
    // The action is moved, not copied, and now holds what RedoStep needs.
    m_redoList.AddHead(action);
    setModified();
    redrawLayout();
}

void CTable::RedoStep()
{
    if (m_redoList.IsEmpty())
        return;
    CUndoAction* action = m_redoList.RemoveHead();
    auto* blocks = dynamic_cast<TABLEBLOCKSUNDO*>(action->GetData());
    // The redo below runs the ordinary commands such as AddRow and InsertRow. The flag marks them
    // as a replay, because this action itself goes back on the undo list and must not be joined by
    // a second one.
    m_bReplaying = true;
    switch (action->GetKind()) {
    case undoAddRow:
        AddRow();
        // The added row is the last one, and its check is set again here.
        SetRowCheck(GetRowCount() - 1, TRUE);
        break;
    case undoAddColumn:
        AddColumn();
        break;
    case undoInsertRow:
        InsertRow(blocks->blocks[0].nFirstRow);
        break;
    case undoInsertColumn:
        InsertColumn(blocks->blocks[0].nFirstCol);
        break;
    case undoDeleteRows:
    case undoDeleteColumns:
        redoDelete(*blocks, action->GetKind() == undoDeleteRows);
        break;
    default:
        exchangeStep(action);
        break;
    }
    m_bReplaying = false;
    m_undoList.AddHead(action);
    setModified();
    redrawLayout();
}
