/*
 * Turns left-button input in the layout view into selecting, moving, resizing, creating and guide
 * dragging. A press picks a phase in s_nSelectionMode and stores the starting points, each
 * captured move applies the step since the last accepted point, and the release finishes the drag
 * and resets the phase. The creation tools add an empty object on the press and then reuse the
 * select tool's resize path to draw it out. The drag state is static and shared by the tools, so
 * one drag runs at a time and press, moves and release must come in that order. The select tool
 * takes a snapshot of each object at the first move and compares it at the release to decide
 * whether an undo step is recorded.
 */
#include "view/mousetool.h"
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <map>
#include "app/layboarddoc.h"
#include "objects/drawkinds.h"
#include "objects/drawobj.h"
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "objects/numtext.h"
#include "platform/archive.h"
#include "resources/cursors.h"
#include "resources/resource.h"
#include "view/layboardview.h"

int CMouseTool::s_nCurrentTool = toolSelect;
int CMouseTool::s_nSelectionMode = selNone;
// 0 is no handle and 1 to 8 resize. On most kinds 9 moves, 10 rotates and 11 changes the rounding;
// on tables and bulk texts the numbers above 8 are column or line handles.
int CMouseTool::s_nDragHandle = 0;
// Where the button went down, in client pixels. It stays put for the whole drag as the fixed
// corner of the rubber band and the reference for IsClick.
CPoint CMouseTool::s_ptDown;
// The raw pointer position last seen. During a rubber band it must match the corner currently on
// the screen, because the band is erased by toggling the same rectangle again.
CPoint CMouseTool::s_ptLast;
// Where the last drag step ended, in client pixels. In the select tool this is the point after
// snapping and limiting, so it can differ from s_ptLast.
CPoint CMouseTool::s_ptDragPoint;
// The press point of the drag; the Shift constraint measures the total travel from here, not the
// single step.
CPoint CMouseTool::s_ptDragStart;
// Set at the first move that opened pending undo actions; tells the release that there is
// something to commit or cancel.
BOOL CMouseTool::s_bMoved = FALSE;
BOOL CMouseTool::s_bConstrain = FALSE;
// The axis a constrained move runs along: TRUE keeps the vertical position at the anchor, FALSE
// the horizontal one.
BOOL CMouseTool::s_bHorizontal = TRUE;

std::vector<CMouseTool*>& CMouseTool::s_tools()
{
    // Built on first use, so a tool constructed during static initialization finds the list ready.
    // As the list is complete before the first tool's constructor ends, it is also destroyed after
    // the tools, whose destructors still erase from it.
    static std::vector<CMouseTool*> tools;
    return tools;
}

namespace {

// A constrained move keeps one axis at the drag's start: the span from lo to
// hi (either way round) starts again at anchor with its length.
template <typename T>
void PinSpan(T& lo, T& hi, T anchor)
{
    // The direction of the span survives: lo 50, hi 20 and anchor 100 give a length of 30, then hi
    // 100 and lo 130. The smaller end lands on the anchor in both cases.
    const T len = std::abs(hi - lo);
    if (lo <= hi) {
        lo = anchor;
        hi = lo + len;
    } else {
        hi = anchor;
        lo = hi + len;
    }
}

// The tools of the program, made once at start: the creation tool of each
// kind is that kind's mouse tool.
CSelectionTool g_selectTool;
CGuideTool g_guideTool;
CCreateTool g_textTool(kindText);
CCreateTool g_imageTool(kindImage);
CCreateTool g_shapeTool(kindShape);
CCreateTool g_rangeTool(kindTableRange);
CCreateTool g_barcodeTool(kindBarcode);
CCreateTool g_tableTool(kindTable);
CCreateTool g_bulkTextTool(kindBulkText);

bool shiftHeld(UINT nFlags)
{
    return (nFlags & MK_SHIFT) != 0;
}

bool ctrlHeld(UINT nFlags)
{
    return (nFlags & MK_CONTROL) != 0;
}

void setArrow(CLayboardView* pView)
{
    pView->SetViewCursor(LoadStandardCursor(IDC_ARROW));
}

// What a drag started from, object by object, as its own record, so that the
// drag's end can tell whether anything changed: the mouse may come back while
// snapping held the objects elsewhere, a fixed object never moves, and a
// table object's column handle changes widths, not the rectangle.
std::map<CDrawObj*, QByteArray>& dragStart()
{
    static std::map<CDrawObj*, QByteArray> m;
    return m;
}

// Serializes the object into memory, so two states can be compared byte by byte. The document is
// attached before Serialize runs, and the flush must come before the return, while bytes may still
// be waiting in the archive.
QByteArray stateOf(CDrawObj* obj)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    SetArchiveDocument(ar, obj->m_pDocument);
    obj->Serialize(ar);
    ar.Flush();
    return bytes;
}

