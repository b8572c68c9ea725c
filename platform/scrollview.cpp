/*
 * Shows a window onto a larger drawing, with the scroll bars' values as the only record of the
 * position. The total and viewport sizes set the bars' ranges; a changed value reaches
 * scrollContentsBy, which shifts or repaints the pixels and then calls OnScroll. paintEvent
 * prepares the device context from the same values, calls OnDraw and puts the overlay on top.
 */
#include "platform/scrollview.h"
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include "platform/dc.h"
#include "platform/overlay.h"

CScrollView::CScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Qt does not clear the viewport before a paint, so OnDraw has to cover the whole area it is
    // given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    m_overlay = new COverlay(viewport());
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

CScrollView::~CScrollView()
{
    delete m_overlay;
}

void CScrollView::SetScrollSizes(int nMapMode, CSize sizeTotal, CSize sizePage, CSize sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalDev = CSize(std::max(0, int(sizeTotal.cx)), std::max(0, int(sizeTotal.cy)));
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    // The line size derives from the page size, so the page is settled first: a total of 2000
    // gives 200, then 20.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    UpdateBars();
}

void CScrollView::UpdateBars()
{
    const QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, int(m_totalDev.cx) - client.width()));
    v->setRange(0, std::max(0, int(m_totalDev.cy) - client.height()));
    // Integer division can leave 0 for a small total (50 gives a page of 5 and a line of 0), so
    // steps are held at 1 or more.
    h->setPageStep(std::max(1, int(m_pageDev.cx)));
    v->setPageStep(std::max(1, int(m_pageDev.cy)));
    h->setSingleStep(std::max(1, int(m_lineDev.cx)));
    v->setSingleStep(std::max(1, int(m_lineDev.cy)));
}

CPoint CScrollView::GetScrollPosition() const
{
    return CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CScrollView::ScrollToPosition(CPoint pt)
{
    horizontalScrollBar()->setValue(pt.x);
    verticalScrollBar()->setValue(pt.y);
}

CRect CScrollView::GetClientRect() const
{
    return CRect(0, 0, viewport()->width(), viewport()->height());
}

void CScrollView::OnPrepareDC(CDC* pDC, BOOL)
{
    pDC->SetMapMode(MM_TEXT);
    // At position (0, 300) the origin becomes (0, -300), so logical y 350 lands on window row 50.
    const CPoint pos = GetScrollPosition();
    pDC->SetViewportOrg(-pos.x, -pos.y);
}

void CScrollView::Invalidate(BOOL)
{
    viewport()->update();
}

void CScrollView::InvalidateRect(const CRect& rect, BOOL)
{
    CRect r = rect;
    r.NormalizeRect();
    viewport()->update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void CScrollView::UpdateWindow()
{
    viewport()->repaint();
}

void CScrollView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The device context's clip box is the area to paint, so the drawing stays
    // within what was invalidated or uncovered.
    painter.setClipRegion(event->region());
    {
        // The inner scope destroys the device context before the overlay uses the same painter.
        CDC dc(&painter);
        OnPrepareDC(&dc);
        OnDraw(&dc);
    }
    painter.setClipping(false);
    if (m_overlay && !m_overlay->IsEmpty())
        m_overlay->Paint(&painter);
}

void CScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
    OnSize(viewport()->width(), viewport()->height());
}

void CScrollView::scrollContentsBy(int dx, int dy)
{
    // Transient figures are in window pixels: they would move with the scroll.
    if (m_overlay && !m_overlay->IsEmpty()) {
        viewport()->update();
    } else {
        viewport()->scroll(dx, dy);
    }
    // Each bar reports its own change, so one ScrollToPosition can lead to two calls.
    OnScroll(dx != 0);
}

bool CScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // Runs before the bar handles the release; the event is then passed on.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == horizontalScrollBar())
            OnEndScroll(TRUE);
        else if (watched == verticalScrollBar())
            OnEndScroll(FALSE);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
