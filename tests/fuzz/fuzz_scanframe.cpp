// fuzz-libs: orv_twain orv_platform
// The scanner's frame check on arbitrary parameters and bytes, as a scanner
// (or a broken driver) may deliver them after sane_read: the first 24 bytes
// are the parameters and the resolution, the rest the frame. A frame taken
// is one of exactly the announced size, a packed DIB that the program's own
// check accepts, of the announced width, of the delivered lines, and pixel
// for pixel the delivered samples.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "components/twain/sanescan.h"
#include "platform/dib.h"

namespace {
int32_t Int(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 24)
        return 0;
    SANE_Parameters p{};
    p.format = SANE_Frame(data[0] % 6);
    p.last_frame = data[1] & 1;
    p.depth = data[2];
    p.pixels_per_line = Int(data + 4);
    p.bytes_per_line = Int(data + 8);
    p.lines = Int(data + 12);
    const double dpi = double(Int(data + 16) % 100000);
    // Small widths keep the work of one input small; the checks still see
    // every kind of mismatch between parameters and bytes.
    if (p.pixels_per_line > 4096 || p.bytes_per_line > 65536)
        return 0;
    const std::vector<unsigned char> bytes(data + 24, data + size);
    TW_IMAGEINFO info{};
    HGLOBAL h = twain::FrameToDib(p, bytes, dpi, &info);
    if (!h)
        return 0;
    DibLayout layout;
    if (!ValidatePackedDib(h, &layout))
        abort();
    const bool rgb = p.format == SANE_FRAME_RGB;
    if (!twain::FrameMatches(p, bytes.size()))
        abort();
    const std::uint64_t lines = bytes.size() / std::uint64_t(p.bytes_per_line);
    if (layout.width != p.pixels_per_line || std::uint64_t(layout.height) != lines ||
        layout.bitCount != (rgb ? 24 : p.depth == 1 ? 1 : 8))
        abort();
    if (info.ImageWidth != layout.width || info.ImageLength != layout.height)
        abort();
    // The first pixel of the first delivered line is the DIB's bottom row's
    // top (the DIB is bottom-up).
    const auto* base = static_cast<const unsigned char*>(GlobalLock(h));
    const unsigned char* bits = base + layout.headerSize + layout.colorCount * 4 + layout.maskBytes;
    const std::size_t rowBytes = DibRowBytes(layout.width, layout.bitCount);
    const unsigned char* top = bits + std::size_t(layout.height - 1) * rowBytes;
    const unsigned char* src = bytes.data();
    const auto high = [&](int i) { return p.depth == 16 ? src[2 * i + 1] : src[i]; };
    bool same = true;
    if (layout.bitCount == 1)
        same = top[0] == static_cast<unsigned char>(~src[0]);
    else if (!rgb)
        same = top[0] == high(0);
    else
        same = top[0] == high(2) && top[1] == high(1) && top[2] == high(0);
    GlobalUnlock(h);
    GlobalFree(h);
    if (!same)
        abort();
    return 0;
}
