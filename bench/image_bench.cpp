// A4 page at 300 dpi (2480 x 3508, 24 bits): loading, drawing at 1/1 and at
// fit-page zoom, a quarter turn, resampling to 200 dpi.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/dc.h"
#include "platform/dib.h"

namespace {

// A4 at 300 dpi: 210 mm / 25.4 x 300 is about 2480 and 297 mm / 25.4 x 300 about 3508.
constexpr int kW = 2480, kH = 3508;

// A scanned form: white paper, grey ruled lines, some dark text-like blocks.
HGLOBAL MakePage()
{
    // DIB rows are padded to a multiple of 4 bytes. Here 2480 x 3 = 7440 needs no padding, but the
    // offsets below go by this value, so another width works too.
    const std::size_t row = std::size_t(DibRowBytes(kW, 24));
    HGLOBAL h = GlobalAlloc(GHND, 40 + row * kH);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    // The positive height makes the DIB bottom-up: y = 0 below is the lowest row of the picture.
    // 11811 pixels per metre is 300 dpi (300 / 0.0254).
    BITMAPINFOHEADER hdr{40, kW, kH, 1, 24, BI_RGB, DWORD(row * kH), 11811, 11811, 0, 0};
    std::memcpy(p, &hdr, 40);
    for (int y = 0; y < kH; ++y) {
        unsigned char* r = p + 40 + std::size_t(y) * row;
        for (int x = 0; x < kW; ++x) {
            BYTE v = 250;
            // Ruled lines are tested first and so run through the blocks. At x = 240, y = 60 no
            // line matches, (6 + 1) % 7 is 0 and 60 lies between 30 and 80, so the pixel is dark,
            // 30.
            if (y % 120 < 3 || x % 400 < 3)
                v = 120;
            else if ((x / 40 + y / 60) % 7 == 0 && y % 120 > 30 && y % 120 < 80)
                v = 30;
            r[3 * x] = v;
            r[3 * x + 1] = v;
            // The bytes are in the order blue, green, red. Only paper gets less red (250, 250,
            // 245); lines and blocks stay pure grey.
            r[3 * x + 2] = BYTE(v - (v > 200 ? 5 : 0));
        }
    }
    GlobalUnlock(h);
    return h;
}

struct Fixture {
    QTemporaryDir dir;
    QString bmp, jpg;
    std::unique_ptr<CImage> page;

    Fixture()
    {
        page = std::make_unique<CImage>();
        HGLOBAL h = MakePage();
        page->SetDib(h);
        // The handle still belongs to this code after SetDib, so it is freed here.
        GlobalFree(h);
        bmp = dir.filePath(QStringLiteral("page.bmp"));
        jpg = dir.filePath(QStringLiteral("page.jpg"));
        page->SaveFile(bmp);
        page->SaveFile(jpg);
    }
};

Fixture& Fix()
{
    // Built on the first call, which must come after main has loaded the image library, since the
    // constructor saves the page in both formats.
    static Fixture f;
    return f;
}

void BM_LoadBmp(benchmark::State& state)
{
    for (auto _ : state) {
        CImage img;
        if (!img.LoadFile(Fix().bmp))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(img.GetDib());
    }
}
BENCHMARK(BM_LoadBmp)->Unit(benchmark::kMillisecond);

void BM_LoadJpeg(benchmark::State& state)
{
    for (auto _ : state) {
        CImage img;
        if (!img.LoadFile(Fix().jpg))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(img.GetDib());
    }
}
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);

// A 1920 x 1080 window onto the page at 1/1.
void BM_DrawOneToOne(benchmark::State& state)
{
    QImage canvas(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&canvas);
        CDC dc(&p);
        Fix().page->Draw(&dc, CRect(200, 1000, 200 + 1920, 1000 + 1080));
    }
}
BENCHMARK(BM_DrawOneToOne)->Unit(benchmark::kMillisecond);

// The whole page at 1/1 onto a page-sized surface (print-to-image, a printer).
void BM_DrawWholePageOneToOne(benchmark::State& state)
{
    QImage canvas(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&canvas);
        CDC dc(&p);
        Fix().page->Draw(&dc, CRect(0, 0, kW, kH));
    }
}
BENCHMARK(BM_DrawWholePageOneToOne)->Unit(benchmark::kMillisecond);

// The whole page fitted into a 1080-pixel-high window.
void BM_DrawFitPage(benchmark::State& state)
{
    // 2480 x 1080 / 3508 is 763 in whole numbers; the extra column takes the fraction cut off.
    QImage canvas(kW * 1080 / kH + 1, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&canvas);
        CDC dc(&p);
        dc.SetMapMode(MM_ANISOTROPIC);
        // Equal extents on both axes keep the page's proportions: the scale is 1080 / 3508, about
        // 0.31, so 3508 units of height fill the 1080 pixels.
        dc.SetWindowExt(kH, kH);
        dc.SetViewportExt(1080, 1080);
        Fix().page->Draw(&dc, CRect(0, 0, kW, kH));
    }
}
BENCHMARK(BM_DrawFitPage)->Unit(benchmark::kMillisecond);

// The turn is called on the shared page, not on a copy, so what it changes carries over to the
// next pass and to later benchmarks. The drawing benchmarks above are registered, and so run,
// before it.
void BM_Rotate90(benchmark::State& state)
{
    for (auto _ : state)
        Fix().page->Rotate90(90);
}
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond);

void BM_Rotate180(benchmark::State& state)
{
    for (auto _ : state)
        Fix().page->Rotate90(180);
}
BENCHMARK(BM_Rotate180)->Unit(benchmark::kMillisecond);

void BM_RotateFree(benchmark::State& state)
{
    for (auto _ : state)
        Fix().page->Rotate(0.7f);
}
BENCHMARK(BM_RotateFree)->Unit(benchmark::kMillisecond);

void BM_Resample300To200(benchmark::State& state)
{
    for (auto _ : state) {
        // The scale is 200 / 300, so 2480 pixels become about 1653. The result is a block of its
        // own that the caller must free, or each pass would leave one behind.
        HGLOBAL h = ResampleDib24(Fix().page->GetDib(), 300, 300, 200, 200);
        if (!h)
            state.SkipWithError("resample failed");
        GlobalFree(h);
    }
}
BENCHMARK(BM_Resample300To200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The benchmarks live beside the program folder of the build.
    if (!LoadImageLibrary(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath())) {
        fprintf(stderr, "image library not found\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixture is static and outlives main's locals, so its image is released while the
    // application object still exists.
    Fix().page.reset();
    return 0;
}
