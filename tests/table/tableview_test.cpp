// The table view, its dialogs and the zoom toolbar on their own: the view
// with a small host in place of the program around it.
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "components/grid/cellpaint.h"
#include "components/grid/gridfonts.h"
#include "components/grid/spreadsheet.h"
#include "objects/drawobj.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "table/table.h"
#include "table/tabledlgs.h"
#include "table/tableview.h"
#include "table/zoomtoolbar.h"
#include "tests/common/render.h"

namespace {

// Answers and records message boxes while it lives.
struct Messages {
    Messages()
    {
        SetMessageBoxHook([this](const QString& text, UINT) {
            texts.append(text);
            return IDOK;
        });
    }
    ~Messages() { SetMessageBoxHook({}); }
    QStringList texts;
};

class Host : public CTableViewHost {
public:
    CTable* GetTable() override { return table.get(); }
    void ApplyRecord(const CRecordCells& cells) override
    {
        applied.append({cells.kind == CRecordCells::kAll, cells.kind == CRecordCells::kFromRow, cells.nRow1});
    }
    void SetModifiedFlag(BOOL b) override { modified = b; }
    BOOL HasBackgroundImage() override { return FALSE; }
    BOOL IsDirectEditing() override { return FALSE; }
    void EndDirectEdit() override {}
    int GetCurrentTool() override { return 0; }
    void SetCurrentTool(int) override {}
    CZoomToolBar* GetZoomToolBar() override { return bar; }
    void RegisterTableView(CTableView*, SpreadSheet*) override {}

