/*
 * Shows a block of records from the document's table as a grid of text cells, with optional ruled
 * lines. The cells are CDrawRect objects held column by column: CreateCells builds and fills them,
 * FillFromTable refreshes those a table change touches, and Draw positions and paints them.
 * FitLayout keeps column widths, row height and rectangle in step, and runs after the edit sheet,
 * a drag or a restored rectangle. A new book is pending and drawn as an empty white box until the
 * sheet has been accepted with at least one column.
 */
#include "objects/drawbook.h"
#include "objects/drawlock.h"
#include <algorithm>
#include <cmath>
#include "objects/numtext.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "resources/cursors.h"
#include "resources/resource.h"

ORV_IMPLEMENT_SERIAL(CDrawBook, CDrawObj, 0)

namespace {
// Widths, heights and spacings a record may hold.
constexpr double kMaxExtent = 10000000.0;
// The bytes of one column record.
constexpr int kColumnRecordBytes = 4 + 8 + 5 * 4 + 60 + 9 * 4;

// NaN, infinities and negative values fail; 0 and the limit itself pass.
bool isExtent(double v)
{
    return std::isfinite(v) && v >= 0.0 && v <= kMaxExtent;
}

// The rectangle and column widths of a move or resize.
struct CBookUndoData : CRectUndoData {
    // The widths travel with the rectangle because fitting to a new rectangle rewrites them.
    CBookUndoData(const CRect& r, std::vector<double> w) : CRectUndoData(r), widths(std::move(w)) {}
    std::vector<double> widths;
};
} // namespace

BookColumn::BookColumn()
{
    logfont.lfHeight = 20;
    logfont.lfWeight = FW_NORMAL;
    logfont.lfCharSet = SHIFTJIS_CHARSET;
    logfont.lfPitchAndFamily = 50;
    SetFaceName(logfont, QStringLiteral("ＭＳ Ｐゴシック"));
}

// Leaves the book without columns and not pending; Serialize fills in the rest.
CDrawBook::CDrawBook()
{
    m_nKind = kindTable;
    m_bPending = FALSE;
}

// Starts with the table's columns in table order, up to kMaxColumns. The book stays pending until
// OnEditProperties completes.
CDrawBook::CDrawBook(const CRect& rect, CObjectDoc* pDoc) : CDrawObj(rect, pDoc)
{
    m_nKind = kindTable;
    m_bTrans = FALSE;
    m_bReplace = FALSE;
    m_bPending = TRUE;
    if (CObjectTable* pTable = Table()) {
        const int n = std::min(pTable->GetColCount(), kMaxColumns);
        for (int i = 0; i < n; ++i) {
            BookColumn c;
            // nColumn counts from 1 while the table's own calls count from 0, hence the
            // subtractions wherever a cell is fetched.
            c.nColumn = i + 1;
            c.dWidth = pTable->GetColumnWidth(i);
            m_columns.push_back(c);
        }
    }
}

CDrawBook::~CDrawBook()
{
    m_cells.clear();
    ClearAll();
}

// --- record ---

