/*
 * Paints a picture held by the object into the object's rectangle, clipped to a figure and
 * optionally with one colour left out. The clip value clipNoPicture doubles as the mark of an
 * object whose picture has not been chosen: Draw then paints a placeholder, and OnEditProperties
 * withdraws the object if the dialog is cancelled or the file fails. Otherwise CalcDrawRects turns
 * the object's rectangle and the picture's size into source and destination, and DrawClippedImage
 * paints between them. Serialize reads two record layouts, divided at document version 2.0.
 */
#include "objects/kdrawimg.h"
#include "objects/drawlock.h"
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include "objects/dibutil.h"
#include "objects/inputfile.h"
#include "objects/numtext.h"
#include "objects/shapegeom.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "resources/resource.h"

ORV_IMPLEMENT_SERIAL(CKDrawImg, CDrawObj, 0)

namespace {
constexpr int kPlaceholderSize = 48;
// A raw picture of the earliest documents: at most this many bytes.
constexpr DWORD kMaxOldDibBytes = 0x40000000;

// The placeholder of an object whose picture has not been chosen: a framed
// landscape on grey.
const QImage& placeholderImage()
{
    // The picture is painted on the first call; later calls return the same image.
    static const QImage img = [] {
        QImage i(kPlaceholderSize, kPlaceholderSize, QImage::Format_RGB32);
        i.fill(QColor(224, 224, 224));
        QPainter p(&i);
        p.setPen(QColor(96, 96, 96));
        // The pen's outline reaches one pixel beyond the given width and height, so 47 keeps the
        // frame inside the 48-pixel image.
        p.drawRect(0, 0, kPlaceholderSize - 1, kPlaceholderSize - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 176, 48));
        p.drawEllipse(30, 8, 10, 10);
        p.setBrush(QColor(64, 144, 64));
        const QPoint hills[] = {{4, 42}, {18, 20}, {28, 32}, {34, 26}, {44, 42}};
        p.drawPolygon(hills, 5);
        return i;
    }();
    return img;
}
} // namespace

CKDrawImg::CKDrawImg()
{
    m_nKind = kindImage;
}

CKDrawImg::CKDrawImg(const CRect& rect, CObjectDoc* pDoc) : CDrawObj(rect, pDoc)
{
    m_nKind = kindImage;
    m_nClipShape = clipNoPicture;
    m_nStarPoints = 5;
    m_bKeepPictureAspect = TRUE;
    m_bTrans = FALSE;
    m_crTransparent = RGB(255, 255, 255);
    m_bReplace = FALSE;
    m_rcDest = rect;
}

CKDrawImg::~CKDrawImg()
{
    ClearAll();
}

void CKDrawImg::Serialize(CArchive& ar)
{
    CDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << WORD(m_nKind) << m_nClipShape << m_nStarPoints << int(m_bTrans) << DWORD(m_crTransparent)
           << int(m_bKeepPictureAspect);
        m_image.Serialize(ar);
        return;
    }
    CObjectDoc* pDoc = GetArchiveDocument(ar);
    // An archive without a document counts as version 2.038 and is read in the newer layout.
    const double version = pDoc ? pDoc->GetVersion() : 2.038;
    WORD kind;
    ar >> kind;
    // Records below version 2.0 hold a string here. Its value is dropped, but it must be read or
    // the fields after it would be taken from the wrong place.
    if (version < 2.0) {
        QString oldName;
        ar >> oldName;
    }
    int clip, points, trans, keep;
    DWORD colour;
    ar >> clip >> points >> trans >> colour >> keep;
    CheckRecord(kind == kindImage);
    CheckRecord(InRecordRange(clip, clipNone, clipNoPicture));
    CheckRecord(InRecordRange(points, kMinStarPoints, kMaxStarPoints));
    if (version >= 2.0) {
        m_image.Serialize(ar);
    } else {
        DWORD n;
        ar >> n;
        // A zero length is a valid record of an object without a picture; no picture bytes follow
        // it.
        if (n > 0) {
            CheckRecord(n <= kMaxOldDibBytes);
            ar.Require(qint64(n));
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
            CheckRecord(h != nullptr);
            ar.ReadExact(GlobalLock(h), qint64(n));
            GlobalUnlock(h);
            // A block that is no sound DIB leaves the object without picture.
            m_image.SetDib(h);
            // The block stays this method's to free, whatever SetDib made of it.
            GlobalFree(h);
        }
    }
    m_nKind = kind;
    m_nClipShape = clip;
    m_nStarPoints = points;
    m_bTrans = trans;
    m_crTransparent = colour;
    m_bKeepPictureAspect = keep;
}

