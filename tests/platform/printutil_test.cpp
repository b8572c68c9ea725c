// Printers: the paper-code mapping, the PDF file output without a queue, and a real CUPS
// queue of a private cupsd that this test process starts and stops.
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/printsetupdlg.h"
#include "platform/printutil.h"
#include "platform/profile.h"
#include "tests/common/privatecups.h"

namespace {
// Runs during static initialisation, so the private CUPS setup comes before the first test calls
// into the printing code.
const bool s_cups = PreparePrivateCups();

// Gives each test a profile file in a temporary folder of its own and fresh printer defaults. The
// selected printer lives in both places, in the profile's Windows/Device entry and in the device
// defaults, so both have to be isolated or one test's choice would show up in the next.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with a profile path
        // in a folder that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini")));
        ResetPrinterDeviceDefaults();
    }
    void TearDown() override
    {
        // Paper and orientation chosen by a test are dropped while the temporary profile is still
        // current; only then does the profile go back to the default file.
        ResetPrinterDeviceDefaults();
        SetProfileFile(QString());
    }
    // Deleted with the fixture object, which happens after TearDown has pointed the profile away
    // from the file inside it.
    QTemporaryDir m_dir;
};

// Checks the mapping in both directions: code 9 gives A4, and a page size built from A4 gives 9
// again. A new code needs both directions to agree.
TEST(PaperCodes, WindowsCodesMapToPageSizes)
{
    struct Case {
        int code;
        QPageSize::PageSizeId id;
    };
    for (const Case& c : {Case{9, QPageSize::A4}, Case{8, QPageSize::A3}, Case{11, QPageSize::A5},
                          Case{1, QPageSize::Letter}, Case{5, QPageSize::Legal}, Case{13, QPageSize::JisB5},
                          Case{12, QPageSize::JisB4}, Case{43, QPageSize::Postcard}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PaperCodeToPageSize(c.code), c.id);
        EXPECT_EQ(PageSizeToPaperCode(QPageSize(c.id)), c.code);
    }
    // Codes without a paper give Custom instead of falling back to a real size.
    EXPECT_EQ(PaperCodeToPageSize(0), QPageSize::Custom);
    EXPECT_EQ(PaperCodeToPageSize(-1), QPageSize::Custom);
    // A queue's own name for A4 still is A4 by its size.
    EXPECT_EQ(PageSizeToPaperCode(QPageSize(QSize(595, 842), QStringLiteral("Custom A4"))), 9);
    // Sizes here are in points. 595 by 842 is 210 by 297 mm rounded, hence code 9 above; 123 by 77
    // is about 43 by 27 mm, matches no known paper and gives 0.
    EXPECT_EQ(PageSizeToPaperCode(QPageSize(QSize(123, 77), QStringLiteral("odd"))), 0);
}

TEST_F(PrinterTest, DeviceValueNeedsItsCommas)
{
    // Filled beforehand so that an argument left alone can be told from one that was cleared: an
    // entry without commas must not touch it.
    QString name = QStringLiteral("before");
    WriteProfileString(QStringLiteral("Windows"), QStringLiteral("Device"), QStringLiteral("NoComma"));
    GetDefaultPrinterName(name);
    EXPECT_EQ(name, QStringLiteral("before"));
    WriteProfileString(QStringLiteral("Windows"), QStringLiteral("Device"), QStringLiteral("P,CUPS,port"));
    GetDefaultPrinterName(name);
    EXPECT_EQ(name, QStringLiteral("P"));
}

