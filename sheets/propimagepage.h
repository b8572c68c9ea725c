#pragma once
// The image page: clip shape, star points, transparent colour and keep-aspect
// of one image object or of a selection of them, a preview of one object's
// picture with the page's settings, and a new picture from a file. Only what
// the user changed is written, on OK.
#include "platform/wintypes.h"
#include "sheets/imageobjfiledlg.h"
#include "sheets/proppage.h"

class CColorStatic;
class CImageFitStatic;
class CKDrawImg;
class QLabel;
class QPushButton;

// The colour the swatch shows for differing colours.
constexpr COLORREF kImageMixedColor = RGB(236, 233, 216);

class CPropImagePage : public CDrawPropPage {
public:
    CPropImagePage();

    void LoadFromObjects(CDrawObjPtrList* pList);
    void ApplyToObjects(CDrawObjPtrList* pList);
    void UpdatePreview();

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The buttons' work: a new picture from a file, the colour from the
    // picture, the colour from the colour dialog.
    void OnChangePicture();
    void OnPickFromPicture();
    void OnColorClicked();

    int m_nShape = -1;
    int m_nPoints = -1;
    int m_nTrans = -1;
    COLORREF m_crTrans = kImageMixedColor;
    // The colours of the objects differ (kept apart from the colour, so an
    // object of exactly the stand-in colour is no selection of differing ones).
    bool m_bColorMixed = true;
    int m_nAspectLock = -1;
    struct Changes {
        BOOL picture, shape, points, trans, color, aspect;
    } m_changes{};

    CImageFitStatic* m_pPreview = nullptr;

private:
    void BuildControls();
    void UpdateControlStates();
    void OnShapeChanged();
    void OnPointsChanged();
    void Toggle(QCheckBox* box, int* pValue, BOOL* pChanged);
    void TakeColor(COLORREF color);

    CImageShapeControls m_shape;
    QCheckBox* m_pTrans = nullptr;
    CColorStatic* m_pSwatch = nullptr;
    QCheckBox* m_pAspect = nullptr;
    QPushButton* m_pPick = nullptr;
};
