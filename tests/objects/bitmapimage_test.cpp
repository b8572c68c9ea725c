// The bitmap image: files, DIBs handed in, resolution, 24-bit conversion.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/tempdir.h"
#include "tests/common/dibtest.h"

using namespace dibtest;

namespace {

// Gives each test a loaded image library and a temporary folder of its own, which is removed with
// the fixture.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // WriteBmp calls through a pointer that is null while the library is not loaded. A fatal
        // failure here keeps the test body from running.
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // A BMP file written through the library from a DIB made here.
    QString WriteBmp(const char* name, HGLOBAL h)
    {
        // Takes over the block and frees it, so a caller can pass the result of MakeDib directly
        // and must not use it afterwards.
        const QString p = Path(name);
        EXPECT_EQ(g_pfnExpSaveImage(h, QFile::encodeName(p).constData()), 1);
        GlobalFree(h);
        return p;
    }
    QTemporaryDir m_dir;
};

// Neighbouring pixels differ, so a shifted or swapped pixel shows up: (0, 0) is 0x102030, (1, 0)
// is 0x102070 and (0, 1) is 0x106030.
Rgb Pattern(int x, int y) { return Rgb(0x102030 + x * 0x40 + y * 0x4000); }

} // namespace

TEST_F(ImageTest, EmptyImage)
{
    CImage img;
    EXPECT_EQ(img.GetDib(), nullptr);
    EXPECT_EQ(img.GetType(), imageBmp);
    EXPECT_EQ(img.GetWidth(), 0);
    EXPECT_EQ(img.GetRect(), CRect(0, 0, 0, 0));
    EXPECT_FALSE(img.IsPaletteValid());
    EXPECT_FALSE(img.GetSerializeResult());
    EXPECT_FALSE(img.m_bModified);
    EXPECT_TRUE(img.m_strFileName.isEmpty());
    int x = 0, y = 0;
    // Without a picture there is no header to read, and both axes fall back to 96 dpi.
    img.GetResolution(&x, &y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 96);
    img.SetResolution(200, 200);  // nothing to set
    EXPECT_EQ(img.GetDib(), nullptr);
    EXPECT_FALSE(img.Rotate90(90));
    EXPECT_FALSE(img.Rotate(10.0f));
}

TEST_F(ImageTest, ResolutionInPixelsPerMetre)
{
    struct Case { int dpi; LONG ppm; };
    // The value is dpi / 0.0254, rounded to the nearest integer: 96 gives 3779.5 and so 3780, 1
    // gives 39.4 and so 39. The way back must round as well, since 7874 * 0.0254 is 199.9996 and
    // truncation would return 199.
    const Case cases[] = {{200, 7874}, {300, 11811}, {100, 3937}, {96, 3780}, {600, 23622}, {1, 39}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        CImage img;
        HGLOBAL h = MakeDib24(2, 2, Pattern);
        ASSERT_TRUE(img.SetDib(h));
        GlobalFree(h);
        // The two axes get different values so that a mix-up of x and y would be noticed.
        img.SetResolution(c.dpi, c.dpi * 2);
        const BITMAPINFOHEADER hdr = Header(img.GetDib());
        EXPECT_EQ(hdr.biXPelsPerMeter, c.ppm);
        EXPECT_EQ(hdr.biYPelsPerMeter, PelsPerMeterFromDpi(c.dpi * 2));
        int x = 0, y = 0;
        img.GetResolution(&x, &y);
        EXPECT_EQ(x, c.dpi);
        EXPECT_EQ(y, c.dpi * 2);
    }
    // No resolution in the header reads as 96 dpi.
    CImage img;
    // The axes are judged separately: the 0 in x reads as 96, while 3937 in y still reads as 100.
    HGLOBAL h = MakeDib24(2, 2, Pattern, 0, 3937);
    ASSERT_TRUE(img.SetDib(h));
    GlobalFree(h);
    int x = 0, y = 0;
    img.GetResolution(&x, &y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 100);
}

