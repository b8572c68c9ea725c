// The attribute defaults of new text objects: loaded from and written to
// the profile, the enabling rules, the refused font size, the document's
// fixed texts, and colours reaching the dialog while it runs.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include "app/fontbar.h"
#include "app/layboardapp.h"
#include "platform/profile.h"
#include "sheets/attrdefaultsdlg.h"
#include "sheets/colorctrls.h"
#include "sheettest.h"
#include "tests/common/modal.h"

namespace {

// The profile section that these tests read and write; the dialog and new text objects meet there.
const QString kEnviron = QStringLiteral("Environ");

// Adds an application object to the sheet fixture, because the dialog is run with both an
// application and a document. The document, the view and the collected messages come from
// SheetTest.
class AttrDefaultsTest : public SheetTest {
protected:
    // The base is set up first, then the application. The date formats are built here because the
    // tests pick entries from m_dateFormats by index.
    void SetUp() override
    {
        SheetTest::SetUp();
        app = std::make_unique<CLayboardApp>();
        app->BuildDateFormatList();
    }
    // Undoes SetUp in reverse: the application goes before the base takes down what it set up.
    void TearDown() override
    {
        app.reset();
        SheetTest::TearDown();
    }
    // Runs the command's dialog; act works it while it is open.
    void RunDialog(const std::function<void(CAttrDefaultsDlg*)>& act)
    {
        // The callback has to be queued before the dialog is started, because the call that runs
        // the dialog returns only once it has closed. Every act passed in therefore ends with a
        // click on OK or Cancel.
        OnNextModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<CAttrDefaultsDlg*>(w);
            // A failed ASSERT leaves only this lambda, so act is not run on a wrong window.
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(app->m_pAttrDefaultsDlg, dlg);
            act(dlg);
        });
        RunAttrDefaultsDialog(app.get(), doc.get());
        // The application's pointer is set only for the length of the run. Left set, it would make
        // later code take the dialog for still open.
        EXPECT_EQ(app->m_pAttrDefaultsDlg, nullptr);
    }
    // Replaces the text of a line edit or of an editable combo box. The old text is selected
    // first, so the first key overwrites it, and the keys are sent one by one so that the dialog's
    // checks run on each. A combo box that is not editable has no line edit and fails the
    // assertion.
    static void TypeInto(QWidget* w, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            edit = combo->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static bool Enabled(QWidget* dlg, int id) { return Find<QWidget>(dlg, id)->isEnabled(); }
    // The fixed texts in the order of the list's rows, so a comparison checks their order as well
    // as their content.
    static QStringList Entries(QWidget* dlg)
    {
        QStringList texts;
        auto* list = Find<QListWidget>(dlg, 1152);
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }
    // Held by pointer so that SetUp can create it after the base and TearDown can destroy it
    // before.
    std::unique_ptr<CLayboardApp> app;
};

