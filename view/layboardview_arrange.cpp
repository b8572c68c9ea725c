// The layout view's arrangement commands: stacking order, edge alignment and
// equal sizes by the last selected object, centring and even distribution,
// rotation of shapes, the fixed and transparent toggles, and the arrow keys.
// Every change of positions is one undo group of the document.
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "app/layboarddoc.h"
#include "objects/drawbook.h"
#include "objects/drawobj.h"
#include "platform/cmdtarget.h"
#include "resources/resource.h"
#include "view/layboardview.h"
#include "view/mousetool.h"

namespace {

// Computes new places, sizes, stacking and flags for the selected or all objects and writes them
// back through the document. Alignment, centring and distribution only build a list of target
// bounds. ApplyArrangement then tests the list, records the old states and moves the objects, and
// CommitArrangement closes the undo group. The arrow keys move objects directly and share one
// flag, re-armed on key release, that decides when a new undo group starts. The "all fixed" and
// "all transparent" flags are refreshed by the menu update handlers and flipped by the toggles, so
// a toggle starts from the state the last update found.
bool isTransparentKind(const CDrawObj* obj)
{
    return obj->m_nKind == kindText || obj->m_nKind == kindBulkText || obj->m_nKind == kindTable;
}

// A table takes the flag through its own SetTransparent. The other kinds, and a table object that
// is not a CDrawBook, have the member set directly.
void setTransparent(CDrawObj* obj, BOOL bTrans)
{
    if (obj->m_nKind == kindTable) {
        if (auto* book = dynamic_cast<CDrawBook*>(obj)) {
            book->SetTransparent(bTrans);
            return;
        }
    }
    obj->m_bTrans = bTrans;
}

// The action a position change of the object records.
int moveKind(const CDrawObj* obj)
{
    return obj->m_nKind == kindShape ? undoShapeMove : undoMove;
}

int resizeKind(const CDrawObj* obj)
{
    return obj->m_nKind == kindShape ? undoShapeResize : undoResize;
}

// Half of an edge sum, toward zero as integer division gives it.
int centre(int a, int b)
{
    // Negative sums differ from flooring: centre(-3, 0) is -3 / 2 = -1, not -2.
    return (a + b) / 2;
}

int axisCentre(CDrawObj* obj, bool vertical)
{
    // The rectangle is normalized first, so an object drawn from right to left still compares by
    // its true edges.
    const CRect r = obj->GetNormalizedRect();
    return vertical ? centre(r.top, r.bottom) : centre(r.left, r.right);
}

// The object's state before a change joins the operation's group.
void recordInto(CUndoGroup* group, CDrawObj* obj, int nKind)
{
    // Must run before the object changes, because the recorded action has to hold the old state.
    // The group only lists the object as an owner of an action.
    obj->RecordAction(nKind, 0);
    group->append(obj);
}

} // namespace

