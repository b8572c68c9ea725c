/*
 * Implements a figure that can be resized, turned, rounded, drawn, saved and undone. Its geometry
 * is held redundantly in corners, edge slopes, centre, sides, two extra handles and the box
 * m_position, which must be changed together. Resizing moves corners and lets
 * UpdateBoundsFromPoints derive the rest, while RotateToPoint works from the new angle back to
 * slopes and corners. A line is drawn and turned from m_position alone. Planned changes are tried
 * on a throwaway copy filled by TakeGeometry, and undo swaps whole geometry snapshots.
 */
#include "objects/kdrawrect.h"
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>
#include "objects/dibutil.h"
#include "objects/numtext.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/profile.h"
#include "resources/cursors.h"
#include "resources/resource.h"

ORV_IMPLEMENT_SERIAL(CKDrawRect, CDrawObj, 0)

namespace {
// Limits of what a record may hold besides the coordinates: the sides of
// the unrotated figure and its corner size (an ellipse is drawn with a vertex
// per pixel column: 100000 pixels are some four metres at 600 dpi), dashes
// and pen widths a figure can be drawn with.
constexpr double kMaxSide = 100000;
constexpr int kMaxDash = 10000;
constexpr int kMaxPenWidth = 10000;

// Serialize runs its values through this while they are still in locals, so the exception leaves
// before any of them is assigned.
void checkData(bool ok)
{
    if (!ok)
        throw CArchiveException(CArchiveException::badData);
}

bool coordOk(double v)
{
    return CoordFits(v);
}

bool sideOk(double v)
{
    return std::isfinite(v) && v >= 0 && v <= kMaxSide;
}

// The geometry a shape's record may hold: the reader refuses any other, and
// every change of a shape is tried against it before it is made.
bool geometryFits(const CDPoint (&corners)[4], double cornerX, double cornerY, double width, double height,
                  double radius, CDPoint rotation, CDPoint rounding)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(cornerX >= 0 && cornerX <= kMaxSide && cornerY >= 0 && cornerY <= kMaxSide))
        return false;
    if (!sideOk(height) || !sideOk(width) || !sideOk(radius))
        return false;
    for (const CDPoint& p : corners)
        if (!coordOk(p.x) || !coordOk(p.y))
            return false;
    // Width and height are separate numbers in a record, so the distances between the corners are
    // bounded too; agreement between the two is not required.
    if (!(PointDistance(corners[0], corners[1]) <= kMaxSide && PointDistance(corners[0], corners[3]) <= kMaxSide))
        return false;
    return coordOk(rotation.x) && coordOk(rotation.y) && coordOk(rounding.x) && coordOk(rounding.y);
}

// A shape-frame offset (u, v) turned by theta (screen orientation).
CDPoint turned(CDPoint centre, double theta, double u, double v)
{
    // With y running down, a positive theta turns clockwise on the screen: at 90 degrees the
    // offset (10, 0) becomes (0, 10), straight below the centre.
    const double s = std::sin(theta), c = std::cos(theta);
    return CDPoint(centre.x + u * c - v * s, centre.y + u * s + v * c);
}

CDPoint middle(const CDPoint& a, const CDPoint& b)
{
    return CDPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

CPoint roundedPoint(const CDPoint& p)
{
    return CPoint(RoundToInt(p.x), RoundToInt(p.y));
}

// Steps of these four kinds carry a CShapeUndoData snapshot. Any other kind belongs to the base
// class, so SwapShapeStep must ask here before it casts the data.
bool isShapeKind(int nKind)
{
    return nKind == undoShapeMove || nKind == undoShapeResize || nKind == undoShapeRotate ||
           nKind == undoShapeRounding;
}

const QString kSection = QStringLiteral("Shape");

// The extremes of the four corners.
struct CornerBounds {
    double minX, maxX, minY, maxY;
    explicit CornerBounds(const CDPoint c[4]) : minX(c[0].x), maxX(c[0].x), minY(c[0].y), maxY(c[0].y)
    {
        for (int k = 1; k < 4; ++k) {
            minX = std::min(minX, c[k].x);
            maxX = std::max(maxX, c[k].x);
            minY = std::min(minY, c[k].y);
            maxY = std::max(maxY, c[k].y);
        }
    }
};
} // namespace

// --- construction ---

CKDrawRect::CKDrawRect()
{
    m_nKind = kindShape;
    m_dAspect = 1.0;
}

// The geometry set here is provisional: while the shape is shapeNew, Draw calls ResetGeometry,
// which lays it out again from m_position. The pen, dash and star settings are not touched by
// that.
CKDrawRect::CKDrawRect(const CRect& rc, CObjectDoc* pDoc) : CDrawObj(rc, pDoc)
{
    m_nKind = kindShape;
    const double w = rc.Width(), h = rc.Height();
    m_nShape = shapeNew;
    CornersOfRect(rc, m_ptCorner);
    m_sizeCorner = CSize(30, 30);
    m_dRotateRadius = w / 4.0;
    m_dHeight = h;
    m_dWidth = w;
    m_ptCenter = CDPoint(rc.left + w / 2.0, rc.top + h / 2.0);
    m_ptRotation = CDPoint(m_ptCenter.x + w / 4.0, m_ptCenter.y);
    m_ptRounding = CDPoint(m_ptCorner[0].x - 30 / 2, m_ptCorner[0].y - 30 / 2);
    // Slope k belongs to the edge from corner k to the next corner, so 0 and 2 are one parallel
    // pair and 1 and 3 the other. kVerticalSlope marks a vertical edge.
    m_dSlope[0] = m_dSlope[2] = 0;
    m_dSlope[1] = m_dSlope[3] = kVerticalSlope;
    m_nLineStyle = 0;
    m_bReplace = FALSE;
    m_nStarNum = 5;
    m_bShowOutline = TRUE;
    m_bDash = TRUE;
    m_nDashGap = 3;
    m_nDashLength = 10;
}

CKDrawRect::~CKDrawRect()
{
    CancelPending();
    ClearAll();
}

// Lays out an unturned figure from rc alone. The rectangle may run right to left or bottom to top
// while it is being drawn, so sides and radius are taken as absolute values.
void CKDrawRect::ResetGeometry(const CRect& rc)
{
    m_position = rc;
    CornersOfRect(rc, m_ptCorner);
    const double w = rc.Width(), h = rc.Height();
    m_dRotateRadius = std::fabs(w / 4.0);
    m_dHeight = std::fabs(h);
    m_dWidth = std::fabs(w);
    m_ptCenter = CDPoint(rc.left + w / 2.0, rc.top + h / 2.0);
    m_ptRotation = CDPoint(m_ptCenter.x + m_dRotateRadius, m_ptCenter.y);
    // The corner size depends on the rectangle alone, so that it does not
    // change from one paint of a new shape to the next.
    m_sizeCorner.cx = 30 <= m_dWidth ? 30 : LONG(RoundHalfAway(m_dWidth / 2));
    // A side shorter than 30 gets a corner size of half its length: a height of 20 gives 10.
    m_sizeCorner.cy = 30 <= m_dHeight ? 30 : LONG(RoundHalfAway(m_dHeight / 2));
    // The handle sits half a corner size in from the lower right: width 100 with corner size 30
    // puts it 50 - 15 = 35 to the right of the centre.
    m_ptRounding = CDPoint(m_ptCenter.x + m_dWidth / 2 - m_sizeCorner.cx / 2.0,
                           m_ptCenter.y + m_dHeight / 2 - m_sizeCorner.cy / 2.0);
    m_dSlope[0] = m_dSlope[2] = 0;
    m_dSlope[1] = m_dSlope[3] = kVerticalSlope;
}

