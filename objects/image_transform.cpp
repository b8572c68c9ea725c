// Quarter turns, free rotation, resampling and capture of a device bitmap. All
// work on the image's packed DIB: bottom-up rows padded to four bytes; x counts
// columns from the left, y stored rows from the first row in memory.
#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include "components/imageio/imageio.h"
#include "objects/image.h"
#include "platform/dib.h"
#include "platform/gdiobj.h"

namespace {

// The platform's multiply-divide: a × b / c rounded half away from zero, in 64
// bits; -1 when c is 0 or the result leaves the int range.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * b;
    const bool neg = (p < 0) != (c < 0);
    const std::uint64_t ap = std::uint64_t(p < 0 ? -p : p);
    const std::uint64_t ac = std::uint64_t(c < 0 ? -std::int64_t(c) : c);
    const std::uint64_t q = (ap + ac / 2) / ac;
    if (q > std::uint64_t(INT32_MAX))
        return -1;
    return neg ? -int(q) : int(q);
}

// Half away from zero for the blends, which are never negative: the same as
// RoundToInt there, and inlined in the innermost loop.
inline int RoundNonNegative(double v) { return int(v + 0.5); }

// Pixel access at depths below a byte.
inline unsigned GetBit(const unsigned char* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetBit(unsigned char* row, int x, unsigned v)
{
    const unsigned char m = (unsigned char)(0x80 >> (x & 7));
    if (v)
        row[x >> 3] |= m;
    else
        row[x >> 3] &= (unsigned char)~m;
}
inline unsigned GetNibble(const unsigned char* row, int x)
{
    return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}
inline void SetNibble(unsigned char* row, int x, unsigned v)
{
    unsigned char& b = row[x >> 1];
    if (x & 1)
        b = (unsigned char)((b & 0xF0) | (v & 0x0F));
    else
        b = (unsigned char)((b & 0x0F) | ((v & 0x0F) << 4));
}

// Quarter turns of whole-byte pixels, in tiles so that reads and writes both
// stay within a few cache lines. k = 1: (x, y) -> (h - 1 - y, x); k = 2:
// (w - 1 - x, h - 1 - y); k = 3: (y, w - 1 - x).
template <int BPP>
void TurnBytes(int k, const unsigned char* src, std::size_t srcRow, int w, int h, unsigned char* dst,
               std::size_t dstRow)
{
    auto copy = [](unsigned char* d, const unsigned char* s) {
        for (int i = 0; i < BPP; ++i)
            d[i] = s[i];
    };
    if (k == 2) {
        for (int y = 0; y < h; ++y) {
            const unsigned char* s = src + std::size_t(y) * srcRow;
            unsigned char* d = dst + std::size_t(h - 1 - y) * dstRow + std::size_t(w - 1) * BPP;
            for (int x = 0; x < w; ++x, s += BPP, d -= BPP)
                copy(d, s);
        }
        return;
    }
    constexpr int kTile = 64;
    for (int y0 = 0; y0 < h; y0 += kTile) {
        const int y1 = std::min(h, y0 + kTile);
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int x1 = std::min(w, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                // Along a source row the target row changes with every pixel.
                const unsigned char* s = src + std::size_t(y) * srcRow + std::size_t(x0) * BPP;
                if (k == 1) {
                    unsigned char* d = dst + std::size_t(x0) * dstRow + std::size_t(h - 1 - y) * BPP;
                    for (int x = x0; x < x1; ++x, s += BPP, d += dstRow)
                        copy(d, s);
                } else {
                    unsigned char* d = dst + std::size_t(w - 1 - x0) * dstRow + std::size_t(y) * BPP;
                    for (int x = x0; x < x1; ++x, s += BPP, d -= dstRow)
                        copy(d, s);
                }
            }
        }
    }
}

// 24-bit pixels move as 32-bit words: each word's fourth byte lands on the
// target pixel written next, which puts its own bytes over it. The order of the
// loops is chosen for that; the last pixel of a target row and the source's
// last column (whose fourth byte is not a pixel of the row) move byte by byte.
inline void Copy3(unsigned char* d, const unsigned char* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}
inline void Copy4(unsigned char* d, const unsigned char* s)
{
    std::uint32_t v;
    std::memcpy(&v, s, 4);
    std::memcpy(d, &v, 4);
}

