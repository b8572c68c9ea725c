#include "sheets/propsheets.h"
#include <QColorDialog>
#include <type_traits>
#include <QPushButton>
#include "app/layboardapp.h"
#include "app/appdialogs.h"
#include "app/layboarddoc.h"
#include "sheets/attrdefaultsdlg.h"
#include "sheets/bulktextobjdlg.h"
#include "sheets/imageobjfiledlg.h"
#include "sheets/colorctrls.h"
#include "sheets/drawbookpropsheet.h"
#include "objects/drawkinds.h"
#include "objects/drawobj.h"
#include "objects/undo.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "sheets/proptextcalcpage.h"
#include "sheets/proptextpage.h"
#include "view/viewsheets.h"

CDrawPropSheet::CDrawPropSheet(UINT nCaptionId, QWidget* pParent, UINT nSelectPage)
    : CPropertySheet(LoadResString(nCaptionId), pParent, nSelectPage)
{
    m_psh.dwFlags &= ~PSH_HASHELP;
}

void CDrawPropSheet::OnApplyNow()
{
    m_bApplied = TRUE;
    CPropertySheet::OnApplyNow();
}

CDrawObjPropSheet::CDrawObjPropSheet(UINT nCaptionId, QWidget* pParent, UINT nSelectPage)
    : CDrawPropSheet(nCaptionId, pParent, nSelectPage)
{
    AddPage(&m_generalPage);
    SetActivePage(int(nSelectPage));
}

CDrawShapePropSheet::CDrawShapePropSheet(UINT nCaptionId, QWidget* pParent, UINT nSelectPage)
    : CGeneralButtonSheet(nCaptionId, pParent, nSelectPage)
{
    AddPage(&m_shapePage);
}

CDrawBarcodePropSheet::CDrawBarcodePropSheet(UINT nCaptionId, QWidget* pParent, UINT nSelectPage)
    : CDrawPropSheet(nCaptionId, pParent, nSelectPage)
{
    AddPage(&m_barPage);
}

CDrawImagePropSheet::CDrawImagePropSheet(UINT nCaptionId, QWidget* pParent, UINT nSelectPage)
    : CGeneralButtonSheet(nCaptionId, pParent, nSelectPage)
{
    AddPage(&m_imagePage);
    SetActivePage(0);
}

CDrawTextPropSheet::CDrawTextPropSheet(UINT nCaptionId, QWidget* pParent, UINT nSelectPage)
    : CGeneralButtonSheet(nCaptionId, pParent, nSelectPage),
      m_pTextPage(std::make_unique<CPropTextPage>()),
      m_pCalcPage(std::make_unique<CPropTextCalcPage>())
{
    AddPage(m_pTextPage.get());
    AddPage(m_pCalcPage.get());
}

CDrawTextPropSheet::~CDrawTextPropSheet() = default;

BOOL CGeneralButtonSheet::OnInitDialog()
{
    ApplyButton()->setText(QStringLiteral("全般"));
    ApplyButton()->setEnabled(true);
    return TRUE;
}

void CGeneralButtonSheet::OnGeneralButton()
{
    RunGeneralButton(m_pView, this);
    // The button stays available for further runs.
    ApplyButton()->setEnabled(true);
}

void CDrawTextPropSheet::SetColor(COLORREF color)
{
    if (GetActiveIndex() == 0)
        m_pTextPage->SetColor(color);
}

void CDrawTextPropSheet::SetColorFromMenu(UINT nId)
{
    if (GetActiveIndex() == 0)
        m_pTextPage->SetColorFromMenu(nId);
}

void RunGeneralButton(CLayboardView* pView, QWidget* pParent)
{
    if (!pView || pView->m_selection.isEmpty())
        return;
    CDrawObjPropSheet sheet(IDS_SHEET_GENERAL, pParent, 0);
    sheet.SetObjectList(&pView->m_selection);
    if (sheet.DoModal() != IDOK)
        return;
    if (CLayboardDoc* doc = pView->GetDocument())
        doc->SetModifiedFlag(TRUE);
    pView->Invalidate(TRUE);
}

