// Scanning through the document's command against SANE's test backend, with a
// configuration folder of the test's own: the scan dialog's page becomes the
// background with its resolution; closing the dialog keeps the old one; no
// device gives the scanner message.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include "app/layboardapp.h"
#include "objects/imagelib.h"
#include "platform/dib.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "view/printjob.h"
#include "scanning.h"
#include "viewfixture.h"
#include "tests/common/files.h"

namespace {

// One test device (or none) scanning a colour pattern of 60 x 40 mm.
void configureSane(const QByteArray& testConf, bool withDevice)
{
    ConfigureSane(withDevice ? "test\n" : "",
                  "number_of_devices 1\ndepth 8\ngeometry_max 300.0\nbr_x 60.0\nbr_y 40.0\ntest-picture \"Color pattern\"\n"
                      + testConf);
}

class Scan : public LoneViewTest {
protected:
    void SetUp() override
    {
        LoneViewTest::SetUp();
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages << text;
            return IDOK;
        });
        Show(400, 300);
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        LoneViewTest::TearDown();
    }
    QStringList messages;
};

TEST_F(Scan, ColourAndGreyPagesBecomeTheBackground)
{
    struct Case {
        const char* mode;
        int bitCount;
    } cases[] = {{"Color", 24}, {"Gray", 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        configureSane(QByteArray("resolution 200.0\nmode ") + c.mode + "\n", true);
        CImage* before = doc->m_pImage;
        doc->OnScanImage();
        QWidget* dlg = VisibleScanDialog();
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("scan")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return doc->m_pImage != before; }, 20000));
        ASSERT_NE(doc->m_pImage, nullptr);
        int dx = 0, dy = 0;
        doc->m_pImage->GetResolution(&dx, &dy);
        EXPECT_EQ(dx, 200);
        EXPECT_EQ(dy, 200);
        EXPECT_EQ(doc->m_pImage->GetWidth(), 472);   // 60 mm at 200 dpi
        EXPECT_EQ(doc->m_pImage->GetHeight(), 314);  // 40 mm, as the test backend counts it
        EXPECT_EQ(doc->m_pImage->GetBitCount(), c.bitCount);
        EXPECT_EQ(doc->m_pImage->GetType(), imageBmp);
        EXPECT_TRUE(doc->m_pImage->m_bModified);
        EXPECT_TRUE(doc->IsModified());
        // Only the first page is taken; the session is closed afterwards.
        EXPECT_EQ(view->GetState(), twainPreSession);
        ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleScanDialog() == nullptr; }));
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(Scan, ClosingTheDialogKeepsTheBackground)
{
    configureSane("resolution 100.0\n", true);
    GiveImage(doc.get(), 100, 80);
    CImage* before = doc->m_pImage;
    view->m_bTestSheet = TRUE;
    doc->OnScanImage();
    QWidget* dlg = VisibleScanDialog();
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->GetState() <= twainDsmOpen; }));
    EXPECT_EQ(doc->m_pImage, before);
    EXPECT_FALSE(view->m_bTestSheet);  // a close request ends the test-sheet flow
    EXPECT_TRUE(messages.isEmpty());
}

// A 16-bit picture through SANE's file device, which announces half the bytes
// it sends: the dialog says why, and the background stays.
TEST_F(Scan, AFrameOfAnotherSizeThanAnnouncedKeepsTheBackground)
{
    ConfigureSane("pnm\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("deep.ppm"));
    QByteArray ppm("P6\n4 3\n65535\n");
    ppm.append(QByteArray(4 * 3 * 3 * 2, char(0x40)));
    ASSERT_TRUE(WriteAll(file, ppm));
    GiveImage(doc.get(), 100, 80);
    CImage* before = doc->m_pImage;
    doc->OnScanImage();
    QWidget* dlg = VisibleScanDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->findChild<QLineEdit*>(QStringLiteral("file"))->setText(file);
    auto* status = dlg->findChild<QLabel*>(QStringLiteral("status"));
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("scan")), Qt::LeftButton);
    auto* scan = dlg->findChild<QPushButton*>(QStringLiteral("scan"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->isEnabled() && !status->text().isEmpty(); }, 10000));
    EXPECT_EQ(status->text(), LoadResString(IDS_SCAN_FRAME_MISMATCH));
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->GetState() <= twainDsmOpen; }));
    EXPECT_EQ(doc->m_pImage, before);
    EXPECT_EQ(doc->m_pImage->GetWidth(), 100);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Scan, TestSheetGoesToTheCalibrationNotTheBackground)
{
    configureSane("resolution 100.0\n", true);
    GiveImage(doc.get(), 100, 80);
    CImage* before = doc->m_pImage;
    // The calibration's own dialogs (its result) are answered here.
    int shown = 0;
    PrintDialogs answers;
    answers.run = [&](QDialog*) {
        ++shown;
        return IDOK;
    };
    SetPrintDialogs(answers);
    view->m_bTestSheet = TRUE;
    // The calibration starts the scan through the starter the view installed.
    ASSERT_TRUE(StartTestSheetScan());
    QWidget* dlg = VisibleScanDialog();
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("scan")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->GetState() == twainPreSession; }, 20000));
    SetPrintDialogs({});
    EXPECT_EQ(doc->m_pImage, before);
    EXPECT_FALSE(view->m_bTestSheet);
    // The calibration looked at the page (and said what it found).
    EXPECT_GE(shown + messages.size(), 1);
}

