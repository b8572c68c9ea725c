// The source manager driven through DSM_Entry the way the TWAIN session drives it,
// against SANE's test backend with a configuration folder of the test's own.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include "components/twain/sanescan.h"
#include "components/twain/twain.h"
#include "platform/dib.h"
#include "platform/profile.h"
#include "tests/common/childprocess.h"
#include "tests/common/files.h"

namespace {

// SANE_CONFIG_DIR pointing at a folder with dll.conf and test.conf of our own.
// SANE keeps the folder it found first for the whole process, so there is one
// folder per process and each test rewrites the files in it; the backends read
// them again at every sane_init.
class SaneConfig {
public:
    explicit SaneConfig(const QByteArray& testConf, const QByteArray& backends = "test\n")
    {
        static QTemporaryDir dir;
        m_dir = &dir;
        Write("dll.conf", backends);
        Write("test.conf", "number_of_devices 2\ndepth 8\ngeometry_max 300.0\ntest-picture \"Color pattern\"\n"
                               + testConf);
        qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
    }

private:
    void Write(const char* name, const QByteArray& text)
    {
        WriteAll(m_dir->filePath(QString::fromLatin1(name)), text);
    }
    QTemporaryDir* m_dir;
};

// The application's side: its identity, the source's identity and the message
// pre-translation that hands every event to the enabled source.
class App : public QObject {
public:
    App()
    {
        std::strcpy(app.ProductName, "tests");
        app.ProtocolMajor = 1;
        app.ProtocolMinor = 6;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE;
        qApp->installEventFilter(this);
    }
    ~App() override { qApp->removeEventFilter(this); }

    TW_UINT16 Dsm(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return DSM_Entry(&app, nullptr, DG_CONTROL, dat, msg, data);
    }
    TW_UINT16 Src(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return DSM_Entry(&app, &src, dg, dat, msg, data);
    }
    TW_UINT16 OpenDsm()
    {
        TW_HANDLE parent = nullptr;
        return Dsm(DAT_PARENT, MSG_OPENDSM, &parent);
    }
    TW_UINT16 CloseDsm()
    {
        TW_HANDLE parent = nullptr;
        return Dsm(DAT_PARENT, MSG_CLOSEDSM, &parent);
    }
    TW_UINT16 OpenSource(const char* name = "")
    {
        src = TW_IDENTITY{};
        std::strcpy(src.ProductName, name);
        return Dsm(DAT_IDENTITY, MSG_OPENDS, &src);
    }
    TW_UINT16 Enable(bool showUI)
    {
        TW_USERINTERFACE ui{TW_BOOL(showUI), 0, nullptr};
        const TW_UINT16 rc = Src(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        enabled = rc == TWRC_SUCCESS;
        return rc;
    }
    TW_UINT16 Disable()
    {
        TW_USERINTERFACE ui{0, 0, nullptr};
        const TW_UINT16 rc = Src(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        if (rc == TWRC_SUCCESS)
            enabled = false;
        return rc;
    }
    TW_UINT16 CloseAll()
    {
        if (enabled)
            Disable();
        Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src);
        return CloseDsm();
    }

    // Opens the manager and the source with its dialog: the dialog, null when
    // a step failed.
    QWidget* OpenWithDialog(const char* name);

    // The user closes the scan dialog; the application closes the source and
    // the manager, as a session does after a scan, and opens them again with
    // the dialog: the new dialog, null when it did not open.
    QWidget* CloseAndReopen(QWidget* dlg, const char* name);

    // Runs the event loop until the source signalled `msg`.
    bool WaitFor(TW_UINT16 msg, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (size_t i = 0; i < notices.size(); ++i)
                if (notices[i] == msg) {
                    notices.erase(notices.begin() + long(i));
                    return true;
                }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }

    // One native transfer with its end; the DIB is the caller's.
    HGLOBAL Transfer(TW_PENDINGXFERS* pending, TW_IMAGEINFO* info = nullptr)
    {
        TW_IMAGEINFO ii{};
        EXPECT_EQ(Src(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &ii), TWRC_SUCCESS);
        if (info)
            *info = ii;
        TW_HANDLE h = nullptr;
        EXPECT_EQ(Src(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h), TWRC_XFERDONE);
        EXPECT_EQ(Src(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, pending), TWRC_SUCCESS);
        return static_cast<HGLOBAL>(h);
    }

    TW_IDENTITY app{};
    TW_IDENTITY src{};
    bool enabled = false;
    std::vector<TW_UINT16> notices;
    int passedOn = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!enabled)
            return false;
        TW_QTMESSAGE m{receiver, event};
        TW_EVENT e{&m, MSG_NULL};
        const TW_UINT16 rc = Src(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &e);
        if (e.TWMessage != MSG_NULL)
            notices.push_back(e.TWMessage);
        if (rc != TWRC_DSEVENT)
            ++passedOn;
        return rc == TWRC_DSEVENT;
    }
};

