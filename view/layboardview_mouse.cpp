// The layout view's mouse: what reaches the mouse tools, the right button,
// the guide line pulled out of a ruler, the column dropped from the table
// view, the transient drag figures and the cursors.
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include "app/fontbar.h"
#include "app/layboarddoc.h"
#include "objects/drawkinds.h"
#include "objects/drawrect.h"
#include "objects/numtext.h"
#include "objects/guideline.h"
#include "platform/overlay.h"
#include "resources/cursors.h"
#include "resources/resource.h"
#include "table/tableview.h"
#include "view/layboardview.h"
#include "view/mousetool.h"

namespace {

// Translates Qt's state into the MK_ mask the handlers and tools expect. Qt's buttons() is the
// state after the event, so the release of the left button arrives without MK_LBUTTON while a move
// during a drag still has it.
UINT keyFlags(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    UINT flags = 0;
    if (mods & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        flags |= MK_CONTROL;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    return flags;
}

// Gives whole client pixels, still unscrolled and unzoomed. Handlers that need image coordinates
// put a copy through ClientToDoc.
CPoint clientPoint(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return CPoint(p.x(), p.y());
}

constexpr int kAutoScrollMs = 50;

} // namespace

namespace {
// A text edit in progress is ended before the tool changes, so the edit never runs on under
// another tool.
void chooseTool(CLayboardView* view, ToolNumber tool)
{
    if (view->IsDirectEditing())
        view->EndDirectEdit();
    SetCurrentTool(tool);
}
} // namespace

void CLayboardView::RegisterMouseCommands()
{
    // Makes the update handler for one tool. The tool number is captured by value, because the
    // returned function runs long after this call has ended.
    const auto withImage = [this](ToolNumber tool) {
        return [this, tool](CCmdUI* ui) {
            ui->Enable(HasImage());
            ui->SetCheck(HasImage() && GetCurrentTool() == tool);
        };
    };
    AddCommand(ID_TOOL_SELECT, [this] { OnToolSelect(); }, withImage(toolSelect));
    AddCommand(ID_TOOL_GUIDE, [this] { OnToolGuide(); }, withImage(toolGuide));
    // The creation tool of every kind; a kind held once per document is
    // offered until the document has one, a kind that shows table data only
    // over table data.
    for (const DrawKindInfo& kind : DrawKinds()) {
        const ToolNumber tool = ToolNumber(kind.nTool);
        // The update handler keeps a reference to the kind's entry, not a copy, so the entries
        // DrawKinds hands out must outlive the view's commands. The tool number is copied.
        AddCommand(kind.nToolCommand, [this, tool] { chooseTool(this, tool); }, [this, tool, &kind](CCmdUI* ui) {
            CLayboardDoc* doc = GetDocument();
            ui->Enable(HasImage() && (!kind.bNeedsTableData || (doc && doc->GetTable()))
                       && (!kind.bOnePerDocument || (doc && !doc->FirstObjectOfKind(kind.nKind))));
            ui->SetCheck(HasImage() && GetCurrentTool() == tool);
        });
    }

    // The view owns the timer as its Qt parent. OnLButtonDown and OnLButtonUp use the pointer
    // without a test, so this registration has to run before the first mouse event arrives.
    m_pAutoScroll = new QTimer(this);
    m_pAutoScroll->setInterval(kAutoScrollMs);
    connect(m_pAutoScroll, &QTimer::timeout, this, [this] { OnAutoScroll(); });
}

void CLayboardView::OnToolSelect()
{
    chooseTool(this, toolSelect);
}

void CLayboardView::OnToolGuide()
{
    chooseTool(this, toolGuide);
}

// The drag handle is static in CMouseTool, so it belongs to the tools as a whole and not to this
// view.
int CLayboardView::GetDragHandle() const
{
    return CMouseTool::s_nDragHandle;
}

void CLayboardView::SetSelectTool()
{
    SetCurrentTool(toolSelect);
}

// ---- small helpers of the tools

void CLayboardView::SetViewCursor(HCURSOR cursor)
{
    // A null cursor means no change. ZoomCursor returns null when no zoom tool is active, and its
    // result can be passed on here directly.
    if (cursor)
        SetCursor(viewport(), cursor);
}

void CLayboardView::ToggleFocusRect(const CRect& rcClient)
{
    COverlay* overlay = GetOverlay();
    if (!overlay)
        return;
    COverlay::Figure f;
    QRect r(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height());
    // The outline's pixels are the rectangle's outer ones, as a focus
    // rectangle draws them.
    f.path.addRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    // Width 0 with a cosmetic pen gives a line one device pixel wide under any transform. With the
    // half-pixel inset above, a rectangle from 10 with width 20 is stroked at 10.5 and 29.5, the
    // centres of pixels 10 and 29.
    f.pen = QPen(Qt::white, 0, Qt::DotLine);
    f.pen.setCosmetic(true);
    f.invert = true;
    overlay->Toggle(f);
}

void CLayboardView::ClearOverlay()
{
    if (COverlay* overlay = GetOverlay())
        overlay->Clear();
}

void CLayboardView::SendViewCommand(UINT id)
{
    // The frame gets the command first so that it takes the usual route. A view without a frame
    // handles it itself.
    if (CFrameWnd* frame = GetParentFrame())
        frame->SendCommand(id);
    else
        OnCmdMsg(id, nullptr);
}

// ---- Qt's events to the handlers

void CLayboardView::mousePressEvent(QMouseEvent* event)
{
    const UINT flags = keyFlags(event->modifiers(), event->buttons());
    // Cleared at each press and set again only by OnRButtonDown, when the bulk-text grid uses the
    // press up. It therefore describes the latest press.
    m_bRightPressTaken = false;
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(flags, clientPoint(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(flags, clientPoint(event));
    event->accept();
}

void CLayboardView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(keyFlags(event->modifiers(), event->buttons()), clientPoint(event));
    event->accept();
}

// Qt reports the second of two quick presses as a double click instead of a press. The right
// button has no double-click action here, so its second press goes to OnRButtonDown like the first
// and is not lost.
void CLayboardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(keyFlags(event->modifiers(), event->buttons()), clientPoint(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(keyFlags(event->modifiers(), event->buttons()), clientPoint(event));
    event->accept();
}

void CLayboardView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(keyFlags(event->modifiers(), event->buttons()), clientPoint(event));
    event->accept();
}

// Ctrl is consumed only when it changes a zoom cursor, and arrangement keys only when
// OnArrangeKeyDown takes them. Shift is reported to the tool and still reaches the base class.
// m_bShiftDown lets a held key report once, however often it repeats.
void CLayboardView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control && OnZoomCtrlKey(TRUE)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Shift) {
        if (!m_bShiftDown) {
            m_bShiftDown = TRUE;
            OnShiftKey(TRUE);
        }
    } else if (OnArrangeKeyDown(event)) {
        event->accept();
        return;
    }
    CScrollView::keyPressEvent(event);
}

