#pragma once
// What several benchmarks build their objects with: object services with the
// barcode library from the build's bin folder, and the turned shapes.
#include <QGuiApplication>
#include <cmath>
#include "objects/kdrawrect.h"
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

// Shape i of a busy page: every kind, turned, a quarter dashed, a quarter
// hatched, pens 1 to 3 wide.
inline void MakeTurnedShape(CKDrawRect* s, int i)
{
    s->SetShape(i % 7);
    s->m_nStarNum = 5 + i % 6;
    s->SetAngle((i * 37 % 360) * M_PI / 180);
    s->UpdateBoundsFromPoints();
    s->m_bDash = i % 4 == 1;
    s->m_logpen = LOGPEN{PS_SOLID, {1 + i % 3, 0}, RGB(i % 256, 0, 128)};
    s->m_logbrush = i % 4 == 2 ? LOGBRUSH{BS_HATCHED, RGB(0, 128, 0), i % 6}
                    : i % 4 == 3 ? LOGBRUSH{BS_NULL, 0, 0}
                                 : LOGBRUSH{BS_SOLID, RGB(200, 220, i % 256), -1};
}
