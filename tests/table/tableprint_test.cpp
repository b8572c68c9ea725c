#include <gtest/gtest.h>
#include "tests/common/modal.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <QRegularExpression>
#include <QPrinter>
#include <QPrintDialog>
#include <QInputMethodEvent>
#include <QSpinBox>
#include <QSet>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include "components/grid/cellpaint.h"
#include "components/grid/spreadpreview.h"
#include "components/grid/spreadprint.h"
#include "components/grid/spreadsheet.h"
#include "platform/msgbox.h"
#include "platform/printutil.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "table/table.h"
#include "table/tableprint.h"
#include "tests/common/privatecups.h"
#include "tests/common/needs.h"
#include "tests/common/pdfwords.h"
#include "tests/common/pdfpage.h"
#include "tests/common/render.h"
#include "components/grid/spreadgrid.h"

namespace {

const bool s_cups = PreparePrivateCups();

class TablePrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini")));
        ResetPrinterDeviceDefaults();
        SetMessageBoxHook([this](const QString& text, UINT) {
            m_messages << text;
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        CTablePrinting::SetDialogHook(nullptr);
        ResetPrinterDeviceDefaults();
        SetProfileFile(QString());
    }
    void startPrinter()
    {
        ORV_START_CUPS(m_cups, QStringLiteral("TablePrinter"));
        ResetPrinterDeviceDefaults();
        ASSERT_TRUE(GetPrinterDeviceDefaults(nullptr));
    }
    void fill(int rows, int cols)
    {
        ASSERT_TRUE(m_table.NewTable(rows, cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m_table.SetCell(r, c, WStringFromCString(QStringLiteral("%1-%2").arg(r).arg(c)));
    }

    // The print dialog, when it comes, is answered with a PDF file and the
    // range; the pages it offered are kept.
    void answerPrintDialog(const QString& pdf, QAbstractPrintDialog::PrintRange range)
    {
        CTablePrinting::SetDialogHook([this, pdf, range](CTablePrintDialog& dlg) {
            m_offered = dlg.maxPage();
            dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
            dlg.printer()->setOutputFileName(pdf);
            dlg.setPrintRange(range);
            return int(QDialog::Accepted);
        });
    }

    QTemporaryDir m_dir;
    int m_offered = 0;
    PrivateCups m_cups;
    SpreadSheet m_grid;
    CTable m_table{&m_grid, nullptr};
    QStringList m_messages;
};

}  // namespace

TEST(TableMargins, WholeMillimetresToTwips)
{
    const std::pair<double, int> cases[] = {{25.4, 1417}, {12.9, 680}, {0, 0}, {10, 566}, {0.99, 0}};
    for (auto [mm, twips] : cases)
        EXPECT_EQ(TableMarginTwips(mm), twips) << mm;
}

TEST_F(TablePrintTest, WithoutTableDataNothingHappens)
{
    CTablePrinting printing;
    printing.TablePrint(nullptr, 100, {});
    EXPECT_FALSE(CTablePrinting::TablePrintSetup(nullptr));
    EXPECT_FALSE(CTablePrinting::TablePrintPreview(nullptr, 100));
    EXPECT_TRUE(m_messages.isEmpty());
}

namespace {

enum class Scheduler { None, WithoutQueue };

class TableNoQueueTest : public TablePrintTest, public ::testing::WithParamInterface<Scheduler> {};

// The size of the PDF's first page in points, as pdfinfo reads it.
QSizeF PdfPageSize(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

}  // namespace

// With no queue to print on, the PDF file output is the printer: the setup
// sheet offers its papers, the print dialog prints into the file on the
// paper chosen, the preview shows as many pages.
TEST_P(TableNoQueueTest, SetupPrintAndPreviewGoToThePdfFileOutput)
{
    ORV_NEED_TOOL("pdftotext");
    ORV_NEED_TOOL("pdfinfo");
    if (GetParam() == Scheduler::WithoutQueue)
        ORV_START_EMPTY_CUPS(m_cups);
    ResetPrinterDeviceDefaults();
    ASSERT_FALSE(IsPrinterQueueInstalled());
    ASSERT_TRUE(m_table.NewTable(60, 2));
    for (int r = 0; r < 60; ++r) {
        m_table.SetCell(r, 0, WStringFromCString(QStringLiteral("Y%1").arg(r + 1)));
        m_table.SetCell(r, 1, WStringFromCString(QStringLiteral("T%1").arg(r + 1)));
    }

    // The setup sheet: the PDF output's standard papers, A4 chosen where the
    // table's paper is none of them; A5 is picked.
    m_table.m_nPaperSize = 9999;
    QStringList papers;
    QString printerLine;
    OnNextModal([&](QWidget* w) {
        printerLine = ById<QLabel>(w, 1435)->text();
        auto* combo = ById<QComboBox>(w, 1034);
        for (int i = 0; i < combo->count(); ++i)
            papers << combo->itemText(i);
        EXPECT_EQ(combo->currentText(), QPageSize(QPageSize::A4).name());
        combo->setCurrentIndex(int(papers.indexOf(QPageSize(QPageSize::A5).name())));
        QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton);
    });
    EXPECT_TRUE(CTablePrinting::TablePrintSetup(&m_table));
    for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::JisB5, QPageSize::Letter,
                                     QPageSize::Legal})
        EXPECT_TRUE(papers.contains(QPageSize(id).name())) << QPageSize(id).name().toStdString();
    EXPECT_EQ(papers.size(), QSet<QString>(papers.begin(), papers.end()).size());
    EXPECT_EQ(m_table.m_nPaperSize, QPageSize::windowsId(QPageSize::A5));
    // The printer line names the output, as Qt's print dialog does.
    EXPECT_EQ(printerLine, QStringLiteral("PDF ファイルに出力"));

