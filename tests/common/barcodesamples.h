#pragma once
// One valid text of each symbology and what a reader decodes from its bars
// (NW-7 shows its start and stop characters).
#include "objects/drawbarcode.h"

struct BarcodeSample {
    int type;
    const char* data;
    const char* decoded;
};

inline const BarcodeSample kBarcodeSamples[] = {
    {barcodeCode39, "ABC123", "ABC123"},
    {barcodeJan13, "4901234567894", "4901234567894"},
    {barcodeJan8, "49012347", "49012347"},
    {barcodeNw7, "123456", "A123456D"},
    {barcodeItf, "12345678", "12345678"},
};
