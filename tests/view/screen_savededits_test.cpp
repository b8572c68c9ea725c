// Everyday edits in the real program on a real X server, driven as a person
// drives them with xdotool, each read back from the saved file and from the
// screen: the table object's column boundary and the bulk-text grid's lines
// dragged with the mouse, the general page's boxes typed and emptied, a
// replace-all undone in the layout and in the table, the font bar's bold and
// italic on an automatically sized text, and the item-name row switched on.
// Every key and click is sent once; the checks wait on what it brings about
// (a window, the file written, the screen).
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "app/layboarddoc.h"
#include "objects/drawbook.h"
#include "objects/drawrect.h"
#include "objects/drawtemptexts.h"
#include "objects/kdrawrect.h"
#include "objects/units.h"
#include "platform/gdiobj.h"
#include "programdocs.h"
#include "screengrid.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"
#include "tests/common/tableobject.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;

// The program started on the document and its window made active: the
// place of the form's corner on the screen, (-1, -1) when it did not show.
QPoint Open(ScreenSession& s, const QString& path, QString* pWin)
{
    const QString title = QStringLiteral("^") + QRegularExpression::escape(QFileInfo(path).fileName());
    const QPoint o = OpenInProgram(s, path, title, pWin);
    return o.x() >= 0 && s.Focus(*pWin) ? o : QPoint(-1, -1);
}

// A form of 1200 x 1600 pixels with table data of these rows, its column
// count their longest.
bool FormWithTable(CLayboardDoc& doc, const std::vector<std::vector<QString>>& rows)
{
    if (!SetStoredBackground(doc, MarkedForm(1200, 1600)))
        return false;
    if (rows.empty())
        return true;
    size_t cols = 0;
    for (const auto& row : rows)
        cols = std::max(cols, row.size());
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(int(rows.size()), int(cols)))
        return false;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            table->SetCell(int(r), int(c), WStringFromCString(rows[r][c]));
    doc.m_pTable = table.release();
    return true;
}

void Click(ScreenSession& s, QPoint p)
{
    Move(s, p);
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
}