    // The print: Qt's print dialog on the PDF file, its name typed in.
    const QString pdf = m_dir.filePath(QStringLiteral("noqueue.pdf"));
    bool toPdf = false;
    int offered = 0;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        toPdf = dlg->printer()->outputFormat() == QPrinter::PdfFormat;
        offered = dlg->maxPage();
        if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(pdf);
        dlg->accept();
    });
    CTablePrinting printing;
    printing.TablePrint(&m_table, 100, {});
    EXPECT_TRUE(toPdf);
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    const int pages = words.back().page;
    EXPECT_GE(pages, 2);
    EXPECT_EQ(offered, pages);
    QSet<QString> texts;
    for (const PdfWord& w : words)
        texts << w.text;
    for (int r = 1; r <= 60; ++r) {
        EXPECT_TRUE(texts.contains(QStringLiteral("Y%1").arg(r))) << r;
        EXPECT_TRUE(texts.contains(QStringLiteral("T%1").arg(r))) << r;
    }
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    const QSizeF printed = PdfPageSize(pdf);
    EXPECT_NEAR(printed.width(), a5.width(), 1);
    EXPECT_NEAR(printed.height(), a5.height(), 1);

    // The preview opens on as many pages.
    int previewed = -1;
    OnNextModal([&](QWidget* w) {
        previewed = ById<SpreadPreview>(w, 1348)->GetPageCount();
        QTest::mouseClick(ById<QPushButton>(w, 2), Qt::LeftButton);
    });
    EXPECT_FALSE(CTablePrinting::TablePrintPreview(&m_table, 100));
    EXPECT_EQ(previewed, pages);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scheduler, TableNoQueueTest, ::testing::Values(Scheduler::None, Scheduler::WithoutQueue),
                         [](const ::testing::TestParamInfo<Scheduler>& info) {
                             return std::string(info.param == Scheduler::None ? "NoScheduler" : "EmptyScheduler");
                         });

