// Printing a layout: one page per checked record through the print dialog
// to a PDF file and to a CUPS queue of the test's own, read back with the
// poppler tools; print to image; the test-sheet analysis.
#include <sys/stat.h>
#include <QComboBox>
#include <QFile>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include "tests/common/modal.h"
#include "tests/common/privatecups.h"
#include "app/layboardapp.h"
#include "components/grid/spreadsheet.h"
#include "components/recog/recog.h"
#include "platform/library.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "platform/printutil.h"
#include "objects/numtext.h"
#include "objects/imagelib.h"
#include "table/table.h"
#include "view/autoprintposdlg.h"
#include "view/printjob.h"
#include "view/printposdlg.h"
#include "scanning.h"
#include "screengrid.h"
#include "viewfixture.h"
#include "tests/common/needs.h"
#include "tests/common/pdfpage.h"

namespace {

const bool s_cups = PreparePrivateCups();

QString Record(int row, int col)
{
    return QStringLiteral("氏名%1の%2").arg(row + 1).arg(QChar(u'あ' + col));
}

class PrintJobTest : public LoneViewTest {
protected:
    static void SetUpTestSuite()
    {
        s_pCups = new PrivateCups;
        ORV_START_CUPS_FOR_FILTERS(*s_pCups, QStringLiteral("Orv_Print"));
    }
    static void TearDownTestSuite()
    {
        delete s_pCups;
        s_pCups = nullptr;
    }

    void SetUp() override
    {
        ORV_NEED_TOOL("pdftotext");
        LoneViewTest::SetUp();
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        ResetPrinterDeviceDefaults();
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return answers.isEmpty() ? IDOK : answers.takeFirst();
        });
        GiveImage(doc.get(), 1000, 1400);
        doc->m_pTable = CTable::CreateDetached(doc.get()).release();
        ASSERT_TRUE(doc->m_pTable->NewTable(5, 3));
        for (int r = 0; r < 5; ++r) {
            doc->m_pTable->SetRowCheck(r, r == 0 || r == 2 || r == 3);
            for (int c = 0; c < 3; ++c)
                doc->m_pTable->SetCell(r, c, Record(r, c).toStdU16String());
        }
        doc->m_pTable->SetCurrentRow(1);
        for (int c = 0; c < 3; ++c) {
            CDrawRect* obj = AddText(doc.get(), ObjectRect(c));
            obj->m_logfont.lfHeight = 40;
            // Left-aligned: where a line starts does not depend on its width.
            obj->m_nHor = 0;
            obj->m_nColumn = c + 1;
            obj->SetText(doc->m_pTable->GetCurrentRowCell(c), FALSE);
            texts.append(obj);
        }
        Show(400, 300);
    }
    void TearDown() override
    {
        SetPrintDialogs({});
        SetMessageBoxHook({});
        LoneViewTest::TearDown();
    }
    static CRect ObjectRect(int c) { return CRect(100 + 50 * c, 100 + 300 * c, 700 + 50 * c, 160 + 300 * c); }

    // Prints through the print dialog's PDF output.
    QString PrintToPdf(const QString& name, BOOL accept = TRUE)
    {
        const QString path = m_dir.filePath(name);
        PrintDialogs d;
        d.print = [&, path](QPrinter* p, int, int nMax, QWidget*) {
            maxPage = nMax;
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(path);
            return accept;
        };
        SetPrintDialogs(d);
        view->PrintLayout();
        SetPrintDialogs({});
        return path;
    }
    // Print to image into a BMP file of the test folder; its path.
    QString PrintToImage(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        PrintDialogs d;
        d.saveImage = [&](QWidget*, const QString&, int* filter) {
            *filter = 1;
            return path;
        };
        SetPrintDialogs(d);
        view->SavePrintImage();
        SetPrintDialogs({});
        return path;
    }
    // An object's rectangle on the PDF output's paper in points at the
    // default calibration: the output prints to the paper's edge, so the
    // picture's corner is the paper's.
    static QRectF OnPaper(const CRect& r)
    {
        const double k = 72.0 / 200;
        return QRectF(r.left * k, r.top * k, r.Width() * k, r.Height() * k);
    }
    QStringList Texts() const
    {
        QStringList t;
        for (CDrawRect* o : texts)
            t << QString::fromStdU16String(o->GetText());
        return t;
    }

    static PrivateCups* s_pCups;
    QList<CDrawRect*> texts;
    QStringList messages;
    QList<int> answers;
    int maxPage = 0;
};
PrivateCups* PrintJobTest::s_pCups = nullptr;

TEST_F(PrintJobTest, EachCheckedRecordPrintsOnItsPageInsideItsObjects)
{
    ORV_NEED_TOOL("pdfimages");
    const QStringList before = Texts();
    const QString pdf = PrintToPdf(QStringLiteral("job.pdf"));
    EXPECT_EQ(maxPage, 3);
    const Pages pages = ReadWords(pdf);
    ASSERT_EQ(pages.size(), 3);
    const int rows[] = {0, 2, 3};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(QStringLiteral("page %1 column %2").arg(p + 1).arg(c + 1).toStdString());
            const Word* w = Find(pages[p], Record(rows[p], c));
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(OnPaper(ObjectRect(c)).adjusted(-1, -1, 1, 1).contains(w->box))
                << w->box.x() << "," << w->box.y();
        }
    // The document and the table are as before; no image without the setting.
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(QString::fromStdU16String(doc->m_pTable->GetCell(1, 0)), Record(1, 0));
    EXPECT_EQ(doc->m_nCurRecord, 3);
    EXPECT_EQ(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).count(QLatin1Char('\n')), 2);

    doc->m_bPrintBackground = 1;
    const QString withImage = PrintToPdf(QStringLiteral("image.pdf"));
    const QStringList images =
        RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), withImage}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One image on each page, all of them the same object: stored once.
    ASSERT_EQ(images.size(), 2 + 3);
    QSet<QString> objects;
    for (int i = 2; i < images.size(); ++i)
        objects.insert(images[i].simplified().section(QLatin1Char(' '), 10, 10));
    EXPECT_EQ(objects.size(), 1) << images.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PrintJobTest, ChecksChangedBetweenPrintsPrintTheRecordsCheckedNow)
{
    const Pages first = ReadWords(PrintToPdf(QStringLiteral("first.pdf")));
    ASSERT_EQ(first.size(), 3);
    // As the table view marks them: straight into the check column.
    doc->m_pTable->GetGrid()->SetValue(1, 3, QVariant(QStringLiteral("0")));
    doc->m_pTable->GetGrid()->SetValue(1, 5, QVariant(QStringLiteral("1")));
    doc->m_pTable->SetCell(3, 1, Record(7, 1).toStdU16String());
    const Pages pages = ReadWords(PrintToPdf(QStringLiteral("second.pdf")));
    EXPECT_EQ(maxPage, 3);
    ASSERT_EQ(pages.size(), 3);
    const int rows[] = {0, 3, 4};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(QStringLiteral("page %1 column %2").arg(p + 1).arg(c + 1).toStdString());
            const QString text = rows[p] == 3 && c == 1 ? Record(7, 1) : Record(rows[p], c);
            EXPECT_NE(Find(pages[p], text), nullptr);
        }
    EXPECT_EQ(Find(pages[1], Record(2, 0)), nullptr);
}

