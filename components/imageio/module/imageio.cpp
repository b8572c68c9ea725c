// The image library: BMP and JPEG files to and from packed DIBs.
// Plain BMP files (a 40-byte header, no compression) are taken as they are, so
// their depth and colour table survive; other BMP variants and JPEG files are
// decoded by Qt's image readers into 24 bits per pixel. BMP files are written as
// the DIB's own bytes; JPEG files by Qt's writer, with the JFIF density set from
// the header's pixels per metre.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>
#include "components/imageio/imageio.h"
#include "platform/dib.h"
#include "platform/filepath.h"

#define IMAGEIO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kJpegQuality = 90;

QString PathFromNative(const char* path)
{
    return path ? QFile::decodeName(QByteArray(path)) : QString();
}

bool ReadWholeFile(const QString& path, QByteArray* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Nothing we read can be larger than the largest block we may hand out.
    if (f.size() <= 0 || quint64(f.size()) > kMaxGlobalBlock)
        return false;
    *out = f.readAll();
    return out->size() == f.size();
}

std::uint32_t GetLE32(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// The resolution stored in the header of any BMP variant with an info header
// (40 bytes or more); 0 for the old core header.
void BmpResolution(const QByteArray& file, LONG* x, LONG* y)
{
    *x = *y = 0;
    if (file.size() >= 14 + 40 && GetLE32(file, 14) >= 40) {
        *x = LONG(GetLE32(file, 14 + 24));
        *y = LONG(GetLE32(file, 14 + 28));
    }
}

// A plain BMP file: a 40-byte header without compression.
bool IsPlainBmp(const QByteArray& file)
{
    if (file.size() < qsizetype(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)))
        return false;
    BITMAPFILEHEADER bfh;
    BITMAPINFOHEADER bih;
    std::memcpy(&bfh, file.constData(), sizeof bfh);
    std::memcpy(&bih, file.constData() + sizeof bfh, sizeof bih);
    return bfh.bfType == kBitmapFileType && bih.biSize == 40 && bih.biCompression == BI_RGB;
}

// The DIB of a plain BMP file as it stands, rows put bottom-up; NULL when the
// file is damaged (short, or a header that does not add up).
HGLOBAL PlainBmpToDib(const QByteArray& file)
{
    BITMAPFILEHEADER bfh;
    BITMAPINFOHEADER bih;
    std::memcpy(&bfh, file.constData(), sizeof bfh);
    std::memcpy(&bih, file.constData() + sizeof bfh, sizeof bih);
    const std::size_t dibBytes = std::size_t(file.size()) - sizeof bfh;
    const char* dib = file.constData() + sizeof bfh;
    DibLayout lay;
    // The colour table and the header are checked first with rows taken to lie
    // right after them; bfOffBits may put them further on.
    std::uint64_t colors = bih.biClrUsed;
    if (colors == 0 && bih.biBitCount <= 8)
        colors = std::uint64_t(1) << bih.biBitCount;
    const std::uint64_t tableEnd = 40 + colors * 4;
    std::uint64_t bitsAt = tableEnd;
    if (bfh.bfOffBits >= sizeof bfh + tableEnd && bfh.bfOffBits <= std::uint64_t(file.size()))
        bitsAt = bfh.bfOffBits - sizeof bfh;
    if (tableEnd > dibBytes)
        return nullptr;
    // A block of header, table and rows as the DIB checker expects it.
    const std::uint64_t rowBytes = DibRowBytes(bih.biWidth, bih.biBitCount);
    const std::int64_t h = bih.biHeight < 0 ? -std::int64_t(bih.biHeight) : bih.biHeight;
    if (bih.biWidth <= 0 || h <= 0 || std::int64_t(bih.biWidth) * h > kMaxImagePixels)
        return nullptr;
    const std::uint64_t imageBytes = rowBytes * std::uint64_t(h);
    if (bitsAt > dibBytes || imageBytes > dibBytes - bitsAt)
        return nullptr;
    const std::uint64_t total = tableEnd + imageBytes;
    HGLOBAL hDib = GlobalAlloc(GHND, std::size_t(total));
    if (!hDib)
        return nullptr;
    auto* p = static_cast<unsigned char*>(GlobalLock(hDib));
    std::memcpy(p, dib, std::size_t(tableEnd));
    if (!ValidatePackedDib(p, std::size_t(total), &lay) || lay.bitsOffset != tableEnd) {
        GlobalUnlock(hDib);
        GlobalFree(hDib);
        return nullptr;
    }
    const unsigned char* src = reinterpret_cast<const unsigned char*>(dib) + bitsAt;
    unsigned char* dst = p + tableEnd;
    if (lay.topDown) {
        for (int y = 0; y < lay.height; ++y)
            std::memcpy(dst + std::size_t(y) * lay.rowBytes,
                        src + std::size_t(lay.height - 1 - y) * lay.rowBytes, lay.rowBytes);
    } else {
        std::memcpy(dst, src, std::size_t(imageBytes));
    }
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(p);
    hdr->biHeight = lay.height;
    hdr->biSizeImage = DWORD(imageBytes);
    GlobalUnlock(hDib);
    return hDib;
}