void CLayboardView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control && OnZoomCtrlKey(FALSE)) {
        event->accept();
        return;
    }
    // A held key can produce repeated releases as well as presses. Skipping those keeps the tool
    // from seeing Shift go up while it is still down.
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat()) {
        m_bShiftDown = FALSE;
        OnShiftKey(FALSE);
    }
    OnArrangeKeyUp(event);
    CScrollView::keyReleaseEvent(event);
}

// Passes the key to the current tool, so that a drag can react to Shift without waiting for the
// next mouse move.
void CLayboardView::OnShiftKey(BOOL bDown)
{
    if (!HasImage())
        return;
    if (CMouseTool* tool = CMouseTool::FindToolByNumber()) {
        if (bDown)
            tool->OnShiftDown(this);
        else
            tool->OnShiftUp(this);
    }
}

// Picks the cursor from the tool, the Ctrl key and the zoom, and returns null when neither zoom
// tool is active. Callers use that null as the sign that the cursor is not theirs to set.
HCURSOR CLayboardView::ZoomCursor(BOOL bCtrl) const
{
    const int tool = CMouseTool::s_nCurrentTool;
    if (tool != toolZoomIn && tool != toolZoomOut)
        return nullptr;
    // The image toolbar zooms in up to 200 % and out down to 6 %.
    const double pct = double(m_nZoomNum) / m_nZoomDen * 100;
    // Ctrl reverses the tool. Zoom-in with Ctrl gives true != true, hence out; zoom-out with Ctrl
    // gives false != true, hence in. OnLButtonDown applies the same test, so the cursor agrees
    // with what a click does.
    const bool in = (tool == toolZoomIn) != (bCtrl != FALSE);
    if (in)
        return LoadCursor(pct >= 200 ? IDC_ZOOM_LIMIT : IDC_ZOOM_IN);
    return LoadCursor(pct > 5 ? IDC_ZOOM_OUT : IDC_ZOOM_LIMIT);
}