// The rubber band from the button-down point to the last point seen.
CRect rubberBand(const CPoint& to)
{
    CRect r(CMouseTool::s_ptDown, to);
    r.NormalizeRect();
    return r;
}

// Toggling the old rectangle takes it off the screen and the second toggle draws the new one. The
// caller must set s_ptLast to point afterwards, not before, or the old band can't be found again.
void moveRubberBand(CLayboardView* pView, const CPoint& point)
{
    pView->ToggleFocusRect(rubberBand(CMouseTool::s_ptLast));
    pView->ToggleFocusRect(rubberBand(point));
}

// Erases the band and gives it.
CRect endRubberBand(CLayboardView* pView)
{
    const CRect band = rubberBand(CMouseTool::s_ptLast);
    pView->ToggleFocusRect(band);
    return band;
}

// Shapes have undo kinds of their own for moving and resizing, and rounding and rotating exist as
// shape kinds alone. The 0 is for modes with no undo kind here; OnMouseMove doesn't ask for
// dragCreate.
int undoKindFor(int nDragMode, const CDrawObj* obj)
{
    const bool shape = obj->m_nKind == kindShape;
    switch (nDragMode) {
    case dragMove: return shape ? undoShapeMove : undoMove;
    case dragResize: return shape ? undoShapeResize : undoResize;
    case dragRounding: return undoShapeRounding;
    case dragRotate: return undoShapeRotate;
    default: return 0;
    }
}

} // namespace

// ---- the base tool

CMouseTool::CMouseTool(int nTool) : m_nTool(nTool)
{
    s_tools().push_back(this);
}

CMouseTool::~CMouseTool()
{
    auto& tools = s_tools();
    tools.erase(std::remove(tools.begin(), tools.end(), this), tools.end());
}

// Walks the list in order of construction and gives the first match; the result is null when no
// tool has the number, so callers must check it.
CMouseTool* CMouseTool::FindToolByNumber(int nTool)
{
    for (CMouseTool* tool : s_tools())
        if (tool->m_nTool == nTool)
            return tool;
    return nullptr;
}

void CMouseTool::OnLButtonDown(CLayboardView* pView, UINT, const CPoint& point, BOOL bCapture)
{
    if (bCapture)
        pView->SetCapture();
    s_ptDown = point;
    s_ptLast = point;
}

void CMouseTool::OnLButtonUp(CLayboardView* pView, UINT, const CPoint& point)
{
    // Read before the release below, which would make the answer useless. A creation refused at
    // the object limit has already let go of the capture and so opens no sheet.
    const BOOL hadCapture = pView->HasCapture();
    pView->ReleaseCapture();
    // A click falls back to the select tool, which also makes the condition for the property sheet
    // below fail: a sheet opens after a real drag with a creation tool.
    if (IsClick(point))
        s_nCurrentTool = toolSelect;
    const DrawKindInfo* kind = FindDrawKindOfTool(m_nTool);
    const bool opensSheet = kind && kind->bDialogCompletesCreation;
    if (hadCapture && s_nCurrentTool != toolSelect && opensSheet && !pView->m_selection.isEmpty()) {
        CDrawObj* obj = pView->m_selection.first();
        obj->m_bFix = FALSE;
        // Its sheet records the creation, or the object removes itself on Cancel.
        obj->OnEditProperties();
    }
    s_nSelectionMode = selNone;
}

BOOL CMouseTool::IsClick(const CPoint& point)
{
    // Both axes must stay below the limit: a shift of 8 by 8 pixels is still a click, 9 by 0 is a
    // drag.
    return std::abs(point.x - s_ptDown.x) < kClickSlop && std::abs(point.y - s_ptDown.y) < kClickSlop;
}

