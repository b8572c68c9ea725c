// The table beside the layout in the real program on a real X server, with
// the pointer as a person moves it (xdotool): the right button on a column's
// header, clicked or dragged over a text object of the layout, and the
// letters over the columns. The X server sends its events in its own order
// (the context-menu event comes with the press), which synthetic events in
// a test process do not show.
#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "programdocs.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"
#include "screengrid.h"
#include "screenlook.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;

// The ink of a rectangle, cut to its bounds, as a picture of true and false.
QImage InkShape(const QImage& img, const QRect& r)
{
    const QRect box = InkBox(img, r);
    if (box.isEmpty())
        return QImage();
    QImage shape(box.size(), QImage::Format_Mono);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            shape.setPixel(x, y, Ink(img.pixel(box.left() + x, box.top() + y)) ? 1 : 0);
    return shape;
}

// How far apart two ink shapes are: the pixels that differ, laid over each
// other at their top-left corners, plus those of the one that is larger.
int ShapeDistance(const QImage& a, const QImage& b)
{
    const int w = std::max(a.width(), b.width()), h = std::max(a.height(), b.height());
    int d = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool pa = x < a.width() && y < a.height() && a.pixelIndex(x, y);
            const bool pb = x < b.width() && y < b.height() && b.pixelIndex(x, y);
            d += pa != pb;
        }
    return d;
}

// The letters a column header holds, told by the nearest of the candidates
// drawn in the headers' font; empty when the header holds no ink.
QString HeaderLetters(const QImage& shot, const QRect& cell, const QStringList& candidates)
{
    const QImage seen = InkShape(shot, cell.adjusted(2, 1, -2, -1));
    if (seen.isNull())
        return QString();
    QFont font(QStringLiteral(u"ＭＳ Ｐゴシック"));
    font.setPixelSize(13);  // 10 points at 96 pixels an inch
    QString best;
    int bestDistance = INT_MAX;
    for (const QString& letters : candidates) {
        QImage drawn(80, 40, QImage::Format_RGB32);
        drawn.fill(qRgb(236, 236, 236));
        {
            QPainter p(&drawn);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(10, 28), letters);
        }
        const int d = ShapeDistance(seen, InkShape(drawn, drawn.rect()));
        if (d < bestDistance) {
            bestDistance = d;
            best = letters;
        }
    }
    return best;
}

// A form with one empty text object (kTextBox), ten records of name, city
// and number.
const CRect kTextBox(100, 100, 500, 180);

bool WriteBindForm(const QString& path)
{
    const char* const cities[] = {"東京都", "大阪府", "京都府", "北海道", "福岡県",
                                  "愛知県", "神奈川県", "広島県", "宮城県", "沖縄県"};
    CLayboardDoc doc;
    if (!SetStoredBackground(doc, MarkedForm(1654, 2339)))
        return false;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(10, 3))
        return false;
    for (int r = 0; r < 10; ++r) {
        table->SetCell(r, 0, WStringFromCString(QStringLiteral("氏名%1").arg(r + 1)));
        table->SetCell(r, 1, WStringFromCString(QString::fromUtf8(cities[r])));
        table->SetCell(r, 2, WStringFromCString(QString::number(r + 1)));
    }
    doc.m_pTable = table.release();
    auto* text = new CDrawRect(kTextBox, &doc);
    text->m_logfont.lfHeight = 40;
    return doc.AddObject(text) && doc.OnSaveDocument(path);
}

// The program on a new bind form, once its window shows the layout and the
// grid: that first screen (null when it did not come), and the window.
QImage StartOnBindForm(ScreenSession& s, const QString& path, QString* win)
{
    if (!WriteBindForm(path) || !s.StartProgram({path}))
        return QImage();
    *win = s.WaitForWindow(QStringLiteral("^bind\\.ovm"));
    if (win->isEmpty())
        return QImage();
    return s.GrabWhen([](const QImage& img) { return PixelsOf(img, kFormCorner).isValid() && FindGrid(img).Ok(); });
}

