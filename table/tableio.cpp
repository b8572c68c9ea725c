// Table files chosen by the extension.
#include <QFileInfo>
#include "components/grid/spreadsheet.h"
#include "objects/inputfile.h"
#include "platform/archive.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/table.h"
#include "table/tableio.h"

namespace {
QString extensionOf(const QString& path)
{
    // Case does not matter: "A.CSV" gives "csv".
    return path.right(3).toLower();
}
} // namespace

BOOL AskTableLossWarning()
{
    return AfxMessageBox(IDS_TABLE_LOSS_WARNING, MB_YESNO | MB_ICONQUESTION) == IDYES ? TRUE : FALSE;
}

void BeginImport(CTable& table, int rows, int cols)
{
    // Both counts pass through zero before the new size, so no cell of the former table is carried
    // into the import.
    table.SetRowCount(0);
    table.SetColCount(0);
    table.SetRowCount(rows);
    table.SetColCount(cols);
    table.m_bHeaderRow = FALSE;
    table.m_bRow0Check = TRUE;
    table.ApplyStandardFormat();
}

void EndImport(CTable& table, int rows)
{
    for (int r = 0; r < rows; ++r)
        table.SetRowCheck(r, TRUE);
    table.GetGrid()->SetStartingRowNumber(1);
}

BOOL CTable::ReadFile(const QString& path, int nSheet)
{
    m_bLoadCancelled = FALSE;
    m_bLoadedNothing = FALSE;
    progress(0);
    const QString ext = extensionOf(path);
    if (ext != u"xls" && ext != u"csv" && ext != u"ovt")
        return FALSE;
    // A pipe or a device is refused before any reader opens it.
    if (!CheckInputFile(path))
        return FALSE;
    BOOL ok = FALSE;
    if (ext == u"xls")
        ok = ReadXls(path, nSheet);
    else if (ext == u"csv")
        ok = ReadCsv(path);
    else if (ext == u"ovt") {
        // A damaged record makes readRecord throw before the table takes any of it; caught here,
        // it ends as a message and FALSE.
        try {
            ok = ReadOvt(path);
        } catch (const CArchiveException&) {
            AfxMessageBox(IDS_TABLE_UNREADABLE);
            ok = FALSE;
        }
    }
    // Both 101 and -1 lie outside 1 to 100, the values that keep a progress window open, so either
    // one closes it.
    progress(ok ? 101 : -1);
    return ok;
}

BOOL CTable::WriteFile(const QString& path)
{
    // Emptied for each save, since WriteOvt sets it on failure alone and a folder from an earlier
    // refusal would otherwise remain.
    m_strSaveRefusedFolder.clear();
    const QString ext = extensionOf(path);
    if (ext == u"xls")
        return WriteXls(path);
    if (ext == u"csv")
        return WriteCsv(path);
    if (ext == u"ovt")
        return WriteOvt(path);
    return FALSE;
}
