/*
 * Shows a document's page in a scrolling, zoomable view and keeps track of which objects and
 * guides are selected. The zoom is a fraction, numerator over denominator, that OnPrepareDC turns
 * into the mapping used by painting, hit testing and invalidation alike. Zoom commands change the
 * fraction and then ApplyZoom brings scroll range, rulers and screen into line. Painting goes
 * through a back buffer filled in bands, after which the selection marks are drawn straight on the
 * window. The document reports changes as hints, which become invalidated areas here. The view
 * registers itself with the document in OnInitialUpdate and withdraws in its destructor.
 */
#include "view/layboardview.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <utility>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "objects/image.h"
#include "objects/numtext.h"
#include "objects/units.h"
#include "platform/dc.h"
#include "platform/profile.h"
#include "resources/menus.h"
#include "resources/resource.h"
#include "view/bandpaint.h"
#include "view/texteditwnd.h"
#include "view/toolnumber.h"

namespace {

// The profile entry is read in the constructor and written back in the destructor.
const QString kEnviron = QStringLiteral("Environ");
const QString kDblClickEntry = QStringLiteral("ModeInTextDblClick");

} // namespace

CLayboardView::CLayboardView(QWidget* parent) : CScrollView(parent)
{
    setObjectName(QStringLiteral("CLayboardView"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    m_nTextDblClickMode = GetProfileInt(kEnviron, kDblClickEntry, 0);

    // The zoom and ruler commands; the document hands them to this view, so
    // they are the view's own entries.
    AddCommand(ID_ZOOM_ACTUAL, [this] { ZoomActualSize(); }, [this](CCmdUI* ui) { OnUpdateZoomActual(ui); });
    AddCommand(ID_ZOOM_FIT, [this] { ZoomFitPage(); }, [this](CCmdUI* ui) { OnUpdateZoomFit(ui); });
    AddCommand(ID_FIT_HEIGHT, [this] { FitHeight(); }, [](CCmdUI*) {});
    AddCommand(ID_TOGGLE_RULERS, [this] { ToggleRulers(); }, [this](CCmdUI* ui) { OnUpdateRulers(ui); });
    // Makes a handler for one tool. The tool is captured by value because the handler outlives
    // this call.
    const auto zoomTool = [this](ToolNumber tool) {
        return [this, tool] {
            if (HasImage())
                SetCurrentTool(tool);
        };
    };
    const auto zoomToolUpdate = [this](ToolNumber tool) {
        return [this, tool](CCmdUI* ui) {
            const BOOL image = HasImage();
            ui->Enable(image);
            ui->SetCheck(image && GetCurrentTool() == tool);
        };
    };
    AddCommand(ID_SELECT_SOURCE, [this] { OnSelectSource(); }, [](CCmdUI*) {});
    AddCommand(ID_ZOOM_IN_TOOL, zoomTool(toolZoomIn), zoomToolUpdate(toolZoomIn));
    AddCommand(ID_ZOOM_OUT_TOOL, zoomTool(toolZoomOut), zoomToolUpdate(toolZoomOut));
    RegisterPrintCommands();
    RegisterGridCommands();
    LoadTableLinkPrint();
    RegisterMouseCommands();
    RegisterDirectEditCommands();
    RegisterArrangeCommands();
    RegisterEditCommands();
    RegisterSheetCommands();
}

CLayboardView::~CLayboardView()
{
    // Closed with the view; whoever closes the document ended the edit first.
    delete m_wndEdit;
    m_wndEdit = nullptr;
    WriteProfileInt(kEnviron, kDblClickEntry, m_nTextDblClickMode);
    SaveTableLinkPrint();
    if (CLayboardDoc* doc = GetDocument()) {
        // Another view may have registered with the document since, so the links are cleared only
        // while they still point here.
        if (doc->m_pView == this) {
            doc->m_pView = nullptr;
            doc->m_pObjectView = nullptr;
            doc->m_pBackgroundLink = nullptr;
            InstallTestSheetScanner(FALSE);
            doc->m_pLayoutCommands = nullptr;
        }
        // Tested apart from m_pView because OnInitialUpdate sets this link under a condition of
        // its own.
        if (doc->m_pViewLink == &m_documentLink)
            doc->m_pViewLink = nullptr;
    }
}

CLayboardDoc* CLayboardView::GetDocument() const
{
    return dynamic_cast<CLayboardDoc*>(CView::GetDocument());
}

CMainFrame* CLayboardView::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

// True only for an image with both sides above zero, which also implies that there is a document;
// callers rely on that and use the document without a further test.
BOOL CLayboardView::HasImage() const
{
    CLayboardDoc* doc = GetDocument();
    return doc && doc->GetImage() && doc->GetImage()->GetWidth() > 0 && doc->GetImage()->GetHeight() > 0;
}

CSize CLayboardView::ImageSize() const
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || !doc->GetImage())
        return CSize(0, 0);
    return CSize(doc->GetImage()->GetWidth(), doc->GetImage()->GetHeight());
}