TEST_F(TablePrintTest, PrintSheetIsFilledAtHundredPercentAndPrintsToPdf)
{
    ORV_NEED_TOOL("pdftotext");
    startPrinter();
    if (HasFatalFailure() || IsSkipped())
        return;
    fill(1, 1);
    CTablePrinting printing;
    EXPECT_EQ(printing.FillPrintSheet(&m_table, 100), 1);

    // At 200 % the table grid's sizes are twice those of 100 %; the print
    // sheet keeps 100 %.
    fill(40, 3);
    m_grid.SetColWidth(3, 24);  // table column 1
    m_grid.SetRowHeight(5, 40);  // table row 4
    const int pages = printing.FillPrintSheet(&m_table, 200);
    SpreadSheet& sheet = *printing.PrintSheet();
    EXPECT_DOUBLE_EQ(sheet.GetColWidth(2), 12);
    EXPECT_DOUBLE_EQ(sheet.GetRowHeight(5), 20);
    EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("0-0"));
    EXPECT_EQ(sheet.CellText(3, 40), QStringLiteral("39-2"));
    EXPECT_EQ(FontNames::name(sheet.FormatAt(2, 3).fontName), QStringLiteral(u"ＭＳ Ｐゴシック"));
    EXPECT_GE(pages, 1);

    // A column break at 2 starts a page at table column 2; the margins go
    // over in twips.
    m_table.m_colBreaks = {2};
    m_table.m_dMarginLeft = 12.9;
    const int broken = printing.FillPrintSheet(&m_table, 100);
    EXPECT_EQ(broken, 2 * pages);
    EXPECT_EQ(sheet.PrintSettings().colBreaks, std::vector<int>{2});
    EXPECT_EQ(sheet.PrintSettings().marginLeft, 680);

    // The print dialog's choices reach the print: pages 2 to 2 into a PDF.
    const QString pdf = m_dir.filePath(QStringLiteral("table.pdf"));
    int offeredMax = 0;
    CTablePrinting::SetDialogHook([&](CTablePrintDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("表ﾃﾞｰﾀ印刷"));
        offeredMax = dlg.maxPage();
        dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg.printer()->setOutputFileName(pdf);
        dlg.setPrintRange(QAbstractPrintDialog::PageRange);
        dlg.setFromTo(2, 2);
        return int(QDialog::Accepted);
    });
    printing.TablePrint(&m_table, 100, {});
    EXPECT_EQ(offeredMax, broken);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString got = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(got.contains(QStringLiteral("0-1")));   // table column 2 starts the second page
    EXPECT_FALSE(got.contains(QStringLiteral("0-0")));
    EXPECT_EQ(sheet.PrintSettings().jobName, QStringLiteral("Orvanta Vista対応版-表データ印刷"));

    // The selection: grid columns 3 to 4 are print-sheet columns 2 to 3.
    answerPrintDialog(pdf, QAbstractPrintDialog::Selection);
    printing.TablePrint(&m_table, 100, {3, 4, 2, 3});
    EXPECT_EQ(sheet.PrintSettings().printType, 1);
    EXPECT_EQ(sheet.GetCol(), 2);
    EXPECT_EQ(sheet.GetCol2(), 3);
    EXPECT_EQ(sheet.GetRow(), 2);
}

