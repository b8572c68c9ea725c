/*
 * Implements the base layout object: its rectangle and text attributes, its stored record,
 * handles, hit testing, moving and undo, with the profile readers and record checks that go with
 * them. The rectangle is in document coordinates and may be mirrored, with left beyond right or
 * top beyond bottom; handles are worked out from it in client pixels when there is a view. Changes
 * by handle or by SetBounds pass through MoveTo to MoveToImpl, which refuses fixed objects,
 * repaints and marks the document modified. Undo and ChangeWithinLimits share one kind of
 * snapshot, which must be taken before the rectangle changes.
 */
#include "objects/drawobj.h"
#include "objects/drawlimits.h"
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include "objects/calcexpr.h"
#include "objects/numtext.h"
#include "objects/shapegeom.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/profile.h"

ORV_IMPLEMENT_SERIAL(CDrawObj, CObject, 1)

namespace {
const char16_t kDefaultFace[] = u"ＭＳ Ｐゴシック";

// Bounds of what a record may hold.
constexpr LONG kMaxFontHeight = 10000;
// Serves for the spacings and also as the upper bound of the table column number that Serialize
// accepts.
constexpr int kMaxSpacing = 10000000;

// Leaves by exception, so a reader that checks its values before assigning them keeps its object
// unchanged when a record is bad.
void checkData(bool ok)
{
    if (!ok)
        throw CArchiveException(CArchiveException::badData);
}

bool inRange(long long v, long long lo, long long hi)
{
    return v >= lo && v <= hi;
}

// Puts two flags into one DWORD, the first in the high word and the second in the low word; any
// nonzero flag is stored as 1. Fixed but not "same" gives 0x00010000, which Serialize takes apart
// again with HIWORD and LOWORD.
DWORD packPair(BOOL high, BOOL low)
{
    return (DWORD(high ? 1 : 0) << 16) | DWORD(low ? 1 : 0);
}

void writeLogFont(CArchive& ar, const LOGFONT& lf)
{
    ar << int(lf.lfHeight) << int(lf.lfWidth) << int(lf.lfEscapement) << int(lf.lfOrientation) << int(lf.lfWeight);
    ar << lf.lfItalic << lf.lfUnderline << lf.lfStrikeOut << lf.lfCharSet << lf.lfOutPrecision << lf.lfClipPrecision
       << lf.lfQuality << lf.lfPitchAndFamily;
    // Writes the whole fixed-size name field, not just the text up to its zero, because
    // readLogFont reads exactly LF_FACESIZE bytes. Both functions must keep the same order and
    // sizes.
    ar.Write(lf.lfFaceName, LF_FACESIZE);
}

void readLogFont(CArchive& ar, LOGFONT& lf)
{
    // The five sizes go through int, as in writeLogFont, so the stored width does not depend on
    // the width of LONG.
    int v[5];
    for (int& x : v)
        ar >> x;
    lf.lfHeight = v[0];
    lf.lfWidth = v[1];
    lf.lfEscapement = v[2];
    lf.lfOrientation = v[3];
    lf.lfWeight = v[4];
    ar >> lf.lfItalic >> lf.lfUnderline >> lf.lfStrikeOut >> lf.lfCharSet >> lf.lfOutPrecision >> lf.lfClipPrecision
        >> lf.lfQuality >> lf.lfPitchAndFamily;
    ar.ReadExact(lf.lfFaceName, LF_FACESIZE);
    // A face name fills at most 31 bytes and ends with a zero; sizes stay
    // within what a font can be made of.
    checkData(std::memchr(lf.lfFaceName, 0, LF_FACESIZE) != nullptr);
    checkData(inRange(lf.lfHeight, -kMaxFontHeight, kMaxFontHeight) && inRange(lf.lfWidth, -kMaxFontHeight, kMaxFontHeight));
    checkData(inRange(lf.lfWeight, 0, 1000));
}

} // namespace

// NaN and infinities are refused, and the limit itself is accepted on both sides. Taking a double
// lets callers test a sum such as x + cx before it is narrowed to an integer.
bool CoordFits(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxCoord;
}

// Limits a shift so that lo and hi both stay within the coordinate range: if hi is 30 below the
// upper limit, a shift of 100 becomes 30. The bounds are computed in long long so that they cannot
// overflow. An extent wider than the whole range has no fitting shift and gets 0.
LONG FittingShift(long long d, LONG lo, LONG hi)
{
    const long long least = -(long long)kMaxCoord - lo, most = (long long)kMaxCoord - hi;
    if (least > most)
        return 0;
    return LONG(std::clamp(d, least, most));
}

int GetEnvironInt(const char* key, int nDefault)
{
    return GetProfileInt(QStringLiteral("Environ"), QString::fromLatin1(key), nDefault);
}

