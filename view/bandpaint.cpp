#include "view/bandpaint.h"

#include <pthread.h>
#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dc.h"

namespace {

constexpr int kMaxBands = 8;
constexpr int kMinRows = 64;
std::atomic<int> g_bandLimit{kMaxBands};

// The threads that paint the bands other than the first, started when first
// needed and never ended: the fonts a band realizes serve every thread
// afterwards, and Qt closes a thread's fonts when the thread ends (a pool
// that lets idle threads go would leave the kept fonts on closed files).
// Tasks and their end are handed over under one std::mutex, so that what a
// band reads (the contexts made by prepare, the document) was written before
// it in the sanitizers' eyes too.
class BandThreads {
public:
    // Runs each task on a thread of its own and here on the calling thread,
    // and returns when all are done.
    void Run(const std::vector<std::function<void()>>& tasks, const std::function<void()>& here)
    {
        std::unique_lock lock(m_mutex);
        while (m_threads.size() < std::min(tasks.size(), size_t(kMaxBands - 1)))
            m_threads.emplace_back([this] { Serve(); });
        m_pending = tasks.size();
        for (const auto& t : tasks)
            m_queue.push_back(&t);
        m_wake.notify_all();
        lock.unlock();
        here();
        lock.lock();
        m_finished.wait(lock, [this] { return m_pending == 0; });
    }

private:
    void Serve()
    {
        pthread_setname_np(pthread_self(), "band paint");
        ShareFontsOfThisThread();
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            const std::function<void()>* task = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            (*task)();
            lock.lock();
            if (--m_pending == 0)
                m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::deque<const std::function<void()>*> m_queue;
    size_t m_pending = 0;
    // Never joined: the threads wait for work until the program ends.
    std::vector<std::thread> m_threads;
};

BandThreads& Bands()
{
    static BandThreads* threads = new BandThreads;
    return *threads;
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
    // The first band on this thread, the others on the band threads.
    std::vector<std::function<void()>> others;
    for (size_t i = 1; i < parts.size(); ++i)
        others.push_back([&paint, dc = &parts[i]->dc] { paint(dc); });
    Bands().Run(others, [&] { paint(&parts[0]->dc); });
}
