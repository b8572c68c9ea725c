// The table object: fitting the columns, the records its rows show on the
// screen and on each printed page, its cells, its ruled lines, its column
// handles with undo, and the completion of a new object by its sheet.
#include <gtest/gtest.h>
#include "objects/drawbook.h"
#include "objects/numtext.h"
#include "objfakes.h"
#include "platform/msgbox.h"
#include "tests/common/render.h"

namespace {

// Table data of numbered records: cell (r, c) holds "r-c"; checks per row.
class BookTable : public FakeTable {
public:
    // `cols` belongs to the base class, so it is assigned in the body and not in the initializer
    // list. The rows in `checkedRows` must be in ascending order for the expectations below, which
    // read them as consecutive blocks.
    BookTable(int nRows, int nCols, std::vector<int> checkedRows) : rows(nRows), checked(std::move(checkedRows))
    {
        cols = nCols;
    }
    int GetCurrentRow() const override { return current; }
    // The argument has two uses: 0 asks for the number of checked rows, and 1 and up ask for the
    // n-th checked row, with -1 past the end. With rows {1, 4, 6} checked, 0 gives 3, 2 gives row
    // 4 and 4 gives -1. A negative n is not handled, so callers must not pass one.
    int GetCheckedRow(int n) const override
    {
        if (n == 0)
            return int(checked.size());
        return n <= int(checked.size()) ? checked[size_t(n - 1)] : -1;
    }
    // Here n is the place among the checked rows, counted from 1, while `nCol` counts from 0. A
    // place past the end gives an empty text, which is how the unused rows of a last page come out
    // blank.
    WString GetCheckedRowCell(int n, int nCol) const override
    {
        const int row = GetCheckedRow(n);
        if (row < 0)
            return WString();
        // Special texts are keyed by record number and not by place in the checked list, so a text
        // stays with its record when the check marks change.
        auto it = texts.find({row, nCol});
        if (it != texts.end())
            return it->second;
        return WString(QStringLiteral("%1-%2").arg(row).arg(nCol).toStdU16String());
    }
    // Three columns get 10, 20 and 30, unequal on purpose of the proportions: a layout that shared
    // the space evenly would not pass for a proportional one.
    double GetColumnWidth(int nCol) const override { return 10.0 * (nCol + 1); }
    int rows, current = 0;
    std::vector<int> checked;
    std::map<std::pair<int, int>, WString> texts;
};

// `page` counts from 1 and matters only while `asShown` is FALSE; with the default TRUE the block
// shown depends on the table's current record.
class PagedDoc : public FakeDoc {
public:
    BOOL IsPrintTableAsShown() const override { return asShown; }
    int GetCurRecord() const override { return page; }
    BOOL asShown = TRUE;
    int page = 0;
};

// Stands in for the modal sheet by replaying scripted answers. The list and the counter are
// references to members of the services object, so a newly created sheet goes on where the last
// one stopped, and the services must outlive it.
class SheetRun : public CBookSheetRun {
public:
    SheetRun(std::vector<int>& answers, int& runs) : m_answers(answers), m_runs(runs) {}
    // Each showing uses up one answer, and a negative one counts as cancel. The list needs an
    // entry for every showing, since the index is not checked.
    BOOL DoModal() override { return m_answers[size_t(m_runs++)] >= 0; }
    // Reads the answer of the showing that just ended, hence the index one below the counter; it
    // may be called only after `DoModal` has run at least once.
    int GetShownColumnCount() const override { return m_answers[size_t(m_runs - 1)]; }
    void SaveToObject() override { ++saves; }
    // Static because the sheet belongs to the code that asked for it, and the test has no instance
    // left to look at. The count carries over between tests, so a test that reads it sets it to 0
    // first.
    static inline int saves = 0;

private:
    std::vector<int>& m_answers;
    int& m_runs;
};

class BookServices : public CObjectServices {
public:
    std::unique_ptr<CBookSheetRun> CreateBookSheet(CDrawObj*) override
    {
        return std::make_unique<SheetRun>(answers, runs);
    }
    int GetDragHandle() const override { return dragHandle; }
    void SetSelectTool() override { ++selectTools; }
    std::vector<int> answers;  // per showing: -1 cancel, else the shown columns
    int runs = 0, selectTools = 0, dragHandle = 0;
};

class Book : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetObjectServices(&services);
        // The table must be in place before a test creates its object, because the constructor
        // already takes its columns and their widths from it.
        doc.table = &table;
    }
    // The services object is a member of the fixture and dies with it, so the global pointer is
    // cleared before that.
    void TearDown() override { SetObjectServices(nullptr); }
    // The texts of a column's cells, top to bottom.
    static std::vector<QString> ColumnTexts(const CDrawBook& b, int col)
    {
        std::vector<QString> out;
        for (int r = 0; r < b.m_nRows; ++r)
            out.push_back(QString::fromStdU16String(b.GetCell(col, r)->GetText()));
        return out;
    }
    // Column numbers count from 1, while cells and table columns count from 0: `nColumn` 1 shows
    // table column 0. Only number and width are set, so columns that already exist keep their
    // other settings. The index moves on in the last statement so that both assignments reach the
    // same column.
    static void SetWidths(CDrawBook& b, std::initializer_list<double> widths)
    {
        b.m_columns.resize(widths.size());
        size_t i = 0;
        for (double w : widths) {
            b.m_columns[i].nColumn = int(i) + 1;
            b.m_columns[i++].dWidth = w;
        }
    }
    ProfileScope profile;
    BookServices services;
    BookTable table{25, 3, {}};
    PagedDoc doc;
};

} // namespace

