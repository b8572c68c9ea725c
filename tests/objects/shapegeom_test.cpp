// The figures' outline points, for boxes and rotations given as numbers.
#include <gtest/gtest.h>
#include <QtMath>
#include <cmath>
#include "objects/shapegeom.h"

TEST(ShapeGeometry, RotationRoundsEachPointHalfAway)
{
    const POINT c(100, 100);
    // A quarter turn clockwise on the screen takes the right to the bottom.
    EXPECT_EQ(RotatePointAbout(POINT(150, 100), c, ShapeTurn(M_PI / 2)), POINT(100, 150));
    EXPECT_EQ(RotatePointAbout(POINT(150, 100), c, ShapeTurn(-M_PI / 2)), POINT(100, 50));
    // 30 degrees: (100 + 50 cos 30, 100 + 50 sin 30) = (143.30, 125).
    EXPECT_EQ(RotatePointAbout(POINT(150, 100), c, ShapeTurn(M_PI / 6)), POINT(143, 125));
    EXPECT_TRUE(ShapeTurn(0).IsNone());
}

TEST(ShapeGeometry, DirectionAngles)
{
    struct Case {
        CDPoint p0, p1;
        double angle;
    } cases[] = {
        {{0, 0}, {100, 100}, -M_PI / 4},   // down and right on the screen
        {{0, 0}, {0, 50}, -M_PI / 2},      // straight down
        {{0, 0}, {0, -50}, M_PI / 2},      // straight up
        {{0, 0}, {0, 0}, M_PI / 2},        // no length
        {{10, 10}, {-10, 10}, -M_PI},      // left: atan2 of -0 gives -pi
        {{200, 100}, {250, 100}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DirectionAngle(c.p0, c.p1), c.angle) << c.p1.x << "," << c.p1.y;
}

TEST(ShapeGeometry, UnrotatedBoxOfTurnedCorners)
{
    // A 200 x 100 box turned by 90 degrees about (200, 100).
    const CDPoint corners[4] = {{150, 0}, {150, 200}, {250, 200}, {250, 0}};
    EXPECT_EQ(UnrotatedRect(corners, CDPoint(200, 100)), CRect(100, 50, 300, 150));
    CDPoint plain[4];
    CornersOfRect(CRect(10, 20, 30, 40), plain);
    EXPECT_EQ(plain[2], CDPoint(30, 40));
    EXPECT_EQ(UnrotatedRect(plain, CDPoint(20, 30)), CRect(10, 20, 30, 40));
}

TEST(ShapeGeometry, RectangleAndDiamondTruncate)
{
    const CDPoint corners[4] = {{10.9, 20.5}, {-3.7, 20.5}, {-3.7, 41.2}, {10.9, 41.2}};
    POINT r[4], d[4];
    RectangleOutline(corners, r);
    EXPECT_EQ(r[0], POINT(10, 20));
    EXPECT_EQ(r[1], POINT(-3, 20));  // toward zero
    DiamondOutline(corners, d);
    EXPECT_EQ(d[0], POINT(10, 30));  // corners 0 and 3: (10.9, 30.85)
    EXPECT_EQ(d[1], POINT(3, 20));   // corners 0 and 1: (3.6, 20.5)
    EXPECT_EQ(d[2], POINT(-3, 30));
    EXPECT_EQ(d[3], POINT(3, 41));
}

TEST(ShapeGeometry, StarPoints)
{
    const std::vector<POINT> star = StarOutline(CRect(0, 0, 100, 100), 5, 0);
    ASSERT_EQ(star.size(), 10u);
    EXPECT_EQ(star[0], POINT(50, 0));   // the top tip
    EXPECT_EQ(star[1], POINT(38, 34));  // (50 + cos(0.7pi) 20, 50 - sin(0.7pi) 20)
    EXPECT_EQ(star[2], POINT(2, 35));   // the next tip, anticlockwise
    // Turned a quarter clockwise, the top tip points right.
    const std::vector<POINT> turned = StarOutline(CRect(0, 0, 100, 100), 5, M_PI / 2);
    EXPECT_EQ(turned[0], POINT(100, 50));
    EXPECT_EQ(StarOutline(CRect(0, 0, 100, 100), 8, 0).size(), 16u);
}

TEST(ShapeGeometry, EllipseVertexPerColumn)
{
    std::vector<double> dx, dy;
    const std::vector<POINT> e = EllipseOutline(CRect(0, 0, 4, 10), 0, &dx, &dy);
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0], POINT(4, 5));  // the right side at the centre's height
    EXPECT_EQ(e[2], POINT(2, 0));  // the top at the centre column
    EXPECT_EQ(e[4], POINT(0, 5));  // the left side
    EXPECT_EQ(e[6], POINT(2, 10));
    ASSERT_EQ(dx.size(), 9u);
    EXPECT_EQ(dx[0], 0);  // going up at the right side
    EXPECT_EQ(dy[0], 1);
    EXPECT_EQ(dx[2], -1);  // going left at the top
    EXPECT_EQ(dy[2], 0);
    EXPECT_EQ(dx[8], dx[0]);
    // Turned a quarter clockwise the first vertex lies at the bottom, going right.
    const std::vector<POINT> t = EllipseOutline(CRect(0, 0, 4, 10), M_PI / 2, &dx, &dy);
    EXPECT_EQ(t[0], POINT(2, 7));
    EXPECT_NEAR(dx[0], 1, 1e-12);
    EXPECT_NEAR(dy[0], 0, 1e-12);
    EXPECT_TRUE(EllipseOutline(CRect(5, 5, 5, 50), 0).empty());
    // An odd width with an integer centre keeps every vertex in the box.
    for (POINT p : EllipseOutline(CRect(-5, 0, 0, 20), 0))
        EXPECT_TRUE(p.x >= -5 && p.x <= 0 && p.y >= 0 && p.y <= 20);
}

