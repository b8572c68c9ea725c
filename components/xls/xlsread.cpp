// Reading: the workbook stream is walked and checked by us first (record
// lengths, sheet offsets, sheet dimensions), then FreeXL decodes the cells.
#include <QFile>
#include <QHash>
#include <cmath>
#include <cstring>
#include <memory>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <freexl.h>
#include <unistd.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "components/xls/biff8.h"
#include "components/xls/xlsfile.h"
#include "platform/tempdir.h"

namespace xls {

namespace {

using namespace biff;

uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

struct GObjectDeleter {
    void operator()(void* p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

// The workbook stream of a compound file: its first maxBytes bytes (all of it
// when maxBytes is 0). False when the file is no compound file or has no
// workbook stream.
bool ReadWorkbookStream(const QString& path, std::string* out, size_t maxBytes = 0)
{
    EnsureGsf();
    GError* err = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &err));
    if (err)
        g_error_free(err);
    if (!input)
        return false;
    err = nullptr;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err));
    if (err)
        g_error_free(err);
    if (!ole)
        return false;
    GPtr<GsfInput> stream;
    const int n = gsf_infile_num_children(ole.get());
    for (int i = 0; i < n && !stream; ++i) {
        const char* name = gsf_infile_name_by_index(ole.get(), i);
        if (name && g_ascii_strcasecmp(name, "Workbook") == 0)
            stream.reset(gsf_infile_child_by_index(ole.get(), i));
    }
    if (!stream)
        return false;
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0)
        return false;
    size_t want = size_t(size);
    if (maxBytes && want > maxBytes)
        want = maxBytes;
    // The stream's size comes from the file; libgsf has checked it against
    // the sectors the file holds, so reading it in pieces is bounded.
    out->clear();
    out->resize(want);
    for (size_t at = 0; at < want;) {
        const size_t chunk = std::min<size_t>(want - at, size_t(1) << 22);
        if (!gsf_input_read(stream.get(), chunk, reinterpret_cast<guint8*>(out->data() + at)))
            return false;
        at += chunk;
    }
    return true;
}

// The text of a cell error code.
QString ErrorText(unsigned code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QString();
    }
}

// A BIFF8 BOF record of the given substream type at pos.
bool IsBof8(const std::string& s, size_t pos, int dt)
{
    if (pos > s.size() || s.size() - pos < 12)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
    return Le16(p) == kBof && Le16(p + 2) >= 8 && Le16(p + 4) == kVersion8 && (dt < 0 || Le16(p + 6) == dt);
}

} // namespace

struct FormulaCell {
    uint16_t row, col;
    bool numeric;
    double value;
    QString text;
};