void CDrawBook::Serialize(CArchive& ar)
{
    CDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nRows << int(m_bRuledLines) << m_nRuleWidth << DWORD(m_crRule) << m_dColSpacing << m_dRowSpacing;
        ar << int(m_bAutoCellSize) << m_dRowHeight << int(m_bFitToCells) << int(m_columns.size());
        // The fields written per column must match the reading loop in order and
        // kColumnRecordBytes in size.
        for (const BookColumn& c : m_columns) {
            ar << c.nColumn << c.dWidth << c.nHor << c.nVer << c.nLine << c.nLineDis << c.nCharDis;
            WriteLogFontRecord(ar, c.logfont);
            ar << int(c.bAutoSize) << int(c.bHoriz) << int(c.bSame) << c.nDecimals << c.nRoundMode;
            ar << int(c.bThousands) << int(c.bCurrency) << c.nCurrency << DWORD(c.color);
        }
        return;
    }
    int rows, ruled, ruleWidth, autoSize, fit, count;
    DWORD ruleColor;
    double colSpacing, rowSpacing, rowHeight;
    ar >> rows >> ruled >> ruleWidth >> ruleColor >> colSpacing >> rowSpacing >> autoSize >> rowHeight >> fit >> count;
    // A table object has at least one row; its columns are table columns.
    CheckRecord(InRecordRange(rows, 1, kMaxRows) && InRecordRange(ruleWidth, 0, 1000));
    CheckRecord(isExtent(colSpacing) && isExtent(rowSpacing) && isExtent(rowHeight));
    CheckRecord(InRecordRange(count, 0, kMaxColumns));
    // Checked before the vector is allocated, so a large count in a short record does not reserve
    // memory for nothing. A column takes 128 bytes, so 10 columns need 1280 more; the 64-bit
    // product cannot overflow.
    ar.Require(qint64(count) * kColumnRecordBytes);
    std::vector<BookColumn> columns(static_cast<size_t>(count));
    for (BookColumn& c : columns) {
        int autoCell, horiz, same, thousands, currency;
        DWORD color;
        ar >> c.nColumn >> c.dWidth >> c.nHor >> c.nVer >> c.nLine >> c.nLineDis >> c.nCharDis;
        ReadLogFontRecord(ar, c.logfont);
        ar >> autoCell >> horiz >> same >> c.nDecimals >> c.nRoundMode >> thousands >> currency >> c.nCurrency >> color;
        CheckRecord(InRecordRange(c.nColumn, 1, kMaxColumns) && isExtent(c.dWidth));
        CheckRecord(InRecordRange(c.nHor, 0, 2) && InRecordRange(c.nVer, 0, 2));
        CheckRecord(InRecordRange(c.nLine, 0, kMaxLines) && InRecordRange(c.nLineDis, 0, kMaxLines) &&
                    InRecordRange(c.nCharDis, 0, kMaxLines));
        CheckRecord(InRecordRange(c.nDecimals, 0, 4) && InRecordRange(c.nRoundMode, 0, 2));
        CheckRecord(InRecordRange(c.nCurrency, ckNone, ckPound));
        c.bAutoSize = autoCell != 0;
        c.bHoriz = horiz != 0;
        c.bSame = same != 0;
        c.bThousands = thousands != 0;
        c.bCurrency = currency != 0;
        c.color = color;
    }
    // The book's own members are assigned only after each column has been read and checked.
    m_nRows = rows;
    m_bRuledLines = ruled != 0;
    m_nRuleWidth = ruleWidth;
    m_crRule = ruleColor;
    m_dColSpacing = colSpacing;
    m_dRowSpacing = rowSpacing;
    m_bAutoCellSize = autoSize != 0;
    m_dRowHeight = rowHeight;
    m_bFitToCells = fit != 0;
    m_columns = std::move(columns);
    // The old cells belong to the old columns. Draw finds the count wrong and builds them again.
    m_cells.clear();
    m_bPending = FALSE;
    m_nKind = kindTable;
}

// --- cells ---

int CDrawBook::GetFirstRecord(BOOL bPaged) const
{
    if (bPaged && m_pDocument && !m_pDocument->IsPrintTableAsShown())
        return (m_pDocument->GetCurRecord() - 1) * m_nRows + 1;
    CObjectTable* pTable = Table();
    if (!pTable)
        return 1;
    const int first = pTable->GetFirstCheckedFrom(pTable->GetCurrentRow());
    return first > 0 ? first : 1;
}

// GetCheckedRow(0) is used as the number of checked rows. A record outside 1 to that number, or a
// column the table no longer has, gives empty text, which leaves the rows after the last record
// blank.
WString CDrawBook::CellText(const BookColumn& col, int nRecord) const
{
    CObjectTable* pTable = Table();
    if (!pTable || nRecord < 1 || nRecord > pTable->GetCheckedRow(0) || col.nColumn > pTable->GetColCount())
        return WString();
    return pTable->GetCheckedRowCell(nRecord, col.nColumn - 1);
}

