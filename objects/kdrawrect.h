#pragma once
// The shape object: a line, rectangle, ellipse, rounded rectangle, star,
// diamond or heart laid over the background image, freely rotatable, with a
// solid, dashed or no outline and a solid, hatched or hollow fill.
//
// Besides the base's position rectangle a shape keeps a rotated geometry in
// doubles (the base's corner, centre and handle points): four corners in
// cyclic order, edges 0 and 2 along the shape's own x axis (from the centre
// towards the rotation handle), edges 1 and 3 along its y axis, 90 degrees
// clockwise from it on the screen. The position rectangle is the corners'
// bounding box; only a line uses it as its geometry (top-left to
// bottom-right).
#include <cstdint>
#include "objects/drawobj.h"
#include "objects/shapegeom.h"

class CKDrawRect : public CDrawObj {
    ORV_DECLARE_SERIAL(CKDrawRect)
public:
    // For a record being read: everything else comes from Serialize.
    CKDrawRect();
    // A new shape of kind shapeNew at rc.
    CKDrawRect(const CRect& rc, CObjectDoc* pDoc);
    ~CKDrawRect() override;

    void Serialize(CArchive& ar) override;
    int GetHandleCount() override;
    CPoint GetHandle(int nHandle) override;
    HCURSOR GetHandleCursor(int nHandle) override;
    void Draw(CDC* pDC, BOOL bOutput) override;
    void MoveTo(const CRect& rcNew, CObjectView* pView, CPoint point, BOOL bScroll) override;
    void MoveHandleTo(int nHandle, CPoint point, CObjectView* pView) override;
    void OnEditProperties() override;
    void DrawDragOutline(CDC* pDC) override;
    int GetHeight() override;
    int GetWidth() override;
    void SetBounds(int x, int y, int cx, int cy, BOOL bScroll) override;
    BOOL CanTakeBounds(double x, double y, double cx, double cy) override;
    BOOL IsCornerOrderNormal() override;
    void CaptureAspect(int nHandle) override;
    void MoveHandleKeepAspect(int nHandle, CPoint point, CObjectView* pView) override;
    void ResetGeometry(const CRect& rc) override;
    void MoveRoundingHandle(int nHandle, CPoint point, CObjectView* pView) override;
    void RotateToPoint(CDPoint point, CObjectView* pView) override;

    // --- undo of moves, resizes, rotations and rounding (kinds 3, 6, 7, 8) ---
    void BeginAction(int nKind, std::uintptr_t dwParam) override;
    void RecordAction(int nKind, std::uintptr_t dwParam) override;
    void UndoStep() override;
    void RedoStep() override;
    void DeleteAction(CUndoAction* pAction, BOOL bUndoSide) override;

    // --- kind and angle ---
    int SetShape(int nShape);
    int GetShape() const { return m_nShape; }
    // Radians, y upward (counter-clockwise positive on the screen), -pi to pi;
    // a line's (nShape -1 and a line, or nShape 0) from its start to its end.
    double GetAngle(int nShape = -1) const;
    // The angle of a point seen from the centre, as GetAngle.
    double GetAngleTo(int x, int y) const;
    // Corner 0 to corner 1, and corner 0 to corner 3.
    double GetSideWidth() const;
    double GetSideHeight() const;
    CRect GetUnrotatedRect(CDC* pDC) const;

    // --- editing; points in document coordinates ---
    BOOL MoveCornerHandle(int nHandle, CPoint point, CObjectView* pView, BOOL bUnused);
    // bNoCollapse: a step that would put all four corners on one point is undone.
    BOOL MoveSideHandle(int nHandle, CPoint point, CObjectView* pView, BOOL bNoCollapse);
    void SetAngle(double dRadians);
    // Positive degrees turn counter-clockwise on the screen. Always TRUE.
    BOOL RotateBy(int nDegrees);
    // Whether RotateBy leaves a figure that a record may hold.
    BOOL CanRotateBy(int nDegrees) const;
    // The same with the figure's box first moved to left x, top y.
    BOOL CanTurnAt(double x, double y, int nDegrees) const;
    // Whether the geometry now is one that the shape's reader takes.
    bool RecordFits() const override;
    // A copy of the figure without a document or view, to try a change on.
    std::unique_ptr<CKDrawRect> MakeTrial() const;
    // Everything else derived from the four corners.
    void UpdateBoundsFromPoints();

