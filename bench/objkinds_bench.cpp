// 2000 layout objects drawn at zoom 1/1 into a 1920 x 1080 image, as a full
// repaint of a busy layout: text, shape, image (clipped to figures) and
// barcode objects, a quarter each. Every barcode is rendered once, on the first
// frame, and its bitmap reused by every later one ("rerendered" counts the
// barcodes whose bitmap changed after the first frame).
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include "bench/benchobjects.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "objects/drawbarcode.h"
#include "objects/kdrawimg.h"
#include "objects/drawrect.h"
#include "objects/kdrawrect.h"
#include "platform/dc.h"

namespace {

CRect Cell(int i)
{
    const int x = (i % 40) * 48, y = (i / 40) * 21;
    return CRect(x, y, x + 96, y + 60);
}

std::vector<std::unique_ptr<CDrawObj>> MakeObjects(int only)
{
    std::vector<std::unique_ptr<CDrawObj>> objects;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    for (int i = 0; i < 2000; ++i) {
        const CRect r = Cell(i);
        switch (only < 0 ? i % 4 : only == 4 ? 1 : only) {
        case 0: {
            auto t = std::make_unique<CDrawRect>(r, nullptr);
            t->SetText(u"請求書番号１２３", FALSE);
            objects.push_back(std::move(t));
            break;
        }
        case 1: {
            auto img = std::make_unique<CKDrawImg>(r, nullptr);
            img->m_image.CreateFromBitmap(picture, 96, 96);
            img->m_nClipShape = only == 4 ? clipNone : (i / 4) % 5;
            objects.push_back(std::move(img));
            break;
        }
        case 3: {
            auto shape = std::make_unique<CKDrawRect>(r, nullptr);
            shape->SetShape(shapeRectangle + (i / 4) % 6);
            objects.push_back(std::move(shape));
            break;
        }
        default: {
            auto b = std::make_unique<CDrawBarcode>(r, nullptr);
            b->m_strData = QStringLiteral("A%1").arg(i);
            objects.push_back(std::move(b));
            break;
        }
        }
    }
    return objects;
}

void BM_MixedObjects(benchmark::State& state)
{
    BenchServices services;
    SetObjectServices(&services);
    auto objects = MakeObjects(int(state.range(0)));
    QImage img(1920, 1080, QImage::Format_RGB32);
    std::vector<CBitmap*> first;
    bool firstFrame = true;
    int rerendered = 0;
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        CDC dc(&p);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1, 1);
        dc.SetViewportExt(1, 1);
        for (auto& o : objects)
            o->Draw(&dc, FALSE);
        p.end();
        size_t k = 0;
        for (auto& o : objects)
            if (auto* b = dynamic_cast<CDrawBarcode*>(o.get())) {
                if (firstFrame)
                    first.push_back(b->m_pBitmap);
                else if (first[k] != b->m_pBitmap)
                    ++rerendered;
                ++k;
            }
        firstFrame = false;
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["rerendered"] = rerendered;
    SetObjectServices(nullptr);
}
// Argument -1: the four kinds a quarter each; 0, 1, 2, 3: text, image,
// barcode or shape objects alone; 4: image objects without a clip figure.
BENCHMARK(BM_MixedObjects)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
