/*
 * Checks that KeyboardReturn gives the keyboard back to a remembered widget. The fixture shows a
 * window whose second box has the focus; the tests then move the focus, open a dialog or take a
 * widget away between Remember and Restore. Restore's result says whether the keyboard was given
 * back, and the focus widget is checked against it.
 */
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include "platform/keyboardreturn.h"

namespace {

// A window with two boxes, the second with the keyboard.
class KeyboardReturnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        first = new QLineEdit(window.get());
        second = new QLineEdit(window.get());
        layout->addWidget(first);
        layout->addWidget(second);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Focus is taken once the window is active, since QApplication::focusWidget() reports a
        // widget of the active window.
        second->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }));
    }

    // Owns both boxes as their parent; the pointers below just refer to them.
    std::unique_ptr<QWidget> window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
};

TEST_F(KeyboardReturnTest, AModalWindowStillOpenKeepsTheKeyboardUntilItCloses)
{
    KeyboardReturn back;
    back.Remember();
    // Moves the focus off the second box, so that finding it there later is Restore's doing.
    first->setFocus();
    auto modal = std::make_unique<QDialog>();
    modal->setWindowModality(Qt::ApplicationModal);
    modal->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(modal.get()));
    // Blocked: nothing moves, the widget stays remembered.
    EXPECT_FALSE(back.Restore());
    back.Remember(second);
    // Destroying the dialog ends the modal block, so the same Restore call now succeeds.
    modal.reset();
    EXPECT_TRUE(back.Restore());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }));
    // Once given back it is forgotten: a second call does nothing.
    first->setFocus();
    EXPECT_FALSE(back.Restore());
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(KeyboardReturnTest, AfterAWindowThatHadTheKeyboardHasGoneItsWidgetIsRemembered)
{
    KeyboardReturn back;
    {
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));
    }
    // Called as soon as the dialog and its edit are destroyed, without waiting for the window to
    // be active again; the answer must still be the window's own box.
    back.Remember();
    EXPECT_EQ(back.Remembered(), second);
    EXPECT_TRUE(back.Restore());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }));
}

TEST_F(KeyboardReturnTest, AWidgetGoneOrHiddenTakesNothing)
{
    KeyboardReturn back;
    back.Remember(first);
    first->hide();
    EXPECT_FALSE(back.Restore());
    // Remembered anew, so the deletion is tested apart from the hiding.
    back.Remember(first);
    delete first;
    first = nullptr;
    EXPECT_EQ(back.Remembered(), nullptr);
    EXPECT_FALSE(back.Restore());
    EXPECT_EQ(QApplication::focusWidget(), second);
}

}  // namespace
