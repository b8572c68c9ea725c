// Writing: our own BIFF8 records, one worksheet, inside a compound file that
// libgsf lays out. The file takes the target's place only when every byte
// was written.
#include <QFile>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "components/xls/biff8.h"
#include "platform/filepath.h"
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
        const size_t at = b.size();
        b.resize(at + size_t(n) * (wide ? 2 : 1));
        char* d = b.data() + at;
        if (wide) {
            std::memcpy(d, p, size_t(n) * 2); // UTF-16LE as it is in memory
        } else {
            for (qsizetype i = 0; i < n; ++i)
                d[i] = char(p[i].unicode());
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
    const GrowBuffer<char>& Finish(uint32_t total)
    {
        Flush();
        for (int k = 0; k < 4; ++k) {
            m_out[4 + k] = char((total >> (8 * k)) & 0xFF);
            m_out[8 + k] = char((m_unique >> (8 * k)) & 0xFF);
        }
        return m_out;
    }

private:
    int Room() const { return kMaxRecordData - int(m_cur.b.size()) - (m_first ? 8 : 0); }
    void Flush()
    {
        const size_t body = m_cur.b.size() + (m_first ? 8 : 0);
        char head[12] = {};
        Put16(head, m_first ? kSst : kContinue);
        Put16(head + 2, unsigned(body));
        m_out.append(head, m_first ? 12 : 4); // the totals, patched by Finish
        m_out.append(m_cur.b.data(), m_cur.b.size());
        m_first = false;
        m_cur.b.clear();
    }
    GrowBuffer<char> m_out;
    Bytes m_cur;
    bool m_first = true;
    uint32_t m_unique = 0;
};

// A text's hash: eight bytes at a time, mixed at the end.
uint32_t HashText(QStringView text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.utf16());
    size_t n = size_t(text.size()) * 2;
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    if (n) {
        uint64_t w = 0;
        for (size_t i = 0; i < n; ++i)
            w |= uint64_t(p[i]) << (8 * i);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return uint32_t(h);
}

// Zeroed memory straight from the system, in large pages where it allows:
// a table looked up at random all over wants as few page lookups as it can.
class ZeroedPages {
public:
    explicit ZeroedPages(size_t bytes)
    {
        constexpr size_t kLarge = size_t(2) << 20;
        m_size = std::max(kLarge, (bytes + kLarge - 1) / kLarge * kLarge);
        void* p = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, m_size, MADV_HUGEPAGE);
        m_p = p;
    }
    ~ZeroedPages() { munmap(m_p, m_size); }
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;
    void* data() const { return m_p; }

private:
    void* m_p = nullptr;
    size_t m_size = 0;
};

