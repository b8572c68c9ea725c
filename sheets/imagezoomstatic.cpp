/*
 * Paints the part of a picture that the scroll origin and the zoom m_nNum / m_nDen bring into
 * view, and maps control points back to picture pixels. A left press is only passed on to
 * m_onLeftButton; its receiver can call PicturePointAt to learn which pixel was meant.
 */
#include "sheets/imagezoomstatic.h"
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include "objects/image.h"
#include "objects/numtext.h"
#include "platform/dc.h"

CImageZoomStatic::CImageZoomStatic(QWidget* parent) : QWidget(parent) {}

void CImageZoomStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC dc(&painter);
    if (!m_pImage || !m_pImage->GetDib() || m_nNum <= 0 || m_nDen <= 0) {
        dc.FillSolidRect(CRect(0, 0, width(), height()), RGB(235, 233, 216));
        return;
    }
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetViewportExt(m_nNum, m_nNum);
    dc.SetWindowExt(m_nDen, m_nDen);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(-m_ptScroll.x, -m_ptScroll.y);
    // Picture pixels per device pixel: at zoom 2/1 it is 0.5, so a scroll of 100 starts at picture
    // pixel 50 and a control 300 wide covers 150 of them.
    const double f = double(m_nDen) / m_nNum;
    const int left = RoundToInt(m_ptScroll.x * f), top = RoundToInt(m_ptScroll.y * f);
    m_pImage->Draw(&dc, CRect(left, top, left + RoundToInt(width() * f), top + RoundToInt(height() * f)), TRUE);
}

BOOL CImageZoomStatic::PicturePointAt(QPoint client, CPoint* pPixel) const
{
    if (!m_pImage || !m_pImage->GetDib() || m_nNum <= 0 || m_nDen <= 0 || !rect().contains(client))
        return FALSE;
    // The picture pixel whose zoomed area holds the device pixel's centre.
    const double f = double(m_nDen) / m_nNum;
    // At zoom 2/1 without scroll, client x 3 gives floor(3.5 * 0.5) = 1.
    const int x = int(std::floor((client.x() + 0.5 + m_ptScroll.x) * f));
    const int y = int(std::floor((client.y() + 0.5 + m_ptScroll.y) * f));
    if (x < 0 || y < 0 || x >= m_pImage->GetWidth() || y >= m_pImage->GetHeight())
        return FALSE;
    *pPixel = CPoint(x, y);
    return TRUE;
}

void CImageZoomStatic::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_onLeftButton)
        m_onLeftButton(e->position().toPoint());
}
