// The document's background-image commands: PDF pages through the image open
// dialog's own controls, damaged and endless PDFs, table recognition, skew
// correction, quarter turns and resolution changes.
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <sys/stat.h>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>
#include <optional>
#include "app/bgcommands.h"
#include "app/layboarddoc.h"
#include "apptestenv.h"
#include "components/pdfconv/pdfconv.h"
#include "image/manualdeskewdlg.h"
#include "objects/image.h"
#include "objects/imagelib.h"
#include "image/imageopendialog.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "platform/dib.h"
#include "platform/library.h"
#include "tests/common/files.h"
#include "tests/common/docfixture.h"
#include "tests/common/needs.h"

namespace {

// Pages of 4 x 3 inches; page n has a black 1-inch square n inches from the left.
void writeTwoPages(const QString& path)
{
    QPdfWriter w(path);
    w.setResolution(72);
    w.setPageSize(QPageSize(QSizeF(4, 3), QPageSize::Inch));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    p.fillRect(QRectF(72, 72, 72, 72), Qt::black);
    w.newPage();
    p.fillRect(QRectF(144, 72, 72, 72), Qt::black);
}

QImage pixels(CImage* img)
{
    HGLOBAL h = img->GetDib();
    const void* bits = GlobalLock(h);
    QImage out = PackedDibToImage(bits, GlobalSize(h)).convertToFormat(QImage::Format_RGB32);
    GlobalUnlock(h);
    return out;
}

// A PDF whose page tree lists itself, on which Qt PDF never returns.
QByteArray EndlessPdf()
{
    QByteArray loop = "%PDF-1.4\n";
    QList<int> offsets;
    const QByteArray objs[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] >>"};
    for (int i = 0; i < 3; ++i) {
        offsets << int(loop.size());
        loop += QByteArray::number(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const int xref = int(loop.size());
    loop += "xref\n0 4\n0000000000 65535 f \n";
    for (int o : offsets)
        loop += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    loop += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return loop;
}

BackgroundDialogs openWith(std::function<int(CImageOpenDialog&)> f)
{
    BackgroundDialogs d;
    d.open = std::move(f);
    return d;
}

BackgroundDialogs deskewWith(std::function<int(CManualDeskewDlg&)> f)
{
    BackgroundDialogs d;
    d.deskew = std::move(f);
    return d;
}

template <class T>
T* byId(QWidget* w, int id)
{
    return w->findChild<T*>(QString::number(id));
}

class Background : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        PdfConvSetHelperFolder(QStringLiteral(ORV_BIN_DIR));
        pdf = env.Path(QStringLiteral("form.pdf"));
        writeTwoPages(pdf);
    }
    void TearDown() override { SetBackgroundDialogs({}); }

    // The folder listed first (the dialog lists folders in the background),
    // then the file picked in it.
    void Select(CImageOpenDialog& dlg, const QString& path)
    {
        auto* model = dlg.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dlg.setDirectory(QFileInfo(path).absolutePath());
        if (model->rowCount(model->index(QFileInfo(path).absolutePath())) == 0) {
            ASSERT_TRUE(loaded.wait(10000));
        }
        dlg.selectFile(path);
        if (dlg.m_wndPreview->GetImage() == nullptr)
            dlg.OnSelChange(path);
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // A dialog still open long after the test's steps is a failure, not a hang.
    static void Watchdog(QDialog& dlg)
    {
        QTimer::singleShot(30000, &dlg, [&dlg] {
            ADD_FAILURE() << "the dialog stayed open";
            dlg.reject();
        });
    }

    AppTestEnv env;
    CLayboardDoc doc;
    QString pdf;
};

TEST_F(Background, PdfPageAtItsResolutionThroughTheDialog)
{
    SetBackgroundDialogs(openWith([&](CImageOpenDialog& dlg) {
        Watchdog(dlg);
        QTimer::singleShot(0, &dlg, [&] {
            Select(dlg, pdf);
            EXPECT_EQ(byId<QLabel>(&dlg, 1008)->text(), QStringLiteral("2"));
            EXPECT_TRUE(byId<QWidget>(&dlg, 1009)->isEnabled());
            EXPECT_FALSE(byId<QWidget>(&dlg, 1010)->isEnabled());  // no password needed
            Type(byId<QLineEdit>(&dlg, 1009), QStringLiteral("2"));
            Type(byId<QLineEdit>(&dlg, 1106), QStringLiteral("150"));
            auto* dpi = byId<QLineEdit>(&dlg, 1106);
            EXPECT_TRUE(dlg.m_bChanged);
            QTest::keyClick(dpi, Qt::Key_Return);  // changed: the preview at the new page
            EXPECT_FALSE(dlg.m_bChanged);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.GetPathName(), pdf);
            QTest::keyClick(dpi, Qt::Key_Return);  // unchanged since: Open
        });
        return dlg.exec();
    }));
    doc.OnLoadBackground();
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join('|').toStdString();
    ASSERT_NE(doc.m_pImage, nullptr);
    EXPECT_EQ(doc.m_pImage->GetWidth(), 600);
    EXPECT_EQ(doc.m_pImage->GetHeight(), 450);
    int dx = 0, dy = 0;
    doc.m_pImage->GetResolution(&dx, &dy);
    EXPECT_EQ(dx, 150);
    EXPECT_EQ(dy, 150);
    // Page 2: the square from 2 to 3 inches.
    const QImage img = pixels(doc.m_pImage);
    EXPECT_EQ(img.pixel(375, 225) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(225, 225) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(doc.m_pImage->GetType(), imageBmp);
    EXPECT_TRUE(doc.m_pImage->m_bModified);
    EXPECT_EQ(GetProfileInt(QStringLiteral("Environ"), QStringLiteral("PdfResolution"), 0), 150);
}

// A PDF's name typed into the name box is taken as a click on the file: its
// page controls come on, its page count and preview show, and the
// information line its resolution, the size left blank.
TEST_F(Background, ATypedPdfNameIsTakenWithItsResolutionAndNoSize)
{
    // What the dialog showed, read while it was open and checked once it closed.
    struct Shown {
        bool pageEnabled = false;
        QString pages;
        bool preview = false;
        QString info, infoLine;
        QString infoAt150, infoLineAt150;
    };
    std::optional<Shown> shown;
    SetBackgroundDialogs(openWith([&](CImageOpenDialog& dlg) {
        Watchdog(dlg);
        QTimer::singleShot(0, &dlg, [&] {
            dlg.setDirectory(QFileInfo(pdf).absolutePath());
            auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                dlg.reject();
                return;
            }
            name->setFocus();
            QTest::keyClicks(name, QFileInfo(pdf).fileName());
            Shown s;
            s.pageEnabled = byId<QWidget>(&dlg, 1009)->isEnabled();
            s.pages = byId<QLabel>(&dlg, 1008)->text();
            s.preview = dlg.m_wndPreview->GetImage() != nullptr;
            s.info = dlg.m_strInfo;
            s.infoLine = byId<QLabel>(&dlg, 1418)->text();
            Type(byId<QLineEdit>(&dlg, 1106), QStringLiteral("150"));
            byId<QPushButton>(&dlg, 1431)->click();
            s.infoAt150 = dlg.m_strInfo;
            s.infoLineAt150 = byId<QLabel>(&dlg, 1418)->text();
            shown = s;
            dlg.reject();
        });
        return dlg.exec();
    }));
    doc.OnLoadBackground();
    ASSERT_TRUE(shown.has_value()) << "the dialog did not open, or had no name box";
    EXPECT_TRUE(shown->pageEnabled);
    EXPECT_EQ(shown->pages, QStringLiteral("2"));
    EXPECT_TRUE(shown->preview);
    EXPECT_EQ(shown->info, QStringLiteral("ｻｲｽﾞ :        \n\n解像度(dpi) : 96"));
    EXPECT_EQ(shown->infoLine, shown->info);
    EXPECT_EQ(shown->infoAt150, QStringLiteral("ｻｲｽﾞ :        \n\n解像度(dpi) : 150"));
    EXPECT_EQ(shown->infoLineAt150, shown->infoAt150);
    EXPECT_EQ(doc.m_pImage, nullptr);
}

TEST_F(Background, WrongPasswordIsAskedAgain)
{
    ORV_NEED_TOOL("qpdf");
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    const QString locked = env.Path(QStringLiteral("locked.pdf"));
    ASSERT_EQ(QProcess::execute(qpdf, {"--encrypt", "secret", "owner", "256", "--", pdf, locked}), 0);

    SetBackgroundDialogs(openWith([&](CImageOpenDialog& dlg) {
        Watchdog(dlg);
        QTimer::singleShot(0, &dlg, [&] {
            Select(dlg, locked);
            auto* pw = byId<CPasswordEdit>(&dlg, 1010);
            EXPECT_TRUE(pw->isEnabled());
            EXPECT_TRUE(byId<QLabel>(&dlg, 1008)->text().isEmpty());
            Type(pw, QStringLiteral("wrong"));
            QTest::keyClick(pw, Qt::Key_Return);  // a change: the preview runs
            EXPECT_EQ(byId<QLabel>(&dlg, 1455)->text(), QStringLiteral("パスワード保護されています。"));
            EXPECT_TRUE(pw->m_strPassword.isEmpty());
            EXPECT_TRUE(pw->text().isEmpty());
            Type(pw, QStringLiteral("secret"));
            QTest::keyClick(pw, Qt::Key_Return);
            EXPECT_EQ(byId<QLabel>(&dlg, 1008)->text(), QStringLiteral("2"));
            EXPECT_NE(dlg.m_wndPreview->GetImage(), nullptr);
            QTest::keyClick(pw, Qt::Key_Return);  // no change since the preview: Open
        });
        return dlg.exec();
    }));
    doc.OnLoadBackground();
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join('|').toStdString();
    ASSERT_NE(doc.m_pImage, nullptr);
    EXPECT_EQ(doc.m_pImage->GetWidth(), 384);  // the preset 96 dpi
}

TEST_F(Background, DamagedAndEndlessPdfsAreRefused)
{
    ASSERT_TRUE(doc.LoadBackgroundFile(pdf, 1, 100, QString()));
    CImage* before = doc.m_pImage;

    const QByteArray bytes = ReadAll(pdf);
    ASSERT_FALSE(bytes.isEmpty());
    const QString damaged = env.Path(QStringLiteral("damaged.pdf"));
    ASSERT_TRUE(WriteAll(damaged, bytes.left(bytes.size() / 3)));
    EXPECT_FALSE(doc.LoadBackgroundFile(damaged, 1, 100, QString()));
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], damaged + QStringLiteral("\nを読み込むことが出来ません。"));
    EXPECT_EQ(doc.m_pImage, before);

    // A page tree that lists itself: Qt PDF would never return.
    const QString endless = env.Path(QStringLiteral("endless.pdf"));
    ASSERT_TRUE(WriteAll(endless, EndlessPdf()));
    PdfConvSetTimeLimit(1500);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(doc.LoadBackgroundFile(endless, 1, 100, QString()));
    // Ended by the limit (the message below says unreadable); the bound
    // catches only a load that waited on regardless.
    EXPECT_LT(clock.elapsed(), 60000);
    PdfConvSetTimeLimit(kPdfConvDefaultTimeLimit);
    ASSERT_EQ(env.messages.size(), 2);
    EXPECT_EQ(env.messages[1], endless + QStringLiteral("\nを読み込むことが出来ません。"));
    EXPECT_EQ(doc.m_pImage, before);
}