void CKDrawImg::CalcDrawRects()
{
    const CRect r = GetNormalizedRect();
    const double iw = m_image.GetWidth(), ih = m_image.GetHeight();
    m_rcSource = CRect(0, 0, RoundToInt(iw), RoundToInt(ih));
    m_rcDest = m_position;
    // A rectangle or a picture without extent has no ratio to keep.
    if (!m_bKeepPictureAspect || r.Width() == 0 || r.Height() == 0 || iw <= 0 || ih <= 0)
        return;
    const double xr = iw / r.Width(), yr = ih / r.Height();
    // The larger ratio of picture to rectangle wins, so the whole picture fits. A 200 by 100
    // picture in a 100 by 100 rectangle gives xr 2 and yr 1, a fitted height of 50, and 25 taken
    // off at the top and at the bottom.
    const double s = xr >= yr ? xr : yr;
    const int fw = RoundToInt(iw / s), fh = RoundToInt(ih / s);
    if (xr >= yr) {
        const int t = RoundToInt((std::abs(m_rcDest.Height()) - fh) / 2.0);
        // The rectangle may be held with top below bottom, so the sign of its height decides which
        // way is inward: top 100 and bottom 0 with t 25 become 75 and 25.
        if (m_rcDest.Height() > 0) {
            m_rcDest.top += t;
            m_rcDest.bottom -= t;
        } else {
            m_rcDest.top -= t;
            m_rcDest.bottom += t;
        }
    } else {
        const int t = RoundToInt((std::abs(m_rcDest.Width()) - fw) / 2.0);
        if (m_rcDest.Width() > 0) {
            m_rcDest.left += t;
            m_rcDest.right -= t;
        } else {
            m_rcDest.left -= t;
            m_rcDest.right += t;
        }
    }
}

void CKDrawImg::DrawPlaceholder(CDC* pDC)
{
    // The bitmap is declared before the memory context, so the context is destroyed first.
    CBitmap bitmap;
    bitmap.Attach(placeholderImage());
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    CBitmap* pOld = mem.SelectObject(&bitmap);
    const CRect r = GetNormalizedRect();
    pDC->StretchBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, kPlaceholderSize, kPlaceholderSize, SRCCOPY);
    if (pOld)
        mem.SelectObject(pOld);
}

namespace {
void AddImageClipPath(CDC* pDC, const CRect& p, int nClipShape, int nStarPoints)
{
    // Any other value, clipNone included, adds no path, and the picture fills its rectangle under
    // the current clip.
    if (nClipShape < clipDiamond || nClipShape > clipStar)
        return;
    pDC->BeginPath();
    switch (nClipShape) {
    case clipDiamond: {
        CDPoint corners[4];
        CornersOfRect(p, corners);
        POINT pts[4];
        DiamondOutline(corners, pts);
        pDC->Polygon(pts, 4);
        break;
    }
    case clipHeart: {
        POINT pts[kHeartPoints];
        HeartOutline(p, 0.0, pts);
        pDC->PolyBezier(pts, kHeartPoints);
        pDC->CloseFigure();
        break;
    }
    case clipEllipse: {
        const std::vector<POINT> pts = EllipseOutlineByAngle(p);
        pDC->Polygon(pts.data(), int(pts.size()));
        break;
    }
    default: {
        const std::vector<POINT> pts = StarOutline(p, nStarPoints, 0.0);
        pDC->Polyline(pts.data(), int(pts.size()));
        pDC->CloseFigure();
        break;
    }
    }
    pDC->EndPath();
    // Intersecting keeps the clip that was already set, so a partial repaint is not widened to the
    // whole figure.
    pDC->SelectClipPath(RGN_AND);
}
} // namespace

