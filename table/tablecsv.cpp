// Comma-separated table files: code page 932 (or UTF-8 when the file is),
// CR LF line ends, fields quoted where their text needs it.
#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <string>
#include "components/grid/spreadsheet.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/cp932table.h"
#include "table/table.h"
#include "table/tableio.h"

namespace {

const QString kNoData = QStringLiteral(u"表データがありませんでした。");
const QString kNoLines = QStringLiteral(u"ｶﾝﾏ区切り形式の表データがありませんでした。");

// Valid UTF-8 holding at least one byte outside ASCII.
bool isUtf8Text(const unsigned char* p, size_t n)
{
    bool nonAscii = false;
    size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        size_t len;
        unsigned min;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        unsigned v = c & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            v = v << 6 | (p[i + k] & 0x3F);
        }
        if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return false;
        i += len;
    }
    return nonAscii;
}

// How lines end: CR LF as the format says; a file without any CR LF but
// with LFs was made on Linux and ends its lines with LF.
enum class LineEnd { None, CrLf, Lf };

LineEnd lineEndOf(const char* p, size_t n)
{
    bool lf = false;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', size_t(p + n - q)))); ++q) {
        if (q > p && q[-1] == '\r')
            return LineEnd::CrLf;
        lf = true;
    }
    return lf ? LineEnd::Lf : LineEnd::None;
}

struct CsvSize {
    qint64 lines = 0;
    qint64 cols = 0;
};

// The first pass: lines and the widest line. Returns false when cancelled.
template <class Progress>
bool countCsv(const char* p, size_t n, LineEnd end, CsvSize& size, Progress&& progress)
{
    bool quoted = false;
    qint64 seps = 0;
    bool pending = false;  // the line so far holds something
    const size_t step = size_t(1) << 22;
    for (size_t i = 0; i < n; ++i) {
        if ((i & (step - 1)) == 0 && i && !progress(10 + int(40 * double(i) / double(n))))
            return false;
        const char c = p[i];
        if (c == '"') {
            quoted = !quoted;
            pending = true;
        } else if (c == ',') {
            if (!quoted)
                ++seps;
            pending = true;
        } else if (c == '\r') {
            if (end == LineEnd::CrLf && i + 1 < n && p[i + 1] == '\n') {
                ++i;
                size.lines++;
                size.cols = std::max(size.cols, seps + 1);
                seps = 0;
                pending = false;
            }
        } else if (c == '\n') {
            if (end == LineEnd::Lf && !quoted) {
                size.lines++;
                size.cols = std::max(size.cols, seps + 1);
                seps = 0;
                pending = false;
            }
        } else {
            pending = true;
        }
    }
    // A last line without its line end is kept.
    if (pending) {
        size.lines++;
        size.cols = std::max(size.cols, seps + 1);
    }
    return true;
}

} // namespace