// A document with one text object, in pixels, opened in the program with
// the object's general sheet open; `before` adds objects ahead of it.
void OpenGeneralSheet(ScreenSession& s, const QString& path, const CRect& box, const char16_t* text, QString* pWin,
                      QPoint* pOrigin, const QString& title, const std::function<void(CLayboardDoc&)>& before = {})
{
    {
        CLayboardDoc doc;
        ASSERT_TRUE(FormWithTable(doc, {}));
        doc.m_nUnit = unitPixel;
        if (before)
            before(doc);
        auto* obj = new CDrawRect(box, &doc);
        obj->m_text = WString(text);
        ASSERT_TRUE(doc.AddObject(obj));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    const QPoint o = Open(s, path, pWin);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    *pOrigin = o;
    Click(s, o + QPoint(box.left + 20, box.top + 20));
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+o")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("l")}));
    ASSERT_FALSE(s.WaitForWindow(title, 20000).isEmpty()) << s.Output().toStdString();
}

void LeftDrag(ScreenSession& s, QPoint from, QPoint to)
{
    DragWith(s, QStringLiteral("1"), from, to);
}

// A dark line down the screen at x from top to bottom (most of its pixels).
bool LineDown(const QImage& shot, int x, int top, int bottom)
{
    int dark = 0;
    for (int y = top; y <= bottom; ++y)
        dark += Dark(shot.pixel(x, y));
    return dark * 10 >= (bottom - top + 1) * 9;
}

// The same across at y from left to right.
bool LineAcross(const QImage& shot, int y, int left, int right)
{
    int dark = 0;
    for (int x = left; x <= right; ++x)
        dark += Dark(shot.pixel(x, y));
    return dark * 10 >= (right - left + 1) * 9;
}

// What a rectangle of the screen shows, to compare with another time.
QImage Part(const QImage& shot, const QRect& r)
{
    return shot.copy(r).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A column boundary of the table object and the lines of the bulk-text
// grid, each dragged with the mouse (each in a document of its own: a click
// beside the grid asks to convert it): the screen shows the line at its new
// place, and Ctrl+S then writes the file, which holds the new widths.
TEST(SeenAsAPerson, ColumnDragsOfTheTableObjectAndTheBulkTextGridAreSaved)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString bookPath = s.Path(QStringLiteral("tablecolumns.ovm"));
    const QString gridPath = s.Path(QStringLiteral("gridlines.ovm"));
    const CRect bookBox(60, 200, 560, 360), gridBox(100, 200, 500, 440);
    double width0 = 0, width1 = 0;
    {
        CLayboardDoc doc;
        std::vector<std::vector<QString>> rows;
        for (int r = 1; r <= 4; ++r)
            rows.push_back(
                {QStringLiteral("%1-1").arg(r), QStringLiteral("%1-2").arg(r), QStringLiteral("%1-3").arg(r)});
        ASSERT_TRUE(FormWithTable(doc, rows));
        CDrawBook* book = MakeTableObject(bookBox, &doc, 2, 250, 4);
        ASSERT_TRUE(doc.AddObject(book));
        width0 = book->m_columns[0].dWidth;
        width1 = book->m_columns[1].dWidth;
        doc.ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);
        ASSERT_TRUE(doc.OnSaveDocument(bookPath));
    }
    {
        CLayboardDoc doc;
        ASSERT_TRUE(FormWithTable(doc, {}));
        auto* grid = new CDrawTempTexts(gridBox, &doc);
        grid->m_nRows = grid->m_nCols = 2;
        grid->m_colLines = {200};
        grid->m_rowLines = {120};
        ASSERT_TRUE(doc.AddObject(grid));
        ASSERT_TRUE(doc.OnSaveDocument(gridPath));
    }

    // The table object selected by a click in its first column, its
    // boundary dragged 60 pixels to the right, the object let go by a click
    // beside it.
    const int boundary = bookBox.left + int(width0);
    QString win;
    QPoint o = Open(s, bookPath, &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const auto boundaryAt = [&](const QImage& img, int x) {
        return LineDown(img, o.x() + x, o.y() + bookBox.top + 4, o.y() + bookBox.bottom - 4);
    };
    ASSERT_TRUE(boundaryAt(s.Grab(), boundary)) << "the table object's boundary is not where it was made";
    Click(s, o + QPoint(bookBox.left + 40, bookBox.top + 60));
    LeftDrag(s, o + QPoint(boundary, bookBox.top + 80), o + QPoint(boundary + 60, bookBox.top + 80));
    Click(s, o + QPoint(30, 420));
    QImage shot = s.GrabWhen([&](const QImage& img) { return boundaryAt(img, boundary + 60); }, 15000);
    KeepInBuild(shot, "savededits-tablecolumn.png");
    ASSERT_TRUE(boundaryAt(shot, boundary + 60)) << "the boundary is not shown at its new place";
    EXPECT_FALSE(boundaryAt(shot, boundary)) << "the boundary is still shown at its old place";
    EXPECT_TRUE(SaveByKeys(s, win, bookPath)) << "Ctrl+S wrote nothing after the column drag";
    s.StopProgram();
    {
        CLayboardDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(bookPath));
        auto* book = dynamic_cast<CDrawBook*>(FirstOfKind(saved, kindTable));
        ASSERT_NE(book, nullptr);
        ASSERT_EQ(book->m_columns.size(), 2u);
        // The cells follow the object: the boundary moves between the columns.
        EXPECT_NEAR(book->m_columns[0].dWidth, width0 + 60, 1.0);
        EXPECT_NEAR(book->m_columns[1].dWidth, width1 - 60, 1.0);
    }

    // The bulk-text grid selected, its column line dragged 40 to the right
    // and its row line 30 down; it stays selected.
    o = Open(s, gridPath, &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const int lineX = gridBox.left + 200, lineY = gridBox.top + 120;
    Click(s, o + QPoint(gridBox.left + 50, gridBox.top + 50));
    LeftDrag(s, o + QPoint(lineX, gridBox.top + 60), o + QPoint(lineX + 40, gridBox.top + 60));
    LeftDrag(s, o + QPoint(gridBox.left + 60, lineY), o + QPoint(gridBox.left + 60, lineY + 30));
    const auto gridShown = [&](const QImage& img) {
        return LineDown(img, o.x() + lineX + 40, o.y() + gridBox.top + 8, o.y() + gridBox.bottom - 8) &&
               LineAcross(img, o.y() + lineY + 30, o.x() + gridBox.left + 8, o.x() + gridBox.right - 8) &&
               !LineDown(img, o.x() + lineX, o.y() + gridBox.top + 8, o.y() + gridBox.bottom - 8);
    };
    shot = s.GrabWhen(gridShown, 15000);
    KeepInBuild(shot, "savededits-gridlines.png");
    ASSERT_TRUE(gridShown(shot)) << "the grid's lines are not shown at their new places";
    EXPECT_TRUE(SaveByKeys(s, win, gridPath)) << "Ctrl+S wrote nothing after the grid's line drags";
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(gridPath));
    auto* grid = dynamic_cast<CDrawTempTexts*>(FirstOfKind(saved, kindBulkText));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->m_colLines.size(), 1u);
    ASSERT_EQ(grid->m_rowLines.size(), 1u);
    EXPECT_EQ(grid->m_colLines[0], 240u);
    EXPECT_EQ(grid->m_rowLines[0], 150u);
}