// Returns TRUE only when a zoom cursor was set, and the key handlers then stop there. In the other
// cases the key goes on to its normal handling.
BOOL CLayboardView::OnZoomCtrlKey(BOOL bDown)
{
    if (!HasImage())
        return FALSE;
    const HCURSOR cursor = ZoomCursor(bDown);
    if (!cursor)
        return FALSE;
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    if (at.x() < 0 || at.y() < 0)
        return FALSE;
    SetViewCursor(cursor);
    return TRUE;
}

// The zoom tools: the image toolbar steps the zoom, and the clicked point
// comes to the middle of the window.
void CLayboardView::ZoomStepAt(CPoint p, BOOL bIn)
{
    if (IsDirectEditing())
        EndDirectEdit();
    setFocus();
    CMainFrame* frame = GetMainFrame();
    auto* bar = frame ? dynamic_cast<CImageToolBar*>(frame->m_wndImageBar) : nullptr;
    if (!bar)
        return;
    const int num = m_nZoomNum, den = m_nZoomDen;
    bIn ? bar->ZoomIn() : bar->ZoomOut();
    // At the end of the zoom range the toolbar leaves the ratio as it was. The view then stays
    // where it is and does not jump to the clicked point.
    if (num == m_nZoomNum && den == m_nZoomDen)
        return;
    const CRect client = GetClientRect();
    const CSize image = ImageSize();
    // Works out one axis of the scroll position. The span is the window's size in image pixels:
    // 800 client pixels at 2:1 show 400. In an image of 2000, a click at 1000 starts the window at
    // 1000 - 200 = 800, which is 1600 after scaling back. An image that fits into the span stays
    // at 0.
    auto axis = [this](int imageSize, int clientSize, int at) {
        const double span = double(clientSize) * m_nZoomDen / m_nZoomNum;
        int pos = 0;
        if (imageSize > RoundToInt(span))
            pos = std::max(0, at - RoundToInt(span / 2));
        return RoundToInt(double(pos) * m_nZoomNum / m_nZoomDen);
    };
    ScrollToPosition(CPoint(axis(image.cx, client.Width(), p.x), axis(image.cy, client.Height(), p.y)));
    SyncRulers();
}

// ---- the handlers

void CLayboardView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || !HasImage())
        return;
    // While the combo message flag is set, a press only clears it and does nothing in the layout,
    // unless Enter was what ended the combo entry.
    if (CMainFrame* frame = GetMainFrame(); frame && frame->m_bComboMessageShown && !frame->m_bComboEnterPressed) {
        frame->m_bComboMessageShown = FALSE;
        return;
    }
    m_bNewUndoStep = TRUE;
    if (!m_bActive)
        return;
    // From here two coordinate systems are in use: local is in image pixels for the document's hit
    // tests, while the tools receive the client point unchanged.
    CPoint local = point;
    ClientToDoc(local);
    const int tool = CMouseTool::s_nCurrentTool;
    if (tool == toolZoomIn || tool == toolZoomOut) {
        ZoomStepAt(local, (tool == toolZoomIn) != ((nFlags & MK_CONTROL) != 0));
        return;
    }
    // A press beside the bulk-text grid ends its placing.
    if (CDrawObj* grid = doc->GetTextGrid();
        grid && doc->ObjectAt(local) != grid && grid->HitTest(local, this, TRUE) == 0) {
        doc->ConvertTextGrid(FALSE);
        Invalidate(TRUE);
        return;
    }
    // Kept in image pixels. OnLButtonUp sets it to (0, 0) when the release falls on another point,
    // so it survives only a click without movement.
    m_ptLastClick = local;
    // A press on an existing object works on that object instead of creating a new one over it.
    // The switch must come before the tool is looked up, so that the select tool receives this
    // very press.
    if (tool != toolSelect && doc->ObjectAt(local))
        CMouseTool::s_nCurrentTool = toolSelect;
    if (CMouseTool* t = CMouseTool::FindToolByNumber())
        t->OnLButtonDown(this, nFlags, point, TRUE);
    // Whether the press began a drag is known only after the tool has handled it: a tool that
    // drags has captured the mouse by now.
    if (HasCapture())
        m_pAutoScroll->start();
}

