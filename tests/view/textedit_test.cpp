// The in-place text editor on the real view: opening it by a double click,
// typing (keys and the input method), the caret and the selection, the line
// breaks of both line modes, the length limit, the clipboard, and the text
// written back as one undo step to the object the edit was opened on.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCharFormat>
#include <functional>
#include "platform/cmdtarget.h"
#include "resources/resource.h"
#include "platform/msgbox.h"
#include "table/table.h"
#include "view/mousetool.h"
#include "view/texteditwnd.h"
#include "viewfixture.h"

namespace {

WString W(const char16_t* s)
{
    return WString(std::u16string(s));
}

std::vector<WString> Lines(const CWStringArray& a)
{
    std::vector<WString> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i]);
    return v;
}

class TextEditTest : public LoneViewTest {
protected:
    void SetUp() override
    {
        LoneViewTest::SetUp();
        GiveImage(doc.get(), 800, 600);
        Show(400, 300);
        view->ZoomActualSize();
        view->m_bActive = TRUE;
        SetCurrentTool(toolSelect);
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        LoneViewTest::TearDown();
    }
    QPoint ClientOf(CPoint doc)
    {
        view->DocToClient(doc);
        return QPoint(doc.x, doc.y);
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = view->viewport();
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, mods);
        QApplication::sendEvent(w, &e);
    }
    void DoubleClick(QPoint p)
    {
        Mouse(QEvent::MouseButtonPress, p);
        Mouse(QEvent::MouseButtonRelease, p);
        Mouse(QEvent::MouseButtonDblClick, p);
        Mouse(QEvent::MouseButtonRelease, p);
    }
    // A text object with its settings, opened in the editor.
    CTextEditWnd* Open(CDrawRect* obj)
    {
        view->Select(obj, FALSE);
        view->StartDirectEdit(obj);
        return view->GetEditWnd();
    }
    CDrawRect* Text(const CRect& r, int nLines, const WString& text = WString())
    {
        CDrawRect* obj = AddText(doc.get(), r);
        obj->m_nLine = nLines;
        obj->m_logfont.lfHeight = 20;
        obj->SetText(text, FALSE);
        return obj;
    }
    void Preedit(QWidget* w, const QString& text)
    {
        QInputMethodEvent e(text, {});
        QApplication::sendEvent(w, &e);
    }
    // A composition with the input method's cursor (shown or not) and
    // further attributes.
    void Compose(QWidget* w, const QString& text, int cursor, bool shown = true,
                 QList<QInputMethodEvent::Attribute> attributes = {})
    {
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, shown ? 1 : 0, QVariant()));
        QInputMethodEvent e(text, attributes);
        QApplication::sendEvent(w, &e);
    }
    // What the editor answers the input method for its cursor.
    QRect ToldCursor(QWidget* w)
    {
        QInputMethodQueryEvent q(Qt::ImCursorRectangle);
        QApplication::sendEvent(w, &q);
        return q.value(Qt::ImCursorRectangle).toRect();
    }
    void Commit(QWidget* w, const QString& text)
    {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(w, &e);
    }
    // A key pressed while the modifiers are already held (no modifier key
    // events of its own, as a person holding Shift gives).
    void Held(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(w, &release);
    }
    QStringList messages;
};

} // namespace

