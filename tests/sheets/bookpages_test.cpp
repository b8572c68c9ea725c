// The table-object sheet: the shown columns and their widths, the column
// page over one or all columns, the refused confirmations, a selection of
// table objects as one undo step, and a new table object drawn with the
// mouse.
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include "components/grid/spreadsheet.h"
#include "objects/drawbook.h"
#include "objects/imagelib.h"
#include "sheets/colorctrls.h"
#include "sheets/drawbookpropsheet.h"
#include "sheettest.h"
#include "table/table.h"
#include "view/toolnumber.h"

namespace {

using Widths = std::vector<std::pair<int, double>>;

// The application's hand-over of the table-object sheet and of the tool.
class BookServices : public CObjectServices {
public:
    // Passes the request on to the sheet services, so a table object drawn with the mouse gets the
    // real sheet.
    std::unique_ptr<CBookSheetRun> CreateBookSheet(CDrawObj* pObj) override
    {
        return GetSheetServices()->CreateBookSheet(pObj);
    }
    void SetSelectTool() override { SetCurrentTool(toolSelect); }
};

// Installs the services above for each test and offers helpers for the two sides of the sheet: its
// own column records and the columns of the object.
class BookSheetTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        SetObjectServices(&services);
    }
    // The services are withdrawn while they still exist, and the tool is put back in case a test
    // ended with another one chosen.
    void TearDown() override
    {
        SetObjectServices(nullptr);
        SetCurrentTool(toolSelect);
        SheetTest::TearDown();
    }
    // release() hands the detached table to the document's raw pointer, so whoever replaces or
    // removes the table must delete it.
    CTable* GiveTable(int rows, int cols)
    {
        doc->m_pTable = CTable::CreateDetached(doc.get()).release();
        EXPECT_TRUE(doc->m_pTable->NewTable(rows, cols));
        return doc->m_pTable;
    }
    // Adds a finished table object showing the given columns. Each pair is a column number,
    // counted from 1, and a width; they replace the columns the constructor made. The pending mark
    // is taken off, as it is after a drawn object has been confirmed.
    CDrawBook* Book(const CRect& r, const Widths& columns)
    {
        auto* b = new CDrawBook(r, doc.get());
        b->m_bPending = FALSE;
        b->m_columns.clear();
        for (auto [c, w] : columns) {
            BookColumn col;
            col.nColumn = c;
            col.dWidth = w;
            b->m_columns.push_back(col);
        }
        EXPECT_TRUE(doc->AddObject(b));
        return b;
    }
    static CDrawBookPropSheet* Sheet(CPropertySheet* s) { return dynamic_cast<CDrawBookPropSheet*>(s); }
    // The sheet's working records, which change with each click, while the object changes only on
    // OK or Apply.
    static Widths Records(CPropertySheet* s)
    {
        Widths out;
        for (const auto& c : Sheet(s)->m_columns)
            out.emplace_back(c->nColumn, c->dWidth);
        return out;
    }
    // The columns the object itself holds, in the same form as Records so that both compare with
    // the same lists.
    static Widths Columns(const CDrawBook* b)
    {
        Widths out;
        for (const BookColumn& c : b->m_columns)
            out.emplace_back(c.nColumn, c.dWidth);
        return out;
    }
    // A click on an item of the shown-columns list.
    static void ChooseItem(CPropertySheet* s, int item)
    {
        // Clicks the middle of the item, which toggles its column. Items count from 0 and columns
        // from 1, so item 5 is column 6.
        auto* list = Find<QListWidget>(s, 1354);
        ASSERT_NE(list->item(item), nullptr) << item;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(item)).center());
    }
    static Qt::CheckState ItemCheck(CPropertySheet* s, int item)
    {
        return Find<QListWidget>(s, 1354)->item(item)->checkState();
    }
    // Steps a closed drop-down list to an entry with the keyboard.
    static void ChooseEntry(CPropertySheet* s, int id, int index)
    {
        // Uses keys so that the page sees each change as it would from a user. The index must
        // exist in the list, or the loop never ends.
        auto* combo = Find<QComboBox>(s, id);
        combo->setFocus();
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    // Acts on the sheet shown next (a refused confirmation shows it again).
    static void WhenShown(const std::function<void(CPropertySheet*)>& act, int tries = 1000)
    {
        // Looks again on each pass of the event loop until a property sheet is in front, at most
        // 1000 times more. Set it just before the click that brings up the awaited sheet: if
        // events are handled earlier, it finds the sheet already open. The function is copied into
        // the timer because the caller's temporary is gone by then.
        QTimer::singleShot(0, [act, tries] {
            auto* s = dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
            if (s && s->isVisible())
                act(s);
            else if (tries > 0)
                WhenShown(act, tries - 1);
        });
    }
    // Index 0 is the general page with the list of shown columns, index 1 the page for a column's
    // text attributes.
    static void Page(CPropertySheet* s, int index) { s->findChild<QTabWidget*>()->setCurrentIndex(index); }
    void SelectOnly(CDrawObj* obj)
    {
        view->Select(nullptr, FALSE);
        view->Select(obj, TRUE);
    }
    BookServices services;
};