void CLayboardView::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Stopped before the early return as well, so no timer tick can replay a move after the button
    // is up.
    m_pAutoScroll->stop();
    if (!HasImage() || !m_bActive) {
        ReleaseCapture();
        return;
    }
    CPoint local = point;
    ClientToDoc(local);
    if (m_ptLastClick != local)
        m_ptLastClick = CPoint(0, 0);
    if (CMouseTool* t = CMouseTool::FindToolByNumber())
        t->OnLButtonUp(this, nFlags, point);
    ReleaseCapture();
    m_bNewUndoStep = TRUE;
    m_bGuideDrag = FALSE;
    // The zoom may have reached its limit.
    if (const HCURSOR cursor = ZoomCursor((nFlags & MK_CONTROL) != 0))
        SetViewCursor(cursor);
}

void CLayboardView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (IsDirectEditing())
        EndDirectEdit();
    if (!HasImage() || !m_bActive)
        return;
    if (CMouseTool* t = CMouseTool::FindToolByNumber())
        t->OnLButtonDblClk(this, nFlags, point);
}

// Also called by OnAutoScroll, OnColumnDragOver and, through Qt, every real move. The early
// returns set a precedence: no image, then a column drag, then a zoom tool, then an inactive view.
// Only past all of them does a move reach a tool.
void CLayboardView::OnMouseMove(UINT nFlags, CPoint point)
{
    // Flags and point are stored before any return because OnAutoScroll replays them.
    m_nLastMoveFlags = nFlags;
    m_ptLastMove = point;
    SetRulerCursor(point);
    if (!HasImage()) {
        SetViewCursor(LoadStandardCursor(IDC_ARROW));
        return;
    }
    // Column numbers below 2 do not count as a drag to the layout; OnColumnDrop uses the same
    // limit. GetColumnDrag gives 0 when there is no table view.
    if (GetColumnDrag() >= 2) {
        SetViewCursor(LoadCursor(IDC_COLUMN_DRAG));
        return;
    }
    const int tool = CMouseTool::s_nCurrentTool;
    if (tool == toolZoomIn || tool == toolZoomOut) {
        SetViewCursor(ZoomCursor((nFlags & MK_CONTROL) != 0));
        return;
    }
    if (!m_bActive) {
        SetViewCursor(LoadStandardCursor(IDC_ARROW));
        return;
    }
    CLayboardDoc* doc = GetDocument();
    // The ruler only announces a guide; the first move over the view creates it. The guide tool is
    // then given a press at this point, so the rest of the movement is an ordinary guide drag. The
    // request is cleared even when AddGuide returns null, so it is tried once.
    if (m_bRulerGuidePending) {
        CPoint local = point;
        ClientToDoc(local);
        // A vertical guide is placed by its x and a horizontal one by its y.
        CGuideLine* guide = doc->AddGuide(m_bRulerGuideVertical ? local.x : local.y, m_bRulerGuideVertical);
        if (guide) {
            CMouseTool::s_nCurrentTool = toolGuide;
            if (CMouseTool* t = CMouseTool::FindToolByNumber())
                t->OnLButtonDown(this, nFlags, point, TRUE);
            guide->m_bFromRuler = TRUE;
        }
        m_bRulerGuidePending = FALSE;
        m_bRulerGuideVertical = FALSE;
        doc->SetGuidesShown(TRUE);
        Invalidate(TRUE);
    }
    if (CMouseTool* t = CMouseTool::FindToolByNumber()) {
        t->OnMouseMove(this, nFlags, point);
        SyncRulers();
    }
}

