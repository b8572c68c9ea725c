// Straight writes into the image under a painter, for the two things drawn
// most often (solid rectangles and glyph copies): each painter call costs far
// more than the few pixels it changes. Only where the result is the raster
// engine's to the bit.
#include <QPaintEngine>
#include <cmath>
#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "platform/dc_internal.h"

// Tells whether a painter's pixels may be written directly, and where. An empty target means the
// caller must go through the painter, as DrawGlyphs does with drawImage. The result is a snapshot:
// a change to the painter's transform or clip, or to the image's buffer, makes it stale, so take
// it just before drawing.
DirectTarget DirectTargetOf(QPainter* p)
{
    if (!p || !p->isActive())
        return {};
    QPaintEngine* e = p->paintEngine();
    QPaintDevice* d = e ? e->paintDevice() : nullptr;
    // The direct writers know one clip rectangle and plain source-over or replacement at full
    // opacity, so any other painter state is turned down. The device type check is also what makes
    // the cast below valid.
    if (!d || e->type() != QPaintEngine::Raster || d->devType() != QInternal::Image || p->hasClipping() ||
        p->opacity() != 1.0 || p->compositionMode() != QPainter::CompositionMode_SourceOver)
        return {};
    // A shared image is refused because bits() would detach it, and the writes would land in a new
    // copy of the pixels.
    auto* img = static_cast<QImage*>(d);
    // Formats whose pixels are the premultiplied colours themselves.
    if (!img->isDetached() ||
        (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32_Premultiplied))
        return {};
    const QTransform& t = p->deviceTransform();
    // Only whole-pixel shifts qualify: an offset of 12.0 passes, 12.5 does not.
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return {};
    QRect bounds = img->rect();
    // The system clip is separate from the painter's own, so hasClipping() does not report it.
    // Empty means no limit; a single rectangle narrows the bounds, while several cannot be
    // expressed by them.
    const QRegion system = e->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1)
            return {};
        bounds &= system.boundingRect();
    }
    return {img->bits(), img->bytesPerLine(), QPoint(int(t.dx()), int(t.dy())), bounds, img->rect()};
}

namespace {

// The engine's source-over of a premultiplied pixel s onto d: s + d * (255 -
// alpha of s) / 255, each byte rounded as the engine rounds.
inline quint32 BlendPixel(quint32 s, quint32 d)
{
    const quint32 a = 255 - (s >> 24);
    // Two channels share one multiplication, 16 bits apart. The largest product, 255 * 255 =
    // 65025, fits its 16 bits and cannot spill into the neighbour.
    quint32 t = (d & 0xff00ff) * a;
    // Division by 255 with rounding, without a divide. For a byte of 200 and a = 127: 25400 + 99 +
    // 128 = 25627, and shifted by 8 that is 100 (the exact value is 99.6).
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 u = ((d >> 8) & 0xff00ff) * a;
    // Alpha and green are left in the high bytes of their halves, which is already their place in
    // the pixel, so there is no final shift.
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    // No byte can carry into the next as long as s is premultiplied: its colours are at most its
    // alpha, and the scaled d is at most 255 minus that alpha. A destination alpha of 255 stays
    // 255.
    return s + (u | t);
}

void BlendPixelsPlain(const quint32* s, quint32* d, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i])
            d[i] = BlendPixel(s[i], d[i]);
}

#ifdef __x86_64__
// The same, eight pixels at a time in 16-bit lanes: the same products and
// roundings.
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i src, __m256i dst)
{
    const __m256i lowBytes = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
    __m256i a = _mm256_xor_si256(_mm256_srli_epi32(src, 24), _mm256_set1_epi32(0xff));
    // The inverse alpha is copied into the upper 16-bit lane too, so both channels of a pixel are
    // multiplied by it.
    a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(dst, lowBytes), a);
    // The sum peaks at 65025 + 254 + 128 = 65407, so the unsigned 16-bit lanes do not overflow.
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
    __m256i ag = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(dst, 8), lowBytes), a);
    ag = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half), 8);
    return _mm256_add_epi32(src, _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
}

// Clear pixels leave the image as it is, opaque ones replace it; the last
// few go through a mask.
__attribute__((target("avx2"))) void BlendPixelsAvx2(const quint32* s, quint32* d, int n)
{
    const __m256i alphas = _mm256_set1_epi32(int(0xff000000));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(src, src))
            continue;
        // True only when all eight alphas are 255. A mixed group goes through Blend8, which gives
        // the same result for its clear and opaque pixels.
        if (_mm256_testc_si256(src, alphas)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Blend8(src, dst));
    }
    if (i < n) {
        // Selects the lanes below the number left: with n = 11, i is 8 and lanes 0 to 2 are set.
        // Memory past the run is neither read nor written.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i src = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), mask);
        if (!_mm256_testz_si256(src, src)) {
            const __m256i dst = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), mask);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask, Blend8(src, dst));
        }
    }
}

__attribute__((target("avx2"))) void FillPixelsAvx2(quint32* d, int n, quint32 pixel)
{
    const __m256i v = _mm256_set1_epi32(int(pixel));
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
    for (; i < n; ++i)
        d[i] = pixel;
}
#endif

void FillPixelsPlain(quint32* d, int n, quint32 pixel)
{
    std::fill_n(d, n, pixel);
}

bool HasAvx2()
{
#ifdef __x86_64__
    // Asked once and kept. The AVX2 functions are compiled for that instruction set regardless of
    // the build's own target, so they may be called only when this is true.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

using BlendPixelsFn = void (*)(const quint32*, quint32*, int);
using FillPixelsFn = void (*)(quint32*, int, quint32);

FillPixelsFn PixelFill()
{
#ifdef __x86_64__
    return HasAvx2() ? FillPixelsAvx2 : FillPixelsPlain;
#else
    return FillPixelsPlain;
#endif
}

}  // namespace

