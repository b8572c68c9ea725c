#include "objects/image.h"

#include "objects/dibutil.h"
#include "platform/dc.h"

BOOL CImage::Draw(CDC* pDC, const CRect& rcClip, BOOL bScreen)
{
    if (!m_hDib)
        return FALSE;
    if (!pDC)
        return TRUE;
    CRect dest;
    if (!dest.IntersectRect(m_rect, rcClip))
        return TRUE;
    // 1:1 in logical units: the same rectangle of the picture, counted from its
    // top row; the caller's mapping mode scales it.
    DrawDib(pDC, &dest, m_hDib, &dest, GetPalette(), bScreen ? &m_shrunk : nullptr);
    return TRUE;
}
