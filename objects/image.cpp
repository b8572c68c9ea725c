/*
 * Holds one packed DIB and moves it between image files, the document archive and memory. A new
 * DIB arrives through LoadFile or SetDib, and both end in UpdateInfo, which derives the size,
 * colour and palette fields from the header, so those fields agree with the handle. Archive
 * records carry whole BMP or JPEG files, which pass through a scratch file because the image
 * library works on paths. A loaded JPEG record also leaves a kept copy on disk, owned by the
 * image, for saving unmodified pictures byte for byte. ConvertDibTo24Bit brings the other depths
 * to the form LoadFile normally keeps.
 */
#include "objects/image.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include "objects/dibimport.h"
#include "objects/imagelib.h"
#include "platform/archive.h"
#include "platform/dib.h"
#include "platform/filepath.h"
#include "platform/gdiobj.h"
#include "platform/tempdir.h"

ORV_IMPLEMENT_SERIAL(CImage, CObject, 1)

namespace {

// A wait cursor while a file is read, when there is a screen to show it on.
class WaitCursor {
public:
    // Override cursors belong to QGuiApplication, so with a plain core application nothing is set.
    // The choice is remembered because Qt stacks these cursors and each one set needs its own
    // restore.
    WaitCursor()
        : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_on;
};

QString ScratchPath(bool jpeg)
{
    return MakeUniqueTempPath(QStringLiteral("orvnt2_"), jpeg ? QStringLiteral("jpg") : QStringLiteral("bmp"));
}

// The whole file, when it can be read and its length fits the record's count.
bool ReadBytes(const QString& path, QByteArray* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > 0x7FFFFFFF)
        return false;
    *out = f.readAll();
    // A short read counts as failure, so a truncated file is never stored as if it were whole.
    return out->size() == f.size();
}

} // namespace

CImage::CImage() = default;

CImage::~CImage()
{
    ReleaseDib(m_hDib);
    m_hDib = nullptr;
    if (!m_strFileName.isEmpty())
        QFile::remove(m_strFileName);
}

void CImage::ReleaseDib(HGLOBAL h)
{
    if (!h)
        return;
    // Through the library as the callers expect; without it the block is ours to free.
    if (g_pfnExpDestroyImage)
        g_pfnExpDestroyImage(h);
    else
        GlobalFree(h);
}

void CImage::ReplaceDib(HGLOBAL h)
{
    // The same handle may be passed again after a change in place; releasing it then would leave
    // m_hDib pointing at a freed block.
    if (h != m_hDib)
        ReleaseDib(m_hDib);
    m_hDib = h;
    UpdateInfo();
}

void CImage::UpdateInfo()
{
    // Everything is zeroed first, so an empty handle leaves an image of size 0 with no palette.
    m_nHeaderSize = m_nBitCount = m_nColors = m_nPaletteSize = 0;
    m_nWidth = m_nHeight = 0;
    m_rect = CRect(0, 0, 0, 0);
    m_bPalette = FALSE;
    PixelsChanged();
    m_shrunk.Clear();
    if (!m_hDib)
        return;
    auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDib));
    m_nHeaderSize = int(hdr->biSize);
    m_nBitCount = hdr->biBitCount;
    // A 16-bit DIB without masks is treated as having no colour table; the count is cleared in the
    // block itself, so later readers of the header agree.
    if (m_nBitCount == 16 && hdr->biCompression == BI_RGB)
        hdr->biClrUsed = 0;
    // A count of 0 means the full table for the indexed depths: 8 bits give 256 colours and a
    // palette size of 1024 bytes.
    if (hdr->biClrUsed != 0)
        m_nColors = int(hdr->biClrUsed);
    else if (m_nBitCount == 1 || m_nBitCount == 4 || m_nBitCount == 8)
        m_nColors = 1 << m_nBitCount;
    m_nPaletteSize = m_nColors * int(sizeof(RGBQUAD));
    m_nWidth = hdr->biWidth;
    m_nHeight = hdr->biHeight;
    m_rect = CRect(0, 0, m_nWidth, m_nHeight);
    GlobalUnlock(m_hDib);
    CreatePalette();
}

