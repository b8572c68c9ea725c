#pragma once
// Drawing through a device context into a white image, and reading it back.
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <utility>
#include "platform/dc.h"

inline QImage Render(int w, int h, const std::function<void(CDC&)>& draw)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    CDC dc(&p);
    draw(dc);
    p.end();
    return img;
}

inline COLORREF At(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Zoom num/den under the anisotropic mapping, as the view sets it.
inline void Zoom(CDC& dc, int num, int den)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(den, den);
    dc.SetViewportExt(num, num);
}

// Where two pictures differ, for a failure message.
inline QString FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    return QStringLiteral("%1 pixels differ, the first at (%2, %3)").arg(count).arg(first.x()).arg(first.y());
}

// The first and last columns of dark ink within the rectangle of a picture
// (-1 and -1 without ink).
inline std::pair<int, int> InkColumns(const QImage& img, const QRect& area)
{
    const QRect r = area.intersected(img.rect());
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}
