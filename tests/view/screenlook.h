#pragma once
// What the screen checks of the real program look for on the screen: the
// marker square of the form pictures (the layout pane's top-left corner),
// near colours, dark pixels, and where a window lies.
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include "programdocs.h"
#include "tests/common/screensession.h"

inline const QRgb kMarker = kFormCorner;

inline bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The first marker pixel on the screen: the layout pane's top-left corner.
inline QPoint MarkerAt(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == kMarker)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

inline bool Dark(QRgb p)
{
    return qGray(p) < 80;
}

// Where a window lies on the screen (an empty rectangle when unknown).
inline QRect WindowGeometry(ScreenSession& s, const QString& win)
{
    const QStringList geometry = s.XDo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), win})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int x = -1, y = -1, w = 0, h = 0;
    for (const QString& line : geometry) {
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QStringLiteral("X=")))
            x = value;
        else if (line.startsWith(QStringLiteral("Y=")))
            y = value;
        else if (line.startsWith(QStringLiteral("WIDTH=")))
            w = value;
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            h = value;
    }
    return QRect(x, y, w, h);
}