// The endless PDF picked in the dialog, then Open: the dialog's probes wait
// out the time limit once in all, Open tries once more within a limit of
// its own, and the refusal comes once, from the load.
TEST_F(Background, AnEndlessPdfPickedInTheDialogIsRefusedWithinALimitForTheDialogAndOneForOpen)
{
    const QString endless = env.Path(QStringLiteral("endless.pdf"));
    ASSERT_TRUE(WriteAll(endless, EndlessPdf()));
    constexpr int kLimit = 3000;
    PdfConvSetTimeLimit(kLimit);
    QElapsedTimer clock;
    SetBackgroundDialogs(openWith([&](CImageOpenDialog& dlg) {
        Watchdog(dlg);
        QTimer::singleShot(0, &dlg, [&] {
            clock.start();
            Select(dlg, endless);
            EXPECT_EQ(byId<QLabel>(&dlg, 1455)->text(), QStringLiteral("PDFファイルを読み込むことが出来ません。"));
            dlg.accept();
        });
        return dlg.exec();
    }));
    doc.OnLoadBackground();
    const qint64 all = clock.elapsed();
    PdfConvSetTimeLimit(kPdfConvDefaultTimeLimit);
    EXPECT_EQ(env.messages, QStringList{endless + QStringLiteral("\nを読み込むことが出来ません。")});
    EXPECT_EQ(doc.m_pImage, nullptr);
    // Below three limits: the probes share one.
    EXPECT_LT(all, 2 * kLimit + 2000) << "each step waited out the limit of its own";
    EXPECT_GT(all, kLimit + kLimit / 2) << "Open did not try the file again";
}