// In the general page a value typed into X and into the width and then
// emptied again changes nothing, no message refuses OK, and the value left
// typed in Y is applied: the file holds the object moved down only.
TEST(SeenAsAPerson, GeneralPageAppliesOnlyTheValuesItShows)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("general.ovm"));
    const CRect box(100, 100, 300, 160);
    QString win;
    QPoint o;
    const QString title = QStringLiteral("^全般属性設定$");
    ASSERT_NO_FATAL_FAILURE(OpenGeneralSheet(s, path, box, u"全般", &win, &o, title));

    // Each box clicked beside its label: its text selected and replaced by
    // the typed value, which X and the width then lose again.
    const auto typeInto = [&](const QString& label, const QString& value, bool empty) {
        const QRect a = ShownObject(s, title, label);
        ASSERT_FALSE(a.isEmpty()) << label.toStdString();
        Click(s, QPoint(a.right() + 40, a.center().y()));
        s.Keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
        s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), value});
        if (empty)
            s.Keys({QStringLiteral("shift+Home"), QStringLiteral("BackSpace")});
    };
    typeInto(QStringLiteral("X-座標 :"), QStringLiteral("500"), true);
    typeInto(QStringLiteral("Y-座標 :"), QStringLiteral("150"), false);
    typeInto(QStringLiteral("幅 :"), QStringLiteral("500"), true);
    KeepInBuild(s.Grab(), "savededits-generalpage.png");
    const QRect ok = ShownObject(s, title, QStringLiteral("OK"));
    ASSERT_FALSE(ok.isEmpty());
    Click(s, ok.center());
    ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(title, 100).isEmpty(); }, 15000))
        << "OK did not close the sheet (a message refused it?)";
    // No message box came in its place.
    EXPECT_TRUE(s.WaitForWindow(QStringLiteral("^Orvanta Vista対応版$"), 1000).isEmpty());

    // Shown: the object's frame stands 50 pixels lower, at its old left.
    const auto moved = [&](const QImage& img) {
        return LineAcross(img, o.y() + 150, o.x() + box.left + 10, o.x() + box.right - 10) &&
               LineDown(img, o.x() + box.left, o.y() + 152, o.y() + 208);
    };
    const QImage shot = s.GrabWhen(moved, 15000);
    KeepInBuild(shot, "savededits-general.png");
    EXPECT_TRUE(moved(shot)) << "the object is not shown at (100, 150)";
    ASSERT_TRUE(SaveByKeys(s, win, path));
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    ASSERT_EQ(saved.GetObjects().size(), 1);
    EXPECT_EQ(saved.GetObjects().first()->GetNormalizedRect(), CRect(100, 150, 300, 210));
}

// A left typed into the general page that a saved file could not hold is
// refused with the range the box takes, the sheet open on the box; the
// edge of that range is taken, saved by Ctrl+S, and reads back.
TEST(SeenAsAPerson, GeneralPageRefusesAPositionAFileCannotHoldAndTakesItsEdge)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("limits.ovm"));
    const CRect box(100, 100, 300, 160);
    QString win;
    QPoint o;
    const QString title = QStringLiteral("^全般属性設定$");
    ASSERT_NO_FATAL_FAILURE(OpenGeneralSheet(s, path, box, u"端", &win, &o, title));
    const QRect x = ShownObject(s, title, QStringLiteral("X-座標 :"));
    ASSERT_FALSE(x.isEmpty());
    Click(s, QPoint(x.right() + 40, x.center().y()));
    s.Keys({QStringLiteral("ctrl+a")});
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("20000000")});
    const QRect ok = ShownObject(s, title, QStringLiteral("OK"));
    ASSERT_FALSE(ok.isEmpty());
    Click(s, ok.center());

    const QString message = QStringLiteral("^Orvanta Vista対応版$");
    ASSERT_FALSE(s.WaitForWindow(message, 20000).isEmpty()) << "OK took a left of 20000000 without a word";
    EXPECT_FALSE(
        ShownObject(s, message, QStringLiteral("-10000000 から 9999800 までの数字を入力してください。")).isEmpty())
        << "the message does not name the range of the box";
    s.Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitForWindowGone(s, message));
    ASSERT_FALSE(s.WaitForWindow(title, 1000).isEmpty()) << "the refusal closed the sheet";
    // The refused text is selected in its box: what is typed replaces it.
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("9999800")});
    Click(s, ok.center());
    ASSERT_TRUE(WaitForWindowGone(s, title, 15000)) << "OK did not take the edge of the range";
    EXPECT_TRUE(s.WaitForWindow(message, 1000).isEmpty());
    ASSERT_TRUE(SaveByKeys(s, win, path));
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path)) << "the saved document does not open";
    ASSERT_EQ(saved.GetObjects().size(), 1);
    EXPECT_EQ(saved.GetObjects().first()->GetNormalizedRect(), CRect(9999800, 100, 10000000, 160));
}