    struct Apply {
        BOOL all, flag;
        int x1;
        bool operator==(const Apply&) const = default;
    };
    std::unique_ptr<CTable> table;
    QList<Apply> applied;
    BOOL modified = FALSE;
    CZoomToolBar* bar = nullptr;
};

struct ViewFixture {
    explicit ViewFixture(int rows = 4, int cols = 3)
    {
        host.table = CTable::CreateDetached(nullptr);
        EXPECT_TRUE(host.table->NewTable(rows, cols));
        view.resize(600, 400);
        view.OnInitialUpdate();
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    SpreadSheet* sheet() { return host.table->GetGrid(); }
    QPoint cellCentre(int col, int row) { return view.GetGrid()->CellRect(col, row).center(); }
    QWidget* viewport() { return view.GetGrid()->viewport(); }
    Host host;
    CTableView view{nullptr, &host};
};

// Types into the dialog's fields by id and presses OK; the dialog's result.
// A refused value keeps the dialog open: *refused is then the id of the
// field that has the focus with its whole text selected.
int RunDialog(QDialog& dlg, const QList<std::pair<QString, QString>>& fields, QString* refused = nullptr)
{
    QTimer::singleShot(0, &dlg, [&dlg, fields, refused] {
        for (const auto& [id, text] : fields) {
            auto* edit = dlg.findChild<QLineEdit*>(id);
            EXPECT_NE(edit, nullptr) << id.toStdString();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        if (dlg.isVisible()) {
            auto* focus = qobject_cast<QLineEdit*>(dlg.focusWidget());
            if (refused && focus && focus->selectedText() == focus->text())
                *refused = focus->objectName();
            dlg.reject();
        }
    });
    return dlg.exec();
}

}  // namespace

TEST(NewDataDlg, OpensWithTwoByTwoAndTheRowsFieldSelected)
{
    CNewDataDlg dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* rows = dlg.findChild<QLineEdit*>(QStringLiteral("1010"));
    auto* cols = dlg.findChild<QLineEdit*>(QStringLiteral("1009"));
    ASSERT_TRUE(rows && cols);
    EXPECT_EQ(rows->text(), QStringLiteral("2"));
    EXPECT_EQ(cols->text(), QStringLiteral("2"));
    EXPECT_TRUE(rows->hasFocus());
    EXPECT_EQ(rows->selectedText(), QStringLiteral("2"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新規ﾃﾞｰﾀ"));
}

// Up to 256 columns, which a workbook holds, and 65000 rows; the columns
// are checked first.
TEST(NewDataDlg, SizesWithinTheDialogsLimits)
{
    struct Case {
        const char* rows;
        const char* cols;
        const char* refused;  // the field that keeps the focus; none when accepted
        const char* message;  // why the field was refused
    };
    const Case cases[] = {
        {"3", "5", "", ""},
        {"65000", "256", "", ""},
        {"1", "1", "", ""},
        {"0", "5", "1010", "1 から 65000 までの整数を入力してください。"},
        {"65001", "5", "1010", "1 から 65000 までの整数を入力してください。"},
        {"3", "257", "1009", "1 から 256 までの整数を入力してください。"},
        {"3", "0", "1009", "1 から 256 までの整数を入力してください。"},
        {"65535", "259", "1009", "1 から 256 までの整数を入力してください。"},
        {"x", "5", "1010", "整数を入力してください。"},
    };
    for (const Case& c : cases) {
        Messages box;
        CNewDataDlg dlg;
        QString refused;
        const int result = RunDialog(dlg, {{QStringLiteral("1010"), QString::fromUtf8(c.rows)},
                                           {QStringLiteral("1009"), QString::fromUtf8(c.cols)}},
                                     &refused);
        const bool accepted = !*c.refused;
        EXPECT_EQ(result == QDialog::Accepted, accepted) << c.rows << " x " << c.cols;
        EXPECT_EQ(refused.toStdString(), c.refused) << c.rows << " x " << c.cols;
        if (accepted) {
            EXPECT_EQ(dlg.m_nRows, QString::fromUtf8(c.rows).toInt());
            EXPECT_EQ(dlg.m_nCols, QString::fromUtf8(c.cols).toInt());
            EXPECT_TRUE(box.texts.isEmpty());
        } else {
            EXPECT_EQ(box.texts, QStringList{QString::fromUtf8(c.message)}) << c.rows << " x " << c.cols;
        }
    }
}

TEST(CellSizeDlg, AcceptsOneToHundredOnly)
{
    for (const auto& [value, ok] : {std::pair{"1", true}, {"100", true}, {"0", false}, {"101", false}}) {
        Messages box;
        CCellSizeDlg dlg;
        dlg.m_nWidth = 8;
        dlg.m_nHeight = 4;
        const int result = RunDialog(dlg, {{QStringLiteral("1012"), QString::fromUtf8(value)},
                                           {QStringLiteral("1011"), QString::fromUtf8(value)}});
        EXPECT_EQ(result == QDialog::Accepted, ok) << value;
        if (ok)
            EXPECT_EQ(dlg.m_nWidth, QString::fromUtf8(value).toInt());
        else
            EXPECT_EQ(box.texts, QStringList{QStringLiteral("1 から 100 までの整数を入力してください。")});
    }
}

TEST(TableView, ZoomRescalesWithinTenToThreeHundred)
{
    ViewFixture f;
    SpreadSheet* s = f.sheet();
    const double width = s->GetColWidth(2), height = s->GetRowHeight(1);
    EXPECT_FALSE(f.view.SetZoom(9));
    EXPECT_FALSE(f.view.SetZoom(301));
    EXPECT_EQ(f.view.GetZoomPercent(), 100);
    ASSERT_TRUE(f.view.SetZoom(200));
    EXPECT_DOUBLE_EQ(s->GetColWidth(2), width * 2);
    EXPECT_DOUBLE_EQ(s->GetRowHeight(1), height * 2);
    s->SetCol(3);
    s->SetRow(2);
    EXPECT_FLOAT_EQ(s->GetFontSize(), 20.0f);
    // The same percent again changes nothing.
    ASSERT_TRUE(f.view.SetZoom(200));
    EXPECT_DOUBLE_EQ(s->GetColWidth(2), width * 2);
    EXPECT_TRUE(f.view.SetZoom(10));
    EXPECT_TRUE(f.view.SetZoom(300));
    EXPECT_EQ(f.view.GetZoomPercent(), 300);
}

TEST(TableView, BlockSelectionsAreKeptOutOfHeadersChecksAndItemNames)
{
    ViewFixture f(6, 4);  // grid columns 0..5, rows 0..6
    struct Case {
        bool itemNames;
        int c1, r1, c2, r2;
        int sc1, sc2, sr1, sr2;
    };
    const Case cases[] = {
        {false, -1, -1, -1, -1, 2, 5, 1, 6},  // the whole sheet
        {false, -1, 2, -1, 4, 2, 5, 2, 4},    // whole rows
        {true, -1, 1, -1, 4, 2, 5, 2, 4},     // from the item-name row: from row 2
        {false, 1, -1, 3, -1, 2, 3, 1, 6},    // whole columns from the check column
        {true, 3, -1, 4, -1, 3, 4, 2, 6},     // whole columns below the item names
        {false, 1, 2, 3, 3, 2, 3, 2, 3},      // a block starting in the check column
        {true, 2, 1, 3, 3, 2, 3, 2, 3},       // a block starting in the item-name row
        {false, 1, 2, 1, 3, 2, 1, 2, 3},      // only check cells: empty
    };
    for (const Case& c : cases) {
        if (c.itemNames != bool(f.host.table->HasHeaderRow()))
            f.view.OnItemNameRow();
        f.view.OnGridBlockSelected(c.c1, c.r1, c.c2, c.r2);
        EXPECT_EQ(f.view.m_nSelCol1, c.sc1) << c.c1 << "," << c.r1 << "," << c.c2 << "," << c.r2;
        EXPECT_EQ(f.view.m_nSelCol2, c.sc2) << c.c1 << "," << c.r1 << "," << c.c2 << "," << c.r2;
        EXPECT_EQ(f.view.m_nSelRow1, c.sr1) << c.c1 << "," << c.r1 << "," << c.c2 << "," << c.r2;
        EXPECT_EQ(f.view.m_nSelRow2, c.sr2) << c.c1 << "," << c.r1 << "," << c.c2 << "," << c.r2;
    }
}

TEST(TableView, HeaderLettersNameTheDataColumnsAsTheColumnListsDo)
{
    // Every column of the largest table: the letters over grid column c + 2
    // are the name that the bindings and the sheets give table column c; the
    // check marks' column has none.
    std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(t->NewTable(1, kTableMaxCols));
    const SpreadSheet& g = *t->GetGrid();
    EXPECT_EQ(SpreadCellPainter::HeaderText(g, 1, 0), QString());
    EXPECT_EQ(SpreadCellPainter::HeaderText(g, 2, 0), QStringLiteral("A"));
    EXPECT_EQ(SpreadCellPainter::HeaderText(g, 28, 0), QStringLiteral("AA"));
    for (int c = 0; c < t->GetColCount(); ++c)
        ASSERT_EQ(SpreadCellPainter::HeaderText(g, c + 2, 0), GetColumnName(c + 1)) << c;
}


TEST(TableView, RowHeadersShowFiveDigitRowNumbersWhole)
{
    ViewFixture f(65535, 1);
    SpreadGrid* grid = f.view.GetGrid();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"as made", [] {}},
        {"every cell two wide", [&] { f.sheet()->SetColWidth(-1, 2); }},
        {"at 300 %", [&] { f.view.SetZoom(300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        grid->ShowCell(1, 65535);
        QApplication::processEvents();
        const QRect header = grid->CellRect(0, 65535);
        ASSERT_FALSE(header.isEmpty());
        const QImage shot = grid->viewport()->grab().toImage();
        // "65535" alone, in the header's font, unclipped.
        GridFontCache fonts;
        const QFont& font = fonts.font(f.sheet()->FormatAt(0, 65535), 1.0);
        QImage alone(400, 200, QImage::Format_RGB32);
        alone.fill(Qt::white);
        {
            QPainter p(&alone);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(20, 150), QStringLiteral("65535"));
        }
        const auto [a0, a1] = InkColumns(alone, alone.rect());
        ASSERT_GE(a0, 0);
        const auto [x0, x1] = InkColumns(shot, header.adjusted(0, 0, -1, -1));
        ASSERT_GE(x0, 0) << "no row number drawn";
        EXPECT_GE(x1 - x0, a1 - a0 - 1) << "the number is cut";
        EXPECT_GT(x0, header.left());
        EXPECT_LT(x1, header.right() - 1);
    }
}

TEST(TableView, CheckColumnHeaderChecksAllThenNoneAndAppliesOnce)
{
    ViewFixture f(5, 2);
    f.host.table->SetRowCheck(1, FALSE);
    ASSERT_EQ(f.host.table->GetCheckedRow(0), 4);
    const QPoint header = f.cellCentre(1, 0);
    f.host.applied.clear();
    QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(f.host.table->GetCheckedRow(0), 5);
    EXPECT_EQ(f.host.applied, (QList<Host::Apply>{{TRUE, FALSE, -1}}));
    f.host.applied.clear();
    QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(f.host.table->GetCheckedRow(0), 0);
    EXPECT_EQ(f.host.applied.size(), 1);
    // One check box: the document refreshes from that row on.
    f.host.applied.clear();
    QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.cellCentre(1, 3));
    EXPECT_TRUE(f.host.table->GetRowCheck(2));
    EXPECT_EQ(f.host.applied, (QList<Host::Apply>{{FALSE, TRUE, 2}}));
}

TEST(TableView, RowHeaderClickMakesTheCurrentRecordExceptTheItemNameRow)
{
    ViewFixture f(5, 2);
    QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.cellCentre(0, 3));
    EXPECT_EQ(f.host.table->GetCurrentRow(), 2);
    EXPECT_EQ(f.view.GetGrid()->MarkedRow(), 3);
    f.view.OnItemNameRow();
    QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.cellCentre(0, 1));
    EXPECT_EQ(f.host.table->GetCurrentRow(), 2);
}

TEST(TableView, TabAndEnterKeepToTheTableEdges)
{
    ViewFixture f(3, 3);  // grid columns 2..4, rows 1..3
    SpreadSheet* s = f.sheet();
    f.view.GetGrid()->setFocus();
    // Enter down: Tab in the last row stays in it.
    s->SetActiveCell(3, 3);
    QTest::keyClick(f.view.GetGrid(), Qt::Key_Tab);
    EXPECT_EQ(f.view.m_nSelRow1, 3);
    EXPECT_EQ(s->GetActiveRow(), 3);
    // Enter left: Tab in column 2 stays there.
    f.view.OnEnterAction(3);
    EXPECT_EQ(GetProfileInt(QStringLiteral("Environ"), QStringLiteral("EnterAction"), 0), 3);
    s->SetActiveCell(2, 2);
    QTest::keyClick(f.view.GetGrid(), Qt::Key_Tab);
    EXPECT_EQ(f.view.m_nSelCol1, 2);
    EXPECT_EQ(s->GetActiveCol(), 2);
    f.view.OnEnterAction(2);
}

namespace {
// A table of rows x 3 whose cells say where they are ("r-c", table rows and
// columns from 0), shown in a view with the grid holding the keys.
struct KeysFixture : ViewFixture {
    explicit KeysFixture(int rows) : ViewFixture(rows, 3)
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                host.table->SetCell(r, c, WStringFromCString(QStringLiteral("%1-%2").arg(r).arg(c)));
        view.GetGrid()->setFocus();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(view.GetGrid(), k, m); }
    void click(int col, int row) { QTest::mouseClick(viewport(), Qt::LeftButton, {}, cellCentre(col, row)); }
    QString cell(int row, int col) { return CStringFromWString(host.table->GetCell(row, col)); }
};
}  // namespace