// Changes the kind of figure and returns the former one; the geometry is left as it stands.
int CKDrawRect::SetShape(int nShape)
{
    const int old = m_nShape;
    m_nShape = nShape;
    return old;
}

// A negative nShape asks for the angle of the figure's own kind, and 0 forces the line's rule. A
// line's angle runs from its start to its end, any other figure's from the centre to the rotation
// handle.
double CKDrawRect::GetAngle(int nShape) const
{
    if ((nShape < 0 && m_nShape == shapeLine) || nShape == 0)
        return DirectionAngle(CDPoint(m_position.left, m_position.top), CDPoint(m_position.right, m_position.bottom));
    return DirectionAngle(m_ptCenter, m_ptRotation);
}

double CKDrawRect::GetAngleTo(int x, int y) const
{
    return DirectionAngle(m_ptCenter, CDPoint(x, y));
}

// Measured from the corners at each call, whereas m_dWidth holds the value of the last update.
double CKDrawRect::GetSideWidth() const
{
    return PointDistance(m_ptCorner[0], m_ptCorner[1]);
}

double CKDrawRect::GetSideHeight() const
{
    return PointDistance(m_ptCorner[0], m_ptCorner[3]);
}

int CKDrawRect::GetWidth()
{
    return RoundToInt(GetSideWidth());
}

int CKDrawRect::GetHeight()
{
    return RoundToInt(GetSideHeight());
}

CRect CKDrawRect::GetUnrotatedRect(CDC*) const
{
    return UnrotatedRect(m_ptCorner, m_ptCenter);
}

// --- the record ---

void CKDrawRect::Serialize(CArchive& ar)
{
    m_nKind = kindShape;
    CDrawObj::Serialize(ar);
    CObjectDoc* pDoc = GetArchiveDocument(ar);
    // Without a document the record is treated as version 2.038, which includes both optional
    // groups of fields.
    const double version = pDoc ? pDoc->GetVersion() : 2.038;
    if (ar.IsStoring()) {
        ar << WORD(m_nKind) << WORD(m_nShape);
        // Only the low 16 bits of each coordinate are kept, so a centre at -5 is written as 65531.
        // The reading half undoes this with the help of the corners.
        ar << WORD(int(m_ptCenter.x)) << WORD(int(m_ptCenter.y));
        ar << int(m_sizeCorner.cx) << int(m_sizeCorner.cy);
        ar << m_dHeight << m_dWidth << m_dRotateRadius;
        for (const CDPoint& p : m_ptCorner)
            ar << p.x << p.y;
        for (double m : m_dSlope)
            ar << m;
        // The record keeps the centre in whole pixels, truncated toward
        // zero, and the reader takes the rotation handle so too, so that the
        // handle stays where it was against the centre (an unturned shape's
        // level with it): the handle goes out as it will be read.
        ar << std::trunc(m_ptRotation.x) << std::trunc(m_ptRotation.y) << m_ptRounding.x << m_ptRounding.y;
        ar << m_nStarNum;
        ar << DWORD(m_logpen.lopnStyle) << int(m_logpen.lopnWidth.x) << int(m_logpen.lopnWidth.y)
           << DWORD(m_logpen.lopnColor);
        ar << DWORD(m_logbrush.lbStyle) << DWORD(m_logbrush.lbColor) << int(m_logbrush.lbHatch);
        // The reader tests the same two version limits, so writer and reader must be changed
        // together or the following fields shift.
        if (version >= 2.0)
            ar << m_nLineStyle;
        if (version >= 2.01)
            ar << int(m_bShowOutline) << int(m_bDash) << m_nDashLength << m_nDashGap;
        return;
    }

    // Everything is read and checked before any of it is taken over.
    WORD kind, shape, centreX, centreY;
    ar >> kind >> shape >> centreX >> centreY;
    int cornerX, cornerY;
    ar >> cornerX >> cornerY;
    double height, width, radius;
    ar >> height >> width >> radius;
    CDPoint corners[4];
    for (CDPoint& p : corners)
        ar >> p.x >> p.y;
    double slope[4];
    for (double& m : slope)
        ar >> m;
    CDPoint rotation, rounding;
    ar >> rotation.x >> rotation.y >> rounding.x >> rounding.y;
    int starNum;
    ar >> starNum;
    DWORD penStyle, penColor, brushStyle, brushColor;
    int penWidthX, penWidthY, hatch;
    ar >> penStyle >> penWidthX >> penWidthY >> penColor;
    ar >> brushStyle >> brushColor >> hatch;
    int lineStyle = 0;
    if (version >= 2.0)
        ar >> lineStyle;
    // Records below 2.01 lack these four values. The outline then counts as shown when the pen has
    // a width, and as dashed when the line style is 1, with dashes of 10 and gaps of 3.
    int showOutline = penWidthX > 0, dash = lineStyle == 1, dashLength = 10, dashGap = 3;
    if (version >= 2.01)
        ar >> showOutline >> dash >> dashLength >> dashGap;

    // The shape number is unsigned, so testing the upper limit is enough.
    checkData(kind == kindShape && shape <= shapeNew);
    checkData(geometryFits(corners, cornerX, cornerY, width, height, radius, rotation, rounding));
    for (double m : slope)
        checkData(std::isfinite(m));
    checkData(starNum >= kMinStarPoints && starNum <= kMaxStarPoints);
    checkData(penWidthX >= 0 && penWidthX <= kMaxPenWidth);
    // The hatch value is judged for hatched brushes alone; a solid brush may carry any number, as
    // it is replaced by -1 below.
    checkData(brushStyle <= BS_HATCHED && (brushStyle != BS_HATCHED || (hatch >= HS_HORIZONTAL && hatch <= HS_DIAGCROSS)));
    checkData(dashLength >= 1 && dashLength <= kMaxDash && dashGap >= 1 && dashGap <= kMaxDash);

    m_nShape = shape;
    // The record keeps the centre in whole pixels, modulo 65536: a centre off
    // the image to the left or above is stored near 65535. The middle of the
    // corners says which one it was; it lies less than a pixel and a half
    // from the stored centre (a turn rounds the corners, the record
    // truncates the centre). A centre that far from it is not the shape's.
    m_ptCenter = CDPoint(centreX, centreY);
    // A line or a new shape keeps the stored centre: the line is drawn from m_position, and a new
    // shape is laid out again when painted.
    if (shape != shapeLine && shape != shapeNew) {
        const CDPoint mid = middle(corners[0], corners[2]);
        const auto nearest = [](double stored, double near) {
            // Adds the multiple of 65536 that comes closest to the corners' middle. Stored 65531
            // with a middle of -5.5 gives a factor of -1 and so -5, which is less than 2 away and
            // is taken.
            const double v = stored + 65536.0 * std::round((near - stored) / 65536.0);
            return std::fabs(v - near) < 2 ? v : near;
        };
        m_ptCenter = CDPoint(nearest(centreX, mid.x), nearest(centreY, mid.y));
    }
    m_sizeCorner = CSize(cornerX, cornerY);
    m_dHeight = height;
    m_dWidth = width;
    m_dRotateRadius = radius;
    std::copy(std::begin(corners), std::end(corners), m_ptCorner);
    std::copy(std::begin(slope), std::end(slope), m_dSlope);
    // Files of earlier editions carry the handle's fractions, which go as
    // they always went.
    m_ptRotation = CDPoint(std::trunc(rotation.x), std::trunc(rotation.y));
    m_ptRounding = rounding;
    m_nStarNum = starNum;
    m_logpen.lopnStyle = penStyle;
    m_logpen.lopnWidth = POINT(penWidthX, penWidthY);
    m_logpen.lopnColor = penColor;
    m_logbrush.lbStyle = brushStyle;
    m_logbrush.lbColor = brushColor;
    m_logbrush.lbHatch = brushStyle == BS_SOLID ? -1 : hatch;
    m_nLineStyle = lineStyle;
    m_bShowOutline = showOutline != 0;
    m_bDash = dash != 0;
    m_nDashLength = dashLength;
    m_nDashGap = dashGap;
}

