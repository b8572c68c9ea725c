// Comma-separated table files: code page 932 (or UTF-8 or UTF-16 when the
// file is), CR LF line ends, fields quoted where their text needs it.
// Reading goes twice through the file in pieces and never holds it whole:
// once to size the table and choose the encoding, once to fill the cells.
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include "components/grid/spreadsheet.h"
#include "objects/inputfile.h"
#include "platform/filepath.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/cp932table.h"
#include "table/table.h"
#include "table/tableio.h"

namespace {

const QString kNoData = QStringLiteral(u"表データがありませんでした。");
const QString kNoLines = QStringLiteral(u"ｶﾝﾏ区切り形式の表データがありませんでした。");

constexpr qint64 kPiece = qint64(1) << 20;
// Bytes of a field kept while reading: 2000 characters never take more (3
// bytes a unit in UTF-8, 2 in code page 932), so a field cut here is longer
// than a cell holds, and nothing longer is ever held.
constexpr size_t kFieldBytes = 3 * size_t(kTableCellMaxLen);

enum class Encoding { Cp932, Utf8, Utf16LE, Utf16BE };
enum class LineEnd { None, CrLf, Lf };

Encoding unmarkedUtf16(const unsigned char* u, qint64 n);

// The file piece by piece from behind its byte-order mark; UTF-16 comes out
// as UTF-8, so that one byte parser serves every encoding.
class CsvInput {
public:
    explicit CsvInput(QIODevice& dev) : m_dev(dev) {}

    // Reads the mark; false when the device cannot be read twice.
    bool start()
    {
        if (m_dev.isSequential() || !m_dev.seek(0))
            return false;
        char head[4096];
        const qint64 n = m_dev.read(head, sizeof head);
        const auto* u = reinterpret_cast<const unsigned char*>(head);
        if (n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
            m_mark = Encoding::Utf8;
            m_offset = 3;
        } else if (n >= 2 && u[0] == 0xFF && u[1] == 0xFE) {
            m_mark = Encoding::Utf16LE;
            m_offset = 2;
        } else if (n >= 2 && u[0] == 0xFE && u[1] == 0xFF) {
            m_mark = Encoding::Utf16BE;
            m_offset = 2;
        } else if (n > 0) {
            m_mark = unmarkedUtf16(u, n);
            m_guessed = m_mark != Encoding::Cp932;
        }
        m_hasMark = m_offset > 0;
        m_empty = n <= 0;
        return rewind();
    }
    bool rewind()
    {
        m_done = 0;
        m_failed = false;
        m_decoder = m_mark == Encoding::Utf16LE   ? QStringDecoder(QStringDecoder::Utf16LE)
                    : m_mark == Encoding::Utf16BE ? QStringDecoder(QStringDecoder::Utf16BE)
                                                  : QStringDecoder();
        return m_dev.seek(m_offset);
    }
    bool empty() const { return m_empty; }
    bool hasMark() const { return m_hasMark; }
    // UTF-16 without a mark, told by the bytes.
    bool guessedUtf16() const { return m_guessed; }
    Encoding mark() const { return m_mark; }
    bool failed() const { return m_failed; }
    // Share of the file read, 0 to 1.
    double done() const
    {
        const qint64 size = m_dev.size() - m_offset;
        return size > 0 ? std::min(1.0, double(m_done) / double(size)) : 0.0;
    }

