/*
 * Tests CellStore, which keeps cell texts by column and row, with index 0 as the header on both
 * axes. The cases overwrite texts at changing lengths, shift rows and columns, shrink and regrow
 * the counts, and watch the revision number. Inserting and deleting move texts inside fixed
 * counts, so what is pushed past the end is lost and what opens up is empty.
 */
#include <gtest/gtest.h>
#include <functional>
#include "components/grid/cellstore.h"

namespace {
// The text records the cell it was first written to, so after a move it shows where it came from.
QString cellName(int c, int r) { return QStringLiteral("c%1r%2").arg(c).arg(r); }

// Both loops start at 0, so the header row and header column are filled too.
void fill(CellStore& s)
{
    for (int c = 0; c <= s.colCount(); ++c)
        for (int r = 0; r <= s.rowCount(); ++r)
            s.setText(c, r, cellName(c, r));
}
}  // namespace

TEST(CellStore, TextsSurviveOverwritesOfEveryLength)
{
    CellStore s;
    s.setColCount(3);
    s.setRowCount(50);
    QString longText(70000, QChar(u'表'));  // beyond the one-unit length prefix
    // Lengths run from r to r + 6 and drop back every seventh round, so texts both grow and shrink
    // in place. The rounds write 427,350 characters in all, while one round leaves at most 1,575
    // in use.
    for (int round = 0; round < 300; ++round) {
        for (int r = 1; r <= 50; ++r)
            s.setText(2, r, QString(r + round % 7, QChar(u'a' + r % 26)));
    }
    s.setText(1, 7, longText);
    s.setText(2, 3, QString());
    EXPECT_EQ(s.text(1, 7), longText);
    EXPECT_TRUE(s.isEmpty(2, 3));
    // 299 is the last round and 299 % 7 = 5, so row 50 ends with 55 characters and row 4 with 9.
    int last = 299 % 7;
    EXPECT_EQ(s.text(2, 50), QString(50 + last, QChar(u'a' + 50 % 26)));
    EXPECT_EQ(s.text(2, 4), QString(4 + last, QChar(u'a' + 4)));
    // Churn was compacted away: far less than 300 rounds of texts are kept.
    EXPECT_LT(s.memoryUsed(), size_t(400000));
}

TEST(CellStore, InsertAndDeleteMoveCellsWithinTheCounts)
{
    CellStore s;
    s.setColCount(4);
    s.setRowCount(5);
    fill(s);
    // Old rows 2 and 3 move to 4 and 5, leaving 2 and 3 blank. The header column moves along with
    // its rows.
    s.insertRows(2, 2);
    EXPECT_EQ(s.rowCount(), 5);
    EXPECT_EQ(s.text(3, 1), cellName(3, 1));
    EXPECT_TRUE(s.isEmpty(3, 2));
    EXPECT_TRUE(s.isEmpty(0, 3));
    EXPECT_EQ(s.text(3, 4), cellName(3, 2));
    EXPECT_EQ(s.text(3, 5), cellName(3, 3));  // rows 4 and 5 fell off the end
    EXPECT_EQ(s.text(3, 0), cellName(3, 0));  // header row stays

    // Takes out old row 1 and the two blank rows, so old rows 2 and 3 come to 1 and 2 and blanks
    // fill in from row 3.
    s.deleteRows(1, 3);
    EXPECT_EQ(s.text(3, 1), cellName(3, 2));
    EXPECT_EQ(s.text(3, 2), cellName(3, 3));
    EXPECT_TRUE(s.isEmpty(3, 3));
    EXPECT_TRUE(s.isEmpty(3, 5));

    CellStore t;
    t.setColCount(4);
    t.setRowCount(2);
    fill(t);
    // Old columns 2 and 3 move to 3 and 4, and old column 4 is lost. Deleting columns 1 and 2
    // afterwards brings old column 2 to the front.
    t.insertCols(2, 1);
    EXPECT_EQ(t.colCount(), 4);
    EXPECT_EQ(t.text(1, 1), cellName(1, 1));
    EXPECT_TRUE(t.isEmpty(2, 1));
    EXPECT_EQ(t.text(3, 1), cellName(2, 1));
    EXPECT_EQ(t.text(4, 2), cellName(3, 2));
    t.deleteCols(1, 2);
    EXPECT_EQ(t.text(1, 1), cellName(2, 1));
    EXPECT_TRUE(t.isEmpty(3, 1));
    EXPECT_TRUE(t.isEmpty(4, 1));
    EXPECT_EQ(t.text(0, 1), cellName(0, 1));
}

TEST(CellStore, UsedSizeAndShrinkingCounts)
{
    CellStore s;
    s.setColCount(10);
    s.setRowCount(100);
    EXPECT_EQ(s.usedColCount(), 0);
    EXPECT_EQ(s.usedRowCount(), 0);
    s.setText(0, 90, QStringLiteral("header"));  // headers do not count
    s.setText(4, 60, QStringLiteral("x"));
    s.setText(7, 12, QStringLiteral("y"));
    // The used size is the highest index holding a text, not a number of filled cells: column 7
    // comes from one cell, row 60 from the other.
    EXPECT_EQ(s.usedColCount(), 7);
    EXPECT_EQ(s.usedRowCount(), 60);
    s.setRowCount(50);
    EXPECT_EQ(s.usedRowCount(), 12);
    s.setRowCount(100);
    EXPECT_TRUE(s.isEmpty(4, 60));  // rows cut off come back empty
    s.setText(7, 12, QString());
    // This would be 4 if the text at column 4, row 60 had survived the shrinking.
    EXPECT_EQ(s.usedColCount(), 0);
}

TEST(CellStore, RevisionChangesWithEveryChangeOfTheTexts)
{
    CellStore s;
    s.setColCount(3);
    s.setRowCount(4);
    fill(s);
    struct Change {
        const char* name;
        std::function<void(CellStore&)> apply;
    };
    // The steps run in order on one store, each starting from what the last one left. A step must
    // really change something there: setRowCount(6) on a store already six rows high would be no
    // test.
    const Change changes[] = {
        {"a text of the same length", [](CellStore& c) { c.setText(1, 2, QStringLiteral("c9r9")); }},
        {"a longer text", [](CellStore& c) { c.setText(1, 2, QStringLiteral("longer")); }},
        {"an emptied cell", [](CellStore& c) { c.setText(1, 2, QString()); }},
        {"more rows", [](CellStore& c) { c.setRowCount(6); }},
        {"fewer rows", [](CellStore& c) { c.setRowCount(3); }},
        {"more columns", [](CellStore& c) { c.setColCount(4); }},
        {"inserted rows", [](CellStore& c) { c.insertRows(1, 1); }},
        {"deleted rows", [](CellStore& c) { c.deleteRows(1, 1); }},
        {"inserted columns", [](CellStore& c) { c.insertCols(1, 1); }},
        {"deleted columns", [](CellStore& c) { c.deleteCols(1, 1); }},
        {"cleared", [](CellStore& c) { c.clear(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const std::uint64_t before = s.revision();
        change.apply(s);
        EXPECT_NE(s.revision(), before);
    }
    // Reading and formats leave it; another store never shares it.
    const std::uint64_t now = s.revision();
    (void)s.text(1, 1);
    (void)s.textView(2, 2);
    (void)s.usedRowCount();
    // A format is not part of the texts, so anything kept by revision must track format changes
    // separately.
    s.setFormat(1, 1, 0);
    EXPECT_EQ(s.revision(), now);
    CellStore other;
    other.setColCount(3);
    EXPECT_NE(other.revision(), s.revision());
}