TEST_F(TextEditTest, DoubleClickTypeInJapaneseAndEndIsOneUndoStep)
{
    CDrawRect* obj = Text(CRect(40, 40, 240, 100), 0, W(u"元"));
    DoubleClick(ClientOf(CPoint(140, 70)));
    ASSERT_TRUE(view->IsDirectEditing());
    CTextEditWnd* ed = view->GetEditWnd();
    EXPECT_TRUE(ed->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(ed->GetCaretIndex(), 1);
    EXPECT_TRUE(view->IsDirectEditObject(obj));

    QTest::keyClicks(ed, QStringLiteral("ab"));
    Preedit(ed, QStringLiteral("にほん"));
    EXPECT_EQ(ed->GetPreedit(), QStringLiteral("にほん"));
    EXPECT_EQ(ed->GetText(), W(u"元ab"));
    // The input method is told where its cursor is, after the composition
    // on the caret's line (the centred line grows both ways), and in what
    // size.
    QInputMethodQueryEvent query(Qt::ImCursorRectangle | Qt::ImFont);
    QApplication::sendEvent(ed, &query);
    const QRect told = query.value(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(told.left(), ed->CaretRect().right() + 20);
    EXPECT_EQ(told.top(), ed->CaretRect().top());
    EXPECT_EQ(told.height(), ed->CaretRect().height());
    EXPECT_EQ(query.value(Qt::ImFont).value<QFont>().pixelSize(), 20);
    Commit(ed, QStringLiteral("日本"));
    EXPECT_TRUE(ed->GetPreedit().isEmpty());
    // Characters outside the old code page are taken as they are.
    Commit(ed, QStringLiteral("𠮷"));
    EXPECT_EQ(ed->GetText(), W(u"元ab日本𠮷"));
    EXPECT_EQ(ed->GetCaretIndex(), 7);
    // The object keeps its text while the edit goes on.
    EXPECT_EQ(obj->m_text, W(u"元"));
    obj->m_strExpression = QStringLiteral("[1]");

    view->EndDirectEdit();
    EXPECT_FALSE(view->IsDirectEditing());
    EXPECT_EQ(view->GetEditWnd(), nullptr);
    EXPECT_EQ(obj->m_text, W(u"元ab日本𠮷"));
    EXPECT_TRUE(obj->m_strExpression.isEmpty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->m_rcEdit, CRect(0, 0, 0, 0));
    doc->OnEditUndo();
    EXPECT_EQ(obj->m_text, W(u"元"));
    doc->OnEditRedo();
    EXPECT_EQ(obj->m_text, W(u"元ab日本𠮷"));
}

TEST_F(TextEditTest, UnchangedTextRecordsNothingAndASecondStartDoesNothing)
{
    CDrawRect* obj = Text(CRect(40, 40, 240, 100), 0, W(u"1234"));
    obj->m_bThousands = TRUE;
    obj->RecalcLayout();
    CTextEditWnd* ed = Open(obj);
    EXPECT_EQ(ed->GetText(), W(u"1,234"));
    view->StartDirectEdit(obj);
    EXPECT_EQ(view->GetEditWnd(), ed);
    obj->m_strExpression = QStringLiteral("[1]");
    doc->SetModifiedFlag(FALSE);
    view->EndDirectEdit();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(obj->m_strExpression, QStringLiteral("[1]"));

    // A typed number is stored in the object's format.
    obj->m_strExpression.clear();
    ed = Open(obj);
    ed->SetSelection(0, ed->GetText().GetLength());
    QTest::keyClicks(ed, QStringLiteral("5678"));
    view->EndDirectEdit();
    EXPECT_EQ(obj->m_text, W(u"5,678"));
}

TEST_F(TextEditTest, TheTextGoesToTheObjectEditedWhateverTheSelectionBecame)
{
    CDrawRect* obj = Text(CRect(40, 40, 240, 100), 0, W(u"x"));
    CDrawRect* other = Text(CRect(40, 140, 240, 200), 0, W(u"y"));
    CTextEditWnd* ed = Open(obj);
    QTest::keyClicks(ed, QStringLiteral("z"));
    view->Select(other, FALSE);
    view->EndDirectEdit();
    EXPECT_EQ(obj->m_text, W(u"xz"));
    EXPECT_EQ(other->m_text, W(u"y"));

    // Emptied selection, then the object deleted under the editor: the editor
    // closes and nothing is written anywhere.
    ed = Open(obj);
    QTest::keyClicks(ed, QStringLiteral("q"));
    view->m_selection.clear();
    doc->RemoveObject(obj);
    view->EndDirectEdit();
    EXPECT_FALSE(view->IsDirectEditing());
    EXPECT_EQ(other->m_text, W(u"y"));
    delete obj;
}

TEST_F(TextEditTest, CaretAndSelectionByKeysAndClicks)
{
    CDrawRect* obj = Text(CRect(40, 40, 340, 100), 0, W(u"abcdefgh"));
    CTextEditWnd* ed = Open(obj);
    QTest::keyClick(ed, Qt::Key_Home);
    EXPECT_EQ(ed->GetCaretIndex(), 0);
    QTest::keyClick(ed, Qt::Key_Right);
    QTest::keyClick(ed, Qt::Key_Right);
    QTest::keyPress(ed, Qt::Key_Shift);
    for (int i = 0; i < 3; ++i)
        Held(ed, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ed->GetAnchorIndex(), 2);
    EXPECT_EQ(ed->GetCaretIndex(), 5);
    EXPECT_TRUE(ed->HasSelection());
    // Shift again starts a new selection at the caret.
    QTest::keyPress(ed, Qt::Key_Shift);
    Held(ed, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ed->GetAnchorIndex(), 5);
    EXPECT_EQ(ed->GetCaretIndex(), 6);
    QTest::keyClicks(ed, QStringLiteral("X"));
    EXPECT_EQ(ed->GetText(), W(u"abcdeXgh"));
    QTest::keyClick(ed, Qt::Key_End);
    EXPECT_EQ(ed->GetCaretIndex(), 8);

    // A click on a character boundary puts the caret there; a drag selects.
    ed->SetSelection(3, 3);
    const QPoint at3 = ed->CaretRect().topLeft() + QPoint(0, 5);
    ed->SetSelection(6, 6);
    const QPoint at6 = ed->CaretRect().topLeft() + QPoint(0, 5);
    QTest::mouseClick(ed, Qt::LeftButton, {}, at3);
    EXPECT_EQ(ed->GetCaretIndex(), 3);
    QTest::mousePress(ed, Qt::LeftButton, {}, at3);
    QMouseEvent move(QEvent::MouseMove, QPointF(at6), QPointF(ed->mapToGlobal(at6)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ed, &move);
    QTest::mouseRelease(ed, Qt::LeftButton, {}, at6);
    EXPECT_EQ(ed->GetAnchorIndex(), 3);
    EXPECT_EQ(ed->GetCaretIndex(), 6);

    // Ctrl+A, Ctrl+C, then Ctrl+V at the end doubles the text.
    QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(ed, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abcdeXgh"));
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ed->GetText(), W(u"abcdeXghabcdeXgh"));
    // Escape and Ctrl+Z change nothing and keep the edit open.
    QTest::keyClick(ed, Qt::Key_Escape);
    QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ed->GetText().GetLength(), 16);
    EXPECT_TRUE(view->IsDirectEditing());
}

TEST_F(TextEditTest, EnterBackspaceAndDeleteInBothLineModes)
{
    // Wrapping: the line break is kept but does not show.
    CDrawRect* wrap = Text(CRect(40, 40, 340, 100), 0);
    CTextEditWnd* ed = Open(wrap);
    QTest::keyClicks(ed, QStringLiteral("abc"));
    QTest::keyClick(ed, Qt::Key_Return);
    QTest::keyClicks(ed, QStringLiteral("d"));
    EXPECT_EQ(ed->GetText(), W(u"abc\r\nd"));
    EXPECT_EQ(Lines(ed->GetLines()), std::vector<WString>{W(u"abcd")});
    // Delete at the invisible break removes it and the next character.
    ed->SetSelection(3, 3);
    QTest::keyClick(ed, Qt::Key_Delete);
    EXPECT_EQ(ed->GetText(), W(u"abc"));
    QTest::keyClick(ed, Qt::Key_Home);
    QTest::keyClick(ed, Qt::Key_Backspace);
    EXPECT_EQ(ed->GetText(), W(u"abc"));
    view->EndDirectEdit();

    CDrawRect* two = Text(CRect(40, 140, 340, 200), 2);
    ed = Open(two);
    QTest::keyClicks(ed, QStringLiteral("abc"));
    QTest::keyClick(ed, Qt::Key_Enter);
    QTest::keyClicks(ed, QStringLiteral("d"));
    EXPECT_EQ(Lines(ed->GetLines()), (std::vector<WString>{W(u"abc"), W(u"d")}));
    EXPECT_EQ(ed->GetCaretLine(), 1);
    EXPECT_EQ(ed->GetCaretColumn(), 1);
    // Backspace at the start of the second line joins the lines.
    QTest::keyClick(ed, Qt::Key_Home);
    EXPECT_EQ(ed->GetCaretIndex(), 5);
    QTest::keyClick(ed, Qt::Key_Backspace);
    EXPECT_EQ(ed->GetText(), W(u"abcd"));
    // Delete just after a line break (none at the caret) removes it.
    ed->SetText(W(u"ab\r\ncd"));
    ed->SetSelection(4, 4);
    QTest::keyClick(ed, Qt::Key_Delete);
    EXPECT_EQ(ed->GetText(), W(u"abcd"));
    EXPECT_EQ(ed->GetCaretIndex(), 2);
    // Up and Down move between the lines.
    ed->SetText(W(u"ab\r\ncd"));
    ed->SetSelection(1, 1);
    QTest::keyClick(ed, Qt::Key_Down);
    EXPECT_EQ(ed->GetCaretLine(), 1);
    EXPECT_EQ(ed->GetCaretIndex(), 5);
    QTest::keyClick(ed, Qt::Key_Up);
    EXPECT_EQ(ed->GetCaretIndex(), 1);
    view->EndDirectEdit();

    // One line: the break after the last allowed line continues it.
    CDrawRect* one = Text(CRect(40, 240, 340, 290), 1);
    ed = Open(one);
    QTest::keyClicks(ed, QStringLiteral("a"));
    QTest::keyClick(ed, Qt::Key_Return);
    QTest::keyClicks(ed, QStringLiteral("b"));
    EXPECT_EQ(Lines(ed->GetLines()), std::vector<WString>{W(u"ab")});
    EXPECT_EQ(ed->GetCaretLine(), 0);
    EXPECT_EQ(ed->GetCaretColumn(), 2);
}

TEST_F(TextEditTest, TheLengthLimitRefusesTypingAndPaste)
{
    CDrawRect* obj = Text(CRect(40, 40, 340, 100), 0);
    CTextEditWnd* ed = Open(obj);
    ASSERT_TRUE(ed->SetText(WString(1995, u'あ')));
    ed->SetSelection(1995, 1995);
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789"));
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages, QStringList{QStringLiteral("文字数は2000を超過することができません。")});
    EXPECT_EQ(ed->GetText().GetLength(), 1995);
    EXPECT_EQ(ed->GetCaretIndex(), 1995);
    QTest::keyClicks(ed, QStringLiteral("12345"));
    EXPECT_EQ(ed->GetText().GetLength(), 2000);
    Commit(ed, QStringLiteral("漢"));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(ed->GetText().GetLength(), 2000);
    // Pasted line breaks of this system become the stored pairs.
    ed->SetText(WString());
    ed->SetSelection(0, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ed->GetText(), W(u"a\r\nb"));
}

TEST_F(TextEditTest, EditorLinesEqualTheObjectsLines)
{
    const std::vector<WString> texts = {
        W(u"あいうえおかきくけこさしすせそたちつてと"),
        W(u"あいうえお、かきくけこ。さしすせそ、たちつてと。"),
        W(u"Hello, world. This is a longer line of text."),
        W(u"一行目\r\n二行目は長いのでここで折り返されるかもしれません\r\n三"),
        W(u"。。。、、、"),
    };
    for (int vertical = 0; vertical <= 1; ++vertical) {
        for (int nLines : {0, 2}) {
            for (const WString& t : texts) {
                CDrawRect* obj = Text(CRect(40, 40, 160, 200), nLines, t);
                obj->m_bHoriz = vertical;
                obj->RecalcLayout();
                CTextEditWnd* ed = Open(obj);
                EXPECT_EQ(Lines(ed->GetLines()), Lines(obj->m_lines)) << vertical << " " << nLines;
                view->EndDirectEdit();
            }
        }
    }
    // The automatic font size fits as the object does.
    CDrawRect* fit = Text(CRect(40, 40, 160, 70), 1, W(u"あいう"));
    fit->m_bAutoSize = TRUE;
    fit->RecalcLayout();
    CTextEditWnd* ed = Open(fit);
    EXPECT_EQ(ed->GetFontHeight(), fit->m_logfont.lfHeight);
}

TEST_F(TextEditTest, VerticalWritingMovesAcrossColumnsWithLeftAndRight)
{
    CDrawRect* obj = Text(CRect(40, 40, 200, 200), 2, W(u"あいう\r\nえお"));
    obj->m_bHoriz = 1;
    obj->RecalcLayout();
    CTextEditWnd* ed = Open(obj);
    ed->SetSelection(1, 1);
    const QRect caret = ed->CaretRect();
    EXPECT_GT(caret.width(), caret.height());  // a lying bar
    QTest::keyClick(ed, Qt::Key_Left);
    EXPECT_EQ(ed->GetCaretLine(), 1);
    EXPECT_EQ(ed->GetCaretIndex(), 6);
    QTest::keyClick(ed, Qt::Key_Down);
    EXPECT_EQ(ed->GetCaretIndex(), 7);
    QTest::keyClick(ed, Qt::Key_Right);
    EXPECT_EQ(ed->GetCaretLine(), 0);
}

TEST_F(TextEditTest, UndoRestoresTheBoundCell)
{
    doc->m_pTable = CTable::CreateDetached(doc.get()).release();
    ASSERT_TRUE(doc->m_pTable->NewTable(2, 2));
    doc->m_pTable->SetCell(0, 1, W(u"セル"));
    doc->m_pTable->SetCurrentRow(0);
    CDrawRect* obj = Text(CRect(40, 40, 240, 100), 0, W(u"セル"));
    obj->m_nColumn = 2;
    CTextEditWnd* ed = Open(obj);
    QTest::keyClicks(ed, QStringLiteral("A"));
    view->EndDirectEdit();
    EXPECT_EQ(doc->m_pTable->GetCell(0, 1), W(u"セルA"));
    EXPECT_EQ(obj->m_text, W(u"セルA"));
    doc->OnEditUndo();
    EXPECT_EQ(doc->m_pTable->GetCell(0, 1), W(u"セル"));
    EXPECT_EQ(obj->m_text, W(u"セル"));
}

TEST_F(TextEditTest, ContextMenuAndPaintedTextAndCaret)
{
    CDrawRect* obj = Text(CRect(40, 40, 240, 100), 0, W(u"あい"));
    obj->m_color = RGB(0, 0, 0);
    CTextEditWnd* ed = Open(obj);
    QGuiApplication::clipboard()->clear();
    std::unique_ptr<QMenu> menu(ed->CreateContextMenu());
    const auto enabled = [&](UINT id) {
        return menu->findChild<QAction*>(QString::number(id))->isEnabled();
    };
    EXPECT_FALSE(enabled(ID_EDITWND_CUT));
    EXPECT_FALSE(enabled(ID_EDITWND_PASTE));
    EXPECT_TRUE(enabled(ID_EDITWND_SELECT_ALL));
    ed->SetSelection(0, 1);
    menu.reset(ed->CreateContextMenu());
    EXPECT_TRUE(enabled(ID_EDITWND_COPY));
    EXPECT_TRUE(enabled(ID_EDITWND_DELETE));
    menu->findChild<QAction*>(QString::number(ID_EDITWND_DELETE))->trigger();
    EXPECT_EQ(ed->GetText(), W(u"い"));

    // The text is drawn dark on white, the caret in black.
    ed->setFocus();
    ed->SetSelection(1, 1);
    const QImage img = ed->grab().toImage();
    int dark = 0;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2) | 0xff000000, 0xffffffff);
}

