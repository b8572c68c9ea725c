// The page range of a layout print through Qt's own print dialog, as the user
// types it into the dialog's boxes: on the PDF file output and on a queue of
// the test's own, read back with the poppler tools; the table object's
// records page by page.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include "tests/common/modal.h"
#include "tests/common/privatecups.h"
#include "tests/common/tableobject.h"
#include "objects/imagelib.h"
#include "platform/library.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "platform/printutil.h"
#include "table/table.h"
#include "view/printjob.h"
#include "viewfixture.h"
#include "tests/common/needs.h"
#include "tests/common/pdfpage.h"

namespace {

const bool s_cups = PreparePrivateCups();
const QString kQueue = QStringLiteral("Orv_Range");
// A queue whose filters print what the job asks of them, the pages it lists too.
const QString kFiltered = QStringLiteral("Orv_Filtered");

QString Record(int row, int col)
{
    return QStringLiteral("記録%1の%2").arg(row + 1).arg(QChar(u'あ' + col));
}

// What Qt's page boxes offered when the dialog showed.
struct Offered {
    int min = 0, max = 0, from = 0, to = 0;
};

// Qt's dialog as the user fills it in: the PDF file (when pdf is not empty)
// or the queue, the range typed into the page boxes ("2", "2") or the page
// list (list not empty), then its print button.
struct Filling {
    QString pdf;
    QString from, to;
    QString list;
    QString queue = kQueue;
};

void Fill(QPrintDialog* dlg, const Filling& f, Offered* offered)
{
    auto* from = dlg->findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dlg->findChild<QSpinBox*>(QStringLiteral("to"));
    ASSERT_TRUE(from && to);
    *offered = {from->minimum(), from->maximum(), from->value(), to->value()};
    EXPECT_EQ(to->minimum(), from->minimum());
    EXPECT_EQ(to->maximum(), from->maximum());
    auto* printers = dlg->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    for (int i = 0; i < printers->count(); ++i)
        if (f.pdf.isEmpty() ? printers->itemText(i) == f.queue : printers->itemText(i).contains(QStringLiteral("PDF")))
            printers->setCurrentIndex(i);
    if (!f.pdf.isEmpty())
        dlg->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(f.pdf);
    const auto type = [](QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    if (!f.list.isEmpty()) {
        dlg->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->click();
        type(dlg->findChild<QLineEdit*>(QStringLiteral("pagesLineEdit")), f.list);
    } else if (!f.from.isEmpty()) {
        dlg->findChild<QRadioButton*>(QStringLiteral("printRange"))->click();
        type(from, f.from);
        type(to, f.to);
    }
    // A refusal of the dialog shows a message box over it: one is closed.
    QTimer refusal;
    QObject::connect(&refusal, &QTimer::timeout, [&refusal] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusal.stop();
            ADD_FAILURE() << box->windowTitle().toStdString() << ": " << box->text().toStdString();
            box->reject();
        }
    });
    refusal.start(20);
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    refusal.stop();
    if (dlg->isVisible()) {
        ADD_FAILURE() << "the print dialog stayed open";
        dlg->reject();
    }
}

class PrintRangeTest : public LoneViewTest {
protected:
    static void SetUpTestSuite()
    {
        s_pCups = new PrivateCups;
        ORV_START_CUPS_FOR_FILTERS(*s_pCups, kQueue, true);
        ASSERT_TRUE(s_pCups->AddQueue(kFiltered, false)) << s_pCups->Why();
    }
    static void TearDownTestSuite()
    {
        delete s_pCups;
        s_pCups = nullptr;
    }

