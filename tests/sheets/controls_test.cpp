// The number boxes' character rules, the bulk-text dialog's limit, the
// colour menu and the colour reaching the open text sheet.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <memory>
#include <QPalette>
#include "sheets/bulktextobjdlg.h"
#include "sheets/colorctrls.h"
#include "sheets/numedits.h"
#include "sheets/proptextpage.h"
#include "sheettest.h"
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include "tests/common/keepshot.h"
#include "platform/windowtitle.h"

namespace {

// Starting text and selection, the keys typed, the text after.
struct KeyCase {
    const char* start;
    int selFrom, selLen;
    const char* typed;
    const char* result;
};

template <class Edit>
void CheckCases(std::initializer_list<KeyCase> cases)
{
    for (const KeyCase& c : cases) {
        Edit edit;
        edit.setText(QString::fromLatin1(c.start));
        edit.setSelection(c.selFrom, c.selLen);
        if (c.selLen == 0)
            edit.setCursorPosition(c.selFrom);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.result)) << c.start << " + " << c.typed;
    }
}

TEST(NumberBoxes, TypedCharactersFollowEachBoxsRule)
{
    CheckCases<CDigitEdit>({{"", 0, 0, "12-.a3", "123"}, {"5", 1, 0, "0", "50"}});
    CheckCases<CDecimalEdit>({{"1.5", 3, 0, ".2", "1.52"}, {"1.5", 0, 3, ".", "."}, {"", 0, 0, "-1", "1"}});
    CheckCases<CSignedNumEdit>({{"12", 1, 0, "-", "12"},
                                {"12", 0, 0, "-", "-12"},
                                {"-1", 0, 0, "-", "--1"},
                                {"", 0, 0, "-3.5.", "-3.5"}});
    CheckCases<CNumExprEdit>({{"", 0, 0, "n1+(2*3)/4-5.x", "n1+(2*3)/4-5."}});
}

// How a text comes into a box: typed key by key, committed by the input
// method at once, pasted with Ctrl+V or through the box's menu's action.
enum class Entry { typed, committed, pasted };

void Enter(QLineEdit* edit, Entry how, const QString& text)
{
    switch (how) {
    case Entry::typed:
        // Key by key, with the key's character as a keyboard gives it (the
        // full-width ones have no key code of their own).
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, ch.unicode() < 0x80 ? QChar(ch).toUpper().unicode() : Qt::Key_unknown,
                            Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &release);
        }
        break;
    case Entry::committed: {
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(edit, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    case Entry::pasted:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    }
}

struct EntryCase {
    int box;  // 0 digit, 1 decimal, 2 signed, 3 expression
    const char* start;
    int caret;
    const char16_t* entered;
    const char* result;
};

std::unique_ptr<CCharFilterEdit> NewBox(int box)
{
    switch (box) {
    case 0: return std::make_unique<CDigitEdit>();
    case 1: return std::make_unique<CDecimalEdit>();
    case 2: return std::make_unique<CSignedNumEdit>();
    default: return std::make_unique<CNumExprEdit>();
    }
}

