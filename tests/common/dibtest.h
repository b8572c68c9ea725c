#pragma once
// Small packed DIBs built from pixel functions, and their pixels read back. Except
// for MakeDibFromTop, coordinates are stored coordinates: y = 0 is the first row in
// memory (the bottom row of the picture).
#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>
#include "platform/dib.h"
#include "platform/memblock.h"
#include "tests/common/files.h"

namespace dibtest {

// 0xRRGGBB.
using Rgb = std::uint32_t;

inline BITMAPINFOHEADER Header(HGLOBAL h)
{
    BITMAPINFOHEADER hdr{};
    std::memcpy(&hdr, GlobalLock(h), sizeof hdr);
    GlobalUnlock(h);
    return hdr;
}

inline HGLOBAL MakeDib(int w, int h, int bits, const std::vector<RGBQUAD>& table,
                       const std::function<std::uint32_t(int, int)>& value, LONG ppmX = 0, LONG ppmY = 0,
                       DWORD clrUsed = 0)
{
    const std::size_t row = std::size_t(DibRowBytes(w, bits));
    const std::size_t off = 40 + table.size() * 4;
    HGLOBAL hDib = GlobalAlloc(GHND, off + row * std::size_t(h));
    auto* p = static_cast<unsigned char*>(GlobalLock(hDib));
    BITMAPINFOHEADER hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = WORD(bits);
    hdr.biCompression = BI_RGB;
    hdr.biSizeImage = DWORD(row * std::size_t(h));
    hdr.biXPelsPerMeter = ppmX;
    hdr.biYPelsPerMeter = ppmY;
    hdr.biClrUsed = clrUsed;
    std::memcpy(p, &hdr, 40);
    if (!table.empty())
        std::memcpy(p + 40, table.data(), table.size() * 4);
    for (int y = 0; y < h; ++y) {
        unsigned char* r = p + off + std::size_t(y) * row;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bits) {
            case 1: if (v & 1) r[x / 8] |= (unsigned char)(0x80 >> (x % 8)); break;
            case 4: r[x / 2] |= (unsigned char)((x % 2) ? (v & 0xF) : ((v & 0xF) << 4)); break;
            case 8: r[x] = (unsigned char)v; break;
            case 16: r[2 * x] = (unsigned char)v; r[2 * x + 1] = (unsigned char)(v >> 8); break;
            case 24: r[3 * x] = (unsigned char)v; r[3 * x + 1] = (unsigned char)(v >> 8); r[3 * x + 2] = (unsigned char)(v >> 16); break;
            case 32: std::memcpy(r + 4 * x, &v, 4); break;
            }
        }
    }
    GlobalUnlock(hDib);
    return hDib;
}

inline HGLOBAL MakeDib24(int w, int h, const std::function<Rgb(int, int)>& rgb, LONG ppmX = 0, LONG ppmY = 0)
{
    return MakeDib(w, h, 24, {}, rgb, ppmX, ppmY);
}

// 0xRRGGBB of a colour.
inline Rgb RgbOf(COLORREF c)
{
    return Rgb(GetRValue(c)) << 16 | Rgb(GetGValue(c)) << 8 | Rgb(GetBValue(c));
}

// A DIB at 8 or 24 bits whose pixel (x, y), counted from the top row of the
// picture, has colour(x, y); at 8 bits the 256-entry palette starts with the
// colours in the order they are met, row by row from the top.
inline HGLOBAL MakeDibFromTop(int w, int h, int bits, const std::function<COLORREF(int, int)>& colour)
{
    std::vector<COLORREF> colours;
    std::vector<RGBQUAD> table;
    if (bits == 8) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::find(colours.begin(), colours.end(), colour(x, y)) == colours.end())
                    colours.push_back(colour(x, y));
        table.resize(256, RGBQUAD{0, 0, 0, 0});
        for (std::size_t i = 0; i < colours.size() && i < 256; ++i)
            table[i] = {GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
    }
    return MakeDib(w, h, bits, table, [&](int x, int y) -> std::uint32_t {
        const COLORREF c = colour(x, h - 1 - y);
        if (bits == 24)
            return RgbOf(c);
        return std::uint32_t(std::find(colours.begin(), colours.end(), c) - colours.begin());
    });
}

inline std::vector<RGBQUAD> GreyTable(int n)
{
    std::vector<RGBQUAD> t;
    for (int i = 0; i < n; ++i) {
        const BYTE v = BYTE(n == 1 ? 0 : i * 255 / (n - 1));
        t.push_back({v, v, v, 0});
    }
    return t;
}

// The raw value of a pixel: an index at 1, 4 and 8 bits, 0xRRGGBB at 24 bits,
// the 16 or 32 bits as stored otherwise.
inline std::uint32_t Pixel(HGLOBAL hDib, int x, int y)
{
    DibLayout lay;
    if (!ValidatePackedDib(hDib, &lay))
        return 0xDEADBEEF;
    const auto* p = static_cast<const unsigned char*>(GlobalLock(hDib));
    const unsigned char* r = p + lay.bitsOffset + std::size_t(y) * lay.rowBytes;
    std::uint32_t v = 0;
    switch (lay.bitCount) {
    case 1: v = (r[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: v = (x % 2) ? (r[x / 2] & 0xF) : (r[x / 2] >> 4); break;
    case 8: v = r[x]; break;
    case 16: v = r[2 * x] | (r[2 * x + 1] << 8); break;
    case 24: v = r[3 * x] | (r[3 * x + 1] << 8) | (std::uint32_t(r[3 * x + 2]) << 16); break;
    case 32: std::memcpy(&v, r + 4 * x, 4); break;
    }
    GlobalUnlock(hDib);
    return v;
}

// All pixels, row by row from the first stored row.
inline std::vector<std::uint32_t> Pixels(HGLOBAL hDib)
{
    const BITMAPINFOHEADER hdr = Header(hDib);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < std::abs(hdr.biHeight); ++y)
        for (int x = 0; x < hdr.biWidth; ++x)
            out.push_back(Pixel(hDib, x, y));
    return out;
}

inline QByteArray BlockBytes(HGLOBAL h)
{
    QByteArray b(static_cast<const char*>(GlobalLock(h)), qsizetype(GlobalSize(h)));
    GlobalUnlock(h);
    return b;
}

} // namespace dibtest
