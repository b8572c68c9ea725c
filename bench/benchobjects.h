#pragma once
// What several benchmarks build their objects with: object services with the
// barcode library from the build's bin folder, and the turned shapes.
#include <QGuiApplication>
#include <cmath>
#include "tests/common/busyshapes.h"
#include "components/barcode/barcode.h"
#include "objects/services.h"
#include "platform/library.h"

class BenchServices : public CObjectServices {
public:
    BenchServices()
    {
        const QString dir = QGuiApplication::applicationDirPath() + QStringLiteral("/../bin");
        if (HMODULE h = LoadLibraryFrom(dir, QString::fromLatin1(kBarcodeLibraryName))) {
            m_entries.pfnGetBarcodeWidth = GetProcAddressAs<PFN_GetBarcodeWidth>(h, "GetBarcodeWidth");
            m_entries.pfnBarcodeDisplay2 = GetProcAddressAs<PFN_BarcodeDisplay2>(h, "BarcodeDisplay2");
        }
    }
    BarcodeEntries GetBarcodeEntries() const override { return m_entries; }

private:
    BarcodeEntries m_entries;
};
