/*
 * Encodes an object's data as a one-dimensional barcode and paints it with its texts and frame.
 * GetData picks the text from the bound table column or the object itself, MakeCommandString turns
 * it into the barcode library's command, and RenderBitmap has the library draw that into a bitmap.
 * Draw keeps this bitmap together with the command, line width and side margin it came from,
 * renders again when one of them differs, and stretches it into the bar band on each paint.
 * Comments, readable text and frame are drawn fresh each time, so changing them needs no new
 * rendering.
 */
#include "objects/drawbarcode.h"
#include "objects/drawlock.h"
#include <cstring>
#include "objects/numtext.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/dc.h"

ORV_IMPLEMENT_SERIAL(CDrawBarcode, CDrawObj, 0)

namespace {
// What a record may hold: the attribute page's ranges, widened, but never so
// much that the rendered bitmap or the bands overflow.
constexpr int kMaxLineWidth = 100;
// Counted twice by RenderBitmap, so a loaded margin adds at most 2000 pixels to the bitmap's
// width.
constexpr int kMaxSideMargin = 1000;
// Three shares at this limit add up to 300000, so their sum in Draw stays well inside an int.
constexpr int kMaxShare = 100000;
constexpr int kMaxFrame = 10000;

// Asked for at each use and not kept, so a missing entry shows up as a null pointer that the
// callers test.
BarcodeEntries entries()
{
    return GetObjectServices()->GetBarcodeEntries();
}

// The barcode library's width of a command string, 0 when the library or the
// entry is missing.
int barcodeWidth(const QString& cmd, int nLineWidth, CDC* pDC)
{
    const PFN_GetBarcodeWidth pfn = entries().pfnGetBarcodeWidth;
    if (!pfn || cmd.isEmpty())
        return 0;
    // The converted bytes must stay in a named variable, because the library gets a bare pointer
    // into them.
    const QByteArray ansi = toAnsi(cmd);
    return pfn(ansi.constData(), short(nLineWidth), pDC);
}
} // namespace

CDrawBarcode::CDrawBarcode()
{
    m_nKind = kindBarcode;
}

// The font height set here also serves Draw as the height of the band for the readable text.
CDrawBarcode::CDrawBarcode(const CRect& rect, CObjectDoc* pDoc) : CDrawObj(rect, pDoc)
{
    m_nKind = kindBarcode;
    m_logfont.lfHeight = 17;
}

CDrawBarcode::~CDrawBarcode()
{
    DropBitmap();
    ClearAll();
}

// Frees the rendering this object owns. Clearing the pointer makes the next Draw render again, and
// makes a second call harmless because deleting null does nothing.
void CDrawBarcode::DropBitmap()
{
    delete m_pBitmap;
    m_pBitmap = nullptr;
}

// Writes and reads the fields in one fixed order, which is not the order of the class's members.
// Both halves must change together.
void CDrawBarcode::Serialize(CArchive& ar)
{
    CDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(m_bBottomComment) << int(m_bTopComment) << int(m_bShowText);
        ar << m_nType << m_nBottomMargin << m_nFrame << m_nBarHeight << m_nSideMargin << m_nLineWidth;
        ar << m_nStartChar << m_nStopChar << m_nTopMargin;
        ar << m_strData << m_strBottomComment << m_strTopComment;
        return;
    }
    // The values are read into locals and checked before this class's own members are assigned.
    int bottomShown, topShown, textShown, type, bottomMargin, frame, barHeight, sideMargin, lineWidth, start, stop,
        topMargin;
    QString data, bottom, top;
    ar >> bottomShown >> topShown >> textShown >> type >> bottomMargin >> frame >> barHeight >> sideMargin >>
        lineWidth >> start >> stop >> topMargin;
    ar >> data >> bottom >> top;
    CheckRecord(InRecordRange(type, barcodeCode39, barcodeItf));
    // The two values pick the letters A to D in MakeCommandString: 0 is A and 3 is D.
    CheckRecord(InRecordRange(start, 0, 3) && InRecordRange(stop, 0, 3));
    CheckRecord(InRecordRange(lineWidth, 0, kMaxLineWidth) && InRecordRange(sideMargin, 0, kMaxSideMargin));
    CheckRecord(InRecordRange(topMargin, 0, kMaxShare) && InRecordRange(bottomMargin, 0, kMaxShare) &&
              InRecordRange(barHeight, 0, kMaxShare));
    CheckRecord(InRecordRange(frame, 0, kMaxFrame));
    m_bBottomComment = bottomShown != 0;
    m_bTopComment = topShown != 0;
    m_bShowText = textShown != 0;
    m_nType = type;
    m_nBottomMargin = bottomMargin;
    m_nFrame = frame;
    m_nBarHeight = barHeight;
    m_nSideMargin = sideMargin;
    m_nLineWidth = lineWidth;
    m_nStartChar = start;
    m_nStopChar = stop;
    m_nTopMargin = topMargin;
    m_strData = data;
    m_strBottomComment = bottom;
    m_strTopComment = top;
    // The cached bars belong to the data held before loading.
    DropBitmap();
    m_nKind = kindBarcode;
}

