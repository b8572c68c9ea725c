// Find and replace in the real main frame: the order of the matches over text
// objects and table cells, the options, the scope, replacing one match and
// all of them with their undo, and objects deleted while the dialog is open.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "app/finddlg.h"
#include "layoutframe.h"
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "components/grid/spreadgrid.h"
#include "objects/image.h"
#include "objects/drawbook.h"
#include "objects/drawrect.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "resources/resource.h"
#include "table/table.h"
#include "table/tableview.h"
#include "view/layboardview.h"
#include "view/programframe.h"
#include "tests/common/docfixture.h"
#include "tests/common/tableobject.h"

namespace {

using FindReplaceTest = LayoutFrameTest;

TEST_F(FindReplaceTest, ObjectsFirstThenCellsThenAsksToStartAgain)
{
    CDrawRect* a = addText(u"東京本社");
    addText(u"大阪", 200);
    // Far down the image: found, it is scrolled into view.
    CDrawRect* c = addText(u"東京支店", 2800);
    giveTable({{u"札幌", u"x"}, {u"x", u"東京都"}});
    auto* dlg = open<CFindDlg>(ID_EDIT_FIND, QStringLiteral("東京"));
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->m_checkText->isChecked());
    EXPECT_TRUE(dlg->m_checkTable->isChecked());

    click(dlg, 1332);
    EXPECT_EQ(selection(), CDrawObjList{a});
    click(dlg, 1332);
    EXPECT_EQ(selection(), CDrawObjList{c});
    EXPECT_GT(layout->GetScrollPosition().y, 0);
    CRect rc = c->m_position;
    layout->DocToClient(rc);
    EXPECT_TRUE(layout->GetClientRect().PtInRect(rc.TopLeft()));

    click(dlg, 1332);
    EXPECT_EQ(doc->GetTable()->m_search.nCurRow, 1);
    EXPECT_EQ(doc->GetTable()->m_search.nCurCol, 1);
    EXPECT_TRUE(tableView->GetGrid()->IsVisible(3, 2, FALSE));
    EXPECT_TRUE(messages.isEmpty());

    answers = {IDYES};
    click(dlg, 1332);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("検索条件に一致する文字列が見つかりませんでした。もう一度はじめから検索しますか？"));
    EXPECT_TRUE(dlg->isVisible());
    click(dlg, 1332);
    EXPECT_EQ(selection(), CDrawObjList{a});

    // No at the question closes the dialog.
    click(dlg, 1332);
    click(dlg, 1332);
    click(dlg, 1332);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(shown<CFindDlg>(), nullptr);
}

TEST_F(FindReplaceTest, CaseWidthAndWholeOptions)
{
    struct Case {
        const char16_t* text;
        const char* word;
        bool matchCase, matchWidth, whole;
        bool found;
    };
    const Case cases[] = {
        {u"ABC", "abc", false, false, false, true},
        {u"ABC", "abc", true, false, false, false},
        {u"ＡＢＣ", "abc", false, false, false, true},   // full-width form of a half-width word
        {u"ＡＢＣ", "ABC", false, true, false, false},
        {u"ｱｲｳ", "アイウ", false, false, false, true},
        {u"xabcx", "abc", false, false, true, false},
        {u"abc", "ABC", false, false, true, true},
    };
    for (const Case& k : cases) {
        doc->DeleteContents();
        ASSERT_TRUE(SetBackground(*doc, PlainPicture(200, 200)));
        CDrawRect* obj = addText(k.text);
        auto* dlg = open<CFindDlg>(ID_EDIT_FIND, QString::fromUtf8(k.word));
        ASSERT_TRUE(dlg);
        dlg->m_checkCase->setChecked(k.matchCase);
        dlg->m_checkWidth->setChecked(k.matchWidth);
        dlg->m_checkWhole->setChecked(k.whole);
        messages.clear();
        answers = {IDYES};
        layout->Select(nullptr, FALSE);
        click(dlg, 1332);
        EXPECT_EQ(selection() == CDrawObjList{obj}, k.found) << k.word;
        EXPECT_EQ(messages.isEmpty(), k.found) << k.word;
        dlg->close();
    }
}