void Turn24(int k, const unsigned char* src, std::size_t srcRow, int w, int h, unsigned char* dst,
            std::size_t dstRow)
{
    if (k == 2) {
        for (int y = 0; y < h; ++y) {
            const unsigned char* s = src + std::size_t(y) * srcRow;
            unsigned char* d = dst + std::size_t(h - 1 - y) * dstRow;
            // Target pixel i comes from source column w - 1 - i.
            Copy3(d, s + std::size_t(w - 1) * 3);
            for (int i = 1; i < w - 1; ++i)
                Copy4(d + std::size_t(i) * 3, s + std::size_t(w - 1 - i) * 3);
            if (w > 1)
                Copy3(d + std::size_t(w - 1) * 3, s);
        }
        return;
    }
    constexpr int kTile = 64;
    if (k == 1) {
        // Target row x, pixel h - 1 - y: rows of the source taken from the top
        // down, so that along a target row the pixels are written left to right.
        const int lastTile = ((h - 1) / kTile) * kTile;
        for (int y0 = lastTile; y0 >= 0; y0 -= kTile) {
            const int y1 = std::min(h, y0 + kTile);
            for (int x0 = 0; x0 < w; x0 += kTile) {
                const int x1 = std::min(w, x0 + kTile);
                for (int x = x0; x < x1; ++x) {
                    const unsigned char* s = src + std::size_t(y1 - 1) * srcRow + std::size_t(x) * 3;
                    unsigned char* d = dst + std::size_t(x) * dstRow + std::size_t(h - y1) * 3;
                    // The target row's last pixel (y = 0) goes byte by byte.
                    const int yWide = x < w - 1 ? std::max(y0, 1) : y1;
                    int y = y1 - 1;
                    for (; y >= yWide; --y, s -= srcRow, d += 3)
                        Copy4(d, s);
                    for (; y >= y0; --y, s -= srcRow, d += 3)
                        Copy3(d, s);
                }
            }
        }
        return;
    }
    // k = 3: target row w - 1 - x, pixel y.
    for (int y0 = 0; y0 < h; y0 += kTile) {
        const int y1 = std::min(h, y0 + kTile);
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int x1 = std::min(w, x0 + kTile);
            for (int x = x0; x < x1; ++x) {
                const unsigned char* s = src + std::size_t(y0) * srcRow + std::size_t(x) * 3;
                unsigned char* d = dst + std::size_t(w - 1 - x) * dstRow + std::size_t(y0) * 3;
                // The target row's last pixel (y = h - 1) goes byte by byte.
                const int yWide = x < w - 1 ? std::min(y1, h - 1) : y0;
                int y = y0;
                for (; y < yWide; ++y, s += srcRow, d += 3)
                    Copy4(d, s);
                for (; y < y1; ++y, s += srcRow, d += 3)
                    Copy3(d, s);
            }
        }
    }
}

// Moves every source pixel to its place after k quarter turns.
void TurnPixels(int k, const unsigned char* src, std::size_t srcRow, int w, int h, int bits,
                unsigned char* dst, std::size_t dstRow)
{
    switch (bits) {
    case 8: TurnBytes<1>(k, src, srcRow, w, h, dst, dstRow); return;
    case 16: TurnBytes<2>(k, src, srcRow, w, h, dst, dstRow); return;
    case 24: Turn24(k, src, srcRow, w, h, dst, dstRow); return;
    case 32: TurnBytes<4>(k, src, srcRow, w, h, dst, dstRow); return;
    case 1: case 4: break;
    default: return;  // other depths leave the target zero
    }
    for (int y = 0; y < h; ++y) {
        const unsigned char* s = src + std::size_t(y) * srcRow;
        for (int x = 0; x < w; ++x) {
            const int tx = k == 1 ? h - 1 - y : k == 2 ? w - 1 - x : y;
            const int ty = k == 1 ? x : k == 2 ? h - 1 - y : w - 1 - x;
            unsigned char* d = dst + std::size_t(ty) * dstRow;
            if (bits == 1) {
                if (GetBit(s, x))
                    SetBit(d, tx, 1);
            } else {
                SetNibble(d, tx, GetNibble(s, x));
            }
        }
    }
}

} // namespace

