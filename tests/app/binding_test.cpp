// Table binding: the page count, the calculated fields, applying the current
// record and text objects made from table cells.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "objects/image.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "table/table.h"
#include "tests/common/docfixture.h"

namespace {

// A table object standing in for the real one: only its paging counts here.
class PagedBook : public CDrawRect {
public:
    // The base class is a plain CDrawRect, so the kind set in the body is what marks this object
    // as a table object.
    PagedBook(CLayboardDoc* doc, int perPage) : CDrawRect(CRect(0, 0, 10, 10), doc), m_perPage(perPage)
    {
        m_nKind = kindTable;
    }
    int GetRowsPerPage() const override { return m_perPage; }
    // The record's cells are ignored; only the number of calls is kept, so that a test can tell
    // one fill from none or two.
    void FillFromTable(const CRecordCells&) override { ++fills; }
    int fills = 0;

private:
    int m_perPage;
};

class BindingTest : public ::testing::Test {
protected:
    // The settings file and the message hook come before the document, so whatever its constructor
    // reads or reports already meets the test's own folder and list.
    void SetUp() override
    {
        SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini")));
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return IDOK;
        });
        doc = std::make_unique<CLayboardDoc>();
    }
    // The document goes first, while the hook and the settings file still stand. The hook captures
    // this fixture and has to be removed before the fixture is destroyed.
    void TearDown() override
    {
        doc.reset();
        SetMessageBoxHook({});
        SetProfileFile(QString());
    }
    // A failed ASSERT here returns from this helper only; the calling test records the failure and
    // runs on.
    void GiveImage(int w = 400, int h = 300)
    {
        ASSERT_TRUE(SetBackground(*doc, PlainPicture(w, h)));
    }
    // Each cell's text names its zero-based row and column, so a wrong lookup shows in the text
    // itself. The document must have no table yet, since its pointer is overwritten.
    CTable* GiveTable(int rows, int cols, int checked)
    {
        doc->m_pTable = CTable::CreateDetached(doc.get()).release();
        EXPECT_TRUE(doc->m_pTable->NewTable(rows, cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                doc->m_pTable->SetCell(r, c, QStringLiteral("r%1c%2").arg(r).arg(c).toStdU16String());
        // Clearing each row first keeps the number of checked rows independent of what NewTable
        // sets.
        for (int r = 0; r < rows; ++r)
            doc->m_pTable->SetRowCheck(r, FALSE);
        // Spreads the checks over the table: 10 of 25 rows gives rows 0, 2, 5, 7, 10, 12, 15, 17,
        // 20 and 22. The rows are distinct as long as checked does not exceed rows.
        for (int r = 0; r < checked; ++r)
            doc->m_pTable->SetRowCheck(r * rows / std::max(1, checked), TRUE);
        return doc->m_pTable;
    }
    // The column counts from 1, and 0 leaves the object unbound. The expression is assigned
    // straight to the member, so ParseExpression has to follow it.
    CDrawRect* AddText(int column = 0, const QString& expr = QString())
    {
        auto* obj = new CDrawRect(CRect(10, 10, 100, 40), doc.get());
        EXPECT_TRUE(doc->AddObject(obj));
        obj->m_nColumn = column;
        obj->m_strExpression = expr;
        obj->ParseExpression();
        return obj;
    }
    static QString Text(const CDrawObj* o) { return QString::fromStdU16String(o->GetText()); }

    QTemporaryDir m_dir;
    QStringList messages;
    std::unique_ptr<CLayboardDoc> doc;
};

TEST_F(BindingTest, PageCountFollowsCheckedRecordsBindingAndTheSetting)
{
    struct Case {
        const char* what;
        bool image;
        int rows, checked;  // rows 0: no table data
        bool bound;
        int perPage;        // 0: no table object
        bool asShown;
        int pages;
    };
    // With the setting on, a bound document gives one page per checked record, even beside a table
    // object. With it off, the table object's rows per page divide the checked records, rounded
    // up: 25 over 10 gives 3, 20 over 10 gives 2.
    const Case cases[] = {
        {"no table", true, 0, 0, true, 0, true, 1},
        {"none checked", true, 25, 0, true, 0, true, 1},
        {"no image", false, 25, 10, true, 0, true, 1},
        {"setting on, bound", true, 25, 10, true, 0, true, 10},
        {"setting on, unbound", true, 25, 10, false, 0, true, 1},
        {"setting on, bound, table object", true, 25, 25, true, 10, true, 25},
        {"setting off, 25 over 10 per page", true, 30, 25, false, 10, false, 3},
        {"setting off, 20 over 10 per page", true, 30, 20, false, 10, false, 2},
        {"setting off, no table object, bound", true, 25, 10, true, 0, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document per case keeps the table and objects of the case before out of the count.
        doc = std::make_unique<CLayboardDoc>();
        if (c.image)
            GiveImage();
        if (c.rows)
            GiveTable(c.rows, 3, c.checked);
        AddText(c.bound ? 2 : 0);
        if (c.perPage) {
            auto* book = new PagedBook(doc.get(), c.perPage);
            ASSERT_TRUE(doc->AddObject(book));
        }
        doc->m_bPrintTableAsShown = c.asShown;
        EXPECT_EQ(doc->GetPrintPageCount(), c.pages);
    }
}

// The third field needs the second, which needs the first: 2 gives 2*3 = 6 and then 6+2 = 8; 4
// gives 12 and then 16.
TEST_F(BindingTest, CalculatedFieldsSettleInDependencyOrder)
{
    CDrawRect* f1 = AddText();
    CDrawRect* f2 = AddText(0, QStringLiteral("n1*3"));
    CDrawRect* f3 = AddText(0, QStringLiteral("n2+n1"));
    ASSERT_EQ(f1->m_nFieldNo, 1);
    ASSERT_EQ(f3->m_nFieldNo, 3);
    f1->SetText(u"2", FALSE);
    doc->Recalculate(TRUE);
    EXPECT_EQ(Text(f2), QStringLiteral("6"));
    EXPECT_EQ(Text(f3), QStringLiteral("8"));
    f1->SetText(u"4", FALSE);
    doc->Recalculate(TRUE);
    EXPECT_EQ(Text(f2), QStringLiteral("12"));
    EXPECT_EQ(Text(f3), QStringLiteral("16"));

    // Values shown without trailing zeros; a missing field, a division by
    // zero and a cycle give 0 and the recalculation ends.
    const struct {
        const char* expr;
        const char* shown;
    } cases[] = {{"n1/8*5", "2.5"}, {"n1-1", "3"}, {"n1-4", "0"}, {"n9+1", "1"}, {"n1/0", "0"}, {"n4+1", "0"}};
    // This becomes field 4, so "n4+1" refers to itself and forms the cycle. Field 1 still holds 4,
    // so "n1/8*5" is 0.5*5 = 2.5, which also shows that the division keeps its fraction.
    CDrawRect* f4 = AddText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        f4->m_strExpression = QString::fromLatin1(c.expr);
        f4->ParseExpression();
        // Field 1 does not change between the cases, so the test itself marks the field as due.
        f4->m_bCalcPending = f4->m_bCalcPendingNext = TRUE;
        doc->Recalculate(TRUE);
        EXPECT_EQ(Text(f4), QString::fromLatin1(c.shown));
    }
}

TEST_F(BindingTest, CalculatedBoundFieldWritesItsRowUnlessTheMergeRuns)
{
    GiveImage();
    CTable* table = GiveTable(3, 4, 3);
    table->SetCurrentRow(1);
    CDrawRect* f1 = AddText();
    CDrawRect* sum = AddText(0, QStringLiteral("n1+1"));
    sum->m_nColumn = 2;
    f1->SetText(u"41", FALSE);
    // With the flag set the field still shows 41+1 = 42, but its cell, row 1 and column index 1
    // for binding 2, keeps the old text.
    doc->m_bNoTableWrite = TRUE;
    doc->Recalculate(TRUE);
    EXPECT_EQ(Text(sum), QStringLiteral("42"));
    EXPECT_EQ(QString::fromStdU16String(table->GetCell(1, 1)), QStringLiteral("r1c1"));
    doc->m_bNoTableWrite = FALSE;
    // The shown text is already 42 here, so the cell is written even though the result has not
    // changed.
    doc->Recalculate(TRUE);
    EXPECT_EQ(QString::fromStdU16String(table->GetCell(1, 1)), QStringLiteral("42"));
}

TEST_F(BindingTest, ApplyRecordFillsBoundObjectsAndUnbindsColumnsBeyondTheTable)
{
    GiveImage();
    CTable* table = GiveTable(3, 4, 0);
    table->SetCurrentRow(2);
    CDrawRect* bound = AddText(3);
    // Column 5 lies beyond the table's 4 columns: applying the record resets the binding to 0 and
    // empties the old text.
    CDrawRect* beyond = AddText(5);
    beyond->SetText(u"old", FALSE);
    CDrawRect* plain = AddText(0);
    plain->SetText(u"typed", FALSE);
    auto* book = new PagedBook(doc.get(), 5);
    ASSERT_TRUE(doc->AddObject(book));
    // Cleared after the setup, so that the flag found later comes from ApplyRecord.
    doc->SetModifiedFlag(FALSE);
    doc->ApplyRecord(CRecordCells::All());
    EXPECT_EQ(Text(bound), QStringLiteral("r2c2"));
    EXPECT_EQ(beyond->m_nColumn, 0);
    EXPECT_EQ(Text(beyond), QString());
    EXPECT_EQ(Text(plain), QStringLiteral("typed"));
    EXPECT_EQ(book->fills, 1);
    EXPECT_TRUE(doc->IsModified());

    // Bindings are checked against the column count after table changes.
    bound->m_nColumn = 4;
    // The bound is inclusive: with 4 columns, binding 4 stays and 7 falls back to 0.
    plain->m_nColumn = 7;
    doc->CheckColumnBindings();
    EXPECT_EQ(bound->m_nColumn, 4);
    EXPECT_EQ(plain->m_nColumn, 0);

    // A table without rows keeps the current record.
    doc->m_nCurRecord = 3;
    table->SetRowCount(0);
    doc->SetCurrentRecord(5);
    EXPECT_EQ(doc->m_nCurRecord, 3);
}

TEST_F(BindingTest, TextBlockNearTheRightEdgeShrinksAndStillMakesEveryObject)
{
    // There is no image or table yet, so no object is made.
    EXPECT_EQ(doc->CreateTextBlock(CRect(0, 0, 1, 2), 0, 0, 10, 10, 0, 0), 0);
    GiveImage(400, 300);
    GiveTable(4, 4, 0);
    // Columns 1-2, rows 0-2 at x 350: 2 x 40 + 5 reaches beyond 399.
    const int made = doc->CreateTextBlock(CRect(1, 0, 2, 2), 350, 20, 40, 30, 5, 4);
    EXPECT_EQ(made, 6);
    EXPECT_EQ(messages, QStringList{QStringLiteral("有効な範囲外なので設定を自動的に変更します。")});
    // The width left is 400-350-1 = 49, halved to 24. The second object then spans 374 to 398: the
    // horizontal gap of 5 is dropped, while the vertical gap of 4 stays and puts the next row at
    // 20+30+4 = 54.
    const int cx = (400 - 350 - 1) / 2;
    const auto& objs = doc->GetObjects();
    // The order is row by row, so index 2 starts the second row and index 5 is the last cell. The
    // size has to hold before the indexing below.
    ASSERT_EQ(objs.size(), 6);
    EXPECT_EQ(objs[1]->GetNormalizedRect(), CRect(350 + cx, 20, 350 + 2 * cx, 50));
    EXPECT_EQ(objs[2]->GetNormalizedRect(), CRect(350, 54, 350 + cx, 84));
    EXPECT_EQ(Text(objs[5]), QStringLiteral("r2c2"));
}

TEST_F(BindingTest, PrintScalesOutsideTheirRangeReadAsOne)
{
    // Zero, a negative, values too large and too small, and text that is no number each fall back
    // to 1.
    for (const char* value : {"0", "-2", "12", "0.05", "abc"}) {
        SCOPED_TRACE(value);
        WriteProfileString(QStringLiteral("Print"), QStringLiteral("WidthRate"), QString::fromLatin1(value));
        doc->LoadPrintSettings();
        EXPECT_EQ(doc->GetWidthRate(), 1.0);
    }
    WriteProfileString(QStringLiteral("Print"), QStringLiteral("WidthRate"), QStringLiteral("1.020000"));
    doc->LoadPrintSettings();
    EXPECT_EQ(doc->GetWidthRate(), 1.02);
    // The position is given in millimetres and read back in inches, hence the division by 25.4.
    // The width rate was 1.02 until this call, which puts it back to 1.
    doc->SetPrintPosition(5.0, -2.54, 0);
    double h = 0, v = 0;
    doc->GetPrintOffset(&h, &v);
    EXPECT_NEAR(h, 5 / 25.4, 1e-12);
    EXPECT_NEAR(v, -0.1, 1e-12);
    EXPECT_EQ(doc->GetWidthRate(), 1.0);
}

} // namespace
