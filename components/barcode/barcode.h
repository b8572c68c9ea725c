#pragma once
// The barcode library's entry points as the application keeps them. The library
// is a module in the program folder; when it or one of its entries is missing the
// entry stays empty and callers treat the barcode as not renderable.
#include <QString>
#include "platform/dc.h"

extern "C" {
// Width in pixels of the bars for a command string at the given narrow-bar width;
// 0 or less when the symbology does not accept the data.
typedef int (*PFN_GetBarcodeWidth)(const char* command, short lineWidth, HDC dc);
// Draws the bars at (x + side margin, y), `height` units high; 0 on success.
typedef int (*PFN_BarcodeDisplay2)(const char* command, int x, int y, short sideMargin,
                                   short height, short lineWidth, HDC dc);
// The library's older form without side margin; kept for completeness of the module.
typedef int (*PFN_BarcodeDisplay)(const char* command, int x, int y, short height,
                                  short lineWidth, HDC dc);
}

// File name of the module in the program folder.
inline constexpr const char kBarcodeLibraryName[] = "QX_BARCD.so";

struct BarcodeEntries {
    PFN_GetBarcodeWidth pfnGetBarcodeWidth = nullptr;
    PFN_BarcodeDisplay2 pfnBarcodeDisplay2 = nullptr;
    PFN_BarcodeDisplay pfnBarcodeDisplay = nullptr;
};

// Loads the module from `programDir` only (never through the search path) and
// resolves its entries. The module stays loaded for the rest of the process.
BarcodeEntries LoadBarcodeLibrary(const QString& programDir);
