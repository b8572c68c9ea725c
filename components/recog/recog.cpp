// The rectangle finder. Outline: the page becomes a grey image of the searched
// region, then ink (Otsu, never lighter than a fixed level so that a blank page
// stays blank); long horizontal and vertical runs of ink are the ruled lines
// (text, noise and circles have none); every enclosed region of the line image
// that is close to a rectangle and holds no further rectangle is a cell or a box.
#include "components/recog/recog.h"
#include "platform/dib.h"

#include <opencv2/imgproc.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kDefaultDpi = 200;
constexpr int kLightestInk = 220;           // grey level above which nothing is ink
constexpr double kLineRunMm = 4.0;          // shortest ruled line segment
constexpr double kMinSideMm = 3.0;          // smallest cell side
constexpr double kRangeMarginMm = 3.0;      // looked at beyond the range's edges
constexpr double kMaxSkewDeg = 10.0;
constexpr double kMinFill = 0.9;            // region area over its rectangle's area
constexpr long long kMaxPixels = 400'000'000;

std::uint32_t rd32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t rd16(const BYTE* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

int luma(int r, int g, int b) { return (r * 77 + g * 150 + b * 29) >> 8; }

// One colour channel taken out of a 16- or 32-bit pixel by its mask, as 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        max = m >> shift;
    }
    int get(std::uint32_t px) const { return max ? int(std::uint64_t((px & mask) >> shift) * 255 / max) : 0; }
};

// A packed DIB checked against the bytes of its block.
struct Dib {
    const BYTE* bits = nullptr;
    int width = 0, height = 0, bitCount = 0;
    bool topDown = false;
    std::size_t stride = 0;
    int dpi = kDefaultDpi;
    BYTE palGrey[256] = {};
    Channel r, g, b;

    bool parse(const BYTE* p, std::size_t size)
    {
        DibLayout layout;
        if (!ValidatePackedDib(p, size, &layout))
            return false;
        if ((long long)layout.width * layout.height > kMaxPixels)
            return false;
        BITMAPINFOHEADER bih;
        std::memcpy(&bih, p, sizeof bih);
        width = layout.width;
        height = layout.height;
        topDown = layout.topDown;
        bitCount = layout.bitCount;
        stride = layout.rowBytes;
        bits = p + layout.bitsOffset;
        if (layout.compression == BI_BITFIELDS) {
            // The three masks follow a 40-byte header, or sit inside a longer one.
            r = Channel(rd32(p + 40));
            g = Channel(rd32(p + 44));
            b = Channel(rd32(p + 48));
        } else if (bitCount == 16) {
            r = Channel(0x7C00);
            g = Channel(0x03E0);
            b = Channel(0x001F);
        } else if (bitCount == 32) {
            r = Channel(0xFF0000);
            g = Channel(0x00FF00);
            b = Channel(0x0000FF);
        } else if (bitCount <= 8) {
            // Indexes beyond the table read as black rather than as stray bytes.
            const BYTE* table = p + layout.headerSize + layout.maskBytes;
            for (std::size_t i = 0; i < layout.colorCount; ++i) {
                const BYTE* q = table + 4 * i;
                palGrey[i] = BYTE(luma(q[2], q[1], q[0]));
            }
        }
        const double d = bih.biXPelsPerMeter * kMmPerInch / 1000.0;
        if (d >= 50 && d <= 2400)
            dpi = int(std::lround(d));
        return true;
    }

