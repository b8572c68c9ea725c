#pragma once
// The grid's own printing: a sheet's cells split into pages by the paper,
// the margins, the page breaks and the page order, each page drawn with the
// cells' formats. The printer and the preview draw pages through the same
// layout and the same drawing, so the preview shows what prints.
//
// The print settings' printer context (dispatch id 60) holds a QPrinter*
// that the caller owns; without one, pages are laid out on A4 portrait.
#include <QSizeF>
#include <memory>
#include <vector>
#include "components/grid/spreadsheet.h"

class QPainter;
class QPrinter;
class SpreadCellPainter;

// The sheet cells of one printed page; headers are printed beside them.
struct SpreadPrintPage {
    int col1 = 1, col2 = 0, row1 = 1, row2 = 0;
};

class SpreadPrintLayout {
public:
    // Lays the sheet out on paper of the given size in inches (as the
    // printer is oriented).
    SpreadPrintLayout(const SpreadSheet& sheet, QSizeF paperInches);
    // The paper of the sheet's printer context, else A4 portrait.
    explicit SpreadPrintLayout(const SpreadSheet& sheet);
    ~SpreadPrintLayout();

    const std::vector<SpreadPrintPage>& Pages() const { return m_pages; }
    int PageCount() const { return int(m_pages.size()); }
    QSizeF PaperInches() const { return m_paper; }

    // Draws page index (0-based) with the paper's top left at the painter's
    // origin, dpi device pixels to the inch. The paper is white.
    void Render(QPainter& p, SpreadSheet& sheet, int index, double dpi) const;

    // The paper size of a printer in inches, oriented; A4 portrait without one.
    static QSizeF PaperOf(const QPrinter* printer);

private:
    void layout(const SpreadSheet& sheet);

    QSizeF m_paper;
    SpreadPrintSettings m_settings;
    double m_headerW = 0, m_headerH = 0;  // inches
    std::vector<SpreadPrintPage> m_pages;
    // Kept from page to page: the pages of a sheet repeat their fonts and
    // many of their texts.
    mutable std::unique_ptr<SpreadCellPainter> m_cells;
};

// The printer context's QPrinter, or nullptr.
QPrinter* SpreadPrinterOf(const SpreadPrintSettings& s);