// A scanned form: paper grey with noise, a few lines.
QImage ScannedForm(int w, int h, bool tinted)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int v = y % 90 < 3 ? 40 : 225 + int((seed >> 16) % 24);
            row[x] = qRgb(v, v, v);
        }
    }
    // A stamp in colour.
    if (tinted)
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x)
                img.setPixel(x, y, qRgb(200, 30, 30));
    return img;
}

TEST_F(PrintJobTest, GreyBackgroundIsStoredGreyAndTakesLessRoom)
{
    ORV_NEED_TOOL("pdfimages");
    doc->m_bPrintBackground = 1;
    struct Kind {
        QString color;
        int components = 0;
        qint64 bytes = 0;
    };
    const auto print = [&](const QImage& form, const QString& name) {
        EXPECT_TRUE(SetBackground(*doc, form));
        const QString pdf = PrintToPdf(name);
        const QStringList lines = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), 2 + 3) << lines.join(QLatin1Char('\n')).toStdString();
        Kind k;
        if (lines.size() > 2) {
            const QStringList f = lines[2].simplified().split(QLatin1Char(' '));
            k.color = f.value(5);
            k.components = f.value(6).toInt();
        }
        k.bytes = QFileInfo(pdf).size();
        return k;
    };
    // 8 bits as the grey scan keeps it, and the same grey in 24 bits.
    const Kind grey = print(ScannedForm(1000, 1400, false).convertToFormat(QImage::Format_Grayscale8), QStringLiteral("grey.pdf"));
    const Kind greyIn24 = print(ScannedForm(1000, 1400, false), QStringLiteral("grey24.pdf"));
    const Kind colour = print(ScannedForm(1000, 1400, true), QStringLiteral("colour.pdf"));
    EXPECT_EQ(grey.color, QStringLiteral("gray"));
    EXPECT_EQ(grey.components, 1);
    EXPECT_EQ(greyIn24.color, QStringLiteral("gray"));
    EXPECT_EQ(greyIn24.components, 1);
    EXPECT_EQ(colour.color, QStringLiteral("rgb"));
    EXPECT_EQ(colour.components, 3);
    // One byte a pixel instead of three; the noise keeps the compressed
    // picture from shrinking to a third (about 0.69 of the colour file here).
    EXPECT_EQ(greyIn24.bytes, grey.bytes);
    EXPECT_LT(grey.bytes * 4, colour.bytes * 3) << grey.bytes << " against " << colour.bytes;
}

TEST_F(PrintJobTest, ScaleAndOffsetMoveTheTextsByTheMapping)
{
    const Pages plain = ReadWords(PrintToPdf(QStringLiteral("plain.pdf")));
    doc->m_dWidthRate = 1.02;
    doc->m_dHorMove = 5.0;
    doc->m_nUnitMode = 0;
    const Pages moved = ReadWords(PrintToPdf(QStringLiteral("moved.pdf")));
    ASSERT_EQ(plain.size(), 3);
    ASSERT_EQ(moved.size(), 3);
    // Window extent R(200 / 1.02) = 196, origin -R(200 x 5 / 25.4 / 1.02) = -39.
    const double halfPixel = 0.5 * 72 / 600;
    for (int c = 0; c < 3; ++c) {
        const Word* a = Find(plain[1], Record(2, c));
        const Word* b = Find(moved[1], Record(2, c));
        ASSERT_TRUE(a && b);
        const double logical = a->box.left() * 200 / 72;
        EXPECT_NEAR(b->box.left(), (logical + 39) * 72 / 196, halfPixel);
        EXPECT_NEAR(b->box.top(), a->box.top(), halfPixel);
    }
}

// The calibration question comes whenever the print command returns while
// new offsets are pending, after a cancelled print dialog as after a print;
// No keeps them pending, Yes confirms them.
TEST_F(PrintJobTest, PendingOffsetsAreAskedAboutAfterEveryPrintCommandCancelledOrNot)
{
    const QString question = QStringLiteral("今の印刷した結果を印刷位置調整の画面（位置調整の値）に反映しますか？");
    const QStringList before = Texts();
    doc->m_dHorMove = 2.0;
    doc->m_dVerMove = -1.0;
    doc->m_nUnitMode = 1;
    const struct Step {
        BOOL pending, print;
        int answer;
        bool asked, pendingAfter;
    } steps[] = {
        {FALSE, FALSE, IDYES, false, false},  // nothing pending: no question
        {TRUE, FALSE, IDNO, true, true},      // cancelled dialog, No
        {TRUE, FALSE, IDNO, true, true},      // and again
        {TRUE, TRUE, IDNO, true, true},       // printed, No
        {TRUE, FALSE, IDYES, true, false},    // cancelled dialog, Yes
        {FALSE, TRUE, IDYES, false, false},   // printed, nothing pending
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n);
        messages.clear();
        answers = {step.answer};
        doc->m_bPrintPosPending = step.pending;
        doc->m_dConfirmedHorMove = doc->m_dConfirmedVerMove = 0;
        doc->m_nConfirmedUnitMode = 0;
        view->m_bTestSheet = !step.print;
        const QString pdf = PrintToPdf(QStringLiteral("job%1.pdf").arg(n), step.print);
        EXPECT_EQ(QFileInfo::exists(pdf), bool(step.print));
        EXPECT_EQ(messages, step.asked ? QStringList{question} : QStringList());
        EXPECT_EQ(bool(doc->m_bPrintPosPending), step.pendingAfter);
        const bool confirmed = step.asked && step.answer == IDYES;
        EXPECT_EQ(doc->m_dConfirmedHorMove, confirmed ? 2.0 : 0.0);
        EXPECT_EQ(doc->m_dConfirmedVerMove, confirmed ? -1.0 : 0.0);
        EXPECT_EQ(doc->m_nConfirmedUnitMode, confirmed ? 1 : 0);
        // A cancelled dialog ends the test sheet's flow and leaves the texts.
        EXPECT_FALSE(view->m_bTestSheet);
        EXPECT_EQ(Texts(), before);
    }
}

TEST_F(PrintJobTest, PrintsThroughThePrivateQueue)
{
    const QString out = PrivateCupsDir() + QStringLiteral("/out/job.prn");
    QFile::remove(out);
    PrintDialogs d;
    d.print = [](QPrinter* p, int, int, QWidget*) { return p->printerName() == QLatin1String("Orv_Print"); };
    SetPrintDialogs(d);
    const int before = CompletedJobs(QStringLiteral("Orv_Print"));
    ASSERT_GE(before, 0);
    view->PrintLayout();
    // The scheduler writes the job (PostScript for this driver) through its
    // filters; the file is whole once the queue has completed the job.
    ASSERT_TRUE(WaitForCompletedJob(QStringLiteral("Orv_Print"), before, [](int ms) { QTest::qWait(ms); }))
        << RunTool(QStringLiteral("cat"), {PrivateCupsDir() + QStringLiteral("/log/error_log")}).toStdString();
    QByteArray job;
    {
        QFile f(out);
        if (f.open(QIODevice::ReadOnly))
            job = f.readAll();
    }
    ASSERT_TRUE(job.startsWith("%!PS")) << RunTool(QStringLiteral("cat"), {PrivateCupsDir() + QStringLiteral("/log/error_log")}).toStdString();
    EXPECT_EQ(job.count("\n%%Page: "), 3);
}

