// Snapping of moved, resized and new objects to the grid and the guide lines,
// and the view's side of the guide lines.
#include <cmath>
#include <cstdlib>
#include <utility>
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "objects/numtext.h"
#include "view/layboardview.h"
#include "view/mousetool.h"

namespace {

// The grid line nearest to c at spacing g. Floored, so that negative
// coordinates snap to their own nearest line too.
int gridLine(double c, double g)
{
    // Adding half a spacing before flooring picks the nearest line: at spacing 10, 26 gives 30 and
    // -7 gives -10. The outer floor cuts fractional lines down, so 35 at spacing 12.5 gives 37.
    // The spacing must not be zero.
    return int(std::floor(g * std::floor((c + g / 2.0) / g)));
}

// What the grid and the guides make of one axis.
struct AxisSnap {
    // The a and b fields are signed distances to add to the coordinate, a for the grid and b for
    // the guide. Left at these defaults, neither takes and decide holds the axis.
    bool gridTakes = false;
    int a = 0;
    bool guideTakes = false;
    bool noLine = false;
    int b = 0;
};

// Each axis decided alone; FALSE when the axis is held.
bool decide(const AxisSnap& s, bool gridOn, int* pAdjust)
{
    // The guide wins only when strictly nearer: a = 4 with b = -3 gives -3, and a tie goes to the
    // grid.
    if (s.gridTakes) {
        *pAdjust = s.guideTakes && !s.noLine && std::abs(s.b) < std::abs(s.a) ? s.b : s.a;
        return true;
    }
    // With the grid on, a missing guide line leaves the axis waiting for the grid. With the grid
    // off it passes with b = 0, and the axis follows the mouse.
    if (!s.guideTakes || (gridOn && s.noLine))
        return false;
    *pAdjust = s.b;
    return true;
}

// The grid part of one axis for a point c moved by the mouse's d.
void gridAxis(AxisSnap& s, int c, int d, double g, bool dense)
{
    if (d == 0)
        return;
    if (dense) {
        s.gridTakes = true;
        s.a = 0;
        return;
    }
    s.a = gridLine(c, g) - c;
    // Pulls only the way the mouse goes: at spacing 10, c = 26 with d = 6 has a = 4 and takes,
    // while c = 23 with d = 3 has a = -3 and does not.
    s.gridTakes = s.a * d > 0;
}

// The guide part of one axis: the guide wants the edge or point at to land
// on the line, in the direction of the drag.
void guideAxis(AxisSnap& s, const CGuideLine* line, int at, int d)
{
    if (!line) {
        s.b = 0;
        s.guideTakes = true;
        s.noLine = true;
        return;
    }
    s.b = RoundToInt(line->GetPosition() - at);
    s.guideTakes = s.b * d > 0;
}

} // namespace

// The spacing snapping uses, and whether each axis is too dense to pull (a
// zoomed spacing below 4 screen pixels).
struct GridAxes {
    double gx = 0, gy = 0;
    bool denseX = false, denseY = false;
};
static GridAxes gridAxes(const CLayboardView* view, const CLayboardDoc* doc)
{
    GridAxes g;
    doc->GetGridSpacing(g.gx, g.gy);
    const double z = double(view->GetZoomNum()) / view->GetZoomDen();
    // A spacing of 10 at zoom 1/4 is 2.5 pixels, hence dense. A zero spacing counts as dense too,
    // which keeps it out of gridLine's division.
    g.denseX = g.gx * z < 4.0;
    g.denseY = g.gy * z < 4.0;
    return g;
}

static CPoint combine(CLayboardView* view, CPoint ptDoc, const AxisSnap& sx, const AxisSnap& sy, bool gridOn)
{
    int ax = 0, ay = 0;
    const bool takeX = decide(sx, gridOn, &ax);
    const bool takeY = decide(sy, gridOn, &ay);
    CPoint last = CMouseTool::s_ptDragPoint;
    view->ClientToDoc(last);
    if (!takeX && !takeY)
        return last;
    // A held axis keeps the last drag point's coordinate while the other moves on: ptDoc (50, 60)
    // with ax = 4, y held and last.y = 55 gives (54, 55).
    return CPoint(takeX ? ptDoc.x + ax : last.x, takeY ? ptDoc.y + ay : last.y);
}

