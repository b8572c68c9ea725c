#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <cstring>
#include <malloc.h>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dc.h"
#include "platform/fontmap.h"
#include "platform/overlay.h"

#include "tests/common/dibtest.h"
#include "tests/common/render.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

bool IsInk(const QImage& img, int x, int y)
{
    return At(img, x, y) != kWhite;
}

// The bounding box of all pixels that are not white.
QRect InkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (IsInk(img, x, y))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

}  // namespace

TEST(DeviceContext, RectangleLeavesOutRightAndBottomEdges)
{
    const QImage img = Render(40, 40, [](CDC& dc) {
        CBrush red(kRed);
        dc.SelectObject(&red);
        dc.Rectangle(10, 10, 20, 20);
    });
    // The one-pixel frame lies on the outermost pixels inside the rectangle.
    EXPECT_EQ(At(img, 10, 10), kBlack);
    EXPECT_EQ(At(img, 19, 19), kBlack);
    EXPECT_EQ(At(img, 19, 15), kBlack);
    EXPECT_EQ(At(img, 15, 19), kBlack);
    EXPECT_EQ(At(img, 20, 15), kWhite);
    EXPECT_EQ(At(img, 15, 20), kWhite);
    EXPECT_EQ(At(img, 9, 15), kWhite);
    EXPECT_EQ(At(img, 11, 11), kRed);
    EXPECT_EQ(At(img, 18, 18), kRed);
}

TEST(DeviceContext, RectangleEdgesFollowTheMapping)
{
    // At 3/2 the rectangle (10, 10)-(20, 20) covers device pixels 15 to 29.
    const QImage img = Render(60, 60, [](CDC& dc) {
        Zoom(dc, 3, 2);
        CPen none(PS_NULL, 0, 0);
        dc.SelectObject(&none);
        CBrush red(kRed);
        dc.SelectObject(&red);
        dc.Rectangle(10, 10, 20, 20);
    });
    EXPECT_EQ(InkBox(img), QRect(QPoint(15, 15), QPoint(29, 29)));
}

TEST(DeviceContext, LineToLeavesOutTheLastPixel)
{
    const QImage img = Render(40, 40, [](CDC& dc) {
        dc.MoveTo(5, 5);
        dc.LineTo(15, 5);
        dc.MoveTo(30, 10);
        dc.LineTo(30, 20);
        dc.MoveTo(2, 30);
        dc.LineTo(2, 30);  // to the same point: nothing
    });
    EXPECT_TRUE(IsInk(img, 5, 5));
    EXPECT_TRUE(IsInk(img, 14, 5));
    EXPECT_FALSE(IsInk(img, 15, 5));
    EXPECT_FALSE(IsInk(img, 4, 5));
    EXPECT_TRUE(IsInk(img, 30, 10));
    EXPECT_TRUE(IsInk(img, 30, 19));
    EXPECT_FALSE(IsInk(img, 30, 20));
    EXPECT_FALSE(IsInk(img, 2, 30));
}

TEST(DeviceContext, PenWidths)
{
    // Widths 0 and 1 are one device pixel at any zoom; wider pens are logical
    // units with round ends.
    struct Case { int width; int num, den; int rows; };
    const Case cases[] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {1, 3, 1, 1}, {3, 1, 1, 3}, {3, 2, 1, 6}, {5, 1, 1, 5}};
    for (const Case& c : cases) {
        const QImage img = Render(200, 100, [&](CDC& dc) {
            Zoom(dc, c.num, c.den);
            CPen pen(PS_SOLID, c.width, kBlack);
            dc.SelectObject(&pen);
            dc.MoveTo(10, 20);
            dc.LineTo(40, 20);
        });
        const int mid = 25 * c.num / c.den;
        int rows = 0;
        for (int y = 0; y < img.height(); ++y)
            rows += IsInk(img, mid, y);
        EXPECT_EQ(rows, c.rows) << "width " << c.width << " zoom " << c.num << "/" << c.den;
    }
    // A single point with a wide pen leaves a dot of the pen's width.
    const QImage dot = Render(40, 40, [](CDC& dc) {
        CPen pen(PS_SOLID, 5, kBlack);
        dc.SelectObject(&pen);
        dc.MoveTo(20, 20);
        dc.LineTo(20, 20);
    });
    const QRect box = InkBox(dot);
    EXPECT_EQ(box.width(), 5);
    EXPECT_EQ(box.height(), 5);
    EXPECT_TRUE(box.contains(20, 20));
}

