/*
 * Paints a flat swatch and calls m_onClicked when the left button is released inside it; a release
 * after dragging out does nothing.
 */
#include "platform/colorstatic.h"
#include <QMouseEvent>
#include <QPainter>

CColorStatic::CColorStatic(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(24, 16);
}

void CColorStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const COLORREF c = isEnabled() ? m_color : RGB(236, 233, 216);
    p.fillRect(rect(), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
}

void CColorStatic::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onClicked)
        m_onClicked();
}