// With no queue (no scheduler, or one without queues) the PDF file output
// is the printer: nothing is listed or selected, yet the settings exist,
// take a document's paper and orientation, and measure that paper.
TEST_F(PrinterTest, WithoutAnyQueueThePdfFileOutputIsThePrinter)
{
    // The two rounds must give the same results, whether the scheduler is absent or merely has no
    // queues. The PrivateCups object is local to the round, so each one starts with a new one.
    for (const bool scheduler : {false, true}) {
        SCOPED_TRACE(scheduler ? "a scheduler without queues" : "no scheduler");
        PrivateCups cups;
        if (scheduler)
            ORV_START_EMPTY_CUPS(cups);
        // The previous round ends with A5 landscape; without this reset the A4 portrait checks
        // below would fail in the second round.
        ResetPrinterDeviceDefaults();
        // Old entries show that the listing empties the names it is given and does not append to
        // them.
        QStringList names{QStringLiteral("stale")}, ports{QStringLiteral("stale")};
        EXPECT_EQ(GetPrinterList(names, ports), 0);
        EXPECT_TRUE(names.isEmpty());
        EXPECT_FALSE(IsPrinterQueueInstalled());
        QStringList papers;
        QList<WORD> codes;
        EXPECT_EQ(GetPaperList(QStringLiteral("Anything"), QString(), &papers, &codes), 0);

        PrinterDeviceDefaults dm;
        ASSERT_TRUE(GetPrinterDeviceDefaults(&dm));
        EXPECT_TRUE(dm.strDeviceName.isEmpty());
        EXPECT_EQ(dm.nPaperSize, DMPAPER_A4);
        EXPECT_EQ(dm.nOrientation, DMORIENT_PORTRAIT);
        double w = 0, h = 0;
        ASSERT_TRUE(GetPaperSizeInches(&w, &h));
        // 210 mm divided by 25.4 is about 8.27 inches, the width of upright A4.
        EXPECT_NEAR(w, 210 / 25.4, 1e-9);
        EXPECT_NEAR(h, 297 / 25.4, 1e-9);

        // An unknown printer is not found; its paper and orientation apply.
        EXPECT_FALSE(SelectPrinter(QStringLiteral("Anything"), 11, DMORIENT_LANDSCAPE));
        QPrinter printer(QPrinter::HighResolution);
        ASSERT_TRUE(CreatePrinterFromDefaults(&printer));
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        ASSERT_TRUE(GetPaperSizeInches(&w, &h));
        // A5 is 148 by 210 mm upright. Landscape swaps the sides, so the width is now 210 mm and
        // the height 148 mm.
        EXPECT_NEAR(w, 210 / 25.4, 1e-9);
        EXPECT_NEAR(h, 148 / 25.4, 1e-9);
        // Without a device context the size is expected at 96 dots per inch: 96 * 210 / 25.4 is
        // about 793.7, and the tolerance of 1 allows for whole pixels.
        EXPECT_NEAR(GetPhysicalPageSize(nullptr).cx, 96 * 210 / 25.4, 1.0);
    }
}

TEST_F(PrinterTest, RealQueueIsListedSelectedAndMeasured)
{
    PrivateCups cups;
    ORV_START_CUPS(cups, QStringLiteral("Orv_Test"));

    QStringList names, ports;
    // Fatal on purpose, since ports[0] is read below and needs an entry.
    ASSERT_EQ(GetPrinterList(names, ports), 1);
    EXPECT_EQ(names, QStringList{QStringLiteral("Orv_Test")});
    EXPECT_EQ(ports, names);

    QStringList papers;
    QList<WORD> codes;
    EXPECT_GT(GetPaperList(QStringLiteral("Orv_Test"), ports[0], &papers, &codes), 0);
    // Names and codes are parallel lists: the code at an index belongs to the paper name at the
    // same index.
    EXPECT_EQ(papers.size(), codes.size());
    EXPECT_TRUE(codes.contains(WORD(9)));
    EXPECT_TRUE(codes.contains(WORD(8)));

    // Selecting the queue makes it the program's printer with paper and
    // orientation as asked.
    EXPECT_TRUE(SelectPrinter(QStringLiteral("Orv_Test"), 11, DMORIENT_LANDSCAPE));
    // The entry has the form name,CUPS,port, and the port repeats the queue name, as in the list
    // above.
    EXPECT_EQ(GetProfileString(QStringLiteral("Windows"), QStringLiteral("Device")),
              QStringLiteral("Orv_Test,CUPS,Orv_Test"));
    PrinterDeviceDefaults dm;
    ASSERT_TRUE(GetPrinterDeviceDefaults(&dm));
    EXPECT_EQ(dm.strDeviceName, QStringLiteral("Orv_Test"));
    EXPECT_EQ(dm.nPaperSize, 11);
    EXPECT_EQ(dm.nOrientation, DMORIENT_LANDSCAPE);

    // A name in another case is not the queue; paper and orientation still
    // apply, negative ones leave them.
    WriteProfileString(QStringLiteral("Windows"), QStringLiteral("Device"), QStringLiteral("Other,CUPS,Other"));
    EXPECT_FALSE(SelectPrinter(QStringLiteral("orv_test"), 9, DMORIENT_PORTRAIT));
    EXPECT_EQ(GetProfileString(QStringLiteral("Windows"), QStringLiteral("Device")),
              QStringLiteral("Other,CUPS,Other"));
    // A negative paper code leaves the orientation alone too: landscape is passed here, yet paper
    // 9 and portrait from the call before remain.
    EXPECT_FALSE(SelectPrinter(QString(), -1, DMORIENT_LANDSCAPE));
    ASSERT_TRUE(GetPrinterDeviceDefaults(&dm));
    EXPECT_EQ(dm.nPaperSize, 9);
    EXPECT_EQ(dm.nOrientation, DMORIENT_PORTRAIT);

    // A4 portrait on a queue that prints the whole sheet.
    double w = 0, h = 0;
    ASSERT_TRUE(GetPaperSizeInches(&w, &h));
    EXPECT_NEAR(w, 210 / 25.4, 1e-9);
    EXPECT_NEAR(h, 297 / 25.4, 1e-9);
    QImage img(10, 10, QImage::Format_RGB32);
    img.setDotsPerMeterX(3937);  // 100 dpi
    img.setDotsPerMeterY(3937);
    CImageDC dc(&img);
    // The expected size uses the context's own resolution, so it holds for whatever the image
    // reports. At 100 dots per inch A4 would be about 827 by 1169.
    const CSize phys = GetPhysicalPageSize(&dc);
    EXPECT_NEAR(phys.cx, dc.GetDeviceCaps(LOGPIXELSX) * 210 / 25.4, 1.0);
    EXPECT_NEAR(phys.cy, dc.GetDeviceCaps(LOGPIXELSY) * 297 / 25.4, 1.0);
    // An empty name selects no queue, but the valid paper and orientation still apply, so the
    // measured width becomes the long side, 297 mm.
    SelectPrinter(QString(), 9, DMORIENT_LANDSCAPE);
    ASSERT_TRUE(GetPaperSizeInches(&w, &h));
    EXPECT_NEAR(w, 297 / 25.4, 1e-9);
}
} // namespace