// --- handles ---

int CKDrawRect::GetHandleCount()
{
    // Handles 1 to 8 go round the outline, odd numbers at corners and even ones at the middles of
    // edges. 9 is the centre, 10 turns the figure, and 11, for the rounded rectangle alone, sets
    // the rounding.
    switch (m_nShape) {
    case shapeLine: return 2;
    case shapeRoundRect: return 11;
    case shapeNew: return 0;
    default: return 10;
    }
}

CPoint CKDrawRect::GetHandle(int nHandle)
{
    // A line's two handles are the base class's 1 and 5; MoveHandleTo translates them in the same
    // way.
    if (m_nShape == shapeLine)
        return CDrawObj::GetHandle(nHandle == 2 ? 5 : nHandle);
    if (m_nShape == shapeNew)
        return CDrawObj::GetHandle(1);
    CObjectView* pView = GetView();
    const auto client = [&](const CDPoint& p) {
        CPoint q = roundedPoint(p);
        if (pView)
            pView->DocToClient(q);
        return q;
    };
    const auto between = [&](int a, int b) {
        const CPoint p = client(m_ptCorner[a]), q = client(m_ptCorner[b]);
        // Halving happens after rounding and conversion, and the integer division leans toward the
        // first corner: 10 and 15 give 12.
        return CPoint(p.x - (p.x - q.x) / 2, p.y - (p.y - q.y) / 2);
    };
    switch (nHandle) {
    case 1: case 3: case 5: case 7: return client(m_ptCorner[(nHandle - 1) / 2]);
    case 2: return between(0, 1);
    case 4: return between(1, 2);
    case 6: return between(2, 3);
    case 8: return between(3, 0);
    case 9: return client(m_ptCenter);
    case 10: return client(m_ptRotation);
    case 11: return client(m_ptRounding);
    default: return client(m_ptCorner[0]);
    }
}

HCURSOR CKDrawRect::GetHandleCursor(int nHandle)
{
    if (m_nShape == shapeLine) {
        if (nHandle == 1 || nHandle == 2)
            return LoadCursor(IDC_LINE_POINT);
        if (nHandle == 5)
            return LoadStandardCursor(IDC_SIZEALL);
    } else {
        if (nHandle == 11)
            return LoadCursor(IDC_ROUND_CORNER);
        if (nHandle == 9)
            return LoadStandardCursor(IDC_SIZEALL);
        if (nHandle == 10)
            return LoadCursor(IDC_ROTATE);
    }
    // The sizing cursors turn with the shape in steps of 45 degrees.
    const int d = RoundToInt(qRadiansToDegrees(GetAngle(-1)));
    int n;
    if (IsCornerOrderNormal()) {
        // Angles are in tenths of a degree, and adding 225 before dividing by 450 rounds to the
        // nearest eighth of a turn. At 30 degrees a is 3300 and the quotient 7, so handle 1 takes
        // cursor 8.
        int a = -d * 10;
        if (a < 0)
            a += 3600;
        n = nHandle + (a + 225) / 450;
        if (n > 8)
            n -= 8;
    } else {
        // In a mirrored figure the handles run the other way round, so the angle keeps its sign
        // here and the result is reflected below. Unturned, handle 1 becomes 8 - 1 = 7, and handle
        // 8 becomes 0, which stands for 8.
        int a = d * 10;
        if (a < 0)
            a += 3600;
        n = nHandle + (a + 225) / 450;
        if (n > 8)
            n -= 8;
        n = 8 - n;
        if (n == 0)
            n = 8;
    }
    return CDrawObj::GetHandleCursor(n);
}

BOOL CKDrawRect::IsCornerOrderNormal()
{
    return CornersRunClockwise(m_ptCorner) ? TRUE : FALSE;
}

// --- editing ---

void CKDrawRect::RefreshOld(CObjectView* pView)
{
    // The first call just sets the flag; later ones repaint the area the figure still occupies.
    // The edit methods therefore call this before they change any geometry.
    if (!m_bRefreshOld)
        m_bRefreshOld = TRUE;
    else
        InvalidateIn(pView);
}

void CKDrawRect::InvalidateIn(CObjectView* pView)
{
    if (pView)
        pView->InvalidateObject(this);
    else
        Invalidate();
}

void CKDrawRect::MarkModified()
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

// Has to follow a change of the corners and come before PlaceRoundingHandle, which computes from
// these sides.
void CKDrawRect::UpdateSides()
{
    m_dHeight = GetSideHeight();
    m_dWidth = GetSideWidth();
    m_dRotateRadius = m_dWidth / 4.0;
}

// The reverse of MoveRoundingHandle: the offset is half the side less half the corner size, and
// that method recovers the corner size as the side less twice the offset.
void CKDrawRect::PlaceRoundingHandle(double theta)
{
    m_ptRounding = turned(m_ptCenter, theta, m_dWidth / 2 - m_sizeCorner.cx / 2.0, m_dHeight / 2 - m_sizeCorner.cy / 2.0);
}

void CKDrawRect::MoveHandleTo(int nHandle, CPoint point, CObjectView* pView)
{
    if (m_bFix)
        return;
    if (m_nShape == shapeLine) {
        CDrawObj::MoveHandleTo(nHandle == 2 ? 5 : nHandle, point, pView);
        return;
    }
    if (m_nShape == shapeNew || nHandle <= 0) {
        CDrawObj::MoveHandleTo(nHandle, point, pView);
        return;
    }
    // Handle 9, the centre, has no case: dragging it through this method changes nothing.
    switch (nHandle) {
    case 1: case 3: case 5: case 7: MoveCornerHandle(nHandle, point, pView, FALSE); break;
    case 2: case 4: case 6: case 8: MoveSideHandle(nHandle, point, pView, FALSE); break;
    case 10: RotateToPoint(CDPoint(point.x, point.y), pView); break;
    case 11: MoveRoundingHandle(nHandle, point, pView); break;
    default: break;
    }
}

