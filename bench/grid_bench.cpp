// The table grid at its limits: filling 65535 x 259 cells of 8 characters,
// reading them back, inserting a row at the top, and redrawing a screenful
// of the full table. Peak memory is the process's maximum resident set.
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include <sys/resource.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <memory>
#include "components/grid/spreadgrid.h"
#include "components/grid/spreadsheet.h"
#include "table/table.h"

namespace {

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// 8-character texts, different in every cell of a row.
QString cellText(int row, int col)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    char16_t buf[8];
    unsigned v = unsigned(row) * 259u + unsigned(col);
    for (int i = 7; i >= 0; --i, v >>= 4)
        buf[i] = digits[v & 15];
    return QString::fromUtf16(buf, 8);
}

// The texts to write come from a pool, so that the figures are those of the
// grid rather than of making 17 million strings.
const std::vector<WString>& textPool()
{
    static const std::vector<WString> pool = [] {
        std::vector<WString> v;
        for (int i = 0; i < 4096; ++i)
            v.push_back(WStringFromCString(cellText(i / 259, i % 259)));
        return v;
    }();
    return pool;
}

inline const WString& poolText(int row, int col)
{
    return textPool()[(unsigned(row) * 259u + unsigned(col)) & 4095u];
}

std::unique_ptr<CTable> fullTable()
{
    auto table = CTable::CreateDetached(nullptr);
    table->NewTable(kTableMaxRows, kTableMaxCols);
    for (int c = 0; c < kTableMaxCols; ++c)
        for (int r = 0; r < kTableMaxRows; ++r)
            table->SetCell(r, c, poolText(r, c));
    return table;
}

void BM_FillReadInsert(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        textPool();
        auto t0 = Clock::now();
        auto table = CTable::CreateDetached(nullptr);
        table->NewTable(kTableMaxRows, kTableMaxCols);
        auto t1 = Clock::now();
        for (int c = 0; c < kTableMaxCols; ++c)
            for (int r = 0; r < kTableMaxRows; ++r)
                table->SetCell(r, c, poolText(r, c));
        auto t2 = Clock::now();
        size_t chars = 0;
        for (int c = 0; c < kTableMaxCols; ++c)
            for (int r = 0; r < kTableMaxRows; ++r)
                chars += size_t(table->GetCell(r, c).size());
        benchmark::DoNotOptimize(chars);
        auto t3 = Clock::now();
        table->DeleteRows(kTableMaxRows - 1, kTableMaxRows - 1);  // room for one more row
        auto t4 = Clock::now();
        table->InsertRow(0);
        auto t5 = Clock::now();
        auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        state.counters["new_table_s"] = secs(t0, t1);
        state.counters["fill_s"] = secs(t1, t2);
        state.counters["read_s"] = secs(t2, t3);
        state.counters["delete_last_row_s"] = secs(t3, t4);
        state.counters["insert_top_row_s"] = secs(t4, t5);
        state.counters["store_mb"] = double(table->GetGrid()->Store().memoryUsed()) / (1024.0 * 1024.0);
        if (chars != size_t(kTableMaxRows) * kTableMaxCols * 8)
            state.SkipWithError("cells read back wrong");
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_FillReadInsert)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RedrawScreenful(benchmark::State& state)
{
    static std::unique_ptr<CTable> table = fullTable();
    SpreadGrid grid;
    grid.SetSheet(table->GetGrid());
    grid.resize(1920, 1080);
    grid.ShowCell(100, 30000);
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        grid.viewport()->render(&p);
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_RedrawScreenful)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