// A stored value outside lo to hi gives the default, not the nearer bound: with "Hor" limited to 0
// to 2 and a default of 1, a stored 7 yields 1.
int GetEnvironInt(const char* key, int nDefault, int lo, int hi)
{
    const int v = GetEnvironInt(key, nDefault);
    return v >= lo && v <= hi ? v : nDefault;
}

BOOL GetEnvironFlag(const char* key, int nDefault)
{
    return GetEnvironInt(key, nDefault) != 0 ? TRUE : FALSE;
}

COLORREF GetEnvironColor()
{
    // The mask clears the top byte, leaving the three colour bytes of a plain RGB value whatever
    // number the profile holds.
    return COLORREF(GetEnvironInt("Color", 0)) & 0x00FFFFFF;
}

QString GetEnvironString(const char* key, const QString& strDefault)
{
    return GetProfileString(QStringLiteral("Environ"), QString::fromLatin1(key), strDefault);
}

// The alignments are limited to 0 to 2, the same span that Serialize accepts, so a damaged profile
// cannot give a new object alignments that could not be read back.
EnvironTextDefaults GetEnvironTextDefaults()
{
    EnvironTextDefaults d;
    d.nHoriz = GetEnvironInt("Horiz", 0, 0, 1);
    d.nHor = GetEnvironInt("Hor", 1, 0, 2);
    d.nVer = GetEnvironInt("Ver", 1, 0, 2);
    d.color = GetEnvironColor();
    d.nLine = GetEnvironInt("Line", 1, 0, kMaxEnvironLines);
    d.bSame = GetEnvironFlag("Same", 0);
    d.bTrans = GetEnvironFlag("Trans", 0);
    d.nCharDis = GetEnvironInt("CharDis", 0, 0, kMaxEnvironSpacing);
    d.nLineDis = GetEnvironInt("LineDis", 0, 0, kMaxEnvironSpacing);
    d.bAutoSize = GetEnvironFlag("AutoSize", 1);
    d.bReplace = GetEnvironFlag("Replace", 0);
    d.bBold = GetEnvironFlag("Bold", 0);
    d.bItalic = GetEnvironFlag("Italic", 0);
    d.bUnderline = GetEnvironFlag("Underline", 0);
    return d;
}

QString GetColumnName(int nColumn)
{
    QString name;
    // Letters count from 1 and have no zero digit, hence the n - 1 in both places. Column 28 gives
    // 27 % 26 = 1, "B", then n = 27 / 26 = 1, "A", so the name is "AB"; column 26 gives "Z" and
    // stops. Zero and negative columns give an empty name.
    for (long long n = nColumn; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + int((n - 1) % 26)));
    return name;
}

void CheckRecord(bool ok)
{
    checkData(ok);
}

void WriteLogFontRecord(CArchive& ar, const LOGFONT& lf)
{
    writeLogFont(ar, lf);
}

void ReadLogFontRecord(CArchive& ar, LOGFONT& lf)
{
    readLogFont(ar, lf);
}

// A null old pen still needs a replacement in the device context: callers here select a pen that
// lives on their stack, and it must not remain selected once it is destroyed.
void RestorePen(CDC* pDC, CPen* pOld)
{
    if (pOld)
        pDC->SelectObject(pOld);
    else
        pDC->SelectStockObject(BLACK_PEN);
}

void RestoreBrush(CDC* pDC, CBrush* pOld)
{
    if (pOld)
        pDC->SelectObject(pOld);
    else
        pDC->SelectStockObject(WHITE_BRUSH);
}

CDrawObj::CDrawObj()
{
}

