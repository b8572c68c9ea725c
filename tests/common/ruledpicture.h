#pragma once
// A ruled form: white, with black lines of 2 and 3 pixels across and down at
// steps that meet every phase of a scale, and a check that each of them is
// still whole where the picture is shown smaller.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

struct RuledLine {
    bool across;     // a horizontal line
    int at, width;   // its first row (column) and thickness
    int from, to;    // where it runs along
};

inline QImage RuledPicture(int w, int h, std::vector<RuledLine>* lines)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    int k = 0;
    for (int y = 30; y + 3 < h - 30; y += 37, ++k) {
        const int t = 2 + k % 2;
        p.fillRect(20, y, w - 40, t, Qt::black);
        lines->push_back({true, y, t, 20, w - 20});
    }
    for (int x = 30; x + 3 < w - 30; x += 41, ++k) {
        const int t = 2 + k % 2;
        p.fillRect(x, 20, t, h - 40, Qt::black);
        lines->push_back({false, x, t, 20, h - 20});
    }
    return img;
}

// Where the picture shown at scale (device pixels per picture pixel) with
// its corner at origin leaves a line without a dark pixel across it (a gap
// of the line): empty when every line is whole. Pixels in skip are not
// looked at (handles drawn over the picture).
inline QString FirstGap(const QImage& shown, QPointF origin, double scale, const std::vector<RuledLine>& lines,
                        const QRegion& skip = QRegion())
{
    for (const RuledLine& l : lines) {
        // Along the line, a few device pixels in from its ends; across it, one
        // pixel either side of where it falls.
        const int a0 = int(std::ceil(l.from * scale)) + 2, a1 = int(std::floor(l.to * scale)) - 2;
        const int c0 = int(std::floor(l.at * scale)) - 1, c1 = int(std::ceil((l.at + l.width) * scale)) + 1;
        for (int a = a0; a <= a1; ++a) {
            int darkest = 255;
            bool skipped = false;
            for (int c = c0; c <= c1; ++c) {
                const QPoint p = l.across ? QPoint(a, c) : QPoint(c, a);
                const QPoint d = p + origin.toPoint();
                if (skip.contains(d))
                    skipped = true;
                if (shown.rect().contains(d))
                    darkest = std::min(darkest, qGray(shown.pixel(d)));
            }
            if (!skipped && darkest > 224)
                return QStringLiteral("%1 line at %2 (%3 px) broken at %4")
                    .arg(l.across ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
                    .arg(l.at)
                    .arg(l.width)
                    .arg(a);
        }
    }
    return QString();
}
