#include "view/bandpaint.h"

#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <vector>

#include "platform/dc.h"

namespace {

constexpr int kMaxBands = 8;
constexpr int kMinRows = 64;
std::atomic<int> g_bandLimit{kMaxBands};

QThreadPool& BandPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kMaxBands - 1);
        return p;
    }();
    return *pool;
}

}  // namespace

int BandCount(int height)
{
    const int cores = std::clamp(QThread::idealThreadCount(), 1, g_bandLimit.load());
    return std::clamp(height / kMinRows, 1, cores);
}

void SetPaintBandLimit(int bands)
{
    g_bandLimit = std::clamp(bands, 1, kMaxBands);
}

void PaintInBands(CDC* pCompatible, CBitmap* bitmap, int bands, const BandFunction& prepare, const BandFunction& paint)
{
    QImage& image = bitmap->Image();
    const int width = image.width(), height = image.height();
    const int rows = bands > 1 ? (height + bands - 1) / bands : height;
    // Each band is a bitmap over the whole of the image's memory whose paint
    // engine may draw on the band's rows only (its system clip): the same
    // coordinates as the whole, so the same pixels, and no row written by two
    // threads. Made here, on one thread.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    struct Band {
        CBitmap bitmap;
        CDC dc;
    };
    std::vector<std::unique_ptr<Band>> parts;
    for (int top = 0; rows < height && top < height; top += rows) {
        auto band = std::make_unique<Band>();
        // (The wrapping image is gone before the bitmap is selected: with one
        // more reference to the memory the painter would draw on a copy.)
        const bool attached = band->bitmap.Attach(QImage(bits, width, height, stride, image.format()));
        QPaintEngine* engine = attached ? band->bitmap.Image().paintEngine() : nullptr;
        if (engine)
            engine->setSystemClip(QRegion(0, top, width, std::min(rows, height - top)));
        if (!engine || !band->dc.CreateCompatibleDC(pCompatible) || !band->dc.SelectObject(&band->bitmap) ||
            band->bitmap.Image().constBits() != bits) {
            parts.clear();
            break;
        }
        prepare(&band->dc);
        parts.push_back(std::move(band));
    }
    if (parts.size() <= 1) {
        // One band: the bitmap itself, on this thread.
        CDC dc;
        if (!dc.CreateCompatibleDC(pCompatible) || !dc.SelectObject(bitmap))
            return;
        prepare(&dc);
        paint(&dc);
        return;
    }
    std::latch done(std::ptrdiff_t(parts.size() - 1));
    for (size_t i = 1; i < parts.size(); ++i) {
        CDC* dc = &parts[i]->dc;
        BandPool().start([&paint, &done, dc] {
            paint(dc);
            done.count_down();
        });
    }
    paint(&parts[0]->dc);
    done.wait();
}
