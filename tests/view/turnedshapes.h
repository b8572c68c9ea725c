#pragma once
// Turned shapes as a person makes them, and how alike two drawings of them
// are: the checks of moved turned shapes compare a moved one with a fresh
// one made at the new place.
#include <QImage>
#include <QPoint>
#include <QRect>
#include "objects/kdrawrect.h"

inline constexpr QRgb kOutlineRed = 0xFFFF0000;

// A figure as the shape tool and its sheet make one, then turned by 15
// degrees counter-clockwise as the rotate command turns it; a red outline
// 3 pixels wide, no fill.
inline void MakeTurned(CKDrawRect* s, int kind, BOOL dashed = FALSE)
{
    s->SetShape(kind);
    s->m_bDash = dashed;
    s->m_logpen = LOGPEN{PS_SOLID, {3, 3}, RGB(255, 0, 0)};
    s->m_logbrush = LOGBRUSH{BS_HOLLOW, 0, 0};
    s->SetAngle(0);
    s->UpdateBoundsFromPoints();
    s->RotateBy(15);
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
