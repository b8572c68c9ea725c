// Export and import of a full-size sheet (65535 rows × 256 columns) of the
// cells a real table holds: 8-digit numbers, no two alike (8.4 million of
// them), in every other column, Japanese names of people between them. By
// the component alone, through the table's file commands (CTable::ReadFile
// and CTable::WriteFile, as the menu commands run them): the table read from
// its CSV and saved as a workbook, where every cell goes to the writer as
// text and the shared strings hold 8.4 million texts; that workbook read
// back, against reading the CSV the same way; and LibreOffice headless on
// the same files where it is installed. Aims: writing under 3 s and 1 GB at
// its peak, the table's own memory included; reading back under 700 MB at
// its peak and at most 1.5 times reading the CSV. Run a benchmark with a
// peak alone (--benchmark_filter): the peak is the process's. The files are
// made by a child process, whose memory is not the benchmark's.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "components/xls/xlsfile.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "table/table.h"

namespace {

constexpr int kRows = 65535;
constexpr int kCols = 256;

// Even columns numbers of 8 digits, each a different one (a step through
// 10000000..99999999 coprime to its length); odd columns family and given
// names. numbersAsNumbers: the numbers as a spreadsheet stores them;
// otherwise every cell is text, as the table gives them.
class BenchSource : public xls::CellSource {
public:
    explicit BenchSource(bool numbersAsNumbers) : m_numbers(numbersAsNumbers)
    {
        const char16_t* family[] = {u"佐藤", u"鈴木", u"高橋", u"田中", u"伊藤", u"渡辺", u"山本", u"中村",
                                    u"小林", u"加藤", u"吉田", u"山田", u"佐々木", u"山口", u"松本", u"井上",
                                    u"木村", u"林", u"斎藤", u"清水"};
        const char16_t* given[] = {u"太郎", u"花子", u"一郎", u"美咲", u"健太", u"由美", u"翔", u"さくら",
                                   u"大輔", u"陽子", u"拓也", u"恵", u"直樹", u"彩", u"和也", u"ﾐﾎ"};
        for (const char16_t* f : family)
            for (const char16_t* g : given)
                m_names << QString::fromUtf16(f) + u'　' + QString::fromUtf16(g);
    }
    int GetUsedCols() const override { return kCols; }
    int GetUsedRows() const override { return kRows; }
    QString GetCellText(int r, int c, bool* numeric) const override
    {
        QString scratch;
        return GetCellView(r, c, numeric, &scratch).toString();
    }
    QStringView GetCellView(int r, int c, bool* numeric, QString* scratch) const override
    {
        if (c % 2) {
            *numeric = false;
            return m_names[(r * 131 + c * 7) % m_names.size()];
        }
        *numeric = m_numbers;
        const qint64 i = qint64(r) * (kCols / 2) + c / 2;
        scratch->setNum(10000000 + i * 7919 % 90000000);
        return *scratch;
    }

private:
    bool m_numbers;
    QStringList m_names;
};

class CountSink : public xls::CellSink {
public:
    qint64 cells = 0, chars = 0;
    void SetUsedSize(int, int) override {}
    void SetCell(int, int, QStringView text, bool, double) override
    {
        ++cells;
        chars += text.size();
    }
};

// Runs make() in a child process and waits for it.
bool InChild(const std::function<bool()>& make)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(make() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Files {
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("bench.csv"));
    // As the table saves it: every cell a shared string.
    QString texts = dir.filePath(QStringLiteral("texts.xls"));
    // As a spreadsheet saves it: numbers as numbers.
    QString numbers = dir.filePath(QStringLiteral("numbers.xls"));
    bool made = false;
    Files()
    {
        made = InChild([this] {
                   const BenchSource src(false);
                   QFile f(csv);
                   if (!f.open(QIODevice::WriteOnly))
                       return false;
                   QString line, scratch;
                   for (int r = 0; r < kRows; ++r) {
                       line.clear();
                       for (int c = 0; c < kCols; ++c) {
                           bool num;
                           if (c)
                               line += QLatin1Char(',');
                           line += src.GetCellView(r, c, &num, &scratch);
                       }
                       line += QLatin1String("\r\n");
                       // In the code page the program writes its CSV files in.
                       f.write(toAnsi(line));
                   }
                   return f.flush();
               }) &&
               InChild([this] { return xls::ExportWorkbook(texts, BenchSource(false)) == xls::Result::Ok; }) &&
               InChild([this] { return xls::ExportWorkbook(numbers, BenchSource(true)) == xls::Result::Ok; });
    }
};

Files& SharedFiles()
{
    static Files files;
    return files;
}

double PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_Export(benchmark::State& state)
{
    const BenchSource src(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xls"));
    for (auto _ : state) {
        if (xls::ExportWorkbook(path, src) != xls::Result::Ok)
            state.SkipWithError("export failed");
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["peak_MB"] = PeakMb();
}
BENCHMARK(BM_Export)->Unit(benchmark::kSecond)->Iterations(2);

void BM_Import(benchmark::State& state)
{
    const Files& files = SharedFiles();
    for (auto _ : state) {
        CountSink sink;
        if (!files.made || xls::ImportSheet(files.texts, 0, sink) != xls::Result::Ok ||
            sink.cells != qint64(kRows) * kCols)
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kSecond)->Iterations(2);

void ReadTable(benchmark::State& state, const QString& path)
{
    SetMessageBoxHook([](const QString&, UINT) { return IDYES; });
    const double before = PeakMb();
    for (auto _ : state) {
        auto table = CTable::CreateDetached(nullptr);
        if (!SharedFiles().made || !table->ReadFile(path, 0) || table->GetRowCount() != kRows ||
            table->GetColCount() != kCols)
            state.SkipWithError("reading failed");
    }
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB"] = PeakMb();
}

// The table's own workbook read back.
void BM_TableReadXls(benchmark::State& state)
{
    ReadTable(state, SharedFiles().texts);
}
BENCHMARK(BM_TableReadXls)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

// A spreadsheet's workbook of the same cells, numbers as numbers.
void BM_TableReadSpreadsheetXls(benchmark::State& state)
{
    ReadTable(state, SharedFiles().numbers);
}
BENCHMARK(BM_TableReadSpreadsheetXls)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

void BM_TableReadCsv(benchmark::State& state)
{
    ReadTable(state, SharedFiles().csv);
}
BENCHMARK(BM_TableReadCsv)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

// The table read from its CSV, then saved as a workbook.
void BM_TableWriteXls(benchmark::State& state)
{
    SetMessageBoxHook([](const QString&, UINT) { return IDYES; });
    auto table = CTable::CreateDetached(nullptr);
    if (!SharedFiles().made || !table->ReadFile(SharedFiles().csv, 0)) {
        state.SkipWithError("reading failed");
        return;
    }
    const double before = PeakMb();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xls"));
    for (auto _ : state) {
        if (!table->WriteFile(out))
            state.SkipWithError("writing failed");
    }
    state.counters["MB"] = double(QFileInfo(out).size()) / 1e6;
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB"] = PeakMb();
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
    RunSoffice(state, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), SharedFiles().texts);
}
BENCHMARK(BM_LibreOfficeImport)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LibreOfficeExport(benchmark::State& state)
{
    RunSoffice(state, QStringLiteral("xls"), SharedFiles().csv, {QStringLiteral("--infilter=CSV:44,34,76,1")});
}
BENCHMARK(BM_LibreOfficeExport)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
