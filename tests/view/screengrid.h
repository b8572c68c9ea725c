#pragma once
// The table beside the layout as the screen checks of the real program see
// it: the current record's row header, the column headers to its right, ink
// in a rectangle, and the right-button drag from a header that binds.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include "tests/common/gridticks.h"
#include "tests/common/screensession.h"

inline const QRgb kCurrentRecord = qRgb(255, 214, 120);  // the current record's row header
inline const QRgb kHeaderEdge = qRgb(170, 170, 170);     // the right edge of a header cell

// The bounds of the pixels of one colour (empty when there are none).
inline QRect PixelsOf(const QImage& shot, QRgb colour)
{
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (line[x] == colour)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

inline bool Ink(QRgb p)
{
    return qGray(p) < 128;
}

inline int InkIn(const QImage& shot, const QRect& r)
{
    int n = 0;
    const QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += Ink(shot.pixel(x, y));
    return n;
}

// The bounding box of the ink (the dark pixels) inside r.
inline QRect InkBox(const QImage& shot, const QRect& r)
{
    QRect box;
    const QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (Ink(shot.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The ink's edges lie on those of the rectangle (pixels, right and bottom
// exclusive), each within a pixel.
inline void ExpectEdgesAt(const QRect& ink, const QRectF& edges)
{
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.left(), edges.left(), 1) << "left edge";
    EXPECT_NEAR(ink.top(), edges.top(), 1) << "top edge";
    EXPECT_NEAR(ink.right() + 1, edges.right(), 1) << "right edge";
    EXPECT_NEAR(ink.bottom() + 1, edges.bottom(), 1) << "bottom edge";
}

// A text's printed ink stands as its ink on the screen: the same centre and
// size within a few pixels (both boxes in one scale and origin).
inline bool InkStandsAsSeen(const QRect& ink, const QRect& seen, int tolerance = 2)
{
    return !ink.isEmpty() && !seen.isEmpty() && std::abs(ink.center().x() - seen.center().x()) <= tolerance &&
           std::abs(ink.center().y() - seen.center().y()) <= tolerance &&
           std::abs(ink.width() - seen.width()) <= tolerance && std::abs(ink.height() - seen.height()) <= tolerance;
}

inline void ExpectInkAsSeen(const QRect& ink, const QRect& seen, int tolerance = 2)
{
    ASSERT_FALSE(seen.isEmpty()) << "no ink where the text shows";
    ASSERT_FALSE(ink.isEmpty()) << "no ink where the text is printed";
    EXPECT_NEAR(ink.center().x(), seen.center().x(), tolerance) << "centre across";
    EXPECT_NEAR(ink.center().y(), seen.center().y(), tolerance) << "centre down";
    EXPECT_NEAR(ink.width(), seen.width(), tolerance) << "width";
    EXPECT_NEAR(ink.height(), seen.height(), tolerance) << "height";
}

// The grid as the screen shows it: the header cells of the first columns,
// found from the current record's row header and the edges of the header
// cells to its right.
struct SeenGrid {
    QRect recordHeader;     // the current record's row header, in its colour
    QList<QRect> headers;   // grid columns 1, 2 ...: their header cells
    bool Ok() const { return recordHeader.isValid() && headers.size() >= 4; }
    // The cell of grid column c (1 holds the check boxes) in the row so many
    // below the current record's (above it when negative), inside its lines.
    QRect Cell(int c, int rowsBelow) const
    {
        const int pitch = recordHeader.height() + 1;
        return QRect(headers[c - 1].left(), recordHeader.top() + rowsBelow * pitch, headers[c - 1].width(),
                     recordHeader.height());
    }
};

// The records whose boxes show a tick, of the rows from the current
// record's so many above it on (0 the current record's row).
inline QList<int> TickedRows(const QImage& shot, const SeenGrid& grid, int firstRow, int rows)
{
    QList<int> ticked;
    for (int r = firstRow; r < firstRow + rows; ++r)
        if (Ticked(shot, grid.Cell(1, r)))
            ticked.append(r);
    return ticked;
}

// The grid lies in the right part of the screen, beside the layout; the
// current record is in the row of that number (1 the first).
inline SeenGrid FindGrid(const QImage& shot, int currentRow = 1)
{
    SeenGrid g;
    g.recordHeader = PixelsOf(shot, kCurrentRecord);
    if (!g.recordHeader.isValid() || g.recordHeader.left() < shot.width() / 3)
        return SeenGrid();
    // Two pixels above row 1, inside the header row below its letters.
    const int row1 = g.recordHeader.top() - (currentRow - 1) * (g.recordHeader.height() + 1);
    const int y = row1 - 3, top = row1 - 19, bottom = row1 - 2;
    if (top < 0)
        return SeenGrid();
    int left = -1;
    for (int x = g.recordHeader.right() + 1; x < shot.width(); ++x) {
        const bool edge = shot.pixel(x, y) == kHeaderEdge && shot.pixel(x, y - 6) == kHeaderEdge;
        if (!edge)
            continue;
        if (left >= 0 && x - left > 4)
            g.headers.append(QRect(QPoint(left, top), QPoint(x - 1, bottom)));
        left = x + 1;
    }
    return g;
}

inline void Move(ScreenSession& s, QPoint p)
{
    s.XDo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

// The button (xdotool's number) down on from, moved in small steps to to,
// let go there.
inline void DragWith(ScreenSession& s, const QString& button, QPoint from, QPoint to)
{
    Move(s, from);
    s.XDo({QStringLiteral("mousedown"), button});
    for (int i = 1; i <= 12; ++i) {
        Move(s, from + (to - from) * i / 12);
        QThread::msleep(20);
    }
    s.XDo({QStringLiteral("mouseup"), button});
}

// The right button's drag: over a text object, the drag from a column's
// header binds it.
inline void RightDrag(ScreenSession& s, QPoint from, QPoint to)
{
    DragWith(s, QStringLiteral("3"), from, to);
}