namespace {

// The shared strings from the SST record at pos and its CONTINUE records:
// every string the table counts, with its formatting runs and its extra
// data, must lie within those records. A string's characters go on in the
// next CONTINUE after a fresh flags byte; its header never splits.
bool CheckSst(const std::string& s, size_t pos)
{
    const auto* base = reinterpret_cast<const unsigned char*>(s.data());
    std::vector<std::pair<size_t, size_t>> segs; // body start, body end
    for (size_t at = pos; s.size() - at >= 4;) {
        const uint16_t id = Le16(base + at);
        const uint16_t len = Le16(base + at + 2);
        if ((at != pos && id != kContinue) || s.size() - at - 4 < len)
            break;
        segs.emplace_back(at + 4, at + 4 + len);
        at += 4 + len;
    }
    if (segs.empty() || segs[0].second - segs[0].first < 8)
        return false;
    const uint32_t unique = Le32(base + segs[0].first + 4);
    size_t seg = 0, p = segs[0].first + 8;
    auto avail = [&] { return segs[seg].second - p; };
    auto next = [&] {
        if (++seg >= segs.size())
            return false;
        p = segs[seg].first;
        return true;
    };
    // n bytes of runs or extra data, which may go on in later records
    auto skip = [&](uint64_t n) {
        while (n > 0) {
            if (avail() == 0 && !next())
                return false;
            const size_t k = size_t(std::min<uint64_t>(n, avail()));
            p += k;
            n -= k;
        }
        return true;
    };
    for (uint32_t i = 0; i < unique; ++i) {
        if (avail() == 0 && !next())
            return false;
        if (avail() < 3)
            return false;
        uint32_t cch = Le16(base + p);
        unsigned flags = base[p + 2];
        p += 3;
        if (flags & ~0x0Du)
            return false;
        uint32_t runs = 0, ext = 0;
        if (flags & 0x08) {
            if (avail() < 2)
                return false;
            runs = Le16(base + p);
            p += 2;
        }
        if (flags & 0x04) {
            if (avail() < 4)
                return false;
            ext = Le32(base + p);
            p += 4;
        }
        while (cch > 0) {
            if (avail() == 0) {
                if (!next() || avail() < 1 || (base[p] & ~1u))
                    return false;
                flags = base[p++];
            }
            const size_t cb = (flags & 1) ? 2 : 1;
            const size_t k = std::min<size_t>(cch, avail() / cb);
            if (k == 0)
                return false;
            p += k * cb;
            cch -= uint32_t(k);
        }
        if (!skip(uint64_t(runs) * 4) || !skip(ext))
            return false;
    }
    return true;
}

// Walks the records from pos to the matching EOF; each record must lie in the
// stream. Worksheet dimensions must fit the format's limits.
// CheckSubstream's walk also collects the last results of the sheet's
// formulas, which FreeXL leaves out of its cells.
bool CheckSubstream(const std::string& s, size_t pos, bool globals, std::vector<uint32_t>* sheetOffsets,
                    uint64_t* declaredCells, std::vector<FormulaCell>* formulas)
{
    bool stringPending = false; // the last formula's text follows in a STRING record
    const auto* base = reinterpret_cast<const unsigned char*>(s.data());
    int depth = 0;
    while (true) {
        if (s.size() - pos < 4)
            return false;
        const uint16_t id = Le16(base + pos);
        const uint16_t len = Le16(base + pos + 2);
        if (len > kMaxRecordData || s.size() - pos - 4 < len)
            return false;
        const unsigned char* b = base + pos + 4;
        if (id == kBof) {
            ++depth;
        } else if (id == kEof) {
            if (--depth == 0)
                return true;
        } else if (depth == 1 && globals && id == kBoundSheet) {
            // offset, state, type, then a short string that must fit
            if (len < 8)
                return false;
            const unsigned cch = b[6];
            const unsigned cb = (b[7] & 1) ? 2 : 1;
            if (8 + cch * cb > len)
                return false;
            sheetOffsets->push_back(Le32(b));
        } else if (depth == 1 && !globals && id == kDimensions) {
            if (len < 12)
                return false;
            const uint32_t r0 = Le32(b), r1 = Le32(b + 4);
            const uint16_t c0 = Le16(b + 8), c1 = Le16(b + 10);
            if (r0 > r1 || r1 > uint32_t(kMaxRows) || c0 > c1 || c1 > kMaxColumns)
                return false;
            *declaredCells += uint64_t(r1) * c1;
        } else if (depth == 1 && globals && id == kSst) {
            if (!CheckSst(s, pos))
                return false;
        } else if (depth == 1 && globals && (id == kFormat || id == kFont)) {
            // FORMAT: index, then a string with a 16-bit count; FONT: 14
            // bytes, then a string with an 8-bit count.
            const bool font = id == kFont;
            const unsigned at = font ? 14 : 2;
            if (len < at + (font ? 2 : 3))
                return false;
            const unsigned cch = font ? b[at] : Le16(b + at);
            const unsigned flags = b[at + (font ? 1 : 2)];
            if (at + (font ? 2 : 3) + cch * ((flags & 1) ? 2u : 1u) > len)
                return false;
        } else if (depth == 1 && !globals && id == kFormula) {
            // row, column, XF, the result (8 bytes), flags, cache, expression
            if (len < 20)
                return false;
            stringPending = false;
            if (formulas) {
                const unsigned char* res = b + 6;
                FormulaCell f{Le16(b), Le16(b + 2), true, 0, QString()};
                bool has = true;
                if (Le16(res + 6) == 0xFFFF) {
                    if (res[0] == 0) { // text, in the STRING record that follows
                        f.numeric = false;
                        stringPending = true;
                    } else if (res[0] == 1) {
                        f.value = res[2] ? 1 : 0; // as FreeXL gives a plain boolean cell
                    } else if (res[0] == 2) {
                        // an error: its text as the spreadsheet shows it
                        f.numeric = false;
                        f.text = ErrorText(res[2]);
                        has = !f.text.isEmpty();
                    } else {
                        has = false; // an empty text
                    }
                } else {
                    std::memcpy(&f.value, res, 8);
                    has = std::isfinite(f.value);
                }
                if (has)
                    formulas->push_back(f);
            }
        } else if (depth == 1 && !globals && id == kString) {
            if (len < 3)
                return false;
            const unsigned cch = Le16(b);
            const bool wide = b[2] & 1;
            if (stringPending && 3 + cch * (wide ? 2u : 1u) <= len) {
                QString& t = formulas->back().text;
                t.resize(cch);
                for (unsigned i = 0; i < cch; ++i)
                    t[i] = QChar(wide ? Le16(b + 3 + 2 * i) : b[3 + i]);
                if (t.isEmpty())
                    formulas->pop_back();
            } else if (stringPending) {
                formulas->pop_back();
            }
            stringPending = false;
        } else if (!globals && id == kLabel) {
            // row, column, XF, then a string with a 16-bit count
            if (len < 9 || 9 + Le16(b + 6) * ((b[8] & 1) ? 2u : 1u) > len)
                return false;
        }
        pos += 4 + len;
    }
}

bool CheckStream(const std::string& s, std::vector<std::vector<FormulaCell>>* formulas)
{
    if (!IsBof8(s, 0, kDtGlobals))
        return false;
    std::vector<uint32_t> offsets;
    uint64_t cells = 0;
    if (!CheckSubstream(s, 0, true, &offsets, &cells, nullptr))
        return false;
    if (formulas)
        formulas->assign(offsets.size(), {});
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (!IsBof8(s, offsets[i], -1) ||
            !CheckSubstream(s, offsets[i], false, nullptr, &cells, formulas ? &(*formulas)[i] : nullptr))
            return false;
    }
    if (formulas) {
        for (auto& sheet : *formulas)
            std::stable_sort(sheet.begin(), sheet.end(), [](const FormulaCell& a, const FormulaCell& b) {
                return a.row != b.row ? a.row < b.row : a.col < b.col;
            });
    }
    // FreeXL sets aside memory for every cell that the sheets' dimensions
    // declare, in all sheets at once. A real workbook's sheets are either
    // small or backed by their cell records; a few bytes declaring full
    // sheets are not.
    return cells <= uint64_t(kMaxRows) * kMaxColumns + s.size();
}