// However the grid's cursor moves (the keys it moves it for itself, the
// mouse, the find command), the view's selection is the cell the grid shows;
// Ctrl+Home goes to the first cell of the data, past the check marks and the
// item names.
TEST(TableView, TheSelectionIsTheCellTheGridShowsHoweverItsCursorMoved)
{
    KeysFixture f(40);  // grid columns 2..4, rows 1..40
    SpreadSheet* s = f.sheet();
    struct Case {
        const char* name;
        std::function<void()> move;
        int col, row;  // where it ends; 0 for wherever the grid put it
    };
    const Case cases[] = {
        {"click", [&] { f.click(3, 2); }, 3, 2},
        {"Ctrl+End", [&] { f.key(Qt::Key_End, Qt::ControlModifier); }, 4, 40},
        {"Ctrl+Home", [&] { f.key(Qt::Key_Home, Qt::ControlModifier); }, 2, 1},
        {"PageDown", [&] { f.key(Qt::Key_PageDown); }, 0, 0},
        {"PageUp", [&] { f.key(Qt::Key_PageUp); }, 2, 1},
        {"Right", [&] { f.key(Qt::Key_Right); }, 3, 1},
        {"Enter", [&] { f.key(Qt::Key_Return); }, 3, 2},
        {"the find command", [&] { f.host.table->SelectCell(9, 2); }, 4, 10},
        {"Ctrl+Home with the item names", [&] {
             f.view.OnItemNameRow();
             f.key(Qt::Key_Home, Qt::ControlModifier);
         }, 2, 2},
        // Cells going from under the cursor take it to the nearest that stays.
        {"Ctrl+End before the cells go", [&] { f.key(Qt::Key_End, Qt::ControlModifier); }, 4, 40},
        {"the last column deleted with the cursor in it", [&] { f.view.OnDeleteColumns(); }, 3, 40},
        {"the last row deleted with the cursor in it", [&] { f.view.OnDeleteRows(); }, 3, 39},
        {"an added column taken back", [&] {
             f.view.OnAddColumn();
             f.key(Qt::Key_End, Qt::ControlModifier);
             f.view.OnTableUndo();
         }, 3, 39},
        {"an added row taken back", [&] {
             f.view.OnAddRow();
             f.key(Qt::Key_End, Qt::ControlModifier);
             f.view.OnTableUndo();
         }, 3, 39},
        {"a new table", [&] { ASSERT_TRUE(f.host.table->NewTable(5, 1)); }, 2, 5},
        {"a load", [&] {
             QByteArray csv("a,b\r\nc,d\r\n");
             QBuffer file(&csv);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             Messages messages;
             ASSERT_TRUE(f.host.table->ReadCsv(file)) << messages.texts.join(u'|').toStdString();
         }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.move();
        const int col = s->GetActiveCol(), row = s->GetActiveRow();
        if (c.col) {
            EXPECT_EQ(col, c.col);
            EXPECT_EQ(row, c.row);
        } else {
            EXPECT_GT(row, 2);
        }
        EXPECT_EQ(f.view.m_nSelCol1, col);
        EXPECT_EQ(f.view.m_nSelCol2, col);
        EXPECT_EQ(f.view.m_nSelRow1, row);
        EXPECT_EQ(f.view.m_nSelRow2, row);
    }
}

// Delete, Ctrl+X, Ctrl+C and Ctrl+V after Ctrl+End, Ctrl+Home, PageUp or
// PageDown act on the cell the cursor went to, not on the one clicked.
TEST(TableView, BlockKeysActOnTheCellTheCursorWentTo)
{
    KeysFixture f(40);
    SpreadSheet* s = f.sheet();
    f.click(3, 5);
    f.key(Qt::Key_End, Qt::ControlModifier);
    f.key(Qt::Key_Delete);
    EXPECT_EQ(f.cell(39, 2), QString());
    EXPECT_EQ(f.cell(4, 1), QStringLiteral("4-1"));

    f.click(3, 5);
    f.key(Qt::Key_Home, Qt::ControlModifier);
    f.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.cell(0, 0), QString());
    f.key(Qt::Key_PageDown);
    const int down = s->GetActiveRow();
    ASSERT_GT(down, 2);
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.cell(down - 1, 0), QStringLiteral("0-0"));

    f.click(3, 5);
    f.key(Qt::Key_End, Qt::ControlModifier);
    f.key(Qt::Key_Up);
    f.key(Qt::Key_C, Qt::ControlModifier);
    f.key(Qt::Key_PageUp);
    const int up = s->GetActiveRow();
    ASSERT_LT(up, 39);
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.cell(up - 1, 2), QStringLiteral("38-2"));
    EXPECT_EQ(f.cell(4, 1), QStringLiteral("4-1"));

    // The last column deleted with the cursor in it: Delete empties the cell
    // the cursor went to.
    f.key(Qt::Key_Home, Qt::ControlModifier);
    f.click(4, 5);
    ASSERT_EQ(s->GetActiveRow(), 5);
    f.view.OnDeleteColumns();
    ASSERT_EQ(s->GetActiveCol(), 3);
    f.key(Qt::Key_Delete);
    EXPECT_EQ(f.cell(4, 1), QString());
    EXPECT_EQ(f.cell(4, 0), QStringLiteral("4-0"));
}