    // The grey levels of image row y (top-down), columns x0..x1-1.
    void greyRow(int y, int x0, int x1, BYTE* out) const
    {
        const BYTE* row = bits + stride * std::size_t(topDown ? y : height - 1 - y);
        for (int x = x0; x < x1; ++x) {
            int v;
            switch (bitCount) {
            case 1: v = palGrey[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: v = palGrey[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: v = palGrey[row[x]]; break;
            case 16: {
                const std::uint32_t px = rd16(row + 2 * x);
                v = luma(r.get(px), g.get(px), b.get(px));
                break;
            }
            case 24: v = luma(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: {
                const std::uint32_t px = rd32(row + 4 * x);
                v = luma(r.get(px), g.get(px), b.get(px));
                break;
            }
            }
            *out++ = BYTE(v);
        }
    }
};

int mmToPx(double mm, int dpi) { return std::max(1, int(std::lround(mm * dpi / kMmPerInch))); }

// How many line pixels lie outward from a region's edge: walks from `from` along
// `dir` through the line image. The first pixel may still be inside the region
// on a turned page.
int runFrom(const cv::Mat& lines, cv::Point2d from, cv::Point2d dir, int cap)
{
    int run = 0;
    bool started = false;
    for (int k = 0; k < cap + 2; ++k) {
        const cv::Point2d q = from + dir * (k + 0.5);
        const int x = int(std::floor(q.x)), y = int(std::floor(q.y));
        if (x < 0 || y < 0 || x >= lines.cols || y >= lines.rows)
            break;
        if (lines.at<BYTE>(y, x)) {
            started = true;
            if (++run >= cap)
                break;
        } else if (started || k >= 1) {
            break;
        }
    }
    return run;
}

double median(std::vector<int>& v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

struct Found {
    double cx, cy, w, h;  // in region pixels, continuous (a pixel spans [x, x+1))
};

// The rectangle of an enclosed region, widened to the middle of its lines.
bool measureHole(const std::vector<cv::Point>& contour, const cv::Mat& lines, int dpi, Found& out)
{
    const cv::RotatedRect rr = cv::minAreaRect(contour);
    double w = rr.size.width, h = rr.size.height, ang = rr.angle;
    while (ang > 45) { ang -= 90; std::swap(w, h); }
    while (ang <= -45) { ang += 90; std::swap(w, h); }
    if (std::abs(ang) > kMaxSkewDeg)
        return false;
    // The contour runs over the line pixels around the region: the region proper
    // is one pixel narrower.
    w -= 1;
    h -= 1;
    const double minSide = kMinSideMm * dpi / kMmPerInch;
    if (w < minSide || h < minSide)
        return false;
    const double area = cv::contourArea(contour);
    if (area < kMinFill * rr.size.width * rr.size.height)
        return false;

    const double a = ang * CV_PI / 180.0;
    const cv::Point2d u(std::cos(a), std::sin(a)), v(-std::sin(a), std::cos(a));
    const cv::Point2d c(rr.center.x + 0.5, rr.center.y + 0.5);
    const int cap = mmToPx(3.0, dpi);
    double t[4];  // left, right, top, bottom
    const cv::Point2d dirs[4] = {-u, u, -v, v};
    for (int side = 0; side < 4; ++side) {
        std::vector<int> runs;
        const bool vertical = side < 2;
        for (int i = 1; i <= 9; ++i) {
            const double s = 0.1 * i - 0.5;
            cv::Point2d p = vertical ? c + dirs[side] * (w / 2) + v * (s * h) : c + dirs[side] * (h / 2) + u * (s * w);
            const int r = runFrom(lines, p, dirs[side], cap);
            if (r > 0)
                runs.push_back(r);
        }
        t[side] = median(runs);
    }
    const double du = (t[1] - t[0]) / 4, dv = (t[3] - t[2]) / 4;
    const cv::Point2d c2 = c + u * du + v * dv;
    out = {c2.x, c2.y, w + (t[0] + t[1]) / 2, h + (t[2] + t[3]) / 2};
    return true;
}

int depthOf(int i, const std::vector<cv::Vec4i>& tree)
{
    int d = 0;
    for (int p = tree[i][3]; p >= 0; p = tree[p][3])
        ++d;
    return d;
}

std::vector<CRect> findRects(const Dib& dib, CRect range)
{
    const CRect image(0, 0, dib.width, dib.height);
    if (range.IsRectNull()) {
        range = image;
    } else {
        range.NormalizeRect();
        if (!range.IntersectRect(range, image))
            return {};
    }
    CRect area = range;
    const int margin = mmToPx(kRangeMarginMm, dib.dpi);
    area.InflateRect(margin, margin);
    area.IntersectRect(area, image);

    cv::Mat grey(area.Height(), area.Width(), CV_8UC1);
    for (int y = 0; y < grey.rows; ++y)
        dib.greyRow(area.top + y, area.left, area.right, grey.ptr<BYTE>(y));

    cv::Mat ink;
    const double otsu = cv::threshold(grey, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    if (otsu > kLightestInk)
        cv::threshold(grey, ink, kLightestInk, 255, cv::THRESH_BINARY_INV);
    grey.release();

    // A small dilation closes pinholes and keeps the runs of a slightly turned
    // thin line long enough; it widens the lines on both sides alike, so their
    // middles stay where they are.
    cv::dilate(ink, ink, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    const int run = mmToPx(kLineRunMm, dib.dpi);
    cv::Mat hor, ver;
    cv::morphologyEx(ink, hor, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {run, 1}));
    cv::morphologyEx(ink, ver, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, run}));
    ink.release();
    cv::Mat lines = hor | ver;
    hor.release();
    ver.release();

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> tree;
    cv::findContours(lines, contours, tree, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);

    std::vector<char> taken(contours.size(), 0);
    std::vector<Found> found(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (depthOf(int(i), tree) % 2 == 1)
            taken[i] = measureHole(contours[i], lines, dib.dpi, found[i]);

    // A region that holds a taken one (a frame around a table) is no cell.
    std::vector<char> holds(contours.size(), 0);
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (taken[i])
            for (int p = tree[i][3]; p >= 0 && !holds[p]; p = tree[p][3])
                holds[p] = 1;

    std::vector<CRect> out;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (!taken[i] || holds[i])
            continue;
        const Found& f = found[i];
        CRect r(LONG(std::lround(f.cx - f.w / 2)) + area.left, LONG(std::lround(f.cy - f.h / 2)) + area.top,
                LONG(std::lround(f.cx + f.w / 2)) + area.left, LONG(std::lround(f.cy + f.h / 2)) + area.top);
        if (range.PtInRect(r.CenterPoint()))
            out.push_back(r);
    }

    // Reading order: rows by their centres, each row left to right.
    std::sort(out.begin(), out.end(), [](const CRect& a, const CRect& b) {
        return a.top + a.bottom < b.top + b.bottom;
    });
    for (std::size_t s = 0; s < out.size();) {
        std::size_t e = s + 1;
        const LONG cy = out[s].top + out[s].bottom;
        while (e < out.size() && out[e].top + out[e].bottom - cy < std::min(out[s].Height(), out[e].Height()))
            ++e;
        std::sort(out.begin() + long(s), out.begin() + long(e), [](const CRect& a, const CRect& b) {
            return a.left < b.left;
        });
        s = e;
    }
    return out;
}

} // namespace

extern "C" DWORD BmptoMem(HGLOBAL hDib, CRect* pRects, CRect range)
{
    if (!pRects)
        return 0;
    const auto* p = hDib ? static_cast<const BYTE*>(GlobalLock(hDib)) : nullptr;
    if (!p)
        return DWORD(kRecogBadPicture) << 16;
    WORD failure = kRecogOk;
    DWORD n = 0;
    try {
        Dib dib;
        if (dib.parse(p, GlobalSize(hDib))) {
            const std::vector<CRect> rects = findRects(dib, range);
            n = DWORD(std::min<std::size_t>(rects.size(), kBmptoMemMaxRects));
            std::copy_n(rects.begin(), n, pRects);
        } else {
            failure = kRecogBadPicture;
        }
    } catch (const std::bad_alloc&) {
        failure = kRecogNoMemory;
    } catch (const cv::Exception& e) {
        // OpenCV reports a failed allocation of its own through its exception.
        failure = e.code == cv::Error::StsNoMem ? kRecogNoMemory : kRecogFailed;
    }
    GlobalUnlock(hDib);
    return failure ? DWORD(failure) << 16 : n;
}