// Where a page lands on the sheet: the picture's corner, and the test sheet's
// figure, at the printable corner of the device printed on. That is the
// paper's corner on the PDF file output and on a queue that prints to the
// edge, 5 mm in from it on a queue whose printer keeps 5 mm margins. Each
// page is rendered at 200 dpi and measured to a pixel.
TEST_F(PrintJobTest, PagesAndTheTestSheetStartAtTheDevicesPrintableCorner)
{
    ORV_NEED_TOOL("pdftoppm");
    const CRect boxRect(300, 1150, 700, 1350);
    ASSERT_NE(AddBlackBox(*doc, boxRect), nullptr);
    const struct Device {
        const char* queue;  // empty: the print dialog's PDF file
        double margin;      // points on every side
    } devices[] = {{"", 0}, {"Orv_Edge", 0}, {"Orv_Margins", 5 * 72 / 25.4}};
    for (const Device& device : devices) {
        const QString queue = QString::fromLatin1(device.queue);
        SCOPED_TRACE(queue.isEmpty() ? std::string("PDF file") : queue.toStdString());
        if (!queue.isEmpty()) {
            ASSERT_TRUE(s_pCups->AddPdfQueue(queue, device.margin)) << s_pCups->Why();
            ASSERT_TRUE(SelectPrinter(queue, DMPAPER_A4, DMORIENT_PORTRAIT));
        }
        const double corner = device.margin * 200 / 72;
        // The printable area that stretching and print to image take: the
        // same device's, in whole millimetres (A4 less 5 mm a side: 200 x 287).
        double w = 0, h = 0;
        ASSERT_TRUE(GetPaperSizeInches(&w, &h));
        const int margins = RoundToInt(2 * device.margin * 25.4 / 72);
        EXPECT_NEAR(w * 25.4, 210 - margins, 1e-9);
        EXPECT_NEAR(h * 25.4, 297 - margins, 1e-9);
        for (const bool sheet : {false, true}) {
            SCOPED_TRACE(sheet ? "test sheet" : "layout page");
            const QString pdf = queue.isEmpty() ? m_dir.filePath(QStringLiteral("edge.pdf"))
                                                : PrivateCupsDir() + QStringLiteral("/out/%1.pdf").arg(queue);
            QFile::remove(pdf);
            const int before = queue.isEmpty() ? 0 : CompletedJobs(queue);
            ASSERT_GE(before, 0);
            PrintDialogs d;
            d.print = [&](QPrinter* p, int, int, QWidget*) {
                if (queue.isEmpty()) {
                    p->setOutputFormat(QPrinter::PdfFormat);
                    p->setOutputFileName(pdf);
                }
                return p->printerName() == queue || queue.isEmpty();
            };
            SetPrintDialogs(d);
            view->m_bTestSheet = sheet;
            view->PrintLayout();
            view->m_bTestSheet = FALSE;
            SetPrintDialogs({});
            if (!queue.isEmpty()) {
                ASSERT_TRUE(WaitForCompletedJob(queue, before, [](int ms) { QTest::qWait(ms); }))
                    << RunTool(QStringLiteral("cat"), {PrivateCupsDir() + QStringLiteral("/log/error_log")}).toStdString();
            }
            const QImage page =
                ReadPdfPage(pdf, 200, m_dir.filePath(QStringLiteral("edge-%1-%2").arg(queue).arg(int(sheet))));
            ASSERT_FALSE(page.isNull());
            ASSERT_NEAR(page.width(), 1654, 1);
            if (!sheet) {
                // The box's edges: its pixels at 200 dpi from the corner.
                const QRect around(boxRect.left - 60, boxRect.top - 60, boxRect.Width() + 120, boxRect.Height() + 120);
                ExpectEdgesAt(InkBox(page, around),
                              QRectF(corner + boxRect.left, corner + boxRect.top, boxRect.Width(), boxRect.Height()));
                continue;
            }
            // The rectangle's left and top lines, 0.06 inch wide, run through
            // 2 inches right of and below the corner (400 pixels).
            const QRect left = InkBox(page, QRect(300, 650, 200, 100));
            const QRect top = InkBox(page, QRect(550, 300, 100, 200));
            ASSERT_FALSE(left.isEmpty());
            ASSERT_FALSE(top.isEmpty());
            EXPECT_NEAR((left.left() + left.right() + 1) / 2.0, corner + 400, 1);
            EXPECT_NEAR((top.top() + top.bottom() + 1) / 2.0, corner + 400, 1);
            EXPECT_NEAR(left.width(), 12, 1);
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(PrintJobTest, PrintToImageShowsTheFirstCheckedRecordShiftedByTheOffset)
{
    const QString path = m_dir.filePath(QStringLiteral("page.bmp"));
    doc->m_bPrintBackground = 1;
    doc->m_dHorMove = 5.0;
    doc->m_nCurRecord = 2;
    const QStringList before = Texts();
    ASSERT_EQ(PrintToImage(QStringLiteral("page.bmp")), path);
    QImage page(path);
    ASSERT_FALSE(page.isNull());
    double w = 0, h = 0;
    ASSERT_TRUE(GetPaperSizeInches(&w, &h));
    EXPECT_EQ(page.size(), QSize(RoundToInt(200 * w), RoundToInt(200 * h)));
    // 5 mm at 200 dpi: 39 pixels right, none down; white to the left.
    const int shift = RoundToInt(200 * 5 / 25.4);
    EXPECT_EQ(page.pixel(shift + 5, 5), SquareColor(5, 5));
    EXPECT_EQ(page.pixel(shift + 45, 25), SquareColor(45, 25));
    EXPECT_EQ(page.pixel(shift - 2, 5), qRgb(255, 255, 255));
    EXPECT_EQ(doc->m_nCurRecord, 2);
    EXPECT_EQ(Texts(), before);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PrintJobTest, PrintToImageIsThePrintableAreaInWholeMillimetres)
{
    // A4 less 12 points a side: 201.53 x 288.53 mm printable, so 202 x 289
    // whole millimetres, and at 200 dpi RoundToInt(200 x 202 / 25.4) x
    // RoundToInt(200 x 289 / 25.4) pixels (the exact area would be 1587 x 2272).
    ASSERT_TRUE(s_pCups->AddPdfQueue(QStringLiteral("Orv_Twelve"), 12)) << s_pCups->Why();
    ASSERT_TRUE(SelectPrinter(QStringLiteral("Orv_Twelve"), DMPAPER_A4, DMORIENT_PORTRAIT));
    double w = 0, h = 0;
    ASSERT_TRUE(GetPaperSizeInches(&w, &h));
    EXPECT_NEAR(w * 25.4, 202, 1e-9);
    EXPECT_NEAR(h * 25.4, 289, 1e-9);
    const QImage page(PrintToImage(QStringLiteral("twelve.bmp")));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(1591, 2276));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The test sheet as a scanner sees it: the 2 x 3 inch rectangle drawn where
// the printer put it.
CImage* ScannedSheet(int dpi, const QRect& rect)
{
    QImage img(dpi * 8, dpi * 11, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!rect.isNull()) {
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 4));
        p.drawRect(rect);
        p.drawLine(dpi, dpi, dpi * 17 / 10, dpi * 17 / 10);
    }
    auto* scan = new CImage;
    scan->CreateFromBitmap(img, dpi, dpi);
    return scan;
}

// The recognition library's finder of rectangles.
PFN_BmptoMem RectangleFinder()
{
    static PFN_BmptoMem finder =
        GetProcAddressAs<PFN_BmptoMem>(LoadLibraryFrom(ORV_BIN_DIR, "Recog.so"), "BmptoMem");
    return finder;
}

// The calibration's dialogs answered with OK, each noted as its id and its
// result line.
std::function<int(QDialog*)> NotingDialogs(QStringList* shown)
{
    return [shown](QDialog* dlg) {
        QString line;
        if (auto* l = dlg->findChild<QLabel*>(QStringLiteral("1165")))
            line = l->text();
        *shown << dlg->objectName() + QLatin1Char(' ') + line;
        return IDOK;
    };
}

TEST_F(PrintJobTest, TestSheetScanGivesTheOffsetsAndTheResultLine)
{
    ASSERT_NE(RectangleFinder(), nullptr);
    CLayboardApp app;
    app.m_pfnBmptoMem = RectangleFinder();
    QStringList shown;
    PrintDialogs d;
    d.run = NotingDialogs(&shown);
    SetPrintDialogs(d);

    view->m_bTestSheet = TRUE;
    std::unique_ptr<CImage> scan(ScannedSheet(200, QRect(410, 398, 400, 600)));
    view->AnalyzeTestSheet(scan.get());
    EXPECT_FALSE(view->m_bTestSheet);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("226 (下へ0.254mm、左へ1.27mmに設定しました。）"));
    EXPECT_NEAR(doc->m_dHorMove, -1.27, 1e-9);
    EXPECT_NEAR(doc->m_dVerMove, 0.254, 1e-9);
    EXPECT_TRUE(doc->m_bPrintPosPending);

    // A blank page, a rectangle 2.1 inches wide and no finder fail alike.
    doc->SetPrintPosition(0, 0, 0);
    for (const QRect& r : {QRect(), QRect(400, 400, 420, 600)}) {
        shown.clear();
        view->m_bTestSheet = TRUE;
        std::unique_ptr<CImage> bad(ScannedSheet(200, r));
        view->AnalyzeTestSheet(bad.get());
        EXPECT_FALSE(view->m_bTestSheet);
        EXPECT_EQ(shown, QStringList{QStringLiteral("227 ")});
    }
    // A search that could not be made, or no finder at all, is said as such:
    // no dialog 227, which would send the user to set the sheet again.
    struct Failing {
        PFN_BmptoMem finder;
        const char16_t* message;
    } failing[] = {
        {[](HGLOBAL, CRect*, CRect) -> DWORD { return DWORD(kRecogNoMemory) << 16; },
         u"自動印刷位置調整が失敗しました。\n\nﾒﾓﾘが足りません。"},
        {[](HGLOBAL, CRect*, CRect) -> DWORD { return DWORD(kRecogBadPicture) << 16 | 1; },
         u"自動印刷位置調整が失敗しました。\n\n画像が壊れているか、大きすぎます。"},
        {nullptr, u"認識ﾗｲﾌﾞﾗﾘ Recog.so を読み込めないため、自動印刷位置調整を実行できません。"},
    };
    for (const Failing& f : failing) {
        SCOPED_TRACE(QString::fromUtf16(f.message).toStdString());
        app.m_pfnBmptoMem = f.finder;
        shown.clear();
        messages.clear();
        view->m_bTestSheet = TRUE;
        view->AnalyzeTestSheet(scan.get());
        EXPECT_FALSE(view->m_bTestSheet);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        EXPECT_EQ(messages, QStringList{QString::fromUtf16(f.message)});
        EXPECT_EQ(doc->m_dHorMove, 0.0);
    }
}

