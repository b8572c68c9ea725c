// The rectangle finder, loaded from the program folder as the program loads it,
// on pages drawn here at 200 dpi: ruled tables with text in their cells, turned
// and noisy; a print-position test sheet; blank and damaged bitmaps; a search
// that runs out of memory.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "components/recog/recog.h"
#include "platform/dib.h"
#include "platform/library.h"
#include "tests/common/childprocess.h"

namespace {

constexpr int kDpi = 200;

PFN_BmptoMem finder()
{
    static PFN_BmptoMem fn = GetProcAddressAs<PFN_BmptoMem>(LoadLibraryFrom(ORV_BIN_DIR, "Recog.so"), "BmptoMem");
    return fn;
}

void put32(std::vector<BYTE>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = BYTE(v >> (8 * i));
}

// A packed DIB of the image at the given depth; grey palettes below 16 bits
// (the 1-bit one with white first, so that the palette is really looked up).
std::vector<BYTE> packDib(const QImage& src, int bits, bool topDown = false)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const int colours = bits <= 8 ? 1 << bits : 0;
    const std::size_t stride = ((std::size_t(w) * bits + 31) / 32) * 4;
    std::vector<BYTE> b(sizeof(BITMAPINFOHEADER) + 4 * colours + stride * h, 0);
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = w;
    bih.biHeight = topDown ? -h : h;
    bih.biPlanes = 1;
    bih.biBitCount = WORD(bits);
    bih.biSizeImage = DWORD(stride * h);
    bih.biXPelsPerMeter = bih.biYPelsPerMeter = 7874;  // 200 dpi
    std::memcpy(b.data(), &bih, sizeof bih);
    for (int i = 0; i < colours; ++i) {
        const int g = bits == 1 ? (i ? 0 : 255) : i * 255 / (colours - 1);
        b[40 + 4 * i] = b[41 + 4 * i] = b[42 + 4 * i] = BYTE(g);
    }
    BYTE* bitsAt = b.data() + 40 + 4 * colours;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        BYTE* row = bitsAt + stride * std::size_t(topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            const int g = qGray(p);
            switch (bits) {
            case 1: if (g < 128) row[x >> 3] |= BYTE(0x80 >> (x & 7)); break;
            case 4: row[x >> 1] |= BYTE((g * 15 / 255) << ((x & 1) ? 0 : 4)); break;
            case 8: row[x] = BYTE(g); break;
            case 16: {
                const int v = (qRed(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | qBlue(p) >> 3;
                row[2 * x] = BYTE(v);
                row[2 * x + 1] = BYTE(v >> 8);
                break;
            }
            case 24: row[3 * x] = BYTE(qBlue(p)); row[3 * x + 1] = BYTE(qGreen(p)); row[3 * x + 2] = BYTE(qRed(p)); break;
            case 32: row[4 * x] = BYTE(qBlue(p)); row[4 * x + 1] = BYTE(qGreen(p)); row[4 * x + 2] = BYTE(qRed(p)); break;
            }
        }
    }
    return b;
}

HGLOBAL toBlock(const std::vector<BYTE>& bytes)
{
    HGLOBAL h = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

struct Search {
    std::vector<CRect> rects;
    WORD failure = kRecogOk;
};

// Runs the finder over the bitmap; the buffer has a guard entry past its end.
Search search(const std::vector<BYTE>& dib, CRect range = {})
{
    std::vector<CRect> buf(kBmptoMemMaxRects + 1, CRect(-7, -7, -7, -7));
    HGLOBAL h = toBlock(dib);
    const DWORD rc = finder()(h, buf.data(), range);
    GlobalFree(h);
    EXPECT_EQ(buf[kBmptoMemMaxRects], CRect(-7, -7, -7, -7)) << "wrote past the buffer";
    const int n = BmptoMemCount(rc);
    EXPECT_LE(n, kBmptoMemMaxRects);
    return {{buf.begin(), buf.begin() + std::min(n, kBmptoMemMaxRects)}, BmptoMemFailure(rc)};
}

// The rectangles of a search that was made.
std::vector<CRect> find(const std::vector<BYTE>& dib, CRect range = {})
{
    Search s = search(dib, range);
    EXPECT_EQ(s.failure, kRecogOk);
    return std::move(s.rects);
}

// A white 1-bit page of that size, without drawing it first (for pages too
// large to draw).
std::vector<BYTE> blankPage1(int w, int h)
{
    const std::size_t stride = ((std::size_t(w) + 31) / 32) * 4;
    std::vector<BYTE> b(sizeof(BITMAPINFOHEADER) + 8 + stride * std::size_t(h), 0);
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 1;
    bih.biXPelsPerMeter = bih.biYPelsPerMeter = 7874;
    std::memcpy(b.data(), &bih, sizeof bih);
    b[40] = b[41] = b[42] = 255;  // index 0 white
    return b;
}

// The finder in a process whose address space ends a little above what it
// uses already: the search's first large buffer cannot be had. Its exit code
// is the failure reported, or 100 when rectangles came back.
const bool kOutOfMemoryChild = RegisterChildProcess("recog-out-of-memory", [] {
    const PFN_BmptoMem fn = finder();
    if (!fn)
        return 101;
    HGLOBAL h = toBlock(blankPage1(8000, 8000));
    std::vector<CRect> buf(kBmptoMemMaxRects);
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    if (pages <= 0)
        return 102;
    // 64 MB for each grey copy of the page; 16 MB more than now is less.
    rlimit lim{};
    getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = std::min(rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20), lim.rlim_max);
    if (setrlimit(RLIMIT_AS, &lim) != 0)
        return 103;
    const DWORD rc = fn(h, buf.data(), CRect());
    return BmptoMemCount(rc) ? 100 : int(BmptoMemFailure(rc));
});

QImage page(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A ruled table: grid lines at the given coordinates, the outer ones thicker;
// the expected rectangles run along the middles of the lines. The painter may
// be turned; `turn` maps the upright cells to where they land.
struct Table {
    std::vector<int> xs, ys;
    std::vector<QRectF> cells() const
    {
        std::vector<QRectF> r;
        for (std::size_t j = 0; j + 1 < ys.size(); ++j)
            for (std::size_t i = 0; i + 1 < xs.size(); ++i)
                r.emplace_back(QPointF(xs[i], ys[j]), QPointF(xs[i + 1], ys[j + 1]));
        return r;
    }
    void draw(QPainter& p, int inner = 2, int outer = 6, bool withText = true, QColor ink = Qt::black) const
    {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double t = (i == 0 || i + 1 == xs.size()) ? outer : inner;
            p.fillRect(QRectF(xs[i] - t / 2, ys.front() - outer / 2.0, t, ys.back() - ys.front() + outer), ink);
        }
        for (std::size_t j = 0; j < ys.size(); ++j) {
            const double t = (j == 0 || j + 1 == ys.size()) ? outer : inner;
            p.fillRect(QRectF(xs.front() - outer / 2.0, ys[j] - t / 2, xs.back() - xs.front() + outer, t), ink);
        }
        if (!withText)
            return;
        QFont f("IPAGothic");
        f.setPixelSize(28);
        p.setFont(f);
        p.setPen(Qt::black);
        int n = 0;
        const char* words[] = {"請求金額", "口座番号 123-45", "ＴＥＬ", "〒100-0001 東京都", "山田　太郎", "回", "■□", "12,345,678"};
        for (const QRectF& c : cells()) {
            // Text from just inside the left line, some of it touching it.
            const QRectF in = c.adjusted(n % 3 == 0 ? 2 : 8, 4, -4, -4);
            p.drawText(in, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(words[n++ % 8]));
        }
    }
};

void sprinkle(QImage& img, int count, unsigned seed)
{
    std::mt19937 rnd(seed);
    for (int i = 0; i < count; ++i) {
        const int x = int(rnd() % unsigned(img.width())), y = int(rnd() % unsigned(img.height()));
        img.setPixel(x, y, (i % 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
}

// Every expected rectangle found within `tol` pixels on each edge, nothing else.
void expectRects(const std::vector<CRect>& got, const std::vector<QRectF>& want, double tol)
{
    EXPECT_EQ(got.size(), want.size());
    for (const QRectF& w : want) {
        bool hit = false;
        for (const CRect& g : got)
            hit |= std::abs(g.left - w.left()) <= tol && std::abs(g.right - w.right()) <= tol
                   && std::abs(g.top - w.top()) <= tol && std::abs(g.bottom - w.bottom()) <= tol;
        EXPECT_TRUE(hit) << "missing " << w.left() << "," << w.top() << " - " << w.right() << "," << w.bottom();
    }
}

// The upright rectangle of the same centre and size as `r` turned by `t`.
QRectF turned(const QTransform& t, const QRectF& r)
{
    const QPointF c = t.map(r.center());
    return {c.x() - r.width() / 2, c.y() - r.height() / 2, r.width(), r.height()};
}

const Table kTable{{150, 450, 650, 900, 1080}, {200, 280, 360, 460, 540, 600}};

TEST(Recog, LibraryLoadsFromTheProgramFolder)
{
    ASSERT_NE(finder(), nullptr);
}

TEST(Recog, TurnedNoisyTableWithTextGivesEveryCell)
{
    ASSERT_NE(finder(), nullptr);
    QImage img = page(1250, 800);
    QTransform t;
    t.translate(625, 400).rotate(0.5).translate(-625, -400);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setTransform(t);
        kTable.draw(p);
    }
    sprinkle(img, 4000, 1);
    std::vector<QRectF> want;
    for (const QRectF& c : kTable.cells())
        want.push_back(turned(t, c));
    const std::vector<CRect> got = find(packDib(img, 24));
    expectRects(got, want, 2);
    // Reading order: the first row left to right comes first.
    ASSERT_GE(got.size(), 4u);
    EXPECT_LT(got[0].left, got[1].left);
    EXPECT_LT(got[1].left, got[2].left);
    EXPECT_LT(got[3].top, got[4].top + 20);
}

TEST(Recog, EveryPixelFormatReadsTheSame)
{
    ASSERT_NE(finder(), nullptr);
    // Blue lines on orange paper: with red and blue mixed up the lines would be
    // lighter than the paper.
    QImage img = page(1250, 800);
    img.fill(qRgb(255, 128, 0));
    {
        QPainter p(&img);
        kTable.draw(p, 2, 6, false, QColor(0, 128, 255));
    }
    const std::vector<QRectF> want = kTable.cells();
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        expectRects(find(packDib(img, bits)), want, 1);
    }
    SCOPED_TRACE("top-down");
    expectRects(find(packDib(img, 24, true)), want, 1);

    // 16 bits as 5-6-5 with its masks after the header.
    SCOPED_TRACE("bit fields");
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    const std::size_t stride = ((std::size_t(rgb.width()) * 16 + 31) / 32) * 4;
    std::vector<BYTE> b(52 + stride * rgb.height(), 0);
    const std::vector<BYTE> head = packDib(QImage(1, 1, QImage::Format_RGB32), 16);
    std::copy_n(head.begin(), 40, b.begin());
    put32(b, 4, rgb.width());
    put32(b, 8, rgb.height());
    put32(b, 16, 3);
    put32(b, 40, 0xF800);
    put32(b, 44, 0x07E0);
    put32(b, 48, 0x001F);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            const int v = (qRed(p) >> 3) << 11 | (qGreen(p) >> 2) << 5 | qBlue(p) >> 3;
            BYTE* at = b.data() + 52 + stride * std::size_t(rgb.height() - 1 - y) + 2 * x;
            at[0] = BYTE(v);
            at[1] = BYTE(v >> 8);
        }
    expectRects(find(b), want, 1);
}

TEST(Recog, TestSheetBoxIsFoundWhereItWasPrinted)
{
    ASSERT_NE(finder(), nullptr);
    // The print-position test sheet at 200 dpi: a 2 x 3 inch box drawn with a
    // 0.06 inch pen from (2, 2) inches, and an arrow in the corner, scanned a
    // little turned and shifted.
    QImage img = page(1654, 2339);
    QTransform t;
    t.translate(13, -5).translate(600, 700).rotate(-0.4).translate(-600, -700);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(t);
        p.setPen(QPen(Qt::black, 12));
        p.drawRect(QRectF(400, 400, 400, 600));
        p.drawPolyline(QPolygonF{{216, 230}, {200, 200}, {230, 216}, {200, 200}, {340, 340}});
    }
    sprinkle(img, 3000, 2);
    expectRects(find(packDib(img, 8)), {turned(t, QRectF(400, 400, 400, 600))}, 1.5);
}