BOOL CImage::CreatePalette()
{
    if (!m_hDib)
        return FALSE;
    m_bPalette = FALSE;
    // Having no colour table is a success without a palette: m_bPalette stays FALSE and GetPalette
    // returns null.
    if (m_nColors <= 0)
        return TRUE;
    const auto* p = static_cast<const unsigned char*>(GlobalLock(m_hDib));
    const auto* table = reinterpret_cast<const RGBQUAD*>(p + m_nHeaderSize);
    // With several pure white entries the last one wins; with none the index is 0.
    m_nWhiteIndex = 0;
    for (int i = 0; i < m_nColors; ++i) {
        if (table[i].rgbRed == 255 && table[i].rgbGreen == 255 && table[i].rgbBlue == 255)
            m_nWhiteIndex = BYTE(i);
    }
    GlobalUnlock(m_hDib);
    auto pal = std::make_unique<CPalette>();
    m_palette = std::move(pal);
    m_bPalette = TRUE;
    return TRUE;
}

BOOL CImage::RealizePalette(QWidget*, BOOL)
{
    return m_hDib && m_bPalette;
}

BOOL CImage::SetDib(HGLOBAL hDib)
{
    // The old block goes before the import, so a failed import leaves the image empty rather than
    // with its former picture.
    ReleaseDib(m_hDib);
    m_hDib = ImportPackedDib(hDib);
    UpdateInfo();
    return m_hDib != nullptr;
}

BOOL CImage::LoadFile(const QString& path)
{
    // A pipe or a device is never handed to the library: reading it would
    // not end.
    if (path.isEmpty() || !QFile::exists(path) || IsNonRegularFile(path))
        return FALSE;
    m_nType = path.right(3).compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0 ? imageBmp : imageJpeg;
    if (!g_pfnExpLoadImage)
        return FALSE;
    HGLOBAL hLoaded;
    {
        WaitCursor wait;
        hLoaded = g_pfnExpLoadImage(QFile::encodeName(path).constData());
    }
    if (!hLoaded)
        return FALSE;
    // The library's DIB is checked like any outside DIB before it replaces ours;
    // one already in our form is kept as it is.
    HGLOBAL hDib = hLoaded;
    if (!IsNormalisedDib(hLoaded)) {
        // The import makes a block of its own, so the library's block is released whether or not
        // the import succeeded.
        hDib = ImportPackedDib(hLoaded);
        ReleaseDib(hLoaded);
        if (!hDib)
            return FALSE;
    }
    const auto* hdr = static_cast<const BITMAPINFOHEADER*>(GlobalLock(hDib));
    const int bits = hdr->biBitCount;
    GlobalUnlock(hDib);
    if (bits != 24) {
        // Out of memory: the DIB stays at its own depth.
        if (HGLOBAL h24 = ConvertDibTo24Bit(hDib)) {
            ReleaseDib(hDib);
            hDib = h24;
        }
    }
    // The previous DIB is given up only here, which is why every failure above leaves the picture
    // in place.
    ReplaceDib(hDib);
    return TRUE;
}

BOOL CImage::SaveFile(const QString& path)
{
    if (!g_pfnExpSaveImage || path.isEmpty())
        return FALSE;
    return g_pfnExpSaveImage(m_hDib, QFile::encodeName(path).constData()) != 0;
}

void CImage::GetResolution(int* pDpiX, int* pDpiY) const
{
    int x = 96, y = 96;
    if (m_hDib) {
        const auto* hdr = static_cast<const BITMAPINFOHEADER*>(GlobalLock(m_hDib));
        x = DpiFromPelsPerMeter(hdr->biXPelsPerMeter);
        y = DpiFromPelsPerMeter(hdr->biYPelsPerMeter);
        GlobalUnlock(m_hDib);
    }
    if (pDpiX)
        *pDpiX = x;
    if (pDpiY)
        *pDpiY = y;
}

void CImage::SetResolution(int nDpiX, int nDpiY)
{
    if (!m_hDib)
        return;
    // Only the header's resolution changes, not the pixels, so neither UpdateInfo nor the change
    // count is involved.
    auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDib));
    hdr->biXPelsPerMeter = PelsPerMeterFromDpi(nDpiX);
    hdr->biYPelsPerMeter = PelsPerMeterFromDpi(nDpiY);
    GlobalUnlock(m_hDib);
}

QString CImage::MakeKeptCopyName()
{
    // The numbers are not padded: day 5 at 14:03:09 gives "51439", so different times can share a
    // stamp. The unique name has to come from MakeUniqueTempPath.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString stamp = QStringLiteral("Orvn2ForJpg%1%2%3%4_")
                              .arg(now.date().day())
                              .arg(now.time().hour())
                              .arg(now.time().minute())
                              .arg(now.time().second());
    return MakeUniqueTempPath(stamp, QStringLiteral("jpg"));
}