TEST_F(ImageTest, SetDibKeepsACopyAndReadsTheHeader)
{
    HGLOBAL h = MakeDib(5, 3, 8, GreyTable(256), [](int x, int) { return x == 4 ? 255u : 7u; });
    CImage img;
    ASSERT_TRUE(img.SetDib(h));
    // The handle differs but the bytes agree. The comparison needs both blocks, so it has to come
    // before h is freed.
    EXPECT_NE(img.GetDib(), h);
    EXPECT_EQ(BlockBytes(img.GetDib()), BlockBytes(h));
    GlobalFree(h);  // the caller's block is the caller's
    EXPECT_EQ(img.GetWidth(), 5);
    EXPECT_EQ(img.GetHeight(), 3);
    EXPECT_EQ(img.GetRect(), CRect(0, 0, 5, 3));
    EXPECT_EQ(img.GetBitCount(), 8);
    // The size is in bytes: 256 entries of 4 bytes each.
    EXPECT_EQ(img.GetPaletteSize(), 1024);
    EXPECT_TRUE(img.IsPaletteValid());
    EXPECT_NE(img.GetPalette(), nullptr);
    EXPECT_EQ(img.GetWhiteIndex(), 255);
    EXPECT_EQ(Pixel(img.GetDib(), 4, 2), 255u);
}

TEST_F(ImageTest, WhiteIndexIsTheLastWhiteEntry)
{
    // An RGBQUAD lists blue, green, red and a reserved byte. Entries 0 and 2 are both white, and
    // the higher index is the one reported.
    const std::vector<RGBQUAD> table = {{255, 255, 255, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}, {1, 2, 3, 0}};
    HGLOBAL h = MakeDib(2, 2, 4, table, [](int, int) { return 1u; }, 0, 0, 4);
    CImage img;
    ASSERT_TRUE(img.SetDib(h));
    GlobalFree(h);
    EXPECT_EQ(img.GetWhiteIndex(), 2);
    // The table is sized by the 4 colours the header declares, not by the 16 that 4 bits could
    // address: 4 * 4 bytes.
    EXPECT_EQ(img.GetPaletteSize(), 16);
}