CPoint CLayboardView::SnapMoveRect(CPoint ptDoc, CSize delta)
{
    CLayboardDoc* doc = GetDocument();
    const bool gridOn = doc->IsSnapToGrid(), guideOn = doc->IsSnapToGuide();
    if ((!gridOn && !guideOn) || m_selection.isEmpty())
        return ptDoc;
    // Only the first selected object is measured, and the result is a corrected mouse point, not a
    // rectangle.
    const CRect r = m_selection.first()->GetNormalizedRect();
    const GridAxes g = gridAxes(this, doc);

    AxisSnap sx, sy;
    if (gridOn) {
        // Corner 1 is top right, 2 bottom left, 3 bottom right, and other values top left. The
        // guides further down ignore it and use whichever edge is nearer.
        const int corner = doc->GetSnapCorner();
        const int cx = (corner == 1 || corner == 3 ? r.right : r.left) + delta.cx;
        const int cy = (corner == 2 || corner == 3 ? r.bottom : r.top) + delta.cy;
        gridAxis(sx, cx, delta.cx, g.gx, g.denseX);
        gridAxis(sy, cy, delta.cy, g.gy, g.denseY);
    }
    if (guideOn) {
        CRect moved = r;
        moved.OffsetRect(delta.cx, delta.cy);
        // An axis without movement is left unfilled, so decide holds it.
        if (delta.cy != 0) {
            const CGuideLine* line = doc->FindGuideNearRectY(moved);
            int edge = moved.top;
            if (line && std::fabs(moved.bottom - line->GetPosition()) < std::fabs(moved.top - line->GetPosition()))
                edge = moved.bottom;
            guideAxis(sy, line, edge, delta.cy);
        }
        if (delta.cx != 0) {
            const CGuideLine* line = doc->FindGuideNearRectX(moved);
            int edge = moved.left;
            if (line && std::fabs(moved.right - line->GetPosition()) < std::fabs(moved.left - line->GetPosition()))
                edge = moved.right;
            guideAxis(sx, line, edge, delta.cx);
        }
    }
    return combine(this, ptDoc, sx, sy, gridOn);
}

CPoint CLayboardView::SnapResizeRect(CPoint ptDoc, CSize delta, int nHandle)
{
    CLayboardDoc* doc = GetDocument();
    const bool gridOn = doc->IsSnapToGrid(), guideOn = doc->IsSnapToGuide();
    if ((!gridOn && !guideOn) || m_selection.isEmpty())
        return ptDoc;
    if (nHandle == 9)
        return SnapMoveRect(ptDoc, delta);
    if (nHandle < 1 || nHandle > 9)
        return ptDoc;
    const GridAxes g = gridAxes(this, doc);

    AxisSnap sx, sy;
    if (gridOn) {
        // The grid pulls the handle, which is converted because GetHandle answers in client
        // coordinates. The guides below are measured from the mouse point instead.
        CPoint h = m_selection.first()->GetHandle(nHandle);
        ClientToDoc(h);
        gridAxis(sx, h.x + delta.cx, delta.cx, g.gx, g.denseX);
        gridAxis(sy, h.y + delta.cy, delta.cy, g.gy, g.denseY);
    }
    if (guideOn) {
        if (delta.cy != 0)
            guideAxis(sy, doc->FindGuideNearY(ptDoc), ptDoc.y, delta.cy);
        if (delta.cx != 0)
            guideAxis(sx, doc->FindGuideNearX(ptDoc), ptDoc.x, delta.cx);
    }
    return combine(this, ptDoc, sx, sy, gridOn);
}