// Builds a new object from the profile's defaults. The number format, field number, column, pen
// and brush are fixed here and do not depend on the profile.
CDrawObj::CDrawObj(const CRect& rect, CObjectDoc* pDoc)
{
    m_dAspect = 1.0;
    m_position = rect;
    m_pDocument = pDoc;
    m_nDecimals = 4;
    m_nRoundMode = 0;
    m_nFieldNo = 0;

    const EnvironTextDefaults env = GetEnvironTextDefaults();
    m_bHoriz = env.nHoriz;
    m_nHor = env.nHor;
    m_nVer = env.nVer;
    m_color = env.color;
    m_nLine = env.nLine;
    m_bSame = env.bSame;
    m_bTrans = env.bTrans;
    m_nCharDis = env.nCharDis;
    m_nLineDis = env.nLineDis;
    m_bAutoSize = env.bAutoSize;
    m_bReplace = env.bReplace;
    m_bFix = FALSE;
    m_nColumn = 0;

    // Clears the font fields that the following lines leave alone, such as the width and
    // escapement, which then mean the font mapper's default and no rotation.
    std::memset(&m_logfont, 0, sizeof m_logfont);
    m_logfont.lfHeight = GetEnvironInt("FontSize", 20, kMinEnvironFontSize, kMaxEnvironFontSize);
    m_logfont.lfWeight = env.bBold ? FW_BOLD : FW_NORMAL;
    m_logfont.lfItalic = BYTE(env.bItalic);
    m_logfont.lfUnderline = BYTE(env.bUnderline);
    m_logfont.lfCharSet = SHIFTJIS_CHARSET;
    // The system profile's "PitchAndFamily" has no counterpart here; its
    // default holds.
    m_logfont.lfPitchAndFamily = 50;
    // Set before the lookup below, so the object has a usable face even when the configured font
    // is not found.
    SetFaceName(m_logfont, QString::fromUtf16(kDefaultFace));

    CFontFace face;
    const QString wanted = GetEnvironString("FontName", QString::fromUtf16(kDefaultFace));
    if (GetObjectServices()->LookupFontFace(wanted, m_logfont.lfCharSet, &face)) {
        QString name = face.strFaceName;
        // Windows marks the face whose glyphs are turned for vertical text with a leading "@". It
        // is added when m_bHoriz is 1, unless the name found already begins with it.
        if (m_bHoriz == 1 && !name.startsWith(u'@'))
            name.prepend(u'@');
        SetFaceName(m_logfont, name);
        m_logfont.lfCharSet = face.nCharSet;
        m_logfont.lfPitchAndFamily = face.nPitchAndFamily;
    }

    m_logpen = LOGPEN{PS_DOT, {1, 1}, RGB(100, 0, 0)};
    m_logbrush = LOGBRUSH{BS_SOLID, RGB(228, 128, 255), -1};
    m_bKeepAspect = FALSE;
    m_bDragging = FALSE;
    m_bCalcPending = m_bCalcPendingNext = FALSE;
    m_bRefreshOld = TRUE;
}

CDrawObj::~CDrawObj()
{
    // The text blocks are released by their data; clearing here reaches our
    // own DeleteAction while the object is still whole.
    CancelPending();
    ClearAll();
}

// Writes or reads the base record. The two branches must keep the same order of fields; additions
// are tied to the document version so that older files still load. Reading fills local variables
// first and assigns the members after the last check.
void CDrawObj::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The corners are stored as held, without normalizing, so a mirrored rectangle comes back
        // mirrored.
        ar << int(m_position.left) << int(m_position.top) << int(m_position.right) << int(m_position.bottom);
        ar << m_nHor << m_nVer << m_nColumn << DWORD(m_color);
        ar << packPair(m_bFix, m_bSame) << packPair(m_bTrans, m_bHoriz);
        ar << int(m_bAutoSize) << m_nLine << m_nCharDis << m_nLineDis << m_nFieldNo;
        ar << m_strExpression << m_strSpare;
        ar << m_nRoundMode << m_nDecimals << int(m_bReplace);
        writeLogFont(ar, m_logfont);
        SerializeWString(ar, m_text);
        ar << int(m_bKeepAspect ? 1 : 0);
    } else {
        CObjectDoc* pDoc = GetArchiveDocument(ar);
        // Without a document the record is read as version 2.038, which is above every threshold
        // tested below, so all the optional fields are expected.
        const double version = pDoc ? pDoc->GetVersion() : 2.038;

        // Read everything first and take it over only when the whole record
        // is sound.
        int l, t, r, b, hor, ver, column, autoSize, line, charDis;
        DWORD color, fixSame, transHoriz;
        ar >> l >> t >> r >> b >> hor >> ver >> column >> color >> fixSame >> transHoriz;
        ar >> autoSize >> line >> charDis;
        // These starting values remain when the record predates version 1.0 and lacks the group
        // read next.
        int lineDis = m_nLineDis, fieldNo = 0, roundMode = m_nRoundMode, decimals = m_nDecimals, replace = m_bReplace;
        QString expression = m_strExpression, spare = m_strSpare;
        if (version >= 1.0) {
            ar >> lineDis >> fieldNo >> expression >> spare >> roundMode >> decimals >> replace;
        }
        LOGFONT lf;
        readLogFont(ar, lf);
        WString text;
        // Version 2.001 changed the text from a plain string to a wide one. A version 1.5 record
        // therefore has the spacing and expression group, is converted from the plain string, and
        // has no aspect flag, which stays 0.
        if (version >= 2.001) {
            SerializeWString(ar, text);
        } else {
            QString ansi;
            ar >> ansi;
            text = WStringFromCString(ansi);
        }
        int keepAspect = 0;
        if (version >= 2.02)
            ar >> keepAspect;

        for (int v : {l, t, r, b})
            checkData(CoordFits(v));
        checkData(inRange(hor, 0, 2) && inRange(ver, 0, 2));
        checkData(inRange(column, 0, kMaxSpacing));
        checkData(inRange(line, 0, kMaxLines));
        checkData(inRange(charDis, 0, kMaxSpacing) && inRange(lineDis, 0, kMaxSpacing));
        checkData(inRange(fieldNo, 0, kMaxFieldNo));
        checkData(inRange(roundMode, 0, 2) && inRange(decimals, 0, 4));

        m_pDocument = pDoc;
        m_position.SetRect(l, t, r, b);
        m_nHor = hor;
        m_nVer = ver;
        m_nColumn = column;
        m_color = color;
        m_bSame = LOWORD(fixSame) != 0;
        m_bFix = HIWORD(fixSame) != 0;
        m_bHoriz = LOWORD(transHoriz) != 0;
        m_bTrans = HIWORD(transHoriz) != 0;
        m_bAutoSize = autoSize;
        m_nLine = line;
        m_nCharDis = charDis;
        m_nLineDis = lineDis;
        m_nFieldNo = fieldNo;
        m_strExpression = expression;
        m_strSpare = spare;
        m_nRoundMode = roundMode;
        m_nDecimals = decimals;
        m_bReplace = replace;
        m_logfont = lf;
        m_text = text;
        m_bKeepAspect = keepAspect != 0;
    }
    // Runs after writing as well as after reading: an object with an expression is marked for
    // calculation and its field references are parsed again.
    if (!ExpressionText(m_strExpression).isEmpty()) {
        m_bCalcPending = m_bCalcPendingNext = TRUE;
        ParseExpression();
    }
}

