// The calculation page: the button rules, the field list, the field-number
// dialog, and the expression written live into the objects.
#include <QListWidget>
#include <QPlainTextEdit>
#include "sheets/proptextcalcpage.h"
#include "sheettest.h"

namespace {

// Drives the calculation page through its widgets and checks that each press reaches the object
// while the sheet is still open. Field builds numbered objects, OnCalcPage selects one and runs
// the sheet on page 1, and Press turns a short step string into input. The tests then close the
// sheet with button 1 (OK) or 2 (Cancel) and compare the object with what was shown.
class CalcPageTest : public SheetTest {
protected:
    // The number also sets the place: field 1 spans y 50 to 80 and field 2 starts at 90, so
    // objects with different numbers do not overlap.
    CDrawRect* Field(int no, const char* expression = "", const char16_t* text = u"")
    {
        CDrawRect* o = Text(CRect(10, 10 + 40 * no, 110, 40 + 40 * no));
        o->m_nFieldNo = no;
        o->m_strExpression = QString::fromLatin1(expression);
        o->ParseExpression();
        o->SetText(WString(text), FALSE);
        return o;
    }
    // Opens the text sheet on the object, on its calculation page.
    void OnCalcPage(CDrawRect* obj, const std::function<void(CPropertySheet*)>& act)
    {
        view->Select(obj, FALSE);
        Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
            s->SetActivePage(1);
            QApplication::processEvents();
            act(s);
        });
    }
    // Steps: "v" and a text enters a value, "f" and a number double-clicks that field, and a
    // single character presses its button. A field missing from the list is passed over silently,
    // which shows only in the resulting expression.
    static void Press(CPropertySheet* s, const QString& step)
    {
        auto* fields = Find<QListWidget>(s, 1127);
        if (step.startsWith(u'v')) {
            Type(Find<QLineEdit>(s, 1106), step.mid(1));
            Click(s, 1217);
        } else if (step.startsWith(u'f')) {
            for (int i = 0; i < fields->count(); ++i)
                if (fields->item(i)->data(Qt::UserRole).toInt() == step.mid(1).toInt()) {
                    QListWidgetItem* item = fields->item(i);
                    // The rectangle is in viewport coordinates, so an entry scrolled out of sight
                    // would put the click outside the viewport.
                    fields->scrollToItem(item);
                    const QPoint p = fields->visualItemRect(item).center();
                    // The press that picks the item, then the double click on it.
                    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, p);
                    QTest::mouseDClick(fields->viewport(), Qt::LeftButton, {}, p);
                }
        } else {
            // The place in the string is the offset from 1218: "*" is 1218, "+" 1220 and ")" 1223.
            // A step not in the string gives -1 and so 1217, the value button, which is why
            // "&Back" is handled by the caller.
            Click(s, 1218 + int(QStringLiteral("*/+-()").indexOf(step)));
        }
    }
};

// A second operator replaces the first and a second field the field before it, while a value after
// ")" or a bracket with nothing to close is refused. Cancel empties the expression again, so the
// cases can share one object.
TEST_F(CalcPageTest, ButtonsFollowTheTokenRules)
{
    CDrawRect* edited = Field(9);
    for (int no : {1, 2, 3, 4})
        Field(no, "", u"7");
    struct Case {
        QStringList steps;
        const char* expression;
    } cases[] = {
        {{"*"}, ""},
        {{"(", ")"}, "("},
        {{"v5", "+", "v12.", "*"}, "5+12*"},
        {{"f3", "+", "+"}, "n3+"},
        {{"f3", "+", "-"}, "n3-"},
        {{"(", "f1", "+", "f2", ")", ")"}, "(n1+n2)"},
        {{"f2", "f4"}, "n4"},
        {{"(", "v3", ")", "v4"}, "(3)"},
        {{"v1", "+", "v2", "&Back"}, "1+"},
    };
    for (const Case& c : cases) {
        QString shown;
        OnCalcPage(edited, [&](CPropertySheet* s) {
            for (const QString& step : c.steps)
                if (step == QStringLiteral("&Back"))
                    Click(s, 1224);
                else
                    Press(s, step);
            shown = Find<QLineEdit>(s, 1008)->text();
            EXPECT_EQ(edited->m_strExpression, shown);
            Click(s, 2);
        });
        EXPECT_EQ(shown, QString::fromLatin1(c.expression)) << c.steps.join(u' ').toStdString();
        EXPECT_EQ(edited->m_strExpression, QString());  // cancelled
    }
}

