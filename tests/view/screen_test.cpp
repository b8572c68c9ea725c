// The real program on a real X server (Xvfb, the xcb platform, a window
// manager), as a person starts and uses it (keys and the pointer through
// xdotool): the screen is grabbed once the window has settled and read for
// what a person sees.
#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/kdrawimg.h"
#include "objects/kdrawrect.h"
#include "programdocs.h"
#include "screengrid.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/screensession.h"
#include "tests/common/needs.h"
#include "tests/common/zbar.h"
#include "platform/dc.h"
#include <QPainter>
#include <algorithm>
#include <functional>

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;

// The background: a marker square at the top-left corner, then bands whose
// colour tells the image column and row.
QRgb BackgroundAt(int x, int y)
{
    if (x < 40 && y < 40)
        return kMarker;
    return qRgb(60 + (x / 50) % 4 * 40, 60 + (y / 50) % 4 * 40, 200);
}

QImage Background(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, BackgroundAt(x, y));
    return img;
}

// The dark pixels of texts and lines within the rectangle.
int DarkPixels(const QImage& shot, const QRect& r)
{
    int dark = 0;
    const QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (Dark(shot.pixel(x, y)))
                ++dark;
    return dark;
}

// Opens a document with the form and one object over (200, 150)-(600, 250)
// in the program, selects the object with a click and opens its attribute
// sheet with Alt+Enter: the sheet's window, empty when it did not open.
QString OpenSheetOf(ScreenSession& s, const std::function<CDrawObj*(CLayboardDoc*)>& make, const QString& caption)
{
    const QString path = s.Path(QStringLiteral("sheet.ovm"));
    {
        CLayboardDoc doc;
        CDrawObj* obj = make(&doc);
        if (!obj || !SetStoredBackground(doc, MarkedForm(1654, 2339)) || !doc.AddObject(obj) || !doc.OnSaveDocument(path))
            return QString();
    }
    if (!s.StartProgram({path}))
        return QString();
    const QString win = s.WaitForWindow(QStringLiteral("^sheet\\.ovm"));
    if (win.isEmpty())
        return QString();
    QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const QPoint o = MarkerAt(shot);
    if (o.x() < 0)
        return QString();
    if (!s.Focus(win))
        return QString();
    s.XDo({QStringLiteral("mousemove"), QString::number(o.x() + 400), QString::number(o.y() + 200)});
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    shot = s.GrabWhen([&](const QImage& img) { return HandleNear(img, o + QPoint(200, 150)); });
    if (!HandleNear(shot, o + QPoint(200, 150)))
        return QString();
    s.Keys({QStringLiteral("alt+Return")});
    return s.WaitForWindow(caption, 15000);
}

// The window shows its controls and their texts, and lies whole on the
// screen; the picture of it.
QImage SettledWindow(ScreenSession& s, const QString& win)
{
    const QRect r = WindowGeometry(s, win);
    EXPECT_GE(r.x(), 0);
    EXPECT_GE(r.y(), 0);
    EXPECT_GT(r.width(), 200);
    EXPECT_GT(r.height(), 200);
    EXPECT_LE(r.right(), kScreenW - 1);
    EXPECT_LE(r.bottom(), kScreenH - 1);
    const QImage shot = s.GrabWhen([&](const QImage& img) { return DarkPixels(img, r) > 400; });
    EXPECT_GT(DarkPixels(shot, r), 400);
    return shot;
}

// The names of the objects of a tree that show now.
QStringList ShownNames(const QList<Accessible>& tree)
{
    QStringList names;
    for (const Accessible& a : tree)
        if (a.showing && !a.name.isEmpty())
            names << a.name;
    return names;
}

// The last unnamed pane that shows, of a size between the least and the most.
QRect UnnamedPane(const QList<Accessible>& tree, QSize least, QSize most)
{
    QRect found;
    for (const Accessible& a : tree)
        if (a.showing && a.role == QLatin1String("filler") && a.name.isEmpty() && a.extents.width() >= least.width() &&
            a.extents.width() <= most.width() && a.extents.height() >= least.height() &&
            a.extents.height() <= most.height())
            found = a.extents;
    return found;
}

// The showing objects of the role, in the tree's order.
QList<Accessible> Shown(const QList<Accessible>& tree, const QString& role)
{
    QList<Accessible> out;
    for (const Accessible& a : tree)
        if (a.showing && a.role == role)
            out << a;
    return out;
}

} // namespace

