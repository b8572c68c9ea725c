// Reading: our own walk over the BIFF8 records of the workbook stream, which
// libgsf reads out of the compound file piece by piece. The globals (sheet
// list, shared strings, cell formats) are read once when the workbook opens;
// a sheet's records are walked twice on import, first to check them and find
// the used size, then to hand out the cells, so that only a piece of the
// stream is ever held in memory.
#include <QDate>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "components/xls/biff8.h"
#include "components/xls/xlsfile.h"

namespace xls {

namespace {

using namespace biff;

constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kDateMode = 0x0022;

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

// An RK value: a 30-bit integer or the high bits of a double, either
// possibly divided by 100.
double RkValue(uint32_t rk)
{
    double d;
    if (rk & 2) {
        d = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, 8);
    }
    return (rk & 1) ? d / 100 : d;
}

// A BIFF8 BOF record of the given substream type (any type for -1).
bool IsBof8(const unsigned char* p, size_t n, int dt)
{
    return n >= 12 && Le16(p) == kBof && Le16(p + 2) >= 8 && Le16(p + 4) == kVersion8 && (dt < 0 || Le16(p + 6) == dt);
}

// The workbook stream of an opened compound file.
GPtr<GsfInput> OpenWorkbookStream(const QString& path, GPtr<GsfInfile>* pOle)
{
    EnsureGsf();
    GError* err = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &err));
    if (err)
        g_error_free(err);
    if (!input)
        return nullptr;
    err = nullptr;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err));
    if (err)
        g_error_free(err);
    if (!ole)
        return nullptr;
    GPtr<GsfInput> stream;
    const int n = gsf_infile_num_children(ole.get());
    for (int i = 0; i < n && !stream; ++i) {
        const char* name = gsf_infile_name_by_index(ole.get(), i);
        if (name && g_ascii_strcasecmp(name, "Workbook") == 0)
            stream.reset(gsf_infile_child_by_index(ole.get(), i));
    }
    if (stream && pOle)
        *pOle = std::move(ole);
    return stream;
}

// Records of the workbook stream, read through a buffer of a few hundred
// kilobytes: a record's body stays valid until the next record is read.
class RecordReader {
public:
    explicit RecordReader(GsfInput* in) : m_in(in), m_size(gsf_input_size(in)) {}
    bool Seek(uint64_t offset)
    {
        if (m_size < 0 || offset > uint64_t(m_size) || gsf_input_seek(m_in, gsf_off_t(offset), G_SEEK_SET))
            return false;
        m_next = offset;
        m_pos = m_end = 0;
        return true;
    }
    // False at the end of the stream or for a record cut short by it.
    bool Next(uint16_t* id, uint16_t* len, const unsigned char** body)
    {
        if (!Fill(4))
            return false;
        const unsigned char* p = m_buf.data() + m_pos;
        *id = Le16(p);
        *len = Le16(p + 2);
        if (!Fill(4 + size_t(*len)))
            return false;
        p = m_buf.data() + m_pos;
        *body = p + 4;
        m_pos += 4 + size_t(*len);
        return true;
    }
    // Bytes of the stream after the record last read.
    uint64_t Left() const { return uint64_t(m_size) - (m_next - (m_end - m_pos)); }
    // The first n bytes at offset, without moving on.
    bool Peek(uint64_t offset, size_t n, std::string* out)
    {
        if (!Seek(offset) || !Fill(n))
            return false;
        out->assign(reinterpret_cast<const char*>(m_buf.data() + m_pos), n);
        return true;
    }

private:
    bool Fill(size_t n)
    {
        if (m_end - m_pos >= n)
            return true;
        std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
        const uint64_t left = uint64_t(m_size) - m_next;
        const size_t want = size_t(std::min<uint64_t>(left, m_buf.size() - m_end));
        if (want && !gsf_input_read(m_in, want, m_buf.data() + m_end))
            return false;
        m_end += want;
        m_next += want;
        return m_end >= n;
    }
    GsfInput* m_in;
    gsf_off_t m_size;
    uint64_t m_next = 0; // stream offset of the byte after the buffer's data
    std::vector<unsigned char> m_buf = std::vector<unsigned char>(size_t(1) << 18);
    size_t m_pos = 0, m_end = 0;
};