// A chosen column halves the next shown column, or the previous one if none follows. Column 2
// halves column 4 from 60 to 30; column 6 halves it again to 15. Taking column 6 out does not give
// its width back, so choosing it again splits the remaining 15 into 7.5 and 7.5.
TEST_F(BookSheetTest, ChosenColumnTakesHalfOfItsNeighbourAndTheListStaysInColumnOrder)
{
    GiveTable(20, 6);
    CDrawBook* book = Book(CRect(10, 10, 170, 160), {{1, 100}, {4, 60}});
    // The widths as set, not fitted to the rectangle afterwards.
    book->m_bAutoCellSize = FALSE;
    SelectOnly(book);
    Widths afterTwo, afterSix, afterRemoval, afterReadding;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        EXPECT_EQ(ItemCheck(s, 0), Qt::Checked);
        EXPECT_EQ(ItemCheck(s, 1), Qt::Unchecked);
        EXPECT_EQ(ItemCheck(s, 3), Qt::Checked);
        ChooseItem(s, 1);
        afterTwo = Records(s);
        EXPECT_EQ(ItemCheck(s, 1), Qt::Checked);
        ChooseItem(s, 5);
        afterSix = Records(s);
        // The same item chosen again takes its column out.
        ChooseItem(s, 5);
        afterRemoval = Records(s);
        EXPECT_EQ(ItemCheck(s, 5), Qt::Unchecked);
        ChooseItem(s, 5);
        afterReadding = Records(s);
        Click(s, 1);
    });
    EXPECT_EQ(caption, QStringLiteral("表ｵﾌﾞｼﾞｪｸﾄ属性設定"));
    EXPECT_EQ(afterTwo, (Widths{{1, 100}, {2, 30}, {4, 30}}));
    EXPECT_EQ(afterSix, (Widths{{1, 100}, {2, 30}, {4, 15}, {6, 15}}));
    EXPECT_EQ(afterRemoval, (Widths{{1, 100}, {2, 30}, {4, 15}}));
    EXPECT_EQ(afterReadding, (Widths{{1, 100}, {2, 30}, {4, 7.5}, {6, 7.5}}));
    // The object takes the records, fitted to its 160-wide rectangle.
    EXPECT_EQ(Columns(book), (Widths{{1, 100}, {2, 30}, {4, 7.5}, {6, 7.5}}));
    // Checks that the cells were rebuilt for the four columns, not only the column list.
    EXPECT_EQ(book->GetCellCount(), 4 * book->m_nRows);
    ASSERT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(Columns(book), (Widths{{1, 100}, {4, 60}}));
}

// The grid widths 10, 20 and 10 are a ratio of 1 to 2 to 1, which divides the object's 200 into
// 50, 100 and 50.
TEST_F(BookSheetTest, SelectAllSharesTheObjectByTheGridWidths)
{
    CTable* table = GiveTable(20, 3);
    const double grid[3] = {10, 20, 10};
    // The table's first column is column 2 of the grid, hence the offset.
    for (int c = 0; c < 3; ++c)
        table->GetGrid()->SetColWidth(c + 2, grid[c]);
    CDrawBook* book = Book(CRect(0, 0, 200, 100), {{2, 200}});
    SelectOnly(book);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        Click(s, 1453);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ItemCheck(s, i), Qt::Checked);
        Click(s, 1);
    });
    EXPECT_EQ(Columns(book), (Widths{{1, 50}, {2, 100}, {3, 50}}));

    // Grid columns without any width share the object evenly.
    BookColumnList list;
    // The widths add up to 0 and give no ratio, so 90 is divided evenly into three times 30.
    SetAllColumnRecords(list, {0, 0, 0}, 90);
    ASSERT_EQ(list.size(), 3u);
    for (const auto& c : list)
        EXPECT_DOUBLE_EQ(c->dWidth, 30.0);
    // Chosen into an empty list, a column takes the whole width.
    list.clear();
    // There is no neighbour to take a half from.
    EXPECT_DOUBLE_EQ(InsertColumnRecord(list, 3, 90)->dWidth, 90.0);
}

