#include <gtest/gtest.h>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "components/grid/cellpaint.h"
#include "components/grid/spreadpreview.h"
#include "components/grid/spreadprint.h"
#include "components/grid/spreadsheet.h"
#include "tests/common/needs.h"
#include "tests/common/pdfwords.h"

namespace {

const QSizeF kA4(210.0 / 25.4, 297.0 / 25.4);
const QSizeF kA4Landscape(297.0 / 25.4, 210.0 / 25.4);

// Columns of 10 width units (70 px = 0.729 in), rows of 18 pt (0.25 in), a
// header column of 4 units (28 px), margins of one inch.
void shape(SpreadSheet& s, int cols, int rows)
{
    s.SetMaxCols(cols);
    s.SetMaxRows(rows);
    s.SetColWidth(-1, 10);
    s.SetColWidth(0, 4);
    s.SetRowHeight(-1, 18);
    SpreadPrintSettings& ps = s.PrintSettings();
    ps.marginLeft = ps.marginRight = ps.marginTop = ps.marginBottom = 1440;
    ps.dataOnly = false;
}

struct PageCase {
    const char* name;
    QSizeF paper;
    int order;
    std::vector<int> colBreaks, rowBreaks;
    int pages;
    std::vector<std::pair<int, SpreadPrintPage>> expect;  // 1-based page -> cells
};

}  // namespace

TEST(SpreadPrintLayout, FullSheetPagesByPaperBreaksAndOrder)
{
    // A header column of 8 units (56 px, 0.583 in): wider than the row
    // numbers up to 65535 need, whatever the font. Portrait: 7 of 20 columns
    // fit across (6.27 in less the header), 37 of 65535 rows down: 3 x 1772
    // pages. Landscape: 12 columns, 24 rows.
    const std::vector<PageCase> cases = {
        {"portrait down then across", kA4, 1, {}, {}, 3 * 1772,
         {{1, {1, 7, 1, 37}}, {2, {1, 7, 38, 74}}, {1772, {1, 7, 65528, 65535}}, {1773, {8, 14, 1, 37}},
          {5316, {15, 20, 65528, 65535}}}},
        {"portrait across then down", kA4, 2, {}, {}, 3 * 1772,
         {{1, {1, 7, 1, 37}}, {2, {8, 14, 1, 37}}, {3, {15, 20, 1, 37}}, {4, {1, 7, 38, 74}}}},
        {"automatic order goes down first", kA4, 0, {}, {}, 3 * 1772, {{2, {1, 7, 38, 74}}}},
        {"landscape", kA4Landscape, 1, {}, {}, 2 * 2731,
         {{1, {1, 12, 1, 24}}, {2731, {1, 12, 65521, 65535}}, {2732, {13, 20, 1, 24}}}},
        {"column break at 3 and row break at 10", kA4, 2, {3}, {10}, 4 * 1772,
         {{1, {1, 2, 1, 9}}, {2, {3, 9, 1, 9}}, {3, {10, 16, 1, 9}}, {4, {17, 20, 1, 9}}, {5, {1, 2, 10, 46}}}},
    };
    SpreadSheet s;
    shape(s, 20, 65535);
    s.SetColWidth(0, 8);
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadPrintSettings& ps = s.PrintSettings();
        ps.pageOrder = c.order;
        ps.colBreaks = c.colBreaks;
        ps.rowBreaks = c.rowBreaks;
        SpreadPrintLayout layout(s, c.paper);
        ASSERT_EQ(layout.PageCount(), c.pages);
        for (const auto& [page, want] : c.expect) {
            const SpreadPrintPage& got = layout.Pages()[size_t(page - 1)];
            EXPECT_EQ(got.col1, want.col1) << "page " << page;
            EXPECT_EQ(got.col2, want.col2) << "page " << page;
            EXPECT_EQ(got.row1, want.row1) << "page " << page;
            EXPECT_EQ(got.row2, want.row2) << "page " << page;
        }
    }
}