// The index of each distinct text in one open-addressed table of (hash,
// index) pairs. The texts stay where they are, in the source: each index
// keeps the place it was first seen at, and a text with the same hash is
// compared with the source's text there. So the index costs about 16 bytes
// a distinct text, whatever the texts are.
class TextIndex {
public:
    TextIndex() { Resize(size_t(1) << 12); }
    // The index of text, first seen at place (a new text takes the next
    // index); textAt(place) gives the text at a place given before.
    template <class TextAt>
    uint32_t Find(QStringView text, uint32_t hash, uint32_t place, const TextAt& textAt, bool* isNew)
    {
        size_t at = hash & m_mask;
        while (m_slots[at].index) {
            const Slot& s = m_slots[at];
            if (s.hash == hash && textAt(m_places[s.index - 1]) == text) {
                *isNew = false;
                return s.index - 1;
            }
            at = (at + 1) & m_mask;
        }
        *isNew = true;
        const uint32_t index = uint32_t(m_places.size());
        m_places.push_back(place);
        m_slots[at] = Slot{hash, index + 1};
        if (m_places.size() * 4 > (m_mask + 1) * 3)
            Resize((m_mask + 1) * 2);
        return index;
    }
    // Where the slot of a hash lies, to ask for it ahead of time.
    const void* SlotOf(uint32_t hash) const { return &m_slots[hash & m_mask]; }

private:
    struct Slot {
        uint32_t hash;
        uint32_t index; // index + 1; 0 marks a free slot
    };
    void Resize(size_t count)
    {
        auto fresh = std::make_unique<ZeroedPages>(count * sizeof(Slot));
        auto* to = static_cast<Slot*>(fresh->data());
        const size_t mask = count - 1;
        for (size_t i = 0; m_memory && i <= m_mask; ++i) {
            const Slot& s = m_slots[i];
            if (!s.index)
                continue;
            size_t at = s.hash & mask;
            while (to[at].index)
                at = (at + 1) & mask;
            to[at] = s;
        }
        m_memory = std::move(fresh);
        m_slots = to;
        m_mask = mask;
    }
    std::unique_ptr<ZeroedPages> m_memory;
    Slot* m_slots = nullptr;
    size_t m_mask = 0;
    GrowBuffer<uint32_t> m_places; // per index: row << 8 | column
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

// Writes the workbook stream into a compound file over an open descriptor;
// false on any failure.
bool WriteCompoundFd(int fd, const char* name, const StreamProducer& produce, bool sync, bool bigSectors)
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
    if (ok) {
        ok = produce([child](const char* p, size_t n) {
            for (size_t at = 0; at < n;) {
                const size_t k = std::min<size_t>(n - at, size_t(1) << 20);
                if (!gsf_output_write(child, k, reinterpret_cast<const guint8*>(p + at)))
                    return false;
                at += k;
            }
            return true;
        });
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

bool WriteCompoundFd(int fd, const char* name, const std::string* const parts[], int nParts, bool sync,
                     bool bigSectors)
{
    return WriteCompoundFd(
        fd, name,
        [&](const StreamWrite& write) {
            for (int i = 0; i < nParts; ++i)
                if (!write(parts[i]->data(), parts[i]->size()))
                    return false;
            return true;
        },
        sync, bigSectors);
}

namespace {

// Writes the workbook into a temporary file beside the target and renames it
// over the target once complete, as the program's other saves do (the
// replaced file's permissions stay).
Result WriteCompound(const QString& target, const StreamProducer& produce)
{
    SafeFileWriter file(target);
    if (!file.open())
        return file.folderRefused() ? Result::FolderRefused : Result::WriteFailed;
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || !WriteCompoundFd(fd, "Workbook", produce, true)) {
        file.cancel();
        return Result::WriteFailed;
    }
    if (file.commit())
        return Result::Ok;
    return file.folderRefused() ? Result::FolderRefused : Result::WriteFailed;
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

void CellSource::ForEachCell(const CellVisit& visit) const
{
    const int nRows = GetUsedRows(), nCols = GetUsedCols();
    QString scratch;
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            bool numeric = false;
            const QStringView text = GetCellView(r, c, &numeric, &scratch);
            if (!text.isEmpty() && !visit(r, c, text, numeric))
                return;
        }
    }
}

namespace {

// The worksheet's opening records: BOF, the cells' extent, WINDOW2.
std::string SheetHead(int minRow, int maxRow, int minCol, int maxCol)
{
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
    return std::move(head.b);
}

} // namespace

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