TEST_F(TextEditTest, ClearTextEndsTheEditAndIsOneUndoStepWithTheCells)
{
    doc->m_pTable = CTable::CreateDetached(doc.get()).release();
    ASSERT_TRUE(doc->m_pTable->NewTable(1, 1));
    doc->m_pTable->SetCell(0, 0, W(u"c"));
    doc->m_pTable->SetCurrentRow(0);
    CDrawRect* bound = Text(CRect(40, 40, 240, 100), 0, W(u"c"));
    bound->m_nColumn = 1;
    CDrawRect* plain = Text(CRect(40, 140, 240, 200), 0, W(u"p"));
    CTextEditWnd* ed = Open(plain);
    QTest::keyClicks(ed, QStringLiteral("q"));
    view->Select(bound, TRUE);
    view->OnClearText();
    EXPECT_FALSE(view->IsDirectEditing());
    EXPECT_TRUE(plain->m_text.empty());
    EXPECT_TRUE(bound->m_text.empty());
    EXPECT_TRUE(doc->m_pTable->GetCell(0, 0).empty());
    doc->OnEditUndo();
    EXPECT_EQ(plain->m_text, W(u"pq"));
    EXPECT_EQ(doc->m_pTable->GetCell(0, 0), W(u"c"));
}

// The frame's shortcuts (Delete, Ctrl+C of the document) give way to the
// editor's keys, and command 106 opens the editor on the one text selected.
class TextEditFrameTest : public FrameTest {
};