TEST_F(FindReplaceTest, TwoSelectedObjectsAreTheScope)
{
    CDrawRect* a = addText(u"abc");
    CDrawRect* b = addText(u"abc", 150);
    CDrawRect* c = addText(u"abc", 260);
    layout->Select(b, FALSE);
    layout->Select(c, TRUE);
    auto* dlg = open<CFindDlg>(ID_EDIT_FIND, QStringLiteral("abc"));
    click(dlg, 1332);
    EXPECT_EQ(selection(), CDrawObjList{b});
    click(dlg, 1332);
    EXPECT_EQ(selection(), CDrawObjList{c});
    click(dlg, 1332);
    EXPECT_EQ(messages.size(), 1);
    // One selected object: the whole document.
    layout->Select(c, FALSE);
    dlg = open<CFindDlg>(ID_EDIT_FIND, QStringLiteral("abc"));
    ASSERT_TRUE(dlg);
    click(dlg, 1332);
    EXPECT_EQ(selection(), CDrawObjList{a});
}

TEST_F(FindReplaceTest, ReplaceFindsFirstThenReplacesAndMovesOn)
{
    CDrawRect* a = addText(u"ab-ab");
    CDrawRect* b = addText(u"AB", 150);
    giveTable({{u"ab"}});
    auto* dlg = open<CReplaceDlg>(ID_EDIT_REPLACE, QStringLiteral("ab"));
    ASSERT_TRUE(dlg);
    dlg->m_editReplace->setText(QStringLiteral("x"));
    click(dlg, 1334);  // no match yet: only finds
    EXPECT_EQ(a->m_text, W(u"ab-ab"));
    EXPECT_EQ(selection(), CDrawObjList{a});
    click(dlg, 1334);
    EXPECT_EQ(a->m_text, W(u"x-x"));
    EXPECT_EQ(selection(), CDrawObjList{b});
    click(dlg, 1334);
    EXPECT_EQ(b->m_text, W(u"x"));  // the spelling matched is what is replaced
    EXPECT_TRUE(dlg->m_bMatchPending);
    EXPECT_FALSE(dlg->m_bMatchInText);
    click(dlg, 1334);
    EXPECT_EQ(doc->GetTable()->GetCell(0, 0), W(u"x"));
    EXPECT_EQ(messages.size(), 1);

    // Each text replacement is an undo step of the document; the cell's is
    // the table's.
    EXPECT_EQ(doc->GetUndoGroups().size(), 2);
    frame->SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(b->m_text, W(u"AB"));
    EXPECT_EQ(a->m_text, W(u"x-x"));
    doc->GetTable()->UndoStep();
    EXPECT_EQ(doc->GetTable()->GetCell(0, 0), W(u"ab"));
}

