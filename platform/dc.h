#pragma once
// The device context over QPainter. This first form draws at the painter's own
// coordinates (MM_TEXT); the mapping modes, pens, brushes, fonts, paths and
// bitmaps come with the drawing layer.
#include <QPainter>
#include "platform/geometry.h"
#include "platform/wintypes.h"

class CDC {
public:
    explicit CDC(QPainter* painter = nullptr) : m_painter(painter) {}
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter* GetPainter() const { return m_painter; }
    // Fills the rectangle (right and bottom edges excluded) with a solid colour.
    void FillSolidRect(const CRect& rect, COLORREF color);

protected:
    QPainter* m_painter;
};

// Outside components receive the device context as this handle.
using HDC = CDC*;
