/*
 * Checks how a command finds its handler among view, document and application, and how update
 * handlers set the state of menu actions and shortcuts. The small classes below register
 * overlapping command numbers whose handlers write their names to one shared trail. OpenFrame
 * builds application, document, frame and view through a document template, and each test then
 * sends commands or keys to the frame and compares the trail.
 */
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include "platform/docview.h"

namespace {

// Shared by the handlers of both tests, so each test clears it before the commands it checks.
std::vector<std::string> g_trail;

class TestDoc : public CDocument {
public:
    TestDoc()
    {
        AddCommand(10, [] { g_trail.push_back("doc10"); });
        AddCommand(11, [] { g_trail.push_back("doc11"); });
        // The update handler reads the member each time it runs, so a test can switch the command
        // on or off at any moment.
        AddCommand(12, [] { g_trail.push_back("doc12"); }, [this](CCmdUI* ui) { ui->Enable(m_enable12); });
    }
    BOOL m_enable12 = FALSE;
};

class TestView : public QWidget, public CView {
public:
    TestView()
    {
        AddCommand(10, [] { g_trail.push_back("view10"); });
        // Command 13 has an update handler but no action of its own, so only its check mark can be
        // tested.
        AddUpdate(13, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
    QWidget* GetWidget() override { return this; }
};

class TestFrame : public CFrameWnd {
public:
    BOOL OnCreateClient(CDocument* doc) override
    {
        m_view = new TestView;
        // The frame takes ownership of the view here, so nothing deletes it by hand.
        setCentralWidget(m_view);
        AddView(m_view, doc);
        SetActiveView(m_view);
        return TRUE;
    }
    TestView* m_view = nullptr;
};

class TestApp : public CWinApp {
public:
    TestApp() { AddCommand(11, [] { g_trail.push_back("app11"); }); AddCommand(14, [] { g_trail.push_back("app14"); }); }
};

// The application's document opened in its frame; NULL when it was not.
TestFrame* OpenFrame(TestApp& app)
{
    app.AddDocTemplate(new CSingleDocTemplate(128, [] { return new TestDoc; }, [] { return new TestFrame; }));
    // The cast holds because the only template registered creates a TestFrame.
    return app.OpenDocumentFile(QString()) ? static_cast<TestFrame*>(app.m_pMainWnd) : nullptr;
}

} // namespace

TEST(CommandRouting, ViewBeforeDocumentBeforeApplication)
{
    TestApp app;
    auto* frame = OpenFrame(app);
    ASSERT_NE(frame, nullptr);
    auto* doc = static_cast<TestDoc*>(frame->GetActiveDocument());
    g_trail.clear();
    // View and document both handle 10, document and application both handle 11; the trail shows
    // that the earlier one in the route runs, and runs alone.
    EXPECT_TRUE(frame->SendCommand(10));
    EXPECT_TRUE(frame->SendCommand(11));
    EXPECT_TRUE(frame->SendCommand(14));
    EXPECT_FALSE(frame->SendCommand(12)); // disabled by its update handler
    doc->m_enable12 = TRUE;
    EXPECT_TRUE(frame->SendCommand(12));
    EXPECT_FALSE(frame->SendCommand(99));
    // Only one doc12 appears, since the refused call must not reach the handler.
    EXPECT_EQ(g_trail, (std::vector<std::string>{"view10", "doc11", "app14", "doc12"}));

    QMenu menu;
    menu.addAction(frame->CommandAction(12, "a"));
    menu.addAction(frame->CommandAction(13, "b"));
    menu.addAction(frame->CommandAction(99, "c"));
    doc->m_enable12 = FALSE;
    // Runs the update handlers for the menu's actions; 99 has no handler anywhere and ends up
    // disabled.
    frame->UpdateMenu(&menu);
    EXPECT_FALSE(frame->CommandAction(12)->isEnabled());
    EXPECT_TRUE(frame->CommandAction(13)->isChecked());
    EXPECT_FALSE(frame->CommandAction(99)->isEnabled());
}

// An accelerator's command is as enabled as its update handler says when the
// key comes, not as the idle update last found it: the key right after the
// change that enables the command runs it, and a key after the change that
// disables it does not.
TEST(CommandRouting, AnAcceleratorKeyFindsItsCommandsStateAsItIsNow)
{
    TestApp app;
    auto* frame = OpenFrame(app);
    ASSERT_NE(frame, nullptr);
    auto* doc = static_cast<TestDoc*>(frame->GetActiveDocument());
    QAction* a = frame->CommandAction(12);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    a->setShortcutContext(Qt::WindowShortcut);
    // A window shortcut works only once its action belongs to a widget of that window.
    frame->addAction(a);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    frame->m_view->setFocus();
    doc->m_enable12 = FALSE;
    QMenu menu;
    menu.addAction(a);
    // Leaves the action disabled, the state in which Qt by itself would ignore its shortcut.
    frame->UpdateMenu(&menu);
    ASSERT_FALSE(a->isEnabled());
    g_trail.clear();
    // No menu update follows this change, so the key press itself has to bring the state up to
    // date.
    doc->m_enable12 = TRUE;
    QTest::keyClick(frame->m_view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(g_trail, std::vector<std::string>{"doc12"});
    doc->m_enable12 = FALSE;
    QTest::keyClick(frame->m_view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(g_trail, std::vector<std::string>{"doc12"});
}