TEST_F(TextEditFrameTest, TheEditorsKeysComeBeforeTheFramesShortcuts)
{
    Show();
    GiveImage(doc.get(), 800, 600);
    view->OnInitialUpdate();
    auto* obj = AddText(doc.get(), CRect(40, 40, 240, 100));
    obj->SetText(WString(std::u16string(u"abc")), FALSE);
    view->Select(obj, FALSE);
    frame->SendCommand(ID_DIRECT_EDIT);
    ASSERT_TRUE(view->IsDirectEditing());
    CTextEditWnd* ed = view->GetEditWnd();
    ed->setFocus();
    ed->SetSelection(0, 1);
    QTest::keyClick(ed, Qt::Key_Delete);
    EXPECT_EQ(ed->GetText(), WString(std::u16string(u"bc")));
    EXPECT_EQ(doc->GetObjects().size(), 1);
    QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(view->IsDirectEditing());
    // Shift+Delete stays the frame's text-only delete: the edit ends, written,
    // and the text is emptied.
    QTest::keyClick(ed, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(view->IsDirectEditing());
    EXPECT_TRUE(obj->m_text.empty());
    doc->OnEditUndo();
    EXPECT_EQ(obj->m_text, WString(std::u16string(u"bc")));
}

TEST_F(TextEditTest, DoubleClickModeIsKeptInTheProfile)
{
    CDrawRect* obj = Text(CRect(40, 40, 240, 100), 0, W(u"a"));
    view->SendViewCommand(ID_TEXT_DBLCLICK_SHEET);
    EXPECT_EQ(view->GetTextDblClickMode(), 1);
    // In the sheet mode Ctrl with the double click edits in place.
    const QPoint p = ClientOf(CPoint(140, 70));
    Mouse(QEvent::MouseButtonPress, p);
    Mouse(QEvent::MouseButtonRelease, p);
    Mouse(QEvent::MouseButtonDblClick, p, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, p, Qt::ControlModifier);
    ASSERT_TRUE(view->IsDirectEditing());
    // Changing the mode ends the edit.
    view->SendViewCommand(ID_TEXT_DBLCLICK_EDIT);
    EXPECT_FALSE(view->IsDirectEditing());
    view->SendViewCommand(ID_TEXT_DBLCLICK_SHEET);
    view.reset();
    EXPECT_EQ(GetProfileInt(QStringLiteral("Environ"), QStringLiteral("ModeInTextDblClick"), 0), 1);
    view = std::make_unique<CLayboardView>();
    EXPECT_EQ(view->GetTextDblClickMode(), 1);
    (void)obj;
}

// The editor draws the text at the very pixels where the view draws the
// object, at every zoom and in both writing directions.
TEST_F(TextEditTest, EditorTextLiesOnTheObjectsPixels)
{
    struct Case {
        int num, den, vertical;
    };
    for (const Case c : {Case{1, 1, 0}, Case{1, 1, 1}, Case{3, 2, 0}, Case{1, 2, 1}}) {
        view->SetZoom(c.num, c.den, FALSE);
        CDrawRect* obj = Text(CRect(20, 20, 180, 140), 0, W(u"あいうえお、かきくけこ。ABC def"));
        obj->m_color = RGB(0, 0, 0);
        obj->m_bHoriz = c.vertical;
        obj->RecalcLayout();
        view->m_selection.clear();
        view->Invalidate();
        const QImage before = view->viewport()->grab().toImage();
        CTextEditWnd* ed = Open(obj);
        ed->clearFocus();  // no caret in the picture
        const QImage edited = ed->grab().toImage();
        const QPoint at = ed->pos();
        int dark = 0, differ = 0;
        for (int y = 1; y < edited.height() - 1; ++y)
            for (int x = 1; x < edited.width() - 1; ++x) {
                // Dark in one, clearly dark in the other too (the edges of
                // the glyphs blend with white here and with the fill there).
                const int a = qGray(edited.pixel(x, y));
                const int b = qGray(before.pixel(at.x() + x, at.y() + y));
                dark += a < 80;
                differ += (a < 80 && b > 160) || (b < 80 && a > 160);
            }
        EXPECT_GT(dark, 50) << c.num << "/" << c.den << " " << c.vertical;
        EXPECT_EQ(differ, 0) << c.num << "/" << c.den << " " << c.vertical;
        view->EndDirectEdit();
        doc->RemoveObject(obj);
        delete obj;
    }
}

TEST_F(TextEditTest, ThePreeditShowsInTheTextAtTheCaret)
{
    CDrawRect* obj = Text(CRect(40, 40, 340, 100), 0, W(u"ab"));
    obj->m_color = RGB(0, 0, 0);
    CTextEditWnd* ed = Open(obj);
    ed->SetSelection(1, 1);
    ed->clearFocus();
    const auto darkRight = [&](const QImage& img, int fromX) {
        int n = 0;
        for (int y = 1; y < img.height() - 1; ++y)
            for (int x = fromX; x < img.width() - 1; ++x)
                n += qGray(img.pixel(x, y)) < 80;
        return n;
    };
    ed->SetSelection(2, 2);
    const int endOfText = ed->CaretRect().right() + 2;
    ed->SetSelection(1, 1);
    EXPECT_EQ(darkRight(ed->grab().toImage(), endOfText), 0);
    Preedit(ed, QStringLiteral("ああああ"));
    // The rest of the text moves on past the composition.
    EXPECT_GT(darkRight(ed->grab().toImage(), endOfText), 50);
    EXPECT_EQ(ed->GetText(), W(u"ab"));
    EXPECT_EQ(Lines(ed->GetLines()), std::vector<WString>{W(u"ab")});
    Preedit(ed, QString());
    EXPECT_EQ(darkRight(ed->grab().toImage(), endOfText), 0);
}

TEST_F(TextEditTest, MovedObjectTakesTheEditorAlongAndAClickBesideEndsTheEdit)
{
    CDrawRect* obj = Text(CRect(40, 40, 240, 100), 0, W(u"abc"));
    CTextEditWnd* ed = Open(obj);
    QTest::keyClicks(ed, QStringLiteral("d"));
    obj->m_position = CRect(60, 120, 300, 200);
    view->MoveDirectEdit(obj);
    EXPECT_EQ(ed->geometry(), QRect(ClientOf(CPoint(60, 120)), ClientOf(CPoint(300, 200)) - QPoint(1, 1)));
    EXPECT_EQ(ed->GetText(), W(u"abcd"));
    EXPECT_EQ(ed->GetCaretIndex(), 4);
    EXPECT_EQ(ed->GetCaretPoint().y, 120 + (80 - 20) / 2);
    // A press on the view outside the editor ends the edit and keeps the text.
    Mouse(QEvent::MouseButtonPress, ClientOf(CPoint(350, 260)));
    Mouse(QEvent::MouseButtonRelease, ClientOf(CPoint(350, 260)));
    EXPECT_FALSE(view->IsDirectEditing());
    EXPECT_EQ(obj->m_text, W(u"abcd"));
}

TEST_F(TextEditTest, RefreshTakesTheNewFontAndKeepsTheEditedText)
{
    CDrawRect* obj = Text(CRect(40, 40, 340, 140), 0, W(u"abc"));
    CTextEditWnd* ed = Open(obj);
    QTest::keyClicks(ed, QStringLiteral("de"));
    ed->SetSelection(1, 3);
    obj->m_logfont.lfHeight = 40;
    obj->RecalcLayout();
    view->RefreshDirectEdit();
    EXPECT_EQ(ed->GetFontHeight(), 40);
    EXPECT_EQ(ed->GetText(), W(u"abcde"));
    EXPECT_EQ(ed->GetAnchorIndex(), 1);
    EXPECT_EQ(ed->GetCaretIndex(), 3);
    EXPECT_EQ(ed->CaretRect().height(), 40);
    EXPECT_EQ(obj->m_text, W(u"abc"));
}

TEST_F(TextEditTest, ZoomingEndsTheEdit)
{
    CDrawRect* obj = Text(CRect(40, 40, 240, 100), 0, W(u"a"));
    CTextEditWnd* ed = Open(obj);
    QTest::keyClicks(ed, QStringLiteral("b"));
    view->SetZoom(2, 1, FALSE);
    view->ApplyZoom();
    EXPECT_FALSE(view->IsDirectEditing());
    EXPECT_EQ(obj->m_text, W(u"ab"));
}

TEST_F(TextEditTest, BackspaceAtTheStartOfAWrappedLineTakesTheCharacterBefore)
{
    CDrawRect* obj = Text(CRect(40, 40, 100, 200), 0, W(u"あいうえおかきく"));
    CTextEditWnd* ed = Open(obj);
    ASSERT_GE(ed->GetLines().GetSize(), 2);
    const int first = ed->GetLines()[0].GetLength();
    ed->SetSelection(first + 1, first + 1);
    QTest::keyClick(ed, Qt::Key_Home);
    EXPECT_EQ(ed->GetCaretLine(), 1);
    EXPECT_EQ(ed->GetCaretColumn(), 0);
    QTest::keyClick(ed, Qt::Key_Backspace);
    WString expected = W(u"あいうえおかきく");
    expected.erase(size_t(first - 1), 1);
    EXPECT_EQ(ed->GetText(), expected);
    EXPECT_EQ(ed->GetCaretIndex(), first - 1);
}

// After every change of the composition the input method is told of its
// cursor where the composition's own cursor stands in the text laid out with
// it (where the caret will stand once that text is typed), as tall as the
// line's glyphs; in vertical writing one font height to the right, so that
// its window opens beside the column.
TEST_F(TextEditTest, TheInputMethodIsToldOfTheCompositionsCursorAtEveryChange)
{
    struct Case {
        const char* name;
        int num, den;
        int vertical, hor, autoSize;
        const char16_t* text;
        int at;  // where the composition goes into the text
        const char16_t* composition;
        int cursor;  // the input method's cursor in the whole composition
    };
    const Case cases[] = {
        {"after the text", 1, 1, 0, 0, 0, u"ab", 2, u"にほんご", 4},
        {"inside the text", 1, 1, 0, 0, 0, u"abcd", 1, u"にほんご", 4},
        {"its cursor inside it", 1, 1, 0, 0, 0, u"ab", 2, u"にほんご", 1},
        {"centred, growing both ways", 1, 1, 0, 1, 0, u"", 0, u"にほんご", 4},
        {"zoomed", 3, 2, 0, 1, 0, u"ab", 1, u"にほん", 3},
        {"the font fitted to the longer text", 1, 1, 0, 0, 1, u"ab", 2, u"にほんごにほんご", 8},
        {"vertical", 1, 1, 1, 0, 0, u"ab", 2, u"にほんご", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetZoom(c.num, c.den, FALSE);
        CDrawRect* obj = Text(CRect(40, 40, 340, 140), c.autoSize ? 1 : 0, W(c.text));
        obj->m_bAutoSize = c.autoSize;
        obj->m_bHoriz = c.vertical;
        obj->m_nHor = c.hor;
        obj->RecalcLayout();
        CTextEditWnd* ed = Open(obj);
        QList<QRect> told;
        // Noted while this case's editor lives, also when the case stops
        // early.
        QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, ed,
                         [&told, ed, this] { told.append(ToldCursor(ed)); });
        const QString composition = QString::fromUtf16(c.composition);
        // Where the caret stands once the same text is typed.
        const auto typed = [&](int n, int cursor) {
            WString t = W(c.text);
            t.insert(size_t(c.at), W(c.composition).Mid(0, n));
            ed->SetText(t);
            ed->SetSelection(c.at + cursor, c.at + cursor);
            const QRect caret = ed->CaretRect();
            ed->SetText(W(c.text));
            ed->SetSelection(c.at, c.at);
            return c.vertical ? caret.translated(caret.width(), 0) : caret;
        };
        ed->SetSelection(c.at, c.at);
        // Typed a character at a time, the cursor at the composition's end,
        // then where the case puts it.
        for (int n = 1; n <= composition.size(); ++n) {
            told.clear();
            Compose(ed, composition.left(n), n);
            ASSERT_FALSE(told.isEmpty()) << n;
            const QRect last = told.last();
            Compose(ed, QString(), 0);
            EXPECT_EQ(last, typed(n, n)) << n;
        }
        told.clear();
        Compose(ed, composition, c.cursor);
        ASSERT_FALSE(told.isEmpty());
        const QRect last = told.last();
        EXPECT_EQ(ToldCursor(ed), last);
        Compose(ed, QString(), 0);
        const QRect expected = typed(int(composition.size()), c.cursor);
        EXPECT_EQ(last, expected);
        // As tall (in vertical writing as wide) as the glyphs of the line.
        if (!c.autoSize) {
            EXPECT_EQ(c.vertical ? last.width() : last.height(), 20 * c.num / c.den);
        }
        view->EndDirectEdit();
        doc->RemoveObject(obj);
        delete obj;
    }
}

// The composition shows as the input method formats it: the segment being
// converted in its colours, the other underlined, and the input method's
// cursor between them (not shown when it hides it).
TEST_F(TextEditTest, TheCompositionShowsTheInputMethodsFormatsAndCursor)
{
    CDrawRect* obj = Text(CRect(40, 40, 440, 140), 0, W(u"ab"));
    obj->m_bAutoSize = FALSE;
    obj->m_color = RGB(0, 0, 0);
    obj->m_logfont.lfHeight = 40;
    obj->RecalcLayout();
    CTextEditWnd* ed = Open(obj);
    view->activateWindow();
    ed->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->hasFocus(); }));
    const QString composition = QStringLiteral("日本ご");
    QTextCharFormat converted;
    converted.setBackground(QColor(0, 0, 160));
    converted.setForeground(QColor(255, 255, 255));
    QTextCharFormat other;
    other.setUnderlineStyle(QTextCharFormat::DashUnderline);
    const QList<QInputMethodEvent::Attribute> formats = {
        QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, 2, converted),
        QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 2, 1, other),
    };
    // The segments' edges, from the cursor told at each of them.
    int edge[4];
    for (int i = 0; i <= 3; ++i) {
        Compose(ed, composition, i, true, formats);
        edge[i] = ToldCursor(ed).left();
    }
    const QRect line = ToldCursor(ed);  // its top and height
    ASSERT_LT(edge[0], edge[2]);
    ASSERT_LT(edge[2], edge[3]);
    Compose(ed, composition, 2, true, formats);
    QImage img = ed->grab().toImage();
    struct Count {
        int blue = 0, white = 0, dark = 0;
    };
    const auto count = [&](const QImage& im, int x0, int x1, int y0, int y1) {
        Count n;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor p = im.pixelColor(x, y);
                n.blue += p.blue() > 120 && p.red() < 60 && p.green() < 60;
                n.white += p.red() > 200 && p.green() > 200 && p.blue() > 200;
                n.dark += qGray(p.rgb()) < 60 && p.blue() < 60;
            }
        return n;
    };
    // The converted segment: its background, its glyphs white in it, none
    // dark (the caret stands on its right edge: left out).
    const Count conv = count(img, edge[0] + 1, edge[2] - 2, line.top() + 1, line.bottom());
    const int area = (edge[2] - 3 - edge[0]) * (line.height() - 1);
    EXPECT_GT(conv.blue, area / 2);
    EXPECT_GT(conv.white, 30);
    EXPECT_EQ(conv.dark, 0);
    // The other segment: no background; its underline along the line's foot.
    const Count rest = count(img, edge[2] + 3, edge[3], line.top(), line.bottom() + 1);
    EXPECT_EQ(rest.blue, 0);
    EXPECT_GT(rest.dark, 30);
    const Count foot = count(img, edge[2] + 3, edge[3], line.bottom(), line.bottom() + 1);
    EXPECT_GE(foot.dark, (edge[3] - edge[2] - 3) * 9 / 10);
    // The input method's cursor: a black bar as tall as the line at its place.
    const auto barRows = [&](const QImage& im, int x) {
        int rows = 0;
        for (int y = line.top(); y <= line.bottom(); ++y)
            rows += im.pixel(x, y) == qRgb(0, 0, 0) && im.pixel(x + 1, y) == qRgb(0, 0, 0);
        return rows;
    };
    EXPECT_EQ(barRows(img, edge[2]), line.height());
    // Hidden by the input method: no bar there.
    Compose(ed, composition, 2, false, formats);
    img = ed->grab().toImage();
    EXPECT_LT(barRows(img, edge[2]), line.height() / 2);
    EXPECT_GT(count(img, edge[0] + 1, edge[2] - 2, line.top() + 1, line.bottom()).blue, area / 2);
    // The text is unchanged by a composition.
    EXPECT_EQ(ed->GetText(), W(u"ab"));
}

