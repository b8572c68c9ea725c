/*
 * Keeps a rectangle cut into rows and columns by movable lines, and shows it on the screen only.
 * The line places are offsets from the top or left edge of the normalized rectangle, one fewer
 * than the row or column count. The properties dialog sets the counts and spaces the lines evenly;
 * after that, dragging a line's handle changes its one offset. Drawing and hit testing pass over
 * an offset that is not strictly inside the rectangle, but it stays stored, so handle numbers, the
 * file layout and the undo blocks keep their sizes.
 */
#include "objects/drawtemptexts.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "resources/cursors.h"
#include "resources/resource.h"

ORV_IMPLEMENT_SERIAL(CDrawTempTexts, CDrawObj, 0)

CDrawTempTexts::CDrawTempTexts(const CRect& rect, CObjectDoc* pDoc) : CDrawObj(rect, pDoc)
{
    m_nKind = kindBulkText;
    m_bTrans = FALSE;
}

void CDrawTempTexts::Serialize(CArchive& ar)
{
    m_nKind = kindBulkText;
    CDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        // Must match the version test in the loading branch: for these documents nothing follows
        // the base data, and extra values would shift everything read after them.
        if (m_pDocument && m_pDocument->GetVersion() < 2.03)
            return;
        ar << m_nRows << m_nCols;
        // The counts go rows first, the offsets columns first. The number of offsets is not
        // written; loading derives it as count minus one, so 3 rows and 4 columns mean 3 column
        // offsets, then 2 row offsets.
        for (DWORD v : m_colLines)
            ar << v;
        for (DWORD v : m_rowLines)
            ar << v;
        return;
    }
    CObjectDoc* pDoc = GetArchiveDocument(ar);
    if (pDoc && pDoc->GetVersion() < 2.03) {
        m_nRows = m_nCols = 0;
        m_rowLines.clear();
        m_colLines.clear();
        return;
    }
    int rows, cols;
    ar >> rows >> cols;
    // The counts come from the file: within the dialog's range and within
    // the bytes that are left, before anything is allocated.
    if (rows < 0 || rows > kMaxCount || cols < 0 || cols > kMaxCount)
        throw CArchiveException(CArchiveException::badData);
    // A count of zero has no lines, just as a count of one, and must not give a size of -1.
    const int nCol = cols > 0 ? cols - 1 : 0, nRow = rows > 0 ? rows - 1 : 0;
    ar.Require(qint64(nCol + nRow) * 4);
    // Read into locals, so that an exception halfway leaves the counts and lines of the object
    // consistent with each other.
    std::vector<DWORD> colLines(static_cast<size_t>(nCol)), rowLines(static_cast<size_t>(nRow));
    for (DWORD& v : colLines)
        ar >> v;
    for (DWORD& v : rowLines)
        ar >> v;
    m_nRows = rows;
    m_nCols = cols;
    m_colLines = std::move(colLines);
    m_rowLines = std::move(rowLines);
}

// Both edges are excluded. A line dragged above the top also fails: 5 units above is stored as
// 4294967291, since the offset is unsigned, and that exceeds the height.
BOOL CDrawTempTexts::IsRowLineValid(int i) const
{
    if (i < 0 || size_t(i) >= m_rowLines.size())
        return FALSE;
    const DWORD off = m_rowLines[size_t(i)];
    return off > 0 && off < DWORD(GetNormalizedRect().Height());
}

BOOL CDrawTempTexts::IsColumnLineValid(int i) const
{
    if (i < 0 || size_t(i) >= m_colLines.size())
        return FALSE;
    const DWORD off = m_colLines[size_t(i)];
    return off > 0 && off < DWORD(GetNormalizedRect().Width());
}

// Handles up to 8 belong to the base class, then come the row lines, then the column lines. With 2
// row and 3 column lines, 9 and 10 are rows and 11 to 13 columns.
int CDrawTempTexts::GetHandleCount()
{
    return 8 + int(m_rowLines.size() + m_colLines.size());
}

