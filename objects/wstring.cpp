/*
 * Copies text between QString and WString, moves it through an archive, and counts, limits and
 * distributes its lines. Storing writes the full count and the units low byte first, while loading
 * ends the text at the first zero unit, so what follows an embedded zero does not come back. The
 * line functions share one rule: a CR directly followed by LF is a break, and a lone CR or LF is
 * ordinary text.
 */
#include "objects/wstring.h"
#include "platform/archive.h"

namespace {
constexpr DWORD kMaxLoadedUnits = 2000;

WString upToZero(const char16_t* units, size_t n)
{
    size_t len = 0;
    while (len < n && units[len] != 0)
        ++len;
    return WString(units, len);
}

// n must not exceed kMaxLoadedUnits, the room in the byte buffer; LoadWString clamps it. The bytes
// 41 00 give the unit 0x0041 whatever the host's byte order.
void readUnits(CArchive& ar, char16_t* buf, DWORD n)
{
    unsigned char bytes[kMaxLoadedUnits * 2];
    ar.ReadExact(bytes, qint64(n) * 2);
    for (DWORD i = 0; i < n; ++i)
        buf[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}
} // namespace

WString WStringFromCString(const QString& text)
{
    return upToZero(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString CStringFromWString(const WString& text)
{
    WString t = upToZero(text.data(), text.size());
    return QString(reinterpret_cast<const QChar*>(t.data()), qsizetype(t.size()));
}

void SerializeWString(CArchive& ar, WString& text)
{
    if (ar.IsStoring()) {
        ar << DWORD(text.size());
        QByteArray bytes;
        bytes.resize(qsizetype(text.size() * 2));
        for (size_t i = 0; i < text.size(); ++i) {
            bytes[qsizetype(2 * i)] = char(text[i] & 0xFF);
            bytes[qsizetype(2 * i + 1)] = char(text[i] >> 8);
        }
        ar.Write(bytes.constData(), bytes.size());
        return;
    }
    LoadWString(ar, text);
}

bool LoadWString(CArchive& ar, WString& text)
{
    DWORD count;
    ar >> count;
    // The count comes from the file: the units must all be there before any
    // is taken, so a short record fails instead of leaving stale units.
    ar.Require(qint64(count) * 2);
    char16_t buf[kMaxLoadedUnits];
    const DWORD kept = std::min(count, kMaxLoadedUnits);
    readUnits(ar, buf, kept);
    text = upToZero(buf, kept);
    // For a count of 2500, 2000 units were read and the other 500, which are 1000 bytes, are
    // passed over here.
    ar.Skip(qint64(count - kept) * 2);
    // Compares stored counts only: a text cut short by a zero unit still gives false.
    return kept < count;
}

int CountTextLines(const WString& text)
{
    int n = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++n;
            ++i;
        }
    }
    return n;
}

void LimitTextLines(WString& text, int nLines)
{
    WString out;
    out.reserve(text.size());
    int breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // With nLines of 2, three lines a, b and c become a and bc. With 1 or less no break is
            // kept.
            if (breaks < nLines - 1) {
                out += u"\r\n";
                ++breaks;
            }
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    text = std::move(out);
}

void SplitTextLines(WString* lines, int nMaxLines, const WString& text, int* pCount)
{
    *pCount = 0;
    if (nMaxLines <= 0)
        return;
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
            // Until the end *pCount is the index of the current line. On the last allowed line a
            // break is dropped and the index stays.
            if (*pCount + 1 < nMaxLines) {
                ++*pCount;
                column = 0;
            }
            continue;
        }
        WString& line = lines[*pCount];
        line.insert(std::min(column, line.size()), 1, text[i]);
        ++column;
    }
    // Turns the index into a count, so an empty text counts as one line, as in CountTextLines.
    ++*pCount;
}

BOOL IsStringInArray(const QStringList& array, const QString& text)
{
    for (const QString& s : array) {
        if (s == text)
            return TRUE;
    }
    return FALSE;
}