TEST(SeenAsAPerson, MaximisedWindowWithMenusToolbarsStatusBarAndTheBackgroundImage)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    // A document with the background, its grid and a text object, opened as
    // a person opens one: named on the command line.
    const QString path = s.Path(QStringLiteral("form.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, Background(1654, 2339)));
        ASSERT_TRUE(AddStoredKind(doc, StoredKind::Text));
        doc.m_bGridShown = TRUE;
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    ASSERT_FALSE(s.WaitForWindow(QStringLiteral("^form\\.ovm")).isEmpty()) << s.Output().toStdString();
    // Settled: the window manager has maximised the window (the marker sits
    // at the screen's left edge) and the picture is painted down to the
    // bottom of the pane.
    QImage shot = s.GrabWhen([](const QImage& img) {
        const QPoint o = MarkerAt(img);
        if (o.x() < 0 || o.x() > 2)
            return false;
        const int y = (kScreenH - o.y() - 80) / 10 * 10 + 5;
        return Near(img.pixel(o.x() + 77, o.y() + y), BackgroundAt(77, y));
    });
    ASSERT_EQ(shot.size(), QSize(kScreenW, kScreenH)) << s.Output().toStdString();
    KeepInBuild(shot, "window.png");

    const int ox = MarkerAt(shot).x(), oy = MarkerAt(shot).y();
    ASSERT_GE(ox, 0) << "the background image is not on the screen";
    // Maximised: the pane starts at the left edge of the screen, below the
    // menu bar and four rows of toolbars.
    EXPECT_LE(ox, 2);
    EXPECT_GT(oy, 4 * 22 + 18);
    EXPECT_LT(oy, 300);
    // The image at 100 %, across the whole width and down to the bottom,
    // where the scroll bar and the status bar end it.
    // (Away from the grid dots every 10 image pixels and the text object.)
    for (QPoint p : {QPoint(203, 307), QPoint((kScreenW - 40 - ox) / 10 * 10 + 3, 63), QPoint(77, (kScreenH - oy - 80) / 10 * 10 + 5)}) {
        const QRgb seen = shot.pixel(ox + p.x(), oy + p.y());
        EXPECT_TRUE(Near(seen, BackgroundAt(p.x(), p.y())))
            << p.x() << "," << p.y() << " shows " << QColor(seen).name().toStdString();
    }
    // The bottom rows are the status bar, not the image.
    const QRgb bottom = shot.pixel(kScreenW / 2, kScreenH - 5);
    EXPECT_FALSE(Near(bottom, BackgroundAt(kScreenW / 2 - ox, kScreenH - 5 - oy)));
    // Above the pane: menu bar and toolbars, in the window's colour with the
    // dark pixels of their texts and pictures.
    int dark = 0;
    for (int y = 0; y < oy; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (qGray(shot.pixel(x, y)) < 80)
                ++dark;
    EXPECT_GT(dark, 500);
}

TEST(SeenAsAPerson, LayoutLeftAndTenJapaneseRecordsRightThreeCheckedCurrentMarked)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    // A document whose table holds ten records, the 2nd, 5th and 8th checked
    // and the 5th the current one.
    const QString path = s.Path(QStringLiteral("名簿.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(10, 2));
        const char* const names[] = {"佐藤 一郎", "鈴木 花子", "高橋 健", "田中 美咲", "伊藤 翔",
                                     "渡辺 真由", "山本 大輔", "中村 彩", "小林 誠", "加藤 由美"};
        for (int r = 0; r < 10; ++r) {
            table->SetCell(r, 0, WStringFromCString(QString::fromUtf8(names[r])));
            table->SetCell(r, 1, WStringFromCString(QStringLiteral("%1").arg(r + 1)));
            table->SetRowCheck(r, r == 1 || r == 4 || r == 7);
        }
        table->SetCurrentRow(4);
        doc.m_pTable = table.release();
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    ASSERT_FALSE(s.WaitForWindow(QStringLiteral("^名簿\\.ovm")).isEmpty()) << s.Output().toStdString();
    // The grid in the right part of the screen, beside the layout, its
    // current record's row header marked; the ticks in the boxes of the
    // checked records, ten rows from the first (four above the current one).
    const auto records = [](const QImage& img, const SeenGrid& grid) {
        QList<int> ticked;
        for (int r : TickedRows(img, grid, -4, 10))
            ticked.append(r + 4 + 1);
        return ticked;
    };
    const QList<int> checked{2, 5, 8};
    // Its columns: the check boxes, the names and the numbers.
    const auto seen = [](const QImage& img) {
        const SeenGrid grid = FindGrid(img, 5);
        return grid.headers.size() == 3 ? grid : SeenGrid();
    };
    const QImage shot = s.GrabWhen([&](const QImage& img) {
        const SeenGrid grid = seen(img);
        return grid.recordHeader.isValid() && records(img, grid) == checked;
    });
    ASSERT_EQ(shot.size(), QSize(kScreenW, kScreenH)) << s.Output().toStdString();
    KeepInBuild(shot, "records.png");
    const SeenGrid grid = seen(shot);
    ASSERT_TRUE(grid.recordHeader.isValid()) << "no grid of three columns with a current record beside the layout";
    EXPECT_GT(grid.recordHeader.left(), kScreenW / 3);
    EXPECT_LT(grid.recordHeader.height(), 40);
    EXPECT_GT(grid.recordHeader.top(), 4 * 22 + 18 + 4 * 15);
    EXPECT_EQ(records(shot, grid), checked) << "the records whose boxes show a tick";
    // Each of the ten rows shows its record's name.
    for (int r = -4; r < 6; ++r)
        EXPECT_GT(InkIn(shot, grid.Cell(2, r).adjusted(2, 2, -2, -2)), 20) << "no name in row " << r + 5;
    // The layout with its marker on the left.
    const QPoint layout = MarkerAt(shot);
    EXPECT_GE(layout.x(), 0);
    EXPECT_LT(layout.x(), grid.recordHeader.left());
}

TEST(SeenAsAPerson, DrawsATextObjectWithTheMouseDragsItAndUndoesTheDrag)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("form.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^form\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    QImage shot = s.GrabWhen([](const QImage& img) {
        const QPoint o = MarkerAt(img);
        return o.x() >= 0 && o.x() <= 2;
    });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    auto at = [&](int x, int y) { return QStringList{QString::number(o.x() + x), QString::number(o.y() + y)}; };
    auto move = [&](int x, int y) { s.XDo(QStringList{QStringLiteral("mousemove")} + at(x, y)); };

    // The text tool from the object menu, then a drag over the picture.
    ASSERT_TRUE(PickFromMenuOf(s, win, {QStringLiteral("alt+o")}, QStringLiteral("t"))) << s.Output().toStdString();
    move(200, 150);
    s.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 10; ++i)
        move(200 + 20 * i, 150 + 10 * i);
    s.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    shot = s.GrabWhen([&](const QImage& img) {
        return HandleNear(img, o + QPoint(200, 150)) && HandleNear(img, o + QPoint(400, 250));
    });
    KeepInBuild(shot, "drawn.png");
    EXPECT_TRUE(HandleNear(shot, o + QPoint(200, 150))) << s.Output().toStdString();
    EXPECT_TRUE(HandleNear(shot, o + QPoint(400, 250)));

    // Dragged by its middle 100 to the right and 60 down: the handles follow.
    move(300, 200);
    s.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 10; ++i)
        move(300 + 10 * i, 200 + 6 * i);
    s.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    shot = s.GrabWhen([&](const QImage& img) { return HandleNear(img, o + QPoint(500, 310)); });
    KeepInBuild(shot, "dragged.png");
    EXPECT_TRUE(HandleNear(shot, o + QPoint(300, 210)));
    EXPECT_TRUE(HandleNear(shot, o + QPoint(500, 310)));
    EXPECT_FALSE(HandleNear(shot, o + QPoint(200, 150)));

    // Undo puts it back where it was drawn.
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+z")}));
    shot = s.GrabWhen([&](const QImage& img) {
        return HandleNear(img, o + QPoint(200, 150)) && !HandleNear(img, o + QPoint(500, 310));
    });
    KeepInBuild(shot, "undone.png");
    EXPECT_TRUE(HandleNear(shot, o + QPoint(200, 150)));
    EXPECT_TRUE(HandleNear(shot, o + QPoint(400, 250)));
    EXPECT_FALSE(HandleNear(shot, o + QPoint(500, 310)));
}

