#pragma once
// The ticks of the grid's check boxes in a picture of the screen: black
// strokes inside the box, darker than its grey frame; the frame of the
// grid's current cell runs along the cell's edges, outside the part looked at.
#include <QImage>
#include <QRect>

inline int TickPixels(const QImage& shot, const QRect& cell)
{
    int n = 0;
    const QRect in = cell.adjusted(3, 3, -3, -3) & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += qGray(shot.pixel(x, y)) < 60;
    return n;
}

// The cell's box shows a tick; an unchecked box has none of its pixels.
inline bool Ticked(const QImage& shot, const QRect& cell)
{
    return TickPixels(shot, cell) >= 6;
}