// Moves one corner to the pointer while the opposite corner stays. The two neighbours slide along
// the edges that join them to the opposite corner, so all edges keep their directions.
BOOL CKDrawRect::MoveCornerHandle(int nHandle, CPoint point, CObjectView* pView, BOOL)
{
    RefreshOld(pView);
    const int i = ((nHandle - 1) / 2) & 3;
    const double px = point.x, py = point.y;
    CDPoint* c = m_ptCorner;
    const double* m = m_dSlope;
    if (IsAxisAligned()) {
        // The two neighbours take the pointer's x or y, whichever keeps
        // their edges' directions.
        const bool horizontal = m_ptRotation.y == m_ptCenter.y;
        // When horizontal, the edge from corner 0 to corner 1 runs along x. After a quarter turn
        // it runs along y, and the two neighbours exchange the coordinate they take.
        switch (i) {
        case 0: if (horizontal) { c[1].y = py; c[3].x = px; } else { c[1].x = px; c[3].y = py; } break;
        case 1: if (horizontal) { c[0].y = py; c[2].x = px; } else { c[0].x = px; c[2].y = py; } break;
        case 2: if (horizontal) { c[1].x = px; c[3].y = py; } else { c[1].y = py; c[3].x = px; } break;
        default: if (horizontal) { c[0].x = px; c[2].y = py; } else { c[0].y = py; c[2].x = px; } break;
        }
    } else {
        const int j = (i + 1) % 4, l = (i + 3) % 4, o = (i + 2) % 4;
        // b1 is the intercept of the edge from the neighbour to the fixed corner; its crossing
        // with the moved edge gives the neighbour's new place. With slopes m[i] 1 and m[j] -1, the
        // neighbour at (10, 10) and the pointer at (0, 4), b1 is 20 and the neighbour moves to (8,
        // 12).
        const double b1 = c[j].y - m[j] * c[j].x;
        c[j].x = ((py - px * m[i]) - b1) / (m[j] - m[i]);
        c[j].y = m[j] * c[j].x + b1;
        const double b2 = c[l].y - m[o] * c[l].x;
        c[l].x = ((py - px * m[l]) - b2) / (m[o] - m[l]);
        c[l].y = m[o] * c[l].x + b2;
    }
    c[i] = CDPoint(px, py);
    UpdateBoundsFromPoints();
    MarkModified();
    InvalidateIn(pView);
    return TRUE;
}

// Moves one edge parallel to itself through the pointer. Its two ends slide along the adjoining
// edges, so the opposite edge and the slopes stay as they are.
BOOL CKDrawRect::MoveSideHandle(int nHandle, CPoint point, CObjectView* pView, BOOL bNoCollapse)
{
    RefreshOld(pView);
    CDPoint kept[4];
    std::copy(std::begin(m_ptCorner), std::end(m_ptCorner), kept);
    const int j = ((nHandle - 2) / 2) & 3;
    const double px = point.x, py = point.y;
    CDPoint* c = m_ptCorner;
    const double* m = m_dSlope;
    const int j1 = (j + 1) % 4, j2 = (j + 2) % 4, j3 = (j + 3) % 4;
    if (IsAxisAligned()) {
        const bool horizontal = m_ptRotation.y == m_ptCenter.y;
        // Edges 0 and 2 run along x when horizontal: they move in y.
        const bool moveY = (j % 2 == 0) == horizontal;
        if (moveY) {
            c[j1].y = py;
            c[j].y = c[j1].y;
        } else {
            c[j1].x = px;
            c[j].x = c[j1].x;
        }
    } else {
        // b belongs to the moved edge through the pointer, b3 and b1 to the adjoining edges, each
        // taken from its end that stays. The two crossings are the new ends.
        const double b = py - px * m[j];
        const double b3 = c[j3].y - m[j3] * c[j3].x;
        c[j].x = (b3 - b) / (m[j] - m[j3]);
        c[j].y = m[j3] * c[j].x + b3;
        const double b1 = c[j2].y - m[j1] * c[j2].x;
        c[j1].x = (b1 - b) / (m[j] - m[j1]);
        c[j1].y = m[j1] * c[j1].x + b1;
    }
    // Four equal corners would leave no direction to resize along, so the caller that keeps the
    // aspect asks for the former corners back.
    if (bNoCollapse && c[0] == c[1] && c[1] == c[2] && c[2] == c[3])
        std::copy(std::begin(kept), std::end(kept), m_ptCorner);
    UpdateBoundsFromPoints();
    MarkModified();
    InvalidateIn(pView);
    return TRUE;
}

// Turns the figure about its centre so that the rotation handle points at the given point. The
// corners are built from the stored sides rather than by turning the present corners, so their
// rounding does not add up over many turns.
void CKDrawRect::RotateToPoint(CDPoint point, CObjectView* pView)
{
    RefreshOld(pView);
    const double theta0 = ScreenAngle();
    const CDPoint c = m_ptCenter;
    const double w = m_dWidth, h = m_dHeight, r = m_dRotateRadius;
    // The unturned corners, in order: lower right, lower left, upper left, upper right, with y
    // running down.
    CDPoint q[4] = {{c.x + w / 2, c.y + h / 2}, {c.x - w / 2, c.y + h / 2}, {c.x - w / 2, c.y - h / 2},
                    {c.x + w / 2, c.y - h / 2}};
    const double y0 = m_ptCorner[0].y, y3 = m_ptCorner[3].y;
    // Corner 0 stays on the same side of the shape's x axis as before.
    const bool exchange = (theta0 >= 0 && theta0 < M_PI / 2 && y0 < y3) ||
                          (theta0 > M_PI / 2 && theta0 <= M_PI && y0 > y3) ||
                          (theta0 > -M_PI && theta0 <= -M_PI / 2 && y0 > y3) ||
                          (theta0 > -M_PI / 2 && theta0 < 0 && y0 < y3);
    // Exchanging these pairs reverses the corner order. It lets a figure that was dragged inside
    // out stay mirrored when it is turned.
    if (exchange) {
        std::swap(q[0], q[3]);
        std::swap(q[1], q[2]);
    }
    // A point on the centre gives no direction, so the angle stays and the division by d below is
    // not reached.
    if (point == c) {
        MarkModified();
        InvalidateIn(pView);
        return;
    }
    // Handled apart so that the handle's x equals the centre's exactly, which the dx == 0 test
    // below depends on.
    if (point.x == c.x) {
        m_ptRotation = CDPoint(c.x, point.y > c.y ? c.y + r : c.y - r);
    } else {
        // Scales the pointer's offset to the handle's radius: an offset of (30, 40) has length 50,
        // so with radius 10 the handle goes to (6, 8).
        const double d = PointDistance(c, point);
        m_ptRotation = CDPoint(c.x + (point.x - c.x) * r / d, c.y + (point.y - c.y) * r / d);
    }
    const double dx = m_ptRotation.x - c.x, dy = m_ptRotation.y - c.y;
    if (dx == 0) {
        m_dSlope[1] = m_dSlope[3] = 0;
        m_dSlope[0] = m_dSlope[2] = kVerticalSlope;
    } else if (dy == 0) {
        m_dSlope[0] = m_dSlope[2] = 0;
        m_dSlope[1] = m_dSlope[3] = kVerticalSlope;
    } else {
        // The two slopes are those of perpendicular edges: a handle offset of (6, 8) gives 4/3 and
        // -3/4.
        m_dSlope[0] = m_dSlope[2] = dy / dx;
        m_dSlope[1] = m_dSlope[3] = -dx / dy;
    }
    // The angle is read again because the handle has moved; theta0 was the angle before the turn
    // and served just to find the corner order.
    const double theta = ScreenAngle();
    for (int k = 0; k < 4; ++k) {
        const CDPoint p = turned(c, theta, q[k].x - c.x, q[k].y - c.y);
        m_ptCorner[k] = CDPoint(RoundToInt(p.x), RoundToInt(p.y));
    }
    PlaceRoundingHandle(theta);
    // Left and top the largest x and y, right and bottom the smallest.
    const CornerBounds b(m_ptCorner);
    m_position.SetRect(RoundToInt(b.maxX), RoundToInt(b.maxY), RoundToInt(b.minX), RoundToInt(b.minY));
    MarkModified();
    InvalidateIn(pView);
}