TEST(SeenAsAPerson, TextObjectEditedInPlaceWithJapaneseTypedAndTheCaretShown)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("edit.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, Background(1654, 2339)));
        ASSERT_TRUE(AddStoredKind(doc, StoredKind::Text));  // (120, 120) - (520, 220), "文字"
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^edit\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    const auto objectFill = [](const QImage& img, QPoint o) { return img.pixel(o.x() + 130, o.y() + 210); };
    QImage shot = s.GrabWhen([&](const QImage& img) {
        const QPoint o = MarkerAt(img);
        return o.x() >= 0 && o.x() <= 2 && Near(objectFill(img, o), qRgb(192, 255, 192));
    });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    // A double click on the object right of its text opens the editor over
    // it, white, with the caret where the click fell: after the text.
    const QString x = QString::number(o.x() + 490), y = QString::number(o.y() + 170);
    bool ok = false;
    s.XDo({QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
           QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("1")},
          &ok);
    ASSERT_TRUE(ok);
    shot = s.GrabWhen([&](const QImage& img) { return Near(objectFill(img, o), qRgb(255, 255, 255)); });
    ASSERT_TRUE(Near(objectFill(shot, o), qRgb(255, 255, 255))) << "no editor over the object";
    // Japanese typed at the keyboard goes in at the caret.
    const auto darkIn = [&](const QImage& img) {
        int n = 0;
        for (int yy = o.y() + 122; yy < o.y() + 218; ++yy)
            for (int xx = o.x() + 122; xx < o.x() + 518; ++xx)
                n += qGray(img.pixel(xx, yy)) < 80;
        return n;
    };
    const int before = darkIn(shot);
    ASSERT_TRUE(s.Type(QStringLiteral("を入力"), 80));
    // The caret: a black bar the height of the font after the text (it
    // blinks: the picture is taken while it shows).
    const auto caretRows = [&](const QImage& img) {
        int rows = 0;
        for (int yy = o.y() + 122; yy < o.y() + 218; ++yy) {
            bool bar = false;
            for (int xx = o.x() + 122; xx < o.x() + 517 && !bar; ++xx)
                bar = img.pixel(xx, yy) == qRgb(0, 0, 0) && img.pixel(xx + 1, yy) == qRgb(0, 0, 0);
            rows += bar;
        }
        return rows;
    };
    shot = s.GrabWhen([&](const QImage& img) { return darkIn(img) > before * 3 / 2 && caretRows(img) >= 10; });
    KeepInBuild(shot, "edit.png");
    EXPECT_GT(darkIn(shot), before * 3 / 2) << before;
    EXPECT_GE(caretRows(shot), 10);

    // A click on the form beside the object ends the edit: the object shows
    // again in its colour, with the longer text. Saved and read back, it
    // holds its text and what was typed after it.
    const int typed = darkIn(shot);
    s.XDo({QStringLiteral("mousemove"), QString::number(o.x() + 800), QString::number(o.y() + 600),
           QStringLiteral("click"), QStringLiteral("1")},
          &ok);
    ASSERT_TRUE(ok);
    shot = s.GrabWhen([&](const QImage& img) { return Near(objectFill(img, o), qRgb(192, 255, 192)); });
    ASSERT_TRUE(Near(objectFill(shot, o), qRgb(192, 255, 192))) << "the editor stays over the object";
    EXPECT_GT(darkIn(shot), typed * 2 / 3) << "the typed text is not on the object";
    ASSERT_TRUE(SaveByKeys(s, win, path)) << s.Output().toStdString();
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    ASSERT_EQ(saved.GetObjects().size(), 1);
    EXPECT_EQ(CStringFromWString(saved.GetObjects().first()->m_text).toStdString(), "文字を入力");
}

