/*
 * Locates, copies and draws packed DIBs, and draws wide dashed lines as filled polygons. For a
 * dashed line, the path is cut into dashes by length, each dash is widened into a closed outline
 * by OutlinePolyline, and the outlines are filled in one call. The outlines are kept in a cache
 * shared by the painting threads under a mutex, keyed by points, pen measures and directions, so a
 * repaint of the same figure skips the geometry.
 */
#include "objects/dibutil.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "objects/numtext.h"

namespace {

// Checks the block and hands out its header and first row.
struct LockedDib {
    HGLOBAL h;
    // Non-null only while the block is locked and has passed validation; the destructor relies on
    // this to unlock exactly once. Test it before using layout, Info or Bits.
    BYTE* data = nullptr;
    DibLayout layout;
    explicit LockedDib(HGLOBAL block) : h(block)
    {
        if (!h)
            return;
        data = static_cast<BYTE*>(GlobalLock(h));
        if (data && !ValidatePackedDib(data, GlobalSize(h), &layout)) {
            GlobalUnlock(h);
            data = nullptr;
        }
    }
    ~LockedDib()
    {
        if (data)
            GlobalUnlock(h);
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(data); }
    const BYTE* Bits() const { return data + layout.bitsOffset; }
};

// The palette goes in as a background palette and comes back out at the end.
struct PaletteScope {
    CDC* dc;
    CPalette* old = nullptr;
    PaletteScope(CDC* d, CPalette* p) : dc(d)
    {
        if (p)
            old = dc->SelectPalette(p, TRUE);
    }
    ~PaletteScope()
    {
        // old stays null when no palette was given, and then nothing is selected back.
        if (old)
            dc->SelectPalette(old, TRUE);
    }
};

struct Vec {
    double x, y;
};

// A zero vector stays zero instead of being divided by its length; callers test for that with
// IsZero.
Vec Normalized(Vec v)
{
    const double l = std::hypot(v.x, v.y);
    return l > 0 ? Vec{v.x / l, v.y / l} : Vec{0, 0};
}

// The left normal of a direction, normalised.
Vec NormalOf(Vec d)
{
    return Normalized(Vec{-d.y, d.x});
}

// With y counted upward, the result is positive when b points to the left of a, negative to the
// right, and 0 when they are parallel or opposite.
double Cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}

// Direction from a to b with y counted upward.
Vec Dir(const POINT& a, const POINT& b)
{
    return Vec{double(b.x - a.x), double(a.y - b.y)};
}

bool IsZero(Vec v)
{
    return v.x == 0 && v.y == 0;
}

// The miter reaches at most this many half-widths from the path, as the
// platform's default miter limit; sharper corners are cut back to it.
constexpr double kMiterLimit = 10.0;

}  // namespace

