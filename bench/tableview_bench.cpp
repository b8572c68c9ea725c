// The table view at its limits: scrolling a full 65535 x 259 table by a page
// and repainting, zooming it, and fitting the cells of the largest table the fitting
// accepts (600000 cells: 30000 rows x 20 columns; 65535 x 20 is refused), with
// the texts of a table (repeated) and with every text distinct.
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include <QApplication>
#include <QScrollBar>
#include <memory>
#include "components/grid/spreadgrid.h"
#include "components/grid/spreadsheet.h"
#include "table/table.h"
#include "table/tableview.h"

namespace {

class Host : public CTableViewHost {
public:
    CTable* GetTable() override { return table.get(); }
    void ApplyRecord(BOOL, BOOL, int, int, int, int, BOOL) override {}
    void SetModifiedFlag(BOOL) override {}
    BOOL HasBackgroundImage() override { return FALSE; }
    BOOL IsDirectEditing() override { return FALSE; }
    void EndDirectEdit() override {}
    int GetCurrentTool() override { return 0; }
    void SetCurrentTool(int) override {}
    CZoomToolBar* GetZoomToolBar() override { return nullptr; }
    void RegisterTableView(CTableView*, SpreadSheet*) override {}
    std::unique_ptr<CTable> table;
};

std::unique_ptr<CTable> filledTable(int rows, int cols)
{
    auto table = CTable::CreateDetached(nullptr);
    table->NewTable(rows, cols);
    const WString texts[] = {WStringFromCString(QStringLiteral(u"東京都千代田区")),
                             WStringFromCString(QStringLiteral("12345678")),
                             WStringFromCString(QStringLiteral(u"山田 太郎"))};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            table->SetCell(r, c, texts[(r + c) % 3]);
    return table;
}

void BM_ScrollFullTableByAPage(benchmark::State& state)
{
    Host host;
    host.table = filledTable(kTableMaxRows, kTableMaxCols);
    CTableView view(nullptr, &host);
    view.resize(1200, 800);
    view.OnInitialUpdate();
    view.show();
    QApplication::processEvents();
    QScrollBar* bar = view.GetGrid()->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.GetGrid()->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollFullTableByAPage)->Unit(benchmark::kMillisecond);

void BM_ZoomFullTable(benchmark::State& state)
{
    Host host;
    host.table = filledTable(kTableMaxRows, kTableMaxCols);
    CTableView view(nullptr, &host);
    view.OnInitialUpdate();
    bool big = false;
    for (auto _ : state) {
        view.SetZoom(big ? 100 : 150);
        big = !big;
    }
}
BENCHMARK(BM_ZoomFullTable)->Unit(benchmark::kMillisecond)->Iterations(2);

void fitCells(benchmark::State& state, std::unique_ptr<CTable> table)
{
    Host host;
    host.table = std::move(table);
    CTableView view(nullptr, &host);
    view.resize(1200, 800);
    view.OnInitialUpdate();
    view.show();
    QApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.AutoFitCells());
}

void BM_AutoFitSixHundredThousandCells(benchmark::State& state)
{
    fitCells(state, filledTable(30000, 20));
}
BENCHMARK(BM_AutoFitSixHundredThousandCells)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same with no text repeated: every cell is laid out.
void BM_AutoFitSixHundredThousandDistinctCells(benchmark::State& state)
{
    auto table = filledTable(30000, 20);
    for (int r = 0; r < 30000; ++r)
        for (int c = 0; c < 20; ++c)
            table->SetCell(r, c, WStringFromCString(QStringLiteral(u"山田 %1").arg(r * 20 + c)));
    fitCells(state, std::move(table));
}
BENCHMARK(BM_AutoFitSixHundredThousandDistinctCells)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
