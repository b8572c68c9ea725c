// The resolution, save-type and manual skew dialogs, driven through their
// controls.
#include <QDeadlineTimer>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include "image/manualdeskewdlg.h"
#include "objects/image.h"
#include "image/imgdialogs.h"
#include "image/imageopendialog.h"
#include "image/pdfpage.h"
#include "components/pdfconv/pdfconv.h"
#include "platform/dib.h"
#include "platform/msgbox.h"
#include "platform/windowtitle.h"
#include "tests/common/ruledpicture.h"

namespace {

class Messages {
public:
    Messages()
    {
        SetMessageBoxHook([this](const QString& text, UINT) {
            texts << text;
            return IDOK;
        });
    }
    ~Messages() { SetMessageBoxHook({}); }
    QStringList texts;
};

// Runs the dialog; the steps run once it is up and must close it.
template <class D, class F>
int runWith(D& dlg, F steps)
{
    QTimer::singleShot(0, &dlg, [&] {
        // Mouse clicks reach a window only once it is shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        steps();
    });
    QTimer::singleShot(20000, &dlg, [&] {
        ADD_FAILURE() << "the dialog stayed open";
        dlg.done(-1);
    });
    return dlg.exec();
}

TEST(ImageDpiDlg, RangeAndIntegerChecks)
{
    struct Case {
        const char* text;
        bool accepted;
        const char* message;
    } cases[] = {
        {"0", false, "1 から 3000 までの整数を入力してください。"},
        {"3001", false, "1 から 3000 までの整数を入力してください。"},
        {"abc", false, "整数を入力してください。"},
        {"3000", true, nullptr},
        {"1", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Messages m;
        CImageDpiDlg dlg;
        dlg.m_nDpi = 200;
        bool stayedOpen = false;
        const int result = runWith(dlg, [&] {
            auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("1009"));
            EXPECT_EQ(edit->text(), QStringLiteral("200"));
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.text));
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            stayedOpen = dlg.isVisible();
            if (stayedOpen)
                dlg.reject();
        });
        EXPECT_EQ(result == QDialog::Accepted, c.accepted);
        EXPECT_EQ(stayedOpen, !c.accepted);
        if (c.message)
            EXPECT_EQ(m.texts, QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_EQ(dlg.m_nDpi, QString::fromLatin1(c.text).toInt());
    }
}

// Shown, the dialog keeps the width that its whole title needs.
TEST(ImageDpiDlg, TitleIsShownWhole)
{
    CImageDpiDlg dlg;
    int width = 0;
    runWith(dlg, [&] {
        width = dlg.width();
        dlg.reject();
    });
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("背景画像の解像度(dpi)設定"));
    EXPECT_GE(width, TitleBarWidth(dlg.windowTitle()));
}