// After Z the letters go on in pairs, so column 27 is AA and column 28 is AB. The first page lists
// all 28 columns of the table, the second one only the shown columns, after an entry for all of
// them.
TEST_F(BookSheetTest, ColumnsAreNamedByLettersOnBothPages)
{
    GiveTable(5, 28);
    CDrawBook* book = Book(CRect(0, 0, 280, 100), {{1, 100}, {27, 90}, {28, 90}});
    SelectOnly(book);
    QStringList items, columns;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        auto* list = Find<QListWidget>(s, 1354);
        for (int i : {0, 25, 26, 27})
            items << list->item(i)->text();
        EXPECT_EQ(list->count(), 28);
        Page(s, 1);
        auto* combo = Find<QComboBox>(s, 1389);
        for (int i = 0; i < combo->count(); ++i)
            columns << combo->itemText(i);
    });
    EXPECT_EQ(items, (QStringList{QStringLiteral("  A 列"), QStringLiteral("  Z 列"), QStringLiteral("  AA 列"),
                                  QStringLiteral("  AB 列")}));
    EXPECT_EQ(columns, (QStringList{QStringLiteral("全体"), QStringLiteral("A"), QStringLiteral("AA"), QStringLiteral("AB")}));
}

// An object must keep at least one column and one row. OK with none of them gives a message and
// shows the sheet again with the user's choices still in it, and the object is not touched.
TEST_F(BookSheetTest, NoShownColumnIsRefusedAndTheSheetComesBackAsLeft)
{
    GiveTable(20, 3);
    CDrawBook* book = Book(CRect(0, 0, 200, 100), {{1, 100}, {2, 100}});
    SelectOnly(book);
    bool reopened = false;
    Qt::CheckState first = Qt::Checked;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        // Takes all columns out of the list at once.
        Click(s, 1454);
        // Prepared before OK is clicked, because the sheet that comes back has to be closed by
        // somebody; otherwise Run would not return.
        WhenShown([&](CPropertySheet* again) {
            reopened = true;
            first = ItemCheck(again, 0);
            Click(again, 2);
        });
        Click(s, 1);
    });
    EXPECT_EQ(messages, QStringList{QStringLiteral("表オブジェクトでは必ず一つ以上の列を表示してください。")});
    EXPECT_TRUE(reopened);
    // The first column is still unchecked, so the sheet was not filled from the object again.
    EXPECT_EQ(first, Qt::Unchecked);
    EXPECT_EQ(Columns(book), (Widths{{1, 100}, {2, 100}}));
    EXPECT_EQ(UndoCount(), 0);

    // A table without rows leaves nothing to show either.
    doc->m_pTable->SetRowCount(0);
    messages.clear();
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        WhenShown([](CPropertySheet* again) { Click(again, 2); });
        Click(s, 1);
    });
    EXPECT_EQ(messages, QStringList{QStringLiteral("表オブジェクトでは必ず一つ以上の行を表示してください。")});
    // The object keeps its five rows although the table now has none.
    EXPECT_EQ(book->m_nRows, 5);
}

