/*
 * Registers the commands for creating and printing the document's table and swaps a new table in.
 * A new table is built apart, then handed to ReplaceTable, which the loading of table data uses
 * too. Only after the swap are the zoom and the current record set again, since both concern the
 * new table.
 */
#include <memory>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/drawrect.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/table.h"
#include "table/tabledlgs.h"
#include "table/tableview.h"
#include "table/zoomtoolbar.h"

void CLayboardDoc::RegisterTableCommands()
{
    AddCommand(ID_NEW_TABLE_DATA, [this] { OnNewTableData(); });
    // Table printing runs in the table view.
    auto withTable = [this](CCmdUI* ui) { ui->Enable(m_pTable != nullptr && m_pTableView != nullptr); };
    AddCommand(ID_TABLE_PRINT_SETUP, [this] {
        if (m_pTableView)
            m_pTableView->TablePrintSetup();
    }, withTable);
    AddCommand(ID_TABLE_PRINT_PREVIEW, [this] {
        if (m_pTableView)
            m_pTableView->TablePrintPreview();
    }, withTable);
    AddCommand(ID_TABLE_PRINT, [this] {
        if (m_pTableView)
            m_pTableView->TablePrint();
    }, withTable);
}

// Takes ownership of pTable, which must not be the table already held, as that one is deleted
// first. Pointers to the old table are dead afterwards. The column bindings are checked before the
// views update.
void CLayboardDoc::ReplaceTable(CTable* pTable)
{
    delete m_pTable;
    m_pTable = pTable;
    CheckColumnBindings();
    UpdateAllViews(nullptr);
    UpdateWindowLayout();
}

void CLayboardDoc::OnNewTableData()
{
    EndDirectEdit();
    CNewDataDlg dlg(AfxGetMainWnd());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The table object shows the columns of the old table: it goes with it.
    if (HasTableObject()) {
        if (AfxMessageBox(IDS_TABLE_OBJECT_DELETED, MB_OKCANCEL) != IDOK)
            return;
        RemoveTableObject();
    }
    // Built on a sheet of its own and taken over once complete.
    std::unique_ptr<CTable> table = CTable::CreateDetached(this);
    if (!table->NewTable(dlg.m_nRows, dlg.m_nCols))
        return;
    // release() gives up ownership, so the table is not deleted twice.
    ReplaceTable(table.release());
    if (m_pTableView)
        m_pTableView->SetZoomPercent(100);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (auto* bar = dynamic_cast<CZoomToolBar*>(frame->m_wndDataBar))
            bar->UpdateZoomText();
    ApplyRecord(CRecordCells::All());
}
