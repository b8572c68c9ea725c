// Text objects: laying out and redrawing a full page of wrapped Japanese text.
#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtMath>
#include <memory>
#include <vector>
#include "bench/benchobjects.h"
#include "objects/drawrect.h"
#include "objects/kdrawrect.h"
#include "platform/dc.h"
#include "platform/profile.h"

namespace {
// Both the number of objects built and the items counted per pass, so the reported rate stays
// right when it changes.
constexpr int kObjects = 2000;
const char16_t* const kTexts[] = {
    u"東京都千代田区丸の内一丁目一番一号",
    u"株式会社サンプル商事、営業部。",
    u"お届け先：大阪府大阪市北区梅田三丁目",
    u"令和八年十二月十八日　請求書番号１２３４５",
};

std::vector<std::unique_ptr<CDrawRect>> makePage()
{
    std::vector<std::unique_ptr<CDrawRect>> objs;
    objs.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        // Steps of 48 x 21 under boxes of 96 x 42, so neighbours overlap by half: i = 41 gives
        // (48, 21, 144, 63). The last column ends at 1968, past the 1920 canvas, while the last
        // row ends at 1071, inside it.
        const int x = (i % 40) * 48, y = (i / 40) * 21;
        auto o = std::make_unique<CDrawRect>(CRect(x, y, x + 96, y + 42), nullptr);
        o->m_nLine = 0;  // wrapped at the width
        o->m_bAutoSize = FALSE;
        o->m_nHor = o->m_nVer = 0;
        o->m_logfont.lfHeight = 12;
        o->m_text = WString(kTexts[i % 4]);
        objs.push_back(std::move(o));
    }
    return objs;
}

void BM_LayoutTextObjects(benchmark::State& state)
{
    auto objs = makePage();
    for (auto _ : state) {
        for (auto& o : objs)
            o->RecalcLayout();
        // Reading a result of the layout keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(objs.back()->m_lines.GetSize());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LayoutTextObjects)->Unit(benchmark::kMillisecond);

// Every frame draws all the objects at zoom 1/1 into a 1920 x 1080 image.
template <class Objects> void redrawFrames(benchmark::State& state, Objects& objs)
{
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        // Made anew for each frame and gone at the end of the pass, so nothing is still painting
        // on the image when the next fill runs.
        CImageDC dc(&img);
        for (auto& o : objs)
            o->Draw(&dc, FALSE);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_RedrawTextObjects(benchmark::State& state)
{
    auto objs = makePage();
    // Laid out once ahead of the loop, so that the timed frames start with their lines already
    // broken.
    for (auto& o : objs)
        o->RecalcLayout();
    redrawFrames(state, objs);
}
BENCHMARK(BM_RedrawTextObjects)->Unit(benchmark::kMillisecond);

// Shapes: every kind, each turned, a quarter dashed and a quarter hatched.
std::vector<std::unique_ptr<CKDrawRect>> makeShapes()
{
    std::vector<std::unique_ptr<CKDrawRect>> objs;
    objs.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        // Fifty to a row in steps of 38 x 27 under boxes of 60 x 34, so neighbours overlap: i = 51
        // gives (42, 31, 102, 65).
        const int x = (i % 50) * 38 + 4, y = (i / 50) * 27 + 4;
        auto s = std::make_unique<CKDrawRect>(CRect(x, y, x + 60, y + 34), nullptr);
        MakeTurnedShape(s.get(), i);
        objs.push_back(std::move(s));
    }
    return objs;
}

void BM_RedrawShapes(benchmark::State& state)
{
    auto objs = makeShapes();
    redrawFrames(state, objs);
}
BENCHMARK(BM_RedrawShapes)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is constructed, so this must come first.
    // A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The objects' defaults come from a profile of the benchmark's own.
    QTemporaryDir dir;
    // Set before the benchmarks run, because they are what constructs the objects. The directory
    // lives until main returns, so the profile's folder is there throughout.
    SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