    // The next piece; false at the end or on a read error.
    bool next(const char*& p, size_t& n)
    {
        m_buf.resize(kPiece);
        const qint64 got = m_dev.read(m_buf.data(), kPiece);
        if (got < 0)
            m_failed = true;
        if (got <= 0)
            return false;
        m_done += got;
        if (m_mark == Encoding::Utf16LE || m_mark == Encoding::Utf16BE) {
            const QString text = m_decoder.decode(QByteArrayView(m_buf.constData(), got));
            m_utf8 = text.toUtf8();
            p = m_utf8.constData();
            n = size_t(m_utf8.size());
            return true;
        }
        p = m_buf.constData();
        n = size_t(got);
        return true;
    }

private:
    QIODevice& m_dev;
    Encoding m_mark = Encoding::Cp932;
    bool m_hasMark = false;
    bool m_guessed = false;
    bool m_empty = false;
    bool m_failed = false;
    qint64 m_offset = 0;
    qint64 m_done = 0;
    QByteArray m_buf, m_utf8;
    QStringDecoder m_decoder;
};

// Byte classes of the parsers: plain ASCII, bytes of 0x80 and up, then the
// bytes that mean something; up to kHigh a byte is text.
enum : unsigned char { kPlain, kHigh, kQuote, kComma, kCr, kLf };
struct ByteClasses {
    unsigned char of[256];
    ByteClasses()
    {
        for (int b = 0; b < 256; ++b)
            of[b] = b >= 0x80 ? kHigh : kPlain;
        of[unsigned('"')] = kQuote;
        of[unsigned(',')] = kComma;
        of[unsigned('\r')] = kCr;
        of[unsigned('\n')] = kLf;
    }
};
const ByteClasses kClasses;

// Where a run of text bytes (no quote, comma, CR or LF) from i on ends:
// byte by byte over the first sixteen (most fields are short), then eight
// bytes at a time while none of them is one of those four.
inline size_t textRun(const unsigned char* u, size_t i, size_t n)
{
    const size_t head = std::min(n, i + 16);
    while (i < head && kClasses.of[u[i]] <= kHigh)
        ++i;
    if (i < head || i == n)
        return i;
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, u + i, 8);
        if (zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * ',')) | zeroByte(w ^ (ones * '\r'))
            | zeroByte(w ^ (ones * '\n')))
            break;
        i += 8;
    }
    while (i < n && kClasses.of[u[i]] <= kHigh)
        ++i;
    return i;
}

// How plausible a reading is as Japanese text: the mean of +1 for each
// common character, -1 for each rare one and -2 for one that code page 932
// has no place for (no Japanese text of ours holds those). ASCII reads
// alike either way and counts for nothing, but it parts neighbours.
struct Plausibility {
    qint64 score = 0, count = 0;
    bool kanaAlone = false;  // the last character, a half-width kana, counted common
    bool afterKanji = false;
    void gap() { kanaAlone = afterKanji = false; }
    void add(cp932::Kind k)
    {
        using cp932::Kind;
        const bool kanji = k == Kind::RareKanji || k == Kind::CommonKanji;
        ++count;
        if (k == Kind::HalfKana) {
            // Half-width katakana beside a kanji are rare.
            score += afterKanji ? -1 : 1;
            kanaAlone = !afterKanji;
        } else {
            if (kanji && kanaAlone)
                score -= 2;
            kanaAlone = false;
            score += k == Kind::Foreign ? -2 : k == Kind::Rare || k == Kind::RareKanji ? -1 : 1;
        }
        afterKanji = kanji;
    }
    bool moreThan(const Plausibility& o) const { return count > 0 && score * o.count > o.score * count; }
};

// One byte order's reading of the file's head as UTF-16 without a mark.
struct Utf16Reading {
    bool text = true;  // every unit a character that text holds
    bool parted = false;  // a comma or a line feed
    qint64 ascii = 0, units = 0;
    Plausibility reading;
    Utf16Reading(const unsigned char* u, qint64 n, bool le)
    {
        const cp932::Kind* kinds = cp932::Kinds();
        bool high = false;  // a high surrogate waits for its low one
        for (qint64 i = 0; i + 1 < n; i += 2) {
            const unsigned v = le ? unsigned(u[i] | u[i + 1] << 8) : unsigned(u[i] << 8 | u[i + 1]);
            const bool isLow = v >= 0xDC00 && v <= 0xDFFF;
            if (v == 0 || (v < 0x20 && v != '\t' && v != '\r' && v != '\n') || v == 0xFFFE || v == 0xFFFF
                || high != isLow) {
                text = false;
                return;
            }
            high = v >= 0xD800 && v <= 0xDBFF;
            parted = parted || v == ',' || v == '\n';
            ++units;
            if (v < 0x80) {
                ++ascii;
                reading.gap();
            } else if (!high) {
                reading.add(isLow ? cp932::Kind::Foreign : kinds[v]);
            }
        }
    }
    // ASCII enough, or Japanese text more common than rare: the units of
    // other text's bytes paired by a stray zero byte are neither.
    bool plausible() const
    {
        return text && parted && (ascii * 16 >= units || (reading.count > 0 && reading.score > 0));
    }
};