TEST(SpreadPrintLayout, RangeFollowsTheKindOfPrint)
{
    SpreadSheet s;
    shape(s, 20, 200);
    s.SetCellText(3, 50, u"x");
    SpreadPrintSettings& ps = s.PrintSettings();

    ps.dataOnly = true;  // only up to the last cell with a value
    SpreadPrintLayout data(s, kA4);
    ASSERT_EQ(data.PageCount(), 2);
    EXPECT_EQ(data.Pages()[1].row2, 50);
    EXPECT_EQ(data.Pages()[1].col2, 3);

    ps.dataOnly = false;
    ps.printType = 1;  // the block from the cursor cells, in either order
    s.SetCol(4), s.SetCol2(2), s.SetRow(5), s.SetRow2(7);
    SpreadPrintLayout block(s, kA4);
    ASSERT_EQ(block.PageCount(), 1);
    EXPECT_EQ(block.Pages()[0].col1, 2);
    EXPECT_EQ(block.Pages()[0].col2, 4);
    EXPECT_EQ(block.Pages()[0].row1, 5);
    EXPECT_EQ(block.Pages()[0].row2, 7);

    ps.printType = 3;  // pages 2 to 3 of 3 x 6
    ps.pageStart = 2;
    ps.pageEnd = 3;
    SpreadPrintLayout range(s, kA4);
    ASSERT_EQ(range.PageCount(), 2);
    EXPECT_EQ(range.Pages()[0].row1, 38);

    // A column wider than the page gets a page of its own, cut at its edge.
    ps.printType = 0;
    ps.pageOrder = 2;
    s.SetColWidth(2, 200);
    SpreadPrintLayout wide(s, kA4);
    EXPECT_EQ(wide.Pages()[0].col2, 1);
    EXPECT_EQ(wide.Pages()[1].col1, 2);
    EXPECT_EQ(wide.Pages()[1].col2, 2);
}

namespace {

QString cellText(int c, int r)
{
    static const char16_t* names[] = {u"山田", u"佐藤", u"鈴木", u"高橋", u"田中"};
    return QString::fromUtf16(names[(c + r) % 5]) + QString::number(r);
}

}  // namespace

TEST(SpreadPrint, PdfHoldsEachCellsTextInsideItsCellWithBordersAndColours)
{
    ORV_NEED_TOOL("pdftotext");
    ORV_NEED_TOOL("pdftoppm");
    // 30 rows x 6 columns on A4 with one-inch margins: 30 rows fit one page
    // down, 6 columns across.
    SpreadSheet s;
    shape(s, 7, 30);
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 6; ++c)
            s.SetCellText(c, r, cellText(c, r));
    // Column 7: check boxes, two of them checked.
    s.SetCol(7), s.SetRow(1), s.SetCol2(7), s.SetRow2(30);
    s.SetBlockMode(TRUE);
    s.SetCellType(CellTypeCheckBox);
    s.SetBlockMode(FALSE);
    s.SetCellText(7, 1, u"1");
    s.SetCellText(7, 3, u"1");
    s.SetCol(2), s.SetRow(2);
    s.SetBackColor(RGB(255, 0, 0));
    s.SetCellBorder(3, 4, 3, 4, BorderLeft | BorderRight | BorderTop | BorderBottom, RGB(0, 0, 255), 1);
    SpreadPrintSettings& ps = s.PrintSettings();
    ps.gridLines = true;
    ps.border = true;
    ps.headerColour = true;

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(600);
    ps.printerDc = reinterpret_cast<std::uintptr_t>(&printer);
    ps.jobName = QStringLiteral("表");
    ASSERT_EQ(s.GetPrintPageCount(), 1);
    ASSERT_TRUE(s.PrintSheet());

    // Cell (c, r) lies at 72 + 28 * 0.75 + (c - 1) * 52.5 points across and
    // 72 + (r) * 18 down (the header row first).
    auto cellRect = [](int c, int r) {
        return QRectF(72 + 21 + (c - 1) * 52.5, 72 + r * 18.0, 52.5, 18.0);
    };
    const std::vector<PdfWord> words = PdfWords(pdf);
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 6; ++c) {
            QString inCell;
            for (const PdfWord& w : words)
                if (w.page == 1 && cellRect(c, r).adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box))
                    inCell += w.text;
            EXPECT_EQ(inCell, cellText(c, r)) << c << "," << r;
        }
    // The headers: column letters and row numbers.
    auto hasWord = [&](const QString& t, QRectF in) {
        return std::any_of(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == t && in.contains(w.box); });
    };
    EXPECT_TRUE(hasWord(QStringLiteral("A"), QRectF(93, 72, 52.5, 18)));
    EXPECT_TRUE(hasWord(QStringLiteral("30"), QRectF(72, 72 + 30 * 18, 21, 18)));

    // Pixels at 72 dpi: the red ground of (2, 2), the blue border of (3, 4),
    // the black sheet border, a check mark in (7, 1) and none in (7, 2).
    QProcess pp;
    pp.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(pp.waitForFinished(60000));
    QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    auto px = [&](double x, double y) { return page.pixelColor(int(x), int(y)); };
    QRectF red = cellRect(2, 2);
    EXPECT_EQ(px(red.left() + 4, red.center().y() + 5), QColor(255, 0, 0));
    QRectF blue = cellRect(3, 4);
    QColor edge = px(blue.left() + 20, blue.top());
    EXPECT_GT(edge.blue(), 150);
    EXPECT_LT(edge.red(), 100);
    EXPECT_LT(px(72, 200).lightness(), 100);  // the sheet's border on the left
    auto darkIn = [&](QRectF r) {
        int n = 0;
        for (int y = int(r.top()) + 3; y < int(r.bottom()) - 2; ++y)
            for (int x = int(r.left()) + 2; x < int(r.left()) + 16; ++x)
                n += page.pixelColor(x, y).lightness() < 80;
        return n;
    };
    EXPECT_GT(darkIn(cellRect(7, 1)), darkIn(cellRect(7, 2)) + 3);
}