TEST(TableView, AddingBeyondTheLimitsIsRefusedWithAMessage)
{
    ViewFixture f(2, 258);
    Messages box;
    f.view.OnAddColumn();
    EXPECT_EQ(f.host.table->GetColCount(), 259);
    // The new column takes 960 characters and is framed.
    EXPECT_EQ(f.sheet()->FormatAt(260, 1).maxLength, kTableAddedCellMaxLen);
    f.view.m_nMenuCol = 3;
    f.view.OnInsertColumn();
    EXPECT_EQ(f.host.table->GetColCount(), 259);
    EXPECT_EQ(box.texts, QStringList{QStringLiteral("表ﾃﾞｰﾀのｻｲｽﾞが大きすぎます。")});
    // A new row is checked.
    f.view.OnAddRow();
    EXPECT_TRUE(f.host.table->GetRowCheck(2));
}

TEST(TableView, AutoFitRefusesMoreThanSixHundredThousandCells)
{
    Messages box;
    {
        ViewFixture f(6001, 100);
        EXPECT_EQ(f.view.AutoFitCells(), -1);
        f.view.OnAutoFitCells();
        EXPECT_EQ(box.texts, QStringList{QStringLiteral("ｾﾙ数が600000を超えるので、ｾﾙｻｲｽﾞを自動調整できません｡")});
    }
    ViewFixture f(3, 2);
    f.host.table->SetCell(0, 0, WStringFromCString(QStringLiteral("とても長い項目の名前")));
    const double before = f.sheet()->GetColWidth(2);
    EXPECT_EQ(f.view.AutoFitCells(), 0);
    EXPECT_GT(f.sheet()->GetColWidth(2), before);
    EXPECT_TRUE(f.view.GetGrid()->isVisible());
}

