/*
 * Splits a sheet into printed pages and draws them. A layout copies the print settings when it is
 * built, picks the cell range, takes margins and headers off the paper, cuts columns and rows into
 * runs separately and pairs the runs into pages. Render draws one such page at a given resolution
 * but reads texts, formats and sizes from the live sheet, so a layout has to be built anew once
 * sizes or settings change. PrintSheet calls the same Render page by page on the caller's printer.
 */
#include "components/grid/spreadprint.h"
#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <algorithm>
#include <cmath>
#include "components/grid/cellpaint.h"
#include "platform/keyboardreturn.h"

namespace {

constexpr double kTwipsPerInch = 1440.0;

// Sheet units become pixels at 96 to the inch, then inches, so page breaks do not depend on the
// output device's resolution.
double colInches(const SpreadSheet& s, int c) { return s.GetColWidth(c) * kPixelsPerWidthUnit / 96.0; }
double rowInches(const SpreadSheet& s, int r) { return s.GetRowHeight(r) * kPixelsPerHeightUnit / 96.0; }

// Splits first..last into runs that fit in span, a run starting anew at
// every break; a cell larger than the span gets a run of its own.
template <class Size>
std::vector<std::pair<int, int>> split(int first, int last, double span, const std::vector<int>& breaks, Size size)
{
    std::vector<std::pair<int, int>> runs;
    int start = first;
    double used = 0;
    for (int i = first; i <= last; ++i) {
        double s = size(i);
        // A break at i makes i the first cell of a new run; one at the very first cell changes
        // nothing. The binary search needs the breaks in ascending order.
        bool isBreak = i > start && std::binary_search(breaks.begin(), breaks.end(), i);
        // Sizes 3, 3, 3 in a span of 7: two cells use 6, the third would reach 9, so the runs are
        // 1..2 and 3..3. The 1e-9 keeps cells together that fill the span exactly but for
        // rounding.
        if (i > start && (isBreak || used + s > span + 1e-9)) {
            runs.emplace_back(start, i - 1);
            start = i;
            used = 0;
        }
        used += s;
    }
    if (start <= last)
        runs.emplace_back(start, last);
    return runs;
}

}  // namespace

QPrinter* SpreadPrinterOf(const SpreadPrintSettings& s)
{
    return reinterpret_cast<QPrinter*>(s.printerDc);
}

QSizeF SpreadPrintLayout::PaperOf(const QPrinter* printer)
{
    if (!printer)
        return QSizeF(210.0 / 25.4, 297.0 / 25.4);
    // The full rectangle has the orientation applied: A4 in landscape comes out about 11.69 by
    // 8.27 inches.
    return printer->pageLayout().fullRect(QPageLayout::Inch).size();
}

SpreadPrintLayout::SpreadPrintLayout(const SpreadSheet& sheet, QSizeF paperInches)
    : m_paper(paperInches), m_settings(sheet.PrintSettings())
{
    layout(sheet);
}

SpreadPrintLayout::SpreadPrintLayout(const SpreadSheet& sheet)
    : m_paper(PaperOf(SpreadPrinterOf(sheet.PrintSettings()))), m_settings(sheet.PrintSettings())
{
    layout(sheet);
}

SpreadPrintLayout::~SpreadPrintLayout() = default;

