// The text sheet: live editing of one or many text objects, only what the
// user changed written, Cancel putting objects and bound cells back, OK as
// one undo step.
#include <QComboBox>
#include <QPlainTextEdit>
#include "table/table.h"
#include "sheettest.h"

namespace {

// The tests share this fixture's shorthands and drive the real sheet through widget ids: button 1
// confirms and button 2 cancels, which the tests tell apart by what is left in the objects and the
// undo list.
class TextPageTest : public SheetTest {
protected:
    // Returns its argument, so that a new object can be made bold inside the expression that
    // creates it.
    CDrawRect* Bold(CDrawRect* o)
    {
        o->m_logfont.lfWeight = 700;
        return o;
    }
    // The number 1008 does not name one widget everywhere: the sheet behind button 12321 has a
    // line edit under it. The widget type and the sheet passed in both decide what is found.
    QPlainTextEdit* TextBox(CPropertySheet* s) { return Find<QPlainTextEdit>(s, 1008); }
};

TEST_F(TextPageTest, ChangingOneAttributeOfThreeObjectsChangesOnlyThat)
{
    CDrawRect* a = Bold(Text(CRect(10, 10, 110, 40)));
    CDrawRect* b = Text(CRect(10, 60, 110, 90));
    CDrawRect* c = Text(CRect(10, 110, 110, 140));
    a->SetText(WString(u"one"), FALSE);
    b->SetText(WString(u"two"), FALSE);
    c->m_logfont.lfItalic = 1;
    for (CDrawRect* o : {a, b, c}) {
        // All three start at 0, so that the 2 written by the sheet and the 0 brought back by undo
        // can be told apart.
        o->m_nHor = 0;
        view->Select(o, TRUE);
    }
    doc->SetModifiedFlag(FALSE);
    Qt::CheckState boldShown = Qt::Unchecked;
    QString textShown = QStringLiteral("?");
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        boldShown = Find<QCheckBox>(s, 1206)->checkState();
        textShown = TextBox(s)->toPlainText();
        auto* hor = Find<QComboBox>(s, 1268);
        hor->setFocus();
        // A key press takes the combo box through its own handling of user input. End goes to the
        // last entry, which has to arrive in the objects as 2.
        QTest::keyClick(hor, Qt::Key_End);
        Click(s, 1);
    });
    // The weights are 700, 400 and 400, so the box has no single state to show; the texts "one",
    // "two" and an empty one differ as well, which leaves the text box empty.
    EXPECT_EQ(boldShown, Qt::PartiallyChecked);
    EXPECT_EQ(textShown, QString());
    for (CDrawRect* o : {a, b, c})
        EXPECT_EQ(o->m_nHor, 2);
    // These fields were mixed when the sheet opened and were not touched. If OK wrote back what
    // the widgets show, the differing weights and texts would be levelled here.
    EXPECT_EQ(a->m_logfont.lfWeight, 700);
    EXPECT_EQ(b->m_logfont.lfWeight, 400);
    EXPECT_EQ(c->m_logfont.lfItalic, 1);
    EXPECT_EQ(a->m_text, WString(u"one"));
    EXPECT_EQ(b->m_text, WString(u"two"));
    // Three objects changed but one step is expected, so the single undo below has to bring back
    // all of them.
    ASSERT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    for (CDrawRect* o : {a, b, c})
        EXPECT_EQ(o->m_nHor, 0);
}

