#pragma once
// The general page: position and size in the document's unit, the lock and
// the keep-aspect flag, for objects of any kinds. Written on OK or Apply.
#include <QLabel>
#include "sheets/drawproppage.h"
#include "sheets/numedits.h"

class CDrawObj;
class CDrawObjPtrList;
class CLayboardDoc;

class CPropGeneralPage : public CDrawPropPage {
public:
    CPropGeneralPage();

    void LoadFromObjects(CDrawObjPtrList* pList);
    void ApplyToObjects(CDrawObjPtrList* pList);
    void SetUnitLabels(int nUnit);
    void UpdateControlStates();

    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnOK() override;

    int m_nUnit = 4;
    double m_dAspect = 0.0;
    int m_nLock = -1, m_nKeepAspect = -1;
    int m_nLeft = -1, m_nTop = -1, m_nWidth = -1, m_nHeight = -1;
    BOOL m_bLockChanged = FALSE, m_bKeepChanged = FALSE;
    BOOL m_bLeftChanged = FALSE, m_bTopChanged = FALSE, m_bWidthChanged = FALSE, m_bHeightChanged = FALSE;

private:
    void BuildControls();
    void OnPositionChanged(bool bTop);
    void OnSizeChanged(bool bHeight);
    void OnLockClicked();
    void OnKeepAspectClicked();
    void GetResolution(int* pDpiX, int* pDpiY) const;
    // The number box k (left, top, width, height) holds and its pixels;
    // false for a box that holds no number (empty, a lone sign or point).
    bool BoxPixels(int k, double* pValue, int* pPixels) const;
    QString UnitText(double dPixels, int nDpi) const;
    // Refuses, with the range of the box that goes past it, bounds that
    // an object of the list could not be saved with.
    BOOL CheckBoundsLimits();

    CThreeStateCheck* m_pLockBox = nullptr;
    CThreeStateCheck* m_pKeepBox = nullptr;
    CSignedNumEdit* m_pEdit[4] = {};  // left, top, width, height
    QLabel* m_pUnit[4] = {};
    // A size edit being filled by the keep-aspect rule of the other.
    bool m_bCoupling = false;
};
