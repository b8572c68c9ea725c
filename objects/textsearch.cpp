/*
 * Searches and replaces in wide texts, comparing copies that may be width-folded and lowered. One
 * process-wide table of 160 units serves the folding; it starts as an identity map, and
 * LoadWidthMaps overwrites it in two parts, so it should run before searches that rely on folding.
 * Folding and lowering both keep the length, which lets a position found in the copies be used on
 * the original text.
 */
#include "objects/textsearch.h"
#include <QDir>
#include <QFile>
#include <array>
#include "objects/services.h"
#include "resources/resource.h"

namespace {
constexpr char16_t kFirst = 0xFF00;
constexpr int kEntries = 160;
constexpr int kFtoHEntries = 96; // U+FF00 to U+FF5F
constexpr int kHtoFEntries = 64; // U+FF60 to U+FF9F

std::array<char16_t, kEntries>& widthTable()
{
    static std::array<char16_t, kEntries> table = [] {
        std::array<char16_t, kEntries> t{};
        for (int i = 0; i < kEntries; ++i)
            t[size_t(i)] = char16_t(kFirst + i);
        return t;
    }();
    return table;
}

// The whole map or nothing: a short file would otherwise leave entries that
// put stale or zero units into every folded text.
bool readMap(const QString& path, int count, char16_t* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The two leading bytes are skipped unchecked, and anything after the last entry is ignored.
    // For 96 entries 194 bytes are needed.
    const QByteArray bytes = f.read(2 + 2 * qint64(count));
    if (bytes.size() != 2 + 2 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        // Units are stored low byte first; uchar keeps bytes above 0x7F from being sign-extended.
        const char16_t u = char16_t(uchar(bytes[2 + 2 * i]) | (uchar(bytes[3 + 2 * i]) << 8));
        if (u == 0 || (u >= 0xD800 && u <= 0xDFFF))
            return false;
        out[i] = u;
    }
    return true;
}

WString lowerLatin(WString s)
{
    for (char16_t& c : s) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
    }
    return s;
}
} // namespace

BOOL LoadWidthMaps(const QString& programDir)
{
    const QDir dir(programDir);
    char16_t ftoh[kFtoHEntries];
    if (!readMap(dir.filePath(QStringLiteral("FtoH.map")), kFtoHEntries, ftoh)) {
        GetObjectServices()->ShowMessage(IDS_FTOH_MAP_MISSING, MB_OK);
        return FALSE;
    }
    // Copied only after the whole file has passed, as readMap may have filled part of its output
    // before failing. If the second map then fails, this half stays installed.
    std::copy(ftoh, ftoh + kFtoHEntries, widthTable().begin());
    char16_t htof[kHtoFEntries];
    if (!readMap(dir.filePath(QStringLiteral("HtoF.map")), kHtoFEntries, htof)) {
        GetObjectServices()->ShowMessage(IDS_HTOF_MAP_MISSING, MB_OK);
        return FALSE;
    }
    std::copy(htof, htof + kHtoFEntries, widthTable().begin() + kFtoHEntries);
    return TRUE;
}

WString FoldWidth(const WString& text)
{
    const auto& table = widthTable();
    WString out(text);
    for (char16_t& c : out) {
        // U+FF21 reads entry 33, from the first map; U+FF71 reads entry 113, which is entry 17 of
        // the second.
        if (c >= kFirst && c < kFirst + kEntries)
            c = table[size_t(c - kFirst)];
    }
    return out;
}

int FindWString(const WString& text, const WString& needle, const SEARCHOPTIONS* options, WString* pMatch)
{
    SEARCHOPTIONS o = options ? *options : SEARCHOPTIONS{};
    WString t = o.bMatchWidth ? text : FoldWidth(text);
    WString n = o.bMatchWidth ? needle : FoldWidth(needle);
    // Lowering follows folding so that units which the maps turn into A to Z are lowered too.
    if (!o.bMatchCase) {
        t = lowerLatin(std::move(t));
        n = lowerLatin(std::move(n));
    }
    int pos = -1;
    WString match;
    if (o.bWholeOnly) {
        if (t == n) {
            pos = 0;
            match = text;
        }
    } else {
        pos = t.Find(n, 0);
        if (pos >= 0)
            match = text.Mid(pos, n.GetLength());
    }
    if (pos >= 0 && pMatch)
        *pMatch = match;
    return pos;
}

int ReplaceAllWString(WString& text, WString find, WString replace)
{
    if (find.empty())
        return 0;
    int pos = text.Find(find, 0);
    while (pos >= 0) {
        text.replace(size_t(pos), find.size(), replace);
        // Continues behind the inserted text, or a replacement containing find would never end: a
        // to ab turns "aa" into "aba", then "abab".
        pos = text.Find(find, pos + replace.GetLength());
    }
    return 0;
}