// Whatever way a text comes in, it follows the box's rule character by
// character where it goes; full-width forms count as what they stand for,
// and a text with one character the box does not take is dropped whole.
TEST(NumberBoxes, EveryWayInFollowsTheRule)
{
    const EntryCase cases[] = {
        {0, "12", 2, u"あ", "12"},
        {0, "12", 2, u"１３", "1213"},
        {0, "12", 2, u"3a", "12"},
        {0, "12", 1, u"-", "12"},
        {1, "1.5", 3, u"．２", "1.5"},
        {1, "15", 1, u"．", "1.5"},
        {2, "12", 2, u"ー１", "12"},
        {2, "12", 0, u"－", "-12"},
        {2, "12", 1, u"-", "12"},
        {2, "", 0, u"－１．５", "-1.5"},
        {2, "", 0, u"1-2", ""},
        {3, "", 0, u"ｎ１＋（２＊３）", "n1+(2*3)"},
        {3, "", 0, u"n1x", ""},
    };
    for (Entry how : {Entry::typed, Entry::committed, Entry::pasted})
        for (const EntryCase& c : cases) {
            const QString entered = QString::fromUtf16(c.entered);
            SCOPED_TRACE(QStringLiteral("%1 %2 + %3 by %4")
                             .arg(c.box)
                             .arg(QLatin1String(c.start), entered)
                             .arg(int(how))
                             .toStdString());
            auto edit = NewBox(c.box);
            edit->setText(QString::fromLatin1(c.start));
            edit->setCursorPosition(c.caret);
            // Typed keys bring their text one by one: each passes alone.
            if (how == Entry::typed && entered.size() > 1 && QString::fromLatin1(c.result) == QLatin1String(c.start))
                continue;
            Enter(edit.get(), how, entered);
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.result));
        }
}

// Typed key by key, each character is judged alone: the good ones of a
// row stay.
TEST(NumberBoxes, TypedKeysAreJudgedOneByOne)
{
    CDigitEdit edit;
    Enter(&edit, Entry::typed, QStringLiteral("1a２-3"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
}

// The editing keys do in a number box what they do in any box.
TEST(NumberBoxes, EditingKeysWorkAsInAnyBox)
{
    CSignedNumEdit edit;
    edit.setText(QStringLiteral("21.59"));
    edit.setCursorPosition(5);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, QStringLiteral("20"));
    EXPECT_EQ(edit.text(), QStringLiteral("20"));
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("21.59"));
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("21"));
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("21.5"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("9"));
    // A second point pasted is refused; the digits of the clipboard go in.
    QTest::keyClick(&edit, Qt::Key_Home);
    QApplication::clipboard()->setText(QStringLiteral("3.0"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("21.5"));
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("3.0"));
}

class BulkDialogTest : public SheetTest {};

TEST_F(BulkDialogTest, GridsAreCheckedAgainstTheObjectLimit)
{
    for (int i = 0; i < 1990; ++i)
        ASSERT_TRUE(doc->AddObject(new CDrawRect(CRect(0, 0, 10, 10), doc.get())));
    struct Case {
        const char *rows, *cols;
        bool accepted;
    } cases[] = {{"2", "5", true}, {"3", "4", false}};
    for (const Case& c : cases) {
        messages.clear();
        CBulkTextObjDlg dlg;
        dlg.m_pDoc = doc.get();
        int result = -1;
        QTimer::singleShot(0, [&] {
            Type(Find<QLineEdit>(&dlg, 1106), QString::fromLatin1(c.rows));
            Type(Find<QLineEdit>(&dlg, 1009), QString::fromLatin1(c.cols));
            Click(&dlg, 1);
            if (dlg.isVisible())
                dlg.reject();
        });
        result = dlg.DoModal();
        EXPECT_EQ(result == IDOK, c.accepted) << c.rows << "x" << c.cols;
        EXPECT_EQ(messages.size(), c.accepted ? 0 : 1);
    }
}

TEST_F(BulkDialogTest, ClearedOrZeroRowsDisableOk)
{
    CBulkTextObjDlg dlg;
    bool okAfterZero = true;
    int rowsAfterClear = 0;
    QTimer::singleShot(0, [&] {
        auto* rows = Find<QLineEdit>(&dlg, 1106);
        Type(rows, QStringLiteral("3"));
        rows->clear();  // not an integer: the message, the rows stay
        rowsAfterClear = dlg.m_nRows;
        Type(rows, QStringLiteral("0"));
        okAfterZero = Find<QPushButton>(&dlg, 1)->isEnabled();
        dlg.reject();
    });
    dlg.DoModal();
    EXPECT_EQ(rowsAfterClear, 3);
    EXPECT_FALSE(okAfterZero);
    EXPECT_TRUE(messages.contains(QStringLiteral("整数を入力してください。")));
}

