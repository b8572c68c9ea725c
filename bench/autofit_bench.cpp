// Opening a document of 200 texts of automatic size whose face the machine
// lacks (a face of the first edition's machines, or a name no machine has),
// through the document's open entry point, as a user opens a file; beside it
// the same texts in an installed face. Fonts once made are kept for the run,
// so each document is opened once, by a run of its own.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include "bench/benchmain.h"
#include "app/layboarddoc.h"
#include "app/storedclasses.h"
#include "objects/drawrect.h"
#include "platform/gdiobj.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace {

struct World {
    QTemporaryDir dir;
    World()
    {
        RegisterStoredClasses();
        SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
        SetMessageBoxHook([](const QString&, UINT) { return IDOK; });
    }
    // A document of 200 texts in the face, saved once.
    QString DocumentIn(const QString& face)
    {
        const QString path = dir.filePath(face.isEmpty() ? QStringLiteral("own.ovm") : face + QStringLiteral(".ovm"));
        if (QFile::exists(path))
            return path;
        CLayboardDoc doc;
        for (int i = 0; i < 200; ++i) {
            // Each of its own size, so that each tries heights of its own.
            const CRect r((i % 10) * 400, (i / 10) * 260, (i % 10) * 400 + 100 + i, (i / 10) * 260 + 20 + i);
            auto* obj = new CDrawRect(r, &doc);
            SetFaceName(obj->m_logfont, face);
            obj->m_bAutoSize = TRUE;
            obj->SetText(WStringFromCString(QStringLiteral("ﾌﾘｶﾞﾅ%1 やまだ たろう").arg(i)), FALSE);
            doc.AddObject(obj);
        }
        return doc.OnSaveDocument(path) ? path : QString();
    }
};

World& world()
{
    static World w;
    return w;
}

void openDocument(benchmark::State& state, const QString& face)
{
    const QString path = world().DocumentIn(face);
    if (path.isEmpty()) {
        state.SkipWithError("the document was not saved");
        return;
    }
    for (auto _ : state) {
        CLayboardDoc doc;
        if (!doc.OnOpenDocument(path)) {
            state.SkipWithError("the document did not open");
            return;
        }
        benchmark::DoNotOptimize(doc.GetObjects().size());
    }
}

void BM_OpenAutoSizeTextsOfAMissingFace(benchmark::State& state)
{
    openDocument(state, QStringLiteral("NoSuchFace"));
}
BENCHMARK(BM_OpenAutoSizeTextsOfAMissingFace)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenAutoSizeTextsOfTheFirstEditionsFace(benchmark::State& state)
{
    openDocument(state, QStringLiteral("ＭＳ ゴシック"));
}
BENCHMARK(BM_OpenAutoSizeTextsOfTheFirstEditionsFace)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenAutoSizeTextsOfAnInstalledFace(benchmark::State& state)
{
    openDocument(state, QStringLiteral("IPAGothic"));
}
BENCHMARK(BM_OpenAutoSizeTextsOfAnInstalledFace)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