// Were field 1 to take n3, the chain would run 1, 3, 2 and back to 1, so 2 and 3 are left out, as
// is field 1 itself.
TEST_F(CalcPageTest, FieldListLeavesOutEveryFieldThatWouldMakeACycle)
{
    CDrawRect* edited = Field(1);
    Field(2, "n1");      // refers to the edited field
    Field(3, "n2+1");    // through field 2
    // Created before field 4 but expected after it: the list goes by number, not by creation.
    Field(10);
    Field(4, "", u"12.5");  // no calculation sheet here: its value reads 0
    QStringList entries;
    OnCalcPage(edited, [&](CPropertySheet* s) {
        auto* fields = Find<QListWidget>(s, 1127);
        for (int i = 0; i < fields->count(); ++i)
            entries.append(fields->item(i)->text());
        Click(s, 2);
    });
    EXPECT_EQ(entries, (QStringList{QStringLiteral("[4]    n4 =0.000"), QStringLiteral("[10]   n10 =0.000")}));
}

TEST_F(CalcPageTest, ExpressionEmptiesTheTextAndOkIsOneUndoStep)
{
    CDrawRect* edited = Field(1, "", u"old");
    edited->m_nColumn = 0;
    Field(2, "", u"3");
    OnCalcPage(edited, [&](CPropertySheet* s) {
        Press(s, QStringLiteral("f2"));
        Press(s, QStringLiteral("*"));
        Press(s, QStringLiteral("v4"));
        EXPECT_NE(edited->m_text, WString(u"old"));  // the result's text now
        Click(s, 1);
    });
    EXPECT_EQ(edited->m_strExpression, QStringLiteral("n2*4"));
    EXPECT_EQ(edited->m_fieldRefs, std::vector<UINT>{2});
    // Three presses changed the object, yet they count as one step, and undoing it has to bring
    // back expression and text together.
    ASSERT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(edited->m_strExpression, QString());
    EXPECT_EQ(edited->m_text, WString(u"old"));
}

TEST_F(CalcPageTest, NewFieldNumberRenumbersReferencesAndCancelTurnsThemBack)
{
    CDrawRect* edited = Field(5);
    CDrawRect* user = Field(6, "n5+1");
    Field(7);
    QString labelAfter;
    OnCalcPage(edited, [&](CPropertySheet* s) {
        QStringList seen;
        // The click on 1446 blocks until the number dialog closes, so the timer is set first and
        // fires inside that dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dlg = dynamic_cast<CFieldNumberDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            Type(Find<QLineEdit>(dlg, 1009), QStringLiteral("7"));  // in use
            Click(dlg, 1);
            // Copied before the second try, so it holds only what the refused 7 brought up.
            seen = messages;
            Type(Find<QLineEdit>(dlg, 1009), QStringLiteral("8"));
            Click(dlg, 1);
        });
        Click(s, 1446);
        EXPECT_EQ(seen, QStringList{QStringLiteral("指定した番号は既に使用されてます。他の番号に変更してください。")});
        labelAfter = Find<QLabel>(s, 1344)->text();
        EXPECT_EQ(edited->m_nFieldNo, 8);
        EXPECT_EQ(user->m_strExpression, QStringLiteral("n8+1"));
        Click(s, 2);
    });
    EXPECT_EQ(labelAfter, QStringLiteral("<n8>"));
    EXPECT_EQ(edited->m_nFieldNo, 5);
    EXPECT_EQ(user->m_strExpression, QStringLiteral("n5+1"));
}

}  // namespace

namespace {

TEST_F(CalcPageTest, TextAndExpressionExcludeEachOther)
{
    CDrawRect* edited = Field(1, "", u"text");
    Field(2, "", u"3");
    // The question marks make sure that an empty string found later was really read from the page.
    QString textShown = QStringLiteral("?");
    QString exprShown = QStringLiteral("?");
    OnCalcPage(edited, [&](CPropertySheet* s) {
        Press(s, QStringLiteral("f2"));
        s->SetActivePage(0);
        QApplication::processEvents();
        textShown = Find<QPlainTextEdit>(s, 1008)->toPlainText();
        // Typing a text again empties the expression shown on the other page.
        Find<QPlainTextEdit>(s, 1008)->setFocus();
        QTest::keyClicks(Find<QPlainTextEdit>(s, 1008), QStringLiteral("t"));
        EXPECT_EQ(edited->m_strExpression, QString());
        s->SetActivePage(1);
        QApplication::processEvents();
        exprShown = Find<QLineEdit>(s, 1008)->text();
        Click(s, 1);
    });
    EXPECT_EQ(textShown, QString());
    EXPECT_EQ(exprShown, QString());
    EXPECT_EQ(edited->m_text, WString(u"t"));
    EXPECT_EQ(edited->m_strExpression, QString());
}

}  // namespace