TEST_F(TextPageTest, EachOnOffBoxSetsItsOwnAttributeOnEveryObject)
{
    // For each box, set gives the attribute to one object directly and isSet reads it back, so the
    // loop needs no knowledge of the field behind an id.
    const struct {
        int id;
        const char* name;
        std::function<void(CDrawRect*)> set;
        std::function<bool(const CDrawRect*)> isSet;
    } boxes[] = {
        {1206, "bold", [](CDrawRect* o) { o->m_logfont.lfWeight = 700; },
         [](const CDrawRect* o) { return o->m_logfont.lfWeight == 700; }},
        {1207, "italic", [](CDrawRect* o) { o->m_logfont.lfItalic = 1; },
         [](const CDrawRect* o) { return o->m_logfont.lfItalic == 1; }},
        {1208, "underline", [](CDrawRect* o) { o->m_logfont.lfUnderline = 1; },
         [](const CDrawRect* o) { return o->m_logfont.lfUnderline == 1; }},
        {1211, "justify", [](CDrawRect* o) { o->m_bSame = TRUE; }, [](const CDrawRect* o) { return o->m_bSame == TRUE; }},
        {1170, "transparent", [](CDrawRect* o) { o->m_bTrans = TRUE; },
         [](const CDrawRect* o) { return o->m_bTrans == TRUE; }},
        {1302, "background", [](CDrawRect* o) { o->m_bReplace = TRUE; },
         [](const CDrawRect* o) { return o->m_bReplace == TRUE; }},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        // Select with TRUE adds to the selection, so the pair of the previous round has to be
        // dropped first or it would be edited along with the new one.
        view->Select(nullptr, FALSE);
        CDrawRect* a = Text(CRect(10, 10, 110, 40));
        CDrawRect* b = Text(CRect(10, 60, 110, 90));
        a->m_nLine = b->m_nLine = 1;  // justification is open to both
        a->m_bAutoSize = b->m_bAutoSize = FALSE;
        // One object of the two has the attribute, which is what makes the box open half checked.
        box.set(a);
        view->Select(a, TRUE);
        view->Select(b, TRUE);
        Qt::CheckState before = Qt::Unchecked, after = Qt::Unchecked, again = Qt::Unchecked;
        Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
            before = Find<QCheckBox>(s, box.id)->checkState();
            Click(s, box.id);
            after = Find<QCheckBox>(s, box.id)->checkState();
            // Two more clicks go to unchecked and back to checked. A box that still cycled through
            // three states would end half checked here, so this shows that clicking cannot bring
            // the mixed state back.
            Click(s, box.id);
            Click(s, box.id);
            again = Find<QCheckBox>(s, box.id)->checkState();
            Click(s, 1);
        });
        EXPECT_EQ(before, Qt::PartiallyChecked);
        EXPECT_EQ(after, Qt::Checked);
        EXPECT_EQ(again, Qt::Checked);
        EXPECT_TRUE(box.isSet(a));
        EXPECT_TRUE(box.isSet(b));
    }
}

TEST_F(TextPageTest, TypedTextIsLiveAndCancelPutsObjectsAndCellsBack)
{
    // release() gives up the unique_ptr's ownership; the table has to outlive this statement, as
    // the document reaches it through m_pTable from here on.
    doc->m_pTable = CTable::CreateDetached(doc.get()).release();
    ASSERT_TRUE(doc->m_pTable->NewTable(3, 2));
    doc->m_pTable->SetCell(0, 1, WString(u"cell"));
    CDrawRect* bound = Text(CRect(10, 10, 110, 40));
    // Object columns count from 1 and table columns from 0: column 2 here is the cell written
    // above at index 1.
    bound->SetColumn(2);
    bound->SetText(WString(u"cell"), FALSE);
    CDrawRect* other = Text(CRect(10, 60, 110, 90));
    view->Select(bound, TRUE);
    view->Select(other, TRUE);
    doc->SetModifiedFlag(FALSE);
    WString live;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        TextBox(s)->setFocus();
        // The two texts differ, "cell" and empty, so the box starts empty and the typed "xy" is
        // the whole new text for both objects.
        QTest::keyClicks(TextBox(s), QStringLiteral("xy"));
        // Taken before Cancel, since afterwards the object no longer shows whether typing reached
        // it.
        live = other->m_text;
        EXPECT_EQ(doc->m_pTable->GetCurrentRowCell(1), WString(u"xy"));
        Click(s, 2);
    });
    EXPECT_EQ(live, WString(u"xy"));
    // Cancel has to restore three places: the text of both objects, the column binding and the
    // table cell that the bound object wrote through to.
    EXPECT_EQ(bound->m_text, WString(u"cell"));
    EXPECT_EQ(other->m_text, WString());
    EXPECT_EQ(bound->m_nColumn, 2);
    EXPECT_EQ(doc->m_pTable->GetCurrentRowCell(1), WString(u"cell"));
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(TextPageTest, OpeningAndCancellingWritesNothing)
{
    CDrawRect* a = Text(CRect(10, 10, 110, 40));
    SetFaceName(a->m_logfont, QStringLiteral("IPAGothic"));
    view->Select(a, FALSE);
    doc->SetModifiedFlag(FALSE);
    // Comparing the raw bytes covers every field, the face name array included, so even a rewrite
    // that leaves the visible font the same would show.
    const QByteArray before(reinterpret_cast<const char*>(&a->m_logfont), sizeof(LOGFONT));
    Run(ID_OBJECT_PROPERTIES, [](CPropertySheet* s) { Click(s, 2); });
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&a->m_logfont), sizeof(LOGFONT)), before);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TextPageTest, GeneralButtonChangesAreUndoneByCancel)
{
    // With this unit the 50 typed below arrives as a left edge of 50 in the object's own
    // coordinates.
    doc->m_nUnit = 4;
    CDrawRect* a = Text(CRect(10, 10, 110, 40));
    view->Select(a, FALSE);
    QString applyText;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        applyText = s->ApplyButton()->text();
        // The click on 12321 opens a modal sheet and comes back when that is closed. The timer
        // must therefore be queued before the click; it then fires inside the inner event loop and
        // operates the second sheet.
        QTimer::singleShot(0, [&] {
            auto* general = dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
            ASSERT_NE(general, nullptr);
            EXPECT_EQ(general->windowTitle(), QStringLiteral("全般属性設定"));
            Type(Find<QLineEdit>(general, 1008), QStringLiteral("50"));
            Click(general, 1);
        });
        Click(s, 12321);
        // The inner OK has already moved the object while the text sheet is still open; the Cancel
        // that follows must take back that confirmed change too.
        EXPECT_EQ(a->GetNormalizedRect().left, 50);
        Click(s, 2);
    });
    EXPECT_EQ(applyText, QStringLiteral("全般"));
    EXPECT_EQ(a->GetNormalizedRect().left, 10);
    EXPECT_EQ(UndoCount(), 0);
}