// The grid widths 10, 20 and 30 add up to 60; stretched to a width of 600 each grows tenfold. The
// row height is the object's height over its rows, 150 / 5 = 30.
TEST_F(Book, NewObjectTakesTheGridWidthsAndFitsThemToItsRectangle)
{
    CDrawBook b(CRect(0, 0, 600, 150), &doc);
    EXPECT_TRUE(b.m_bPending);
    EXPECT_EQ(b.m_nRows, 5);
    ASSERT_EQ(b.m_columns.size(), 3u);
    EXPECT_EQ(b.m_columns[2].nColumn, 3);
    EXPECT_DOUBLE_EQ(b.m_columns[2].dWidth, 30.0);
    EXPECT_EQ(GetFaceName(b.m_columns[0].logfont), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(b.m_columns[0].logfont.lfHeight, 20);
    b.LayoutColumns(TRUE);
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 100.0);
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 200.0);
    EXPECT_DOUBLE_EQ(b.m_columns[2].dWidth, 300.0);
    EXPECT_DOUBLE_EQ(b.m_dRowHeight, 30.0);
}

// A third of 100 rounds to 33.33, and the last column takes 33.34 so that the widths still add up
// to 100.
TEST_F(Book, LayoutRoundsToHundredthsFitsToCellsAndClamps)
{
    CDrawBook b(CRect(0, 0, 100, 150), &doc);
    SetWidths(b, {1, 1, 1});
    b.LayoutColumns(FALSE);
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 33.33);
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 33.33);
    EXPECT_DOUBLE_EQ(b.m_columns[2].dWidth, 33.34);
    // Widths that add up to nothing share the rectangle evenly.
    SetWidths(b, {0, 0});
    b.LayoutColumns(FALSE);
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 50.0);

    // Both spacings are larger than a cell and are cut back to its size: the row height 150 / 5 =
    // 30 and the column width 50.
    b.m_dRowSpacing = 50;
    b.m_dColSpacing = 60;
    b.LayoutColumns(TRUE);
    EXPECT_DOUBLE_EQ(b.m_dRowSpacing, 30.0);
    EXPECT_DOUBLE_EQ(b.m_dColSpacing, 50.0);

    b.m_bAutoCellSize = FALSE;
    b.m_bFitToCells = TRUE;
    b.m_nRows = 4;
    b.m_dRowHeight = 25.5;
    SetWidths(b, {40.25, 59.5});
    // The rectangle is given with its corners exchanged, so the layout must also put it in order.
    // The new size comes from the cells: 40.25 + 59.5 = 99.75 rounds to 100 wide, and 4 rows of
    // 25.5 make 102 high, measured from the corner (10, 20).
    b.m_position = CRect(210, 320, 10, 20);
    b.LayoutColumns(FALSE);
    EXPECT_EQ(b.m_position, CRect(10, 20, 110, 122));
}

