#pragma once
// The rectangle finder: the cells of ruled tables and standalone boxes in a
// scanned page. A shared library ("Recog.so") that the program loads by name
// from its folder and resolves "BmptoMem" in.
#include "platform/geometry.h"
#include "platform/memblock.h"
#include "platform/wintypes.h"

// The number of rectangles the caller's buffer holds; never more are written.
constexpr int kBmptoMemMaxRects = 2000;

extern "C" {

// Finds the rectangles in the packed DIB hDib (1, 4, 8, 16, 24 or 32 bits per
// pixel) and writes them into pRects (kBmptoMemMaxRects entries), in pixels of
// the DIB with y growing downwards, in reading order (top to bottom, then left to
// right). Returns their count (in the low 16 bits).
//
// Each rectangle runs along the middle of the ruled lines around it, so the
// thickness of the lines does not shift it; on a slightly turned page it is the
// upright rectangle of the same centre and size. Circles, text and noise are not
// rectangles; a region that is not closed on all four sides is none either.
//
// range limits the search: only rectangles whose centre lies in it are returned
// (a rectangle drawn a little short of a table's outer lines still finds its
// outer cells). Four zeros mean the whole image; a range that does not overlap
// the image finds nothing.
//
// When the search cannot be made, the high 16 bits say why (a RecogFailure)
// and the count is 0, so that a failure never reads as a page without
// rectangles.
__attribute__((visibility("default"))) DWORD BmptoMem(HGLOBAL hDib, CRect* pRects, CRect range);

} // extern "C"

enum RecogFailure : WORD {
    kRecogOk = 0,
    kRecogBadPicture = 1,   // not a bitmap it reads, or more pixels than it takes
    kRecogNoMemory = 2,     // the memory for the search could not be had
    kRecogFailed = 3,       // the image library could not work on the picture
};

inline WORD BmptoMemFailure(DWORD result) { return WORD(result >> 16); }
inline WORD BmptoMemCount(DWORD result) { return WORD(result & 0xFFFF); }

// What the program resolves "BmptoMem" to.
using PFN_BmptoMem = DWORD (*)(HGLOBAL hDib, CRect* pRects, CRect range);
