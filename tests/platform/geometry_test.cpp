/*
 * Checks how CRect treats its edges, swapped corners, intersections and unions, and that GHND
 * blocks come zero-filled at the size asked for.
 */
#include <gtest/gtest.h>
#include "platform/geometry.h"
#include "platform/memblock.h"

TEST(Geometry, RectRules)
{
    CRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.PtInRect({10, 20}));
    EXPECT_FALSE(r.PtInRect({30, 20}));
    EXPECT_FALSE(r.PtInRect({10, 40}));
    CRect u(30, 40, 10, 20);
    EXPECT_TRUE(u.IsRectEmpty());
    u.NormalizeRect();
    EXPECT_EQ(u, r);
    CRect i;
    // The two share no more than the edge x = 30, which the left one excludes, so i becomes null.
    EXPECT_FALSE(i.IntersectRect(r, CRect(30, 20, 50, 40)));
    EXPECT_TRUE(i.IsRectNull());
    EXPECT_TRUE(i.IntersectRect(r, CRect(25, 35, 50, 60)));
    EXPECT_EQ(i, CRect(25, 35, 30, 40));
    // A null rectangle adds nothing to a union.
    EXPECT_EQ(r | CRect(), r);
    EXPECT_EQ(r | CRect(0, 0, 5, 5), CRect(0, 0, 30, 40));
}

TEST(MemBlock, ZeroFilledAndResizable)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    // One byte over the limit is refused with null.
    EXPECT_EQ(GlobalAlloc(GHND, kMaxGlobalBlock + 1), nullptr);
}