// The second page is left standing on column B with a changed line count when the first page
// removes that column. The page must neither write to the removed record nor put B's 3 lines into
// another column.
TEST_F(BookSheetTest, PageTwoLetsGoOfAColumnThatPageOneRemoved)
{
    GiveTable(20, 3);
    CDrawBook* book = Book(CRect(0, 0, 300, 100), {{1, 100}, {2, 100}, {3, 100}});
    SelectOnly(book);
    QStringList shownAfter;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        Page(s, 1);
        ChooseEntry(s, 1389, 2);  // column B
        Type(Find<QLineEdit>(s, 1401), QStringLiteral("3"));
        Page(s, 0);
        ChooseItem(s, 1);  // B goes
        EXPECT_EQ(Sheet(s)->FindColumn(2), nullptr);
        Page(s, 1);
        auto* combo = Find<QComboBox>(s, 1389);
        for (int i = 0; i < combo->count(); ++i)
            shownAfter << combo->itemText(i);
        // With its column gone, the page falls back to entry 0, all columns.
        EXPECT_EQ(combo->currentIndex(), 0);
        ChooseEntry(s, 1389, 1);  // column A
        Click(s, 1397);
        Click(s, 1);
    });
    EXPECT_EQ(shownAfter, (QStringList{QStringLiteral("全体"), QStringLiteral("A"), QStringLiteral("C")}));
    ASSERT_EQ(book->m_columns.size(), 2u);
    EXPECT_EQ(book->m_columns[0].logfont.lfWeight, FW_BOLD);
    EXPECT_EQ(book->m_columns[1].logfont.lfWeight, FW_NORMAL);
    // Both remaining columns still have one line, so the 3 typed for B went nowhere.
    EXPECT_EQ(book->m_columns[0].nLine, 1);
    EXPECT_EQ(book->m_columns[1].nLine, 1);
}

// With all columns chosen, values that differ show as partly checked or grey. Closing with OK must
// then leave each column its own value; only a control the user worked is written to all of them.
TEST_F(BookSheetTest, AllColumnsShowWhatDiffersAndTakeOnlyWhatWasClicked)
{
    GiveTable(20, 2);
    CDrawBook* book = Book(CRect(0, 0, 200, 100), {{1, 100}, {2, 100}});
    book->m_columns[0].logfont.lfWeight = FW_BOLD;
    book->m_columns[0].color = RGB(255, 0, 0);
    SelectOnly(book);
    Qt::CheckState bold = Qt::Unchecked;
    COLORREF shown = 0;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        Page(s, 1);
        bold = Find<QCheckBox>(s, 1397)->checkState();
        shown = Find<CColorButton>(s, 1396)->m_color;
        Click(s, 1);
    });
    EXPECT_EQ(bold, Qt::PartiallyChecked);
    // This grey stands for differing colours and must not be stored as one; the black checked
    // below shows that it is not.
    EXPECT_EQ(shown, RGB(190, 190, 190));
    EXPECT_EQ(book->m_columns[0].logfont.lfWeight, FW_BOLD);
    EXPECT_EQ(book->m_columns[1].logfont.lfWeight, FW_NORMAL);
    EXPECT_EQ(book->m_columns[1].color, RGB(0, 0, 0));

    // One click makes both bold; a palette colour from the view's command
    // reaches the page in front, and only that page.
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        // The first page has no text colour to set, so this blue must not turn up in the columns
        // later on.
        view->SendViewCommand(ID_COLOR_PALETTE_BLACK + 12);  // blue, refused on page 1
        Page(s, 1);
        Click(s, 1397);
        view->SendViewCommand(ID_COLOR_PALETTE_BLACK + 1);  // dark red
        Click(s, 1);
    });
    for (const BookColumn& c : book->m_columns) {
        EXPECT_EQ(c.logfont.lfWeight, FW_BOLD);
        EXPECT_EQ(c.color, RGB(128, 0, 0));
    }
    // The view's pointer to the open sheet is cleared when the sheet closes.
    EXPECT_EQ(view->m_pBookSheet, nullptr);
}