BOOL CLayboardView::IsRulerShown()
{
    CLayboardDoc* doc = GetDocument();
    return doc && doc->IsRulerShown();
}


// ---- lifetime

void CLayboardView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    SetCurrentTool(toolSelect);
    CLayboardDoc* doc = GetDocument();
    if (doc) {
        doc->m_pView = this;
        doc->m_pObjectView = this;
        doc->m_pBackgroundLink = this;
        InstallTestSheetScanner(TRUE);
        doc->m_pLayoutCommands = this;
        // The first document shown takes the view's zoom from what it read;
        // later ones put theirs into the view as they are read.
        if (doc->m_pViewLink != &m_documentLink) {
            SetZoom(doc->m_nZoomNum, doc->m_nZoomDen, doc->m_bFitPage);
            doc->m_pViewLink = &m_documentLink;
        }
    }
    m_selection.clear();
    if (HasImage()) {
        // Needs the zoom taken over from the document above, since the scroll range is computed
        // from it.
        UpdateScrollSizes();
        ShowRulerBars(doc->IsRulerShown());
        UpdateRulerScale();
        Invalidate(TRUE);
        m_rcEdit.SetRectEmpty();
    } else {
        SetScrollSizes(MM_TEXT, CSize(0, 0));
        ShowRulerBars(FALSE);
        Invalidate(TRUE);
    }
}

void CLayboardView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // InvalidateObject reads this flag to decide whether the marks' margin belongs to the area.
    m_bActive = bActivate;
    if (bActivate) {
        if (CLayboardDoc* doc = GetDocument(); doc && doc->GetImage())
            doc->GetImage()->RealizePalette(viewport(), FALSE);
    }
    Invalidate(TRUE);
}

void CLayboardView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CLayboardView::focusInEvent(QFocusEvent* event)
{
    CScrollView::focusInEvent(event);
    // A click into the pane makes it the active view, as on the platform.
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
    // Typing goes on into the open editor.
    if (m_wndEdit)
        m_wndEdit->setFocus();
}

// ---- mapping

void CLayboardView::OnPrepareDC(CDC* pDC, BOOL bPrinting)
{
    if (bPrinting || pDC->IsPrinting())
        return;  // the printer's mapping comes with printing
    CScrollView::OnPrepareDC(pDC, FALSE);
    // The mode comes before the extents because GDI ignores extents in MM_TEXT. Equal extents on
    // both axes keep the proportions: at zoom 1/2 a document length of 200 becomes 100 pixels. The
    // viewport origin is left as the base class set it.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(m_nZoomNum, m_nZoomNum);
    pDC->SetWindowExt(m_nZoomDen, m_nZoomDen);
    pDC->SetWindowOrg(0, 0);
}

void CLayboardView::PrepareClientDC(CDC* pDC)
{
    OnPrepareDC(pDC, FALSE);
}

// The four conversions between client pixels and document units borrow a client context with the
// view's own mapping, so they follow the current zoom and origin as painting does.
void CLayboardView::ClientToDoc(CPoint& point)
{
    CClientDC dc(viewport());
    PrepareClientDC(&dc);
    DPtoLPExactPoints(&dc, &point, 1);
}

void CLayboardView::ClientToDoc(CRect& rect)
{
    CClientDC dc(viewport());
    PrepareClientDC(&dc);
    DPtoLPExactRect(&dc, &rect);
}

void CLayboardView::DocToClient(CPoint& point)
{
    CClientDC dc(viewport());
    PrepareClientDC(&dc);
    LPtoDPExactPoints(&dc, &point, 1);
}

