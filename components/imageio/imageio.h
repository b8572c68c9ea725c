#pragma once
// The image library's entry points. The library is a module of its own in the
// program folder ("ImageIO.so"); the application loads it by full path and keeps
// the three entries. It reads BMP and JPEG files into packed DIBs and writes
// packed DIBs as BMP or JPEG files, keeping the resolution (pixels per metre in
// the bitmap header, the JFIF density in the JPEG file).
#include <cstdint>
#include "platform/memblock.h"

extern "C" {
// Reads the BMP or JPEG file at `path` (file-system encoding) into a new packed
// DIB with a 40-byte header and bottom-up rows; NULL when it cannot be read.
typedef HGLOBAL (*PFN_ExpLoadImage)(const char* path);
// Writes the DIB as BMP when the path ends in ".bmp" and as JPEG when it ends in
// ".jpg" (either case); non-zero on success, 0 on failure or for an empty handle.
typedef int (*PFN_ExpSaveImage)(HGLOBAL hDib, const char* path);
// Releases any movable block, whether the library made it or not.
typedef int (*PFN_ExpDestroyImage)(HGLOBAL hDib);
}

// File name of the module in the program folder.
inline constexpr const char kImageLibraryName[] = "ImageIO.so";

// The largest picture, in pixels, that the library reads and the image code
// makes: about 268 million pixels (an A0 page at 600 dpi is 558 million, an A3
// page at 600 dpi 70 million), 768 MB at 24 bits per pixel.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 28;

// Resolution conversions of the bitmap header, in 64 bits: dpi from pixels per
// metre rounded, 0 read as 96; pixels per metre from dpi.
inline constexpr int DpiFromPelsPerMeter(std::int64_t ppm)
{
    const std::int64_t dpi = (ppm * 254 + 5000) / 10000;
    if (dpi == 0)
        return 96;
    return dpi > INT32_MAX ? INT32_MAX : dpi < INT32_MIN ? INT32_MIN : int(dpi);
}
inline constexpr std::int32_t PelsPerMeterFromDpi(std::int64_t dpi)
{
    const std::int64_t ppm = (dpi * 10000 + 127) / 254;
    return ppm > INT32_MAX ? INT32_MAX : ppm < INT32_MIN ? INT32_MIN : std::int32_t(ppm);
}
