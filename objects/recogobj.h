#pragma once
// The table-range object: a rectangle in which the automatic table
// recognition looks for cells. It lives only until the recognition runs and
// is drawn on the screen only; the document does not store it.
#include "objects/drawobj.h"

class CRecogObj : public CDrawObj {
    ORV_DECLARE_SERIAL(CRecogObj)
public:
    CRecogObj() { m_nKind = kindTableRange; }
    CRecogObj(const CRect& rect, CObjectDoc* pDoc) : CDrawObj(rect, pDoc) {}

    void Serialize(CArchive& ar) override;
    void Draw(CDC* pDC, BOOL bOutput) override;
    void OnEditProperties() override {}
};
