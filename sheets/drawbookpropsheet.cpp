/*
 * Holds a working copy of a table object's settings and column records while two pages edit it,
 * then writes it into that object and the other table objects of the sheet's list. LoadFromObject
 * fills the pages and m_columns, RunChecked shows the sheet until it is cancelled or its values
 * pass CheckShown, and SaveToObjects copies them back and has each object lay itself out again.
 * OnApplyNow checks and saves while the sheet stays open. The two functions at the top share a
 * width out among column records.
 */
#include "sheets/drawbookpropsheet.h"
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <numeric>
#include "app/layboarddoc.h"
#include "objects/numtext.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/table.h"

// With column 1 at 30 and column 4 at 20, adding column 3 leaves column 4 at 10 and puts column 3
// before it with the other 10. The caller must check for a number already present, since it would
// get a second record. The list owns the returned record, whose address stays the same when the
// vector grows.
BookColumn* InsertColumnRecord(BookColumnList& list, int nColumn, double dObjectWidth)
{
    auto record = std::make_unique<BookColumn>();
    record->nColumn = nColumn;
    BookColumn* added = record.get();
    auto higher = std::find_if(list.begin(), list.end(), [nColumn](const auto& c) { return c->nColumn > nColumn; });
    if (higher != list.end()) {
        const double half = (*higher)->dWidth / 2;
        (*higher)->dWidth = half;
        record->dWidth = half;
        list.insert(higher, std::move(record));
        return added;
    }
    if (list.empty()) {
        record->dWidth = dObjectWidth;
    } else {
        const double half = list.back()->dWidth / 2;
        list.back()->dWidth = half;
        record->dWidth = half;
    }
    list.push_back(std::move(record));
    return added;
}

void SetAllColumnRecords(BookColumnList& list, const std::vector<double>& gridWidths, double dObjectWidth)
{
    list.clear();
    const double total = std::accumulate(gridWidths.begin(), gridWidths.end(), 0.0);
    const size_t n = gridWidths.size();
    for (size_t i = 0; i < n; ++i) {
        auto record = std::make_unique<BookColumn>();
        // Records count columns from 1, the grid widths from 0. Widths of 1 and 3 in an object 200
        // wide give 50 and 150.
        record->nColumn = int(i) + 1;
        // Grid columns without any width share the object evenly.
        record->dWidth = total > 0 ? dObjectWidth * gridWidths[i] / total : dObjectWidth / double(n);
        list.push_back(std::move(record));
    }
}

CDrawBookPropSheet::CDrawBookPropSheet(UINT nCaptionId, QWidget* pParent, UINT nSelectPage)
    : CDrawPropSheet(nCaptionId, pParent, nSelectPage)
{
    // The Help button stays: it is the "全般" button here.
    m_psh.dwFlags |= PSH_HASHELP;
    // The order fixes the indexes that GetActiveIndex is compared with: 0 for m_page1, 1 for
    // m_page2.
    AddPage(&m_page1);
    AddPage(&m_page2);
}

CDrawBookPropSheet::~CDrawBookPropSheet() = default;

BOOL CDrawBookPropSheet::OnInitDialog()
{
    HelpButton()->setText(QStringLiteral("全般"));
    return TRUE;
}

void CDrawBookPropSheet::OnHelp()
{
    RunGeneralButton(m_pView, this);
}

int CDrawBookPropSheet::GetTableColumnCount() const
{
    CObjectTable* table = m_pBook && m_pBook->m_pDocument ? m_pBook->m_pDocument->GetObjectTable() : nullptr;
    return table ? std::min(table->GetColCount(), CDrawBook::kMaxColumns) : 0;
}

int CDrawBookPropSheet::GetTableRowCount() const
{
    CObjectTable* table = m_pBook && m_pBook->m_pDocument ? m_pBook->m_pDocument->GetObjectTable() : nullptr;
    // The row count is taken from a CTable; another kind of table counts as having no rows.
    auto* data = dynamic_cast<CTable*>(table);
    return data ? std::min(data->GetRowCount(), CDrawBook::kMaxRows) : 0;
}