// The spin buttons beside the line count, line spacing and character
// spacing show both arrows whole.
TEST_F(TextPageTest, SpinButtonsShowBothArrows)
{
    view->Select(Text(CRect(10, 10, 110, 40)), FALSE);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        for (int id : {1197, 1199, 1201}) {
            SCOPED_TRACE(id);
            ExpectArrowsWhole(Find<QSpinBox>(s, id));
        }
        Click(s, 2);
    });
}

TEST_F(TextPageTest, BoxRulesRefuseWhatTheObjectsCannotTake)
{
    CDrawRect* a = Text(CRect(10, 10, 110, 40));
    a->m_bAutoSize = TRUE;
    a->m_nLine = 1;
    a->m_bSame = TRUE;
    view->Select(a, FALSE);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        auto* lines = Find<QLineEdit>(s, 1196);
        Type(lines, QStringLiteral("0"));  // 0 lines with automatic size
        EXPECT_EQ(lines->text(), QStringLiteral("1"));
        Type(Find<QLineEdit>(s, 1200), QStringLiteral("1000"));
        EXPECT_EQ(a->m_nCharDis, 0);
        Click(s, 1205);  // automatic size off
        // Justify goes with a single line, so the count 2 is accepted and the justify mark gives
        // way, not the other way round.
        Type(lines, QStringLiteral("2"));  // clears justify
        EXPECT_EQ(Find<QCheckBox>(s, 1211)->checkState(), Qt::Unchecked);
        EXPECT_EQ(a->m_nLine, 2);
        // Vertical writing takes the face's vertical variant.
        Click(s, 1210);
        EXPECT_TRUE(GetFaceName(a->m_logfont).startsWith(u'@'));
        Click(s, 1209);
        EXPECT_FALSE(GetFaceName(a->m_logfont).startsWith(u'@'));
        // More than 2000 characters: the message, the text stays.
        TextBox(s)->setPlainText(QString(2001, u'a'));
        // The refused text is dropped whole, not cut to 2000: the box returns to the empty text it
        // had before.
        EXPECT_EQ(TextBox(s)->toPlainText().size(), 0);
        Click(s, 1);
    });
    // Exactly one message for the whole run: the refusals of 0 lines and of the spacing 1000 above
    // are silent.
    EXPECT_EQ(messages, QStringList{QStringLiteral("文字数は2000を超過することができません。")});
    EXPECT_FALSE(a->m_bSame);
    EXPECT_FALSE(a->m_bAutoSize);
}

}  // namespace

// The text as confirmed feeds the input history: the lines that end with a
// line feed, once each, not each state typed on the way; Cancel feeds
// nothing. The list under the box offers the fixed texts, then the history.
TEST_F(TextPageTest, OkFeedsTheConfirmedLinesToTheInputHistory)
{
    doc->m_fixWords = QStringList{QStringLiteral("FIXED")};
    CDrawRect* a = Text(CRect(10, 10, 110, 40));
    view->Select(a, FALSE);
    const auto typeAndClose = [&](const QString& lines, int button) {
        Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
            TextBox(s)->setFocus();
            for (const QString& line : lines.split(u'\n')) {
                // Return is pressed before a line that differs from the first one, so the lines
                // passed in must not repeat the first, or their break would be missing.
                if (line != lines.section(u'\n', 0, 0))
                    QTest::keyClick(TextBox(s), Qt::Key_Return);
                QTest::keyClicks(TextBox(s), line);
            }
            Click(s, button);
        });
    };
    typeAndClose(QStringLiteral("SKIPPED\nTOO"), 2);
    EXPECT_TRUE(doc->m_inputHistory.isEmpty()) << doc->m_inputHistory.join(u'|').toStdString();
    // LINE1 is followed by a line break and enters the history; LINE2 ends the text without one
    // and stays out.
    typeAndClose(QStringLiteral("LINE1\nLINE2"), 1);
    EXPECT_EQ(doc->m_inputHistory, QStringList{QStringLiteral("LINE1")});

    QStringList offered;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        auto* list = Find<QComboBox>(s, 1212);
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        Click(s, 2);
    });
    EXPECT_EQ(offered, (QStringList{QStringLiteral("FIXED"), QStringLiteral("LINE1")}));
}
