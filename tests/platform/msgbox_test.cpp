#include <gtest/gtest.h>
#include "platform/msgbox.h"
#include "platform/stringtable.h"

TEST(MessageBox, HookAnswersAndSeesText)
{
    QString seen;
    UINT seenType = 0;
    SetMessageBoxHook([&](const QString& t, UINT type) { seen = t; seenType = type; return IDNO; });
    EXPECT_EQ(AfxMessageBox(QStringLiteral("保存しますか？"), MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(seen, QStringLiteral("保存しますか？"));
    EXPECT_EQ(seenType, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(AfxMessageBox(100u), IDNO);
    EXPECT_EQ(seen, QString(QChar(0x3000)));
    SetMessageBoxHook(nullptr);
}

TEST(StringTable, UnknownIdIsEmpty)
{
    EXPECT_TRUE(LoadResString(4242424).isEmpty());
}
