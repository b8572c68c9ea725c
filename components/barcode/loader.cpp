#include "components/barcode/barcode.h"
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

BarcodeEntries LoadBarcodeLibrary(const QString& programDir)
{
    BarcodeEntries e;
    const QString path = QDir(programDir).absoluteFilePath(QString::fromLatin1(kBarcodeLibraryName));
    if (!QFileInfo(path).isFile())
        return e;
    // QLibrary leaves the module loaded when it goes out of scope, so the entries
    // stay valid for the rest of the process.
    QLibrary lib(path);
    if (!lib.load())
        return e;
    e.pfnGetBarcodeWidth = reinterpret_cast<PFN_GetBarcodeWidth>(lib.resolve("GetBarcodeWidth"));
    e.pfnBarcodeDisplay2 = reinterpret_cast<PFN_BarcodeDisplay2>(lib.resolve("BarcodeDisplay2"));
    e.pfnBarcodeDisplay = reinterpret_cast<PFN_BarcodeDisplay>(lib.resolve("BarcodeDisplay"));
    return e;
}