// Characters of a BIFF8 string: one byte each (Latin-1) or UTF-16LE.
void AppendChars(QString& s, const unsigned char* p, size_t n, bool wide)
{
    const qsizetype at = s.size();
    s.resize(at + qsizetype(n));
    QChar* d = s.data() + at;
    if (wide) {
        for (size_t i = 0; i < n; ++i)
            d[i] = QChar(Le16(p + 2 * i));
    } else {
        for (size_t i = 0; i < n; ++i)
            d[i] = QChar(p[i]);
    }
}

// The shared strings, all in one block of characters: string i is
// chars[starts[i]] up to chars[starts[i + 1]].
struct SharedStrings {
    GrowBuffer<char16_t> chars;
    GrowBuffer<uint32_t> starts;
    size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
    QStringView at(size_t i) const
    {
        return QStringView(chars.data() + starts[i], qsizetype(starts[i + 1] - starts[i]));
    }
};

// Reads the shared strings out of the SST record and its CONTINUE records
// as they come: each string the table counts, with its formatting runs and
// its extra data, must lie within them. A string's characters go on in the
// next record after a fresh flags byte; its header never splits.
class SstParser {
public:
    explicit SstParser(SharedStrings* out) : m_out(out) {}
    // The SST record; left: the bytes of the stream after it, which bound
    // the strings it can count (each takes at least 3 bytes).
    bool First(const unsigned char* b, size_t n, uint64_t left)
    {
        if (n < 8)
            return false;
        m_unique = Le32(b + 4);
        if (m_unique > (left + n - 8) / 3)
            return false;
        m_out->starts.reserve(size_t(m_unique) + 1);
        m_out->starts.push_back(0);
        return Feed(b + 8, n - 8, false);
    }
    bool Continue(const unsigned char* b, size_t n) { return Feed(b, n, true); }
    // Every string counted was there.
    bool Finish() const { return m_done == m_unique && m_state == State::Head; }

private:
    enum class State { Head, Chars, Skip };
    bool Feed(const unsigned char* b, size_t n, bool fresh)
    {
        size_t p = 0;
        if (fresh && m_state == State::Chars) {
            if (n < 1 || (b[0] & ~1u))
                return false;
            m_wide = b[0] & 1;
            p = 1;
        }
        while (m_done < m_unique) {
            if (m_state == State::Skip) {
                const size_t k = size_t(std::min<uint64_t>(m_skip, n - p));
                p += k;
                m_skip -= k;
                if (m_skip)
                    return true; // goes on in the next record
                End();
                continue;
            }
            if (m_state == State::Head) {
                if (p == n)
                    return true;
                if (n - p < 3)
                    return false;
                m_cch = Le16(b + p);
                const unsigned flags = b[p + 2];
                p += 3;
                if (flags & ~0x0Du)
                    return false;
                m_wide = flags & 1;
                uint32_t runs = 0, ext = 0;
                if (flags & 0x08) {
                    if (n - p < 2)
                        return false;
                    runs = Le16(b + p);
                    p += 2;
                }
                if (flags & 0x04) {
                    if (n - p < 4)
                        return false;
                    ext = Le32(b + p);
                    p += 4;
                }
                m_skip = uint64_t(runs) * 4 + ext;
                m_state = State::Chars;
            }
            // The characters, as far as this record holds them.
            const size_t k = std::min<size_t>(m_cch, (n - p) / (m_wide ? 2 : 1));
            if (m_cch && k == 0)
                return p == n; // the rest in the next record; half a character is damage
            char16_t* d = m_out->chars.grow(k);
            if (m_wide) {
                for (size_t i = 0; i < k; ++i)
                    d[i] = Le16(b + p + 2 * i);
            } else {
                for (size_t i = 0; i < k; ++i)
                    d[i] = b[p + i];
            }
            p += k * (m_wide ? 2 : 1);
            m_cch -= uint32_t(k);
            if (m_cch)
                return p == n;
            if (m_out->chars.size() > UINT32_MAX)
                return false;
            m_state = State::Skip;
        }
        return true;
    }
    void End()
    {
        m_out->starts.push_back(uint32_t(m_out->chars.size()));
        ++m_done;
        m_state = State::Head;
    }
    SharedStrings* m_out;
    uint32_t m_unique = 0, m_done = 0, m_cch = 0;
    uint64_t m_skip = 0;
    bool m_wide = false;
    State m_state = State::Head;
};