// A double click puts the caret where it fell, also at 200 % in a text that
// runs beyond the view, so that what is typed shows; F2 puts it at the end.
TEST_F(TextEditTest, ADoubleClickPutsTheCaretWhereItFell)
{
    const WString text = W(u"あいうえおかきくけこさしすせそたちつてと");
    CDrawRect* obj = Text(CRect(20, 40, 780, 100), 1, text);
    obj->m_bAutoSize = FALSE;
    obj->m_bSame = FALSE;
    obj->m_nCharDis = 0;
    obj->m_logfont.lfHeight = 20;
    obj->m_nHor = 0;
    obj->RecalcLayout();
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        view->SetZoom(zoom, 1, FALSE);
        view->ApplyZoom();
        view->ScrollToPosition(CPoint(0, 0));
        for (const int n : {2, 5}) {
            // A point just after the boundary between the n-th character
            // and the next, as the editor shows the boundary.
            view->Select(obj, FALSE);
            view->SendViewCommand(ID_DIRECT_EDIT);
            ASSERT_TRUE(view->IsDirectEditing());
            view->GetEditWnd()->SetSelection(n, n);
            const QPoint p = view->GetEditWnd()->CaretRect().translated(view->GetEditWnd()->pos()).center() +
                             QPoint(zoom, 0);
            view->EndDirectEdit();
            ASSERT_LT(p.x(), view->viewport()->width());
            view->Select(obj, FALSE);
            Mouse(QEvent::MouseButtonPress, p);
            Mouse(QEvent::MouseButtonRelease, p);
            Mouse(QEvent::MouseButtonDblClick, p);
            Mouse(QEvent::MouseButtonRelease, p);
            ASSERT_TRUE(view->IsDirectEditing());
            CTextEditWnd* ed = view->GetEditWnd();
            EXPECT_EQ(ed->GetCaretIndex(), n);
            EXPECT_EQ(ed->GetAnchorIndex(), n);
            const QRect caret = ed->CaretRect().translated(ed->pos());
            EXPECT_TRUE(view->viewport()->rect().contains(caret)) << caret.x();
            view->EndDirectEdit();
        }
    }
    view->Select(obj, FALSE);
    view->SendViewCommand(ID_DIRECT_EDIT);
    ASSERT_TRUE(view->IsDirectEditing());
    EXPECT_EQ(view->GetEditWnd()->GetCaretIndex(), text.GetLength());
}

