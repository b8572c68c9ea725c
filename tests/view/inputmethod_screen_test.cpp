// Japanese typed into the real program through a real input method, as its
// users type it: fcitx5 with mozc, reached through Qt's fcitx plugin, on the
// program's own X screen. "nihongo", Space and Enter go into a text object
// and into a table cell; what the program tells the input method of its
// cursor is read on the input method's D-Bus, where its candidate window
// stands from the X server, and the composition from the screen.
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QThread>
#include <gtest/gtest.h>
#include <climits>
#include "gestures.h"
#include "inputmethodsession.h"
#include "objects/units.h"
#include "programdocs.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;

} // namespace

TEST(TypedThroughAnInputMethod, NihongoIntoATextObjectAndACellWithItsWindowBesideTheComposition)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    InputMethodSession im(s);
    ORV_NEED(im.Ok(), im.Why().toStdString());

    // A centred text with text already there, and a table whose first data
    // column is wide; the grid shows the first record as the current one.
    const QString path = s.Path(QStringLiteral("ime.ovm"));
    const CRect object(150, 150, 550, 250), columnObject(150, 300, 250, 700);
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        ASSERT_TRUE(doc.AddObject(PlainText(doc, object, u"文字", false)));
        // The same, written vertically.
        ASSERT_TRUE(doc.AddObject(PlainText(doc, columnObject, u"縦", true)));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(4, 2));
        table->SetCell(0, 0, WString(u"ああああああああ"));
        table->SetCurrentRow(0);
        doc.m_pTable = table.release();
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    const FileStamp saved = StampOf(path);
    const QString win = StartOnDocument(s, path, im.BusAddress());
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const QRect box(o + QPoint(object.left, object.top), o + QPoint(object.right - 1, object.bottom - 1));
    const QRect inside = box.adjusted(2, 2, -2, -2);
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();

    // Opens the editor on an object with a double click at a point of it;
    // the editor's picture.
    const auto openEditor = [&](const QRect& on, QPoint at) {
        bool clicked = false;
        s.XDo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
               QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("100"),
               QStringLiteral("1")},
              &clicked);
        const QPoint corner(on.left() + 5, on.bottom() - 5);
        const QImage img = s.GrabWhen([&](const QImage& i) { return Near(i.pixel(corner), qRgb(255, 255, 255)); });
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(Near(img.pixel(corner), qRgb(255, 255, 255))) << "no editor over the object";
        return img;
    };
    bool ok = false;

    // --- vertical writing: the window opens right of the column, at the
    // composition's cursor below the composed characters.
    const QRect columnBox(o + QPoint(columnObject.left, columnObject.top),
                          o + QPoint(columnObject.right - 1, columnObject.bottom - 1));
    const QRect inColumn = columnBox.adjusted(2, 2, -2, -2);
    shot = openEditor(columnBox, QPoint(columnBox.center().x(), columnBox.bottom() - 20));
    const QRect columnBefore = Bounds(shot, inColumn, Dark);
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}));
    int mark = im.Seen();
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("nihongo")}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("にほんご"), mark))
        << "not composed; the input method sent: " << im.Compositions().join(QLatin1Char('|')).toStdString();
    QRect glyphs, window, cursor;
    shot = s.GrabWhen([&](const QImage& img) {
        window = im.CandidateWindow();
        glyphs = Bounds(img, inColumn, Dark, nullptr, window);
        const QList<QRect> told = im.CursorRects();
        cursor = told.isEmpty() ? QRect() : told.last();
        return glyphs.height() > columnBefore.height() * 3 && !window.isEmpty() && !cursor.isNull() &&
               std::abs(cursor.top() - glyphs.bottom()) <= 8;
    });
    KeepInBuild(shot, "ime-column-composed.png");
    ASSERT_FALSE(cursor.isNull()) << "no cursor told";
    EXPECT_NEAR(cursor.top(), glyphs.bottom(), 8) << "the cursor told is not below the composition";
    EXPECT_EQ(cursor.width(), 40);
    EXPECT_GE(cursor.left(), glyphs.right() - 2) << "the cursor told is not right of the column";
    ASSERT_FALSE(window.isEmpty()) << "no candidate window";
    EXPECT_GE(window.left(), glyphs.right()) << "the window covers the column";
    EXPECT_NEAR(window.left(), cursor.left(), 40);
    EXPECT_NEAR(window.top(), cursor.top(), 40);
    // Escape drops the composition; the column keeps its text.
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));

    // --- the text object: a double click right of its text opens the editor
    // with the caret after the text.
    shot = openEditor(box, QPoint(box.right() - 20, box.center().y()));
    const QRect before = Bounds(shot, inside, Dark);
    mark = im.Seen();
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("nihongo")}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("にほんご"), mark))
        << "not composed; the input method sent: " << im.Compositions().join(QLatin1Char('|')).toStdString();
    // The composition shows in the centred line; the cursor the program
    // tells of stands at its end, as tall as the glyphs; the window opens
    // below it.
    // The cursor told is taken with the picture it is compared with: the
    // program may tell it again while the window opens.
    cursor = QRect();
    shot = s.GrabWhen([&](const QImage& img) {
        window = im.CandidateWindow();
        glyphs = Bounds(img, inside, Dark, nullptr, window);
        const QList<QRect> told = im.CursorRects();
        cursor = told.isEmpty() ? QRect() : told.last();
        return glyphs.width() > before.width() * 2 && !window.isEmpty() && !cursor.isNull() &&
               std::abs(cursor.left() - (glyphs.right() + 1)) <= 3;
    });
    KeepInBuild(shot, "ime-text-composed.png");
    ASSERT_FALSE(cursor.isNull()) << "no cursor told";
    EXPECT_LT(glyphs.left(), before.left() - 20) << "the centred line did not grow to the left";
    EXPECT_NEAR(cursor.left(), glyphs.right() + 1, 3) << "the cursor told is not at the composition's end";
    EXPECT_EQ(cursor.height(), 40);
    EXPECT_LE(cursor.top(), glyphs.top());
    EXPECT_GE(cursor.bottom() + 1, glyphs.bottom());
    ExpectBeside(window, cursor, glyphs);
    int colouredNow = 0;
    Bounds(shot, inside, Coloured, &colouredNow);
    EXPECT_LT(colouredNow, 20) << "the composition is not converted yet";

    // Space converts: the segment being converted shows highlighted, with the
    // input method's cursor at its start, and the program tells at once of
    // the cursor there (the input method asks for it by itself only at the
    // next key).
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("space")}));
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("日本語"), mark));
    // The cursor told is taken with the picture, as above.
    QRect highlight;
    cursor = QRect();
    shot = s.GrabWhen([&](const QImage& img) {
        highlight = Bounds(img, inside, Coloured, &colouredNow, im.CandidateWindow());
        const QList<QRect> told = im.CursorRects();
        cursor = told.isEmpty() ? QRect() : told.last();
        return colouredNow > 400 && !cursor.isNull() && std::abs(cursor.left() - highlight.left()) <= 3;
    });
    KeepInBuild(shot, "ime-text-converted.png");
    EXPECT_GT(colouredNow, 400) << "the converted segment is not highlighted";
    EXPECT_GT(highlight.left(), before.left()) << "the highlight reaches the text before the composition";
    ASSERT_FALSE(cursor.isNull()) << "no cursor told";
    EXPECT_NEAR(cursor.left(), highlight.left(), 3) << "the cursor told is not where the converted segment starts";
    const auto caretRows = [&](const QImage& img, int x) {
        int rows = 0;
        for (int y = highlight.top(); y <= highlight.bottom(); ++y)
            rows += Dark(img.pixel(x, y)) || Dark(img.pixel(x - 1, y)) || Dark(img.pixel(x - 2, y));
        return rows;
    };
    EXPECT_GE(caretRows(shot, highlight.left()), highlight.height() - 2) << "no cursor at the segment's start";

    // Enter takes the conversion: nothing highlighted, nothing composed.
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));
    shot = s.GrabWhen([&](const QImage& img) {
        int n = 0;
        Bounds(img, inside, Coloured, &n);
        return n < 20;
    });
    Bounds(shot, inside, Coloured, &colouredNow);
    EXPECT_LT(colouredNow, 20);

    // --- a cell: the third grid row of the first data column, found from the
    // marked header of the current record and the text of the first row.
    const auto markedHeader = [](const QImage& img) {
        return Bounds(img, QRect(kScreenW / 3, 0, kScreenW * 2 / 3, kScreenH),
                      [](QRgb p) { return Near(p, qRgb(255, 214, 120)); });
    };
    const QRect header = markedHeader(shot);
    ASSERT_FALSE(header.isEmpty()) << "no table grid";
    const int rowHeight = header.height() + 1;
    const QRect firstRowText =
        Bounds(shot, QRect(header.right() + 45, header.top(), kScreenW - header.right() - 45, header.height()), Dark);
    ASSERT_FALSE(firstRowText.isEmpty()) << "no text in the first record";
    // The row from the first data column on (the check boxes left out).
    const QRect row3(QPoint(firstRowText.left() - 6, header.top() + 2 * rowHeight),
                     QPoint(kScreenW - 1, header.bottom() + 2 * rowHeight));
    s.XDo({QStringLiteral("mousemove"), QString::number(firstRowText.left() + 20), QString::number(row3.center().y()),
           QStringLiteral("click"), QStringLiteral("1")},
          &ok);
    ASSERT_TRUE(ok);
    mark = im.Seen();
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("nihongo")}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("にほんご"), mark))
        << "not composed in the cell; the input method sent: " << im.Compositions().join(QLatin1Char('|')).toStdString();
    // The cursor at the composition's end may have been told before the
    // composition was seen whole.
    cursor = QRect();
    shot = s.GrabWhen([&](const QImage& img) {
        window = im.CandidateWindow();
        glyphs = Bounds(img, row3, Dark, nullptr, window);
        const QList<QRect> told = im.CursorRects();
        cursor = told.isEmpty() ? QRect() : told.last();
        return glyphs.width() > 40 && !window.isEmpty() && !cursor.isNull() &&
               std::abs(cursor.left() - glyphs.right()) <= 6;
    });
    KeepInBuild(shot, "ime-cell-composed.png");
    // The editor stands on its cell: the composition shows in the cell's row,
    // from the cell's left, and nothing of it above the row.
    EXPECT_GT(glyphs.width(), 40) << "the composition does not show in the cell";
    EXPECT_GE(glyphs.left(), firstRowText.left() - 8);
    EXPECT_LE(glyphs.left(), firstRowText.left() + 8);
    ASSERT_FALSE(cursor.isNull()) << "no cursor told for the cell";
    EXPECT_GE(cursor.top(), row3.top() - 1);
    EXPECT_LE(cursor.bottom(), row3.bottom() + 1);
    EXPECT_NEAR(cursor.left(), glyphs.right(), 6);
    ExpectBeside(window, cursor, glyphs);
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("space")}));
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("日本語"), mark));
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));
    // The cell's own Enter ends its edit; Ctrl+S saves what was typed.
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(WaitForReplaced(s, path, saved)) << "not saved";
    s.StopProgram();
    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.GetObjects().size(), 2);
    EXPECT_EQ(doc.GetObjects()[0]->m_text, WString(u"文字日本語"));
    EXPECT_EQ(doc.GetObjects()[1]->m_text, WString(u"縦"));
    ASSERT_NE(doc.m_pTable, nullptr);
    EXPECT_EQ(doc.m_pTable->GetCell(2, 0), WString(u"日本語"));
}