TEST(SpreadPrint, WithoutPrinterOrPagesNothingPrints)
{
    SpreadSheet s;
    shape(s, 3, 3);
    EXPECT_FALSE(s.PrintSheet());
    EXPECT_EQ(s.GetPrintPageCount(), 1);  // laid out on A4 without a printer
    s.PrintSettings().dataOnly = true;    // and no cell holds a value
    EXPECT_EQ(s.GetPrintPageCount(), 0);
}

TEST(SpreadPreview, ShowsThePrintedPagesAndSwitchesZoomOnAClick)
{
    SpreadSheet s;
    shape(s, 20, 100);
    s.SetCellText(1, 1, u"一");
    SpreadPreview preview;
    preview.resize(600, 800);
    preview.SetSheet(&s);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    EXPECT_EQ(preview.GetPageCount(), s.GetPrintPageCount());
    EXPECT_EQ(preview.GetPageCount(), 9);  // 3 across, 3 down
    preview.SetPageNumber(99);
    EXPECT_EQ(preview.GetPageNumber(), 9);

    // The page drawn for the screen is the page the printer gets.
    QImage shown = preview.RenderPage(1, 96);
    QImage printed(shown.size(), QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
        QPainter p(&printed);
        SpreadPrintLayout(s).Render(p, s, 0, 96);
    }
    EXPECT_EQ(shown, printed);

    EXPECT_EQ(preview.GetZoomState(), SpreadPreview::WholePage);
    QSignalSpy spy(&preview, &SpreadPreview::ZoomStateChanged);
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, preview.viewport()->rect().center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), int(SpreadPreview::Zoomed));
    EXPECT_GT(preview.verticalScrollBar()->maximum(), 0);  // the real size does not fit
}