void CMouseTool::OnMouseMove(CLayboardView* pView, UINT, const CPoint& point)
{
    s_ptLast = point;
    setArrow(pView);
}

void CMouseTool::OnCancel(CLayboardView*)
{
    s_nCurrentTool = toolSelect;
}

// ---- the select tool

void CSelectionTool::OnLButtonDown(CLayboardView* pView, UINT nFlags, const CPoint& point, BOOL bCapture)
{
    // Tries three things in turn: a handle of the single selected object, an object under the
    // pointer, then a rubber band. Each later stage runs only while s_nSelectionMode is still
    // selNone, so a handle wins over whatever object lies at the same point.
    CLayboardDoc* doc = pView->GetDocument();
    s_ptDragPoint = point;
    CPoint local = point;
    pView->ClientToDoc(local);
    s_nSelectionMode = selNone;

    if (pView->m_selection.size() == 1) {
        CDrawObj* obj = pView->m_selection.first();
        const int h = obj->HitTest(local, pView, TRUE);
        s_nDragHandle = h;
        // These kinds get selHandle for numbers above 8. The separate mode matters, since
        // OnMouseMove reads handle 9 in selSize as a move of the whole object.
        if (obj->m_nKind == kindTable || obj->m_nKind == kindBulkText) {
            if (h >= 1 && h <= 8) {
                pView->m_nDragMode = dragResize;
                s_nSelectionMode = selSize;
                // Taken at the press, before any step changes the rectangle, for the resize with
                // Shift held.
                obj->CaptureAspect(h);
            } else if (h > 8) {
                // A column or line handle changes the rectangle's contents:
                // recorded as a resize, not as whatever the last drag was.
                pView->m_nDragMode = dragResize;
                s_nSelectionMode = selHandle;
            }
        } else if (h == 0) {
            if (obj->m_nKind == kindText && pView->IsDirectEditing())
                pView->EndDirectEdit();
        } else if (h <= 8) {
            pView->m_nDragMode = dragResize;
            s_nSelectionMode = selSize;
            obj->CaptureAspect(h);
        } else if (h == 9) {
            pView->m_nDragMode = dragMove;
            s_nSelectionMode = selSize;
        } else if (h == 10) {
            pView->m_nDragMode = dragRotate;
            s_nSelectionMode = selSize;
        } else if (h == 11) {
            pView->m_nDragMode = dragRounding;
            s_nSelectionMode = selSize;
        }
    }

    if (s_nSelectionMode == selNone) {
        if (CDrawObj* obj = doc->ObjectAt(local)) {
            s_nSelectionMode = selMove;
            pView->m_nDragMode = dragMove;
            // An object that is already selected leaves the selection as it is, so pressing on one
            // of several selected objects drags them together.
            if (!pView->IsSelected(obj, FALSE))
                pView->Select(obj, ctrlHeld(nFlags));
            s_bConstrain = shiftHeld(nFlags);
        }
    }

    if (s_nSelectionMode == selNone) {
        // With Ctrl held the present selection is kept while the band is drawn.
        if (!ctrlHeld(nFlags))
            pView->Select(nullptr, FALSE);
        s_nSelectionMode = selRubberBand;
        // An empty band at the press point. The base call below sets s_ptDown and s_ptLast to the
        // same point, so the first move toggles exactly this rectangle off again.
        pView->ToggleFocusRect(CRect(point, point));
    }

    s_ptDragStart = point;
    for (CDrawObj* obj : pView->m_selection) {
        obj->SetDragging(TRUE);
        obj->m_bDragStarted = FALSE;
    }
    CMouseTool::OnLButtonDown(pView, nFlags, point, bCapture);
}

