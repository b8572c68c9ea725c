// Filled and outlined figures drawn again from the pixels of their last
// drawing. A figure on a raster image is a function of its device points, the
// pen, the brush and the background mode alone, and whole-pixel shifts shift
// its pixels and nothing else; so the pixels drawn once, on a picture of their
// own, serve every later drawing of the same figure anywhere on an image. The
// raster engine spends far more per figure than copying its rows costs.
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/dc.h"
#include "platform/dc_internal.h"

namespace {

std::atomic<bool> g_keep{true};

}  // namespace

// The drawn pixels of a figure, row by row, relative to its picture's corner.
struct KeptFigure {
    std::vector<PixelRun> runs;
    std::vector<quint32> pixels;
    // False when the drawing left pixels only partly covered (blending them
    // again would not give the engine's colours): such a figure is drawn
    // anew every time.
    bool usable = true;
    size_t Bytes() const { return sizeof(KeptFigure) + runs.size() * sizeof(PixelRun) + pixels.size() * 4; }
};

namespace {

// A figure: the modes and objects that decide its pixels, then its device
// points (types and whole coordinates) from the corner of its picture.
struct FigureKey {
    std::vector<qint32> words;
    size_t hash = 0;
    bool operator==(const FigureKey& o) const { return hash == o.hash && words == o.words; }
};

struct FigureKeyHash {
    size_t operator()(const FigureKey& k) const { return k.hash; }
};

size_t HashWords(const std::vector<qint32>& words)
{
    quint64 h = 0x9e3779b97f4a7c15ull;
    for (qint32 w : words) {
        h ^= quint32(w);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    return size_t(h);
}

// The kept figures in shards of their own lock, so that the bands painting
// at once rarely wait for each other. A shard past its share of memory starts
// again empty.
class FigureKeep {
public:
    std::shared_ptr<const KeptFigure> Find(const FigureKey& key)
    {
        Shard& s = ShardOf(key);
        std::lock_guard lock(s.mutex);
        const auto it = s.kept.find(key);
        return it == s.kept.end() ? nullptr : it->second;
    }

    void Keep(FigureKey&& key, std::shared_ptr<const KeptFigure> figure)
    {
        Shard& s = ShardOf(key);
        const size_t bytes = figure->Bytes() + key.words.size() * sizeof(qint32);
        std::lock_guard lock(s.mutex);
        if (s.bytes + bytes > kShardBytes) {
            s.kept.clear();
            s.bytes = 0;
        }
        if (s.kept.emplace(std::move(key), std::move(figure)).second)
            s.bytes += bytes;
    }

    size_t Count()
    {
        size_t n = 0;
        for (Shard& s : m_shards) {
            std::lock_guard lock(s.mutex);
            n += s.kept.size();
        }
        return n;
    }

    void Clear()
    {
        for (Shard& s : m_shards) {
            std::lock_guard lock(s.mutex);
            s.kept.clear();
            s.bytes = 0;
        }
    }

private:
    static constexpr int kShards = 16;
    // 48 MB in all: every figure of a busy page at a few zooms.
    static constexpr size_t kShardBytes = size_t(3) << 20;
    struct Shard {
        std::mutex mutex;
        std::unordered_map<FigureKey, std::shared_ptr<const KeptFigure>, FigureKeyHash> kept;
        size_t bytes = 0;
    };
    Shard& ShardOf(const FigureKey& key) { return m_shards[(key.hash >> 7) % kShards]; }
    Shard m_shards[kShards];
};

FigureKeep& Keep()
{
    static FigureKeep* keep = new FigureKeep;
    return *keep;
}

// Figures larger than this are drawn straight: the engine's cost per figure
// is small beside their pixels, and their pictures would crowd the others out.
constexpr qint64 kMaxFigurePixels = 512 * 512;

// The runs of a drawn picture, or an unusable figure when a pixel is only
// partly covered or the drawing reached the picture's edge (unless the
// picture was cut at the image's edges).
std::shared_ptr<const KeptFigure> RunsOf(const QImage& picture, bool clipped = false)
{
    auto figure = std::make_shared<KeptFigure>();
    const int w = picture.width(), h = picture.height();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        for (int x = 0; x < w;) {
            const quint32 a = row[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            if (a != 255 || (!clipped && (x == 0 || y == 0 || y == h - 1))) {
                figure->usable = false;
                return figure;
            }
            int end = x;
            int changes = 0;
            while (end < w && row[end] >> 24 == 255) {
                changes += end > x && row[end] != row[end - 1];
                ++end;
            }
            if ((end == w && !clipped) || (end < w && row[end] >> 24 != 0)) {
                figure->usable = false;
                return figure;
            }
            const int len = end - x;
            if (changes * 8 > len) {
                // Many colours (a hatch): the pixels themselves.
                figure->runs.push_back({x, y, -len, quint32(figure->pixels.size())});
                figure->pixels.insert(figure->pixels.end(), row + x, row + end);
            } else {
                for (int s = x; s < end;) {
                    int e = s + 1;
                    while (e < end && row[e] == row[s])
                        ++e;
                    figure->runs.push_back({s, y, e - s, row[s]});
                    s = e;
                }
            }
            x = end;
        }
    }
    return figure;
}

}  // namespace

void KeepDrawnFigures(bool keep)
{
    g_keep = keep;
    if (!keep)
        Keep().Clear();
}

void ForgetDrawnFigures()
{
    Keep().Clear();
}

size_t KeptFigureCount()
{
    return Keep().Count();
}

QPainterPath DevicePathOf(const QPolygon& polygon, bool closed)
{
    QPainterPath path;
    if (closed) {
        path.addPolygon(QPolygonF(polygon));
        path.closeSubpath();
        path.setFillRule(Qt::OddEvenFill);
        return path;
    }
    path.moveTo(polygon[0]);
    for (int i = 1; i < polygon.size(); ++i)
        path.lineTo(polygon[i]);
    return path;
}

bool CDC::KeepingFigures() const
{
    return g_keep.load(std::memory_order_relaxed) && m_rop2 == R2_COPYPEN && CanDraw() &&
           !m_painter->testRenderHint(QPainter::Antialiasing);
}

bool CDC::DrawKeptFigure(const DeviceFigure& figure)
{
    if (!KeepingFigures())
        return false;
    const bool pen = PenVisible();
    const bool brush = figure.fill && BrushVisible();
    if (!pen && !brush)
        return true;
    // Device points: whole pixels only (as the mapping rounds them).
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    const auto extend = [&](double x, double y) {
        if (x != std::floor(x) || y != std::floor(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6)
            return false;
        left = std::min(left, int(x));
        right = std::max(right, int(x));
        top = std::min(top, int(y));
        bottom = std::max(bottom, int(y));
        return true;
    };
    size_t points = 0;
    if (figure.path) {
        for (int i = 0; i < figure.path->elementCount(); ++i)
            if (!extend(figure.path->elementAt(i).x, figure.path->elementAt(i).y))
                return false;
        points = size_t(figure.path->elementCount());
    } else {
        for (int k = 0; k < figure.count; ++k) {
            for (const QPoint& q : figure.polygons[k])
                extend(q.x(), q.y());
            points += size_t(figure.polygons[k].size()) + 1;
        }
    }
    if (points == 0 || left > right)
        return false;
    const int penWidth = pen ? DevicePenWidth() : 0;
    // Room for the pen's round ends and a clear edge all round.
    const int margin = penWidth + 2;
    const QRect area(left - margin, top - margin, right - left + 1 + 2 * margin, bottom - top + 1 + 2 * margin);

    std::vector<qint32> words;
    words.reserve(24 + 3 * points);
    const bool hatched = brush && m_logBrush.lbStyle == BS_HATCHED;
    words.push_back(figure.path ? int(figure.path->fillRule()) + 1 : 0);
    words.push_back(figure.fill);
    words.push_back(figure.closed);
    words.push_back(pen ? int(m_logPen.lopnStyle) : -1);
    words.push_back(penWidth);
    words.push_back(pen ? qint32(m_logPen.lopnColor) : 0);
    words.push_back(brush ? int(m_logBrush.lbStyle) : -1);
    words.push_back(brush ? qint32(m_logBrush.lbColor) : 0);
    words.push_back(hatched ? m_logBrush.lbHatch : 0);
    words.push_back(m_bkMode);
    words.push_back(qint32(m_bkColor));
    // Where the hatch pattern starts, from the area's corner.
    words.push_back(hatched ? (area.left() - m_brushOrg.x) & 7 : 0);
    words.push_back(hatched ? (area.top() - m_brushOrg.y) & 7 : 0);
    if (figure.path) {
        for (int i = 0; i < figure.path->elementCount(); ++i) {
            const QPainterPath::Element& e = figure.path->elementAt(i);
            words.push_back(int(e.type));
            words.push_back(int(e.x) - area.left());
            words.push_back(int(e.y) - area.top());
        }
    } else {
        for (int k = 0; k < figure.count; ++k) {
            words.push_back(-int(figure.polygons[k].size()));
            for (const QPoint& q : figure.polygons[k]) {
                words.push_back(q.x() - area.left());
                words.push_back(q.y() - area.top());
            }
        }
    }
    // A pen wider than a pixel fills an outline whose round corners the
    // engine flattens where they lie on the image, in floating point: a pixel
    // on such a pen's edge may go the other way at another place.
    return DrawKept(area, penWidth > 1, std::move(words), [&] { DrawDeviceFigure(figure); });
}

bool CDC::DrawKept(const QRect& area, bool placeBound, std::vector<qint32>&& words, const std::function<void()>& draw)
{
    const DirectTarget target = DirectTargetOf(m_painter);
    if (!target)
        return false;
    QRect onImage = area.translated(target.shift);
    // The engine cuts lines at the image's edges, where a line cut may step
    // otherwise than the whole line. Such drawings, and those bound to their
    // place, are kept for their place only, and drawn there as they are
    // drawn straight.
    const bool clipped = !target.image.adjusted(2, 2, -2, -2).contains(onImage);
    const bool inPlace = placeBound || clipped;
    if (inPlace && m_painter->deviceTransform() != m_painter->worldTransform())
        return false;
    if (clipped)
        onImage &= target.image;
    const QRect drawn = onImage.translated(-target.shift);
    if (onImage.isEmpty() || qint64(onImage.width()) * onImage.height() > kMaxFigurePixels)
        return false;
    // Outside the rows this context may draw on: nothing to draw.
    if (!onImage.intersects(target.bounds))
        return true;

    FigureKey key;
    key.words = std::move(words);
    key.words.push_back(drawn.width());
    key.words.push_back(drawn.height());
    // The place on the image, and the image's size, for a drawing kept there.
    key.words.push_back(inPlace ? onImage.left() : 0);
    key.words.push_back(inPlace ? onImage.top() : 0);
    key.words.push_back(inPlace ? target.image.width() : 0);
    key.words.push_back(inPlace ? target.image.height() : 0);
    key.hash = HashWords(key.words);

    std::shared_ptr<const KeptFigure> kept = Keep().Find(key);
    if (!kept) {
        kept = inPlace ? DrawnInPlace(draw, onImage, target.image.size(), clipped) : DrawnApart(draw, drawn);
        Keep().Keep(std::move(key), kept);
    }
    if (!kept->usable)
        return false;
    DrawRunsDirect(target, drawn.topLeft(), kept->runs, kept->pixels.data());
    return true;
}

std::shared_ptr<const KeptFigure> CDC::DrawnApart(const std::function<void()>& draw, const QRect& area)
{
    // On a clear picture of its own whose corner is the area's: the points
    // move by whole pixels, which every step of the drawing keeps exact.
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    {
        QPainter p(&picture);
        DrawOnOther(&p, QTransform::fromTranslate(-area.left(), -area.top()), draw);
    }
    return RunsOf(picture);
}

std::shared_ptr<const KeptFigure> CDC::DrawnInPlace(const std::function<void()>& draw, const QRect& onImage,
                                                   QSize imageSize, bool clipped)
{
    // On the rows of the area of an image as large as the one drawn on, with
    // the painter's own transform: the same arithmetic as the straight
    // drawing. Only the area's rows exist; the engine is held to the area and
    // touches no other.
    const qsizetype stride = qsizetype(imageSize.width()) * 4;
    thread_local std::vector<quint32> rows;
    rows.resize(size_t(imageSize.width()) * size_t(onImage.height()));
    for (int y = 0; y < onImage.height(); ++y)
        std::fill_n(rows.data() + size_t(y) * size_t(imageSize.width()) + onImage.left(), onImage.width(), 0u);
    uchar* const first = reinterpret_cast<uchar*>(rows.data());
    const auto origin =
        reinterpret_cast<uchar*>(reinterpret_cast<quintptr>(first) - quintptr(onImage.top()) * quintptr(stride));
    QImage image(origin, imageSize.width(), imageSize.height(), stride, QImage::Format_ARGB32_Premultiplied);
    image.paintEngine()->setSystemClip(QRegion(onImage));
    {
        QPainter p(&image);
        DrawOnOther(&p, m_painter->worldTransform(), draw);
    }
    const QImage picture(first + onImage.left() * 4, onImage.width(), onImage.height(), stride,
                         QImage::Format_ARGB32_Premultiplied);
    return RunsOf(picture, clipped);
}

void CDC::DrawOnOther(QPainter* other, const QTransform& transform, const std::function<void()>& draw)
{
    other->setRenderHints(m_painter->renderHints());
    QPainter* const painter = m_painter;
    const QTransform base = m_baseTransform;
    m_painter = other;
    m_baseTransform = transform;
    other->setWorldTransform(transform);
    draw();
    m_painter = painter;
    m_baseTransform = base;
}

void CDC::DrawDeviceFigure(const DeviceFigure& figure)
{
    const auto draw = [&](const QPainterPath& path) {
        if (figure.fill)
            FillDevicePath(path);
        StrokeDevicePath(path, figure.closed);
    };
    if (figure.path) {
        draw(*figure.path);
        return;
    }
    for (int k = 0; k < figure.count; ++k)
        draw(DevicePathOf(figure.polygons[k], figure.closed));
}