    // --- the kind painters; bOutlineOnly leaves the dashes out ---
    void DrawRectangle(CDC* pDC, BOOL bOutlineOnly);
    void DrawDiamond(CDC* pDC, BOOL bOutlineOnly);
    void DrawStar(CDC* pDC, BOOL bOutlineOnly);
    void DrawEllipse(CDC* pDC, BOOL bOutlineOnly);
    void DrawRoundRect(CDC* pDC, BOOL bOutlineOnly);
    void DrawHeart(CDC* pDC, BOOL bOutlineOnly);

    // --- state, in this order ---
    int m_nShape = shapeNew;
    BOOL m_bDash = TRUE;
    BOOL m_bShowOutline = TRUE;
    int m_nDashGap = 3;
    int m_nDashLength = 10;
    double m_dRotateRadius = 0;
    double m_dWidth = 0;
    double m_dHeight = 0;
    CSize m_sizeCorner{30, 30};
    int m_nStarNum = 5;
    double m_dSlope[4] = {0, kVerticalSlope, 0, kVerticalSlope};
    int m_nLineStyle = 0;

protected:
    std::unique_ptr<CUndoData> KeepGeometry() const override;
    void RestoreGeometry(CUndoData& kept) override;

private:
    // The geometry of another shape, for a trial that nothing sees: a copy
    // without a document or view.
    void TakeGeometry(const CKDrawRect& other);
    // The first step of a drag has no old image to remove; every later one
    // removes it before the geometry changes.
    void RefreshOld(CObjectView* pView);
    void InvalidateIn(CObjectView* pView);
    void MarkModified();
    bool IsAxisAligned() const { return m_ptRotation.x == m_ptCenter.x || m_ptRotation.y == m_ptCenter.y; }
    // Screen orientation, clockwise positive.
    double ScreenAngle() const { return -GetAngle(-1); }
    void UpdateSides();
    // The rounding handle from the corner size, in the turned frame.
    void PlaceRoundingHandle(double theta);
    void SwapShapeStep(CUndoActionList& from, CUndoActionList& to, bool bRedo);
    void DashedOverlay(CDC* pDC, const POINT* points, int count, BOOL bOutlineOnly, const double* pdx = nullptr,
                       const double* pdy = nullptr);
};

// The shape block of the undo actions. The geometry is kept in doubles, the
// side lengths with it (a rotation keeps them while it puts the corners on
// whole pixels), so an undo and a redo give back exactly the figure they
// replaced.
struct CShapeUndoData : CUndoData {
    CRect rect;
    CDPoint corners[4];
    CDPoint rotation;
    CDPoint rounding;
    CDPoint center;
    CSize corner;
    double slope[4] = {};
    double width = 0, height = 0, radius = 0;
};

// The attributes of the last shape accepted (the "Shape" section of the
// application profile), with the defaults of a profile that has none.
struct ShapeProfile {
    int nShape = shapeRectangle;
    int nStarNum = 5;
    int bShowOutline = 1;
    int nPenColor = 0;
    int nPenWidth = 2;
    int bDash = 0;
    int nDashLength = 10;
    int nDashGap = 10;
    int nBrushStyle = 1;
    int nBrushColor = 0;
    int nHatchStyle = 0;
    // Degrees; from the system profile, which has no counterpart here.
    int nAngle = 0;
};
ShapeProfile ReadShapeProfile();
void WriteShapeProfile(const CKDrawRect& shape);