// UTF-16 of the file's head without a mark, when its bytes show it, in the
// byte order whose units are all characters that text holds, parted by
// commas or line feeds. The zero bytes of ASCII (never a byte of code page
// 932 or UTF-8 text) make those units; a kanji such as 一 (U+4E00) or the
// full-width space has its zero byte in the other half. Cp932 otherwise.
Encoding unmarkedUtf16(const unsigned char* u, qint64 n)
{
    const Utf16Reading le(u, n, true), be(u, n, false);
    if (le.plausible() && (!be.plausible() || le.ascii >= be.ascii))
        return Encoding::Utf16LE;
    return be.plausible() ? Encoding::Utf16BE : Encoding::Cp932;
}

// Whether bytes are valid UTF-8, and whether they hold a sequence of three
// bytes or more, fed piece by piece.
struct Utf8Check {
    bool valid = true;
    bool longSeq = false;
    int need = 0;
    unsigned value = 0, min = 0;
    Plausibility reading;
    const cp932::Kind* kinds = cp932::Kinds();
    void feed(unsigned char c)
    {
        if (need > 0) {
            if ((c & 0xC0) != 0x80) {
                valid = false;
                return;
            }
            value = value << 6 | (c & 0x3F);
            if (--need == 0) {
                if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                    valid = false;
                else
                    reading.add(value < 0x10000 ? kinds[value] : cp932::Kind::Foreign);
            }
            return;
        }
        if (c < 0x80) {
            reading.gap();
            return;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            value = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            value = c & 0x0F;
            min = 0x800;
            longSeq = true;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            value = c & 0x07;
            min = 0x10000;
            longSeq = true;
        } else {
            valid = false;
        }
    }
    bool complete() const { return valid && need == 0; }
};

// Whether bytes are valid code page 932 text, fed piece by piece.
struct Cp932Check {
    bool valid = true;
    int lead = -1;
    Plausibility reading;
    void feed(unsigned char c)
    {
        if (lead >= 0) {
            valid = cp932::IsValidPair((unsigned char)lead, c);
            reading.add(cp932::KindOfPair((unsigned char)lead, c));
            lead = -1;
        } else if (cp932::IsLeadByte(c)) {
            lead = c;
        } else if (c < 0x80) {
            reading.gap();
        } else {
            valid = cp932::IsValidSingle(c);
            reading.add(cp932::KindOfSingle(c));
        }
    }
    bool complete() const { return valid && lead < 0; }
};

// The first pass: the lines and the widest line of both line-end readings
// (CR LF as the format says; LF for a file without any CR LF, made on
// Linux), and the encoding. It stops where a line past the row limit would
// begin: nothing after that is read.
struct CsvScan {
    struct Lines {
        qint64 lines = 0, seps = 0, cols = 0;
        bool pending = false;  // the line so far holds something
        void end()
        {
            ++lines;
            cols = std::max(cols, seps + 1);
            seps = 0;
            pending = false;
        }
    };
    Lines crlf, lf;
    bool quoted = false, cr = false, sawCrLf = false, sawLf = false;
    bool afterQuote = false;
    qint64 fileLines = 0;  // line feeds so far, as an editor counts lines
    qint64 openedAt = 0;   // the line where the quoted field still open began
    // Bytes of the fields of each column (each at most what a field keeps):
    // room for the cells is made before they are filled.
    std::vector<qint64> colBytes = std::vector<qint64>(size_t(kTableMaxCols), 0);
    qint64 at = 0;        // offset of the piece being fed
    qint64 fieldAt = 0;   // where the current field began
    bool rowsOver = false;
    bool checking = true;  // the encoding is still open
    Utf8Check utf8;
    Cp932Check ansi;