// A load fits the table and posts a second fitting, which
// finds the table as the fitting left it: nothing is fitted again and no
// progress window shows. A changed size, text or zoom is fitted anew.
TEST(TableView, FittingATableAsTheLastFittingLeftItDoesNothingAgain)
{
    ViewFixture f(3, 2);
    struct Shown : QObject {
        int windows = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->objectName() == QStringLiteral("239"))
                ++windows;
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    f.host.table->SetCell(0, 0, WStringFromCString(QStringLiteral("とても長い項目の名前")));
    ASSERT_EQ(f.view.AutoFitCells(), 0);
    EXPECT_EQ(shown.windows, 1);
    const double fitted = f.sheet()->GetColWidth(2), other = f.sheet()->GetColWidth(3);
    EXPECT_EQ(f.view.AutoFitCells(), 0);
    EXPECT_EQ(shown.windows, 1);

    f.sheet()->SetColWidth(2, 1.0);
    EXPECT_EQ(f.view.AutoFitCells(), 0);
    EXPECT_EQ(shown.windows, 2);
    EXPECT_EQ(f.sheet()->GetColWidth(2), fitted);

    f.host.table->SetCell(1, 1, WStringFromCString(QStringLiteral("これも長い項目の名前です")));
    EXPECT_EQ(f.view.AutoFitCells(), 0);
    EXPECT_EQ(shown.windows, 3);
    EXPECT_GT(f.sheet()->GetColWidth(3), other);

    f.view.SetZoomPercent(150);
    EXPECT_EQ(f.view.AutoFitCells(), 0);
    EXPECT_EQ(shown.windows, 4);
    EXPECT_EQ(f.sheet()->GetColWidth(1), 9.0);
    qApp->removeEventFilter(&shown);
}