TEST(DeviceContext, DottedPenFillsItsGapsWhenOpaque)
{
    auto row = [](int mode) {
        const QImage img = Render(40, 10, [&](CDC& dc) {
            CPen dot(PS_DOT, 0, kBlack);
            dc.SelectObject(&dot);
            dc.SetBkColor(kBlue);
            dc.SetBkMode(mode);
            dc.MoveTo(0, 5);
            dc.LineTo(30, 5);
        });
        std::string s;
        for (int x = 0; x < 12; ++x)
            s += At(img, x, 5) == kBlack ? '#' : At(img, x, 5) == kBlue ? 'b' : '.';
        return s;
    };
    EXPECT_EQ(row(OPAQUE), "###bbb###bbb");
    EXPECT_EQ(row(TRANSPARENT), "###...###...");
}

TEST(DeviceContext, HatchGapsTakeTheBackgroundColourWhenOpaque)
{
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            const QImage img = Render(40, 40, [&](CDC& dc) {
                const LOGBRUSH lb{BS_HATCHED, kRed, hatch};
                CBrush brush;
                brush.CreateBrushIndirect(&lb);
                dc.SelectObject(&brush);
                CPen none(PS_NULL, 0, 0);
                dc.SelectObject(&none);
                dc.SetBkColor(kBlue);
                dc.SetBkMode(mode);
                dc.Rectangle(0, 0, 32, 32);
            });
            int red = 0, gap = 0, other = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const COLORREF c = At(img, x, y);
                    if (c == kRed)
                        ++red;
                    else if (c == (mode == OPAQUE ? kBlue : kWhite))
                        ++gap;
                    else
                        ++other;
                }
            EXPECT_GT(red, 0) << hatch;
            EXPECT_GT(gap, red) << hatch;
            EXPECT_EQ(other, 0) << hatch << " mode " << mode;
            EXPECT_EQ(At(img, 32, 5), kWhite);
        }
    }
}

TEST(DeviceContext, MappingConvertsBothWaysAndSaves)
{
    CDC dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(10, 20);
    dc.SetWindowExt(2, 2);
    dc.SetViewportExt(3, 3);
    dc.SetViewportOrg(-5, 7);
    CPoint p(11, 21);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(-5 + 2, 7 + 2));  // 1.5 rounds away from zero
    p = CPoint(-3, 9);
    dc.DPtoLP(&p);
    EXPECT_EQ(p, CPoint(11, 21));
    CRect r(10, 20, 14, 24);
    dc.LPtoDP(&r);
    EXPECT_EQ(r, CRect(-5, 7, 1, 13));

    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);  // keeps the origins
    EXPECT_EQ(dc.GetWindowOrg(), CPoint(10, 20));
    EXPECT_EQ(dc.GetViewportExt(), CSize(1, 1));
    p = CPoint(10, 20);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(-5, 7));
    dc.RestoreDC(saved);
    EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(dc.GetViewportExt(), CSize(3, 3));
    EXPECT_EQ(dc.GetWindowExt(), CSize(2, 2));
}