void CSelectionTool::OnMouseMove(CLayboardView* pView, UINT nFlags, const CPoint& point)
{
    CLayboardDoc* doc = pView->GetDocument();
    // Without capture no drag is running: the move just picks a cursor, that of a handle under the
    // pointer or else the arrow.
    if (!pView->HasCapture()) {
        if (s_nCurrentTool == toolSelect && pView->m_selection.size() == 1) {
            CPoint local = point;
            pView->ClientToDoc(local);
            CDrawObj* obj = pView->m_selection.first();
            if (const int h = obj->HitTest(local, pView, TRUE)) {
                pView->SetViewCursor(obj->GetHandleCursor(h));
                return;
            }
        }
        if (s_nCurrentTool == toolSelect)
            CMouseTool::OnMouseMove(pView, nFlags, point);
        return;
    }

    if (s_nSelectionMode == selRubberBand) {
        // Must run before the base method, which overwrites s_ptLast with the new point.
        moveRubberBand(pView, point);
        CMouseTool::OnMouseMove(pView, nFlags, point);
        return;
    }
    if (s_nSelectionMode == selNone) {
        s_ptLast = point;
        return;
    }

    CPoint p = point;
    pView->ClientToDoc(p);
    CPoint last = s_ptDragPoint;
    pView->ClientToDoc(last);
    // The step is measured in document units from the last accepted point, with both ends
    // converted separately. Snapping may then replace p, and the step is computed again: from 100,
    // a pointer at 107 snapped to 110 gives a step of 10, and the next step starts at 110.
    CSize d(p.x - last.x, p.y - last.y);
    if (doc->IsSnapToGrid() || doc->IsSnapToGuide()) {
        // Moves snap the whole rectangle and resizes snap the dragged handle; selHandle drags take
        // the pointer as it is.
        if (s_nSelectionMode == selMove || (s_nSelectionMode == selSize && s_nDragHandle == 9))
            p = pView->SnapMoveRect(p, d);
        else if (s_nSelectionMode == selSize)
            p = pView->SnapResizeRect(p, d, s_nDragHandle);
        d = CSize(p.x - last.x, p.y - last.y);
    }
    CPoint client = p;
    pView->DocToClient(client);
    s_ptDragPoint = client;

    // Runs once per drag, before any object is changed, so that the snapshots and the pending undo
    // actions hold the state at the start. A creation is left out because it is recorded as a
    // creation instead.
    if (pView->m_bNewUndoStep && pView->m_nDragMode != dragCreate) {
        dragStart().clear();
        for (CDrawObj* obj : pView->m_selection) {
            dragStart()[obj] = stateOf(obj);
            obj->BeginAction(undoKindFor(pView->m_nDragMode, obj), 0);
        }
        s_bMoved = TRUE;
    }

    if (s_nSelectionMode == selMove || (s_nSelectionMode == selSize && s_nDragHandle == 9)) {
        // A dragged selection stops where one of its objects reaches the
        // edge of what a record may hold; the drag goes on from there.
        const CSize fit = pView->FittingSelectionShift(d);
        if (fit != d) {
            // The accepted point is pulled back with the step: from last.x 100, a step of 20 cut
            // to 5 gives p.x 105. Without this the objects would lag behind s_ptDragPoint by the
            // 15 that were refused.
            p = CPoint(last.x + fit.cx, last.y + fit.cy);
            d = fit;
            CPoint kept = p;
            pView->DocToClient(kept);
            s_ptDragPoint = kept;
        }
    }
    // Needs both the key flag of this message and s_bConstrain, which is set by a press with Shift
    // held or by OnShiftDown. OnConstrainMove comes before the loop because it may change
    // s_bHorizontal, which the loop reads.
    const bool constrained = s_nSelectionMode == selMove && shiftHeld(nFlags) && s_bConstrain;
    if (constrained)
        OnConstrainMove(pView);

    // A step that would leave an object its reader refuses is not taken by
    // that object: it stays at its last state until the pointer comes back.
    for (CDrawObj* obj : pView->m_selection) {
        // A copy of the object's own rectangle, so each selected object is shifted from its own
        // place by the common step.
        CRect r = obj->m_position;
        switch (s_nSelectionMode) {
        case selMove:
            if (constrained) {
                if (s_bHorizontal) {
                    PinSpan(r.top, r.bottom, obj->m_ptDragAnchor.y);
                    d.cy = 0;
                } else {
                    PinSpan(r.left, r.right, obj->m_ptDragAnchor.x);
                    d.cx = 0;
                }
            }
            r.OffsetRect(d.cx, d.cy);
            obj->ChangeWithinLimits([&] { obj->MoveTo(r, pView, p, TRUE); });
            break;
        case selHandle:
            obj->ChangeWithinLimits([&] { obj->MoveHandleTo(s_nDragHandle, p, pView); });
            break;
        case selSize:
            r.OffsetRect(d.cx, d.cy);
            obj->ChangeWithinLimits([&] {
                if (s_nDragHandle == 9)
                    obj->MoveTo(r, pView, p, TRUE);
                else if (shiftHeld(nFlags))
                    obj->MoveHandleKeepAspect(s_nDragHandle, p, pView);
                else
                    obj->MoveHandleTo(s_nDragHandle, p, pView);
            });
            break;
        default:
            break;
        }
    }
    // Cleared after the first step, so later moves of this drag neither replace the snapshots nor
    // open new undo actions.
    pView->m_bNewUndoStep = FALSE;

    s_ptLast = point;
    if ((s_nSelectionMode == selSize || s_nSelectionMode == selHandle) && s_nCurrentTool == toolSelect
        && !pView->m_selection.isEmpty())
        pView->SetViewCursor(pView->m_selection.first()->GetHandleCursor(s_nDragHandle));
    else if (s_nCurrentTool == toolSelect)
        CMouseTool::OnMouseMove(pView, nFlags, point);
}

