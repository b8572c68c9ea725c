#include "components/grid/spreadpreview.h"
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include "components/grid/spreadprint.h"

namespace {
constexpr int kMarginPx = 12;
}

SpreadPreview::SpreadPreview(QWidget* parent) : QAbstractScrollArea(parent) {}

SpreadPreview::~SpreadPreview() = default;

void SpreadPreview::SetSheet(SpreadSheet* sheet)
{
    m_sheet = sheet;
    Refresh();
}

void SpreadPreview::Refresh()
{
    m_layout = m_sheet ? std::make_unique<SpreadPrintLayout>(*m_sheet) : nullptr;
    m_page = std::clamp(m_page, 1, std::max(1, GetPageCount()));
    m_cachePage = 0;
    updateScrollBars();
    viewport()->update();
}

int SpreadPreview::GetPageCount() const
{
    return m_layout ? m_layout->PageCount() : 0;
}

void SpreadPreview::SetPageNumber(int page)
{
    page = std::clamp(page, 1, std::max(1, GetPageCount()));
    if (page == m_page)
        return;
    m_page = page;
    viewport()->update();
}

void SpreadPreview::SetZoomState(int state)
{
    state = state == Zoomed ? Zoomed : WholePage;
    if (state == m_zoom)
        return;
    m_zoom = state;
    m_cachePage = 0;
    updateScrollBars();
    viewport()->update();
}

QImage SpreadPreview::RenderPage(int page, double dpi) const
{
    if (!m_layout || !m_sheet)
        return QImage();
    QSizeF paper = m_layout->PaperInches();
    QImage img(std::max(1, int(std::lround(paper.width() * dpi))), std::max(1, int(std::lround(paper.height() * dpi))),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    m_layout->Render(p, *m_sheet, page - 1, dpi);
    return img;
}

double SpreadPreview::screenDpi() const
{
    if (!m_layout)
        return 96;
    if (m_zoom == Zoomed)
        return 96;
    QSizeF paper = m_layout->PaperInches();
    QSize room = viewport()->size() - QSize(2 * kMarginPx, 2 * kMarginPx);
    double dpi = std::min(room.width() / paper.width(), room.height() / paper.height());
    return std::max(4.0, dpi);
}

QRect SpreadPreview::pageRect() const
{
    if (!m_layout)
        return QRect();
    double dpi = screenDpi();
    QSizeF paper = m_layout->PaperInches();
    QSize size(int(std::lround(paper.width() * dpi)), int(std::lround(paper.height() * dpi)));
    QRect vp = viewport()->rect();
    int x = size.width() + 2 * kMarginPx <= vp.width() ? (vp.width() - size.width()) / 2
                                                        : kMarginPx - horizontalScrollBar()->value();
    int y = size.height() + 2 * kMarginPx <= vp.height() ? (vp.height() - size.height()) / 2
                                                          : kMarginPx - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

void SpreadPreview::updateScrollBars()
{
    if (!m_layout || m_zoom != Zoomed) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    QSizeF paper = m_layout->PaperInches();
    int w = int(std::lround(paper.width() * 96)) + 2 * kMarginPx;
    int h = int(std::lround(paper.height() * 96)) + 2 * kMarginPx;
    QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, w - vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, h - vp.height()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setPageStep(vp.height());
}

void SpreadPreview::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(128, 128, 128));
    if (!m_layout || GetPageCount() == 0)
        return;
    double dpi = screenDpi();
    if (m_cachePage != m_page || m_cacheDpi != dpi) {
        m_cache = RenderPage(m_page, dpi);
        m_cachePage = m_page;
        m_cacheDpi = dpi;
    }
    QRect r = pageRect();
    p.fillRect(r.translated(3, 3), QColor(60, 60, 60));
    p.drawImage(r.topLeft(), m_cache);
}

void SpreadPreview::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void SpreadPreview::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !pageRect().contains(e->position().toPoint()))
        return;
    SetZoomState(m_zoom == Zoomed ? WholePage : Zoomed);
    emit ZoomStateChanged(m_zoom);
}
