// CSV import and export of a full table (65535 rows × 259 columns of
// Japanese names and numbers in code page 932, about 150 MB), and
// LibreOffice headless converting the same file where it is installed.
// Aims: import under 5 s and 1 GB peak, more than ten times faster than
// LibreOffice, and within twice the time iconv takes to decode the file;
// export under 3 s.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "table/table.h"

namespace {

constexpr int kRows = 65535;
constexpr int kCols = 259;

// A full table's CSV file, each field the bytes given for its row and column.
template <class Field>
void WriteTable(const QString& path, Field field)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray line;
    for (int r = 0; r < kRows; ++r) {
        line.clear();
        for (int c = 0; c < kCols; ++c) {
            if (c)
                line += ',';
            line += field(r, c);
        }
        line += "\r\n";
        f.write(line);
    }
}

struct Files {
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("bench.csv"));
    Files()
    {
        const char16_t* family[] = {u"山田", u"佐藤", u"鈴木", u"高橋", u"田中", u"渡辺", u"伊藤", u"中村"};
        const char16_t* given[] = {u"太郎", u"花子", u"一郎", u"美咲", u"健太", u"由美", u"翔", u"さくら"};
        std::vector<QByteArray> names, numbers;
        for (int i = 0; i < 997; ++i) {
            names.push_back(toAnsi(QString::fromUtf16(family[i % 8]) + QString::fromUtf16(given[(i / 8) % 8])
                                   + QString::number(i)));
            numbers.push_back(QByteArray::number((i * 7919) % 1000000));
        }
        WriteTable(csv, [&](int r, int c) {
            const size_t k = size_t(r * 31 + c) % names.size();
            return c % 2 ? numbers[k] : names[k];
        });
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

void BM_CsvImport(benchmark::State& state)
{
    const QString path = SharedFiles().csv;
    SetMessageBoxHook([](const QString&, UINT) { return IDYES; });
    const double before = PeakMb();
    for (auto _ : state) {
        // The menu command's path: the reader chosen by the extension.
        auto table = CTable::CreateDetached(nullptr);
        if (!table->ReadFile(path, -1) || table->GetRowCount() != kRows || table->GetColCount() != kCols)
            state.SkipWithError("import failed");
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB"] = PeakMb();
}
BENCHMARK(BM_CsvImport)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// The encoding's hardest choice: a full table of UTF-8 without a mark whose
// bytes are valid code page 932 all the way through (名前 would read as
// 蜷榊), so that both readings are weighed to the last byte.
void BM_CsvImportUtf8AlsoCodePage932(benchmark::State& state)
{
    static const QString path = [] {
        static QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("utf8.csv"));
        const QByteArray fields[] = {QStringLiteral(u"名前").toUtf8(), QStringLiteral(u"住所").toUtf8()};
        WriteTable(file, [&](int r, int c) { return fields[c % 2] + QByteArray::number((r * 31 + c) % 1000); });
        return file;
    }();
    SetMessageBoxHook([](const QString&, UINT) { return IDYES; });
    for (auto _ : state) {
        auto table = CTable::CreateDetached(nullptr);
        if (!table->ReadFile(path, -1) || table->GetRowCount() != kRows
            || table->GetCell(0, 0) != WStringFromCString(QStringLiteral(u"名前0")))
            state.SkipWithError("import failed");
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_CsvImportUtf8AlsoCodePage932)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// The floor of the import: iconv decoding the same file from code page 932,
// its output thrown away.
void BM_IconvDecode(benchmark::State& state)
{
    const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (iconv.isEmpty()) {
        state.SkipWithError("iconv is not installed");
        return;
    }
    const QString path = SharedFiles().csv;
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(iconv, {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("iconv failed");
    }
}
BENCHMARK(BM_IconvDecode)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void BM_CsvExport(benchmark::State& state)
{
    SetMessageBoxHook([](const QString&, UINT) { return IDYES; });
    auto table = CTable::CreateDetached(nullptr);
    table->ReadCsv(SharedFiles().csv);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    for (auto _ : state) {
        if (!table->WriteCsv(out))
            state.SkipWithError("export failed");
    }
    state.counters["MB"] = double(QFileInfo(out).size()) / 1e6;
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LibreOfficeCsvToOds(benchmark::State& state)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile"));
    // A first start creates the profile; time only the conversion.
    QProcess::execute(soffice, {profile, QStringLiteral("--headless"), QStringLiteral("--terminate_after_init")});
    const QStringList args = {profile, QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,64,1"),
                              QStringLiteral("--convert-to"), QStringLiteral("ods"), QStringLiteral("--outdir"),
                              dir.filePath(QStringLiteral("out")), SharedFiles().csv};
    for (auto _ : state) {
        if (QProcess::execute(soffice, args) != 0)
            state.SkipWithError("soffice failed");
    }
}
BENCHMARK(BM_LibreOfficeCsvToOds)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
