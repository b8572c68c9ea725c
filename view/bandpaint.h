#pragma once
// Painting a memory bitmap in horizontal bands, one thread each.
#include <functional>

class CBitmap;
class CDC;

// How many bands an area of the height is painted in: one for a low area,
// else one for each core up to the limit, every band at least 64 rows high.
int BandCount(int height);
// At most this many bands (8 unless set; 1 paints on the calling thread alone).
void SetPaintBandLimit(int bands);

// Paints the bitmap in bands at once and returns when all are done. Each band
// is a memory context (compatible with pCompatible) over the whole bitmap
// that draws on the band's rows only and reports them as its clip box.
// prepare sets a context up on the calling thread, paint then draws on it on
// a thread of its own. Called on one thread at a time (the screen's).
using BandFunction = std::function<void(CDC* pBandDC)>;
void PaintInBands(CDC* pCompatible, CBitmap* bitmap, int bands, const BandFunction& prepare, const BandFunction& paint);
