/*
 * Creates new table data for the document and copies the current row's cells into the text objects
 * bound to its columns. The command builds a detached table first, hands it to ReplaceTable, which
 * then owns it, and finishes with ApplyRecord so that the bindings are checked against the new
 * table.
 */
#include <memory>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/drawrect.h"
#include "resources/resource.h"
#include "table/table.h"
#include "table/tabledlgs.h"
#include "table/tableview.h"
#include "table/zoomtoolbar.h"

void CLayboardDoc::RegisterTableCommands()
{
    AddCommand(ID_NEW_TABLE_DATA, [this] { OnNewTableData(); });
}

void CLayboardDoc::ApplyRecord(BOOL, BOOL, int, int, int, int, BOOL bNoModify)
{
    for (CDrawObj* pObj : m_objects) {
        auto* text = dynamic_cast<CDrawRect*>(pObj);
        if (!text || text->m_nKind != kindText || text->m_nColumn < 1)
            continue;
        // Bound columns count from 1; 0 means unbound. With 3 table columns, a text on column 3
        // reads cell index 2, and one on column 4 is unbound and emptied.
        if (!m_pTable || text->m_nColumn > m_pTable->GetColCount()) {
            text->m_nColumn = 0;
            text->SetText(WString(), FALSE);
        } else {
            text->SetText(m_pTable->GetCurrentRowCell(text->m_nColumn - 1), FALSE);
        }
        if (m_pObjectView)
            m_pObjectView->InvalidateObject(text);
    }
    Recalculate(FALSE);
    if (m_pObjectView)
        m_pObjectView->InvalidateAll();
    if (!bNoModify)
        SetModifiedFlag(TRUE);
}

void CLayboardDoc::ReplaceTable(CTable* pTable)
{
    delete m_pTable;
    m_pTable = pTable;
    UpdateAllViews(nullptr);
    UpdateWindowLayout();
}

void CLayboardDoc::OnNewTableData()
{
    EndDirectEdit();
    CWinApp* app = AfxGetApp();
    CNewDataDlg dlg(app ? app->m_pMainWnd : nullptr);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Built on a sheet of its own and taken over once complete.
    std::unique_ptr<CTable> table = CTable::CreateDetached(this);
    if (!table->NewTable(dlg.m_nRows, dlg.m_nCols))
        return;
    // A cancelled dialog or failed creation returns before this, so the old table survives until
    // here.
    ReplaceTable(table.release());
    if (m_pTableView)
        m_pTableView->SetZoomPercent(100);
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        if (auto* bar = dynamic_cast<CZoomToolBar*>(frame->m_wndDataBar))
            bar->UpdateZoomText();
    ApplyRecord(TRUE, FALSE, -1, -1, -1, -1, FALSE);
}