std::vector<double> CDrawBookPropSheet::GetGridWidths() const
{
    std::vector<double> widths;
    CObjectTable* table = m_pBook && m_pBook->m_pDocument ? m_pBook->m_pDocument->GetObjectTable() : nullptr;
    for (int i = 0; table && i < GetTableColumnCount(); ++i) {
        const double w = table->GetColumnWidth(i);
        // An unusable width stays in the list as 0, so that later entries keep their column's
        // position.
        widths.push_back(std::isfinite(w) && w > 0 ? w : 0.0);
    }
    return widths;
}

void CDrawBookPropSheet::LoadFromObject(CDrawBook* pBook)
{
    // Set first, because GetTableRowCount below finds the table through it.
    m_pBook = pBook;
    if (!pBook)
        return;
    // An object with 12 rows over a table of 5 is shown with 5.
    m_page1.m_nRows = std::min(pBook->m_nRows, GetTableRowCount());
    m_page1.m_bReplace = pBook->m_bReplace ? 1 : 0;
    m_page1.m_bTrans = pBook->m_bTrans ? 1 : 0;
    m_page1.m_bRuledLines = pBook->m_bRuledLines ? 1 : 0;
    // Stored files may hold widths the page refuses (0 up to 1000); shown
    // within its range, so that the sheet can be confirmed at all.
    m_page1.m_nRuleWidth = std::clamp(pBook->m_nRuleWidth, 1, 100);
    m_page1.m_crRule = pBook->m_crRule;
    // SaveToObject turns these texts back into numbers, so the spacings pass through the sheet
    // with two decimals.
    m_page1.m_strColSpacing = QString::asprintf("%.2f", pBook->m_dColSpacing);
    m_page1.m_strRowSpacing = QString::asprintf("%.2f", pBook->m_dRowSpacing);
    m_page2.m_bAutoCellSize = pBook->m_bAutoCellSize ? 1 : 0;
    m_page2.m_strRowHeight = QString::asprintf("%.2f", pBook->m_dRowHeight);
    m_page2.m_bFit = pBook->m_bFitToCells ? 1 : 0;
    m_columns.clear();
    for (const BookColumn& c : pBook->m_columns)
        m_columns.push_back(std::make_unique<BookColumn>(c));
}

// Settings are written only from pages that were loaded. The same sheet is saved into several
// objects, so what an unloaded page would show must stay as each object has it.
void CDrawBookPropSheet::SaveToObject(CDrawBook* pBook)
{
    if (!pBook)
        return;
    if (m_page1.m_bLoaded) {
        pBook->m_nRows = m_page1.m_nRows;
        pBook->m_bReplace = m_page1.m_bReplace == 1;
        pBook->SetTransparent(m_page1.m_bTrans == 1);
        pBook->m_bRuledLines = m_page1.m_bRuledLines == 1;
        pBook->m_nRuleWidth = m_page1.m_nRuleWidth;
        pBook->m_crRule = m_page1.m_crRule;
        pBook->m_dColSpacing = CHundredthsField::Number(m_page1.m_strColSpacing);
        pBook->m_dRowSpacing = CHundredthsField::Number(m_page1.m_strRowSpacing);
        m_page1.SetModified(FALSE);
    }
    // The second page edits the records themselves.
    if (m_page1.m_bLoaded || m_page2.m_bLoaded) {
        pBook->m_columns.clear();
        for (const auto& c : m_columns)
            pBook->m_columns.push_back(*c);
    }
    if (m_page2.m_bLoaded) {
        pBook->m_bAutoCellSize = m_page2.m_bAutoCellSize == 1;
        pBook->m_dRowHeight = CHundredthsField::Number(m_page2.m_strRowHeight);
        pBook->m_bFitToCells = m_page2.m_bFit == 1;
        m_page2.SetModified(FALSE);
    }
    // A new table object is a plain box until its sheet was confirmed once.
    pBook->m_bPending = FALSE;
}

// Searches by column number, not by position. The record belongs to m_columns, and the pointer is
// dead once that list is cleared, as LoadFromObject does.
BookColumn* CDrawBookPropSheet::FindColumn(int nColumn) const
{
    for (const auto& c : m_columns)
        if (c->nColumn == nColumn)
            return c.get();
    return nullptr;
}

void CDrawBookPropSheet::SetColor(COLORREF color)
{
    if (GetActiveIndex() == 1)
        m_page2.SetColor(color);
}

void CDrawBookPropSheet::SetColorFromMenu(UINT nId)
{
    if (GetActiveIndex() == 1)
        m_page2.SetColorFromMenu(nId);
}