// A width typed into the general page that a text takes but a figure could
// not be saved with, then 幅合わせ over the selection with the figure first:
// the command is refused with the range the figure's width takes, nothing
// moves, and Ctrl+S writes a document that opens again.
TEST(SeenAsAPerson, SameWidthThatAFigureCannotTakeIsRefusedAndTheDocumentOpensAgain)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("samewidth.ovm"));
    const CRect box(100, 100, 300, 160), star(400, 100, 460, 160);
    QString win;
    QPoint o;
    const QString title = QStringLiteral("^全般属性設定$");
    const auto addStar = [&](CLayboardDoc& doc) {
        auto* shape = new CKDrawRect(star, &doc);
        shape->SetShape(shapeStar);
        shape->SetAngle(0);
        shape->UpdateBoundsFromPoints();
        ASSERT_TRUE(doc.AddObject(shape));
    };
    ASSERT_NO_FATAL_FAILURE(OpenGeneralSheet(s, path, box, u"幅", &win, &o, title, addStar));
    const QRect width = ShownObject(s, title, QStringLiteral("幅 :"));
    ASSERT_FALSE(width.isEmpty());
    Click(s, QPoint(width.right() + 40, width.center().y()));
    s.Keys({QStringLiteral("ctrl+a")});
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("157480")});
    const QRect ok = ShownObject(s, title, QStringLiteral("OK"));
    ASSERT_FALSE(ok.isEmpty());
    Click(s, ok.center());
    ASSERT_TRUE(WaitForWindowGone(s, title, 15000)) << "OK did not take a width a text can be saved with";

    // Everything selected anew, in the document's order: the figure first,
    // the text last, the reference.
    ASSERT_TRUE(s.Focus(win));
    Click(s, o + QPoint(box.left + 20, box.bottom + 200));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(OpenMenuOf(s, win, {QStringLiteral("alt+o")}));
    // Two items answer to "a": the first of them, 整列, is chosen and opens.
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("a")})) << "the 整列 menu did not open";
    ASSERT_TRUE(s.Keys({QStringLiteral("w")}));
    const QString message = QStringLiteral("^Orvanta Vista対応版$");
    ASSERT_FALSE(s.WaitForWindow(message, 20000).isEmpty()) << "幅合わせ gave the figure a width without a word";
    EXPECT_FALSE(ShownObject(s, message, QStringLiteral("0 から 100000 までの数字を入力してください。")).isEmpty())
        << "the message does not name the range of the figure's width";
    KeepInBuild(s.Grab(), "savededits-samewidth.png");
    s.Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitForWindowGone(s, message));

    ASSERT_TRUE(SaveByKeys(s, win, path)) << "Ctrl+S wrote no file";
    EXPECT_TRUE(s.WaitForWindow(message, 1000).isEmpty()) << "the save was refused";
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path)) << "the saved document does not open";
    ASSERT_EQ(saved.GetObjects().size(), 2);
    EXPECT_EQ(saved.GetObjects()[0]->GetNormalizedRect(), star);
    EXPECT_EQ(saved.GetObjects()[1]->GetNormalizedRect(), CRect(100, 100, 100 + 157480, 160));
}