// Sizes told in words when a check fails.
void PrintTo(const TABLESIZEUNDO::Size& s, std::ostream* os)
{
    *os << (s.bRow ? "row " : "column ") << s.nIndex << ": " << s.dSize << (s.bByHand ? " by hand" : "");
}

namespace {

// Addresses that wrap in a narrow column, and a column of short codes.
void GiveAddresses(CTable& t)
{
    const char* const addresses[] = {"東京都千代田区千代田一丁目一番一号", "大阪府大阪市北区梅田三丁目一番三号",
                                     "北海道札幌市中央区北一条西二丁目"};
    for (int r = 0; r < 3; ++r) {
        t.SetCell(r, 0, WStringFromCString(QString::fromUtf8(addresses[r])));
        t.SetCell(r, 1, WStringFromCString(QString::number(100 + r)));
    }
}

}  // namespace

// The automatic cell size command fits every column and row, those sized by
// hand too (their marks go), as one step of the table's undo that puts every
// size and mark back; a table it leaves as it was gets no step.
TEST(TableView, TheAutomaticCellSizeCommandFitsSizesSetByHandInOneStep)
{
    ViewFixture f(3, 2);
    CTable& t = *f.host.table;
    GiveAddresses(t);
    ASSERT_EQ(f.view.AutoFitCells(), 0);
    const TABLESIZEUNDO fitted = t.TakeSizes();
    SpreadSheet* s = f.sheet();
    s->SetColWidthByHand(2, s->GetColWidth(2) / 4);
    s->SetRowHeightByHand(2, 3 * s->GetRowHeight(2));
    s->SetColWidthByHand(1, 20);
    const TABLESIZEUNDO byHand = t.TakeSizes();
    f.host.modified = FALSE;

    f.view.OnAutoFitCells();
    EXPECT_EQ(t.TakeSizes().sizes, fitted.sizes);
    EXPECT_TRUE(f.host.modified);
    ASSERT_NE(t.GetUndoHead(), nullptr);
    EXPECT_EQ(t.GetUndoHead()->GetUndoText(), QStringLiteral("元に戻す-ｾﾙｻｲｽﾞ変更\tCtrl+Z"));
    f.view.OnTableUndo();
    EXPECT_EQ(t.TakeSizes().sizes, byHand.sizes);
    EXPECT_EQ(t.GetUndoHead(), nullptr);
    f.view.OnTableRedo();
    EXPECT_EQ(t.TakeSizes().sizes, fitted.sizes);

    CUndoAction* const head = t.GetUndoHead();
    f.view.OnAutoFitCells();
    EXPECT_EQ(t.GetUndoHead(), head);
    EXPECT_EQ(t.TakeSizes().sizes, fitted.sizes);
}