// A PDF that ran out of its time limit (a busy machine) is refused at once
// while it stays unchanged, until the user opens it again: then it is tried
// once more, and it loads.
TEST_F(Background, APdfThatRanOutOfTimeLoadsWhenOpenedAgain)
{
    PdfConvSetTimeLimit(1);
    EXPECT_FALSE(doc.LoadBackgroundFile(pdf, 1, 100, QString()));
    PdfConvSetTimeLimit(kPdfConvDefaultTimeLimit);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(doc.LoadBackgroundFile(pdf, 1, 100, QString()));
    EXPECT_LT(clock.elapsed(), 1000) << "not refused at once";
    ASSERT_EQ(env.messages.size(), 2);
    env.messages.clear();
    EXPECT_TRUE(doc.OpenBackgroundFile(pdf, 1, 100, QString()));
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join('|').toStdString();
    ASSERT_NE(doc.m_pImage, nullptr);
    EXPECT_EQ(doc.m_pImage->GetWidth(), 400);  // 6 inches at 100 dpi
}

// A named pipe given as a picture or a PDF is refused at once with its name;
// the background stays.
TEST_F(Background, APipeIsRefusedBeforeItIsRead)
{
    ASSERT_TRUE(doc.LoadBackgroundFile(pdf, 1, 100, QString()));
    CImage* before = doc.m_pImage;
    for (const char* name : {"pipe.bmp", "pipe.jpg", "pipe.pdf"}) {
        SCOPED_TRACE(name);
        env.messages.clear();
        const QString pipe = env.Path(QString::fromLatin1(name));
        ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        EXPECT_FALSE(doc.LoadBackgroundFile(pipe, 1, 100, QString()));
        EXPECT_EQ(env.messages, QStringList{pipe + QStringLiteral("\nは通常のﾌｧｲﾙではないため、開くことができません。")});
        EXPECT_EQ(doc.m_pImage, before);
    }
}