// Copies the column's format onto a cell. Transparency and m_bReplace come from the book and are
// the same for its cells.
void CDrawBook::ApplyColumn(CDrawRect* pCell, const BookColumn& col) const
{
    pCell->m_bNoDateView = TRUE;
    pCell->m_bAutoDateView = FALSE;
    pCell->m_bFix = FALSE;
    pCell->m_bTrans = m_bTrans;
    pCell->m_bReplace = m_bReplace;
    pCell->m_nHor = col.nHor;
    pCell->m_nVer = col.nVer;
    pCell->m_nLine = col.nLine;
    pCell->m_nLineDis = col.nLineDis;
    pCell->m_nCharDis = col.nCharDis;
    pCell->m_logfont = col.logfont;
    pCell->m_color = col.color;
    pCell->m_bAutoSize = col.bAutoSize;
    pCell->m_bHoriz = col.bHoriz;
    pCell->m_bSame = col.bSame;
    pCell->m_nDecimals = col.nDecimals;
    pCell->m_nRoundMode = col.nRoundMode;
    pCell->m_bThousands = col.bThousands;
    pCell->m_bCurrency = col.bCurrency;
    pCell->m_nCurrency = col.nCurrency;
}

// Cells lie column after column: with 10 rows, column 2, row 3 is index 23. The book owns the
// cell, so the pointer must not be kept across CreateCells or a load.
CDrawRect* CDrawBook::GetCell(int nCol, int nRow) const
{
    const size_t i = size_t(nCol) * size_t(std::max(m_nRows, 0)) + size_t(nRow);
    // The row needs its own check, since with 10 rows, row 10 of column 2 would land on the first
    // cell of column 3. A negative argument only wraps the unsigned index, and nothing is read
    // before this test.
    if (nCol < 0 || nRow < 0 || nRow >= m_nRows || i >= m_cells.size())
        return nullptr;
    return m_cells[i].get();
}

// Brings the cell count to columns times rows, then formats and fills each cell. Draw builds again
// only when the count is wrong, so cells filled here for a page stay as they are for the drawing
// that follows. Without a table the existing cells are left alone.
void CDrawBook::CreateCells(BOOL bPaged)
{
    if (!Table())
        return;
    const size_t need = m_columns.size() * size_t(std::max(m_nRows, 0));
    // It does not matter which cells go, because the loop below gives each remaining one a new
    // format and text.
    while (m_cells.size() > need)
        m_cells.pop_front();
    while (m_cells.size() < need)
        m_cells.push_back(std::make_unique<CDrawRect>(CRect(0, 0, 0, 0), m_pDocument));
    const int f = GetFirstRecord(bPaged);
    size_t i = 0;
    for (const BookColumn& col : m_columns)
        for (int j = 0; j < m_nRows; ++j) {
            CDrawRect* pCell = m_cells[i++].get();
            ApplyColumn(pCell, col);
            pCell->SetText(CellText(col, f + j), FALSE);
        }
}

