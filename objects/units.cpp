/*
 * Converts lengths between pixels and display units through a dots-per-inch resolution, and maps
 * coordinates between a window and a viewport. The ruler step builds on the unit conversions: one
 * screen centimetre is taken back through the zoom to image pixels and then to the unit. The
 * rectangle and point mappings run x and y separately through the scalar functions, each with its
 * own origin and extent.
 */
#include "objects/units.h"
#include <cmath>
#include <limits>

double PixelsToUnit(int nUnit, int nDpi, double dPixels)
{
    // Pixels need no resolution, so this test comes first and the value passes through even when
    // nDpi is 0.
    if (nUnit == unitPixel)
        return dPixels;
    if (nDpi <= 0)
        return 0;
    switch (nUnit) {
    case unitMillimetre: return dPixels * 25.4 / nDpi;
    case unitInch: return dPixels / nDpi;
    case unitPoint: return dPixels * 72 / nDpi;
    case unitCentimetre: return dPixels * 2.54 / nDpi;
    default: return 0;
    }
}

double UnitToPixels(int nUnit, int nDpi, double dValue)
{
    switch (nUnit) {
    case unitMillimetre: return nDpi * dValue / 25.4;
    case unitInch: return nDpi * dValue;
    case unitPoint: return nDpi * dValue / 72;
    case unitCentimetre: return nDpi * dValue / 2.54;
    case unitPixel: return dValue;
    default: return 0;
    }
}

double UnitToInches(int nUnit, double dValue)
{
    switch (nUnit) {
    case unitMillimetre: return dValue / 25.4;
    case unitInch: return dValue;
    case unitPoint: return dValue / 72;
    case unitCentimetre: return dValue / 2.54;
    default: return 0;
    }
}

void GetRulerStep(int nUnit, int nScreenDpi, double dZoom, int nImageDpi, RulerStep* pResult)
{
    static const int kSteps[] = {1, 2, 5, 10, 20, 50, 100, 200};
    const double screenPerCm = UnitToPixels(unitCentimetre, nScreenDpi, 1.0);
    const double imagePixels = dZoom > 0 ? screenPerCm / dZoom : std::numeric_limits<double>::infinity();
    // An infinite length skips the conversion, which would turn it into 0 for an image resolution
    // of 0 or below and so pick step 1 instead of 200.
    const double len = std::isinf(imagePixels) ? imagePixels : PixelsToUnit(nUnit, nImageDpi, imagePixels);
    // Stays 200 when no entry exceeds len, that is from 200 up to infinity.
    int step = 200;
    if (len <= 1) {
        step = 1;
    } else {
        for (size_t i = 1; i < std::size(kSteps); ++i) {
            if (kSteps[i] > len) {
                const int lower = kSteps[i - 1], upper = kSteps[i];
                // The midpoint is an integer division: between 2 and 5 it is 3, so a len of 3
                // gives step 2 and 3.2 gives step 5.
                step = len <= (lower + upper) / 2 ? lower : upper;
                break;
            }
        }
    }
    pResult->nStep = step;
    pResult->dImagePixels = UnitToPixels(nUnit, nImageDpi, step);
    pResult->dScreenPixels = dZoom > 0 ? dZoom * pResult->dImagePixels : 0;
}

LONG MapLogicalToDevice(LONG v, LONG windowOrg, LONG windowExt, LONG viewportOrg, LONG viewportExt)
{
    if (windowExt == 0)
        return viewportOrg;
    // Taking windowOrg as double keeps the subtraction from overflowing LONG. The product is
    // formed before the division: 3 with a window extent of 4 and a viewport extent of 100 gives
    // 75, plus the viewport origin.
    return RoundToInt(double(v - double(windowOrg)) * viewportExt / windowExt) + viewportOrg;
}

LONG MapDeviceToLogical(LONG v, LONG windowOrg, LONG windowExt, LONG viewportOrg, LONG viewportExt)
{
    if (viewportExt == 0)
        return windowOrg;
    return RoundToInt(double(v - double(viewportOrg)) * windowExt / viewportExt) + windowOrg;
}

namespace {
CPoint toDevice(const CMappingValues& m, CPoint p)
{
    return {MapLogicalToDevice(p.x, m.windowOrg.x, m.windowExt.cx, m.viewportOrg.x, m.viewportExt.cx),
            MapLogicalToDevice(p.y, m.windowOrg.y, m.windowExt.cy, m.viewportOrg.y, m.viewportExt.cy)};
}
CPoint toLogical(const CMappingValues& m, CPoint p)
{
    return {MapDeviceToLogical(p.x, m.windowOrg.x, m.windowExt.cx, m.viewportOrg.x, m.viewportExt.cx),
            MapDeviceToLogical(p.y, m.windowOrg.y, m.windowExt.cy, m.viewportOrg.y, m.viewportExt.cy)};
}
} // namespace

void LPtoDPExactRect(const CMappingValues& m, CRect* pRect)
{
    const CPoint tl = toDevice(m, pRect->TopLeft()), br = toDevice(m, pRect->BottomRight());
    pRect->SetRect(tl.x, tl.y, br.x, br.y);
}

void LPtoDPExactPoints(const CMappingValues& m, CPoint* pPoints, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        pPoints[i] = toDevice(m, pPoints[i]);
}

void DPtoLPExactRect(const CMappingValues& m, CRect* pRect)
{
    const CPoint tl = toLogical(m, pRect->TopLeft()), br = toLogical(m, pRect->BottomRight());
    pRect->SetRect(tl.x, tl.y, br.x, br.y);
}

void DPtoLPExactPoints(const CMappingValues& m, CPoint* pPoints, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        pPoints[i] = toLogical(m, pPoints[i]);
}

double InwardHundredths(double v, bool bUp)
{
    // The slack keeps binary rounding from moving a value that is already whole hundredths: 0.29 *
    // 100 comes out just below 29, and a plain floor would give 0.28.
    return (bUp ? std::ceil(v * 100 - 1e-6) : std::floor(v * 100 + 1e-6)) / 100;
}