void CKDrawRect::MoveRoundingHandle(int nHandle, CPoint point, CObjectView* pView)
{
    if (nHandle != 11)
        return;
    RefreshOld(pView);
    const double theta = ScreenAngle();
    const double w = m_dWidth, h = m_dHeight;
    const CDPoint c = m_ptCenter;
    // The quarter of the figure between its centre and its lower right corner, turned with it. A
    // pointer outside it leaves the corner size unchanged.
    const CPoint quarter[4] = {roundedPoint(turned(c, theta, w / 2, h / 2)), roundedPoint(turned(c, theta, w / 2, 0)),
                               roundedPoint(c), roundedPoint(turned(c, theta, 0, h / 2))};
    CRgn region;
    if (region.CreatePolygonRgn(quarter, 4, ALTERNATE) && region.PtInRegion(point)) {
        // The pointer in the shape's own frame: the corner ellipse reaches
        // from the sides to it.
        const double px = point.x - c.x, py = point.y - c.y;
        // Turns the pointer's offset back by theta, the opposite of what turned() does.
        const double s = std::sin(theta), co = std::cos(theta);
        const double u = px * co + py * s, v = -px * s + py * co;
        // With sides 100 by 60, a pointer 35 across and 20 down in the shape's frame gives a
        // corner size of 30 by 20.
        m_sizeCorner = CSize(RoundToInt(w - 2 * u), RoundToInt(h - 2 * v));
        m_ptRounding = CDPoint(point.x, point.y);
    }
    MarkModified();
    InvalidateIn(pView);
}

void CKDrawRect::MoveTo(const CRect& rcNew, CObjectView* pView, CPoint point, BOOL bScroll)
{
    if (m_nShape == shapeLine) {
        CDrawObj::MoveTo(rcNew, pView, point, bScroll);
        return;
    }
    if (m_bFix)
        return;
    RefreshOld(pView);
    // The points are shifted by the change of left and top alone. The new rectangle must therefore
    // have the size and the edge order of m_position, or the box and the corners would part.
    const double ox = double(rcNew.left) - m_position.left, oy = double(rcNew.top) - m_position.top;
    const auto shift = [&](CDPoint& p) {
        p.x += ox;
        p.y += oy;
    };
    for (CDPoint& p : m_ptCorner)
        shift(p);
    shift(m_ptRotation);
    shift(m_ptRounding);
    UpdateSides();
    shift(m_ptCenter);
    m_position = rcNew;
    InvalidateIn(pView);
    if (bScroll && pView)
        pView->ScrollToPosition(GetScrollTarget(pView, point));
    MarkModified();
}

BOOL CKDrawRect::CanTakeBounds(double x, double y, double cx, double cy)
{
    // The sides are those of the turned figure; its box on the image is what
    // SetBounds puts at (x, y). The box is judged exactly, a typed value
    // before it is rounded; the figure it gives is judged as its record.
    if (!sideOk(cx) || !sideOk(cy))
        return FALSE;
    // The sides are projected on the image's axes to get the box: 100 by 60 at 90 degrees needs a
    // box 60 wide and 100 high.
    const double a = GetAngle(-1), s = std::fabs(std::sin(a)), c = std::fabs(std::cos(a));
    if (!CDrawObj::CanTakeBounds(x, y, cx * c + cy * s, cx * s + cy * c))
        return FALSE;
    // The change is carried out on a copy by the same SetBounds that would make it for real, so
    // the verdict covers its rounding and the derived handles too.
    CKDrawRect trial;
    trial.TakeGeometry(*this);
    trial.SetBounds(RoundToInt(x), RoundToInt(y), RoundToInt(cx), RoundToInt(cy), FALSE);
    return trial.RecordFits() ? TRUE : FALSE;
}

BOOL CKDrawRect::CanRotateBy(int nDegrees) const
{
    const CRect n = GetNormalizedRect();
    return CanTurnAt(n.left, n.top, nDegrees);
}

BOOL CKDrawRect::CanTurnAt(double x, double y, int nDegrees) const
{
    if (!CoordFits(x) || !CoordFits(y))
        return FALSE;
    CKDrawRect trial;
    trial.TakeGeometry(*this);
    CRect r = m_position;
    const CRect n = GetNormalizedRect();
    // m_position may hold its edges in reverse, so the offset is measured from the normalised
    // corner and applied to the rectangle as held, which keeps its edge order for MoveTo.
    r.OffsetRect(RoundToInt(x) - n.left, RoundToInt(y) - n.top);
    trial.MoveTo(r, nullptr, r.CenterPoint(), FALSE);
    trial.RotateBy(nDegrees);
    return trial.RecordFits() ? TRUE : FALSE;
}

// Applies the geometry test that the reader applies, so a change passed here does not produce
// corners, sides or handles that the reader would refuse. The box is tested in addition.
bool CKDrawRect::RecordFits() const
{
    const CRect& r = m_position;
    return CoordFits(r.left) && CoordFits(r.top) && CoordFits(r.right) && CoordFits(r.bottom) &&
           geometryFits(m_ptCorner, m_sizeCorner.cx, m_sizeCorner.cy, m_dWidth, m_dHeight, m_dRotateRadius,
                        m_ptRotation, m_ptRounding);
}

std::unique_ptr<CKDrawRect> CKDrawRect::MakeTrial() const
{
    auto trial = std::make_unique<CKDrawRect>();
    trial->TakeGeometry(*this);
    return trial;
}

namespace {
// Wraps a whole figure as CUndoData, so that geometry can be handed round without its type being
// known.
struct CKeptFigure : CUndoData {
    std::unique_ptr<CKDrawRect> figure;
};
} // namespace

std::unique_ptr<CUndoData> CKDrawRect::KeepGeometry() const
{
    auto kept = std::make_unique<CKeptFigure>();
    kept->figure = MakeTrial();
    return kept;
}

void CKDrawRect::RestoreGeometry(CUndoData& kept)
{
    // The cast is valid just for data made by KeepGeometry of this class.
    TakeGeometry(*static_cast<CKeptFigure&>(kept).figure);
}

// Copies the kind and all geometry but no pen, brush, dash or star settings. A new geometry field
// has to be added here, in captureShape and in SwapShapeStep, or trials and undo would mix old and
// new values.
void CKDrawRect::TakeGeometry(const CKDrawRect& other)
{
    m_nShape = other.m_nShape;
    m_position = other.m_position;
    std::copy(std::begin(other.m_ptCorner), std::end(other.m_ptCorner), m_ptCorner);
    std::copy(std::begin(other.m_dSlope), std::end(other.m_dSlope), m_dSlope);
    m_ptCenter = other.m_ptCenter;
    m_ptRotation = other.m_ptRotation;
    m_ptRounding = other.m_ptRounding;
    m_sizeCorner = other.m_sizeCorner;
    m_dWidth = other.m_dWidth;
    m_dHeight = other.m_dHeight;
    m_dRotateRadius = other.m_dRotateRadius;
}

// Gives the figure the sides cx and cy at its present angle, then moves it so that the upper left
// of its box lies at (x, y).
void CKDrawRect::SetBounds(int x, int y, int cx, int cy, BOOL bScroll)
{
    if (m_bFix)
        return;
    const double a = GetAngle(-1);
    const double s = std::sin(a), c = std::cos(a);
    CDPoint* p = m_ptCorner;
    p[0] = CDPoint(p[3].x + cy * s, p[3].y + cy * c);
    // Corner 2 is the fixed point for this layout. At angle 0, corner 1 goes cy below it, corner 0
    // then cx to the right of corner 1, and corner 3 cx to the right of corner 2.
    p[1] = CDPoint(p[2].x + cy * s, p[2].y + cy * c);
    p[0] = CDPoint(p[1].x + cx * c, p[1].y - cx * s);
    p[3] = CDPoint(p[2].x + cx * c, p[2].y - cx * s);
    UpdateBoundsFromPoints();
    const int width = std::abs(m_position.Width()), height = std::abs(m_position.Height());
    CRect r;
    // The new rectangle repeats the edge order of m_position, because MoveTo compares left with
    // left and top with top. With x 10 and width 50, a reversed box gets left 60 and right 10.
    if (m_position.right < m_position.left)
        r.left = x + width, r.right = x;
    else
        r.left = x, r.right = x + width;
    if (m_position.bottom < m_position.top)
        r.top = y + height, r.bottom = y;
    else
        r.top = y, r.bottom = y + height;
    MoveTo(r, GetView(), r.CenterPoint(), bScroll);
}