TEST(DeviceContext, DeviceCaps)
{
    QImage img(960, 480, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    QPainter p(&img);
    CDC dc(&p);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
}

TEST(DeviceContext, ClipToAPathAndRelease)
{
    const QImage img = Render(60, 60, [](CDC& dc) {
        const int save = dc.SaveDC();
        dc.BeginPath();
        const POINT tri[3] = {{0, 0}, {40, 0}, {0, 40}};
        dc.Polygon(tri, 3);
        dc.EndPath();
        dc.SelectClipPath(RGN_AND);
        CRect box;
        dc.GetClipBox(&box);
        EXPECT_EQ(box, CRect(0, 0, 40, 40));
        const CRect outside(45, 45, 50, 50), inside(2, 2, 5, 5);
        EXPECT_FALSE(dc.RectVisible(&outside));
        EXPECT_TRUE(dc.RectVisible(&inside));
        dc.FillSolidRect(CRect(0, 0, 60, 30), kRed);
        dc.SelectClipRgn(nullptr);
        dc.RestoreDC(save);
        dc.FillSolidRect(CRect(0, 50, 60, 60), kBlue);
    });
    EXPECT_EQ(At(img, 2, 2), kRed);
    EXPECT_EQ(At(img, 35, 20), kWhite);  // outside the triangle
    EXPECT_EQ(At(img, 55, 55), kBlue);   // the clip was released
}

TEST(DeviceContext, PolygonRegionPointTest)
{
    CRgn rgn;
    const POINT pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_TRUE(rgn.CreatePolygonRgn(pts, 4, ALTERNATE));
    EXPECT_TRUE(rgn.PtInRegion(0, 0));
    EXPECT_TRUE(rgn.PtInRegion(9, 9));
    EXPECT_FALSE(rgn.PtInRegion(10, 5));
    EXPECT_FALSE(rgn.PtInRegion(5, 10));
    // Alternate filling leaves the inner square of a doubled outline out.
    CRgn ring;
    const POINT twice[8] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    ring.CreatePolygonRgn(twice, 8, ALTERNATE);
    EXPECT_TRUE(ring.PtInRegion(2, 2));
}

TEST(DeviceContext, PathPointsComeBackInLogicalUnits)
{
    CDC dc;
    Zoom(dc, 3, 1);
    dc.BeginPath();
    const POINT bez[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    dc.PolyBezier(bez, 4);
    dc.CloseFigure();
    dc.EndPath();
    std::vector<POINT> pts(4);
    std::vector<BYTE> types(4);
    ASSERT_EQ(dc.GetPath(pts.data(), types.data(), 4), 4);
    EXPECT_EQ(types[0], PT_MOVETO);
    EXPECT_EQ(types[1], PT_BEZIERTO);
    EXPECT_EQ(types[3], PT_BEZIERTO | PT_CLOSEFIGURE);
    EXPECT_EQ(pts[2], CPoint(10, 10));

    ASSERT_TRUE(dc.FlattenPath());
    const int n = dc.GetPath(nullptr, nullptr, 0);
    ASSERT_GT(n, 4);
    pts.resize(size_t(n));
    types.resize(size_t(n));
    EXPECT_EQ(dc.GetPath(pts.data(), types.data(), n), n);
    EXPECT_EQ(pts.front(), CPoint(0, 0));
    EXPECT_EQ(pts.back(), CPoint(0, 10));
    for (int i = 1; i < n; ++i) {
        EXPECT_EQ(types[size_t(i)] & ~PT_CLOSEFIGURE, PT_LINETO);
        EXPECT_LE(pts[size_t(i)].x, 8);  // the curve bulges to x = 7.5
    }
}

TEST(DeviceContext, StrokeAndFillPath)
{
    const QImage img = Render(40, 40, [](CDC& dc) {
        CBrush red(kRed);
        dc.SelectObject(&red);
        dc.BeginPath();
        dc.MoveTo(5, 5);
        dc.LineTo(30, 5);
        dc.LineTo(30, 30);
        dc.LineTo(5, 30);
        dc.CloseFigure();
        dc.EndPath();
        dc.StrokeAndFillPath();
    });
    EXPECT_EQ(At(img, 5, 5), kBlack);
    EXPECT_EQ(At(img, 30, 30), kBlack);
    EXPECT_EQ(At(img, 15, 15), kRed);
}

TEST(DeviceContext, StretchDibitsMirrorsOnNegativeExtents)
{
    // Left half red, right half blue; top row black.
    HGLOBAL block = dibtest::MakeDibFromTop(4, 4, 24, [](int x, int y) { return y == 0 ? kBlack : x < 2 ? kRed : kBlue; });
    const QByteArray dib = dibtest::BlockBytes(block);
    GlobalFree(block);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const void* bits = dib.data() + 40;
    const QImage plain = Render(20, 20, [&](CDC& dc) { dc.StretchDIBits(0, 0, 8, 8, 0, 0, 4, 4, bits, info, 0, SRCCOPY); });
    EXPECT_EQ(At(plain, 1, 3), kRed);
    EXPECT_EQ(At(plain, 6, 3), kBlue);
    EXPECT_EQ(At(plain, 3, 0), kBlack);
    EXPECT_EQ(At(plain, 3, 1), kBlack);
    EXPECT_EQ(At(plain, 3, 2), kRed);
    EXPECT_EQ(At(plain, 8, 3), kWhite);
    const QImage mirrored = Render(20, 20, [&](CDC& dc) { dc.StretchDIBits(8, 8, -8, -8, 0, 0, 4, 4, bits, info, 0, SRCCOPY); });
    EXPECT_EQ(At(mirrored, 1, 3), kBlue);
    EXPECT_EQ(At(mirrored, 6, 3), kRed);
    EXPECT_EQ(At(mirrored, 3, 7), kBlack);
    EXPECT_EQ(At(mirrored, 3, 0), kBlue);
}

TEST(DeviceContext, TransparentBltSkipsExactlyTheKey)
{
    QImage src(4, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 255, 0));
    src.setPixel(2, 0, qRgb(0, 254, 0));  // one step off the key: painted
    src.setPixel(3, 0, qRgb(0, 0, 255));
    const QImage img = Render(20, 10, [&](CDC& dc) {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        bmp.Attach(src);
        CBitmap* old = mem.SelectObject(&bmp);
        dc.TransparentBlt(0, 0, 12, 3, &mem, 0, 0, 4, 1, RGB(0, 255, 0));
        mem.SelectObject(old);
    });
    EXPECT_EQ(At(img, 1, 1), kRed);
    EXPECT_EQ(At(img, 3, 1), kWhite);
    EXPECT_EQ(At(img, 5, 1), kWhite);
    EXPECT_EQ(At(img, 6, 1), RGB(0, 254, 0));
    EXPECT_EQ(At(img, 9, 1), kBlue);
}

TEST(DeviceContext, MemoryContextOverABitmapAndBitBlt)
{
    const QImage img = Render(30, 30, [](CDC& dc) {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 10, 10));
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(CRect(0, 0, 10, 10), kRed);
        mem.FillSolidRect(CRect(5, 5, 10, 10), kBlue);
        dc.BitBlt(10, 10, 10, 10, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    });
    EXPECT_EQ(At(img, 10, 10), kRed);
    EXPECT_EQ(At(img, 19, 19), kBlue);
    EXPECT_EQ(At(img, 20, 20), kWhite);
    EXPECT_EQ(At(img, 9, 9), kWhite);
}

