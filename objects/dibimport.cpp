/*
 * Checks packed DIBs and rebuilds them in one fixed form. The import validates the bytes, refuses
 * what the form cannot hold, then writes a fresh header, the colour table and the rows into a new
 * block that the caller owns. IsNormalisedDib tests for the same form without copying, so its
 * conditions must stay in step with what the import writes.
 */
#include "objects/dibimport.h"

#include <cstring>
#include "components/imageio/imageio.h"
#include "platform/dib.h"

HGLOBAL ImportPackedDib(const void* data, std::size_t size)
{
    DibLayout lay;
    if (!ValidatePackedDib(data, size, &lay))
        return nullptr;
    // Multiplied in 64 bits, so that large sides cannot wrap round to a small product.
    if (std::int64_t(lay.width) * lay.height > kMaxImagePixels)
        return nullptr;
    const auto* src = static_cast<const unsigned char*>(data);
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, src, sizeof hdr);
    if (lay.compression == BI_BITFIELDS) {
        // Masks follow a 40-byte header and are part of the later ones.
        DWORD m[3];
        std::memcpy(m, src + 40, sizeof m);
        // The result is marked BI_RGB and carries no masks, so just the layouts that BI_RGB
        // implies at 16 and 32 bits can be taken over with their pixels unchanged.
        const bool plain = lay.bitCount == 16 ? (m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F)
                                              : (m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF);
        if (!plain)
            return nullptr;
    }
    // True-colour pixels do not use a colour table; one given is dropped so that
    // the rows always follow the header directly.
    const std::size_t colors = lay.bitCount <= 8 ? lay.colorCount : 0;
    const std::size_t tableBytes = colors * sizeof(RGBQUAD);
    const std::size_t total = sizeof hdr + tableBytes + lay.imageBytes;
    HGLOBAL h = GlobalAlloc(GHND, total);
    if (!h)
        return nullptr;
    auto* dst = static_cast<unsigned char*>(GlobalLock(h));
    hdr.biSize = sizeof hdr;
    // The rows are written bottom-up below, so the height goes in without the minus sign of a
    // top-down source.
    hdr.biHeight = lay.height;
    hdr.biCompression = BI_RGB;
    hdr.biSizeImage = DWORD(lay.imageBytes);
    // GetDibColorCount believes a non-zero biClrUsed at any depth; left in place, it would make
    // FindDibBits skip over pixels as if they were a table.
    if (lay.bitCount > 8)
        hdr.biClrUsed = 0;
    if (hdr.biClrImportant > colors)
        hdr.biClrImportant = 0;
    // A negative resolution is damage: read it as unknown.
    if (hdr.biXPelsPerMeter < 0)
        hdr.biXPelsPerMeter = 0;
    if (hdr.biYPelsPerMeter < 0)
        hdr.biYPelsPerMeter = 0;
    std::memcpy(dst, &hdr, sizeof hdr);
    std::memcpy(dst + sizeof hdr, src + lay.headerSize + lay.maskBytes, tableBytes);
    const unsigned char* bits = src + lay.bitsOffset;
    unsigned char* out = dst + sizeof hdr + tableBytes;
    if (lay.topDown) {
        // The last source row comes first: with 3 rows, output rows 0, 1, 2 come from 2, 1, 0.
        for (int y = 0; y < lay.height; ++y)
            std::memcpy(out + std::size_t(y) * lay.rowBytes,
                        bits + std::size_t(lay.height - 1 - y) * lay.rowBytes, lay.rowBytes);
    } else {
        std::memcpy(out, bits, lay.imageBytes);
    }
    GlobalUnlock(h);
    return h;
}

HGLOBAL ImportPackedDib(HGLOBAL hDib)
{
    if (!hDib)
        return nullptr;
    const void* p = GlobalLock(hDib);
    HGLOBAL h = ImportPackedDib(p, GlobalSize(hDib));
    GlobalUnlock(hDib);
    return h;
}

bool IsNormalisedDib(HGLOBAL hDib)
{
    DibLayout lay;
    if (!ValidatePackedDib(hDib, &lay) || std::int64_t(lay.width) * lay.height > kMaxImagePixels)
        return false;
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, GlobalLock(hDib), sizeof hdr);
    GlobalUnlock(hDib);
    // A 12-byte mask block or a longer header fails here even when the pixels are plain, and so
    // goes through the import.
    return lay.headerSize == 40 && lay.compression == BI_RGB && !lay.topDown
           && (lay.bitCount <= 8 || hdr.biClrUsed == 0) && hdr.biXPelsPerMeter >= 0
           && hdr.biYPelsPerMeter >= 0 && hdr.biClrImportant <= lay.colorCount
           && hdr.biSizeImage == lay.imageBytes;
}
