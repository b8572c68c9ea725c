// The table's block keys in the real program on a real X server, typed as a
// person types them (xdotool): after the keys that move the grid's cursor by
// themselves (Ctrl+Home, Ctrl+End, PageUp, PageDown), Ctrl+X, Ctrl+C, Ctrl+V
// and Delete act on the cell the cursor went to. What they did is read back
// from the saved document.
#include <QString>
#include <gtest/gtest.h>
#include "app/layboarddoc.h"
#include "screengrid.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

constexpr int kRows = 60, kCols = 3;

QString Where(int row, int col)
{
    return QStringLiteral("%1-%2").arg(row).arg(col);
}

}  // namespace

TEST(SeenAsAPerson, BlockKeysAfterTheKeysThatMoveTheCursorActOnTheCellItWentTo)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("keys.ovm"));
    ASSERT_TRUE(WriteTypingForm(path, kRows, kCols, [](int r, int c) { return WStringFromCString(Where(r, c)); }));
    const QString win = StartOnDocument(s, path);
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    const ShownCells cells = SettledCells(s);
    ASSERT_TRUE(cells.Ok()) << "the grid is not on the screen";
    const auto clickCell = [&](int col, int row) {
        Move(s, cells.Centre(col, row));
        bool ok = false;
        s.XDo({QStringLiteral("click"), QStringLiteral("1")}, &ok);
        return ok;
    };
    // From B3: Ctrl+Home to A1, cut; PageDown, paste.
    ASSERT_TRUE(clickCell(3, 3));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+Home"), QStringLiteral("ctrl+x"), QStringLiteral("Next"),
                        QStringLiteral("ctrl+v")}));
    // Ctrl+End to C60, copy; PageUp, paste.
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+End"), QStringLiteral("ctrl+c"), QStringLiteral("Prior"),
                        QStringLiteral("ctrl+v")}));
    // Back at the top, from B5 (not B3 again: two clicks at one place make a
    // double click, which edits): Ctrl+End, Delete.
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+Home")}));
    ASSERT_TRUE(clickCell(3, 5));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+End"), QStringLiteral("Delete")}));
    KeepInBuild(s.Grab(), "tablekeys-done.png");
    ASSERT_TRUE(SaveByKeys(s, win, path)) << s.Output().toStdString();
    s.StopProgram();

    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CTable* t = doc.GetTable();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetRowCount(), kRows);
    const auto cell = [&](int r, int c) { return CStringFromWString(t->GetCell(r, c)); };
    EXPECT_EQ(cell(2, 1), Where(2, 1)) << "the cell clicked first was changed";
    EXPECT_EQ(cell(4, 1), Where(4, 1)) << "the cell clicked last was changed";
    EXPECT_EQ(cell(0, 0), QString()) << "Ctrl+X after Ctrl+Home did not cut A1";
    EXPECT_EQ(cell(kRows - 1, 2), QString()) << "Delete after Ctrl+End did not clear C60";
    // The pastes went a page down from A1 and a page up from C60.
    int pastedDown = -1, pastedUp = -1, changed = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (cell(r, c) == Where(r, c))
                continue;
            ++changed;
            if (c == 0 && cell(r, c) == Where(0, 0))
                pastedDown = r;
            if (c == 2 && cell(r, c) == Where(kRows - 1, 2))
                pastedUp = r;
        }
    EXPECT_GT(pastedDown, 1) << "A1's text was not pasted after PageDown";
    EXPECT_GT(pastedUp, 0) << "C60's text was not pasted after PageUp";
    EXPECT_LT(pastedUp, kRows - 2);
    EXPECT_EQ(changed, 4) << "other cells changed";
}