// Refreshes the texts after a table change without touching cell formats. A cell count that does
// not match the layout leads to a full CreateCells instead.
void CDrawBook::FillFromTable(const CRecordCells& cells)
{
    CObjectTable* pTable = Table();
    if (!pTable)
        return;
    if (m_cells.size() != m_columns.size() * size_t(std::max(m_nRows, 0))) {
        CreateCells(FALSE);
        return;
    }
    const int f = GetFirstRecord(FALSE);
    const int n = pTable->GetCheckedRow(0);
    int nRow1 = cells.nRow1, nCol1 = cells.nCol1, nRow2 = cells.nRow2, nCol2 = cells.nCol2;
    if (cells.kind == CRecordCells::kFromRow) {
        if (nRow1 < pTable->GetCheckedRow(f) && f > 1 && nRow1 < pTable->GetCheckedRow(f - 1))
            return;
    } else if (cells.kind == CRecordCells::kBlock) {
        // A second corner of -1 stands for a single row or column. It must be replaced before the
        // swap: row 5 with -1 would otherwise become the range -1 to 5.
        if (nRow2 == -1)
            nRow2 = nRow1;
        if (nCol2 == -1)
            nCol2 = nCol1;
        if (nRow1 > nRow2)
            std::swap(nRow1, nRow2);
        if (nCol1 > nCol2)
            std::swap(nCol1, nCol2);
    }
    // This loop must walk columns and rows in the same order as CreateCells, as the index only
    // counts up.
    size_t i = 0;
    for (const BookColumn& col : m_columns)
        for (int j = 0; j < m_nRows; ++j) {
            CDrawRect* pCell = m_cells[i++].get();
            const int record = f + j;
            // A record past the last checked row gets row -1. The kFromRow case then blanks its
            // cell, so no text remains after rows have been removed.
            const int row = record >= 1 && record <= n ? pTable->GetCheckedRow(record) : -1;
            switch (cells.kind) {
            case CRecordCells::kAll:
                pCell->SetText(CellText(col, record), FALSE);
                break;
            case CRecordCells::kFromRow:
                if (row < 0)
                    pCell->SetText(WString(), FALSE);
                else if (row >= nRow1)
                    pCell->SetText(CellText(col, record), FALSE);
                break;
            case CRecordCells::kBlock:
                // The block's columns count from 0, the book's from 1.
                if (row >= nRow1 && row <= nRow2 && col.nColumn - 1 >= nCol1 && col.nColumn - 1 <= nCol2)
                    pCell->SetText(CellText(col, record), FALSE);
                break;
            }
        }
}

// Sets the member for cells made later through ApplyColumn, and the existing cells directly so
// that they need no rebuilding.
void CDrawBook::SetTransparent(BOOL b)
{
    m_bTrans = b;
    for (auto& pCell : m_cells)
        pCell->m_bTrans = b;
}

// --- layout ---

double CDrawBook::GetTotalWidth() const
{
    double total = 0.0;
    for (const BookColumn& c : m_columns)
        total += c.dWidth;
    return total;
}

// Holds the size to the range that Serialize accepts for widths and heights.
BOOL CDrawBook::CanTakeBounds(double x, double y, double cx, double cy)
{
    return CDrawObj::CanTakeBounds(x, y, cx, cy) && isExtent(cx) && isExtent(cy);
}

// Applies the reader's isExtent limit to the spacings, the row height and each column width.
bool CDrawBook::RecordFits() const
{
    if (!CDrawObj::RecordFits() || !isExtent(m_dColSpacing) || !isExtent(m_dRowSpacing) || !isExtent(m_dRowHeight))
        return false;
    return std::all_of(m_columns.begin(), m_columns.end(), [](const BookColumn& c) { return isExtent(c.dWidth); });
}

namespace {
// Holds what FitLayout can change. A further member changed there must be added here and in both
// methods below.
struct CKeptLayout : CUndoData {
    CRect rect;
    std::vector<double> widths;
    double rowHeight = 0, colSpacing = 0, rowSpacing = 0;
};
} // namespace

std::unique_ptr<CUndoData> CDrawBook::KeepGeometry() const
{
    auto kept = std::make_unique<CKeptLayout>();
    kept->rect = m_position;
    for (const BookColumn& c : m_columns)
        kept->widths.push_back(c.dWidth);
    kept->rowHeight = m_dRowHeight;
    kept->colSpacing = m_dColSpacing;
    kept->rowSpacing = m_dRowSpacing;
    return kept;
}

// The cast is unchecked, so kept must come from this class's KeepGeometry. Should the column
// counts differ, only the widths both sides have are restored.
void CDrawBook::RestoreGeometry(CUndoData& kept)
{
    const auto& k = static_cast<const CKeptLayout&>(kept);
    m_position = k.rect;
    for (size_t i = 0; i < m_columns.size() && i < k.widths.size(); ++i)
        m_columns[i].dWidth = k.widths[i];
    m_dRowHeight = k.rowHeight;
    m_dColSpacing = k.colSpacing;
    m_dRowSpacing = k.rowSpacing;
}

