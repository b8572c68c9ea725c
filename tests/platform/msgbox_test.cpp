/*
 * Checks AfxMessageBox through a hook that answers in place of a real box, then with a real box
 * that must outlive the splash window, and the empty text of an unknown string id.
 */
#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QSplashScreen>
#include <QTest>
#include <QTimer>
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
    // The overload taking a string id: the hook sees the loaded text, here a single U+3000.
    EXPECT_EQ(AfxMessageBox(100u), IDNO);
    EXPECT_EQ(seen, QString(QChar(0x3000)));
    // The hook holds references to this test's locals, so it is removed before they go.
    SetMessageBoxHook(nullptr);
}

// A box shown while the splash window of the start is the active window
// stays up when the splash closes, and waits for its answer.
TEST(MessageBox, OutlivesTheSplashWindowThatWasActive)
{
    auto* splash = new QSplashScreen(QPixmap(200, 100));
    splash->show();
    splash->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(splash));
    ASSERT_EQ(QApplication::activeWindow(), splash);
    bool shownAfterSplash = false;
    QPointer<QMessageBox> box;
    // Queued beforehand because AfxMessageBox blocks; it runs inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        delete splash;
        splash = nullptr;
        // Leaves 200 ms for the box to vanish with the splash before looking; the click then ends
        // the blocked call with IDOK.
        QTimer::singleShot(200, [&] {
            shownAfterSplash = box && box->isVisible();
            if (box)
                box->button(QMessageBox::Ok)->click();
        });
    });
    EXPECT_EQ(AfxMessageBox(QStringLiteral("このファイルは既に開いています。")), IDOK);
    EXPECT_TRUE(shownAfterSplash) << "the box went with the splash window";
    delete splash;
}

TEST(StringTable, UnknownIdIsEmpty)
{
    EXPECT_TRUE(LoadResString(4242424).isEmpty());
}