void CSelectionTool::OnLButtonUp(CLayboardView* pView, UINT nFlags, const CPoint& point)
{
    if (pView->HasCapture()) {
        switch (s_nSelectionMode) {
        case selRubberBand: {
            const CRect band = endRubberBand(pView);
            pView->SelectWithinRect(band, TRUE);
            pView->Invalidate(TRUE);
            break;
        }
        case selSize:
            // A tool other than the select tool means the drag drew a new object. The selection
            // can be empty here, because CCreateTool::OnLButtonUp takes the object away after a
            // click.
            if (!pView->m_selection.isEmpty() && s_nCurrentTool != toolSelect) {
                // A new object is at least 3 pixels wide and high.
                CDrawObj* obj = pView->m_selection.first();
                CRect r = obj->GetNormalizedRect();
                if (r.Width() < 3)
                    r.right += 2;
                if (r.Height() < 3)
                    r.bottom += 2;
                obj->SetPosition(r.left, r.top, r.right, r.bottom);
                // A new shape's geometry follows the rectangle it ends with
                // (its drawing would do so only at the next paint).
                if (obj->m_nKind == kindShape)
                    obj->ResetGeometry(r);
            }
            pView->Invalidate(TRUE);
            break;
        case selMove:
        case selHandle:
            pView->Invalidate(TRUE);
            break;
        default:
            break;
        }
    }
    pView->ClearOverlay();
    // Dragging is switched off and texts are laid out again before the states are compared below.
    for (CDrawObj* obj : pView->m_selection) {
        obj->SetDragging(FALSE);
        if (obj->m_nKind == kindText)
            obj->RecalcLayout();
    }

    if (s_bMoved) {
        // One undo step when the drag changed anything.
        bool changed = false;
        for (CDrawObj* obj : pView->m_selection) {
            const auto it = dragStart().find(obj);
            // An object without a snapshot counts as changed, since nothing proves that it stayed
            // the same.
            if (it == dragStart().end() || it->second != stateOf(obj))
                changed = true;
        }
        if (changed) {
            auto* group = new CUndoGroup;
            for (CDrawObj* obj : pView->m_selection) {
                // Objects with no pending action add nothing to the group; if that leaves the
                // group empty, it is deleted instead of becoming an undo step that does nothing.
                if (!obj->GetPending())
                    continue;
                obj->CommitPending();
                group->append(obj);
            }
            if (group->isEmpty())
                delete group;
            else
                pView->GetDocument()->AddUndoGroup(group);
        } else {
            // Nothing differs from the snapshots, for example after dragging out and back, so the
            // actions opened at the first move are dropped.
            for (CDrawObj* obj : pView->m_selection)
                obj->CancelPending();
        }
        // The keys are plain object pointers, so they are not kept beyond the drag, when the
        // objects may be deleted.
        dragStart().clear();
    }
    s_bMoved = FALSE;
    // Comes last because the base method releases the capture and resets s_nSelectionMode, both of
    // which are read above.
    CMouseTool::OnLButtonUp(pView, nFlags, point);
}

