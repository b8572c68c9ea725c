/*
 * Shows one page of a job by calling the page drawer for the visible part of the paper and keeping
 * that image until the page, the resolution or the part changes. ShownDpi turns the scale or the
 * window's size into a resolution, PageRect places the paper by it, and paintEvent shows what lies
 * inside the viewport. The setters only store values and ask for an update. RenderPage shares the
 * drawing code but leaves the kept image alone.
 */
#include "platform/previewpane.h"
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kMarginPx = 12;
const QColor kGround(128, 128, 128);
const QColor kShadow(60, 60, 60);

QSize pixelsOf(QSizeF inches, int dpi)
{
    // At least one pixel each way, so that no image is empty. A4 at 96 dpi gives 794 by 1123.
    return QSize(std::max(1, int(std::lround(inches.width() * dpi))), std::max(1, int(std::lround(inches.height() * dpi))));
}
}  // namespace

CPreviewPane::CPreviewPane(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CPreviewPane::~CPreviewPane() = default;

void CPreviewPane::SetPages(int count, QSizeF paperInches, PageDrawer draw)
{
    m_count = std::max(0, count);
    // A size without area leaves the earlier paper in place, because ShownDpi divides by it.
    if (paperInches.width() > 0 && paperInches.height() > 0)
        m_paper = paperInches;
    m_draw = std::move(draw);
    m_page = std::clamp(m_page, 1, std::max(1, m_count));
    updateScrollBars();
    Redraw();
}

void CPreviewPane::SetPage(int page)
{
    page = std::clamp(page, 1, std::max(1, m_count));
    if (page == m_page)
        return;
    m_page = page;
    viewport()->update();
}

void CPreviewPane::SetScale(double scale)
{
    scale = std::max(0.0, scale);
    if (scale == m_scale)
        return;
    m_scale = scale;
    updateScrollBars();
    viewport()->update();
}

void CPreviewPane::Redraw()
{
    // A null image makes paintEvent draw again even when page, resolution and part are unchanged.
    m_shown = QImage();
    m_shownPage = 0;
    viewport()->update();
}

int CPreviewPane::ShownDpi() const
{
    if (m_scale > 0)
        return std::max(1, int(std::lround(96 * m_scale)));
    const QSize room = viewport()->size() - QSize(2 * kMarginPx, 2 * kMarginPx);
    const double dpi = std::min(room.width() / m_paper.width(), room.height() / m_paper.height());
    // Rounded down so that the paper stays inside the margins: A4 in a viewport of 824 by 1147 has
    // room for 96.7 dpi across and 96.04 down, which gives 96. The minimum of 4 also covers a
    // window smaller than its margins, where the room is negative.
    return std::max(4, int(std::floor(dpi)));
}

QRect CPreviewPane::PageRect() const
{
    const QSize size = pixelsOf(m_paper, ShownDpi());
    const QRect vp = viewport()->rect();
    // Each direction is centred by itself when paper and margins fit. Otherwise the bar moves the
    // paper, from a margin before its near edge at 0 to the same margin after its far edge at the
    // bar's maximum.
    const int x = size.width() + 2 * kMarginPx <= vp.width() ? (vp.width() - size.width()) / 2
                                                             : kMarginPx - horizontalScrollBar()->value();
    const int y = size.height() + 2 * kMarginPx <= vp.height() ? (vp.height() - size.height()) / 2
                                                               : kMarginPx - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

void CPreviewPane::updateScrollBars()
{
    if (m_scale <= 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSize size = pixelsOf(m_paper, ShownDpi()) + QSize(2 * kMarginPx, 2 * kMarginPx);
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, size.height() - vp.height()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setPageStep(vp.height());
    horizontalScrollBar()->setSingleStep(std::max(1, vp.width() / 20));
    verticalScrollBar()->setSingleStep(std::max(1, vp.height() / 20));
}

QImage CPreviewPane::drawPart(int page, int dpi, const QRect& part) const
{
    QImage img(part.size(), QImage::Format_RGB32);
    // Dots per metre from dots per inch: 96 becomes 3780. Fonts sized in points follow this
    // resolution.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    if (!m_draw || page < 1 || page > m_count)
        return img;
    QPainter p(&img);
    // The drawer works in page coordinates whatever the part; the part's corner lands on the
    // image's first pixel.
    p.translate(-part.topLeft());
    // Nothing beyond the paper's edges: the page shows as it prints.
    p.setClipRect(QRect(QPoint(0, 0), pixelsOf(m_paper, dpi)));
    m_draw(p, page, dpi);
    return img;
}

QImage CPreviewPane::RenderPage(int page, int dpi) const
{
    return drawPart(page, dpi, QRect(QPoint(0, 0), pixelsOf(m_paper, dpi)));
}

void CPreviewPane::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), kGround);
    if (m_count <= 0)
        return;
    const QRect page = PageRect();
    p.fillRect(page.translated(3, 3), kShadow);
    const QRect shown = page.intersected(viewport()->rect());
    if (shown.isEmpty())
        return;
    const int dpi = ShownDpi();
    // From viewport to page pixels: a page whose left edge is at -100 shows from its pixel 100 on.
    const QRect part = shown.translated(-page.topLeft());
    if (m_shownPage != m_page || m_shownDpi != dpi || m_shownPart != part || m_shown.isNull()) {
        // The image of what was shown goes before the next is drawn.
        m_shown = QImage();
        m_shown = drawPart(m_page, dpi, part);
        m_shownPage = m_page;
        m_shownDpi = dpi;
        m_shownPart = part;
    }
    p.drawImage(shown.topLeft(), m_shown);
}

void CPreviewPane::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A scroll bar that appears or goes changes the viewport's size too, so the ranges are worked
    // out again.
    updateScrollBars();
}

// The four keys count as handled even when the page stays, as with Page Down on the last one.
// PageChanged comes from here and not from SetPage.
bool CPreviewPane::GoByKey(int key)
{
    int page = m_page;
    switch (key) {
    case Qt::Key_PageDown: page = m_page + 1; break;
    case Qt::Key_PageUp: page = m_page - 1; break;
    case Qt::Key_Home: page = 1; break;
    case Qt::Key_End: page = m_count; break;
    default: return false;
    }
    page = std::clamp(page, 1, std::max(1, m_count));
    if (page != m_page) {
        SetPage(page);
        emit PageChanged(m_page);
    }
    return true;
}

void CPreviewPane::keyPressEvent(QKeyEvent* e)
{
    if (GoByKey(e->key()))
        e->accept();
    else
        QAbstractScrollArea::keyPressEvent(e);
}