void CLayboardView::RegisterArrangeCommands()
{
    // Wraps a handler so that an open text edit is written back before the command touches the
    // objects. The edit adds its own undo group first, so text and arrangement are undone
    // separately. The handler is captured by value because it runs long after this method has
    // returned.
    const auto endEditing = [this](std::function<void()> f) {
        return [this, f] {
            if (IsDirectEditing())
                EndDirectEdit();
            f();
        };
    };
    const auto stackingUpdate = [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        ui->Enable(m_selection.size() == 1 && doc && doc->GetObjects().size() > 1);
    };
    AddCommand(ID_BRING_TO_FRONT, endEditing([this] { ChangeStacking(TRUE); }), stackingUpdate);
    AddCommand(ID_SEND_TO_BACK, endEditing([this] { ChangeStacking(FALSE); }), stackingUpdate);

    const auto several = [this](CCmdUI* ui) { ui->Enable(m_selection.size() > 1); };
    // The numbers are AlignSelection's modes. Its test for modes above 3 picks the resize undo
    // kinds, so a new edge mode cannot simply be added at the end.
    const std::pair<UINT, int> aligns[] = {{ID_ALIGN_TOP, 0},   {ID_ALIGN_BOTTOM, 1}, {ID_ALIGN_LEFT, 2},
                                           {ID_ALIGN_RIGHT, 3}, {ID_SAME_SIZE, 4},    {ID_SAME_WIDTH, 5},
                                           {ID_SAME_HEIGHT, 6}};
    for (const auto& [id, mode] : aligns)
        AddCommand(id, endEditing([this, mode = mode] { AlignSelection(mode); }), several);
    AddCommand(ID_CENTER_VERT, endEditing([this] { CentreSelection(TRUE); }), several);
    AddCommand(ID_CENTER_HORZ, endEditing([this] { CentreSelection(FALSE); }), several);
    AddCommand(ID_DISTRIBUTE_VERT, endEditing([this] { DistributeSelection(TRUE); }), several);
    AddCommand(ID_DISTRIBUTE_HORZ, endEditing([this] { DistributeSelection(FALSE); }), several);

    const auto anyShape = [this](CCmdUI* ui) {
        ui->Enable(std::any_of(m_selection.begin(), m_selection.end(),
                               [](CDrawObj* o) { return o->m_nKind == kindShape; }));
    };
    // Asked when the command runs, not when it is registered, so Shift counts if it is down at the
    // moment of the click. It turns the quarter turn into a step of 15 degrees.
    const auto shiftHeld = [this] {
        return m_bShiftDown || (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    };
    AddCommand(ID_SHAPE_ROTATE_180, endEditing([this] { RotateShapes(180); }), anyShape);
    AddCommand(ID_SHAPE_ROTATE_RIGHT, endEditing([this, shiftHeld] { RotateShapes(shiftHeld() ? -15 : -90); }),
               anyShape);
    AddCommand(ID_SHAPE_ROTATE_LEFT, endEditing([this, shiftHeld] { RotateShapes(shiftHeld() ? 15 : 90); }),
               anyShape);

    AddCommand(ID_FIX_ALL, endEditing([this] { OnFixAll(); }), [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        const CDrawObjList none;
        const CDrawObjList& objects = doc ? doc->GetObjects() : none;
        // The emptiness test comes first because all_of is true for an empty list, which would
        // show a check mark in an empty document.
        const BOOL all = !objects.isEmpty()
                      && std::all_of(objects.begin(), objects.end(), [](CDrawObj* o) { return o->m_bFix; });
        ui->Enable(!objects.isEmpty());
        ui->SetCheck(all);
        // OnFixAll flips this member, so the update keeps it in step with objects that were fixed
        // or released one by one.
        m_bAllFixed = all;
    });
    AddCommand(ID_TRANSPARENT_ALL, endEditing([this] { OnTransparentAll(); }), [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        // Only kinds that can be transparent are counted. "all" starts as TRUE and stays so when
        // there are none, hence the later "any && all".
        BOOL any = FALSE, all = TRUE;
        if (doc)
            for (CDrawObj* o : doc->GetObjects())
                if (isTransparentKind(o)) {
                    any = TRUE;
                    all = all && o->m_bTrans;
                }
        ui->Enable(any);
        ui->SetCheck(any && all);
        m_bAllTransparent = any && all;
    });
    AddCommand(ID_TRANSPARENT_SELECTED, endEditing([this] { OnTransparentSelection(); }), [this](CCmdUI* ui) {
        BOOL any = FALSE, all = TRUE;
        for (CDrawObj* o : m_selection)
            if (isTransparentKind(o)) {
                any = TRUE;
                all = all && o->m_bTrans;
            }
        ui->Enable(any);
        ui->SetCheck(any && all);
    });
    AddCommand(ID_FIX_SELECTED, endEditing([this] { OnFixSelection(); }), [this](CCmdUI* ui) {
        ui->Enable(!m_selection.isEmpty());
        ui->SetCheck(!m_selection.isEmpty()
                     && std::all_of(m_selection.begin(), m_selection.end(), [](CDrawObj* o) { return o->m_bFix; }));
    });
}

void CLayboardView::ChangeStacking(BOOL bToFront)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || m_selection.isEmpty())
        return;
    // The object list is the stacking order, with the front at its end. Bringing B to the front
    // turns A, B, C into A, C, B.
    CDrawObj* obj = m_selection.first();
    CDrawObjList& objects = doc->GetObjects();
    if (!objects.removeOne(obj))
        return;
    if (bToFront)
        objects.append(obj);
    else
        objects.prepend(obj);
    InvalidateObject(obj);
    doc->SetModifiedFlag();
}

// Ends an arrangement: one undo group of the owners that recorded an action,
// none when nothing did.
void CLayboardView::CommitArrangement(CUndoGroup* group, BOOL bErase)
{
    CLayboardDoc* doc = GetDocument();
    Invalidate(bErase);
    doc->SetModifiedFlag();
    // Ownership of the group ends here: it is either deleted or handed to the document, so callers
    // must not use it afterwards.
    if (group->isEmpty())
        delete group;
    else
        doc->AddUndoGroup(group);
}