// A composition much wider than its cell ("toukyoutokkyokyokakyoku" into a
// narrow cell whose texts wrap): the cell's editor keeps it whole in sight on
// the cell's line, over the cells to its right, the input method's window
// stands at its caret, and after the conversion is taken the whole text
// shows; Latin letters the same.
TEST(TypedThroughAnInputMethod, ALongCompositionInANarrowCellStaysInSightWithItsWindowAtTheCaret)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    InputMethodSession im(s);
    ORV_NEED(im.Ok(), im.Why().toStdString());
    const QString path = s.Path(QStringLiteral("longcell.ovm"));
    // The fit after the open makes the first column about four characters
    // wide.
    ASSERT_TRUE(WriteTypingForm(path, 6, 3, [](int r, int) { return r == 0 ? WString(u"ああああ") : WString(); }));
    const QString win = StartOnDocument(s, path, im.BusAddress());
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    const ShownCells cells = SettledCells(s);
    ASSERT_TRUE(cells.Ok()) << "the grid is not on the screen";
    // The cell's row from the cell's left edge to the screen's right.
    const auto rowFrom = [&](int row) {
        const QRect cell = cells.Cell(2, row);
        return QRect(QPoint(cell.left(), cell.top()), QPoint(kScreenW - 1, cell.bottom()));
    };
    QFont font(QStringLiteral(u"ＭＳ Ｐゴシック"));
    font.setPixelSize(13);  // the cells' 10 points at 96 pixels an inch
    const QFontMetrics metrics(font);
    const auto clickCell = [&](int row) {
        Move(s, cells.Centre(2, row));
        bool ok = false;
        s.XDo({QStringLiteral("click"), QStringLiteral("1")}, &ok);
        return ok;
    };

    ASSERT_TRUE(clickCell(3));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}));
    const QString kana = QStringLiteral(u"とうきょうとっきょきょかきょく");
    ASSERT_TRUE(TypeComposes(s, im, QStringLiteral("toukyoutokkyokyokakyoku"), kana));
    const QRect row3 = rowFrom(3), cell3 = cells.Cell(2, 3);
    const int kanaWidth = metrics.horizontalAdvance(kana);
    ASSERT_GT(kanaWidth, cell3.width() * 2);
    QRect glyphs, window, cursor;
    QImage shot = s.GrabWhen([&](const QImage& img) {
        window = im.CandidateWindow();
        glyphs = Bounds(img, row3, Dark, nullptr, window);
        const QList<QRect> told = im.CursorRects();
        cursor = told.isEmpty() ? QRect() : told.last();
        return glyphs.width() >= kanaWidth * 9 / 10 && !window.isEmpty() && !cursor.isNull() &&
               std::abs(cursor.left() - glyphs.right()) <= 6;
    });
    KeepInBuild(shot, "ime-longcell-composed.png");
    EXPECT_GE(glyphs.width(), kanaWidth * 9 / 10) << "the composition is not whole in sight";
    EXPECT_NEAR(glyphs.left(), cell3.left() + 3, 5) << "the composition does not start at the cell";
    ASSERT_FALSE(cursor.isNull()) << "no cursor told";
    EXPECT_NEAR(cursor.left(), glyphs.right(), 6) << "the cursor told is not at the composition's end";
    EXPECT_GE(cursor.top(), row3.top() - 1) << "the cursor told is not on the cell's line";
    EXPECT_LE(cursor.bottom(), row3.bottom() + 1) << "the cursor told is not on the cell's line";
    ExpectBeside(window, cursor, glyphs);

    // Space converts (the segment shows highlighted), Enter takes the
    // conversion: the whole text shows.
    ASSERT_TRUE(s.Keys({QStringLiteral("space")}));
    shot = s.GrabWhen([&](const QImage& img) {
        int n = 0;
        Bounds(img, row3, Coloured, &n, im.CandidateWindow());
        return n > 400;
    });
    KeepInBuild(shot, "ime-longcell-converted.png");
    int mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));
    // What was taken: the last composition the input method showed.
    QString converted;
    for (const QString& c : im.Compositions())
        if (!c.isEmpty())
            converted = c;
    ASSERT_NE(converted, kana) << "not converted";
    const int convertedWidth = metrics.horizontalAdvance(converted);
    ASSERT_GT(convertedWidth, cell3.width());
    shot = s.GrabWhen([&](const QImage& img) {
        glyphs = Bounds(img, row3, Dark, nullptr, im.CandidateWindow());
        return glyphs.width() >= convertedWidth * 9 / 10 && glyphs.width() <= convertedWidth + 6;
    });
    KeepInBuild(shot, "ime-longcell-taken.png");
    EXPECT_GE(glyphs.width(), convertedWidth * 9 / 10) << "the text taken does not show whole";
    EXPECT_NEAR(glyphs.left(), cell3.left() + 3, 5) << "the text taken does not start at the cell";
    // Return ends the edit once the input method has handed the key back:
    // the cell then shows of the text what fits in it. A click sent before
    // that is taken first, and the Return then goes to the cell clicked.
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    shot = s.GrabWhen([&](const QImage& img) {
        glyphs = Bounds(img, row3, Dark, nullptr, im.CandidateWindow());
        return !glyphs.isEmpty() && glyphs.right() <= cell3.right() + 2;
    });
    ASSERT_LE(glyphs.right(), cell3.right() + 2) << "the edit did not end";

    // Latin letters, the input method off, in the row below.
    ASSERT_TRUE(clickCell(5));
    ASSERT_TRUE(im.ToLatin());
    const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const int latinWidth = metrics.horizontalAdvance(latin);
    ASSERT_TRUE(s.Type(latin, 30));
    const QRect row5 = rowFrom(5);
    shot = s.GrabWhen([&](const QImage& img) {
        glyphs = Bounds(img, row5, Dark);
        return glyphs.width() >= latinWidth * 9 / 10;
    });
    KeepInBuild(shot, "ime-longcell-latin.png");
    EXPECT_GE(glyphs.width(), latinWidth * 9 / 10) << "the Latin letters are not whole in sight";
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));

    ASSERT_TRUE(SaveByKeys(s, win, path)) << s.Output().toStdString();
    s.StopProgram();
    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_NE(doc.m_pTable, nullptr);
    EXPECT_EQ(CStringFromWString(doc.m_pTable->GetCell(2, 0)), converted);
    EXPECT_EQ(CStringFromWString(doc.m_pTable->GetCell(4, 0)), latin);
}