// A white page at 200 dpi with a ruled table of 3 rows and 4 columns (cells of
// 100 x 60 pixels from (100, 100)) and two boxes below it.
void giveFormPicture(CLayboardDoc& doc)
{
    QImage img(900, 700, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 3));
    for (int r = 0; r <= 3; ++r)
        p.drawLine(100, 100 + 60 * r, 500, 100 + 60 * r);
    for (int c = 0; c <= 4; ++c)
        p.drawLine(100 + 100 * c, 100, 100 + 100 * c, 280);
    p.drawRect(150, 450, 200, 80);
    p.drawRect(550, 450, 250, 120);
    p.end();
    ASSERT_TRUE(SetBackground(doc, img));
}

QList<CRect> objectRects(CLayboardDoc& doc)
{
    QList<CRect> out;
    for (CDrawObj* o : doc.m_objects)
        out << o->GetNormalizedRect();
    return out;
}

bool near(const CRect& a, const CRect& b)
{
    return std::abs(a.left - b.left) <= 3 && std::abs(a.top - b.top) <= 3 && std::abs(a.right - b.right) <= 3
        && std::abs(a.bottom - b.bottom) <= 3;
}

TEST_F(Background, RecognitionMakesTextsInTheCells)
{
    HMODULE lib = LoadLibraryFrom(QStringLiteral(ORV_BIN_DIR), QStringLiteral("Recog.so"));
    ASSERT_NE(lib, nullptr);
    auto bmptoMem = GetProcAddressAs<PFN_BmptoMem>(lib, "BmptoMem");
    ASSERT_NE(bmptoMem, nullptr);
    QList<CRect> cells;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            cells << CRect(100 + 100 * c, 100 + 60 * r, 200 + 100 * c, 160 + 60 * r);
    const QList<CRect> boxes = {CRect(150, 450, 350, 530), CRect(550, 450, 800, 570)};

    struct Case {
        bool withRange;
        int expected;
    } cases[] = {{false, 14}, {true, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withRange);
        CLayboardDoc d;
        giveFormPicture(d);
        if (c.withRange) {
            auto* range = new CDrawObj(CRect(90, 90, 510, 290), &d);
            range->m_nKind = kindTableRange;
            d.m_objects.append(range);
        }
        d.RecognizeTables(bmptoMem);
        const QList<CRect> found = objectRects(d);
        ASSERT_EQ(found.size(), c.expected);
        for (CDrawObj* o : d.m_objects)
            EXPECT_EQ(o->m_nKind, kindText);
        QList<CRect> wanted = cells;
        if (!c.withRange)
            wanted += boxes;
        for (const CRect& w : wanted)
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const CRect& f) { return near(f, w); }))
                << w.left << "," << w.top;
        EXPECT_EQ(d.CountTableRanges(), 0);
    }
}

