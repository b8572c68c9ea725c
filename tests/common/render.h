#pragma once
// Drawing through a device context into a white image, and reading it back.
#include <QImage>
#include <QPainter>
#include <functional>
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