// The setup dialog sets the program's printer, paper and orientation; it
// prints nothing, and Cancel changes nothing.
TEST_F(PrinterTest, SetupDialogMakesTheChoiceTheProgramsPrinter)
{
    PrivateCups cups;
    ORV_START_CUPS(cups, QStringLiteral("Orv_Test"));
    // The dialog's controls carry their numeric ID in decimal as object name. A missing control
    // gives null, so results need a check before use.
    auto find = [](QDialog& dlg, UINT id) { return dlg.findChild<QWidget*>(QString::number(id)); };
    {
        CPrintSetupDialog dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ﾌﾟﾘﾝﾀの設定"));
        auto* printer = qobject_cast<QComboBox*>(find(dlg, IDC_PRINTSETUP_PRINTER));
        auto* paper = qobject_cast<QComboBox*>(find(dlg, IDC_PRINTSETUP_PAPER));
        ASSERT_TRUE(printer && paper && find(dlg, IDC_PRINTSETUP_PROPERTIES) && find(dlg, IDC_PRINTSETUP_SOURCE));
        EXPECT_EQ(printer->currentText(), QStringLiteral("Orv_Test"));
        EXPECT_EQ(paper->currentText(), QPageSize(QPageSize::A4).name());
        // Orientation and paper are both changed before Cancel, so a dialog that stored choices as
        // they were made would be caught below.
        qobject_cast<QRadioButton*>(find(dlg, IDC_PRINTSETUP_LANDSCAPE))->click();
        paper->setCurrentIndex(paper->findText(QPageSize(QPageSize::A5).name()));
        // findText gives -1 for a paper that is not listed, which would leave the box without a
        // selection; this stops the test before it proves nothing.
        ASSERT_EQ(paper->currentText(), QPageSize(QPageSize::A5).name());
        // click() runs the connected handlers directly, so the dialog needs neither exec() nor to
        // be visible.
        qobject_cast<QPushButton*>(find(dlg, IDCANCEL))->click();
    }
    PrinterDeviceDefaults dm;
    ASSERT_TRUE(GetPrinterDeviceDefaults(&dm));
    EXPECT_EQ(dm.nPaperSize, DMPAPER_A4);
    {
        CPrintSetupDialog dlg;
        qobject_cast<QRadioButton*>(find(dlg, IDC_PRINTSETUP_LANDSCAPE))->click();
        auto* paper = qobject_cast<QComboBox*>(find(dlg, IDC_PRINTSETUP_PAPER));
        paper->setCurrentIndex(paper->findText(QPageSize(QPageSize::A5).name()));
        // The same choices as before, now confirmed. Code 11 below is A5, and the queue name
        // reaches both the defaults and the Device entry.
        qobject_cast<QPushButton*>(find(dlg, IDOK))->click();
    }
    ASSERT_TRUE(GetPrinterDeviceDefaults(&dm));
    EXPECT_EQ(dm.strDeviceName, QStringLiteral("Orv_Test"));
    EXPECT_EQ(dm.nPaperSize, 11);
    EXPECT_EQ(dm.nOrientation, DMORIENT_LANDSCAPE);
    EXPECT_TRUE(GetProfileString(QStringLiteral("Windows"), QStringLiteral("Device")).startsWith(QStringLiteral("Orv_Test,")));
    // Nothing went to the queue.
    EXPECT_TRUE(QDir(PrivateCupsDir() + QStringLiteral("/out")).entryList(QDir::Files).isEmpty());
}
