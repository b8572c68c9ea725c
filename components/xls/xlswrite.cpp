// Writing: our own BIFF8 records, one worksheet, inside a compound file that
// libgsf lays out. The file takes the target's place only when every byte
// was written.
#include <QFile>
#include <QSaveFile>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <unistd.h>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "components/xls/biff8.h"
#include "components/xls/xlsfile.h"
#include "platform/stringtable.h"
#include "resources/resource.h"

namespace xls {

void EnsureGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged compound file makes libgsf log assertions on its way to
        // failing; the failure itself reaches the caller as a result.
        g_log_set_handler("libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                          [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

namespace {

using namespace biff;

// Little-endian appends to a byte string.
struct Bytes {
    std::string b;
    void u8(unsigned v) { b.push_back(char(v & 0xFF)); }
    void u16(unsigned v)
    {
        const char c[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
        b.append(c, 2);
    }
    void u32(uint32_t v)
    {
        const char c[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        b.append(c, 4);
    }
    void f64(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            u8(unsigned(u >> (8 * i)));
    }
    // Characters of a string, one byte each when all fit in Latin-1,
    // otherwise UTF-16LE.
    void chars(const QChar* p, qsizetype n, bool wide)
    {
        if (wide) {
            for (qsizetype i = 0; i < n; ++i)
                u16(p[i].unicode());
        } else {
            for (qsizetype i = 0; i < n; ++i)
                u8(p[i].unicode());
        }
    }
    // A record whose body is body.
    void record(uint16_t id, const std::string& body)
    {
        u16(id);
        u16(unsigned(body.size()));
        b += body;
    }
};

static_assert(std::endian::native == std::endian::little, "records are copied as little-endian");

inline void Put16(char* p, unsigned v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}

bool NeedsWide(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// A short string with an 8-bit count (sheet and font names).
void ShortString(Bytes& o, const QString& s)
{
    const bool wide = NeedsWide(s);
    o.u8(unsigned(s.size()));
    o.u8(wide ? 1 : 0);
    o.chars(s.constData(), s.size(), wide);
}

// The shared string table, split into CONTINUE records as it grows. A string
// header (count and flags) never splits; the characters after a split start
// with a fresh flags byte; a surrogate pair stays in one record.
class SstWriter {
public:
    void Add(QStringView s)
    {
        ++m_unique;
        const bool wide = NeedsWide(s);
        const int cb = wide ? 2 : 1;
        const unsigned flags = wide ? 1 : 0;
        if (Room() < 3 + (s.isEmpty() ? 0 : cb))
            Flush();
        m_cur.u16(unsigned(s.size()));
        m_cur.u8(flags);
        qsizetype i = 0;
        const qsizetype n = s.size();
        while (i < n) {
            qsizetype take = std::min<qsizetype>(Room() / cb, n - i);
            if (take < n - i && take > 0 && s[i + take - 1].isHighSurrogate())
                --take;
            if (take > 0) {
                m_cur.chars(s.constData() + i, take, wide);
                i += take;
            }
            if (i < n) {
                Flush();
                m_cur.u8(flags);
            }
        }
    }
    // The finished records, with the totals in the first one.
    std::string Finish(uint32_t total)
    {
        Flush();
        std::string& out = m_out.b;
        for (int k = 0; k < 4; ++k) {
            out[4 + k] = char((total >> (8 * k)) & 0xFF);
            out[8 + k] = char((m_unique >> (8 * k)) & 0xFF);
        }
        return std::move(out);
    }

private:
    int Room() const { return kMaxRecordData - int(m_cur.b.size()) - (m_first ? 8 : 0); }
    void Flush()
    {
        if (m_first) {
            Bytes body;
            body.u32(0); // totals, patched by Finish
            body.u32(0);
            body.b += m_cur.b;
            m_out.record(kSst, body.b);
            m_first = false;
        } else {
            m_out.record(kContinue, m_cur.b);
        }
        m_cur.b.clear();
    }
    Bytes m_out;
    Bytes m_cur;
    bool m_first = true;
    uint32_t m_unique = 0;
};

// The index of each distinct text, in one open-addressed array of
// (hash, index) pairs: a lookup touches one slot and one stored text.
class TextIndex {
public:
    // The index of text, and whether it is new (then it takes the next one).
    uint32_t Find(QStringView text, bool* isNew)
    {
        const std::u16string_view key(text.utf16(), size_t(text.size()));
        const uint64_t h = std::hash<std::u16string_view>()(key) | (uint64_t(1) << 63); // 0 marks a free slot
        size_t at = size_t(h) & m_mask;
        while (m_slots[at].hash) {
            const Slot& s = m_slots[at];
            if (s.hash == h && m_texts[s.index] == key) {
                *isNew = false;
                return s.index;
            }
            at = (at + 1) & m_mask;
        }
        *isNew = true;
        const uint32_t index = uint32_t(m_texts.size());
        m_texts.emplace_back(key);
        m_slots[at] = Slot{h, index};
        if (m_texts.size() * 2 > m_slots.size())
            Grow();
        return index;
    }

    // Frees the memory; the index is empty after.
    void Clear()
    {
        m_slots.assign(1024, Slot{});
        m_mask = 1023;
        m_texts.clear();
        m_texts.shrink_to_fit();
    }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t index = 0;
    };
    void Grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.hash)
                continue;
            size_t at = size_t(s.hash) & m_mask;
            while (m_slots[at].hash)
                at = (at + 1) & m_mask;
            m_slots[at] = s;
        }
    }
    std::vector<Slot> m_slots = std::vector<Slot>(1024);
    size_t m_mask = 1023;
    std::deque<std::u16string> m_texts; // each text once; deque keeps them in place
};

// A numeric cell's text as a double: the whole text must be a finite number.
bool ParseNumber(QStringView s, double* v)
{
    char buf[64];
    const qsizetype n = s.size();
    if (n == 0 || n >= qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+'))
            return false;
        buf[i] = char(c);
    }
    const auto r = std::from_chars(buf, buf + n, *v);
    return r.ec == std::errc() && r.ptr == buf + n && std::isfinite(*v);
}

std::string Globals(const QString& sheetName, size_t* boundSheetPos)
{
    Bytes o;
    {
        Bytes b;
        b.u16(kVersion8);
        b.u16(kDtGlobals);
        b.u16(0x0DBB); // build
        b.u16(0x07CC); // year
        b.u32(0);
        b.u32(0x0006); // lowest BIFF version that reads the file: BIFF8
        o.record(kBof, b.b);
    }
    {
        Bytes b;
        b.u16(1200); // strings are Unicode
        o.record(kCodePage, b.b);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x4000);
        b.u16(0x2000);
        b.u16(0x0038); // scroll bars and sheet tabs shown
        b.u16(0);      // active sheet
        b.u16(0);      // first tab shown
        b.u16(1);      // selected tabs
        b.u16(0x0258); // tab area ratio
        o.record(kWindow1, b.b);
    }
    // Four fonts (a reader skips index 4), all the default face.
    for (int i = 0; i < 4; ++i) {
        Bytes b;
        b.u16(220);    // 11 pt in twentieths
        b.u16(0);      // no attributes
        b.u16(0x7FFF); // automatic colour
        b.u16(400);    // normal weight
        b.u16(0);
        b.u8(0);
        b.u8(0);
        b.u8(128); // SHIFTJIS_CHARSET
        b.u8(0);
        ShortString(b, QStringLiteral(u"ＭＳ Ｐゴシック"));
        o.record(kFont, b.b);
    }
    // 15 style XFs, then the one cell XF every cell uses.
    for (int i = 0; i <= int(kCellXf); ++i) {
        const bool style = i < int(kCellXf);
        Bytes b;
        b.u16(0);                       // font
        b.u16(0);                       // number format: General
        b.u16(style ? 0xFFF5 : 0x0001); // locked; a style XF has no parent
        b.u8(0x20);                     // aligned to the bottom
        b.u8(0);
        b.u8(0);
        b.u8(style ? 0xF4 : 0x00);
        b.u32(0);
        b.u32(0);
        b.u16(0x20C0); // automatic pattern colours
        o.record(kXf, b.b);
    }
    {
        Bytes b;
        b.u16(0x8000); // built-in style of XF 0
        b.u8(0);       // Normal
        b.u8(0xFF);
        o.record(kStyle, b.b);
    }
    {
        Bytes b;
        b.u32(0); // offset of the sheet's BOF, patched later
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        ShortString(b, sheetName);
        *boundSheetPos = o.b.size() + 4;
        o.record(kBoundSheet, b.b);
    }
    return std::move(o.b);
}

bool ValidSheetName(const QString& s)
{
    if (s.isEmpty() || s.size() > 31)
        return false;
    for (QChar c : s)
        if (QStringView(u"[]:*?/\\").contains(c))
            return false;
    return true;
}

} // namespace