void SpreadPrintLayout::layout(const SpreadSheet& sheet)
{
    const SpreadPrintSettings& ps = m_settings;
    int c1 = 1, r1 = 1, c2, r2;
    if (ps.printType == 1) {
        // The block from the cursor cell to the second cursor cell.
        c1 = sheet.GetCol(), c2 = sheet.GetCol2(), r1 = sheet.GetRow(), r2 = sheet.GetRow2();
        // A -1 at either end of an axis takes the whole axis, from 1 on, because the headers are
        // added to each page separately.
        if (c1 == -1 || c2 == -1)
            c1 = 1, c2 = sheet.GetMaxCols();
        if (r1 == -1 || r2 == -1)
            r1 = 1, r2 = sheet.GetMaxRows();
        if (c1 > c2)
            std::swap(c1, c2);
        if (r1 > r2)
            std::swap(r1, r2);
        // A block entirely outside the sheet ends up reversed: columns 120..130 of 100 become
        // 120..100, and the test below then leaves the layout without pages.
        c1 = std::max(c1, 1), r1 = std::max(r1, 1);
        c2 = std::min(c2, sheet.GetMaxCols()), r2 = std::min(r2, sheet.GetMaxRows());
    } else if (ps.dataOnly) {
        c2 = sheet.GetDataColCnt(), r2 = sheet.GetDataRowCnt();
    } else {
        c2 = sheet.GetMaxCols(), r2 = sheet.GetMaxRows();
    }
    m_headerW = colInches(sheet, 0);
    m_headerH = rowInches(sheet, 0);
    if (c1 > c2 || r1 > r2)
        return;
    // As on the screen, the row headers are never narrower than the largest
    // row number printed needs, in the header's font at 96 pixels to the inch.
    const int largest = std::max(1, r2 - 1 + sheet.GetStartingRowNumber());
    GridFontCache fonts;
    const QFont& font = fonts.font(sheet.FormatAt(0, r2), 1.0);
    // With rows up to 1200 and a starting number of 1, the largest number is 1200 and the header
    // gets room for four digits.
    m_headerW = std::max(m_headerW, SpreadRowNumberPixels(font, int(QString::number(largest).size())) / 96.0);
    // Margins are in twips, 1440 to the inch. Paper 8.27 inches wide with margins of 720 twips on
    // both sides and a header of 0.5 inch leaves 8.27 - 1 - 0.5 = 6.77 inches for columns.
    double width = m_paper.width() - (ps.marginLeft + ps.marginRight) / kTwipsPerInch - m_headerW;
    double height = m_paper.height() - (ps.marginTop + ps.marginBottom) / kTwipsPerInch - m_headerH;
    auto colRuns = split(c1, c2, width, ps.colBreaks, [&](int c) { return colInches(sheet, c); });
    auto rowRuns = split(r1, r2, height, ps.rowBreaks, [&](int r) { return rowInches(sheet, r); });
    std::vector<SpreadPrintPage> all;
    all.reserve(colRuns.size() * rowRuns.size());
    // With column runs A, B and row runs 1, 2, order 2 gives A1, B1, A2, B2; otherwise the pages
    // come as A1, A2, B1, B2.
    if (ps.pageOrder == 2) {  // across, then down
        for (auto [ra, rb] : rowRuns)
            for (auto [ca, cb] : colRuns)
                all.push_back({ca, cb, ra, rb});
    } else {  // down, then across (also the automatic order)
        for (auto [ca, cb] : colRuns)
            for (auto [ra, rb] : rowRuns)
                all.push_back({ca, cb, ra, rb});
    }
    // The page range is cut from the finished list, so it counts from 1 in the chosen order. Pages
    // 2 to 9 of 5 give 2..5; a start beyond the end gives none.
    if (ps.printType == 3) {
        int first = std::max(1, ps.pageStart), last = std::min(int(all.size()), ps.pageEnd);
        for (int i = first; i <= last; ++i)
            m_pages.push_back(all[size_t(i - 1)]);
    } else {
        m_pages = std::move(all);
    }
}