// すべて置換 over the bound text and the cells, then undone: by the layout's
// Ctrl+Z (the bound text put back writes its cell of the current record)
// and by the table's own Ctrl+Z (the other cells). After each the table
// object shows the cells again, as the file holds them.
TEST(SeenAsAPerson, ReplaceAllUndoneShowsTheCellsAgainInTheTableObject)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("replace.ovm"));
    const CRect textBox(60, 100, 460, 180), bookBox(60, 260, 460, 380);
    {
        CLayboardDoc doc;
        ASSERT_TRUE(FormWithTable(
            doc, {{"ab1", "b0", "c0"}, {"ab2", "b1", "c1"}, {"cd3", "b2", "c2"}, {"ef4", "b3", "c3"}}));
        auto* bound = new CDrawRect(textBox, &doc);
        bound->m_logfont.lfHeight = 40;
        bound->m_nColumn = 1;
        ASSERT_TRUE(doc.AddObject(bound));
        CDrawBook* book = MakeTableObject(bookBox, &doc, 1, 400, 3);
        ASSERT_TRUE(doc.AddObject(book));
        doc.ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    QString win;
    const QPoint o = Open(s, path, &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    // The table object's first two cells (the records from the current one).
    const QRect first = QRect(o.x() + bookBox.left + 2, o.y() + bookBox.top + 2, bookBox.Width() - 4, 36);
    const QRect second = first.translated(0, 40);
    QImage shot = s.GrabWhen([](const QImage& img) { return FindGrid(img).Ok(); });
    const SeenGrid grid = FindGrid(shot);
    ASSERT_TRUE(grid.Ok()) << "the table is not on the screen";
    const QImage firstBefore = Part(shot, first), secondBefore = Part(shot, second);

    // Replaced: "ab" by "XY" in the objects and the cells.
    Click(s, o + QPoint(30, 420));
    ASSERT_TRUE(s.Focus(win));
    s.Keys({QStringLiteral("ctrl+h")});
    const QString dialog = s.WaitForWindow(QStringLiteral("^置換$"), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(dialog));
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("ab")});
    s.Keys({QStringLiteral("Tab")});
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("XY")});
    const QRect all = ShownObject(s, QStringLiteral("^置換$"), QStringLiteral("すべて 置換"));
    ASSERT_FALSE(all.isEmpty());
    Click(s, all.center());
    const auto replaced = [&](const QImage& img) {
        return Part(img, first) != firstBefore && Part(img, second) != secondBefore;
    };
    shot = s.GrabWhen(replaced, 15000);
    ASSERT_TRUE(replaced(shot)) << "the table object does not show the replaced cells";
    const QRect close = ShownObject(s, QStringLiteral("^置換$"), QStringLiteral("閉じる"));
    ASSERT_FALSE(close.isEmpty());
    Click(s, close.center());
    ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(QStringLiteral("^置換$"), 100).isEmpty(); }, 15000));

    // The layout's undo: the bound text and its cell (the first record) go
    // back, and the table object's first cell with them.
    Click(s, o + QPoint(30, 420));
    s.Keys({QStringLiteral("ctrl+z")});
    shot = s.GrabWhen([&](const QImage& img) { return Part(img, first) == firstBefore; }, 15000);
    KeepInBuild(shot, "savededits-layoutundo.png");
    EXPECT_EQ(Part(shot, first), firstBefore) << "after the layout's undo the table object keeps the replaced text";
    EXPECT_NE(Part(shot, second), secondBefore) << "the second record's cell was not part of that undo";

    // The table's own undo, from a cell of the current record: every cell
    // goes back, and the table object's second cell with them.
    Click(s, QPoint(grid.headers[2].center().x(), grid.recordHeader.center().y()));
    s.Keys({QStringLiteral("ctrl+z")});
    shot = s.GrabWhen([&](const QImage& img) { return Part(img, second) == secondBefore; }, 15000);
    KeepInBuild(shot, "savededits-tableundo.png");
    EXPECT_EQ(Part(shot, second), secondBefore) << "after the table's undo the table object keeps the replaced text";
    EXPECT_EQ(Part(shot, first), firstBefore);

    ASSERT_TRUE(SaveByKeys(s, win, path));
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    ASSERT_NE(saved.GetTable(), nullptr);
    EXPECT_EQ(saved.GetTable()->GetCell(0, 0), WString(u"ab1"));
    EXPECT_EQ(saved.GetTable()->GetCell(1, 0), WString(u"ab2"));
    auto* bound = dynamic_cast<CDrawRect*>(FirstOfKind(saved, kindText));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->m_text, WString(u"ab1"));
}