void CDrawBook::LayoutColumns(BOOL bClamp)
{
    // A fit that would leave the object its reader refuses is not made.
    ChangeWithinLimits([&] { FitLayout(bClamp); });
}

// With m_bAutoCellSize the rectangle rules and the cells are scaled to fill it; with m_bFitToCells
// alone the cells rule and the rectangle is resized around them. With neither, both keep their
// sizes. bClamp also lowers the spacings to what the smallest cell can hold.
void CDrawBook::FitLayout(BOOL bClamp)
{
    const CRect r = GetNormalizedRect();
    const int W = r.Width(), H = r.Height();
    if (m_bAutoCellSize) {
        if (!Table())
            return;
        if (m_nRows > 0)
            m_dRowHeight = double(H) / m_nRows;
        // Taken before the loop, which overwrites the widths that the shares are computed from.
        const double total = GetTotalWidth();
        const size_t k = m_columns.size();
        double sum = 0.0;
        for (size_t i = 0; i + 1 < k; ++i) {
            // Columns without any width share the rectangle evenly.
            const double share = total > 0 ? m_columns[i].dWidth / total : 1.0 / double(k);
            // Widths are kept to hundredths. A rectangle at the 10000000 limit gives 1000000000
            // here, which still fits an int.
            m_columns[i].dWidth = RoundToInt(W * 100.0 * share) / 100.0;
            sum += m_columns[i].dWidth;
        }
        // The last column takes the remainder, so the widths add up to the rectangle: three equal
        // columns in 100 become 33.33, 33.33 and 33.34.
        if (k > 0)
            m_columns[k - 1].dWidth = RoundToInt((W - sum) * 100.0) / 100.0;
    } else if (m_bFitToCells) {
        SetPosition(r.left, r.top, RoundToInt(r.left + GetTotalWidth()), RoundToInt(r.top + m_nRows * m_dRowHeight));
    }
    // Draw takes half the spacing off each side of a cell, so a spacing larger than the cell would
    // turn its edges around. A spacing of 30 with a row height of 20 becomes 20, which leaves a
    // cell of height 0. A column of width 0 brings the column spacing to 0 too.
    if (bClamp) {
        if (m_dRowSpacing > m_dRowHeight)
            m_dRowSpacing = m_dRowHeight;
        // The start value also caps the column spacing when there are no columns.
        double narrowest = 100000.0;
        for (const BookColumn& c : m_columns)
            narrowest = std::min(narrowest, c.dWidth);
        if (m_dColSpacing > narrowest)
            m_dColSpacing = narrowest;
    }
}

void CDrawBook::OnRectRestored()
{
    LayoutColumns(m_bAutoCellSize);
}

// --- drawing ---

