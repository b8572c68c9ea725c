// Saving and reopening a large layout: 2000 text objects, an A4 background
// at 200 dpi and a table of 65535 x 20 cells. Aims: each under a second, and
// the memory a save adds at most twice the document's own.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <cstdlib>
#include <memory>
#include "app/layboarddoc.h"
#include "app/storedclasses.h"
#include "objects/drawrect.h"
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "table/table.h"

namespace {
// The peak resident set of the whole process, in kilobytes on Linux. It is a high-water mark that
// never falls, so the difference of two readings is the growth of the peak, and memory that fits
// under an earlier peak counts as 0.
long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct World {
    QTemporaryDir dir;
    std::unique_ptr<CLayboardDoc> doc;
    QString path;
    double docMb = 0;
    double saveExtraMb = 0;

    World()
    {
        // Reading names the stored classes, as the program's start-up does.
        RegisterStoredClasses();
        SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
        SetMessageBoxHook([](const QString&, UINT) { return IDOK; });
        LoadImageLibrary(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/"));
        path = dir.filePath(QStringLiteral("big.ovm"));

        // Read after the image library is loaded, so that the library's memory is not charged to
        // the document.
        const long before = maxRssKb();
        doc = std::make_unique<CLayboardDoc>();
        auto image = std::make_unique<CImage>();
        // A4 at 200 dpi: 210 mm / 25.4 x 200 is about 1654 and 297 mm / 25.4 x 200 about 2339.
        QImage page(1654, 2339, QImage::Format_RGB888);
        page.fill(Qt::white);
        image->CreateFromBitmap(page, 200, 200);
        doc->m_pImage = image.release();
        std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
        table->NewTable(65535, 20);
        for (int r = 0; r < 65535; ++r)
            for (int c = 0; c < 20; ++c)
                table->SetCell(r, c, WStringFromCString(QStringLiteral("%1-%2").arg(r).arg(c)));
        doc->m_pTable = table.release();
        // Forty boxes to a row with gaps of 2 across and 5 down, so none overlap: i = 41 falls in
        // column 1, row 1 and gets (40, 45, 78, 85).
        for (int i = 0; i < 2000; ++i) {
            auto* obj = new CDrawRect(CRect((i % 40) * 40, (i / 40) * 45, (i % 40) * 40 + 38, (i / 40) * 45 + 40),
                                      doc.get());
            obj->m_text = WStringFromCString(QStringLiteral("項目%1").arg(i));
            doc->AddObject(obj);
        }
        // The page image is still in scope here, so its pixels are part of this figure.
        docMb = (maxRssKb() - before) / 1024.0;
    }
};

World& world()
{
    // Built on the first call, which must come after the QApplication exists because the
    // constructor asks for its directory. Both benchmarks call it ahead of their timed loops.
    static World w;
    return w;
}

void BM_SaveDocument(benchmark::State& state)
{
    World& w = world();
    const long before = maxRssKb();
    for (auto _ : state) {
        if (!w.doc->OnSaveDocument(w.path))
            state.SkipWithError("save failed");
    }
    w.saveExtraMb = (maxRssKb() - before) / 1024.0;
    state.counters["doc_MB"] = w.docMb;
    state.counters["save_extra_MB"] = w.saveExtraMb;
    state.counters["file_MB"] = QFileInfo(w.path).size() / 1048576.0;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenDocument(benchmark::State& state)
{
    World& w = world();
    // When a filter runs this benchmark alone there is no file yet, so it is written here, outside
    // the timing.
    if (!QFileInfo::exists(w.path))
        w.doc->OnSaveDocument(w.path);
    auto doc = std::make_unique<CLayboardDoc>();
    for (auto _ : state) {
        doc->SetPathName(QString(), FALSE);
        if (!doc->OnOpenDocument(w.path))
            state.SkipWithError("open failed");
    }
    state.counters["objects"] = double(doc->m_objects.size());
    state.counters["rows"] = doc->GetTable() ? doc->GetTable()->GetRowCount() : 0;
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    setenv("CUPS_SERVER", "/nonexistent-orvanta-bench/cups.sock", 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The World is static and outlives main's locals, so its document is destroyed here while the
    // QApplication still exists.
    world().doc.reset();
    benchmark::Shutdown();
    return 0;
}