TEST_F(PrintJobTest, AutoAdjustmentWithoutTheFinderSaysSoBeforePrinting)
{
    CLayboardApp app;
    QStringList shown;
    PrintDialogs d;
    d.run = NotingDialogs(&shown);
    d.print = [&](QPrinter*, int, int, QWidget*) {
        ADD_FAILURE() << "a test sheet was printed";
        return FALSE;
    };
    SetPrintDialogs(d);
    view->OnAutoPrintPos();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("認識ﾗｲﾌﾞﾗﾘ Recog.so を読み込めないため、自動印刷位置調整を実行できません。")});
    EXPECT_FALSE(view->IsTestSheetDue());
}

TEST_F(PrintJobTest, PrintPositionDialogShowsSignsAndReciprocals)
{
    doc->m_dHorMove = 2.0;
    doc->m_nUnitMode = 0;
    doc->m_dWidthRate = 0.5;
    doc->m_dHeightRate = 12;  // out of range: read as 1.0
    doc->m_bPrintBackground = 0;
    QStringList seen;
    PrintDialogs d;
    d.run = [&](QDialog* dlg) {
        for (int id : {1110, 1111, 1112, 1113})
            seen << dlg->findChild<QLineEdit*>(QString::number(id))->text();
        auto* unit = dlg->findChild<QComboBox*>(QStringLiteral("1291"));
        auto* hpos = dlg->findChild<QLineEdit*>(QStringLiteral("1112"));
        hpos->setText(QStringLiteral("25.4"));
        unit->setCurrentIndex(1);
        seen << hpos->text();
        dlg->findChild<QLineEdit*>(QStringLiteral("1110"))->setText(QStringLiteral("4.0"));
        EXPECT_FALSE(dlg->findChild<QPushButton*>(QStringLiteral("1440"))->isEnabled());
        static_cast<CPrintPosDlg*>(dlg)->UpdateData();
        return IDOK;
    };
    SetPrintDialogs(d);
    view->OnPrintPosition();
    EXPECT_EQ(seen, (QStringList{"2.0", "1.0", "-2.0", "0.0", "1.0"}));
    EXPECT_EQ(doc->m_dHorMove, -1.0);
    EXPECT_EQ(doc->m_nUnitMode, 1);
    EXPECT_EQ(doc->m_dWidthRate, 0.25);
    EXPECT_EQ(doc->m_dHeightRate, 1.0);
    EXPECT_TRUE(doc->m_bPrintPosPending);
}

// A scale the spins cannot reach gives no usable mapping: OK refuses it,
// naming the range, and keeps the dialog open with the box selected, until a
// scale inside the range is typed.
TEST_F(PrintJobTest, PrintPositionDialogRefusesAScaleOutOfItsRange)
{
    doc->m_bPrintBackground = 1;
    doc->m_dWidthRate = doc->m_dHeightRate = 1.0;
    doc->m_nStretchFormat = 0;
    const QString range = QStringLiteral("0.1 から 10 までの数字を入力してください。");
    PrintDialogs d;
    d.run = [&](QDialog* dlg) {
        auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("1"));
        for (const char* id : {"1110", "1111"}) {
            auto* edit = dlg->findChild<QLineEdit*>(QString::fromLatin1(id));
            for (const char* text : {"0", "0.05", "10.5"}) {
                SCOPED_TRACE(testing::Message() << id << " " << text);
                messages.clear();
                edit->setText(QString::fromLatin1(text));
                ok->click();
                EXPECT_EQ(dlg->result(), QDialog::Rejected) << "the dialog took it";
                EXPECT_EQ(messages, QStringList{range});
                EXPECT_EQ(edit->selectedText(), QString::fromLatin1(text));
            }
            edit->setText(QStringLiteral("1.0"));
        }
        messages.clear();
        dlg->findChild<QLineEdit*>(QStringLiteral("1110"))->setText(QStringLiteral("2.5"));
        dlg->findChild<QLineEdit*>(QStringLiteral("1111"))->setText(QStringLiteral("10"));
        ok->click();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        return dlg->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    SetPrintDialogs(d);
    view->OnPrintPosition();
    EXPECT_EQ(doc->m_dWidthRate, 2.5);
    EXPECT_EQ(doc->m_dHeightRate, 10.0);
}

} // namespace