void CDrawBook::Draw(CDC* pDC, BOOL bOutput)
{
    CDrawLock lock(this);
    const CRect rc = GetNormalizedRect();
    if (!Table() || !pDC->RectVisible(&rc))
        return;
    CPen black(PS_SOLID, 0, RGB(0, 0, 0));
    if (m_bPending) {
        CPen* oldPen = pDC->SelectObject(&black);
        CBrush* oldBrush = pDC->GetCurrentBrush();
        pDC->SelectStockObject(WHITE_BRUSH);
        pDC->Rectangle(&rc);
        RestorePen(pDC, oldPen);
        RestoreBrush(pDC, oldBrush);
        return;
    }
    // The outline one unit outside the rectangle is for the screen only and is left out on output.
    if (!bOutput) {
        CPen* oldPen = pDC->SelectObject(&black);
        CBrush* oldBrush = pDC->GetCurrentBrush();
        pDC->SelectStockObject(HOLLOW_BRUSH);
        CRect outer = rc;
        outer.InflateRect(1, 1);
        pDC->Rectangle(&outer);
        RestorePen(pDC, oldPen);
        RestoreBrush(pDC, oldBrush);
    }
    // Catches cells not built yet, as after loading, and a changed number of rows or columns.
    if (m_cells.size() != m_columns.size() * size_t(std::max(m_nRows, 0)))
        CreateCells(FALSE);
    if (m_nRows >= 1 && !m_columns.empty()) {
        const int saved = pDC->SaveDC();
        // Cells may reach past the rectangle when neither fitting mode is on, so they are cut at
        // its edge. RGN_AND keeps the clipping already in force.
        pDC->BeginPath();
        const POINT corners[4] = {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
        pDC->Polygon(corners, 4);
        pDC->EndPath();
        pDC->SelectClipPath(RGN_AND);
        const double hs = m_dColSpacing / 2, vs = m_dRowSpacing / 2;
        // The position is summed as a double and rounded only per cell, so rounding errors do not
        // build up across columns.
        double x = rc.left;
        size_t i = 0;
        for (const BookColumn& col : m_columns) {
            for (int row = 0; row < m_nRows && i < m_cells.size(); ++row) {
                CDrawRect* pCell = m_cells[i++].get();
                const CRect before = pCell->GetNormalizedRect();
                // Half the spacing comes off each side: a column at 100, 50 wide with spacing 4,
                // gives a cell from 102 to 148.
                pCell->SetPosition(RoundToInt(x + hs), RoundToInt(rc.top + row * m_dRowHeight + vs),
                                   RoundToInt(x + col.dWidth - hs), RoundToInt(rc.top + (row + 1) * m_dRowHeight - vs));
                const CRect after = pCell->GetNormalizedRect();
                // The text layout is redone only when the size changed; a cell that merely moved
                // keeps it.
                if (after.Width() != before.Width() || after.Height() != before.Height())
                    pCell->RecalcLayout();
                pCell->Draw(pDC, bOutput);
            }
            x += col.dWidth;
        }
        // Removes the clip path, so the ruled lines drawn next are not cut by it.
        pDC->RestoreDC(saved);
    }
    if (m_bRuledLines)
        DrawRuledLines(pDC, bOutput);
}

// Draws a frame around the cells and a line at each inner boundary. On screen the whole rectangle
// is outlined as well.
void CDrawBook::DrawRuledLines(CDC* pDC, BOOL bOutput)
{
    if (!m_bRuledLines)
        return;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CBrush* oldBrush = pDC->GetCurrentBrush();
    pDC->SelectStockObject(HOLLOW_BRUSH);
    CPen pen(PS_SOLID, m_nRuleWidth, m_crRule);
    CPen* oldPen = pDC->SelectObject(&pen);
    const CRect rc = GetNormalizedRect();
    if (!bOutput)
        pDC->Rectangle(&rc);
    const double tw = GetTotalWidth(), th = m_nRows * m_dRowHeight;
    // The frame shrinks to the cells where they fill less than the rectangle but never grows past
    // it: cells 80 wide in a rectangle of 100 are framed at 80, cells 120 wide at 100.
    CRect g = rc;
    if (RoundToInt(tw) < rc.Width())
        g.right = RoundToInt(rc.left + tw);
    if (RoundToInt(th) < rc.Height())
        g.bottom = RoundToInt(rc.top + th);
    pDC->Rectangle(&g);
    for (int i = 1; i < m_nRows; ++i) {
        const int y = RoundToInt(g.top + i * m_dRowHeight);
        // Rows from here on lie at or below the frame's lower edge.
        if (y >= g.bottom)
            break;
        pDC->MoveTo(g.left, y);
        pDC->LineTo(g.right - 1, y);
    }
    double x = g.left;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        x += m_columns[i].dWidth;
        if (RoundToInt(x) >= g.right)
            break;
        // The right edge of the last column belongs to the frame.
        if (i + 1 < m_columns.size()) {
            pDC->MoveTo(RoundToInt(x), g.top);
            pDC->LineTo(RoundToInt(x), g.bottom - 1);
        }
    }
    // The local pen must leave the DC before it is destroyed at the end of the method.
    RestorePen(pDC, oldPen);
    RestoreBrush(pDC, oldBrush);
    pDC->SetBkMode(oldMode);
}