TEST_F(Book, PrintedPagesShowConsecutiveBlocksOfCheckedRecords)
{
    // 25 records, 10 of them checked, 4 rows: pages of records 1-4, 5-8, 9-10.
    table.checked = {0, 2, 3, 7, 8, 11, 12, 15, 20, 24};
    doc.asShown = FALSE;
    CDrawBook b(CRect(0, 0, 300, 120), &doc);
    b.m_nRows = 4;
    const std::vector<std::vector<QString>> pages = {
        {"0-0", "2-0", "3-0", "7-0"}, {"8-0", "11-0", "12-0", "15-0"}, {"20-0", "24-0", "", ""}};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        doc.page = page;
        // TRUE asks for the printed page. Page p begins at checked place (p - 1) * 4 + 1, so page
        // 3 begins at place 9, finds two records and leaves its other two rows empty.
        b.CreateCells(TRUE);
        EXPECT_EQ(ColumnTexts(b, 0), pages[size_t(page - 1)]);
    }
    // As displayed, each page shows the block from the current record.
    doc.asShown = TRUE;
    // The page number is still 3 from the loop, yet the block begins at record 11: the current
    // record decides, and the page is ignored.
    table.current = 11;
    b.CreateCells(TRUE);
    EXPECT_EQ(ColumnTexts(b, 1), (std::vector<QString>{"11-1", "12-1", "15-1", "20-1"}));
}

TEST_F(Book, ScreenShowsTheCheckedRecordsFromTheCurrentRecordOn)
{
    table.checked = {1, 4, 6};
    CDrawBook b(CRect(0, 0, 300, 120), &doc);
    b.m_nRows = 2;
    table.current = 3;  // unchecked: from the next checked row on
    b.CreateCells(FALSE);
    EXPECT_EQ(ColumnTexts(b, 0), (std::vector<QString>{"4-0", "6-0"}));
    table.current = 9;  // no checked row follows: from the first
    b.CreateCells(FALSE);
    EXPECT_EQ(ColumnTexts(b, 0), (std::vector<QString>{"1-0", "4-0"}));
}

TEST_F(Book, FewerRowsCutTheCellListAtItsHead)
{
    table.checked = {0, 1, 2, 3, 4};
    CDrawBook b(CRect(0, 0, 300, 120), &doc);
    SetWidths(b, {100, 200});
    b.CreateCells(FALSE);
    ASSERT_EQ(b.GetCellCount(), 10);
    std::vector<CDrawRect*> kept;
    for (int i = 4; i < 10; ++i)
        kept.push_back(b.m_cells[size_t(i)].get());
    // Going from 2 x 5 to 2 x 3 cells drops four from the front of the list, so the old entries 4
    // to 9 become 0 to 5. The surviving cells are filled again, which means a cell object is not
    // tied to the record it first showed.
    b.m_nRows = 3;
    b.CreateCells(FALSE);
    ASSERT_EQ(b.GetCellCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.m_cells[size_t(i)].get(), kept[size_t(i)]);
    EXPECT_EQ(ColumnTexts(b, 0), (std::vector<QString>{"0-0", "1-0", "2-0"}));
    EXPECT_EQ(ColumnTexts(b, 1), (std::vector<QString>{"0-1", "1-1", "2-1"}));
    EXPECT_TRUE(b.GetCell(0, 0)->m_bNoDateView);
}

TEST_F(Book, FillFromTableRefreshesTheChangedCellsOnly)
{
    table.checked = {0, 1, 2};
    CDrawBook b(CRect(0, 0, 300, 120), &doc);
    b.m_nRows = 3;
    b.CreateCells(FALSE);
    table.texts[{1, 0}] = u"new";
    table.texts[{1, 2}] = u"other";
    table.texts[{2, 0}] = u"later";
    // Three texts have changed in the table, but only the named cell may be read again. The others
    // keep their old text, which shows that the range is respected.
    b.FillFromTable(CRecordCells::Cell(1, 0));  // the single cell (1, 0)
    EXPECT_EQ(ColumnTexts(b, 0), (std::vector<QString>{"0-0", "new", "2-0"}));
    EXPECT_EQ(ColumnTexts(b, 2), (std::vector<QString>{"0-2", "1-2", "2-2"}));
    // Rows from 2 on (the check marks changed): row 2 again, no record below.
    table.checked = {0, 1, 2};
    // Row 1 lies above the range, so its changed text in column 2 stays unread until the full
    // refresh below.
    b.FillFromTable(CRecordCells::FromRow(2));
    EXPECT_EQ(ColumnTexts(b, 0), (std::vector<QString>{"0-0", "new", "later"}));
    EXPECT_EQ(ColumnTexts(b, 2), (std::vector<QString>{"0-2", "1-2", "2-2"}));
    b.FillFromTable(CRecordCells::All());
    EXPECT_EQ(ColumnTexts(b, 2), (std::vector<QString>{"0-2", "other", "2-2"}));
}

