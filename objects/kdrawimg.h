#pragma once
// The image object: a picture of its own (a BMP or JPEG file, kept in the
// document inside the object's record) stretched into the object's
// rectangle, optionally keeping its aspect ratio, clipped to one of the
// figures and drawn with one colour left out.
#include "objects/drawobj.h"
#include "objects/image.h"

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
};

// Paints the source part of the picture into the rectangle (normalised),
// clipped to the figure of an image clip shape (none for clipNone and any
// other value) together with the current clip, and with the key colour left
// out when bTrans is set. The context's state is restored afterwards. The
// image object and the previews of its dialogs draw alike; on the screen
// (bScreen) a picture drawn smaller than its pixels is averaged.
void DrawClippedImage(CDC* pDC, const CRect& rect, const CImage& image, const CRect& source, int nClipShape,
                      int nStarPoints, BOOL bTrans, COLORREF crTrans, BOOL bScreen = FALSE);