    // Six records of two columns, the second, fourth and sixth checked; a
    // text bound to each column.
    void SetUp() override
    {
        ORV_NEED_TOOL("pdftotext");
        LoneViewTest::SetUp();
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        ResetPrinterDeviceDefaults();
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return IDOK;
        });
        GiveImage(doc.get(), 1000, 1400);
        doc->m_pTable = CTable::CreateDetached(doc.get()).release();
        ASSERT_TRUE(doc->m_pTable->NewTable(6, 2));
        for (int r = 0; r < 6; ++r) {
            doc->m_pTable->SetRowCheck(r, r % 2 == 1);
            for (int c = 0; c < 2; ++c)
                doc->m_pTable->SetCell(r, c, Record(r, c).toStdU16String());
        }
        for (int c = 0; c < 2; ++c) {
            CDrawRect* obj = AddText(doc.get(), CRect(100, 100 + 200 * c, 900, 160 + 200 * c));
            obj->m_logfont.lfHeight = 40;
            obj->m_nHor = 0;
            obj->m_nColumn = c + 1;
            obj->SetText(doc->m_pTable->GetCurrentRowCell(c), FALSE);
        }
        Show(400, 300);
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        LoneViewTest::TearDown();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }

    // The print command with Qt's dialog filled in; what it offered.
    Offered Print(const Filling& f)
    {
        Offered offered;
        WhenShown<QPrintDialog>([&](QPrintDialog* dlg) { Fill(dlg, f, &offered); });
        view->PrintLayout();
        return offered;
    }
    // The same from the preview's print button.
    Offered PrintFromPreview(const Filling& f, int* pShown)
    {
        Offered offered;
        WhenShown<CPrintPreviewDialog>([&](CPrintPreviewDialog* preview) {
            *pShown = preview->Pane()->PageCount();
            WhenShown<QPrintDialog>([&](QPrintDialog* dlg) { Fill(dlg, f, &offered); });
            for (QPushButton* b : preview->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("印刷(&P)..."))
                    b->click();
        });
        view->PrintPreview();
        return offered;
    }
    // The records (0-based rows) whose first column each page shows.
    static QList<QList<int>> RecordsOnPages(const Pages& pages)
    {
        QList<QList<int>> shown;
        for (const QList<Word>& page : pages) {
            QList<int> rows;
            for (int r = 0; r < 6; ++r)
                if (Find(page, Record(r, 0)))
                    rows << r;
            shown << rows;
        }
        return shown;
    }
    // The print command with the dialog filled in for the queue; the job as
    // the queue completed it, kept in its spool folder as the program sent
    // it (empty when none came).
    QString PrintOnQueue(const Filling& f)
    {
        const QStringList before = SpooledJobFiles();
        const int done = CompletedJobs(kQueue);
        if (done < 0)
            return QString();
        Print(f);
        return NewlySpooledJob(kQueue, before, done, [](int ms) { QTest::qWait(ms); });
    }

    static PrivateCups* s_pCups;
    QTemporaryDir m_dir;
    QStringList messages;
};
PrivateCups* PrintRangeTest::s_pCups = nullptr;