CRect CDrawTempTexts::GetHandleRect(int nHandle, CObjectView* pView)
{
    if (nHandle <= 8)
        return CDrawObj::GetHandleRect(nHandle, pView);
    const CRect n = GetNormalizedRect();
    CRect r;
    if (IsRowHandle(nHandle)) {
        const int i = nHandle - 9;
        if (!IsRowLineValid(i))
            return CRect(0, 0, 0, 0);
        const int y = n.top + int(m_rowLines[size_t(i)]);
        r = CRect(n.left, y, n.right, y);
        // The conversion comes before the widening, so the zone for the mouse is one client pixel
        // to each side at every zoom.
        if (pView)
            pView->DocToClient(r);
        r.InflateRect(0, 1);
    } else if (IsColumnHandle(nHandle)) {
        const int i = nHandle - 9 - int(m_rowLines.size());
        if (!IsColumnLineValid(i))
            return CRect(0, 0, 0, 0);
        const int x = n.left + int(m_colLines[size_t(i)]);
        r = CRect(x, n.top, x, n.bottom);
        if (pView)
            pView->DocToClient(r);
        r.InflateRect(1, 0);
    }
    return r;
}

HCURSOR CDrawTempTexts::GetHandleCursor(int nHandle)
{
    if (nHandle <= 8)
        return CDrawObj::GetHandleCursor(nHandle);
    return LoadCursor(IsRowHandle(nHandle) ? IDC_SPLIT_ROW : IDC_SPLIT_COLUMN);
}

void CDrawTempTexts::DrawSelectionMarks(CDC* pDC, int nState)
{
    DrawSizingMarks(pDC, nState);
}

void CDrawTempTexts::MoveHandleTo(int nHandle, CPoint point, CObjectView* pView)
{
    if (nHandle <= 8) {
        CDrawObj::MoveHandleTo(nHandle, point, pView);
        return;
    }
    if (!IsRowHandle(nHandle) && !IsColumnHandle(nHandle))
        return;
    // The first move only sets the flag; later ones repaint before the change as well as after it,
    // and the earlier repaint must run while the offset and m_nDragPos still hold the former
    // place.
    if (!m_bRefreshOld)
        m_bRefreshOld = TRUE;
    else
        RepaintIn(pView);
    const CRect n = GetNormalizedRect();
    if (IsColumnHandle(nHandle)) {
        // The offset is not clamped to the rectangle; the validity checks sort out a line dropped
        // outside.
        m_colLines[size_t(nHandle - 9 - int(m_rowLines.size()))] = DWORD(point.x - n.left);
        m_nDragPos = point.x;
    } else {
        m_rowLines[size_t(nHandle - 9)] = DWORD(point.y - n.top);
        m_nDragPos = point.y;
    }
    RepaintIn(pView);
}

void CDrawTempTexts::DrawDragOutline(CDC* pDC)
{
    const int handle = GetObjectServices()->GetDragHandle();
    if (handle >= 0 && handle <= 8) {
        CDrawObj::DrawDragOutline(pDC);
        return;
    }
    const CRect n = GetNormalizedRect();
    if (IsRowHandle(handle)) {
        // The edges count here, unlike in IsRowLineValid: a line dragged exactly onto an edge
        // still shows its outline, though Draw leaves it out.
        if (m_nDragPos >= n.top && m_nDragPos <= n.bottom)
            DrawDragLine(pDC, n.left, m_nDragPos, n.right, m_nDragPos);
    } else if (IsColumnHandle(handle)) {
        if (m_nDragPos >= n.left && m_nDragPos <= n.right)
            DrawDragLine(pDC, m_nDragPos, n.top, m_nDragPos, n.bottom);
    }
}