int CDrawObj::GetHandleCount()
{
    return 8;
}

// Numbers the handles clockwise from the top left of an unmirrored rectangle: odd numbers are
// corners, even numbers are the middles of sides. The result is in client pixels with a view and
// in document coordinates without one. Any number outside 1 to 8 gives handle 1, so a class with
// extra handles has to place them itself.
CPoint CDrawObj::GetHandle(int nHandle)
{
    CRect r = m_position;
    if (CObjectView* pView = GetView())
        pView->DocToClient(r);
    const int cx = r.left + r.Width() / 2;
    const int cy = r.top + r.Height() / 2;
    switch (nHandle) {
    default:
    case 1: return {r.left, r.top};
    case 2: return {cx, r.top};
    case 3: return {r.right, r.top};
    case 4: return {r.right, cy};
    case 5: return {r.right, r.bottom};
    case 6: return {cx, r.bottom};
    case 7: return {r.left, r.bottom};
    case 8: return {r.left, cy};
    }
}

CRect CDrawObj::GetHandleRect(int nHandle, CObjectView* pView)
{
    const CPoint p = GetHandle(nHandle);
    const int h = m_pDocument ? m_pDocument->GetHandleSize() : 3;
    return CRect(p.x - h, p.y - h, p.x + h, p.y + h);
}

HCURSOR CDrawObj::GetHandleCursor(int nHandle)
{
    // A mirrored rectangle mirrors its handles: 8 - n, where 0 stands for 8.
    if (m_nKind != kindShape && !IsCornerOrderNormal()) {
        // Handle 1 takes the cursor of 7, 2 that of 6 and 3 that of 5, while 4 and 8 keep their
        // own. A rectangle mirrored in both directions runs clockwise again and needs no exchange,
        // since opposite corners share a cursor.
        nHandle = 8 - nHandle;
        if (nHandle == 0)
            nHandle = 8;
    }
    switch (nHandle) {
    case 1: case 5: return LoadStandardCursor(IDC_SIZENWSE);
    case 2: case 6: return LoadStandardCursor(IDC_SIZENS);
    case 3: case 7: return LoadStandardCursor(IDC_SIZENESW);
    case 4: case 8: return LoadStandardCursor(IDC_SIZEWE);
    default: return LoadStandardCursor(IDC_SIZENWSE);
    }
}

void CDrawObj::DrawSelectionMarks(CDC* pDC, int nState)
{
    if (nState != 1 && nState != 2)
        return;
    // The count is virtual, so extra handles of a derived class are marked too; DrawSizingMarks
    // stays with the basic eight.
    const int n = GetHandleCount();
    for (int i = 1; i <= n; ++i) {
        const CPoint p = GetHandle(i);
        pDC->Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    }
}

namespace {
// The rectangle that a point hits: a line-thin rectangle is widened by 2 on
// both sides.
CRect hitRect(CRect r)
{
    // Must come first: a mirrored rectangle has a negative width, which the tests below would take
    // for a thin line. A vertical line at x = 50 then covers 48 to 52.
    r.NormalizeRect();
    if (r.Width() <= 1)
        r.InflateRect(2, 0);
    if (r.Height() <= 1)
        r.InflateRect(0, 2);
    return r;
}
} // namespace

