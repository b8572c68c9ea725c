// The shape object's geometry: construction, rotation, handles, keep-aspect
// resize, corner order and cursors, and the undo of its edits.
#include <gtest/gtest.h>
#include <QtMath>
#include <cmath>
#include <functional>
#include "objects/kdrawrect.h"
#include "objects/numtext.h"
#include "objfakes.h"
#include "platform/profile.h"
#include "resources/cursors.h"

namespace {
// Shape angles are in radians, while the tests list theirs in degrees and multiply by this: 30 *
// kDeg is about 0.5236.
constexpr double kDeg = M_PI / 180;

// Supplies a document wired to a view, plus two builders for shapes that have already been turned.
// gtest builds a new fixture for each test, so no view, document or profile scope is carried from
// one test to the next.
class Shapes : public ::testing::Test {
protected:
    // The members are destroyed in reverse order. The document goes before the view it points to,
    // and the profile scope outlives both.
    ProfileScope profile;
    FakeView view;
    FakeDoc doc;
    void SetUp() override { doc.view = &view; }
    // A shape as the attribute sheet leaves a new one: a kind and the angle
    // applied once, which puts corner 0 on the rotation handle's side.
    std::unique_ptr<CKDrawRect> Made(const CRect& rc, int kind = shapeRectangle, double angle = 0)
    {
        auto s = std::make_unique<CKDrawRect>(rc, &doc);
        s->SetShape(kind);
        // Even an angle of 0 changes the corners. The rectangle (100, 50, 300, 150) starts with
        // corner 0 at (100, 50) and runs clockwise; afterwards corner 0 is (300, 50) and the order
        // runs counterclockwise. Tests that need the untouched order build a CKDrawRect directly
        // instead.
        s->SetAngle(angle);
        s->UpdateBoundsFromPoints();
        return s;
    }
    // As Made, with the turned corners exactly on the edges' slopes rather
    // than at whole pixels.
    std::unique_ptr<CKDrawRect> Exact(const CRect& rc, int kind, double angle)
    {
        // SetAngle leaves exact slopes but corners at whole pixels. Only the corners are rewritten
        // here, so that a test can compare edge directions to within 1e-9.
        auto s = Made(rc, kind, angle);
        // The sign is reversed because y grows downwards: a positive shape angle turns
        // counterclockwise on the screen, while the formulas below turn the other way for a
        // positive t.
        const double t = -s->GetAngle(), w = rc.Width() / 2.0, h = rc.Height() / 2.0;
        // Half-extent offsets from the centre, in the order SetAngle gives: top right, top left,
        // bottom left, bottom right. For 200 x 100 at 30 degrees, corner 0 is x = 200 + 86.6 - 25
        // = 261.6 and y = 100 - 50 - 43.3 = 6.7, the point RotateAndBack expects rounded to (262,
        // 7).
        const double frame[4][2] = {{w, -h}, {-w, -h}, {-w, h}, {w, h}};
        for (int k = 0; k < 4; ++k)
            s->m_ptCorner[k] = CDPoint(s->m_ptCenter.x + frame[k][0] * std::cos(t) - frame[k][1] * std::sin(t),
                                       s->m_ptCenter.y + frame[k][0] * std::sin(t) + frame[k][1] * std::cos(t));
        s->UpdateBoundsFromPoints();
        return s;
    }
};

// Compares the corners by index, so a mirrored order fails even when the outline is the same. A
// list shorter than four leaves the remaining corners unchecked.
void ExpectCorners(const CKDrawRect& s, std::initializer_list<CDPoint> want)
{
    int k = 0;
    for (const CDPoint& p : want) {
        EXPECT_NEAR(s.m_ptCorner[k].x, p.x, 1e-9) << "corner " << k;
        EXPECT_NEAR(s.m_ptCorner[k].y, p.y, 1e-9) << "corner " << k;
        ++k;
    }
}

// The cross product of a-b and c-d, zero when they are parallel. With c equal to a, dividing by
// the length of a-b gives the signed distance of d from that line: a (0, 0), b (10, 0), d (5, 3)
// gives 30 / 10 = 3.
double Cross(CDPoint a, CDPoint b, CDPoint c, CDPoint d)
{
    return (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
}

// The angle between the directions a-b and c-d, 0 to pi/2.
double Turn(CDPoint a, CDPoint b, CDPoint c, CDPoint d)
{
    // Taking the remainder by pi makes opposite directions equal: 179 and -1 degrees differ by
    // 180, which becomes 0. An edge that is reversed because a handle was dragged past the other
    // side therefore still counts as keeping its direction.
    const double t = std::remainder(std::atan2(b.y - a.y, b.x - a.x) - std::atan2(d.y - c.y, d.x - c.x), M_PI);
    return std::fabs(t);
}

// Everything an undo restores.
struct Geometry {
    // A copy by value, so a snapshot taken before an edit does not follow the shape. A new
    // geometric field of the shape has to be added here, in the constructor and in operator==, or
    // the undo tests will not notice when it is lost.
    CRect rect;
    CDPoint corners[4], rotation, rounding, center;
    CSize corner;
    double slope[4];
    double w, h, r;
    explicit Geometry(const CKDrawRect& s)
        : rect(s.m_position), rotation(s.m_ptRotation), rounding(s.m_ptRounding), center(s.m_ptCenter),
          corner(s.m_sizeCorner), w(s.m_dWidth), h(s.m_dHeight), r(s.m_dRotateRadius)
    {
        for (int k = 0; k < 4; ++k) {
            corners[k] = s.m_ptCorner[k];
            slope[k] = s.m_dSlope[k];
        }
    }
    // The doubles are compared without tolerance, so an undo that recomputes the geometry instead
    // of restoring the stored values can fail on the last bit. A slope that is NaN makes a
    // snapshot unequal even to itself.
    bool operator==(const Geometry& o) const
    {
        for (int k = 0; k < 4; ++k)
            if (!(corners[k] == o.corners[k]) || slope[k] != o.slope[k])
                return false;
        return rect == o.rect && rotation == o.rotation && rounding == o.rounding && center == o.center &&
               corner == o.corner && w == o.w && h == o.h && r == o.r;
    }
};
} // namespace

TEST_F(Shapes, NewShape)
{
    CKDrawRect s(CRect(100, 50, 300, 150), &doc);
    EXPECT_EQ(s.GetShape(), shapeNew);
    EXPECT_EQ(s.m_nKind, kindShape);
    ExpectCorners(s, {{100, 50}, {300, 50}, {300, 150}, {100, 150}});
    EXPECT_EQ(s.m_ptCenter, CDPoint(200, 100));
    // The rotation handle lies a quarter of the width to the right of the centre: 200 + 200 / 4 =
    // 250.
    EXPECT_EQ(s.m_ptRotation, CDPoint(250, 100));
    EXPECT_EQ(s.m_ptRounding, CDPoint(85, 35));
    EXPECT_EQ(s.m_sizeCorner, CSize(30, 30));
    EXPECT_EQ(s.GetAngle(), 0);
    // Edge k runs from corner k to the next one, so edge 1 is the right side. Its slope would be a
    // division by zero, and kVerticalSlope stands in for it.
    EXPECT_EQ(s.m_dSlope[1], kVerticalSlope);
    EXPECT_TRUE(s.m_bDash && s.m_bShowOutline);
    EXPECT_EQ(s.m_nStarNum, 5);
    // A shape whose kind is still undecided has no handles to grab. SetShape returns the previous
    // kind, which the following lines check along with the new count: two ends for a line, ten
    // handles for a closed figure, and an eleventh for the rounding.
    EXPECT_EQ(s.GetHandleCount(), 0);
    EXPECT_EQ(s.SetShape(shapeRoundRect), shapeNew);
    EXPECT_EQ(s.GetHandleCount(), 11);
    EXPECT_EQ(s.SetShape(shapeLine), shapeRoundRect);
    EXPECT_EQ(s.GetHandleCount(), 2);
    EXPECT_EQ(s.SetShape(shapeHeart), shapeLine);
    EXPECT_EQ(s.GetHandleCount(), 10);
}

TEST_F(Shapes, ResetGeometryKeepsTheCornerSizeSteady)
{
    CKDrawRect s(CRect(0, 0, 20, 100), &doc);
    s.ResetGeometry(CRect(0, 0, 20, 100));
    // The width of 20 is less than the corner size of 30, so cx becomes half the side, 10. The
    // height of 100 leaves cy at 30.
    EXPECT_EQ(s.m_sizeCorner, CSize(10, 30));
    // Every paint of a new shape rebuilds it: the size does not alternate.
    s.ResetGeometry(CRect(0, 0, 20, 100));
    EXPECT_EQ(s.m_sizeCorner, CSize(10, 30));
    // The left edge is greater than the right and the top greater than the bottom, as when the
    // pointer is drawn backwards. Width and height must still come out positive, 40 and 60.
    s.ResetGeometry(CRect(50, 60, 10, 0));  // drawn up-left
    EXPECT_EQ(s.m_dWidth, 40);
    EXPECT_EQ(s.m_dHeight, 60);
    EXPECT_EQ(s.m_ptCenter, CDPoint(30, 30));
    EXPECT_EQ(s.m_ptRotation, CDPoint(40, 30));
    // The 15 is half of the full corner size of 30. The 10 left over from the narrow rectangle
    // must not carry into the new rounding point, or x would be 45 instead of 35.
    EXPECT_EQ(s.m_ptRounding, CDPoint(30 + 20 - 15, 30 + 30 - 15));
}

TEST_F(Shapes, LineAngles)
{
    CKDrawRect s(CRect(0, 0, 100, 100), &doc);
    s.SetShape(shapeLine);
    // The line runs down to the right, and since y grows downwards that is a negative angle.
    EXPECT_DOUBLE_EQ(s.GetAngle(), -M_PI / 4);
    s.m_position = CRect(5, 5, 5, 60);
    EXPECT_DOUBLE_EQ(s.GetAngle(), -M_PI / 2);
    s.m_position = CRect(5, 5, 5, 5);
    // A line of no length has no direction, so this fixes the value that is returned for it.
    EXPECT_DOUBLE_EQ(s.GetAngle(), M_PI / 2);
    // A line turns about its start and keeps its length.
    s.m_position = CRect(10, 10, 110, 10);
    s.SetAngle(M_PI / 2);
    // The rectangle of a line holds its start in left and top and its end in right and bottom.
    // Here the bottom is above the top because the line points up; normalizing the rectangle would
    // lose the direction.
    EXPECT_EQ(s.m_position, CRect(10, 10, 10, -90));
    EXPECT_EQ(s.GetHandle(2), CPoint(10, -90));
    // Other kinds are asked for the line's angle with nShape 0.
    CKDrawRect r(CRect(0, 0, 100, 100), &doc);
    r.SetShape(shapeRectangle);
    EXPECT_DOUBLE_EQ(r.GetAngle(0), -M_PI / 4);
    EXPECT_DOUBLE_EQ(r.GetAngle(), 0);
}

// A 200 x 100 rectangle turned to each angle and back; corners by hand.
TEST_F(Shapes, RotateAndBack)
{
    struct Case {
        double degrees;
        CDPoint corners[4];
        double slope0;
    } cases[] = {
        {30, {{262, 7}, {88, 107}, {138, 193}, {312, 93}}, -std::tan(30 * kDeg)},
        {90, {{150, 0}, {150, 200}, {250, 200}, {250, 0}}, kVerticalSlope},
        {-45, {{306, 135}, {165, -6}, {94, 65}, {235, 206}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        auto s = Made(CRect(100, 50, 300, 150));
        ExpectCorners(*s, {{300, 50}, {100, 50}, {100, 150}, {300, 150}});
        s->SetAngle(c.degrees * kDeg);
        ExpectCorners(*s, {c.corners[0], c.corners[1], c.corners[2], c.corners[3]});
        EXPECT_NEAR(s->GetAngle(), c.degrees * kDeg, 1e-12);
        EXPECT_EQ(s->m_ptCenter, CDPoint(200, 100));
        // The slope comes from the angle, not from the rounded corners: (262, 7) and (88, 107)
        // would give -0.5747 where -tan(30) is -0.5774. Later resizes follow these slopes, so
        // rounding here would make the edges drift.
        EXPECT_NEAR(s->m_dSlope[0], c.slope0, 1e-9);
        EXPECT_EQ(s->m_dSlope[0], s->m_dSlope[2]);
        EXPECT_EQ(s->m_dSlope[1], s->m_dSlope[3]);
        // Width, height and radius stay through a rotation.
        EXPECT_EQ(s->m_dWidth, 200);
        EXPECT_EQ(s->m_dHeight, 100);
        EXPECT_NEAR(PointDistance(s->m_ptCenter, s->m_ptRotation), 50, 1e-9);
        s->SetAngle(0);
        EXPECT_NEAR(s->GetAngle(), 0, 1e-12);
        // The same outline as before (the corner order may be mirrored).
        EXPECT_EQ(UnrotatedRect(s->m_ptCorner, s->m_ptCenter), CRect(100, 50, 300, 150));
        for (const CDPoint& p : s->m_ptCorner)
            EXPECT_TRUE((p.x == 100 || p.x == 300) && (p.y == 50 || p.y == 150));
    }
}

TEST_F(Shapes, RotateToPointEdgeCases)
{
    CKDrawRect s(CRect(100, 50, 300, 150), &doc);
    s.SetShape(shapeRectangle);
    // Only the direction to the pointer counts. It is 100 above the centre, yet the handle stays
    // at its radius of 50 and lands on (200, 50).
    s.RotateToPoint(CDPoint(200, 0), &view);
    EXPECT_EQ(s.m_ptRotation, CDPoint(200, 50));
    EXPECT_DOUBLE_EQ(s.GetAngle(), M_PI / 2);
    // The same corners as the 90 degree case in RotateAndBack, although this shape starts with the
    // unmirrored order: the result depends on the size and angle, not on the earlier order.
    ExpectCorners(s, {{150, 0}, {150, 200}, {250, 200}, {250, 0}});
    EXPECT_EQ(s.m_dSlope[0], kVerticalSlope);
    EXPECT_EQ(s.m_dSlope[1], 0);
    // The pointer on the centre changes nothing but marks the document.
    const Geometry before(s);
    // Cleared so that the check below shows the mark left by the second call, not by the first.
    doc.modified = FALSE;
    s.RotateToPoint(CDPoint(200, 100), &view);
    EXPECT_TRUE(Geometry(s) == before);
    EXPECT_TRUE(doc.modified);
}

TEST_F(Shapes, RotateBy)
{
    auto s = Made(CRect(100, 50, 300, 150));
    EXPECT_TRUE(s->RotateBy(90));
    EXPECT_NEAR(s->GetAngle(), M_PI / 2, 1e-12);
    EXPECT_NEAR(s->m_ptRotation.x, 200, 1e-9);
    EXPECT_NEAR(s->m_ptRotation.y, 50, 1e-9);
    s->SetAngle(-M_PI / 2);
    s->RotateBy(-90);
    // Half a turn may be reported as pi or as -pi, so the test accepts either.
    EXPECT_NEAR(std::fabs(s->GetAngle()), M_PI, 1e-12);
    EXPECT_NEAR(s->m_ptRotation.x, 150, 1e-9);  // left of the centre
    // A frozen shape still turns by command.
    s->m_bFix = TRUE;
    s->RotateBy(90);
    // From half a turn, another 90 degrees makes 270, which is reported as -90.
    EXPECT_NEAR(s->GetAngle(), -M_PI / 2, 1e-12);
}

TEST_F(Shapes, CornerHandleOfAnUnrotatedShape)
{
    CKDrawRect s(CRect(100, 50, 300, 150), &doc);
    s.SetShape(shapeRectangle);
    // Odd handles are corners, with corner = (handle - 1) / 2, so handle 5 drags corner 2 at the
    // bottom right. Corner 0 stays, while corners 1 and 3 each take one coordinate from the
    // pointer.
    s.MoveHandleTo(5, CPoint(400, 300), &view);
    EXPECT_EQ(s.m_ptCorner[2], CDPoint(400, 300));
    EXPECT_EQ(s.m_ptCorner[1].x, 400);
    EXPECT_EQ(s.m_ptCorner[3].y, 300);
    EXPECT_EQ(s.m_ptCorner[0], CDPoint(100, 50));
    EXPECT_EQ(s.m_dWidth, 300);
    EXPECT_EQ(s.m_dHeight, 250);
    EXPECT_EQ(s.m_dRotateRadius, 75);
    EXPECT_EQ(s.m_ptCenter, CDPoint(250, 175));
    EXPECT_EQ(s.GetWidth(), 300);
    EXPECT_EQ(s.GetHeight(), 250);
    EXPECT_TRUE(doc.modified);
}

// Every handle of a turned shape: the opposite corner (or edge) stays and
// every edge keeps its direction.
TEST_F(Shapes, HandlesOfATurnedShapeKeepTheOppositeSide)
{
    const CPoint pointers[] = {{330, 20}, {60, 140}, {200, 220}, {250, -30}};
    for (int handle = 1; handle <= 8; ++handle) {
        for (CPoint p : pointers) {
            SCOPED_TRACE(testing::Message() << "handle " << handle << " to " << p.x << "," << p.y);
            // The corners must lie exactly on the slopes here. Starting from whole-pixel corners,
            // the first resize would itself turn the edges a little and fail the 1e-9 check.
            auto s = Exact(CRect(100, 50, 300, 150), shapeRectangle, 30 * kDeg);
            const Geometry before(*s);
            s->m_bRefreshOld = FALSE;
            view.invalidations = 0;
            s->MoveHandleTo(handle, p, &view);
            const CDPoint* c = s->m_ptCorner;
            for (int k = 0; k < 4; ++k)
                EXPECT_LT(Turn(before.corners[k], before.corners[(k + 1) % 4], c[k], c[(k + 1) % 4]), 1e-9) << k;
            if (handle % 2 == 1) {
                // Handle 7 gives corner 3, whose opposite is (3 + 2) % 4 = 1. The opposite corner
                // is compared exactly, so it may not be recomputed with a rounding error.
                const int i = (handle - 1) / 2;
                EXPECT_EQ(c[i], CDPoint(p.x, p.y));
                EXPECT_EQ(c[(i + 2) % 4], before.corners[(i + 2) % 4]);
            } else {
                // Even handles are edges: handle 8 gives edge 3, from corner 3 to corner 0, and
                // the corners that must stay are 5 % 4 = 1 and 6 % 4 = 2.
                const int j = (handle - 2) / 2;
                EXPECT_EQ(c[(j + 2) % 4], before.corners[(j + 2) % 4]);
                EXPECT_EQ(c[(j + 3) % 4], before.corners[(j + 3) % 4]);
                // The moved edge runs through the pointer.
                EXPECT_NEAR(Cross(c[j], c[(j + 1) % 4], c[j], CDPoint(p.x, p.y)) / PointDistance(c[j], c[(j + 1) % 4]), 0,
                            1e-6);
            }
            // The rotation stays; the derived values follow the corners.
            EXPECT_NEAR(std::remainder(s->GetAngle() - 30 * kDeg, M_PI), 0, 1e-9);
            EXPECT_DOUBLE_EQ(s->m_dWidth, PointDistance(c[0], c[1]));
            EXPECT_DOUBLE_EQ(s->m_dRotateRadius, s->m_dWidth / 4);
            EXPECT_EQ(s->m_ptCenter, CDPoint((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2));
            // The first step of the drag has no old image to remove.
            EXPECT_EQ(view.invalidations, 1);
        }
    }
}

TEST_F(Shapes, SideHandleWithoutCollapse)
{
    // A shape without width: its top edge dragged onto the bottom one would
    // put all four corners on one point.
    for (BOOL noCollapse : {TRUE, FALSE}) {
        // Corners 0 and 1 are both at (10, 10), corners 2 and 3 both at (10, 20). Moving the top
        // edge to y = 20 is refused with noCollapse and carried out without it.
        CKDrawRect s(CRect(10, 10, 10, 20), &doc);
        s.SetShape(shapeRectangle);
        s.MoveSideHandle(2, CPoint(40, 20), &view, noCollapse);
        EXPECT_EQ(s.m_ptCorner[0], noCollapse ? CDPoint(10, 10) : CDPoint(10, 20));
        EXPECT_EQ(s.m_ptCorner[2], CDPoint(10, 20));
    }
}

TEST_F(Shapes, FrozenShapeIgnoresDrags)
{
    auto s = Made(CRect(100, 50, 300, 150), shapeRoundRect);
    s->m_bFix = TRUE;
    const Geometry before(*s);
    // A rounded rectangle is used because it has all eleven handles, so sizing, centre, rotation
    // and rounding are each tried. Turning by command is the exception, as RotateBy shows.
    for (int h = 1; h <= 11; ++h)
        s->MoveHandleTo(h, CPoint(10, 10), &view);
    s->CaptureAspect(5);
    s->MoveHandleKeepAspect(5, CPoint(500, 500), &view);
    s->MoveTo(CRect(0, 0, 10, 10), &view, CPoint(0, 0), FALSE);
    s->SetBounds(0, 0, 10, 10, FALSE);
    EXPECT_TRUE(Geometry(*s) == before);
}

TEST_F(Shapes, MoveToShiftsEverything)
{
    auto s = Made(CRect(100, 50, 300, 150), shapeStar, 30 * kDeg);
    const Geometry before(*s);
    CRect to = s->m_position;
    to.OffsetRect(10, 5);
    s->MoveTo(to, &view, CPoint(0, 0), FALSE);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(s->m_ptCorner[k], CDPoint(before.corners[k].x + 10, before.corners[k].y + 5));
    EXPECT_EQ(s->m_ptCenter, CDPoint(210, 105));
    EXPECT_EQ(s->m_ptRotation, CDPoint(before.rotation.x + 10, before.rotation.y + 5));
    EXPECT_EQ(s->m_ptRounding, CDPoint(before.rounding.x + 10, before.rounding.y + 5));
    EXPECT_NEAR(s->GetAngle(), 30 * kDeg, 1e-12);
    EXPECT_EQ(s->m_position, to);
}

TEST_F(Shapes, SetBoundsSizesTheUnrotatedFigure)
{
    auto s = Made(CRect(100, 50, 300, 150));
    // The arguments are left, top, width and height, not two corners: 10 + 80 and 20 + 40 give the
    // right and bottom of 90 and 60.
    s->SetBounds(10, 20, 80, 40, FALSE);
    EXPECT_EQ(s->GetWidth(), 80);
    EXPECT_EQ(s->GetHeight(), 40);
    EXPECT_EQ(UnrotatedRect(s->m_ptCorner, s->m_ptCenter), CRect(10, 20, 90, 60));
    EXPECT_NEAR(s->GetAngle(), 0, 1e-12);
}

TEST_F(Shapes, RoundingHandle)
{
    for (double degrees : {0.0, 30.0, 180.0, -170.0}) {
        SCOPED_TRACE(degrees);
        auto s = Made(CRect(100, 50, 300, 150), shapeRoundRect, degrees * kDeg);
        const double t = -s->GetAngle();
        // The shape-frame offset (80, 30) from the centre.
        const CPoint p(RoundToInt(200 + 80 * std::cos(t) - 30 * std::sin(t)),
                       RoundToInt(100 + 80 * std::sin(t) + 30 * std::cos(t)));
        // The corner size is twice the distance from the pointer to the sides, measured in the
        // shape's own frame: 2 * (100 - 80) = 40 and 2 * (50 - 30) = 40. Rounding the pointer to
        // whole pixels accounts for the tolerance of 1.
        s->MoveRoundingHandle(11, p, &view);
        EXPECT_NEAR(s->m_sizeCorner.cx, 40, 1);
        EXPECT_NEAR(s->m_sizeCorner.cy, 40, 1);
        EXPECT_EQ(s->m_ptRounding, CDPoint(p.x, p.y));
        // Outside the corner quarter nothing changes.
        const CSize kept = s->m_sizeCorner;
        // The pointer is mirrored through the centre to the offset (-80, -30), in the opposite
        // quarter.
        s->MoveRoundingHandle(11, CPoint(200 - (p.x - 200), 100 - (p.y - 100)), &view);
        EXPECT_EQ(s->m_sizeCorner, kept);
        // Narrowing below the corner size halves the side.
        s->m_sizeCorner = CSize(30, 30);
        s->SetBounds(0, 0, 20, 100, FALSE);
        EXPECT_EQ(s->m_sizeCorner.cx, 10);
    }
}

TEST_F(Shapes, KeepAspectFromEachCorner)
{
    const CPoint pointers[] = {{400, 300}, {20, -40}, {-100, 250}, {450, -150}};
    for (double degrees : {0.0, 30.0}) {
        for (int handle : {1, 3, 5, 7}) {
            for (CPoint p : pointers) {
                SCOPED_TRACE(testing::Message() << degrees << " deg, handle " << handle << " to " << p.x << "," << p.y);
                auto s = Exact(CRect(100, 50, 300, 150), shapeRectangle, degrees * kDeg);
                // The capture has to come before the drag: it stores the anchor, the ratio 200 /
                // 100 = 2 and the corner that defines the diagonal, and the keep-aspect move works
                // from these.
                s->CaptureAspect(handle);
                const int i = (handle - 1) / 2;
                const CDPoint anchor = s->m_ptCorner[(i + 2) % 4];
                EXPECT_EQ(s->m_ptAspectAnchor, anchor);
                EXPECT_NEAR(s->m_dAspect, 2.0, 1e-12);
                s->MoveHandleKeepAspect(handle, p, &view);
                EXPECT_EQ(s->m_ptCorner[(i + 2) % 4], anchor);
                // Within the whole-pixel rounding of the dragged corner.
                EXPECT_NEAR(s->GetSideWidth(), 2 * s->GetSideHeight(), 2.5);
                // The dragged corner lies on the captured diagonal.
                EXPECT_NEAR(Cross(anchor, s->m_ptAspectCorner, anchor, s->m_ptCorner[i]) /
                                PointDistance(anchor, s->m_ptAspectCorner),
                            0, 0.75);
            }
        }
    }
}

TEST_F(Shapes, KeepAspectAlongAHorizontalDiagonal)
{
    // Turned so that the diagonal from corner 0 to corner 2 lies level.
    auto s = Made(CRect(100, 50, 300, 150));
    // The diagonal rises from corner 2 at the bottom left to corner 0 at the top right by about
    // 26.6 degrees, so turning by the negative of that lays it level.
    const double diagonal = std::atan2(100.0, 200.0);
    s->SetAngle(-diagonal);
    // The rotation rounds the corners to whole pixels and could leave the two ends a pixel apart,
    // which would miss the case of a slope of exactly zero.
    s->m_ptCorner[0].y = s->m_ptCorner[2].y;  // exactly level
    s->CaptureAspect(1);
    s->MoveHandleKeepAspect(1, CPoint(350, 40), &view);
    EXPECT_EQ(s->m_ptCorner[0], CDPoint(350, s->m_ptAspectAnchor.y));
}

TEST_F(Shapes, KeepAspectBySides)
{
    // The edge named by the handle moves to the pointer and the other side follows at 2 to 1. For
    // handle 8 the right edge goes from 300 to 500, so the width becomes 400 and the height 200.
    struct Case {
        int handle;
        CPoint point;
        double w, h;
    } cases[] = {
        {2, {200, 0}, 300, 150},  // top edge up 50: the width follows, centred
        {6, {200, 200}, 300, 150},
        // After the first rotation edge 1 is the left one, edge 3 the right.
        {4, {0, 100}, 300, 150},  // left edge out 100: the height follows
        {8, {500, 100}, 400, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        auto s = Made(CRect(100, 50, 300, 150));
        s->CaptureAspect(c.handle);
        s->MoveHandleKeepAspect(c.handle, c.point, &view);
        EXPECT_NEAR(s->GetSideWidth(), c.w, 1);
        EXPECT_NEAR(s->GetSideHeight(), c.h, 1);
        EXPECT_NEAR(s->GetAngle(), 0, 1e-12);
    }
}

TEST_F(Shapes, KeepAspectSnapsTheRotation)
{
    // The angle goes up to the next multiple of 15 and not to the nearest one: the pointer at
    // (300, 98) is about 1 degree above the handle's level and yields 15, not 0.
    struct Case {
        CPoint pointer;
        double degrees;
    } cases[] = {
        {{300, 98}, 15},   // 1 degree
        {{300, 102}, 0},   // 359 degrees: a full turn
        {{287, 50}, 30},   // 30 degrees stays
        {{200, 300}, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        auto s = Made(CRect(100, 50, 300, 150));
        s->CaptureAspect(10);
        s->MoveHandleKeepAspect(10, c.pointer, &view);
        // GetAngle reports 270 degrees as -90, so the difference is taken modulo a full turn.
        const double got = std::remainder(s->GetAngle() - c.degrees * kDeg, 2 * M_PI);
        EXPECT_NEAR(got, 0, 1e-9);
    }
}

namespace {
class DragHandleServices : public CObjectServices {
public:
    void SetDragHandle(int n) override { handle = n; }
    int handle = 0;
};
} // namespace

TEST_F(Shapes, KeepAspectOfALine)
{
    DragHandleServices services;
    SetObjectServices(&services);
    CKDrawRect s(CRect(10, 10, 110, 60), &doc);
    s.SetShape(shapeLine);
    // The end handle: the line turns about its start to the next quarter.
    s.MoveHandleKeepAspect(2, CPoint(200, 80), &view);
    EXPECT_EQ(s.m_position.TopLeft(), CPoint(10, 10));
    EXPECT_NEAR(s.GetAngle(), 0, 1e-12);  // just below the start: a full turn
    // The start handle: the ends are exchanged and the tool goes on with 2.
    s.m_position = CRect(10, 10, 110, 60);
    // The end (110, 60) becomes the fixed point. The pointer is 10 to the right and 110 above it,
    // about 85 degrees, which goes up to 90.
    s.MoveHandleKeepAspect(1, CPoint(120, -50), &view);
    EXPECT_EQ(services.handle, 2);
    EXPECT_EQ(s.m_position.TopLeft(), CPoint(110, 60));
    EXPECT_NEAR(s.GetAngle(), M_PI / 2, 1e-12);
    // The services object is a local variable, so it must be taken out before the test returns, or
    // later tests would call through a dangling pointer.
    SetObjectServices(nullptr);
}

TEST_F(Shapes, CornerOrderAndCursors)
{
    CKDrawRect fresh(CRect(100, 50, 300, 150), &doc);
    fresh.SetShape(shapeRectangle);
    EXPECT_TRUE(fresh.IsCornerOrderNormal());
    fresh.SetAngle(0);  // the first rotation mirrors the order
    EXPECT_FALSE(fresh.IsCornerOrderNormal());
    // Back from a quarter turn the order is normal again.
    fresh.SetAngle(M_PI / 2);
    fresh.SetAngle(0);
    EXPECT_TRUE(fresh.IsCornerOrderNormal());
    fresh.SetAngle(-M_PI / 4);
    EXPECT_TRUE(fresh.IsCornerOrderNormal());

    // In normal order at 0 degrees handle 1 is the top left corner. Turned clockwise by 45 degrees
    // it points straight up, hence the vertical arrow. Handle 8 lies opposite handle 4 and shares
    // its cursor.
    struct Case {
        int handle;
        UINT cursor;
    } turned[] = {
        // At -45 degrees with normal order: one step on.
        {1, IDC_SIZENS}, {2, IDC_SIZENESW}, {3, IDC_SIZEWE}, {4, IDC_SIZENWSE}, {8, IDC_SIZENWSE},
    };
    for (const Case& c : turned)
        EXPECT_EQ(fresh.GetHandleCursor(c.handle), LoadStandardCursor(c.cursor)) << c.handle;
    EXPECT_EQ(fresh.GetHandleCursor(9), LoadStandardCursor(IDC_SIZEALL));
    EXPECT_EQ(fresh.GetHandleCursor(10), LoadCursor(161));
    EXPECT_EQ(fresh.GetHandleCursor(11), LoadCursor(232));

    // Mirrored order at 0 degrees: the handles' cursors are mirrored.
    auto made = Made(CRect(100, 50, 300, 150));
    EXPECT_FALSE(made->IsCornerOrderNormal());
    const Case mirrored[] = {{1, IDC_SIZENESW}, {2, IDC_SIZENS}, {3, IDC_SIZENWSE}, {4, IDC_SIZEWE}};
    for (const Case& c : mirrored)
        EXPECT_EQ(made->GetHandleCursor(c.handle), LoadStandardCursor(c.cursor)) << c.handle;

    // A keep-aspect resize by a side handle of the width mirrors the order.
    auto s = Made(CRect(100, 50, 300, 150));
    const BOOL order = s->IsCornerOrderNormal();
    s->CaptureAspect(8);
    s->MoveHandleKeepAspect(8, CPoint(400, 100), &view);
    EXPECT_NE(s->IsCornerOrderNormal(), order);

    CKDrawRect line(CRect(0, 0, 50, 50), &doc);
    line.SetShape(shapeLine);
    EXPECT_EQ(line.GetHandleCursor(1), LoadCursor(208));
    EXPECT_EQ(line.GetHandleCursor(2), LoadCursor(208));
}

TEST_F(Shapes, HandlePointsInClientCoordinates)
{
    view.num = 2;
    auto s = Made(CRect(100, 50, 300, 150), shapeRoundRect);
    // Handles are returned in the view's zoomed coordinates: (300, 50) times 2 is (600, 100).
    EXPECT_EQ(s->GetHandle(1), CPoint(600, 100));  // corner 0, top-right
    EXPECT_EQ(s->GetHandle(2), CPoint(400, 100));  // middle of the top edge
    EXPECT_EQ(s->GetHandle(9), CPoint(400, 200));
    EXPECT_EQ(s->GetHandle(10), CPoint(500, 200));
    EXPECT_EQ(s->GetHandle(11), CPoint(2 * 285, 2 * 135));
    // The hit test takes document coordinates, unlike GetHandle: (250, 100) is the rotation handle
    // before the zoom.
    EXPECT_EQ(s->HitTest(CPoint(250, 100), &view, TRUE), 10);
}

TEST_F(Shapes, UndoAndRedoRestoreTheDoubles)
{
    struct Case {
        int kind;
        std::function<void(CKDrawRect&)> edit;
    } cases[] = {
        {undoShapeRotate, [](CKDrawRect& s) { s.SetAngle(0.3); }},
        {undoShapeRounding, [this_view = &view](CKDrawRect& s) {
             // Inside the corner quarter of the shape's frame.
             const double t = -s.GetAngle(), u = s.m_dWidth * 0.3, v = s.m_dHeight * 0.3;
             // An offset of 0.3 of the width and height stays within the half extents of 0.5. A
             // pointer outside that quarter would be ignored and the edit would do nothing.
             const CPoint p(RoundToInt(s.m_ptCenter.x + u * std::cos(t) - v * std::sin(t)),
                            RoundToInt(s.m_ptCenter.y + u * std::sin(t) + v * std::cos(t)));
             s.MoveRoundingHandle(11, p, this_view);
         }},
        {undoShapeResize, [this_view = &view](CKDrawRect& s) { s.MoveCornerHandle(5, CPoint(77, 201), this_view, FALSE); }},
        {undoShapeMove, [this_view = &view](CKDrawRect& s) {
             CRect r = s.m_position;
             r.OffsetRect(7, -3);
             s.MoveTo(r, this_view, CPoint(0, 0), FALSE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Fractional corners, handles and slopes to start from.
        auto s = Made(CRect(100, 50, 300, 150), shapeRoundRect, 0.7);
        // A side drag after a turn of 0.7 radians leaves corners between pixels, so an undo record
        // that kept whole numbers would be noticed.
        s->MoveSideHandle(4, CPoint(333, 161), &view, FALSE);
        const Geometry before(*s);
        // The action is recorded before the edit, since it has to hold the state that the undo
        // brings back.
        s->RecordAction(c.kind, 0);
        c.edit(*s);
        const Geometry after(*s);
        // Without this, an edit that had no effect would let the undo check below pass for
        // nothing.
        EXPECT_FALSE(after == before);
        s->UndoStep();
        EXPECT_TRUE(Geometry(*s) == before);
        EXPECT_EQ(s->GetRedoCount(), 1);
        s->RedoStep();
        EXPECT_TRUE(Geometry(*s) == after);
        s->UndoStep();
        EXPECT_TRUE(Geometry(*s) == before);
    }
}

TEST_F(Shapes, PendingActionOfADrag)
{
    auto s = Made(CRect(100, 50, 300, 150));
    const Geometry before(*s);
    // The drag's starting state is held as pending and joins the undo list at CommitPending, so
    // the moves in between make a single step.
    s->BeginAction(undoShapeResize, 0);
    s->MoveHandleTo(5, CPoint(10, 10), &view);
    s->CommitPending();
    // An ASSERT, because the next line dereferences the head of the list.
    ASSERT_EQ(s->GetUndoCount(), 1);
    EXPECT_EQ(s->GetUndoHead()->GetUndoText(), GetUndoText(undoShapeResize));
    s->UndoStep();
    EXPECT_TRUE(Geometry(*s) == before);
    EXPECT_GT(view.wholeRepaints, 0);
    // Kinds of other objects leave nothing pending on a shape.
    s->BeginAction(undoTextEdit, 0);
    EXPECT_EQ(s->GetPending(), nullptr);
}

namespace {
// Stands in for the attribute sheet. On acceptance it changes the object directly before returning
// TRUE; on cancel it returns FALSE and leaves the object as it was.
class SheetServices : public CObjectServices {
public:
    BOOL RunShapeSheet(CDrawObj* p) override
    {
        auto* s = static_cast<CKDrawRect*>(p);
        if (!accept)
            return FALSE;
        s->SetShape(shapeStar);
        s->m_nStarNum = 8;
        s->m_logpen.lopnWidth.x = 4;
        s->m_logbrush = LOGBRUSH{BS_HATCHED, RGB(1, 2, 3), HS_CROSS};
        return TRUE;
    }
    bool accept = true;
};
} // namespace

TEST_F(Shapes, CreationSheet)
{
    SheetServices services;
    SetObjectServices(&services);
    auto* s = new CKDrawRect(CRect(0, 0, 40, 40), &doc);
    doc.AddObject(s);
    // An accepted sheet reports the new object to the document, marks it modified and saves the
    // chosen attributes in the profile, where the next shape finds them as its defaults.
    s->OnEditProperties();
    EXPECT_EQ(doc.created, std::vector<CDrawObj*>{s});
    EXPECT_TRUE(doc.modified);
    const ShapeProfile p = ReadShapeProfile();
    EXPECT_EQ(p.nShape, shapeStar);
    EXPECT_EQ(p.nStarNum, 8);
    EXPECT_EQ(p.nPenWidth, 4);
    EXPECT_EQ(p.nBrushStyle, BS_HATCHED);
    EXPECT_EQ(p.nBrushColor, int(RGB(1, 2, 3)));
    EXPECT_EQ(p.nHatchStyle, HS_CROSS);
    EXPECT_EQ(p.bDash, 1);
    // The sheet above does not touch the gap, so this is the object's own value, saved over the
    // default of 10.
    EXPECT_EQ(p.nDashGap, 3);

    // Cancelled: removed, out of the selection, deleted; nothing recorded.
    services.accept = false;
    auto* t = new CKDrawRect(CRect(0, 0, 40, 40), &doc);
    doc.AddObject(t);
    view.Select(t, FALSE);
    // The cancelled object is deleted inside this call, so t must not be used or deleted
    // afterwards. The accepted one, s, is left for the test to delete.
    t->OnEditProperties();
    EXPECT_EQ(doc.objects, std::vector<CDrawObj*>{s});
    EXPECT_TRUE(view.selection.empty());
    EXPECT_EQ(doc.created.size(), 1u);
    // The profile still holds the values of the accepted shape: a cancelled sheet does not
    // overwrite them.
    EXPECT_EQ(ReadShapeProfile().nStarNum, 8);
    SetObjectServices(nullptr);
    delete s;
}

TEST_F(Shapes, ShapeProfileDefaults)
{
    // These values are returned when nothing has been saved, so what CreationSheet writes to the
    // profile must not reach this test, whatever order the tests run in.
    const ShapeProfile p = ReadShapeProfile();
    EXPECT_EQ(p.nShape, shapeRectangle);
    EXPECT_EQ(p.nPenWidth, 2);
    EXPECT_EQ(p.nDashGap, 10);
    EXPECT_EQ(p.nBrushStyle, 1);
    EXPECT_EQ(p.nAngle, 0);
}
