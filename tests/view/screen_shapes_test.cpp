// Turned shapes and the zoom tools in the real program on a real X server,
// driven as a person drives them with xdotool: a star turned by 15 degrees
// dragged with the mouse is, on the screen, after saving and reopening and
// in print, a fresh drawing of the same star at its new place; the zoom tool
// shows its cursor as the server shows it, and Ctrl turns it over.
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include "app/layboarddoc.h"
#include "objects/kdrawrect.h"
#include "platform/dc.h"
#include "programdocs.h"
#include "resources/cursors.h"
#include "screenlook.h"
#include "screentyping.h"
#include "turnedshapes.h"
#include "tests/common/keepshot.h"
#include "tests/common/pdfpage.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"
#include "view/layboardview.h"
#include "view/printjob.h"

namespace {

const CRect kStarBox(200, 150, 500, 450);
const QPoint kDrag(200, 100);

// A star made as a person makes one, turned by 15 degrees.
CKDrawRect* TurnedStar(CLayboardDoc* doc, const CRect& box)
{
    auto* s = new CKDrawRect(box, doc);
    MakeTurned(s, shapeStar);
    return s;
}

bool SaveStarDocument(const QString& path, const CRect& box)
{
    CLayboardDoc doc;
    return SetStoredBackground(doc, MarkedForm(1654, 2339)) && doc.AddObject(TurnedStar(&doc, box)) &&
           doc.OnSaveDocument(path);
}

// The document's one page printed by the view into a PDF at 150 dpi and read
// back (null when it could not be printed or read).
QImage PrintedPage(const QString& document, const QString& pdf)
{
    {
        CLayboardDoc doc;
        if (!doc.OnOpenDocument(document))
            return QImage();
        CLayboardView view;
        doc.AddView(&view);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(150);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        CPrinterDC dc(&printer);
        if (dc.StartDoc(QStringLiteral("star")) <= 0 || dc.StartPage() <= 0)
            return QImage();
        CPrintInfo info;
        view.PrintPage(&dc, &info);
        dc.EndPage();
        dc.EndDoc();
        doc.RemoveView(&view);
    }
    const QImage page = ReadPdfPage(pdf, 150, pdf + QStringLiteral("-page"));
    return page.isNull() ? page : page.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(SeenAsAPerson, TurnedStarDraggedWithTheMouseIsAFreshStarOnScreenAfterReopeningAndInPrint)
{
    ORV_NEED_TOOL("pdftoppm");
    ScreenSession s;
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("star.ovm"));
    ASSERT_TRUE(SaveStarDocument(path, kStarBox));
    QString win;
    QPoint o = OpenInProgram(s, path, QStringLiteral("^star\\.ovm"), &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const auto move = [&](QPoint p) {
        s.XDo({QStringLiteral("mousemove"), QString::number(o.x() + p.x()), QString::number(o.y() + p.y())});
    };
    const CRect moved(kStarBox.left + kDrag.x(), kStarBox.top + kDrag.y(), kStarBox.right + kDrag.x(),
                      kStarBox.bottom + kDrag.y());
    const QString freshPath = s.Path(QStringLiteral("fresh.ovm"));
    ASSERT_TRUE(SaveStarDocument(freshPath, moved));
    const QImage fresh = StarOf(freshPath, QSize(1000, 800));
    const QImage freshOld = StarOf(path, QSize(1000, 800));
    ASSERT_FALSE(fresh.isNull());
    ASSERT_FALSE(freshOld.isNull());
    // Image pixels where the star may show, and the same on the screen.
    const QRect around = QRect(moved.left, moved.top, moved.Width(), moved.Height()).adjusted(-40, -40, 40, 40);
    const QRect before = QRect(kStarBox.left, kStarBox.top, kStarBox.Width(), kStarBox.Height()).adjusted(-40, -40, 40, 40);
    const auto shown = [&](const QImage& shot) {
        return Covered(shot, fresh, around.translated(o), -o) > 0.98 && Covered(fresh, shot, around, o) > 0.98;
    };
    // The star as opened is the star drawn there.
    QImage shot = s.GrabWhen([&](const QImage& img) { return Covered(freshOld, img, before, o) > 0.98; });
    ASSERT_GT(Covered(freshOld, shot, before, o), 0.98) << "the star is not on the screen as drawn";

    // Pressed on its middle (on the outline's inside: the star's own area),
    // dragged by the mouse in small steps, released; then a click beside it
    // takes its handles away.
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();
    const QPoint centre(kStarBox.CenterPoint().x, kStarBox.CenterPoint().y);
    move(centre);
    s.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 20; ++i)
        move(centre + kDrag * i / 20);
    s.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    move(QPoint(900, 700));
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    shot = s.GrabWhen(shown, 15000);
    KeepInBuild(shot, "star-dragged.png");
    EXPECT_TRUE(shown(shot)) << "on the screen";
    EXPECT_LT(RedIn(shot, before.translated(o), around.translated(o)), 10) << "left behind";

    // Saved, the program ended and the file opened again: the same star.
    ASSERT_TRUE(SaveByKeys(s, win, path)) << "not saved";
    s.StopProgram();
    o = OpenInProgram(s, path, QStringLiteral("^star\\.ovm"), &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    shot = s.GrabWhen(shown, 15000);
    KeepInBuild(shot, "star-reopened.png");
    EXPECT_TRUE(shown(shot)) << "after reopening";
    s.StopProgram();

    // Printed: the page of the saved document is the page of a document
    // holding a fresh star at the new place.
    const QImage printed = PrintedPage(path, s.Path(QStringLiteral("star.pdf")));
    const QImage wanted = PrintedPage(freshPath, s.Path(QStringLiteral("fresh.pdf")));
    ASSERT_FALSE(printed.isNull());
    ASSERT_EQ(printed.size(), wanted.size());
    const QRect page = printed.rect();
    EXPECT_GT(RedIn(wanted, page), 1000);
    EXPECT_GT(Covered(printed, wanted, page), 0.98) << "in print";
    EXPECT_GT(Covered(wanted, printed, page), 0.98) << "in print";
}

namespace {

// The cursor the server shows is the program's cursor of that number: the
// same opaque pixels about the same hot spot.
bool ShowsCursor(const QImage& seen, QPoint hot, UINT id)
{
    const HCURSOR want = LoadCursor(id);
    if (seen.isNull() || !want)
        return false;
    const QImage img = want->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    if (hot != want->hotSpot() || seen.size() != img.size())
        return false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((qAlpha(seen.pixel(x, y)) > 0) != (qAlpha(img.pixel(x, y)) > 0))
                return false;
    return true;
}

} // namespace

TEST(SeenAsAPerson, ZoomToolShowsItsCursorAndCtrlTurnsItIntoTheOther)
{
    ScreenSession s;
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("zoom.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    QString win;
    const QPoint o = OpenInProgram(s, path, QStringLiteral("^zoom\\.ovm"), &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    // Until the server shows it: a loaded machine can take seconds to run
    // the menu command or to see Ctrl.
    const auto cursorIs = [&](UINT id) {
        QDeadlineTimer deadline(30000);
        for (;;) {
            QPoint hot;
            if (ShowsCursor(s.GrabCursor(&hot), hot, id))
                return true;
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
    };
    // 背景画像 > 背景画像拡大表示, then the pointer over the picture.
    ASSERT_TRUE(OpenMenuOf(s, win, {QStringLiteral("alt+i")})) << s.Output().toStdString();
    ASSERT_TRUE(s.Keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                        QStringLiteral("Return")}));
    s.XDo({QStringLiteral("mousemove"), QString::number(o.x() + 300), QString::number(o.y() + 300)});
    s.XDo({QStringLiteral("mousemove"), QString::number(o.x() + 310), QString::number(o.y() + 305)});
    EXPECT_TRUE(cursorIs(304)) << "zoom in";
    // A click zooms in and takes the keyboard to the view; Ctrl held, with
    // the pointer resting, turns the tool into zoom out.
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    s.XDo({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    EXPECT_TRUE(cursorIs(303)) << "Ctrl held: zoom out";
    s.XDo({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(cursorIs(304)) << "Ctrl released";
    // Up to 200 %, where the tool can zoom in no more. (Clicks further apart
    // than a double click: the second of a double click does not zoom.)
    const auto click = [&] {
        QThread::msleep(700);
        s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    };
    for (int i = 0; i < 3; ++i)
        click();
    EXPECT_TRUE(cursorIs(310)) << "at 200 %";
    // Ctrl and a click: out again; the cursor says so while Ctrl is held.
    s.XDo({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    EXPECT_TRUE(cursorIs(303)) << "Ctrl held at 200 %";
    click();
    s.XDo({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(cursorIs(304)) << "below 200 % again";
}

// 背景画像 > 180ﾟ回転 at 50 %: the view shows the turned picture at once, as
// at 100 % and in print (the shrunk copy of the picture follows its pixels).
TEST(SeenAsAPerson, AHalfTurnOfTheBackgroundShowsBelowFullSize)
{
    ScreenSession s;
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("halfturn.ovm"));
    // A red block in the lower right quarter; turned, it lies in the upper left.
    const QRect block(500, 380, 260, 190), turned(800 - 760, 600 - 570, 260, 190);
    {
        QImage form = MarkedForm(800, 600);
        QPainter(&form).fillRect(block, QColor(255, 0, 0));
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, form));
        doc.m_nZoomNum = 50;
        doc.m_nZoomDen = 100;
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    QString win;
    const QPoint o = OpenInProgram(s, path, QStringLiteral("^halfturn\\.ovm"), &win);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const auto onScreen = [&](const QRect& r) {
        return QRect(o + QPoint(r.left() / 2 + 4, r.top() / 2 + 4), QSize(r.width() / 2 - 8, r.height() / 2 - 8));
    };
    const auto red = [](const QImage& img, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = img.rect().contains(x, y) ? img.pixel(x, y) : 0;
                n += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            }
        return n;
    };
    const int whole = onScreen(block).width() * onScreen(block).height();
    QImage shot = s.GrabWhen([&](const QImage& img) { return red(img, onScreen(block)) == whole; });
    ASSERT_EQ(red(shot, onScreen(block)), whole) << "the block is not where the picture has it";

    const QRect menu = ShownMenuItem(s, QStringLiteral("^halfturn\\.ovm"), QStringLiteral("背景画像(I)"));
    ASSERT_FALSE(menu.isEmpty()) << "no menu 背景画像";
    ClickAt(s, menu.center());
    const QRect item = ShownMenuItem(s, QStringLiteral("^halfturn\\.ovm"), QStringLiteral("180ﾟ回転"));
    ASSERT_FALSE(item.isEmpty()) << "no item 180ﾟ回転";
    ClickAt(s, item.center());
    shot = s.GrabWhen([&](const QImage& img) { return red(img, onScreen(turned)) == whole; });
    KeepInBuild(shot, "halfturn-50.png");
    EXPECT_EQ(red(shot, onScreen(turned)), whole) << "the turned picture is not shown at 50 %";
    EXPECT_EQ(red(shot, onScreen(block)), 0) << "the picture before the turn is still shown";
}