TEST_F(Book, NumberAndCurrencyColumnsAreFormattedAsTextObjects)
{
    table.checked = {0};
    table.texts[{0, 0}] = u"1234567.891";
    table.texts[{0, 1}] = u"-2500";
    CDrawBook b(CRect(0, 0, 300, 40), &doc);
    SetWidths(b, {150, 150});
    b.m_nRows = 1;
    b.m_columns[0].bThousands = TRUE;
    b.m_columns[0].nDecimals = 2;
    b.m_columns[1].bCurrency = TRUE;
    b.m_columns[1].nCurrency = ckYen;
    b.m_columns[1].bThousands = TRUE;
    b.CreateCells(FALSE);
    for (int c = 0; c < 2; ++c) {
        // The expected text comes from a plain text object with the same number settings, so the
        // test demands that both format alike without spelling out the format.
        CDrawRect text(CRect(0, 0, 150, 40), &doc);
        text.m_nDecimals = b.m_columns[size_t(c)].nDecimals;
        text.m_bThousands = b.m_columns[size_t(c)].bThousands;
        text.m_bCurrency = b.m_columns[size_t(c)].bCurrency;
        text.m_nCurrency = b.m_columns[size_t(c)].nCurrency;
        text.SetText(table.texts[{0, c}], FALSE);
        CDrawRect* cell = b.GetCell(c, 0);
        ASSERT_EQ(cell->m_lines.GetSize(), 1);
        EXPECT_EQ(cell->m_lines[0], text.m_lines[0]);
        // Without this check the comparison above would also pass if neither object formatted
        // anything.
        EXPECT_NE(cell->m_lines[0], (table.texts[{0, c}])) << "formatted";
    }
}

TEST_F(Book, DrawsCellsInsideAndRuledLinesUpToTheLastColumnAndRow)
{
    table.checked = {0, 1};
    CDrawBook b(CRect(10, 10, 210, 110), &doc);
    b.m_bPending = FALSE;
    // With automatic cell sizes the columns would be stretched over the full 200 of the object.
    // Turned off, they stay 50 and 70, which leaves bare space to the right of the grid and below
    // it for the checks further down.
    b.m_bAutoCellSize = FALSE;
    b.m_nRows = 2;
    b.m_dRowHeight = 30;
    SetWidths(b, {50, 70});
    b.m_bRuledLines = TRUE;
    b.m_crRule = RGB(255, 0, 0);
    b.SetTransparent(TRUE);
    const QImage img = Render(230, 130, [&](CDC& dc) { b.Draw(&dc, TRUE); });
    // The grid: 120 wide and 60 high from the top-left corner.
    EXPECT_EQ(At(img, 10, 50), RGB(255, 0, 0));
    // The grid ends at 10 + 120 = 130, and its last pixel column is one less; likewise 10 + 60 - 1
    // = 69 at the bottom.
    EXPECT_EQ(At(img, 129, 50), RGB(255, 0, 0)) << "right edge of the grid";
    EXPECT_EQ(At(img, 100, 69), RGB(255, 0, 0)) << "bottom edge of the grid";
    EXPECT_EQ(At(img, 60, 10 + 30), RGB(255, 0, 0)) << "row line";
    EXPECT_EQ(At(img, 60, 25), RGB(255, 0, 0)) << "column line";
    EXPECT_EQ(At(img, 180, 50), RGB(255, 255, 255)) << "no line beyond the last column";
    EXPECT_EQ(At(img, 100, 90), RGB(255, 255, 255)) << "no line below the last row";
    EXPECT_EQ(At(img, 209, 50), RGB(255, 255, 255)) << "no outline on paper";
    EXPECT_EQ(At(img, 5, 5), RGB(255, 255, 255));
    // Some text lies in the first cell.
    bool dark = false;
    // The searched area keeps clear of the lines at 10, 40 and 60. A red line pixel could not
    // count as dark anyway, because its red value is 255.
    for (int y = 12; y < 38 && !dark; ++y)
        for (int x = 12; x < 58 && !dark; ++x)
            dark = GetRValue(At(img, x, y)) < 100 && GetBValue(At(img, x, y)) < 100;
    EXPECT_TRUE(dark);
    EXPECT_EQ(b.GetCell(1, 1)->m_position, CRect(60, 40, 130, 70));

    // Without table data nothing at all; a pending object is a white box.
    doc.table = nullptr;
    const QImage none = Render(230, 130, [&](CDC& dc) {
        // The blue ground tells the two cases apart: it shows through where nothing is drawn and
        // is covered by the white box of a pending object.
        dc.FillSolidRect(CRect(0, 0, 230, 130), RGB(0, 0, 255));
        b.Draw(&dc, FALSE);
    });
    EXPECT_EQ(At(none, 50, 50), RGB(0, 0, 255));
    doc.table = &table;
    b.m_bPending = TRUE;
    const QImage pending = Render(230, 130, [&](CDC& dc) {
        dc.FillSolidRect(CRect(0, 0, 230, 130), RGB(0, 0, 255));
        b.Draw(&dc, FALSE);
    });
    EXPECT_EQ(At(pending, 50, 50), RGB(255, 255, 255));
    EXPECT_EQ(At(pending, 10, 50), RGB(0, 0, 0));
}