// With Shift it takes the object under the pointer out of the selection. Otherwise it opens the
// property sheet or, for a single text, possibly direct editing.
void CSelectionTool::OnLButtonDblClk(CLayboardView* pView, UINT nFlags, const CPoint& point)
{
    if (shiftHeld(nFlags)) {
        CPoint local = point;
        pView->ClientToDoc(local);
        if (CDrawObj* obj = pView->GetDocument()->ObjectAt(local))
            pView->Deselect(obj);
    } else if (!pView->m_selection.isEmpty()) {
        CDrawObj* head = pView->m_selection.first();
        auto* text = head->m_nKind == kindText ? dynamic_cast<CDrawRect*>(head) : nullptr;
        bool sheet = pView->m_selection.size() > 1 || !text;
        if (!sheet) {
            // In mode 0 a plain double click edits the text in place, and Ctrl or an automatic
            // date view leads to the sheet. In other modes it is the reverse: plain opens the
            // sheet and Ctrl edits in place.
            if (pView->m_nTextDblClickMode == 0)
                sheet = ctrlHeld(nFlags) || text->m_bAutoDateView;
            else
                sheet = !ctrlHeld(nFlags);
        }
        pView->SendViewCommand(sheet ? ID_OBJECT_PROPERTIES : ID_DIRECT_EDIT);
        // The caret goes where the double click fell, which is on the screen,
        // also in a text that runs beyond the view.
        if (!sheet)
            pView->PlaceDirectEditCaret(point);
    }
}

void CSelectionTool::OnEditProperties(CLayboardView* pView)
{
    if (pView->m_selection.size() == 1)
        pView->m_selection.first()->OnEditProperties();
}

// The Shift constraint keeps a moved selection on the axis the mouse has
// travelled further along.
namespace {
// Gives the total travel since the press in document units and returns false, leaving *pDelta
// alone, unless a selection is being moved.
bool constraintApplies(CLayboardView* pView, CSize* pDelta)
{
    if (!pView->IsDraggingSelection() || CMouseTool::s_nSelectionMode != selMove)
        return false;
    CPoint ds = CMouseTool::s_ptDragStart, dp = CMouseTool::s_ptDragPoint;
    pView->ClientToDoc(ds);
    pView->ClientToDoc(dp);
    *pDelta = CSize(dp.x - ds.x, dp.y - ds.y);
    return true;
}

void placeAt(CDrawObj* obj, int x, int y)
{
    // The width and height may be negative for a rectangle drawn backwards, so their absolute
    // values go with the top left corner x, y.
    obj->ChangeWithinLimits([&] { obj->SetBounds(x, y, std::abs(obj->GetWidth()), std::abs(obj->GetHeight()), TRUE); });
}
} // namespace

// Shift pressed during a move: a travel of 30 by -12 picks the horizontal axis, so each object
// keeps its left edge and its top goes back to the anchor. Equal travel counts as horizontal.
void CSelectionTool::OnShiftDown(CLayboardView* pView)
{
    CSize d;
    if (!constraintApplies(pView, &d))
        return;
    s_bConstrain = TRUE;
    s_bHorizontal = std::abs(d.cx) >= std::abs(d.cy);
    for (CDrawObj* obj : pView->m_selection) {
        const CRect n = obj->GetNormalizedRect();
        if (s_bHorizontal)
            placeAt(obj, n.left, obj->m_ptDragAnchor.y);
        else
            placeAt(obj, obj->m_ptDragAnchor.x, n.top);
    }
}

// Gives back the travel the constraint held off: on the horizontal axis with an anchor at y 200
// and a travel of -12, the top goes to 188. The constraint is switched off after the loop.
void CSelectionTool::OnShiftUp(CLayboardView* pView)
{
    CSize d;
    if (!s_bConstrain || !constraintApplies(pView, &d))
        return;
    for (CDrawObj* obj : pView->m_selection) {
        const CRect n = obj->GetNormalizedRect();
        if (s_bHorizontal)
            placeAt(obj, n.left, obj->m_ptDragAnchor.y + d.cy);
        else
            placeAt(obj, obj->m_ptDragAnchor.x + d.cx, n.top);
    }
    s_bConstrain = FALSE;
}

