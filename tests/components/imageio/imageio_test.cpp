// The image library loaded from the program folder, through its three entries.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include "components/imageio/imageio.h"
#include "platform/library.h"
#include "tests/common/dibtest.h"

using namespace dibtest;

namespace {

// Fixture for the tests that call the library's load, save and destroy entries. The library handle
// and the three entry pointers are static, resolved once for the suite, while each test gets its
// own temporary folder that goes away with the fixture object. A block obtained from Load or from
// a MakeDib helper belongs to the test, which hands it to s_destroy when done.
class ImageIo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_lib = LoadLibraryFrom(QStringLiteral(ORV_BIN_DIR), QString::fromLatin1(kImageLibraryName));
        ASSERT_NE(s_lib, nullptr);
        s_load = GetProcAddressAs<PFN_ExpLoadImage>(s_lib, "ExpLoadImage");
        s_save = GetProcAddressAs<PFN_ExpSaveImage>(s_lib, "ExpSaveImage");
        s_destroy = GetProcAddressAs<PFN_ExpDestroyImage>(s_lib, "ExpDestroyImage");
    }
    static void TearDownTestSuite()
    {
        FreeLibrary(s_lib);
        s_lib = nullptr;
    }
    void SetUp() override
    {
        // A failed assertion in SetUpTestSuite only leaves that function, so the pointers are
        // checked again here; a fatal failure in SetUp keeps the test body from calling through a
        // null pointer.
        ASSERT_TRUE(s_load && s_save && s_destroy);
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The encoded name is a temporary that lives until the end of the full expression, so the
    // pointer is valid only during the call.
    HGLOBAL Load(const QString& path) { return s_load(QFile::encodeName(path).constData()); }
    int Save(HGLOBAL h, const QString& path) { return s_save(h, QFile::encodeName(path).constData()); }

    static HMODULE s_lib;
    static PFN_ExpLoadImage s_load;
    static PFN_ExpSaveImage s_save;
    static PFN_ExpDestroyImage s_destroy;
    QTemporaryDir m_dir;
};

HMODULE ImageIo::s_lib = nullptr;
PFN_ExpLoadImage ImageIo::s_load = nullptr;
PFN_ExpSaveImage ImageIo::s_save = nullptr;
PFN_ExpDestroyImage ImageIo::s_destroy = nullptr;

// Gives neighbouring pixels different values, so swapped or shifted rows and columns show up:
// (0,0) is 0x102030, (1,0) is 0x102070 and (0,1) is 0x106030.
Rgb Pattern(int x, int y) { return Rgb(0x102030 + x * 0x40 + y * 0x4000); }

// A BMP file of the given DIB bytes.
QByteArray BmpFile(const QByteArray& dib, DWORD offBits)
{
    // The size field counts the 14 header bytes as well as the DIB. The offset to the rows comes
    // from the caller, because a colour table or a gap may lie before them.
    BITMAPFILEHEADER bfh{kBitmapFileType, DWORD(14 + dib.size()), 0, 0, offBits};
    return QByteArray(reinterpret_cast<const char*>(&bfh), 14) + dib;
}

} // namespace

TEST(Library, LoadsByFullPathOnly)
{
    // A bare file name must fail even though the same name loads from the program folder below; a
    // relative folder is refused too.
    EXPECT_EQ(LoadLibraryPath(QString::fromLatin1(kImageLibraryName)), nullptr);
    EXPECT_EQ(LoadLibraryFrom(QStringLiteral("."), QString::fromLatin1(kImageLibraryName)), nullptr);
    EXPECT_EQ(LoadLibraryFrom(QStringLiteral(ORV_BIN_DIR), QStringLiteral("NoSuchLibrary.so")), nullptr);
    HMODULE h = LoadLibraryFrom(QStringLiteral(ORV_BIN_DIR), QString::fromLatin1(kImageLibraryName));
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "ExpLoadImage"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "ExpLoadImage"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Library, FileThatIsNoLibraryGivesNull)
{
    QTemporaryDir dir;
    // The file exists under the requested name, so the null result comes from its content and not
    // from a failed lookup.
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("ImageIO.so")), QByteArray("not a library")));
    EXPECT_EQ(LoadLibraryFrom(dir.path(), QStringLiteral("ImageIO.so")), nullptr);
}