namespace {

TEST_F(PrintJobTest, AutoAdjustmentPrintsTheTestSheetOnA4AndAsksForTheScan)
{
    ORV_NEED_TOOL("pdftoppm");
    ASSERT_NE(RectangleFinder(), nullptr);
    CLayboardApp app;
    app.m_pfnBmptoMem = RectangleFinder();
    const QString pdf = m_dir.filePath(QStringLiteral("sheet.pdf"));
    QStringList shown;
    int scans = 0;
    PrintDialogs d;
    d.run = [&](QDialog* dlg) {
        shown << dlg->objectName();
        return IDOK;
    };
    d.print = [&](QPrinter* p, int nMin, int nMax, QWidget*) {
        EXPECT_EQ(nMax, 1);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        EXPECT_EQ(p->pageLayout().pageSize().id(), QPageSize::A4);
        return TRUE;
    };
    SetPrintDialogs(d);
    SetTestSheetScanStarter([&] {
        ++scans;
        return TRUE;
    });
    view->OnAutoPrintPos();
    SetTestSheetScanStarter({});
    EXPECT_EQ(shown, (QStringList{QStringLiteral("220"), QStringLiteral("221")}));
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(view->IsTestSheetDue());
    EXPECT_TRUE(messages.isEmpty());

    // The rectangle's edges 2 inches right of and below the printable
    // corner (the PDF output's is the paper's), 2 x 3 inches, its inside
    // white; nothing of the records.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, m_dir.filePath(QStringLiteral("sheet"))});
    const QImage page(m_dir.filePath(QStringLiteral("sheet.png")));
    ASSERT_FALSE(page.isNull());
    const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    EXPECT_TRUE(dark(200, 350));
    EXPECT_TRUE(dark(400, 350));
    EXPECT_TRUE(dark(300, 200));
    EXPECT_TRUE(dark(300, 500));
    EXPECT_FALSE(dark(300, 350));
    EXPECT_FALSE(dark(250, 150));
    EXPECT_TRUE(ReadWords(pdf).value(0).isEmpty());

    // Cancel at the scan step ends the flow.
    shown.clear();
    d.run = [&](QDialog* dlg) {
        shown << dlg->objectName();
        return dlg->objectName() == QLatin1String("221") ? IDCANCEL : IDOK;
    };
    SetPrintDialogs(d);
    view->OnAutoPrintPos();
    EXPECT_FALSE(view->IsTestSheetDue());
}

} // namespace

namespace {

// The whole automatic adjustment with a scanner that has no area options:
// the test sheet printed to a PDF file, rendered at 200 dpi as a scanner
// would see it when the printer put it off by a known amount, read by SANE's
// file device, and the offsets worked out from where the sheet's box lies.
TEST_F(PrintJobTest, AutoAdjustmentFromAPrintedSheetReadByAFileDeviceGivesItsShift)
{
    ORV_NEED_TOOL("pdftoppm");
    ASSERT_NE(RectangleFinder(), nullptr);
    CLayboardApp app;
    app.m_pfnBmptoMem = RectangleFinder();
    ConfigureSane("pnm\n");

    const QString pdf = m_dir.filePath(QStringLiteral("sheet.pdf"));
    QStringList shown;
    PrintDialogs d;
    d.run = NotingDialogs(&shown);
    d.print = [&](QPrinter* p, int, int, QWidget*) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return TRUE;
    };
    SetPrintDialogs(d);
    view->OnAutoPrintPos();
    ASSERT_TRUE(view->IsTestSheetDue());
    QWidget* scan = VisibleScanDialog();
    ASSERT_NE(scan, nullptr) << messages.join(u'|').toStdString();
    // No area to choose: the device reads its whole picture.
    EXPECT_EQ(scan->findChild<QWidget*>(QStringLiteral("left")), nullptr);

    // The printed page at 200 dpi, grey, put 30 pixels right of and 20 above
    // where the print was asked for.
    const int shiftX = 30, shiftY = -20;
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), pdf, m_dir.filePath(QStringLiteral("sheet"))});
    const QImage printed(m_dir.filePath(QStringLiteral("sheet.pgm")));
    ASSERT_FALSE(printed.isNull());
    QImage seen(printed.size(), QImage::Format_Grayscale8);
    seen.fill(255);
    {
        QPainter p(&seen);
        p.drawImage(shiftX, shiftY, printed);
    }
    const QString file = m_dir.filePath(QStringLiteral("scanned.pgm"));
    ASSERT_TRUE(seen.save(file, "PGM"));

    auto* resolution = scan->findChild<QComboBox*>(QStringLiteral("resolution"));
    auto* path = scan->findChild<QLineEdit*>(QStringLiteral("file"));
    ASSERT_TRUE(resolution && path);
    resolution->setCurrentIndex(resolution->findData(200.0));
    path->setText(file);
    QTest::mouseClick(scan->findChild<QPushButton*>(QStringLiteral("scan")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->GetState() == twainPreSession; }, 20000));
    EXPECT_FALSE(view->IsTestSheetDue());

    // The box's left edge 2 inches from the printable area's corner, which
    // is the paper's on the PDF output, and the shift: the offsets that take
    // the shift back.
    const double dx = shiftX / 200.0 * 25.4;
    const double dy = shiftY / 200.0 * 25.4;
    EXPECT_NEAR(doc->m_dHorMove, -dx, 0.2);
    EXPECT_NEAR(doc->m_dVerMove, -dy, 0.2);
    EXPECT_TRUE(doc->m_bPrintPosPending);
    ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("226 ("))) << shown[2].toStdString();
    SetPrintDialogs({});
}

} // namespace

namespace {

TEST_F(PrintJobTest, PrintPositionPreviewShowsTheImageAndObjectsWhereTheyPrint)
{
    doc->m_bPrintBackground = 1;
    QImage shot;
    PrintDialogs d;
    d.run = [&](QDialog* dlg) {
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
        auto* preview = dlg->findChild<QWidget*>(QStringLiteral("1255"));
        shot = preview->grab().toImage();
        // Zooming in shows the scroll bars; 6 is the limit.
        auto* zoomIn = dlg->findChild<QPushButton*>(QStringLiteral("1439"));
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(zoomIn, Qt::LeftButton);
        EXPECT_FALSE(zoomIn->isEnabled());
        EXPECT_TRUE(dlg->findChild<QWidget*>(QStringLiteral("1441"))->isVisible());
        return IDCANCEL;
    };
    SetPrintDialogs(d);
    const double before = doc->m_dHorMove;
    view->OnPrintPosition();
    EXPECT_EQ(doc->m_dHorMove, before);
    EXPECT_FALSE(doc->m_bPrintPosPending);
    ASSERT_FALSE(shot.isNull());
    // The page is A4 and the 1000 x 1400 picture at 200 dpi covers its
    // upper-left part: coloured squares there, white paper at the far corner.
    EXPECT_NE(shot.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(shot.width() - 3, shot.height() - 3), qRgb(255, 255, 255));
}

} // namespace

