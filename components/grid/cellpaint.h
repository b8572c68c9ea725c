#pragma once
// Drawing of one sheet's cells and headers, shared by the grid widget and
// the grid's printing and preview, so a printed page shows the cells as the
// screen does: back colours, borders, alignments, check boxes, fonts.
#include <QColor>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QRect>
#include <QLine>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include "components/grid/gridfonts.h"

class QPainter;
class SpreadSheet;
struct CellFormat;

// The letters of a column header: A ... Z, AA ...
QString SpreadColumnLetters(int col);
QColor SpreadColour(COLORREF c);
// The width in pixels of the font a row header needs to show numbers of so
// many digits whole: the widest digit for each, the header's padding on both
// sides and a little air. A cut number is a wrong one.
int SpreadRowNumberPixels(const QFont& font, int digits);

extern const QColor kSpreadHeaderBack;
extern const QColor kSpreadGridLine;
extern const QColor kSpreadHeaderLine;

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

    // Pages: single-line texts are laid out once per distinct text and font
    // and gathered until Flush() draws them, one run per font and colour (and
    // per column for texts cut at their cells' edges). The glyphs are those
    // the painter's own text drawing gives; a printer gets a few text objects
    // per page instead of one per cell, each with its own graphics state.
    void SetGathering(bool on) { m_gather = on; }
    void Flush(QPainter& p);
    // Paper: single-line texts keep the glyph places the screen gives them
    // at 100 %, scaled, so a text whole in its column on the screen is whole
    // on paper (the paper's own font sizes round and hint otherwise).
    void SetScreenLayout(bool on) { m_screenLayout = on; }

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
    // A header cell in three steps, which a page takes for all its headers at
    // once: its ground (the given one unless the cell has its own), its two
    // lines (right and bottom edge, in kSpreadHeaderLine), its text.
    static QColor HeaderGround(const SpreadSheet& sheet, int col, int row, const QColor& ground);
    static std::array<QLine, 2> HeaderLines(const QRect& r);
    void PaintHeaderText(QPainter& p, const SpreadSheet& sheet, int col, int row, const QRect& r, const QString& text);
    // A header cell with the given ground (none: the caller filled it).
    void PaintHeader(QPainter& p, const SpreadSheet& sheet, int col, int row, const QRect& r,
                     const QColor& ground, const QString& text, bool filled = false);
    // slack: how far the text areas of the cells above and below keep from
    // inner (none: the text is not gathered when it must be cut).
    void PaintText(QPainter& p, const CellFormat& f, const QRect& inner, int flags, const QString& t,
                   double slack = -1);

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

    // A text laid out on one line, its runs placed from the origin of the
    // line at its baseline, with the line's measures.
    struct Shaped {
        QList<QGlyphRun> runs;
        double ascent = 0, height = 0, advance = 0;
    };
    const Shaped& shaped(const QFont& font, const QString& t);
    Shaped laidOut(const QFont& font, const QString& t);
    // The text as the screen lays it out in the format's font at 100 %,
    // scaled to this painter's font (kept by that font).
    const Shaped& shapedAsOnScreen(const CellFormat& f, const QFont& font, const QString& t);
    Shaped asOnScreen(const CellFormat& f, const QFont& font, const QString& t);
    // The text's shape kept for the font, made once.
    const Shaped& kept(const QFont& font, const QString& t, const std::function<Shaped()>& make);
    // The screen font's glyphs at this painter's scale.
    const QRawFont& scaledRaw(const QRawFont& screen);
    // The left and the top of a laid-out line in the rectangle, as the
    // alignment flags place it.
    static QPointF placed(const Shaped& s, const QRectF& r, int flags);
    // Draws a text laid out as on the screen; false when it is not a single
    // line (then the caller draws it).
    bool paintAsOnScreen(QPainter& p, const CellFormat& f, const QFont& font, const QRect& inner, int flags,
                         const QString& t, double slack);
    // clip: the cell that cuts the text, slack its distance to the cells
    // above and below; clip is null when the text fits.
    void gather(QPainter& p, const Shaped& s, QPointF origin, const QRect& clip = QRect(), double slack = 0);
    std::unordered_map<const QFont*, QHash<QString, Shaped>> m_shaped;
    // Texts cut at their cells are gathered by column: the cells of one
    // column share their left and right edges, and the union of the cells
    // cuts each text as its own cell does. Headers and data cells keep
    // different distances to their neighbours and are gathered apart.
    struct Batch {
        QRawFont font;
        QColor colour;
        int clipLeft = 0, clipRight = -1;  // none when right < left
        double slack = 0;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        std::vector<QRect> clips;
    };
    std::vector<Batch> m_batches;
    bool m_gather = false;
    bool m_screenLayout = false;
    GridFontCache m_screenFonts;
    std::vector<std::pair<QRawFont, QRawFont>> m_scaledRaws;
};
