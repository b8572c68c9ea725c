// fuzz-libs: orv_xls
// The workbook writer read back by the reader, on cells from the input: each
// record a row (two bytes), a column, whether the cell is numeric, a length
// and that many bytes of UTF-8 text (up to a zero, where the program's
// texts end). A workbook written is read back cell
// for cell: every text as it was, every cell the writer took for a number as
// that number, nothing more; a refused export leaves no file behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "components/xls/xlsfile.h"

// libgsf 1.14.50 keeps a directory entry of a compound file it gave up on;
// that is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:gsf_infile_msole_new\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {
struct Cell {
    QString text;
    bool numeric = false;
};
using Cells = std::map<std::pair<int, int>, Cell>;

class Source : public xls::CellSource {
public:
    explicit Source(const Cells& cells) : m_cells(cells)
    {
        for (const auto& [at, cell] : cells) {
            m_rows = std::max(m_rows, at.first + 1);
            m_cols = std::max(m_cols, at.second + 1);
        }
    }
    int GetUsedCols() const override { return m_cols; }
    int GetUsedRows() const override { return m_rows; }
    QString GetCellText(int r, int c, bool* numeric) const override
    {
        const auto it = m_cells.find({r, c});
        *numeric = it != m_cells.end() && it->second.numeric;
        return it == m_cells.end() ? QString() : it->second.text;
    }
    // The cells there are, as the table walks its own.
    void ForEachCell(const CellVisit& visit) const override
    {
        for (const auto& [at, cell] : m_cells)
            if (!cell.text.isEmpty() && !visit(at.first, at.second, cell.text, cell.numeric))
                return;
    }

private:
    const Cells& m_cells;
    int m_rows = 0, m_cols = 0;
};

struct Read {
    QString text;
    bool numeric;
    double value;
};

class Sink : public xls::CellSink {
public:
    void SetUsedSize(int cols, int rows) override
    {
        this->cols = cols;
        this->rows = rows;
    }
    void SetCell(int row, int col, QStringView text, bool numeric, double value) override
    {
        if (!cells.emplace(std::pair{row, col}, Read{text.toString(), numeric, value}).second)
            abort();  // a cell given twice
    }
    int cols = -1, rows = -1;
    std::map<std::pair<int, int>, Read> cells;
};

std::unique_ptr<QTemporaryDir> g_dir;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Cells cells;
    for (size_t i = 0; i + 5 <= size && cells.size() < 64;) {
        const int row = data[i] | data[i + 1] << 8, col = data[i + 2];
        const bool numeric = data[i + 3] & 1;
        const size_t len = std::min<size_t>(data[i + 4], size - i - 5);
        // The program's texts end at a zero unit, as the reader's do.
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + i + 5), qsizetype(len));
        text.truncate(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
        cells[{row, col}] = Cell{text, numeric};
        i += 5 + len;
    }
    const QString path = g_dir->filePath(QStringLiteral("book.xls"));
    QFile::remove(path);
    const Source source(cells);
    const xls::Result written = xls::ExportWorkbook(path, source);
    if (written != xls::Result::Ok) {
        if (QFile::exists(path) || QDir(g_dir->path()).entryList(QDir::Files).size() != 0)
            abort();  // a refused or failed export left a file
        return 0;
    }
    Sink sink;
    if (xls::ImportSheet(path, 0, sink) != xls::Result::Ok)
        abort();
    if (sink.cols > source.GetUsedCols() || sink.rows > source.GetUsedRows())
        abort();
    size_t nonEmpty = 0;
    for (const auto& [at, cell] : cells) {
        if (cell.text.isEmpty())
            continue;
        ++nonEmpty;
        const auto it = sink.cells.find(at);
        if (it == sink.cells.end())
            abort();  // a cell lost
        const Read& got = it->second;
        if (!got.numeric) {
            if (got.text != cell.text)
                abort();
            continue;
        }
        // Only a numeric cell whose text is a number becomes a number, and
        // it keeps that number.
        bool ok = false;
        const double v = cell.text.toDouble(&ok);
        if (!cell.numeric || !ok || !std::isfinite(v) || got.value != v || got.text != xls::FormatNumber(v))
            abort();
    }
    if (sink.cells.size() != nonEmpty)
        abort();  // a cell that was not written
    return 0;
}
