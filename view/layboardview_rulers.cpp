// The layout view's side of the rulers: it builds their scales when the
// zoom, the image or the unit changes, and scrolls them with itself.
#include <QDockWidget>
#include <algorithm>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/image.h"
#include "objects/numtext.h"
#include "view/layboardview.h"
#include "view/rulerbar.h"

CRulerBar* CLayboardView::GetRulerBar(BOOL bVertical) const
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    QDockWidget* dock = bVertical ? frame->GetVertRulerBar() : frame->GetHorzRulerBar();
    if (!dock)
        return nullptr;
    if (auto* bar = dynamic_cast<CRulerBar*>(dock->widget()))
        return bar;
    // The frame made the bars empty; the scales are ours.
    CRulerBar* bar = bVertical ? static_cast<CRulerBar*>(new CVertRulerBar(dock))
                               : static_cast<CRulerBar*>(new CHorzRulerBar(dock));
    bar->m_onStartGuide = [view = const_cast<CLayboardView*>(this)](BOOL vertical) {
        view->StartGuideFromRuler(vertical);
    };
    delete dock->widget();
    dock->setWidget(bar);
    return bar;
}

BOOL CLayboardView::ShownRulers(CRulerBar** horz, CRulerBar** vert) const
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || !HasImage() || !doc->IsRulerShown())
        return FALSE;
    *horz = GetRulerBar(FALSE);
    *vert = GetRulerBar(TRUE);
    return *horz && *vert;
}

void CLayboardView::UpdateRulerScale()
{
    CRulerBar *horz, *vert;
    if (!ShownRulers(&horz, &vert))
        return;
    CLayboardDoc* doc = GetDocument();
    int dpiX = 0, dpiY = 0;
    doc->GetImage()->GetResolution(&dpiX, &dpiY);
    const CSize size = ImageSize();
    horz->SetImageResolution(dpiX);
    horz->BuildRuler(size.cx, m_nZoomNum, m_nZoomDen, doc->GetUnit());
    vert->SetImageResolution(dpiY);
    vert->BuildRuler(size.cy, m_nZoomNum, m_nZoomDen, doc->GetUnit());
    SyncRulers();
}

void CLayboardView::SyncRulers()
{
    CRulerBar *horz, *vert;
    if (!ShownRulers(&horz, &vert))
        return;
    const CPoint pos = GetScrollPosition();
    const CRect client = GetClientRect();
    const CSize size = ImageSize();
    const int zoomedW = m_nZoomDen ? RoundToInt(double(size.cx) * m_nZoomNum / m_nZoomDen) : 0;
    const int zoomedH = m_nZoomDen ? RoundToInt(double(size.cy) * m_nZoomNum / m_nZoomDen) : 0;
    // The scales' origins stand where the picture's edges are on the screen
    // (the docks lay the bars out around the view, so fixed margins would
    // put the scale beside the picture).
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    horz->SetMargin(origin.x() - horz->mapToGlobal(QPoint(0, 0)).x());
    vert->SetMargin(origin.y() - vert->mapToGlobal(QPoint(0, 0)).y());
    horz->SetStart(pos.x);
    horz->SetEnd(std::min(pos.x + client.Width(), zoomedW));
    vert->SetStart(pos.y);
    vert->SetEnd(std::min(pos.y + client.Height(), zoomedH));
    horz->update();
    vert->update();
}

void CLayboardView::SetRulerCursor(CPoint point)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || !HasImage() || !doc->IsRulerShown())
        return;
    if (CRulerBar* horz = GetRulerBar(FALSE))
        horz->SetCursorPos(point.x);
    if (CRulerBar* vert = GetRulerBar(TRUE))
        vert->SetCursorPos(point.y);
}
