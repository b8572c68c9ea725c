/*
 * Loads the document's table from a file and saves it to one, and gives the table code its hooks
 * into the document. Both commands ask for a path, through a replaceable dialog or the built-in
 * one, and share the last folder and file type kept in the application object. A load fills a
 * detached table and swaps it in only on success; a save writes the current table and reports a
 * failure.
 */
#include "app/tabledata.h"
#include <QFileDialog>
#include <QFileInfo>
#include "app/docfile.h"
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/services.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/tableview.h"
#include "table/zoomtoolbar.h"

namespace {
const QString kOpenFilter = QStringLiteral(
    u"全ての表ﾃﾞｰﾀﾌｧｲﾙ(*.ovt;*.csv;*.xls)|*.ovt;*.csv;*.xls|Orvantaﾃﾞｰﾀﾌｧｲﾙ(*.ovt)|*.ovt|"
    u"ｶﾝﾏ区切り形式のﾌｧｲﾙ(*.csv)|*.csv|ｴｸｾﾙﾜｰｸﾌﾞｯｸﾌｧｲﾙ(*.xls)|*.xls||");
const QString kSaveFilter = QStringLiteral(
    u"Orvantaﾃﾞｰﾀﾌｧｲﾙ(*.ovt)|*.ovt|ｶﾝﾏ区切り形式のﾌｧｲﾙ(*.csv)|*.csv|ｴｸｾﾙﾜｰｸﾌﾞｯｸﾌｧｲﾙ(*.xls)|*.xls||");
const QString kLinkedQuestion = QStringLiteral(
    u"表ﾃﾞ-ﾀは表ｵﾌﾞｼﾞｪｸﾄにﾘﾝｸされています。　\n新しい表ﾃﾞ-ﾀを読み込むと表ｵﾌﾞｼﾞｪｸﾄには新しい表ﾃﾞ-ﾀが表示されます。　\nよろしいですか？");

// A local static is built on first use, so the dialogs can be set or read at any point of startup.
TableDataDialogs& dialogs()
{
    static TableDataDialogs d;
    return d;
}

// The filter number counts from 1, both in and out; a number outside the list leaves the dialog's
// own choice. On cancel the result is empty and *filter is unchanged.
QString runDialog(bool save, const QString& folder, int* filter)
{
    const QStringList filters = DialogFilterList(save ? kSaveFilter : kOpenFilter);
    QFileDialog dlg(nullptr, save ? QStringLiteral(u"表ﾃﾞｰﾀの保存") : QStringLiteral(u"表ﾃﾞｰﾀの読み込み"), folder);
    dlg.setNameFilters(filters);
    if (*filter >= 1 && *filter <= filters.size())
        dlg.selectNameFilter(filters[*filter - 1]);
    dlg.setDefaultSuffix(QStringLiteral("ovt"));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!save)
        dlg.setOption(QFileDialog::ReadOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    *filter = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return dlg.selectedFiles().first();
}

// The numbers follow kSaveFilter, not kOpenFilter, whose first entry is all files: OnLoadTableData
// stores the result and the next save preselects with it. "list.CSV" gives "csv" and so 2; an
// ending not known here gives 1.
int filterOfExtension(const QString& path)
{
    const QString e = path.right(3).toLower();
    return e == u"csv" ? 2 : e == u"xls" ? 3 : 1;
}
} // namespace

void SetTableDataDialogs(TableDataDialogs d)
{
    dialogs() = std::move(d);
}

// The hooks get the document on each call and look up its view then, so one set serves documents
// with or without a view; without a table view the zoom counts as 100.
void InstallTableHooks()
{
    CTable::Hooks hooks;
    hooks.zoomPercent = [](CLayboardDoc* doc) { return doc->m_pTableView ? doc->m_pTableView->GetZoomPercent() : 100; };
    hooks.setModified = [](CLayboardDoc* doc) { doc->SetModifiedFlag(TRUE); };
    hooks.redrawLayout = [](CLayboardDoc* doc) {
        if (CObjectView* view = doc->GetView())
            view->InvalidateAll();
    };
    CTable::SetHooks(std::move(hooks));
}

void CLayboardDoc::OnLoadTableData()
{
    EndDirectEdit();
    // Asked before a file is chosen, and only when a table object would change its contents.
    if (HasTableObject() && AfxMessageBox(kLinkedQuestion, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    CLayboardApp* app = GetLayboardApp();
    int filter = 1;
    const QString folder = app ? app->m_strDataPath : QString();
    const QString path = dialogs().open ? dialogs().open(folder, &filter) : runDialog(false, folder, &filter);
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so a load that fails still moves the folder and type
    // offered next.
    if (app) {
        app->m_strDataPath = QFileInfo(path).absolutePath();
        app->m_nDataFilter = filterOfExtension(path);
    }
    // Built apart: a failed or cancelled load leaves the table in place.
    std::unique_ptr<CTable> table = CTable::CreateDetached(this);
    if (dialogs().progress)
        table->SetLoadProgress(dialogs().progress());
    else if (CTableView* view = m_pTableView)
        table->SetLoadProgress([view](int percent) { return view->ShowProgress(percent); });
    // A file of an edition without a table leaves the one shown.
    if (!table->ReadFile(path, -1) || table->LoadedNothing())
        return;
    // The progress callback may hold a bare view pointer, and the table lives on in the document,
    // so it is dropped once the load is over.
    table->SetLoadProgress(nullptr);
    ReplaceTable(table.release());
    if (m_pTableView) {
        m_pTableView->SetZoomPercent(100);
        m_pTableView->AutoFitCells();
    }
    if (m_pTableView)
        m_pTableView->PostLoadedFit();
    if (app && app->m_pMainWnd) {
        if (auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd))
            if (auto* bar = dynamic_cast<CZoomToolBar*>(frame->m_wndDataBar))
                bar->UpdateZoomText();
    }
    // Comes last because the record must be applied from the table just swapped in.
    ApplyRecord(CRecordCells::All());
}

void CLayboardDoc::OnSaveTableData()
{
    if (!m_pTable)
        return;
    EndDirectEdit();
    CLayboardApp* app = GetLayboardApp();
    int filter = app ? app->m_nDataFilter : 1;
    const QString folder = app ? app->m_strDataPath : QString();
    const QString path = dialogs().save ? dialogs().save(folder, &filter) : runDialog(true, folder, &filter);
    if (path.isEmpty())
        return;
    if (app) {
        app->m_strDataPath = QFileInfo(path).absolutePath();
        // Here the type comes from the dialog's filter, not from the path's extension as after a
        // load.
        app->m_nDataFilter = filter;
    }
    // A non-empty refused folder selects the message that names it; other failures get the general
    // one.
    if (!m_pTable->WriteFile(path)) {
        // The table is saved as a new file beside the target too.
        if (!m_pTable->SaveRefusedFolder().isEmpty())
            AfxMessageBox(LoadResString(IDS_TABLE_SAVE_FOLDER_REFUSED, m_pTable->SaveRefusedFolder()),
                          MB_ICONEXCLAMATION);
        else
            AfxMessageBox(IDS_TABLE_SAVE_FAILED, MB_ICONEXCLAMATION);
    }
}