// Takes a document point. For a selected object it is converted to client pixels and compared with
// the handles; the result is the handle number, the lowest one where handles overlap, or 0. For an
// unselected object 1 means that the body was hit.
int CDrawObj::HitTest(CPoint point, CObjectView* pView, BOOL bSelected)
{
    if (bSelected) {
        CPoint p = point;
        if (pView)
            pView->DocToClient(p);
        const int n = GetHandleCount();
        for (int i = 1; i <= n; ++i)
            if (GetHandleRect(i, pView).PtInRect(p))
                return i;
        return 0;
    }
    return hitRect(m_position).PtInRect(point) ? 1 : 0;
}

// Uses the same widened rectangle as HitTest, so a line without thickness can still be caught by a
// selection frame.
BOOL CDrawObj::Intersects(const CRect& rc)
{
    CRect other = rc;
    other.NormalizeRect();
    CRect x;
    return x.IntersectRect(hitRect(m_position), other);
}

void CDrawObj::MoveTo(const CRect& rcNew, CObjectView* pView, CPoint point, BOOL bScroll)
{
    MoveToImpl(rcNew, pView, point, bScroll, false);
}

CPoint CDrawObj::GetScrollTarget(CObjectView* pView, CPoint point) const
{
    // Keep the point in sight. Positions and the image's extent are compared
    // in client pixels, so the limit holds at every zoom.
    const double z = pView->GetZoomDen() ? double(pView->GetZoomNum()) / pView->GetZoomDen() : 1.0;
    CPoint scroll = pView->GetScrollPosition();
    const CRect client = pView->GetClientRect();
    const CSize total = pView->GetTotalSize();
    const int W = client.Width(), H = client.Height();
    const int px = RoundToInt(point.x * z), py = RoundToInt(point.y * z);
    CSize image;
    const bool hasImage = m_pDocument && m_pDocument->GetImageSize(&image);
    // Without an image the extent is set so large that the image limit below has no effect.
    const double imageW = hasImage ? image.cx * z : 1e18, imageH = hasImage ? image.cy * z : 1e18;
    // Scrolls just far enough to put the point on the window's edge: with a client width of 800,
    // no scroll and the point at 900, the new position is 100. This happens only if the content is
    // wider than the window and the result does not pass the image's extent.
    if (px > W + scroll.x && total.cx > W) {
        if (px - W <= imageW)
            scroll.x = px - W;
    }
    if (px <= scroll.x && px >= 0)
        scroll.x = px;
    if (py <= scroll.y && py >= 0)
        scroll.y = py;
    if (py > H + scroll.y && total.cy > H) {
        if (py - H <= imageH)
            scroll.y = py - H;
    }
    return scroll;
}