namespace {

// Free rotation, target row by target row: the inverse mapping in 16.16 fixed
// point, nearest pixel. BPP is the bytes per pixel, 0 for 1 bit, -4 for 4 bits.
// The sums are kept in 64 bits: the same positions as 32-bit sums wherever
// those do not overflow, and right beyond it.
template <int BPP>
void RotateRows(const unsigned char* src, unsigned char* dst, const DibLayout& lay, std::int64_t S,
                std::int64_t C)
{
    const int w = lay.width, h = lay.height;
    const int hw = w / 2, hh = h / 2;
    for (int y = 0; y < h; ++y) {
        const std::int64_t i = y - hh;
        std::int64_t fx = -std::int64_t(hw) * C - i * S;
        std::int64_t fy = -std::int64_t(hw) * S + i * C;
        unsigned char* d = dst + std::size_t(y) * lay.rowBytes;
        for (int x = 0; x < w; ++x, fx += C, fy += S) {
            const std::int64_t sx = (fx >> 16) + hw;
            const std::int64_t sy = (fy >> 16) + hh;
            // Outside the picture the white fill stays.
            if (std::uint64_t(sx) >= std::uint64_t(w) || std::uint64_t(sy) >= std::uint64_t(h))
                continue;
            const unsigned char* s = src + std::size_t(sy) * lay.rowBytes;
            if constexpr (BPP == 0) {
                SetBit(d, x, GetBit(s, int(sx)));
            } else if constexpr (BPP == -4) {
                SetNibble(d, x, GetNibble(s, int(sx)));
            } else {
                for (int b = 0; b < BPP; ++b)
                    d[std::size_t(x) * BPP + b] = s[std::size_t(sx) * BPP + b];
            }
        }
    }
}

} // namespace

BOOL CImage::Rotate90(int nDegrees)
{
    // Negative turns count the other way round: -90 is three quarter turns.
    const int k = ((nDegrees / 90) % 4 + 4) % 4;
    if (k == 0 || !m_hDib)
        return FALSE;
    DibLayout lay;
    if (!ValidatePackedDib(m_hDib, &lay) || lay.compression != BI_RGB || lay.topDown)
        return FALSE;
    const int w = lay.width, h = lay.height, bits = lay.bitCount;
    const int tw = k == 2 ? w : h, th = k == 2 ? h : w;
    const std::size_t tRow = std::size_t(DibRowBytes(tw, bits));
    const std::size_t tImage = tRow * std::size_t(th);
    // Odd turns go straight into the new DIB; a half turn needs a block for the
    // pixels, copied back over the DIB's own.
    HGLOBAL hOut = GlobalAlloc(GHND, k == 2 ? tImage : lay.bitsOffset + tImage);
    if (!hOut)
        return FALSE;
    auto* p = static_cast<unsigned char*>(GlobalLock(m_hDib));
    auto* o = static_cast<unsigned char*>(GlobalLock(hOut));
    unsigned char* t = k == 2 ? o : o + lay.bitsOffset;
    TurnPixels(k, p + lay.bitsOffset, lay.rowBytes, w, h, bits, t, tRow);
    if (k == 2) {
        std::memcpy(p + lay.bitsOffset, t, tImage);
        GlobalUnlock(hOut);
        GlobalUnlock(m_hDib);
        GlobalFree(hOut);
        PixelsChanged();
    } else {
        std::memcpy(o, p, lay.bitsOffset);
        auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(o);
        hdr->biWidth = tw;
        hdr->biHeight = th;
        hdr->biSizeImage = DWORD(tImage);
        GlobalUnlock(hOut);
        GlobalUnlock(m_hDib);
        ReplaceDib(hOut);
    }
    m_bModified = TRUE;
    return TRUE;
}

