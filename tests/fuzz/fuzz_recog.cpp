// fuzz-libs: orv_platform opencv_min Qt6::Gui
// fuzz-sources: components/recog/recog.cpp
// The rectangle finder on pages drawn from the input (its size, a turn, the
// pixel depth of the bitmap, a search range, then boxes and lines of any
// thickness) and, when the first byte says so, on the input itself as a
// packed DIB. Never more rectangles than the buffer holds and never a write
// past it; each one found is upright and not empty, its centre on the page
// and inside the range when one was given.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "components/recog/recog.h"
#include "platform/dib.h"

namespace {

// The page as a packed DIB of the depth (1, 4, 8, 24 or 32 bits), grey
// palettes for the indexed ones.
std::vector<unsigned char> Pack(const QImage& src, int bits)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const int colours = bits <= 8 ? 1 << bits : 0;
    const std::size_t stride = DibRowBytes(w, bits);
    std::vector<unsigned char> b(sizeof(BITMAPINFOHEADER) + 4 * size_t(colours) + stride * size_t(h), 0);
    BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, h, 1, WORD(bits), BI_RGB, DWORD(stride * h), 7874, 7874, 0, 0};
    std::memcpy(b.data(), &bih, sizeof bih);
    for (int i = 0; i < colours; ++i) {
        const int g = bits == 1 ? i * 255 : i * 255 / (colours - 1);
        b[40 + 4 * i] = b[41 + 4 * i] = b[42 + 4 * i] = static_cast<unsigned char>(g);
    }
    unsigned char* at = b.data() + 40 + 4 * colours;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        unsigned char* row = at + stride * size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const int g = qGray(line[x]);
            switch (bits) {
            case 1:
                if (g >= 128)
                    row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<unsigned char>((g >> 4) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<unsigned char>(g);
                break;
            default:
                for (int c = 0; c < bits / 8; ++c)
                    row[size_t(x) * size_t(bits / 8) + size_t(c)] = static_cast<unsigned char>(c < 3 ? g : 0);
            }
        }
    }
    return b;
}

void Check(const std::vector<unsigned char>& dib, CRect range, int w, int h)
{
    HGLOBAL block = GlobalAlloc(GHND, dib.size());
    if (!block)
        return;
    std::memcpy(GlobalLock(block), dib.data(), dib.size());
    GlobalUnlock(block);
    std::vector<CRect> buf(kBmptoMemMaxRects + 1, CRect(-7, -7, -7, -7));
    const int n = LOWORD(BmptoMem(block, buf.data(), range));
    GlobalFree(block);
    if (n > kBmptoMemMaxRects || buf[kBmptoMemMaxRects] != CRect(-7, -7, -7, -7))
        abort();
    const bool ranged = !(range.left == 0 && range.top == 0 && range.right == 0 && range.bottom == 0);
    for (int i = 0; i < n; ++i) {
        const CRect& r = buf[size_t(i)];
        if (r.left >= r.right || r.top >= r.bottom)
            abort();
        if (w <= 0)
            continue;
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        if (cx < 0 || cy < 0 || cx > w || cy > h)
            abort();
        if (ranged && (cx < range.left - 1 || cx > range.right + 1 || cy < range.top - 1 || cy > range.bottom + 1))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    if (data[0] == 0xFF) {
        // The input as the bitmap: headers of every kind of damage.
        Check(std::vector<unsigned char>(data + 1, data + size), CRect(), -1, -1);
        return 0;
    }
    static const int kDepths[] = {1, 4, 8, 24, 32};
    const int w = 16 + data[1] * 2, h = 16 + data[2] * 2;
    const int bits = kDepths[data[3] % 5];
    const double turn = (int8_t(data[4]) % 40) / 10.0;
    CRect range;
    if (data[5] & 1)
        range = CRect(data[6] * w / 256, data[7] * h / 256, data[6] * w / 256 + w / 2, data[7] * h / 256 + h / 2);
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        p.translate(w / 2.0, h / 2.0);
        p.rotate(turn);
        p.translate(-w / 2.0, -h / 2.0);
        // Six bytes a figure: kind and thickness, then two corners.
        for (size_t i = 8; i + 6 <= size; i += 6) {
            const int x0 = data[i + 2] * w / 256, y0 = data[i + 3] * h / 256;
            const int x1 = data[i + 4] * w / 256, y1 = data[i + 5] * h / 256;
            p.setPen(QPen(Qt::black, 1 + data[i + 1] % 6));
            p.setBrush(Qt::NoBrush);
            switch (data[i] % 4) {
            case 0:
                p.drawRect(QRect(QPoint(x0, y0), QPoint(x1, y1)).normalized());
                break;
            case 1:
                p.drawLine(x0, y0, x1, y1);
                break;
            case 2:
                p.drawEllipse(QRect(QPoint(x0, y0), QPoint(x1, y1)).normalized());
                break;
            default:
                // A ruled table of cells across the figure's rectangle.
                for (int k = 0; k <= 3; ++k) {
                    p.drawLine(x0 + (x1 - x0) * k / 3, y0, x0 + (x1 - x0) * k / 3, y1);
                    p.drawLine(x0, y0 + (y1 - y0) * k / 3, x1, y0 + (y1 - y0) * k / 3);
                }
            }
        }
    }
    Check(Pack(page, bits), range, w, h);
    return 0;
}