TEST_F(TablePrintTest, SetupSheetStoresWhatItShowedAndRefusesBadInput)
{
    startPrinter();
    if (HasFatalFailure() || IsSkipped())
        return;
    fill(12, 12);
    m_table.m_nPaperSize = 9999;  // a paper the printer does not offer
    m_table.m_dMarginLeft = 10;
    m_table.m_nOrientation = 2;
    m_table.m_nPageOrder = 2;
    m_table.m_colBreaks = {5};
    m_table.m_bPrintGrid = TRUE;

    // OK at once: everything as it was, but the paper is the printer's first.
    QList<WORD> codes;
    QStringList names;
    PrinterDeviceDefaults dm;
    GetPrinterDeviceDefaults(&dm);
    ASSERT_GT(GetPaperList(dm.strDeviceName, QString(), &names, &codes), 0);
    OnNextModal([](QWidget* w) { QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton); });
    EXPECT_TRUE(CTablePrinting::TablePrintSetup(&m_table));
    EXPECT_EQ(m_table.m_nPaperSize, codes.first());
    EXPECT_EQ(m_table.m_dMarginLeft, 10);
    EXPECT_EQ(m_table.m_nOrientation, 2);
    EXPECT_EQ(m_table.m_nPageOrder, 2);
    EXPECT_EQ(m_table.m_colBreaks, QList<int>{5});
    EXPECT_TRUE(m_table.m_bPrintGrid);
    EXPECT_TRUE(m_messages.isEmpty());

    // Margins wider than the paper are refused and kept; column breaks are
    // listed and stored in text order; out of range and repeated ones are
    // refused with their messages.
    OnNextModal([](QWidget* w) {
        ById<QLineEdit>(w, 1108)->setText(QStringLiteral("150"));
        ById<QLineEdit>(w, 1109)->setText(QStringLiteral("120"));
        auto* tabs = w->findChild<QTabWidget*>();
        tabs->setCurrentIndex(1);
        QLineEdit* col = ById<QLineEdit>(w, 1010);
        QPushButton* add = ById<QPushButton>(w, 1356);
        for (const char* n : {"10", "2", "13", "2", "9"}) {
            col->setText(QString::fromLatin1(n));
            QTest::mouseClick(add, Qt::LeftButton);
        }
        QStringList listed;
        QListWidget* list = ById<QListWidget>(w, 1369);
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        EXPECT_EQ(listed, (QStringList{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("9")}));
        QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton);
    });
    EXPECT_TRUE(CTablePrinting::TablePrintSetup(&m_table));
    EXPECT_EQ(m_table.m_dMarginLeft, 10);
    EXPECT_EQ(m_table.m_colBreaks, (QList<int>{10, 2, 5, 9}));
    ASSERT_EQ(m_messages.size(), 3);
    EXPECT_EQ(m_messages[0], QStringLiteral("可能な列番号の範囲は1～12までです。"));
    EXPECT_EQ(m_messages[1], QStringLiteral("2列は既に選択されています。"));
    EXPECT_EQ(m_messages[2], LoadResString(62079));

    // A margin that is no number keeps the sheet open on its field; Cancel
    // changes nothing.
    m_messages.clear();
    OnNextModal([](QWidget* w) {
        ById<QLineEdit>(w, 1106)->setText(QStringLiteral("abc"));
        QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        QTest::mouseClick(ById<QPushButton>(w, 2), Qt::LeftButton);
    });
    EXPECT_FALSE(CTablePrinting::TablePrintSetup(&m_table));
    EXPECT_EQ(m_messages, QStringList{LoadResString(61713)});
}

TEST_F(TablePrintTest, PreviewShowsItemNamesAsHeadingsAndPagesWithItsButtons)
{
    startPrinter();
    if (HasFatalFailure() || IsSkipped())
        return;
    fill(3, 2);
    m_table.SetHeaderRow();
    m_table.SetCell(0, 0, WStringFromCString(QStringLiteral("氏名")));
    CTablePreviewDialog one(&m_table, 100);
    EXPECT_EQ(one.m_wndSheet->GetMaxRows(), 2);
    EXPECT_EQ(one.m_wndSheet->CellText(1, 0), QStringLiteral("氏名"));
    EXPECT_EQ(one.m_wndSheet->CellText(2, 2), QStringLiteral("2-1"));
    EXPECT_FALSE(one.m_btnNext->isEnabled());
    EXPECT_FALSE(one.m_btnPrev->isEnabled());
    EXPECT_TRUE(one.m_btnZoomIn->isEnabled());  // the whole page first
    EXPECT_FALSE(one.m_btnZoomOut->isEnabled());
    QTest::mouseClick(one.m_btnZoomIn, Qt::LeftButton);
    EXPECT_FALSE(one.m_btnZoomIn->isEnabled());
    EXPECT_TRUE(one.m_btnZoomOut->isEnabled());
    EXPECT_EQ(one.m_wndPreview->GetZoomState(), SpreadPreview::Zoomed);

    fill(300, 2);
    CTablePreviewDialog many(&m_table, 100);
    const int pages = many.m_wndSheet->GetPrintPageCount();
    ASSERT_GT(pages, 2);
    EXPECT_TRUE(many.m_btnNext->isEnabled());
    for (int i = 1; i < pages; ++i)
        QTest::mouseClick(many.m_btnNext, Qt::LeftButton);
    EXPECT_EQ(many.m_wndPreview->GetPageNumber(), pages);
    EXPECT_FALSE(many.m_btnNext->isEnabled());
    EXPECT_TRUE(many.m_btnPrev->isEnabled());

    // "印刷" closes the preview and asks for the print.
    OnNextModal([](QWidget* w) { QTest::mouseClick(ById<QPushButton>(w, 1345), Qt::LeftButton); });
    EXPECT_TRUE(CTablePrinting::TablePrintPreview(&m_table, 100));
    OnNextModal([](QWidget* w) { QTest::mouseClick(ById<QPushButton>(w, 2), Qt::LeftButton); });
    EXPECT_FALSE(CTablePrinting::TablePrintPreview(&m_table, 100));
}

