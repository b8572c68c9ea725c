#pragma once
// The image object: a picture of its own (a BMP or JPEG file, kept in the
// document inside the object's record) stretched into the object's
// rectangle, optionally keeping its aspect ratio, clipped to one of the
// figures and drawn with one colour left out.
#include "image/image.h"
#include "objects/drawobj.h"

enum ImageClipShape {
    clipNone = 0,
    clipDiamond = 1,
    clipHeart = 2,
    clipEllipse = 3,
    clipStar = 4,
    clipNoPicture = 5,
};

class CKDrawImg : public CDrawObj {
    ORV_DECLARE_SERIAL(CKDrawImg)
public:
    CKDrawImg();
    CKDrawImg(const CRect& rect, CObjectDoc* pDoc);
    ~CKDrawImg() override;

    void Serialize(CArchive& ar) override;
    void Draw(CDC* pDC, BOOL bOutput) override;
    void OnEditProperties() override;

    // The whole picture as the source; the destination is the rectangle as
    // held, shrunk towards its centre to the picture's aspect ratio when that
    // is kept.
    void CalcDrawRects();
    void DrawPlaceholder(CDC* pDC);

    // --- state, in this order ---
    CImage m_image;
    int m_nClipShape = clipNoPicture;
    int m_nStarPoints = 5;
    BOOL m_bKeepPictureAspect = TRUE;
    COLORREF m_crTransparent = RGB(255, 255, 255);
    CRect m_rcSource;
    CRect m_rcDest;

private:
    void AddClipPath(CDC* pDC, const CRect& p) const;
};