    Lines& active() { return sawCrLf ? crlf : lf; }
    void fieldEnds(qint64 pos)
    {
        const qint64 col = std::min<qint64>(active().seps, kTableMaxCols - 1);
        colBytes[size_t(col)] += std::min<qint64>(pos - fieldAt, qint64(kFieldBytes));
        fieldAt = pos + 1;
    }
    // False when the byte would begin a line past the limit.
    bool content()
    {
        Lines& a = active();
        if (!a.pending && a.lines >= kTableMaxRows) {
            rowsOver = true;
            return false;
        }
        crlf.pending = lf.pending = true;
        return true;
    }
    // False once the scan has stopped.
    bool feed(const char* p, size_t n)
    {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        size_t i = 0;
        while (i < n) {
            const unsigned char c = u[i];
            unsigned char cls = kClasses.of[c];
            if (checking) {
                utf8.feed(c);
                if (ansi.valid)
                    ansi.feed(c);
                // Once UTF-8 is out, code page 932 it is.
                if (!utf8.valid)
                    checking = false;
            }
            if (cls <= kHigh) {
                if (!content())
                    return false;
                ++i;
                cr = false;
                afterQuote = false;
                // The rest of a run of plain bytes, skipped where the checks
                // would learn nothing from them.
                if (!checking) {
                    i = textRun(u, i, n);
                } else if (utf8.need == 0 && (!ansi.valid || ansi.lead < 0)) {
                    while (i < n && kClasses.of[u[i]] == kPlain)
                        ++i;
                }
                continue;
            }
            switch (cls) {
            case kQuote:
                if (!content())
                    return false;
                // A doubled quote inside quotes goes on with the field.
                if (!quoted && !afterQuote)
                    openedAt = fileLines + 1;
                quoted = !quoted;
                break;
            case kComma:
                if (!content())
                    return false;
                if (!quoted) {
                    fieldEnds(at + qint64(i));
                    ++crlf.seps;
                    ++lf.seps;
                }
                break;
            case kLf:
                // An empty line past the limit is over it as well.
                if ((cr && crlf.lines >= kTableMaxRows) || (!cr && !sawCrLf && !quoted && lf.lines >= kTableMaxRows)) {
                    rowsOver = true;
                    return false;
                }
                if (cr || !quoted)
                    fieldEnds(at + qint64(i));
                if (cr) {
                    crlf.end();
                    sawCrLf = true;
                }
                if (!quoted) {
                    lf.end();
                    sawLf = true;
                }
                ++fileLines;
                break;
            default:
                break;
            }
            cr = cls == kCr;
            afterQuote = cls == kQuote;
            ++i;
        }
        at += qint64(n);
        return true;
    }
    void finish()
    {
        // A last line without its line end is kept.
        if (crlf.pending)
            crlf.end();
        if (lf.pending)
            lf.end();
    }
    LineEnd lineEnd() const { return sawCrLf ? LineEnd::CrLf : sawLf ? LineEnd::Lf : LineEnd::None; }
    // Without a mark: UTF-8 when the bytes are valid UTF-8 and hold a
    // sequence of three bytes or more (Japanese text in UTF-8 always does),
    // unless they are valid code page 932 too and that reading is the more
    // plausible Japanese text. Short UTF-8 is often both (名前 would read as
    // 蜷榊); our own files, code page 932, are UTF-8 as well only where a
    // level-2 kanji meets a half-width kana, which is rare in itself.
    Encoding encoding() const
    {
        if (!utf8.complete() || !utf8.longSeq)
            return Encoding::Cp932;
        return ansi.complete() && ansi.reading.moreThan(utf8.reading) ? Encoding::Cp932 : Encoding::Utf8;
    }
};