// The JFIF density of a JPEG file as pixels per metre; 0 when it gives only an
// aspect ratio or has no JFIF segment.
void JfifResolution(const QByteArray& file, LONG* x, LONG* y)
{
    *x = *y = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(file.constData());
    const qsizetype n = file.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return;
    qsizetype at = 2;
    while (at + 4 <= n && b[at] == 0xFF) {
        const int marker = b[at + 1];
        const int len = (b[at + 2] << 8) | b[at + 3];
        if (marker == 0xDA || marker == 0xD9 || len < 2)
            return;
        if (marker == 0xE0 && len >= 16 && at + 2 + len <= n && std::memcmp(b + at + 4, "JFIF", 5) == 0) {
            const int units = b[at + 11];
            const int dx = (b[at + 12] << 8) | b[at + 13];
            const int dy = (b[at + 14] << 8) | b[at + 15];
            if (units == 1) {
                *x = PelsPerMeterFromDpi(dx);
                *y = PelsPerMeterFromDpi(dy);
            } else if (units == 2) {
                *x = LONG(dx) * 100;
                *y = LONG(dy) * 100;
            }
            return;
        }
        at += 2 + len;
    }
}

// A BMP or JPEG picture decoded by Qt, as a 24-bit bottom-up DIB.
HGLOBAL DecodeToDib(const QByteArray& file, const char* format, LONG ppmX, LONG ppmY)
{
    QBuffer buf;
    buf.setData(file);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || std::int64_t(size.width()) * size.height() > kMaxImagePixels)
        return nullptr;
    // The pixel cap above bounds the decoder's buffer (4 bytes per pixel).
    const int oldLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(int((kMaxImagePixels * 4) >> 20) + 1);
    QImage img = reader.read();
    QImageReader::setAllocationLimit(oldLimit);
    if (img.isNull() || std::int64_t(img.width()) * img.height() > kMaxImagePixels)
        return nullptr;
    img = img.convertToFormat(QImage::Format_BGR888);
    if (img.isNull())
        return nullptr;
    const std::uint64_t rowBytes = DibRowBytes(img.width(), 24);
    const std::uint64_t total = 40 + rowBytes * std::uint64_t(img.height());
    HGLOBAL hDib = GlobalAlloc(GHND, std::size_t(total));
    if (!hDib)
        return nullptr;
    auto* p = static_cast<unsigned char*>(GlobalLock(hDib));
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(p);
    hdr->biSize = 40;
    hdr->biWidth = img.width();
    hdr->biHeight = img.height();
    hdr->biPlanes = 1;
    hdr->biBitCount = 24;
    hdr->biCompression = BI_RGB;
    hdr->biSizeImage = DWORD(rowBytes * std::uint64_t(img.height()));
    hdr->biXPelsPerMeter = ppmX;
    hdr->biYPelsPerMeter = ppmY;
    const std::size_t copy = std::size_t(img.width()) * 3;
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(p + 40 + std::size_t(y) * rowBytes, img.constScanLine(img.height() - 1 - y), copy);
    GlobalUnlock(hDib);
    return hDib;
}