// Prefixes the data with the symbology's code and adds the start and stop characters where the
// symbology has them. For barcodeNw7, "123" with start 0 and stop 1 gives "NW7-A123B"; for
// barcodeCode39, "AB" gives "C39-*AB*". An unknown type gives an empty string, which barcodeWidth
// answers with 0, so nothing is rendered.
QString CDrawBarcode::MakeCommandString(const QString& s, int nType, int nStartChar, int nStopChar)
{
    switch (nType) {
    case barcodeCode39: return QStringLiteral("C39-*") + s + u'*';
    case barcodeJan13: return QStringLiteral("JAN-") + s;
    case barcodeJan8: return QStringLiteral("JAS-") + s;
    case barcodeNw7:
        return QStringLiteral("NW7-") + QChar(u'A' + nStartChar) + s + QChar(u'A' + nStopChar);
    case barcodeItf: return QStringLiteral("ITF-") + s;
    default: return QString();
    }
}

// Follows MakeCommandString without the prefix, so the text under the bars shows the same start
// and stop characters that are encoded.
QString CDrawBarcode::MakeDisplayText(const QString& s, int nType, int nStartChar, int nStopChar)
{
    switch (nType) {
    case barcodeCode39: return u'*' + s + u'*';
    case barcodeJan13:
    case barcodeJan8:
    case barcodeItf: return s;
    case barcodeNw7: return QChar(u'A' + nStartChar) + s + QChar(u'A' + nStopChar);
    default: return QString();
    }
}

// Column numbers count from 1 and 0 means unbound. When the document, the table or the column is
// missing, the object's own text is used instead.
QString CDrawBarcode::GetData() const
{
    if (m_nColumn > 0 && m_pDocument)
        if (CObjectTable* pTable = m_pDocument->GetObjectTable())
            if (m_nColumn <= pTable->GetColCount())
                return QString::fromStdU16String(pTable->GetCurrentRowCell(m_nColumn - 1));
    return m_strData;
}

// Empty data is refused up front, because barcodeCode39 would still make the non-empty command
// "C39-**" from it.
BOOL CDrawBarcode::IsValidData(int nType, const QString& strData)
{
    if (strData.isEmpty())
        return FALSE;
    CDC mem;
    if (!mem.CreateCompatibleDC(nullptr))
        return FALSE;
    return barcodeWidth(MakeCommandString(strData, nType), m_nLineWidth, &mem) > 0;
}

// Measures first, then creates the bitmap to that size and lets the library draw into it. It fails
// when the width comes out as 0, when a GDI object cannot be created, or when the library's
// drawing call returns anything but 0. After a failure pBitmap may be empty or hold only a white
// background, so the caller should not keep it.
BOOL CDrawBarcode::RenderBitmap(CDC* pDC, CBitmap* pBitmap)
{
    const QString cmd = MakeCommandString(GetData(), m_nType);
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return FALSE;
    const int bars = barcodeWidth(cmd, m_nLineWidth, &mem);
    const int w = bars + 2 * m_nSideMargin;
    if (bars < 1 || w < 1)
        return FALSE;
    pBitmap->DeleteObject();
    // Made compatible with pDC and not with mem, since a new memory DC holds a monochrome bitmap
    // and would give a monochrome result.
    if (!pBitmap->CreateCompatibleBitmap(pDC, w, kBitmapHeight))
        return FALSE;
    CBitmap* pOld = mem.SelectObject(pBitmap);
    mem.FillSolidRect(CRect(0, 0, w, kBitmapHeight), RGB(255, 255, 255));
    const PFN_BarcodeDisplay2 pfn = entries().pfnBarcodeDisplay2;
    const QByteArray ansi = toAnsi(cmd);
    const BOOL ok = pfn && pfn(ansi.constData(), 0, 0, short(m_nSideMargin), short(kBitmapHeight),
                                short(m_nLineWidth), &mem) == 0;
    // A bitmap can be selected into only one DC at a time, and Draw selects this one into a memory
    // DC of its own.
    if (pOld)
        mem.SelectObject(pOld);
    mem.DeleteDC();
    return ok;
}

