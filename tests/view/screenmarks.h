#pragma once
// Reading the real program's window on the screen: a form picture with a
// marker square at its top-left corner, so that a check finds where the
// layout pane shows image pixel (0, 0).
#include <QImage>
#include <QPoint>
#include <cstdlib>

inline constexpr QRgb kMarker = 0xFFFF00FF;  // magenta

// A light picture with a marker square at its top-left corner.
inline QImage Form(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(235, 235, 220));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y, kMarker);
    return img;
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

inline bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}