QWidget* ScanDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("scanDialog") && w->isVisible())
            return w;
    return nullptr;
}

QWidget* App::OpenWithDialog(const char* name)
{
    if (OpenDsm() != TWRC_SUCCESS || OpenSource(name) != TWRC_SUCCESS || Enable(true) != TWRC_SUCCESS)
        return nullptr;
    return ScanDialog();
}

QWidget* App::CloseAndReopen(QWidget* dlg, const char* name)
{
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(WaitFor(MSG_CLOSEDSREQ));
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    EXPECT_EQ(ScanDialog(), nullptr);
    EXPECT_EQ(Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(CloseDsm(), TWRC_SUCCESS);
    EXPECT_EQ(OpenDsm(), TWRC_SUCCESS);
    EXPECT_EQ(OpenSource(name), TWRC_SUCCESS);
    EXPECT_EQ(Enable(true), TWRC_SUCCESS);
    return ScanDialog();
}

DibLayout CheckDib(HGLOBAL h)
{
    DibLayout l;
    EXPECT_TRUE(ValidatePackedDib(h, &l));
    return l;
}

LONG PelsPerMeter(HGLOBAL h)
{
    auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
    const LONG v = bih->biXPelsPerMeter;
    EXPECT_EQ(bih->biYPelsPerMeter, v);
    GlobalUnlock(h);
    return v;
}

}  // namespace