void CDrawBarcode::Draw(CDC* pDC, BOOL bOutput)
{
    CDrawLock lock(this);
    // Printing renders for the output device; that rendering stays the cache.
    if (bOutput)
        DropBitmap();
    const QString data = GetData();
    const QString cmd = MakeCommandString(data, m_nType);
    // The command covers data, type and start and stop characters, so comparing it with the line
    // width and margin catches each input of RenderBitmap.
    if (m_pBitmap && (cmd != m_strRendered || m_nLineWidth != m_nRenderedWidth || m_nSideMargin != m_nRenderedMargin))
        DropBitmap();
    if (!m_pBitmap && !data.isEmpty()) {
        auto* pBitmap = new CBitmap;
        // A failed rendering is not remembered, so each later Draw tries again and shows a plain
        // white rectangle meanwhile.
        if (RenderBitmap(pDC, pBitmap)) {
            m_pBitmap = pBitmap;
            m_strRendered = cmd;
            m_nRenderedWidth = m_nLineWidth;
            m_nRenderedMargin = m_nSideMargin;
        } else {
            delete pBitmap;
        }
    }
    const CRect full = GetNormalizedRect();
    if (!m_pBitmap) {
        pDC->FillSolidRect(full, RGB(255, 255, 255));
        return;
    }

    const int oldMode = pDC->SetBkMode(OPAQUE);
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
    // Read before FillSolidRect, which changes the background colour of the DC.
    const COLORREF oldBk = pDC->GetBkColor();
    const int f = m_nFrame;
    CRect rc = full;
    if (f > 0) {
        rc.left = full.left + f;
        rc.right = full.right - f;
    }
    pDC->FillSolidRect(full, RGB(255, 255, 255));
    CFont font;
    font.CreateFontIndirect(&m_logfont);
    CFont* pOldFont = pDC->SelectObject(&font);
    CDC mem;
    CBitmap* pOldBitmap = nullptr;
    if (mem.CreateCompatibleDC(pDC))
        pOldBitmap = mem.SelectObject(m_pBitmap);

    // Splits the height in proportion to the three shares. With shares 20, 50 and 20 and a height
    // of 180, T is 90, A and B are 40 and C is 100.
    const int T = m_nTopMargin + m_nBarHeight + m_nBottomMargin;
    const int h = rc.Height();
    const int lf = m_logfont.lfHeight;
    // Shares that add up to nothing give no bands at all.
    const int A = T > 0 ? RoundToInt(double(h) * m_nTopMargin / T) : 0;
    const int B = T > 0 ? RoundToInt(double(h) * m_nBottomMargin / T) : 0;
    const int C = T > 0 ? RoundToInt(double(h) * m_nBarHeight / T) : 0;
    // The bars get what the text line and the frame above and below leave of C: with C 100, font
    // height 17 and frame 2, D is 79. The text line is reserved even when the text is not shown,
    // and when D is not positive nothing but the white background is painted.
    const int D = C - lf - 2 * f;
    if (T > 0 && D > 0) {
        const UINT flags = DT_CENTER | DT_NOPREFIX;
        if (m_bTopComment && !m_strTopComment.isEmpty()) {
            CRect r(rc.left, rc.top, rc.right, rc.top + A);
            pDC->DrawText(m_strTopComment, &r, flags);
        }
        const CSize bm = m_pBitmap->GetBitmapDimension();
        pDC->StretchBlt(rc.left, rc.top + A + f, rc.Width(), D, &mem, 0, 0, bm.cx, bm.cy, SRCCOPY);
        if (m_bShowText) {
            const int y = rc.top + A + D + 2 * f;
            CRect r(rc.left, y, rc.right, y + lf);
            pDC->DrawText(MakeDisplayText(data, m_nType), &r, flags);
        }
        if (m_bBottomComment && !m_strBottomComment.isEmpty()) {
            const int y = rc.top + A + C;
            CRect r(rc.left, y, rc.right, y + B);
            pDC->DrawText(m_strBottomComment, &r, flags);
        }
        // Draws the frame as f nested one-line outlines. With A 40, D 79 and f 2 they run from 40
        // to 122 and from 41 to 121, enclosing the bars that start at 42.
        for (int i = 0; i < f; ++i) {
            const int y1 = full.top + A + i, y2 = full.top + A + D + 2 * f - i - 1;
            const POINT pts[5] = {{full.left + i, y1}, {full.left + i, y2}, {full.right - i, y2},
                                  {full.right - i, y1}, {full.left + i, y1}};
            pDC->Polyline(pts, 5);
        }
    }

    // The cached bitmap and the local font must leave their DCs before they are deleted, here or
    // by a later DropBitmap.
    if (pOldBitmap)
        mem.SelectObject(pOldBitmap);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    else
        pDC->SelectStockObject(SYSTEM_FONT);
    pDC->SetBkColor(oldBk);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldText);
}

// A confirmed sheet records the creation and marks the document changed; otherwise the object goes
// through the cancelled-creation path.
void CDrawBarcode::OnEditProperties()
{
    if (GetObjectServices()->RunBarcodeSheet(this)) {
        if (m_pDocument) {
            m_pDocument->RecordCreation(this);
            m_pDocument->SetModifiedFlag(TRUE);
        }
        return;
    }
    RemoveCancelledCreation();
}

CDrawObj* CDrawBarcode::Clone(CObjectDoc* pDoc)
{
    auto* pClone = new CDrawBarcode(m_position, m_pDocument);
    pClone->m_nKind = m_nKind;
    // A clone that the document refuses is deleted here and null is returned. Without pDoc the
    // clone is handed back without being added.
    if (pDoc && !pDoc->AddObject(pClone)) {
        delete pClone;
        return nullptr;
    }
    return pClone;
}