CPoint CLayboardView::SnapPoint(CPoint ptDoc)
{
    CLayboardDoc* doc = GetDocument();
    const GridAxes g = gridAxes(this, doc);
    // No drag direction counts here, so a line on either side can take: at x = 23 and spacing 10
    // the grid offers -3, and a guide at 25 offers 2 and wins.
    AxisSnap axes[2];
    const int coords[2] = {int(ptDoc.x), int(ptDoc.y)};
    const double spacing[2] = {g.gx, g.gy};
    const bool dense[2] = {g.denseX, g.denseY};
    const CGuideLine* lines[2] = {nullptr, nullptr};
    if (doc->IsSnapToGuide()) {
        lines[0] = doc->FindGuideNearX(ptDoc);
        lines[1] = doc->FindGuideNearY(ptDoc);
    }
    int adjust[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        AxisSnap& s = axes[i];
        if (dense[i]) {
            s.gridTakes = true;
        } else {
            s.a = gridLine(coords[i], spacing[i]) - coords[i];
            s.gridTakes = s.a != 0;
        }
        if (lines[i]) {
            s.b = RoundToInt(lines[i]->GetPosition() - coords[i]);
            s.guideTakes = s.b != 0;
        }
        if (s.gridTakes)
            adjust[i] = s.guideTakes && std::abs(s.b) < std::abs(s.a) ? s.b : s.a;
        else if (s.guideTakes)
            adjust[i] = s.b;
    }
    return CPoint(ptDoc.x + adjust[0], ptDoc.y + adjust[1]);
}

// ---- guide lines

void CLayboardView::DrawGuides(CDC* pDC, BOOL bPrinting)
{
    CLayboardDoc* doc = GetDocument();
    if (bPrinting || !doc)
        return;
    // Read only: several bands draw at once (see DrawObjects).
    for (CGuideLine* guide : std::as_const(doc->GetGuides()))
        guide->Draw(pDC, FALSE);
}

void CLayboardView::SelectGuide(CGuideLine* pGuide, BOOL bAdd)
{
    if (!bAdd) {
        // Sent before the clearing, while the list still holds the guides being deselected.
        OnUpdateHint(this, hintRedrawList, nullptr, TRUE);
        m_guideSelection.clear();
    }
    // A null guide with bAdd FALSE thus just clears the selection, and a guide is not listed
    // twice.
    if (!pGuide || m_guideSelection.contains(pGuide))
        return;
    m_guideSelection.append(pGuide);
    InvalGuide(pGuide);
}

void CLayboardView::SelectGuidesWithinRect(CRect rcClient, BOOL bAdd)
{
    if (!bAdd)
        SelectGuide(nullptr, FALSE);
    ClientToDoc(rcClient);
    rcClient.NormalizeRect();
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    for (CGuideLine* guide : doc->GetGuides())
        if (guide->Intersects(rcClient))
            SelectGuide(guide, TRUE);
}

BOOL CLayboardView::StartGuideFromRuler(BOOL bVertical)
{
    m_guideSelection.clear();
    m_bRulerGuidePending = TRUE;
    m_bRulerGuideVertical = bVertical;
    m_bActive = TRUE;
    return TRUE;
}

BOOL CLayboardView::IsGuideFromRuler()
{
    // More than a query: each call also makes the guide tool current, whatever the answer.
    CMouseTool::s_nCurrentTool = toolGuide;
    return m_guideSelection.size() == 1 && m_bGuideDrag;
}

void CLayboardView::RemoveDraggedGuide()
{
    CLayboardDoc* doc = GetDocument();
    if (doc && m_guideSelection.size() == 1 && doc->IsRulerShown()) {
        // Leaves both the selection and the document before the delete, so neither is left
        // pointing at freed memory.
        CGuideLine* guide = m_guideSelection.takeFirst();
        doc->RemoveGuide(guide);
        // Out of the list, it belongs to nobody any more.
        delete guide;
        Invalidate(TRUE);
    }
    // The drag ends even when no guide was removed.
    m_bGuideDrag = FALSE;
}
