#pragma once
// Guide lines: horizontal or vertical lines across the background image that
// objects are aligned with. Not drawing objects: the document keeps them in a
// list of their own, the view draws them on the screen only.
#include "objects/services.h"
#include "platform/cursors.h"
#include "platform/geometry.h"
#include "platform/object.h"

class CArchive;
class CDC;

class CGuideLine : public CObject {
    ORV_DECLARE_SERIAL(CGuideLine)
public:
    CGuideLine() = default;
    CGuideLine(BOOL bVertical, double dPosition, CObjectDoc* pDoc);

    void Serialize(CArchive& ar) override;
    virtual BOOL Intersects(const CRect& rect);

    BOOL IsVertical() const { return m_bVertical; }
    double GetPosition() const { return m_dPosition; }
    // The band of 4 image pixels around the guide, across the whole image; an
    // empty band while the document has no background image.
    CRect GetRect() const;
    // 0 outside the band, 1 for a horizontal guide, 2 for a vertical one.
    int HitTest(CPoint point, CObjectView* pView) const;
    static HCURSOR GetCursor(int nHit);
    void MoveBy(CObjectView* pView, int dx, int dy);
    void Draw(CDC* pDC, BOOL bOutput);

    BOOL m_bFromRuler = FALSE;
    CObjectDoc* m_pDocument = nullptr;
    double m_dPosition = 0;
    BOOL m_bVertical = FALSE;

private:
    CSize ImageSize() const;
};