// Qt's page boxes offer every page of the print, from the first to the last,
// from the print command and from the preview's print button alike; the
// range typed into them is what prints: pages 2 to 2 are record 4 alone.
TEST_F(PrintRangeTest, PageBoxesOfQtsDialogOfferEveryPageAndPrintTheRangeTyped)
{
    struct Case {
        bool fromPreview;
        QString from, to;
        QList<QList<int>> records;
    } cases[] = {
        {false, QStringLiteral("2"), QStringLiteral("2"), {{3}}},
        {false, QStringLiteral("1"), QStringLiteral("2"), {{1}, {3}}},
        {true, QStringLiteral("2"), QStringLiteral("3"), {{3}, {5}}},
        {false, QString(), QString(), {{1}, {3}, {5}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString pdf = m_dir.filePath(QStringLiteral("range%1.pdf").arg(n++));
        int shown = 0;
        const Filling f{pdf, c.from, c.to, QString()};
        const Offered offered = c.fromPreview ? PrintFromPreview(f, &shown) : Print(f);
        if (c.fromPreview) {
            EXPECT_EQ(shown, 3);
        }
        EXPECT_EQ(offered.min, 1);
        EXPECT_EQ(offered.max, 3);
        EXPECT_EQ(offered.from, 1);
        EXPECT_EQ(offered.to, 3);
        const Pages pages = ReadWords(pdf);
        EXPECT_EQ(RecordsOnPages(pages), c.records);
        // Both bound texts of the record are on its page.
        for (int p = 0; p < std::min(pages.size(), c.records.size()); ++p)
            EXPECT_TRUE(Find(pages[p], Record(c.records[p].value(0), 1))) << "page " << p + 1;
    }
}

// The largest table but one, every record checked, a table object of five
// rows with "表ｵﾌﾞｼﾞｪｸﾄを表示状態で印刷" off: the boxes offer its 13107 pages,
// and page 80 alone prints records 396 to 400 in the table object.
TEST_F(PrintRangeTest, PageBoxesOfferEveryPageOfTheLargestTable)
{
    constexpr int kRecords = 65534;
    ASSERT_TRUE(doc->m_pTable->NewTable(kRecords, 2));
    for (int r = 0; r < kRecords; ++r) {
        doc->m_pTable->SetRowCheck(r, TRUE);
        doc->m_pTable->SetCell(r, 1, Record(r, 1).toStdU16String());
    }
    CDrawBook* book = MakeTableObject(CRect(100, 600, 900, 1100), doc.get(), 1, 800, 5);
    book->m_columns[0].nColumn = 2;
    ASSERT_TRUE(doc->AddObject(book));
    doc->m_bPrintTableAsShown = FALSE;
    const QString pdf = m_dir.filePath(QStringLiteral("large.pdf"));
    const Offered offered = Print({pdf, QStringLiteral("80"), QStringLiteral("80"), QString()});
    EXPECT_EQ(offered.max, 13107);
    EXPECT_EQ(offered.to, 13107);
    const Pages pages = ReadWords(pdf);
    ASSERT_EQ(pages.size(), 1);
    for (int r = 394; r <= 401; ++r)
        EXPECT_EQ(!!Find(pages[0], Record(r, 1)), r >= 395 && r <= 399) << "record " << r + 1;
}

// Qt's page list (a queue's own way to pick pages) prints the pages listed,
// each once: the program sends only them, and the queue prints the whole job.
TEST_F(PrintRangeTest, PageListOfQtsDialogPrintsThePagesListedOnTheQueue)
{
    ORV_NEED_TOOL("pdfinfo");
    const struct {
        QString list;
        QList<QList<int>> records;
    } cases[] = {
        {QStringLiteral("2-3"), {{3}, {5}}},
        {QStringLiteral("1,3"), {{1}, {5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        const QString job = PrintOnQueue({QString(), QString(), QString(), c.list});
        ASSERT_FALSE(job.isEmpty()) << RunTool(QStringLiteral("cat"), {PrivateCupsDir() + QStringLiteral("/log/error_log")}).toStdString();
        EXPECT_EQ(RecordsOnPages(ReadWords(job)), c.records);
    }
    // A queue that would pick the listed pages from the job prints the job
    // as it came: both pages.
    const QString out = PrivateCupsDir() + QStringLiteral("/out/job.prn");
    QFile::remove(out);
    const int filtered = CompletedJobs(kFiltered);
    ASSERT_GE(filtered, 0);
    Print({QString(), QString(), QString(), QStringLiteral("2-3"), kFiltered});
    ASSERT_TRUE(WaitForCompletedJob(kFiltered, filtered, [](int ms) { QTest::qWait(ms); }));
    QByteArray job;
    {
        QFile f(out);
        if (f.open(QIODevice::ReadOnly))
            job = f.readAll();
    }
    EXPECT_EQ(job.count("\n%%Page: "), 2) << RunTool(QStringLiteral("cat"), {PrivateCupsDir() + QStringLiteral("/log/error_log")}).toStdString();

    // The page boxes on the queue as on the file.
    const QString boxes = PrintOnQueue({QString(), QStringLiteral("3"), QStringLiteral("3"), QString()});
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(RecordsOnPages(ReadWords(boxes)), (QList<QList<int>>{{5}}));
}

// A page list that names no page of the three (past the last, or none of
// its pages the document's): the user is told which pages there are, and
// nothing is printed.
TEST_F(PrintRangeTest, PageListNamingNoPageOfTheDocumentIsTold)
{
    for (const QString& list : {QStringLiteral("7-9"), QStringLiteral("4,6")}) {
        SCOPED_TRACE(list.toStdString());
        messages.clear();
        const QStringList before = SpooledJobFiles();
        const Offered offered = Print({QString(), QString(), QString(), list});
        EXPECT_EQ(SpooledJobFiles(), before) << "a job was sent";
        EXPECT_EQ(offered.max, 3);
        EXPECT_EQ(messages, QStringList{QStringLiteral("印刷ﾍﾟｰｼﾞは、1～3の間で設定してください。")});
    }
    messages.clear();
}

// A calculated text (the first column's number plus one) bound to the second
// column: printed and previewed, each page shows its own record's value,
// and the table keeps every cell it had; the merge writes nothing back.
TEST_F(PrintRangeTest, CalculatedBoundTextShowsEachPagesValueAndWritesNoCell)
{
    CTable* table = doc->m_pTable;
    for (int r = 0; r < 6; ++r)
        table->SetCell(r, 0, QString::number(10 * (r + 1)).toStdU16String());
    QList<CDrawObj*> texts;
    for (CDrawObj* obj : doc->GetObjects())
        if (obj->m_nKind == kindText)
            texts << obj;
    ASSERT_EQ(texts.size(), 2);
    table->SetCurrentRow(1);
    doc->ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);
    auto* calc = dynamic_cast<CDrawRect*>(texts[1]);
    calc->m_strExpression = QStringLiteral("n%1+1").arg(texts[0]->m_nFieldNo);
    calc->ParseExpression();
    const auto allCells = [table] {
        QStringList t;
        for (int r = 0; r < table->GetRowCount(); ++r)
            for (int c = 0; c < table->GetColCount(); ++c)
                t << QString::fromStdU16String(table->GetCell(r, c));
        return t;
    };
    const QStringList before = allCells();
    // One page a checked record: rows 1, 3 and 5 hold 20, 40 and 60.
    const QStringList values{QStringLiteral("21"), QStringLiteral("41"), QStringLiteral("61")};

    const QString pdf = m_dir.filePath(QStringLiteral("calc.pdf"));
    Print({pdf, QString(), QString(), QString()});
    const Pages pages = ReadWords(pdf);
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        for (int q = 0; q < 3; ++q)
            EXPECT_EQ(Find(pages[p], values[q]) != nullptr, p == q) << values[q].toStdString();
    }
    EXPECT_EQ(allCells(), before) << "the print wrote into the table";

    QStringList previewed;
    WhenShown<CPrintPreviewDialog>([&](CPrintPreviewDialog* preview) {
        for (int p = 1; p <= preview->Pane()->PageCount(); ++p) {
            preview->Pane()->RenderPage(p, 50);
            previewed << QString::fromStdU16String(calc->GetText());
        }
        preview->reject();
    });
    view->PrintPreview();
    EXPECT_EQ(previewed, values);
    EXPECT_EQ(allCells(), before) << "the preview wrote into the table";
}

// A table object of two rows per page over the second column, a text bound
// to the first: with "表ｵﾌﾞｼﾞｪｸﾄを表示状態で印刷" off each page shows its own
// block of the checked records and the bound text keeps the layout's; with
// it on, every page shows the block the layout shows and the bound text
// takes one record a page. After the print and after the preview, the table
// object shows the layout's block again.
TEST_F(PrintRangeTest, TableObjectShowsEachPagesRecordsAndTheLayoutsAfterwards)
{
    CDrawBook* book = MakeTableObject(CRect(100, 600, 900, 800), doc.get(), 1, 800, 2);
    for (BookColumn& col : book->m_columns) {
        col.nColumn = 2;
        col.bAutoSize = FALSE;
        col.logfont.lfHeight = 30;
        col.nHor = 0;
    }
    ASSERT_TRUE(doc->AddObject(book));
    QList<CDrawObj*> texts;
    for (CDrawObj* obj : doc->GetObjects())
        if (obj->m_nKind == kindText)
            texts << obj;
    ASSERT_EQ(texts.size(), 2);
    texts[1]->m_nColumn = 0;
    texts[1]->SetText(u"固定の文字", FALSE);
    // The layout shows the block from the fourth record (the table's row 3).
    doc->m_pTable->SetCurrentRow(3);
    texts[0]->SetText(doc->m_pTable->GetCurrentRowCell(0), FALSE);
    book->CreateCells(FALSE);
    const auto cells = [&] {
        QStringList t;
        for (int j = 0; j < book->m_nRows; ++j)
            t << QString::fromStdU16String(book->GetCell(0, j)->GetText());
        return t;
    };
    const QStringList shown{Record(3, 1), Record(5, 1)};
    ASSERT_EQ(cells(), shown);
    // The checked records' texts of a column found on a page.
    const auto onPage = [](const QList<Word>& page, int column) {
        QStringList t;
        for (const int r : {1, 3, 5})
            if (Find(page, Record(r, column)))
                t << Record(r, column);
        return t;
    };
    for (const BOOL asShown : {FALSE, TRUE}) {
        SCOPED_TRACE(asShown);
        doc->m_bPrintTableAsShown = asShown;
        const QString pdf = m_dir.filePath(QStringLiteral("book%1.pdf").arg(asShown));
        Print({pdf, QString(), QString(), QString()});
        const Pages pages = ReadWords(pdf);
        if (!asShown) {
            // Page p shows the checked records (p - 1) x 2 + 1 on: 2 and 4,
            // then 6 over an empty row.
            ASSERT_EQ(pages.size(), 2);
            EXPECT_EQ(onPage(pages[0], 1), (QStringList{Record(1, 1), Record(3, 1)}));
            EXPECT_EQ(onPage(pages[1], 1), QStringList{Record(5, 1)});
            for (const QList<Word>& page : pages)
                EXPECT_EQ(onPage(page, 0), QStringList{Record(3, 0)});
        } else {
            ASSERT_EQ(pages.size(), 3);
            const int rows[] = {1, 3, 5};
            for (int p = 0; p < 3; ++p) {
                SCOPED_TRACE(p + 1);
                EXPECT_EQ(onPage(pages[p], 0), QStringList{Record(rows[p], 0)});
                EXPECT_EQ(onPage(pages[p], 1), shown);
            }
        }
        for (const QList<Word>& page : pages)
            EXPECT_TRUE(Find(page, QStringLiteral("固定の文字")));
        EXPECT_EQ(cells(), shown);
        EXPECT_EQ(QString::fromStdU16String(texts[0]->GetText()), Record(3, 0));
        // The preview draws its last page when shown, then closes.
        int count = 0;
        QStringList lastPageCells;
        WhenShown<CPrintPreviewDialog>([&](CPrintPreviewDialog* preview) {
            count = preview->Pane()->PageCount();
            preview->Pane()->RenderPage(count, 50);
            lastPageCells = cells();
            preview->reject();
        });
        view->PrintPreview();
        EXPECT_EQ(count, asShown ? 3 : 2);
        EXPECT_EQ(lastPageCells, asShown ? shown : (QStringList{Record(5, 1), QString()}));
        EXPECT_EQ(cells(), shown);
        EXPECT_EQ(QString::fromStdU16String(texts[0]->GetText()), Record(3, 0));
    }
}

}  // namespace