void SpreadPrintLayout::Render(QPainter& p, SpreadSheet& sheet, int index, double dpi) const
{
    // The paper is filled before the index is checked, so an index out of range still leaves a
    // blank white page.
    p.fillRect(QRectF(0, 0, m_paper.width() * dpi, m_paper.height() * dpi), Qt::white);
    if (index < 0 || index >= PageCount())
        return;
    const SpreadPrintPage& pg = m_pages[size_t(index)];
    const SpreadPrintSettings& ps = m_settings;
    const double scale = dpi / 96.0;
    auto px = [&](double inches) { return int(std::lround(inches * dpi)); };

    // Cell edges in device pixels, headers first.
    const int left = px(ps.marginLeft / kTwipsPerInch), top = px(ps.marginTop / kTwipsPerInch);
    // xs[0] is the header's left edge, xs[1] the first cell's, and the last entry the page's right
    // edge: columns 4..6 give five entries. ys is built the same way.
    std::vector<int> xs{left, left + px(m_headerW)};
    // The sum runs in inches and each edge is rounded by itself, so errors do not pile up. Three
    // widths of 19.2 pixels put edges at 19, 38 and 58; adding rounded widths would end at 57.
    double x = m_headerW;
    for (int c = pg.col1; c <= pg.col2; ++c)
        xs.push_back(left + px(x += colInches(sheet, c)));
    std::vector<int> ys{top, top + px(m_headerH)};
    double y = m_headerH;
    for (int r = pg.row1; r <= pg.row2; ++r)
        ys.push_back(top + px(y += rowInches(sheet, r)));
    const int right = xs.back(), bottom = ys.back();

    // Lines scale with the paper's resolution as the fonts do.
    if (!m_cells || m_cells->Scale() != scale) {
        // A painter belongs to one scale, so another dpi needs a new one. Render changes m_cells
        // although it is const, so one layout must not be drawn from two threads at once.
        m_cells = std::make_unique<SpreadCellPainter>(scale, scale, false);
        m_cells->SetGathering(true);
        m_cells->SetScreenLayout(true);
    }
    SpreadCellPainter& cells = *m_cells;
    cells.Begin();
    for (int r = pg.row1; r <= pg.row2; ++r) {
        size_t ri = size_t(r - pg.row1 + 1);
        for (int c = pg.col1; c <= pg.col2; ++c) {
            size_t ci = size_t(c - pg.col1 + 1);
            // QRect's corner points are inclusive, hence the - 1: edges 100 and 150 cover pixels
            // 100 to 149, and neighbouring cells do not overlap.
            cells.PaintCell(p, sheet, c, r, QRect(QPoint(xs[ci], ys[ri]), QPoint(xs[ci + 1] - 1, ys[ri + 1] - 1)));
        }
    }
    cells.Flush(p);
    QPen line(kSpreadGridLine);
    line.setWidthF(std::max(1.0, scale * 0.75));
    if (ps.gridLines) {
        p.setPen(line);
        // Starting at 2 and stopping before the last entry leaves only the edges between cells;
        // the outer edges get no grid line.
        for (size_t i = 2; i + 1 < xs.size(); ++i)
            p.drawLine(QPointF(xs[i], ys[1]), QPointF(xs[i], bottom));
        for (size_t i = 2; i + 1 < ys.size(); ++i)
            p.drawLine(QPointF(xs[1], ys[i]), QPointF(right, ys[i]));
        // The cells' own borders stay over the grid lines.
        for (int r = pg.row1; r <= pg.row2; ++r) {
            size_t ri = size_t(r - pg.row1 + 1);
            for (int c = pg.col1; c <= pg.col2; ++c) {
                size_t ci = size_t(c - pg.col1 + 1);
                cells.PaintBorders(p, sheet.FormatAt(c, r),
                                   QRect(QPoint(xs[ci], ys[ri]), QPoint(xs[ci + 1] - 1, ys[ri + 1] - 1)));
            }
        }
    }
    // The headers: the column letters (or the sheet's header texts) above,
    // the row numbers on the left. The grounds, the lines and the texts each
    // for all headers at once: no header reaches into another.
    const QColor ground = ps.headerColour ? kSpreadHeaderBack : QColor(Qt::white);
    struct Header {
        int col, row;
        QRect r;
    };
    std::vector<Header> headers;
    // One header per column, one per row and the corner: (col2 - col1 + 1) + (row2 - row1 + 1) +
    // 1.
    headers.reserve(size_t(pg.col2 - pg.col1 + pg.row2 - pg.row1 + 3));
    for (int c = pg.col1; c <= pg.col2; ++c) {
        size_t ci = size_t(c - pg.col1 + 1);
        headers.push_back({c, 0, QRect(QPoint(xs[ci], ys[0]), QPoint(xs[ci + 1] - 1, ys[1] - 1))});
    }
    for (int r = pg.row1; r <= pg.row2; ++r) {
        size_t ri = size_t(r - pg.row1 + 1);
        headers.push_back({0, r, QRect(QPoint(xs[0], ys[ri]), QPoint(xs[1] - 1, ys[ri + 1] - 1))});
    }
    headers.push_back({0, 0, QRect(QPoint(xs[0], ys[0]), QPoint(xs[1] - 1, ys[1] - 1))});
    // Neighbours of one ground are filled as one rectangle.
    QRect run;
    QColor runColour;
    for (const Header& h : headers) {
        const QColor c = SpreadCellPainter::HeaderGround(sheet, h.col, h.row, ground);
        // Two grounds join only if their shared side has the same length and they touch without a
        // gap. Right and bottom are inclusive, so a rectangle ending at 149 is followed by one
        // starting at 150.
        const bool joins = !run.isNull() && c == runColour
            && ((h.r.top() == run.top() && h.r.bottom() == run.bottom() && h.r.left() == run.right() + 1)
                || (h.r.left() == run.left() && h.r.right() == run.right() && h.r.top() == run.bottom() + 1));
        if (joins) {
            run = run.united(h.r);
            continue;
        }
        if (!run.isNull())
            p.fillRect(run, runColour);
        run = h.r;
        runColour = c;
    }
    // The loop fills a run only when the next one begins, so the last is still open here.
    if (!run.isNull())
        p.fillRect(run, runColour);
    std::vector<QLine> edges;
    edges.reserve(headers.size() * 2);
    for (const Header& h : headers)
        for (const QLine& l : SpreadCellPainter::HeaderLines(h.r))
            edges.push_back(l);
    p.setPen(kSpreadHeaderLine);
    p.drawLines(edges.data(), int(edges.size()));
    for (const Header& h : headers)
        if (h.col || h.row)
            cells.PaintHeaderText(p, sheet, h.col, h.row, h.r, SpreadCellPainter::HeaderText(sheet, h.col, h.row));
    cells.Flush(p);
    if (ps.border) {
        QPen frame(Qt::black);
        frame.setWidthF(std::max(1.0, scale));
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(QPointF(xs[0], ys[0]), QPointF(right, bottom)));
    }
}

