#include "platform/fontmap.h"

#include <QFontDatabase>
#include <QHash>
#include <mutex>
#include "platform/gdiobj.h"

namespace {

struct Substitute {
    const char16_t* face;
    const char* family;
};

// Proportional and fixed-pitch Gothic and Mincho, in their Japanese and Latin
// spellings.
const Substitute kSubstitutes[] = {
    {u"ＭＳ Ｐゴシック", "IPAPGothic"},
    {u"MS PGothic", "IPAPGothic"},
    {u"ＭＳ ゴシック", "IPAGothic"},
    {u"MS Gothic", "IPAGothic"},
    {u"ＭＳ 明朝", "IPAMincho"},
    {u"MS Mincho", "IPAMincho"},
    {u"ＭＳ Ｐ明朝", "IPAPMincho"},
    {u"MS PMincho", "IPAPMincho"},
    {u"ＭＳ ＵＩ Gothic", "IPAPGothic"},
    {u"MS UI Gothic", "IPAPGothic"},
    {u"System", "IPAPGothic"},
};

// Whether a family is installed, asked once per family: fonts are realized
// on more than one thread.
bool Installed(const QString& family)
{
    static std::mutex mutex;
    static QHash<QString, bool> known;
    std::lock_guard lock(mutex);
    auto it = known.constFind(family);
    if (it == known.constEnd())
        it = known.insert(family, QFontDatabase::hasFamily(family));
    return it.value();
}

}  // namespace

FaceMapping MapFaceName(const QString& face)
{
    FaceMapping m;
    QString f = face;
    if (f.startsWith(u'@')) {
        m.vertical = true;
        f.remove(0, 1);
    }
    m.family = f.isEmpty() ? QStringLiteral("IPAPGothic") : f;
    for (const Substitute& s : kSubstitutes) {
        if (f == QString::fromUtf16(s.face)) {
            m.family = QString::fromLatin1(s.family);
            break;
        }
    }
    return m;
}

FaceMapping MapFaceName(const QString& face, unsigned char charSet, unsigned char pitchAndFamily)
{
    FaceMapping m = MapFaceName(face);
    if (charSet != SHIFTJIS_CHARSET || Installed(m.family))
        return m;
    // Without a face of its own the font's kana and kanji would come from a
    // second font looked up for every size, at other widths than the Latin.
    const bool fixed = (pitchAndFamily & 0x03) == FIXED_PITCH;
    const bool roman = (pitchAndFamily & 0xF0) == FF_ROMAN;
    m.family = QString::fromLatin1(roman ? (fixed ? "IPAMincho" : "IPAPMincho") : (fixed ? "IPAGothic" : "IPAPGothic"));
    return m;
}

QStringList EnumFontFaces()
{
    QStringList out = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ ゴシック"),
                       QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("ＭＳ 明朝")};
    for (const QString& fam : QFontDatabase::families()) {
        if (!fam.startsWith(u'@') && !out.contains(fam))
            out << fam;
    }
    return out;
}

bool IsUprightInVertical(char16_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x2460 && c <= 0x24FF) ||
           (c >= 0x25A0 && c <= 0x25FF) || (c >= 0x2600 && c <= 0x26FF) || c == 0x2015 || c == 0x2025 ||
           c == 0x2026 || c == 0x203B;
}
