#pragma once
// The turned shapes of a busy page, which the band test and the paint
// benchmarks both draw.
#include <cmath>
#include "objects/kdrawrect.h"

// Shape i of a busy page: every kind, turned, a quarter dashed, a quarter
// hatched, pens 1 to 3 wide.
inline void MakeTurnedShape(CKDrawRect* s, int i)
{
    s->SetShape(i % 7);
    s->m_nStarNum = 5 + i % 6;
    s->SetAngle((i * 37 % 360) * M_PI / 180);
    s->UpdateBoundsFromPoints();
    s->m_bDash = i % 4 == 1;
    s->m_logpen = LOGPEN{PS_SOLID, {1 + i % 3, 0}, RGB(i % 256, 0, 128)};
    s->m_logbrush = i % 4 == 2 ? LOGBRUSH{BS_HATCHED, RGB(0, 128, 0), i % 6}
                    : i % 4 == 3 ? LOGBRUSH{BS_NULL, 0, 0}
                                 : LOGBRUSH{BS_SOLID, RGB(200, 220, i % 256), -1};
}