namespace {

// The preview's own dialog: a page per checked record, each page shown as
// Page Down reaches it carrying its record's texts, also when the preview is
// opened a second time; no test sheet and no calibration question after it,
// the texts as they were.
TEST_F(PrintJobTest, PreviewShowsEachRecordOnItsPageAndRestoresTheTexts)
{
    const QStringList before = Texts();
    doc->m_bPrintPosPending = TRUE;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        view->m_bTestSheet = TRUE;
        QList<QImage> pages;
        int count = 0;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CPrintPreviewDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
            CPreviewPane* pane = dlg->Pane();
            count = pane->PageCount();
            for (int i = 1; i <= count; ++i) {
                if (i > 1)
                    QTest::keyClick(pane, Qt::Key_PageDown);
                EXPECT_EQ(pane->Page(), i);
                QApplication::processEvents();
                pages << pane->viewport()->grab().toImage().copy(pane->PageRect());
            }
            dlg->reject();
        });
        view->PrintPreview();
        ASSERT_EQ(count, 3);  // the three checked records
        ASSERT_EQ(pages.size(), 3);
        const auto ink = [](const QImage& img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += qGray(img.pixel(x, y)) < 100;
            return n;
        };
        const int first = ink(pages[0]);
        EXPECT_GT(first, 100);
        for (int i = 1; i < pages.size(); ++i) {
            EXPECT_GT(ink(pages[i]), first * 8 / 10) << "page " << i + 1;
            EXPECT_NE(pages[i], pages[i - 1]) << "page " << i + 1 << " shows the record of page " << i;
        }
        EXPECT_FALSE(view->m_bTestSheet);
        EXPECT_EQ(Texts(), before);
    }
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace

namespace {

constexpr int kPageDpi = 200;

// A page drawn the way the print loop draws each page of a job, for the
// preview and the printer alike, into an image at kPageDpi.
QImage DrawnPage(CLayboardView* view, CPrintInfo* info, int page, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    img.setDotsPerMeterX(RoundToInt(kPageDpi / 0.0254));
    img.setDotsPerMeterY(RoundToInt(kPageDpi / 0.0254));
    CImageDC dc(&img);
    info->nCurPage = page;
    view->PrintPage(&dc, info);
    return img;
}

// The pages of the preview as its dialog draws them: the whole paper at
// kPageDpi.
QList<QImage> PreviewPages(CLayboardView* view)
{
    QList<QImage> pages;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CPrintPreviewDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        for (int page = 1; page <= dlg->Pane()->PageCount(); ++page)
            pages << dlg->Pane()->RenderPage(page, kPageDpi);
        dlg->reject();
    });
    view->PrintPreview();
    return pages;
}

// 1 where the pixel and all within d of it have one colour.
QImage FlatPixels(const QImage& img, int d)
{
    QImage flat(img.size(), QImage::Format_Indexed8);
    flat.setColorCount(2);
    flat.fill(0);
    for (int y = d; y < img.height() - d; ++y)
        for (int x = d; x < img.width() - d; ++x) {
            const QRgb c = img.pixel(x, y);
            bool same = true;
            for (int dy = -d; dy <= d && same; ++dy)
                for (int dx = -d; dx <= d && same; ++dx)
                    same = img.pixel(x + dx, y + dy) == c;
            if (same)
                flat.setPixel(x, y, 1);
        }
    return flat;
}

// The bounding box of the pixels of one colour inside r.
QRect ColourBox(const QImage& img, const QRect& r, QRgb colour)
{
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(PrintJobTest, PreviewPagesAreThePrintedPagesPixelForPixel)
{
    ORV_NEED_TOOL("pdftoppm");
    // Everything a page carries: the picture, an object that blanks it, a
    // filled and framed shape, the merged texts, moved by the calibration.
    doc->m_bPrintBackground = 1;
    doc->m_dHorMove = 5.0;
    doc->m_nUnitMode = 0;
    texts[1]->m_bReplace = TRUE;
    auto* shape = new CKDrawRect(CRect(400, 700, 700, 900), doc.get());
    shape->m_logpen = {PS_SOLID, {3, 3}, RGB(0, 0, 160)};
    shape->m_logbrush = {BS_SOLID, RGB(255, 200, 0), 0};
    ASSERT_TRUE(doc->AddObject(shape));

    const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
    QRect paint;
    PrintDialogs d;
    d.print = [&](QPrinter* p, int, int, QWidget*) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        p->setResolution(kPageDpi);
        // Margins chosen in the dialog do not move the form off the device's
        // printable corner, which is the paper's on the PDF output.
        p->setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Point);
        paint = p->pageLayout().fullRectPixels(kPageDpi);
        return TRUE;
    };
    SetPrintDialogs(d);
    view->PrintLayout();
    SetPrintDialogs({});
    ASSERT_EQ(paint.topLeft(), QPoint(0, 0));

    // The preview's pages, whole, and the printed sheets, both from the
    // corner of the printable area.
    const QList<QImage> preview = PreviewPages(view.get());
    ASSERT_EQ(preview.size(), 3);
    // 5 mm at 200 dpi and rate 1: the window origin moves everything 39 pixels.
    const int shift = RoundToInt(kPageDpi * 5 / 25.4);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // Antialiasing off: the printed page is drawn by poppler's own
        // rasteriser, and only the glyphs' edges may still differ from ours.
        const QString base = m_dir.filePath(QStringLiteral("page%1").arg(page));
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QString::number(kPageDpi), QStringLiteral("-aa"), QStringLiteral("no"),
                 QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"), QString::number(page),
                 QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                 pdf, base});
        const QImage sheet(base + QStringLiteral(".png"));
        ASSERT_FALSE(sheet.isNull());
        // The same paper, to the rounding of its edges.
        EXPECT_LE(std::abs(sheet.width() - preview[page - 1].width()), 1);
        EXPECT_LE(std::abs(sheet.height() - preview[page - 1].height()), 1);
        const QImage printed = sheet.copy(paint).convertToFormat(QImage::Format_RGB32);
        const QImage shown = preview[page - 1].copy(paint);
        // Every pixel of the known set is the same on both: the pixels 2 or
        // more away from any edge of colour on the preview's page, outside
        // the texts. At the edges poppler averages neighbouring picture rows
        // where it scales a picture, so edges are checked by where they lie.
        QList<QRect> textBoxes;
        for (CDrawRect* t : texts) {
            const CRect r = t->GetNormalizedRect();
            textBoxes << QRect(r.left + shift, r.top, r.Width(), r.Height()).adjusted(-3, -3, 3, 3);
        }
        const QImage flat = FlatPixels(shown, 2);
        int compared = 0, differing = 0;
        QPoint first;
        for (int y = 0; y < shown.height() && y < printed.height(); ++y)
            for (int x = 0; x < shown.width() && x < printed.width(); ++x) {
                if (!flat.pixelIndex(x, y))
                    continue;
                if (std::any_of(textBoxes.begin(), textBoxes.end(), [&](const QRect& r) { return r.contains(x, y); }))
                    continue;
                ++compared;
                if (shown.pixel(x, y) == printed.pixel(x, y))
                    continue;
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
        EXPECT_GT(compared, shown.width() * shown.height() / 2);
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << " " << std::hex << shown.pixel(first) << " " << printed.pixel(first);
        // The picture, the shape's fill and the blanked object where they belong.
        EXPECT_EQ(shown.pixel(shift + 5, 5), SquareColor(5, 5));
        EXPECT_EQ(shown.pixel(shift + 550, 800), qRgb(255, 200, 0));
        // The edges: the picture's left edge and the shape's frame on the
        // same pixels.
        for (const QImage* img : {&shown, &printed}) {
            EXPECT_EQ(img->pixel(shift - 1, 300), qRgb(255, 255, 255));
            EXPECT_NE(img->pixel(shift, 300), qRgb(255, 255, 255));
        }
        const QRect frame(400 + shift - 5, 700 - 5, 310, 210);
        EXPECT_EQ(ColourBox(shown, frame, qRgb(0, 0, 160)), ColourBox(printed, frame, qRgb(0, 0, 160)));
        EXPECT_FALSE(ColourBox(shown, frame, qRgb(0, 0, 160)).isEmpty());
        // The texts: the same ink in the same places, to a glyph edge.
        for (const QRect& box : textBoxes) {
            const QRect a = InkBox(shown, box), b = InkBox(printed, box);
            ASSERT_FALSE(a.isEmpty());
            EXPECT_LE(std::abs(a.left() - b.left()), 1);
            EXPECT_LE(std::abs(a.top() - b.top()), 1);
            EXPECT_LE(std::abs(a.right() - b.right()), 1);
            EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1);
        }
    }
}