BOOL CTable::ReadCsv(const QString& path)
{
    m_bLoadCancelled = FALSE;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    progress(5);
    // The whole file at once, mapped where the system allows it.
    QByteArray bytes;
    const qint64 fileSize = file.size();
    if (uchar* mapped = fileSize > 0 ? file.map(0, fileSize) : nullptr)
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(fileSize));
    else
        bytes = file.readAll();
    if (bytes.isEmpty()) {
        AfxMessageBox(kNoData);
        return FALSE;
    }
    progress(10);

    const char* p = bytes.constData();
    size_t n = size_t(bytes.size());
    const auto* up = reinterpret_cast<const unsigned char*>(p);
    bool utf8 = false;
    if (n >= 3 && up[0] == 0xEF && up[1] == 0xBB && up[2] == 0xBF) {
        utf8 = true;
        p += 3;
        n -= 3;
    } else {
        utf8 = isUtf8Text(up, n);
    }

    const LineEnd end = lineEndOf(p, n);
    CsvSize size;
    if (end != LineEnd::None
        && !countCsv(p, n, end, size, [this](int percent) { return progressGoesOn(percent); })) {
        m_bLoadCancelled = TRUE;
        return FALSE;
    }
    if (end == LineEnd::None || size.lines == 0) {
        AfxMessageBox(kNoLines);
        return FALSE;
    }
    if (!CheckImportSize(size.lines, size.cols))
        return FALSE;
    if (!progressGoesOn(50)) {
        m_bLoadCancelled = TRUE;
        return FALSE;
    }

    const int rows = int(size.lines), cols = int(size.cols);
    SpreadEventPause pause(m_pGrid);
    BeginImport(*this, rows, cols);
    if (!progressGoesOn(60)) {
        m_bLoadCancelled = TRUE;
        return FALSE;
    }

    std::string field;
    std::u16string text;
    auto store = [&](int row, int col) {
        if (field.empty())
            return;
        if (utf8) {
            const QString s = QString::fromUtf8(field.data(), qsizetype(field.size()));
            m_pGrid->SetCellText(col + 2, row + 1, s);
        } else {
            cp932::Decode(field.data(), field.size(), text);
            m_pGrid->SetCellText(col + 2, row + 1, QStringView(text.data(), qsizetype(text.size())));
        }
    };
    bool quoted = false;
    int row = 0, col = 0;
    const size_t step = size_t(1) << 22;
    for (size_t i = 0; i < n; ++i) {
        if ((i & (step - 1)) == 0 && i && !progressGoesOn(60 + int(40 * double(i) / double(n)))) {
            m_bLoadCancelled = TRUE;
            return FALSE;
        }
        const char c = p[i];
        switch (c) {
        case '\n':
            if (end == LineEnd::Lf && !quoted) {
                store(row, col);
                field.clear();
                ++row;
                col = 0;
            } else if (quoted) {
                field += "\r\n";
            }
            break;
        case '\r':
            if (end == LineEnd::CrLf && i + 1 < n && p[i + 1] == '\n') {
                ++i;
                store(row, col);
                field.clear();
                ++row;
                col = 0;
            }
            break;
        case '"':
            if (quoted && i + 1 < n && p[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else {
                quoted = !quoted;
            }
            break;
        case ',':
            if (quoted) {
                field.push_back(',');
            } else {
                store(row, col);
                field.clear();
                ++col;
            }
            break;
        default:
            field.push_back(c);
            break;
        }
    }
    if (row < rows)
        store(row, col);

    EndImport(*this, rows);
    return TRUE;
}

BOOL CTable::WriteCsv(const QString& path)
{
    if (!AskTableLossWarning())
        return TRUE;
    // Written beside the target and put in its place only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    const int rows = GetRowCount(), cols = GetColCount();
    const CellStore& cells = m_pGrid->Store();
    bool lossless = true;
    std::string out, bytes;
    out.reserve(1 << 20);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                out.push_back(',');
            QString formula;
            QStringView text;
            if (m_pGrid->HasFormula(c + 2, r + 1)) {
                formula = m_pGrid->CellText(c + 2, r + 1);
                text = formula;
            } else if (cells.contains(c + 2, r + 1)) {
                text = cells.textView(c + 2, r + 1);
            }
            // A cell ends at its first zero unit, as everywhere in the table.
            const qsizetype zero = text.indexOf(QChar(0));
            if (zero >= 0)
                text.truncate(zero);
            if (text.isEmpty())
                continue;
            bytes.clear();
            lossless = cp932::Encode(text, bytes) && lossless;
            // A line break inside a cell needs quotes too: unquoted, reading
            // would drop it.
            const bool quote = bytes.find_first_of(",\"\r\n") != std::string::npos;
            if (!quote) {
                out += bytes;
                continue;
            }
            out.push_back('"');
            for (char ch : bytes) {
                if (ch == '\r')
                    continue;
                if (ch == '"')
                    out.push_back('"');
                out.push_back(ch);
            }
            out.push_back('"');
        }
        out += "\r\n";
        if (out.size() >= (1u << 20)) {
            if (file.write(out.data(), qint64(out.size())) != qint64(out.size())) {
                file.cancelWriting();
                return FALSE;
            }
            out.clear();
        }
    }
    if (!out.empty() && file.write(out.data(), qint64(out.size())) != qint64(out.size())) {
        file.cancelWriting();
        return FALSE;
    }
    if (!file.commit())
        return FALSE;
    if (!lossless)
        AfxMessageBox(IDS_SAVE_LOSSY_TEXT, MB_ICONEXCLAMATION);
    return TRUE;
}
