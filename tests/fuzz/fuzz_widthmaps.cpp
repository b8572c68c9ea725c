// fuzz-libs: orv_objects
// The width maps "FtoH.map" and "HtoF.map" as the program folder may hold
// them. The first byte says which file is missing (bit 0 FtoH.map, bit 1
// HtoF.map), the next two where the rest splits into the two files. A load
// that succeeds shows no message, and the fold then gives each file's entries
// (after its 16-bit header, little-endian) for U+FF00 to U+FF9F; a refused
// load shows one message, the first file's or the second's, and keeps the
// entries of the file it refused as they were (the first file's taken when
// the second is refused). No entry the fold gives is a zero or a surrogate;
// the fold keeps a text's length and every unit outside its range, and a
// text is found in itself at 0 with every option.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "objects/textsearch.h"
#include "platform/msgbox.h"

namespace {
constexpr char16_t kFirst = 0xFF00;
constexpr int kFtoH = 96, kHtoF = 64, kAll = kFtoH + kHtoF;

QStringList g_messages;
QTemporaryDir* g_dir = nullptr;

std::array<char16_t, kAll> Table()
{
    std::array<char16_t, kAll> t{};
    for (int i = 0; i < kAll; ++i) {
        const WString folded = FoldWidth(WString(1, char16_t(kFirst + i)));
        if (folded.size() != 1)
            abort();
        t[size_t(i)] = folded[0];
    }
    return t;
}

// The file's entry i, after its header.
char16_t Entry(const QByteArray& file, int i)
{
    return char16_t(uchar(file[2 + 2 * i]) | (uchar(file[3 + 2 * i]) << 8));
}

void Put(const QString& name, bool missing, const QByteArray& bytes)
{
    const QString path = QDir(g_dir->path()).filePath(name);
    QFile::remove(path);
    if (missing)
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir;
    if (!g_dir->isValid())
        abort();
    SetMessageBoxHook([](const QString& text, UINT) {
        g_messages.append(text);
        return IDOK;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool noFtoH = data[0] & 1, noHtoF = data[0] & 2;
    const QByteArray rest(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const qsizetype split = (data[1] | data[2] << 8) % (rest.size() + 1);
    const QByteArray ftoh = rest.left(split), htof = rest.mid(split);
    Put(QStringLiteral("FtoH.map"), noFtoH, ftoh);
    Put(QStringLiteral("HtoF.map"), noHtoF, htof);

    const std::array<char16_t, kAll> before = Table();
    g_messages.clear();
    const BOOL loaded = LoadWidthMaps(g_dir->path());
    const std::array<char16_t, kAll> after = Table();
    if (loaded) {
        if (!g_messages.isEmpty() || noFtoH || noHtoF)
            abort();
        for (int i = 0; i < kFtoH; ++i)
            if (after[size_t(i)] != Entry(ftoh, i))
                abort();
        for (int i = 0; i < kHtoF; ++i)
            if (after[size_t(kFtoH + i)] != Entry(htof, i))
                abort();
    } else {
        if (g_messages.size() != 1)
            abort();
        const bool first = g_messages[0].startsWith(QStringLiteral("FtoH.map"));
        if (!first && !g_messages[0].startsWith(QStringLiteral("HtoF.map")))
            abort();
        for (int i = 0; i < kAll; ++i) {
            const bool taken = !first && i < kFtoH;
            if (taken ? after[size_t(i)] != Entry(ftoh, i) : after[size_t(i)] != before[size_t(i)])
                abort();
        }
    }
    for (char16_t u : after)
        if (u == 0 || (u >= 0xD800 && u <= 0xDFFF))
            abort();

    // The same bytes as a text, folded and searched.
    WString text;
    for (size_t i = 3; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    const WString folded = FoldWidth(text);
    if (folded.size() != text.size())
        abort();
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        const bool inRange = u >= kFirst && u < kFirst + kAll;
        if (folded[i] != (inRange ? after[size_t(u - kFirst)] : u))
            abort();
    }
    for (int o = 0; o < 8; ++o) {
        const SEARCHOPTIONS options{BOOL(o & 1), BOOL((o >> 1) & 1), BOOL((o >> 2) & 1)};
        WString match;
        if (FindWString(text, text, &options, &match) != 0 || match != text)
            abort();
    }
    return 0;
}