void CLayboardView::DocToClient(CRect& rect)
{
    CClientDC dc(viewport());
    PrepareClientDC(&dc);
    LPtoDPExactRect(&dc, &rect);
}

// ---- drawing

void CLayboardView::OnDraw(CDC* pDC)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    if (pDC->IsPrinting()) {
        DrawPrintedPage(pDC);
        return;
    }
    if (!HasImage() && !m_bTestSheet) {
        const CRect client = GetClientRect();
        // The context still scales by the zoom, so the client size is divided by it first: 800
        // pixels at zoom 1/2 need 1600 units to be covered.
        const CRect grey(0, 0, int(double(client.Width()) * m_nZoomDen / m_nZoomNum),
                         int(double(client.Height()) * m_nZoomDen / m_nZoomNum));
        pDC->FillSolidRect(grey, kViewGrey);
        m_selection.clear();
        return;
    }

    // The area to paint, widened by 10 document units, is kept in two forms: rcLogical limits the
    // drawing, and rcDevice gives the size and place of the back buffer in pixels.
    CRect rcLogical;
    pDC->GetClipBox(&rcLogical);
    rcLogical.NormalizeRect();
    rcLogical.InflateRect(10, 10);
    CRect rcDevice = rcLogical;
    LPtoDPExactRect(pDC, &rcDevice);
    rcDevice.NormalizeRect();

    CPageOutput screen;
    screen.bScreen = TRUE;
    // A pointer to a local is enough, as PaintInBands returns only when all bands are done.
    screen.pArea = &rcLogical;

    CDC memDC;
    CDC* pDrawDC = pDC;
    CBitmap* pOldBitmap = nullptr;
    if (memDC.CreateCompatibleDC(pDC)
        && PrepareBackBuffer(pDC, rcDevice.Width(), rcDevice.Height())) {
        // The back buffer in bands on several threads, each with the mapping
        // of the whole.
        PaintInBands(pDC, &m_backBuffer, BandCount(rcDevice.Height()),
                     [&](CDC* band) {
                         // The mapping is set first and then shifted, so that the corner of
                         // rcDevice falls on pixel 0,0 of the buffer: with rcDevice starting at
                         // 300,200, that point is drawn at 0,0.
                         OnPrepareDC(band, FALSE);
                         band->OffsetViewportOrg(-rcDevice.left, -rcDevice.top);
                         band->SetBrushOrg(rcDevice.left % 8, rcDevice.top % 8);
                         band->IntersectClipRect(&rcLogical);
                     },
                     [&](CDC* band) { DrawPage(band, screen); });
        // Selected only after the bands are finished, because with a single band PaintInBands
        // selects this same bitmap into a context of its own.
        pOldBitmap = memDC.SelectObject(&m_backBuffer);
        pDrawDC = &memDC;
    } else {
        DrawPage(pDC, screen);
    }

    if (pDrawDC == &memDC) {
        // Both contexts go back to plain pixels, otherwise the copy would be scaled and shifted by
        // the zoom mapping a second time.
        for (CDC* dc : {pDC, &memDC}) {
            dc->SetMapMode(MM_TEXT);
            dc->SetViewportOrg(0, 0);
            dc->SetWindowOrg(0, 0);
        }
        pDC->BitBlt(rcDevice.left, rcDevice.top, rcDevice.Width(), rcDevice.Height(), &memDC, 0, 0, SRCCOPY);
        // Frees the buffer from memDC, since GDI does not delete a bitmap that is still selected
        // and PrepareBackBuffer may have to replace it.
        if (pOldBitmap)
            memDC.SelectObject(pOldBitmap);
    } else {
        pDC->SetMapMode(MM_TEXT);
        pDC->SetViewportOrg(0, 0);
        pDC->SetWindowOrg(0, 0);
    }

    // The selection's handles are the screen's alone, over the page in
    // client pixels.
    if (!m_selection.isEmpty() && !m_bTestSheet && !m_selection.first()->IsDragging()) {
        CBrush white;
        CPen black;
        if (white.CreateSolidBrush(RGB(255, 255, 255)) && black.CreatePen(PS_SOLID, 0, RGB(0, 0, 0))) {
            CBrush* oldBrush = pDC->SelectObject(&white);
            CPen* oldPen = pDC->SelectObject(&black);
            for (CDrawObj* obj : m_selection)
                obj->DrawSelectionMarks(pDC, 1);
            // The old tools go back before the local brush and pen are destroyed at the end of
            // this block.
            RestoreBrush(pDC, oldBrush);
            RestorePen(pDC, oldPen);
        }
    }

    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetHorzRulerBar()
                                            && frame->GetHorzRulerBar()->isVisible()) {
        frame->GetHorzRulerBar()->widget()->update();
        frame->GetVertRulerBar()->widget()->update();
    }
}