void CKDrawRect::SetAngle(double a)
{
    if (m_nShape == shapeLine) {
        CObjectView* pView = GetView();
        InvalidateIn(pView);
        // A line turns about its start and keeps its length. Sine is subtracted because y runs
        // down: length 100 at 90 degrees puts the end 100 above the start.
        const double len = std::hypot(double(m_position.right - m_position.left),
                                      double(m_position.bottom - m_position.top));
        m_position.right = m_position.left + RoundToInt(std::cos(a) * len);
        m_position.bottom = m_position.top - RoundToInt(std::sin(a) * len);
        InvalidateIn(pView);
        return;
    }
    const double d = PointDistance(m_ptCenter, m_ptRotation);
    // Builds a point at the handle's present distance in the wanted direction. If that distance is
    // zero, the point is the centre and RotateToPoint leaves the angle alone.
    RotateToPoint(CDPoint(m_ptCenter.x + std::cos(a) * d, m_ptCenter.y - std::sin(a) * d), GetView());
}

BOOL CKDrawRect::RotateBy(int nDegrees)
{
    double a = GetAngle(-1);
    if (a < 0)
        a += 2 * M_PI;
    // The sum is brought back by one full turn when it passes half a turn: 170 degrees and 30 more
    // make 200, which becomes -160.
    a += nDegrees * M_PI / 180;
    if (a > M_PI)
        a -= 2 * M_PI;
    SetAngle(a);
    return TRUE;
}

// Derives the box, centre, sides and both handles from the corners and slopes, so it must run
// after each direct change of a corner. A line returns at once, since its box is its geometry.
void CKDrawRect::UpdateBoundsFromPoints()
{
    if (m_nShape == shapeLine)
        return;
    const CornerBounds b(m_ptCorner);
    // Left takes the largest x and right the smallest, so Width() is negative here; code that
    // needs an extent takes the absolute value or the normalised rectangle.
    m_position.SetRect(RoundToInt(b.maxX), RoundToInt(b.minY), RoundToInt(b.minX), RoundToInt(b.maxY));
    m_ptCenter = middle(m_ptCorner[0], m_ptCorner[2]);
    UpdateSides();
    const double r = m_dRotateRadius, m0 = m_dSlope[0];
    double hx = 0, hy = r;
    if (m0 != kVerticalSlope) {
        // Splits the radius along the slope of edge 0: slope 0.75 with radius 10 gives n 1.25, hx
        // 8 and hy 6. The signs are chosen below.
        const double n = std::sqrt(m0 * m0 + 1);
        hx = std::fabs(r / n);
        hy = std::fabs(r * m0 / n);
    }
    // On the axis along edge 0, on corner 0's side.
    m_ptRotation.x = middle(m_ptCorner[0], m_ptCorner[3]).x < m_ptCenter.x ? m_ptCenter.x - hx : m_ptCenter.x + hx;
    m_ptRotation.y = m_ptCorner[1].y <= m_ptCorner[0].y ? m_ptCenter.y + hy : m_ptCenter.y - hy;
    const double theta = ScreenAngle();
    // A side that has become shorter than the corner size halves to give the new one: width 20
    // with corner size 30 leaves 10. This comes before the rounding handle is placed, which
    // depends on it.
    if (m_dWidth < m_sizeCorner.cx)
        m_sizeCorner.cx = LONG(RoundHalfAway(m_dWidth / 2));
    if (m_dHeight < m_sizeCorner.cy)
        m_sizeCorner.cy = LONG(RoundHalfAway(m_dHeight / 2));
    PlaceRoundingHandle(theta);
}

// --- keep-aspect resize ---

void CKDrawRect::CaptureAspect(int nHandle)
{
    // MoveHandleKeepAspect works from the values stored here, so the capture has to come before
    // the first move of a drag. Handle 1 stores corner 0 and, as its anchor, corner 2.
    if (nHandle == 1 || nHandle == 3 || nHandle == 5 || nHandle == 7) {
        const int i = (nHandle - 1) / 2;
        m_ptAspectCorner = m_ptCorner[i];
        m_ptAspectAnchor = m_ptCorner[(i + 2) % 4];
    }
    if (nHandle >= 1 && nHandle <= 8) {
        // A figure without height has no ratio; the last one stays.
        const double h = GetSideHeight();
        if (h != 0)
            m_dAspect = GetSideWidth() / h;
    }
}

void CKDrawRect::MoveHandleKeepAspect(int nHandle, CPoint point, CObjectView* pView)
{
    if (m_bFix)
        return;
    if (m_nShape == shapeNew) {
        CDrawObj::MoveHandleKeepAspect(nHandle, point, pView);
        return;
    }
    const auto snap = [&](double angle, int step) {
        // The angle goes up to the next multiple of the step, not to the nearest: with step 15, 31
        // degrees becomes 45, while exactly 30 stays 30.
        int g = RoundToInt(qRadiansToDegrees(angle));
        if (g < 0)
            g += 360;
        const int rest = g % 360;
        const int k = rest / step + (rest % step ? 1 : 0);
        SetAngle(k * step * M_PI / 180);
    };
    if (m_nShape == shapeLine) {
        if (nHandle != 1 && nHandle != 2) {
            MoveHandleTo(nHandle, point, pView);
            return;
        }
        // SetAngle turns the end of a line about its start, so dragging the start first exchanges
        // the two. The drag then goes on as handle 2, or the next move would exchange them again.
        if (nHandle == 1) {
            m_position = CRect(m_position.right, m_position.bottom, m_position.left, m_position.top);
            GetObjectServices()->SetDragHandle(2);
        }
        // Measured from the line's start, the end that stays.
        snap(DirectionAngle(CDPoint(m_position.left, m_position.top), CDPoint(point.x, point.y)), 90);
        // SetAngle does not mark the document for a line, so it is done here.
        MarkModified();
        return;
    }
    switch (nHandle) {
    case 1: case 3: case 5: case 7: {
        const CDPoint a = m_ptAspectCorner, b = m_ptAspectAnchor;
        const double dx = b.x - a.x, dy = b.y - a.y, d2 = dx * dx + dy * dy;
        // The corner slides along the captured diagonal; without one it
        // follows the pointer.
        if (d2 > 0) {
            // Projects the pointer on the captured diagonal. From (0, 0) to (100, 50), a pointer
            // at (40, 30) gives t 0.44 and the point (44, 22).
            const double t = ((point.x - a.x) * dx + (point.y - a.y) * dy) / d2;
            point = CPoint(LONG(RoundHalfAway(a.x + t * dx)), LONG(RoundHalfAway(a.y + t * dy)));
        }
        MoveCornerHandle(nHandle, point, pView, FALSE);
        break;
    }
    case 2: case 4: case 6: case 8: {
        // The dragged edge moves first; the sides and the middle are measured after it.
        MoveSideHandle(nHandle, point, pView, TRUE);
        if (m_dAspect == 0 || !std::isfinite(m_dAspect))
            break;
        const double w = GetSideWidth(), h = GetSideHeight();
        const CDPoint m = middle(m_ptCorner[0], m_ptCorner[2]);
        const auto through = [&](CDPoint d, double half, double sign) {
            return CPoint(RoundToInt(m.x + sign * half * d.x), RoundToInt(m.y + sign * half * d.y));
        };
        const auto unit = [&](const CDPoint& from, const CDPoint& to) {
            const double t = std::atan2(to.y - from.y, to.x - from.x);
            return CDPoint(std::cos(t), std::sin(t));
        };
        if (nHandle == 2 || nHandle == 6) {
            // The other two edges are set at equal distances from the new middle. With a ratio of
            // 2 and a height of 80, half is 80, so the width becomes 160.
            const double half = h * m_dAspect / 2;
            const CDPoint d = unit(m_ptCorner[0], m_ptCorner[1]);
            MoveSideHandle(4, through(d, half, 1), pView, TRUE);
            MoveSideHandle(8, through(d, half, -1), pView, TRUE);
        } else {
            const double half = (w / m_dAspect) / 2;
            const CDPoint d = unit(m_ptCorner[0], m_ptCorner[3]);
            MoveSideHandle(6, through(d, half, -1), pView, TRUE);
            MoveSideHandle(2, through(d, half, 1), pView, TRUE);
        }
        break;
    }
    case 10:
        snap(GetAngleTo(point.x, point.y), 15);
        break;
    default:
        break;
    }
}

