// The table view at its limits: scrolling a full 65535 x 259 table by a page
// and repainting, zooming it, and fitting the cells of the largest table the fitting
// accepts (600000 cells: 30000 rows x 20 columns; 65535 x 20 is refused), with
// the texts of a table (repeated) and with every text distinct; and a CSV
// file of more rows than the table holds loaded as the menu command loads it,
// its kept rows fitted twice (by the load and by the fitting it posts), against
// a file of just the rows kept. Aim: the cut file's load and fit under 2 s,
// as the kept rows' alone.
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>
#include "platform/msgbox.h"
#include "components/grid/spreadgrid.h"
#include "components/grid/spreadsheet.h"
#include "table/table.h"
#include "table/tableview.h"
#include "platform/codepage.h"

namespace {

class Host : public CTableViewHost {
public:
    CTable* GetTable() override { return table.get(); }
    void ApplyRecord(const CRecordCells&) override {}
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

// The view at a screen's size, shown, its table attached.
void showView(CTableView& view)
{
    view.resize(1200, 800);
    view.OnInitialUpdate();
    view.show();
    QApplication::processEvents();
}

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
    showView(view);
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
    showView(view);
    for (auto _ : state) {
        // A cell changed: a table fitted as it stands is not fitted again.
        state.PauseTiming();
        host.table->SetCell(0, 0, WStringFromCString(QString::number(state.iterations())));
        state.ResumeTiming();
        benchmark::DoNotOptimize(view.AutoFitCells());
    }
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

// A CSV of so many lines of an 8-digit number, a name and an address, in
// the code page the program writes.
QString writeCsv(const QTemporaryDir& dir, int lines)
{
    const QString path = dir.filePath(QStringLiteral("t%1.csv").arg(lines));
    const char16_t* family[] = {u"佐藤", u"鈴木", u"高橋", u"田中", u"伊藤", u"渡辺", u"山本", u"中村", u"小林", u"加藤"};
    const char16_t* given[] = {u"太郎", u"花子", u"一郎", u"美咲", u"健太", u"由美", u"翔", u"さくら"};
    const char16_t* city[] = {u"東京都千代田区丸の内", u"大阪府大阪市北区梅田", u"愛知県名古屋市中区栄", u"福岡県福岡市博多区"};
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int r = 0; r < lines; ++r) {
        const QString line = QStringLiteral("%1,%2　%3,%4%5-%6-%7\r\n")
                                 .arg(10000000 + qint64(r) * 7919 % 90000000)
                                 .arg(QString::fromUtf16(family[r % 10]), QString::fromUtf16(given[r / 10 % 8]),
                                      QString::fromUtf16(city[r % 4]))
                                 .arg(r % 9 + 1)
                                 .arg(r / 9 % 30 + 1)
                                 .arg(r % 97 + 1);
        f.write(toAnsi(line));
    }
    return path;
}

void loadAndFit(benchmark::State& state, int lines)
{
    SetMessageBoxHook([](const QString&, UINT) { return IDOK; });
    QTemporaryDir dir;
    const QString csv = writeCsv(dir, lines);
    Host host;
    host.table = CTable::CreateDetached(nullptr);
    host.table->NewTable(2, 2);
    CTableView view(nullptr, &host);
    showView(view);
    for (auto _ : state) {
        auto table = CTable::CreateDetached(nullptr);
        table->SetLoadProgress([&view](int percent) { return view.ShowProgress(percent); });
        if (!table->ReadFile(csv, -1) || table->GetRowCount() != kTableMaxRows || table->GetColCount() != 3) {
            state.SkipWithError("reading failed");
            return;
        }
        table->SetLoadProgress(nullptr);
        host.table = std::move(table);
        view.OnUpdate(nullptr, 0, nullptr);
        view.SetZoomPercent(100);
        view.AutoFitCells();
        // The fitting the load posts.
        view.PostLoadedFit();
        QCoreApplication::sendPostedEvents(&view, QEvent::MetaCall);
    }
}

void BM_LoadCsvPastTheRowsAndFit(benchmark::State& state)
{
    loadAndFit(state, 70000);
}
BENCHMARK(BM_LoadCsvPastTheRowsAndFit)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LoadCsvOfTheKeptRowsAndFit(benchmark::State& state)
{
    loadAndFit(state, kTableMaxRows);
}
BENCHMARK(BM_LoadCsvOfTheKeptRowsAndFit)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
