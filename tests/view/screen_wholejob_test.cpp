// The whole job in one run of the real program under a real X server, as a
// person does it with the pointer and the keys (xdotool): the form's picture
// loaded through its dialog, a CP932 CSV opened through its dialog, three
// text objects drawn with the mouse and bound by right-button drags from the
// table's headers, two records checked by their boxes, printed to a PDF file
// through the print dialog with no printer queue, and read back; then a star
// turned by its handle and dragged, printed, saved and reopened, compared
// with a fresh drawing of the same star. The main steps' screens are kept in
// build/screenshots/wholejob-*.png.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include "app/layboarddoc.h"
#include "objects/imagelib.h"
#include "objects/kdrawrect.h"
#include "platform/msgbox.h"
#include "platform/codepage.h"
#include "programdocs.h"
#include "screengrid.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/pdfpage.h"
#include "tests/common/privatecups.h"
#include "tests/common/screensession.h"
#include "turnedshapes.h"

namespace {

// No scheduler listens on the private socket: there is no printer queue.
const bool s_cups = PreparePrivateCups();

constexpr int kDpi = 200;
constexpr int kRecords = 5, kColumns = 3;
// The star as the document holds it at the start (image pixels), unturned.
const CRect kStarBox(60, 100, 300, 340);
const QPoint kStarDrag(120, 20);
// The three text objects as the mouse draws them (image pixels).
const QRect kTextBoxes[kColumns] = {QRect(60, 420, 400, 60), QRect(60, 520, 400, 60), QRect(60, 620, 400, 60)};

QString Cell(int row, int col)
{
    static const char16_t* const heads[kColumns] = {u"氏名", u"住所", u"品目"};
    return QString::fromUtf16(heads[col]) + QString::number(row + 1);
}

// Where image pixels land on the printed page, in points: from the printable
// area's corner of the PDF output, which prints to the paper's edge, 72
// points to an inch of the picture.
QRectF OnPaper(const QRect& px)
{
    const double k = 72.0 / kDpi;
    return QRectF(px.left() * k, px.top() * k, px.width() * k, px.height() * k);
}

} // namespace

