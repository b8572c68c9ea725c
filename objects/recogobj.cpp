/*
 * Draws the range as a red frame, unfilled so that the image beneath stays visible.
 */
#include "objects/recogobj.h"
#include "platform/dc.h"

ORV_IMPLEMENT_SERIAL(CRecogObj, CDrawObj, 1)

void CRecogObj::Serialize(CArchive& ar)
{
    m_nKind = kindTableRange;
    CDrawObj::Serialize(ar);
}

void CRecogObj::Draw(CDC* pDC, BOOL bOutput)
{
    if (bOutput)
        return;
    CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->GetCurrentBrush();
    pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(&m_position);
    // The local pen is destroyed on return, so it must be deselected first.
    RestorePen(pDC, oldPen);
    RestoreBrush(pDC, oldBrush);
}
