// Long sessions of the real program under a real X server along the paths
// where it once died: a busy layout of eighty records printed, previewed
// twice and printed to a picture; a table object under which a JPEG form, a
// workbook and a large CSV are loaded. Each check ends with the program
// still running and saying nothing of a sanitizer; run against a
// sanitizer's build of the program (ORV_TEST_PROGRAM, tests/fuzz/tsan.sh)
// the sanitizer's first report ends the program, and the check with it.
#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "objects/drawbarcode.h"
#include "objects/drawrect.h"
#include "objects/drawtemptexts.h"
#include "objects/kdrawimg.h"
#include "platform/msgbox.h"
#include "programdocs.h"
#include "screenlook.h"
#include "table/table.h"
#include "screengrid.h"
#include "screenprint.h"
#include "tests/common/barcodesamples.h"
#include "tests/common/needs.h"
#include "tests/common/pdfpage.h"
#include "tests/common/privatecups.h"
#include "tests/common/render.h"
#include "tests/common/screensession.h"
#include "tests/common/tableobject.h"

namespace {

const bool s_cups = PreparePrivateCups();

QString Record(int row, int col)
{
    return QStringLiteral("記録%1の%2").arg(row + 1).arg(QChar(u'あ' + col));
}

// The bound text of the busy layout (image pixels).
const CRect kBound(90, 920, 690, 990);

// Where image pixels land on the printed page, in points: the corner of what
// the queue prints on (its own margins, none of Qt's defaults), then 72 points to an inch of the
// form's 200 pixels.
QRectF OnPaper(const CRect& px)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("Orv_Long"));
    QPageLayout layout = printer.pageLayout();
    layout.setMargins(layout.minimumMargins());
    const QPointF corner = layout.paintRectPoints().topLeft();
    const double k = 72.0 / 200;
    return QRectF(corner + QPointF(px.left * k, px.top * k), QSizeF(px.Width() * k, px.Height() * k));
}

// The words of a page with their boxes, for a failure's message.
QString Seen(const QList<Word>& words)
{
    QString seen;
    for (const Word& w : words)
        seen += QStringLiteral("%1 (%2,%3)-(%4,%5); ")
                    .arg(w.text).arg(w.box.left()).arg(w.box.top()).arg(w.box.right()).arg(w.box.bottom());
    return seen;
}

// The page the print preview shows and the number of its pages, as its
// label reads them ("ﾍﾟｰｼﾞ 3 / 80"); -1 while unread.
struct PreviewPlace {
    int page = -1, pages = -1;
    bool operator==(const PreviewPlace&) const = default;
};

PreviewPlace PlaceOf(const QList<Accessible>& tree)
{
    static const QRegularExpression of(QStringLiteral("^ﾍﾟｰｼﾞ (\\d+) / (\\d+)$"));
    for (const Accessible& a : tree) {
        const QRegularExpressionMatch m = of.match(a.name.trimmed());
        if (a.showing && m.hasMatch())
            return PreviewPlace{m.captured(1).toInt(), m.captured(2).toInt()};
    }
    return PreviewPlace{};
}

// A form with ruled boxes, as a scanned one would be.
QImage Form(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 3));
    for (int i = 0; i < 6; ++i)
        p.drawRect(80, 80 + i * 120, w - 160, 100);
    return img;
}

// The sanitizer's words in what the program wrote, for the failure message.
bool SaidNothingOfASanitizer(const ScreenSession& s)
{
    return !s.Output().contains(QStringLiteral("Sanitizer"));
}

}  // namespace