TEST(Recog, RangeLimitsTheSearch)
{
    ASSERT_NE(finder(), nullptr);
    // Two tables side by side.
    const Table right{{1200, 1400, 1600}, {200, 300, 420}};
    QImage img = page(1700, 800);
    {
        QPainter p(&img);
        kTable.draw(p);
        right.draw(p);
    }
    const std::vector<BYTE> dib = packDib(img, 24);
    expectRects(find(dib), [&] {
        auto all = kTable.cells();
        for (const QRectF& c : right.cells())
            all.push_back(c);
        return all;
    }(), 1);

    // Around the right table, drawn a little inside its outer lines.
    expectRects(find(dib, CRect(1205, 205, 1595, 415)), right.cells(), 1);
    // Un-normalised, the same.
    expectRects(find(dib, CRect(1595, 415, 1205, 205)), right.cells(), 1);

    // Through the left table: the first column wholly, the second only a
    // quarter of its width, so none of its cells.
    std::vector<QRectF> firstColumn;
    for (const QRectF& c : kTable.cells())
        if (c.left() == 150)
            firstColumn.push_back(c);
    expectRects(find(dib, CRect(100, 150, 500, 650)), firstColumn, 1);

    EXPECT_TRUE(find(dib, CRect(2000, 0, 2400, 800)).empty());
    EXPECT_TRUE(find(dib, CRect(1000, 100, 1150, 700)).empty());  // between the tables
}