// FreeXL over a checked workbook stream. FreeXL parses the compound file on
// its own and trusts its directory (a name length of the root entry alone
// overruns its buffers), so it never sees the file given: only a fresh
// compound file that libgsf writes around the stream we have checked.
Result OpenChecked(const QString& path, bool infoOnly, const void** handle,
                   std::vector<std::vector<FormulaCell>>* formulas = nullptr)
{
    *handle = nullptr;
    const QString copy = MakeUniqueTempPath(QStringLiteral("xlsread"), QStringLiteral("xls"));
    if (copy.isEmpty())
        return Result::Damaged;
    const QByteArray name = QFile::encodeName(copy);
    {
        std::string s;
        if (!ReadWorkbookStream(path, &s) || !IsBof8(s, 0, kDtGlobals))
            return Result::NotWorkbook;
        if (!CheckStream(s, formulas))
            return Result::Damaged;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Sectors of 512 bytes, as Excel and LibreOffice write them: FreeXL
        // cannot read a big-sector file once its stream outgrows a few
        // hundred sectors. A stream under 4096 bytes would go to the mini
        // stream, which FreeXL cannot read either: zeros after the last EOF
        // keep it out (FreeXL stops at that EOF).
        const std::string pad(s.size() < 4096 ? 4096 - s.size() : 0, '\0');
        const std::string* parts[] = {&s, &pad};
        if (fd < 0)
            return Result::Damaged;
        if (!WriteCompoundFd(fd, name.constData(), parts, 2, false, false)) {
            ::unlink(name.constData());
            return Result::Damaged;
        }
    }
    const int rc = infoOnly ? freexl_open_info(name.constData(), handle) : freexl_open(name.constData(), handle);
    ::unlink(name.constData()); // FreeXL has read what it needs
    // FreeXL 1.0.6 can report success without a handle (a string spread over
    // three or more records); asking for the version catches that too.
    unsigned int version = 0;
    if (rc != FREEXL_OK || freexl_get_info(*handle, FREEXL_BIFF_VERSION, &version) != FREEXL_OK ||
        version != FREEXL_BIFF_VER_8) {
        if (*handle)
            freexl_close(*handle);
        *handle = nullptr;
        return Result::Damaged;
    }
    return Result::Ok;
}