TEST(DeviceContext, XorTwiceRestoresTheImage)
{
    const QImage img = Render(30, 30, [](CDC& dc) {
        dc.FillSolidRect(CRect(0, 0, 30, 15), kRed);
        dc.SetROP2(R2_XORPEN);
        CPen pen(PS_SOLID, 0, kWhite);
        dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        const POINT pts[4] = {{2, 2}, {2, 25}, {25, 25}, {25, 2}};
        dc.Polygon(pts, 4);
        dc.Polygon(pts, 4);
    });
    EXPECT_EQ(At(img, 2, 10), kRed);
    EXPECT_EQ(At(img, 2, 20), kWhite);
}

TEST(DeviceContext, OverlayTakesXorFiguresAndDrawingAgainRemovesThem)
{
    QWidget w;
    w.resize(50, 50);
    COverlay overlay(&w);
    CClientDC dc(&w);
    dc.SetROP2(R2_XORPEN);
    dc.SelectStockObject(NULL_BRUSH);
    CPen dot(PS_DOT, 0, kBlack);
    dc.SelectObject(&dot);
    const POINT pts[4] = {{5, 5}, {5, 30}, {30, 30}, {30, 5}};
    dc.Polygon(pts, 4);
    EXPECT_EQ(overlay.Count(), 1);

    // Painted over a back buffer: the gaps of the black dotted pen invert the
    // background (white), as an XOR pen shows them; the dots leave it.
    QImage back(50, 50, QImage::Format_RGB32);
    back.fill(Qt::white);
    {
        QPainter p(&back);
        overlay.Paint(&p);
    }
    int inverted = 0;
    for (int y = 6; y < 29; ++y)
        inverted += At(back, 5, y) == kBlack;
    EXPECT_GE(inverted, 9);
    EXPECT_LE(inverted, 14);
    EXPECT_EQ(At(back, 15, 15), kWhite);

    dc.Polygon(pts, 4);  // again: gone
    EXPECT_TRUE(overlay.IsEmpty());
    dc.SetROP2(R2_COPYPEN);
    dc.Polygon(pts, 4);  // ordinary drawing does not go onto the overlay
    EXPECT_TRUE(overlay.IsEmpty());
}