void CSelectionTool::OnConstrainMove(CLayboardView* pView)
{
    CSize d;
    if (!s_bConstrain || !constraintApplies(pView, &d))
        return;
    const BOOL horizontal = std::abs(d.cx) >= std::abs(d.cy);
    // Objects are placed anew only when the longer axis has changed: the old axis returns to the
    // anchor and the new one takes up its full travel.
    if (horizontal == s_bHorizontal)
        return;
    s_bHorizontal = horizontal;
    for (CDrawObj* obj : pView->m_selection) {
        if (horizontal)
            placeAt(obj, obj->m_ptDragAnchor.x + d.cx, obj->m_ptDragAnchor.y);
        else
            placeAt(obj, obj->m_ptDragAnchor.x, obj->m_ptDragAnchor.y + d.cy);
    }
}

// ---- the creation tools

CCreateTool::CCreateTool(int nKind) : CSelectionTool(FindDrawKind(nKind)->nTool), m_nKind(nKind)
{
    // Makes this object findable as the mouse tool of its kind. nKind must be a known kind,
    // because the initializer above uses the result of FindDrawKind without a check.
    DrawKindParts<CMouseTool*>::Register(nKind, this);
}

void CCreateTool::OnLButtonDown(CLayboardView* pView, UINT nFlags, const CPoint& point, BOOL bCapture)
{
    CLayboardDoc* doc = pView->GetDocument();
    // Calls the base method rather than the select tool's, so a press on an existing object starts
    // a new one instead of grabbing it.
    CMouseTool::OnLButtonDown(pView, nFlags, point, bCapture);
    s_ptDragPoint = point;
    CPoint local = point;
    pView->ClientToDoc(local);
    if (doc->IsSnapToGrid())
        local = pView->SnapPoint(local);

    const DrawKindInfo& kind = *FindDrawKind(m_nKind);
    // A kind allowed once per document creates nothing when one is already there; the program goes
    // back to the select tool.
    if (kind.bOnePerDocument && doc->FirstObjectOfKind(kind.nKind)) {
        s_nCurrentTool = toolSelect;
        s_nSelectionMode = selNone;
        return;
    }
    CDrawObj* obj = CreateDrawObjOfKind(kind.nKind, CRect(local, local), doc);
    // Keeps OnMouseMove from opening a move or resize undo action for an object whose creation is
    // still to be recorded.
    pView->m_nDragMode = dragCreate;
    if (!doc->AddObject(obj)) {
        // Refused at the object limit (the document said so): the object
        // goes at once and the drag ends.
        obj->Remove();
        pView->Select(nullptr, FALSE);
        pView->ReleaseCapture();
        s_nCurrentTool = toolSelect;
        s_nSelectionMode = selNone;
        return;
    }
    pView->Select(obj, FALSE);
    // The object starts as an empty rectangle at the press point; posing as a drag of handle 1
    // lets the inherited OnMouseMove stretch it.
    s_nSelectionMode = selSize;
    s_nDragHandle = 1;
}

void CCreateTool::OnMouseMove(CLayboardView* pView, UINT nFlags, const CPoint& point)
{
    // Stays in force during the drag, because the inherited resize path sets a cursor only when
    // the select tool is current.
    pView->SetViewCursor(LoadStandardCursor(FindDrawKind(m_nKind)->nToolCursor));
    CSelectionTool::OnMouseMove(pView, nFlags, point);
}

// Settles the new object before the select tool ends the drag. After a click it is removed from
// the document and the selection, and a text also steps m_nNextNumber back by one. After a drag
// its creation is recorded here, unless its kind is completed by a property sheet, which the base
// method then opens.
void CCreateTool::OnLButtonUp(CLayboardView* pView, UINT nFlags, const CPoint& point)
{
    CLayboardDoc* doc = pView->GetDocument();
    if (pView->m_selection.isEmpty()) {
        CMouseTool::OnLButtonUp(pView, nFlags, point);
        return;
    }
    CDrawObj* obj = pView->m_selection.last();
    if (IsClick(point)) {
        if (obj->m_nKind == kindText)
            --doc->m_nNextNumber;
        pView->InvalidateObject(obj);
        doc->RemoveObject(obj);
        pView->RemoveFromSelection(obj);
        // The last use of obj: by now neither the document nor the selection should refer to it.
        obj->Remove();
    } else if (const DrawKindInfo* kind = FindDrawKind(obj->m_nKind); kind && !kind->bDialogCompletesCreation) {
        doc->RecordCreation(obj);
        if (obj->m_nKind == kindText)
            obj->m_bFix = GetEnvironFlag("Fix", 0);
    }
    CSelectionTool::OnLButtonUp(pView, nFlags, point);
}

