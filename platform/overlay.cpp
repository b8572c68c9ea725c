/*
 * Holds the figures of a window and XORs or inverts them over its content. Toggle changes the list
 * and only asks for a repaint of the figure's area; the screen follows when the window next paints
 * itself and calls Paint. A map shared by the overlays leads from a window to its overlay.
 */
#include "platform/overlay.h"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>

namespace {
QHash<QWidget*, COverlay*>& Registry()
{
    static QHash<QWidget*, COverlay*> r;
    return r;
}
}  // namespace

COverlay::COverlay(QWidget* window) : m_window(window)
{
    if (window)
        Registry().insert(window, this);
}

COverlay::~COverlay()
{
    // Searched by value, since m_window is already null here when the window was destroyed first.
    for (auto it = Registry().begin(); it != Registry().end();) {
        if (it.value() == this)
            it = Registry().erase(it);
        else
            ++it;
    }
}

COverlay* COverlay::Of(QWidget* window)
{
    return Registry().value(window, nullptr);
}

void COverlay::Toggle(const Figure& figure)
{
    for (auto it = m_figures.begin(); it != m_figures.end(); ++it) {
        if (*it == figure) {
            m_figures.erase(it);
            Repaint(figure.path, figure.pen);
            return;
        }
    }
    m_figures.push_back(figure);
    Repaint(figure.path, figure.pen);
}

void COverlay::Clear()
{
    if (m_figures.empty())
        return;
    m_figures.clear();
    if (m_window)
        m_window->update();
}

void COverlay::Repaint(const QPainterPath& path, const QPen& pen)
{
    if (!m_window)
        return;
    // The stroke reaches outside the path's bounds, so the area grows on each side: a pen 3 wide
    // gives 5 pixels.
    const int margin = int(pen.widthF()) + 2;
    m_window->update(path.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin));
}

void COverlay::Paint(QPainter* painter) const
{
    if (!painter || m_figures.empty())
        return;
    // On other engines the composition mode is left alone and the figures are painted plainly over
    // the content.
    const bool raster = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const Figure& f : m_figures) {
        if (raster)
            painter->setCompositionMode(f.invert ? QPainter::RasterOp_NotDestination
                                                 : QPainter::RasterOp_SourceXorDestination);
        if (f.brush.style() != Qt::NoBrush) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(f.brush);
            painter->drawPath(f.path);
        }
        painter->setBrush(Qt::NoBrush);
        // Strokes run through pixel centres, as the context draws them.
        const bool shift = !raster || f.pen.widthF() > 1;
        // A raster pen of width 1 or less stays unshifted; one of width 2 moves by half a pixel.
        if (shift)
            painter->translate(0.5, 0.5);
        if (f.gapPen.style() != Qt::NoPen) {
            painter->setPen(f.gapPen);
            painter->drawPath(f.path);
        }
        if (f.pen.style() != Qt::NoPen) {
            painter->setPen(f.pen);
            painter->drawPath(f.path);
        }
        // Taken back by hand, because save and restore enclose the whole loop and the next figure
        // would start shifted.
        if (shift)
            painter->translate(-0.5, -0.5);
    }
    painter->restore();
}