// Works the column page through columns A and B, which start with different settings. Switching
// the column has to store the old one's edits before it shows the new one's values.
TEST_F(BookSheetTest, ColumnPageRulesForLinesSizeAndDirection)
{
    GiveTable(20, 2);
    CDrawBook* book = Book(CRect(0, 0, 200, 100), {{1, 100}, {2, 100}});
    // Column B gets its size by hand and justification, so its display differs from A's on both
    // counts.
    book->m_columns[1].bAutoSize = FALSE;
    book->m_columns[1].bSame = TRUE;
    SelectOnly(book);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        Page(s, 1);
        ChooseEntry(s, 1389, 1);  // A: automatic size
        auto* lines = Find<QLineEdit>(s, 1401);
        Type(lines, QStringLiteral("0"));
        EXPECT_EQ(lines->text(), QStringLiteral("1"));
        EXPECT_FALSE(Find<QWidget>(s, 1395)->isEnabled());
        EXPECT_FALSE(Find<QWidget>(s, 1413)->isEnabled());
        // As in the text objects, bHoriz is TRUE for vertical writing.
        Click(s, 1412);  // vertical writing
        // Another column: A's changes are written first, B shows its own.
        ChooseEntry(s, 1389, 2);
        BookColumn* a = Sheet(s)->FindColumn(1);
        EXPECT_TRUE(a->bHoriz);
        // A leading @ in a Windows font name selects the font's form for vertical writing. It is
        // kept in the record, while the font box shows the name without it.
        EXPECT_EQ(GetFaceName(a->logfont), QStringLiteral("@ＭＳ Ｐゴシック"));
        EXPECT_EQ(Find<QCheckBox>(s, 1413)->checkState(), Qt::Checked);
        EXPECT_TRUE(Find<QRadioButton>(s, 1411)->isChecked());
        Type(Find<QLineEdit>(s, 1401), QStringLiteral("2"));
        // Two lines rule out justification, so its check mark goes.
        EXPECT_EQ(Find<QCheckBox>(s, 1413)->checkState(), Qt::Unchecked);
        ChooseEntry(s, 1389, 1);
        EXPECT_EQ(Find<QComboBox>(s, 1394)->currentText(), QStringLiteral("ＭＳ Ｐゴシック"));
        EXPECT_TRUE(Find<QRadioButton>(s, 1412)->isChecked());
        // Automatic cell size: the cell sizes and the fit are not the user's.
        EXPECT_EQ(Find<QCheckBox>(s, 1388)->checkState(), Qt::Checked);
        EXPECT_FALSE(Find<QWidget>(s, 1008)->isEnabled());
        EXPECT_FALSE(Find<QWidget>(s, 1009)->isEnabled());
        Click(s, 1388);
        EXPECT_TRUE(Find<QWidget>(s, 1008)->isEnabled());
        // The fit to the cells can be chosen only while the cell size is set by hand. Going back
        // to automatic unchecks and disables it, and it stays unchecked when the cell size is set
        // by hand again.
        Click(s, 1456);
        Click(s, 1388);
        EXPECT_EQ(Find<QCheckBox>(s, 1456)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(Find<QCheckBox>(s, 1456)->isEnabled());
        Click(s, 1388);
        Click(s, 1);
    });
    EXPECT_TRUE(book->m_columns[0].bHoriz);
    EXPECT_EQ(book->m_columns[0].nLine, 1);
    EXPECT_EQ(book->m_columns[1].nLine, 2);
    EXPECT_FALSE(book->m_columns[1].bSame);
    EXPECT_FALSE(book->m_bAutoCellSize);
    EXPECT_FALSE(book->m_bFitToCells);
}

// A table object fitted to its cells takes the size its rows add up to only
// within what its record holds: more rows than fit above the bottom edge
// bring the sheet back with the general page's message and leave the object
// as it was; fewer are taken. The document saves and opens again.
TEST_F(BookSheetTest, AFitToTheCellsBeyondWhatAFileHoldsBringsTheSheetBack)
{
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    QTemporaryDir dir;
    GiveTable(20, 2);
    constexpr int kM = kMaxCoord;
    // The bottom edge lies exactly on the largest coordinate. Five rows of 20 fill the height of
    // 100; seven would need 140 and end 40 below the limit, while four need 80 and end 20 above
    // it.
    CDrawBook* book = Book(CRect(0, kM - 100, 200, kM), {{1, 100}, {2, 100}});
    book->m_bAutoCellSize = FALSE;
    book->m_bFitToCells = TRUE;
    book->m_dRowHeight = 20;
    SelectOnly(book);
    bool reopened = false;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        Type(Find<QLineEdit>(s, 1106), QStringLiteral("7"));
        // Cancels the returned sheet, so the object must still be exactly as it was before.
        WhenShown([&](CPropertySheet* again) {
            reopened = true;
            Click(again, 2);
        });
        Click(s, 1);
    });
    EXPECT_TRUE(reopened);
    ASSERT_EQ(messages.size(), 1);
    // Only a part of the message is compared; the limits it names are left out.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("までの数字を入力してください"))) << messages[0].toStdString();
    EXPECT_EQ(book->m_nRows, 5);
    EXPECT_EQ(book->m_position, CRect(0, kM - 100, 200, kM));
    EXPECT_EQ(UndoCount(), 0);

    messages.clear();
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        Type(Find<QLineEdit>(s, 1106), QStringLiteral("4"));
        Click(s, 1);
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.value(0).toStdString();
    EXPECT_EQ(book->m_nRows, 4);
    // The top edge stays and the bottom moves up, as the object now fits four rows.
    EXPECT_EQ(book->m_position, CRect(0, kM - 100, 200, kM - 20));
    const QString path = dir.filePath(QStringLiteral("fitted.ovm"));
    // Saving and reading back shows that the fitted position lies within what the file can hold.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    CLayboardDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    ASSERT_EQ(again.GetObjects().size(), 1);
    EXPECT_EQ(again.GetObjects().first()->m_position, book->m_position);
}