TEST(ShapeGeometry, RoundedRectangle)
{
    POINT p[kRoundRectPoints];
    RoundRectOutline(CRect(0, 0, 200, 100), CSize(40, 20), 0, p);
    EXPECT_EQ(p[0], POINT(20, 0));
    EXPECT_EQ(p[21], POINT(0, 10));
    EXPECT_EQ(p[20], p[21]);  // each arc ends on the next fixed point
    EXPECT_EQ(p[10], POINT(6, 3));  // the middle of the arc: 20 - 20 sin 45, 10 - 10 cos 45
    EXPECT_EQ(p[43], POINT(20, 100));
    EXPECT_EQ(p[65], POINT(200, 90));
    EXPECT_EQ(p[87], POINT(180, 0));
    // No rounding: a rectangle with repeated points.
    RoundRectOutline(CRect(0, 0, 200, 100), CSize(0, 0), 0, p);
    for (const POINT& q : p)
        EXPECT_TRUE((q.x == 0 || q.x == 200) && (q.y == 0 || q.y == 100));
}

TEST(ShapeGeometry, HeartPoints)
{
    POINT p[kHeartPoints];
    HeartOutline(CRect(0, 0, 150, 150), 0, p);
    EXPECT_EQ(p[0], POINT(75, 30));
    EXPECT_EQ(p[3], POINT(30, 0));
    EXPECT_EQ(p[6], POINT(0, 40));
    EXPECT_EQ(p[9], POINT(75, 150));
    EXPECT_EQ(p[18], POINT(75, 30));
    EXPECT_EQ(p[12], POINT(150, 40));  // the mirror of p6
    HeartOutline(CRect(0, 0, 150, 150), M_PI, p);
    EXPECT_EQ(p[9], POINT(75, 0));  // upside down
}

TEST(ShapeGeometry, CornerOrder)
{
    CDPoint c[4];
    CornersOfRect(CRect(0, 0, 100, 50), c);
    EXPECT_TRUE(CornersRunClockwise(c));
    CornersOfRect(CRect(100, 0, 0, 50), c);  // mirrored left to right
    EXPECT_FALSE(CornersRunClockwise(c));
    CornersOfRect(CRect(100, 50, 0, 0), c);  // mirrored both ways
    EXPECT_TRUE(CornersRunClockwise(c));
}
