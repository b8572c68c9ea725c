// A column of the table beside the layout narrowed by hand in the real
// program on a real X server: the border between two column headers dragged
// with the mouse, the document saved by its keys and read back, and opened
// again, when the fit that follows the open leaves the column as it was set
// and the rows as high as they were; the automatic cell size command from
// the data menu fits that column again, and one undo narrows it back.
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include "app/layboarddoc.h"
#include "components/grid/spreadsheet.h"
#include "gestures.h"
#include "programdocs.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

// Four records of three columns; the first column's texts as given.
bool WriteFormWithTable(const QString& path, const QString& first = QStringLiteral("長めの文字のｾﾙ%1-%2"))
{
    CLayboardDoc doc;
    if (!SetStoredBackground(doc, MarkedForm(1200, 1600)))
        return false;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(4, 3))
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table->SetCell(r, c, WStringFromCString((c ? QStringLiteral("長めの文字のｾﾙ%1-%2") : first).arg(r).arg(c)));
    doc.m_pTable = table.release();
    return doc.OnSaveDocument(path);
}

// The first data column's header border dragged by `by` pixels (to the
// left when negative): TRUE once the grid shows that column so much
// narrower and the next one as it was.
bool DragFirstColumn(GestureDriver& d, const SeenGrid& before, int by, SeenGrid* after)
{
    const QRect head = before.headers[1];
    const QPoint from(head.right(), head.center().y());
    d.Drag(from, from + QPoint(by, 0));
    const auto sized = [&](const SeenGrid& g) {
        return g.Ok() && std::abs(g.headers[1].width() - (head.width() + by)) <= 2 &&
               std::abs(g.headers[2].width() - before.headers[2].width()) <= 1;
    };
    return WaitUntil(d.Session(), [&] { return sized(*after = d.Grid(2000)); }, 10000);
}

} // namespace

TEST(GridSizesSeenAsAPerson, AColumnNarrowedByItsHeaderBorderIsSavedAndKept)
{
    ScreenSession s;
    ORV_NEED(s.Ok(), s.Why().toStdString());
    GestureDriver d(s);
    const QString path = s.Path(QStringLiteral("narrow.ovm"));
    ASSERT_TRUE(WriteFormWithTable(path));
    ASSERT_TRUE(d.Start(path)) << d.Evidence(QStringLiteral("gridsize-start.png"));
    const SeenGrid before = d.Grid();
    ASSERT_TRUE(before.Ok()) << d.Evidence(QStringLiteral("gridsize-nogrid.png"));
    // The border right of the first data column's header (grid column 2),
    // taken a pixel inside and let go 40 pixels to the left.
    const QRect head = before.headers[1];
    ASSERT_GT(head.width(), 50);
    SeenGrid after;
    ASSERT_TRUE(DragFirstColumn(d, before, -40, &after))
        << "the column is " << after.headers.value(1).width() << " pixels wide"
        << d.Evidence(QStringLiteral("gridsize-dragged.png"));
    const auto narrowed = [&](const SeenGrid& g) {
        return g.Ok() && std::abs(g.headers[1].width() - (head.width() - 40)) <= 2 &&
               std::abs(g.headers[2].width() - before.headers[2].width()) <= 1;
    };
    ASSERT_TRUE(d.SaveByKey(path)) << d.Evidence(QStringLiteral("gridsize-save.png"));
    std::unique_ptr<CLayboardDoc> saved = d.Read(path);
    ASSERT_TRUE(saved && saved->GetTable());
    const SpreadSheet* grid = saved->GetTable()->GetGrid();
    EXPECT_NEAR(grid->GetColWidth(2) * kPixelsPerWidthUnit, head.width() - 40, 2);
    EXPECT_TRUE(grid->IsColWidthByHand(2));
    EXPECT_FALSE(grid->IsColWidthByHand(3));

    // Opened again: the fit after the open leaves the narrowed column.
    s.StopProgram();
    ASSERT_TRUE(d.Start(path)) << d.Evidence(QStringLiteral("gridsize-again.png"));
    SeenGrid again;
    WaitUntil(s, [&] { return narrowed(again = d.Grid(2000)); }, 10000);
    EXPECT_TRUE(narrowed(again)) << "opened again, the column is " << again.headers.value(1).width()
                                 << " pixels wide" << d.Evidence(QStringLiteral("gridsize-reopened.png"));
}