BOOL CLayboardView::PrepareBackBuffer(CDC* pDC, int width, int height)
{
    // A buffer of exactly the same size is reused after blanking; any other size makes a new one.
    // On failure OnDraw paints directly on the window.
    if (m_backBuffer.IsCreated() && m_backBuffer.GetBitmapDimension() == CSize(width, height)) {
        m_backBuffer.Image().fill(Qt::black);
        return TRUE;
    }
    m_backBuffer.DeleteObject();
    return m_backBuffer.CreateCompatibleBitmap(pDC, width, height);
}

void CLayboardView::DrawObjects(CDC* pDC, BOOL bPrinting)
{
    CLayboardDoc* doc = GetDocument();
    CBrush white;
    if (!doc || !white.CreateSolidBrush(RGB(255, 255, 255)))
        return;
    // Read only (several bands draw at once): a list shared with a copy
    // would otherwise be copied by each of them into one and the same list.
    for (CDrawObj* obj : std::as_const(doc->GetObjects())) {
        // Over a printed background such an object first blanks its own rectangle, so the
        // background does not show through beneath it.
        if (bPrinting && doc->m_bPrintBackground && obj->m_bReplace) {
            CRect r = obj->GetNormalizedRect();
            pDC->FillRect(&r, &white);
        }
        // An object wholly outside the area being painted is left out: with
        // room for any turn of it about its centre, nothing of it can show.
        CRect reach = obj->GetNormalizedRect();
        // For an object of 100 x 40 the margin is 50 + 8 = 58, so the area reaches 78 from the
        // centre upwards, more than the half diagonal of about 54 that a turned corner can reach.
        const int margin = std::max(reach.Width(), reach.Height()) / 2 + 8;
        reach.InflateRect(margin, margin);
        if (!pDC->RectVisible(&reach))
            continue;
        obj->Draw(pDC, bPrinting);
    }
}

void CLayboardView::DrawGrid(CDC* pDC)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || !doc->IsGridShown())
        return;
    const int num = m_nZoomNum, den = m_nZoomDen;
    // Document units per screen pixel: 4 at zoom 1/4. It turns the scroll size, which is in
    // pixels, back into document units.
    const double r = double(den) / num;
    const CSize total = GetTotalSize();
    const int W = RoundToInt(total.cx * r), H = RoundToInt(total.cy * r);
    double gx = 0, gy = 0;
    doc->GetGridSpacing(gx, gy);
    // Two lower limits apply, first 4 document units and then 4 pixels. At zoom 1/4 a spacing of
    // 10 units would be 2.5 pixels, so it is raised to 16 units.
    gx = std::max(gx, 4.0);
    gy = std::max(gy, 4.0);
    // Dots never closer than 4 screen pixels.
    if (gx / r < 4.0)
        gx = 4.0 * r;
    if (gy / r < 4.0)
        gy = 4.0 * r;
    const int nx = int(W / gx + 1.0), ny = int(H / gy + 1.0);

    // The mapping is saved because the dots are set in pixels and the caller goes on with the old
    // one.
    const CPoint origin = pDC->GetWindowOrg();
    const int mapMode = pDC->GetMapMode();
    const CSize vpExt = pDC->GetViewportExt(), winExt = pDC->GetWindowExt();
    const CPoint vpOrg = pDC->GetViewportOrg(), winOrg = pDC->GetWindowOrg();
    // Only the dots inside the area being painted are set; the others would
    // fall outside the clip anyway.
    pDC->SetMapMode(MM_TEXT);
    // Read after the change to MM_TEXT, so the box is in the same pixel coordinates as the dots
    // computed below.
    CRect clipText;
    pDC->GetClipBox(&clipText);
    // Reverses the dot formula to find where the loop may start, one step early to allow for
    // rounding and never below 0. With the clip at 100, scale 0.5, origin 0 and spacing 20, it
    // gives 200 / 20 - 1 = 9; dot 9 lies at 90 and is skipped, dot 10 at 100 is set.
    const auto firstIndex = [](double lo, double o, double g, double scale) {
        const double v = std::floor((lo / scale - o) / g) - 1;
        return v < 0 ? 0 : int(v);
    };
    const double scale = double(num) / den;
    const int i0 = firstIndex(clipText.left, origin.x, gx, scale);
    const int j0 = firstIndex(clipText.top, origin.y, gy, scale);
    const COLORREF color = doc->GetGridColor();
    for (int i = i0; i < nx; ++i) {
        const int x = RoundToInt((origin.x + i * gx) * num / den);
        if (x >= clipText.right)
            break;
        if (x < clipText.left)
            continue;
        for (int j = j0; j < ny; ++j) {
            const int y = RoundToInt((origin.y + j * gy) * num / den);
            if (y >= clipText.bottom)
                break;
            if (y < clipText.top)
                continue;
            pDC->SetPixel(x, y, color);
        }
    }
    // The mode is restored first, as the extents would not take effect under MM_TEXT.
    pDC->SetMapMode(mapMode);
    pDC->SetViewportExt(vpExt);
    pDC->SetWindowExt(winExt);
    pDC->SetViewportOrg(vpOrg);
    pDC->SetWindowOrg(winOrg);
}

