/*
 * Keeps one line at a fractional position on the background image and lets it be hit, dragged and
 * drawn. Hit testing and intersection both use the band from GetRect, whose length is the
 * document's current image size, so without an image a guide can be neither hit nor moved. Draw
 * works on the screen only and puts the device context's mapping back before it returns.
 */
#include "objects/guideline.h"
#include <cmath>
#include "objects/drawobj.h"
#include "objects/numtext.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "resources/cursors.h"
#include "resources/resource.h"

ORV_IMPLEMENT_SERIAL(CGuideLine, CObject, 1)

CGuideLine::CGuideLine(BOOL bVertical, double dPosition, CObjectDoc* pDoc)
    : m_pDocument(pDoc), m_dPosition(dPosition), m_bVertical(bVertical)
{
}

void CGuideLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(m_bVertical ? 1 : 0) << m_dPosition;
        return;
    }
    // Both values are checked in locals first, so a refused record leaves the guide as it was.
    int vertical;
    double position;
    ar >> vertical >> position;
    // A position that is not a number would spoil every comparison with it.
    if (!std::isfinite(position) || std::fabs(position) > 1e9)
        throw CArchiveException(CArchiveException::badData);
    m_pDocument = GetArchiveDocument(ar);
    m_bVertical = vertical != 0;
    m_dPosition = position;
}

CSize CGuideLine::ImageSize() const
{
    CSize size;
    if (!m_pDocument || !m_pDocument->GetImageSize(&size))
        return CSize();
    return size;
}

CRect CGuideLine::GetRect() const
{
    const CSize image = ImageSize();
    // The cast drops the fraction: position 100.7 gives a band from 98 up to, but not including,
    // 102.
    const int start = int(m_dPosition - 2.0);
    if (m_bVertical)
        return CRect(start, 0, start + 4, image.cy);
    return CRect(0, start, image.cx, start + 4);
}

BOOL CGuideLine::Intersects(const CRect& rect)
{
    CRect r = rect;
    r.NormalizeRect();
    CRect x;
    return x.IntersectRect(r, GetRect());
}

int CGuideLine::HitTest(CPoint point, CObjectView*) const
{
    if (!GetRect().PtInRect(point))
        return 0;
    return m_bVertical ? 2 : 1;
}

HCURSOR CGuideLine::GetCursor(int nHit)
{
    switch (nHit) {
    case 1: return LoadCursor(IDC_SPLIT_ROW);
    case 2: return LoadCursor(IDC_SPLIT_COLUMN);
    default: return LoadCursor(IDC_GUIDE);
    }
}

void CGuideLine::MoveBy(CObjectView* pView, int dx, int dy)
{
    if (m_pDocument && m_pDocument->IsGuideLocked() && !m_bFromRuler)
        return;
    const CSize image = ImageSize();
    const double pos = m_dPosition + (m_bVertical ? dx : dy);
    const double limit = m_bVertical ? image.cx : image.cy;
    // A move past an edge is dropped whole, not cut short: in an image 500 pixels wide 499.5 is
    // accepted and 500 is not.
    if (pos < 0 || pos >= limit)
        return;
    // The guide's band follows m_dPosition, so the view is told once for the old place and once
    // for the new.
    if (pView)
        pView->InvalGuide(this);
    m_dPosition = pos;
    if (pView)
        pView->InvalGuide(this);
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

void CGuideLine::Draw(CDC* pDC, BOOL bOutput)
{
    CSize image;
    if (bOutput || !m_pDocument || !m_pDocument->GetImageSize(&image))
        return;
    CObjectView* pView = m_pDocument->GetView();
    const bool selected = pView && pView->IsSelected(this, TRUE);
    const COLORREF color = selected ? (m_bFromRuler ? RGB(200, 200, 200) : RGB(200, 0, 200)) : RGB(0, 0, 200);
    CPen pen(m_bFromRuler ? PS_DOT : PS_SOLID, 0, color);
    CPen* oldPen = pDC->SelectObject(&pen);

    CRect clip;
    pDC->GetClipBox(&clip);
    clip.NormalizeRect();
    CRect extent;
    extent.IntersectRect(clip, CRect(0, 0, image.cx, image.cy));
    const double z = pView && pView->GetZoomDen() ? double(pView->GetZoomNum()) / pView->GetZoomDen() : 1.0;

    const int mode = pDC->GetMapMode();
    const CPoint winOrg = pDC->GetWindowOrg(), vpOrg = pDC->GetViewportOrg();
    const CSize winExt = pDC->GetWindowExt(), vpExt = pDC->GetViewportExt();
    // In this mode coordinates are device pixels, so the zoom is applied by hand: at 3/2, position
    // 100 is drawn at 150. The mapping had to be read beforehand, as the new mode brings its own
    // extents.
    pDC->SetMapMode(MM_TEXT);
    if (m_bVertical) {
        const int x = RoundToInt(z * m_dPosition);
        pDC->MoveTo(x, int(z * extent.top));
        pDC->LineTo(x, int(z * extent.bottom));
    } else {
        const int y = RoundToInt(z * m_dPosition);
        pDC->MoveTo(int(z * extent.left), y);
        pDC->LineTo(int(z * extent.right), y);
    }
    // The mode goes back first, because extents can be set only in the two modes tested below.
    pDC->SetMapMode(mode);
    if (mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) {
        pDC->SetViewportExt(vpExt.cx, vpExt.cy);
        pDC->SetWindowExt(winExt.cx, winExt.cy);
    }
    pDC->SetWindowOrg(winOrg.x, winOrg.y);
    pDC->SetViewportOrg(vpOrg.x, vpOrg.y);
    // The pen is a local object and must leave the device context before it is destroyed.
    RestorePen(pDC, oldPen);
}
