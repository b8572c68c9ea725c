#pragma once
// Display units and exact coordinate mapping. Positions live in pixels of the
// background image; the user sees them in the document's unit. The exact
// mapping lands a logical point on the same device pixel as the drawing does,
// rounding half away from zero after forming the product in double.
#include "objects/numtext.h"
#include "platform/dc.h"
#include "platform/geometry.h"

enum UnitCode { unitMillimetre = 0, unitInch = 1, unitPoint = 2, unitCentimetre = 3, unitPixel = 4 };

// A resolution of 0 or below gives 0 (no value can be converted through it).
double PixelsToUnit(int nUnit, int nDpi, double dPixels);
double UnitToPixels(int nUnit, int nDpi, double dValue);
// Pixels and unknown units give 0.
double UnitToInches(int nUnit, double dValue);
// A value in the unit to two decimals inside a range (bUp for its low end),
// so that the range shown takes only pixels within it.
double InwardHundredths(double v, bool bUp);

struct RulerStep {
    int nStep = 0;             // in display units
    double dScreenPixels = 0;  // the step's length on the screen
    double dImagePixels = 0;   // the step's length in image pixels
};
// The tick step for one screen centimetre's worth of the unit: 1, 2, 5, 10,
// 20, 50, 100 or 200. A zoom of 0 or below counts as infinitely small (200).
void GetRulerStep(int nUnit, int nScreenDpi, double dZoom, int nImageDpi, RulerStep* pResult);

// The mapping values of a device context, read once per conversion.
struct CMappingValues {
    int nMapMode = 1;
    CPoint windowOrg;
    CSize windowExt{1, 1};
    CPoint viewportOrg;
    CSize viewportExt{1, 1};
};

// One coordinate, logical to device and back, in MM_ANISOTROPIC. A zero
// extent on the dividing side maps every coordinate to the other origin.
LONG MapLogicalToDevice(LONG v, LONG windowOrg, LONG windowExt, LONG viewportOrg, LONG viewportExt);
LONG MapDeviceToLogical(LONG v, LONG windowOrg, LONG windowExt, LONG viewportOrg, LONG viewportExt);

// The rectangle's left and right map as x, top and bottom as y, each on its
// own; it is not normalised.
void LPtoDPExactRect(const CMappingValues& m, CRect* pRect);
void LPtoDPExactPoints(const CMappingValues& m, CPoint* pPoints, int nCount);
void DPtoLPExactRect(const CMappingValues& m, CRect* pRect);
void DPtoLPExactPoints(const CMappingValues& m, CPoint* pPoints, int nCount);

// Over a device context: in MM_ANISOTROPIC the exact mapping above, in any
// other mode the context's own LPtoDP or DPtoLP. DC needs GetMapMode,
// GetWindowOrg, GetWindowExt, GetViewportOrg, GetViewportExt, LPtoDP and DPtoLP.
template <class DC> CMappingValues MappingOf(DC* pDC)
{
    CMappingValues m;
    m.nMapMode = pDC->GetMapMode();
    m.windowOrg = pDC->GetWindowOrg();
    m.windowExt = pDC->GetWindowExt();
    m.viewportOrg = pDC->GetViewportOrg();
    m.viewportExt = pDC->GetViewportExt();
    return m;
}

template <class DC> void LPtoDPExactRect(DC* pDC, CRect* pRect)
{
    const CMappingValues m = MappingOf(pDC);
    if (m.nMapMode == MM_ANISOTROPIC)
        LPtoDPExactRect(m, pRect);
    else
        pDC->LPtoDP(pRect);
}
template <class DC> void LPtoDPExactPoints(DC* pDC, CPoint* pPoints, int nCount)
{
    const CMappingValues m = MappingOf(pDC);
    if (m.nMapMode == MM_ANISOTROPIC)
        LPtoDPExactPoints(m, pPoints, nCount);
    else
        pDC->LPtoDP(pPoints, nCount);
}
template <class DC> void DPtoLPExactRect(DC* pDC, CRect* pRect)
{
    const CMappingValues m = MappingOf(pDC);
    if (m.nMapMode == MM_ANISOTROPIC)
        DPtoLPExactRect(m, pRect);
    else
        pDC->DPtoLP(pRect);
}
template <class DC> void DPtoLPExactPoints(DC* pDC, CPoint* pPoints, int nCount)
{
    const CMappingValues m = MappingOf(pDC);
    if (m.nMapMode == MM_ANISOTROPIC)
        DPtoLPExactPoints(m, pPoints, nCount);
    else
        pDC->DPtoLP(pPoints, nCount);
}