// A finder that finds one cell per call until its call number failFrom, from
// which on it cannot make its search.
WORD g_finderFailure = kRecogOk;
int g_finderCalls = 0, g_finderFailFrom = 1;
DWORD failingFinder(HGLOBAL, CRect* rects, CRect range)
{
    if (++g_finderCalls >= g_finderFailFrom)
        return DWORD(g_finderFailure) << 16;
    rects[0] = CRect(range.left + 1, range.top + 1, range.left + 11, range.top + 11);
    return 1;
}

TEST_F(Background, RecognitionThatCannotSearchSaysWhyAndKeepsTheRangesLeft)
{
    CLayboardApp app;
    struct Case {
        WORD failure;
        const char16_t* message;
    } cases[] = {
        {kRecogBadPicture, u"自動表認識が失敗しました。\n\n画像が壊れているか、大きすぎます。"},
        {kRecogNoMemory, u"自動表認識が失敗しました。\n\nﾒﾓﾘが足りません。"},
        {kRecogFailed, u"自動表認識が失敗しました。\n\n画像を調べることができませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        CLayboardDoc d;
        giveFormPicture(d);
        for (int i = 0; i < 3; ++i) {
            auto* range = new CDrawObj(CRect(100 + 200 * i, 100, 250 + 200 * i, 300), &d);
            range->m_nKind = kindTableRange;
            d.m_objects.append(range);
        }
        g_finderFailure = c.failure;
        g_finderCalls = 0;
        g_finderFailFrom = 2;
        app.m_pfnBmptoMem = failingFinder;
        env.messages.clear();
        env.answers = {IDYES};
        d.OnAutoRecognize();
        // The first range was searched and is gone; the one that failed and
        // the one after it stay for another try.
        EXPECT_EQ(g_finderCalls, 2);
        EXPECT_EQ(d.CountTableRanges(), 2);
        ASSERT_EQ(objectRects(d).size(), 3);
        EXPECT_EQ(d.m_objects[0]->m_nKind, kindText);
        EXPECT_EQ(d.m_objects[0]->GetNormalizedRect(), CRect(101, 101, 111, 111));
        EXPECT_EQ(d.m_objects[1]->GetNormalizedRect(), CRect(300, 100, 450, 300));
        EXPECT_EQ(d.m_objects[2]->GetNormalizedRect(), CRect(500, 100, 650, 300));
        EXPECT_EQ(env.messages,
                  (QStringList{QStringLiteral("「自動表認識」を実行しますか？"), QString::fromUtf16(c.message)}));
    }

    // Without the library the command says so instead of doing nothing.
    CLayboardDoc d;
    giveFormPicture(d);
    app.m_pfnBmptoMem = nullptr;
    env.messages.clear();
    d.OnAutoRecognize();
    EXPECT_EQ(env.messages,
              QStringList{QStringLiteral("認識ﾗｲﾌﾞﾗﾘ Recog.so を読み込めないため、自動表認識を実行できません。")});
    EXPECT_TRUE(d.m_objects.isEmpty());
}

// The row of the darkest pixel in a column.
int darkestRow(const QImage& img, int x)
{
    int best = 0, bestValue = 256;
    for (int y = 0; y < img.height(); ++y) {
        const int v = qGray(img.pixel(x, y));
        if (v < bestValue)
            bestValue = v, best = y;
    }
    return best;
}

TEST_F(Background, SkewIsMeasuredAndCorrectedFromTheUnturnedPicture)
{
    // A long line across the page, then the whole page turned 2.5 degrees clockwise.
    QImage img(1200, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(100, 398, 1000, 4, Qt::black);
    p.end();
    auto* image = new CImage;
    ASSERT_TRUE(image->CreateFromBitmap(img, 200, 200));
    ASSERT_TRUE(image->Rotate(2.5f));
    doc.m_pImage = image;
    const double tilt = std::atan2(darkestRow(pixels(image), 1050) - darkestRow(pixels(image), 150), 900.0) * 57.2957795;
    EXPECT_NEAR(tilt, 2.5, 0.15);

    double measured = 0;
    SetBackgroundDialogs(deskewWith([&](CManualDeskewDlg& dlg) {
        Watchdog(dlg);
        QTimer::singleShot(0, &dlg, [&] {
            const QImage start = pixels(dlg.m_pImage);
            // The end handle dragged down: the line leans clockwise.
            const QRect end = dlg.EndHandle();
            const QPoint from = end.center();
            QTest::mousePress(&dlg, Qt::LeftButton, {}, from);
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 6)), dlg.mapToGlobal(QPointF(from + QPoint(0, 6))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&dlg, &move);
            QTest::mouseRelease(&dlg, Qt::LeftButton, {}, from + QPoint(0, 6));
            // Both ends moved, the other one mirrored about the middle.
            EXPECT_GT(dlg.m_y1, dlg.m_y0 + 8);
            EXPECT_NEAR(dlg.m_dAngle, std::atan(double(dlg.m_y0 - dlg.m_y1) / (dlg.m_x1 - dlg.m_x0)) * 57.29577950560105,
                        1e-9);
            EXPECT_EQ(dlg.m_nTenths, int(dlg.m_dAngle * 10));
            measured = dlg.m_dAngle;
            EXPECT_NE(pixels(dlg.m_pImage), start);  // the preview turned
            // The correction typed in tenths: clockwise tilt, a counter-clockwise turn.
            auto* angle = dlg.findChild<QLineEdit*>(QStringLiteral("1008"));
            angle->selectAll();
            QTest::keyClicks(angle, QStringLiteral("2.5"));
            EXPECT_EQ(dlg.m_nTenths, 25);
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            EXPECT_EQ(pixels(dlg.m_pImage), start);  // given back unturned
        });
        return dlg.exec();
    }));
    doc.OnDeskew();
    EXPECT_LT(measured, -1.5);
    ASSERT_NE(doc.m_hPreDeskewDib, nullptr);
    EXPECT_DOUBLE_EQ(doc.m_dSkewAngle, -2.5);
    const QImage straight = pixels(doc.m_pImage);
    const double rest = std::atan2(darkestRow(straight, 1050) - darkestRow(straight, 150), 900.0) * 57.2957795;
    EXPECT_NEAR(rest, 0.0, 0.1);

    // A second correction turns the unturned picture once by the sum.
    ASSERT_TRUE(doc.ApplyDeskew(-1.0));
    EXPECT_DOUBLE_EQ(doc.m_dSkewAngle, -1.5);
    doc.OnResetDeskew();
    EXPECT_EQ(doc.m_hPreDeskewDib, nullptr);
    EXPECT_EQ(doc.m_dSkewAngle, 0.0);
    EXPECT_NEAR(std::atan2(darkestRow(pixels(doc.m_pImage), 1050) - darkestRow(pixels(doc.m_pImage), 150), 900.0)
                    * 57.2957795,
                2.5, 0.15);
}