Result ReadNames(const void* h, QStringList* pNames)
{
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 0xFFFF)
        return Result::Damaged;
    QStringList names;
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, (unsigned short)i, &name) != FREEXL_OK || !name)
            return Result::Damaged;
        names << QString::fromUtf8(name);
    }
    *pNames = names;
    return Result::Ok;
}

bool AllDigits(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

// FreeXL's "YYYY-MM-DD" part as the desktop spreadsheet shows it: "YYYY/MM/DD".
QString DateText(const char* t)
{
    QString s = QString::fromUtf8(t);
    const size_t n = std::strlen(t);
    if (n >= 10 && AllDigits(t, 4) && t[4] == '-' && AllDigits(t + 5, 2) && t[7] == '-' && AllDigits(t + 8, 2)) {
        s[4] = u'/';
        s[7] = u'/';
    }
    return s;
}

// Whether a cell holds anything to import.
bool HasValue(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return true;
    case FREEXL_CELL_DOUBLE:
        return std::isfinite(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value && *v.value.text_value;
    default:
        return false;
    }
}

// Cell values to texts. Shared strings come back as the same pointer for the
// same string, and sheets repeat numbers, so both are converted once.
class CellConverter {
public:
    // The text of a cell that HasValue; valid until the next call.
    const QString& Convert(const FreeXL_CellValue& v, bool* numeric, double* value)
    {
        *numeric = false;
        *value = 0;
        switch (v.type) {
        case FREEXL_CELL_INT:
            *numeric = true;
            *value = v.value.int_value;
            return Number(*value);
        case FREEXL_CELL_DOUBLE:
            *numeric = true;
            *value = v.value.double_value;
            return Number(*value);
        case FREEXL_CELL_SST_TEXT: {
            if (v.value.text_value == m_lastSst)
                return *m_lastSstText;
            auto it = m_strings.find(v.value.text_value);
            if (it == m_strings.end())
                it = m_strings.emplace(v.value.text_value, QString::fromUtf8(v.value.text_value)).first;
            m_lastSst = v.value.text_value;
            m_lastSstText = &it->second;
            return it->second;
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_TIME:
            m_other = QString::fromUtf8(v.value.text_value);
            return m_other;
        default: // dates
            m_other = DateText(v.value.text_value);
            return m_other;
        }
    }

private:
    const QString& Number(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        Slot& slot = m_numbers[(bits ^ (bits >> 29) ^ (bits >> 47)) % kSlots];
        if (!slot.used || slot.bits != bits) {
            slot.used = true;
            slot.bits = bits;
            slot.text = FormatNumber(d);
        }
        return slot.text;
    }
    struct Slot {
        bool used = false;
        uint64_t bits = 0;
        QString text;
    };
    static constexpr size_t kSlots = 4093;
    std::vector<Slot> m_numbers = std::vector<Slot>(kSlots);
    // Node-based, so the cached texts stay where they are.
    std::unordered_map<const char*, QString> m_strings;
    const char* m_lastSst = nullptr;
    const QString* m_lastSstText = nullptr;
    QString m_other;
};

} // namespace

bool IsWorkbook(const QString& path)
{
    std::string s;
    return ReadWorkbookStream(path, &s, 16) && IsBof8(s, 0, kDtGlobals);
}

Result GetSheetNames(const QString& path, QStringList* pNames)
{
    pNames->clear();
    const void* h = nullptr;
    const Result r = OpenChecked(path, true, &h);
    if (r != Result::Ok)
        return r;
    const Result n = ReadNames(h, pNames);
    freexl_close(h);
    return n;
}

Workbook::Workbook() = default;
Workbook::~Workbook() { Close(); }

void Workbook::Close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_names.clear();
    m_formulas.clear();
}

