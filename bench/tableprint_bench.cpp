// Printing the table itself: 65535 x 20 cells of Japanese text laid out on
// A4 and printed by the grid into a PDF. Peak memory is the process's maximum
// resident set.
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include <sys/resource.h>
#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include "components/grid/spreadprint.h"
#include "components/grid/spreadsheet.h"

namespace {

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

SpreadSheet& fullSheet()
{
    static SpreadSheet* sheet = [] {
        auto* s = new SpreadSheet;
        s->SetMaxCols(20);
        s->SetMaxRows(65535);
        static const char16_t* names[] = {u"山田 太郎", u"佐藤 花子", u"鈴木 一郎", u"高橋 美咲", u"田中 健"};
        for (int r = 1; r <= 65535; ++r)
            for (int c = 1; c <= 20; ++c)
                s->SetCellText(c, r, QString::fromUtf16(names[(r + c) % 5]));
        SpreadPrintSettings& ps = s->PrintSettings();
        ps.marginLeft = ps.marginRight = ps.marginTop = ps.marginBottom = 1417;
        ps.dataOnly = true;
        return s;
    }();
    return *sheet;
}

void BM_PaginateFullTable(benchmark::State& state)
{
    SpreadSheet& s = fullSheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(SpreadPrintLayout(s, QSizeF(210 / 25.4, 297 / 25.4)).PageCount());
}
BENCHMARK(BM_PaginateFullTable)->Unit(benchmark::kMillisecond);

void BM_PrintFullTableToPdf(benchmark::State& state)
{
    SpreadSheet& s = fullSheet();
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("table.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        s.PrintSettings().printerDc = reinterpret_cast<std::uintptr_t>(&printer);
        pages = s.GetPrintPageCount();
        if (!s.PrintSheet())
            state.SkipWithError("print failed");
        s.PrintSettings().printerDc = 0;
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peakRssMb();
}
BENCHMARK(BM_PrintFullTableToPdf)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