// A Japanese font whose face the machine lacks takes the Gothic or Mincho of
// its pitch and family, as the Windows font mapper does; a font of another
// character set keeps its name for the toolkit's own choice.
TEST(DeviceContext, AMissingFaceOfAJapaneseFontTakesTheFaceOfItsPitchAndFamily)
{
    const struct {
        const char* face;
        unsigned char charSet, pitchAndFamily;
        const char* family;
        bool vertical;
    } cases[] = {
        {"NoSuchFace", SHIFTJIS_CHARSET, 0x32, "IPAPGothic", false},  // modern, variable: the default
        {"NoSuchFace", SHIFTJIS_CHARSET, 0x31, "IPAGothic", false},   // modern, fixed
        {"NoSuchFace", SHIFTJIS_CHARSET, 0x12, "IPAPMincho", false},  // roman, variable
        {"NoSuchFace", SHIFTJIS_CHARSET, 0x11, "IPAMincho", false},   // roman, fixed
        {"@NoSuchFace", SHIFTJIS_CHARSET, 0x32, "IPAPGothic", true},
        {"NoSuchFace", 0, 0x32, "NoSuchFace", false},                 // ANSI: left to the toolkit
        {"IPAMincho", SHIFTJIS_CHARSET, 0x32, "IPAMincho", false},    // installed: kept
        {"ＭＳ ゴシック", SHIFTJIS_CHARSET, 0x12, "IPAGothic", false},  // a Windows face: its own map
    };
    for (const auto& c : cases) {
        const FaceMapping m = MapFaceName(QString::fromUtf8(c.face), c.charSet, c.pitchAndFamily);
        EXPECT_EQ(m.family, QString::fromLatin1(c.family)) << c.face << " " << int(c.pitchAndFamily);
        EXPECT_EQ(m.vertical, c.vertical) << c.face;
    }

    // What shows: the missing face draws as ＭＳ Ｐゴシック does.
    const auto draw = [](const QString& face) {
        return Render(360, 60, [&](CDC& dc) {
            LOGFONT lf{};
            lf.lfHeight = 30;
            lf.lfCharSet = SHIFTJIS_CHARSET;
            lf.lfPitchAndFamily = 50;
            SetFaceName(lf, face);
            CFont font;
            font.CreateFontIndirect(&lf);
            dc.SelectObject(&font);
            dc.TextOut(4, 4, QStringLiteral("Abcやまだ漢字"));
        });
    };
    const QImage missing = draw(QStringLiteral("NoSuchFace"));
    EXPECT_FALSE(InkBox(missing).isEmpty());
    EXPECT_EQ(missing, draw(QStringLiteral("ＭＳ Ｐゴシック")));
}