// UTF-8 to UTF-16 into room for n units; each byte of a broken sequence
// becomes U+FFFD. Returns the units written.
size_t decodeUtf8(const char* bytes, size_t n, char16_t* out, cp932::DecodeErrors& errors)
{
    char16_t* o = out;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < n) {
        const unsigned c = b[i];
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++i;
            continue;
        }
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        unsigned v = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
        bool ok = len > 0 && i + size_t(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((b[i + size_t(k)] & 0xC0) != 0x80)
                ok = false;
            else
                v = v << 6 | (b[i + size_t(k)] & 0x3F);
        }
        if (!ok) {
            *o++ = u'\uFFFD';
            errors.at(i);
            ++i;
            continue;
        }
        if (v >= 0x10000) {
            v -= 0x10000;
            *o++ = char16_t(0xD800 + (v >> 10));
            *o++ = char16_t(0xDC00 + (v & 0x3FF));
        } else {
            *o++ = char16_t(v);
        }
        i += size_t(len);
    }
    return size_t(o - out);
}

// The length of the bytes up to the end of their last whole character: a
// field cut at its byte limit may end inside one.
size_t wholeCharacters(const char* bytes, size_t n, Encoding encoding)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (encoding == Encoding::Utf8) {
        size_t k = n;
        while (k > 0 && n - k < 3 && (b[k - 1] & 0xC0) == 0x80)
            --k;
        if (k == 0 || b[k - 1] < 0xC0)
            return n;
        const size_t len = b[k - 1] >= 0xF0 ? 4 : b[k - 1] >= 0xE0 ? 3 : 2;
        return k - 1 + len > n ? k - 1 : n;
    }
    size_t i = 0;
    while (i < n)
        i += cp932::IsLeadByte(b[i]) ? 2 : 1;
    return i > n ? n - 1 : n;
}

// The second pass: fields into cells. A quote inside quotes and a CR wait
// for the next byte, which may lie in the next piece. A field that lies
// whole in the piece, unquoted, is stored from the piece without a copy.
template <class Store>
class CsvFill {
public:
    CsvFill(LineEnd end, int rows, int cols, Store store)
        : m_end(end), m_rows(rows), m_cols(cols), m_store(std::move(store))
    {
        m_field.reserve(256);
    }
    bool finished() const { return m_row >= m_rows; }

    void feed(const char* p, size_t n)
    {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        size_t i = 0;
        while (i < n && !finished()) {
            if (!m_quotePending && !m_crPending) {
                const size_t j = textRun(u, i, n);
                if (!m_quoted && m_field.empty() && !m_over && j < n) {
                    if (p[j] == ',') {
                        storeFrom(p + i, j - i);
                        ++m_col;
                        i = j + 1;
                        continue;
                    }
                    if (p[j] == '\r' && m_end == LineEnd::CrLf && j + 1 < n && p[j + 1] == '\n') {
                        storeFrom(p + i, j - i);
                        ++m_row;
                        m_col = 0;
                        m_fieldLine = ++m_line;
                        i = j + 2;
                        continue;
                    }
                }
                if (j > i) {
                    add(p + i, j - i);
                    i = j;
                    if (i == n)
                        break;
                }
            }
            byte(p[i++]);
        }
    }
    void finish()
    {
        m_quotePending = false;
        m_crPending = false;
        if (!finished())
            store();
    }

private:
    void add(const char* p, size_t n)
    {
        const size_t room = kFieldBytes - std::min(kFieldBytes, m_field.size());
        if (n > room) {
            m_over = true;
            n = room;
        }
        m_field.append(p, n);
    }
    // A field straight from the piece.
    void storeFrom(const char* p, size_t n)
    {
        if (n == 0 || m_row >= m_rows || m_col >= m_cols)
            return;
        const bool over = n > kFieldBytes;
        m_store(m_row, m_col, p, over ? kFieldBytes : n, over, m_fieldLine);
    }
    // Stores the field, and the next one begins.
    void store()
    {
        if (m_row < m_rows && m_col < m_cols && (!m_field.empty() || m_over))
            m_store(m_row, m_col, m_field.data(), m_field.size(), m_over, m_fieldLine);
        m_field.clear();
        m_over = false;
        m_fieldLine = m_line;
    }
    void endLine()
    {
        ++m_line;
        store();
        ++m_row;
        m_col = 0;  // the quoted state carries over, as the first pass counted
    }
    void byte(char c)
    {
        if (m_quotePending) {
            m_quotePending = false;
            if (c == '"') {
                add("\"", 1);
                return;
            }
            m_quoted = false;
        }
        if (m_crPending) {
            m_crPending = false;
            if (c == '\n') {
                endLine();
                return;
            }
        }
        switch (c) {
        case '\r':
            if (m_end == LineEnd::CrLf)
                m_crPending = true;
            break;
        case '\n':
            if (m_end == LineEnd::Lf && !m_quoted) {
                endLine();
                break;
            }
            ++m_line;
            if (m_quoted)
                add("\r\n", 2);
            break;
        case '"':
            if (m_quoted)
                m_quotePending = true;
            else
                m_quoted = true;
            break;
        case ',':
            if (m_quoted) {
                add(",", 1);
            } else {
                store();
                ++m_col;
            }
            break;
        default:
            add(&c, 1);
            break;
        }
    }

