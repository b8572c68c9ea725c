#pragma once
// Packed device-independent bitmaps: a BITMAPINFOHEADER, its colour table, then
// bottom-up rows (top-down when the height is negative) padded to 4 bytes. The
// structures are byte-exact to how files and documents store them.
#include <cstddef>
#include <cstdint>
#include "platform/memblock.h"
#include "platform/wintypes.h"

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;       // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);

constexpr WORD kBitmapFileType = 0x4D42;  // "BM" little-endian

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_BITFIELDS = 3;

constexpr UINT DIB_RGB_COLORS = 0;

// Bytes in one row of a bitmap of the given width and depth, padded to 4 bytes.
// 64-bit so that widths taken from damaged input cannot wrap.
constexpr std::uint64_t DibRowBytes(std::int64_t width, int bitCount)
{
    return ((std::uint64_t(width < 0 ? -width : width) * std::uint64_t(bitCount) + 31) / 32) * 4;
}

// What a checked packed DIB looks like; filled by ValidatePackedDib.
struct DibLayout {
    int width = 0;
    int height = 0;           // always positive
    bool topDown = false;     // true when biHeight was negative
    int bitCount = 0;
    DWORD compression = BI_RGB;
    std::size_t headerSize = 0;   // biSize
    std::size_t colorCount = 0;   // entries in the colour table
    std::size_t maskBytes = 0;    // 12 for BI_BITFIELDS with a 40-byte header, else 0
    std::size_t bitsOffset = 0;   // from the start of the block to the first row
    std::size_t rowBytes = 0;
    std::size_t imageBytes = 0;   // rowBytes * height
};

// Checks a packed DIB of `size` bytes: the header size (at least 40), a positive
// width, a non-zero height, one plane, a bit count of 1, 4, 8, 16, 24 or 32,
// BI_RGB (or BI_BITFIELDS at 16 and 32 bits), a colour table that fits, and all
// rows within the block. Returns false on anything else; `out` may be null.
bool ValidatePackedDib(const void* data, std::size_t size, DibLayout* out = nullptr);
// The same over a memory block (locks and unlocks it).
bool ValidatePackedDib(HGLOBAL h, DibLayout* out = nullptr);

class QImage;
// A top-down copy of a checked packed DIB (null image when the check fails).
QImage PackedDibToImage(const void* data, std::size_t size);