// Blends a glyph copy at a position in painter coordinates. The rows are read as 32-bit
// premultiplied pixels, the format ImageOfLocked renders.
void BlendDirect(const DirectTarget& target, QPoint at, const QImage& glyph)
{
#ifdef __x86_64__
    static const BlendPixelsFn blend = HasAvx2() ? BlendPixelsAvx2 : BlendPixelsPlain;
#else
    static const BlendPixelsFn blend = BlendPixelsPlain;
#endif
    const QPoint to = at + target.shift;
    const QRect r = QRect(to, glyph.size()).intersected(target.bounds);
    if (r.isEmpty())
        return;
    const uchar* src = glyph.constBits();
    const qsizetype srcStride = glyph.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* d = reinterpret_cast<quint32*>(target.bits + y * target.stride) + r.left();
        // Skips the source pixels cut off at the left: a glyph landing at x = -3 with bounds from
        // 0 starts at its fourth pixel.
        const auto* s = reinterpret_cast<const quint32*>(src + (y - to.y()) * srcStride) + (r.left() - to.x());
        blend(s, d, r.width());
    }
}

void FillDirect(const DirectTarget& target, const QRect& rect, QColor color)
{
    static const FillPixelsFn fill = PixelFill();
    const QRect r = rect.translated(target.shift).intersected(target.bounds);
    // Alpha is forced to 255: the fill replaces pixels and never blends, whatever the colour's own
    // alpha.
    const quint32 pixel = color.rgba() | 0xff000000;
    // If nothing overlaps, the intersection is an empty rectangle with its bottom above its top,
    // and no row is visited.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        quint32* d = reinterpret_cast<quint32*>(target.bits + y * target.stride) + r.left();
        if (r.width() == 1)
            *d = pixel;  // the sides of frames
        else
            fill(d, r.width(), pixel);
    }
}

// Draws a picture stored as horizontal runs. A positive len is that many pixels of the colour in
// value; a negative one copies its absolute length from pixels, starting at index value. Both
// replace what was there.
void DrawRunsDirect(const DirectTarget& target, QPoint at, const std::vector<PixelRun>& runs, const quint32* pixels)
{
    static const FillPixelsFn fill = PixelFill();
    const QPoint to = at + target.shift;
    // QRect's right and bottom are inclusive, so one is added to make these limits exclusive.
    const int left = target.bounds.left(), right = target.bounds.right() + 1;
    const int top = target.bounds.top(), bottom = target.bounds.bottom() + 1;
    // The runs go down the rows: skip those above, stop below.
    auto it = runs.begin();
    while (it != runs.end() && it->y + to.y() < top)
        ++it;
    // Stopping here relies on y never decreasing along the list; a higher run placed after a lower
    // one could be lost.
    for (; it != runs.end() && it->y + to.y() < bottom; ++it) {
        const int len = std::abs(it->len);
        const int x0 = std::max(it->x + to.x(), left), x1 = std::min(it->x + to.x() + len, right);
        if (x1 <= x0)
            continue;
        quint32* d = reinterpret_cast<quint32*>(target.bits + (it->y + to.y()) * target.stride) + x0;
        if (it->len > 0) {
            if (x1 - x0 == 1)
                *d = it->value;
            else
                fill(d, x1 - x0, it->value);
        } else {
            // The bracket is the part clipped at the left: a run at x = 5 with to.x() = -8 would
            // start at -3, so with left = 0 copying begins 3 pixels in.
            std::copy_n(pixels + it->value + (x0 - it->x - to.x()), x1 - x0, d);
        }
    }
}

namespace {

// Expands three-byte pixels, lowest channel first, to 32 bits with alpha 255.
void WidenRowPlain(const uchar* s, quint32* d, int n)
{
    for (int x = 0; x < n; ++x, s += 3)
        d[x] = 0xff000000u | quint32(s[2]) << 16 | quint32(s[1]) << 8 | s[0];
}

#ifdef __x86_64__
// Four pixels at a time: their twelve bytes spread to sixteen, alpha set.
// Each load reads sixteen bytes, so it stops while two more pixels follow
// and the last ones go one by one.
__attribute__((target("ssse3"))) void WidenRowSsse3(const uchar* s, quint32* d, int n)
{
    // An index of -1 makes the shuffle write a zero byte, which the alpha is then OR-ed into.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xff000000));
    int x = 0;
    // Six pixels are 18 bytes and cover the 16-byte load; five would be only 15. With n = 9 one
    // round runs and five pixels are left for the plain loop.
    for (; x + 6 <= n; x += 4, s += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(_mm_shuffle_epi8(v, spread), alpha));
    }
    WidenRowPlain(s, d + x, n - x);
}
#endif

}  // namespace

// Copies a picture of three bytes per pixel with its rows in reverse order, replacing the pixels
// under it.
void CopyUpsideDownDirect(const DirectTarget& target, QPoint at, const QImage& picture)
{
#ifdef __x86_64__
    static const auto widen = __builtin_cpu_supports("ssse3") ? WidenRowSsse3 : WidenRowPlain;
#else
    static const auto widen = WidenRowPlain;
#endif
    const QPoint to = at + target.shift;
    const QRect r = QRect(to, picture.size()).intersected(target.bounds);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* s = picture.constScanLine(picture.height() - 1 - (y - to.y())) + 3 * (r.left() - to.x());
        quint32* d = reinterpret_cast<quint32*>(target.bits + y * target.stride) + r.left();
        widen(s, d, r.width());
    }
}