TEST(TwainSourceManager, SelectOpenAndScanWithoutTheDialog)
{
    struct Case {
        const char* mode;
        int bitCount;
        TW_INT16 pixelType;
    } cases[] = {{"Color", 24, TWPT_RGB}, {"Gray", 8, TWPT_GRAY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SaneConfig conf(QByteArray("resolution 200.0\nmode ") + c.mode + "\nbr_x 80.0\nbr_y 100.0\n");
        App a;
        ASSERT_EQ(a.OpenDsm(), TWRC_SUCCESS);
        EXPECT_NE(a.app.Id, 0u);

        // The user picks the second test device in our selection dialog.
        QTimer::singleShot(0, [] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("devices"));
            EXPECT_EQ(list->count(), 2);
            list->setCurrentItem(list->findItems(QStringLiteral("(test:1)"), Qt::MatchEndsWith).value(0));
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        });
        TW_IDENTITY chosen{};
        ASSERT_EQ(a.Dsm(DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
        EXPECT_STREQ(chosen.ProductName, "test:1");
        TW_IDENTITY def{};
        ASSERT_EQ(a.Dsm(DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
        EXPECT_EQ(def.Id, chosen.Id);

        // Id 0 and no product name: the default source.
        ASSERT_EQ(a.OpenSource(), TWRC_SUCCESS);
        EXPECT_STREQ(a.src.ProductName, "test:1");
        ASSERT_EQ(a.Enable(false), TWRC_SUCCESS);
        ASSERT_TRUE(a.WaitFor(MSG_XFERREADY));

        TW_PENDINGXFERS pending{};
        TW_IMAGEINFO info{};
        HGLOBAL dib = a.Transfer(&pending, &info);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(pending.Count, 0);
        EXPECT_EQ(info.XResolution.Whole, 200);
        EXPECT_EQ(info.XResolution.Frac, 0);
        EXPECT_EQ(info.YResolution.Whole, 200);
        EXPECT_EQ(info.PixelType, c.pixelType);
        const DibLayout l = CheckDib(dib);
        EXPECT_EQ(l.bitCount, c.bitCount);
        EXPECT_EQ(l.width, 629);    // 80 mm at 200 dpi
        EXPECT_EQ(l.height, 787);   // 100 mm
        EXPECT_EQ(info.ImageWidth, l.width);
        EXPECT_EQ(info.ImageLength, l.height);
        EXPECT_EQ(PelsPerMeter(dib), 7874);
        GlobalFree(dib);

        // Back in state 5: a second transfer is out of sequence.
        TW_HANDLE h = nullptr;
        EXPECT_EQ(a.Src(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h), TWRC_FAILURE);
        EXPECT_EQ(a.CloseDsm(), TWRC_FAILURE);   // a source is still open
        EXPECT_EQ(a.Disable(), TWRC_SUCCESS);
        EXPECT_EQ(a.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &a.src), TWRC_SUCCESS);
        EXPECT_EQ(a.CloseDsm(), TWRC_SUCCESS);
    }
}

TEST(TwainSourceManager, ScanDialogScansColourAndGreyAndAsksToClose)
{
    SaneConfig conf("resolution 50.0\nmode Gray\n");
    App a;
    QWidget* dlg = a.OpenWithDialog("test:0");
    ASSERT_NE(dlg, nullptr);
    auto* resolution = dlg->findChild<QSpinBox*>(QStringLiteral("resolution"));
    auto* mode = dlg->findChild<QComboBox*>(QStringLiteral("mode"));
    auto* right = dlg->findChild<QDoubleSpinBox*>(QStringLiteral("right"));
    auto* bottom = dlg->findChild<QDoubleSpinBox*>(QStringLiteral("bottom"));
    auto* scan = dlg->findChild<QPushButton*>(QStringLiteral("scan"));
    ASSERT_TRUE(resolution && mode && right && bottom && scan);
    EXPECT_EQ(resolution->value(), 50);   // the device's own setting

    resolution->setValue(200);
    right->setValue(127);   // whole millimetres: the test device rounds to them
    bottom->setValue(127);
    struct Case {
        const char* text;
        int bitCount;
    } cases[] = {{"ｶﾗｰ", 24}, {"ｸﾞﾚｰ", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitCount);
        mode->setCurrentIndex(mode->findText(QString::fromUtf8(c.text)));
        ASSERT_GE(mode->currentIndex(), 0);
        QTest::mouseClick(scan, Qt::LeftButton);
        ASSERT_TRUE(a.WaitFor(MSG_XFERREADY));
        TW_PENDINGXFERS pending{};
        TW_IMAGEINFO info{};
        HGLOBAL dib = a.Transfer(&pending, &info);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(pending.Count, 0);
        EXPECT_EQ(info.XResolution.Whole, 200);
        const DibLayout l = CheckDib(dib);
        EXPECT_EQ(l.bitCount, c.bitCount);
        EXPECT_EQ(l.width, 1000);
        EXPECT_EQ(l.height, 1000);
        EXPECT_EQ(PelsPerMeter(dib), 7874);
        GlobalFree(dib);
        ASSERT_TRUE(QTest::qWaitFor([&] { return scan->isEnabled(); }));
    }

    // Other events pass through to their receivers.
    EXPECT_GT(a.passedOn, 0);

    // Opened again, the dialog shows what the user scanned with.
    QWidget* again = a.CloseAndReopen(dlg, "test:0");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QSpinBox*>(QStringLiteral("resolution"))->value(), 200);
    EXPECT_EQ(again->findChild<QComboBox*>(QStringLiteral("mode"))->currentText(), QStringLiteral("ｸﾞﾚｰ"));
    EXPECT_EQ(a.CloseAll(), TWRC_SUCCESS);
}

TEST(TwainSourceManager, FileDeviceScansItsWholePictureAndTheDialogKeepsTheResolution)
{
    // SANE's file device (Debian's libsane1 ships it as "pnm") has no area
    // options: it reads the whole picture of the file it is given.
    SaneConfig conf("", "pnm\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.pgm"));
    QImage picture(300, 200, QImage::Format_Grayscale8);
    picture.fill(255);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x)
            picture.scanLine(y)[x] = 20;
    ASSERT_TRUE(picture.save(file, "PGM"));

    App a;
    QWidget* dlg = a.OpenWithDialog("pnm:0");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QDoubleSpinBox*>(QStringLiteral("left")), nullptr);
    auto* resolution = dlg->findChild<QComboBox*>(QStringLiteral("resolution"));
    auto* path = dlg->findChild<QLineEdit*>(QStringLiteral("file"));
    ASSERT_TRUE(resolution && path);
    EXPECT_EQ(resolution->currentData().toInt(), 75);   // the device's own setting
    resolution->setCurrentIndex(resolution->findData(200.0));
    ASSERT_GE(resolution->currentIndex(), 0);
    path->setText(file);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("scan")), Qt::LeftButton);
    ASSERT_TRUE(a.WaitFor(MSG_XFERREADY)) << dlg->findChild<QLabel*>(QStringLiteral("status"))->text().toStdString();
    TW_PENDINGXFERS pending{};
    TW_IMAGEINFO info{};
    HGLOBAL dib = a.Transfer(&pending, &info);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(info.XResolution.Whole, 200);
    const DibLayout l = CheckDib(dib);
    EXPECT_EQ(l.width, 300);
    EXPECT_EQ(l.height, 200);
    EXPECT_EQ(l.bitCount, 8);
    const auto* row = static_cast<const unsigned char*>(GlobalLock(dib)) + l.bitsOffset;
    EXPECT_EQ(row[10], 20);
    EXPECT_EQ(row[290], 255);
    GlobalUnlock(dib);
    GlobalFree(dib);

    // Opened again: the resolution and the file the user scanned with.
    QWidget* again = a.CloseAndReopen(dlg, "pnm:0");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QComboBox*>(QStringLiteral("resolution"))->currentData().toInt(), 200);
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("file"))->text(), file);
    EXPECT_EQ(a.CloseAll(), TWRC_SUCCESS);
}