// Inside the text object's frame, on the screen, the layout's picture at
// that corner.
QRect TextObjectOnScreen(QPoint layout)
{
    return QRect(layout + QPoint(kTextBox.left, kTextBox.top), layout + QPoint(kTextBox.right - 1, kTextBox.bottom - 1))
        .adjusted(4, 4, -4, -4);
}

// The program's windows that show now, popups included.
QStringList ShownWindows(ScreenSession& s)
{
    return s.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(s.ProgramId())})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The middles of a popup menu's items, top to bottom, as its picture shows
// them: the bands of rows that hold anything but the menu's background,
// those lower than an item being the separators' lines. Disabled items are
// drawn too, in grey, so the order is the menu's own.
QList<QPoint> MenuItems(const QImage& shot, const QRect& menu)
{
    constexpr int kFrame = 3, kSeparatorHeight = 4;
    const QRect in = menu.adjusted(kFrame, kFrame, -kFrame, -kFrame) & shot.rect();
    QList<QPoint> items;
    if (in.isEmpty())
        return items;
    const QRgb background = shot.pixel(in.right(), in.bottom());
    int top = -1;
    for (int y = in.top(); y <= in.bottom() + 1; ++y) {
        bool marked = false;
        for (int x = in.left(); y <= in.bottom() && x <= in.right() && !marked; ++x)
            marked = shot.pixel(x, y) != background;
        if (marked && top < 0)
            top = y;
        if (!marked && top >= 0) {
            if (y - top > kSeparatorHeight)
                items.append(QPoint(in.center().x(), (top + y - 1) / 2));
            top = -1;
        }
    }
    return items;
}

} // namespace