BOOL CImage::Rotate(float fDegrees)
{
    if (!m_hDib)
        return FALSE;
    DibLayout lay;
    if (!ValidatePackedDib(m_hDib, &lay) || lay.compression != BI_RGB || lay.topDown)
        return FALSE;
    HGLOBAL hPixels = GlobalAlloc(GHND, lay.imageBytes);
    if (!hPixels)
        return FALSE;
    auto* p = static_cast<unsigned char*>(GlobalLock(m_hDib));
    auto* t = static_cast<unsigned char*>(GlobalLock(hPixels));
    const int bits = lay.bitCount;
    const unsigned white = m_nWhiteIndex;
    switch (bits) {
    case 1: std::memset(t, (white & 1) ? 0xFF : 0x00, lay.imageBytes); break;
    case 4: std::memset(t, int(((white & 0x0F) << 4) | (white & 0x0F)), lay.imageBytes); break;
    case 8: std::memset(t, int(white), lay.imageBytes); break;
    default: std::memset(t, 0xFF, lay.imageBytes); break;
    }

    const double rad = double(fDegrees) * 3.1415926536 / 180.0;
    const std::int64_t S = std::int64_t(std::sin(rad) * 65536.0);
    const std::int64_t C = std::int64_t(std::cos(rad) * 65536.0);
    const unsigned char* src = p + lay.bitsOffset;
    switch (bits) {
    case 1: RotateRows<0>(src, t, lay, S, C); break;
    case 4: RotateRows<-4>(src, t, lay, S, C); break;
    case 8: RotateRows<1>(src, t, lay, S, C); break;
    case 16: RotateRows<2>(src, t, lay, S, C); break;
    case 24: RotateRows<3>(src, t, lay, S, C); break;
    case 32: RotateRows<4>(src, t, lay, S, C); break;
    default: break;
    }
    std::memcpy(p + lay.bitsOffset, t, lay.imageBytes);
    GlobalUnlock(hPixels);
    GlobalUnlock(m_hDib);
    GlobalFree(hPixels);
    PixelsChanged();
    return TRUE;
}

HGLOBAL ResampleDib24(HGLOBAL hDib, int sx, int sy, int dx, int dy)
{
    if (!hDib || sx <= 0 || sy <= 0 || dx <= 0 || dy <= 0)
        return nullptr;
    DibLayout lay;
    if (!ValidatePackedDib(hDib, &lay) || lay.bitCount != 24 || lay.compression != BI_RGB)
        return nullptr;
    const int w = lay.width, h = lay.height;
    const int W = MulDiv(w, dx, sx), H = MulDiv(h, dy, sy);
    if (W <= 0 || H <= 0 || std::int64_t(W) * H > kMaxImagePixels)
        return nullptr;
    const std::size_t dstRow = std::size_t(DibRowBytes(W, 24));
    HGLOBAL hNew = GlobalAlloc(GHND, 40 + dstRow * std::size_t(H));
    if (!hNew)
        return nullptr;
    const auto* src = static_cast<const unsigned char*>(GlobalLock(hDib));
    auto* dst = static_cast<unsigned char*>(GlobalLock(hNew));
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, src, sizeof hdr);
    hdr.biSize = 40;
    hdr.biWidth = W;
    hdr.biHeight = H;
    hdr.biSizeImage = 0;
    hdr.biClrUsed = 0;
    hdr.biXPelsPerMeter = PelsPerMeterFromDpi(dx);
    hdr.biYPelsPerMeter = PelsPerMeterFromDpi(dy);
    std::memcpy(dst, &hdr, sizeof hdr);

    const unsigned char* bits = src + lay.bitsOffset;
    auto row = [&](int y) {
        return bits + std::size_t(lay.topDown ? h - 1 - y : y) * lay.rowBytes;
    };
    const double rx = double(dx) / sx, ry = double(dy) / sy;
    auto clamp01 = [](double v) { return v >= 0 ? (v > 1 ? 1.0 : v) : 0.0; };
    // Column positions and weights are the same on every row.
    const std::size_t nCols = std::size_t(W);
    std::vector<int> colF(nCols), colG(nCols);
    std::vector<double> colU(nCols);
    for (int X = 0; X < W; ++X) {
        const int f = std::min(MulDiv(X, sx, dx), w - 1);
        colF[X] = f * 3;
        colG[X] = std::min(f + 1, w - 1) * 3;
        colU[X] = clamp01((X - f * rx) / rx);
    }
    for (int Y = 0; Y < H; ++Y) {
        const int c = std::min(MulDiv(Y, sy, dy), h - 1);
        const int e = std::min(c + 1, h - 1);
        const double v = clamp01((Y - c * ry) / ry);
        const unsigned char* rc = row(c);
        const unsigned char* re = row(e);
        unsigned char* d = dst + 40 + std::size_t(Y) * dstRow;
        for (int X = 0; X < W; ++X) {
            const double u = colU[X];
            const double wcf = (1 - u) * (1 - v), wcg = u * (1 - v), wef = (1 - u) * v, weg = u * v;
            const unsigned char* pcf = rc + colF[X];
            const unsigned char* pcg = rc + colG[X];
            const unsigned char* pef = re + colF[X];
            const unsigned char* peg = re + colG[X];
            for (int k = 0; k < 3; ++k)
                d[3 * X + k] = BYTE(RoundNonNegative(wcf * pcf[k] + wcg * pcg[k] + wef * pef[k] + weg * peg[k]));
        }
    }
    GlobalUnlock(hNew);
    GlobalUnlock(hDib);
    return hNew;
}