TEST(SeenAsAPerson, RulersFollowThePointerAndThreeObjectsAlignLeftFromTheMenu)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("rulers.ovm"));
    const int lefts[] = {100, 250, 400};
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(doc.AddObject(new CDrawRect(CRect(lefts[i], 100 + 200 * i, lefts[i] + 200, 160 + 200 * i), &doc)));
        doc.m_bShowRulers = TRUE;
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^rulers\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    // The rulers stand left of and above the picture: the picture starts
    // beyond the vertical ruler's width.
    EXPECT_GE(o.x(), 16);

    // The pointer over the picture: a red mark in the horizontal ruler above it.
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();
    s.XDo({QStringLiteral("mousemove"), QString::number(o.x() + 300), QString::number(o.y() + 700)});
    auto redAbove = [&](const QImage& img) {
        for (int y = std::max(0, o.y() - 20); y < o.y(); ++y)
            for (int x = o.x() + 295; x <= o.x() + 305; ++x)
                if (img.pixel(x, y) == qRgb(255, 0, 0))
                    return true;
        return false;
    };
    shot = s.GrabWhen(redAbove);
    KeepInBuild(shot, "rulers.png");
    EXPECT_TRUE(redAbove(shot));

    // All selected, then ｵﾌﾞｼﾞｪｸﾄ > 整列 > 左端合わせ: the three objects' left
    // handles stand one above the other.
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+a")}));
    auto aligned = [&](const QImage& img, int* at) {
        for (int left : lefts) {
            int n = 0;
            for (int i = 0; i < 3; ++i)
                n += HandleNear(img, o + QPoint(left, 100 + 200 * i));
            if (n == 3) {
                *at = left;
                return true;
            }
        }
        return false;
    };
    int x = -1;
    shot = s.GrabWhen([&](const QImage& img) {
        return HandleNear(img, o + QPoint(100, 100)) && HandleNear(img, o + QPoint(400, 500));
    });
    EXPECT_FALSE(aligned(shot, &x));
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+o")}));
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("a")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("l")}));
    shot = s.GrabWhen([&](const QImage& img) { return aligned(img, &x); });
    KeepInBuild(shot, "aligned.png");
    EXPECT_TRUE(aligned(shot, &x)) << s.Output().toStdString();
}

