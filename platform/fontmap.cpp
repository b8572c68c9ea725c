#include "platform/fontmap.h"

#include <QFontDatabase>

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
