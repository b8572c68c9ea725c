#pragma once
// Transient figures over a window (drag outlines and the like). Qt cannot XOR
// onto a window, so figures drawn with an XOR pen through a device context that
// has an overlay are kept here instead: drawing a figure that is already there
// removes it, drawing a new one adds it, as an XOR pen would. The window paints
// its content into its back buffer and then calls Paint, which XORs the figures
// onto that buffer.
#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QWidget>
#include <vector>

class COverlay {
public:
    struct Figure {
        QPainterPath path;  // device pixels of the window
        QPen pen;           // Qt::NoPen for none
        QPen gapPen;        // the gaps of a styled pen in the background colour, or Qt::NoPen
        QBrush brush;       // Qt::NoBrush for none
        bool invert = false;  // the pixels are inverted whatever the colour
        bool operator==(const Figure& o) const
        {
            return path == o.path && pen == o.pen && gapPen == o.gapPen && brush == o.brush && invert == o.invert;
        }
    };

    // The overlay of the window; the window is repainted when a figure comes or goes.
    explicit COverlay(QWidget* window);
    ~COverlay();
    COverlay(const COverlay&) = delete;
    COverlay& operator=(const COverlay&) = delete;

    // The overlay registered for a window, or null.
    static COverlay* Of(QWidget* window);

    // Adds the figure, or removes it when an equal one is there.
    void Toggle(const Figure& figure);
    void Clear();
    bool IsEmpty() const { return m_figures.empty(); }
    int Count() const { return int(m_figures.size()); }

    // XORs the figures onto the painter's device (an image: the back buffer).
    void Paint(QPainter* painter) const;

private:
    void Repaint(const QPainterPath& path, const QPen& pen);
    QPointer<QWidget> m_window;
    std::vector<Figure> m_figures;
};