void CLayboardView::ApplyArrangement(const QList<ArrangedObject>& parts, BOOL bErase)
{
    CLayboardDoc* doc = GetDocument();
    // All targets are tested before the first object changes. One refused target therefore leaves
    // the whole selection where it was, with nothing recorded. Fixed objects skip this test.
    for (const ArrangedObject& p : parts) {
        const int* b = p.bounds;
        if (p.bMoves && !p.obj->m_bFix && !p.obj->CanTakeBounds(b[0], b[1], b[2], b[3])) {
            const double target[4] = {double(b[0]), double(b[1]), double(b[2]), double(b[3])};
            doc->ReportRefusedBounds(p.obj, target);
            return;
        }
    }
    auto* group = new CUndoGroup;
    for (const ArrangedObject& p : parts) {
        // Parts that do not move are recorded as well, so they still belong to the undo group.
        recordInto(group, p.obj, p.nUndoKind);
        if (!p.bMoves)
            continue;
        // Sizes are taken before SetBounds and compared without sign, so a pure move, or a mere
        // change of direction, causes no new layout.
        const int w = std::abs(p.obj->GetWidth()), h = std::abs(p.obj->GetHeight());
        p.obj->SetBounds(p.bounds[0], p.bounds[1], p.bounds[2], p.bounds[3], FALSE);
        // Outside a drag a text object is not laid out by its move: a new
        // size would keep the old fitted font, which the file's reader then
        // fits again.
        if (std::abs(p.obj->GetWidth()) != w || std::abs(p.obj->GetHeight()) != h)
            p.obj->RecalcLayout();
    }
    CommitArrangement(group, bErase);
}

void CLayboardView::AlignSelection(int nMode)
{
    if (!GetDocument() || m_selection.isEmpty())
        return;
    // The last selected object is the reference. It passes through the loop like the others unless
    // it is fixed.
    CDrawObj* ref = m_selection.last();
    const CRect rr = ref->GetNormalizedRect();
    const int L = rr.left, T = rr.top, W = ref->GetWidth(), H = ref->GetHeight();
    QList<ArrangedObject> parts;
    for (CDrawObj* obj : m_selection) {
        if (obj->m_bFix)
            continue;
        const CRect r = obj->GetNormalizedRect();
        const int l = r.left, t = r.top, w = std::abs(obj->GetWidth()), h = std::abs(obj->GetHeight());
        // Starts from the object's present bounds as left, top, width and height, so each mode
        // overwrites only the values it is about.
        ArrangedObject p{obj, nMode > 3 ? resizeKind(obj) : moveKind(obj), true, {l, t, w, h}};
        switch (nMode) {
        case 0: p.bounds[1] = T; break;
        case 1: p.bounds[1] = T + H - h; break;
        case 2: p.bounds[0] = L; break;
        // Lines up right edges: with a reference at left 100 and width 50, an object 20 wide gets
        // left 130 and also ends at 150.
        case 3: p.bounds[0] = L + W - w; break;
        case 4: p.bounds[2] = W, p.bounds[3] = H; break;
        case 5: p.bounds[2] = W; break;
        default: p.bounds[3] = H; break;
        }
        parts.append(p);
    }
    ApplyArrangement(parts, TRUE);
}

namespace {
// The part of an object that moves to a new left and top, keeping its size.
CLayboardView::ArrangedObject movedTo(CDrawObj* obj, int left, int top)
{
    return {obj, moveKind(obj), true, {left, top, std::abs(obj->GetWidth()), std::abs(obj->GetHeight())}};
}
} // namespace

void CLayboardView::CentreSelection(BOOL bVertical)
{
    if (!GetDocument() || !HasImage() || m_selection.isEmpty())
        return;
    double sum = 0;
    for (CDrawObj* obj : m_selection)
        sum += axisCentre(obj, bVertical);
    // The mean is kept as a double until here, so it is rounded only once: centres 10 and 21 give
    // 15.5, and the target is 16. Fixed objects count towards the mean too.
    const int target = int(std::lround(sum / m_selection.size()));
    QList<ArrangedObject> parts;
    for (CDrawObj* obj : m_selection) {
        CRect r = obj->GetNormalizedRect();
        const int shift = target - axisCentre(obj, bVertical);
        if (bVertical)
            r.OffsetRect(0, shift);
        else
            r.OffsetRect(shift, 0);
        parts.append(movedTo(obj, r.left, r.top));
    }
    ApplyArrangement(parts, FALSE);
}

