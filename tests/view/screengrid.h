#pragma once
// The table beside the layout as the screen checks of the real program see
// it: the current record's row header, the column headers to its right, ink
// in a rectangle, and the right-button drag from a header that binds.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QThread>
#include <gtest/gtest.h>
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

// A text's printed ink stands as its ink on the screen: the same centre and
// size within a few pixels (both boxes in one scale and origin).
inline void ExpectInkAsSeen(const QRect& ink, const QRect& seen, int tolerance = 2)
{
    ASSERT_FALSE(seen.isEmpty());
    ASSERT_FALSE(ink.isEmpty());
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
};

// The grid lies in the right part of the screen, beside the layout.
inline SeenGrid FindGrid(const QImage& shot)
{
    SeenGrid g;
    g.recordHeader = PixelsOf(shot, kCurrentRecord);
    if (!g.recordHeader.isValid() || g.recordHeader.left() < shot.width() / 3)
        return SeenGrid();
    // Two pixels above row 1, inside the header row below its letters.
    const int y = g.recordHeader.top() - 3, top = g.recordHeader.top() - 19, bottom = g.recordHeader.top() - 2;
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