// --- creation ---

void CDrawBook::OnEditProperties()
{
    LayoutColumns(TRUE);
    for (;;) {
        std::unique_ptr<CBookSheetRun> sheet = GetObjectServices()->CreateBookSheet(this);
        if (!sheet || !sheet->DoModal()) {
            // The sheet was made for this object, so it is destroyed before the cancelled creation
            // is removed.
            sheet.reset();
            RemoveCancelledCreation();
            return;
        }
        if (sheet->GetShownColumnCount() < 1) {
            GetObjectServices()->ShowMessage(IDS_BOOK_NO_COLUMN, MB_OK);
            continue;
        }
        if (m_pDocument)
            m_pDocument->RecordCreation(this);
        // The order matters: the sheet sets the columns, the layout fits them, and the cells are
        // built from the result. Only then is the pending state cleared and a repaint requested.
        sheet->SaveToObject();
        LayoutColumns(TRUE);
        CreateCells(FALSE);
        m_bPending = FALSE;
        Invalidate();
        if (m_pDocument)
            m_pDocument->SetModifiedFlag(TRUE);
        sheet.reset();
        GetObjectServices()->SetSelectTool();
        return;
    }
}

// --- column handles ---

int CDrawBook::GetHandleCount()
{
    return 8 + int(m_columns.size());
}

// Column handles are numbered from the right: with 3 columns the count is 11, so handle 9 is the
// right edge of the last column and handle 11 that of the first. A boundary beyond the rectangle
// gets an empty handle. MoveHandleTo uses the same numbering.
CRect CDrawBook::GetHandleRect(int nHandle, CObjectView* pView)
{
    if (nHandle <= 8)
        return CDrawObj::GetHandleRect(nHandle, pView);
    if (!IsColumnHandle(nHandle))
        return CRect(0, 0, 0, 0);
    const CRect rc = GetNormalizedRect();
    const int c = GetHandleCount() - nHandle + 1;
    double s = 0.0;
    for (int i = 0; i < c; ++i)
        s += m_columns[size_t(i)].dWidth;
    // The widths carry hundredths; their sum may come out a hair over the
    // width that they were fitted to, and that boundary is still drawn.
    if (RoundToInt(s * 100.0) > rc.Width() * 100)
        return CRect(0, 0, 0, 0);
    const int x = RoundToInt(rc.left + s);
    CRect r(x, rc.top, x, rc.bottom);
    if (pView)
        pView->DocToClient(r);
    // Widened after the conversion to client coordinates, so with a view the grip does not depend
    // on the zoom.
    r.left -= 1;
    r.right += 1;
    return r;
}

HCURSOR CDrawBook::GetHandleCursor(int nHandle)
{
    if (nHandle <= 8)
        return CDrawObj::GetHandleCursor(nHandle);
    return LoadCursor(IDC_SPLIT_COLUMN);
}

void CDrawBook::DrawSelectionMarks(CDC* pDC, int nState)
{
    DrawSizingMarks(pDC, nState);
}