namespace {

// The current record's cells of the table data, so that a cancelled text
// sheet can put back what its live editing wrote into bound cells.
QList<WString> currentRowCells(CObjectTable* table)
{
    QList<WString> cells;
    if (table)
        for (int c = 0; c < table->GetColCount(); ++c)
            cells.append(table->GetCurrentRowCell(c));
    return cells;
}

void restoreRowCells(CObjectTable* table, const QList<WString>& cells)
{
    if (!table)
        return;
    for (int c = 0; c < table->GetColCount() && c < cells.size(); ++c)
        if (table->GetCurrentRowCell(c) != cells[c])
            table->SetCurrentRowCell(c, cells[c]);
}

// A sheet whose pages write only on OK or Apply: either counts as a change.
template <class Sheet>
bool RunOwnSheet(UINT nCaption, CDrawObjPtrList* pList)
{
    Sheet sheet(nCaption);
    sheet.SetObjectList(pList);
    return sheet.DoModal() == IDOK || sheet.HasApplied();
}

// A sheet whose "全般" button edits the view's selection: what that button
// changed stays when the sheet is cancelled (the run's snapshot only counts a
// confirmed sheet).
template <class Sheet>
bool RunGeneralButtonSheet(UINT nCaption, CLayboardView* pView)
{
    Sheet sheet(nCaption);
    sheet.SetObjectList(&pView->m_selection);
    sheet.m_pView = pView;
    return sheet.DoModal() == IDOK;
}

// The sheet of a new object, on a list holding only it.
template <class Sheet>
BOOL RunOneObjectSheet(UINT nCaption, CDrawObj* pObj)
{
    CDrawObjPtrList list;
    list.append(pObj);
    Sheet sheet(nCaption);
    sheet.SetObjectList(&list);
    if constexpr (std::is_base_of_v<CGeneralButtonSheet, Sheet>) {
        auto* doc = dynamic_cast<CLayboardDoc*>(pObj->m_pDocument);
        sheet.m_pView = doc ? doc->m_pView : nullptr;
    }
    return sheet.DoModal() == IDOK;
}

// The general sheet on the view's selection. A confirmed sheet is a change,
// and so is a cancelled one whose Apply button wrote into the objects (that
// stays undoable); a plain Cancel wrote nothing.
bool RunGeneralSheet(UINT nCaption, CLayboardView* pView)
{
    CDrawObjPropSheet sheet(nCaption);
    sheet.SetObjectList(&pView->m_selection);
    return sheet.DoModal() == IDOK || sheet.HasApplied();
}

// The sheet shows the first table object; confirmed, it is written into
// every table object of the selection. A cancelled run whose Apply button
// wrote the objects is a change too.
bool RunBookSheet(CLayboardView* pView, SelectionSnapshot*)
{
    // Without table data there is nothing a table object can show.
    if (!pView->GetDocument()->GetObjectTable())
        return false;
    CDrawBookPropSheet sheet(IDS_SHEET_TABLE);
    sheet.SetObjectList(&pView->m_selection);
    sheet.m_pView = pView;
    sheet.LoadFromObject(dynamic_cast<CDrawBook*>(pView->m_selection.first()));
    pView->m_pBookSheet = &sheet;
    const int result = sheet.RunChecked();
    pView->m_pBookSheet = nullptr;
    if (result == IDOK)
        sheet.SaveToObjects();
    return result == IDOK || sheet.HasApplied();
}

// The pages write into the objects as the user edits; Cancel puts the
// objects (and what the "全般" button changed) back from the snapshot, and
// the bound cells from their copy.
bool RunTextSheet(CLayboardView* pView, SelectionSnapshot* snapshot)
{
    CLayboardDoc* doc = pView->GetDocument();
    const QList<WString> cells = currentRowCells(doc->GetObjectTable());
    CDrawTextPropSheet sheet(IDS_SHEET_TEXT);
    sheet.SetObjectList(&pView->m_selection);
    sheet.m_pView = pView;
    pView->m_pTextSheet = &sheet;
    const int result = sheet.DoModal();
    pView->m_pTextSheet = nullptr;
    if (result == IDOK) {
        doc->Recalculate(FALSE);
        pView->Invalidate(TRUE);
        return true;
    }
    doc->SwapSnapshot(snapshot);
    restoreRowCells(doc->GetObjectTable(), cells);
    doc->Recalculate(FALSE);
    pView->Invalidate(TRUE);
    return false;
}

// The sheet of each kind of object.
void registerKindSheets()
{
    const std::pair<DrawObjKind, KindSheetRun> sheets[] = {
        {kindText, RunTextSheet},
        {kindImage,
         [](CLayboardView* pView, SelectionSnapshot*) {
             return RunGeneralButtonSheet<CDrawImagePropSheet>(IDS_SHEET_IMAGE, pView);
         }},
        {kindShape,
         [](CLayboardView* pView, SelectionSnapshot*) {
             return RunGeneralButtonSheet<CDrawShapePropSheet>(IDS_SHEET_SHAPE, pView);
         }},
        {kindTableRange,
         [](CLayboardView* pView, SelectionSnapshot*) { return RunGeneralSheet(IDS_SHEET_RANGE, pView); }},
        {kindBarcode,
         [](CLayboardView* pView, SelectionSnapshot*) {
             return RunOwnSheet<CDrawBarcodePropSheet>(IDS_SHEET_BARCODE, &pView->m_selection);
         }},
        {kindTable, RunBookSheet},
        {kindBulkText,
         [](CLayboardView* pView, SelectionSnapshot*) { return RunGeneralSheet(IDS_SHEET_BULKTEXT, pView); }},
    };
    for (const auto& [kind, run] : sheets)
        DrawKindParts<KindSheetRun>::Register(kind, run);
}

// A colour command's colour to a receiver: the menu form with the command,
// the direct form with the colour chosen in the colour dialog.
template <class Receiver>
void HandColor(Receiver* pReceiver, UINT nId, COLORREF color)
{
    if (nId == ID_COLOR_OTHER)
        pReceiver->SetColor(color);
    else
        pReceiver->SetColorFromMenu(nId);
}

class CAttributeSheets : public CViewSheets {
public:
    void RunSelectionSheet(CLayboardView* pView, int nKind, BOOL bGeneral) override
    {
        CLayboardDoc* doc = pView->GetDocument();
        if (!doc || pView->m_selection.isEmpty())
            return;
        SelectionSnapshot* snapshot = doc->SnapshotSelection();
        // A selection of one kind opens its kind's sheet; a mixed one, and
        // the general command, the general sheet.
        const KindSheetRun run = bGeneral ? nullptr : DrawKindParts<KindSheetRun>::Find(nKind);
        const bool counted = run ? run(pView, snapshot) : RunGeneralSheet(IDS_SHEET_GENERAL, pView);
        if (counted) {
            doc->SetModifiedFlag(TRUE);
            pView->Invalidate(TRUE);
            doc->RecordAction(undoAttributes, reinterpret_cast<std::uintptr_t>(snapshot));
            auto* group = new CUndoGroup;
            group->append(doc);
            doc->AddUndoGroup(group);
        } else {
            delete snapshot;
        }
    }

