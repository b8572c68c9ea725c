// The colours of the colour pop-up's commands, which the frame's pop-up and
// the sheets' colour menu both show.
#include <gtest/gtest.h>
#include "platform/stringtable.h"
#include "resources/menus.h"
#include "resources/resource.h"

TEST(ColorCommands, EachCommandHasItsPaletteColourAndTheRestTheWindowText)
{
    // A colour that no palette command has, so a result equal to it can only be the fallback
    // passed in.
    constexpr COLORREF text = RGB(1, 2, 3);
    const struct {
        UINT id;
        COLORREF color;
    } cases[] = {
        {ID_COLOR_PALETTE_BLACK, RGB(0, 0, 0)},
        {ID_COLOR_FIRST, RGB(128, 0, 0)},
        {32884, RGB(128, 128, 128)},
        {32885, RGB(192, 192, 192)},
        {ID_COLOR_RED, RGB(255, 0, 0)},
        {32890, RGB(255, 0, 255)},
        {32892, RGB(255, 255, 255)},
        {ID_COLOR_WINDOWTEXT, text},
        {ID_COLOR_OTHER, text},
        {ID_COLOR_PALETTE_BLACK - 1, text},
        {0, text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetColorCommandColor(c.id, text), c.color) << c.id;
}

TEST(ColorCommands, TheBrightColoursRunRedToWhiteBeforeTheWindowText)
{
    // In order of command ID from ID_COLOR_RED. Offset 4 is magenta and offset 6 white, the same
    // two colours the table above expects for 32890 and 32892.
    const COLORREF bright[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),  RGB(0, 0, 255),
                               RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    for (UINT i = 0; i < std::size(bright); ++i)
        EXPECT_EQ(GetColorCommandColor(ID_COLOR_RED + i, 0), bright[i]) << i;
    // Seven colours put the window text command directly after white; an ID inserted between them
    // breaks this.
    EXPECT_EQ(ID_COLOR_RED + std::size(bright), ID_COLOR_WINDOWTEXT);
}

TEST(ColorCommands, EveryLabelledCommandHasItsText)
{
    // The black palette entry has no label, which is why the loop below starts at ID_COLOR_FIRST.
    // That loop also needs the IDs up to ID_COLOR_OTHER to be without gaps.
    EXPECT_TRUE(LoadResString(ID_COLOR_PALETTE_BLACK).isEmpty());
    EXPECT_EQ(LoadResString(ID_COLOR_FIRST), QStringLiteral("濃い赤"));
    EXPECT_EQ(LoadResString(ID_COLOR_WINDOWTEXT), QStringLiteral("黒"));
    EXPECT_EQ(LoadResString(ID_COLOR_OTHER), QStringLiteral("その他の色..."));
    for (UINT id = ID_COLOR_FIRST; id <= ID_COLOR_OTHER; ++id)
        EXPECT_FALSE(LoadResString(id).isEmpty()) << id;
}