// --- drawing ---

void CKDrawRect::DashedOverlay(CDC* pDC, const POINT* points, int count, BOOL bOutlineOnly, const double* pdx,
                               const double* pdy)
{
    // Dashes are left out of the drag outline and of figures whose outline is hidden or solid.
    if (m_bDash && m_bShowOutline && !bOutlineOnly)
        DrawDashedPolyline(pDC, points, count, m_logpen.lopnWidth.x, m_nDashLength, m_nDashGap, m_logpen.lopnColor, 0,
                           pdx, pdy);
}

void CKDrawRect::Draw(CDC* pDC, BOOL)
{
    CBrush brush;
    if (!brush.CreateBrushIndirect(&m_logbrush))
        return;
    LOGPEN lp = m_logpen;
    // A dashed figure is first painted with a null pen, which gives its filling alone; the dashes
    // are laid over it afterwards. A new shape gets a solid outline even when dashes are set.
    lp.lopnStyle = m_bDash && m_nShape != shapeNew ? PS_NULL : PS_SOLID;
    if (lp.lopnStyle == PS_NULL || !m_bShowOutline) {
        lp.lopnStyle = PS_NULL;
        lp.lopnWidth = POINT(0, 0);
    }
    CPen pen;
    if (!pen.CreatePenIndirect(&lp))
        return;
    // The brush and pen are locals, so the former ones must be selected again before this method
    // returns and destroys them.
    CBrush* oldBrush = pDC->SelectObject(&brush);
    CPen* oldPen = pDC->SelectObject(&pen);
    // Hatched fills show white between the hatch lines.
    const COLORREF oldBk = pDC->SetBkColor(RGB(255, 255, 255));
    const int oldMode = pDC->SetBkMode(OPAQUE);
    switch (m_nShape) {
    case shapeLine:
        if (!m_bDash) {
            pDC->MoveTo(m_position.left, m_position.top);
            pDC->LineTo(m_position.right, m_position.bottom);
        } else if (m_bShowOutline) {
            const POINT ends[2] = {{m_position.left, m_position.top}, {m_position.right, m_position.bottom}};
            DrawDashedPolyline(pDC, ends, 2, m_logpen.lopnWidth.x, m_nDashLength, m_nDashGap, m_logpen.lopnColor, 0,
                               nullptr, nullptr);
        }
        break;
    case shapeRectangle: DrawRectangle(pDC, FALSE); break;
    case shapeEllipse: DrawEllipse(pDC, FALSE); break;
    case shapeRoundRect: DrawRoundRect(pDC, FALSE); break;
    case shapeStar: DrawStar(pDC, FALSE); break;
    case shapeDiamond: DrawDiamond(pDC, FALSE); break;
    case shapeHeart: DrawHeart(pDC, FALSE); break;
    case shapeNew:
        // The base class handles the dragging of a new shape, so corners, centre and handles are
        // worked out from m_position at each paint.
        ResetGeometry(m_position);
        pDC->Rectangle(&m_position);
        break;
    default: break;
    }
    pDC->SetBkColor(oldBk);
    pDC->SetBkMode(oldMode);
    RestoreBrush(pDC, oldBrush);
    RestorePen(pDC, oldPen);
}

