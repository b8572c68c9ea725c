// The cursors of the zoom tools: a magnifier with a plus to zoom in, with a
// minus to zoom out, with a bar across at the limit; Ctrl turns one tool into
// the other while it is held, the cursor following at once.
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include "resources/cursors.h"
#include "view/mousetool.h"
#include "viewfixture.h"

namespace {

class ZoomCursorTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        GiveImage(doc.get(), 3000, 3000);
        Show();
        view->OnInitialUpdate();
        view->m_bActive = TRUE;
    }
    void TearDown() override
    {
        SetCurrentTool(toolSelect);
        FrameTest::TearDown();
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods)
    {
        QWidget* w = view->viewport();
        QCursor::setPos(w->mapToGlobal(p));
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, p, mods);
        Mouse(QEvent::MouseButtonRelease, p, mods);
    }
    void CtrlKey(QEvent::Type type)
    {
        QKeyEvent e(type, Qt::Key_Control, type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    // The view shows the program's cursor of that number.
    ::testing::AssertionResult Shows(UINT id)
    {
        const HCURSOR want = LoadCursor(id);
        if (!want)
            return ::testing::AssertionFailure() << "no cursor " << id;
        const QCursor seen = view->viewport()->cursor();
        if (seen.shape() != Qt::BitmapCursor)
            return ::testing::AssertionFailure() << "a standard cursor, shape " << int(seen.shape());
        if (seen.pixmap().toImage() != want->pixmap().toImage() || seen.hotSpot() != want->hotSpot())
            return ::testing::AssertionFailure() << "another cursor than " << id;
        return ::testing::AssertionSuccess();
    }
    int Percent() const { return view->GetZoomNum() * 100 / view->GetZoomDen(); }
};

// Each is a magnifier (a ring and a handle to the lower right) with its own
// mark in the lens: a minus to zoom out, a plus to zoom in, a bar across at
// the limit. The hot spot is the middle of the lens.
TEST(ZoomCursors, AreThreeDifferentMagnifiers)
{
    struct Case {
        UINT id;
        const char* name;
        bool across, upright, slanted;  // the strokes through the lens
    } cases[] = {
        {303, "zoom out", true, false, false},
        {304, "zoom in", true, true, false},
        {310, "limit", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HCURSOR cursor = LoadCursor(c.id);
        ASSERT_TRUE(cursor);
        const QImage img = cursor->pixmap().toImage();
        const QPoint hot = cursor->hotSpot();
        const auto black = [&](int dx, int dy) { return qGray(img.pixel(hot.x() + dx, hot.y() + dy)) < 64 && qAlpha(img.pixel(hot.x() + dx, hot.y() + dy)) > 0; };
        const auto white = [&](int dx, int dy) { return qGray(img.pixel(hot.x() + dx, hot.y() + dy)) > 192 && qAlpha(img.pixel(hot.x() + dx, hot.y() + dy)) > 0; };
        // The ring, the same distance from the hot spot on its four sides.
        EXPECT_TRUE(black(-7, 0) && black(7, 0) && black(0, -7) && black(0, 7));
        // The handle, away to the lower right; nothing at the upper left.
        EXPECT_TRUE(black(10, 10) && black(14, 14));
        EXPECT_EQ(qAlpha(img.pixel(hot.x() - 10, hot.y() - 10)), 0);
        // The marks in the lens, the rest of it white.
        EXPECT_EQ(black(-3, 0) && black(3, 0), c.across);
        EXPECT_EQ(black(0, -3) && black(0, 3), c.upright);
        EXPECT_EQ(black(-3, 3) && black(3, -3), c.slanted);
        EXPECT_TRUE(white(-3, -3) && white(3, 3)) << "the lens is not clear off its mark";
        if (!c.across)
            EXPECT_TRUE(white(-3, 0) && white(3, 0));
        if (!c.upright)
            EXPECT_TRUE(white(0, -3) && white(0, 3));
    }
}

TEST_F(ZoomCursorTest, ZoomToolsShowTheirCursorAndCtrlSwapsThem)
{
    struct Case {
        ToolNumber tool;
        int percent;
        bool ctrl;
        UINT cursor;
    } cases[] = {
        {toolZoomIn, 100, false, 304},  {toolZoomIn, 100, true, 303},   {toolZoomIn, 200, false, 310},
        {toolZoomIn, 200, true, 303},   {toolZoomIn, 5, true, 310},     {toolZoomOut, 100, false, 303},
        {toolZoomOut, 100, true, 304},  {toolZoomOut, 5, false, 310},   {toolZoomOut, 200, true, 310},
        {toolZoomOut, 6, false, 303},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tool == toolZoomIn ? "zoom in" : "zoom out") << " at " << c.percent
                                        << " %" << (c.ctrl ? " with Ctrl" : ""));
        view->ApplyBarZoom(c.percent, 100);
        SetCurrentTool(c.tool);
        view->viewport()->unsetCursor();
        Mouse(QEvent::MouseMove, QPoint(100, 80), c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_TRUE(Shows(c.cursor));
    }
}

TEST_F(ZoomCursorTest, CtrlKeySwitchesTheCursorAndTheClickWhileTheMouseRests)
{
    view->ApplyBarZoom(100, 100);
    SetCurrentTool(toolZoomIn);
    view->setFocus();
    Mouse(QEvent::MouseMove, QPoint(120, 90), Qt::NoModifier);
    ASSERT_TRUE(Shows(304));
    CtrlKey(QEvent::KeyPress);
    EXPECT_TRUE(Shows(303));
    // A click with Ctrl held zooms out.
    Click(QPoint(120, 90), Qt::ControlModifier);
    EXPECT_LT(Percent(), 100);
    EXPECT_TRUE(Shows(303));
    CtrlKey(QEvent::KeyRelease);
    EXPECT_TRUE(Shows(304));
    // Clicks zoom in up to 200 %, where the cursor says the tool can do no more.
    for (int i = 0; i < 10 && Percent() < 200; ++i)
        Click(QPoint(120, 90));
    EXPECT_EQ(Percent(), 200);
    EXPECT_TRUE(Shows(310));
    CtrlKey(QEvent::KeyPress);
    EXPECT_TRUE(Shows(303));
    CtrlKey(QEvent::KeyRelease);
    // The select tool takes Ctrl as it always did.
    SetCurrentTool(toolSelect);
    Mouse(QEvent::MouseMove, QPoint(120, 90), Qt::NoModifier);
    CtrlKey(QEvent::KeyPress);
    EXPECT_FALSE(Shows(303));
    CtrlKey(QEvent::KeyRelease);
}

} // namespace