    LineEnd m_end;
    int m_rows, m_cols;
    Store m_store;
    std::string m_field;
    bool m_over = false;
    bool m_quoted = false, m_quotePending = false, m_crPending = false;
    int m_row = 0, m_col = 0;
    // Line feeds so far, and at the start of the current field.
    qint64 m_line = 0, m_fieldLine = 0;
};

} // namespace

BOOL CTable::ReadCsv(const QString& path)
{
    m_bLoadCancelled = FALSE;
    QFile file;
    switch (OpenInputFile(file, path)) {
    case InputOpen::Opened:
        return ReadCsv(file);
    case InputOpen::NotAFile:
        ReportNotAFile(path);
        return FALSE;
    case InputOpen::Failed:
        break;
    }
    return FALSE;
}

BOOL CTable::ReadCsv(QIODevice& device)
{
    m_bLoadCancelled = FALSE;
    progress(5);
    CsvInput input(device);
    if (!input.start() || input.empty()) {
        AfxMessageBox(kNoData);
        return FALSE;
    }
    progress(10);

    const char* p = nullptr;
    size_t n = 0;
    CsvScan scan;
    for (int piece = 1; input.next(p, n); ++piece) {
        if (!scan.feed(p, n))
            break;
        if (piece % 4 == 0 && !progressGoesOn(10 + int(40 * input.done()))) {
            m_bLoadCancelled = TRUE;
            return FALSE;
        }
    }
    if (input.failed()) {
        AfxMessageBox(kNoData);
        return FALSE;
    }
    scan.finish();
    const LineEnd end = scan.lineEnd();
    const CsvScan::Lines& lines = end == LineEnd::CrLf ? scan.crlf : scan.lf;
    if (end == LineEnd::None || lines.lines == 0) {
        AfxMessageBox(kNoLines);
        return FALSE;
    }
    // Beyond the limits the first rows and columns are kept.
    if (lines.cols > kTableMaxCols)
        AfxMessageBox(IDS_TABLE_TOO_MANY_COLS);
    if (scan.rowsOver)
        AfxMessageBox(IDS_TABLE_TOO_MANY_ROWS);
    if (!progressGoesOn(50)) {
        m_bLoadCancelled = TRUE;
        return FALSE;
    }
    const Encoding encoding = input.hasMark() || input.guessedUtf16() ? Encoding::Utf8 : scan.encoding();
    const int rows = int(std::min<qint64>(lines.lines, kTableMaxRows));
    const int cols = int(std::min<qint64>(lines.cols, kTableMaxCols));

    SpreadEventPause pause(m_pGrid);
    BeginImport(*this, rows, cols);
    // No more units than bytes, and a length unit for each cell.
    for (int c = 0; c < cols; ++c)
        m_pGrid->ReserveCellText(c + 2, size_t(scan.colBytes[size_t(c)]) + size_t(rows));
    if (!progressGoesOn(60) || !input.rewind()) {
        m_bLoadCancelled = TRUE;
        return FALSE;
    }

    bool cut = false;
    qint64 undecoded = 0, undecodedLine = 0;
    // Each cell is decoded straight into its place: no more units than bytes.
    CsvFill fill(end, rows, cols, [&](int row, int col, const char* field, size_t size, bool over, qint64 line) {
        if (over)
            size = wholeCharacters(field, size, encoding);
        m_pGrid->SetCellTextFilled(col + 2, row + 1, size, [&](char16_t* out) {
            cp932::DecodeErrors errors;
            size_t len = encoding == Encoding::Utf8 ? decodeUtf8(field, size, out, errors)
                                                    : cp932::DecodeTo(field, size, out, &errors);
            if (errors.count > 0) {
                if (undecoded == 0)
                    undecodedLine = line + 1 + std::count(field, field + errors.first, '\n');
                undecoded += qint64(errors.count);
            }
            if (over || len > size_t(kTableCellMaxLen)) {
                cut = true;
                const size_t keep = std::min(len, size_t(kTableCellMaxLen));
                // A character of two units stays whole or goes.
                len = keep < len && QChar::isHighSurrogate(out[keep - 1]) ? keep - 1 : keep;
            }
            return len;
        });
    });
    for (int piece = 1; !fill.finished() && input.next(p, n); ++piece) {
        fill.feed(p, n);
        if (piece % 4 == 0 && !progressGoesOn(60 + int(40 * input.done()))) {
            m_bLoadCancelled = TRUE;
            return FALSE;
        }
    }
    if (input.failed()) {
        AfxMessageBox(kNoData);
        return FALSE;
    }
    fill.finish();

    EndImport(*this, rows);
    if (cut)
        AfxMessageBox(IDS_TABLE_CELLS_CUT);
    // What was read otherwise than it was meant, told once: the cells keep
    // what was read.
    QStringList notes;
    const auto format = [](UINT id, qint64 a, qint64 b = 0) {
        return QString::asprintf(LoadResString(id).toUtf8().constData(), int(std::min<qint64>(a, INT_MAX)),
                                 int(std::min<qint64>(b, INT_MAX)));
    };
    if (input.guessedUtf16())
        notes << LoadResString(IDS_CSV_UNMARKED_UTF16);
    if (scan.quoted && !scan.rowsOver)
        notes << format(IDS_CSV_QUOTE_OPEN, scan.openedAt);
    if (undecoded > 0)
        notes << format(IDS_CSV_UNDECODABLE, undecoded, undecodedLine);
    if (!notes.isEmpty())
        AfxMessageBox(notes.join(u'\n'), MB_ICONEXCLAMATION);
    return TRUE;
}

BOOL CTable::WriteCsv(const QString& path)
{
    if (!AskTableLossWarning())
        return TRUE;
    // Written beside the target and put in its place only when complete.
    SafeFileWriter file(path);
    const auto failed = [&] {
        file.cancel();
        m_strSaveRefusedFolder = file.refusedFolder();
        return FALSE;
    };
    if (!file.open())
        return failed();
    QIODevice& device = *file.device();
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
            if (device.write(out.data(), qint64(out.size())) != qint64(out.size()))
                return failed();
            out.clear();
        }
    }
    if (!out.empty() && device.write(out.data(), qint64(out.size())) != qint64(out.size()))
        return failed();
    if (!file.commit())
        return failed();
    if (!lossless)
        AfxMessageBox(IDS_SAVE_LOSSY_TEXT, MB_ICONEXCLAMATION);
    return TRUE;
}