int GetDibColorCount(const BITMAPINFOHEADER* pbih)
{
    if (!pbih)
        return 0;
    // An explicit count wins at any depth; the full table size is assumed only when the field is
    // 0.
    if (pbih->biClrUsed != 0)
        return int(pbih->biClrUsed);
    switch (pbih->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int GetDibPaletteSize(const BITMAPINFOHEADER* pbih)
{
    return GetDibColorCount(pbih) * int(sizeof(RGBQUAD));
}

BYTE* FindDibBits(const BITMAPINFOHEADER* pbih)
{
    if (!pbih)
        return nullptr;
    // Example: a 40-byte header at 8 bits with biClrUsed 0 has 256 entries of 4 bytes, so the
    // pixels begin at 40 + 1024 = 1064. Nothing is validated here, so the header must already be
    // sound.
    std::size_t offset = pbih->biSize + std::size_t(GetDibPaletteSize(pbih));
    if (pbih->biCompression == BI_BITFIELDS && pbih->biSize == 40)
        offset += 3 * sizeof(DWORD);
    return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(pbih)) + offset;
}

// The copy is a separate block that the caller must free. NULL comes back for a NULL handle or
// when the allocation fails.
HGLOBAL DuplicateGlobalHandle(HGLOBAL h)
{
    if (!h)
        return nullptr;
    const std::size_t size = GlobalSize(h);
    HGLOBAL copy = GlobalAlloc(GHND, size);
    if (!copy)
        return nullptr;
    const void* from = GlobalLock(h);
    void* to = GlobalLock(copy);
    if (from && to && size)
        std::memcpy(to, from, size);
    GlobalUnlock(copy);
    GlobalUnlock(h);
    return copy;
}

int DrawDib(HDC hDC, const RECT* pDest, HGLOBAL hDib, const RECT* pSrc, CPalette* pPalette, ShrunkPicture* pShrunk)
{
    if (!hDC || !pDest || !pSrc)
        return 0;
    LockedDib dib(hDib);
    if (!dib.data)
        return 0;
    // Declared after dib, so the old palette is selected back before the block is unlocked.
    PaletteScope palette(hDC, pPalette);
    hDC->SetStretchBltMode(COLORONCOLOR);
    // Equal sizes are stretched too, so that the picture follows the mapping on
    // a zoomed screen and on the printer.
    return hDC->StretchDIBits(pDest->left, pDest->top, pDest->right - pDest->left, pDest->bottom - pDest->top,
                              pSrc->left, pSrc->top, pSrc->right - pSrc->left, pSrc->bottom - pSrc->top,
                              dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY, pShrunk);
}

// The result is TRUE on every path, also when nothing could be drawn, so it cannot be used to
// detect a failure.
BOOL DrawDibTransparent(HDC hDC, const RECT* pDest, HGLOBAL hDib, const RECT* pSrc, CPalette* pPalette,
                        COLORREF crTransparent)
{
    if (!hDC || !pDest || !pSrc)
        return TRUE;
    CRect dest = *pDest;
    dest.NormalizeRect();
    // The lambda limits the lock to the conversion; the block is unlocked again before any drawing
    // starts.
    const QImage picture = [&] {
        LockedDib dib(hDib);
        return dib.data ? PackedDibToImage(dib.data, GlobalSize(hDib)) : QImage();
    }();
    if (picture.isNull())
        return TRUE;
    PaletteScope palette(hDC, pPalette);
    CDC mem;
    mem.CreateCompatibleDC(hDC);
    CBitmap bitmap;
    if (!bitmap.Attach(picture))
        return TRUE;
    CBitmap* old = mem.SelectObject(&bitmap);
    hDC->TransparentBlt(dest.left, dest.top, dest.Width(), dest.Height(), &mem, pSrc->left, pSrc->top,
                        pSrc->right - pSrc->left, pSrc->bottom - pSrc->top, crTransparent);
    // The bitmap must leave the memory context before either is destroyed, as GDI requires of a
    // selected object.
    if (old)
        mem.SelectObject(old);
    mem.DeleteDC();
    return TRUE;
}

// Widens a path into one closed polygon of 2n points. Entry k lies on the left of point k and
// entry 2n - 1 - k on its right, so the polygon runs out along one side and back along the other.
// The result is the number of points written, or 0 when the input is unusable or pOut has too
// little room.
int OutlinePolyline(const POINT* pPoints, int n, POINT* pOut, int nOut, int nWidth, const double* pdx,
                    const double* pdy)
{
    if (!pPoints || !pOut || n <= 0 || nOut < 2 * n)
        return 0;
    nOut = 2 * n;
    // One unit is left to the 1-wide pen that strokes the outline. A width of 6 gives w 5, split
    // into 2 on the left and 3 on the right; a width of 1 or less gives 0 on both sides, and the
    // outline falls onto the path.
    const int w = nWidth - 1;
    const int left = w > 0 ? w / 2 : 0;
    const int right = w > 0 ? w - left : 0;

    // The first non-zero segment direction from k forwards (or backwards).
    auto segForward = [&](int k) {
        // Repeated points have no direction, so they are stepped over. If nothing but repeats
        // follows, the nearest real segment before k is used.
        for (int i = k; i + 1 < n; ++i) {
            const Vec d = Dir(pPoints[i], pPoints[i + 1]);
            if (!IsZero(d))
                return d;
        }
        for (int i = k; i > 0; --i) {
            const Vec d = Dir(pPoints[i - 1], pPoints[i]);
            if (!IsZero(d))
                return d;
        }
        return Vec{1, 0};  // every point the same: any direction
    };
    auto segBackward = [&](int k) {
        for (int i = k; i > 0; --i) {
            const Vec d = Dir(pPoints[i - 1], pPoints[i]);
            if (!IsZero(d))
                return d;
        }
        return segForward(k);
    };

    for (int k = 0; k < n; ++k) {
        const POINT& p = pPoints[k];
        Vec d, travel;
        double sL = left, sR = right;
        // A direction supplied by the caller wins over the neighbouring segments and gets the
        // plain half-widths, without a miter. A pair of zeros means that none is given for this
        // point.
        if (pdx && pdy && !(pdx[k] == 0 && pdy[k] == 0)) {
            travel = Vec{pdx[k], pdy[k]};
            d = NormalOf(travel);
        } else if (k == 0) {
            travel = segForward(0);
            d = NormalOf(travel);
        } else if (k == n - 1) {
            travel = segBackward(n - 1);
            d = NormalOf(travel);
        } else {
            const Vec in = segBackward(k);
            const Vec out = segForward(k);
            travel = in;
            // Straight on or straight back: the two directions give no usable bisector, so the
            // normal of the incoming segment serves.
            if (Cross(in, out) == 0) {
                d = NormalOf(in);
            } else {
                const Vec toA = Normalized(Vec{-in.x, -in.y});
                const Vec toC = Normalized(out);
                // The sum of the unit vectors towards both neighbours halves the corner and points
                // to its inner side, which may be left or right of the path.
                d = Normalized(Vec{toA.x + toC.x, toA.y + toC.y});
                // The angle at the corner is pi less the turn of the path there.
                double turn = std::atan2(out.y, out.x) - std::atan2(in.y, in.x);
                // The difference of two angles can leave the half-open range from -pi to pi; it is
                // brought back so that its size is the true turn.
                while (turn > M_PI)
                    turn -= 2 * M_PI;
                while (turn <= -M_PI)
                    turn += 2 * M_PI;
                const double theta = M_PI - std::abs(turn);
                const double s = std::abs(std::sin(theta / 2));
                // At a right angle theta / 2 is 45 degrees and s about 0.707, so the factor is
                // about 1.414 and a half-width of 5 reaches 7.07. This keeps the edges at full
                // distance from both segments.
                const double factor = s > 1.0 / kMiterLimit ? 1.0 / s : kMiterLimit;
                sL = left * factor;
                sR = right * factor;
                // For a nearly straight path the two unit vectors can cancel out completely
                // although the cross product is not 0.
                if (IsZero(d))
                    d = NormalOf(in);
            }
        }
        // d is turned to the left of the travel direction at each point. Otherwise the two sides
        // would swap where the path bends the other way, and the outline would cross itself.
        if (Cross(travel, d) < 0)
            d = Vec{-d.x, -d.y};
        // d counts y upward and the points count it downward, hence the opposite signs for y.
        pOut[k] = CPoint(RoundToInt(p.x + sL * d.x), RoundToInt(p.y - sL * d.y));
        pOut[nOut - 1 - k] = CPoint(RoundToInt(p.x - sR * d.x), RoundToInt(p.y + sR * d.y));
    }
    return nOut;
}

namespace {

// The outlines of a dashed polyline, one polygon per dash, in the units of
// its points.
using DashOutlines = std::vector<std::vector<POINT>>;

void AddDashOutline(DashOutlines& out, const std::vector<POINT>& dash, int nWidth, const double* pdx,
                    const double* pdy, int endVertex)
{
    const int m = int(dash.size());
    // A dash reduced to a single point has no direction and is dropped.
    if (m < 2)
        return;
    std::vector<POINT> outline(size_t(2 * m));
    const double* dx = nullptr;
    const double* dy = nullptr;
    if (pdx && pdy) {
        // endVertex is the direction entry for the last point of the dash, and the points before
        // it take the entries before that. A dash from inside segment 1 over points 2 and 3 into
        // segment 3 has 4 points and endVertex 4, so it uses entries 1 to 4.
        const int first = endVertex - m + 1;
        if (first >= 0) {
            dx = pdx + first;
            dy = pdy + first;
        }
    }
    OutlinePolyline(dash.data(), m, outline.data(), 2 * m, nWidth, dx, dy);
    out.push_back(std::move(outline));
}

DashOutlines ComputeDashOutlines(const POINT* pPoints, int nCount, int nWidth, int nDash, int nGap,
                                 const double* pdx, const double* pdy)
{
    DashOutlines out;
    // Lengths of 0 or less would never advance the walk.
    const double dashLen = nDash > 0 ? nDash : 1;
    const double gapLen = nGap > 0 ? nGap : 1;

    std::vector<POINT> dash;
    dash.reserve(size_t(nCount) + 1);
    // A dash that ends or starts on a corner would otherwise hold the same point twice.
    auto add = [&](POINT p) {
        if (dash.empty() || !(dash.back() == p))
            dash.push_back(p);
    };

    // Three or more points are a closed figure, whose last segment returns to the first point; two
    // points are one open segment.
    const int segments = nCount > 2 ? nCount : 1;
    bool inDash = true;
    double remaining = dashLen;
    add(pPoints[0]);
    int endVertex = 0;
    for (int i = 0; i < segments; ++i) {
        const POINT a = pPoints[i];
        const POINT b = pPoints[(i + 1) % nCount];
        endVertex = i + 1;  // the closing segment ends at the repeated first entry
        const double len = std::hypot(double(b.x - a.x), double(b.y - a.y));
        const double angle = std::atan2(double(b.y - a.y), double(b.x - a.x));
        const double c = std::cos(angle), s = std::sin(angle);
        double pos = 0;
        // remaining is carried from segment to segment, so the pattern runs on round corners. With
        // dash 10, gap 5 and a segment of 12, the dash ends at 10, the gap uses the last 2, and
        // the next dash starts 3 into the following segment. remaining stays above 0, so a segment
        // of length 0 does not enter the loop.
        while (remaining <= len - pos) {
            pos += remaining;
            const POINT p(RoundToInt(a.x + c * pos), RoundToInt(a.y + s * pos));
            if (inDash) {
                add(p);
                AddDashOutline(out, dash, nWidth, pdx, pdy, endVertex);
                dash.clear();
                inDash = false;
                remaining = gapLen;
            } else {
                dash.clear();
                add(p);
                inDash = true;
                remaining = dashLen;
            }
        }
        remaining -= len - pos;
        // The corner becomes part of the running dash, which then bends round it.
        if (inDash)
            add(b);
    }
    // The dash still running at the end is drawn too, so that an outline
    // shorter than one dash does not vanish.
    if (inDash)
        AddDashOutline(out, dash, nWidth, pdx, pdy, endVertex);
    return out;
}

// The dash outlines of the figures of the last paints, so that a repaint does
// not walk every dash again (any painting thread may ask). The outlines follow
// from the points and the pen alone, not from the zoom.
class DashGeometryCache {
public:
    std::shared_ptr<const DashOutlines> Get(const POINT* pPoints, int nCount, int nWidth, int nDash, int nGap,
                                            const double* pdx, const double* pdy)
    {
        Key key;
        key.width = nWidth;
        key.dash = nDash;
        key.gap = nGap;
        key.points.assign(pPoints, pPoints + nCount);
        if (pdx && pdy) {
            // The walk reads the directions up to the repeated first point of
            // a closed figure.
            const size_t n = nCount > 2 ? size_t(nCount) + 1 : size_t(nCount);
            key.dirs.reserve(2 * n);
            // For a closed figure, both arrays must therefore hold nCount + 1 entries.
            key.dirs.insert(key.dirs.end(), pdx, pdx + n);
            key.dirs.insert(key.dirs.end(), pdy, pdy + n);
        }
        // KeyHash just returns this field, so it must be filled in before the key is looked up or
        // stored.
        key.hash = HashOf(key);
        {
            std::lock_guard lock(m_mutex);
            if (auto it = m_kept.find(key); it != m_kept.end())
                return it->second;
        }
        // Computed without the lock, so a long figure does not hold up other threads. Two threads
        // may compute the same figure; the second emplace then fails, its size is not counted, and
        // its caller still gets its own equal outlines.
        auto outlines = std::make_shared<const DashOutlines>(
            ComputeDashOutlines(pPoints, nCount, nWidth, nDash, nGap, pdx, pdy));
        size_t size = key.points.size() + key.dirs.size();
        for (const auto& o : *outlines)
            size += o.size();
        std::lock_guard lock(m_mutex);
        // A full cache is emptied as a whole rather than entry by entry. Outlines still being
        // drawn survive this, because their callers hold a shared pointer.
        if (m_kept.size() >= kMaxFigures || m_size + size > kMaxPoints) {
            m_kept.clear();
            m_size = 0;
        }
        if (m_kept.emplace(std::move(key), outlines).second)
            m_size += size;
        return outlines;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_kept.clear();
        m_size = 0;
    }

private:
    struct Key {
        std::vector<POINT> points;
        std::vector<double> dirs;
        int width = 0, dash = 0, gap = 0;
        size_t hash = 0;
        bool operator==(const Key& o) const
        {
            return hash == o.hash && width == o.width && dash == o.dash && gap == o.gap && points == o.points
                && dirs == o.dirs;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.hash; }
    };
    static size_t HashOf(const Key& k)
    {
        size_t h = std::hash<int>()(k.width) ^ (size_t(k.dash) << 20) ^ (size_t(k.gap) << 40);
        // The casts to uint32_t keep a negative coordinate from spreading its sign bits over the
        // other half.
        for (const POINT& p : k.points)
            h = h * 1000003u ^ (size_t(uint32_t(p.x)) << 32 | uint32_t(p.y));
        for (double d : k.dirs)
            h = h * 1000003u ^ std::hash<double>()(d);
        return h;
    }

    // Enough for every dashed figure of a busy page at a few zooms; a few
    // megabytes at most.
    static constexpr size_t kMaxFigures = 8192;
    static constexpr size_t kMaxPoints = size_t(1) << 21;
    std::mutex m_mutex;
    std::unordered_map<Key, std::shared_ptr<const DashOutlines>, KeyHash> m_kept;
    // The points and direction values counted for the kept entries; it must change together with
    // m_kept, under m_mutex.
    size_t m_size = 0;
};

DashGeometryCache& DashCache()
{
    static DashGeometryCache cache;
    return cache;
}

}  // namespace

void ForgetDashGeometry()
{
    DashCache().Clear();
}

void DrawDashedPolyline(CDC* pDC, const POINT* pPoints, int nCount, int nWidth, int nDash, int nGap,
                        COLORREF crColor, int, const double* pdx, const double* pdy)
{
    if (!pDC || !pPoints || nCount <= 0)
        return;
    // Directions count only as a pair; one array alone is treated as none.
    if (!pdx || !pdy)
        pdx = pdy = nullptr;
    // A single point has no segment to cut into dashes, so it bypasses the cache and is stroked
    // with a pen of the full width.
    if (nCount == 1) {
        CPen pen(PS_SOLID, nWidth, crColor);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(pPoints[0]);
        pDC->LineTo(pPoints[0]);
        if (old)
            pDC->SelectObject(old);
        return;
    }
    const std::shared_ptr<const DashOutlines> outlines =
        DashCache().Get(pPoints, nCount, nWidth, nDash, nGap, pdx, pdy);

    // This pen supplies the one unit that OutlinePolyline leaves out of the width, and it keeps
    // dashes of width 1 visible although their outlines enclose no area.
    CPen pen(PS_SOLID, 1, crColor);
    CBrush brush(crColor);
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->Polygons(*outlines);
    // The old brush and pen go back before the local ones are destroyed at the end of the
    // function.
    if (oldBrush)
        pDC->SelectObject(oldBrush);
    if (oldPen)
        pDC->SelectObject(oldPen);
}