TEST_F(Book, ColumnHandlesCountFromTheRight)
{
    FakeView view;
    doc.view = &view;
    CDrawBook b(CRect(10, 20, 310, 120), &doc);
    SetWidths(b, {50, 100, 120});
    // Handles 1 to 8 size the object and one more follows per column. Handle 9 is the last
    // boundary, at 10 + 50 + 100 + 120 = 280, and handle 11 the first, at 60; each reaches one
    // pixel to either side.
    EXPECT_EQ(b.GetHandleCount(), 11);
    EXPECT_EQ(b.GetHandleRect(9, &view), CRect(279, 20, 281, 120));
    EXPECT_EQ(b.GetHandleRect(11, &view), CRect(59, 20, 61, 120));
    EXPECT_EQ(b.HitTest(CPoint(160, 60), &view, TRUE), 10);
    // A boundary beyond the right edge cannot be hit.
    b.m_columns[2].dWidth = 200;
    EXPECT_EQ(b.GetHandleRect(9, &view), CRect(0, 0, 0, 0));
    view.num = 2;
    // At double zoom the boundary at 60 moves to 120, but the handle still reaches just one pixel
    // to each side: the position scales and the grip does not.
    EXPECT_EQ(b.GetHandleRect(11, &view), CRect(119, 40, 121, 240));
    EXPECT_NE(b.GetHandleCursor(10), nullptr);

    // Squares for the eight sizing handles only.
    view.num = 1;
    const QImage marks = Render(330, 140, [&](CDC& dc) {
        CBrush black(RGB(0, 0, 0));
        dc.SelectObject(&black);
        b.DrawSelectionMarks(&dc, 1);
    });
    EXPECT_EQ(At(marks, 160, 20), RGB(0, 0, 0)) << "handle 2";
    EXPECT_EQ(At(marks, 60, 20), RGB(255, 255, 255)) << "no mark on a column boundary";
    EXPECT_EQ(At(marks, 60, 70), RGB(255, 255, 255));
}

// Fitted widths carry hundredths, and their sum may come out a hair over the
// object's width (5 columns over 242 add up to 242.00000000000003): every
// boundary is still hit where it is drawn.
TEST_F(Book, EveryFittedBoundaryIsHitWhereItIsDrawn)
{
    FakeView view;
    doc.view = &view;
    int over = 0;
    for (int k = 2; k <= 8; ++k) {
        for (int w = 200; w <= 400; ++w) {
            SCOPED_TRACE(testing::Message() << k << " columns over " << w);
            CDrawBook b(CRect(10, 20, 10 + w, 120), &doc);
            b.m_columns.assign(size_t(k), BookColumn{});
            for (BookColumn& col : b.m_columns)
                col.dWidth = 1;
            b.LayoutColumns(TRUE);
            // Counts the layouts whose sum really exceeds the width, so that the final check can
            // prove the awkward case took place.
            over += b.GetTotalWidth() > w;
            double x = 10;
            for (int c = 1; c <= k; ++c) {
                x += b.m_columns[size_t(c - 1)].dWidth;
                // Handles run from right to left: with k columns, boundary c has handle k + 9 - c,
                // so the last column gives 9 and the first k + 8.
                const int n = k + 9 - c;
                const int drawn = RoundToInt(x);
                ASSERT_EQ(b.GetHandleRect(n, &view), CRect(drawn - 1, 20, drawn + 1, 120)) << "handle " << n;
                ASSERT_EQ(b.HitTest(CPoint(drawn, 45), &view, TRUE), n);
            }
        }
    }
    EXPECT_GT(over, 0) << "no layout came out over its width";
}

