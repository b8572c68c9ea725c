#pragma once
// The shape page: kind, star points, rotation, the pen and the brush of one
// shape or of a selection of shapes, with a preview of the settings. Only
// what the user changed is written, on OK.
#include <QComboBox>
#include <QLabel>
#include <QWidget>
#include "platform/gdiobj.h"
#include "platform/wintypes.h"
#include "sheets/numedits.h"
#include "sheets/drawproppage.h"

class CColorButton;
class CGroupBox;
class CKDrawRect;
class QGroupBox;

// The settings painted by the shape's own painters, unrotated, inside the
// control less a 10-pixel margin.
class CShapePreviewStatic : public QWidget {
public:
    explicit CShapePreviewStatic(QWidget* parent = nullptr);
    int m_nShape = 0;
    int m_nStarNum = 5;
    BOOL m_bShowOutline = TRUE;
    BOOL m_bDash = FALSE;
    int m_nDashLength = 10;
    int m_nDashGap = 10;
    LOGPEN m_logpen{PS_INSIDEFRAME, {2, 2}, RGB(0, 0, 0)};
    LOGBRUSH m_logbrush{BS_SOLID, RGB(0x80, 0x80, 0xFF), 4};

protected:
    void paintEvent(QPaintEvent*) override;
};

// The colour the swatches show for differing colours (the page keeps
// whether they differ apart, so a shape of exactly this colour is no
// selection of differing ones).
constexpr COLORREF kMixedColor = 0x00D8E9EC;

class CPropShapePage : public CDrawPropPage {
public:
    CPropShapePage();

    void LoadFromObjects(CDrawObjPtrList* pList);
    void ApplyToObjects(CDrawObjPtrList* pList);
    BOOL CanPreview() const;
    void UpdatePreview();
    void UpdateControlStates();

    BOOL OnInitDialog() override;
    // A kind or rotation that would leave a shape its reader refuses keeps
    // the page, as a value the general page cannot take: the rotation box
    // names the angles the shape takes, a kind the widths it takes.
    BOOL OnKillActive() override;
    void OnOK() override;

    int m_nKind = -1, m_nHatch = -1, m_nStarNum = -1, m_nRotation = -1;
    int m_nDashLength = -1, m_nDashGap = -1, m_nPenWidth = -1;
    int m_nShowOutline = -1, m_nDash = -1, m_nShowBrush = -1;
    COLORREF m_crPen = 0, m_crBrush = 0;
    bool m_bPenMixed = false, m_bBrushMixed = false;
    struct Marks {
        BOOL kind, star, rotation, outline, penColor, penWidth, dash, dashLength, dashGap, brush, brushColor;
    } m_marks{};

    CShapePreviewStatic* m_pPreview = nullptr;

private:
    void BuildControls();
    void OnKindChanged();
    void OnNumberChanged(int nIndex);
    void OnCheckClicked(QCheckBox* box, int* pValue, BOOL* pMark);
    void OnPenColor();
    void OnBrushColor();
    void PickColor(COLORREF* pColor, bool* pMixed, CColorButton* pButton, BOOL* pMark);
    void SetEdit(int nIndex, int nValue);
    // The kind and angle the page gives the shape (degrees -1: its own).
    void ApplyFigure(CKDrawRect* s, int nDegrees) const;

    QComboBox* m_pKind = nullptr;
    QComboBox* m_pHatch = nullptr;
    // star points, rotation, pen width, dash length, dash gap
    CCharFilterEdit* m_pEdit[5] = {};
    QLabel* m_pStarLabel = nullptr;
    QLabel *m_pPenColorLabel = nullptr, *m_pPenWidthLabel = nullptr, *m_pDashLengthLabel = nullptr,
           *m_pDashGapLabel = nullptr, *m_pBrushColorLabel = nullptr, *m_pHatchLabel = nullptr;
    QCheckBox *m_pOutline = nullptr, *m_pDashBox = nullptr, *m_pBrushBox = nullptr;
    CColorButton *m_pPenColor = nullptr, *m_pBrushColor = nullptr;
    QGroupBox* m_pBrushGroup = nullptr;
};