// On a device with margins the preview shows the paper whole, the page drawn
// from the device's printable corner, as the print puts it: the box 5 mm in
// from the paper's edges on both, to a pixel.
TEST_F(PrintJobTest, PreviewOnADeviceWithMarginsShowsThePageFromItsPrintableCorner)
{
    ORV_NEED_TOOL("pdftoppm");
    const CRect boxRect(300, 1150, 700, 1350);
    ASSERT_NE(AddBlackBox(*doc, boxRect), nullptr);
    const QString queue = QStringLiteral("Orv_PreviewMargins");
    const double margin = 5 * 72 / 25.4;
    ASSERT_TRUE(s_pCups->AddPdfQueue(queue, margin)) << s_pCups->Why();
    ASSERT_TRUE(SelectPrinter(queue, DMPAPER_A4, DMORIENT_PORTRAIT));
    const double corner = margin * kPageDpi / 72;
    const QRectF where(corner + boxRect.left, corner + boxRect.top, boxRect.Width(), boxRect.Height());
    const QRect around(boxRect.left - 80, boxRect.top - 80, boxRect.Width() + 160, boxRect.Height() + 160);

    const QList<QImage> preview = PreviewPages(view.get());
    ASSERT_EQ(preview.size(), 3);
    // The whole A4 sheet.
    EXPECT_NEAR(preview[0].width(), 210 / 25.4 * kPageDpi, 1);
    EXPECT_NEAR(preview[0].height(), 297 / 25.4 * kPageDpi, 1);
    {
        SCOPED_TRACE("preview");
        ExpectEdgesAt(InkBox(preview[0], around), where);
    }

    const QString pdf = PrivateCupsDir() + QStringLiteral("/out/%1.pdf").arg(queue);
    QFile::remove(pdf);
    const int before = CompletedJobs(queue);
    ASSERT_GE(before, 0);
    PrintDialogs d;
    d.print = [&](QPrinter* p, int, int, QWidget*) { return p->printerName() == queue; };
    SetPrintDialogs(d);
    view->PrintLayout();
    SetPrintDialogs({});
    ASSERT_TRUE(WaitForCompletedJob(queue, before, [](int ms) { QTest::qWait(ms); }))
        << RunTool(QStringLiteral("cat"), {PrivateCupsDir() + QStringLiteral("/log/error_log")}).toStdString();
    const QImage sheet = ReadPdfPage(pdf, kPageDpi, m_dir.filePath(QStringLiteral("margins-print")));
    ASSERT_FALSE(sheet.isNull());
    {
        SCOPED_TRACE("print");
        ExpectEdgesAt(InkBox(sheet, around), where);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Print to image draws the printable area at the picture's resolution with
// the print scales and offsets, but not stretched, and its offsets count the
// picture's pixels before the scale (on paper they do not scale). At rate 1
// without stretching that is the printed page pixel for pixel.
TEST_F(PrintJobTest, PrintToImageScalesAndMovesThePageButNeverStretchesIt)
{
    doc->m_bPrintBackground = 1;
    texts[0]->m_bReplace = TRUE;
    const CRect boxRect(300, 1150, 700, 1350);
    ASSERT_NE(AddBlackBox(*doc, boxRect), nullptr);
    double w = 0, h = 0;
    ASSERT_TRUE(GetPaperSizeInches(&w, &h));
    const QSize size(RoundToInt(kPageDpi * w), RoundToInt(kPageDpi * h));
    struct Calibration {
        double widthRate, heightRate, horMove, verMove;
        int stretch;
    };
    const Calibration cases[] = {
        {1.0, 1.0, 3.0, -2.0, 0}, {0.8, 1.25, 20.0, 10.0, 0}, {1.0, 1.0, 1.5, 0.0, 2}, {0.8, 1.25, 20.0, 10.0, 1}};
    for (const Calibration& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthRate << " x " << c.heightRate << ", " << c.horMove << " mm, "
                                        << c.verMove << " mm, stretch " << c.stretch);
        doc->m_dWidthRate = c.widthRate;
        doc->m_dHeightRate = c.heightRate;
        doc->m_dHorMove = c.horMove;
        doc->m_dVerMove = c.verMove;
        doc->m_nUnitMode = 0;
        doc->m_nStretchFormat = c.stretch;
        const QString path = PrintToImage(QStringLiteral("page.bmp"));
        const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(saved.size(), size);

        // The picture's pixel x lands at (x + R(dpi x offset)) x R(dpi x rate) / dpi.
        const auto across = [&](int x) {
            return double(x + RoundToInt(kPageDpi * c.horMove / 25.4)) * RoundToInt(kPageDpi * c.widthRate) / kPageDpi;
        };
        const auto down = [&](int y) {
            return double(y + RoundToInt(kPageDpi * c.verMove / 25.4)) * RoundToInt(kPageDpi * c.heightRate) / kPageDpi;
        };
        const QRectF expected(QPointF(across(boxRect.left), down(boxRect.top)),
                              QPointF(across(boxRect.right), down(boxRect.bottom)));
        ExpectEdgesAt(ColourBox(saved, expected.toRect().adjusted(-60, -60, 60, 60), qRgb(0, 0, 0)), expected);
        EXPECT_NE(saved.pixel(size.width() / 4, size.height() / 4), qRgb(255, 255, 255));

        if (c.widthRate == 1.0 && c.heightRate == 1.0 && c.stretch == 0) {
            CPrintInfo info;
            info.bPreview = TRUE;
            ASSERT_TRUE(view->OnPreparePrinting(&info));
            const QImage page = DrawnPage(view.get(), &info, 1, size);
            view->OnEndPrinting(nullptr, &info);
            EXPECT_TRUE(saved == page);
        }
    }
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace

namespace {

// The print-position preview draws the page as it prints: a scale makes the
// texts smaller with everything else, as on paper.
TEST_F(PrintJobTest, PrintPositionPreviewScalesTheTextsAsThePrintDoes)
{
    auto* white = new CImage;
    QImage blank(1000, 1400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(white->CreateFromBitmap(blank, 200, 200));
    delete doc->m_pImage;
    doc->m_pImage = white;
    doc->m_bPrintBackground = 1;
    for (CDrawRect* t : texts)
        t->m_logfont.lfHeight = 60;
    const auto ink = [&](double rate) {
        doc->m_dWidthRate = doc->m_dHeightRate = rate;
        int dark = 0;
        PrintDialogs d;
        d.run = [&](QDialog* dlg) {
            dlg->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
            const QImage shot = dlg->findChild<QWidget*>(QStringLiteral("1255"))->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    dark += qGray(shot.pixel(x, y)) < 160;
            return IDCANCEL;
        };
        SetPrintDialogs(d);
        view->OnPrintPosition();
        SetPrintDialogs({});
        return dark;
    };
    const int full = ink(1.0), half = ink(0.5);
    EXPECT_GT(full, 100);
    // Half the scale, a quarter of the ink (glyph edges round up).
    EXPECT_LT(half, full * 0.45) << full << " " << half;
    EXPECT_GT(half, full * 0.1);
}

} // namespace


// Printed through an unequal calibration, a line of text runs with the scale
// of the axis it is written along, in either writing direction, and starts
// where the mapping puts it.
TEST_F(PrintJobTest, TextsRunWithTheScaleOfTheAxisTheyAreWrittenAlong)
{
    for (CDrawRect* o : texts) {
        o->m_nColumn = 0;
        o->SetText(WString(), FALSE);
    }
    const WString line(u"ご不在時は宅配ボックスへ");
    CDrawRect* across = AddText(doc.get(), CRect(100, 1100, 700, 1160));
    CDrawRect* down = AddText(doc.get(), CRect(850, 100, 910, 700));
    for (CDrawRect* o : {across, down}) {
        o->m_bAutoSize = FALSE;
        o->m_nLine = 1;
        o->m_nHor = 0;
        o->m_nVer = 0;
        o->m_logfont.lfHeight = 40;
    }
    SetFaceName(across->m_logfont, QStringLiteral("ＭＳ ゴシック"));
    SetFaceName(down->m_logfont, QStringLiteral("@ＭＳ ゴシック"));
    down->m_bHoriz = TRUE;
    down->m_nHor = 2;
    across->SetText(line, FALSE);
    down->SetText(line, FALSE);

    // Where a run starts and how far its characters reach from the first to
    // the last one's start, along its writing direction, in points.
    struct Run {
        double start = 0, span = 0;
        bool found = false;
    };
    const auto runOf = [](const QList<Word>& words, const QRectF& region, bool vertical) {
        QRectF all;
        for (const Word& w : words)
            if (region.intersects(w.box))
                all = all.isNull() ? w.box : all | w.box;
        Run r;
        r.found = !all.isNull();
        // The last character is one em long, as long as the run is wide.
        r.start = vertical ? all.top() : all.left();
        r.span = vertical ? all.height() - all.width() : all.width() - all.height();
        return r;
    };
    const QRectF acrossRegion(0, 330, 400, 150), downRegion(250, 0, 160, 330);
    const Pages plain = ReadWords(PrintToPdf(QStringLiteral("plain.pdf")));
    ASSERT_EQ(plain.size(), 1);
    const Run acrossPlain = runOf(plain[0], acrossRegion, false), downPlain = runOf(plain[0], downRegion, true);
    ASSERT_TRUE(acrossPlain.found);
    ASSERT_TRUE(downPlain.found);
    EXPECT_NEAR(downPlain.span, acrossPlain.span, 0.5) << "a line is as long written down as across";

    struct Case {
        double widthRate, heightRate;
    } cases[] = {{0.9, 1.0}, {1.0, 0.9}, {0.8, 1.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthRate << " x " << c.heightRate);
        doc->m_dWidthRate = c.widthRate;
        doc->m_dHeightRate = c.heightRate;
        doc->m_dHorMove = 10;
        doc->m_dVerMove = 5;
        doc->m_nUnitMode = 0;
        const Pages scaled = ReadWords(PrintToPdf(QStringLiteral("scaled.pdf")));
        ASSERT_EQ(scaled.size(), 1);
        const Run a = runOf(scaled[0], acrossRegion, false), d = runOf(scaled[0], downRegion, true);
        ASSERT_TRUE(a.found);
        ASSERT_TRUE(d.found);
        // The scale in force: the window extent is a whole number.
        const double sx = 200.0 / RoundToInt(200 / c.widthRate), sy = 200.0 / RoundToInt(200 / c.heightRate);
        EXPECT_NEAR(a.span / acrossPlain.span, sx, 0.005);
        EXPECT_NEAR(d.span / downPlain.span, sy, 0.005);
        const double mm = 72 / 25.4;
        EXPECT_NEAR(a.start, acrossPlain.start * sx + 10 * mm, 0.5);
        EXPECT_NEAR(d.start, downPlain.start * sy + 5 * mm, 0.5);
    }
}

// Text objects as the text tool makes them (centred both ways, the font
// fitted to the box), bound to columns, print for each record with the size
// and at the place the screen shows for that record.
TEST_F(PrintJobTest, BoundTextsWithTheToolsDefaultsPrintAsTheScreenShowsThem)
{
    ORV_NEED_TOOL("pdftoppm");
    for (CDrawRect* o : texts) {
        o->m_nColumn = 0;
        o->SetText(WString(), FALSE);
    }
    const struct {
        CRect rect;
        int column;
    } bound[] = {{CRect(20, 175, 380, 235), 1}, {CRect(40, 240, 200, 295), 3}};
    QList<CDrawRect*> made;
    for (const auto& b : bound) {
        made << AddText(doc.get(), b.rect);
        ASSERT_TRUE(made.last()->SetColumn(b.column));
    }
    // Pages 1 and 3: the first and the third checked record.
    const struct {
        int page, row;
    } records[] = {{1, 0}, {3, 3}};
    // The screen's ink of each object with the record as the current one,
    // inside the object's frame; seen before the print, which could leave
    // the objects changed.
    QList<QList<QRect>> onScreen;
    for (const auto& rec : records) {
        doc->m_pTable->SetCurrentRow(rec.row);
        doc->ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);
        for (CDrawRect* o : made)
            EXPECT_GT(o->m_logfont.lfHeight, 20) << "the font is not fitted to the box";
        view->viewport()->repaint();
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QList<QRect> boxes;
        for (const auto& b : bound)
            boxes << InkBox(shot, QRect(b.rect.left + 2, b.rect.top + 2, b.rect.Width() - 4, b.rect.Height() - 4));
        onScreen << boxes;
    }
    doc->m_pTable->SetCurrentRow(1);
    doc->ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);

    const QString pdf = PrintToPdf(QStringLiteral("bound.pdf"));
    const Pages words = ReadWords(pdf);
    ASSERT_EQ(words.size(), 3);
    for (int k = 0; k < 2; ++k) {
        const auto& rec = records[k];
        SCOPED_TRACE(testing::Message() << "page " << rec.page);
        const QImage printed = ReadPdfPage(pdf, 200, m_dir.filePath(QStringLiteral("bound%1").arg(rec.page)), rec.page)
                                   .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(printed.isNull());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "column " << bound[i].column);
            const CRect& r = bound[i].rect;
            const QRectF box = OnPaper(r);
            const Word* w = Find(words[rec.page - 1], Record(rec.row, bound[i].column - 1));
            EXPECT_TRUE(w && box.adjusted(-1, -1, 1, 1).contains(w->box)) << "not the record's text in one word";
            const QRect ink = InkBox(printed, QRect(r.left, r.top, r.Width(), r.Height()));
            const QRect seen = onScreen[k][i];
            ExpectInkAsSeen(ink, seen);
        }
    }
}