namespace {

// A grey page for the file device.
QString WriteGreyPage(const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("page.pgm"));
    QImage picture(300, 200, QImage::Format_Grayscale8);
    picture.fill(128);
    return picture.save(file, "PGM") ? file : QString();
}

// One run of the program's scanning: the file device's dialog, 200 dpi and
// the file named in ORV_SCAN_FILE, one page scanned, the dialog closed.
const bool kScanRunRegistered = RegisterChildProcess("scan-once-with-the-file-device", [] {
    App a;
    QWidget* dlg = a.OpenWithDialog("pnm:0");
    auto* resolution = dlg ? dlg->findChild<QComboBox*>(QStringLiteral("resolution")) : nullptr;
    auto* path = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("file")) : nullptr;
    if (!resolution || !path || resolution->findData(200.0) < 0)
        return 3;
    resolution->setCurrentIndex(resolution->findData(200.0));
    path->setText(qEnvironmentVariable("ORV_SCAN_FILE"));
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("scan")), Qt::LeftButton);
    if (!a.WaitFor(MSG_XFERREADY))
        return 4;
    TW_PENDINGXFERS pending{};
    TW_IMAGEINFO info{};
    if (HGLOBAL dib = a.Transfer(&pending, &info))
        GlobalFree(dib);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    a.CloseAll();
    FlushProfile();
    return 0;
});

}  // namespace

// A run scans with the file device at 200 dpi from a file; the next run's
// dialog comes back with that resolution and that file.
TEST(TwainSourceManager, TheScanDialogKeepsTheResolutionAndTheFileForTheNextRun)
{
    SaneConfig conf("", "pnm\n");
    QTemporaryDir dir;
    const QString file = WriteGreyPage(dir);
    ASSERT_FALSE(file.isEmpty());
    // Both runs with settings of their own, which no other test wrote.
    const QByteArray config = QFile::encodeName(dir.filePath(QStringLiteral("config")));
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_SCAN_FILE"), file);
    StartChildProcess(run, "scan-once-with-the-file-device", env);
    const bool ended = run.waitForFinished(60000);

    // The settings file as the next start reads it.
    SetProfileFile(QFile::decodeName(config) + QString::fromUtf16(u"/Tavrel/Orvanta Vista対応版.ini"));
    {
        App a;
        QWidget* dlg = a.OpenWithDialog("pnm:0");
        if (ended && run.exitCode() == 0 && dlg) {
            EXPECT_EQ(dlg->findChild<QComboBox*>(QStringLiteral("resolution"))->currentData().toInt(), 200);
            EXPECT_EQ(dlg->findChild<QLineEdit*>(QStringLiteral("file"))->text(), file);
        }
        EXPECT_EQ(a.CloseAll(), TWRC_SUCCESS);
    }
    FlushProfile();
    qputenv("XDG_CONFIG_HOME", oldConfig);
    SetProfileFile(QString());
    EXPECT_TRUE(ended);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
}