// Carries out a move or resize for MoveTo. Fixed objects and unchanged rectangles return early, so
// they neither repaint nor mark the document modified, and an unchanged rectangle does not scroll
// the view either.
void CDrawObj::MoveToImpl(const CRect& rcNew, CObjectView* pView, CPoint point, BOOL bScroll, bool bTextObject)
{
    if (m_bFix)
        return;
    CPoint scroll;
    if (pView)
        scroll = GetScrollTarget(pView, point);
    if (rcNew == m_position)
        return;
    const CRect old = m_position;
    const bool resized = old.Width() != rcNew.Width() || old.Height() != rcNew.Height();
    if (pView) {
        // The object is invalidated before and after the assignment, so that both its old and its
        // new place are repainted. A cleared m_bRefreshOld skips the first of these for one move
        // and is then set again.
        if (m_bRefreshOld)
            pView->InvalidateObject(this);
        else
            m_bRefreshOld = TRUE;
        m_position = rcNew;
        // With a view, a text object is laid out again here only while it is being dragged; in the
        // branch without a view any change of size does it.
        if (bTextObject && resized && m_bDragging)
            RecalcLayout();
        pView->InvalidateObject(this);
        if (bScroll)
            pView->ScrollToPosition(scroll);
    } else {
        Invalidate();
        m_position = rcNew;
        if (bTextObject && resized)
            RecalcLayout();
        Invalidate();
    }
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

// Changes just the edges that the handle touches. The result is not normalized, so dragging an
// edge past the opposite one mirrors the rectangle and the handle keeps its number for the rest of
// the drag.
void CDrawObj::MoveHandleTo(int nHandle, CPoint point, CObjectView* pView)
{
    CRect r = m_position;
    switch (nHandle) {
    default:
    case 1: r.left = point.x; r.top = point.y; break;
    case 2: r.top = point.y; break;
    case 3: r.right = point.x; r.top = point.y; break;
    case 4: r.right = point.x; break;
    case 5: r.right = point.x; r.bottom = point.y; break;
    case 6: r.bottom = point.y; break;
    case 7: r.left = point.x; r.bottom = point.y; break;
    case 8: r.left = point.x; break;
    }
    MoveTo(r, pView, point, TRUE);
}

CDrawObj* CDrawObj::Clone(CObjectDoc* pDoc)
{
    CDrawObj* pClone = new CDrawObj(m_position, m_pDocument);
    // At the document's object limit the copy is not added and not kept.
    if (pDoc && !pDoc->AddObject(pClone)) {
        delete pClone;
        return nullptr;
    }
    return pClone;
}

// The object must have been made with new, and no member may be touched after this call.
void CDrawObj::Remove()
{
    delete this;
}

void CDrawObj::DrawSizingMarks(CDC* pDC, int nState)
{
    if (nState != 1 && nState != 2)
        return;
    for (int i = 1; i <= 8; ++i) {
        const CPoint p = GetHandle(i);
        pDC->Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    }
}

void CDrawObj::RepaintIn(CObjectView* pView)
{
    if (pView)
        pView->InvalidateObject(this);
    else
        Invalidate();
}

// Draws in XOR mode, so drawing the same line a second time removes it. The local pen has to leave
// the device context before it is destroyed, which is why the old one is restored here.
void DrawDragLine(CDC* pDC, int x1, int y1, int x2, int y2)
{
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    CBrush* oldBrush = pDC->GetCurrentBrush();
    pDC->SelectStockObject(HOLLOW_BRUSH);
    CPen pen(PS_DOT, 0, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    RestorePen(pDC, oldPen);
    RestoreBrush(pDC, oldBrush);
    pDC->SetROP2(oldRop);
}

// The order matters: the object leaves the document and the selection first, is invalidated while
// it still exists, and deletes itself last.
void CDrawObj::RemoveCancelledCreation()
{
    if (m_pDocument)
        m_pDocument->RemoveObject(this);
    if (CObjectView* pView = GetView())
        pView->RemoveFromSelection(this);
    Invalidate();
    Remove();
}

void CDrawObj::DrawDragOutline(CDC* pDC)
{
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    CBrush* oldBrush = pDC->GetCurrentBrush();
    pDC->SelectStockObject(NULL_BRUSH);
    CPen pen(PS_DOT, 0, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    const CRect r = GetNormalizedRect();
    const POINT pts[4] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
    pDC->Polygon(pts, 4);
    RestorePen(pDC, oldPen);
    RestoreBrush(pDC, oldBrush);
    pDC->SetROP2(oldRop);
}

// Normalized first, so a mirrored rectangle also reports a size that is not negative; GetWidth
// does the same.
int CDrawObj::GetHeight()
{
    return GetNormalizedRect().Height();
}

int CDrawObj::GetWidth()
{
    return GetNormalizedRect().Width();
}

// Takes the smaller coordinates and a size, and keeps the mirroring the object has. For x = 10 and
// cx = 50, an object mirrored horizontally gets left = 60 and right = 10.
void CDrawObj::SetBounds(int x, int y, int cx, int cy, BOOL bScroll)
{
    if (m_bFix)
        return;
    CRect r;
    if (m_position.left > m_position.right) {
        r.left = x + cx;
        r.right = x;
    } else {
        r.left = x;
        r.right = x + cx;
    }
    if (m_position.top > m_position.bottom) {
        r.top = y + cy;
        r.bottom = y;
    } else {
        r.top = y;
        r.bottom = y + cy;
    }
    MoveTo(r, GetView(), r.CenterPoint(), bScroll);
}

BOOL CDrawObj::CanTakeBounds(double x, double y, double cx, double cy)
{
    return cx >= 0 && cy >= 0 && CoordFits(x) && CoordFits(y) && CoordFits(x + cx) && CoordFits(y + cy);
}

bool CDrawObj::RecordFits() const
{
    const CRect& r = m_position;
    return CoordFits(r.left) && CoordFits(r.top) && CoordFits(r.right) && CoordFits(r.bottom);
}

// Tries a change and takes it back if the record could not hold the result; FALSE tells the caller
// that it was refused. Only what KeepGeometry saves is restored, so a class whose geometry is more
// than the rectangle must extend both KeepGeometry and RestoreGeometry.
BOOL CDrawObj::ChangeWithinLimits(const std::function<void()>& change)
{
    std::unique_ptr<CUndoData> kept = KeepGeometry();
    change();
    if (RecordFits())
        return TRUE;
    RestoreGeometry(*kept);
    if (CObjectView* pView = GetView())
        pView->InvalidateAll();
    return FALSE;
}

std::unique_ptr<CUndoData> CDrawObj::KeepGeometry() const
{
    return MakeRectUndoData();
}

void CDrawObj::RestoreGeometry(CUndoData& kept)
{
    // The cast relies on the data coming from this class's KeepGeometry. Being a swap, it leaves
    // the refused geometry in the data.
    SwapRectUndoData(static_cast<CRectUndoData&>(kept));
}

void FittingBoundsSpan(CDrawObj* pObj, const double b[4], int k, double* pLo, double* pHi)
{
    // Far enough out that no int a record holds lies beyond.
    constexpr double kFar = 4e9;
    // Tests a candidate for one value with the other three unchanged. The search starts from b[k],
    // so the object must already accept b; a width or height is searched down to 0, not to
    // negative values.
    const auto fits = [&](double v) {
        double t[4] = {b[0], b[1], b[2], b[3]};
        t[k] = v;
        return pObj->CanTakeBounds(t[0], t[1], t[2], t[3]) != FALSE;
    };
    *pLo = FarthestFitting(b[k], k >= 2 ? 0.0 : -kFar, fits);
    *pHi = FarthestFitting(b[k], kFar, fits);
}

// Tells whether the corners run clockwise, which one mirroring reverses and a second restores.
// GetHandle gives client pixels when there is a view, so the points are turned back into document
// coordinates first.
BOOL CDrawObj::IsCornerOrderNormal()
{
    CPoint p[4] = {GetHandle(1), GetHandle(3), GetHandle(5), GetHandle(7)};
    if (CObjectView* pView = GetView())
        for (CPoint& q : p)
            pView->ClientToDoc(q);
    const CDPoint corners[4] = {{double(p[0].x), double(p[0].y)}, {double(p[1].x), double(p[1].y)},
                                {double(p[2].x), double(p[2].y)}, {double(p[3].x), double(p[3].y)}};
    return CornersRunClockwise(corners) ? TRUE : FALSE;
}

void CDrawObj::CaptureAspect(int)
{
    // A rectangle without height has no ratio; the last one stays.
    if (m_position.Height() != 0)
        m_dAspect = double(m_position.Width()) / double(m_position.Height());
}

// Moves the point so that its box from the anchor (xA, yA) has the stored ratio; the longer
// distance is kept and the other one derived. With ratio 2 and the anchor at 0,0, the point 100,30
// becomes 100,50 and the point 10,60 becomes 120,60. A ratio of zero or one that is not finite
// leaves the point alone.
void CDrawObj::FitPointToAspect(int xA, int yA, CPoint* pPoint)
{
    const int dx = pPoint->x - xA, dy = pPoint->y - yA;
    if (m_dAspect == 0 || !std::isfinite(m_dAspect))
        return;
    if (std::abs(dx) > std::abs(dy)) {
        const int d = RoundToInt(std::abs(dx) / m_dAspect);
        pPoint->y = dy > 0 ? yA + d : yA - d;
    } else {
        const int d = RoundToInt(std::abs(dy) * m_dAspect);
        pPoint->x = dx > 0 ? xA + d : xA - d;
    }
}

void CDrawObj::MoveHandleKeepAspect(int nHandle, CPoint point, CObjectView* pView)
{
    const CRect& p = m_position;
    switch (nHandle) {
    case 1: case 3: case 5: case 7: {
        // The corner opposite the dragged one stays in place and serves as the anchor.
        const CPoint anchor = nHandle == 1 ? CPoint(p.right, p.bottom)
                            : nHandle == 3 ? CPoint(p.left, p.bottom)
                            : nHandle == 5 ? CPoint(p.left, p.top)
                                           : CPoint(p.right, p.top);
        FitPointToAspect(anchor.x, anchor.y, &point);
        MoveHandleTo(nHandle, point, pView);
        break;
    }
    case 2: case 4: case 6: case 8: {
        MoveHandleTo(nHandle, point, pView);
        CRect c = m_position;
        const CRect n = GetNormalizedRect();
        if (nHandle == 2 || nHandle == 6) {
            // A dragged side changes one dimension, and the other follows evenly about its centre.
            // With ratio 2 and a new height of 100, a width of 100 should be 200, so both vertical
            // edges move out by 50. The two cases below keep a mirrored rectangle growing outwards
            // too.
            const int d = RoundToInt((RoundToInt(n.Height() * m_dAspect) - n.Width()) / 2.0);
            if (c.right < c.left) { c.right -= d; c.left += d; }
            else { c.right += d; c.left -= d; }
        } else if (m_dAspect != 0) {
            const int d = RoundToInt((RoundToInt(n.Width() / m_dAspect) - n.Height()) / 2.0);
            if (c.bottom < c.top) { c.top += d; c.bottom -= d; }
            else { c.top -= d; c.bottom += d; }
        }
        MoveTo(c, pView, point, TRUE);
        break;
    }
    default:
        break;
    }
}

void CDrawObj::Invalidate()
{
    if (CObjectView* pView = GetView())
        pView->NotifyUpdate(nullptr, 1, this, FALSE);
}

// Without a document or an image the call is ignored, for the end of a drag as well as for its
// start. The anchor is recorded at the start and left unchanged at the end.
void CDrawObj::SetDragging(BOOL b)
{
    CSize image;
    if (!m_pDocument || !m_pDocument->GetImageSize(&image))
        return;
    m_bDragging = b;
    if (b)
        m_ptDragAnchor = GetNormalizedRect().TopLeft();
}

// Angle in radians from the left/top corner to the right/bottom one, with y negated so that
// upwards is positive: 100 right and 100 down gives -pi/4. A zero width is handled apart and gives
// -pi/2 downwards, otherwise pi/2.
double CDrawObj::GetDiagonalAngle() const
{
    const int dx = m_position.right - m_position.left;
    const int dy = m_position.bottom - m_position.top;
    if (dx == 0)
        return dy > 0 ? -M_PI / 2 : M_PI / 2;
    return std::atan2(-double(dy), double(dx));
}

void CDrawObj::ParseExpression()
{
    m_fieldRefs = ParseFieldRefs(m_strExpression);
}

void CDrawObj::RenumberField(int nOld, int nNew)
{
    if (ExpressionText(m_strExpression).isEmpty())
        return;
    m_strExpression = RenumberFieldRefs(m_strExpression, nOld, nNew);
}

// --- undo ---

void CDrawObj::BeginAction(int nKind, std::uintptr_t dwParam)
{
    CUndoHistory::BeginAction(nKind, dwParam);
    // Keeps the geometry as it is before the move or resize, so the call must come before the
    // first change. The text kinds get no pending action here; RecordAction takes their copy.
    if (nKind == undoResize || nKind == undoMove)
        m_pPending = new CUndoAction(nKind, MakeRectUndoData());
}

// Puts the present state at the head of the undo list, so it too must be called before the change
// it is to undo.
void CDrawObj::RecordAction(int nKind, std::uintptr_t dwParam)
{
    CUndoHistory::RecordAction(nKind, dwParam);
    if (nKind == undoResize || nKind == undoMove)
        m_undoList.AddHead(new CUndoAction(nKind, MakeRectUndoData()));
    else if (nKind == undoTextEdit || nKind == undoTextReplace)
        m_undoList.AddHead(new CUndoAction(nKind, std::make_unique<CTextUndoData>(new WString(m_text))));
}

std::unique_ptr<CRectUndoData> CDrawObj::MakeRectUndoData() const
{
    return std::make_unique<CRectUndoData>(m_position);
}

void CDrawObj::SwapRectUndoData(CRectUndoData& data)
{
    // Swapping lets one record serve both directions: after an undo it holds the rectangle that a
    // redo needs.
    std::swap(m_position, data.rect);
}

// Moves the newest action from one list to the other and exchanges its data with the object's
// state. If a move went from A to B, the action holds A; undoing puts the object at A and leaves B
// in the action for the redo. An empty list does nothing.
void CDrawObj::SwapStep(CUndoActionList& from, CUndoActionList& to)
{
    if (from.IsEmpty())
        return;
    CUndoAction* pAction = from.RemoveHead();
    const int kind = pAction->GetKind();
    if (kind == undoResize || kind == undoMove) {
        SwapRectUndoData(*pAction->GetDataAs<CRectUndoData>());
        // Called once the geometry is back, so that a derived class can bring what depends on it
        // up to date before the repaint.
        OnRectRestored();
        if (CObjectView* pView = GetView())
            pView->InvalidateAll();
    } else if (kind == undoTextEdit || kind == undoTextReplace) {
        auto* pData = pAction->GetDataAs<CTextUndoData>();
        // The present text is copied before SetText replaces it and then goes into the action for
        // the opposite step.
        WString kept = m_text;
        SetText(*pData->pText, TRUE);
        *pData->pText = kept;
        // Other objects' expressions may refer to this text, so the document is recalculated after
        // it changes.
        if (m_pDocument)
            m_pDocument->Recalculate(FALSE);
    }
    to.AddHead(pAction);
}

void CDrawObj::UndoStep()
{
    SwapStep(m_undoList, m_redoList);
}

void CDrawObj::RedoStep()
{
    SwapStep(m_redoList, m_undoList);
}

void CDrawObj::DeleteAction(CUndoAction* pAction, BOOL bUndoSide)
{
    // The text block releases its saved text with the action's data.
    CUndoHistory::DeleteAction(pAction, bUndoSide);
}