bool HasSuffix(const QString& path, const char* ext)
{
    return path.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

bool SaveBmp(const unsigned char* dib, const DibLayout& lay, const QString& path)
{
    const std::uint64_t dibBytes = std::uint64_t(lay.bitsOffset) + lay.imageBytes;
    if (dibBytes + sizeof(BITMAPFILEHEADER) > 0xFFFFFFFFull)
        return false;
    BITMAPFILEHEADER bfh{};
    bfh.bfType = kBitmapFileType;
    bfh.bfSize = DWORD(sizeof bfh + dibBytes);
    bfh.bfOffBits = DWORD(sizeof bfh + lay.bitsOffset);
    return WriteWholeFile(path, {QByteArrayView(reinterpret_cast<const char*>(&bfh), qsizetype(sizeof bfh)),
                                 QByteArrayView(reinterpret_cast<const char*>(dib), qsizetype(dibBytes))});
}

// The DIB's pixels as a QImage in a format of the same layout; null for layouts
// without one (bit fields other than 5-5-5, 5-6-5 and 8-8-8).
QImage DibToQImage(const unsigned char* dib, const DibLayout& lay)
{
    const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib + lay.headerSize + lay.maskBytes);
    QImage::Format fmt;
    bool expandNibbles = false;
    switch (lay.bitCount) {
    case 1: fmt = QImage::Format_Mono; break;
    case 4: fmt = QImage::Format_Indexed8; expandNibbles = true; break;
    case 8: fmt = QImage::Format_Indexed8; break;
    case 16: fmt = QImage::Format_RGB555; break;
    case 24: fmt = QImage::Format_BGR888; break;
    default: fmt = QImage::Format_RGB32; break;
    }
    if (lay.compression == BI_BITFIELDS) {
        DWORD m[3];
        // The masks follow a 40-byte header and are part of the later ones.
        std::memcpy(m, dib + 40, sizeof m);
        if (lay.bitCount == 16 && m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x001F)
            fmt = QImage::Format_RGB16;
        else if (lay.bitCount == 16 && m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F)
            fmt = QImage::Format_RGB555;
        else if (lay.bitCount == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF)
            fmt = QImage::Format_RGB32;
        else
            return QImage();
    }
    QImage img(lay.width, lay.height, fmt);
    if (img.isNull())
        return img;
    if (lay.bitCount <= 8) {
        QList<QRgb> colors;
        for (std::size_t i = 0; i < lay.colorCount; ++i)
            colors.append(qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
        // Indexes past a short table show black rather than reading beyond it.
        const int full = 1 << (lay.bitCount == 1 ? 1 : 8);
        while (colors.size() < full)
            colors.append(qRgb(0, 0, 0));
        img.setColorTable(colors);
    }
    const unsigned char* bits = dib + lay.bitsOffset;
    const std::size_t copy = std::min<std::size_t>(lay.rowBytes, std::size_t(img.bytesPerLine()));
    for (int y = 0; y < lay.height; ++y) {
        const int srcRow = lay.topDown ? y : lay.height - 1 - y;
        const unsigned char* s = bits + std::size_t(srcRow) * lay.rowBytes;
        uchar* d = img.scanLine(y);
        if (expandNibbles) {
            for (int x = 0; x < lay.width; ++x)
                d[x] = (x & 1) ? (s[x / 2] & 0x0F) : (s[x / 2] >> 4);
        } else {
            std::memcpy(d, s, copy);
        }
    }
    if (hdr->biXPelsPerMeter > 0)
        img.setDotsPerMeterX(hdr->biXPelsPerMeter);
    if (hdr->biYPelsPerMeter > 0)
        img.setDotsPerMeterY(hdr->biYPelsPerMeter);
    return img;
}

// Sets the JFIF density of an encoded JPEG to the header's resolution: dots per
// inch, or an aspect ratio of 1:1 when the header has none.
void SetJfifDensity(QByteArray* jpeg, LONG ppmX, LONG ppmY)
{
    auto* b = reinterpret_cast<unsigned char*>(jpeg->data());
    const qsizetype n = jpeg->size();
    if (n < 20 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF || b[3] != 0xE0
        || std::memcmp(b + 6, "JFIF", 5) != 0)
        return;
    auto clampDpi = [](LONG ppm) {
        const int dpi = DpiFromPelsPerMeter(ppm);
        return dpi < 1 ? 1 : dpi > 65535 ? 65535 : dpi;
    };
    int units = 1, dx, dy;
    if (ppmX <= 0 || ppmY <= 0) {
        units = 0;
        dx = dy = 1;
    } else {
        dx = clampDpi(ppmX);
        dy = clampDpi(ppmY);
    }
    b[13] = BYTE(units);
    b[14] = BYTE(dx >> 8);
    b[15] = BYTE(dx);
    b[16] = BYTE(dy >> 8);
    b[17] = BYTE(dy);
}

bool SaveJpeg(const unsigned char* dib, const DibLayout& lay, const QString& path)
{
    QImage img = DibToQImage(dib, lay);
    if (img.isNull())
        return false;
    // Palette pictures go to the writer as they are (a grey table gives a grey
    // JPEG); every other layout as 8-8-8.
    if (img.format() != QImage::Format_Mono && img.format() != QImage::Format_Indexed8)
        img = img.convertToFormat(QImage::Format_RGB888);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(img))
        return false;
    buf.close();
    const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    SetJfifDensity(&out, hdr->biXPelsPerMeter, hdr->biYPelsPerMeter);
    return WriteWholeFile(path, {out});
}

} // namespace