// What a number format shows: a plain number, a date, a time or both.
enum class Shown : uint8_t { Number, Date, Time, DateTime };

Shown BuiltinFormat(unsigned id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || (id >= 57 && id <= 58))
        return Shown::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return Shown::Time;
    if (id == 22)
        return Shown::DateTime;
    return Shown::Number;
}

// A format code's kind from its date and time letters, outside quoted
// texts, escaped and padding characters and brackets ([h], [mm], [ss] are
// elapsed time).
Shown CustomFormat(const QString& code)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = QChar::toLower(code[i].unicode());
        if (c == u'"') {
            while (++i < code.size() && code[i] != u'"') {}
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size() &&
                (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                time = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == u'g' && code.mid(i, 7).compare(u"general", Qt::CaseInsensitive) == 0) {
            i += 6;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // m is minutes beside hours or seconds, otherwise a month.
    if (month && !time)
        date = true;
    if (date && time)
        return Shown::DateTime;
    return date ? Shown::Date : time ? Shown::Time : Shown::Number;
}

QString TwoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

// A date serial as the spreadsheet shows it under a date or time format:
// "2010/05/18", "13:05:00", "2010/05/18 13:05:00". Empty when the serial
// lies outside the years a date can show.
QString DateSerialText(double serial, Shown shown, bool date1904)
{
    if (!(serial >= 0) || serial >= 2958466) // past 9999-12-31
        return QString();
    double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += 1;
    }
    QString out;
    if (shown != Shown::Time) {
        const qint64 days = qint64(whole);
        QString ymd;
        if (date1904) {
            const QDate d = QDate(1904, 1, 1).addDays(days);
            ymd = QStringLiteral("%1/%2/%3").arg(d.year(), 4, 10, QChar(u'0')).arg(TwoDigits(d.month()), TwoDigits(d.day()));
        } else if (days == 60) {
            // The 1900 system counts a 29 February 1900 that never was.
            ymd = QStringLiteral("1900/02/29");
        } else {
            const QDate d = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
            ymd = QStringLiteral("%1/%2/%3").arg(d.year(), 4, 10, QChar(u'0')).arg(TwoDigits(d.month()), TwoDigits(d.day()));
        }
        out = ymd;
    }
    if (shown != Shown::Date) {
        if (!out.isEmpty())
            out += u' ';
        out += TwoDigits(int(seconds / 3600)) + u':' + TwoDigits(int(seconds / 60 % 60)) + u':' + TwoDigits(int(seconds % 60));
    }
    return out;
}

// The cells of one sheet, in the order of its records. kind: what the cell
// holds.
enum class CellKind { Sst, Number, Text, Bool, Error, FormulaText };

struct RawCell {
    unsigned row, col, xf;
    CellKind kind;
    double number;          // Number, Bool
    uint32_t index;         // Sst: string index; Error: the code
    const unsigned char* chars; // Text, FormulaText: the characters
    size_t cch;
    bool wide;
};

} // namespace

// The workbook's globals and its open stream.
struct WorkbookData {
    GPtr<GsfInfile> ole;
    GPtr<GsfInput> stream;
    std::vector<uint32_t> sheetOffsets;
    SharedStrings sst;
    std::vector<Shown> xfShown; // per XF
    bool date1904 = false;
    // Per worksheet, the used size found when the workbook was checked.
    std::vector<std::pair<int, int>> used; // columns, rows
};