// Handle 10 is the first column's boundary, 9 the last one's: that one
// narrows or widens the last column, and then all are fitted to the object.
TEST_F(Book, DraggingAColumnHandleWithCellsFollowingTheObject)
{
    struct Case {
        int handle, x;
        double first, second;
        int dragX;
    } cases[] = {{10, 150, 150, 150, 150}, {10, 400, 300, 0, 300}, {10, -20, 0, 300, 0},
                 {9, 250, 120, 180, 250},  {9, 400, 100, 200, 300}, {9, 60, 300, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << c.handle << " to " << c.x);
        CDrawBook b(CRect(0, 0, 300, 100), &doc);
        b.m_bPending = FALSE;
        SetWidths(b, {100, 200});
        // An inner boundary shifts width between its neighbours, and the pointer is held within
        // them: 400 becomes 300 and -20 becomes 0. For handle 9 at 250 the last column becomes
        // 150, and 100 and 150 are then fitted to 300 as 120 and 180. `m_nDragX` keeps the limited
        // pointer position and not the fitted boundary.
        b.MoveHandleTo(c.handle, CPoint(c.x, 50), nullptr);
        EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, c.first);
        EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, c.second);
        EXPECT_EQ(b.m_nDragX, c.dragX);
    }
}

// A drag of the last boundary takes many steps, and a resting pointer sends
// the same one again: the widths follow where the pointer is, from the widths
// the drag started with; the next drag starts from what this one left.
TEST_F(Book, DraggingTheLastBoundaryFollowsThePointerNotItsPath)
{
    doc.hasImage = TRUE;
    doc.image = CSize(1000, 1000);
    CDrawBook b(CRect(0, 0, 300, 100), &doc);
    b.m_bPending = FALSE;
    SetWidths(b, {100, 200});
    const auto drag = [&](std::initializer_list<int> xs) {
        b.SetDragging(TRUE);
        // Clearing the flag makes the first move of each drag take the present widths as its
        // start.
        b.m_bDragStarted = FALSE;
        for (int x : xs)
            b.MoveHandleTo(9, CPoint(x, 50), nullptr);
        b.SetDragging(FALSE);
    };
    // The three equal steps at the end are the point. Worked out from the already fitted 120 and
    // 180, a second 250 would leave 130 for the last column and fit to 144 and 156, drifting on
    // with every repeat.
    drag({295, 290, 280, 270, 260, 250, 250, 250});
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 120);
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 180);
    EXPECT_EQ(b.m_nDragX, 250);
    drag({310, 320, 400});
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 120) << "past the right edge the column keeps its width";
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 180);
    // 120 and 270 - 120 = 150, fitted to 300 in hundredths.
    drag({280, 270});
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 133.33);
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 166.67);
}

TEST_F(Book, DraggingAColumnHandleWithCellsKeepingTheirSizes)
{
    CDrawBook b(CRect(0, 0, 300, 100), &doc);
    b.m_bPending = FALSE;
    b.m_bAutoCellSize = FALSE;
    SetWidths(b, {100, 150});
    // The last column becomes 280 - 100 = 180 and nothing is fitted afterwards, so the first
    // column and the object's rectangle stay as they are.
    b.MoveHandleTo(9, CPoint(280, 50), nullptr);
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 100);
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 180);
    EXPECT_EQ(b.m_position, CRect(0, 0, 300, 100));
    b.m_bFitToCells = TRUE;
    b.m_nRows = 2;
    b.m_dRowHeight = 40;
    // Now the object takes its size from the cells: 100 + 190 = 290 wide and 2 x 40 = 80 high.
    b.MoveHandleTo(9, CPoint(290, 50), nullptr);
    EXPECT_EQ(b.m_position, CRect(0, 0, 290, 80)) << "the object follows its cells";
    // Fitted to its cells it ignores the sizing handles; columns still move.
    b.MoveHandleTo(5, CPoint(500, 500), nullptr);
    EXPECT_EQ(b.m_position, CRect(0, 0, 290, 80));
    // Switched off so that the fixed flag alone has to stop the sizing handle.
    b.m_bFitToCells = FALSE;
    b.m_bFix = TRUE;
    b.MoveHandleTo(5, CPoint(500, 500), nullptr);
    EXPECT_EQ(b.m_position, CRect(0, 0, 290, 80));
    b.MoveHandleTo(10, CPoint(50, 50), nullptr);
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 50);
}

