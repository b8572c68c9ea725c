// Writes the full-width/half-width maps "FtoH.map" and "HtoF.map" into the
// folder given on the command line, from Unicode's decompositions of the
// Halfwidth and Fullwidth Forms block: FtoH.map gives, for U+FF00 to U+FF5F,
// the narrow form of each wide character (U+FF01 to U+FF5E become ASCII);
// HtoF.map gives, for U+FF60 to U+FF9F, the wide form of each half-width
// katakana and mark. A unit without such a form maps to itself.
// Layout of both files: a 16-bit header (0xFEFF), then the 16-bit entries,
// little-endian.
//
// Kept as .cc so that the resources library, which gathers every .cpp of this
// folder, does not take this program's main() in.
#include <QChar>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

namespace {
char16_t counterpart(char16_t c, QChar::Decomposition wanted)
{
    const QChar ch(c);
    if (ch.decompositionTag() != wanted && ch.decompositionTag() != QChar::Wide)
        return c;
    const QString d = ch.decomposition();
    if (d.size() != 1)
        return c;
    char16_t u = d.at(0).unicode();
    // The half-width voiced and semi-voiced marks decompose to the combining
    // marks; their full-width counterparts in Japanese text are the spacing
    // ones (゛ and ゜).
    if (u == 0x3099)
        u = 0x309B;
    else if (u == 0x309A)
        u = 0x309C;
    return u;
}

bool write(const QString& path, char16_t first, int count, QChar::Decomposition wanted)
{
    QByteArray bytes;
    auto put = [&](char16_t u) { bytes.append(char(u & 0xFF)).append(char(u >> 8)); };
    put(0xFEFF);
    for (int i = 0; i < count; ++i)
        put(counterpart(char16_t(first + i), wanted));
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))
        || !write(dir.filePath(QStringLiteral("FtoH.map")), 0xFF00, 96, QChar::Wide)
        || !write(dir.filePath(QStringLiteral("HtoF.map")), 0xFF60, 64, QChar::Narrow)) {
        std::fprintf(stderr, "%s: cannot write the width maps into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
