// Merge printing into a PDF through the print command's page loop: 1000,
// 10000 and 65535 checked records (the table's limit), an A4 background at
// 200 dpi printed with them, 20 bound text objects. The time is the whole
// job's; pages per second is to stay the same at any record count (a page
// costs the same whatever the table's size). The file size is reported
// against a one-page print (the background is to be stored once, not once
// per page).
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include "bench/printdoc.h"
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "objects/image.h"
#include "platform/profile.h"
#include "table/table.h"
#include "view/layboardview.h"
#include "view/printjob.h"

namespace {

constexpr int kObjects = 20;

struct Job {
    QTemporaryDir dir;
    std::unique_ptr<CLayboardDoc> doc;
    std::unique_ptr<CLayboardView> view;

    explicit Job(int records)
    {
        SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
        doc = std::make_unique<CLayboardDoc>();
        view = std::make_unique<CLayboardView>();
        doc->AddView(view.get());
        FillMergeDocument(
            *doc, records, kObjects,
            [](int r, int c) { return QStringLiteral("顧客%1様 項目%2").arg(r + 1).arg(c + 1).toStdU16String(); },
            [](int c) { return CRect(100, 110 + 100 * c, 900, 180 + 100 * c); });
        view->OnInitialUpdate();
    }
    ~Job()
    {
        view.reset();
        doc.reset();
        SetProfileFile(QString());
    }

    qint64 Print(const QString& name, int pages)
    {
        const QString path = dir.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        CPrintInfo info;
        info.pPrinter = &printer;
        info.nMaxPage = info.nToPage = pages;
        view->SaveObjectTexts();
        view->PrintPages(&printer, &info);
        view->OnEndPrinting(nullptr, &info);
        return QFileInfo(path).size();
    }
};

void BM_MergePrintToPdf(benchmark::State& state)
{
    const int records = int(state.range(0));
    Job job(records);
    const qint64 onePage = job.Print(QStringLiteral("one.pdf"), 1);
    qint64 size = 0;
    for (auto _ : state)
        size = job.Print(QStringLiteral("all.pdf"), records);
    state.counters["pages/s"] = benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["one_page_bytes"] = double(onePage);
    state.counters["all_pages_bytes"] = double(size);
}
BENCHMARK(BM_MergePrintToPdf)->Arg(1000)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
