// The barcode module: command strings "C39-", "JAN-", "JAS-", "NW7-" and "ITF-"
// encoded by zint, measured and drawn as bars of whole narrow-bar widths.
#include <zint.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "components/barcode/barcode.h"

namespace {

struct Bar {
    int start;   // in modules from the first bar
    int width;   // in modules
};

// Positions and widths are kept in modules, so one encoding serves any narrow-bar width; Draw and
// GetBarcodeWidth do the scaling.
struct Encoded {
    int modules = 0;
    std::vector<Bar> bars;
};

// An empty string passes, so callers that need content check the length themselves. strchr also
// finds the terminating zero of the allowed set, hence the separate test that refuses a NUL
// character.
bool AllOf(const std::string& s, const char* allowed)
{
    for (char c : s)
        if (!std::strchr(allowed, c) || c == '\0')
            return false;
    return true;
}

bool AllDigits(const std::string& s)
{
    return !s.empty() && AllOf(s, "0123456789");
}

// Maps a command string to a zint symbology and its input. The checks keep the
// bars equal to the readable text that the caller prints under them: no silent
// upper-casing, no added check digit, no padding digit.
bool Parse(const char* command, int* symbology, std::string* data)
{
    if (!command)
        return false;
    const std::string cmd(command);
    // The size test comes first so that cmd[3] exists when it is read; it also demands at least
    // one character after the dash.
    if (cmd.size() < 5 || cmd[3] != '-')
        return false;
    const std::string prefix = cmd.substr(0, 3);
    std::string s = cmd.substr(4);
    if (prefix == "C39") {
        if (s.size() < 3 || s.front() != '*' || s.back() != '*')
            return false;
        // The asterisks are required in the command but dropped here, since zint adds the Code 39
        // start and stop characters itself: "*AB1*" is encoded from "AB1".
        s = s.substr(1, s.size() - 2);
        if (!AllOf(s, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"))
            return false;
        *symbology = BARCODE_CODE39;
    } else if (prefix == "JAN") {
        // The command carries all 13 digits, check digit included; with this symbology zint
        // verifies the last digit instead of appending one.
        if (s.size() != 13 || !AllDigits(s))
            return false;
        *symbology = BARCODE_EANX_CHK;
    } else if (prefix == "JAS") {
        if (s.size() != 8 || !AllDigits(s))
            return false;
        *symbology = BARCODE_EANX_CHK;
    } else if (prefix == "NW7") {
        // Unlike the Code 39 asterisks, the start and stop letters stay in the data: "A12B" goes
        // to zint whole.
        if (s.size() < 3 || !AllOf(s.substr(0, 1), "ABCD") || !AllOf(s.substr(s.size() - 1), "ABCD")
            || !AllOf(s.substr(1, s.size() - 2), "0123456789-$:/.+"))
            return false;
        *symbology = BARCODE_CODABAR;
    } else if (prefix == "ITF") {
        // Interleaved 2 of 5 codes digits in pairs, so "1234" is accepted and "123" refused.
        if (s.size() % 2 != 0 || !AllDigits(s))
            return false;
        *symbology = BARCODE_C25INTER;
    } else {
        return false;
    }
    *data = s;
    return true;
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

bool Encode(const char* command, Encoded* out)
{
    int symbology = 0;
    std::string data;
    if (!Parse(command, &symbology, &data))
        return false;
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym)
        return false;
    sym->symbology = symbology;
    sym->input_mode = DATA_MODE;
    sym->show_hrt = 0;
    sym->whitespace_width = 0;
    sym->border_width = 0;
    sym->scale = 0.5f;   // one vector unit per module
    int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char*>(data.data()), int(data.size()), 0);
    // Return codes below ZINT_ERROR are warnings and still leave a symbol to draw.
    if (rc >= ZINT_ERROR || !sym->vector || sym->width <= 0)
        return false;
    const zint_vector_rect* first = sym->vector->rectangles;
    if (!first)
        return false;
    // Bars are placed relative to the leftmost rectangle, found by a full pass so that the order
    // of the list does not matter.
    float left = first->x;
    for (const zint_vector_rect* r = first; r; r = r->next)
        left = std::min(left, r->x);
    out->modules = sym->width;
    out->bars.clear();
    for (const zint_vector_rect* r = first; r; r = r->next) {
        // Adding 0.5 before the cast rounds to the nearest module: an offset of 2.98 becomes 3,
        // where plain truncation would give 2.
        const int start = int(r->x - left + 0.5f);
        const int width = int(r->width + 0.5f);
        // One bar outside the symbol fails the whole encoding, so no bar reaches past the width
        // that GetBarcodeWidth reports.
        if (start < 0 || width <= 0 || start + width > sym->width)
            return false;
        out->bars.push_back({start, width});
    }
    return true;
}

// Encoding finishes before the first rectangle is filled, so a refused command draws nothing.
// Returns -1 for unusable arguments and -2 when the command cannot be encoded.
int Draw(const char* command, int x, int y, int sideMargin, int height, int lineWidth, HDC dc)
{
    if (!dc || lineWidth < 1 || height < 1 || sideMargin < 0)
        return -1;
    Encoded enc;
    if (!Encode(command, &enc))
        return -2;
    const int left = x + sideMargin;
    // With x 10, side margin 5 and line width 2, a bar at module 3 that is 2 wide runs from 15 + 6
    // = 21 to 15 + 10 = 25.
    for (const Bar& b : enc.bars)
        dc->FillSolidRect(CRect(left + b.start * lineWidth, y, left + (b.start + b.width) * lineWidth,
                                y + height),
                          RGB(0, 0, 0));
    return 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int GetBarcodeWidth(const char* command, short lineWidth, HDC)
{
    if (lineWidth < 1)
        return 0;
    Encoded enc;
    if (!Encode(command, &enc))
        return 0;
    // Side margins are not included: 95 modules at line width 2 give 190.
    return enc.modules * lineWidth;
}

__attribute__((visibility("default"))) int BarcodeDisplay2(const char* command, int x, int y,
                                                           short sideMargin, short height,
                                                           short lineWidth, HDC dc)
{
    return Draw(command, x, y, sideMargin, height, lineWidth, dc);
}

__attribute__((visibility("default"))) int BarcodeDisplay(const char* command, int x, int y,
                                                          short height, short lineWidth, HDC dc)
{
    return Draw(command, x, y, 0, height, lineWidth, dc);
}

}  // extern "C"
