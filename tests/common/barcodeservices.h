#pragma once
// The object services with the real barcode library of the program folder.
#include "components/barcode/barcode.h"
#include "objects/services.h"

class LibraryBarcodeServices : public CObjectServices {
public:
    BarcodeEntries GetBarcodeEntries() const override
    {
        static const BarcodeEntries e = LoadBarcodeLibrary(QStringLiteral(ORV_BIN_DIR));
        return e;
    }
};
