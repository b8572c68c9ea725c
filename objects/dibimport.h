#pragma once
// Packed DIBs that come from outside (image files, document records, scanners)
// are checked and brought to the one form the image code works on: a 40-byte
// header, BI_RGB, a colour table only at 1, 4 and 8 bits, bottom-up rows, and no
// more than kMaxImagePixels pixels.
#include <cstddef>
#include "platform/memblock.h"

// A new block in that form, or NULL when the bytes are not a sound DIB (or too
// large, or use bit fields other than the plain 5-5-5 and 8-8-8 layouts).
HGLOBAL ImportPackedDib(const void* data, std::size_t size);
// The same for a block; the block itself stays the caller's.
HGLOBAL ImportPackedDib(HGLOBAL hDib);
// TRUE when the block is already a sound DIB in that form, so that it can be
// kept as it is.
bool IsNormalisedDib(HGLOBAL hDib);