TEST(Recog, NothingOnBlankOrUnruledPages)
{
    ASSERT_NE(finder(), nullptr);
    QImage blank = page(1654, 1169);
    sprinkle(blank, 5000, 3);
    EXPECT_TRUE(find(packDib(blank, 24)).empty());
    EXPECT_TRUE(find(packDib(page(300, 200), 1)).empty());

    // Faint paper texture is no ink.
    QImage grain = page(800, 600);
    std::mt19937 rnd(4);
    for (int y = 0; y < grain.height(); ++y)
        for (int x = 0; x < grain.width(); ++x) {
            const int g = 235 + int(rnd() % 21);
            grain.setPixel(x, y, qRgb(g, g, g));
        }
    EXPECT_TRUE(find(packDib(grain, 8)).empty());

    // Text, a circle and an open bracket shape are no boxes.
    QImage shapes = page(1200, 800);
    {
        QPainter p(&shapes);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f("IPAGothic");
        f.setPixelSize(28);
        p.setFont(f);
        for (int i = 0; i < 8; ++i)
            p.drawText(100, 100 + 40 * i, QString::fromUtf8("回路図の口座番号と日付を記入してください。□■"));
        p.setPen(QPen(Qt::black, 4));
        p.drawEllipse(QRectF(800, 450, 250, 250));
        p.drawPolyline(QPolygonF{{500, 450}, {300, 450}, {300, 700}, {500, 700}});
    }
    EXPECT_TRUE(find(packDib(shapes, 24)).empty());
}