TEST_F(Book, ResizeRelaysTheColumnsAndUndoRestoresADraggedBoundary)
{
    CDrawBook b(CRect(0, 0, 300, 100), &doc);
    b.m_bPending = FALSE;
    SetWidths(b, {100, 200});
    // Handle 4 moves the right edge from 300 to 600, and both columns double with it.
    b.MoveHandleTo(4, CPoint(600, 50), nullptr);
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 200);
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 400);

    // The action has to begin before the boundary moves and be committed after it, so that undo
    // finds the widths from before the drag, 200 and 400, although the object's rectangle never
    // changed.
    b.BeginAction(undoResize, 0);
    b.MoveHandleTo(10, CPoint(300, 50), nullptr);
    b.CommitPending();
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 300);
    b.UndoStep();
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 200);
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 400);
    b.RedoStep();
    EXPECT_DOUBLE_EQ(b.m_columns[0].dWidth, 300);
    EXPECT_DOUBLE_EQ(b.m_columns[1].dWidth, 300);
}

TEST_F(Book, DragOutlineOfAColumnIsAnXorLine)
{
    CDrawBook b(CRect(10, 10, 110, 60), &doc);
    b.m_nDragX = 40;
    // Handle 10 is a column boundary, so the outline is a single line at `m_nDragX`.
    services.dragHandle = 10;
    QImage img(120, 70, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        CDC dc(&p);
        b.DrawDragOutline(&dc);
    }
    int dark = 0;
    // More than 10 of the 50 rows is enough, which leaves room for a dashed line.
    for (int y = 10; y < 60; ++y)
        dark += At(img, 40, y) != RGB(255, 255, 255);
    EXPECT_GT(dark, 10);
    EXPECT_EQ(At(img, 60, 30), RGB(255, 255, 255));
    {
        QPainter p(&img);
        CDC dc(&p);
        b.DrawDragOutline(&dc);
    }
    for (int y = 10; y < 60; ++y)
        EXPECT_EQ(At(img, 40, y), RGB(255, 255, 255)) << "drawn twice it is gone";
}

TEST_F(Book, SheetWithoutColumnsIsShownAgainConfirmedCompletesCancelledRemoves)
{
    FakeView view;
    doc.view = &view;
    std::vector<QString> messages;
    SetMessageBoxHook([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    auto* b = new CDrawBook(CRect(0, 0, 600, 150), &doc);
    doc.AddObject(b);
    // The first showing is confirmed with no columns, which brings the message and a second
    // showing; that one has two columns and is saved.
    services.answers = {0, 2};
    SheetRun::saves = 0;
    b->OnEditProperties();
    EXPECT_EQ(services.runs, 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("表オブジェクトでは必ず一つ以上の列を表示してください。"));
    EXPECT_EQ(doc.created, std::vector<CDrawObj*>{b});
    EXPECT_EQ(SheetRun::saves, 1);
    EXPECT_FALSE(b->m_bPending);
    // The scripted sheet saves nothing into the object, so it still has its 3 columns from the
    // table and 5 rows, 15 cells in all.
    EXPECT_EQ(b->GetCellCount(), 15);
    EXPECT_EQ(services.selectTools, 1);

    auto* dropped = new CDrawBook(CRect(0, 0, 600, 150), &doc);
    doc.AddObject(dropped);
    services.answers = {-1};
    // The answer list now has a single entry, so the counter must go back to 0 or the next showing
    // would read past its end.
    services.runs = 0;
    dropped->OnEditProperties();
    EXPECT_EQ(doc.objects, std::vector<CDrawObj*>{b});
    EXPECT_EQ(doc.created.size(), 1u);
    // The hook holds a reference to the local `messages`, so it must be removed before the test
    // returns.
    SetMessageBoxHook(nullptr);
    delete b;
}