// The number boxes check every key: one that would lead to a value out of range is undone, and the
// text before it stays.
TEST_F(BookSheetTest, NumberBoxesPutBackWhatTheObjectCannotTake)
{
    GiveTable(20, 2);
    CDrawBook* book = Book(CRect(0, 0, 200, 100), {{1, 100}, {2, 100}});
    book->m_dRowSpacing = 2.5;
    book->m_nRuleWidth = 0;  // as a stored file may hold it
    SelectOnly(book);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        // A stored width of 0 is shown as 1, and 1 is what OK writes back.
        EXPECT_EQ(Find<QLineEdit>(s, 1415)->text(), QStringLiteral("1"));
        auto* rows = Find<QLineEdit>(s, 1106);
        EXPECT_EQ(rows->text(), QStringLiteral("5"));
        // Each keystroke is checked: "3" is taken, "30" is past the 20 rows.
        Type(rows, QStringLiteral("30"));
        EXPECT_EQ(rows->text(), QStringLiteral("3"));
        Type(rows, QStringLiteral("7"));
        auto* spacing = Find<QLineEdit>(s, 1390);
        EXPECT_EQ(spacing->text(), QStringLiteral("2.50"));
        Type(spacing, QStringLiteral("1000"));
        // The fourth key would make 1000. It is refused, and the 100 reached before is written as
        // 100.0.
        EXPECT_EQ(spacing->text(), QStringLiteral("100.0"));
        // The spin steps in hundredths and stops at 999.00.
        Type(spacing, QStringLiteral("998.99"));
        auto* spin = Find<QSpinBox>(s, 1066);
        // Both spin buttons of the spacings show their arrows whole.
        ExpectArrowsWhole(Find<QSpinBox>(s, 1065));
        ExpectArrowsWhole(spin);
        // The first step goes from 998.99 to 999.00; the other two must not go past the limit.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(spin, Qt::Key_Up);
        EXPECT_EQ(spacing->text(), QStringLiteral("999.00"));
        // The ruled-line controls follow their check box.
        EXPECT_FALSE(Find<QWidget>(s, 1400)->isEnabled());
        Click(s, 1442);
        EXPECT_TRUE(Find<QWidget>(s, 1400)->isEnabled());
        Click(s, 1);
    });
    EXPECT_EQ(book->m_nRows, 7);
    EXPECT_TRUE(book->m_bRuledLines);
    EXPECT_EQ(book->m_nRuleWidth, 1);
    EXPECT_TRUE(messages.isEmpty());
    // Laid out with clamping: no more than the row height.
    EXPECT_DOUBLE_EQ(book->m_dRowSpacing, book->m_dRowHeight);
}

// The two objects differ in place and columns. The new ruled lines must reach both, while b keeps
// its single column 3, and one undo takes back both changes.
TEST_F(BookSheetTest, OneChangeReachesBothTableObjectsInOneUndoStep)
{
    GiveTable(20, 3);
    CDrawBook* a = Book(CRect(0, 0, 200, 100), {{1, 100}, {2, 100}});
    CDrawBook* b = Book(CRect(0, 200, 300, 300), {{3, 300}});
    view->Select(nullptr, FALSE);
    view->Select(a, TRUE);
    view->Select(b, TRUE);
    // Cleared so that the check after OK shows that the sheet itself marks the document as
    // changed.
    doc->SetModifiedFlag(FALSE);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        Click(s, 1442);
        Type(Find<QLineEdit>(s, 1415), QStringLiteral("3"));
        Click(s, 1);
    });
    for (CDrawBook* book : {a, b}) {
        EXPECT_TRUE(book->m_bRuledLines);
        EXPECT_EQ(book->m_nRuleWidth, 3);
    }
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    for (CDrawBook* book : {a, b}) {
        EXPECT_FALSE(book->m_bRuledLines);
        EXPECT_EQ(book->m_nRuleWidth, 1);
    }
    EXPECT_EQ(Columns(b), (Widths{{3, 300}}));

    // Without table data the command does nothing.
    delete doc->m_pTable;
    // Set to null after the delete, so nothing reaches the destroyed table and the command sees
    // that there is none.
    doc->m_pTable = nullptr;
    Run(ID_OBJECT_PROPERTIES, [](CPropertySheet* s) { Click(s, 1); });
    EXPECT_FALSE(sheetSeen);
}