void CImage::Serialize(CArchive& ar)
{
    // Set before the work starts because LoadRecord can throw; the result then still reads as a
    // failure.
    m_bSerializeOK = FALSE;
    m_bSerializeOK = ar.IsStoring() ? StoreRecord(ar) : LoadRecord(ar);
}

BOOL CImage::StoreRecord(CArchive& ar)
{
    QByteArray bytes;
    const bool jpeg = m_nType != imageBmp;
    // An unmodified JPEG goes out with the bytes it came with.
    bool fromKeptCopy = !m_bModified && m_nType == imageJpeg && !m_strFileName.isEmpty()
                        && ReadBytes(m_strFileName, &bytes);
    if (!fromKeptCopy) {
        // A kept copy that can no longer be read (removed from the scratch
        // folder behind our back) is replaced by encoding the pixels again.
        const QString scratch = ScratchPath(jpeg);
        const bool ok = !scratch.isEmpty() && SaveFile(scratch) && ReadBytes(scratch, &bytes);
        if (!scratch.isEmpty())
            QFile::remove(scratch);
        if (!ok) {
            // A type with a count of 0 keeps the archive readable: LoadRecord takes it as a record
            // without a picture and goes on.
            ar << int(jpeg ? imageJpeg : imageBmp) << int(0);
            return FALSE;
        }
    }
    ar << int(jpeg ? imageJpeg : imageBmp) << int(bytes.size());
    ar.Write(bytes.constData(), bytes.size());
    return TRUE;
}

BOOL CImage::LoadRecord(CArchive& ar)
{
    int type = 0, count = 0;
    ar >> type >> count;
    m_nType = type;
    // An empty record is valid and leaves the present DIB untouched.
    if (count == 0)
        return TRUE;
    // A count the record cannot hold is damage: the whole read fails.
    if (count < 0)
        throw CArchiveException(CArchiveException::badData);
    ar.Require(count);
    QByteArray bytes(count, Qt::Uninitialized);
    ar.ReadExact(bytes.data(), count);
    // Tested only after the bytes are read, so an unknown type is skipped and the archive stands
    // at the next item.
    if (type != imageBmp && type != imageJpeg)
        return FALSE;

    const bool jpeg = type == imageJpeg;
    // A JPEG is written twice: the scratch file is for the library and goes right after loading,
    // the kept copy stays for StoreRecord. The scratch extension matters, since LoadFile sets
    // m_nType from it.
    const QString scratch = ScratchPath(jpeg);
    const QString kept = jpeg ? MakeKeptCopyName() : QString();
    bool noRoom = false;
    bool ok = !scratch.isEmpty() && WriteTempFile(scratch, bytes, &noRoom);
    if (ok && jpeg)
        ok = !kept.isEmpty() && WriteTempFile(kept, bytes, &noRoom);
    if (noRoom) {
        // A sound picture that cannot be handed to the library: the file is
        // not damaged, the scratch folder is full.
        QFile::remove(scratch);
        throw CArchiveException(CArchiveException::tempFull);
    }
    if (ok)
        ok = LoadFile(scratch);
    if (!scratch.isEmpty())
        QFile::remove(scratch);
    if (!jpeg)
        return ok;
    if (!ok) {
        if (!kept.isEmpty())
            QFile::remove(kept);
        return FALSE;
    }
    // The new copy describes the pixels now; an earlier one no longer does.
    if (!m_strFileName.isEmpty() && m_strFileName != kept)
        QFile::remove(m_strFileName);
    m_strFileName = kept;
    return TRUE;
}