// Shown, the dialog keeps the width that its whole title needs, and the
// spin buttons beside its two boxes show both arrows whole.
TEST_F(BulkDialogTest, TitleAndSpinButtonsAreShownWhole)
{
    CBulkTextObjDlg dlg;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("一括文字ｵﾌﾞｼﾞｪｸﾄ作成"));
        EXPECT_GE(dlg.width(), TitleBarWidth(dlg.windowTitle()));
        KeepInBuild(dlg.grab().toImage(), "bulktextdialog.png");
        for (int id : {1062, 1458}) {
            SCOPED_TRACE(id);
            ExpectArrowsWhole(Find<QSpinBox>(&dlg, id));
        }
        dlg.reject();
    });
    dlg.DoModal();
}

TEST(ColorMenu, ItemsAndColours)
{
    CColorMenu menu;
    ASSERT_EQ(menu.actions().size(), 18);
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("濃い赤"));
    EXPECT_EQ(menu.actions()[17]->text(), QStringLiteral("その他の色..."));
    EXPECT_EQ(CColorMenu::GetCommand(menu.actions()[7]), 32884u);
    EXPECT_EQ(CColorMenu::GetColor(32877), RGB(0, 0, 0));
    EXPECT_EQ(CColorMenu::GetColor(32884), RGB(128, 128, 128));
    EXPECT_EQ(CColorMenu::GetColor(32885), RGB(192, 192, 192));
    EXPECT_EQ(CColorMenu::GetColor(32892), RGB(255, 255, 255));
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    EXPECT_EQ(CColorMenu::GetColor(32893), RGB(text.red(), text.green(), text.blue()));
}

class ColorRouteTest : public SheetTest {};

TEST_F(ColorRouteTest, AColourReachesTheTextPageOnlyWhileItIsInFront)
{
    CDrawRect* a = Text(CRect(10, 10, 110, 40));
    view->Select(a, FALSE);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        ASSERT_NE(view->m_pTextSheet, nullptr);
        view->m_pTextSheet->SetColorFromMenu(32886);
        EXPECT_EQ(a->m_color, RGB(255, 0, 0));
        EXPECT_EQ(Find<CColorButton>(s, 1204)->m_color, RGB(255, 0, 0));
        Click(s, 1);
    });
    EXPECT_EQ(a->m_color, RGB(255, 0, 0));
    EXPECT_EQ(view->m_pTextSheet, nullptr);
}

}  // namespace

namespace {

TEST_F(ColorRouteTest, WithNoSheetOpenTheSelectionTakesTheColourWithoutUndo)
{
    CDrawRect* text = Text(CRect(10, 10, 110, 40));
    auto* shape = new CKDrawRect(CRect(200, 10, 260, 60), doc.get());
    ASSERT_TRUE(doc->AddObject(shape));
    CDrawRect* other = Text(CRect(10, 100, 110, 140));
    view->Select(text, FALSE);
    view->Select(shape, TRUE);
    doc->SetModifiedFlag(FALSE);
    view->SendViewCommand(32889);
    EXPECT_EQ(text->m_color, RGB(0, 0, 255));
    EXPECT_EQ(shape->m_color, RGB(0, 0, 255));
    EXPECT_EQ(other->m_color, RGB(0, 0, 0));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(UndoCount(), 0);

    // The text sheet open on its calculation page takes no colour.
    view->Select(other, FALSE);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        s->SetActivePage(1);
        view->SendViewCommand(32886);
        EXPECT_EQ(other->m_color, RGB(0, 0, 0));
        s->SetActivePage(0);
        view->SendViewCommand(32886);
        EXPECT_EQ(other->m_color, RGB(255, 0, 0));
        Click(s, 1);
    });
    EXPECT_EQ(text->m_color, RGB(0, 0, 255));
}

}  // namespace