TEST_F(BookSheetTest, ApplyWritesAndStaysOpenAndGeneralOpensTheGeneralSheet)
{
    GiveTable(20, 2);
    CDrawBook* book = Book(CRect(0, 0, 200, 100), {{1, 100}, {2, 100}});
    SelectOnly(book);
    bool writtenWhileOpen = false, stillOpen = false;
    QString general;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        EXPECT_EQ(s->HelpButton()->text(), QStringLiteral("全般"));
        EXPECT_TRUE(s->HelpButton()->isVisible());
        Click(s, 1442);
        // This is the Apply button: the object is written at once and the sheet stays open, which
        // the two flags record before it closes.
        Click(s, 12321);
        writtenWhileOpen = book->m_bRuledLines;
        stillOpen = s->isVisible();
        // Set before the click on the general button, because that click opens a second modal
        // sheet and returns only once it has closed.
        WhenShown([&](CPropertySheet* inner) {
            general = inner->windowTitle();
            Click(inner, 2);
        });
        Click(s, 9);
        // Cancel closes the outer sheet without a further change, so there is one undo step in
        // all.
        Click(s, 2);
    });
    EXPECT_TRUE(writtenWhileOpen);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(general, QStringLiteral("全般属性設定"));
    // Cancel keeps what Apply wrote, as one undo step.
    EXPECT_TRUE(book->m_bRuledLines);
    ASSERT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    EXPECT_FALSE(book->m_bRuledLines);
}

// Draws twice: once cancelled, which must leave no object behind, and once confirmed, which must
// leave one finished object.
TEST_F(BookSheetTest, TableObjectDrawnWithTheMouseStaysAfterOk)
{
    GiveTable(20, 3);
    view->m_bActive = TRUE;
    auto draw = [&](const std::function<void(CPropertySheet*)>& act) {
        // Chosen for each drawing, because the tool goes back to selection after an object has
        // been drawn.
        SetCurrentTool(toolTable);
        QWidget* w = view->viewport();
        auto send = [w](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        // The sheet opens while the mouse events are being handled, so act has to work it from
        // within that call. The events return only after act has closed the sheet.
        RunModal(
            [&] {
                send(QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton);
                // The moves end at (200, 120), where the button is released.
                for (int i = 1; i <= 4; ++i)
                    send(QEvent::MouseMove, QPoint(40 + 40 * i, 40 + 20 * i), Qt::NoButton, Qt::LeftButton);
                send(QEvent::MouseButtonRelease, QPoint(200, 120), Qt::LeftButton, Qt::NoButton);
            },
            act);
    };
    bool registered = false;
    draw([&](CPropertySheet* s) {
        registered = view->m_pBookSheet == s;
        // Cancel gives the drawn object up, so the document is empty again.
        Click(s, 2);
    });
    EXPECT_TRUE(sheetSeen);
    EXPECT_TRUE(registered);
    EXPECT_TRUE(doc->GetObjects().isEmpty());

    draw([&](CPropertySheet* s) {
        // The third column is shown from the start; choosing its item takes it out and leaves two
        // of three.
        EXPECT_EQ(ItemCheck(s, 2), Qt::Checked);
        ChooseItem(s, 2);
        Click(s, 1);
    });
    EXPECT_TRUE(sheetSeen);
    ASSERT_EQ(doc->GetObjects().size(), 1);
    auto* book = dynamic_cast<CDrawBook*>(doc->GetObjects().first());
    ASSERT_NE(book, nullptr);
    EXPECT_FALSE(book->m_bPending);
    EXPECT_EQ(book->m_columns.size(), 2u);
    EXPECT_EQ(book->GetCellCount(), 2 * book->m_nRows);
    // Drawing the object and setting its attributes count as one step together, and the cancelled
    // drawing has left none.
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(GetCurrentTool(), toolSelect);
    EXPECT_EQ(view->m_pBookSheet, nullptr);
}

}  // namespace