// The window's panes laid out anew (the table alone, then both again) with
// the keyboard in a cell throughout: the first composition typed straight
// into the cell has the cursor told, and the candidate window, where the
// cell shows now, not where it showed before.
TEST(TypedThroughAnInputMethod, AfterTheWindowsLayoutChangesTheCursorToldIsWhereTheCellShows)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    InputMethodSession im(s);
    ORV_NEED(im.Ok(), im.Why().toStdString());
    const QString path = s.Path(QStringLiteral("panes.ovm"));
    ASSERT_TRUE(WriteTypingForm(path, 6, 3));
    const QString win = StartOnDocument(s, path, im.BusAddress());
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    // The grid found where it stands: FindGrid looks in the right two thirds
    // of the screen, where the grid shows beside the layout; alone it shows
    // at the left, so the screen is read moved right by its width. Read
    // until it stands still.
    const auto settledGrid = [&](int notAt) {
        ShownCells last;
        s.GrabWhen([&](const QImage& img) {
            QImage wide(img.width() * 2, img.height(), QImage::Format_RGB32);
            wide.fill(Qt::white);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    wide.setPixel(x + img.width(), y, img.pixel(x, y));
            SeenGrid g = FindGrid(wide);
            g.recordHeader.translate(-img.width(), 0);
            for (QRect& h : g.headers)
                h.translate(-img.width(), 0);
            const bool same = g.Ok() && last.Ok() && g.recordHeader == last.grid.recordHeader &&
                              g.headers == last.grid.headers && g.headers[1].left() != notAt;
            last.grid = g;
            return same;
        });
        return last;
    };
    ShownCells cells = settledGrid(-1);
    ASSERT_TRUE(cells.Ok()) << "the grid is not on the screen";
    Move(s, cells.Centre(2, 3));
    bool ok = false;
    s.XDo({QStringLiteral("click"), QStringLiteral("1")}, &ok);
    ASSERT_TRUE(ok);
    // Off the grid: the pointer says nothing of where the cell went.
    Move(s, QPoint(5, kScreenH - 5));

    // "r" the table alone, "c" both panes again.
    for (const char* layout : {"r", "c"}) {
        SCOPED_TRACE(layout);
        const QRect before = cells.Cell(2, 3);
        ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+w")}));
        ASSERT_TRUE(s.Keys({QString::fromLatin1(layout)}));
        cells = settledGrid(before.left());
        ASSERT_TRUE(cells.Ok()) << "the grid is not on the screen";
        const QRect cell = cells.Cell(2, 3);
        ASSERT_GT(std::abs(cell.left() - before.left()), 200) << "the panes did not change";
        ASSERT_TRUE(im.WaitForFocusIn());
        int mark = im.Seen();
        ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}) && im.WaitForSwitch(QStringLiteral("mozc"), mark));
        ASSERT_TRUE(TypeComposes(s, im, QStringLiteral("sora"), QStringLiteral("そら")));
        const QRect row(QPoint(cell.left(), cell.top()), QPoint(kScreenW - 1, cell.bottom()));
        QRect glyphs, window, cursor;
        const QImage shot = s.GrabWhen([&](const QImage& img) {
            window = im.CandidateWindow();
            glyphs = Bounds(img, row, Dark, nullptr, window);
            const QList<QRect> told = im.CursorRects();
            cursor = told.isEmpty() ? QRect() : told.last();
            return !glyphs.isEmpty() && !window.isEmpty() && !cursor.isNull() &&
                   std::abs(cursor.left() - glyphs.right()) <= 6 && std::abs(window.left() - cursor.left()) <= 40;
        });
        KeepInBuild(shot, QStringLiteral("ime-panes-%1.png").arg(QLatin1String(layout)).toUtf8().constData());
        ASSERT_FALSE(cursor.isNull()) << "no cursor told";
        EXPECT_NEAR(cursor.left(), glyphs.right(), 6) << "the cursor told is not at the composition's end";
        EXPECT_GE(cursor.top(), cell.top() - 1) << "the cursor told is not on the cell's line";
        EXPECT_LE(cursor.bottom(), cell.bottom() + 1) << "the cursor told is not on the cell's line";
        ExpectBeside(window, cursor, glyphs);
        // Dropped: the cell stays as it was, the keyboard in the grid.
        mark = im.Seen();
        ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(im.WaitForComposition(QString(), mark));
        ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
        mark = im.Seen();
        ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}) && im.WaitForSwitch(QStringLiteral("keyboard-us"), mark));
    }
}

