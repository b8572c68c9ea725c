#pragma once
// Painting packed DIBs held in memory blocks, and thick dashed outlines drawn
// as one filled polygon per dash (exact lengths, flat ends and mitered corners
// at any width, zoom and printer).
#include "platform/dc.h"
#include "platform/dib.h"
#include "platform/gdiobj.h"
#include "platform/memblock.h"
#include "platform/shrunkpicture.h"

// Paints the pSrc part of the picture (picture pixels, top row 0) into pDest
// (logical units, not normalised: negative extents mirror). Returns the number
// of scan lines painted, 0 when nothing was (a damaged block included).
int DrawDib(HDC hDC, const RECT* pDest, HGLOBAL hDib, const RECT* pSrc, CPalette* pPalette,
            ShrunkPicture* pShrunk = nullptr);
// As DrawDib into the normalised destination, leaving every pixel of exactly
// crTransparent unpainted. Always TRUE.
BOOL DrawDibTransparent(HDC hDC, const RECT* pDest, HGLOBAL hDib, const RECT* pSrc, CPalette* pPalette,
                        COLORREF crTransparent);

int GetDibColorCount(const BITMAPINFOHEADER* pbih);
int GetDibPaletteSize(const BITMAPINFOHEADER* pbih);
// The first pixel row: past the header, the bit-field masks if any, and the palette.
BYTE* FindDibBits(const BITMAPINFOHEADER* pbih);
// A new zero-initialised movable block with the same bytes; NULL for NULL or
// when the block cannot be allocated.
HGLOBAL DuplicateGlobalHandle(HGLOBAL h);

// The outline polygon of a polyline nWidth pixels wide: the left edge forward,
// the right edge back. nOut is 2n; returns nOut. pdx/pdy are optional travel
// directions per vertex (y counted upward).
int OutlinePolyline(const POINT* pPoints, int n, POINT* pOut, int nOut, int nWidth, const double* pdx,
                    const double* pdy);
// A dashed outline, closed for more than two points: nDash drawn, nGap left
// out, in logical units along the segments. nReserved has no effect. pdx/pdy,
// when given, hold nCount + 1 directions for a closed outline (the first
// repeated last). The dash outlines of the last figures drawn are kept.
void DrawDashedPolyline(CDC* pDC, const POINT* pPoints, int nCount, int nWidth, int nDash, int nGap,
                        COLORREF crColor, int nReserved, const double* pdx, const double* pdy);
// Drops the kept dash outlines.
void ForgetDashGeometry();