// The scanner's window belongs to the main window even while no window is
// active (a message has just closed): a window without an owner would go
// behind the main window.
TEST_F(Scan, TheScanDialogBelongsToTheMainWindowWhileNoWindowIsActive)
{
    configureSane("resolution 100.0\n", true);
    CLayboardApp app;
    CFrameWnd frame;
    app.m_pMainWnd = &frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    view->m_bTestSheet = TRUE;
    ASSERT_TRUE(StartTestSheetScan());
    QWidget* dlg = VisibleScanDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->parentWidget(), &frame);
    EXPECT_EQ(dlg->windowHandle()->transientParent(), frame.windowHandle());
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->GetState() <= twainDsmOpen; }));
    app.m_pMainWnd = nullptr;
}

TEST_F(Scan, NoDeviceGivesTheScannerMessage)
{
    configureSane("", false);
    doc->OnScanImage();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("ｽｷｬﾅからの読み取りができませんでした。ｽｷｬﾅの接続を確認してください。"));
    EXPECT_EQ(view->GetState(), twainPreSession);
    EXPECT_EQ(doc->m_pImage, nullptr);
}

// The scanner's block is checked before anything is copied from it, and the
// resolution is rounded: 299.99 dpi is written as 300 (11811 pixels per metre).
TEST_F(Scan, SavedDibIsCheckedAndRoundsTheResolution)
{
    view->m_imageInfo.XResolution = TW_FIX32{299, 65535};
    view->m_imageInfo.YResolution = TW_FIX32{299, 65535};
    const int w = 3, h = 2, stride = 4;
    HGLOBAL dib = GlobalAlloc(GHND, 40 + 256 * 4 + stride * h);
    auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    bih->biSize = 40;
    bih->biWidth = w;
    bih->biHeight = h;
    bih->biPlanes = 1;
    bih->biBitCount = 8;
    GlobalUnlock(dib);
    const QString path = m_dir.filePath(QStringLiteral("scan.bmp"));
    ASSERT_TRUE(view->SaveDibToFile(path, dib));
    const QByteArray b = ReadAll(path);
    ASSERT_FALSE(b.isEmpty());
    const auto le32 = [&](int at) { return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24; };
    EXPECT_EQ(le32(10), 14u + 40u + 1024u);  // 256 colours for 8 bits with biClrUsed 0
    EXPECT_EQ(le32(2), quint32(b.size()));
    EXPECT_EQ(le32(14 + 24), 11811u);
    EXPECT_EQ(le32(14 + 28), 11811u);

    // A header that claims more rows than the block holds is refused.
    bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    bih->biHeight = 5000;
    GlobalUnlock(dib);
    EXPECT_FALSE(view->SaveDibToFile(m_dir.filePath(QStringLiteral("bad.bmp")), dib));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("bad.bmp"))));
    GlobalFree(dib);
}

} // namespace

namespace {

// The session's own rules, on the test backend.
TEST_F(Scan, SessionStatesOnEveryPath)
{
    configureSane("resolution 100.0\n", true);
    // Events are never handed to a source below state 5.
    QEvent e(QEvent::User);
    EXPECT_FALSE(view->ProcessMessage(TW_QTMESSAGE{view.get(), &e}));
    ASSERT_TRUE(view->OpenSourceManager(nullptr));
    EXPECT_EQ(view->GetState(), twainDsmOpen);

    // The user cancels the choice of the source: the manager stays open.
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    EXPECT_FALSE(view->SelectSource(nullptr));
    EXPECT_EQ(view->GetState(), twainDsmOpen);

    // Enabled; a second start does nothing more.
    ASSERT_TRUE(view->BeginAcquire(nullptr));
    EXPECT_EQ(view->GetState(), twainSourceEnabled);
    EXPECT_TRUE(view->BeginAcquire(nullptr));
    EXPECT_EQ(view->GetState(), twainSourceEnabled);
    ASSERT_NE(VisibleScanDialog(), nullptr);
    // Closing steps down one state at a time to the loaded manager.
    EXPECT_TRUE(view->CloseSourceManager(nullptr));
    EXPECT_EQ(view->GetState(), twainDsmLoaded);
    EXPECT_TRUE(view->UnloadSourceManager());
    EXPECT_EQ(view->GetState(), twainPreSession);
    ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleScanDialog() == nullptr; }));
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