// A one-line text of fixed size nearly full: the composition typed at its
// end runs past the object's right edge. The editor shows it whole there,
// over what lies right of the object, with the cursor told at its end and
// the candidate window beside it.
TEST(TypedThroughAnInputMethod, ACompositionPastTheRightEdgeOfAFixedSizeTextStaysInSight)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    InputMethodSession im(s);
    ORV_NEED(im.Ok(), im.Why().toStdString());
    const QString path = s.Path(QStringLiteral("edge.ovm"));
    // 200 pixels wide, five characters of the proportional face in it,
    // centred.
    const CRect object(150, 150, 350, 200);
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        ASSERT_TRUE(doc.AddObject(PlainText(doc, object, u"文字文字文", false)));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    const QString win = StartOnDocument(s, path, im.BusAddress());
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const QRect box(o + QPoint(object.left, object.top), o + QPoint(object.right - 1, object.bottom - 1));
    ASSERT_TRUE(s.Focus(win));
    ASSERT_TRUE(OpenTextEditor(s, box, QPoint(box.right() - 5, box.center().y()))) << "no editor over the object";
    ASSERT_TRUE(im.WaitForFocusIn());
    int mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}) && im.WaitForSwitch(QStringLiteral("mozc"), mark));
    ASSERT_TRUE(TypeComposes(s, im, QStringLiteral("sora"), QStringLiteral("そら")));
    // Seven characters from the object's left edge, some 30 pixels past it.
    const QRect line(QPoint(box.left() + 2, box.top() + 2), QPoint(box.right() + 160, box.bottom() - 2));
    QRect glyphs, window, cursor;
    shot = s.GrabWhen([&](const QImage& img) {
        window = im.CandidateWindow();
        glyphs = Bounds(img, line, Dark, nullptr, window);
        const QList<QRect> told = im.CursorRects();
        cursor = told.isEmpty() ? QRect() : told.last();
        return glyphs.right() > box.right() + 20 && !window.isEmpty() && !cursor.isNull() &&
               std::abs(cursor.left() - (glyphs.right() + 1)) <= 4;
    });
    KeepInBuild(shot, "ime-edge-composed.png");
    EXPECT_GT(glyphs.right(), box.right() + 20) << "the composition is cut at the object's edge";
    EXPECT_LE(glyphs.right(), box.left() + 7 * 40 + 4);
    ASSERT_FALSE(cursor.isNull()) << "no cursor told";
    EXPECT_NEAR(cursor.left(), glyphs.right() + 1, 4) << "the cursor told is not at the composition's end";
    ExpectBeside(window, cursor, glyphs);
    // Dropped: the editor is back on the object, the text as it was.
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));
    shot = s.GrabWhen([&](const QImage& img) {
        return Bounds(img, QRect(box.right() + 4, box.top() + 2, 60, box.height() - 4), Dark).isEmpty();
    });
    EXPECT_TRUE(Bounds(shot, QRect(box.right() + 4, box.top() + 2, 60, box.height() - 4), Dark).isEmpty())
        << "the editor stays wider than the object";
}