TEST(SeenAsAPerson, WholeJobFromPictureAndCsvToPrintedRecordsThenATurnedStarMovedPrintedAndReopened)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    ORV_NEED_TOOL("pdfinfo");
    ORV_NEED_TOOL("pdftoppm");

    // The files a person brings: a layout holding one star, the scanned form
    // and the records in CP932.
    const QString path = s.Path(QStringLiteral("job.ovm"));
    const QString form = s.Path(QStringLiteral("form.bmp"));
    const QString csv = s.Path(QStringLiteral("records.csv"));
    // The documents read here hold the picture through the program's image
    // library; a message of theirs is a failure, not a wait.
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    QStringList messages;
    SetMessageBoxHook([&](const QString& text, UINT) {
        messages << text;
        return IDOK;
    });
    struct Unhook {
        ~Unhook() { SetMessageBoxHook({}); }
    } unhook;
    {
        CLayboardDoc doc;
        auto* star = new CKDrawRect(kStarBox, &doc);
        MakeTurned(star, shapeStar, FALSE, 0);
        ASSERT_TRUE(doc.AddObject(star));
        ASSERT_TRUE(doc.OnSaveDocument(path));
        QImage picture = MarkedForm(1654, 2339);
        picture.setDotsPerMeterX(qRound(kDpi / 0.0254));
        picture.setDotsPerMeterY(qRound(kDpi / 0.0254));
        ASSERT_TRUE(picture.save(form, "BMP"));
        QByteArray bytes;
        for (int r = 0; r < kRecords; ++r) {
            QStringList line;
            for (int c = 0; c < kColumns; ++c)
                line << Cell(r, c);
            bool lossless = false;
            bytes += toAnsi(line.join(QLatin1Char(',')), &lossless) + "\r\n";
            ASSERT_TRUE(lossless);
        }
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^job\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();

    // 背景画像 > ﾌｧｲﾙから読み込み: the form by its name in the dialog.
    ASSERT_TRUE(LoadBackgroundByMenu(s, win, form)) << s.Output().toStdString();
    QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    KeepInBuild(shot, "wholejob-1-picture.png");
    ASSERT_GE(MarkerAt(shot).x(), 0) << "the form does not show";
    // The new picture shows whole; 背景画像 > 100% shows its pixels one to
    // one (the marker square 40 pixels wide).
    const auto actualSize = [](const QImage& img) { return PixelsOf(img, kMarker).width() == 40; };
    ASSERT_FALSE(actualSize(shot)) << "the whole form at 100 %";
    ASSERT_TRUE(OpenMenuOf(s, win, {QStringLiteral("alt+i")})) << s.Output().toStdString();
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(s.Keys({QStringLiteral("Down")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    shot = s.GrabWhen(actualSize, 15000);
    ASSERT_TRUE(actualSize(shot)) << "not at 100 %";

    // ﾃﾞｰﾀ > 表ﾃﾞｰﾀの読み込み: the CSV by its name; the table shows beside
    // the layout.
    const QString files = KeysUntil(s, win, {QStringLiteral("alt+d"), QStringLiteral("t")},
                                    QStringLiteral("^表ﾃﾞｰﾀの読み込み$"));
    ASSERT_FALSE(files.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(LoadTableDataInDialog(s, win, files, csv, DataSizePane(kRecords, kColumns), 60000))
        << s.Output().toStdString();
    shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0 && FindGrid(img).Ok(); });
    KeepInBuild(shot, "wholejob-2-table.png");
    const SeenGrid grid = FindGrid(shot);
    ASSERT_TRUE(grid.Ok()) << "the table's headers are not on the screen";
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0);

    // Three text objects drawn with the text tool, each bound by the right
    // button dragged from its column's header (grid columns 2, 3, 4).
    // (A click on the layout's empty part first: the keys go to the layout,
    // not to the grid that took them with the load.)
    const QPoint empty = o + QPoint(520, 760);
    for (int c = 0; c < kColumns; ++c) {
        SCOPED_TRACE(c);
        const QRect box = kTextBoxes[c].translated(o);
        Move(s, empty);
        s.XDo({QStringLiteral("click"), QStringLiteral("1")});
        if (!OpenMenuOf(s, win, {QStringLiteral("alt+o")})) {
            KeepInBuild(s.Grab(), "wholejob-nomenu.png");
            FAIL() << "the object menu does not open\n" << s.Output().toStdString();
        }
        ASSERT_TRUE(s.Keys({QStringLiteral("t")}));
        Move(s, box.topLeft());
        s.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int i = 1; i <= 10; ++i)
            Move(s, box.topLeft() + (box.bottomRight() + QPoint(1, 1) - box.topLeft()) * i / 10);
        s.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
        const QRect inside = box.adjusted(6, 6, -6, -6);
        RightDrag(s, grid.headers[c + 1].center(), inside.center());
        shot = s.GrabWhen([&](const QImage& img) { return InkIn(img, inside) > 60; }, 15000);
        EXPECT_GT(InkIn(shot, inside), 60) << "no record's text in the object after the drop";
    }
    KeepInBuild(shot, "wholejob-3-bound.png");

    // The CSV's records come all checked: a click on the check column's
    // header unchecks them all, then a click on the boxes of records 2 and 4
    // checks those.
    const int rowPitch = grid.recordHeader.height() + 1;
    const auto checked = [&](const QImage& img) {
        QList<int> records;
        for (int r : TickedRows(img, grid, 0, kRecords))
            records.append(r + 1);
        return records;
    };
    ASSERT_EQ(checked(shot), (QList<int>{1, 2, 3, 4, 5})) << "the records do not come checked";
    Move(s, grid.headers[0].center());
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    shot = s.GrabWhen([&](const QImage& img) { return checked(img).isEmpty(); }, 15000);
    ASSERT_EQ(checked(shot), QList<int>{}) << "the header's click left records checked";
    for (int record : {2, 4}) {
        Move(s, grid.Cell(1, record - 1).center());
        s.XDo({QStringLiteral("click"), QStringLiteral("1")});
        shot = s.GrabWhen([&](const QImage& img) { return checked(img).contains(record); }, 15000);
    }
    KeepInBuild(shot, "wholejob-4-checked.png");
    ASSERT_EQ(checked(shot), (QList<int>{2, 4}));

    // Ctrl+P: with no queue the print dialog prints to its PDF file, by
    // default "print.pdf" in the program's working folder; Enter prints.
    const QString pdf = s.Path(QStringLiteral("print.pdf"));
    QString dialog = KeysUntil(s, win, {QStringLiteral("ctrl+p")}, QStringLiteral("印刷|Print"));
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(dialog)) << s.Output().toStdString();
    KeepInBuild(s.Grab(), "wholejob-5-printdialog.png");
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(WaitForPdf(s, pdf)) << s.Output().toStdString();

    // Two pages, the second record's texts on the first, the fourth's on the
    // second, each inside its object's box.
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const Pages pages = ReadWords(pdf);
    ASSERT_EQ(pages.size(), 2);
    const int records[] = {1, 3};
    for (int p = 0; p < 2; ++p) {
        QString seen;
        for (const Word& w : pages[p])
            seen += QStringLiteral("%1 (%2,%3)-(%4,%5); ")
                        .arg(w.text).arg(w.box.left()).arg(w.box.top()).arg(w.box.right()).arg(w.box.bottom());
        for (int c = 0; c < kColumns; ++c) {
            const QRectF paper = OnPaper(kTextBoxes[c]).adjusted(-1, -1, 1, 1);
            const Word* w = Find(pages[p], Cell(records[p], c));
            EXPECT_TRUE(w && paper.contains(w->box))
                << "page " << p + 1 << ": " << Cell(records[p], c).toStdString() << " not inside (" << paper.left()
                << "," << paper.top() << ")-(" << paper.right() << "," << paper.bottom() << "); " << seen.toStdString();
        }
        for (int r : {0, 2, 4})
            EXPECT_FALSE(Find(pages[p], Cell(r, 0))) << "an unchecked record printed on page " << p + 1;
    }
    ASSERT_TRUE(QFile::remove(pdf));

    // The star: selected by a click inside it, turned by 15 degrees by its
    // handle (right of the middle by a quarter of its width), then dragged
    // by its middle.
    const QPoint centre = o + QPoint(kStarBox.CenterPoint().x, kStarBox.CenterPoint().y);
    const double radius = kStarBox.Width() / 4.0;
    const double a = 15 * 3.14159265358979 / 180;
    const QPoint handle = centre + QPoint(qRound(radius), 0);
    const QPoint turned = centre + QPoint(qRound(radius * std::cos(a)), -qRound(radius * std::sin(a)));
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();
    const QRect starArea = QRect(o + QPoint(kStarBox.left, kStarBox.top), QSize(kStarBox.Width(), kStarBox.Height()))
                               .adjusted(-40, -40, 40, 40);
    // Each step shows before the next: the handles of the selection, the
    // star turned, the star dragged and unselected.
    const auto changed = [&](const QImage& before) {
        return s.GrabWhen([&](const QImage& img) { return img.copy(starArea) != before.copy(starArea); }, 15000);
    };
    QImage step = s.Grab();
    Move(s, centre);
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    step = changed(step);
    Move(s, handle);
    s.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 10; ++i)
        Move(s, handle + (turned - handle) * i / 10);
    s.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    step = changed(step);
    Move(s, centre);
    s.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 20; ++i)
        Move(s, centre + kStarDrag * i / 20);
    s.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    step = changed(step);
    Move(s, empty);
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    const QImage moved = changed(step);
    KeepInBuild(moved, "wholejob-6-star.png");

    // Printed again (one page per checked record: the star is on each).
    dialog = KeysUntil(s, win, {QStringLiteral("ctrl+p")}, QStringLiteral("印刷|Print"));
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(dialog)) << s.Output().toStdString();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(WaitForPdf(s, pdf)) << s.Output().toStdString();

    // Saved with Ctrl+S, the program ended and the document opened again.
    ASSERT_TRUE(SaveByKeys(s, win, path)) << s.Output().toStdString();
    s.StopProgram();
    {
        CLayboardDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path)) << messages.join(u'|').toStdString();
        ASSERT_EQ(back.GetObjects().size(), 1 + kColumns);
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(back.GetObjects()[1 + c]->m_nColumn, c + 1);
        ASSERT_TRUE(back.GetTable());
        EXPECT_EQ(back.GetTable()->GetCheckedRow(0), 2);
    }
    ASSERT_TRUE(s.StartProgram({path}));
    ASSERT_FALSE(s.WaitForWindow(QStringLiteral("^job\\.ovm")).isEmpty()) << s.Output().toStdString();

    // The star as saved, drawn afresh alone: the reopened screen shows it
    // and the print carries it, outline pixel by outline pixel.
    const QImage fresh = StarOf(path, QSize(1000, 900));
    ASSERT_FALSE(fresh.isNull());
    const QRect around = QRect(kStarBox.left + kStarDrag.x(), kStarBox.top + kStarDrag.y(), kStarBox.Width(),
                               kStarBox.Height()).adjusted(-40, -40, 40, 40);
    EXPECT_GT(RedIn(fresh, around), 500);
    EXPECT_LT(RedIn(fresh, fresh.rect(), around), 10) << "the saved star is not where it was dragged";
    const auto shown = [&](const QImage& img) {
        const QPoint at = MarkerAt(img);
        return at.x() >= 0 && Covered(img, fresh, around.translated(at), -at) > 0.98 &&
               Covered(fresh, img, around, at) > 0.98;
    };
    EXPECT_TRUE(shown(moved)) << "before saving";
    // The table pane comes up with the layout, or just after it.
    shot = s.GrabWhen([&](const QImage& img) { return shown(img) && FindGrid(img).Ok(); }, 20000);
    KeepInBuild(shot, "wholejob-7-reopened.png");
    EXPECT_TRUE(shown(shot)) << "after reopening";
    // And that is the star turned by 15 degrees as the rotate command turns
    // one, made afresh at the place it was dragged to.
    const QString madePath = s.Path(QStringLiteral("made.ovm"));
    {
        CLayboardDoc made;
        auto* star = new CKDrawRect(CRect(kStarBox.left + kStarDrag.x(), kStarBox.top + kStarDrag.y(),
                                          kStarBox.right + kStarDrag.x(), kStarBox.bottom + kStarDrag.y()),
                                    &made);
        MakeTurned(star, shapeStar);
        ASSERT_TRUE(made.AddObject(star));
        ASSERT_TRUE(made.OnSaveDocument(madePath));
    }
    const QImage made = StarOf(madePath, fresh.size());
    const QPoint at = MarkerAt(shot);
    EXPECT_GT(Covered(shot, made, around.translated(at), -at), 0.98) << "not the star turned by 15 degrees";
    EXPECT_GT(Covered(made, shot, around, at), 0.98) << "not the star turned by 15 degrees";
    const QImage printed = ReadPdfPage(pdf, kDpi, s.Path(QStringLiteral("printed"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(printed.isNull());
    KeepInBuild(printed, "wholejob-8-printed.png");
    // In print the saved star is the same star printed afresh alone, one
    // device pixel to an image pixel, on a page read back the same way.
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path)) << messages.join(u'|').toStdString();
    const QImage freshPrint = PrintPdfPage(s.Path(QStringLiteral("fresh.pdf")), QSizeF(210 / 25.4, 297 / 25.4), kDpi,
                                           [&](CDC& dc) { saved.GetObjects().first()->Draw(&dc, FALSE); })
                                  .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(freshPrint.isNull());
    const QPointF corner = OnPaper(QRect()).topLeft() * (kDpi / 72.0);
    const QPoint shift(qRound(corner.x()), qRound(corner.y()));
    EXPECT_GT(RedIn(freshPrint, around), 500);
    EXPECT_GT(Covered(freshPrint, printed, around, shift), 0.98) << "in print";
    EXPECT_GT(Covered(printed, freshPrint, around.translated(shift), -shift), 0.98) << "in print";

    // Record 2 made current by a click on its row header: the screen shows
    // its texts with the size and at the place the first printed page does.
    const SeenGrid again = FindGrid(shot);
    ASSERT_TRUE(again.Ok());
    ASSERT_EQ(again.recordHeader, grid.recordHeader) << "the reopened table is not on record 1 where it was";
    Move(s, again.recordHeader.translated(0, rowPitch).center());
    s.XDo({QStringLiteral("click"), QStringLiteral("1")});
    const auto onSecond = [&](const QImage& img) {
        return PixelsOf(img, kCurrentRecord).top() == again.recordHeader.top() + rowPitch && MarkerAt(img) == at;
    };
    // The texts of each object: on the screen and on the first printed page.
    const auto seenInk = [&](const QImage& img, int c) {
        return InkBox(img, kTextBoxes[c].translated(at).adjusted(2, 2, -2, -2)).translated(-at);
    };
    const auto printedInk = [&](int c) { return InkBox(printed, kTextBoxes[c].translated(shift)).translated(-shift); };
    const auto asPrinted = [&](const QImage& img) {
        for (int c = 0; c < kColumns; ++c)
            if (!InkStandsAsSeen(printedInk(c), seenInk(img, c)))
                return false;
        return true;
    };
    shot = s.GrabWhen([&](const QImage& img) { return onSecond(img) && asPrinted(img); }, 15000);
    KeepInBuild(shot, "wholejob-9-record2.png");
    ASSERT_TRUE(onSecond(shot)) << "record 2 did not become current";
    for (int c = 0; c < kColumns; ++c) {
        SCOPED_TRACE(Cell(1, c).toStdString());
        ExpectInkAsSeen(printedInk(c), seenInk(shot, c));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}