// ---- redrawing

void CLayboardView::NotifyUpdate(CView* pSender, int nHint, CObject* pItem, BOOL bGuide)
{
    OnUpdateHint(pSender, nHint, pItem, bGuide);
}

void CLayboardView::OnUpdateHint(CView*, int nHint, CObject* pItem, BOOL bGuide)
{
    // bGuide tells whether pItem stands for guides or for objects. An item of another type casts
    // to null and nothing is redrawn for it.
    switch (nHint) {
    case hintRedrawAll:
        Invalidate(TRUE);
        break;
    case hintRedrawItem:
        if (bGuide)
            InvalGuide(dynamic_cast<CGuideLine*>(pItem));
        else
            InvalidateObject(dynamic_cast<CDrawObj*>(pItem));
        break;
    case hintRedrawList:
        if (bGuide) {
            // No item means the view's own selection; Select relies on the same rule for objects.
            const CGuidePtrList* list = pItem ? dynamic_cast<CGuidePtrList*>(pItem) : &m_guideSelection;
            if (list)
                for (CGuideLine* g : *list)
                    InvalGuide(g);
        } else {
            const CDrawObjPtrList* list = pItem ? dynamic_cast<CDrawObjPtrList*>(pItem) : &m_selection;
            if (list)
                for (CDrawObj* obj : *list)
                    InvalidateObject(obj);
        }
        break;
    case hintDropFromSelection:
        if (bGuide) {
            auto* list = dynamic_cast<CGuidePtrList*>(pItem);
            // The selection itself is refused, as the loop would remove entries from the list it
            // is walking through.
            if (!list || list == &m_guideSelection)
                break;
            for (CGuideLine* g : *list) {
                InvalGuide(g);
                RemoveGuideFromSelection(g);
            }
        } else {
            auto* list = dynamic_cast<CDrawObjPtrList*>(pItem);
            if (!list || list == &m_selection)
                break;
            for (CDrawObj* obj : *list) {
                // Invalidated while still selected, so that the area includes the marks; after the
                // removal their outer part would stay on the screen.
                InvalidateObject(obj);
                RemoveFromSelection(obj);
            }
        }
        break;
    default:
        break;
    }
}

void CLayboardView::InvalidateObject(CDrawObj* pObj)
{
    if (!pObj)
        return;
    // During a drag the outline is drawn at once, without waiting for a paint event.
    if (pObj->IsDragging()) {
        CClientDC dc(viewport());
        PrepareClientDC(&dc);
        pObj->DrawDragOutline(&dc);
        return;
    }
    CRect rect = pObj->m_position;
    DocToClient(rect);
    rect.NormalizeRect();
    if (m_bActive && IsSelected(pObj, FALSE)) {
        // The marks reach beyond the object's rectangle, so the area grows by the handle size.
        const CLayboardDoc* doc = GetDocument();
        const int h = doc ? doc->m_nHandleSize : 3;
        rect.InflateRect(h, h);
    }
    InvalidateRect(rect, FALSE);
}