// The fit that follows a load or an open keeps the sizes set by hand, and a
// column narrowed by hand cuts its texts rather than make the rows taller,
// as it did when it was narrowed: the rows stay as high as they were fitted.
// That fitting, posted, refuses a table too large with the message.
TEST(TableView, TheFitAfterALoadKeepsSizesByHandAndTheRowsFittedWithThem)
{
    ViewFixture f(3, 2);
    CTable& t = *f.host.table;
    GiveAddresses(t);
    ASSERT_EQ(f.view.AutoFitCells(), 0);
    TABLESIZEUNDO expected = t.TakeSizes();
    SpreadSheet* s = f.sheet();
    const double narrow = s->GetColWidth(2) / 4, tall = 3 * s->GetRowHeight(3);
    s->SetColWidthByHand(2, narrow);
    s->SetRowHeightByHand(3, tall);
    // At that width the addresses wrap: measured there, the rows would grow.
    ASSERT_GT(s->GetMaxTextRowHeight(1), 1.5 * s->GetRowHeight(1));
    for (TABLESIZEUNDO::Size& size : expected.sizes) {
        if (!size.bRow && size.nIndex == 2)
            size = {false, 2, narrow, true};
        if (size.bRow && size.nIndex == 3)
            size = {true, 3, tall, true};
    }
    f.view.PostLoadedFit();
    QApplication::processEvents();
    EXPECT_EQ(t.TakeSizes().sizes, expected.sizes);
    EXPECT_FALSE(f.host.modified);

    Messages box;
    ViewFixture large(6001, 100);
    large.view.PostLoadedFit();
    EXPECT_TRUE(box.texts.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(box.texts, QStringList{QStringLiteral("ｾﾙ数が600000を超えるので、ｾﾙｻｲｽﾞを自動調整できません｡")});
}

TEST(TableView, LoadProgressShowsAndCancelLeavesTheBuiltTableUnused)
{
    ViewFixture f(2, 2);
    CTable* old = f.host.table.get();
    // A load of 65535 x 259 into a table of its own, reporting as it goes.
    auto load = [&f]() -> std::unique_ptr<CTable> {
        std::unique_ptr<CTable> t = CTable::CreateDetached(nullptr);
        t->SetRowCount(kTableMaxRows);
        t->SetColCount(kTableMaxCols);
        for (int r = 0; r < kTableMaxRows; ++r) {
            t->SetCell(r, r % kTableMaxCols, WStringFromCString(QString::number(r)));
            if (!f.view.ShowProgress(1 + r * 99 / kTableMaxRows)) {
                f.view.ShowProgress(0);
                return nullptr;
            }
        }
        f.view.ShowProgress(0);
        return t;
    };
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("216") && w->isVisible()) {
                seen = w->windowTitle() == QStringLiteral("表ﾃﾞｰﾀを読み込み中。。。")
                    && w->findChild<QProgressBar*>(QStringLiteral("1103"));
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
            }
        }
    });
    std::unique_ptr<CTable> loaded = load();
    EXPECT_TRUE(seen);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(f.host.table.get(), old);
    EXPECT_EQ(f.view.m_dlgLoadProgress, nullptr);
}