// Nothing is stored beforehand, so the dialog has to open on its built-in defaults. The values are
// copied into locals while it is open and compared after it has closed. The locals start with
// values that differ from the expected ones, so a callback that never ran fails the test.
TEST_F(AttrDefaultsTest, OpensOnTheDefaultsAndWritesEveryValueInOrder)
{
    QString face, size;
    int hor = -1, ver = -1, line = -1;
    bool horiz = false, autoSize = false;
    RunDialog([&](CAttrDefaultsDlg* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("属性初期値設定"));
        Find<CFontNameCombo>(dlg, 1394)->GetComboText(face);
        Find<CFontSizeCombo>(dlg, 1395)->GetComboText(size);
        hor = Find<QComboBox>(dlg, 1407)->currentIndex();
        ver = Find<QComboBox>(dlg, 1408)->currentIndex();
        line = Find<QLineEdit>(dlg, 1401)->text().toInt();
        horiz = Find<QRadioButton>(dlg, 1411)->isChecked();
        autoSize = Find<QCheckBox>(dlg, 1414)->isChecked();
        // The unused column list stays empty and disabled.
        EXPECT_FALSE(Enabled(dlg, 1036));
        EXPECT_EQ(Find<QComboBox>(dlg, 1036)->count(), 0);
        // Nothing was edited, yet OK has to write every key; the profile checks further down
        // depend on that.
        Click(dlg, IDOK);
    });
    EXPECT_EQ(face, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(size, QStringLiteral("20"));
    EXPECT_EQ(hor, 1);
    EXPECT_EQ(ver, 1);
    EXPECT_EQ(line, 1);
    EXPECT_TRUE(horiz);
    EXPECT_TRUE(autoSize);

    // The order new text objects read them in.
    CAttrDefaultsDlg dlg;
    // A dialog that is never shown is enough here: LoadDefaults fills the members, and GetEntries
    // then lists the keys.
    dlg.LoadDefaults();
    QStringList keys;
    for (const CAttrDefaultsDlg::Entry& e : dlg.GetEntries())
        keys.append(QString::fromLatin1(e.key));
    EXPECT_EQ(keys, QStringList({"Horiz", "Hor", "Ver", "Color", "Line", "Same", "Trans", "CharDis", "LineDis",
                                 "Fix", "FontName", "FontSize", "Bold", "Italic", "Underline", "AutoSize",
                                 "Replace", "AutoDateView", "DateFormat"}));
    // Horiz is 0 although the horizontal button was checked: in the profile 0 stands for
    // horizontal and 1 for vertical.
    const std::pair<const char*, int> ints[] = {
        {"Horiz", 0},   {"Hor", 1}, {"Ver", 1},     {"Color", 0},       {"Line", 1},        {"Same", 0},
        {"Trans", 0},   {"CharDis", 0}, {"LineDis", 0}, {"Fix", 0},     {"FontSize", 20},   {"Bold", 0},
        {"Italic", 0},  {"Underline", 0}, {"AutoSize", 1}, {"Replace", 0}, {"AutoDateView", 0}};
    // The fallback -99 is none of the expected values, so a key that was not written fails instead
    // of passing for a stored 0.
    for (auto [key, value] : ints)
        EXPECT_EQ(GetProfileInt(kEnviron, QString::fromLatin1(key), -99), value) << key;
    EXPECT_EQ(GetProfileString(kEnviron, QStringLiteral("FontName")), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(GetProfileString(kEnviron, QStringLiteral("DateFormat")), QStringLiteral("yyyy"));
}

// Follows the values from the dialog through the profile into a new text object, then back into a
// second run of the dialog. Each control gets a value other than its default, so one that is not
// carried over shows up.
TEST_F(AttrDefaultsTest, TheNextNewTextObjectTakesWhatWasSet)
{
    RunDialog([&](CAttrDefaultsDlg* dlg) {
        Click(dlg, 1412);        // vertical
        Click(dlg, 1414);        // automatic size off
        Click(dlg, 1397);        // bold
        Click(dlg, 1291);        // transparent
        Click(dlg, 1142);        // erase the background
        // Three lines are typed only to be overruled: the automatic date chosen below sets the
        // count to 1, and the object is expected to have 1.
        TypeInto(Find<QWidget>(dlg, 1401), QStringLiteral("3"));
        TypeInto(Find<QWidget>(dlg, 1403), QStringLiteral("4"));
        TypeInto(Find<QWidget>(dlg, 1405), QStringLiteral("5"));
        // The size box takes keys only because automatic size was switched off above; with one
        // line and automatic size it is disabled.
        TypeInto(Find<QWidget>(dlg, 1395), QStringLiteral("36"));
        auto* hor = Find<QComboBox>(dlg, 1407);
        hor->setFocus();
        // End goes to the last entry, which is index 2, the value expected in m_nHor.
        QTest::keyClick(hor, Qt::Key_End);
        Click(dlg, 1437);        // automatic date: the line count becomes 1
        auto* dates = Find<QComboBox>(dlg, 1033);
        dates->setCurrentIndex(2);
        // Sets the colour directly, without going through a colour chooser.
        dlg->SetColor(RGB(10, 20, 30));
        Click(dlg, IDOK);
    });
    const QStringList formats = app->m_dateFormats;
    // The profile holds the text of the date format, not its index, so a stored choice is looked
    // up in the list again when the dialog opens.
    EXPECT_EQ(GetProfileString(kEnviron, QStringLiteral("DateFormat")), formats[2]);

    // The constructor reads the stored defaults, so the object must be created after OK. It is
    // never added to the document, which is why the test deletes it.
    auto* obj = new CDrawRect(CRect(10, 10, 200, 60), doc.get());
    // 1 is vertical, as chosen with button 1412.
    EXPECT_EQ(obj->m_bHoriz, 1);
    EXPECT_EQ(obj->m_nHor, 2);
    EXPECT_EQ(obj->m_nVer, 1);
    EXPECT_EQ(obj->m_nLine, 1);
    EXPECT_EQ(obj->m_nCharDis, 4);
    EXPECT_EQ(obj->m_nLineDis, 5);
    EXPECT_EQ(obj->m_bAutoSize, 0);
    EXPECT_EQ(obj->m_bTrans, 1);
    EXPECT_EQ(obj->m_bReplace, 1);
    // The size typed in the dialog arrives unconverted and positive: 36 stays 36.
    EXPECT_EQ(obj->m_logfont.lfHeight, 36);
    EXPECT_EQ(obj->m_logfont.lfWeight, FW_BOLD);
    EXPECT_EQ(obj->m_logfont.lfItalic, 0);
    EXPECT_EQ(obj->m_color, RGB(10, 20, 30));
    EXPECT_EQ(obj->m_bAutoDateView, 1);
    EXPECT_EQ(obj->m_strDateFormat, formats[2]);
    delete obj;

    // The next run shows what was stored.
    int hor = -1, dateIndex = -1;
    bool vertical = false;
    RunDialog([&](CAttrDefaultsDlg* dlg) {
        hor = Find<QComboBox>(dlg, 1407)->currentIndex();
        dateIndex = Find<QComboBox>(dlg, 1033)->currentIndex();
        vertical = Find<QRadioButton>(dlg, 1412)->isChecked();
        EXPECT_EQ(dlg->GetColor(), RGB(10, 20, 30));
        // Cancel is enough, since this run only looks at what the first one stored.
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(hor, 2);
    EXPECT_EQ(dateIndex, 2);
    EXPECT_TRUE(vertical);
}

// Here the object is made by drawing with the text tool, not by calling the constructor, so the
// flag is checked on the path a user takes.
TEST_F(AttrDefaultsTest, TheFixedFlagReachesTheNextTextObjectDrawnWithTheTextTool)
{
    RunDialog([&](CAttrDefaultsDlg* dlg) {
        Click(dlg, 1090);
        Click(dlg, IDOK);
    });
    EXPECT_EQ(GetProfileInt(kEnviron, QStringLiteral("Fix"), -1), 1);
    view->m_bActive = TRUE;
    SetCurrentTool(toolText);
    QWidget* w = view->viewport();
    // Sends a mouse event straight to the viewport and returns when it has been handled. button is
    // the one that caused the event and buttons are those still held: a move has none and the left
    // one, the release has the left one and none.
    auto send = [w](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton);
    // Four moves lead from (65, 50) to (140, 80), the point where the button is then released.
    for (int i = 1; i <= 4; ++i)
        send(QEvent::MouseMove, QPoint(40 + 25 * i, 40 + 10 * i), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(140, 80), Qt::LeftButton, Qt::NoButton);
    // The current tool is not part of the fixture's own state, so it is put back before the ASSERT
    // below can end the test early.
    SetCurrentTool(toolSelect);
    ASSERT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(doc->GetObjects().first()->m_bFix, TRUE);
}

// A value that no list entry or range covers must not reach the controls: the unknown date text
// gives entry 0, Hor 7 gives 1 and Line -3 gives 1.
TEST_F(AttrDefaultsTest, StoredValuesOutOfTheListsOpenOnTheirDefaults)
{
    WriteProfileString(kEnviron, QStringLiteral("DateFormat"), QStringLiteral("no such picture"));
    WriteProfileInt(kEnviron, QStringLiteral("Hor"), 7);
    WriteProfileInt(kEnviron, QStringLiteral("Line"), -3);
    CAttrDefaultsDlg dlg;
    dlg.LoadDefaults();
    EXPECT_EQ(dlg.m_nDateFormat, 0);
    EXPECT_EQ(dlg.m_nHor, 1);
    EXPECT_EQ(dlg.m_nLine, 1);
}

// The dialog and the text object each read the profile. Comparing them with one another catches a
// range changed on one side only; the fixed values at the end catch both changing together.
TEST_F(AttrDefaultsTest, TheDialogOpensOnWhatTheNextTextObjectStartsWith)
{
    // Set, unset and out of their ranges (those give their defaults).
    const struct {
        const char* key;
        int value;
    } stored[] = {{"Horiz", 1},     {"Hor", 2},    {"Ver", 3},       {"Color", 0x7F123456}, {"Line", 10000},
                  {"Same", 5},      {"Trans", 1},  {"CharDis", 999}, {"LineDis", -1},       {"AutoSize", 0},
                  {"Replace", 1},   {"Bold", 1},   {"Italic", 0},    {"Underline", 2}};
    for (const auto& s : stored)
        WriteProfileInt(kEnviron, QString::fromLatin1(s.key), s.value);
    CAttrDefaultsDlg dlg;
    dlg.LoadDefaults();
    // Created after the profile was written, because the object takes its defaults when it is
    // made.
    const CDrawRect* text = Text(CRect(10, 10, 110, 40));
    EXPECT_EQ(dlg.m_nHoriz, text->m_bHoriz);
    EXPECT_EQ(dlg.m_nHor, text->m_nHor);
    EXPECT_EQ(dlg.m_nVer, text->m_nVer);
    EXPECT_EQ(dlg.GetColor(), text->m_color);
    EXPECT_EQ(dlg.m_nLine, text->m_nLine);
    EXPECT_EQ(dlg.m_bSame, text->m_bSame);
    EXPECT_EQ(dlg.m_bTrans, text->m_bTrans);
    EXPECT_EQ(dlg.m_nCharDis, text->m_nCharDis);
    EXPECT_EQ(dlg.m_nLineDis, text->m_nLineDis);
    EXPECT_EQ(dlg.m_bAutoSize, text->m_bAutoSize);
    EXPECT_EQ(dlg.m_bReplace, text->m_bReplace);
    EXPECT_EQ(dlg.m_bBold, text->m_logfont.lfWeight == FW_BOLD ? TRUE : FALSE);
    // The LOGFONT flags are single bytes; the cast gives both sides the same type for the
    // comparison.
    EXPECT_EQ(dlg.m_bItalic, BOOL(text->m_logfont.lfItalic));
    EXPECT_EQ(dlg.m_bUnderline, BOOL(text->m_logfont.lfUnderline));
    // And those are the stored values kept to their ranges.
    EXPECT_EQ(dlg.m_nHoriz, 1);
    EXPECT_EQ(dlg.m_nHor, 2);
    EXPECT_EQ(dlg.m_nVer, 1);
    // Only the low three bytes make up the colour, so 0x7F123456 comes out as 0x123456.
    EXPECT_EQ(dlg.GetColor(), COLORREF(0x123456));
    EXPECT_EQ(dlg.m_nLine, 1);
    EXPECT_EQ(dlg.m_bSame, TRUE);
    EXPECT_EQ(dlg.m_nCharDis, 999);
    EXPECT_EQ(dlg.m_nLineDis, 0);
    EXPECT_EQ(dlg.m_bAutoSize, FALSE);
    EXPECT_EQ(dlg.m_bUnderline, TRUE);
}

// One long walk through the dialog: each step starts from the state the previous one left, so the
// steps cannot be reordered or taken out singly.
TEST_F(AttrDefaultsTest, EnablingRulesFollowTheLinesSizeDateAndJustification)
{
    RunDialog([&](CAttrDefaultsDlg* dlg) {
        // One line with automatic size: no justification, no line spacing,
        // no size box.
        EXPECT_TRUE(Enabled(dlg, 1414));
        EXPECT_FALSE(Enabled(dlg, 1413));
        EXPECT_FALSE(Enabled(dlg, 1405));
        EXPECT_FALSE(Enabled(dlg, 1395));
        EXPECT_TRUE(Enabled(dlg, 1403));
        EXPECT_FALSE(Enabled(dlg, 1033));

        // A line count of 0 is refused while the size is automatic.
        TypeInto(Find<QWidget>(dlg, 1401), QStringLiteral("0"));
        // The refused 0 replaces the selected text for a moment, then the box is set back to 1.
        EXPECT_EQ(Find<QLineEdit>(dlg, 1401)->text(), QStringLiteral("1"));

        // Size by hand: justification and the size box come back; justified
        // horizontal text has no horizontal alignment and no char spacing.
        Click(dlg, 1414);
        EXPECT_TRUE(Enabled(dlg, 1413));
        EXPECT_TRUE(Enabled(dlg, 1395));
        // Justification fills the text's own direction. Horizontal text thus loses the horizontal
        // alignment, and the vertical text chosen next loses the vertical one and gets the
        // horizontal one back.
        Click(dlg, 1413);
        EXPECT_FALSE(Enabled(dlg, 1407));
        EXPECT_TRUE(Enabled(dlg, 1408));
        EXPECT_FALSE(Enabled(dlg, 1403));
        Click(dlg, 1412);
        EXPECT_TRUE(Enabled(dlg, 1407));
        EXPECT_FALSE(Enabled(dlg, 1408));

        // Two lines: justification is switched off, line spacing opens.
        TypeInto(Find<QWidget>(dlg, 1401), QStringLiteral("2"));
        // Justification needs a single line, so the check mark is taken off as well as the box
        // disabled. The character spacing that it had closed opens again.
        EXPECT_FALSE(Find<QCheckBox>(dlg, 1413)->isChecked());
        EXPECT_FALSE(Enabled(dlg, 1413));
        EXPECT_TRUE(Enabled(dlg, 1405));
        EXPECT_TRUE(Enabled(dlg, 1403));
        // With 0 lines and the size by hand, automatic size is unavailable.
        TypeInto(Find<QWidget>(dlg, 1401), QStringLiteral("0"));
        EXPECT_EQ(Find<QLineEdit>(dlg, 1401)->text(), QStringLiteral("0"));
        // This is the other half of the rule above: 0 lines and automatic size exclude each other,
        // whichever comes first.
        EXPECT_FALSE(Enabled(dlg, 1414));

        // Automatic date: one line, the date list instead of the fixed texts.
        Click(dlg, 1437);
        // The count goes from 0 to 1 and is then locked, because an automatic date takes one line.
        EXPECT_EQ(Find<QLineEdit>(dlg, 1401)->text(), QStringLiteral("1"));
        EXPECT_FALSE(Enabled(dlg, 1401));
        EXPECT_TRUE(Enabled(dlg, 1033));
        EXPECT_FALSE(Enabled(dlg, 1106));
        EXPECT_FALSE(Enabled(dlg, 1152));
        Click(dlg, IDCANCEL);
    });
}

// Makes three changes, to the automatic size, the fixed texts and the font size, and leaves with
// Cancel after two refused OKs. This shows that a refused OK has not written a part of them
// already.
TEST_F(AttrDefaultsTest, FontSizeZeroIsRefusedAndCancelWritesNothing)
{
    doc->m_fixWords = {QStringLiteral("A")};
    bool stayedOpen = false;
    RunDialog([&](CAttrDefaultsDlg* dlg) {
        // Opens the size box, which is disabled while the size is automatic.
        Click(dlg, 1414);
        TypeInto(Find<QWidget>(dlg, 1106), QStringLiteral("B"));
        Click(dlg, 1149);
        for (const QString& bad : {QStringLiteral("0"), QStringLiteral("abc")}) {
            TypeInto(Find<QWidget>(dlg, 1395), bad);
            // Cleared in each round, so the count of 1 below belongs to this press of OK alone.
            messages.clear();
            Click(dlg, IDOK);
            ASSERT_EQ(messages.size(), 1) << bad.toStdString();
            EXPECT_EQ(messages[0], QStringLiteral("ﾌｫﾝﾄの大きさは、1～999の間で指定してください。"));
        }
        stayedOpen = dlg->isVisible();
        Click(dlg, IDCANCEL);
    });
    EXPECT_TRUE(stayedOpen);
    // Neither the profile nor the fixed texts changed.
    EXPECT_EQ(GetProfileInt(kEnviron, QStringLiteral("FontSize"), -99), -99);
    EXPECT_EQ(GetProfileInt(kEnviron, QStringLiteral("AutoSize"), -99), -99);
    EXPECT_EQ(doc->m_fixWords, QStringList{QStringLiteral("A")});
}

// The dialog edits a copy of the fixed texts, and the document gets it on OK. The test fills the
// list to its limit of five, so that the next new text has to push one out.
TEST_F(AttrDefaultsTest, FixedTextsAddedAndDeletedReachTheDocumentOnOK)
{
    doc->m_fixWords = {"one", "two", "three", "four", "five"};
    // Cleared so that the last check can tell whether taking over the fixed texts marks the
    // document as changed; it must not.
    doc->SetModifiedFlag(FALSE);
    QStringList afterAdd, afterDelete;
    RunDialog([&](CAttrDefaultsDlg* dlg) {
        EXPECT_EQ(Entries(dlg), doc->m_fixWords);
        // A text the list has already (in any case) is not added again.
        TypeInto(Find<QWidget>(dlg, 1106), QStringLiteral("TWO"));
        Click(dlg, 1149);
        EXPECT_EQ(Entries(dlg).size(), 5);
        // The box is emptied even though the text was not added.
        EXPECT_TRUE(Find<QLineEdit>(dlg, 1106)->text().isEmpty());
        // A sixth drops the oldest.
        TypeInto(Find<QWidget>(dlg, 1106), QStringLiteral("six"));
        Click(dlg, 1149);
        afterAdd = Entries(dlg);
        auto* list = Find<QListWidget>(dlg, 1152);
        list->setFocus();
        list->setCurrentRow(0);
        // Row 0 holds "two" at this point, since "one" was dropped when "six" came in.
        QTest::keyClick(list, Qt::Key_Delete);
        afterDelete = Entries(dlg);
        Click(dlg, IDOK);
    });
    EXPECT_EQ(afterAdd, QStringList({"two", "three", "four", "five", "six"}));
    EXPECT_EQ(afterDelete, QStringList({"three", "four", "five", "six"}));
    EXPECT_EQ(doc->m_fixWords, afterDelete);
    EXPECT_FALSE(doc->IsModified());
}

// The same view command has two targets: the open dialog while it runs, the selected objects
// otherwise. The object is selected throughout, so a command that reached both would change its
// colour too.
TEST_F(AttrDefaultsTest, ColourCommandWhileTheDialogRunsSetsOnlyItsColour)
{
    CDrawRect* obj = Text(CRect(10, 10, 110, 40));
    obj->m_color = RGB(1, 2, 3);
    view->Select(obj, FALSE);
    doc->SetModifiedFlag(FALSE);
    COLORREF shown = 0;
    RunDialog([&](CAttrDefaultsDlg* dlg) {
        view->SendViewCommand(ID_COLOR_PALETTE_BLACK + 9);  // red
        shown = dlg->GetColor();
        Click(dlg, IDOK);
    });
    // The dialog showed the new colour at once, and OK then stored it as the default for new text
    // objects.
    EXPECT_EQ(shown, RGB(255, 0, 0));
    EXPECT_EQ(obj->m_color, RGB(1, 2, 3));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(GetProfileInt(kEnviron, QStringLiteral("Color"), -1), int(RGB(255, 0, 0)));
    // Without the dialog the selection takes the colour again.
    view->SendViewCommand(ID_COLOR_PALETTE_BLACK + 9);
    // Shows that the end of the dialog's run gives the command back to the selection.
    EXPECT_EQ(obj->m_color, RGB(255, 0, 0));
}

}  // namespace