TEST_F(ImageTest, DamagedDibsAreRefused)
{
    struct Case { const char* what; std::function<void(BITMAPINFOHEADER*)> damage; };
    // Each case spoils one header field of an otherwise sound 4 x 4 DIB with 8 bits per pixel. Its
    // colour table can hold 256 entries at most, so 300 is too many, and its pixels fill 4 rows of
    // 4 bytes, so a height of 40 would need 160 bytes where 16 are present.
    const Case cases[] = {
        {"core header size", [](BITMAPINFOHEADER* h) { h->biSize = 12; }},
        {"header past the block", [](BITMAPINFOHEADER* h) { h->biSize = 124; }},
        {"bit count", [](BITMAPINFOHEADER* h) { h->biBitCount = 3; }},
        {"compression", [](BITMAPINFOHEADER* h) { h->biCompression = BI_RLE8; }},
        {"colour table larger than the depth allows", [](BITMAPINFOHEADER* h) { h->biClrUsed = 300; }},
        {"zero width", [](BITMAPINFOHEADER* h) { h->biWidth = 0; }},
        {"rows past the block", [](BITMAPINFOHEADER* h) { h->biHeight = 40; }},
        {"width past the block", [](BITMAPINFOHEADER* h) { h->biWidth = 0x7FFFFFFF; }},
        {"planes", [](BITMAPINFOHEADER* h) { h->biPlanes = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HGLOBAL h = MakeDib(4, 4, 8, GreyTable(256), [](int, int) { return 1u; });
        c.damage(static_cast<BITMAPINFOHEADER*>(GlobalLock(h)));
        GlobalUnlock(h);
        CImage img;
        // The image holds a good picture first, which shows that a refused SetDib empties the
        // image. This differs from a failed LoadFile, which keeps the old picture.
        HGLOBAL good = MakeDib24(2, 2, Pattern);
        ASSERT_TRUE(img.SetDib(good));
        GlobalFree(good);
        EXPECT_FALSE(img.SetDib(h));
        EXPECT_EQ(img.GetDib(), nullptr);
        EXPECT_EQ(img.GetWidth(), 0);
        // The conversion checks the block for itself and returns null, without relying on SetDib
        // having been called.
        EXPECT_EQ(ConvertDibTo24Bit(h), nullptr);
        GlobalFree(h);
    }
}

TEST_F(ImageTest, TopDownAndLargerHeadersAreNormalised)
{
    // A top-down 24-bit DIB with a 108-byte header and a 5-5-5 16-bit one with masks.
    const std::size_t row = 8;
    // GHND zeroes the block, so the header bytes after the first 40 and the green and red of the
    // pixels are 0. A row of two pixels takes 6 bytes and is padded to 8.
    HGLOBAL h = GlobalAlloc(GHND, 108 + row * 3);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    // A negative height marks the rows as stored from the top down.
    BITMAPINFOHEADER hdr{108, 2, -3, 1, 24, BI_RGB, 0, 7874, 7874, 0, 0};
    std::memcpy(p, &hdr, 40);
    for (int r = 0; r < 3; ++r)
        p[108 + r * row] = BYTE(10 + r);  // blue of the first pixel of each row, top row first
    GlobalUnlock(h);
    CImage img;
    ASSERT_TRUE(img.SetDib(h));
    GlobalFree(h);
    const BITMAPINFOHEADER out = Header(img.GetDib());
    EXPECT_EQ(out.biSize, 40u);
    EXPECT_EQ(out.biHeight, 3);
    EXPECT_EQ(img.GetHeight(), 3);
    // The kept copy has a plain 40-byte header, so it is 40 + 24 = 64 bytes long, against 132 for
    // the block handed in.
    EXPECT_EQ(GlobalSize(img.GetDib()), 40 + row * 3);
    EXPECT_EQ(Pixel(img.GetDib(), 0, 0), 12u);  // the bottom row now comes first
    EXPECT_EQ(Pixel(img.GetDib(), 0, 2), 10u);

    // A 40-byte header, three 4-byte colour masks and one row: a single 16-bit pixel padded to 4
    // bytes. The pixel therefore starts at offset 52.
    HGLOBAL b = GlobalAlloc(GHND, 40 + 12 + 4);
    p = static_cast<unsigned char*>(GlobalLock(b));
    BITMAPINFOHEADER h16{40, 1, 1, 1, 16, BI_BITFIELDS, 4, 0, 0, 0, 0};
    std::memcpy(p, &h16, 40);
    const DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    std::memcpy(p + 40, masks, 12);
    p[52] = 0x1F;
    GlobalUnlock(b);
    ASSERT_TRUE(img.SetDib(b));
    // 5-5-5 is what BI_RGB means at 16 bits, so the masks can be dropped without changing any
    // colour.
    EXPECT_EQ(Header(img.GetDib()).biCompression, BI_RGB);
    EXPECT_EQ(Pixel(img.GetDib(), 0, 0), 0x1Fu);
    // 5-6-5 masks are not a layout the image works in.
    p = static_cast<unsigned char*>(GlobalLock(b));
    // The block still belongs to the test after SetDib, so it can be altered in place and offered
    // again.
    const DWORD m565[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(p + 40, m565, 12);
    GlobalUnlock(b);
    EXPECT_FALSE(img.SetDib(b));
    GlobalFree(b);
}

TEST_F(ImageTest, TooManyPixelsAreRefused)
{
    // A sound 1-bit DIB just over the pixel cap (34 MB), and one just under it.
    for (const int side : {16448, 16384}) {
        SCOPED_TRACE(side);
        // Header, two colour table entries of 4 bytes and the rows. A side of 16448 gives 2056
        // bytes per row, about 33.8 million bytes in all.
        const std::size_t bytes = 40 + 8 + std::size_t(DibRowBytes(side, 1)) * side;
        HGLOBAL h = GlobalAlloc(GHND, bytes);
        ASSERT_NE(h, nullptr);
        auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
        *hdr = BITMAPINFOHEADER{40, side, side, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        GlobalUnlock(h);
        // Both sizes pass as well-formed DIBs, so the refusal of the larger one comes from the
        // pixel cap and not from a faulty header.
        ASSERT_TRUE(ValidatePackedDib(h));
        CImage img;
        EXPECT_EQ(img.SetDib(h), std::int64_t(side) * side <= kMaxImagePixels);
        GlobalFree(h);
    }
}

TEST_F(ImageTest, ConvertTo24Bits)
{
    struct Case {
        const char* what;
        int bits;
        std::vector<RGBQUAD> table;
        DWORD clrUsed;
        std::function<std::uint32_t(int, int)> value;
        std::vector<Rgb> expect;  // 4 x 1 pixels
    };
    const std::vector<RGBQUAD> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const std::vector<RGBQUAD> four = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}};
    // Table entries are in blue, green, red order while the expected values are 0xRRGGBB, so {1,
    // 2, 3, 0} becomes 0x030201. A 5-bit channel is shifted left by 3 with the low bits left 0: 31
    // becomes 248, or 0xF8, not 255.
    const Case cases[] = {
        {"1 bit, white at index 1, leftmost pixel in the top bit", 1, mono, 0,
         [](int x, int) { return x == 0 || x == 3 ? 1u : 0u; }, {0xFFFFFF, 0, 0, 0xFFFFFF}},
        {"4 bits, high nibble first, short table", 4, four, 4,
         [](int x, int) { return std::uint32_t(x); }, {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
        {"4 bits, index past the table is black", 4, four, 4,
         [](int x, int) { return x == 1 ? 9u : 0u; }, {0x030201, 0, 0x030201, 0x030201}},
        {"8 bits, grey", 8, GreyTable(256), 0,
         [](int x, int) { return std::uint32_t(x * 80); }, {0, 0x505050, 0xA0A0A0, 0xF0F0F0}},
        {"16 bits, 5-5-5, 31 becomes 248", 16, {}, 0,
         [](int x, int) { return std::array<std::uint32_t, 4>{0x7FFF, 0x7C00, 0x03E0, 0x001F}[x]; },
         {0xF8F8F8, 0xF80000, 0x00F800, 0x0000F8}},
        {"32 bits, the fourth byte dropped", 32, {}, 0,
         [](int x, int) { return 0xAA000000u | std::uint32_t(x * 0x010203); },
         {0, 0x010203, 0x020406, 0x030609}},
        {"24 bits copied", 24, {}, 0, [](int x, int) { return std::uint32_t(x * 0x111111); },
         {0, 0x111111, 0x222222, 0x333333}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A clrUsed of 0 stands for the full table of the bit depth; the 4-bit cases pass 4 to
        // declare a shorter one.
        HGLOBAL h = MakeDib(4, 1, c.bits, c.table, c.value, 7874, 3937, c.clrUsed);
        HGLOBAL out = ConvertDibTo24Bit(h);
        ASSERT_NE(out, nullptr);
        const BITMAPINFOHEADER hdr = Header(out);
        EXPECT_EQ(hdr.biSize, 40u);
        EXPECT_EQ(hdr.biBitCount, 24);
        EXPECT_EQ(hdr.biClrUsed, 0u);
        // Four pixels of 3 bytes make 12, already a multiple of 4, so no padding is added. With
        // the 40-byte header and no colour table the block is 52 bytes.
        EXPECT_EQ(hdr.biSizeImage, 12u);
        EXPECT_EQ(hdr.biXPelsPerMeter, 7874);
        EXPECT_EQ(hdr.biYPelsPerMeter, 3937);
        EXPECT_EQ(GlobalSize(out), 52u);
        EXPECT_EQ(Pixels(out), c.expect);
        GlobalFree(out);
        GlobalFree(h);
    }
}

TEST_F(ImageTest, LoadFileConvertsTo24BitsAndTypesByName)
{
    // An 8-bit grey BMP: its grey repeated in blue, green and red.
    const QString grey = WriteBmp("grey.bmp", MakeDib(3, 2, 8, GreyTable(256), [](int x, int y) {
        return std::uint32_t(x * 50 + y * 100); }, 7874, 7874));
    CImage img;
    ASSERT_TRUE(img.LoadFile(grey));
    EXPECT_EQ(img.GetBitCount(), 24);
    EXPECT_EQ(img.GetType(), imageBmp);
    EXPECT_FALSE(img.IsPaletteValid());
    // The index at (2, 1) is 2 * 50 + 1 * 100 = 200, which is 0xC8 in each channel.
    EXPECT_EQ(Pixel(img.GetDib(), 2, 1), 0xC8C8C8u);
    int dx = 0, dy = 0;
    img.GetResolution(&dx, &dy);
    EXPECT_EQ(dx, 200);

    // A 1-bit picture with white at index 1 is white where the bit is set.
    const QString mono = WriteBmp("mono.bmp", MakeDib(9, 1, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}},
                                                     [](int x, int) { return x == 8 ? 1u : 0u; }));
    // The same image is loaded again, and the new picture replaces the grey one. At 9 pixels wide,
    // pixel 8 is the top bit of the second byte in the row.
    ASSERT_TRUE(img.LoadFile(mono));
    EXPECT_EQ(Pixel(img.GetDib(), 8, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(img.GetDib(), 7, 0), 0u);

    // The type comes from the last three letters, in any case.
    struct Case { const char* name; int type; };
    const QByteArray bytes = ReadAll(grey);
    // All three files hold the same BMP bytes and all of them load, so the name decides only the
    // type and not how the content is read. A name that does not end in bmp, even pdf, gives the
    // JPEG type here.
    for (const Case& c : {Case{"A.BMP", imageBmp}, Case{"a.JPG", imageJpeg}, Case{"a.pdf", imageJpeg}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(Path(c.name), bytes));
        CImage other;
        EXPECT_TRUE(other.LoadFile(Path(c.name)));
        EXPECT_EQ(other.GetType(), c.type);
    }
}

TEST_F(ImageTest, FailedLoadKeepsThePicture)
{
    CImage img;
    ASSERT_TRUE(img.LoadFile(WriteBmp("a.bmp", MakeDib24(3, 2, Pattern))));
    const QByteArray before = BlockBytes(img.GetDib());
    // The type is set to one that does not match the .bmp names below, so that any change made by
    // LoadFile can be seen.
    img.SetType(imageJpeg);
    // A missing file changes nothing, not even the type.
    EXPECT_FALSE(img.LoadFile(Path("missing.bmp")));
    EXPECT_EQ(img.GetType(), imageJpeg);
    ASSERT_TRUE(WriteAll(Path("junk.bmp"), QByteArray("BMjunk")));
    EXPECT_FALSE(img.LoadFile(Path("junk.bmp")));
    EXPECT_EQ(img.GetType(), imageBmp);  // set from the name before the read failed
    // The new file has to be read successfully before the old DIB is given up; otherwise the
    // picture would be lost here.
    ASSERT_NE(img.GetDib(), nullptr);
    EXPECT_EQ(BlockBytes(img.GetDib()), before);
    EXPECT_EQ(img.GetWidth(), 3);
}

TEST_F(ImageTest, WithoutTheLibraryFilesCannotBeReadAndNothingCrashes)
{
    // The file must be written before the library is released, because WriteBmp saves through the
    // library.
    const QString file = WriteBmp("a.bmp", MakeDib24(3, 2, Pattern));
    FreeImageLibrary();
    EXPECT_EQ(g_pfnExpLoadImage, nullptr);
    {
        CImage img;
        EXPECT_FALSE(img.LoadFile(file));
        EXPECT_EQ(img.GetDib(), nullptr);
        // SetDib does not need the library; only reading and writing files does.
        HGLOBAL h = MakeDib24(3, 2, Pattern);
        ASSERT_TRUE(img.SetDib(h));
        GlobalFree(h);
        EXPECT_FALSE(img.SaveFile(Path("b.bmp")));
        EXPECT_FALSE(QFileInfo::exists(Path("b.bmp")));
    }  // the DIB is released without the library
    QTemporaryDir empty;
    // A folder without the library and an empty path both fail and leave the function pointers
    // null.
    EXPECT_FALSE(LoadImageLibrary(empty.path()));
    EXPECT_FALSE(LoadImageLibrary(QString()));
    EXPECT_EQ(g_pfnExpSaveImage, nullptr);
    // Loaded again so that the tests that follow in the same process find the library present.
    EXPECT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
}

TEST_F(ImageTest, SaveFileByExtension)
{
    CImage img;
    HGLOBAL h = MakeDib24(6, 4, Pattern, 7874, 7874);
    ASSERT_TRUE(img.SetDib(h));
    GlobalFree(h);
    ASSERT_TRUE(img.SaveFile(Path("out.bmp")));
    EXPECT_TRUE(ReadAll(Path("out.bmp")).startsWith("BM"));
    ASSERT_TRUE(img.SaveFile(Path("out.jpg")));
    // A JPEG stream begins with the bytes FF D8, so this shows that the extension chose the
    // encoder. An extension with no encoder, such as gif, makes SaveFile return FALSE.
    EXPECT_TRUE(ReadAll(Path("out.jpg")).startsWith("\xFF\xD8"));
    EXPECT_FALSE(img.SaveFile(Path("out.gif")));
    CImage back;
    ASSERT_TRUE(back.LoadFile(Path("out.jpg")));
    int dx = 0, dy = 0;
    back.GetResolution(&dx, &dy);
    // The resolution survives the JPEG file: 7874 pixels per metre went in, and 200 dpi comes back
    // on both axes.
    EXPECT_EQ(dx, 200);
    EXPECT_EQ(dy, 200);
    EXPECT_EQ(back.GetType(), imageJpeg);
}
