// fuzz-libs: orv_app
// The settings file on arbitrary bytes, read as the program reads it: the
// print settings' numbers (scales within 0.1 to 10, offsets within their
// limit, every one a number), the word lists within their lengths, the recent
// files as the menu shows them, the defaults of new objects and the current
// printer. Integers, strings and binary values stay apart: an integer read
// does not depend on the default unless the value is none, and a binary value
// is never read as text.
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "objects/kdrawrect.h"
#include "platform/printutil.h"
#include "platform/profile.h"
#include "platform/recentfiles.h"
#include "tests/fuzz/fuzzdoc.h"

namespace {
bool validMove(double m)
{
    return std::isfinite(m) && std::fabs(m) <= CLayboardDoc::kMaxPrintMove;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is the profile for the time of the reads.
    static const QString home = GetProfileFile();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    SetProfileFile(path);

    g_doc->LoadPrintSettings();
    for (double rate : {g_doc->m_dWidthRate, g_doc->m_dHeightRate, g_doc->m_dObjWidthRate, g_doc->m_dObjHeightRate})
        if (!CLayboardDoc::IsValidPrintRate(rate))
            abort();
    for (double move : {g_doc->m_dHorMove, g_doc->m_dVerMove, g_doc->m_dObjHorMove, g_doc->m_dObjVerMove})
        if (!validMove(move))
            abort();

    QStringList words;
    CLayboardApp::LoadFixWordHistory(words);
    if (words.size() > kMaxFixWords)
        abort();
    CLayboardApp::LoadFixWordInit(words);
    if (words.size() > kMaxInputHistory)
        abort();

    CRecentFileList recent(0, QStringLiteral("Recent File List"), QStringLiteral("File%d"), 4, 120);
    recent.ReadList();
    for (int i = 0; i < recent.GetSize(); ++i)
        if (recent.GetDisplayName(i).size() > 120)
            abort();

    const EnvironTextDefaults text = GetEnvironTextDefaults();
    (void)text;
    const ShapeProfile shape = ReadShapeProfile();
    (void)shape;
    ResetPrinterDeviceDefaults();
    PrinterDeviceDefaults dm;
    GetPrinterDeviceDefaults(&dm);
    QString printer;
    GetDefaultPrinterName(printer);

    // Every value the file holds, through the three readers.
    const QSettings file(path, QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    for (qsizetype i = 0; i < keys.size() && i < 64; ++i) {
        const qsizetype slash = keys[i].lastIndexOf(u'/');
        const QString section = slash < 0 ? QStringLiteral("General") : keys[i].left(slash);
        const QString entry = keys[i].mid(slash + 1);
        const int a = GetProfileInt(section, entry, 7), b = GetProfileInt(section, entry, -7);
        if (a != b && (a != 7 || b != -7))
            abort();
        QByteArray bytes;
        const bool binary = GetProfileBinary(section, entry, &bytes);
        if (binary && (GetProfileString(section, entry, QStringLiteral("\u0001")) != QStringLiteral("\u0001") || a != 7))
            abort();
    }
    SetProfileFile(home);
    return 0;
}
