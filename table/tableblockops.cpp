/*
 * Passes the table view's block commands straight to the table it is given, so one shared,
 * stateless object serves whichever table is shown; paste alone adds work, turning its outcome
 * into a yes or no.
 */
#include "table/tableblockops.h"
#include "table/table.h"

CTableClipboardOps* CTableClipboardOps::Instance()
{
    static CTableClipboardOps ops;
    return &ops;
}

void CTableClipboardOps::CopyBlock(CTable* table, int row1, int col1, int row2, int col2)
{
    table->CopyBlock(row1, col1, row2, col2);
}

void CTableClipboardOps::CutBlock(CTable* table, int row1, int col1, int row2, int col2)
{
    table->CutBlock(row1, col1, row2, col2);
}

void CTableClipboardOps::ClearBlock(CTable* table, int row1, int col1, int row2, int col2)
{
    table->ClearBlock(row1, col1, row2, col2);
}

BOOL CTableClipboardOps::PasteBlock(CTable* table, int row, int col, LONG* rows, LONG* cols)
{
    // Taken before the call, since the table's own paste returns nothing and its size pointers may
    // be null.
    const int before = table->GetUndoCount();
    table->PasteBlock(row, col, rows, cols);
    // Something was pasted exactly when the paste recorded its action.
    return table->GetUndoCount() > before ? TRUE : FALSE;
}

BOOL CTableClipboardOps::CanPaste(CTable* table)
{
    return table->CanPaste();
}

void CTableClipboardOps::FreeClipboardData(CTable* table)
{
    table->FreeClipboardData();
}
