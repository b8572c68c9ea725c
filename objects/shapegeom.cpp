/*
 * Turns a box or four corner points into whole-pixel polygon or Bezier points, with the angle and
 * distance helpers that go with them. Rectangle and diamond are read straight from the corners and
 * so carry whatever rotation those have. The star, EllipseOutline, rounded rectangle and heart are
 * built upright in whole pixels, then turned about the box's integer centre through ShapeTurn and
 * rounded again. Turning before the first rounding would shift vertices. EllipseOutlineByAngle
 * stays upright.
 */
#include "objects/shapegeom.h"
#include <QtMath>
#include <algorithm>
#include <cmath>
#include "objects/numtext.h"

ShapeTurn::ShapeTurn(double theta)
{
    // Angle 0 keeps s = 0 and c = 1, which IsNone() compares exactly. An angle of 2 pi does not
    // count as none: its computed sine is a tiny non-zero number, so points still pass through the
    // arithmetic.
    if (theta != 0) {
        s = std::sin(theta);
        c = std::cos(theta);
    }
}

POINT RotatePointAbout(POINT p, POINT centre, const ShapeTurn& t)
{
    if (t.IsNone())
        return p;
    const double dx = double(p.x) - centre.x, dy = double(p.y) - centre.y;
    // With y downward a positive angle turns clockwise: for a quarter turn about (0, 0), s = 1 and
    // c is about 0, so (10, 0) goes to (0, 10), below the centre.
    return POINT(LONG(RoundHalfAway(centre.x + dx * t.c - dy * t.s)),
                 LONG(RoundHalfAway(centre.y + dx * t.s + dy * t.c)));
}

void RotatePointsAbout(POINT* points, int count, POINT centre, const ShapeTurn& turn)
{
    if (turn.IsNone())
        return;
    for (int i = 0; i < count; ++i)
        points[i] = RotatePointAbout(points[i], centre, turn);
}

double DirectionAngle(CDPoint p0, CDPoint p1)
{
    // Coincident points need this branch: they get pi/2 here, where atan2 of two zeros would give
    // zero.
    if (p1.x == p0.x)
        return p1.y > p0.y ? -M_PI / 2 : M_PI / 2;
    return std::atan2(-(p1.y - p0.y), p1.x - p0.x);
}