void CLayboardView::InvalGuide(CGuideLine* pGuide)
{
    if (!pGuide)
        return;
    CRect rect = pGuide->GetRect();
    DocToClient(rect);
    rect.NormalizeRect();
    rect.InflateRect(1, 1);
    InvalidateRect(rect, FALSE);
}

// ---- selection

BOOL CLayboardView::IsSelected(const CObject* pItem, BOOL bGuide) const
{
    if (bGuide) {
        for (CGuideLine* g : m_guideSelection)
            if (g == pItem)
                return TRUE;
        return FALSE;
    }
    for (CDrawObj* obj : m_selection)
        if (obj == pItem)
            return TRUE;
    return FALSE;
}

void CLayboardView::Select(CDrawObj* pObj, BOOL bAdd)
{
    if (!bAdd) {
        // Must precede the clearing, since a null list stands for the current selection, whose
        // marks have to be redrawn.
        OnUpdateHint(this, hintRedrawList, nullptr, FALSE);
        m_selection.clear();
    }
    // Select(nullptr, FALSE) thus just clears the selection, and an object is never entered twice.
    if (!pObj || m_selection.contains(pObj))
        return;
    m_selection.append(pObj);
    InvalidateObject(pObj);
}

void CLayboardView::SelectWithinRect(CRect rect, BOOL bAdd)
{
    if (!bAdd)
        Select(nullptr, FALSE);
    // The rectangle comes in client pixels and may have been drawn in any direction, hence the
    // conversion and the ordering of its edges.
    ClientToDoc(rect);
    rect.NormalizeRect();
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    for (CDrawObj* obj : doc->GetObjects())
        if (obj->Intersects(rect))
            Select(obj, TRUE);
}

void CLayboardView::Deselect(CDrawObj* pObj)
{
    if (!m_selection.contains(pObj))
        return;
    InvalidateObject(pObj);
    m_selection.removeAll(pObj);
}

void CLayboardView::RemoveFromSelection(CDrawObj* pObj)
{
    // Does not repaint, unlike Deselect; OnUpdateHint has already invalidated the object.
    m_selection.removeAll(pObj);
}

void CLayboardView::RemoveGuideFromSelection(CGuideLine* pGuide)
{
    m_guideSelection.removeAll(pGuide);
}

BOOL CLayboardView::IsDraggingSelection() const
{
    for (CDrawObj* obj : m_selection)
        if (obj->IsDragging())
            return TRUE;
    return FALSE;
}

// ---- zoom

void CLayboardView::SetZoom(int nNum, int nDen, BOOL bFitPage)
{
    // Both above 0: a document that says otherwise is shown at 100 %.
    if (nNum <= 0 || nDen <= 0)
        nNum = nDen = 1;
    // Only stores the values. Scroll range, rulers and screen follow when the caller goes on to
    // ApplyZoom or sets them itself.
    m_nZoomNum = nNum;
    m_nZoomDen = nDen;
    m_bFitPage = bFitPage;
}

void CLayboardView::GetZoom(int* pNum, int* pDen, BOOL* pFitPage)
{
    *pNum = m_nZoomNum;
    *pDen = m_nZoomDen;
    *pFitPage = m_bFitPage;
}

void CLayboardView::ApplyBarZoom(int nNum, int nDen)
{
    // Ended before the zoom changes, so the editor closes under the zoom it was opened at.
    if (IsDirectEditing())
        EndDirectEdit();
    SetZoom(nNum, nDen, FALSE);
    ApplyZoom();
}

void CLayboardView::ZoomActualSize()
{
    if (IsDirectEditing())
        EndDirectEdit();
    setFocus();
    m_nZoomNum = 1;
    m_nZoomDen = 1;
    m_bFitPage = FALSE;
    ApplyZoom();
}

void CLayboardView::ZoomFitPage()
{
    if (IsDirectEditing())
        EndDirectEdit();
    setFocus();
    const CRect client = GetClientRect();
    const CSize image = ImageSize();
    if (client.Width() < 4 || client.Height() < 4 || image.cx <= 0 || image.cy <= 0)
        return;
    // Compares the width and height ratios by cross-multiplying, in 64 bits against overflow. For
    // a client of 800 x 600 and an image of 2000 x 1000, 800000 is below 1200000, so the width
    // decides: the zoom is 800/2000 and the height takes 400 pixels.
    if (qint64(client.Width()) * image.cy < qint64(client.Height()) * image.cx) {
        m_nZoomDen = image.cx;
        m_nZoomNum = client.Width();
    } else {
        m_nZoomDen = image.cy;
        m_nZoomNum = client.Height();
    }
    // While this is set, OnSize fits the page again on each resize.
    m_bFitPage = TRUE;
    ApplyZoom();
}