namespace {

// Reads the globals substream: the worksheets, the shared strings, the XFs
// and their number formats.
Result ReadGlobals(WorkbookData& wb, QStringList* names)
{
    RecordReader rd(wb.stream.get());
    std::string head;
    if (!rd.Peek(0, 12, &head) || !IsBof8(reinterpret_cast<const unsigned char*>(head.data()), head.size(), kDtGlobals))
        return Result::NotWorkbook;
    if (!rd.Seek(0))
        return Result::Damaged;
    std::unordered_map<unsigned, QString> formats;
    std::vector<unsigned> xfFormat;
    SstParser sst(&wb.sst);
    bool seenSst = false, inSst = false;
    int depth = 0;
    uint16_t id, len;
    const unsigned char* b;
    while (true) {
        if (!rd.Next(&id, &len, &b) || len > kMaxRecordData)
            return Result::Damaged;
        if (inSst && id == kContinue) {
            if (!sst.Continue(b, len))
                return Result::Damaged;
            continue;
        }
        inSst = false;
        if (id == kBof) {
            ++depth;
        } else if (id == kEof) {
            if (--depth == 0)
                break;
        } else if (depth != 1) {
            continue;
        } else if (id == kBoundSheet) {
            // offset, state, type, then a short string that must fit
            if (len < 8)
                return Result::Damaged;
            const unsigned cch = b[6];
            const bool wide = b[7] & 1;
            if (8 + cch * (wide ? 2u : 1u) > len)
                return Result::Damaged;
            // Worksheets only: charts and macro sheets hold no cells.
            if (b[5] == 0) {
                QString name;
                AppendChars(name, b + 8, cch, wide);
                *names << name;
                wb.sheetOffsets.push_back(Le32(b));
            }
        } else if (id == kSst) {
            if (seenSst || !sst.First(b, len, rd.Left()))
                return Result::Damaged;
            seenSst = inSst = true;
        } else if (id == kFormat || id == kFont) {
            // FORMAT: index, then a string with a 16-bit count; FONT: 14
            // bytes, then a string with an 8-bit count.
            const bool font = id == kFont;
            const unsigned at = font ? 14 : 2;
            if (len < at + (font ? 2 : 3))
                return Result::Damaged;
            const unsigned cch = font ? b[at] : Le16(b + at);
            const unsigned flags = b[at + (font ? 1 : 2)];
            const unsigned start = at + (font ? 2 : 3);
            if (start + cch * ((flags & 1) ? 2u : 1u) > len)
                return Result::Damaged;
            if (!font) {
                QString code;
                AppendChars(code, b + start, cch, flags & 1);
                formats[Le16(b)] = code;
            }
        } else if (id == kXf) {
            if (len < 4)
                return Result::Damaged;
            xfFormat.push_back(Le16(b + 2));
        } else if (id == kDateMode) {
            if (len < 2)
                return Result::Damaged;
            wb.date1904 = Le16(b) != 0;
        }
    }
    if (seenSst && !sst.Finish())
        return Result::Damaged;
    wb.xfShown.reserve(xfFormat.size());
    for (unsigned f : xfFormat) {
        auto it = formats.find(f);
        wb.xfShown.push_back(it != formats.end() ? CustomFormat(it->second) : BuiltinFormat(f));
    }
    return Result::Ok;
}

// Walks the records of sheet nIndex to its EOF, giving each cell record to
// onCell(const RawCell&) while it is valid. Damaged for a record cut short or
// beyond the format, a missing EOF or a sheet offset not at a worksheet BOF.
template <class OnCell>
Result WalkSheet(const WorkbookData& wb, size_t nIndex, OnCell&& onCell)
{
    RecordReader rd(wb.stream.get());
    std::string head;
    if (!rd.Peek(wb.sheetOffsets[nIndex], 12, &head) ||
        !IsBof8(reinterpret_cast<const unsigned char*>(head.data()), head.size(), -1) ||
        !rd.Seek(wb.sheetOffsets[nIndex]))
        return Result::Damaged;
    bool stringPending = false; // the last formula's text follows in a STRING record
    unsigned pendingRow = 0, pendingCol = 0, pendingXf = 0;
    int depth = 0;
    uint16_t id, len;
    const unsigned char* b;
    RawCell c{};
    while (true) {
        if (!rd.Next(&id, &len, &b) || len > kMaxRecordData)
            return Result::Damaged;
        if (id == kBof) {
            ++depth;
            continue;
        }
        if (id == kEof) {
            if (--depth == 0)
                return Result::Ok;
            continue;
        }
        if (depth != 1)
            continue;
        switch (id) {
        case kLabelSst:
            if (len < 10)
                return Result::Damaged;
            c = RawCell{Le16(b), Le16(b + 2), Le16(b + 4), CellKind::Sst, 0, Le32(b + 6), nullptr, 0, false};
            if (c.index >= wb.sst.size())
                return Result::Damaged;
            onCell(c);
            break;
        case kNumber: {
            if (len < 14)
                return Result::Damaged;
            c = RawCell{Le16(b), Le16(b + 2), Le16(b + 4), CellKind::Number, 0, 0, nullptr, 0, false};
            std::memcpy(&c.number, b + 6, 8);
            onCell(c);
            break;
        }
        case kRk:
            if (len < 10)
                return Result::Damaged;
            c = RawCell{Le16(b), Le16(b + 2), Le16(b + 4), CellKind::Number, RkValue(Le32(b + 6)), 0, nullptr, 0, false};
            onCell(c);
            break;
        case kMulRk: {
            // row, first column, (XF, RK) per cell, last column
            if (len < 6 || (len - 6) % 6 != 0)
                return Result::Damaged;
            const unsigned row = Le16(b), first = Le16(b + 2), n = (len - 6) / 6;
            if (Le16(b + len - 2) != first + n - 1)
                return Result::Damaged;
            for (unsigned k = 0; k < n; ++k) {
                const unsigned char* e = b + 4 + 6 * k;
                c = RawCell{row, first + k, Le16(e), CellKind::Number, RkValue(Le32(e + 2)), 0, nullptr, 0, false};
                onCell(c);
            }
            break;
        }
        case kLabel:
        case kRString: {
            // row, column, XF, then a string with a 16-bit count
            if (len < 9)
                return Result::Damaged;
            const size_t cch = Le16(b + 6);
            const bool wide = b[8] & 1;
            if (9 + cch * (wide ? 2 : 1) > len)
                return Result::Damaged;
            c = RawCell{Le16(b), Le16(b + 2), Le16(b + 4), CellKind::Text, 0, 0, b + 9, cch, wide};
            onCell(c);
            break;
        }
        case kBoolErr:
            if (len < 8)
                return Result::Damaged;
            c = RawCell{Le16(b), Le16(b + 2), Le16(b + 4), b[7] ? CellKind::Error : CellKind::Bool,
                        b[7] ? 0.0 : (b[6] ? 1.0 : 0.0), b[6], nullptr, 0, false};
            onCell(c);
            break;
        case kFormula: {
            // row, column, XF, the result (8 bytes), flags, cache, expression
            if (len < 20)
                return Result::Damaged;
            stringPending = false;
            const unsigned char* res = b + 6;
            c = RawCell{Le16(b), Le16(b + 2), Le16(b + 4), CellKind::Number, 0, 0, nullptr, 0, false};
            if (Le16(res + 6) == 0xFFFF) {
                if (res[0] == 0) { // text, in the STRING record that follows
                    stringPending = true;
                    pendingRow = c.row;
                    pendingCol = c.col;
                    pendingXf = c.xf;
                    break;
                }
                if (res[0] == 1) {
                    c.kind = CellKind::Bool;
                    c.number = res[2] ? 1 : 0;
                } else if (res[0] == 2) {
                    c.kind = CellKind::Error;
                    c.index = res[2];
                } else {
                    break; // an empty text
                }
            } else {
                std::memcpy(&c.number, res, 8);
            }
            onCell(c);
            break;
        }
        case kString: {
            if (len < 3)
                return Result::Damaged;
            const size_t cch = Le16(b);
            const bool wide = b[2] & 1;
            if (stringPending && 3 + cch * (wide ? 2 : 1) <= len) {
                c = RawCell{pendingRow, pendingCol, pendingXf, CellKind::FormulaText, 0, 0, b + 3, cch, wide};
                onCell(c);
            }
            stringPending = false;
            break;
        }
        default:
            break;
        }
    }
}

// Cell values to texts. Shared strings are converted once when the
// workbook opens; numbers repeat, so their texts are kept by value.
class CellConverter {
public:
    explicit CellConverter(const WorkbookData& wb) : m_wb(wb) {}
    // The text of a cell, empty for one that holds nothing to import; valid
    // until the next call.
    QStringView Convert(const RawCell& c, bool* numeric, double* value)
    {
        *numeric = false;
        *value = 0;
        switch (c.kind) {
        case CellKind::Sst:
            return m_wb.sst.at(c.index);
        case CellKind::Text:
        case CellKind::FormulaText:
            m_other.clear();
            AppendChars(m_other, c.chars, c.cch, c.wide);
            return m_other;
        case CellKind::Error:
            m_other = ErrorText(c.index);
            return m_other;
        case CellKind::Bool:
            *numeric = true;
            *value = c.number;
            return Number(c.number);
        case CellKind::Number:
            break;
        }
        if (!std::isfinite(c.number)) {
            m_other.clear();
            return m_other;
        }
        const Shown shown = c.xf < m_wb.xfShown.size() ? m_wb.xfShown[c.xf] : Shown::Number;
        if (shown != Shown::Number) {
            m_other = DateSerialText(c.number, shown, m_wb.date1904);
            if (!m_other.isEmpty())
                return m_other;
        }
        *numeric = true;
        *value = c.number;
        return Number(c.number);
    }
    // Whether the cell holds anything to import, without making its text.
    bool HasValue(const RawCell& c) const
    {
        switch (c.kind) {
        case CellKind::Sst: return !m_wb.sst.at(c.index).isEmpty();
        case CellKind::Text:
        case CellKind::FormulaText: return c.cch > 0;
        case CellKind::Error: return !ErrorText(c.index).isEmpty();
        case CellKind::Bool: return true;
        case CellKind::Number: return std::isfinite(c.number);
        }
        return false;
    }

private:
    const QString& Number(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        Slot& slot = m_numbers[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
        if (!slot.used || slot.bits != bits) {
            slot.used = true;
            slot.bits = bits;
            FormatNumberInto(d, &slot.text);
        }
        return slot.text;
    }
    struct Slot {
        bool used = false;
        uint64_t bits = 0;
        QString text;
    };
    static constexpr int kSlotBits = 14;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;
    const WorkbookData& m_wb;
    std::vector<Slot> m_numbers = std::vector<Slot>(kSlots);
    QString m_other;
};

} // namespace

bool IsWorkbook(const QString& path)
{
    GPtr<GsfInput> stream = OpenWorkbookStream(path, nullptr);
    if (!stream)
        return false;
    RecordReader rd(stream.get());
    std::string head;
    return rd.Peek(0, 12, &head) && IsBof8(reinterpret_cast<const unsigned char*>(head.data()), head.size(), kDtGlobals);
}

Result GetSheetNames(const QString& path, QStringList* pNames)
{
    pNames->clear();
    Workbook book;
    const Result r = book.Open(path);
    if (r == Result::Ok)
        *pNames = book.SheetNames();
    return r;
}

Workbook::Workbook() = default;
Workbook::~Workbook() { Close(); }

void Workbook::Close()
{
    m_data.reset();
    m_names.clear();
}

Result Workbook::Open(const QString& path)
{
    Close();
    auto wb = std::make_unique<WorkbookData>();
    wb->stream = OpenWorkbookStream(path, &wb->ole);
    if (!wb->stream)
        return Result::NotWorkbook;
    QStringList names;
    Result r = ReadGlobals(*wb, &names);
    if (r != Result::Ok)
        return r;
    // Every sheet is checked now, and its used size found, so that an import
    // can no longer fail part-way.
    CellConverter conv(*wb);
    for (size_t i = 0; i < wb->sheetOffsets.size(); ++i) {
        int lastRow = -1, lastCol = -1;
        r = WalkSheet(*wb, i, [&](const RawCell& c) {
            if (conv.HasValue(c)) {
                lastRow = std::max(lastRow, int(c.row));
                lastCol = std::max(lastCol, int(c.col));
            }
        });
        if (r != Result::Ok)
            return r;
        wb->used.emplace_back(lastCol + 1, lastRow + 1);
    }
    m_names = names;
    m_data = std::move(wb);
    return Result::Ok;
}

Result Workbook::ImportSheet(int nIndex, CellSink& sink)
{
    if (!m_data || nIndex < 0 || nIndex >= m_names.size())
        return Result::BadSheetIndex;
    const WorkbookData& wb = *m_data;
    CellConverter conv(wb);
    const int cols = wb.used[size_t(nIndex)].first, rows = wb.used[size_t(nIndex)].second;
    sink.SetUsedSize(cols, rows);
    bool numeric;
    double value;
    // The sheet was checked on opening; only a file changed since could
    // fail here, or hold cells outside the size given.
    return WalkSheet(wb, size_t(nIndex), [&](const RawCell& c) {
        if (int(c.row) >= rows || int(c.col) >= cols)
            return;
        const QStringView text = conv.Convert(c, &numeric, &value);
        if (!text.isEmpty())
            sink.SetCell(int(c.row), int(c.col), text, numeric, value);
    });
}

Result ImportSheet(const QString& path, int nIndex, CellSink& sink)
{
    Workbook book;
    const Result r = book.Open(path);
    return r == Result::Ok ? book.ImportSheet(nIndex, sink) : r;
}

} // namespace xls