// Eighty checked records over recognised cells, bulk-text cells, a table
// object, a transparent picture, five barcodes and one bound text: printed to
// the queue, previewed twice with moves between the pages, then printed to a
// BMP file by its typed name.
TEST(LongSession, PrintsPreviewsTwiceAndSavesThePrintOfEightyRecordsAsABitmap)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    ORV_NEED_TOOL("pdfinfo");
    PrivateCups cups;
    ORV_START_CUPS_FOR_FILTERS(cups, QStringLiteral("Orv_Long"), true);

    const QString path = s.Path(QStringLiteral("busy.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, Form(1400, 1000)));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(80, 3));
        for (int r = 0; r < 80; ++r) {
            table->SetRowCheck(r, TRUE);
            for (int c = 0; c < 3; ++c)
                table->SetCell(r, c, Record(r, c).toStdU16String());
        }
        doc.m_pTable = table.release();
        // The cells recognised in the ruled boxes.
        for (int i = 0; i < 12; ++i) {
            auto* cell = new CDrawRect(CRect(90 + i % 4 * 300, 90 + i / 4 * 120, 370 + i % 4 * 300, 170 + i / 4 * 120), &doc);
            cell->m_text = WStringFromCString(QStringLiteral("欄%1").arg(i + 1));
            ASSERT_TRUE(doc.AddObject(cell));
        }
        auto* bulk = new CDrawTempTexts(CRect(90, 450, 690, 550), &doc);
        ASSERT_TRUE(doc.AddObject(bulk));
        ASSERT_TRUE(doc.AddObject(MakeTableObject(CRect(720, 450, 1300, 690), &doc, 3, 190, 6)));
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter(&picture).fillRect(20, 20, 120, 80, QColor(200, 40, 40));
        auto* img = new CKDrawImg(CRect(90, 580, 330, 760), &doc);
        img->m_image.CreateFromBitmap(picture, 96, 96);
        img->m_bTrans = TRUE;
        img->m_crTransparent = RGB(255, 255, 255);
        ASSERT_TRUE(doc.AddObject(img));
        int x = 360;
        for (const BarcodeSample& b : kBarcodeSamples) {
            auto* code = new CDrawBarcode(CRect(x, 780, x + 180, 900), &doc);
            code->m_nType = b.type;
            code->m_strData = QString::fromLatin1(b.data);
            ASSERT_TRUE(doc.AddObject(code));
            x += 200;
        }
        auto* bound = new CDrawRect(kBound, &doc);
        bound->m_logfont.lfHeight = 40;
        bound->m_nColumn = 1;
        ASSERT_TRUE(doc.AddObject(bound));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^busy\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();

    // Printed: the job of eighty pages reaches the queue, which keeps it as
    // the program sent it; each page holds its record's text where the
    // bound text lies.
    const QString pdf = PrintByKeys(s, win, QStringLiteral("Orv_Long"), 600000);
    ASSERT_FALSE(pdf.isEmpty()) << s.Output().toStdString();
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+80\\n"))));
    const Pages pages = ReadWords(pdf);
    ASSERT_EQ(pages.size(), 80);
    const QRectF paper = OnPaper(kBound).adjusted(-1, -1, 1, 1);
    QList<int> wrong;
    for (int p = 0; p < 80; ++p) {
        QStringList inside;
        for (const Word& w : pages[p])
            if (paper.contains(w.box))
                inside << w.text;
        if (inside != QStringList{Record(p, 0)})
            wrong << p + 1;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " pages do not hold their record's text alone inside the bound text ("
                                 << paper.left() << "," << paper.top() << ")-(" << paper.right() << "," << paper.bottom()
                                 << "), the first page " << wrong.value(0) << ": "
                                 << Seen(pages[std::max(0, wrong.value(0) - 1)]).toStdString();

    // Previewed twice, moving between its eighty pages each time: the page
    // number the preview shows follows each move.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString preview =
            KeysUntil(s, win, {QStringLiteral("alt+f"), QStringLiteral("v")}, QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$"));
        ASSERT_FALSE(preview.isEmpty()) << s.Output().toStdString();
        ASSERT_TRUE(s.Focus(preview)) << s.Output().toStdString();
        QString why;
        const auto shows = [&](int page) {
            const PreviewPlace want{page, 80};
            return PlaceOf(s.AccessibleTreeWhen(
                QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$"), [&](const QList<Accessible>& t) { return PlaceOf(t) == want; }, 30000,
                &why));
        };
        const PreviewPlace first = shows(1);
        ASSERT_EQ(first.page, 1) << why.toStdString();
        ASSERT_EQ(first.pages, 80);
        // Its page buttons clicked, and its keys for the last and the first
        // page.
        const auto click = [&](const char16_t* button) {
            for (const Accessible& a : s.AccessibleTree(QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$")))
                if (a.showing && a.role == QLatin1String("push button") && a.name == QStringView(button)) {
                    Move(s, a.extents.center());
                    return s.XDo({QStringLiteral("click"), QStringLiteral("1")}), true;
                }
            return false;
        };
        const struct {
            const char16_t* button;
            const char* key;
            int page;
        } moves[] = {{u"次ﾍﾟｰｼﾞ(N)", nullptr, 2}, {u"次ﾍﾟｰｼﾞ(N)", nullptr, 3}, {u"次ﾍﾟｰｼﾞ(N)", nullptr, 4},
                     {nullptr, "End", 80}, {u"前ﾍﾟｰｼﾞ(V)", nullptr, 79}, {nullptr, "Home", 1}};
        for (const auto& m : moves) {
            const std::string what = m.button ? QString::fromUtf16(m.button).toStdString() : m.key;
            if (m.button)
                ASSERT_TRUE(click(m.button)) << "no button " << what << " among " << [&] {
                    QStringList names;
                    for (const Accessible& a : s.AccessibleTree(QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$")))
                        names << a.role + QLatin1Char(':') + a.name;
                    return names.join(u'|').toStdString();
                }();
            else
                ASSERT_TRUE(s.Focus(preview) && s.Keys({QString::fromLatin1(m.key)}));
            EXPECT_EQ(shows(m.page).page, m.page) << "after " << what;
        }
        ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(WaitForWindowGone(s, QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$")));
        ASSERT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    }

    // Printed to a picture by the name typed into the file dialog: the page
    // of the current record, the first, at the form's resolution, its bound
    // text's ink where it lies as the text alone draws it there.
    const QString bmp = s.Path(QStringLiteral("print.bmp"));
    const QString save = KeysUntil(s, win, {QStringLiteral("alt+f"), QStringLiteral("m")},
                                   QStringLiteral("印刷を画像ファイルに保存"));
    ASSERT_FALSE(save.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(TypePath(s, save, bmp));
    ASSERT_TRUE(WaitUntil(s, [&] { return !QImage(bmp).isNull(); }, 120000)) << s.Output().toStdString();
    const QImage page = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    const QRect bound(kBound.left, kBound.top, kBound.Width(), kBound.Height());
    CLayboardDoc alone;
    auto* text = new CDrawRect(kBound, &alone);
    text->m_logfont.lfHeight = 40;
    ASSERT_TRUE(alone.AddObject(text));
    text->SetText(WStringFromCString(Record(0, 0)), TRUE);
    const QImage drawn = Render(page.width(), page.height(), [&](CDC& dc) { text->Draw(&dc, TRUE); });
    ExpectInkAsSeen(InkBox(page, bound), InkBox(drawn, bound), 1);

    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    EXPECT_TRUE(SaidNothingOfASanitizer(s)) << s.Output().toStdString();
}

// A table object on the layout; then a JPEG form, a workbook and a CSV of
// twenty thousand records loaded through the menus and the file dialogs.
// Saved, the document holds the CSV's records.
TEST(LongSession, LoadsAJpegFormAWorkbookAndALargeCsvUnderATableObject)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());

    const QString path = s.Path(QStringLiteral("loads.ovm"));
    const QString jpeg = s.Path(QStringLiteral("form.jpg"));
    const QString xls = s.Path(QStringLiteral("book.xls"));
    const QString csv = s.Path(QStringLiteral("large.csv"));
    constexpr int kCsvRecords = 20000;
    {
        ASSERT_TRUE(Form(1654, 2339).save(jpeg, "JPG"));
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, Form(1400, 1000)));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(3, 3));
        doc.m_pTable = table.release();
        ASSERT_TRUE(doc.AddObject(MakeTableObject(CRect(100, 100, 900, 500), &doc, 3, 260, 10, FALSE)));
        ASSERT_TRUE(doc.OnSaveDocument(path));

        std::unique_ptr<CTable> workbook = CTable::CreateDetached(&doc);
        ASSERT_TRUE(workbook->NewTable(500, 3));
        for (int r = 0; r < 500; ++r)
            for (int c = 0; c < 3; ++c)
                workbook->SetCell(r, c, Record(r, c).toStdU16String());
        // A workbook keeps no print settings: yes, write it.
        SetMessageBoxHook([](const QString&, UINT) { return IDYES; });
        const BOOL written = workbook->WriteFile(xls);
        SetMessageBoxHook({});
        ASSERT_TRUE(written);
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray out;
        for (int r = 0; r < kCsvRecords; ++r)
            out += (Record(r, 0) + QStringLiteral(",東京都千代田区%1,%2\r\n").arg(r % 97).arg(r)).toLocal8Bit();
        f.write(out);
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^loads\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();

    // The form from its file, once the cells are fitted: keys that meet the
    // fit's wait window with the focus are its own. A fit over before the
    // window manager focused its window leaves nothing to wait for.
    WaitForOpeningFit(s, win, 5000);
    ASSERT_TRUE(LoadBackgroundByMenu(s, win, jpeg)) << s.Output().toStdString();

    // The workbook, then the CSV, each over the table object: yes to the
    // question, then the file by its name.
    const std::pair<QString, int> loads[] = {{xls, 500}, {csv, kCsvRecords}};
    for (const auto& [data, records] : loads) {
        SCOPED_TRACE(data.toStdString());
        // The cells are fitted after the status shows the records, in a wait
        // window that takes the focus for a moment; once it has gone the main
        // window has the keyboard again, and the keys, sent once, are its.
        const QString title = QStringLiteral("^Orvanta Vista対応版$");
        const QString question = KeysUntil(s, win, {QStringLiteral("alt+d"), QStringLiteral("t")}, title);
        ASSERT_FALSE(question.isEmpty()) << s.Output().toStdString();
        ASSERT_TRUE(s.Focus(question)) << s.Output().toStdString();
        ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
        const QString files = s.WaitForWindow(QStringLiteral("^表ﾃﾞｰﾀの読み込み$"), 15000);
        ASSERT_FALSE(files.isEmpty()) << s.Output().toStdString();
        // The load and the cell fits after it, each with its progress window.
        ASSERT_TRUE(LoadTableDataInDialog(s, win, files, data, DataSizePane(records, 3), 600000))
            << s.Output().toStdString();
    }

    // Saved: the document holds the CSV's records.
    ASSERT_TRUE(SaveByKeys(s, win, path)) << s.Output().toStdString();
    CLayboardDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path));
    ASSERT_TRUE(back.GetTable());
    EXPECT_EQ(back.GetTable()->GetRowCount(), kCsvRecords);
    EXPECT_EQ(back.GetTable()->GetCell(kCsvRecords - 1, 0), Record(kCsvRecords - 1, 0).toStdU16String());
    ASSERT_TRUE(back.GetImage());
    EXPECT_EQ(back.GetImage()->GetWidth(), 1654);

    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    EXPECT_TRUE(SaidNothingOfASanitizer(s)) << s.Output().toStdString();
}