TEST(Recog, NeverMoreThanTheBufferHolds)
{
    ASSERT_NE(finder(), nullptr);
    Table grid;
    for (int i = 0; i <= 50; ++i)
        grid.xs.push_back(20 + 30 * i);
    for (int j = 0; j <= 45; ++j)
        grid.ys.push_back(20 + 30 * j);
    QImage img = page(1560, 1410);
    {
        QPainter p(&img);
        grid.draw(p, 2, 2, false);
    }
    const std::vector<CRect> got = find(packDib(img, 1));
    EXPECT_EQ(got.size(), std::size_t(kBmptoMemMaxRects));  // of 2250 cells
}

TEST(Recog, DamagedOrOversizedBitmapsAreReportedAsSuch)
{
    ASSERT_NE(finder(), nullptr);
    QImage img = page(400, 300);
    {
        QPainter p(&img);
        Table{{50, 200, 350}, {50, 150, 250}}.draw(p, 2, 2, false);
    }
    const std::vector<BYTE> good = packDib(img, 8);
    ASSERT_EQ(find(good).size(), 4u);

    auto with = [&](std::size_t at, std::uint32_t v, int width = 4) {
        std::vector<BYTE> b = good;
        for (int i = 0; i < width; ++i)
            b[at + i] = BYTE(v >> (8 * i));
        return b;
    };
    std::vector<std::vector<BYTE>> bad = {
        std::vector<BYTE>(good.begin(), good.end() - 1),  // last row short
        std::vector<BYTE>(good.begin(), good.begin() + 39),
        with(0, 12),           // header too small
        with(0, 0x7fffffff),   // header beyond the block
        with(4, 0),            // no width
        with(4, 0x80000000u),  // negative width
        with(8, 0),            // no height
        with(8, 0x80000000u),
        with(8, 100000),       // rows beyond the block
        with(12, 2, 2),        // two planes
        with(14, 7, 2),        // no such depth
        with(16, 1),           // run-length coded
        with(32, 257),         // more colours than the depth allows
        blankPage1(20001, 20000),  // more pixels than the finder takes
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        const Search s = search(bad[i]);
        EXPECT_TRUE(s.rects.empty()) << i;
        EXPECT_EQ(s.failure, kRecogBadPicture) << i;
    }

    std::vector<CRect> buf(kBmptoMemMaxRects);
    EXPECT_EQ(BmptoMemFailure(finder()(nullptr, buf.data(), CRect())), kRecogBadPicture);
    HGLOBAL h = toBlock(good);
    EXPECT_EQ(finder()(h, nullptr, CRect()), 0u);
    GlobalFree(h);
}

TEST(Recog, RunningOutOfMemoryIsReportedAsSuch)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A sanitizer's allocator says "no memory" as malloc does instead of
    // ending the process.
    for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
        const QString key = QString::fromLatin1(name);
        const QString old = env.value(key);
        env.insert(key, old + (old.isEmpty() ? "" : ":") + QStringLiteral("allocator_may_return_null=1"));
    }
    StartChildProcess(child, "recog-out-of-memory", env);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), int(kRecogNoMemory)) << child.readAll().toStdString();
}

} // namespace