TEST(SeenAsAPerson, TextSheetOpensOverTheLayoutWithItsJapaneseLabels)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString sheet = OpenSheetOf(
        s, [](CLayboardDoc* doc) -> CDrawObj* { return new CDrawRect(CRect(200, 150, 600, 250), doc); },
        QStringLiteral("文字ｵﾌﾞｼﾞｪｸﾄ属性設定"));
    ASSERT_FALSE(sheet.isEmpty()) << s.Output().toStdString();
    KeepInBuild(SettledWindow(s, sheet), "textsheet.png");
    // Read as a screen reader reads them: each label, check box, tab and
    // button of the first page shows, inside the sheet.
    const QStringList labels = {
        QStringLiteral("左右"), QStringLiteral("上下"), QStringLiteral("DB項目"), QStringLiteral("行数"),
        QStringLiteral("行間隔"), QStringLiteral("文字間隔"), QStringLiteral("ﾌｫﾝﾄ"), QStringLiteral("ｻｲｽﾞ"),
        QStringLiteral("ｻｲｽﾞ自動設定"), QStringLiteral("太字"), QStringLiteral("斜体"), QStringLiteral("下線"),
        QStringLiteral("横書き"), QStringLiteral("縦書き"), QStringLiteral("均等"), QStringLiteral("透明"),
        QStringLiteral("背景消す"), QStringLiteral("自動日付入力"), QStringLiteral("文字"), QStringLiteral("計算式"),
        QStringLiteral("OK"), QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("全般")};
    QString why;
    const QList<Accessible> tree = s.AccessibleTreeWhen(
        QStringLiteral("^文字ｵﾌﾞｼﾞｪｸﾄ属性設定$"),
        [&](const QList<Accessible>& t) { return ShownNames(t).contains(labels.last()); }, 30000, &why);
    ASSERT_FALSE(tree.isEmpty()) << why.toStdString();
    EXPECT_EQ(tree.first().role, QStringLiteral("dialog"));
    const QStringList shown = ShownNames(tree);
    for (const QString& label : labels)
        EXPECT_TRUE(shown.contains(label)) << label.toStdString() << " not among " << shown.join(u'|').toStdString();
    for (const Accessible& a : tree) {
        if (a.showing && labels.contains(a.name)) {
            EXPECT_TRUE(tree.first().extents.contains(a.extents)) << a.name.toStdString();
        }
    }
}