// The file device announces a 16-bit picture as 8-bit lines and sends twice
// the bytes: the page is refused with the reason, and no page is offered.
TEST(TwainSourceManager, AFrameOfAnotherSizeThanTheDeviceAnnouncedIsRefused)
{
    SaneConfig conf("", "pnm\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("deep.ppm"));
    QByteArray ppm("P6\n4 3\n65535\n");
    for (int i = 0; i < 4 * 3 * 3; ++i)
        ppm.append(char(i * 7)).append(char(0x40));
    ASSERT_TRUE(WriteAll(file, ppm));

    App a;
    QWidget* dlg = a.OpenWithDialog("pnm:0");
    ASSERT_NE(dlg, nullptr);
    dlg->findChild<QLineEdit*>(QStringLiteral("file"))->setText(file);
    auto* scan = dlg->findChild<QPushButton*>(QStringLiteral("scan"));
    auto* status = dlg->findChild<QLabel*>(QStringLiteral("status"));
    QTest::mouseClick(scan, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->isEnabled() && !status->text().isEmpty(); }, 10000));
    EXPECT_EQ(status->text(), QStringLiteral("ｽｷｬﾅから届いた画像の大きさが、ｽｷｬﾅの知らせた大きさと合わないため、取り込みませんでした。"));
    EXPECT_FALSE(a.WaitFor(MSG_XFERREADY, 300));
    EXPECT_EQ(a.CloseAll(), TWRC_SUCCESS);
}

namespace {

// Starts a feeder scan of small pages from the dialog and waits until the
// source has read them all.
void StartFeeder(App& a, const char* mode, QPushButton** scanOut)
{
    QWidget* dlg = a.OpenWithDialog("test:0");
    ASSERT_NE(dlg, nullptr);
    auto* source = dlg->findChild<QComboBox*>(QStringLiteral("source"));
    ASSERT_NE(source, nullptr);
    source->setCurrentIndex(source->findText(QStringLiteral("Automatic Document Feeder")));
    ASSERT_GE(source->currentIndex(), 0);
    dlg->findChild<QSpinBox*>(QStringLiteral("resolution"))->setValue(50);
    auto* modes = dlg->findChild<QComboBox*>(QStringLiteral("mode"));
    modes->setCurrentIndex(modes->findText(QString::fromUtf8(mode)));
    dlg->findChild<QDoubleSpinBox*>(QStringLiteral("left"))->setValue(0);
    dlg->findChild<QDoubleSpinBox*>(QStringLiteral("top"))->setValue(0);
    dlg->findChild<QDoubleSpinBox*>(QStringLiteral("right"))->setValue(10);
    dlg->findChild<QDoubleSpinBox*>(QStringLiteral("bottom"))->setValue(10);
    auto* scan = dlg->findChild<QPushButton*>(QStringLiteral("scan"));
    QTest::mouseClick(scan, Qt::LeftButton);
    EXPECT_FALSE(scan->isEnabled());
    ASSERT_TRUE(a.WaitFor(MSG_XFERREADY));
    // The pages go on queuing while the first notice is handled; wait for the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->isEnabled(); }, 10000));
    *scanOut = scan;
}

}  // namespace

TEST(TwainSourceManager, FeederScansUntilEmpty)
{
    SaneConfig conf("resolution 50.0\nmode Gray\n");
    App a;
    QPushButton* scan = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartFeeder(a, "ｸﾞﾚｰ", &scan));
    int pages = 0;
    TW_PENDINGXFERS pending{};
    do {
        HGLOBAL dib = a.Transfer(&pending);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(CheckDib(dib).width, 19);   // 10 mm at 50 dpi
        GlobalFree(dib);
        ++pages;
        ASSERT_LE(pages, 20);
    } while (pending.Count != 0);
    EXPECT_EQ(pages, 10);   // the test backend's feeder holds ten sheets
    EXPECT_FALSE(a.WaitFor(MSG_XFERREADY, 200));
    EXPECT_EQ(a.CloseAll(), TWRC_SUCCESS);
}