    void OnFontFitted(CLayboardView* pView, CDrawObj* pObj, int nHeight) override
    {
        if (pView->m_pTextSheet && pView->m_pTextSheet->GetActiveIndex() == 0)
            pView->m_pTextSheet->GetTextPage()->SetFontSize(pObj, nHeight);
    }

    void OnColorCommand(CLayboardView* pView, UINT nId) override
    {
        COLORREF color = CColorMenu::GetColor(nId);
        if (nId == ID_COLOR_OTHER) {
            const QColor c = QColorDialog::getColor(QColor(), pView);
            if (!c.isValid())
                return;
            color = RGB(c.red(), c.green(), c.blue());
        }
        // The open table-object sheet, else the attribute defaults dialog
        // while it runs, else the open text sheet takes the colour.
        if (CDrawBookPropSheet* sheet = pView->m_pBookSheet) {
            HandColor(sheet, nId, color);
            return;
        }
        if (CLayboardApp* app = GetLayboardApp(); app && app->m_pAttrDefaultsDlg) {
            HandColor(app->m_pAttrDefaultsDlg, nId, color);
            return;
        }
        if (CDrawTextPropSheet* sheet = pView->m_pTextSheet) {
            HandColor(sheet, nId, color);
            return;
        }
        if (pView->m_selection.isEmpty())
            return;
        for (CDrawObj* obj : pView->m_selection) {
            obj->m_color = color;
            obj->Invalidate();
        }
        if (CLayboardDoc* doc = pView->GetDocument())
            doc->SetModifiedFlag(TRUE);
        // A text under in-place edit shows its new colour.
        pView->RefreshDirectEdit();
    }
};

// The dialogs the objects open for themselves.
class CSheetObjectServices : public CObjectServices {
public:
    BOOL RunBulkTextDialog(int* pRows, int* pCols) override
    {
        CBulkTextObjDlg dlg;
        dlg.m_nRows = *pRows;
        dlg.m_nCols = *pCols;
        dlg.m_pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (dlg.m_pFrame)
            if (auto* view = dynamic_cast<CLayboardView*>(dlg.m_pFrame->GetLayoutView()))
                dlg.m_pDoc = view->GetDocument();
        if (dlg.DoModal() != IDOK)
            return FALSE;
        *pRows = dlg.m_nRows;
        *pCols = dlg.m_nCols;
        return TRUE;
    }

    BOOL RunShapeSheet(CDrawObj* pShape) override { return RunOneObjectSheet<CDrawShapePropSheet>(IDS_SHEET_SHAPE, pShape); }