TEST_F(FindReplaceTest, ReplaceAllIsOneUndoStepAndReplacesEachObjectOnce)
{
    CDrawRect* a = addText(u"ab ab");
    CDrawRect* b = addText(u"none", 150);
    CDrawRect* c = addText(u"xAb", 260);
    giveTable({{u"ab", u"q"}});
    auto* dlg = open<CReplaceDlg>(ID_EDIT_REPLACE, QStringLiteral("ab"));
    ASSERT_TRUE(dlg);
    dlg->m_editReplace->setText(QStringLiteral("xab"));
    click(dlg, 1332);
    click(dlg, 1332);  // the current match is the last object: the others follow round
    EXPECT_EQ(selection(), CDrawObjList{c});
    doc->SetModifiedFlag(FALSE);
    click(dlg, 1337);
    EXPECT_EQ(a->m_text, W(u"xab xab"));
    EXPECT_EQ(b->m_text, W(u"none"));
    EXPECT_EQ(c->m_text, W(u"xxab"));
    EXPECT_EQ(doc->GetTable()->GetCell(0, 0), W(u"xab"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(doc->GetUndoGroups().size(), 1);
    frame->SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(a->m_text, W(u"ab ab"));
    EXPECT_EQ(c->m_text, W(u"xAb"));

    // Afterwards the next step goes on in the table.
    click(dlg, 1332);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(dlg->m_bMatchInText);

    // Nothing to replace: no undo step and nothing modified.
    dlg->m_editWord->setText(QStringLiteral("zzz"));
    doc->SetModifiedFlag(FALSE);
    dlg->m_checkTable->setChecked(false);
    click(dlg, 1337);
    EXPECT_EQ(doc->GetUndoGroups().size(), 0);
    EXPECT_FALSE(doc->IsModified());
}

namespace {
// Counts the paints a widget gets.
struct PaintCount : QObject {
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};
} // namespace

TEST_F(FindReplaceTest, ReplacingInTheTableRefreshesTheTableObjectAndTheBoundText)
{
    giveTable({{u"東京都", u"1"}, {u"東京府", u"2"}, {u"大阪府", u"3"}});
    CDrawRect* bound = addText(u"");
    bound->m_nColumn = 1;
    auto* book = new CDrawBook(CRect(40, 200, 400, 320), doc.get());
    ASSERT_TRUE(doc->AddObject(book));
    book->m_columns.resize(1);
    book->m_columns[0].nColumn = 1;
    book->m_columns[0].dWidth = 360;
    book->m_nRows = 3;
    book->LayoutColumns(FALSE);
    doc->ApplyRecord(CRecordCells::All());
    const auto cells = [&] {
        QStringList texts;
        for (int r = 0; r < 3; ++r)
            texts << QString::fromStdU16String(book->GetCell(0, r)->m_text);
        return texts.join(u'|').toStdString();
    };
    ASSERT_EQ(cells(), "東京都|東京府|大阪府");
    ASSERT_EQ(bound->m_text, W(u"東京都"));
    QApplication::processEvents();

    auto* dlg = open<CReplaceDlg>(ID_EDIT_REPLACE, QStringLiteral("東京"));
    ASSERT_TRUE(dlg);
    dlg->m_checkText->setChecked(false);  // the table's cells only
    dlg->m_editReplace->setText(QStringLiteral("京都"));
    PaintCount layoutPaints(layout->viewport());
    click(dlg, 1337);
    QApplication::processEvents();
    EXPECT_EQ(cells(), "京都都|京都府|大阪府");
    EXPECT_EQ(bound->m_text, W(u"京都都"));
    EXPECT_GT(layoutPaints.paints, 0) << "the layout was not repainted";

    // One match replaced: its cell in the table object too.
    dlg->m_editWord->setText(QStringLiteral("大阪"));
    dlg->m_editReplace->setText(QStringLiteral("難波"));
    click(dlg, 1334);  // finds
    layoutPaints.paints = 0;
    click(dlg, 1334);  // replaces
    QApplication::processEvents();
    EXPECT_EQ(cells(), "京都都|京都府|難波府");
    EXPECT_GT(layoutPaints.paints, 0) << "the layout was not repainted";
}

TEST_F(FindReplaceTest, ObjectDeletedWhileTheDialogIsOpenIsNotSearched)
{
    CDrawRect* a = addText(u"abc");
    CDrawRect* b = addText(u"abc", 150);
    auto* dlg = open<CReplaceDlg>(ID_EDIT_REPLACE, QStringLiteral("abc"));
    ASSERT_TRUE(dlg);
    click(dlg, 1332);
    EXPECT_EQ(selection(), CDrawObjList{a});
    layout->RemoveFromSelection(a);
    doc->RemoveObject(a);
    a->Remove();
    click(dlg, 1334);  // the deleted match is not replaced
    EXPECT_EQ(selection(), CDrawObjList{b});
    click(dlg, 1337);
    EXPECT_EQ(b->m_text, WString());  // the replacement is empty: the word is removed
}

TEST_F(FindReplaceTest, OfferedWithTextObjectsOrTableAndIdleOtherwise)
{
    auto enabled = [this] {
        CCmdUI ui(ID_EDIT_FIND);
        doc->OnCmdMsg(ID_EDIT_FIND, &ui);
        return ui.m_bEnabled;
    };
    EXPECT_FALSE(enabled());  // an image, no text object
    CDrawRect* a = addText(u"abc");
    EXPECT_TRUE(enabled());
    a->m_nKind = kindShape;
    EXPECT_FALSE(enabled());
    giveTable({{u"abc"}});
    EXPECT_TRUE(enabled());

    // An empty word does nothing, not even the question.
    auto* dlg = open<CReplaceDlg>(ID_EDIT_REPLACE, QString());
    ASSERT_TRUE(dlg);
    for (int id : {1332, 1334, 1337})
        click(dlg, id);
    EXPECT_TRUE(messages.isEmpty());
    // The find command replaces the replace dialog.
    open<CFindDlg>(ID_EDIT_FIND, QString());
    EXPECT_EQ(shown<CReplaceDlg>(), nullptr);
    shown<CFindDlg>()->close();

    // Neither image nor table: the command does nothing.
    doc->DeleteContents();
    frame->SendCommand(ID_EDIT_FIND);
    EXPECT_EQ(shown<CFindDlg>(), nullptr);
}

} // namespace

// Replace-all in the objects and the cells, then its undo and redo in either
// history: the layout's undo puts the bound text back, which writes its cell
// of the current record; the table's undo puts the cells back. After each
// step the bound text and the table object show what the table holds.
TEST_F(FindReplaceTest, AfterEachUndoAndRedoTheTableObjectAndBoundTextShowTheCells)
{
    giveTable({{u"東京都", u"1"}, {u"東京府", u"2"}, {u"大阪府", u"3"}});
    doc->GetTable()->SetCurrentRow(1);
    CDrawRect* bound = addText(u"");
    bound->m_nColumn = 1;
    CDrawBook* book = MakeTableObject(CRect(40, 200, 400, 320), doc.get(), 1, 360, 2);
    ASSERT_TRUE(doc->AddObject(book));
    doc->ApplyRecord(CRecordCells::All());
    const auto joined = [](std::initializer_list<WString> texts) {
        QStringList out;
        for (const WString& t : texts)
            out << QString::fromStdU16String(t);
        return out.join(u'|').toStdString();
    };
    // The bound text and the table object's two cells; the cells they show.
    const auto shown = [&] {
        return joined({bound->m_text, book->GetCell(0, 0)->m_text, book->GetCell(0, 1)->m_text});
    };
    const auto cells = [&] {
        CTable* t = doc->GetTable();
        return joined({t->GetCell(1, 0), t->GetCell(1, 0), t->GetCell(2, 0)});
    };
    ASSERT_EQ(shown(), "東京府|東京府|大阪府");

    auto* dlg = open<CReplaceDlg>(ID_EDIT_REPLACE, QStringLiteral("府"));
    ASSERT_TRUE(dlg);
    dlg->m_editReplace->setText(QStringLiteral("県"));
    click(dlg, 1337);
    dlg->close();
    QApplication::processEvents();
    ASSERT_EQ(shown(), "東京県|東京県|大阪県");

    struct Step {
        const char* name;
        std::function<void()> run;
        const char* expected;
    } const steps[] = {
        {"the layout's undo", [&] { frame->SendCommand(ID_EDIT_UNDO); }, "東京府|東京府|大阪県"},
        {"the layout's redo", [&] { frame->SendCommand(ID_EDIT_REDO); }, "東京県|東京県|大阪県"},
        {"the table's undo", [&] { tableView->OnTableUndo(); }, "東京府|東京府|大阪府"},
        {"the table's redo", [&] { tableView->OnTableRedo(); }, "東京県|東京県|大阪県"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        doc->SetModifiedFlag(FALSE);
        step.run();
        QApplication::processEvents();
        EXPECT_EQ(cells(), step.expected);
        EXPECT_EQ(shown(), step.expected);
        EXPECT_TRUE(doc->IsModified());
    }
}
