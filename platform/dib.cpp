/*
 * Checks that a block of bytes holds a packed bitmap whose header, masks, colour table and rows
 * all fit in its size. The HGLOBAL overload locks the block and passes it to the pointer overload,
 * which does the tests. Sizes are worked out in 64 bits before they are compared, and the layout
 * is written only after the last test has passed.
 */
#include "platform/dib.h"

#include <cstring>

bool ValidatePackedDib(const void* data, std::size_t size, DibLayout* out)
{
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, data, sizeof bih);

    // The info header and its later versions (V2, V3, V4, V5); the old core
    // header (12 bytes) is not a packed DIB we accept.
    switch (bih.biSize) {
    case 40: case 52: case 56: case 108: case 124: break;
    default: return false;
    }
    if (bih.biSize > size)
        return false;
    if (bih.biWidth <= 0 || bih.biHeight == 0 || bih.biPlanes != 1)
        return false;
    const int bits = bih.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    std::uint64_t maskBytes = 0;
    if (bih.biCompression == BI_BITFIELDS) {
        if (bits != 16 && bits != 32)
            return false;
        // With the 40-byte header the three masks follow it; later headers hold them.
        if (bih.biSize == 40)
            maskBytes = 12;
    } else if (bih.biCompression != BI_RGB) {
        return false;
    }

    std::uint64_t colors = bih.biClrUsed;
    if (bits <= 8) {
        const std::uint64_t full = std::uint64_t(1) << bits;
        if (colors == 0)
            colors = full;
        else if (colors > full)
            return false;
    }
    const std::int64_t height64 = bih.biHeight < 0 ? -std::int64_t(bih.biHeight) : bih.biHeight;
    const std::uint64_t rowBytes = DibRowBytes(bih.biWidth, bits);
    // Cannot wrap: the extremes give (2^33 - 4) * 2^31, just under 2^64.
    const std::uint64_t imageBytes = rowBytes * std::uint64_t(height64);
    const std::uint64_t bitsOffset = std::uint64_t(bih.biSize) + maskBytes + colors * sizeof(RGBQUAD);
    // The first test keeps the subtraction from going below zero. A 10 by 5 image at 8 bits with
    // biClrUsed 0 starts at 40 + 1024 = 1064 and has 12-byte rows, so it needs 1124 bytes.
    if (bitsOffset > size || imageBytes > std::uint64_t(size) - bitsOffset)
        return false;
    // Only a biHeight of -2^31 fails here, as its magnitude does not fit an int.
    if (height64 > 0x7FFFFFFF)
        return false;

    if (out) {
        out->width = bih.biWidth;
        out->height = int(height64);
        out->topDown = bih.biHeight < 0;
        out->bitCount = bits;
        out->compression = bih.biCompression;
        out->headerSize = bih.biSize;
        out->colorCount = std::size_t(colors);
        out->maskBytes = std::size_t(maskBytes);
        out->bitsOffset = std::size_t(bitsOffset);
        out->rowBytes = std::size_t(rowBytes);
        out->imageBytes = std::size_t(imageBytes);
    }
    return true;
}

bool ValidatePackedDib(HGLOBAL h, DibLayout* out)
{
    if (!h)
        return false;
    const void* p = GlobalLock(h);
    const bool ok = ValidatePackedDib(p, GlobalSize(h), out);
    GlobalUnlock(h);
    return ok;
}
