#pragma once
// The outline geometry of the layout's figures, in integer document pixels:
// rectangle, diamond, star, ellipse, rounded rectangle and heart, for a box
// and a rotation. The shape object draws them; the image object clips its
// picture to the same figures. Nothing here needs an object.
//
// Rotations are in screen orientation (y downward, clockwise positive), the
// negated angle of a shape; each rotated point is rounded half away from zero
// on its own, which is what the drawn pixels rely on.
#include <vector>
#include "platform/gdiobj.h"
#include "platform/geometry.h"

// The kinds of the shape object (its m_nShape).
enum ShapeType {
    shapeLine = 0,
    shapeRectangle = 1,
    shapeEllipse = 2,
    shapeRoundRect = 3,
    shapeStar = 4,
    shapeDiamond = 5,
    shapeHeart = 6,
    shapeNew = 7,
};

// The slope that stands for a vertical edge.
constexpr double kVerticalSlope = 1.7e308;

// The star point counts a figure may have (the dialogs offer 5 to 10).
constexpr int kMinStarPoints = 2;
constexpr int kMaxStarPoints = 1000;

// The points of a rounded rectangle's polygon and of a heart's Bezier path.
constexpr int kRoundRectPoints = 88;
constexpr int kHeartPoints = 19;

// A rotation by theta radians, screen orientation; theta 0 is exactly none.
struct ShapeTurn {
    double s = 0, c = 1;
    ShapeTurn() = default;
    explicit ShapeTurn(double theta);
    bool IsNone() const { return s == 0 && c == 1; }
};

// p turned about the centre: (RoundHalfAway(C.x + dx c - dy s),
// RoundHalfAway(C.y + dx s + dy c)).
POINT RotatePointAbout(POINT p, POINT centre, const ShapeTurn& turn);
void RotatePointsAbout(POINT* points, int count, POINT centre, const ShapeTurn& turn);

// The angle of the direction from p0 to p1, radians with the y axis upward
// (counter-clockwise positive on the screen), -pi to pi: straight below -pi/2,
// straight above or on p0 pi/2.
double DirectionAngle(CDPoint p0, CDPoint p1);
double PointDistance(CDPoint a, CDPoint b);

// TRUE when the four points run clockwise on the screen around the middle of
// the first and the third: their angles seen from there (y upward, 0 to 2pi)
// fall from some start on.
bool CornersRunClockwise(const CDPoint corners[4]);

// The four corners of a rectangle in cyclic order: (left, top), (right, top),
// (right, bottom), (left, bottom).
void CornersOfRect(const CRect& rc, CDPoint corners[4]);

// The unrotated box of a figure: the side lengths corner 0 to 1 and corner 0
// to 3 centred on centre, each coordinate rounded half away from zero, then
// normalised.
CRect UnrotatedRect(const CDPoint corners[4], CDPoint centre);

// The four corners, each coordinate truncated toward zero.
void RectangleOutline(const CDPoint corners[4], POINT out[4]);
// The midpoints of corners 0-3, 0-1, 1-2 and 2-3, truncated toward zero.
void DiamondOutline(const CDPoint corners[4], POINT out[4]);

// A star of nPoints points in the box (outer, inner, outer ...): the first
// point is the top tip of the unrotated star, the inner points lie at 0.4 of
// the half extents. Turned about the box's centre point.
std::vector<POINT> StarOutline(const CRect& box, int nPoints, double theta);

// An ellipse inscribed in the box as one vertex per pixel column on each half
// (2 x width vertices), starting on the right side at the centre's height and
// running over the top. The travel direction of each vertex (y upward, the
// first repeated at the end: one more entry than vertices) goes to pdx and
// pdy when given. A box of width 0 gives no points.
std::vector<POINT> EllipseOutline(const CRect& box, double theta, std::vector<double>* pdx = nullptr,
                                  std::vector<double>* pdy = nullptr);

// An ellipse inscribed in the box traced by angle, as the image clips take
// it: from the right end of the horizontal axis, then one vertex per step of
// 1 / the larger half extent radians (y downward: the lower half first), each
// rounded half away from zero. A box without extent gives the first point only.
std::vector<POINT> EllipseOutlineByAngle(const CRect& box);

// A rounded rectangle of 88 points with corner ellipses of corner.cx by
// corner.cy, starting at the top edge's left end of the straight part and
// running anticlockwise on the screen (left side first).
void RoundRectOutline(const CRect& box, CSize corner, double theta, POINT out[kRoundRectPoints]);

// The 19 points of the heart's six cubic Bezier segments (integer arithmetic,
// divisions truncating): from the notch at a fifth of the height below the
// top over the left lobe to the tip at the bottom centre and back over the
// right lobe to the notch.
void HeartOutline(const CRect& box, double theta, POINT out[kHeartPoints]);