TEST(SpreadCellPainter, GatheredTextsDrawAsEachCellDrawnAlone)
{
    // One column of cells: texts that fit and texts cut at the cell's edges,
    // in each alignment, in fonts up to taller than the row, Latin, kana and
    // mixed. Drawn cell by cell, and gathered into a few runs per page: the
    // same pixels, with the texts laid out at the painter's scale and as the
    // screen lays them out (as paper does).
    const char16_t* texts[] = {u"山田", u"山田 太郎 長い名前です", u"Overflowing text here", u"12345",
                               u"ｶﾀｶﾅ ﾃｷｽﾄ", u"A", u"東京都千代田区丸の内一丁目", u"N80"};
    const int aligns[] = {AlignDefault, AlignEnd, AlignCentre};
    const float sizes[] = {10.0f, 12.0f, 16.0f};
    for (const bool asOnScreen : {false, true})
    for (double scale : {1.0, 2.5}) {
        SCOPED_TRACE(asOnScreen);
        SpreadSheet s;
        const int rows = int(std::size(texts) * std::size(aligns) * std::size(sizes));
        s.SetMaxCols(1);
        s.SetMaxRows(rows);
        s.SetColWidth(1, 8);
        int r = 1;
        for (float size : sizes)
            for (int a : aligns)
                for (const char16_t* t : texts) {
                    s.SetCol(1), s.SetRow(r);
                    s.SetFontSize(size);
                    s.SetTypeHAlign(a);
                    s.SetCellText(1, r, QString::fromUtf16(t));
                    ++r;
                }
        auto draw = [&](bool gather) {
            const int w = int(200 * scale), h = int(rows * 17 * scale) + 4;
            QImage img(w, h, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            SpreadCellPainter cells(scale, scale, false);
            cells.SetGathering(gather);
            cells.SetScreenLayout(asOnScreen);
            cells.Begin();
            const int cw = int(std::lround(56 * scale)), rh = int(std::lround(17 * scale));
            for (int row = 1; row <= rows; ++row)
                cells.PaintCell(p, s, 1, row, QRect(int(20 * scale), (row - 1) * rh, cw, rh));
            cells.Flush(p);
            return img;
        };
        const QImage alone = draw(false), gathered = draw(true);
        // Each cell's ink where it was, cut where it was; a glyph's edge may
        // differ by a shade where the painter places a text at a fraction of
        // a pixel.
        const int rh = int(std::lround(17 * scale));
        int differ = 0;
        for (int row = 0; row < rows; ++row) {
            auto ink = [&](const QImage& im) {
                QRect box;
                for (int y = row * rh; y < (row + 1) * rh; ++y)
                    for (int x = 0; x < im.width(); ++x)
                        if (qGray(im.pixel(x, y)) < 128)
                            box |= QRect(x, y, 1, 1);
                return box;
            };
            EXPECT_EQ(ink(gathered), ink(alone)) << "scale " << scale << " row " << row + 1;
            for (int y = row * rh; y < (row + 1) * rh; ++y)
                for (int x = 0; x < alone.width(); ++x)
                    differ += alone.pixel(x, y) != gathered.pixel(x, y);
        }
        EXPECT_LT(differ, alone.width() * alone.height() / 1000) << "scale " << scale;
    }
}

TEST(SpreadPrintLayout, HeadersDrawnTogetherAsEachDrawnAlone)
{
    // A page's headers are drawn in three sweeps (grounds, lines, texts);
    // drawing each header alone over the page changes no pixel. One header
    // has a colour of its own, the column headings are texts of the sheet.
    SpreadSheet s;
    shape(s, 5, 12);
    s.SetCellText(2, 0, u"氏名");
    s.SetCellText(4, 0, u"Address line");
    s.SetCol(0), s.SetRow(4);
    s.SetBackColor(RGB(255, 200, 0));
    for (int r = 1; r <= 12; ++r)
        s.SetCellText(1, r, QString::number(r));
    s.PrintSettings().border = false;  // the frame goes over the headers
    for (bool colour : {true, false}) {
        s.PrintSettings().headerColour = colour;
        for (double dpi : {96.0, 300.0}) {
            SCOPED_TRACE(dpi);
            const SpreadPrintLayout layout(s, kA4);
            ASSERT_EQ(layout.PageCount(), 1);
            QImage page(int(std::lround(kA4.width() * dpi)), int(std::lround(kA4.height() * dpi)), QImage::Format_RGB32);
            QPainter p(&page);
            layout.Render(p, s, 0, dpi);
            const QImage together = page.copy();
            // The header cells where the page puts them: one inch margins.
            auto px = [&](double in) { return int(std::lround(in * dpi)); };
            const double headW = s.GetColWidth(0) * kPixelsPerWidthUnit / 96.0;
            const double headH = s.GetRowHeight(0) * kPixelsPerHeightUnit / 96.0;
            std::vector<int> xs{px(1), px(1) + px(headW)}, ys{px(1), px(1) + px(headH)};
            double x = headW, y = headH;
            for (int c = 1; c <= 5; ++c)
                xs.push_back(px(1) + px(x += s.GetColWidth(c) * kPixelsPerWidthUnit / 96.0));
            for (int r = 1; r <= 12; ++r)
                ys.push_back(px(1) + px(y += s.GetRowHeight(r) * kPixelsPerHeightUnit / 96.0));
            SpreadCellPainter alone(dpi / 96.0, dpi / 96.0, false);
            alone.SetScreenLayout(true);  // as a page's
            const QColor ground = colour ? kSpreadHeaderBack : QColor(Qt::white);
            for (int c = 1; c <= 5; ++c)
                alone.PaintHeader(p, s, c, 0, QRect(QPoint(xs[size_t(c)], ys[0]), QPoint(xs[size_t(c) + 1] - 1, ys[1] - 1)),
                                  ground, SpreadCellPainter::HeaderText(s, c, 0));
            for (int r = 1; r <= 12; ++r)
                alone.PaintHeader(p, s, 0, r, QRect(QPoint(xs[0], ys[size_t(r)]), QPoint(xs[1] - 1, ys[size_t(r) + 1] - 1)),
                                  ground, SpreadCellPainter::HeaderText(s, 0, r));
            alone.PaintHeader(p, s, 0, 0, QRect(QPoint(xs[0], ys[0]), QPoint(xs[1] - 1, ys[1] - 1)), ground, QString());
            p.end();
            EXPECT_EQ(page, together);
            // The coloured header is there.
            EXPECT_EQ(together.pixelColor(xs[0] + 2, ys[4] + 2), QColor(255, 200, 0));
        }
    }
}
