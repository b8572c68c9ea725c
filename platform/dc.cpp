#include "platform/dc.h"

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    if (!m_painter)
        return;
    CRect r = rect;
    r.NormalizeRect();
    m_painter->fillRect(QRect(r.left, r.top, r.Width(), r.Height()),
                        QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
}