TEST(SeenAsAPerson, TableObjectSheetShowsBothPagesOverTheLayout)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString sheet = OpenSheetOf(
        s,
        [](CLayboardDoc* doc) -> CDrawObj* {
            std::unique_ptr<CTable> table = CTable::CreateDetached(doc);
            if (!table->NewTable(8, 4))
                return nullptr;
            const char* const items[] = {"鉛筆", "消しゴム", "定規", "ノート", "封筒", "付箋", "のり", "はさみ"};
            for (int r = 0; r < 8; ++r) {
                table->SetCell(r, 0, WStringFromCString(QString::fromUtf8(items[r])));
                table->SetCell(r, 1, WStringFromCString(QString::number((r + 1) * 3)));
                table->SetCell(r, 2, WStringFromCString(QString::number((r + 1) * 120)));
            }
            doc->m_pTable = table.release();
            auto* book = new CDrawBook(CRect(200, 150, 600, 350), doc);
            book->m_bPending = FALSE;
            book->m_columns.resize(3);
            for (int c = 0; c < 3; ++c) {
                book->m_columns[size_t(c)].nColumn = c + 1;
                book->m_columns[size_t(c)].dWidth = c == 0 ? 200 : 100;
            }
            book->m_columns[0].logfont.lfWeight = FW_BOLD;
            book->m_bRuledLines = TRUE;
            return book;
        },
        QStringLiteral("表ｵﾌﾞｼﾞｪｸﾄ属性設定"));
    ASSERT_FALSE(sheet.isEmpty()) << s.Output().toStdString();
    const QImage first = SettledWindow(s, sheet);
    KeepInBuild(first, "booksheet1.png");
    // Both pages' tabs show; the table page is in front with its groups, the
    // column page's groups are hidden behind it.
    const QString title = QStringLiteral("^表ｵﾌﾞｼﾞｪｸﾄ属性設定$");
    const QStringList tablePage = {QStringLiteral("1ページに印刷される行数："), QStringLiteral("罫線設定"),
                                   QStringLiteral("ｾﾙ間の間隔"), QStringLiteral("表示列")};
    const QStringList columnPage = {QStringLiteral("ｾﾙの大きさ"), QStringLiteral("整列"), QStringLiteral("ﾌｫﾝﾄの設定"),
                                    QStringLiteral("書き込み方法"), QStringLiteral("ﾌｫｰﾏｯﾄ")};
    const auto inFront = [](const QList<Accessible>& tree, const QStringList& front, const QStringList& behind) {
        const QStringList shown = ShownNames(tree);
        return std::all_of(front.begin(), front.end(), [&](const QString& n) { return shown.contains(n); }) &&
               std::none_of(behind.begin(), behind.end(), [&](const QString& n) { return shown.contains(n); });
    };
    const auto tabs = [](const QList<Accessible>& tree) {
        QStringList names;
        for (const Accessible& a : Shown(tree, QStringLiteral("page tab")))
            names << a.name;
        return names;
    };
    QString why;
    QList<Accessible> tree = s.AccessibleTreeWhen(
        title, [&](const QList<Accessible>& t) { return inFront(t, tablePage, columnPage); }, 30000, &why);
    ASSERT_FALSE(tree.isEmpty()) << why.toStdString();
    EXPECT_TRUE(inFront(tree, tablePage, columnPage)) << ShownNames(tree).join(u'|').toStdString();
    EXPECT_EQ(tabs(tree), (QStringList{QStringLiteral("表1"), QStringLiteral("表2")}));
    // Ctrl+Tab brings the column page to the front, and the screen changes.
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+Tab")}));
    tree = s.AccessibleTreeWhen(title, [&](const QList<Accessible>& t) { return inFront(t, columnPage, tablePage); });
    EXPECT_TRUE(inFront(tree, columnPage, tablePage)) << ShownNames(tree).join(u'|').toStdString();
    EXPECT_EQ(tabs(tree), (QStringList{QStringLiteral("表1"), QStringLiteral("表2")}));
    const QImage second = s.GrabWhen([&](const QImage& img) { return img != first; });
    EXPECT_NE(second, first);
    KeepInBuild(second, "booksheet2.png");
    ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
}

