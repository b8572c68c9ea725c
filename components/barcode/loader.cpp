#include "components/barcode/barcode.h"
#include "platform/library.h"

BarcodeEntries LoadBarcodeLibrary(const QString& programDir)
{
    BarcodeEntries e;
    // Never freed: the entries must stay valid for the rest of the process.
    HMODULE h = LoadLibraryFrom(programDir, QString::fromLatin1(kBarcodeLibraryName));
    if (!h)
        return e;
    e.pfnGetBarcodeWidth = GetProcAddressAs<PFN_GetBarcodeWidth>(h, "GetBarcodeWidth");
    e.pfnBarcodeDisplay2 = GetProcAddressAs<PFN_BarcodeDisplay2>(h, "BarcodeDisplay2");
    e.pfnBarcodeDisplay = GetProcAddressAs<PFN_BarcodeDisplay>(h, "BarcodeDisplay");
    return e;
}
