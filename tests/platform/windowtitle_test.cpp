// The width a window keeps for its title.
#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>
#include "platform/windowtitle.h"

// The title's bold text with room for the icon and three buttons, each at
// least a line high; a longer title needs more; a window keeps that width.
TEST(WindowTitle, RoomForTheWholeTitleAndTheTitleBarsButtons)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const QString title = QStringLiteral("背景画像の解像度(dpi)設定");
    EXPECT_GE(TitleBarWidth(title), fm.horizontalAdvance(title) + 4 * fm.height());
    EXPECT_GT(TitleBarWidth(title + title), TitleBarWidth(title) + fm.horizontalAdvance(title) - 1);

    QWidget narrow;
    narrow.setWindowTitle(title);
    narrow.setMinimumWidth(20);
    KeepTitleShown(&narrow);
    EXPECT_EQ(narrow.minimumWidth(), TitleBarWidth(title));
    QWidget wide;
    wide.setWindowTitle(title);
    wide.setMinimumWidth(2000);
    KeepTitleShown(&wide);
    EXPECT_EQ(wide.minimumWidth(), 2000);
}