// Narrowed until its addresses are cut on one line, the column keeps its
// rows one line high, before the save and after the open alike.
TEST(GridSizesSeenAsAPerson, RowsOfAColumnNarrowedByHandOpenAsHighAsTheyWereSaved)
{
    ScreenSession s;
    ORV_NEED(s.Ok(), s.Why().toStdString());
    GestureDriver d(s);
    const QString path = s.Path(QStringLiteral("addresses.ovm"));
    ASSERT_TRUE(WriteFormWithTable(path, QStringLiteral("東京都千代田区千代田一丁目%1番%2号")));
    ASSERT_TRUE(d.Start(path)) << d.Evidence(QStringLiteral("gridrows-start.png"));
    const SeenGrid fitted = d.Grid();
    ASSERT_TRUE(fitted.Ok()) << d.Evidence(QStringLiteral("gridrows-nogrid.png"));
    ASSERT_GT(fitted.headers[1].width(), 100);
    SeenGrid narrowed;
    ASSERT_TRUE(DragFirstColumn(d, fitted, -fitted.headers[1].width() / 2, &narrowed))
        << "the column is " << narrowed.headers.value(1).width() << " pixels wide"
        << d.Evidence(QStringLiteral("gridrows-dragged.png"));
    EXPECT_EQ(narrowed.recordHeader.height(), fitted.recordHeader.height());
    ASSERT_TRUE(d.SaveByKey(path)) << d.Evidence(QStringLiteral("gridrows-save.png"));

    s.StopProgram();
    ASSERT_TRUE(d.Start(path)) << d.Evidence(QStringLiteral("gridrows-again.png"));
    // The fit that follows the open is over once the grid shows the column
    // as it was saved.
    const auto asSaved = [&](const SeenGrid& g) {
        if (!g.Ok() || g.headers.size() != narrowed.headers.size())
            return false;
        for (qsizetype c = 0; c < g.headers.size(); ++c)
            if (std::abs(g.headers[c].width() - narrowed.headers[c].width()) > 1)
                return false;
        return true;
    };
    SeenGrid again;
    WaitUntil(s, [&] { return asSaved(again = d.Grid(2000)); }, 10000);
    ASSERT_TRUE(asSaved(again)) << "opened again, the column is " << again.headers.value(1).width()
                                << " pixels wide" << d.Evidence(QStringLiteral("gridrows-reopened-width.png"));
    EXPECT_EQ(again.recordHeader.height(), narrowed.recordHeader.height())
        << d.Evidence(QStringLiteral("gridrows-reopened.png"));
}

// The automatic cell size command, from the data menu, fits the column that
// was narrowed by hand; one undo narrows it again.
TEST(GridSizesSeenAsAPerson, TheAutomaticCellSizeCommandFitsAColumnNarrowedByHandInOneUndoStep)
{
    ScreenSession s;
    ORV_NEED(s.Ok(), s.Why().toStdString());
    GestureDriver d(s);
    const QString path = s.Path(QStringLiteral("refit.ovm"));
    ASSERT_TRUE(WriteFormWithTable(path));
    ASSERT_TRUE(d.Start(path)) << d.Evidence(QStringLiteral("gridfit-start.png"));
    const SeenGrid fitted = d.Grid();
    ASSERT_TRUE(fitted.Ok()) << d.Evidence(QStringLiteral("gridfit-nogrid.png"));
    ASSERT_GT(fitted.headers[1].width(), 50);
    SeenGrid narrowed;
    ASSERT_TRUE(DragFirstColumn(d, fitted, -40, &narrowed))
        << "the column is " << narrowed.headers.value(1).width() << " pixels wide"
        << d.Evidence(QStringLiteral("gridfit-dragged.png"));

    ASSERT_FALSE(d.Menu({QStringLiteral("alt+d"), QStringLiteral("a")}).isEmpty());
    const auto widthIs = [&](int width) {
        return [&d, width] {
            const SeenGrid g = d.Grid(2000);
            return g.Ok() && std::abs(g.headers[1].width() - width) <= 1;
        };
    };
    EXPECT_TRUE(WaitUntil(s, widthIs(fitted.headers[1].width()), 10000))
        << "after the command, the column is " << d.Grid(2000).headers.value(1).width() << " pixels wide, not "
        << fitted.headers[1].width() << d.Evidence(QStringLiteral("gridfit-fitted.png"));
    ASSERT_TRUE(d.WaitMain());
    ASSERT_TRUE(d.Key(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(WaitUntil(s, widthIs(narrowed.headers[1].width()), 10000))
        << "after one undo, the column is " << d.Grid(2000).headers.value(1).width() << " pixels wide, not "
        << narrowed.headers[1].width() << d.Evidence(QStringLiteral("gridfit-undone.png"));
}