    // The picture dialog of an image object, starting in the application's
    // image-object folder with its filter.
    BOOL RunImageObjDialog(CImageObjDialogValues* v) override
    {
        CLayboardApp* app = GetLayboardApp();
        // The name box starts empty: a name there that is no file would be
        // what Open takes.
        CImageObjFileDialog dlg(TRUE, 0, QString(), QString(),
                                OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                QStringLiteral("全ての画像ﾌｧｲﾙ (*.bmp;*.jpg)|*.bmp;*.jpg|BMP Files (*.bmp)|*.bmp|JPEG "
                                               "Files (*.jpg)|*.jpg||"),
                                AfxGetMainWnd());
        dlg.setWindowTitle(QStringLiteral("画像"));
        if (app) {
            dlg.setDirectory(app->m_strImageObjOpenPath);
            dlg.SetFilterIndex(app->m_nImageObjOpenFilter);
        }
        dlg.m_pPreview->m_image.SetDib(v->hPreviewDib);
        dlg.m_nShape = v->nClipShape;
        dlg.m_nPoints = v->nStarPoints;
        dlg.m_bTrans = v->bTrans;
        dlg.m_bKeepAspect = v->bKeepAspect;
        dlg.m_crTrans = v->crTransparent;
        if (dlg.DoModal() != IDOK)
            return FALSE;
        v->nClipShape = dlg.m_nShape;
        v->nStarPoints = dlg.m_nPoints;
        v->bTrans = dlg.m_bTrans;
        v->bKeepAspect = dlg.m_bKeepAspect;
        v->crTransparent = dlg.m_crTrans;
        v->strPath = dlg.GetPathName();
        v->nFilterIndex = dlg.GetFilterIndex();
        return TRUE;
    }
    void SetImageObjOpenPath(const QString& strFolder, int nFilterIndex) override
    {
        if (CLayboardApp* app = GetLayboardApp()) {
            app->m_strImageObjOpenPath = strFolder;
            app->m_nImageObjOpenFilter = nFilterIndex;
        }
    }
    BOOL RunBarcodeSheet(CDrawObj* pObj) override
    {
        return RunOneObjectSheet<CDrawBarcodePropSheet>(IDS_SHEET_BARCODE, pObj);
    }
    // Without table data the new table object has nothing to show: refused.
    std::unique_ptr<CBookSheetRun> CreateBookSheet(CDrawObj* pObj) override;
};

// The sheet of a new table object, registered with the layout view while it
// runs so that the colour commands reach it.
class CBookSheetRunner : public CBookSheetRun {
public:
    explicit CBookSheetRunner(CDrawBook* pBook) : m_sheet(IDS_SHEET_TABLE), m_pBook(pBook)
    {
        m_list.append(pBook);
        m_sheet.SetObjectList(&m_list);
        auto* doc = dynamic_cast<CLayboardDoc*>(pBook->m_pDocument);
        m_pView = doc ? doc->m_pView : nullptr;
        m_sheet.m_pView = m_pView;
        m_sheet.LoadFromObject(pBook);
    }
    BOOL DoModal() override
    {
        if (m_pView)
            m_pView->m_pBookSheet = &m_sheet;
        const int result = m_sheet.RunChecked();
        if (m_pView)
            m_pView->m_pBookSheet = nullptr;
        return result == IDOK;
    }
    int GetShownColumnCount() const override { return int(m_sheet.m_columns.size()); }
    void SaveToObject() override { m_sheet.SaveToObject(m_pBook); }

private:
    CDrawBookPropSheet m_sheet;
    CDrawObjPtrList m_list;
    CDrawBook* m_pBook;
    CLayboardView* m_pView = nullptr;
};

class CSheetAppDialogs : public CAppDialogs {
public:
    void RunAttrDefaultsDialog(CLayboardApp* pApp) override
    {
        ::RunAttrDefaultsDialog(pApp, pApp->GetActiveDocument());
    }
};

}  // namespace

std::unique_ptr<CBookSheetRun> CSheetObjectServices::CreateBookSheet(CDrawObj* pObj)
{
    auto* book = dynamic_cast<CDrawBook*>(pObj);
    if (!book || !book->m_pDocument || !book->m_pDocument->GetObjectTable())
        return nullptr;
    return std::make_unique<CBookSheetRunner>(book);
}

void InstallAttributeSheets()
{
    static CAttributeSheets sheets;
    static CSheetObjectServices services;
    static CSheetAppDialogs appDialogs;
    registerKindSheets();
    SetViewSheets(&sheets);
    SetSheetServices(&services);
    SetAppDialogs(&appDialogs);
}
