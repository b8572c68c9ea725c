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

TEST(ZoomCursors, AreThreeDifferentMagnifiers)
{
    const HCURSOR out = LoadCursor(303), in = LoadCursor(304), limit = LoadCursor(310);
    ASSERT_TRUE(out && in && limit);
    EXPECT_NE(out->pixmap().toImage(), in->pixmap().toImage());
    EXPECT_NE(in->pixmap().toImage(), limit->pixmap().toImage());
    EXPECT_NE(out->pixmap().toImage(), limit->pixmap().toImage());
    // The hot spot is the middle of the lens, on the magnifier's own pixels.
    for (HCURSOR c : {out, in, limit})
        EXPECT_GT(qAlpha(c->pixmap().toImage().pixel(c->hotSpot().x() - 5, c->hotSpot().y())), 0);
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