void CLayboardView::FitHeight()
{
    const CSize image = ImageSize();
    if (image.cy <= 0)
        return;
    const int clientHeight = GetClientRect().Height();
    // The denominator is halved while the image still fits and doubled while it does not. With a
    // client height of 800 and an image height of 3000 it goes from 1 through 2 (1500) to 4 (750)
    // and stops; starting from 1 it ends at 8 at the latest.
    int den = m_nZoomDen;
    while (clientHeight >= image.cy / den && den > 1)
        den /= 2;
    while (image.cy / den >= clientHeight && den <= 7)
        den *= 2;
    m_nZoomDen = std::max(1, den);
    UpdateScrollSizes();
    Invalidate(TRUE);
}

void CLayboardView::ApplyZoom()
{
    // The editor lies over the object at the zoom it was opened at.
    if (IsDirectEditing())
        EndDirectEdit();
    const CSize image = ImageSize();
    const int w = RoundToInt(double(image.cx) * m_nZoomNum / m_nZoomDen);
    const int h = RoundToInt(double(image.cy) * m_nZoomNum / m_nZoomDen);
    // The new range is set before KeepSelectionInView scrolls, so that the position is judged
    // against the new size.
    SetScrollSizes(MM_TEXT, CSize(w, h));
    KeepSelectionInView(w, h);
    UpdateRulerScale();
    Invalidate(TRUE);
    if (CLayboardDoc* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
}

void CLayboardView::KeepSelectionInView(int cx, int cy)
{
    const CRect client = GetClientRect();
    if (client.Width() >= cx && client.Height() >= cy)
        return;
    // Without a selection the view returns to the top left corner. Otherwise the first selected
    // object is centred on each axis that overflows: a centre at 1500 with zoom 1/2 lies at pixel
    // 750, so a client 800 wide scrolls to 350.
    CPoint pos(0, 0);
    if (!m_selection.isEmpty()) {
        const CPoint c = m_selection.first()->m_position.CenterPoint();
        if (client.Width() < cx)
            pos.x = std::max(0, int(RoundToInt(double(c.x) / m_nZoomDen * m_nZoomNum) - client.Width() / 2));
        if (client.Height() < cy)
            pos.y = std::max(0, int(RoundToInt(double(c.y) / m_nZoomDen * m_nZoomNum) - client.Height() / 2));
    }
    ScrollToPosition(pos);
    if (CLayboardDoc* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
}

void CLayboardView::UpdateScrollSizes()
{
    const CSize image = ImageSize();
    SetScrollSizes(MM_TEXT, CSize(RoundToInt(double(image.cx) * m_nZoomNum / m_nZoomDen),
                                  RoundToInt(double(image.cy) * m_nZoomNum / m_nZoomDen)));
}

void CLayboardView::ScrollToObject(CDrawObj* pObj)
{
    if (!pObj)
        return;
    // Centres on both axes, stopping at 0, and leaves the document's modified flag alone.
    const CRect client = GetClientRect();
    const CPoint c = pObj->m_position.CenterPoint();
    CPoint pos(std::max(0, int(RoundToInt(double(c.x) / m_nZoomDen * m_nZoomNum) - client.Width() / 2)),
               std::max(0, int(RoundToInt(double(c.y) / m_nZoomDen * m_nZoomNum) - client.Height() / 2)));
    ScrollToPosition(pos);
}

void CLayboardView::OnUpdateZoomActual(CCmdUI* pCmdUI)
{
    // Only 1/1 and 100/100 count as actual size; an equal pair left by a fit, such as 800/800,
    // does not. In fit mode the command stays enabled, as it also ends that mode.
    const bool actual = (m_nZoomNum == 1 && m_nZoomDen == 1) || (m_nZoomNum == 100 && m_nZoomDen == 100);
    pCmdUI->Enable(HasImage() && !(actual && !m_bFitPage));
}

void CLayboardView::OnUpdateZoomFit(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasImage() && !m_bFitPage);
}

// ---- rulers

void CLayboardView::ToggleRulers()
{
    if (IsDirectEditing())
        EndDirectEdit();
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    doc->SetRulerShown(!doc->IsRulerShown());
    ShowRulerBars(doc->IsRulerShown());
}

void CLayboardView::OnUpdateRulers(CCmdUI* pCmdUI)
{
    CLayboardDoc* doc = GetDocument();
    pCmdUI->Enable(HasImage());
    pCmdUI->SetCheck(doc && doc->IsRulerShown());
}

void CLayboardView::ShowRulerBars(BOOL bShow)
{
    if (m_bTableAlone)
        bShow = FALSE;
    if (CMainFrame* frame = GetMainFrame()) {
        frame->ShowControlBar(frame->GetHorzRulerBar(), bShow);
        frame->ShowControlBar(frame->GetVertRulerBar(), bShow);
    }
    UpdateRulerScale();
}

void CLayboardView::OnFrameLayoutChanged(int nLayout)
{
    CLayboardDoc* doc = GetDocument();
    if (nLayout > 3)
        return;
    // The table alone hides the rulers only while it is alone: the
    // document's choice to show them comes back with the form.
    m_bTableAlone = nLayout == 1;
    // The flag is stored before this test, so a document shown later still gets its rulers right
    // through OnInitialUpdate.
    if (!doc || !HasImage())
        return;
    ShowRulerBars(doc->IsRulerShown());
}

// ---- scrolling, resizing, wheel

void CLayboardView::OnScroll(BOOL)
{
    if (IsDirectEditing())
        EndDirectEdit();
    SyncRulers();
}

void CLayboardView::OnEndScroll(BOOL)
{
    Invalidate(TRUE);
}

void CLayboardView::OnSize(int, int)
{
    if (IsDirectEditing())
        EndDirectEdit();
    if (!HasImage())
        return;
    if (m_bFitPage)
        RefitPage();
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetHorzRulerBar()
                                            && frame->GetHorzRulerBar()->isVisible()) {
        SyncRulers();
        frame->GetHorzRulerBar()->widget()->update();
        frame->GetVertRulerBar()->widget()->update();
    }
}