// A table object that prints page by page (表ｵﾌﾞｼﾞｪｸﾄを表示状態で印刷 off)
// beside a text object moved by an arrow key: Ctrl+Z puts the text back and
// the table object keeps showing the records from the current one, and so
// it does after Shift+Ctrl+Z and a click beside.
TEST(SeenAsAPerson, TableObjectPrintedByPageKeepsItsCellsThroughUndoAndRedo)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("undobook.ovm"));
    const CRect textBox(60, 100, 460, 180), bookBox(60, 260, 460, 460);
    {
        CLayboardDoc doc;
        std::vector<std::vector<QString>> rows;
        for (int r = 1; r <= 20; ++r)
            rows.push_back({QStringLiteral("%1-%1").arg(r)});
        ASSERT_TRUE(FormWithTable(doc, rows));
        ASSERT_EQ(doc.GetTable()->GetCheckedRow(0), 20);
        ASSERT_TRUE(doc.AddObject(PlainText(doc, textBox, u"ABC")));
        CDrawBook* book = MakeTableObject(bookBox, &doc, 1, 400, 5);
        ASSERT_TRUE(doc.AddObject(book));
        doc.m_bPrintTableAsShown = FALSE;
        doc.ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    QString win;
    const QPoint o = Open(s, path, &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    // The first and the last row of the table object, and the text object.
    const QRect first(o.x() + bookBox.left + 2, o.y() + bookBox.top + 2, bookBox.Width() - 4, 36);
    const QRect last = first.translated(0, 160);
    const QRect text(o.x() + textBox.left - 10, o.y() + textBox.top - 10, textBox.Width() + 20, textBox.Height() + 20);
    QImage shot = s.GrabWhen([&](const QImage& img) { return InkIn(img, first) > 20 && InkIn(img, last) > 20; });
    ASSERT_GT(InkIn(shot, first), 20) << "the table object shows no first record";
    ASSERT_GT(InkIn(shot, last), 20) << "the table object shows no fifth record";
    const QImage firstBefore = Part(shot, first), lastBefore = Part(shot, last);
    const QImage textBefore = Part(shot, text);
    const auto cellsShown = [&](const QImage& img) {
        return Part(img, first) == firstBefore && Part(img, last) == lastBefore;
    };

    Click(s, o + QPoint(textBox.left + 40, textBox.top + 40));
    const QImage selected = Part(s.GrabWhen([&](const QImage& img) { return Part(img, text) != textBefore; }), text);
    s.Keys({QStringLiteral("Right")});
    shot = s.GrabWhen([&](const QImage& img) { return Part(img, text) != selected; }, 15000);
    ASSERT_NE(Part(shot, text), selected) << "the arrow key did not move the text object";
    const QImage moved = Part(shot, text);

    s.Keys({QStringLiteral("ctrl+z")});
    shot = s.GrabWhen([&](const QImage& img) { return Part(img, text) != moved && cellsShown(img); }, 15000);
    KeepInBuild(shot, "savededits-bookundo.png");
    ASSERT_NE(Part(shot, text), moved) << "Ctrl+Z did not put the text object back";
    EXPECT_TRUE(cellsShown(shot)) << "after Ctrl+Z the table object does not show its records";

    s.Keys({QStringLiteral("shift+ctrl+z")});
    Click(s, o + QPoint(30, 560));
    // Moved again and let go: neither the first picture nor the selected one.
    shot = s.GrabWhen(
        [&](const QImage& img) {
            return Part(img, text) != textBefore && Part(img, text) != selected && cellsShown(img);
        },
        15000);
    KeepInBuild(shot, "savededits-bookredo.png");
    ASSERT_NE(Part(shot, text), textBefore) << "Shift+Ctrl+Z did not move the text object again";
    EXPECT_TRUE(cellsShown(shot)) << "after the redo and a click the table object does not show its records";
}

namespace {

// Whether the text of an object drawn at the zoom stands whole inside its
// frame: no stroke on the pixel column just inside the frame's left and
// right lines, as a line cut by the box leaves there.
bool TextWhole(const QImage& shot, QPoint origin, const CRect& box, double zoom, QString* why)
{
    const int left = origin.x() + int(box.left * zoom), right = origin.x() + int(box.right * zoom);
    const int top = origin.y() + int(box.top * zoom) + 2, bottom = origin.y() + int(box.bottom * zoom) - 2;
    // The frame's lines: the columns near the ends that are dark all down.
    int frameLeft = -1, frameRight = -1;
    for (int x = left - 2; x <= left + 2 && frameLeft < 0; ++x)
        if (LineDown(shot, x, top, bottom))
            frameLeft = x;
    for (int x = right + 1; x >= right - 3 && frameRight < 0; --x)
        if (LineDown(shot, x, top, bottom))
            frameRight = x;
    if (frameLeft < 0 || frameRight < 0) {
        *why = QStringLiteral("no frame");
        return false;
    }
    const auto strokes = [&](int x) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            n += Dark(shot.pixel(x, y));
        return n;
    };
    if (InkIn(shot, QRect(QPoint(frameLeft + 2, top), QPoint(frameRight - 2, bottom))) < 20) {
        *why = QStringLiteral("no text");
        return false;
    }
    if (strokes(frameLeft + 1) || strokes(frameRight - 1)) {
        *why = QStringLiteral("cut: strokes on the frame's inside (%1 left, %2 right)")
                   .arg(strokes(frameLeft + 1))
                   .arg(strokes(frameRight - 1));
        return false;
    }
    return true;
}

} // namespace