void CLayboardView::DistributeSelection(BOOL bVertical)
{
    if (!GetDocument() || !HasImage() || m_selection.size() < 2)
        return;
    // Sorted by centre; equal centres keep their selection order.
    QList<CDrawObj*> sorted;
    for (CDrawObj* obj : m_selection) {
        const int c = axisCentre(obj, bVertical);
        // Finds the first object with a larger centre and inserts before it. Without one, the
        // object goes to the end.
        auto it = std::find_if(sorted.begin(), sorted.end(),
                               [&](CDrawObj* o) { return axisCentre(o, bVertical) > c; });
        sorted.insert(it, obj);
    }
    // Counted before the two ends are taken out, as n objects have n - 1 gaps. The guard above
    // ensures at least two, so the division below is never by zero.
    const int n = int(sorted.size());
    CDrawObj* first = sorted.takeFirst();
    CDrawObj* last = sorted.takeLast();
    const double c0 = axisCentre(first, bVertical);
    // The outermost objects stay put and the rest share the distance between them. Centres 10, 15
    // and 50 give a step of 20, so the middle one goes to 30, a shift of 15.
    const double step = (axisCentre(last, bVertical) - c0) / (n - 1);
    double target = c0 + step;
    QList<ArrangedObject> parts;
    for (CDrawObj* obj : sorted) {
        CRect r = obj->GetNormalizedRect();
        const double dv = target - axisCentre(obj, bVertical);
        if (bVertical) {
            r.top = LONG(std::lround(r.top + dv));
            r.bottom = LONG(std::lround(r.bottom + dv));
        } else {
            r.left = LONG(std::lround(r.left + dv));
            r.right = LONG(std::lround(r.right + dv));
        }
        parts.append(movedTo(obj, r.left, r.top));
        // The target keeps its fraction and only the edges are rounded, so rounding errors do not
        // add up along the row.
        target += step;
    }
    // With just two objects selected there is nothing between the ends, and no undo group is made.
    if (parts.isEmpty())
        return;
    ApplyArrangement(parts, FALSE);
}

void CLayboardView::RotateShapes(int nDegrees)
{
    CLayboardDoc* doc = GetDocument();
    CDrawObjList shapes;
    // Other kinds in a mixed selection are passed over, and the document turns the shapes.
    for (CDrawObj* obj : m_selection)
        if (obj->m_nKind == kindShape)
            shapes.append(obj);
    if (doc && !shapes.isEmpty())
        doc->RotateSelectedShapes(shapes, nDegrees);
}

void CLayboardView::OnFixAll()
{
    ToggleAll(m_bAllFixed, [](CDrawObj* obj, BOOL on) { obj->m_bFix = on; });
}

void CLayboardView::OnTransparentAll()
{
    ToggleAll(m_bAllTransparent, [](CDrawObj* obj, BOOL on) {
        if (isTransparentKind(obj))
            setTransparent(obj, on);
    });
}

void CLayboardView::ToggleAll(BOOL& bState, const std::function<void(CDrawObj*, BOOL)>& apply)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    // The flipped value goes to every object alike. A mixed document has the state FALSE, so the
    // first use switches all on and the next switches all off.
    bState = !bState;
    for (CDrawObj* obj : doc->GetObjects())
        apply(obj, bState);
    doc->SetModifiedFlag();
    Invalidate(TRUE);
}

void CLayboardView::OnTransparentSelection()
{
    CLayboardDoc* doc = GetDocument();
    if (doc && !m_selection.isEmpty()) {
        // A mixed selection becomes transparent as a whole; only when all its eligible objects
        // already are does the command turn them opaque.
        BOOL all = TRUE;
        for (CDrawObj* obj : m_selection)
            if (isTransparentKind(obj))
                all = all && obj->m_bTrans;
        for (CDrawObj* obj : m_selection)
            if (isTransparentKind(obj))
                setTransparent(obj, !all);
        for (CDrawObj* obj : doc->GetObjects())
            if (!obj->m_bTrans)
                m_bAllTransparent = FALSE;
        doc->SetModifiedFlag();
    }
    Invalidate(TRUE);
}