void CDrawTempTexts::Draw(CDC* pDC, BOOL bOutput)
{
    if (bOutput)
        return;
    CBrush brush;
    CBrush* oldBrush = pDC->GetCurrentBrush();
    if (m_bTrans) {
        pDC->SelectStockObject(HOLLOW_BRUSH);
    } else {
        brush.CreateSolidBrush(RGB(50, 200, 200));
        pDC->SelectObject(&brush);
    }
    // Width 0 gives a line one pixel wide whatever the mapping.
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    pDC->Rectangle(&m_position);
    const CRect n = GetNormalizedRect();
    for (size_t i = 0; i < m_colLines.size(); ++i) {
        if (!IsColumnLineValid(int(i)))
            continue;
        const int x = n.left + int(m_colLines[i]);
        pDC->MoveTo(x, n.top);
        pDC->LineTo(x, n.bottom);
    }
    for (size_t i = 0; i < m_rowLines.size(); ++i) {
        if (!IsRowLineValid(int(i)))
            continue;
        const int y = n.top + int(m_rowLines[i]);
        pDC->MoveTo(n.left, y);
        pDC->LineTo(n.right, y);
    }
    // The pen and brush are locals, so the former ones must be back in the context before these
    // are destroyed.
    RestorePen(pDC, oldPen);
    RestoreBrush(pDC, oldBrush);
}

void CDrawTempTexts::OnEditProperties()
{
    int rows = m_nRows, cols = m_nCols;
    if (GetObjectServices()->RunBulkTextDialog(&rows, &cols) && rows > 0 && cols > 0 && rows <= kMaxCount &&
        cols <= kMaxCount) {
        // Recorded before the counts and lines change.
        if (m_pDocument)
            m_pDocument->RecordCreation(this);
        m_nRows = rows;
        m_nCols = cols;
        const CRect n = GetNormalizedRect();
        const double colStep = double(n.Width()) / cols, rowStep = double(n.Height()) / rows;
        m_colLines.clear();
        double sum = 0.0;
        for (int i = 1; i < cols; ++i) {
            // The sum keeps its fraction and only the stored value is cut, so errors do not add
            // up: 7 columns over a width of 100 give 14, 28, 42, 57, 71 and 85, where a step cut
            // to 14 would end at 84.
            sum += colStep;
            m_colLines.push_back(DWORD(int(sum)));
        }
        m_rowLines.clear();
        sum = 0.0;
        for (int i = 1; i < rows; ++i) {
            sum += rowStep;
            m_rowLines.push_back(DWORD(int(sum)));
        }
        GetObjectServices()->SetSelectTool();
        Invalidate();
        return;
    }
    // Reached on cancel and also when a count is outside 1 to kMaxCount; the grid is then
    // unchanged.
    RemoveCancelledCreation();
}

// --- undo ---

namespace {
// The rectangle and lines of a move or resize.
struct CTempTextsUndoData : CRectUndoData {
    CTempTextsUndoData(const CRect& r, std::vector<DWORD> rows, std::vector<DWORD> cols)
        : CRectUndoData(r), rowLines(std::move(rows)), colLines(std::move(cols))
    {
    }
    std::vector<DWORD> rowLines;
    std::vector<DWORD> colLines;
};
} // namespace

std::unique_ptr<CRectUndoData> CDrawTempTexts::MakeRectUndoData() const
{
    return std::make_unique<CTempTextsUndoData>(m_position, m_rowLines, m_colLines);
}

void CDrawTempTexts::SwapRectUndoData(CRectUndoData& data)
{
    // The numbers of lines change only through the dialog, which records a
    // step of its own; a block of other numbers is not ours to restore.
    auto* pData = dynamic_cast<CTempTextsUndoData*>(&data);
    // Swapping leaves the replaced lines in the block, so the same block can serve the opposite
    // step. When the numbers differ the lines stay, but the base part is still swapped.
    if (pData && pData->rowLines.size() == m_rowLines.size() && pData->colLines.size() == m_colLines.size()) {
        m_rowLines.swap(pData->rowLines);
        m_colLines.swap(pData->colLines);
    }
    CDrawObj::SwapRectUndoData(data);
}