// Texts of automatic size at a zoom of 61 %, all made bold by the font bar's
// button, then italic: each stays whole in its box on the screen, and the
// file holds the style with the size fitted for it.
TEST(SeenAsAPerson, FontBarBoldAndItalicKeepAnAutomaticSizeTextWhole)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("autosize.ovm"));
    const char16_t* const faces[] = {u"ＭＳ Ｐゴシック", u"ＭＳ Ｐ明朝", u"ＭＳ 明朝"};
    // Ends that leave room beside their strokes when whole.
    const char16_t* const texts[] = {u"1-2-2-3", u"1-2-2-3-4-5", u"abc-2-2-1234"};
    std::vector<CRect> boxes;
    std::vector<int> regular;  // the fitted heights before
    {
        CLayboardDoc doc;
        ASSERT_TRUE(FormWithTable(doc, {}));
        doc.m_nZoomNum = 61;
        doc.m_nZoomDen = 100;
        int y = 60;
        for (const char16_t* face : faces)
            for (const char16_t* text : texts) {
                for (int wide = 0; wide < 2; ++wide) {
                    const CRect box(60 + wide * 340, y, 60 + wide * 340 + (wide ? 150 : 300), y + 50);
                    auto* o = new CDrawRect(box, &doc);
                    SetFaceName(o->m_logfont, QString::fromStdU16String(face));
                    o->m_nHor = 1;
                    o->m_nLine = 1;
                    o->m_bAutoSize = TRUE;
                    ASSERT_TRUE(doc.AddObject(o));
                    o->SetText(WString(text), FALSE);
                    boxes.push_back(box);
                    regular.push_back(o->m_logfont.lfHeight);
                }
                y += 70;
            }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    QString win;
    const QPoint o = Open(s, path, &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const double zoom = 0.61;
    const QRect bold = ShownObject(s, QStringLiteral("^autosize\\.ovm"), QStringLiteral("太字"));
    const QRect italic = ShownObject(s, QStringLiteral("^autosize\\.ovm"), QStringLiteral("斜体"));
    ASSERT_FALSE(bold.isEmpty()) << "no bold button";
    ASSERT_FALSE(italic.isEmpty()) << "no italic button";

    // Every object selected, the button clicked, the selection let go by a
    // click beside the objects; then each text on the screen.
    const QPoint beside = o + QPoint(int(560 * zoom), int(900 * zoom));
    const QRect objects(o, QSize(int(560 * zoom), int(700 * zoom)));
    // The button as the program holds it, enabled or not; its look follows
    // when the window is painted next.
    const auto buttonIs = [&](const QRect& button, bool enabled) {
        const auto is = [&](const QList<Accessible>& tree) {
            return std::any_of(tree.begin(), tree.end(), [&](const Accessible& a) {
                return a.showing && a.extents == button && a.enabled == enabled;
            });
        };
        return is(s.AccessibleTreeWhen(QStringLiteral("^autosize\\.ovm"), is));
    };
    const auto styleAll = [&](const QRect& button, const char* shotName) {
        Click(s, beside);
        ASSERT_TRUE(s.Focus(win));
        // Not offered without a selection, and drawn so once the screen has
        // settled: a look left from before would change without the offer.
        ASSERT_TRUE(buttonIs(button, false)) << "the button is offered without a selection";
        const QImage before = SettledGrab(s, [&](const QImage& now, const QImage& previous) {
            return Part(now, button) == Part(previous, button) && Part(now, objects) == Part(previous, objects);
        });
        // The button is offered (drawn enabled) once the selection holds texts.
        s.Keys({QStringLiteral("ctrl+a")});
        const QImage offered =
            s.GrabWhen([&](const QImage& img) { return Part(img, button) != Part(before, button); });
        ASSERT_NE(Part(offered, button), Part(before, button)) << "the button is not offered";
        ASSERT_TRUE(buttonIs(button, true)) << "the button is drawn offered but not enabled";
        Click(s, button.center());
        Click(s, beside);
        // The click beside has let the selection go (the button is no
        // longer offered): a picture taken before would show the texts
        // still selected, their handles on the frames.
        ASSERT_TRUE(buttonIs(button, false)) << "the click beside the objects kept the selection";
        // The texts drawn anew, unselected, and the screen settled.
        const QImage shot = SettledGrab(s, [&](const QImage& now, const QImage& previous) {
            return Part(now, objects) != Part(before, objects) && Part(now, objects) == Part(previous, objects);
        });
        KeepInBuild(shot, shotName);
        ASSERT_NE(Part(shot, objects), Part(before, objects)) << "the texts did not change";
        // The objects are looked for where the layout began when it opened.
        ASSERT_EQ(MarkerAt(shot), o) << "the layout moved";
        QString why;
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_TRUE(TextWhole(shot, o, boxes[i], zoom, &why)) << "object " << i << ": " << why.toStdString();
    };
    styleAll(bold, "savededits-bold.png");
    ASSERT_TRUE(SaveByKeys(s, win, path));
    {
        CLayboardDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(path));
        ASSERT_EQ(saved.GetObjects().size(), qsizetype(boxes.size()));
        for (int i = 0; i < int(boxes.size()); ++i) {
            auto* t = static_cast<CDrawRect*>(saved.GetObjects()[i]);
            SCOPED_TRACE(i);
            EXPECT_EQ(t->m_logfont.lfWeight, FW_BOLD);
            EXPECT_LE(t->m_logfont.lfHeight, regular[size_t(i)]) << "bold is no narrower";
            // The stored size is the fit of the bold text.
            const LONG stored = t->m_logfont.lfHeight;
            t->m_logfont.lfHeight = 1;
            t->RecalcLayout();
            EXPECT_EQ(t->m_logfont.lfHeight, stored);
            EXPECT_TRUE(t->m_bFits);
        }
    }
    styleAll(italic, "savededits-italic.png");
    ASSERT_TRUE(SaveByKeys(s, win, path));
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    for (CDrawObj* obj : saved.GetObjects()) {
        EXPECT_EQ(obj->m_logfont.lfWeight, FW_BOLD);
        EXPECT_TRUE(obj->m_logfont.lfItalic);
    }
}