// Writes the pieces of the workbook stream into a compound file over an open
// descriptor; false on any failure.
bool WriteCompoundFd(int fd, const char* name, const std::string* const parts[], int nParts, bool sync,
                     bool bigSectors)
{
    EnsureGsf();
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return false;
    }
    GsfOutput* sink = gsf_output_stdio_new_FILE(name, f, TRUE);
    if (!sink) {
        fclose(f);
        return false;
    }
    GsfOutfile* ole = gsf_outfile_msole_new_full(sink, bigSectors ? 4096 : 512, 64);
    GsfOutput* child = ole ? gsf_outfile_new_child(ole, "Workbook", FALSE) : nullptr;
    bool ok = child != nullptr;
    for (int i = 0; ok && i < nParts; ++i) {
        const std::string& p = *parts[i];
        for (size_t at = 0; ok && at < p.size();) {
            const size_t n = std::min<size_t>(p.size() - at, size_t(1) << 20);
            ok = gsf_output_write(child, n, reinterpret_cast<const guint8*>(p.data() + at));
            at += n;
        }
    }
    if (child) {
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    if (ole) {
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    // Closing the compound file closes its sink.
    if (!gsf_output_is_closed(sink))
        ok = gsf_output_close(sink) && ok;
    g_object_unref(sink);
    ok = fflush(f) == 0 && ok;
    if (sync)
        ok = fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    return ok;
}

namespace {

// Writes the workbook into a temporary file beside the target and renames it
// over the target once complete.
bool WriteCompound(const QString& target, const std::string* const parts[], int nParts)
{
    // The same way as the program's other saves: a file without a name
    // beside the target (where the file system allows), given the target's
    // name only once complete, so that a save cut short leaves nothing
    // behind; the replaced file's permissions stay.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || !WriteCompoundFd(fd, "Workbook", parts, nParts, true)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

void FormatNumberInto(double value, QString* out)
{
    char buf[400];
    const char* end = buf;
    if (value == 0) {
        buf[0] = '0'; // also -0
        end = buf + 1;
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        if (r.ec == std::errc())
            end = r.ptr;
    }
    // Into the text's own memory, which a reused text already has.
    out->resize(end - buf);
    QChar* d = out->data();
    for (const char* p = buf; p != end; ++p)
        *d++ = QLatin1Char(*p);
}

QString FormatNumber(double value)
{
    QString s;
    FormatNumberInto(value, &s);
    return s;
}

Result ExportWorkbook(const QString& path, const CellSource& source, const QString& sheetName)
{
    const int nCols = source.GetUsedCols();
    const int nRows = source.GetUsedRows();
    if (nCols > kMaxColumns)
        return Result::TooManyColumns;
    if (nRows > kMaxRows)
        return Result::TooManyRows;
    if (!ValidSheetName(sheetName))
        return Result::BadSheetName;

    SstWriter sst;
    TextIndex index;
    uint32_t nLabels = 0;
    QString scratch;
    Bytes cells;
    // Dense sheets fill most of this; the pages of a sparse one stay untouched.
    cells.b.reserve(size_t(std::min<qint64>(qint64(nRows) * nCols * 18, qint64(1) << 29)));
    int minRow = INT_MAX, maxRow = -1, minCol = INT_MAX, maxCol = -1;
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            bool numeric = false;
            const QStringView text = source.GetCellView(r, c, &numeric, &scratch);
            if (text.isEmpty())
                continue;
            if (text.size() > kMaxCellText)
                return Result::TextTooLong;
            minRow = std::min(minRow, r);
            maxRow = std::max(maxRow, r);
            minCol = std::min(minCol, c);
            maxCol = std::max(maxCol, c);
            // Both cell records start with their type, length, place and format.
            const auto cellHead = [r, c](char* rec, unsigned type, unsigned length) {
                Put16(rec, type);
                Put16(rec + 2, length);
                Put16(rec + 4, unsigned(r));
                Put16(rec + 6, unsigned(c));
                Put16(rec + 8, kCellXf);
            };
            double v;
            if (numeric && ParseNumber(text, &v)) {
                char rec[18];
                cellHead(rec, kNumber, 14);
                std::memcpy(rec + 10, &v, 8); // little-endian like the format
                cells.b.append(rec, sizeof rec);
                continue;
            }
            bool isNew = false;
            const uint32_t isst = index.Find(text, &isNew);
            if (isNew)
                sst.Add(text);
            ++nLabels;
            char rec[14];
            cellHead(rec, kLabelSst, 10);
            Put16(rec + 10, isst & 0xFFFF);
            Put16(rec + 12, isst >> 16);
            cells.b.append(rec, sizeof rec);
        }
    }
    index.Clear();

    size_t boundSheetPos = 0;
    std::string globals = Globals(sheetName, &boundSheetPos);
    globals += sst.Finish(nLabels);
    globals.append("\x0A\x00\x00\x00", 4); // EOF
    const uint32_t sheetPos = uint32_t(globals.size());
    for (int k = 0; k < 4; ++k)
        globals[boundSheetPos + k] = char((sheetPos >> (8 * k)) & 0xFF);

    Bytes head;
    {
        Bytes b;
        b.u16(kVersion8);
        b.u16(kDtWorksheet);
        b.u16(0x0DBB);
        b.u16(0x07CC);
        b.u32(0);
        b.u32(0x0006);
        head.record(kBof, b.b);
    }
    {
        Bytes b;
        if (maxRow < 0) {
            b.u32(0);
            b.u32(0);
            b.u16(0);
            b.u16(0);
        } else {
            b.u32(uint32_t(minRow));
            b.u32(uint32_t(maxRow + 1));
            b.u16(unsigned(minCol));
            b.u16(unsigned(maxCol + 1));
        }
        b.u16(0);
        head.record(kDimensions, b.b);
    }
    {
        Bytes b;
        b.u16(0x06B6); // grid lines, headers, zeros, outline symbols; selected, active
        b.u16(0);
        b.u16(0);
        b.u16(0x40);
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        head.record(kWindow2, b.b);
    }
    static const std::string tail("\x0A\x00\x00\x00", 4);
    const std::string* parts[] = {&globals, &head.b, &cells.b, &tail};
    return WriteCompound(path, parts, 4) ? Result::Ok : Result::WriteFailed;
}

QString ResultMessage(Result r)
{
    if (r == Result::TooManyColumns)
        return LoadResString(IDS_XLS_TOO_MANY_COLUMNS);
    return QString();
}

} // namespace xls
