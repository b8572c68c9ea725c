// Export and import of a full-size sheet (65535 rows × 256 columns, numbers
// and texts in turn): by the component alone, through the table's file
// commands (CTable::ReadFile and CTable::WriteFile, as the menu command runs
// them) against reading a CSV file of the same cells the same way, and
// LibreOffice headless on the same file where it is installed. Aims: reading
// the workbook at most 1.5 times reading the CSV, under 700 MB at its peak
// (run that benchmark alone: the peak is the process's); writing under 3 s.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "components/xls/xlsfile.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "table/table.h"

namespace {

constexpr int kRows = 65535;
constexpr int kCols = 256;

// Even columns numbers, odd columns Japanese texts, from pools so that the
// source itself costs next to nothing.
class BenchSource : public xls::CellSource {
public:
    BenchSource()
    {
        for (int i = 0; i < kPool; ++i) {
            m_numbers << xls::FormatNumber((i * 37 % 100000) / 4.0 - 5000);
            m_texts << QStringLiteral(u"項目ﾃｷｽﾄ%1").arg(i);
        }
    }
    int GetUsedCols() const override { return kCols; }
    int GetUsedRows() const override { return kRows; }
    QString GetCellText(int r, int c, bool* numeric) const override
    {
        const int k = (r * 7 + c) % kPool;
        *numeric = c % 2 == 0;
        return *numeric ? m_numbers[k] : m_texts[k];
    }

private:
    static constexpr int kPool = 10007;
    QStringList m_numbers, m_texts;
};

class CountSink : public xls::CellSink {
public:
    qint64 cells = 0, chars = 0;
    void SetUsedSize(int, int) override {}
    void SetCell(int, int, const QString& text, bool, double) override
    {
        ++cells;
        chars += text.size();
    }
};

struct Files {
    QTemporaryDir dir;
    QString xls = dir.filePath(QStringLiteral("bench.xls"));
    QString csv = dir.filePath(QStringLiteral("bench.csv"));
    Files()
    {
        BenchSource src;
        xls::ExportWorkbook(xls, src);
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        for (int r = 0; r < kRows; ++r) {
            QString line;
            for (int c = 0; c < kCols; ++c) {
                bool num;
                if (c)
                    line += QLatin1Char(',');
                line += src.GetCellText(r, c, &num);
            }
            line += QLatin1String("\r\n");
            // In the code page the program writes its CSV files in.
            f.write(toAnsi(line));
        }
    }
};

Files& SharedFiles()
{
    static Files files;
    return files;
}

void BM_Export(benchmark::State& state)
{
    BenchSource src;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xls"));
    for (auto _ : state) {
        if (xls::ExportWorkbook(path, src) != xls::Result::Ok)
            state.SkipWithError("export failed");
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_Export)->Unit(benchmark::kSecond)->Iterations(2);

void BM_Import(benchmark::State& state)
{
    const QString path = SharedFiles().xls;
    for (auto _ : state) {
        CountSink sink;
        if (xls::ImportSheet(path, 0, sink) != xls::Result::Ok || sink.cells != qint64(kRows) * kCols)
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kSecond)->Iterations(2);

double PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void ReadTable(benchmark::State& state, const QString& path)
{
    SetMessageBoxHook([](const QString&, UINT) { return IDYES; });
    const double before = PeakMb();
    for (auto _ : state) {
        auto table = CTable::CreateDetached(nullptr);
        if (!table->ReadFile(path, 0) || table->GetRowCount() != kRows || table->GetColCount() != kCols)
            state.SkipWithError("reading failed");
    }
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB"] = PeakMb();
}

void BM_TableReadXls(benchmark::State& state)
{
    ReadTable(state, SharedFiles().xls);
}
BENCHMARK(BM_TableReadXls)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

void BM_TableReadCsv(benchmark::State& state)
{
    ReadTable(state, SharedFiles().csv);
}
BENCHMARK(BM_TableReadCsv)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

void BM_TableWriteXls(benchmark::State& state)
{
    SetMessageBoxHook([](const QString&, UINT) { return IDYES; });
    auto table = CTable::CreateDetached(nullptr);
    if (!table->ReadFile(SharedFiles().xls, 0)) {
        state.SkipWithError("reading failed");
        return;
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xls"));
    for (auto _ : state) {
        if (!table->WriteFile(out))
            state.SkipWithError("writing failed");
    }
    state.counters["MB"] = double(QFileInfo(out).size()) / 1e6;
}
BENCHMARK(BM_TableWriteXls)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

// One LibreOffice conversion of the same data, for comparison.
void RunSoffice(benchmark::State& state, const QString& filter, const QString& input, const QStringList& extra = {})
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    QTemporaryDir dir;
    const QStringList args = QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                                         QStringLiteral("--headless")} +
                             extra +
                             QStringList{QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                                         dir.filePath(QStringLiteral("out")), input};
    // A first start creates the profile; time only the conversion.
    QProcess::execute(soffice, {args[0], QStringLiteral("--headless"), QStringLiteral("--terminate_after_init")});
    for (auto _ : state) {
        if (QProcess::execute(soffice, args) != 0)
            state.SkipWithError("soffice failed");
    }
}

void BM_LibreOfficeImport(benchmark::State& state)
{
    RunSoffice(state, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), SharedFiles().xls);
}
BENCHMARK(BM_LibreOfficeImport)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LibreOfficeExport(benchmark::State& state)
{
    RunSoffice(state, QStringLiteral("xls"), SharedFiles().csv, {QStringLiteral("--infilter=CSV:44,34,76,1")});
}
BENCHMARK(BM_LibreOfficeExport)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