void CLayboardView::OnAutoScroll()
{
    // The timer stops itself here when the capture was lost without a button release reaching the
    // view.
    if (!HasCapture()) {
        m_pAutoScroll->stop();
        return;
    }
    // Only while the pointer rests outside the window: a move there carries
    // the drag (and with it the scroll) on.
    if (GetClientRect().PtInRect(m_ptLastMove))
        return;
    // Repeats the stored move with its original flags, so the tool still sees the button and keys
    // as held and keeps scrolling while the mouse is still.
    OnMouseMove(m_nLastMoveFlags, m_ptLastMove);
}

void CLayboardView::OnRButtonDown(UINT, CPoint point)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || !HasImage())
        return;
    if (CMainFrame* frame = GetMainFrame(); frame && frame->m_bComboMessageShown) {
        frame->m_bComboMessageShown = FALSE;
        return;
    }
    if (IsDirectEditing())
        EndDirectEdit();
    CPoint local = point;
    ClientToDoc(local);
    // While a bulk-text grid exists, a right press does nothing but settle it: TRUE is passed for
    // a press on the grid, FALSE for one elsewhere. Selection is not touched.
    if (CDrawObj* grid = doc->GetTextGrid()) {
        m_bRightPressTaken = true;
        doc->ConvertTextGrid(doc->ObjectAt(local) == grid);
        Invalidate(TRUE);
        return;
    }
    m_ptLastClick = local;
    if (CDrawObj* obj = doc->ObjectAt(local)) {
        // An object that is already selected keeps the whole selection, so a right press on one of
        // several selected objects leaves the others selected too.
        if (!IsSelected(obj, FALSE)) {
            Select(obj, FALSE);
            Invalidate(TRUE);
        }
    } else {
        m_selection.clear();
    }
}

// ---- the column dropped from the table view

int CLayboardView::GetColumnDrag() const
{
    CLayboardDoc* doc = GetDocument();
    return doc && doc->m_pTableView ? doc->m_pTableView->GetDragColumn() : 0;
}

BOOL CLayboardView::IsColumnDropPoint(const QPoint& globalPos) const
{
    return viewport()->rect().contains(viewport()->mapFromGlobal(globalPos));
}

// Drag positions arrive in screen coordinates, since the drag starts in another view, and are
// brought into this viewport first.
void CLayboardView::ColumnDragOver(const QPoint& globalPos)
{
    const QPoint p = viewport()->mapFromGlobal(globalPos);
    OnColumnDragOver(CPoint(p.x(), p.y()));
}

void CLayboardView::ColumnDrop(const QPoint& globalPos)
{
    const QPoint p = viewport()->mapFromGlobal(globalPos);
    OnColumnDrop(CPoint(p.x(), p.y()));
}

// No buttons or keys are reported. OnMouseMove sees the column drag and shows its cursor before
// any tool is asked.
void CLayboardView::OnColumnDragOver(CPoint point)
{
    OnMouseMove(0, point);
}

// A column can be dropped on a text object only. Anything else under the pointer, or nothing, ends
// the drag without binding.
void CLayboardView::OnColumnDrop(CPoint point)
{
    if (IsDirectEditing())
        EndDirectEdit();
    CLayboardDoc* doc = GetDocument();
    if (!doc || !doc->m_pTableView || GetColumnDrag() < 2)
        return;
    CPoint local = point;
    ClientToDoc(local);
    CDrawObj* obj = doc->ObjectAt(local);
    if (obj && obj->m_nKind == kindText) {
        // Binds, fills the bound objects from the current record and ends
        // the drag.
        doc->m_pTableView->BindDraggedColumn(obj);
        Select(obj, FALSE);
        Invalidate(TRUE);
    } else {
        doc->m_pTableView->EndColumnDrag();
    }
    SetViewCursor(LoadStandardCursor(IDC_ARROW));
}