int SpreadSheet::GetPrintPageCount() const
{
    return SpreadPrintLayout(*this).PageCount();
}

BOOL SpreadSheet::PrintSheet()
{
    QPrinter* printer = SpreadPrinterOf(m_print);
    if (!printer)
        return FALSE;
    SpreadPrintLayout layout(*this);
    // An empty layout returns before the painter begins, so no print job is started for it.
    if (layout.PageCount() == 0)
        return FALSE;
    if (!m_print.jobName.isEmpty())
        printer->setDocName(m_print.jobName);
    printer->setFullPage(true);
    QPainter p;
    if (!p.begin(printer))
        return FALSE;
    // The abort window: a progress with Cancel, shown when printing takes a
    // while; gone, the keyboard is where it was before.
    KeyboardReturnScope keyboard;
    QProgressDialog progress(m_print.abortMessage, QStringLiteral("ｷｬﾝｾﾙ"), 0, layout.PageCount());
    progress.setWindowTitle(m_print.jobName);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(800);
    const double dpi = printer->resolution();
    // The painter's origin is the paper's corner in full-page mode.
    for (int i = 0; i < layout.PageCount(); ++i) {
        // Beginning the painter already opened the first page, so a new one is asked for only from
        // the second on.
        if (i > 0 && !printer->newPage()) {
            p.end();
            return FALSE;
        }
        layout.Render(p, *this, i, dpi);
        // Setting the value of a modal progress dialog also processes events, which is how a click
        // on Cancel is noticed between pages.
        progress.setValue(i + 1);
        if (progress.wasCanceled()) {
            printer->abort();
            p.end();
            return FALSE;
        }
    }
    return p.end() ? TRUE : FALSE;
}