TEST(SeenAsAPerson, RightButtonOnAColumnHeaderGivesItsMenuOnReleaseAndItsDragBindsATextObject)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("bind.ovm"));
    QString win;
    QImage shot = StartOnBindForm(s, path, &win);
    ASSERT_FALSE(shot.isNull()) << s.Output().toStdString();
    KeepInBuild(shot, "tablebind-start.png");
    const QPoint layout = PixelsOf(shot, kFormCorner).topLeft();
    const SeenGrid grid = FindGrid(shot);
    ASSERT_TRUE(grid.Ok()) << "the table's headers are not on the screen";
    ASSERT_GE(layout.x(), 0);

    // The letters over the columns: none over the check marks, then A, B, C
    // as the lists of the program name the data columns.
    const QStringList candidates{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    const char* const expected[] = {"", "A", "B", "C"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(HeaderLetters(shot, grid.headers[c], candidates).toStdString(), expected[c]) << "grid column " << c + 1;

    // A right click on the city column's header: its menu opens with the
    // release; its "列の追加(&A)" adds a fourth column.
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();
    const QPoint cityHeader = grid.headers[2].center();
    const QRect below(cityHeader + QPoint(4, 4), QSize(120, 160));
    Move(s, cityHeader);
    s.XDo({QStringLiteral("click"), QStringLiteral("3")});
    const int before = InkIn(shot, below);
    shot = s.GrabWhen([&](const QImage& img) { return InkIn(img, below) > before + 150; }, 15000);
    KeepInBuild(shot, "tablebind-menu.png");
    ASSERT_GT(InkIn(shot, below), before + 150) << "no menu after the right click";
    ASSERT_TRUE(s.Keys({QStringLiteral("a")}));
    shot = s.GrabWhen([&](const QImage& img) {
        return FindGrid(img).headers.size() > grid.headers.size() && InkIn(img, below) < before + 50;
    }, 15000);
    EXPECT_GT(FindGrid(shot).headers.size(), grid.headers.size()) << "no column added";
    ASSERT_LT(InkIn(shot, below), before + 50) << "the menu stays open";

    // The right button down on the city column's header, moved over the
    // text object and let go there: the object shows the city of the
    // current record.
    // Inside the object's frame.
    const QRect object = TextObjectOnScreen(layout);
    ASSERT_EQ(InkIn(shot, object), 0);
    RightDrag(s, cityHeader, object.center());
    shot = s.GrabWhen([&](const QImage& img) { return InkIn(img, object) > 100; }, 15000);
    KeepInBuild(shot, "tablebind-bound.png");
    EXPECT_GT(InkIn(shot, object), 100) << "the text object shows no text after the drop";

    // Saved with Ctrl+S and read back: the object is bound to the city
    // column, and the table has the added column.
    ASSERT_TRUE(SaveByKeys(s, win, path)) << s.Output().toStdString();
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    ASSERT_EQ(saved.GetObjects().size(), 1);
    EXPECT_EQ(saved.GetObjects().first()->m_nColumn, 2);
    ASSERT_NE(saved.GetTable(), nullptr);
    EXPECT_EQ(saved.GetTable()->GetColCount(), 4);
}

TEST(SeenAsAPerson, AfterAClickBeyondTheCellsAndAColumnDragOneRightClickOnTheHeaderGivesAMenuTheMouseChoosesFrom)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    QString win;
    QImage shot = StartOnBindForm(s, s.Path(QStringLiteral("bind.ovm")), &win);
    ASSERT_FALSE(shot.isNull()) << s.Output().toStdString();
    const QPoint layout = PixelsOf(shot, kFormCorner).topLeft();
    const SeenGrid grid = FindGrid(shot);
    ASSERT_TRUE(grid.Ok()) << "the table's headers are not on the screen";
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();

    // A click on the grey beyond the grid's cells, as a person clicks the
    // pane to give it the keys.
    const QPoint beyond(grid.headers.last().right() + 60, grid.headers.last().bottom() + 120);
    ASSERT_LT(beyond.x(), kScreenW - 30);
    Move(s, beyond);
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});

    // Column A's header dragged with the right button onto the text object
    // binds it: the object shows the current record's name.
    const QPoint nameHeader = grid.headers[1].center();
    const QRect object = TextObjectOnScreen(layout);
    RightDrag(s, nameHeader, object.center());
    shot = s.GrabWhen([&](const QImage& img) { return InkIn(img, object) > 100; }, 15000);
    ASSERT_GT(InkIn(shot, object), 100) << "the text object shows no text after the drop";

    // One right click on that header: its menu shows.
    const QStringList before = ShownWindows(s);
    Move(s, nameHeader);
    s.XDo({QStringLiteral("click"), QStringLiteral("3")});
    QString menu;
    WaitUntil(s, [&] {
        for (const QString& w : ShownWindows(s))
            if (!before.contains(w))
                menu = w;
        return !menu.isEmpty();
    }, 10000);
    shot = s.Grab();
    KeepInBuild(shot, "tablebind-menu-after-drag.png");
    ASSERT_FALSE(menu.isEmpty()) << "one right click on the header after its drag opened no menu";

    // Its "列の追加(&A)" (after undo, redo and a line) clicked: the table
    // gets a fourth column and the menu goes.
    const QRect menuRect = WindowGeometry(s, menu);
    const QList<QPoint> items = MenuItems(shot, menuRect);
    ASSERT_EQ(items.size(), 9) << "the column menu's items, seen in " << menuRect.x() << "," << menuRect.y() << " "
                               << menuRect.width() << "x" << menuRect.height();
    Move(s, items[2]);
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    shot = s.GrabWhen([&](const QImage& img) { return FindGrid(img).headers.size() > grid.headers.size(); }, 15000);
    KeepInBuild(shot, "tablebind-column-added.png");
    EXPECT_GT(FindGrid(shot).headers.size(), grid.headers.size()) << "the menu's item chosen by the mouse added no column";
    EXPECT_TRUE(WaitUntil(s, [&] { return !ShownWindows(s).contains(menu); }, 10000)) << "the menu stays open";
}