void CLayboardView::wheelEvent(QWheelEvent* event)
{
    if (HasImage() && GetTotalSize().cy > GetClientRect().Height()) {
        CPoint pos = GetScrollPosition();
        // Qt reports a turn away from the user as positive, usually 120 for one notch, which moves
        // the view up by as many pixels.
        pos.y -= event->angleDelta().y();
        ScrollToPosition(pos);
        event->accept();
        return;
    }
    CScrollView::wheelEvent(event);
}

// ---- context menu

void CLayboardView::contextMenuEvent(QContextMenuEvent* event)
{
    // On X the event comes with the press, here after the question that the
    // press asked about the bulk-text grid has been answered.
    if (event->reason() == QContextMenuEvent::Mouse && m_bRightPressTaken) {
        m_bRightPressTaken = false;
        event->accept();
        return;
    }
    if (IsDirectEditing())
        EndDirectEdit();
    CLayboardDoc* doc = GetDocument();
    if (!doc || doc->IsEmptyDocument())
        return;
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->activateWindow();
    const QPoint local = viewport()->mapFromGlobal(event->globalPos());
    CPoint pt(local.x(), local.y());
    ClientToDoc(pt);
    CDrawObj* obj = doc->ObjectAt(pt);
    if (obj && obj->m_nKind == kindTableRange)
        return;
    if (obj) {
        // A right click on an object that is already selected keeps the whole selection; on
        // another object it replaces it.
        if (!IsSelected(obj, FALSE))
            Select(obj, FALSE);
        // Paints the new marks now, before the menu takes over the event loop.
        UpdateWindow();
        ShowContextMenu(event->globalPos());
    } else {
        ShowContextMenu(event->globalPos());
        // The former selection's marks go with it.
        Select(nullptr, FALSE);
    }
}

void CLayboardView::ShowContextMenu(const QPoint& globalPos)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    QMenu* menu = LoadPopupMenu(frame, IDR_CONTEXT_OBJECT, 0, frame);
    if (!menu)
        return;
    menu->setObjectName(QStringLiteral("menu151"));
    // Returns only once the menu is closed, so it can be deleted right after.
    menu->exec(globalPos);
    delete menu;
}