// The font bar's bold, italic, underline and size commands and automatic
// size change the text under edit in the editor at once, which then shows
// what an editor opened anew on the changed object shows; the edit goes on
// with what was typed.
TEST_F(TextEditTest, TextAttributeCommandsShowInTheEditorAtOnce)
{
    struct Case {
        UINT id;
        const char* name;
        std::function<bool(const LOGFONT&)> shows;
    };
    const Case cases[] = {
        {ID_TEXT_BOLD, "bold", [](const LOGFONT& f) { return f.lfWeight == FW_BOLD; }},
        {ID_TEXT_ITALIC, "italic", [](const LOGFONT& f) { return f.lfItalic != 0; }},
        {ID_TEXT_UNDERLINE, "underline", [](const LOGFONT& f) { return f.lfUnderline != 0; }},
        {ID_FONT_SIZE_UP, "size up", [](const LOGFONT& f) { return f.lfHeight == 21; }},
        {ID_FONT_SIZE_DOWN, "size down", [](const LOGFONT& f) { return f.lfHeight == 19; }},
        // The font fitted to the edited text fills the object's height.
        {ID_FONT_SIZE_AUTO, "automatic size", [](const LOGFONT& f) { return f.lfHeight > 60; }},
    };
    const auto picture = [](CTextEditWnd* ed) {
        ed->clearFocus();  // no caret
        return ed->grab().toImage();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawRect* obj = Text(CRect(40, 40, 440, 140), 1, W(u"ab"));
        obj->m_bAutoSize = FALSE;
        obj->m_logfont.lfHeight = 20;
        obj->m_nLineDis = 6;
        obj->m_color = RGB(0, 0, 0);
        obj->RecalcLayout();
        CTextEditWnd* ed = Open(obj);
        QTest::keyClicks(ed, QStringLiteral("cd"));
        ASSERT_FALSE(c.shows(ed->GetFont()));
        CCmdUI ui(c.id);
        doc->OnCmdMsg(c.id, &ui);  // the state the button shows
        ASSERT_TRUE(ui.m_bEnabled);
        ASSERT_TRUE(doc->OnCmdMsg(c.id, nullptr));
        ASSERT_TRUE(view->IsDirectEditing());
        EXPECT_TRUE(c.shows(ed->GetFont()));
        EXPECT_EQ(ed->GetText(), W(u"abcd"));
        EXPECT_EQ(ed->GetCaretIndex(), 4);
        EXPECT_EQ(obj->m_text, W(u"ab"));
        const QImage refreshed = picture(ed);
        view->EndDirectEdit();
        EXPECT_EQ(obj->m_text, W(u"abcd"));
        EXPECT_EQ(picture(Open(obj)), refreshed);
        view->EndDirectEdit();
        doc->RemoveObject(obj);
        delete obj;
    }
}
