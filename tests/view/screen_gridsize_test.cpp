// A column of the table beside the layout narrowed by hand in the real
// program on a real X server: the border between two column headers dragged
// with the mouse, the document saved by its keys and read back, and opened
// again, when the fit that follows the open leaves the column as it was set.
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

bool WriteFormWithTable(const QString& path)
{
    CLayboardDoc doc;
    if (!SetStoredBackground(doc, MarkedForm(1200, 1600)))
        return false;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(4, 3))
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table->SetCell(r, c, WStringFromCString(QStringLiteral("長めの文字のｾﾙ%1-%2").arg(r).arg(c)));
    doc.m_pTable = table.release();
    return doc.OnSaveDocument(path);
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
    const QPoint from(head.right(), head.center().y());
    d.Drag(from, from - QPoint(40, 0));
    const auto narrowed = [&](const SeenGrid& g) {
        return g.Ok() && std::abs(g.headers[1].width() - (head.width() - 40)) <= 2 &&
               std::abs(g.headers[2].width() - before.headers[2].width()) <= 1;
    };
    SeenGrid after;
    WaitUntil(s, [&] { return narrowed(after = d.Grid(2000)); }, 10000);
    ASSERT_TRUE(narrowed(after)) << "the column is " << after.headers.value(1).width() << " pixels wide"
                                 << d.Evidence(QStringLiteral("gridsize-dragged.png"));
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
