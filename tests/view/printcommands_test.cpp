// The print commands reach the layout view through the document, whichever
// pane is active, and are enabled only where a page can be printed.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include "objects/imagelib.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "platform/printutil.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "tests/common/needs.h"
#include "tests/common/pdfpage.h"
#include "tests/common/modal.h"
#include "tests/common/privatecups.h"
#include "table/table.h"
#include "view/printjob.h"
#include "viewfixture.h"

namespace {

const bool s_cups = PreparePrivateCups();

BOOL Enabled(CCmdTarget* target, UINT id)
{
    CCmdUI ui(id);
    EXPECT_TRUE(target->OnCmdMsg(id, &ui));
    return ui.m_bEnabled;
}

TEST_F(LoneViewTest, PrintCommandsNeedAnImageAndObjects)
{
    Show(200, 100);
    EXPECT_FALSE(Enabled(doc.get(), ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(doc.get(), ID_PRINT_TO_IMAGE));
    GiveImage(doc.get(), 100, 100);
    EXPECT_FALSE(Enabled(doc.get(), ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(doc.get(), ID_PRINT_POSITION));
    EXPECT_TRUE(Enabled(doc.get(), ID_PRINT_TO_IMAGE));
    AddText(doc.get(), CRect(10, 10, 50, 30));
    for (UINT id : {ID_FILE_PRINT, ID_PRINT_PREVIEW, ID_PRINT_POSITION, ID_AUTO_PRINT_POSITION})
        EXPECT_TRUE(Enabled(doc.get(), id)) << id;
    // Without table data there is no table object to make.
    EXPECT_FALSE(Enabled(doc.get(), ID_CREATE_TABLE_OBJECT));
    EXPECT_FALSE(Enabled(doc.get(), ID_PRINT_TABLE_AS_SHOWN));

    view.reset();
    EXPECT_FALSE(Enabled(doc.get(), ID_FILE_PRINT));
}

enum class Scheduler { None, WithoutQueue };

class NoQueueTest : public LoneViewTest, public ::testing::WithParamInterface<Scheduler> {};

// With no queue to print on, the PDF file output is the printer: Qt's own
// print dialog offers it and prints a page per checked record into the
// file, the preview shows those pages, and print to image saves the first.
TEST_P(NoQueueTest, PrintPreviewAndPrintToImageGoToThePdfFileOutput)
{
    ORV_NEED_TOOL("pdftotext");
    PrivateCups cups;
    if (GetParam() == Scheduler::WithoutQueue)
        ORV_START_EMPTY_CUPS(cups);
    ResetPrinterDeviceDefaults();
    ASSERT_FALSE(IsPrinterQueueInstalled());
    PrinterDeviceDefaults dm;
    ASSERT_TRUE(GetPrinterDeviceDefaults(&dm));
    EXPECT_TRUE(dm.strDeviceName.isEmpty());
    EXPECT_EQ(dm.nPaperSize, DMPAPER_A4);

    // The picture is written through the program's image library.
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    Show(200, 100);
    GiveImage(doc.get(), 400, 300);
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(3, 1));
    for (int r = 0; r < 3; ++r) {
        table->SetCell(r, 0, WStringFromCString(QStringLiteral("Record%1").arg(r + 1)));
        table->SetRowCheck(r, r != 1);
    }
    doc->m_pTable = table.release();
    AddText(doc.get(), CRect(20, 20, 300, 80))->m_nColumn = 1;
    QStringList messages;
    SetMessageBoxHook([&](const QString& text, UINT) {
        messages << text;
        return IDOK;
    });

    // The print dialog: the PDF file is what it prints to; a name typed into
    // its file field and OK.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    bool offered = false;
    WhenShown<QPrintDialog>([&](QPrintDialog* dlg) {
        offered = dlg->printer()->outputFormat() == QPrinter::PdfFormat;
        if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(pdf);
        dlg->accept();
    });
    view->PrintLayout();
    EXPECT_TRUE(offered);
    const Pages pages = ReadWords(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(Find(pages[0], QStringLiteral("Record1")));
    EXPECT_TRUE(Find(pages[1], QStringLiteral("Record3")));
    for (const QList<Word>& page : pages)
        EXPECT_FALSE(Find(page, QStringLiteral("Record2")));

    // The preview opens on the same two pages; its "印刷" closes it and
    // prints them through the print dialog.
    int previewed = -1;
    bool closed = false;
    WhenShown<CPrintPreviewDialog>([&](CPrintPreviewDialog* dlg) {
        previewed = dlg->Pane()->PageCount();
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("印刷(&P)..."))
                b->click();
        WhenShown<QPrintDialog>([&, dlg](QPrintDialog* print) {
            closed = !dlg->isVisible();
            if (auto* name = print->findChild<QLineEdit*>(QStringLiteral("filename")))
                name->setText(pdf);
            print->accept();
        });
    });
    QFile::remove(pdf);
    view->PrintPreview();
    EXPECT_EQ(previewed, 2);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ReadWords(pdf).size(), 2);

    // Print to image: an A4 page at the picture's resolution.
    const QString bmp = dir.filePath(QStringLiteral("page.bmp"));
    PrintDialogs hooks;
    hooks.saveImage = [&](QWidget*, const QString&, int* pFilter) {
        *pFilter = 1;
        return bmp;
    };
    SetPrintDialogs(hooks);
    view->SavePrintImage();
    SetPrintDialogs({});
    const QImage page(bmp);
    ASSERT_FALSE(page.isNull());
    int dpiX = 0, dpiY = 0;
    doc->GetImage()->GetResolution(&dpiX, &dpiY);
    EXPECT_NEAR(page.width(), dpiX * 210 / 25.4, 2);
    EXPECT_NEAR(page.height(), dpiY * 297 / 25.4, 2);

    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    SetMessageBoxHook({});
}

INSTANTIATE_TEST_SUITE_P(Scheduler, NoQueueTest, ::testing::Values(Scheduler::None, Scheduler::WithoutQueue),
                         [](const ::testing::TestParamInfo<Scheduler>& info) {
                             return std::string(info.param == Scheduler::None ? "NoScheduler" : "EmptyScheduler");
                         });

} // namespace
