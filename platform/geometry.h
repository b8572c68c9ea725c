/*
 * Small constexpr value types for positions, extents and rectangles. Subtracting two points gives
 * a size, and adding a size to a point gives a point, so the types keep places and distances
 * apart. Rectangle methods change the object in place, while & and | build a new one through
 * IntersectRect and UnionRect. Nothing is normalised unasked: a rectangle with swapped edges
 * counts as empty until NormalizeRect is called.
 */
#pragma once
// Points, sizes and rectangles with the platform's rules: a rectangle's right
// and bottom edges lie outside it, and a rectangle may be un-normalised.
#include <algorithm>
#include <cstdlib>
#include "platform/wintypes.h"

// An extent or a distance; either part may be negative, as when one point is subtracted from
// another.
struct CSize {
    LONG cx = 0, cy = 0;
    constexpr CSize() = default;
    constexpr CSize(LONG x, LONG y) : cx(x), cy(y) {}
    constexpr bool operator==(const CSize&) const = default;
    constexpr CSize operator+(CSize s) const { return {cx + s.cx, cy + s.cy}; }
    constexpr CSize operator-(CSize s) const { return {cx - s.cx, cy - s.cy}; }
    constexpr CSize operator-() const { return {-cx, -cy}; }
};

// LOGPEN stores its width as a point and is asserted to be 16 bytes, so another field here would
// break that layout.
struct CPoint {
    LONG x = 0, y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(LONG px, LONG py) : x(px), y(py) {}
    constexpr bool operator==(const CPoint&) const = default;
    constexpr void Offset(LONG dx, LONG dy) { x += dx; y += dy; }
    constexpr void Offset(CSize s) { Offset(s.cx, s.cy); }
    constexpr CPoint operator+(CSize s) const { return {x + s.cx, y + s.cy}; }
    constexpr CPoint operator-(CSize s) const { return {x - s.cx, y - s.cy}; }
    // The way from p to this point: (5, 7) - (2, 3) is (3, 4).
    constexpr CSize operator-(CPoint p) const { return {x - p.x, y - p.y}; }
    constexpr CPoint operator-() const { return {-x, -y}; }
    constexpr CPoint& operator+=(CSize s) { Offset(s); return *this; }
    constexpr CPoint& operator-=(CSize s) { Offset(-s.cx, -s.cy); return *this; }
};

struct CRect {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(LONG l, LONG t, LONG r, LONG b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint tl, CPoint br) : left(tl.x), top(tl.y), right(br.x), bottom(br.y) {}
    // A corner (10, 20) with size (30, 40) gives right 40 and bottom 60. The second argument's
    // type picks this constructor or the one above; a bare braced pair fits both and does not
    // compile.
    constexpr CRect(CPoint tl, CSize s) : left(tl.x), top(tl.y), right(tl.x + s.cx), bottom(tl.y + s.cy) {}
    constexpr bool operator==(const CRect&) const = default;

    // Negative while the edges are swapped: left 10 and right 4 give -6.
    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // The division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Empty: no area (a zero or negative width or height).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than empty: a rectangle with all four edges at 5 is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    constexpr void SetRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    constexpr void NormalizeRect()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    constexpr void OffsetRect(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
    constexpr void OffsetRect(CSize s) { OffsetRect(s.cx, s.cy); }
    constexpr void OffsetRect(CPoint p) { OffsetRect(p.x, p.y); }
    // Both sides move, so the width grows by twice dx. Negative amounts shrink and may swap the
    // edges: a width of 4 inflated by -3 becomes -2.
    constexpr void InflateRect(LONG dx, LONG dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    constexpr void InflateRect(CSize s) { InflateRect(s.cx, s.cy); }
    constexpr void InflateRect(LONG l, LONG t, LONG r, LONG b) { left -= l; top -= t; right += r; bottom += b; }

    // Both return FALSE and leave an empty rectangle when there is no overlap,
    // as the platform does; the inputs are taken as they are (not normalised).
    constexpr BOOL IntersectRect(const CRect& a, const CRect& b)
    {
        // Worked out in a local first, because a or b may be this rectangle. Spans 0 to 10 and 5
        // to 20 give 5 to 10; 0 to 10 and 10 to 20 only touch, which counts as no overlap.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty() || a.IsRectEmpty() || b.IsRectEmpty()) { SetRectEmpty(); return FALSE; }
        *this = r;
        return TRUE;
    }
    constexpr BOOL UnionRect(const CRect& a, const CRect& b)
    {
        // An empty input is passed over, so that its position cannot stretch the result.
        if (a.IsRectEmpty()) { *this = b; }
        else if (b.IsRectEmpty()) { *this = a; }
        else *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
        // Reached with an empty result when both inputs were empty: the copy of b is cleared to
        // zeros.
        if (IsRectEmpty()) { SetRectEmpty(); return FALSE; }
        return TRUE;
    }
    constexpr CRect operator&(const CRect& r) const { CRect x; x.IntersectRect(*this, r); return x; }
    constexpr CRect operator|(const CRect& r) const { CRect x; x.UnionRect(*this, r); return x; }
    constexpr CRect& operator+=(CPoint p) { OffsetRect(p); return *this; }
    constexpr CRect& operator-=(CPoint p) { OffsetRect(-p.x, -p.y); return *this; }
};

// A point of two doubles (rotated shape geometry).
struct CDPoint {
    double x = 0, y = 0;
    constexpr CDPoint() = default;
    constexpr CDPoint(double px, double py) : x(px), y(py) {}
    // Compares exactly, with no tolerance: computed coordinates that differ in the last bit are
    // unequal.
    constexpr bool operator==(const CDPoint&) const = default;
};