void CLayboardView::OnFixSelection()
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || m_selection.isEmpty())
        return;
    // Worked out before the loop, since the loop changes the very flags it reads. Several objects
    // of mixed state all become fixed.
    const BOOL allFixed = std::all_of(m_selection.begin(), m_selection.end(), [](CDrawObj* o) { return o->m_bFix; });
    for (CDrawObj* obj : m_selection) {
        obj->m_bFix = m_selection.size() > 1 ? !allFixed : !obj->m_bFix;
        obj->Invalidate();
    }
    // One loose object is enough to clear the common state. It is not set to TRUE here; the update
    // handler of the "fix all" command does that.
    for (CDrawObj* obj : doc->GetObjects())
        if (!obj->m_bFix)
            m_bAllFixed = FALSE;
    doc->SetModifiedFlag();
}

// ---- keys

CSize CLayboardView::FittingSelectionShift(CSize d) const
{
    // Each object may shorten the shift the earlier ones left over. The result is one shift for
    // all, so the objects keep their distances when one of them reaches the limit.
    for (const CDrawObj* obj : m_selection) {
        const CRect r = obj->GetNormalizedRect();
        d.cx = FittingShift(d.cx, r.left, r.right);
        d.cy = FittingShift(d.cy, r.top, r.bottom);
    }
    return d;
}

void CLayboardView::MoveSelectionBy(int dx, int dy)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || m_selection.isEmpty())
        return;
    const CSize d = FittingSelectionShift(CSize(dx, dy));
    // Leaves before anything is recorded, so a key press at the limit makes no undo step and does
    // not use up the flag.
    if (d == CSize(0, 0))
        return;
    dx = d.cx;
    dy = d.cy;
    // Works on a copy of the list, so the loops do not depend on m_selection staying unchanged
    // while objects move.
    const QList<CDrawObj*> selection = m_selection;
    // Holding an arrow key for 30 repeats records the positions once, before the first move, and
    // one undo takes back all 30 steps.
    if (m_bNewUndoStep) {
        // One undo step covers a key press with its auto-repeat.
        auto* group = new CUndoGroup;
        for (CDrawObj* obj : selection) {
            recordInto(group, obj, moveKind(obj));
        }
        doc->AddUndoGroup(group);
        m_bNewUndoStep = FALSE;
    }
    for (CDrawObj* obj : selection) {
        CRect r;
        obj->GetPosition(&r);
        r.OffsetRect(dx, dy);
        obj->MoveTo(r, this, r.CenterPoint(), TRUE);
    }
}

BOOL CLayboardView::OnArrangeKeyDown(QKeyEvent* event)
{
    if (IsDirectEditing())
        EndDirectEdit();
    if (!HasImage())
        return FALSE;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: MoveSelectionBy(-1, 0); return TRUE;
    case Qt::Key_Up: MoveSelectionBy(0, -1); return TRUE;
    case Qt::Key_Right: MoveSelectionBy(1, 0); return TRUE;
    case Qt::Key_Down: MoveSelectionBy(0, 1); return TRUE;
    case Qt::Key_Delete:
        // Shift+Delete is reported as not handled, which leaves it to the caller.
        if (shift)
            return FALSE;
        SendViewCommand(ID_EDIT_CLEAR);
        return TRUE;
    default: break;
    }
    // The letters below are commands only with Ctrl; plain typing is passed back to the caller.
    if (!ctrl)
        return FALSE;
    switch (event->key()) {
    case Qt::Key_A: SendViewCommand(ID_EDIT_SELECT_ALL); return TRUE;
    case Qt::Key_C: SendViewCommand(ID_EDIT_COPY); return TRUE;
    case Qt::Key_V: SendViewCommand(ID_EDIT_PASTE); return TRUE;
    case Qt::Key_X: SendViewCommand(ID_EDIT_CUT); return TRUE;
    case Qt::Key_Z: SendViewCommand(shift ? ID_EDIT_REDO : ID_EDIT_UNDO); return TRUE;
    default: return FALSE;
    }
}

void CLayboardView::OnArrangeKeyUp(QKeyEvent* event)
{
    if (IsDirectEditing())
        EndDirectEdit();
    // A held key also sends release events for its repeats. Letting those through would re-arm the
    // flag and give every repeat an undo step of its own.
    if (!HasImage() || event->isAutoRepeat())
        return;
    m_bNewUndoStep = TRUE;
    Invalidate(TRUE);
}