// Into the general page's number boxes: "a" composed and committed by the
// input method is refused, "12" committed in full-width digits counts as 12;
// a top typed, copied with Ctrl+A Ctrl+C and pasted with Ctrl+V over the
// width goes in as well. OK and Ctrl+S keep what the boxes took.
TEST(TypedThroughAnInputMethod, CommitsAndPastesIntoNumberBoxesFollowTheirRule)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    InputMethodSession im(s);
    ORV_NEED(im.Ok(), im.Why().toStdString());
    const QString path = s.Path(QStringLiteral("boxes.ovm"));
    const CRect object(150, 150, 350, 250);
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        doc.m_nUnit = unitPixel;
        ASSERT_TRUE(doc.AddObject(PlainText(doc, object, u"箱", false)));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    // The sheet's boxes are found by their labels on the accessibility bus.
    const std::shared_ptr<QThread> a11y = StandInForAccessibilityBus(im.BusAddress(), s.AccessibilityBus());
    ASSERT_NE(a11y, nullptr) << "the accessibility bus cannot be named on the input method's bus";
    const QString win = StartOnDocument(s, path, im.BusAddress());
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    const QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const auto click = [&](QPoint at) {
        s.XDo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
               QStringLiteral("1")});
    };
    const auto type = [&](const QString& text) {
        s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), text});
    };
    click(o + QPoint(object.left + 20, object.top + 20));
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+o")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("l")}));
    const QString title = QStringLiteral("^全般属性設定$");
    ASSERT_FALSE(s.WaitForWindow(title, 20000).isEmpty()) << s.Output().toStdString();
    const auto boxBeside = [&](const QString& label) {
        const QRect a = ShownObject(s, title, label);
        EXPECT_FALSE(a.isEmpty()) << label.toStdString();
        return QPoint(a.right() + 40, a.center().y());
    };
    const QPoint left = boxBeside(QStringLiteral("X-座標 :")), top = boxBeside(QStringLiteral("Y-座標 :")),
                 width = boxBeside(QStringLiteral("幅 :"));

    // The left box emptied, then the input method's commits.
    click(left);
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace"), QStringLiteral("ctrl+space")}));
    int mark = im.Seen();
    type(QStringLiteral("a"));
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("あ"), mark))
        << "not composed; the input method sent: " << im.Compositions().join(QLatin1Char('|')).toStdString();
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));
    mark = im.Seen();
    type(QStringLiteral("12"));
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("１２"), mark))
        << "not composed; the input method sent: " << im.Compositions().join(QLatin1Char('|')).toStdString();
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));
    ASSERT_TRUE(im.ToLatin());

    // A top typed over the old one, copied, and pasted over the width.
    click(top);
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+a")}));
    type(QStringLiteral("175"));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
    click(width);
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v")}));
    KeepInBuild(s.Grab(), "ime-numberboxes.png");
    const QRect ok = ShownObject(s, title, QStringLiteral("OK"));
    ASSERT_FALSE(ok.isEmpty());
    click(ok.center());
    ASSERT_TRUE(WaitForWindowGone(s, title, 15000)) << "OK did not close the sheet (a message refused it?)";
    ASSERT_TRUE(SaveByKeys(s, win, path));
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    ASSERT_EQ(saved.GetObjects().size(), 1);
    EXPECT_EQ(saved.GetObjects().first()->GetNormalizedRect(), CRect(12, 175, 12 + 175, 275))
        << "left from the commits, top typed, width pasted";
}