// ---- the guide tool

void CGuideTool::OnLButtonDown(CLayboardView* pView, UINT nFlags, const CPoint& point, BOOL bCapture)
{
    CLayboardDoc* doc = pView->GetDocument();
    s_ptDragPoint = point;
    CPoint local = point;
    pView->ClientToDoc(local);
    s_nSelectionMode = selNone;
    // A guide under the pointer starts a move, and empty space starts a rubber band. As with
    // objects, a guide that is already selected keeps the others selected with it.
    if (CGuideLine* guide = doc->GuideAt(local)) {
        s_nSelectionMode = selMove;
        if (!pView->IsSelected(guide, TRUE))
            pView->SelectGuide(guide, ctrlHeld(nFlags));
        pView->m_bGuideDrag = TRUE;
    } else {
        if (!ctrlHeld(nFlags))
            pView->SelectGuide(nullptr, FALSE);
        s_nSelectionMode = selRubberBand;
        pView->ToggleFocusRect(CRect(point, point));
    }
    s_ptDragStart = point;
    CMouseTool::OnLButtonDown(pView, nFlags, point, bCapture);
}

void CGuideTool::OnMouseMove(CLayboardView* pView, UINT nFlags, const CPoint& point)
{
    // Shows the cursor of the part hit when exactly one guide is selected and the pointer is on
    // it, otherwise the general guide cursor.
    const auto hoverCursor = [pView](const CPoint& pt) {
        CPoint local = pt;
        pView->ClientToDoc(local);
        if (pView->m_guideSelection.size() == 1)
            if (const int hit = pView->m_guideSelection.first()->HitTest(local, pView))
                return CGuideLine::GetCursor(hit);
        return LoadCursor(IDC_GUIDE);
    };
    if (!pView->HasCapture()) {
        if (s_nCurrentTool == toolGuide)
            pView->SetViewCursor(hoverCursor(point));
        return;
    }
    if (s_nSelectionMode == selRubberBand) {
        moveRubberBand(pView, point);
        s_ptLast = point;
        pView->SetViewCursor(LoadCursor(IDC_GUIDE));
        return;
    }
    // Steps are taken from the raw pointer here, without the snapping and limiting that objects go
    // through.
    CPoint p = point, last = s_ptDragPoint;
    pView->ClientToDoc(p);
    pView->ClientToDoc(last);
    const CSize d(p.x - last.x, p.y - last.y);
    s_ptDragPoint = point;
    if (s_nSelectionMode == selMove) {
        pView->SetViewCursor(pView->m_guideSelection.size() == 1 ? hoverCursor(point) : LoadCursor(IDC_GUIDE));
        for (CGuideLine* guide : pView->m_guideSelection)
            guide->MoveBy(pView, d.cx, d.cy);
        pView->m_bGuideDrag = TRUE;
    }
    s_ptLast = point;
}

// Does not call the base method, so a click leaves the guide tool current instead of going back to
// the select tool. It therefore has to release the capture and reset the phase itself.
void CGuideTool::OnLButtonUp(CLayboardView* pView, UINT, const CPoint& point)
{
    if (pView->HasCapture()) {
        if (s_nSelectionMode == selRubberBand) {
            pView->SelectGuidesWithinRect(endRubberBand(pView), TRUE);
        } else if (s_nSelectionMode == selMove) {
            if (pView->IsGuideFromRuler()) {
                CGuideLine* guide = pView->m_guideSelection.first();
                guide->m_bFromRuler = FALSE;
                // A guide pulled out of a ruler and dropped before the client area's edge on its
                // own axis is discarded: above the top for a horizontal guide, left of it for a
                // vertical one. Negative coordinates can arrive because the mouse is captured.
                if ((!guide->IsVertical() && point.y < 0) || (guide->IsVertical() && point.x < 0))
                    pView->RemoveDraggedGuide();
            }
            for (CGuideLine* guide : pView->m_guideSelection)
                guide->m_bFromRuler = FALSE;
            pView->Invalidate(TRUE);
        }
    }
    pView->ClearOverlay();
    pView->ReleaseCapture();
    s_nSelectionMode = selNone;
}