TEST(TwainSourceManager, ThreeFeederPagesThenCancel)
{
    SaneConfig conf("resolution 50.0\nmode Color\n");
    App a;
    QPushButton* scan = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartFeeder(a, "ｶﾗｰ", &scan));
    TW_PENDINGXFERS pending{};
    for (int i = 0; i < 3; ++i) {
        HGLOBAL dib = a.Transfer(&pending);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(CheckDib(dib).bitCount, 24);
        GlobalFree(dib);
        EXPECT_EQ(pending.Count, 9 - i);
    }
    ASSERT_EQ(a.Src(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    // Nothing of the dropped pages comes back.
    TW_HANDLE h = nullptr;
    EXPECT_EQ(a.Src(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h), TWRC_FAILURE);
    EXPECT_FALSE(a.WaitFor(MSG_XFERREADY, 200));
    EXPECT_EQ(a.CloseAll(), TWRC_SUCCESS);
}

TEST(TwainSourceManager, WithoutDevicesTheDefaultSourceCannotBeOpened)
{
    SaneConfig conf("", "");
    App a;
    ASSERT_EQ(a.OpenDsm(), TWRC_SUCCESS);
    TW_IDENTITY def{};
    EXPECT_EQ(a.Dsm(DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_FAILURE);
    EXPECT_EQ(a.OpenSource(), TWRC_FAILURE);
    // The selection dialog lists nothing and can only be cancelled.
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->findChild<QListWidget*>(QStringLiteral("devices"))->count(), 0);
        EXPECT_FALSE(dlg->findChild<QPushButton*>(QStringLiteral("ok"))->isEnabled());
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    TW_IDENTITY chosen{};
    EXPECT_EQ(a.Dsm(DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_CANCEL);
    EXPECT_EQ(a.CloseDsm(), TWRC_SUCCESS);
}

TEST(TwainSourceManager, CallsOutOfSequenceFail)
{
    SaneConfig conf("");
    App a;
    TW_IDENTITY def{};
    EXPECT_EQ(a.Dsm(DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_FAILURE);   // manager not open
    ASSERT_EQ(a.OpenDsm(), TWRC_SUCCESS);
    EXPECT_EQ(a.OpenDsm(), TWRC_FAILURE);
    ASSERT_EQ(a.OpenSource("test:0"), TWRC_SUCCESS);
    TW_IDENTITY second{};
    std::strcpy(second.ProductName, "test:1");
    EXPECT_EQ(a.Dsm(DAT_IDENTITY, MSG_OPENDS, &second), TWRC_FAILURE);   // one source at a time
    EXPECT_EQ(a.Disable(), TWRC_FAILURE);   // not enabled
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(a.Src(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    // An event that is not the source's own is not consumed.
    QEvent ev(QEvent::User);
    TW_QTMESSAGE m{qApp, &ev};
    TW_EVENT e{&m, MSG_XFERREADY};
    EXPECT_EQ(a.Src(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &e), TWRC_NOTDSEVENT);
    EXPECT_EQ(e.TWMessage, MSG_NULL);
    EXPECT_EQ(a.CloseAll(), TWRC_SUCCESS);
}

TEST(TwainSourceManager, FailedScanWithoutTheDialogAsksToClose)
{
    // Without a window of its own the source has nowhere to show the error.
    // A picture small enough for the pipe: the test backend's reader thread
    // has ended by the cancel that follows the error, since cancelling it
    // while it writes can leave the C library's allocator locked.
    SaneConfig conf("read-status-code \"SANE_STATUS_IO_ERROR\"\nbr_x 10.0\nbr_y 10.0\n");
    App a;
    ASSERT_EQ(a.OpenDsm(), TWRC_SUCCESS);
    ASSERT_EQ(a.OpenSource("test:0"), TWRC_SUCCESS);
    ASSERT_EQ(a.Enable(false), TWRC_SUCCESS);
    ASSERT_TRUE(a.WaitFor(MSG_CLOSEDSREQ));
    EXPECT_TRUE(a.notices.empty());   // no transfer was announced
    EXPECT_EQ(a.CloseAll(), TWRC_SUCCESS);
}