// Moves a rectangle handle through the base class and then fits the cells, or moves one column
// boundary. With m_bAutoCellSize the dragged column and its right neighbour share a fixed width;
// otherwise only the dragged column changes and those after it shift.
void CDrawBook::MoveHandleTo(int nHandle, CPoint point, CObjectView* pView)
{
    // The fit is part of the step: the whole step is judged by its caller.
    if (nHandle <= 8) {
        // With m_bFitToCells the rectangle follows from the cells, so dragging its edge has no
        // effect.
        if (m_bFix || m_bFitToCells)
            return;
        CDrawObj::MoveHandleTo(nHandle, point, pView);
        if (!m_bPending)
            FitLayout(m_bAutoCellSize);
        return;
    }
    if (!IsColumnHandle(nHandle))
        return;
    // Repaints the old state before the change; the call at the end repaints the new one. The
    // first step only sets the flag.
    if (!m_bRefreshOld)
        m_bRefreshOld = TRUE;
    else
        RepaintIn(pView);
    const CRect rc = GetNormalizedRect();
    const size_t r = size_t(GetHandleCount() - nHandle);
    const bool last = r + 1 == m_columns.size();
    if (m_bAutoCellSize && last) {
        // The last boundary stays at the object's right edge: the column
        // takes the width up to the pointer and all are fitted to the
        // object again, from the widths the drag started with.
        if (!IsDragging() || !m_bDragStarted || m_dragStartWidths.size() != m_columns.size()) {
            m_dragStartWidths.clear();
            for (const BookColumn& c : m_columns)
                m_dragStartWidths.push_back(c.dWidth);
            m_bDragStarted = TRUE;
        }
        // Each step starts again from the widths at the start of the drag; otherwise every fit
        // would scale the result of the one before.
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_columns[i].dWidth = m_dragStartWidths[i];
    }
    double q = rc.left;
    for (size_t i = 0; i < r; ++i)
        q += m_columns[i].dWidth;
    const int x = point.x;
    BookColumn& col = m_columns[r];
    if (m_bAutoCellSize) {
        BookColumn* pNext = last ? nullptr : &m_columns[r + 1];
        // q is the left edge of the dragged column and e the right edge of the pair, or of the
        // column alone when it is the last. With q 100 and widths 40 and 60, e is 200 and a
        // pointer at 130 gives 30 and 70. Outside that range one side becomes 0.
        const double e = q + col.dWidth + (pNext ? pNext->dWidth : 0.0);
        double wr, ws;
        if (x <= RoundToInt(q)) {
            wr = 0.0;
            ws = e - q;
            m_nDragX = int(q);
        } else if (x < RoundToInt(e)) {
            wr = x - q;
            ws = e - x;
            m_nDragX = x;
        } else {
            wr = e - q;
            ws = 0.0;
            m_nDragX = int(e);
        }
        col.dWidth = wr;
        if (pNext)
            pNext->dWidth = ws;
        // For the last column this scales all columns back to the full width: two columns of 100
        // with the pointer at 150 first become 100 and 50, then 133.33 and 66.67.
        FitLayout(TRUE);
    } else {
        if (x <= RoundToInt(q)) {
            col.dWidth = 0.0;
            m_nDragX = int(q);
        } else {
            col.dWidth = x - q;
            m_nDragX = x;
        }
        // The rectangle's right edge follows the new total width; the spacings are left as they
        // are.
        if (m_bFitToCells)
            FitLayout(FALSE);
    }
    RepaintIn(pView);
}

// A column drag shows a vertical line at m_nDragX, which MoveHandleTo has already limited to where
// the boundary can go.
void CDrawBook::DrawDragOutline(CDC* pDC)
{
    const int handle = GetObjectServices()->GetDragHandle();
    if (handle >= 0 && handle <= 8) {
        CDrawObj::DrawDragOutline(pDC);
        return;
    }
    const CRect rc = GetNormalizedRect();
    DrawDragLine(pDC, m_nDragX, rc.top, m_nDragX, rc.bottom);
}

// --- undo ---

std::unique_ptr<CRectUndoData> CDrawBook::MakeRectUndoData() const
{
    std::vector<double> widths;
    for (const BookColumn& c : m_columns)
        widths.push_back(c.dWidth);
    return std::make_unique<CBookUndoData>(m_position, std::move(widths));
}

// Swaps instead of copying, so the same record then holds the state just left and can serve the
// opposite step. A record without matching widths still has its rectangle swapped by the base
// class.
void CDrawBook::SwapRectUndoData(CRectUndoData& data)
{
    auto* pData = dynamic_cast<CBookUndoData*>(&data);
    // The columns may have been replaced by the sheet since.
    if (pData && pData->widths.size() == m_columns.size()) {
        for (size_t i = 0; i < m_columns.size(); ++i)
            std::swap(m_columns[i].dWidth, pData->widths[i]);
    }
    CDrawObj::SwapRectUndoData(data);
}
