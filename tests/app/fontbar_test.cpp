// The font toolbar in the real main frame: it follows the selected text
// objects (one face, mixed faces, the vertical form), applies a face or a
// size as one undo step, refuses bad sizes with their messages, and Enter
// hands the focus to the layout view.
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include "app/fontbar.h"
#include "apptestenv.h"
#include "layoutframe.h"
#include "platform/gdiobj.h"
#include "view/texteditwnd.h"

namespace {

class FontBarTest : public LayoutFrameTest {
protected:
    void SetUp() override
    {
        LayoutFrameTest::SetUp();
        bar = dynamic_cast<CFontBar*>(frame->GetToolBar(IDW_TOOLBAR_FONT));
        ASSERT_TRUE(bar);
    }
    CDrawRect* text(const QString& face, int height, bool vertical, int y)
    {
        CDrawRect* obj = addText(u"あいう", y);
        SetFaceName(obj->m_logfont, face);
        obj->m_logfont.lfHeight = height;
        obj->m_bHoriz = vertical;
        obj->m_bAutoSize = FALSE;  // the size stays as given
        return obj;
    }
    QString faceShown() const
    {
        QString t;
        bar->m_wndFontName->GetComboText(t);
        return t;
    }
    CFontBar* bar = nullptr;
};

TEST_F(FontBarTest, FollowsTheSelectionWithoutTheVerticalMark)
{
    CDrawRect* a = text(QStringLiteral("ＭＳ 明朝"), 12, false, 40);
    CDrawRect* b = text(QStringLiteral("@ＭＳ 明朝"), 12, true, 150);
    CDrawRect* c = text(QStringLiteral("ＭＳ ゴシック"), 20, false, 260);
    layout->Select(a, FALSE);
    layout->Select(b, TRUE);
    bar->OnUpdateCmdUI();
    EXPECT_EQ(faceShown(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(bar->m_wndFontSize->currentText(), QStringLiteral("12"));
    layout->Select(c, TRUE);
    bar->OnUpdateCmdUI();
    EXPECT_EQ(faceShown(), QString());
    EXPECT_EQ(bar->m_wndFontSize->currentText(), QString());
    // A first object that is no text object changes nothing.
    c->m_nKind = kindShape;
    layout->Select(c, FALSE);
    bar->m_wndFontName->SetComboText(QStringLiteral("kept"), TRUE);
    bar->OnUpdateCmdUI();
    EXPECT_EQ(faceShown(), QStringLiteral("kept"));
}

TEST_F(FontBarTest, FaceAndSizeApplyAsOneUndoStepEach)
{
    CDrawRect* a = text(QStringLiteral("ＭＳ 明朝"), 12, false, 40);
    CDrawRect* b = text(QStringLiteral("@ＭＳ 明朝"), 12, true, 150);
    layout->Select(a, FALSE);
    layout->Select(b, TRUE);
    const int steps = doc->GetUndoGroups().size();
    bar->m_wndFontName->SetComboText(QStringLiteral("ＭＳ ゴシック"), TRUE);
    bar->ApplyFontName();
    EXPECT_EQ(GetFaceName(a->m_logfont), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(GetFaceName(b->m_logfont), QStringLiteral("@ＭＳ ゴシック"));
    EXPECT_EQ(doc->GetUndoGroups().size(), steps + 1);

    bar->m_wndFontSize->SetComboText(QStringLiteral("20"), TRUE);
    bar->ApplyFontSize();
    EXPECT_EQ(a->m_logfont.lfHeight, 20);
    EXPECT_EQ(b->m_logfont.lfHeight, 20);
    EXPECT_EQ(doc->GetUndoGroups().size(), steps + 2);

    frame->SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(a->m_logfont.lfHeight, 12);
    EXPECT_EQ(GetFaceName(b->m_logfont), QStringLiteral("@ＭＳ ゴシック"));
    frame->SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(GetFaceName(a->m_logfont), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(GetFaceName(b->m_logfont), QStringLiteral("@ＭＳ 明朝"));

    // A face not in the list changes no face and records nothing.
    bar->m_wndFontName->SetComboText(QStringLiteral("No Such Face Here"), TRUE);
    bar->ApplyFontName();
    EXPECT_EQ(GetFaceName(a->m_logfont), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(doc->GetUndoGroups().size(), steps);
}

// The boxes are enabled as the size buttons and the bold button are: the
// size box not for a single text whose size is automatic, where a size
// picked would change nothing; neither box without a selected text object.
TEST_F(FontBarTest, BoxesAreEnabledAsTheSelectionAllows)
{
    CDrawRect* fixed = text(QStringLiteral("ＭＳ 明朝"), 12, false, 40);
    CDrawRect* automatic = text(QStringLiteral("ＭＳ 明朝"), 12, false, 150);
    automatic->m_bAutoSize = TRUE;
    CDrawRect* shape = text(QStringLiteral("ＭＳ 明朝"), 12, false, 260);
    shape->m_nKind = kindShape;
    struct Case {
        const char* what;
        CDrawRect* selected;
        bool name, size;
    };
    const Case cases[] = {
        {"a text of a fixed size", fixed, true, true},
        {"a text of automatic size", automatic, true, false},
        {"a shape", shape, false, false},
        {"nothing", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layout->Select(c.selected, FALSE);
        bar->OnUpdateCmdUI();
        EXPECT_EQ(bar->m_wndFontName->isEnabled(), c.name);
        EXPECT_EQ(bar->m_wndFontSize->isEnabled(), c.size);
    }
    // A click on the disabled size box opens no list: nothing is picked and
    // no undo step is added.
    layout->Select(automatic, FALSE);
    bar->OnUpdateCmdUI();
    const int steps = doc->GetUndoGroups().size();
    QTest::mouseClick(bar->m_wndFontSize, Qt::LeftButton);
    EXPECT_FALSE(bar->m_wndFontSize->view()->isVisible());
    EXPECT_EQ(doc->GetUndoGroups().size(), steps);
}

TEST_F(FontBarTest, SizeEntriesAndTheirMessages)
{
    CDrawRect* a = text(QStringLiteral("ＭＳ 明朝"), 10, false, 40);
    layout->Select(a, FALSE);
    bar->OnUpdateCmdUI();
    struct Case {
        const char* typed;
        int height;
        const char* message;
    };
    const Case cases[] = {
        {"12.7", 12, nullptr},
        {" 14 ", 14, nullptr},
        {"-5", 14, "ﾌｫﾝﾄの大きさは、1～999の間で指定してください。"},
        {"abc", 14, "有効な数字ではありません。"},
        {"1e3", 14, "有効な数字ではありません。"},
        {"", 14, nullptr},
    };
    for (const Case& c : cases) {
        messages.clear();
        bar->m_wndFontSize->SetComboText(QString::fromUtf8(c.typed), TRUE);
        bar->ApplyFontSize();
        bar->m_wndFontSize->SetSize(int(a->m_logfont.lfHeight));
        EXPECT_EQ(a->m_logfont.lfHeight, c.height) << c.typed;
        EXPECT_EQ(messages.value(0), c.message ? QString::fromUtf8(c.message) : QString()) << c.typed;
    }
    // A scalable face carries its mark in the list; the vertical forms are
    // not listed.
    const int mincho = bar->m_wndFontName->findText(QStringLiteral("ＭＳ 明朝"));
    ASSERT_GE(mincho, 0);
    EXPECT_FALSE(bar->m_wndFontName->itemIcon(mincho).isNull());
    for (int i = 0; i < bar->m_wndFontName->count(); ++i)
        EXPECT_FALSE(bar->m_wndFontName->itemText(i).startsWith(u'@'));
    // The size list holds the 24 sizes for a face of the list.
    bar->m_wndFontName->SetComboText(QStringLiteral("ＭＳ 明朝"), TRUE);
    bar->OnSizeDropDown();
    ASSERT_EQ(bar->m_wndFontSize->count(), 24);
    EXPECT_EQ(bar->m_wndFontSize->itemText(23), QStringLiteral("72"));
}

TEST_F(FontBarTest, AnObjectEditedInPlaceShowsTheNewSizeAtOnce)
{
    CDrawRect* a = text(QStringLiteral("ＭＳ 明朝"), 10, false, 40);
    layout->Select(a, FALSE);
    layout->StartDirectEdit(a);
    ASSERT_NE(layout->GetEditWnd(), nullptr);
    bar->m_wndFontSize->SetComboText(QStringLiteral("30"), TRUE);
    bar->ApplyFontSize();
    ASSERT_NE(layout->GetEditWnd(), nullptr);
    EXPECT_EQ(layout->GetEditWnd()->GetFontHeight(), 30);
}

// Not the toolbar's, but the same frame: a finished edit feeds the history.
TEST_F(FontBarTest, AFinishedEditFeedsTheInputHistory)
{
    CDrawRect* a = text(QStringLiteral("ＭＳ 明朝"), 10, false, 40);
    doc->m_inputHistory.clear();
    layout->Select(a, FALSE);
    layout->StartDirectEdit(a);
    ASSERT_NE(layout->GetEditWnd(), nullptr);
    layout->GetEditWnd()->SetText(WString(u"東京都\r\n港区"));
    layout->EndDirectEdit();
    EXPECT_EQ(doc->m_inputHistory, QStringList{QStringLiteral("東京都")});
}

TEST_F(FontBarTest, EnterHandsTheFocusToTheLayoutViewWhichApplies)
{
    CDrawRect* a = text(QStringLiteral("ＭＳ 明朝"), 10, false, 40);
    layout->Select(a, FALSE);
    // The idle update enables the box for the selection before a person can
    // reach it; a disabled box takes no focus.
    bar->OnUpdateCmdUI();
    bar->m_wndFontSize->setFocus();
    ASSERT_TRUE(bar->m_wndFontSize->HasFocus());
    bar->m_wndFontSize->lineEdit()->setText(QStringLiteral("16"));
    QTest::keyClick(bar->m_wndFontSize->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(layout->hasFocus());
    EXPECT_TRUE(frame->m_bComboEnterPressed);
    EXPECT_EQ(a->m_logfont.lfHeight, 16);
}

// A face and a size picked from the boxes' lists, by the mouse and by the
// keys: each is given to the selected objects once, as one undo step, and
// the box shows it when the objects are selected again.
TEST_F(FontBarTest, AnEntryPickedFromTheListIsApplied)
{
    CDrawRect* a = text(QStringLiteral("ＭＳ ゴシック"), 12, false, 40);
    CDrawRect* b = text(QStringLiteral("@ＭＳ ゴシック"), 12, true, 150);
    struct Case {
        ListPick how;
        const char16_t* face;
        const char* size;
    };
    const Case cases[] = {{ListPick::Mouse, u"ＭＳ 明朝", "20"}, {ListPick::Keys, u"ＭＳ Ｐ明朝", "9"}};
    for (const Case& c : cases) {
        const QString face = QString::fromStdU16String(c.face);
        SCOPED_TRACE(face.toStdString());
        layout->Select(a, FALSE);
        layout->Select(b, TRUE);
        bar->OnUpdateCmdUI();
        const int steps = doc->GetUndoGroups().size();
        ASSERT_TRUE(PickFromList(bar->m_wndFontName, face, c.how));
        EXPECT_EQ(GetFaceName(a->m_logfont), face);
        EXPECT_EQ(GetFaceName(b->m_logfont), u'@' + face);
        EXPECT_EQ(doc->GetUndoGroups().size(), steps + 1);
        ASSERT_TRUE(PickFromList(bar->m_wndFontSize, QString::fromLatin1(c.size), c.how));
        EXPECT_EQ(a->m_logfont.lfHeight, atoi(c.size));
        EXPECT_EQ(b->m_logfont.lfHeight, atoi(c.size));
        EXPECT_EQ(doc->GetUndoGroups().size(), steps + 2);
        // The focus leaving the box applies nothing more.
        layout->setFocus();
        EXPECT_EQ(doc->GetUndoGroups().size(), steps + 2);
        layout->Select(a, FALSE);
        bar->m_wndFontName->SetComboText(QString(), TRUE);
        bar->m_wndFontSize->SetSize(-1);
        bar->OnUpdateCmdUI();
        EXPECT_EQ(faceShown(), face);
        EXPECT_EQ(bar->m_wndFontSize->currentText(), QString::fromLatin1(c.size));
    }
    // The size list, filled as it opens, opens on the size shown: the arrow
    // keys go on from there.
    bar->m_wndFontSize->setFocus();
    QTest::keyClick(bar->m_wndFontSize, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar->m_wndFontSize->view()->isVisible(); }));
    EXPECT_EQ(bar->m_wndFontSize->view()->currentIndex().row(), bar->m_wndFontSize->findText(QStringLiteral("9")));
    QTest::keyClick(bar->m_wndFontSize->view(), Qt::Key_Escape);
    frame->SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(a->m_logfont.lfHeight, 20);
    EXPECT_EQ(GetFaceName(b->m_logfont), QStringLiteral("@ＭＳ Ｐ明朝"));
}

// A composition typed into a box of the bar: the input method is told of
// its cursor where the box's text field draws it (the face box's field
// stands right of the entry's icon), so that its window opens there.
TEST_F(FontBarTest, TheInputMethodIsToldOfTheCursorWhereTheBoxDrawsIt)
{
    CDrawRect* a = text(QStringLiteral("ＭＳ 明朝"), 10, false, 40);
    layout->Select(a, FALSE);
    bar->OnUpdateCmdUI();
    for (CBarComboBox* box : {static_cast<CBarComboBox*>(bar->m_wndFontName), static_cast<CBarComboBox*>(bar->m_wndFontSize)}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        ASSERT_TRUE(box->HasFocus());
        QObject* focus = QGuiApplication::focusObject();
        ASSERT_NE(focus, nullptr);
        QInputMethodEvent compose(QStringLiteral("みんちょう"), {});
        QApplication::sendEvent(focus, &compose);
        QInputMethodQueryEvent query(Qt::ImCursorRectangle);
        QApplication::sendEvent(focus, &query);
        const QRect told = query.value(Qt::ImCursorRectangle).toRect();
        QLineEdit* edit = box->lineEdit();
        const QRect drawn = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        auto* widget = qobject_cast<QWidget*>(focus);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->mapToGlobal(told.topLeft()), edit->mapToGlobal(drawn.topLeft()));
        EXPECT_EQ(told.size(), drawn.size());
        QInputMethodEvent cancel;
        QApplication::sendEvent(focus, &cancel);
    }
}

class ImageBarTest : public LayoutFrameTest {
protected:
    void SetUp() override
    {
        LayoutFrameTest::SetUp();
        bar = dynamic_cast<CImageToolBar*>(frame->GetToolBar(IDW_TOOLBAR_IMAGE));
        ASSERT_TRUE(bar);
    }
    int percent() const { return layout->m_nZoomNum * 100 / layout->m_nZoomDen; }
    void type(const QString& text)
    {
        bar->m_wndZoom->setFocus();
        QLineEdit* edit = bar->m_wndZoom->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    CImageToolBar* bar = nullptr;
};

TEST_F(ImageBarTest, StepsFromPresetToPreset)
{
    struct Case {
        int from;
        bool in;
        int to;
    };
    const Case cases[] = {{150, true, 200}, {150, false, 100}, {7, false, 5}, {5, false, 5},
                          {200, true, 200}, {300, false, 200}, {12, true, 25}};
    for (const Case& c : cases) {
        layout->SetZoom(c.from, 100, TRUE);
        c.in ? bar->ZoomIn() : bar->ZoomOut();
        EXPECT_EQ(percent(), c.to) << c.from << c.in;
        EXPECT_EQ(layout->m_bFitPage, c.to == c.from) << c.from;
    }
    bar->UpdateZoomText();
    EXPECT_EQ(bar->m_wndZoom->currentText(), QStringLiteral("25%"));
}

TEST_F(ImageBarTest, ZoomToolsStepAndBringTheClickToTheMiddle)
{
    layout->SetZoom(1, 1, FALSE);
    layout->ApplyZoom();
    layout->m_bActive = TRUE;
    auto click = [this](QPoint p, Qt::KeyboardModifiers mods) {
        QWidget* w = layout->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                          Qt::LeftButton, mods);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                            Qt::NoButton, mods);
        QApplication::sendEvent(w, &release);
    };
    frame->SendCommand(ID_ZOOM_IN_TOOL);
    click(QPoint(300, 400), Qt::NoModifier);
    EXPECT_EQ(percent(), 150);
    // The document point clicked (300, 400) is now in the middle.
    const CRect client = layout->GetClientRect();
    CPoint mid(client.Width() / 2, client.Height() / 2);
    layout->ClientToDoc(mid);
    EXPECT_NEAR(mid.x, 300, 2);
    EXPECT_NEAR(mid.y, 400, 2);
    click(QPoint(10, 10), Qt::ControlModifier);  // Ctrl turns it round
    EXPECT_EQ(percent(), 100);
    frame->SendCommand(ID_ZOOM_OUT_TOOL);
    click(QPoint(10, 10), Qt::NoModifier);
    EXPECT_EQ(percent(), 50);
    frame->SendCommand(ID_TOOL_SELECT);
}

// A zoom picked from the list by the mouse, or by Alt+Down, the arrow keys
// and Return, also from a zoom that no entry names.
TEST_F(ImageBarTest, AZoomPickedFromTheListIsApplied)
{
    struct Case {
        int from;
        ListPick how;
        const char* entry;
    };
    const Case cases[] = {{116, ListPick::Mouse, "200%"}, {116, ListPick::Mouse, "150%"},
                          {116, ListPick::Keys, "50%"},   {100, ListPick::Keys, "150%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        layout->SetZoom(c.from, 100, FALSE);
        layout->ApplyZoom();
        layout->setFocus();
        bar->UpdateZoomText();
        ASSERT_EQ(bar->m_wndZoom->currentText(), QStringLiteral("%1%").arg(c.from));
        ASSERT_TRUE(PickFromList(bar->m_wndZoom, QString::fromLatin1(c.entry), c.how));
        EXPECT_EQ(percent(), atoi(c.entry));
        EXPECT_FALSE(layout->m_bFitPage);
        EXPECT_TRUE(layout->hasFocus());
        bar->OnUpdateCmdUI();
        EXPECT_EQ(bar->m_wndZoom->currentText(), QString::fromLatin1(c.entry));
    }
    EXPECT_TRUE(messages.isEmpty());
}

// A whole-page zoom the box shows, on an entry or not, in range or far
// past it (a tiny picture), is not the user's: the focus passing through
// the box, by a click or by the keys, says nothing and keeps the zoom.
TEST_F(ImageBarTest, TheFocusPassingThroughLeavesAWholePageZoomAsItIs)
{
    for (const int whole : {100, 37, 250, 63850}) {
        SCOPED_TRACE(whole);
        layout->SetZoom(whole, 100, TRUE);
        bar->UpdateZoomText();
        ASSERT_EQ(bar->m_wndZoom->currentText(), QStringLiteral("%1%").arg(whole));
        for (const Qt::FocusReason how : {Qt::MouseFocusReason, Qt::TabFocusReason, Qt::MenuBarFocusReason}) {
            bar->m_wndZoom->setFocus(how);
            layout->setFocus(how);
            EXPECT_EQ(percent(), whole);
            EXPECT_TRUE(layout->m_bFitPage);
        }
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ImageBarTest, TypedZoomIsAppliedOrRefused)
{
    layout->SetZoom(1, 1, FALSE);
    type(QStringLiteral("50"));
    EXPECT_EQ(percent(), 50);
    EXPECT_TRUE(layout->hasFocus());
    EXPECT_TRUE(messages.isEmpty());

    type(QStringLiteral("3"));
    EXPECT_EQ(percent(), 50);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("背景画像の拡大縮小値は、5～200の間で設定してください。"));
    EXPECT_EQ(bar->m_wndZoom->currentText(), QStringLiteral("50%"));
    EXPECT_TRUE(frame->m_bComboMessageShown);

    // Whole page at 250 %: the focus passing out of the box says nothing.
    messages.clear();
    layout->SetZoom(250, 100, TRUE);
    bar->UpdateZoomText();
    bar->m_wndZoom->setFocus();
    layout->setFocus();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(percent(), 250);
    EXPECT_TRUE(layout->m_bFitPage);
    // An empty box is refused.
    type(QString());
    EXPECT_EQ(messages.size(), 1);
}

} // namespace

namespace {

// A new text object asks the face box of the running program for its face.
TEST(FontBarApp, NewTextObjectTakesTheFaceTheBoxNames)
{
    AppTestEnv env;
    CLayboardApp::SetFrameFactory([] { return CreateProgramFrame(); });
    WriteProfileString(QStringLiteral("Environ"), QStringLiteral("FontName"), QStringLiteral("ＭＳ 明朝"));
    WriteProfileInt(QStringLiteral("Environ"), QStringLiteral("Horiz"), 1);
    CLayboardApp app;
    ASSERT_TRUE(app.InitApplication() && app.InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_TRUE(frame);
    auto* bar = dynamic_cast<CFontBar*>(frame->m_wndFontBar);
    ASSERT_TRUE(bar);
    CDrawRect obj(CRect(0, 0, 100, 40), nullptr);
    EXPECT_EQ(GetFaceName(obj.m_logfont), QStringLiteral("@ＭＳ 明朝"));
    QString shown;
    bar->m_wndFontName->GetComboText(shown);
    EXPECT_EQ(shown, QStringLiteral("ＭＳ 明朝"));
    app.ExitInstance();
}

} // namespace
