// Every box of the program that takes a number, in every dialog and sheet
// page that holds one, is the one number box: each way a text comes in
// (typed, committed by the input method, pasted, dropped) follows its rule
// there; full-width digits count as theirs; a composition is judged once it
// is committed; a refused text leaves the text and the selection as they
// were. And what the dialogs then do with a number that came in so.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include "app/fontbar.h"
#include "image/imageopendialog.h"
#include "image/imgdialogs.h"
#include "image/manualdeskewdlg.h"
#include "sheets/attrdefaultsdlg.h"
#include "sheets/bulktextobjdlg.h"
#include "sheets/numedits.h"
#include "sheets/proptextpage.h"
#include "objects/kdrawrect.h"
#include "sheettest.h"
#include "table/table.h"
#include "table/tabledlgs.h"
#include "table/tableprint.h"
#include "view/griddlgs.h"
#include "view/printposdlg.h"

namespace {

// The ways in, each given the box, the text and where the box stands.
enum class Way { typed, committed, pasted, dropped, refusedOverSelection, refusedReplacingBefore, compositionOnly };

const char* Name(Way w)
{
    switch (w) {
    case Way::typed: return "typed";
    case Way::committed: return "committed";
    case Way::pasted: return "pasted";
    case Way::dropped: return "dropped";
    case Way::refusedOverSelection: return "refused over a selection";
    case Way::refusedReplacingBefore: return "refused replacing the character before the caret";
    case Way::compositionOnly: return "composition started and given up";
    }
    return "";
}

void Commit(QLineEdit* edit, const QString& text, int replaceFrom = 0, int replaceLength = 0)
{
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(edit, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text, replaceFrom, replaceLength);
    QApplication::sendEvent(edit, &commit);
}

// The text, the selection and what the box told while the text came in.
struct After {
    QString text;
    QString selected;
    int changes = 0;
    // The changes told while the composition showed.
    int toldWhileComposing = 0;
};

// The box holds "1"; wholly selected for the ways that go over a
// selection, else with the caret at its end. Plain boxes take every
// character (their data exchange judges the number), the others refuse
// "あ" and "x".
After Enter(QLineEdit* edit, Way way)
{
    edit->setText(QStringLiteral("1"));
    const bool overSelection = way != Way::dropped && way != Way::refusedReplacingBefore;
    // (A drop goes where it is let go, at the end.)
    if (overSelection)
        edit->selectAll();
    else
        edit->setCursorPosition(1);
    QSignalSpy changed(edit, &QLineEdit::textChanged);
    After after;
    switch (way) {
    case Way::typed: {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("５"));
        QApplication::sendEvent(edit, &press);
        break;
    }
    case Way::committed: {
        QInputMethodEvent preedit(QStringLiteral("５"), {});
        QApplication::sendEvent(edit, &preedit);
        after.toldWhileComposing = int(changed.count());
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("５"));
        QApplication::sendEvent(edit, &commit);
        break;
    }
    case Way::pasted:
        QApplication::clipboard()->setText(QStringLiteral("５"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::dropped: {
        QMimeData data;
        data.setText(QStringLiteral("０"));
        const QPoint end(edit->width() - 2, edit->height() / 2);
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        break;
    }
    case Way::refusedOverSelection:
        Commit(edit, QStringLiteral("あ"));
        break;
    case Way::refusedReplacingBefore:
        Commit(edit, QStringLiteral("x"), -1, 1);
        break;
    case Way::compositionOnly: {
        QInputMethodEvent preedit(QStringLiteral("５"), {});
        QApplication::sendEvent(edit, &preedit);
        after.toldWhileComposing = int(changed.count());
        QInputMethodEvent end;
        QApplication::sendEvent(edit, &end);
        break;
    }
    }
    after.text = edit->text();
    after.selected = edit->selectedText();
    after.changes = int(changed.count());
    return after;
}

// What each way gives in a box that takes digits. A plain box takes every
// text; its dialog may select what it then refuses as no number.
void ExpectWays(QLineEdit* edit, const QString& where)
{
    const bool plain = dynamic_cast<CPlainNumEdit*>(edit) != nullptr;
    const struct {
        Way way;
        const char16_t* text;
        const char16_t* selected;
        int changes;
    } table[] = {
        {Way::typed, u"5", u"", 1},
        {Way::committed, u"5", u"", 1},
        {Way::pasted, u"5", u"", 1},
        {Way::dropped, u"10", u"", 1},
        {Way::refusedOverSelection, plain ? u"あ" : u"1", plain ? u"" : u"1", plain ? 1 : 0},
        {Way::refusedReplacingBefore, plain ? u"x" : u"1", u"", plain ? 1 : 0},
        {Way::compositionOnly, u"1", u"1", 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(where.toStdString() + ", " + Name(row.way));
        const After after = Enter(edit, row.way);
        EXPECT_EQ(after.text, QString::fromUtf16(row.text));
        if (!plain || (row.way != Way::refusedOverSelection && row.way != Way::refusedReplacingBefore)) {
            EXPECT_EQ(after.selected, QString::fromUtf16(row.selected));
        }
        EXPECT_EQ(after.changes, row.changes) << "changes told";
        if (row.way == Way::committed || row.way == Way::compositionOnly) {
            EXPECT_EQ(after.toldWhileComposing, 0) << "judged when the composition started";
        }
    }
}

// The boxes of a dialog that are no number boxes: a password, a file name,
// the fixed word of the attribute defaults.
bool TakesText(QLineEdit* edit)
{
    return dynamic_cast<CPasswordEdit*>(edit) || edit->objectName() == QLatin1String("fileNameEdit") ||
           (dynamic_cast<CAttrDefaultsDlg*>(edit->window()) && edit->objectName() == QLatin1String("1106"));
}

// Every line edit of the widget (and of the boxes within it) is a number
// box, and each one enabled takes the ways in (a disabled one's page would
// answer the number as it does for a box it has not enabled); returns how
// many there were.
int ExpectNumberBoxes(QWidget* w, const QString& dialog)
{
    int n = 0;
    for (QLineEdit* edit : w->findChildren<QLineEdit*>()) {
        if (TakesText(edit) || edit->parent()->inherits("QAbstractSpinBox"))
            continue;
        // A combo's field is a number box where the combo takes a number:
        // a font size.
        auto* combo = qobject_cast<QComboBox*>(edit->parent());
        if (combo && !dynamic_cast<CFontSizeCombo*>(combo) &&
            !(dynamic_cast<CPropTextPage*>(combo->parent()) && combo->objectName() == QLatin1String("1203")))
            continue;
        const QString where = dialog + QLatin1Char(' ') + (combo ? static_cast<QWidget*>(combo) : edit)->objectName();
        auto* box = dynamic_cast<CCharFilterEdit*>(edit);
        EXPECT_NE(box, nullptr) << where.toStdString() << " is no number box";
        if (!box)
            continue;
        ++n;
        if (edit->isEnabled() && !edit->isReadOnly())
            ExpectWays(edit, where);
    }
    return n;
}

class NumberBoxesTest : public SheetTest {};

}  // namespace

// The dialogs, each with the number of its number boxes.
TEST_F(NumberBoxesTest, EveryDialogsNumberBoxesTakeEveryWayIn)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        int boxes;
    } dialogs[] = {
        {"PDF page and resolution",
         [] {
             return std::make_unique<CImageOpenDialog>(true, QStringLiteral("bmp"), QString(),
                                                       QStringLiteral("画像|*.bmp;*.pdf||"));
         },
         2},
        {"skew angle", [] { return std::make_unique<CManualDeskewDlg>(); }, 1},
        {"image resolution", [] { return std::make_unique<CImageDpiDlg>(); }, 1},
        {"grid", [] { return std::make_unique<CGridDlg>(4, 10.0, 10.0, RGB(0, 0, 0)); }, 2},
        {"new guide", [] { return std::make_unique<CNewGuideDlg>(); }, 1},
        {"print position",
         [this] {
             auto dlg = std::make_unique<CPrintPosDlg>(doc.get());
             dlg->OnInitDialog();
             return dlg;
         },
         4},
        {"new table data", [] { return std::make_unique<CNewDataDlg>(); }, 2},
        {"cell size", [] { return std::make_unique<CCellSizeDlg>(); }, 2},
        {"bulk text", [] { return std::make_unique<CBulkTextObjDlg>(); }, 2},
        {"attribute defaults", [] { return std::make_unique<CAttrDefaultsDlg>(); }, 4},
    };
    for (const auto& d : dialogs) {
        std::unique_ptr<QWidget> w = d.make();
        EXPECT_EQ(ExpectNumberBoxes(w.get(), QString::fromLatin1(d.name)), d.boxes) << d.name;
    }
}