void DrawClippedImage(CDC* pDC, const CRect& rect, const CImage& image, const CRect& source, int nClipShape,
                      int nStarPoints, BOOL bTrans, COLORREF crTrans, BOOL bScreen)
{
    // The saved level is restored by its number, which brings back the caller's clip after the one
    // set here.
    const int saved = pDC->SaveDC();
    AddImageClipPath(pDC, rect, nClipShape, nStarPoints);
    if (bTrans)
        DrawDibTransparent(pDC, &rect, image.GetDib(), &source, image.GetPalette(), crTrans);
    else
        DrawDib(pDC, &rect, image.GetDib(), &source, image.GetPalette(), bScreen ? image.Shrunk() : nullptr);
    pDC->SelectClipRgn(nullptr);
    pDC->RestoreDC(saved);
}

void CKDrawImg::Draw(CDC* pDC, BOOL bOutput)
{
    CDrawLock lock(this);
    if (m_nClipShape == clipNoPicture) {
        DrawPlaceholder(pDC);
        return;
    }
    if (m_nKind != kindImage || !m_image.GetDib())
        return;
    const CRect r = GetNormalizedRect();
    if (r.Width() < 3 || r.Height() < 3)
        return;
    CalcDrawRects();
    // The drawing rectangle is the destination with positive extents, so the
    // picture is never mirrored, whichever way the object was drawn.
    CRect P = m_rcDest;
    P.NormalizeRect();
    // Tested again because keeping the aspect can flatten the destination: a 1000 by 10 picture in
    // a 100 by 100 rectangle is about one unit high.
    if (P.Width() < 3 || P.Height() < 3)
        return;
    DrawClippedImage(pDC, P, m_image, m_rcSource, m_nClipShape, m_nStarPoints, m_bTrans, m_crTransparent, !bOutput);
}

void CKDrawImg::OnEditProperties()
{
    CImageObjDialogValues v;
    v.hPreviewDib = m_image.GetDib();
    v.nClipShape = m_nClipShape;
    v.nStarPoints = m_nStarPoints;
    v.bTrans = m_bTrans;
    v.bKeepAspect = m_bKeepPictureAspect;
    v.crTransparent = m_crTransparent;
    // Taken before any field changes, since the clip shape is overwritten further down while the
    // failure exits depend on this.
    const bool isNew = m_nClipShape == clipNoPicture;
    if (!GetObjectServices()->RunImageObjDialog(&v)) {
        if (isNew)
            RemoveCancelledCreation();
        return;
    }
    // Keeps the folder with its slash, so "/a/b.bmp" gives "/a/". Without a slash the index is -1
    // and the folder is empty.
    const int slash = int(v.strPath.lastIndexOf(u'/'));
    GetObjectServices()->SetImageObjOpenPath(v.strPath.left(slash + 1), v.nFilterIndex);
    // A file that cannot be read is reported; a new object is then not made.
    // A pipe or a device says so before anything reads it.
    if (!CheckInputFile(v.strPath)) {
        if (isNew)
            RemoveCancelledCreation();
        return;
    }
    if (!m_image.LoadFile(v.strPath)) {
        GetObjectServices()->ShowMessage(IDS_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
        if (isNew)
            RemoveCancelledCreation();
        return;
    }
    if (isNew && m_pDocument)
        m_pDocument->RecordCreation(this);
    // The picture keeps the type of its file: a BMP stays exact (a JPEG
    // encoding would blur a transparent key colour), and a copy kept from
    // the document no longer describes it.
    m_image.m_bModified = TRUE;
    // With a picture loaded, clipNoPicture must not remain, or Draw would go on showing the
    // placeholder and the next edit would treat the object as new.
    m_nClipShape = v.nClipShape == clipNoPicture ? clipNone : v.nClipShape;
    m_nStarPoints = v.nStarPoints;
    m_bTrans = v.bTrans;
    m_bKeepPictureAspect = v.bKeepAspect;
    m_crTransparent = v.crTransparent;
    Invalidate();
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}