TEST(SeenAsAPerson, ImageSheetOpensWithThePicturePreviewedInItsHeart)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const auto pictureAt = [](int x, int y) { return qRgb(40 + x * 2 / 3, 60 + y / 2, 220 - x / 2); };
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            picture.setPixel(x, y, pictureAt(x, y));
    const QString sheet = OpenSheetOf(
        s,
        [&](CLayboardDoc* doc) -> CDrawObj* {
            auto* obj = new CKDrawImg(CRect(200, 150, 600, 350), doc);
            if (!obj->m_image.CreateFromBitmap(picture, 96, 96)) {
                delete obj;
                return nullptr;
            }
            obj->m_nClipShape = clipHeart;
            return obj;
        },
        QStringLiteral("画像ｵﾌﾞｼﾞｪｸﾄ属性設定"));
    ASSERT_FALSE(sheet.isEmpty()) << s.Output().toStdString();
    // The preview: the one unnamed pane of the page as big as its least size
    // or more.
    QString why;
    const QList<Accessible> tree = s.AccessibleTreeWhen(
        QStringLiteral("^画像ｵﾌﾞｼﾞｪｸﾄ属性設定$"),
        [](const QList<Accessible>& t) { return !UnnamedPane(t, QSize(180, 160), QSize(600, 600)).isEmpty(); }, 30000,
        &why);
    const QRect at = UnnamedPane(tree, QSize(180, 160), QSize(600, 600));
    ASSERT_FALSE(at.isEmpty()) << why.toStdString();
    // The picture as the object keeps it, its proportions kept, centred in
    // the pane on grey and clipped to the heart; the heart drawn by the
    // objects' own clip.
    const double scale = std::max(300.0 / at.width(), 200.0 / at.height());
    const int across = qRound((at.width() - qRound(300 / scale)) / 2.0), down = qRound((at.height() - qRound(200 / scale)) / 2.0);
    const QRect box = QRect(QPoint(0, 0), at.size()).adjusted(across, down, -across, -down);
    QImage heart(at.size(), QImage::Format_RGB32);
    heart.fill(Qt::white);
    {
        QImage black(300, 200, QImage::Format_RGB32);
        black.fill(Qt::black);
        CImage mask;
        ASSERT_TRUE(mask.CreateFromBitmap(black, 96, 96));
        QPainter painter(&heart);
        CDC dc(&painter);
        DrawClippedImage(&dc, CRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1), mask, CRect(0, 0, 300, 200),
                         clipHeart, 5, FALSE, RGB(255, 255, 255));
    }
    // Inside the heart the screen shows the picture's pixel at the preview's
    // scale, outside it the grey; pixels on the heart's edge may be either.
    struct Seen {
        int inside = 0, picture = 0, outside = 0, grey = 0;
    };
    const auto look = [&](const QImage& shot) {
        Seen seen;
        const auto nearTo = [](QRgb a, QRgb b, int d) {
            return std::abs(qRed(a) - qRed(b)) <= d && std::abs(qGreen(a) - qGreen(b)) <= d &&
                   std::abs(qBlue(a) - qBlue(b)) <= d;
        };
        for (int y = 1; y < at.height() - 1; ++y)
            for (int x = 1; x < at.width() - 1; ++x) {
                const bool in = heart.pixel(x, y) == qRgb(0, 0, 0);
                bool edge = false;
                for (int d = 0; d < 4; ++d)
                    edge |= (heart.pixel(x + (d == 0) - (d == 1), y + (d == 2) - (d == 3)) == qRgb(0, 0, 0)) != in;
                if (edge)
                    continue;
                const QRgb p = shot.pixel(at.x() + x, at.y() + y);
                if (in) {
                    ++seen.inside;
                    const QPoint source(int((x - box.left() + 0.5) * scale), int((y - box.top() + 0.5) * scale));
                    seen.picture += nearTo(p, pictureAt(std::min(source.x(), 299), std::min(source.y(), 199)), 6);
                } else {
                    ++seen.outside;
                    seen.grey += p == qRgb(200, 200, 200);
                }
            }
        return seen;
    };
    const auto likeThePicture = [&](const Seen& seen) {
        return seen.inside > 0 && seen.picture * 50 > seen.inside * 49 && seen.grey * 50 > seen.outside * 49;
    };
    const QImage shot = s.GrabWhen([&](const QImage& img) { return likeThePicture(look(img)); });
    KeepInBuild(shot, "imagesheet.png");
    const Seen seen = look(shot);
    EXPECT_GT(seen.inside, at.width() * at.height() / 4);
    EXPECT_GT(seen.outside, at.width() * at.height() / 10);
    EXPECT_TRUE(likeThePicture(seen)) << seen.picture << " of " << seen.inside << " pixels in the heart show the picture, "
                                      << seen.grey << " of " << seen.outside << " outside it the grey";
}

