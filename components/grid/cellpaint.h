#pragma once
// Drawing of one sheet's cells and headers, shared by the grid widget and
// the grid's printing and preview, so a printed page shows the cells as the
// screen does: back colours, borders, alignments, check boxes, fonts.
#include <QColor>
#include <QFontMetricsF>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <optional>
#include <unordered_map>
#include "components/grid/gridfonts.h"

class QPainter;
class SpreadSheet;
struct CellFormat;

// The letters of a column header: A ... Z, AA ...
QString SpreadColumnLetters(int col);
QColor SpreadColour(COLORREF c);

extern const QColor kSpreadHeaderBack;
extern const QColor kSpreadGridLine;

class SpreadCellPainter {
public:
    // scale: device pixels per pixel at 96 per inch for the fonts (the
    // grid's zoom on the screen, the printer's resolution / 96 on paper);
    // lineScale the same for line widths and paddings (1 on the screen, where
    // lines stay one pixel at any zoom). glyphRuns: draw plain texts glyph by
    // glyph, fast on the screen; printing draws text so that the PDF keeps it
    // as text.
    SpreadCellPainter(double scale, double lineScale, bool glyphRuns)
        : m_scale(scale), m_line(lineScale), m_glyphRuns(glyphRuns) {}

    void SetScale(double scale);
    double Scale() const { return m_scale; }
    // Forget the font last set on a painter (call when painting starts).
    void Begin() { m_lastFont = nullptr; }

    // The header text of a cell of row 0 or column 0: its own text, else the
    // column letters or the row number.
    static QString HeaderText(const SpreadSheet& sheet, int col, int row);

    // A data cell: back colour, borders, then the text or the check box.
    void PaintCell(QPainter& p, SpreadSheet& sheet, int col, int row, const QRect& r);
    // The cell's own borders (PaintCell draws them too).
    void PaintBorders(QPainter& p, const CellFormat& f, const QRect& r);
    // A header cell with the given ground (none: the caller filled it).
    void PaintHeader(QPainter& p, const SpreadSheet& sheet, int col, int row, const QRect& r,
                     const QColor& ground, const QString& text, bool filled = false);
    void PaintText(QPainter& p, const CellFormat& f, const QRect& inner, int flags, const QString& t);

private:
    double m_scale;
    double m_line;
    bool m_glyphRuns;
    GridFontCache m_fonts;
    const QFont* m_lastFont = nullptr;
    std::optional<QFontMetricsF> m_lastMetrics;
    QRawFont m_lastRaw;
    // Widths of single-line texts by font, dropped with the fonts.
    std::unordered_map<const QFont*, TextMeasureMemo> m_widths;
};
