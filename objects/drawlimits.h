#pragma once
// The spans of bounds an object takes: what the general page and the
// commands that refuse a change name to the user.
#include <cmath>

class CDrawObj;

// The farthest whole pixel from `from` towards `to` that `fits` takes, with
// `from` taken; the values it takes lie in one span.
template <class Fits>
double FarthestFitting(double from, double to, Fits fits)
{
    double good = from, bad = to;
    if (fits(to))
        return to;
    while (std::fabs(bad - good) > 1) {
        const double mid = std::floor((good + bad) / 2);
        (fits(mid) ? good : bad) = mid;
    }
    return good;
}

// The span of whole pixels that bounds value k (0 left, 1 top, 2 width,
// 3 height) may take with the others as b gives them, for an object that
// takes b: where its CanTakeBounds holds around b[k].
void FittingBoundsSpan(CDrawObj* pObj, const double b[4], int k, double* pLo, double* pHi);