Result Workbook::Open(const QString& path)
{
    Close();
    const void* h = nullptr;
    Result r = OpenChecked(path, false, &h, &m_formulas);
    if (r != Result::Ok)
        return r;
    r = ReadNames(h, &m_names);
    if (r != Result::Ok) {
        freexl_close(h);
        return r;
    }
    m_handle = h;
    return Result::Ok;
}

Result Workbook::ImportSheet(int nIndex, CellSink& sink)
{
    const void* h = m_handle;
    if (!h || nIndex < 0 || nIndex >= m_names.size())
        return Result::BadSheetIndex;
    if (freexl_select_active_worksheet(h, (unsigned short)nIndex) != FREEXL_OK)
        return Result::Damaged;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK || rows > unsigned(kMaxRows) || cols > kMaxColumns)
        return Result::Damaged;

    // First the extent, so that a failure part-way gives the sink nothing.
    int lastRow = -1, lastCol = -1;
    FreeXL_CellValue v;
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned short col = 0; col < cols; ++col) {
            if (freexl_get_cell_value(h, row, col, &v) != FREEXL_OK)
                return Result::Damaged;
            if (HasValue(v)) {
                lastRow = int(row);
                lastCol = std::max(lastCol, int(col));
            }
        }
    }
    // Formula results fill the cells FreeXL left empty, within the sheet's size.
    const std::vector<FormulaCell>& formulas = m_formulas[size_t(nIndex)];
    for (const FormulaCell& f : formulas) {
        if (f.row < rows && f.col < cols && (f.numeric || !f.text.isEmpty())) {
            lastRow = std::max(lastRow, int(f.row));
            lastCol = std::max(lastCol, int(f.col));
        }
    }
    sink.SetUsedSize(lastCol + 1, lastRow + 1);
    CellConverter conv;
    bool numeric;
    double value;
    auto formula = formulas.begin();
    for (int row = 0; row <= lastRow; ++row) {
        for (int col = 0; col <= lastCol; ++col) {
            while (formula != formulas.end() && (formula->row < row || (formula->row == row && formula->col < col)))
                ++formula;
            freexl_get_cell_value(h, unsigned(row), (unsigned short)col, &v);
            const bool atFormula = formula != formulas.end() && formula->row == row && formula->col == col;
            // FreeXL gives a formula with a text or error result as the number
            // 0: the cached result stands.
            if (atFormula && !formula->numeric) {
                sink.SetCell(row, col, formula->text, false, 0);
            } else if (HasValue(v)) {
                const QString& text = conv.Convert(v, &numeric, &value);
                sink.SetCell(row, col, text, numeric, value);
            } else if (atFormula) {
                if (formula->numeric)
                    sink.SetCell(row, col, FormatNumber(formula->value), true, formula->value);
                else if (!formula->text.isEmpty())
                    sink.SetCell(row, col, formula->text, false, 0);
            }
        }
    }
    return Result::Ok;
}

Result ImportSheet(const QString& path, int nIndex, CellSink& sink)
{
    Workbook book;
    const Result r = book.Open(path);
    return r == Result::Ok ? book.ImportSheet(nIndex, sink) : r;
}

} // namespace xls
