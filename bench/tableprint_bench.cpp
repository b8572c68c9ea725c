// Printing the table itself: 65535 x 20 cells of Japanese text laid out on
// A4 and printed by the grid into a PDF, once from a filled print sheet and
// once as the table print command runs (the print sheet filled from the
// table, the print dialog answered with a PDF file). Peak memory is the
// process's maximum resident set. The command needs a printer: a private
// print scheduler with one queue.
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include "bench/printdoc.h"
#include <sys/resource.h>
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include "components/grid/spreadprint.h"
#include "components/grid/spreadsheet.h"
#include "platform/printutil.h"
#include "platform/profile.h"
#include "table/table.h"
#include "table/tableprint.h"
#include "tests/common/privatecups.h"

namespace {

// The resident set's high-water mark never falls while the process runs, so a benchmark's figure
// includes whatever earlier benchmarks in the same run needed. Linux reports it in kilobytes,
// hence the division to megabytes.
double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

const char16_t* const kNames[] = {u"山田 太郎", u"佐藤 花子", u"鈴木 一郎", u"高橋 美咲", u"田中 健"};

// Filled on the first call and then shared, never freed: changes a benchmark makes to its print
// settings stay for the next caller.
SpreadSheet& fullSheet()
{
    static SpreadSheet* sheet = [] {
        auto* s = new SpreadSheet;
        s->SetMaxCols(20);
        s->SetMaxRows(65535);
        // The sheet counts rows and columns from 1, so cell (1, 1) takes kNames[2].
        for (int r = 1; r <= 65535; ++r)
            for (int c = 1; c <= 20; ++c)
                s->SetCellText(c, r, QString::fromUtf16(kNames[(r + c) % 5]));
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
    // The layout is built anew in each pass, so the whole pagination is timed; the paper size is
    // A4 in inches, about 8.27 x 11.69.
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
        // The sheet takes the printer as an integer holding its address, so the printer must
        // outlive both the page count and the printing.
        s.PrintSettings().printerDc = reinterpret_cast<std::uintptr_t>(&printer);
        pages = s.GetPrintPageCount();
        if (!s.PrintSheet())
            state.SkipWithError("print failed");
        // The shared sheet outlives this pass's printer; without the reset it would keep a
        // dangling address.
        s.PrintSettings().printerDc = 0;
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peakRssMb();
}
BENCHMARK(BM_PrintFullTableToPdf)->Unit(benchmark::kSecond)->Iterations(1);

void BM_TablePrintCommandToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    PrivateCups cups;
    if (!PrivateCups::Installed() || !cups.Start(QStringLiteral("BenchPrinter"))) {
        state.SkipWithError(("no print scheduler: " + cups.Why()).c_str());
        return;
    }
    SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
    ResetPrinterDeviceDefaults();
    SpreadSheet grid;
    CTable table(&grid, nullptr);
    table.NewTable(65535, 20);
    // The table counts from 0, and the added 2 makes up for it: cell (0, 0) takes kNames[2], the
    // same text as the sheet's cell (1, 1).
    for (int r = 0; r < 65535; ++r)
        for (int c = 0; c < 20; ++c)
            table.SetCell(r, c, WString(kNames[(r + c + 2) % 5]));
    table.m_bPrintDataOnly = TRUE;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    // The hook stands in for the user at the dialog. It holds pdf by reference, so it has to be
    // removed before this function returns.
    CTablePrinting::SetDialogHook([&](CTablePrintDialog& dlg) {
        dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg.printer()->setOutputFileName(pdf);
        dlg.setPrintRange(QAbstractPrintDialog::AllPages);
        return int(QDialog::Accepted);
    });
    CTablePrinting printing;
    for (auto _ : state)
        printing.TablePrint(&table, 100, {});
    CTablePrinting::SetDialogHook(nullptr);
    state.counters["pages"] = printing.PrintSheet()->GetPrintPageCount();
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakRssMb();
    // The size is 0 for a missing file as well as an empty one, so this catches both.
    if (QFileInfo(pdf).size() == 0)
        state.SkipWithError("no PDF written");
    // The profile lies in dir, which is deleted on return, so the path is dropped first.
    SetProfileFile(QString());
}
BENCHMARK(BM_TablePrintCommandToPdf)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return RunPrintBenchmarks(argc, argv);
}
