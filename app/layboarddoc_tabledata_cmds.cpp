// The table-data commands in the document's command table.
#include "app/layboarddoc.h"
#include "resources/resource.h"

void CLayboardDoc::RegisterTableDataCommands()
{
    AddCommand(ID_LOAD_TABLE_DATA, [this] { OnLoadTableData(); }, [](CCmdUI* ui) { ui->Enable(TRUE); });
    AddCommand(ID_SAVE_TABLE_DATA, [this] { OnSaveTableData(); },
               [this](CCmdUI* ui) { ui->Enable(m_pTable != nullptr); });
}
