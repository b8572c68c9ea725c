// The number boxes' character rules, the bulk-text dialog's limit, the
// colour menu and the colour reaching the open text sheet.
#include <QApplication>
#include <QClipboard>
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

TEST(NumberBoxes, ClipboardKeysDoNothing)
{
    QApplication::clipboard()->setText(QStringLiteral("99"));
    CDigitEdit edit;
    edit.setText(QStringLiteral("12"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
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