BOOL CImage::CreateFromBitmap(CDC*, CBitmap* pBitmap, int nDpiX, int nDpiY)
{
    if (!pBitmap)
        return FALSE;
    return CreateFromBitmap(pBitmap->Image(), nDpiX, nDpiY);
}

BOOL CImage::CreateFromBitmap(const QImage& bitmap, int nDpiX, int nDpiY)
{
    if (bitmap.isNull() || std::int64_t(bitmap.width()) * bitmap.height() > kMaxImagePixels)
        return FALSE;
    const int d = bitmap.depth();
    const int depth = d == 1 ? 1 : d <= 4 ? 4 : d <= 8 ? 8 : 24;
    QImage img;
    QList<QRgb> colors;
    if (depth == 1) {
        img = bitmap.convertToFormat(QImage::Format_Mono);
        colors = img.colorTable();
        if (colors.size() < 2)
            colors = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (depth == 8) {
        if (bitmap.format() == QImage::Format_Indexed8) {
            img = bitmap;
            colors = img.colorTable();
        } else {
            img = bitmap.convertToFormat(QImage::Format_Grayscale8);
            for (int i = 0; i < 256; ++i)
                colors.append(qRgb(i, i, i));
        }
    } else {
        img = bitmap.convertToFormat(QImage::Format_BGR888);
    }
    if (img.isNull())
        return FALSE;
    const int tableEntries = depth < 24 ? 1 << depth : 0;
    const std::size_t rowBytes = std::size_t(DibRowBytes(img.width(), depth));
    const std::size_t imageBytes = rowBytes * std::size_t(img.height());
    const std::size_t offset = 40 + std::size_t(tableEntries) * 4;
    HGLOBAL h = GlobalAlloc(GHND, offset + imageBytes);
    if (!h)
        return FALSE;
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    BITMAPINFOHEADER hdr{};
    hdr.biSize = 40;
    hdr.biWidth = img.width();
    hdr.biHeight = img.height();
    hdr.biPlanes = 1;
    hdr.biBitCount = WORD(depth);
    hdr.biCompression = BI_RGB;
    hdr.biSizeImage = DWORD(imageBytes);
    hdr.biXPelsPerMeter = PelsPerMeterFromDpi(nDpiX);
    hdr.biYPelsPerMeter = PelsPerMeterFromDpi(nDpiY);
    std::memcpy(p, &hdr, sizeof hdr);
    auto* table = reinterpret_cast<RGBQUAD*>(p + 40);
    for (int i = 0; i < tableEntries && i < colors.size(); ++i)
        table[i] = RGBQUAD{BYTE(qBlue(colors[i])), BYTE(qGreen(colors[i])), BYTE(qRed(colors[i])), 0};
    const std::size_t copy = std::min(rowBytes, std::size_t(img.bytesPerLine()));
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(p + offset + std::size_t(y) * rowBytes, img.constScanLine(img.height() - 1 - y), copy);
    GlobalUnlock(h);
    const BOOL ok = SetDib(h);
    GlobalFree(h);
    return ok;
}
