/*
 * Builds packed bitmaps in memory (header, optional masks, colour table, rows) and checks how they
 * are measured, validated and converted. MakeDib lays out a block of exactly the size its header
 * calls for, and the tests then shorten the block or alter one header field to see it refused.
 * Accepted blocks are also checked for the layout reported, whose pixel offset the conversion test
 * uses to place its pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QImage>

#include "platform/dib.h"

namespace {

// Only the header is filled in; masks, colours and pixels stay zero. A clrUsed of 0 means the full
// table for depths up to 8 bits, so 4 bits give 16 entries, and no table above that. A negative
// height counts by its magnitude.
std::vector<unsigned char> MakeDib(LONG w, LONG h, WORD bits, DWORD compression = BI_RGB,
                                   DWORD clrUsed = 0, long extra = 0)
{
    BITMAPINFOHEADER bih{};
    bih.biSize = 40;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = bits;
    bih.biCompression = compression;
    bih.biClrUsed = clrUsed;
    std::size_t colors = clrUsed ? clrUsed : (bits <= 8 ? (1u << bits) : 0);
    std::size_t masks = compression == BI_BITFIELDS ? 12 : 0;
    std::size_t rows = DibRowBytes(w, bits) * std::size_t(h < 0 ? -h : h);
    std::vector<unsigned char> v(40 + masks + colors * 4 + rows + extra);
    std::memcpy(v.data(), &bih, 40);
    return v;
}

}  // namespace

TEST(PackedDib, RowBytesArePaddedToFourBytes)
{
    EXPECT_EQ(DibRowBytes(1, 1), 4u);
    EXPECT_EQ(DibRowBytes(33, 1), 8u);
    EXPECT_EQ(DibRowBytes(3, 24), 12u);
    EXPECT_EQ(DibRowBytes(5, 8), 8u);
    // The product is 8589934588, beyond 32 bits, so the row size has to be computed in 64 bits.
    EXPECT_EQ(DibRowBytes(0x7FFFFFFF, 32), std::uint64_t(0x7FFFFFFF) * 4);
}

TEST(PackedDib, AcceptsWellFormedLayouts)
{
    // The offset is the 40-byte header plus masks plus four bytes per colour: 40 + 16 * 4 = 104 at
    // 4 bits, 40 + 5 * 4 = 60 with five colours used, 40 + 12 = 52 with bit fields.
    struct Case { LONG w, h; WORD bits; DWORD comp, clr; std::size_t colors, offset; };
    const Case cases[] = {
        {8, 8, 1, BI_RGB, 0, 2, 48},
        {3, 2, 4, BI_RGB, 0, 16, 104},
        {3, 2, 8, BI_RGB, 5, 5, 60},
        {3, -2, 24, BI_RGB, 0, 0, 40},
        {3, 2, 16, BI_BITFIELDS, 0, 0, 52},
        {3, 2, 32, BI_RGB, 0, 0, 40},
    };
    for (const Case& c : cases) {
        auto v = MakeDib(c.w, c.h, c.bits, c.comp, c.clr);
        DibLayout l;
        ASSERT_TRUE(ValidatePackedDib(v.data(), v.size(), &l)) << c.bits;
        EXPECT_EQ(l.colorCount, c.colors);
        EXPECT_EQ(l.bitsOffset, c.offset);
        // The layout gives the height without its sign; a negative height shows only in topDown.
        EXPECT_EQ(l.height, c.h < 0 ? -c.h : c.h);
        EXPECT_EQ(l.topDown, c.h < 0);
        EXPECT_EQ(l.rowBytes, DibRowBytes(c.w, c.bits));
    }
}

TEST(PackedDib, RejectsDamagedHeaders)
{
    // This block has 40 + 256 * 4 + 4 * 4 = 1080 bytes, with none to spare.
    auto good = MakeDib(4, 4, 8);
    EXPECT_FALSE(ValidatePackedDib(good.data(), good.size() - 1));  // last row cut short
    EXPECT_FALSE(ValidatePackedDib(good.data(), 39));
    EXPECT_FALSE(ValidatePackedDib(nullptr, 100));

    // Changes one field in a copy and keeps the block's size, so each refusal comes from that
    // field alone. The value must have the field's own type, hence the casts at the calls.
    auto patch = [&](auto field, auto value) {
        auto v = good;
        BITMAPINFOHEADER bih;
        std::memcpy(&bih, v.data(), 40);
        bih.*field = value;
        std::memcpy(v.data(), &bih, 40);
        return ValidatePackedDib(v.data(), v.size());
    };
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biSize, DWORD(12)));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biSize, DWORD(0xFFFFFFFF)));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biBitCount, WORD(7)));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biBitCount, WORD(0)));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biCompression, BI_RLE8));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biCompression, BI_BITFIELDS));  // not at 8 bits
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biClrUsed, DWORD(257)));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biWidth, LONG(0)));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biWidth, LONG(-4)));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biHeight, LONG(0)));
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biPlanes, WORD(2)));
    // Sizes that would wrap 32-bit arithmetic.
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biWidth, LONG(0x7FFFFFFF)));
    // The lowest LONG has no positive counterpart, so its height cannot simply be negated in 32
    // bits.
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biHeight, LONG(0x80000000)));
    // Four bytes a row times 0x40000000 rows is 2^32, which would wrap to 0 and seem to fit.
    EXPECT_FALSE(patch(&BITMAPINFOHEADER::biHeight, LONG(0x40000000)));
}

TEST(PackedDib, ValidatesOverAMemoryBlock)
{
    auto v = MakeDib(2, 2, 24);
    HGLOBAL h = GlobalAlloc(GHND, v.size());
    std::memcpy(GlobalLock(h), v.data(), v.size());
    GlobalUnlock(h);
    DibLayout l;
    EXPECT_TRUE(ValidatePackedDib(h, &l));
    // Two 24-bit pixels take 6 bytes, padded to 8, and there are two rows.
    EXPECT_EQ(l.imageBytes, 16u);
    GlobalFree(h);
    // Only the handle is passed, so the length has to come from the block itself.
    h = GlobalAlloc(GHND, v.size() - 4);  // the last row cut short
    std::memcpy(GlobalLock(h), v.data(), v.size() - 4);
    GlobalUnlock(h);
    EXPECT_FALSE(ValidatePackedDib(h));
    GlobalFree(h);
    EXPECT_FALSE(ValidatePackedDib(HGLOBAL(nullptr)));
}

TEST(PackedDib, ConvertsBitFieldsWithEitherHeader)
{
    // One 5-6-5 pixel of pure green, with the masks after a 40-byte header and
    // inside a 124-byte one.
    for (DWORD headerSize : {40u, 124u}) {
        std::vector<unsigned char> v(headerSize + (headerSize == 40 ? 12 : 0) + 4, 0);
        BITMAPINFOHEADER bih{};
        bih.biSize = headerSize;
        bih.biWidth = 1;
        bih.biHeight = 1;
        bih.biPlanes = 1;
        bih.biBitCount = 16;
        bih.biCompression = BI_BITFIELDS;
        std::memcpy(v.data(), &bih, 40);
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        // The masks start at byte 40 in both cases: after the short header, or within the long
        // one, which therefore needs no 12 extra bytes.
        std::memcpy(v.data() + 40, masks, 12);
        DibLayout l;
        ASSERT_TRUE(ValidatePackedDib(v.data(), v.size(), &l));
        // The pixel 0x07E0 is stored low byte first; its six green bits are all set and must widen
        // to 255.
        v[l.bitsOffset] = 0xE0;
        v[l.bitsOffset + 1] = 0x07;
        const QImage img = PackedDibToImage(v.data(), v.size());
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x00FF00u) << headerSize;
    }
}
