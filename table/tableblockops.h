#pragma once
// The table view's cell-block commands carried out by the table itself:
// the clipboard with the block format and tab-separated text, and undo.
#include "table/tableview.h"

class CTableClipboardOps : public CTableBlockOps {
public:
    // The one the program installs (CTableView::SetBlockOps).
    static CTableClipboardOps* Instance();

    void CopyBlock(CTable* table, int row1, int col1, int row2, int col2) override;
    void CutBlock(CTable* table, int row1, int col1, int row2, int col2) override;
    void ClearBlock(CTable* table, int row1, int col1, int row2, int col2) override;
    BOOL PasteBlock(CTable* table, int row, int col, LONG* rows, LONG* cols) override;
    BOOL CanPaste(CTable* table) override;
    void FreeClipboardData(CTable* table) override;
};