TEST_F(TablePrintTest, PrintHeadsEveryPageWithTheItemNamesAsItsPreviewDoes)
{
    ORV_NEED_TOOL("pdftotext");
    startPrinter();
    if (HasFatalFailure() || IsSkipped())
        return;
    // The item names and 80 records: more than one page down. Each text is in
    // one script, so that the PDF reads back one word per cell.
    ASSERT_TRUE(m_table.NewTable(81, 3));
    m_table.SetHeaderRow();
    const QString names[3] = {QStringLiteral("氏名"), QStringLiteral("住所"), QStringLiteral("番号")};
    for (int c = 0; c < 3; ++c)
        m_table.SetCell(0, c, WStringFromCString(names[c]));
    for (int r = 1; r <= 80; ++r) {
        m_table.SetCell(r, 0, WStringFromCString(QStringLiteral("Y%1").arg(r)));
        m_table.SetCell(r, 1, WStringFromCString(QStringLiteral("T%1").arg(r)));
        m_table.SetCell(r, 2, WStringFromCString(QStringLiteral("N%1").arg(r)));
    }

    const QString pdf = m_dir.filePath(QStringLiteral("named.pdf"));
    CTablePrinting printing;
    answerPrintDialog(pdf, QAbstractPrintDialog::AllPages);
    printing.TablePrint(&m_table, 100, {});
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    const int pages = words.back().page;
    ASSERT_GE(pages, 2);
    EXPECT_EQ(m_offered, pages);

    // Every page: the item names head the columns, above every other word;
    // no column letters. The rows are numbered 1 to 80 across the pages.
    std::vector<int> numbers;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        double headingBottom = 0;
        for (const QString& name : names) {
            auto it = std::find_if(words.begin(), words.end(),
                                   [&](const PdfWord& w) { return w.page == page && w.text == name; });
            ASSERT_NE(it, words.end()) << name.toStdString();
            headingBottom = std::max(headingBottom, it->box.bottom());
        }
        for (const PdfWord& w : words) {
            if (w.page != page)
                continue;
            EXPECT_FALSE(w.text == u"A" || w.text == u"B" || w.text == u"C");
            bool isName = std::find(std::begin(names), std::end(names), w.text) != std::end(names);
            if (!isName) {
                EXPECT_GT(w.box.top(), headingBottom - 1) << w.text.toStdString();
            }
            bool number = false;
            const int n = w.text.toInt(&number);
            if (number)
                numbers.push_back(n);
        }
    }
    std::vector<int> oneToEighty(80);
    std::iota(oneToEighty.begin(), oneToEighty.end(), 1);
    EXPECT_EQ(numbers, oneToEighty);

    // The preview shows the very pages: page for page the same words.
    CTablePreviewDialog preview(&m_table, 100);
    ASSERT_EQ(preview.m_wndPreview->GetPageCount(), pages);
    SpreadSheet& shown = *preview.m_wndSheet;
    const SpreadPrintLayout layout(shown);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const SpreadPrintPage& pg = layout.Pages()[size_t(page - 1)];
        QStringList want, got;
        for (int c = pg.col1; c <= pg.col2; ++c)
            want << SpreadCellPainter::HeaderText(shown, c, 0);
        for (int r = pg.row1; r <= pg.row2; ++r) {
            want << SpreadCellPainter::HeaderText(shown, 0, r);
            for (int c = pg.col1; c <= pg.col2; ++c)
                want << shown.CellText(c, r);
        }
        for (const PdfWord& w : words)
            if (w.page == page)
                got << w.text;
        want.sort();
        got.sort();
        EXPECT_EQ(got, want);
    }

    // Printing the selection of grid rows 3 to 4 (table rows 2 and 3) prints
    // the records numbered 2 and 3 under the item names.
    answerPrintDialog(pdf, QAbstractPrintDialog::Selection);
    printing.TablePrint(&m_table, 100, {2, 4, 3, 4});
    QStringList selected;
    for (const PdfWord& w : PdfWords(pdf))
        selected << w.text;
    selected.sort();
    QStringList expected{names[0], names[1], names[2], QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("Y2"), QStringLiteral("Y3"), QStringLiteral("T2"),
                         QStringLiteral("T3"), QStringLiteral("N2"), QStringLiteral("N3")};
    expected.sort();
    EXPECT_EQ(selected, expected);
}