IMAGEIO_EXPORT HGLOBAL ExpLoadImage(const char* path)
{
    const QString file = PathFromNative(path);
    QByteArray bytes;
    if (file.isEmpty() || !ReadWholeFile(file, &bytes))
        return nullptr;
    LONG ppmX = 0, ppmY = 0;
    if (bytes.startsWith("BM")) {
        // Plain files are ours to read; a damaged one is not handed on to a
        // more forgiving reader that would fill in what is missing.
        if (IsPlainBmp(bytes))
            return PlainBmpToDib(bytes);
        BmpResolution(bytes, &ppmX, &ppmY);
        return DecodeToDib(bytes, "bmp", ppmX, ppmY);
    }
    // Only BMP and JPEG files are image files here.
    if (!bytes.startsWith("\xFF\xD8\xFF"))
        return nullptr;
    JfifResolution(bytes, &ppmX, &ppmY);
    return DecodeToDib(bytes, "jpeg", ppmX, ppmY);
}

IMAGEIO_EXPORT int ExpSaveImage(HGLOBAL hDib, const char* path)
{
    const QString file = PathFromNative(path);
    if (!hDib || file.isEmpty())
        return 0;
    const bool bmp = HasSuffix(file, ".bmp");
    if (!bmp && !HasSuffix(file, ".jpg"))
        return 0;
    DibLayout lay;
    const auto* dib = static_cast<const unsigned char*>(GlobalLock(hDib));
    bool ok = ValidatePackedDib(dib, GlobalSize(hDib), &lay);
    if (ok)
        ok = bmp ? SaveBmp(dib, lay, file) : SaveJpeg(dib, lay, file);
    GlobalUnlock(hDib);
    return ok ? 1 : 0;
}

IMAGEIO_EXPORT int ExpDestroyImage(HGLOBAL hDib)
{
    if (!hDib)
        return 0;
    GlobalFree(hDib);
    return 1;
}
