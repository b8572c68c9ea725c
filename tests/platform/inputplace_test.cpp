#include <QApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "platform/inputplace.h"

namespace {

// A box in a pane of a window, with the keyboard: the cursor rectangle the
// input method reads is the box's cursor where the box shows in the window.
class InputPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FollowInputMethodPlace();
        window = std::make_unique<QWidget>();
        window->resize(600, 300);
        pane = new QWidget(window.get());
        pane->setGeometry(300, 0, 300, 300);
        // A pane within the pane, as the grid lies in its view.
        inner = new QWidget(pane);
        inner->setGeometry(0, 0, 300, 300);
        box = new QLineEdit(inner);
        box->setGeometry(20, 40, 200, 30);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
    }
    // The cursor as the box answers it, moved to where the box stands in
    // the window now.
    QRect Shown() const
    {
        return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(box->mapTo(window.get(), QPoint(0, 0)));
    }
    QRect Told() const { return QGuiApplication::inputMethod()->cursorRectangle().toRect(); }

    std::unique_ptr<QWidget> window;
    QWidget* pane = nullptr;
    QWidget* inner = nullptr;
    QLineEdit* box = nullptr;
};

TEST_F(InputPlaceTest, TheCursorToldFollowsTheBoxWhenAPaneItLiesInMoves)
{
    ASSERT_EQ(Told(), Shown());
    // The pane takes the whole window (the other pane hidden), then half of
    // it again, then it is dragged: the box itself never moves in its pane.
    for (const QRect& at : {QRect(0, 0, 600, 300), QRect(300, 0, 300, 300), QRect(120, 10, 480, 290)}) {
        pane->setGeometry(at);
        EXPECT_EQ(Told(), Shown()) << at.x();
        EXPECT_EQ(Told().left(), at.left() + 20 + box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left());
    }
    // The box's own move, which the toolkit follows, still counts.
    box->move(40, 60);
    EXPECT_EQ(Told(), Shown());
}

} // namespace