namespace {

// Every row number 1..rows is printed once, whole, inside its header cell:
// right of the left margin, left of the first column's text of its row
// (each row's text starts its cell), level with that text.
void ExpectRowNumbersInsideTheirHeaders(const std::vector<PdfWord>& words, int rows, double marginPoints)
{
    std::map<std::pair<int, QString>, QRectF> texts;  // (page, text) -> box
    for (const PdfWord& w : words)
        texts[{w.page, w.text}] = w.box;
    std::vector<int> numbers;
    for (const PdfWord& w : words) {
        bool isNumber = false;
        const int n = w.text.toInt(&isNumber);
        if (!isNumber)
            continue;
        numbers.push_back(n);
        SCOPED_TRACE(n);
        auto text = texts.find({w.page, QStringLiteral("Y%1").arg(n)});
        ASSERT_NE(text, texts.end());
        EXPECT_GE(w.box.left(), marginPoints);
        EXPECT_LE(w.box.right(), text->second.left());
        EXPECT_NEAR(w.box.center().y(), text->second.center().y(), 1);
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<int> all(static_cast<size_t>(rows));
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(numbers, all);
}

}  // namespace

TEST_F(TablePrintTest, RowNumbersFromAThousandUpPrintWholeInTheirHeaders)
{
    ORV_NEED_TOOL("pdftotext");
    const int rows = 1200;
    ASSERT_TRUE(m_table.NewTable(rows, 1));
    for (int r = 0; r < rows; ++r)
        m_table.SetCell(r, 0, WStringFromCString(QStringLiteral("Y%1").arg(r + 1)));
    const double margin = TableMarginTwips(m_table.m_dMarginLeft) / 20.0;

    const QString pdf = m_dir.filePath(QStringLiteral("numbers.pdf"));
    CTablePrinting printing;
    answerPrintDialog(pdf, QAbstractPrintDialog::AllPages);
    printing.TablePrint(&m_table, 100, {});
    {
        SCOPED_TRACE("print");
        ExpectRowNumbersInsideTheirHeaders(PdfWords(pdf), rows, margin);
    }

    // The preview's sheet, printed as the preview lays out its pages.
    CTablePreviewDialog preview(&m_table, 100);
    SpreadSheet& shown = *preview.m_wndSheet;
    const QString shownPdf = m_dir.filePath(QStringLiteral("preview.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(CreatePrinterFromDefaults(&printer));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(shownPdf);
    const std::uintptr_t own = shown.PrintSettings().printerDc;
    shown.PrintSettings().printerDc = reinterpret_cast<std::uintptr_t>(&printer);
    ASSERT_EQ(shown.GetPrintPageCount(), preview.m_wndPreview->GetPageCount());
    ASSERT_TRUE(shown.PrintSheet());
    shown.PrintSettings().printerDc = own;
    {
        SCOPED_TRACE("preview");
        ExpectRowNumbersInsideTheirHeaders(PdfWords(shownPdf), rows, margin);
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
}


// A text the screen shows whole in its column prints whole: each text in a
// column as narrow as the screen allows it, and again in a wide column; the
// printed page, read back from the PDF, carries the same ink for both.
TEST_F(TablePrintTest, TextsWholeInTheirColumnsOnTheScreenPrintWhole)
{
    ORV_NEED_TOOL("pdftotext");
    ORV_NEED_TOOL("pdftoppm");
    const QStringList texts{QStringLiteral("03-1234-5678"), QStringLiteral("①号室"), QStringLiteral("090-9876-5432"),
                            QStringLiteral("山田 太郎様"), QStringLiteral("ABC-123 Bldg.")};
    const int n = int(texts.size());
    // Row i holds text i in table column i (narrow) and in the last (wide).
    ASSERT_TRUE(m_table.NewTable(n, n + 1));
    for (int i = 0; i < n; ++i) {
        m_table.SetCell(i, i, WStringFromCString(texts[i]));
        m_table.SetCell(i, n, WStringFromCString(texts[i]));
    }
    m_grid.SetColWidth(n + 2, 24);
    // All columns on one page.
    m_table.m_dMarginLeft = m_table.m_dMarginRight = 5;
    SpreadGrid screen;
    screen.SetSheet(&m_grid);
    screen.resize(1200, 300);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    const auto shownInk = [&](int col, int row) {
        QApplication::processEvents();
        const QImage shot = screen.viewport()->grab().toImage();
        const auto [a, b] = InkColumns(shot, screen.CellRect(col, row).adjusted(0, 0, -1, -1));
        return b - a;
    };
    // Each narrow column: the fewest pixels at which the screen still shows
    // its text as whole as the wide column does.
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        const int whole = shownInk(n + 2, i + 1);
        ASSERT_GT(whole, 10);
        int px = 200;
        while (px > 10) {
            m_grid.SetColWidth(i + 2, (px - 1) / kPixelsPerWidthUnit);
            if (shownInk(i + 2, i + 1) < whole)
                break;
            --px;
        }
        m_grid.SetColWidth(i + 2, px / kPixelsPerWidthUnit);
        ASSERT_EQ(shownInk(i + 2, i + 1), whole);
    }

    const QString pdf = m_dir.filePath(QStringLiteral("widths.pdf"));
    CTablePrinting printing;
    answerPrintDialog(pdf, QAbstractPrintDialog::AllPages);
    printing.TablePrint(&m_table, 100, {});
    const std::vector<PdfWord> words = PdfWords(pdf);
    constexpr int kDpi = 288;
    const QImage page = ReadPdfPage(pdf, kDpi, m_dir.filePath(QStringLiteral("widths")));
    ASSERT_FALSE(page.isNull());
    const double k = kDpi / 72.0;
    // Row i's band is that of its row number; its words start at two places,
    // the narrow column's and the wide column's, which all rows share.
    std::vector<QRectF> bands;
    std::vector<std::set<int>> starts;
    for (int i = 0; i < n; ++i) {
        auto number = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) {
            return w.page == 1 && w.text == QString::number(i + 1);
        });
        ASSERT_NE(number, words.end());
        bands.push_back(number->box);
        std::set<int> lefts;
        for (const PdfWord& w : words)
            if (w.page == 1 && &w != &*number && std::abs(w.box.center().y() - number->box.center().y()) < 2)
                lefts.insert(int(std::lround(w.box.left())));
        starts.push_back(lefts);
    }
    std::set<int> shared = starts[0];
    for (const std::set<int>& s : starts)
        std::erase_if(shared, [&](int x) { return !s.contains(x); });
    ASSERT_EQ(shared.size(), 1u);
    const int wide = int(*shared.begin() * k);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        const int narrow = int(*starts[size_t(i)].begin() * k);
        const int top = int(bands[size_t(i)].top() * k), bottom = int(bands[size_t(i)].bottom() * k);
        int spans[2];
        const QRect cells[2] = {QRect(QPoint(narrow - 6, top), QPoint(wide - 12, bottom)),
                                QRect(QPoint(wide - 6, top), QPoint(wide + 24 * int(kPixelsPerWidthUnit) * kDpi / 96 - 12, bottom))};
        for (int j = 0; j < 2; ++j) {
            const auto [a, z] = InkColumns(page, cells[j]);
            spans[j] = z - a;
        }
        EXPECT_NEAR(spans[0], spans[1], 2) << "narrow " << spans[0] << " wide " << spans[1];
    }
}