// The table print's pages: the margins and the page breaks.
TEST_F(NumberBoxesTest, TablePrintPagesNumberBoxesTakeEveryWayIn)
{
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(3, 3));
    CLBPageSetupPage setup;
    setup.m_pTable = table.get();
    setup.OnInitDialog();
    EXPECT_EQ(ExpectNumberBoxes(&setup, QStringLiteral("page setup")), 4);
    CLBBreakPage breaks;
    breaks.m_pTable = table.get();
    breaks.OnInitDialog();
    EXPECT_EQ(ExpectNumberBoxes(&breaks, QStringLiteral("page breaks")), 2);
}

// The text object's sheet, the shape's and the general one: every page's
// number boxes.
TEST_F(NumberBoxesTest, AttributeSheetsNumberBoxesTakeEveryWayIn)
{
    const struct {
        const char* name;
        std::function<CDrawObj*()> make;
        int boxes;
        UINT command = ID_OBJECT_PROPERTIES;
    } objects[] = {
        {"text", [this] { return Text(CRect(10, 10, 200, 60)); }, 6},
        {"general", [this] { return Text(CRect(10, 10, 200, 60)); }, 4, ID_OBJECT_GENERAL_PROPERTIES},
        {"shape", [this] {
             auto* r = new CKDrawRect(CRect(10, 10, 200, 60), doc.get());
             doc->AddObject(r);
             return r;
         }, 5},
    };
    for (const auto& o : objects) {
        CDrawObj* obj = o.make();
        view->Select(obj, FALSE);
        int boxes = 0;
        Run(o.command, [&](CPropertySheet* s) {
            for (int i = 0; i < s->GetPageCount(); ++i) {
                s->SetActivePage(i);
                QApplication::processEvents();
            }
            boxes = ExpectNumberBoxes(s, QString::fromLatin1(o.name));
        });
        EXPECT_TRUE(sheetSeen) << o.name;
        EXPECT_EQ(boxes, o.boxes) << o.name;
    }
}