void CKDrawRect::DrawDragOutline(CDC* pDC)
{
    // Under XOR, drawing the same outline a second time restores the pixels, provided the geometry
    // has not changed in between.
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    CBrush* oldBrush = pDC->GetCurrentBrush();
    pDC->SelectStockObject(NULL_BRUSH);
    CPen pen(PS_DOT, 0, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    switch (m_nShape) {
    case shapeLine:
        pDC->MoveTo(m_position.left, m_position.top);
        pDC->LineTo(m_position.right, m_position.bottom);
        break;
    case shapeRectangle: DrawRectangle(pDC, TRUE); break;
    case shapeEllipse: DrawEllipse(pDC, TRUE); break;
    case shapeRoundRect: DrawRoundRect(pDC, TRUE); break;
    case shapeStar: DrawStar(pDC, TRUE); break;
    case shapeDiamond: DrawDiamond(pDC, TRUE); break;
    case shapeHeart: DrawHeart(pDC, TRUE); break;
    default: break;
    }
    RestoreBrush(pDC, oldBrush);
    RestorePen(pDC, oldPen);
    pDC->SetROP2(oldRop);
}

void CKDrawRect::DrawRectangle(CDC* pDC, BOOL bOutlineOnly)
{
    POINT p[4];
    RectangleOutline(m_ptCorner, p);
    pDC->Polygon(p, 4);
    DashedOverlay(pDC, p, 4, bOutlineOnly);
}

void CKDrawRect::DrawDiamond(CDC* pDC, BOOL bOutlineOnly)
{
    POINT p[4];
    DiamondOutline(m_ptCorner, p);
    pDC->Polygon(p, 4);
    DashedOverlay(pDC, p, 4, bOutlineOnly);
}

void CKDrawRect::DrawStar(CDC* pDC, BOOL bOutlineOnly)
{
    const std::vector<POINT> p = StarOutline(GetUnrotatedRect(pDC), m_nStarNum, ScreenAngle());
    if (p.empty())
        return;
    pDC->Polygon(p.data(), int(p.size()));
    DashedOverlay(pDC, p.data(), int(p.size()), bOutlineOnly);
}

void CKDrawRect::DrawEllipse(CDC* pDC, BOOL bOutlineOnly)
{
    std::vector<double> dx, dy;
    // The same condition as in DashedOverlay. When it fails, dx and dy stay empty, and the overlay
    // returns before it uses them.
    const bool dashed = m_bDash && m_bShowOutline && !bOutlineOnly;
    const std::vector<POINT> p =
        EllipseOutline(GetUnrotatedRect(pDC), ScreenAngle(), dashed ? &dx : nullptr, dashed ? &dy : nullptr);
    if (p.empty())
        return;
    pDC->Polygon(p.data(), int(p.size()));
    DashedOverlay(pDC, p.data(), int(p.size()), bOutlineOnly, dx.data(), dy.data());
}

void CKDrawRect::DrawRoundRect(CDC* pDC, BOOL bOutlineOnly)
{
    POINT p[kRoundRectPoints];
    RoundRectOutline(GetUnrotatedRect(pDC), m_sizeCorner, ScreenAngle(), p);
    pDC->Polygon(p, kRoundRectPoints);
    DashedOverlay(pDC, p, kRoundRectPoints, bOutlineOnly);
}

void CKDrawRect::DrawHeart(CDC* pDC, BOOL bOutlineOnly)
{
    POINT p[kHeartPoints];
    HeartOutline(GetUnrotatedRect(pDC), ScreenAngle(), p);
    pDC->BeginPath();
    pDC->PolyBezier(p, kHeartPoints);
    pDC->EndPath();
    pDC->StrokeAndFillPath();
    if (!(m_bDash && m_bShowOutline && !bOutlineOnly))
        return;
    // The dashes follow the flattened curves.
    pDC->BeginPath();
    // Stroking and filling used up the first path, so the curves are recorded again for the
    // dashes.
    pDC->PolyBezier(p, kHeartPoints);
    pDC->EndPath();
    if (pDC->FlattenPath()) {
        // A call with size 0 returns the number of points, which sizes the buffers for the second
        // call.
        const int n = pDC->GetPath(nullptr, nullptr, 0);
        if (n > 0) {
            std::vector<POINT> flat(static_cast<size_t>(n));
            std::vector<BYTE> types(static_cast<size_t>(n));
            if (pDC->GetPath(flat.data(), types.data(), n) == n)
                DashedOverlay(pDC, flat.data(), n, FALSE);
        }
    }
    // Reading the path leaves it in the context, so it is discarded here, also when flattening
    // failed.
    pDC->AbortPath();
}

// --- undo ---

namespace {
// Takes the same geometry as TakeGeometry except the kind of figure, which undo therefore does not
// change.
std::unique_ptr<CShapeUndoData> captureShape(const CKDrawRect& s)
{
    auto d = std::make_unique<CShapeUndoData>();
    d->rect = s.m_position;
    std::copy(std::begin(s.m_ptCorner), std::end(s.m_ptCorner), d->corners);
    d->rotation = s.m_ptRotation;
    d->rounding = s.m_ptRounding;
    d->center = s.m_ptCenter;
    d->corner = s.m_sizeCorner;
    std::copy(std::begin(s.m_dSlope), std::end(s.m_dSlope), d->slope);
    d->width = s.m_dWidth;
    d->height = s.m_dHeight;
    d->radius = s.m_dRotateRadius;
    return d;
}
} // namespace

void CKDrawRect::BeginAction(int nKind, std::uintptr_t dwParam)
{
    CDrawObj::BeginAction(nKind, dwParam);
    // The snapshot is taken as the action begins, so it holds the geometry from before the change.
    if (isShapeKind(nKind))
        m_pPending = new CUndoAction(nKind, captureShape(*this));
}

void CKDrawRect::RecordAction(int nKind, std::uintptr_t dwParam)
{
    CDrawObj::RecordAction(nKind, dwParam);
    if (isShapeKind(nKind))
        m_undoList.AddHead(new CUndoAction(nKind, captureShape(*this)));
}

// Undo and redo are one exchange: the geometry is swapped with the snapshot, which then holds the
// state just left and serves for the opposite step.
void CKDrawRect::SwapShapeStep(CUndoActionList& from, CUndoActionList& to, bool bRedo)
{
    if (from.IsEmpty())
        return;
    // The step is still in the list at this point; the base class takes it from there itself.
    if (!isShapeKind(from.GetHead()->GetKind())) {
        // Rectangles and texts are the base's.
        if (bRedo)
            CDrawObj::RedoStep();
        else
            CDrawObj::UndoStep();
        return;
    }
    CUndoAction* pAction = from.RemoveHead();
    CObjectView* pView = GetView();
    // Redo repaints the area before and after the exchange, since the figure may move; undo
    // repaints the whole view once afterwards.
    if (bRedo && pView)
        pView->InvalidateObject(this);
    auto* d = pAction->GetDataAs<CShapeUndoData>();
    std::swap(m_position, d->rect);
    for (int k = 0; k < 4; ++k) {
        std::swap(m_ptCorner[k], d->corners[k]);
        std::swap(m_dSlope[k], d->slope[k]);
    }
    std::swap(m_ptRotation, d->rotation);
    std::swap(m_ptRounding, d->rounding);
    std::swap(m_ptCenter, d->center);
    std::swap(m_sizeCorner, d->corner);
    std::swap(m_dWidth, d->width);
    std::swap(m_dHeight, d->height);
    std::swap(m_dRotateRadius, d->radius);
    if (pView) {
        if (bRedo)
            pView->InvalidateObject(this);
        else
            pView->InvalidateAll();
    }
    // The same action object passes to the other list, so it is neither copied nor freed here.
    to.AddHead(pAction);
}

void CKDrawRect::UndoStep()
{
    SwapShapeStep(m_undoList, m_redoList, false);
}

void CKDrawRect::RedoStep()
{
    SwapShapeStep(m_redoList, m_undoList, true);
}

void CKDrawRect::DeleteAction(CUndoAction* pAction, BOOL bUndoSide)
{
    CDrawObj::DeleteAction(pAction, bUndoSide);
}

// --- creation sheet and the "Shape" section ---

void CKDrawRect::OnEditProperties()
{
    CObjectDoc* pDoc = m_pDocument;
    if (GetObjectServices()->RunShapeSheet(this)) {
        if (pDoc)
            pDoc->RecordCreation(this);
        Invalidate();
        MarkModified();
        // The accepted settings are stored under the keys that ReadShapeProfile reads. A cancelled
        // sheet stores nothing.
        WriteShapeProfile(*this);
        return;
    }
    // Cancelled: the new shape is discarded.
    CObjectView* pView = GetView();
    if (pDoc)
        pDoc->RemoveObject(this);
    if (pView)
        pView->RemoveFromSelection(this);
    Invalidate();
    Remove();
}

ShapeProfile ReadShapeProfile()
{
    ShapeProfile p;
    const auto get = [](const char* key, int def) { return GetProfileInt(kSection, QString::fromLatin1(key), def); };
    // The value each field has on construction serves as the default for a missing key.
    p.nShape = get("Shape", p.nShape);
    p.nStarNum = get("StarNum", p.nStarNum);
    p.bShowOutline = get("ShowOutline", p.bShowOutline);
    p.nPenColor = get("PenColor", p.nPenColor);
    p.nPenWidth = get("PenWidth", p.nPenWidth);
    p.bDash = get("Dash", p.bDash);
    p.nDashLength = get("DashLength", p.nDashLength);
    p.nDashGap = get("DashGap", p.nDashGap);
    p.nBrushStyle = get("BrushStyle", p.nBrushStyle);
    p.nBrushColor = get("BrushColor", p.nBrushColor);
    p.nHatchStyle = get("HatchStyle", p.nHatchStyle);
    return p;
}

void WriteShapeProfile(const CKDrawRect& s)
{
    // The key names must match those in ReadShapeProfile; a key spelled differently would quietly
    // fall back to its default there.
    const auto put = [](const char* key, int v) { WriteProfileInt(kSection, QString::fromLatin1(key), v); };
    put("Shape", s.m_nShape);
    put("StarNum", s.m_nStarNum);
    put("ShowOutline", s.m_bShowOutline);
    put("PenColor", int(s.m_logpen.lopnColor));
    put("PenWidth", s.m_logpen.lopnWidth.x);
    put("Dash", s.m_bDash);
    put("DashLength", s.m_nDashLength);
    put("DashGap", s.m_nDashGap);
    put("BrushStyle", int(s.m_logbrush.lbStyle));
    put("BrushColor", int(s.m_logbrush.lbColor));
    put("HatchStyle", s.m_logbrush.lbHatch);
}