// A column narrowed by its header border in the table grid prints narrow:
// the column after it starts as much further left on the paper, the one
// before it stays.
TEST_F(TablePrintTest, AColumnNarrowedByHandPrintsNarrow)
{
    ORV_NEED_TOOL("pdftotext");
    startPrinter();
    if (HasFatalFailure() || IsSkipped())
        return;
    fill(2, 3);
    m_grid.SetColWidth(-1, 16);
    SpreadGrid view;
    view.SetSheet(&m_grid);
    view.resize(800, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto printed = [&](const char* name) {
        const QString pdf = m_dir.filePath(QString::fromLatin1(name));
        answerPrintDialog(pdf, QAbstractPrintDialog::AllPages);
        CTablePrinting printing;
        printing.TablePrint(&m_table, 100, {});
        std::map<QString, double> left;
        for (const PdfWord& w : PdfWords(pdf))
            if (w.page == 1)
                left.emplace(w.text, w.box.left());
        return left;
    };
    const std::map<QString, double> before = printed("wide.pdf");
    ASSERT_TRUE(before.count(QStringLiteral("0-0")) && before.count(QStringLiteral("0-1")) &&
                before.count(QStringLiteral("0-2")));
    // Table column 1 (grid column 3) dragged from 16 to 6 characters wide.
    const QRect head = view.CellRect(3, 0);
    const QPoint from(head.right(), head.center().y());
    const QPoint to(from.x() - int(10 * kPixelsPerWidthUnit), from.y());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view.viewport(), to);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    ASSERT_NEAR(m_grid.GetColWidth(3), 6, 0.2);
    const std::map<QString, double> after = printed("narrow.pdf");
    ASSERT_TRUE(after.count(QStringLiteral("0-0")) && after.count(QStringLiteral("0-2")));
    const double step = before.at(QStringLiteral("0-2")) - before.at(QStringLiteral("0-1"));
    EXPECT_NEAR(after.at(QStringLiteral("0-0")), before.at(QStringLiteral("0-0")), 0.5);
    // Ten of the sixteen characters' width gone from the second column.
    EXPECT_NEAR(before.at(QStringLiteral("0-2")) - after.at(QStringLiteral("0-2")), step * 10 / 16, step * 0.1);
}

// The table print dialog's page boxes take the input method's full-width
// digits (its usual mode commits "２") as the page they stand for.
TEST(TablePrintDialogBoxes, FullWidthDigitsCommittedIntoThePageBoxesAreThePages)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setFromTo(1, 3);
    CTablePrintDialog dlg(&printer, nullptr);
    dlg.setMinMax(1, 3);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.show();
    for (const char* name : {"from", "to"}) {
        auto* box = dlg.findChild<QSpinBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        box->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf16(u"２"));
        QApplication::sendEvent(box, &commit);
        EXPECT_EQ(box->value(), 2) << name;
    }
}