TEST(SeenAsAPerson, ShapeSheetOpensWithThePreviewOfTheShape)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString sheet = OpenSheetOf(
        s,
        [](CLayboardDoc* doc) -> CDrawObj* {
            auto* shape = new CKDrawRect(CRect(200, 150, 600, 250), doc);
            shape->SetShape(shapeEllipse);
            shape->m_logbrush = LOGBRUSH{BS_HATCHED, RGB(0, 0, 255), HS_DIAGCROSS};
            return shape;
        },
        QStringLiteral("図形ｵﾌﾞｼﾞｪｸﾄ属性設定"));
    ASSERT_FALSE(sheet.isEmpty()) << s.Output().toStdString();
    KeepInBuild(SettledWindow(s, sheet), "shapesheet.png");
    // The preview: the one unnamed pane of the page at the top right of it,
    // as big as the preview's least size or more.
    QString why;
    const auto preview = [](const QList<Accessible>& tree) { return UnnamedPane(tree, QSize(120, 90), QSize(299, 299)); };
    const QList<Accessible> tree = s.AccessibleTreeWhen(
        QStringLiteral("^図形ｵﾌﾞｼﾞｪｸﾄ属性設定$"), [&](const QList<Accessible>& t) { return !preview(t).isEmpty(); },
        30000, &why);
    const QRect at = preview(tree);
    ASSERT_FALSE(at.isEmpty()) << why.toStdString();
    // Its own rendering: the shape's painters in the control less 10 pixels,
    // with the object's pen, dashes and hatched brush, over the sheet's ground.
    const auto expected = [&](QRgb ground) {
        QImage img(at.size(), QImage::Format_RGB32);
        img.fill(ground);
        QPainter painter(&img);
        CDC dc(&painter);
        const CRect r(10, 10, at.width() - 10, at.height() - 10);
        CKDrawRect shape(r, nullptr);
        shape.SetShape(shapeEllipse);
        shape.ResetGeometry(r);
        shape.m_logpen = LOGPEN{PS_SOLID, {1, 1}, RGB(100, 0, 0)};
        shape.m_logbrush = LOGBRUSH{BS_HATCHED, RGB(0, 0, 255), HS_DIAGCROSS};
        shape.m_sizeCorner = CSize(r.Width() / 10, r.Height() / 10);
        shape.Draw(&dc, FALSE);
        return img;
    };
    // Pixels that differ from the rendering (the ground is the control's
    // corner), of the pixels the shape covers.
    const auto mismatch = [&](const QImage& shot, int* inked) {
        const QImage want = expected(shot.pixel(at.topLeft()));
        int differ = 0;
        *inked = 0;
        for (int y = 0; y < at.height(); ++y)
            for (int x = 0; x < at.width(); ++x) {
                const QRgb w = want.pixel(x, y);
                *inked += w != want.pixel(0, 0);
                differ += !Near(w, shot.pixel(at.x() + x, at.y() + y));
            }
        return differ;
    };
    int inked = 0;
    const QImage shot = s.GrabWhen([&](const QImage& img) { return mismatch(img, &inked) * 50 < inked; });
    KeepInBuild(shot.copy(at), "shapepreview.png");
    const int differ = mismatch(shot, &inked);
    EXPECT_GT(inked, at.width() * at.height() / 4);
    EXPECT_LT(differ * 50, inked) << differ << " of " << inked << " pixels differ";
}

TEST(SeenAsAPerson, BarcodeSheetOpensWithThePreviewOfTheBarcode)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString sheet = OpenSheetOf(
        s,
        [](CLayboardDoc* doc) -> CDrawObj* {
            auto* barcode = new CDrawBarcode(CRect(200, 150, 600, 250), doc);
            barcode->m_strData = QStringLiteral("4901234567894");
            barcode->m_nType = barcodeJan13;
            return barcode;
        },
        QStringLiteral("ﾊﾞｰｺｰﾄﾞｵﾌﾞｼﾞｪｸﾄ属性設定"));
    ASSERT_FALSE(sheet.isEmpty()) << s.Output().toStdString();
    ORV_NEED_TOOL("zbarimg");
    const QImage shot = SettledWindow(s, sheet);
    KeepInBuild(shot, "barcodesheet.png");
    // The preview in the sheet decodes to the object's data (the object on
    // the layout lies under the sheet).
    const QRect r = WindowGeometry(s, sheet);
    const QImage decoded = s.GrabWhen([&](const QImage& img) { return !DecodeBarcode(img.copy(r)).isEmpty(); });
    EXPECT_EQ(DecodeBarcode(decoded.copy(r)), QStringLiteral("4901234567894"));
}

TEST(SeenAsAPerson, AttributeDefaultsOpenFromTheObjectMenu)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("defaults.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        doc.m_fixWords = {QStringLiteral("御中"), QStringLiteral("様")};
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^defaults\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    // The menu's last item: up from its first one.
    ASSERT_TRUE(OpenMenuOf(s, win, {QStringLiteral("alt+o")})) << s.Output().toStdString();
    ASSERT_TRUE(s.Keys({QStringLiteral("Up")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    const QString dialog = s.WaitForWindow(QStringLiteral("^属性初期値設定$"), 15000);
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    KeepInBuild(SettledWindow(s, dialog), "attrdefaults.png");
    // The document's fixed words are listed in it, in their order, inside
    // the dialog.
    const auto listed = [](const QList<Accessible>& tree) {
        QStringList words;
        for (const Accessible& a : Shown(tree, QStringLiteral("list item")))
            if (tree.first().extents.contains(a.extents))
                words << a.name;
        return words;
    };
    const QStringList words{QStringLiteral("御中"), QStringLiteral("様")};
    QString why;
    const QList<Accessible> tree = s.AccessibleTreeWhen(
        QStringLiteral("^属性初期値設定$"), [&](const QList<Accessible>& t) { return listed(t) == words; }, 15000, &why);
    EXPECT_EQ(listed(tree), words) << why.toStdString() << ShownNames(tree).join(u'|').toStdString();
}