TEST(DeviceContext, FontsFromLogfont)
{
    EXPECT_EQ(MapFaceName(QStringLiteral("ＭＳ Ｐゴシック")).family, QStringLiteral("IPAPGothic"));
    EXPECT_EQ(MapFaceName(QStringLiteral("ＭＳ ゴシック")).family, QStringLiteral("IPAGothic"));
    EXPECT_EQ(MapFaceName(QStringLiteral("ＭＳ 明朝")).family, QStringLiteral("IPAMincho"));
    EXPECT_EQ(MapFaceName(QStringLiteral("ＭＳ Ｐ明朝")).family, QStringLiteral("IPAPMincho"));
    const FaceMapping v = MapFaceName(QStringLiteral("@ＭＳ 明朝"));
    EXPECT_TRUE(v.vertical);
    EXPECT_EQ(v.family, QStringLiteral("IPAMincho"));

    // The face name is stored in code page 932, cut on a character boundary.
    LOGFONT lf{};
    SetFaceName(lf, QString(20, QChar(0x3042)));  // 40 bytes in code page 932
    EXPECT_EQ(GetFaceName(lf), QString(15, QChar(0x3042)));
    EXPECT_EQ(lf.lfFaceName[30], 0);

    // A positive height is the cell, a negative one the em.
    CDC dc;
    CFont cell, em;
    LOGFONT a{};
    a.lfHeight = 40;
    SetFaceName(a, QStringLiteral("ＭＳ ゴシック"));
    cell.CreateFontIndirect(&a);
    a.lfHeight = -40;
    em.CreateFontIndirect(&a);
    TEXTMETRIC tm;
    dc.SelectObject(&cell);
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight, 40);
    const int cellWidth = dc.GetTextExtent(QStringLiteral("あ")).cx;
    dc.SelectObject(&em);
    dc.GetTextMetrics(&tm);
    EXPECT_GE(tm.tmHeight, 40);
    EXPECT_EQ(dc.GetTextExtent(QStringLiteral("あ")).cx, 40);  // a full-width em
    EXPECT_LT(cellWidth, 40);
}

TEST(DeviceContext, TextExtentsScaleWithTheMapping)
{
    LOGFONT lf{};
    lf.lfHeight = -20;
    SetFaceName(lf, QStringLiteral("ＭＳ ゴシック"));
    CFont font;
    font.CreateFontIndirect(&lf);
    CDC plain;
    plain.SelectObject(&font);
    CDC zoomed;
    Zoom(zoomed, 3, 2);
    zoomed.SelectObject(&font);
    const QString text = QStringLiteral("あいうえお");
    TEXTMETRIC tm;
    plain.GetTextMetrics(&tm);
    EXPECT_EQ(plain.GetTextExtent(text), CSize(100, tm.tmHeight));
    // 30 pixels on the device, measured back in logical units.
    EXPECT_EQ(zoomed.GetTextExtent(text).cx, 100);
    EXPECT_NEAR(zoomed.GetTextExtent(text).cy, tm.tmHeight, 1);

    // Printer-like mapping, x halved: the glyphs stay unstretched, the height
    // follows y, the extent comes back in logical x units.
    CDC squeezed;
    squeezed.SetMapMode(MM_ANISOTROPIC);
    squeezed.SetWindowExt(2, 1);
    squeezed.SetViewportExt(1, 1);
    squeezed.SelectObject(&font);
    EXPECT_EQ(squeezed.GetTextExtent(text).cx, 200);
    EXPECT_EQ(squeezed.GetTextExtent(text).cy, tm.tmHeight);
}

