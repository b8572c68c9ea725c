// Figures of wide pens, drawn from a kept outline, give the pixels of the
// painter's own stroke of the same line, on the first paint and the next.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include "platform/dc.h"

TEST(WidePen, PolylinesMatchThePaintersOwnStrokeFirstAndKept)
{
    // The fixed seed gives the same 300 polylines on every run, so a mismatch can be reproduced.
    QRandomGenerator rng(7);
    int differing = 0;
    for (int n = 0; n < 300; ++n) {
        // Widths run from 2 to 12 and then start over: n = 10 gives 12, n = 11 gives 2 again.
        const int width = 2 + n % 11;
        // The upper bound is exclusive, so a line has two to eight points.
        std::vector<POINT> pts(size_t(rng.bounded(2, 9)));
        for (POINT& p : pts)
            p = POINT(rng.bounded(0, 200), rng.bounded(0, 160));
        const COLORREF color = RGB(n % 256, 40, 160);

        QImage expected(200, 160, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            QPainterPath path;
            path.moveTo(pts[0].x, pts[0].y);
            for (size_t i = 1; i < pts.size(); ++i)
                path.lineTo(pts[i].x, pts[i].y);
            QPen pen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
            pen.setWidth(width);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            // Half a pixel moves whole coordinates to pixel centres; without it the reference
            // edges would fall on other pixels.
            p.translate(0.5, 0.5);
            p.setPen(pen);
            p.drawPath(path);
        }
        // The second pass draws the same points and pen on a new image, so an outline kept from
        // the first can serve it.
        for (int pass = 0; pass < 2; ++pass) {
            QImage img(200, 160, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            CDC dc(&p);
            CPen pen(PS_SOLID, width, color);
            dc.SelectObject(&pen);
            dc.Polyline(pts.data(), int(pts.size()));
            p.end();
            differing += img != expected;
        }
    }
    EXPECT_EQ(differing, 0);
}
