/*
 * Scales a picture down by area averaging and keeps the last result for reuse. SpansOf works out,
 * once per axis, how source pixels split among target pixels; ShrinkByArea then spreads each
 * source row over a target-wide line and adds that line to one or two target rows.
 * ShrunkPicture::Get calls it under a lock when the kept copy is missing or no longer fits the
 * size or change count, and flips bottom-up rows before keeping the result.
 */
#include "platform/shrunkpicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Where one pixel of the picture falls among the smaller pixels along one
// axis: the first it touches and the share of that pixel it covers; the rest
// (second) lies in the next one. A picture pixel is never wider than a
// target pixel, so it touches two at most.
struct Span {
    int at;
    float first, second;
};

// Needs 0 < to <= from, which ShrinkByArea checks first. Shrinking 3 to 2 gives f = 2/3: pixel 1
// runs from 0.667 to 1.333, so 0.333 of it goes to target 0 and 0.333 to target 1. The shares
// reaching one target add up to 1, so the sums need no division later.
std::vector<Span> SpansOf(int from, int to)
{
    std::vector<Span> spans(static_cast<size_t>(from));
    const double f = double(to) / from;
    for (int i = 0; i < from; ++i) {
        const double a = i * f, b = (i + 1) * f;
        const int at = std::min(int(std::floor(a)), to - 1);
        const double edge = at + 1;
        // Rounding may put b just past the end; the last target must not spill, or the writes to
        // to[3] would leave the line.
        if (b > edge && at + 1 < to)
            spans[size_t(i)] = {at, float(edge - a), float(b - edge)};
        else
            spans[size_t(i)] = {at, float(std::min(b, edge) - a), 0.f};
    }
    return spans;
}

}  // namespace

QImage ShrinkByArea(const QImage& picture, QSize size)
{
    const int sw = picture.width(), sh = picture.height();
    const int dw = size.width(), dh = size.height();
    if (picture.isNull() || dw <= 0 || dh <= 0 || dw > sw || dh > sh)
        return QImage();
    QImage out(dw, dh, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const std::vector<Span> xs = SpansOf(sw, dw), ys = SpansOf(sh, dh);
    const bool direct = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    constexpr int kBand = 64;
    std::vector<float> line(size_t(dw) * 3), row(size_t(dw) * 3, 0.f), next(size_t(dw) * 3, 0.f);
    int target = 0;
    const auto put = [&] {
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(target));
        for (int x = 0; x < dw; ++x) {
            const auto c = [&](int k) { return std::clamp(int(row[size_t(x) * 3 + k] + 0.5f), 0, 255); };
            o[x] = qRgb(c(0), c(1), c(2));
        }
    };
    for (int y0 = 0; y0 < sh; y0 += kBand) {
        const int n = std::min(kBand, sh - y0);
        QImage band;
        if (!direct) {
            QImage view(picture.constBits() + qsizetype(y0) * picture.bytesPerLine(), sw, n, picture.bytesPerLine(),
                        picture.format());
            // The view borrows the picture's bytes and starts without a palette, which indexed
            // formats need for the conversion.
            view.setColorTable(picture.colorTable());
            band = view.convertToFormat(QImage::Format_RGB32);
            if (band.isNull())
                return QImage();
        }
        for (int i = 0; i < n; ++i) {
            const int y = y0 + i;
            const auto* px = reinterpret_cast<const QRgb*>(direct ? picture.constScanLine(y) : band.constScanLine(i));
            std::fill(line.begin(), line.end(), 0.f);
            for (int x = 0; x < sw; ++x) {
                const Span& s = xs[size_t(x)];
                const float r = float(qRed(px[x])), g = float(qGreen(px[x])), b = float(qBlue(px[x]));
                float* to = &line[size_t(s.at) * 3];
                to[0] += r * s.first, to[1] += g * s.first, to[2] += b * s.first;
                if (s.second > 0.f)
                    to[3] += r * s.second, to[4] += g * s.second, to[5] += b * s.second;
            }
            const Span& s = ys[size_t(y)];
            // s.at grows by at most one per source row, so the finished row is written out and the
            // spill gathered in next becomes the start of the new one.
            if (s.at > target) {
                put();
                row.swap(next);
                std::fill(next.begin(), next.end(), 0.f);
                target = s.at;
            }
            for (size_t k = 0; k < line.size(); ++k) {
                row[k] += line[k] * s.first;
                next[k] += line[k] * s.second;
            }
        }
    }
    // The loop writes a target row only when the following one begins, so the last is still due.
    put();
    return out;
}

QImage ShrunkPicture::Get(const QImage& stored, bool bottomUp, QSize size)
{
    std::lock_guard hold(m_lock);
    if (m_image.isNull() || m_madeAt != m_changes || m_image.size() != size) {
        // The old copy goes first: two of a large picture need not fit at once.
        m_image = QImage();
        QImage made = ShrinkByArea(stored, size);
        m_image = bottomUp ? made.mirrored(false, true) : made;
        m_madeAt = m_changes;
    }
    return m_image;
}

void ShrunkPicture::Clear()
{
    std::lock_guard hold(m_lock);
    m_image = QImage();
}