HGLOBAL ConvertDibTo24Bit(HGLOBAL hDib)
{
    DibLayout lay;
    if (!ValidatePackedDib(hDib, &lay))
        return nullptr;
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and occupy 16.
    const std::uint64_t dstRow = DibRowBytes(lay.width, 24);
    const std::uint64_t dstImage = dstRow * std::uint64_t(lay.height);
    if (std::int64_t(lay.width) * lay.height > kMaxImagePixels)
        return nullptr;
    // 40 bytes of header and then the pixels, as 24-bit DIBs need no colour table. GHND clears the
    // block, so row padding and pixels that putIndex skips stay 0.
    HGLOBAL hNew = GlobalAlloc(GHND, std::size_t(40 + dstImage));
    if (!hNew)
        return nullptr;
    const auto* src = static_cast<const unsigned char*>(GlobalLock(hDib));
    auto* dst = static_cast<unsigned char*>(GlobalLock(hNew));
    BITMAPINFOHEADER sh;
    std::memcpy(&sh, src, sizeof sh);
    BITMAPINFOHEADER dh{};
    dh.biSize = 40;
    dh.biWidth = sh.biWidth;
    dh.biHeight = sh.biHeight;
    dh.biPlanes = 1;
    dh.biBitCount = 24;
    dh.biCompression = BI_RGB;
    dh.biSizeImage = DWORD(dstImage);
    dh.biXPelsPerMeter = sh.biXPelsPerMeter;
    dh.biYPelsPerMeter = sh.biYPelsPerMeter;
    std::memcpy(dst, &dh, sizeof dh);

    const auto* table = reinterpret_cast<const RGBQUAD*>(src + lay.headerSize + lay.maskBytes);
    const unsigned char* bits = src + lay.bitsOffset;
    unsigned char* out = dst + 40;
    const int w = lay.width;
    // An index past the colour table shows black rather than reading beyond it.
    auto putIndex = [&](unsigned char* d, unsigned idx) {
        if (idx < lay.colorCount) {
            d[0] = table[idx].rgbBlue;
            d[1] = table[idx].rgbGreen;
            d[2] = table[idx].rgbRed;
        }
    };
    // Channel masks: 5-5-5 and 8-8-8 unless the DIB gives its own.
    DWORD masks[3] = {0, 0, 0};
    if (lay.bitCount == 16 || lay.bitCount == 32) {
        // The masks follow the first 40 header bytes, in the order red, green, blue.
        if (lay.compression == BI_BITFIELDS)
            std::memcpy(masks, src + 40, sizeof masks);
        else if (lay.bitCount == 16)
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        else
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    // Each mask is split into the position of its lowest bit and its number of bits: green 0x03E0
    // gives shift 5 and width 5.
    int shift[3], width[3];
    for (int c = 0; c < 3; ++c) {
        DWORD m = masks[c];
        shift[c] = 0;
        while (m && !(m & 1))
            m >>= 1, ++shift[c];
        width[c] = 0;
        while (m & 1)
            m >>= 1, ++width[c];
    }
    // Scales a channel to 8 bits by shifting: a 5-bit 20 becomes 160, a 10-bit 800 becomes 200. An
    // empty mask yields 0.
    auto channel = [&](DWORD v, int c) -> BYTE {
        if (width[c] == 0)
            return 0;
        const DWORD x = (v & masks[c]) >> shift[c];
        return width[c] >= 8 ? BYTE(x >> (width[c] - 8)) : BYTE(x << (8 - width[c]));
    };
    // Rows are copied in stored order and biHeight is taken over unchanged, so the picture keeps
    // its orientation.
    for (int y = 0; y < lay.height; ++y) {
        const unsigned char* s = bits + std::size_t(y) * lay.rowBytes;
        unsigned char* d = out + std::size_t(y) * dstRow;
        switch (lay.bitCount) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            for (int x = 0; x < w; ++x)
                putIndex(d + 3 * x, (s[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            // Two pixels share a byte, the even one in the high half.
            for (int x = 0; x < w; ++x)
                putIndex(d + 3 * x, (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4));
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                putIndex(d + 3 * x, s[x]);
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                // The value is stored low byte first. Output bytes go blue, green, red, hence mask
                // indexes 2, 1, 0.
                const DWORD v = DWORD(s[2 * x]) | (DWORD(s[2 * x + 1]) << 8);
                d[3 * x] = channel(v, 2);
                d[3 * x + 1] = channel(v, 1);
                d[3 * x + 2] = channel(v, 0);
            }
            break;
        case 24:
            std::memcpy(d, s, std::size_t(w) * 3);
            break;
        case 32:
            if (lay.compression == BI_RGB) {
                // Without masks the bytes already lie as blue, green, red and one unused, which is
                // dropped.
                for (int x = 0; x < w; ++x) {
                    d[3 * x] = s[4 * x];
                    d[3 * x + 1] = s[4 * x + 1];
                    d[3 * x + 2] = s[4 * x + 2];
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    DWORD v;
                    std::memcpy(&v, s + 4 * x, 4);
                    d[3 * x] = channel(v, 2);
                    d[3 * x + 1] = channel(v, 1);
                    d[3 * x + 2] = channel(v, 0);
                }
            }
            break;
        default:
            break;
        }
    }
    GlobalUnlock(hNew);
    GlobalUnlock(hDib);
    return hNew;
}