// What a dialog does with a number committed by the input method in its
// full-width form over the selected value: it takes that number, no message
// comes while the composition shows or after.
TEST_F(NumberBoxesTest, DialogsTakeACommittedFullWidthNumber)
{
    const auto composeOver = [](QLineEdit* edit, const QString& wide, QStringList* messages, int* whileComposing) {
        edit->setFocus();
        edit->selectAll();
        QInputMethodEvent preedit(wide, {});
        QApplication::sendEvent(edit, &preedit);
        *whileComposing = int(messages->size());
        QInputMethodEvent commit;
        commit.setCommitString(wide);
        QApplication::sendEvent(edit, &commit);
    };
    int whileComposing = -1;
    {
        SCOPED_TRACE("bulk text");
        CBulkTextObjDlg dlg;
        bool okEnabled = false;
        QTimer::singleShot(0, [&] {
            composeOver(Find<QLineEdit>(&dlg, 1106), QStringLiteral("５"), &messages, &whileComposing);
            okEnabled = Find<QPushButton>(&dlg, 1)->isEnabled();
            Click(&dlg, 1);
            if (dlg.isVisible())
                dlg.reject();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(whileComposing, 0);
        EXPECT_TRUE(okEnabled);
        EXPECT_EQ(dlg.m_nRows, 5);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    }
    {
        SCOPED_TRACE("new table data");
        messages.clear();
        CNewDataDlg dlg;
        QTimer::singleShot(0, [&] {
            composeOver(Find<QLineEdit>(&dlg, 1010), QStringLiteral("５"), &messages, &whileComposing);
            Click(&dlg, 1);
            if (dlg.isVisible())
                dlg.reject();
        });
        EXPECT_EQ(dlg.exec(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_nRows, 5);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    }
    {
        SCOPED_TRACE("print position");
        CPrintPosDlg dlg(doc.get());
        dlg.OnInitDialog();
        QLineEdit* scale = Find<QLineEdit>(&dlg, 1110);
        composeOver(scale, QStringLiteral("１．５"), &messages, &whileComposing);
        EXPECT_EQ(scale->text(), QStringLiteral("1.5"));
    }
    {
        SCOPED_TRACE("PDF page");
        CImageOpenDialog dlg(true, QStringLiteral("bmp"), QString(), QStringLiteral("画像|*.bmp;*.pdf||"));
        QLineEdit* page = Find<QLineEdit>(&dlg, 1009);
        composeOver(page, QStringLiteral("３"), &messages, &whileComposing);
        EXPECT_EQ(page->text(), QStringLiteral("3"));
    }
}