TEST(ImgTypeDialog, FormatFollowsTheCombo)
{
    CImgTypeDialog dlg(false, QStringLiteral("ovm"), QString(), QStringLiteral("Orvanta (*.ovm)|*.ovm||"), nullptr,
                       imageJpeg);
    auto* combo = dlg.findChild<QComboBox*>(QStringLiteral("1033"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("JPEG 形式"));
    combo->setCurrentIndex(0);
    EXPECT_EQ(dlg.m_nFormat, imageBmp);
    // A save dialog: a new name is possible, an existing one is asked about.
    EXPECT_EQ(dlg.fileMode(), QFileDialog::AnyFile);
    EXPECT_FALSE(dlg.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(EnterNumEdit, DigitsOnly)
{
    CEnterNumEdit edit;
    int enters = 0;
    QObject::connect(&edit, &CEnterNumEdit::enterPressed, [&] { ++enters; });
    QTest::keyClicks(&edit, QStringLiteral("1a2-3."));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_EQ(enters, 1);
}

TEST(PasswordEdit, KeepsWhatIsTypedAnywhere)
{
    CPasswordEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("abd"));
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClicks(&edit, QStringLiteral("c"));
    EXPECT_EQ(edit.m_strPassword, QStringLiteral("abcd"));
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    edit.Clear();
    EXPECT_TRUE(edit.m_strPassword.isEmpty());
}

QImage pixels(CImage& img)
{
    const void* bits = GlobalLock(img.GetDib());
    QImage out = PackedDibToImage(bits, GlobalSize(img.GetDib())).convertToFormat(QImage::Format_RGB32);
    GlobalUnlock(img.GetDib());
    return out;
}

class Deskew : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.fillRect(50, 190, 500, 20, Qt::black);
        p.end();
        ASSERT_TRUE(work.CreateFromBitmap(img, 200, 200));
        start = pixels(work);
        dlg.m_pImage = &work;
    }
    QLineEdit* angle() { return dlg.findChild<QLineEdit*>(QStringLiteral("1008")); }
    void typeAngle(const QString& text)
    {
        angle()->selectAll();
        QTest::keyClicks(angle(), text);
    }
    void step(int times)
    {
        auto* updown = dlg.findChild<QWidget*>(QStringLiteral("1069"));
        auto* button = updown->findChild<QWidget*>(times > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        ASSERT_GT(button->width(), 2) << button->height();
        int clicks = 0;
        auto c = QObject::connect(static_cast<QToolButton*>(button), &QToolButton::clicked, [&] { ++clicks; });
        for (int i = 0; i < std::abs(times); ++i)
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        QObject::disconnect(c);
        EXPECT_EQ(clicks, std::abs(times)) << button->geometry().x() << "," << button->geometry().y() << " "
                                           << button->width() << "x" << button->height();
    }
    CImage work;
    QImage start;
    CManualDeskewDlg dlg;
    Messages m;
};

TEST(DeskewText, TenthsAreShownAsDegrees)
{
    EXPECT_EQ(CManualDeskewDlg::TenthsText(-123), QStringLiteral("-12.3"));
    EXPECT_EQ(CManualDeskewDlg::TenthsText(5), QStringLiteral("0.5"));
    EXPECT_EQ(CManualDeskewDlg::TenthsText(450), QStringLiteral("45.0"));
    EXPECT_EQ(CManualDeskewDlg::TenthsText(0), QStringLiteral("0.0"));
}

TEST_F(Deskew, TypedSteppedAndLimitedAngles)
{
    const int result = runWith(dlg, [&] {
        typeAngle(QStringLiteral("45"));
        EXPECT_EQ(dlg.m_nTenths, 450);
        step(1);  // beyond 45.0: nothing
        EXPECT_EQ(dlg.m_nTenths, 450);
        step(-3);
        EXPECT_EQ(dlg.m_nTenths, 447);
        EXPECT_DOUBLE_EQ(dlg.m_dAngle, 44.7);
        typeAngle(QStringLiteral("45.04"));
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_EQ(m.texts[0], QStringLiteral("-45.0度から45.0度までの角を入力してください。"));
        // Every keystroke counts: "45.0" was taken, "45.04" refused and undone.
        EXPECT_EQ(dlg.m_nTenths, 450);
        EXPECT_EQ(angle()->text(), QStringLiteral("45.0"));
        typeAngle(QStringLiteral("-1.2"));
        EXPECT_EQ(dlg.m_nTenths, -12);
        EXPECT_NE(pixels(work), start);  // the preview shows it turned
        // The other direction keeps the angle (up to the rounding of the ends).
        QTest::mouseClick(dlg.findChild<QWidget*>(QStringLiteral("1072")), Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_FALSE(dlg.m_bHorizontal);
        EXPECT_NEAR(dlg.m_dAngle, -1.2, 0.3);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(pixels(work), start);  // cancel gives the picture back unturned
}

TEST_F(Deskew, DraggingTurnsTheLineAboutTheCentreAndPreviewOffNeverTurns)
{
    const int result = runWith(dlg, [&] {
        // On the box itself (a check box takes clicks on its box and text only).
        QTest::mouseClick(dlg.findChild<QWidget*>(QStringLiteral("1436")), Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_FALSE(dlg.m_bPreview);
        const QPoint from = dlg.StartHandle().center();
        const int y0 = dlg.m_y0, y1 = dlg.m_y1;
        QTest::mousePress(&dlg, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 10)), dlg.mapToGlobal(QPointF(from + QPoint(0, 10))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &move);
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, from + QPoint(0, 10));
        // The start went down, the end up by as much.
        EXPECT_GT(dlg.m_y0, y0);
        EXPECT_LT(dlg.m_y1, y1);
        EXPECT_GT(dlg.m_dAngle, 0.0);
        dlg.repaint();
        EXPECT_EQ(angle()->text(), CManualDeskewDlg::TenthsText(int(dlg.m_dAngle * 10)));
        EXPECT_EQ(pixels(work), start);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_GT(dlg.m_dAngle, 0.5);
    EXPECT_EQ(pixels(work), start);
}

TEST(DeskewPreview, FormLinesStayWholeAtTheDefaultScale)
{
    // The form's lines are what the picture is straightened by: fitted into
    // the preview (about a quarter of its pixels), lines of 2 and 3 pixels
    // must not come apart.
    std::vector<RuledLine> lines;
    CImage work;
    ASSERT_TRUE(work.CreateFromBitmap(RuledPicture(1400, 1000, &lines), 200, 200));
    CManualDeskewDlg dlg;
    dlg.m_pImage = &work;
    dlg.m_bGrid = FALSE;
    QString gap = QStringLiteral("not looked at");
    double scale = 0;
    runWith(dlg, [&] {
        const QRect preview = dlg.findChild<QWidget*>(QStringLiteral("1064"))->geometry();
        scale = double(preview.width()) / 1400;
        const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
        gap = FirstGap(shot, preview.topLeft(), scale, lines,
                       QRegion(dlg.StartHandle().adjusted(-2, -2, 2, 2)) + dlg.EndHandle().adjusted(-2, -2, 2, 2));
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    });
    EXPECT_LT(scale, 0.5);
    EXPECT_TRUE(gap.isEmpty()) << gap.toStdString();
}

} // namespace

// Keys typed while the helper reads a PDF are held back, then go into the
// box they were typed into, in their order: a name and Enter typed while a
// preview converts are not lost.
TEST(PdfWait, KeysTypedDuringTheHelpersWorkReachTheirBoxAfterIt)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter(&writer).drawText(100, 100, QStringLiteral("page"));
    }
    PdfConvSetHelperFolder(QStringLiteral(ORV_BIN_DIR));
    QWidget window;
    auto* box = new QLineEdit(&window);
    // An accelerator of the window (Ctrl+K), which a key typed meanwhile may be.
    int saved = 0;
    auto* save = new QAction(&window);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(save);
    QObject::connect(save, &QAction::triggered, [&] { ++saved; });
    window.show();
    window.activateWindow();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTimer::singleShot(0, box, [&] {
        QTest::keyClicks(box, QStringLiteral("ab"));
        QTest::keyClick(box, Qt::Key_K, Qt::ControlModifier);
    });
    ASSERT_EQ(CountPdfPages(pdf, QString()), 1);
    EXPECT_EQ(box->text(), QString()) << "typed into the box while the helper worked";
    EXPECT_EQ(saved, 0) << "a command ran while the helper worked";
    // The offscreen platform gives the focus to every window shown, the
    // wait window too once the helper takes long (the X server does not:
    // that window takes no focus), and not back when it goes; the window
    // manager's part is to give it back.
    if (!window.isActiveWindow())
        window.activateWindow();
    // The held keys go on from the event loop, one by one.
    QDeadlineTimer deadline(10000);
    while ((box->text() != QStringLiteral("ab") || saved != 1) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(box->text(), QStringLiteral("ab"));
    EXPECT_EQ(saved, 1);
}
