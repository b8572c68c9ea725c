// fuzz-libs: orv_objects orv_imageio_codec
// Image files and image records from damaged bytes: a BMP or JPEG file read
// through the image library into the image, a DIB handed in directly, and the
// image record read from a document; whatever loads is turned, resampled and
// stored again.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <memory>
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/archive.h"
#include "platform/dib.h"

extern "C" HGLOBAL ExpLoadImage(const char* path);
extern "C" int ExpSaveImage(HGLOBAL hDib, const char* path);
extern "C" int ExpDestroyImage(HGLOBAL hDib);

namespace {

std::unique_ptr<QTemporaryDir> g_dir;

// Pictures the decoder would spend long on are left out: the size cap itself
// is checked by the tests, here we want many inputs a second.
constexpr std::int64_t kFuzzPixels = 1 << 20;

bool SmallEnough(const QByteArray& bytes)
{
    if (bytes.startsWith("BM") && bytes.size() >= 14 + 12) {
        std::int32_t w = 0, h = 0;
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.constData() + 14, 4);
        if (size == 12) {
            std::uint16_t w16, h16;
            std::memcpy(&w16, bytes.constData() + 18, 2);
            std::memcpy(&h16, bytes.constData() + 20, 2);
            w = w16, h = h16;
        } else if (bytes.size() >= 14 + 12) {
            std::memcpy(&w, bytes.constData() + 18, 4);
            std::memcpy(&h, bytes.constData() + 22, 4);
        }
        return std::abs(std::int64_t(w) * std::int64_t(h)) <= kFuzzPixels;
    }
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QSize s = reader.size();
    return !s.isValid() || std::int64_t(s.width()) * s.height() <= kFuzzPixels;
}

void Exercise(CImage& img)
{
    if (!img.GetDib())
        return;
    img.Rotate90(90);
    img.Rotate(17.5f);
    if (HGLOBAL h = ResampleDib24(img.GetDib(), 300, 300, 100, 200))
        GlobalFree(h);
    int dx = 0, dy = 0;
    img.GetResolution(&dx, &dy);
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    img.Serialize(ar);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = std::make_unique<QTemporaryDir>();
    g_pfnExpLoadImage = ExpLoadImage;
    g_pfnExpSaveImage = ExpSaveImage;
    g_pfnExpDestroyImage = ExpDestroyImage;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CImage img;
    switch (mode) {
    case 0: {
        // A file, named BMP or JPEG by the first byte's top bit; the library
        // tells them apart by their contents.
        if (!SmallEnough(bytes))
            return 0;
        const QString path = g_dir->filePath((data[0] & 0x80) ? QStringLiteral("in.jpg") : QStringLiteral("in.bmp"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
        f.close();
        img.LoadFile(path);
        break;
    }
    case 1: {
        // A packed DIB from outside (an old document's picture, a scanner).
        HGLOBAL h = GlobalAlloc(GHND, std::size_t(bytes.size()));
        if (!h)
            return 0;
        std::memcpy(GlobalLock(h), bytes.constData(), std::size_t(bytes.size()));
        GlobalUnlock(h);
        DibLayout lay;
        if (ValidatePackedDib(h, &lay) && std::int64_t(lay.width) * lay.height <= kFuzzPixels) {
            if (HGLOBAL c = ConvertDibTo24Bit(h))
                GlobalFree(c);
            img.SetDib(h);
        }
        GlobalFree(h);
        break;
    }
    default: {
        // An image record inside a document.
        if (bytes.size() >= 8 && !SmallEnough(bytes.mid(8)))
            return 0;
        QByteArray in = bytes;
        CArchive ar(&in, CArchive::load);
        try {
            img.Serialize(ar);
        } catch (const CArchiveException&) {
        }
        break;
    }
    }
    Exercise(img);
    return 0;
}