TEST(ZoomToolBar, TypedValuesAndPresetSteps)
{
    ViewFixture f;
    CZoomToolBar bar;
    bar.SetTableViewSource([&f] { return &f.view; });
    f.host.bar = &bar;
    bar.show();
    CBarComboBox* combo = bar.m_wndZoomCombo;
    ASSERT_EQ(combo->count(), 7);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("300%"));
    EXPECT_EQ(combo->itemText(6), QStringLiteral("25%"));
    struct Case {
        const char* typed;
        int zoom;  // 0: refused, the zoom stays
    };
    const Case cases[] = {{"120", 120}, {"130%", 130}, {"140％", 140}, {"24", 0}, {"301", 0}, {"abc", 0}, {"", 0}};
    for (const Case& c : cases) {
        Messages box;
        const int before = f.view.GetZoomPercent();
        combo->lineEdit()->clear();
        // As typed, also the characters a key code does not stand for.
        for (QChar ch : QString::fromUtf8(c.typed)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(combo->lineEdit(), &press);
        }
        bar.OnZoomCloseUp();
        if (c.zoom) {
            EXPECT_EQ(f.view.GetZoomPercent(), c.zoom) << c.typed;
            EXPECT_TRUE(box.texts.isEmpty()) << c.typed;
        } else {
            EXPECT_EQ(f.view.GetZoomPercent(), before) << c.typed;
            EXPECT_EQ(box.texts, QStringList{QStringLiteral("表ﾃﾞｰﾀの拡大縮小は25～300間の値になければなりません。")});
            QString shown;
            combo->GetComboText(shown);
            EXPECT_EQ(shown, QStringLiteral("%1%").arg(before)) << c.typed;
        }
    }
    f.view.SetZoom(120);
    bar.ZoomIn();
    EXPECT_EQ(f.view.GetZoomPercent(), 150);
    f.view.SetZoom(120);
    bar.ZoomOut();
    EXPECT_EQ(f.view.GetZoomPercent(), 100);
    f.view.SetZoom(26);
    f.view.OnZoomOut();
    EXPECT_EQ(f.view.GetZoomPercent(), 25);
    QString shown;
    combo->GetComboText(shown);
    EXPECT_EQ(shown, QStringLiteral("25%"));
    f.view.OnZoomOut();
    EXPECT_EQ(f.view.GetZoomPercent(), 25);
    f.view.SetZoom(300);
    f.view.OnZoomIn();
    EXPECT_EQ(f.view.GetZoomPercent(), 300);
    // Without table data the box is disabled.
    f.host.table.reset();
    bar.OnUpdateCmdUI();
    EXPECT_FALSE(combo->isEnabled());
}
