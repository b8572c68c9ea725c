#pragma once
// Movable memory blocks: the handles that packed bitmaps and snapshots travel in.
// Blocks are always zero-filled; GlobalSize tells the size asked for.
#include <cstddef>
#include "platform/wintypes.h"

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// NULL when the size is above the cap or memory runs out.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);
std::size_t GlobalSize(HGLOBAL h);
// Always returns NULL, as the platform does on success.
HGLOBAL GlobalFree(HGLOBAL h);

// The largest block we hand out: a guard against sizes taken from damaged input.
constexpr std::size_t kMaxGlobalBlock = std::size_t(1) << 31;