    // One walk over the cells: each text cell's string is found or added to
    // the shared strings, which the globals hold ahead of the sheet; the
    // cells are kept in walking order with their strings or numbers, and
    // their records go into the file once the strings are complete.
    const auto inside = [nRows, nCols](int r, int c) { return r >= 0 && r < nRows && c >= 0 && c < nCols; };
    constexpr uint32_t kIsNumber = 0x80000000u;
    SstWriter sst;
    TextIndex index;
    GrowBuffer<uint64_t> cells; // place << 32 | string, or kIsNumber | index in numbers
    GrowBuffer<double> numbers;
    uint32_t nLabels = 0;
    QString scratch;
    const auto textAt = [&source, &scratch](uint32_t place) {
        bool numeric;
        return source.GetCellView(int(place >> 8), int(place & 0xFF), &numeric, &scratch);
    };
    // A text is looked up some cells after its slot was asked for, so that
    // the lookups of many cells wait for the memory together.
    struct Ahead {
        std::u16string text;
        uint32_t hash = 0;
        size_t cell = 0;
    };
    constexpr size_t kAhead = 16;
    Ahead ahead[kAhead];
    size_t first = 0, waiting = 0;
    const auto lookUp = [&] {
        const Ahead& a = ahead[first];
        const QStringView text(a.text.data(), qsizetype(a.text.size()));
        bool isNew = false;
        const uint32_t isst = index.Find(text, a.hash, uint32_t(cells[a.cell] >> 32), textAt, &isNew);
        if (isNew)
            sst.Add(text);
        cells[a.cell] |= isst;
        first = (first + 1) % kAhead;
        --waiting;
    };
    bool tooLong = false;
    int minRow = INT_MAX, maxRow = -1, minCol = INT_MAX, maxCol = -1;
    source.ForEachCell([&](int r, int c, QStringView text, bool numeric) {
        if (!inside(r, c) || text.isEmpty())
            return true;
        if (text.size() > kMaxCellText) {
            tooLong = true;
            return false;
        }
        minRow = std::min(minRow, r);
        maxRow = std::max(maxRow, r);
        minCol = std::min(minCol, c);
        maxCol = std::max(maxCol, c);
        const uint64_t place = uint64_t(uint32_t(r) << 8 | uint32_t(c)) << 32;
        double v;
        if (numeric && ParseNumber(text, &v)) {
            cells.push_back(place | kIsNumber | uint32_t(numbers.size()));
            numbers.push_back(v);
            return true;
        }
        if (waiting == kAhead)
            lookUp();
        Ahead& a = ahead[(first + waiting++) % kAhead];
        a.text.assign(text.utf16(), size_t(text.size()));
        a.hash = HashText(text);
        a.cell = cells.size();
        cells.push_back(place);
        ++nLabels;
        __builtin_prefetch(index.SlotOf(a.hash));
        return true;
    });
    if (tooLong)
        return Result::TextTooLong;
    while (waiting)
        lookUp();
    index = TextIndex();

    size_t boundSheetPos = 0;
    std::string globals = Globals(sheetName, &boundSheetPos);
    const GrowBuffer<char>& strings = sst.Finish(nLabels);
    static const std::string eof("\x0A\x00\x00\x00", 4);
    // The sheet's place in the stream has 32 bits.
    if (globals.size() + strings.size() + eof.size() > UINT32_MAX)
        return Result::WriteFailed;
    const uint32_t sheetPos = uint32_t(globals.size() + strings.size() + eof.size());
    for (int k = 0; k < 4; ++k)
        globals[boundSheetPos + k] = char((sheetPos >> (8 * k)) & 0xFF);
    const std::string head = SheetHead(minRow, maxRow, minCol, maxCol);

    return WriteCompound(path, [&](const StreamWrite& write) {
        if (!write(globals.data(), globals.size()) || !write(strings.data(), strings.size()) ||
            !write(eof.data(), eof.size()) || !write(head.data(), head.size()))
            return false;
        constexpr size_t kPiece = size_t(1) << 18;
        std::string buf(kPiece, '\0');
        size_t used = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const uint64_t cell = cells[i];
            const uint32_t place = uint32_t(cell >> 32), what = uint32_t(cell);
            char* rec = buf.data() + used;
            // Both cell records start with their type, length, place and format.
            const bool number = what & kIsNumber;
            Put16(rec, number ? kNumber : kLabelSst);
            Put16(rec + 2, number ? 14 : 10);
            Put16(rec + 4, place >> 8);
            Put16(rec + 6, place & 0xFF);
            Put16(rec + 8, kCellXf);
            if (number) {
                std::memcpy(rec + 10, &numbers[what & ~kIsNumber], 8); // little-endian like the format
                used += 18;
            } else {
                Put16(rec + 10, what & 0xFFFF);
                Put16(rec + 12, what >> 16);
                used += 14;
            }
            if (used > kPiece - 18) {
                if (!write(buf.data(), used))
                    return false;
                used = 0;
            }
        }
        return write(buf.data(), used) && write(eof.data(), eof.size());
    });
}

QString ResultMessage(Result r)
{
    if (r == Result::TooManyColumns)
        return LoadResString(IDS_XLS_TOO_MANY_COLUMNS);
    return QString();
}

} // namespace xls