TEST(DeviceContext, DrawTextCalcRectAndAlignment)
{
    LOGFONT lf{};
    lf.lfHeight = -20;
    SetFaceName(lf, QStringLiteral("ＭＳ ゴシック"));
    CFont font;
    font.CreateFontIndirect(&lf);
    CDC dc;
    dc.SelectObject(&font);
    CRect r(10, 10, 10, 10);
    const int h = dc.DrawText(QStringLiteral("あい"), &r, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(r.Width(), 40);
    EXPECT_EQ(h, r.Height());
    EXPECT_GE(h, 20);
    CRect two(0, 0, 0, 0);
    dc.DrawText(QStringLiteral("あ\r\nいう"), &two, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(two.Width(), 40);
    EXPECT_EQ(two.Height(), 2 * h);
    CRect wrap(0, 0, 50, 0);
    dc.DrawText(QStringLiteral("あいうえ"), &wrap, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(wrap.Height(), 2 * h);
    // Without DT_NOPREFIX "&" marks the next character and "&&" is one "&".
    CRect prefix(0, 0, 0, 0), plain(0, 0, 0, 0);
    dc.DrawText(QStringLiteral("&&a&b"), &prefix, DT_CALCRECT);
    dc.DrawText(QStringLiteral("&ab"), &plain, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(prefix.Width(), plain.Width());

    const QImage img = Render(200, 60, [&](CDC& d) {
        d.SelectObject(&font);
        d.SetBkMode(TRANSPARENT);
        CRect left(0, 0, 200, 30), right(0, 30, 200, 60);
        d.DrawText(QStringLiteral("■"), &left, DT_NOPREFIX);
        d.DrawText(QStringLiteral("■"), &right, DT_NOPREFIX | DT_RIGHT);
    });
    const QRect top = InkBox(img.copy(0, 0, 200, 30));
    const QRect bottom = InkBox(img.copy(0, 30, 200, 30));
    EXPECT_LT(top.left(), 5);
    EXPECT_GT(bottom.right(), 194);
    EXPECT_LE(bottom.right(), 199);
}

TEST(DeviceContext, RotatedAndVerticalText)
{
    // "Ｌ": a tall stem on the left and a foot at the bottom.
    auto render = [](const QString& face, int escapement) {
        return Render(120, 120, [&](CDC& dc) {
            LOGFONT lf{};
            lf.lfHeight = -40;
            lf.lfEscapement = escapement;
            SetFaceName(lf, face);
            CFont font;
            font.CreateFontIndirect(&lf);
            dc.SelectObject(&font);
            dc.SetBkMode(TRANSPARENT);
            dc.TextOut(60, 20, QStringLiteral("Ｌ"));
        });
    };
    const QRect flat = InkBox(render(QStringLiteral("ＭＳ ゴシック"), 0));
    EXPECT_GE(flat.left(), 60);
    EXPECT_GE(flat.top(), 20);
    // -900 turns the text a quarter clockwise about the reference point: it runs
    // downwards and its cell lies left of the point.
    const QRect turned = InkBox(render(QStringLiteral("ＭＳ ゴシック"), -900));
    EXPECT_LE(turned.right(), 60);
    EXPECT_GE(turned.left(), 60 - 42);
    EXPECT_GE(turned.top(), 20);
    EXPECT_EQ(turned.width(), flat.height());
    EXPECT_EQ(turned.height(), flat.width());
    // 2700 is the same quarter.
    EXPECT_EQ(InkBox(render(QStringLiteral("ＭＳ ゴシック"), 2700)), turned);
    // The vertical face keeps the full-width character upright in the same cell.
    const QImage vimg = render(QStringLiteral("@ＭＳ ゴシック"), -900);
    const QRect upright = InkBox(vimg);
    EXPECT_LE(upright.right(), 61);
    EXPECT_GE(upright.left(), 60 - 42);
    EXPECT_EQ(upright.width(), flat.width());
    EXPECT_EQ(upright.height(), flat.height());
    // Upright: the stem is on the left, so the left column has more ink.
    int leftInk = 0, rightInk = 0;
    for (int y = upright.top(); y <= upright.bottom(); ++y) {
        leftInk += IsInk(vimg, upright.left() + 1, y);
        rightInk += IsInk(vimg, upright.right() - 1, y);
    }
    EXPECT_GT(leftInk, rightInk);
}

// Qt closes a thread's font files when the thread ends: the text a thread
// that has ended drew first must draw again on the program's thread, in a
// new colour (its glyphs rendered anew) and with characters it did not draw.
// Each kind of thread with a font height of its own, so that no font is made
// before; QThreadPool lets its idle threads end.
TEST(DeviceContext, TextDrawsAfterTheThreadThatFirstUsedItsFontEnded)
{
    const auto text = [](int height, const QString& s, COLORREF colour) {
        return Render(360, 60, [&](CDC& dc) {
            LOGFONT lf{};
            lf.lfHeight = height;
            SetFaceName(lf, QStringLiteral("ＭＳ ゴシック"));
            CFont font;
            font.CreateFontIndirect(&lf);
            dc.SelectObject(&font);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(colour);
            dc.TextOut(4, 4, s);
        });
    };
    const auto ink = [](const QImage& img) {
        QImage mask(img.size(), QImage::Format_Mono);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                mask.setPixel(x, y, IsInk(img, x, y) ? 1 : 0);
        return mask;
    };
    const QString first = QStringLiteral("Abc漢字かな１２３");
    const struct {
        const char* name;
        int height;
        std::function<void(const std::function<void()>&)> run;
    } threads[] = {
        {"QThread", -23,
         [](const std::function<void()>& f) {
             std::unique_ptr<QThread> t(QThread::create(f));
             t->start();
             t->wait();
         }},
        {"std::thread", -27, [](const std::function<void()>& f) { std::thread(f).join(); }},
        {"QThreadPool", -31,
         [](const std::function<void()>& f) {
             QThreadPool pool;
             pool.setExpiryTimeout(1);
             pool.start(f);
             pool.waitForDone();
         }},
    };
    for (const auto& t : threads) {
        SCOPED_TRACE(t.name);
        QImage there;
        t.run([&] { there = text(t.height, first, kBlack); });
        ASSERT_FALSE(InkBox(there).isEmpty());
        EXPECT_EQ(ink(text(t.height, first, kRed)), ink(there));
        EXPECT_GT(InkBox(text(t.height, QStringLiteral("新しい文字XYZ"), kBlue)).width(), 100);
    }
}

TEST(DeviceContext, OpaqueTextFillsItsCell)
{
    const QImage img = Render(100, 40, [](CDC& dc) {
        dc.SelectStockObject(SYSTEM_FONT);
        dc.SetBkColor(RGB(255, 255, 192));
        dc.SetBkMode(OPAQUE);
        dc.TextOut(10, 10, QStringLiteral(" n1 "));
    });
    EXPECT_EQ(At(img, 11, 11), RGB(255, 255, 192));
    EXPECT_EQ(At(img, 11, 25), RGB(255, 255, 192));  // 16-pixel cell
    EXPECT_EQ(At(img, 11, 26), kWhite);
    EXPECT_EQ(At(img, 9, 11), kWhite);
}

// A run longer than the inline storage of the advances, holding a character
// the font has no glyph for, is measured character by character when it is
// drawn with its own advances or upright in a vertical font; painting it again
// and again keeps no memory.
TEST(DeviceContext, RepaintedLongRunWithAFallbackCharacterKeepsNoMemory)
{
    const QString text = QString(40, QChar(u'あ')) + QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const std::vector<int> dx(size_t(text.size()), 16);
    const struct {
        const char* face;
        bool ownAdvances;
    } cases[] = {{"ＭＳ ゴシック", true}, {"@ＭＳ ゴシック", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        LOGFONT lf{};
        lf.lfHeight = -16;
        SetFaceName(lf, QString::fromUtf8(c.face));
        CFont font;
        font.CreateFontIndirect(&lf);
        const auto paint = [&](int times) {
            for (int i = 0; i < times; ++i)
                Render(900, 900, [&](CDC& dc) {
                    dc.SelectObject(&font);
                    if (c.ownAdvances)
                        dc.ExtTextOut(2, 2, 0, nullptr, text, dx.data());
                    else
                        dc.TextOut(450, 2, text);
                });
        };
        paint(50);  // the font's caches filled
        const size_t before = mallinfo2().uordblks;
        paint(2000);
        const size_t after = mallinfo2().uordblks;
        // A lost block of the 42 advances on each paint would be 600 kB.
        EXPECT_LT(after, before + 64 * 1024) << before << " -> " << after;
    }
}

TEST(DeviceContext, ImageContextAndPixels)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        Zoom(dc, 2, 1);
        dc.FillSolidRect(CRect(1, 1, 3, 3), kRed);
        EXPECT_EQ(dc.GetBkColor(), kRed);  // as the platform leaves it
        dc.SetPixel(8, 8, kBlue);
    }
    EXPECT_EQ(At(img, 2, 2), kRed);
    EXPECT_EQ(At(img, 5, 5), kRed);
    EXPECT_EQ(At(img, 6, 6), kWhite);
    EXPECT_EQ(At(img, 16, 16), kBlue);
}