// ﾃﾞｰﾀ > 一番上を項目名にする with the item names as the current record: the
// bound text then shows the first data record, on the screen and in the file.
TEST(SeenAsAPerson, ItemNameRowCommandLeavesTheLayoutOnADataRecord)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("header.ovm"));
    const CRect textBox(60, 100, 460, 180);
    {
        CLayboardDoc doc;
        ASSERT_TRUE(FormWithTable(doc, {{QStringLiteral("番号"), "n0", ""}, {"A-001", "n1", ""}, {"A-002", "n2", ""},
                                         {"A-003", "n3", ""}}));
        auto* bound = new CDrawRect(textBox, &doc);
        bound->m_logfont.lfHeight = 40;
        bound->m_nColumn = 1;
        ASSERT_TRUE(doc.AddObject(bound));
        doc.ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);
        ASSERT_EQ(bound->m_text, WString(u"番号"));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    QString win;
    const QPoint o = Open(s, path, &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const QRect inside =
        QRect(o.x() + textBox.left + 2, o.y() + textBox.top + 2, textBox.Width() - 4, textBox.Height() - 4);
    QImage shot = s.GrabWhen([](const QImage& img) { return FindGrid(img).Ok(); });
    const QImage names = Part(shot, inside);
    const QRect marked = FindGrid(shot).recordHeader;
    ASSERT_TRUE(marked.isValid()) << "the table is not on the screen";
    ASSERT_GT(InkIn(shot, inside), 100) << "the bound text shows nothing";

    // The data menu opened by its key, its command clicked (its letter N
    // is the first item's too).
    ASSERT_TRUE(s.Focus(win));
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+d")}));
    const QRect item = ShownMenuItem(s, QStringLiteral("^header\\.ovm"), QStringLiteral("一番上を項目名にする"));
    ASSERT_FALSE(item.isEmpty()) << "the menu item is not shown";
    Click(s, item.center());
    const auto changed = [&](const QImage& img) { return Part(img, inside) != names && InkIn(img, inside) > 100; };
    shot = s.GrabWhen(changed, 15000);
    KeepInBuild(shot, "savededits-itemnames.png");
    EXPECT_TRUE(changed(shot)) << "the bound text still shows the item name";
    // The grid marks the next row, the first of the data, as the current
    // record.
    const QRect current = PixelsOf(shot, kCurrentRecord);
    EXPECT_GT(current.top(), marked.bottom());
    EXPECT_LT(current.top(), marked.bottom() + marked.height() / 2);

    ASSERT_TRUE(SaveByKeys(s, win, path));
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    ASSERT_NE(saved.GetTable(), nullptr);
    EXPECT_TRUE(saved.GetTable()->HasHeaderRow());
    EXPECT_EQ(saved.GetTable()->GetCurrentRow(), 1);
    ASSERT_EQ(saved.GetObjects().size(), 1);
    EXPECT_EQ(static_cast<CDrawRect*>(saved.GetObjects().first())->m_text, WString(u"A-001"));
}