BOOL CDrawBookPropSheet::CheckShown()
{
    if (m_columns.empty()) {
        AfxMessageBox(IDS_BOOK_NO_COLUMN, MB_OK);
        return FALSE;
    }
    if (m_page1.m_nRows < 1) {
        AfxMessageBox(IDS_BOOK_NO_ROW, MB_OK);
        return FALSE;
    }
    return CheckFitLimits();
}

BOOL CDrawBookPropSheet::CheckFitLimits()
{
    // The object fitted to its cells takes the size they add up to: one that
    // its reader would refuse keeps the sheet, as the general page refuses
    // a size (the widths and heights are the boxes' own).
    const bool columns = m_page1.m_bLoaded || m_page2.m_bLoaded;
    for (CDrawBook* book : Targets()) {
        // Each setting comes from the sheet if its page was loaded and from the object otherwise,
        // the same choice SaveToObject makes, so the size tested is the one being saved.
        const bool autoSize = m_page2.m_bLoaded ? m_page2.m_bAutoCellSize == 1 : book->m_bAutoCellSize != FALSE;
        const bool fit = m_page2.m_bLoaded ? m_page2.m_bFit == 1 : book->m_bFitToCells != FALSE;
        if (autoSize || !fit || book->m_bFix)
            continue;
        double width = 0.0;
        if (columns)
            for (const auto& c : m_columns)
                width += c->dWidth;
        else
            width = book->GetTotalWidth();
        const int rows = m_page1.m_bLoaded ? m_page1.m_nRows : book->m_nRows;
        const double rowHeight =
            m_page2.m_bLoaded ? CHundredthsField::Number(m_page2.m_strRowHeight) : book->m_dRowHeight;
        const CRect n = book->GetNormalizedRect();
        // The position stays; column widths of 20.4 and 20.3 with 4 rows of 7.5 give a size of 41
        // by 30.
        const double target[4] = {double(n.left), double(n.top), std::round(width), std::round(rows * rowHeight)};
        if (book->CanTakeBounds(target[0], target[1], target[2], target[3]))
            continue;
        if (auto* doc = dynamic_cast<CLayboardDoc*>(book->m_pDocument))
            doc->ReportRefusedBounds(book, target);
        // The first refusal ends the check, so one object is reported at a time.
        return FALSE;
    }
    return TRUE;
}

int CDrawBookPropSheet::RunChecked()
{
    // The pages keep their fields between the runs and fill their new
    // controls from them, so nothing the user left is lost.
    for (;;) {
        const int result = DoModal();
        // Cancel returns without a check; a refused OK goes round to another DoModal.
        if (result != IDOK || CheckShown())
            return result;
    }
}

QList<CDrawBook*> CDrawBookPropSheet::Targets() const
{
    QList<CDrawBook*> targets;
    if (m_pBook)
        targets.append(m_pBook);
    // The list may contain m_pBook too, which is skipped so that it is not saved and laid out
    // twice.
    if (m_pObjects)
        for (CDrawObj* o : *m_pObjects)
            if (auto* book = dynamic_cast<CDrawBook*>(o); book && book != m_pBook)
                targets.append(book);
    return targets;
}

void CDrawBookPropSheet::SaveToObjects()
{
    for (CDrawBook* book : Targets()) {
        // Called before and after the change, since the saved settings may alter the area the
        // object covers. Saving comes before the layout, which has to work on the new records.
        book->Invalidate();
        SaveToObject(book);
        book->LayoutColumns(TRUE);
        book->CreateCells(FALSE);
        book->Invalidate();
    }
}

void CDrawBookPropSheet::OnApplyNow()
{
    if (!CheckShown())
        return;
    // With page 1 in front its controls are read first; a failed exchange ends Apply before an
    // object is touched.
    if (GetActiveIndex() == 0 && !m_page1.UpdateData(TRUE))
        return;
    // Page 2 takes part only once its controls exist.
    if (m_page2.IsCreated())
        m_page2.OnOK();
    SaveToObjects();
    m_bApplied = TRUE;
    if (m_pBook && m_pBook->m_pDocument)
        m_pBook->m_pDocument->SetModifiedFlag(TRUE);
    if (m_pView)
        m_pView->Invalidate(TRUE);
    ApplyButton()->setEnabled(false);
}