TEST_F(ImageIo, BmpKeepsDepthPaletteAndResolution)
{
    struct Case { int bits; std::vector<RGBQUAD> table; };
    const Case cases[] = {
        {24, {}},
        {8, GreyTable(256)},
        {4, GreyTable(16)},
        {1, {{0, 0, 0, 0}, {255, 255, 255, 0}}},
        {32, {}},
        {16, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Limits the pattern to values the depth can hold: at 8 bits the mask is 0xFF and 0x102070
        // becomes index 0x70. From 16 bits up there is no table, and the full 24-bit colour is
        // passed.
        const int mask = c.bits >= 16 ? 0xFFFFFF : (1 << c.bits) - 1;
        // The two resolutions differ so that exchanged axes would be noticed. A width of 5 also
        // makes the rows need padding, for example 15 bytes padded to 16 at 24 bits.
        HGLOBAL src = MakeDib(5, 3, c.bits, c.table, [&](int x, int y) { return Pattern(x, y) & mask; }, 7874, 3937);
        const QString file = Path("a.bmp");
        // Every case writes to the same name, so from the second pass on the save must fully
        // replace a file that is already there.
        ASSERT_EQ(Save(src, file), 1);
        const QByteArray bytes = ReadAll(file);
        ASSERT_TRUE(bytes.startsWith("BM"));
        // The file is the DIB itself behind its file header.
        EXPECT_EQ(bytes.mid(14), BlockBytes(src));
        HGLOBAL back = Load(file);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(BlockBytes(back), BlockBytes(src));
        s_destroy(back);
        s_destroy(src);
    }
}

TEST_F(ImageIo, TopDownBmpAndGapBeforeRowsComeBackBottomUp)
{
    // A 2 x 2 24-bit picture stored top-down, its rows 6 bytes after the header.
    BITMAPINFOHEADER hdr{40, 2, -2, 1, 24, BI_RGB, 16, 100, 200, 0, 0};
    QByteArray dib(reinterpret_cast<const char*>(&hdr), 40);
    // Filler that differs from all pixel bytes: a reader that ignored the offset in the file
    // header would return 0x77 values.
    dib += QByteArray(6, '\x77');
    // Each row is two pixels in blue, green, red order plus two padding bytes, since 6 bytes round
    // up to a multiple of 4.
    const unsigned char top[8] = {1, 2, 3, 4, 5, 6, 0, 0}, bottom[8] = {7, 8, 9, 10, 11, 12, 0, 0};
    dib += QByteArray(reinterpret_cast<const char*>(top), 8);
    dib += QByteArray(reinterpret_cast<const char*>(bottom), 8);
    // The rows start at byte 60: 14 for the file header, 40 for the info header and 6 for the gap.
    ASSERT_TRUE(WriteAll(Path("td.bmp"), BmpFile(dib, 14 + 46)));
    HGLOBAL h = Load(Path("td.bmp"));
    ASSERT_NE(h, nullptr);
    const BITMAPINFOHEADER out = Header(h);
    EXPECT_EQ(out.biHeight, 2);
    EXPECT_EQ(out.biXPelsPerMeter, 100);
    EXPECT_EQ(out.biYPelsPerMeter, 200);
    EXPECT_EQ(Pixel(h, 0, 0), 0x090807u);  // the picture's bottom row is stored first
    // Row 1 of the loaded block is the picture's top row; its second pixel is stored as 4, 5, 6
    // and reads as 0x060504.
    EXPECT_EQ(Pixel(h, 1, 1), 0x060504u);
    s_destroy(h);
}

TEST_F(ImageIo, CompressedBmpIsDecodedTo24Bits)
{
    // RLE8: two pixels of index 1, end of line, end of picture; white at index 1.
    BITMAPINFOHEADER hdr{40, 2, 1, 1, 8, BI_RLE8, 6, 3937, 3937, 2, 0};
    QByteArray dib(reinterpret_cast<const char*>(&hdr), 40);
    const unsigned char table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    dib += QByteArray(reinterpret_cast<const char*>(table), 8);
    const unsigned char rle[6] = {2, 1, 0, 0, 0, 1};
    dib += QByteArray(reinterpret_cast<const char*>(rle), 6);
    // The header declares two colours, so the table takes 8 bytes and the compressed data starts
    // at 14 + 40 + 8 = 62.
    ASSERT_TRUE(WriteAll(Path("rle.bmp"), BmpFile(dib, 14 + 48)));
    HGLOBAL h = Load(Path("rle.bmp"));
    ASSERT_NE(h, nullptr);
    const BITMAPINFOHEADER out = Header(h);
    EXPECT_EQ(out.biBitCount, 24);
    EXPECT_EQ(out.biCompression, BI_RGB);
    EXPECT_EQ(out.biXPelsPerMeter, 3937);
    EXPECT_EQ(Pixel(h, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(h, 1, 0), 0xFFFFFFu);
    s_destroy(h);
}

TEST_F(ImageIo, JpegCarriesResolutionAsJfifDensity)
{
    // The resolution to save, the JFIF unit and density expected in the file, and the resolution
    // expected after loading. Conversion has to round: 7874 per metre times 0.0254 is 199.9996,
    // stored as 200, and 200 / 0.0254 is 7874.02, which returns as 7874.
    struct Case { LONG ppm; int units; int density; LONG back; };
    const Case cases[] = {
        {7874, 1, 200, 7874},   // 200 dpi
        {11811, 1, 300, 11811}, // 300 dpi
        {0, 0, 1, 0},           // none: an aspect ratio only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppm);
        HGLOBAL src = MakeDib24(16, 8, [](int, int) { return Rgb(0x3060C0); }, c.ppm, c.ppm);
        const QString file = Path("a.jpg");
        ASSERT_EQ(Save(src, file), 1);
        const QByteArray b = ReadAll(file);
        // Guards the fixed offsets read below, the last of which is 17.
        ASSERT_GE(b.size(), 20);
        ASSERT_EQ(b.left(4), QByteArray("\xFF\xD8\xFF\xE0", 4));
        ASSERT_EQ(b.mid(6, 5), QByteArray("JFIF\0", 5));
        EXPECT_EQ(int(BYTE(b[13])), c.units);
        // Densities are stored high byte first, so 300 is 0x01, 0x2C. The BYTE casts matter where
        // char is signed: 200 is 0xC8 and would otherwise turn negative.
        EXPECT_EQ((BYTE(b[14]) << 8) | BYTE(b[15]), c.density);
        EXPECT_EQ((BYTE(b[16]) << 8) | BYTE(b[17]), c.density);
        HGLOBAL back = Load(file);
        ASSERT_NE(back, nullptr);
        const BITMAPINFOHEADER hdr = Header(back);
        EXPECT_EQ(hdr.biBitCount, 24);
        EXPECT_EQ(hdr.biWidth, 16);
        EXPECT_EQ(hdr.biHeight, 8);
        EXPECT_EQ(hdr.biXPelsPerMeter, c.back);
        EXPECT_EQ(hdr.biYPelsPerMeter, c.back);
        const Rgb px = Pixel(back, 3, 2);
        // JPEG is lossy, so each channel of the solid colour may be off by up to 6.
        EXPECT_NEAR(int((px >> 16) & 0xFF), 0x30, 6);
        EXPECT_NEAR(int((px >> 8) & 0xFF), 0x60, 6);
        EXPECT_NEAR(int(px & 0xFF), 0xC0, 6);
        s_destroy(back);
        s_destroy(src);
    }
}

TEST_F(ImageIo, JpegDensityInDotsPerCentimetre)
{
    HGLOBAL src = MakeDib24(8, 8, [](int, int) { return Rgb(0x808080); }, 7874, 7874);
    ASSERT_EQ(Save(src, Path("a.jpg")), 1);
    QByteArray b = ReadAll(Path("a.jpg"));
    // Patches the density fields of a valid file in place. Loading multiplies by 100 to get dots
    // per metre, and the unequal values show whether the axes stay apart.
    b[13] = 2;  // dots per centimetre: 79 x 40
    b[14] = 0, b[15] = 79, b[16] = 0, b[17] = 40;
    ASSERT_TRUE(WriteAll(Path("cm.jpg"), b));
    HGLOBAL back = Load(Path("cm.jpg"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Header(back).biXPelsPerMeter, 7900);
    EXPECT_EQ(Header(back).biYPelsPerMeter, 4000);
    s_destroy(back);
    s_destroy(src);
}

TEST_F(ImageIo, PaletteAndSixteenBitPicturesSaveAsJpeg)
{
    for (int bits : {1, 4, 8, 16, 32}) {
        SCOPED_TRACE(bits);
        const std::vector<RGBQUAD> table = bits <= 8 ? GreyTable(1 << bits) : std::vector<RGBQUAD>{};
        // For palette depths this is the highest index, such as 15 at 4 bits, which selects the
        // last entry of the grey table.
        HGLOBAL src = MakeDib(9, 5, bits, table, [&](int, int) { return bits <= 8 ? (1u << bits) - 1 : 0xFFFFFFu; });
        ASSERT_EQ(Save(src, Path("p.JPG")), 1);  // the extension in any case
        HGLOBAL back = Load(Path("p.JPG"));
        ASSERT_NE(back, nullptr);
        EXPECT_GE(Pixel(back, 4, 2) & 0xFF, 0xF0u);  // white, or nearly
        s_destroy(back);
        s_destroy(src);
    }
}

TEST_F(ImageIo, FailuresGiveNullOrZero)
{
    // This block stays intact until its header is damaged near the end, so the earlier refusals
    // are due to the path, the extension or the missing argument.
    HGLOBAL src = MakeDib24(2, 2, Pattern);
    EXPECT_EQ(Save(nullptr, Path("n.bmp")), 0);
    EXPECT_EQ(Save(src, Path("n.png")), 0);
    EXPECT_EQ(Save(src, Path("n.jpeg")), 0);
    EXPECT_EQ(Save(src, Path("no/such/folder/n.bmp")), 0);
    EXPECT_EQ(s_save(src, nullptr), 0);
    EXPECT_EQ(s_load(nullptr), nullptr);
    EXPECT_EQ(Load(Path("missing.bmp")), nullptr);

    ASSERT_TRUE(WriteAll(Path("junk.jpg"), QByteArray("this is no picture")));
    EXPECT_EQ(Load(Path("junk.jpg")), nullptr);
    // Pictures of other formats are not image files of this library.
    {
        QImage png(4, 4, QImage::Format_RGB32);
        png.fill(Qt::red);
        // The format is given explicitly, so the file holds PNG data under a .bmp name and the
        // loader has to judge by content.
        ASSERT_TRUE(png.save(Path("png.bmp"), "PNG"));
        EXPECT_EQ(Load(Path("png.bmp")), nullptr);
    }
    ASSERT_TRUE(WriteAll(Path("empty.bmp"), QByteArray()));
    EXPECT_EQ(Load(Path("empty.bmp")), nullptr);

    // A BMP cut short in its rows, and one whose header claims a huge picture.
    ASSERT_EQ(Save(src, Path("ok.bmp")), 1);
    const QByteArray ok = ReadAll(Path("ok.bmp"));
    // The 2 x 2 picture has two rows of 8 bytes; removing 5 leaves 11 of the 16, so the last row
    // is incomplete.
    ASSERT_TRUE(WriteAll(Path("short.bmp"), ok.left(ok.size() - 5)));
    EXPECT_EQ(Load(Path("short.bmp")), nullptr);
    QByteArray huge = ok;
    const LONG big = 200000;
    // Overwrites width and height, at offsets 4 and 8 of the info header. At 24 bits the claimed
    // picture needs about 120 billion bytes, more than a 32-bit size can express. Calling data()
    // detaches the copy, so ok keeps its bytes.
    std::memcpy(huge.data() + 14 + 4, &big, 4);
    std::memcpy(huge.data() + 14 + 8, &big, 4);
    ASSERT_TRUE(WriteAll(Path("huge.bmp"), huge));
    EXPECT_EQ(Load(Path("huge.bmp")), nullptr);

    // A damaged DIB handed to the writer is refused.
    auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(src));
    // No DIB has 7 bits per pixel, so both the BMP and the JPEG path must refuse it.
    hdr->biBitCount = 7;
    GlobalUnlock(src);
    EXPECT_EQ(Save(src, Path("bad.bmp")), 0);
    EXPECT_EQ(Save(src, Path("bad.jpg")), 0);
    EXPECT_EQ(s_destroy(nullptr), 0);
    // Destroying works on the handle, and must succeed even with the damaged header.
    EXPECT_NE(s_destroy(src), 0);
}

TEST_F(ImageIo, FailedSaveLeavesAnExistingFileAlone)
{
    const QString file = Path("keep.bmp");
    ASSERT_TRUE(WriteAll(file, QByteArray("previous")));
    HGLOBAL src = MakeDib24(2, 2, Pattern);
    auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(src));
    // A zero width makes the save fail although the path is writable, so the picture has to be
    // rejected before the existing file is truncated or replaced.
    hdr->biWidth = 0;
    GlobalUnlock(src);
    EXPECT_EQ(Save(src, file), 0);
    EXPECT_EQ(ReadAll(file), QByteArray("previous"));
    s_destroy(src);
}
