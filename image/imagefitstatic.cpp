/*
 * Scales one picture into a widget's area and paints it there. Draw fills the area, takes the
 * target rectangle from GetDrawRect and leaves the drawing to DrawClippedImage; a load or a clear
 * asks for the repaint that runs it again.
 */
#include "image/imagefitstatic.h"
#include <QPainter>
#include <cmath>
#include "objects/kdrawimg.h"
#include "objects/numtext.h"
#include "platform/dc.h"

CImageFitStatic::CImageFitStatic(QWidget* parent) : QWidget(parent) {}

CImageFitStatic::~CImageFitStatic() = default;

BOOL CImageFitStatic::LoadFile(const QString& path)
{
    const BOOL loaded = !path.isEmpty() && m_image.LoadFile(path);
    if (!loaded)
        m_image.SetDib(nullptr);
    update();
    return loaded;
}

void CImageFitStatic::Clear()
{
    m_image.SetDib(nullptr);
    update();
}

// The larger picture-to-area ratio sets the scale, and the other direction gets equal margins. A
// 400 x 100 picture in a 200 x 100 area has ratios 2 and 1: it becomes 50 high, so top and bottom
// each move in by 25. An empty area or picture gives the area back unchanged.
CRect CImageFitStatic::GetDrawRect(const CRect& client) const
{
    CRect r = client;
    const double W = m_image.GetWidth(), H = m_image.GetHeight();
    const int w = client.Width(), h = client.Height();
    if (!m_bKeepAspect || w == 0 || h == 0 || W <= 0 || H <= 0)
        return r;
    const double xr = W / w, yr = H / h;
    const double s = std::max(xr, yr);
    if (xr >= yr) {
        const int t = RoundToInt((std::abs(h) - RoundToInt(H / s)) / 2.0);
        r.top += t;
        r.bottom -= t;
    } else {
        const int t = RoundToInt((std::abs(w) - RoundToInt(W / s)) / 2.0);
        r.left += t;
        r.right -= t;
    }
    return r;
}

void CImageFitStatic::Draw(CDC* pDC, const CRect& client)
{
    pDC->FillSolidRect(client, RGB(200, 200, 200));
    if (!m_image.GetDib())
        return;
    const CRect source(0, 0, m_image.GetWidth(), m_image.GetHeight());
    DrawClippedImage(pDC, GetDrawRect(client), m_image, source, m_nShape, m_nPoints, m_bTrans, m_crTrans, TRUE);
}

void CImageFitStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC dc(&painter);
    Draw(&dc, CRect(0, 0, width(), height()));
}