TEST_F(Background, QuarterTurnsAndResolution)
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter(&img).fillRect(10, 20, 30, 40, Qt::red);
    ASSERT_TRUE(SetBackground(doc, img));
    const QImage start = pixels(doc.m_pImage);
    doc.m_guides << new CGuideLine(TRUE, 250, &doc) << new CGuideLine(FALSE, 150, &doc)
                 << new CGuideLine(TRUE, 100, &doc);

    doc.OnRotateLeft();
    EXPECT_EQ(doc.m_pImage->GetWidth(), 200);
    EXPECT_EQ(doc.m_pImage->GetHeight(), 300);
    // The vertical guide at 250 lies beyond the new width and is gone.
    ASSERT_EQ(doc.m_guides.size(), 2);
    doc.OnRotateLeft();
    doc.OnRotateLeft();
    doc.OnRotateLeft();
    EXPECT_EQ(pixels(doc.m_pImage), start);
    doc.OnRotateRight();
    EXPECT_EQ(pixels(doc.m_pImage).pixel(174, 15), qRgb(255, 0, 0));  // a quarter turn clockwise
    doc.OnRotateLeft();
    EXPECT_EQ(pixels(doc.m_pImage), start);
    doc.OnRotate180();
    doc.OnRotate180();
    EXPECT_EQ(pixels(doc.m_pImage), start);
    EXPECT_TRUE(doc.IsModified());

    // A resolution change resamples, and forgets the skew correction.
    ASSERT_TRUE(doc.ApplyDeskew(1.0));
    ASSERT_TRUE(doc.ChangeResolution(100));
    EXPECT_EQ(doc.m_pImage->GetWidth(), 150);
    EXPECT_EQ(doc.m_pImage->GetHeight(), 100);
    int dx = 0, dy = 0;
    doc.m_pImage->GetResolution(&dx, &dy);
    EXPECT_EQ(dx, 100);
    EXPECT_EQ(doc.m_hPreDeskewDib, nullptr);
    EXPECT_EQ(doc.m_dSkewAngle, 0.0);
    // Far beyond what fits in memory: refused, the picture kept.
    EXPECT_FALSE(doc.ChangeResolution(3000 * 200));
    EXPECT_EQ(env.messages.value(0), QStringLiteral("背景画像の解像度変更が失敗しました。"));
    EXPECT_EQ(doc.m_pImage->GetWidth(), 150);
}

} // namespace