double PointDistance(CDPoint a, CDPoint b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

bool CornersRunClockwise(const CDPoint p[4])
{
    const double cx = (p[0].x + p[2].x) / 2.0, cy = (p[0].y + p[2].y) / 2.0;
    double a[4];
    for (int i = 0; i < 4; ++i) {
        const double dx = p[i].x - cx, dy = p[i].y - cy;
        // Avoids dividing by zero below. A point lying on the centre itself counts as straight
        // above, pi/2.
        if (dx == 0) {
            a[i] = dy <= 0 ? M_PI / 2 : 3 * M_PI / 2;
            continue;
        }
        const double b = std::atan(std::fabs(dy) / std::fabs(dx));
        if (dx > 0)
            a[i] = dy <= 0 ? b : 2 * M_PI - b;
        else
            a[i] = dy > 0 ? M_PI + b : M_PI - b;
    }
    // Going round clockwise, the angle jumps up once where it passes 0, so each corner is tried as
    // the start of three falls. For (0,0), (2,0), (2,2), (0,2) the angles are 3, 1, 7 and 5
    // quarters of pi, and starting at the third they fall 7, 5, 3, 1. Equal angles count as
    // falling, so four coincident points give true.
    for (int i = 0; i < 4; ++i)
        if (a[(i + 1) % 4] <= a[i] && a[(i + 2) % 4] <= a[(i + 1) % 4] && a[(i + 3) % 4] <= a[(i + 2) % 4])
            return true;
    return false;
}

void CornersOfRect(const CRect& rc, CDPoint corners[4])
{
    corners[0] = CDPoint(rc.left, rc.top);
    corners[1] = CDPoint(rc.right, rc.top);
    corners[2] = CDPoint(rc.right, rc.bottom);
    corners[3] = CDPoint(rc.left, rc.bottom);
}

CRect UnrotatedRect(const CDPoint corners[4], CDPoint centre)
{
    const double w = PointDistance(corners[0], corners[1]);
    const double h = PointDistance(corners[0], corners[3]);
    // The edges are rounded separately, so the size can change by a pixel: width 5 about x = 10
    // gives 8 to 13, but about x = 0 it gives -3 to 3.
    CRect r(RoundToInt(centre.x - w / 2), RoundToInt(centre.y - h / 2), RoundToInt(centre.x + w / 2),
            RoundToInt(centre.y + h / 2));
    r.NormalizeRect();
    return r;
}

namespace {
LONG truncated(double v)
{
    // Corners are checked finite and within the coordinate limits on entry.
    return LONG(v);
}

POINT midpoint(const CDPoint& a, const CDPoint& b)
{
    return POINT(truncated((a.x + b.x) / 2), truncated((a.y + b.y) / 2));
}

POINT roundedPoint(double x, double y)
{
    return POINT(LONG(RoundHalfAway(x)), LONG(RoundHalfAway(y)));
}
} // namespace

void RectangleOutline(const CDPoint corners[4], POINT out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = POINT(truncated(corners[k].x), truncated(corners[k].y));
}

void DiamondOutline(const CDPoint corners[4], POINT out[4])
{
    // For an upright box the order is left, top, right, bottom.
    out[0] = midpoint(corners[0], corners[3]);
    out[1] = midpoint(corners[0], corners[1]);
    out[2] = midpoint(corners[1], corners[2]);
    out[3] = midpoint(corners[2], corners[3]);
}

std::vector<POINT> StarOutline(const CRect& box, int nPoints, double theta)
{
    std::vector<POINT> pts;
    if (nPoints <= 0)
        return pts;
    const POINT centre = box.CenterPoint();
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    const double irx = rx * 0.4, iry = ry * 0.4;
    const ShapeTurn turn(theta);
    pts.reserve(size_t(nPoints) * 2);
    double t = M_PI / 2;
    const double half = M_PI / nPoints;
    // The count decides the end: the summed t may stay just below 5 pi / 2 after the last point,
    // and i < nPoints then prevents an extra pair. Five points put the outer tips at 90, 162, 234,
    // 306 and 378 degrees, each inner point 36 degrees further on.
    for (int i = 0; t < 5 * M_PI / 2 && i < nPoints; ++i) {
        pts.push_back(RotatePointAbout(roundedPoint(centre.x + std::cos(t) * rx, centre.y - std::sin(t) * ry), centre,
                                       turn));
        pts.push_back(RotatePointAbout(
            roundedPoint(centre.x + std::cos(t + half) * irx, centre.y - std::sin(t + half) * iry), centre, turn));
        t += 2 * M_PI / nPoints;
    }
    return pts;
}

std::vector<POINT> EllipseOutline(const CRect& box, double theta, std::vector<double>* pdx, std::vector<double>* pdy)
{
    std::vector<POINT> pts;
    const int n = std::abs(box.Width());
    // Cleared before the early return, so a caller's old directions don't survive an empty box.
    // Directions are filled only when both vectors are given; one passed alone stays empty.
    if (pdx)
        pdx->clear();
    if (pdy)
        pdy->clear();
    if (n == 0)
        return pts;
    const POINT centre = box.CenterPoint();
    const double a = std::fabs(box.Width() / 2.0), b = std::fabs(box.Height() / 2.0);
    const double a2 = a * a, b2 = b * b;
    const bool dirs = pdx && pdy;
    pts.reserve(size_t(n) * 2);
    if (dirs) {
        pdx->reserve(size_t(n) * 2 + 1);
        pdy->reserve(size_t(n) * 2 + 1);
    }
    // The height of the curve over a column; the integer centre of an odd
    // width may put the outermost column a half pixel beyond a.
    const auto height = [&](double dx) { return b * std::sqrt(std::max(0.0, 1 - dx * dx / a2)); };
    // Directions are tangents, not unit vectors. In a 10 by 10 box at dx = 3, dy is 4 and the
    // upper half gets (-1, 0.75), leftward and rising. Where dy is 0 the tangent is taken as
    // vertical, which also avoids the division in a box of height 0.
    const auto dir = [&](double u, double v) {
        if (dirs) {
            pdx->push_back(u);
            pdy->push_back(v);
        }
    };
    // Upper half, right to left.
    for (int x = box.right; x > box.left; --x) {
        const double dx = double(x) - centre.x;
        const double dy = x == box.right ? 0 : height(dx);
        pts.push_back(roundedPoint(centre.x + dx, centre.y - dy));
        if (x > centre.x)
            dy == 0 ? dir(0, 1) : dir(-1, dx * b2 / (a2 * dy));
        else if (x == centre.x)
            dir(-1, 0);
        else
            dy == 0 ? dir(0, -1) : dir(-1, dx * b2 / (a2 * dy));
    }
    // Lower half, left to right.
    for (int x = box.left; x < box.right; ++x) {
        const double dx = double(x) - centre.x;
        // The end column is put on the centre's row by force. For a box from 0 to 5 the integer
        // centre is 2 and a is 2.5, so at x = 0 the formula would give 0.6 b instead of 0. Each
        // loop leaves out the other's starting column, so neither end is doubled.
        const double dy = x == box.left ? 0 : height(dx);
        pts.push_back(roundedPoint(centre.x + dx, centre.y + dy));
        if (x < centre.x)
            dy == 0 ? dir(0, -1) : dir(1, dx * b2 / (a2 * dy));
        else if (x == centre.x)
            dir(1, 0);
        else
            dy == 0 ? dir(0, 1) : dir(1, dx * b2 / (a2 * dy));
    }
    const ShapeTurn turn(theta);
    RotatePointsAbout(pts.data(), int(pts.size()), centre, turn);
    if (dirs) {
        // The directions have y upward and the turn is meant for y downward, so the signs of s are
        // the reverse of those in RotatePointAbout: a quarter turn takes up (0, 1) to right (1,
        // 0).
        if (!turn.IsNone())
            for (size_t i = 0; i < pdx->size(); ++i) {
                const double u = (*pdx)[i], v = (*pdy)[i];
                (*pdx)[i] = u * turn.c + v * turn.s;
                (*pdy)[i] = v * turn.c - u * turn.s;
            }
        // Closing comes after the turn so that the copy is turned too. A box with right less than
        // left has passed the width test but run neither loop, leaving no front() to copy.
        if (!pdx->empty()) {
            pdx->push_back(pdx->front());
            pdy->push_back(pdy->front());
        }
    }
    return pts;
}

std::vector<POINT> EllipseOutlineByAngle(const CRect& box)
{
    const POINT centre = box.CenterPoint();
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    std::vector<POINT> pts{POINT(RoundToInt(centre.x + rx), centre.y)};
    const double larger = std::max(std::fabs(rx), std::fabs(ry));
    if (larger <= 0)
        return pts;
    // One step moves at most about a pixel along the curve. A larger half extent of 10 gives steps
    // of 0.1, k up to 62 and 63 points in all.
    const double step = 1.0 / larger;
    for (int k = 1; k * step < 2 * M_PI; ++k) {
        const double a = k * step;
        pts.push_back(POINT(RoundToInt(std::cos(a) * rx + centre.x), RoundToInt(std::sin(a) * ry + centre.y)));
    }
    return pts;
}

void RoundRectOutline(const CRect& box, CSize corner, double theta, POINT out[kRoundRectPoints])
{
    const double L = box.left, T = box.top, R = box.right, B = box.bottom;
    const double rx = corner.cx / 2.0, ry = corner.cy / 2.0;
    // The quarter turns in 20 steps, the same for every corner drawn.
    struct Steps {
        double s[21], c[21];
        Steps()
        {
            const double step = M_PI / 40;
            for (int k = 1; k <= 20; ++k) {
                s[k] = std::sin(k * step);
                c[k] = std::cos(k * step);
            }
        }
    };
    static const Steps steps;
    // Each corner takes 22 points: two ends of straight edges, fixed here, and 20 arc points
    // between them. The arcs use these rounded ends as their centre coordinates, so the ends must
    // be set first. The corner is not limited here; if corner.cx exceeds the box width, the ends
    // of the top edge change places.
    out[0] = POINT(RoundToInt(L + rx), box.top);
    out[21] = POINT(box.left, RoundToInt(T + ry));
    out[22] = POINT(box.left, RoundToInt(B - ry));
    out[43] = POINT(RoundToInt(L + rx), box.bottom);
    out[44] = POINT(RoundToInt(R - rx), box.bottom);
    out[65] = POINT(box.right, RoundToInt(B - ry));
    out[66] = POINT(box.right, RoundToInt(T + ry));
    out[87] = POINT(RoundToInt(R - rx), box.top);
    for (int k = 1; k <= 20; ++k) {
        const double s = steps.s[k], c = steps.c[k];
        out[k] = roundedPoint(out[0].x - s * rx, out[21].y - c * ry);
        out[22 + k] = roundedPoint(out[43].x - c * rx, out[22].y + s * ry);
        out[44 + k] = roundedPoint(out[44].x + s * rx, out[65].y + c * ry);
        out[66 + k] = roundedPoint(out[87].x + c * rx, out[66].y - s * ry);
    }
    RotatePointsAbout(out, kRoundRectPoints, box.CenterPoint(), ShapeTurn(theta));
}

void HeartOutline(const CRect& box, double theta, POINT out[kHeartPoints])
{
    const LONG L = box.left, T = box.top, R = box.right, B = box.bottom;
    const LONG w = box.Width(), h = box.Height(), cx = box.CenterPoint().x;
    POINT* p = out;
    // Points 0, 3, 6 and 9 are the curve ends of the left half, the others its control points, so
    // each end must be set before the controls derived from it. A 90 by 90 box at the origin gives
    // p[0] = (45, 18), p[3] = (18, 0) and p[1] = (33, 3).
    p[0] = POINT(cx, T + h / 5);
    p[3] = POINT(L + w / 5, T);
    p[1] = POINT(p[0].x - 4 * (p[0].x - p[3].x) / 9, p[3].y + (p[0].y - p[3].y) / 6);
    p[2] = POINT(p[0].x - 2 * (p[0].x - p[3].x) / 3, p[3].y);
    p[6] = POINT(L, T + 4 * h / 15);
    p[4] = POINT(p[3].x - (p[3].x - p[6].x) / 3, p[3].y);
    p[5] = POINT(p[6].x, p[3].y + (p[6].y - p[3].y) / 5);
    p[9] = POINT(cx, B);
    p[7] = POINT(p[6].x, p[6].y + 6 * (p[9].y - p[6].y) / 22);
    p[8] = POINT(p[6].x + (p[9].x - p[6].x) / 5, p[6].y + 14 * (p[9].y - p[6].y) / 22);
    // Mirrors points 8 to 0 into 10 to 18. With an odd width the path ends a pixel beside its
    // start: for 0 to 91, p[0].x is 45 and p[18].x is 46.
    for (int i = 10; i < kHeartPoints; ++i)
        p[i] = POINT(R - (p[18 - i].x - L), p[18 - i].y);
    RotatePointsAbout(out, kHeartPoints, box.CenterPoint(), ShapeTurn(theta));
}
