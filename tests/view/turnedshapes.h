#pragma once
// Turned shapes as a person makes them, and how alike two drawings of them
// are: the checks of moved turned shapes compare a moved one with a fresh
// one made at the new place.
#include <QImage>
#include <QPoint>
#include <QRect>
#include "app/layboarddoc.h"
#include "objects/kdrawrect.h"
#include "platform/dc.h"

inline constexpr QRgb kOutlineRed = 0xFFFF0000;

// A figure as the shape tool and its sheet make one, then turned by 15
// degrees (or those given) counter-clockwise as the rotate command turns it;
// a red outline 3 pixels wide, no fill.
inline void MakeTurned(CKDrawRect* s, int kind, BOOL dashed = FALSE, int degrees = 15)
{
    s->SetShape(kind);
    s->m_bDash = dashed;
    s->m_logpen = LOGPEN{PS_SOLID, {3, 3}, RGB(255, 0, 0)};
    s->m_logbrush = LOGBRUSH{BS_HOLLOW, 0, 0};
    s->SetAngle(0);
    s->UpdateBoundsFromPoints();
    if (degrees != 0)
        s->RotateBy(degrees);
}

// The share of a's red pixels inside r that have a red pixel of b within one
// pixel, b read at the same place moved by shift; 0 when a has hardly any
// red there.
inline double Covered(const QImage& a, const QImage& b, const QRect& r, QPoint shift = QPoint())
{
    int red = 0, near = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!a.rect().contains(x, y) || a.pixel(x, y) != kOutlineRed)
                continue;
            ++red;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const QPoint p(x + dx + shift.x(), y + dy + shift.y());
                    found = b.rect().contains(p) && b.pixel(p) == kOutlineRed;
                }
            near += found;
        }
    return red > 100 ? double(near) / red : 0.0;
}

// The star of the document drawn alone at 1:1 over the form, as the layout
// pane shows image pixels at 100 % (read from its file: the record keeps the
// rotation handle in whole pixels).
inline QImage StarOf(const QString& path, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(qRgb(235, 235, 220));
    CLayboardDoc doc;
    if (!doc.OnOpenDocument(path) || doc.GetObjects().isEmpty())
        return QImage();
    CImageDC dc(&img);
    doc.GetObjects().first()->Draw(&dc, FALSE);
    return img;
}

// The red pixels inside r and outside besides.
inline int RedIn(const QImage& img, const QRect& r, const QRect& besides = QRect())
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.rect().contains(x, y) && !besides.contains(x, y) && img.pixel(x, y) == kOutlineRed;
    return n;
}
