/*
 * Draws grid cells and headers into rectangles the caller gives. PaintCell() and PaintHeaderText()
 * both end in PaintText(), which picks a route for the text: the screen's layout scaled, glyphs
 * straight from the font, a plain line that fits, a gathered cut line, or at last the painter's
 * own clipped text drawing. With gathering on, gather() only collects glyphs by font, colour and
 * column, and they appear when Flush() is called on the same painter. Shapes and widths are cached
 * under the address of a font from m_fonts, so these caches live and die with it.
 */
#include "components/grid/cellpaint.h"
#include <QGlyphRun>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include "components/grid/spreadsheet.h"

const QColor kSpreadHeaderBack(236, 236, 236);
const QColor kSpreadGridLine(208, 208, 208);
const QColor kSpreadHeaderLine(170, 170, 170);

QString SpreadColumnLetters(int col)
{
    QString s;
    while (col > 0) {
        // There is no zero digit: A counts 1 and Z counts 26, so each digit is taken one lower.
        // For 28, 27 gives B and leaves 1, which gives A: AB. Without this step 26 would come out
        // as BA. Zero and negative numbers give an empty string.
        --col;
        s.prepend(QChar(u'A' + col % 26));
        col /= 26;
    }
    return s;
}

QColor SpreadColour(COLORREF c)
{
    // A COLORREF has red in its lowest byte, the other way round from a QRgb, so the channels are
    // passed one by one.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void SpreadCellPainter::SetScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    // Shapes and widths are keyed by font addresses, so they must not outlive the fonts: a new
    // font at an old address would find measures of another size. m_screenFonts can stay, being
    // asked for scale 1.0 only. Gathered batches stay too, as they carry their own raw fonts and
    // positions.
    m_shaped.clear();
    m_fonts.clear();
    m_widths.clear();
    m_scaledRaws.clear();
    m_lastFont = nullptr;
}

// Finds or makes the shape of a text. The reference points into the hash and holds only until the
// next text is kept for the same font, since an insertion may move the entries and a full hash is
// emptied. Callers use it up at once.
const SpreadCellPainter::Shaped& SpreadCellPainter::kept(const QFont& font, const QString& t,
                                                         const std::function<Shaped()>& make)
{
    QHash<QString, Shaped>& known = m_shaped[&font];
    auto it = known.constFind(t);
    if (it != known.cend())
        return *it;
    // Texts that do not repeat are not worth keeping without end.
    if (known.size() >= 16384)
        known.clear();
    return *known.insert(t, make());
}

const SpreadCellPainter::Shaped& SpreadCellPainter::shaped(const QFont& font, const QString& t)
{
    return kept(font, t, [&] { return laidOut(font, t); });
}

// Lays the text out as one unwrapped line and moves its glyphs so that the baseline's left end is
// the origin. If no line can be made, the shape has no runs and zero measures and draws nothing.
SpreadCellPainter::Shaped SpreadCellPainter::laidOut(const QFont& font, const QString& t)
{
    QTextLayout layout(t, font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);  // as a single line in a rectangle
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    Shaped s;
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        s.runs = layout.glyphRuns();
        s.ascent = line.ascent();
        s.height = line.ascent() + line.descent();
        s.advance = line.horizontalAdvance();
        // From the line's top to its baseline.
        const double ascent = line.ascent();
        // The layout counts glyph positions from the line's top: with an ascent of 12, a glyph on
        // the baseline stands at y 12 and moves to 0. Callers can then simply add the baseline
        // point of the cell.
        for (QGlyphRun& run : s.runs) {
            QList<QPointF> pos = run.positions();
            for (QPointF& q : pos)
                q.ry() -= ascent;
            run.setPositions(pos);
        }
    } else {
        layout.endLayout();
    }
    return s;
}

void SpreadCellPainter::gather(QPainter& p, const Shaped& s, QPointF origin, const QRect& clip, double slack)
{
    // The colour is read from the pen now, because other cells will have changed the pen by the
    // time Flush() draws. So the caller must set the pen before the text.
    const QColor colour = p.pen().color();
    // A text that needs no cut gets right < left, the mark Flush() tests. A clip that starts at 10
    // and is 50 wide gives 10 and 59.
    const int left = clip.isNull() ? 0 : clip.left(), right = clip.isNull() ? -1 : clip.right();
    for (const QGlyphRun& run : s.runs) {
        const QRawFont font = run.rawFont();
        auto b = std::find_if(m_batches.begin(), m_batches.end(), [&](const Batch& x) {
            return x.clipLeft == left && x.clipRight == right && x.slack == slack && x.colour == colour
                && x.font == font;
        });
        if (b == m_batches.end()) {
            m_batches.push_back({font, colour, left, right, slack, {}, {}, {}});
            b = m_batches.end() - 1;
        }
        // Glyphs and positions are parallel lists: the n-th position belongs to the n-th glyph, so
        // both must grow by the same run.
        b->glyphs.append(run.glyphIndexes());
        for (const QPointF& q : run.positions())
            b->positions.append(q + origin);
        // One text can bring several runs in the same font; its cell goes in once, as Flush()
        // needs rectangles that do not overlap.
        if (!clip.isNull() && (b->clips.empty() || b->clips.back() != clip))
            b->clips.push_back(clip);
    }
}

// Draws the batches and empties them, but keeps their keys, so the next page finds the same fonts
// and columns again. Glyph runs bring their own raw font, so the painter's font and m_lastFont
// still agree afterwards; the pen is left at the last colour drawn.
void SpreadCellPainter::Flush(QPainter& p)
{
    for (Batch& b : m_batches) {
        if (b.glyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(b.font);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        p.setPen(b.colour);
        if (b.clipRight >= b.clipLeft) {
            // The cells lie one below the other: bands as a region wants them.
            QRegion cells;
            // setRects() takes the rectangles as they stand, without sorting or merging. This
            // holds only if the cells of a column were painted from top to bottom.
            cells.setRects(b.clips.data(), int(b.clips.size()));
            p.save();
            p.setClipRegion(cells);
            p.drawGlyphRun(QPointF(0, 0), run);
            p.restore();
        } else {
            p.drawGlyphRun(QPointF(0, 0), run);
        }
        b.glyphs.clear();
        b.positions.clear();
        b.clips.clear();
    }
}

int SpreadRowNumberPixels(const QFont& font, int digits)
{
    const QFontMetricsF fm(font);
    double widest = 0;
    // Digits may differ in width, so all ten are measured and the widest stands for each place.
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, fm.horizontalAdvance(QChar(d)));
    // With a widest digit of 7.3 and five digits, 36.5 rounds up to 37 and gives 45.
    // PaintHeaderText() takes 2 pixels from each side at line scale 1, which leaves 4 of the 8 as
    // air.
    return int(std::ceil(widest * digits)) + 8;
}

QString SpreadCellPainter::HeaderText(const SpreadSheet& sheet, int col, int row)
{
    QString t = sheet.CellText(col, row);
    if (!t.isEmpty() || (col == 0 && row == 0))
        return t;
    // Grid indices count from 1 and the sheet may start its numbering elsewhere: with a starting
    // row of 5, row 1 shows 5. The corner has returned above. Any cell outside row 0 gets a
    // number, so only header cells should be asked for.
    if (row == 0)
        return SpreadColumnLetters(col - 1 + sheet.GetStartingColNumber());
    return QString::number(row - 1 + sheet.GetStartingRowNumber());
}

namespace {
// Text that needs no shaping: Latin and other scripts without combining
// marks, kana, CJK ideographs and the full-width forms. Such text is drawn
// glyph by glyph from the font's tables, which is many times faster than a
// full text layout per cell.
bool plainScript(const QString& t)
{
    for (QChar ch : t) {
        char16_t u = ch.unicode();
        // Control characters, tab and line break among them, have no glyph to draw and need the
        // text layout.
        if (u < 0x20)
            return false;
        // Surrogates lie outside these ranges and are refused, so an accepted text has one UTF-16
        // unit per character. The callers rely on this when they compare the number of glyphs with
        // the text's length.
        if (u < 0x0300 || (u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF))
            continue;
        return false;
    }
    return true;
}
}  // namespace

const QRawFont& SpreadCellPainter::scaledRaw(const QRawFont& screen)
{
    for (const auto& [from, to] : m_scaledRaws)
        if (from == screen)
            return to;
    // The screen font is copied and only its size changed: 13 pixels at a scale of 6.25 become
    // 81.25. The returned reference holds until the next font is added, as the vector may then
    // move.
    QRawFont to = screen;
    to.setPixelSize(screen.pixelSize() * m_scale);
    m_scaledRaws.emplace_back(screen, to);
    return m_scaledRaws.back().second;
}

const SpreadCellPainter::Shaped& SpreadCellPainter::shapedAsOnScreen(const CellFormat& f, const QFont& font,
                                                                     const QString& t)
{
    return kept(font, t, [&] { return asOnScreen(f, font, t); });
}

SpreadCellPainter::Shaped SpreadCellPainter::asOnScreen(const CellFormat& f, const QFont& font, const QString& t)
{
    const QFont& screenFont = m_screenFonts.font(f, 1.0);
    Shaped s;
    // As the screen draws it: plain text glyph by glyph from the font's
    // advances, other text by a text layout.
    const QRawFont raw = plainScript(t) ? QRawFont::fromFont(screenFont) : QRawFont();
    const QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(t) : QList<quint32>();
    // Glyph 0 means the font lacks the character. Such a text goes to the text layout, which can
    // take glyphs from other fonts.
    if (raw.isValid() && glyphs.size() == t.size() && !glyphs.contains(0u)) {
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions(advances.size());
        double w = 0;
        for (qsizetype i = 0; i < advances.size(); ++i) {
            positions[i] = QPointF(w, 0);
            w += advances[i].x();
        }
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        s.runs = {run};
        s.advance = w;
    } else {
        // laidOut() is called directly, as only the scaled result is worth keeping; this already
        // runs inside kept().
        const Shaped screen = laidOut(screenFont, t);
        s.runs = screen.runs;
        s.advance = screen.advance;
    }
    // Only the sizes and places are scaled; the advances stay those of the 100 % font. A glyph 40
    // pixels from the start on the screen lies at 250 for a scale of 6.25, whatever the paper
    // font's own advance would be.
    for (QGlyphRun& run : s.runs) {
        run.setRawFont(scaledRaw(run.rawFont()));
        QList<QPointF> pos = run.positions();
        for (QPointF& q : pos)
            q = QPointF(q.x() * m_scale, 0);
        run.setPositions(pos);
    }
    s.advance *= m_scale;
    // The height comes from the painter's font, not from the scaled screen line, so the line is
    // placed vertically by the font's measures on this device.
    const QFontMetricsF fm(font);
    s.ascent = fm.ascent();
    s.height = fm.ascent() + fm.descent();
    return s;
}

// Left and top apply when no other flag is set. A text too wide gets a negative offset: 130 in a
// width of 100 starts at -30 when aligned right, so its end stays visible, and at -15 when
// centred, so both ends are cut. The result is the line's top; callers add the ascent to reach the
// baseline.
QPointF SpreadCellPainter::placed(const Shaped& s, const QRectF& r, int flags)
{
    const double x = flags & Qt::AlignRight ? r.width() - s.advance
                     : flags & Qt::AlignHCenter ? (r.width() - s.advance) / 2 : 0;
    const double y = flags & Qt::AlignBottom ? r.height() - s.height
                     : flags & Qt::AlignVCenter ? (r.height() - s.height) / 2 : 0;
    return QPointF(r.x() + x, r.y() + y);
}

bool SpreadCellPainter::paintAsOnScreen(QPainter& p, const CellFormat& f, const QFont& font, const QRect& inner,
                                        int flags, const QString& t, double slack)
{
    if ((flags & Qt::TextWordWrap) || t.contains(u'\n'))
        return false;
    const Shaped& s = shapedAsOnScreen(f, font, t);
    // The cell's edges round to the paper's pixels: a pixel of room more.
    const bool fits = s.advance <= inner.width() + 1;
    const QRectF r(inner);
    const QPointF at = placed(s, r, flags);
    const QPointF origin(at.x(), at.y() + s.ascent);
    const double top = at.y();
    // A text that fits is gathered without a clip and with slack 0, so that such texts of all
    // columns share one batch. A cut one is gathered only under the rule PaintText() applies to
    // its own cut lines; otherwise it is drawn here at once.
    if (m_gather && (fits || (slack >= 0 && top >= r.top() - slack && top + s.height <= r.bottom() + slack))) {
        gather(p, s, origin, fits ? QRect() : inner, fits ? 0 : slack);
        return true;
    }
    p.save();
    if (!fits)
        p.setClipRect(inner);
    for (const QGlyphRun& run : s.runs)
        p.drawGlyphRun(origin, run);
    p.restore();
    return true;
}

// Tries the routes from the special to the general, each returning once it has drawn or gathered
// the text. The caller sets the pen first. The rectangle is the text area, with paddings already
// taken off.
void SpreadCellPainter::PaintText(QPainter& p, const CellFormat& f, const QRect& inner, int flags, const QString& t,
                                  double slack)
{
    const QFont& font = m_fonts.font(f, m_scale);
    // The font is set only when it changes, so nobody else may set a font on the painter between
    // calls without Begin(). Without glyph runs m_lastRaw is invalid, which closes the glyph route
    // below.
    if (&font != m_lastFont) {
        p.setFont(font);
        m_lastFont = &font;
        m_lastMetrics = QFontMetricsF(font);
        m_lastRaw = m_glyphRuns ? QRawFont::fromFont(font) : QRawFont();
    }
    if (m_screenLayout && paintAsOnScreen(p, f, font, inner, flags, t, slack))
        return;
    // The metrics are there from the first call on: m_lastFont starts as null, so the block above
    // has run at least once.
    const QFontMetricsF& fm = *m_lastMetrics;
    // A wrapped text that fits on one line is drawn as one line.
    if (m_lastRaw.isValid() && plainScript(t)
        && fm.ascent() + fm.descent() <= inner.height() + 3) {
        QList<quint32> glyphs = m_lastRaw.glyphIndexesForString(t);
        // If a single glyph is missing, the whole text goes on to the routes below, where the
        // painter can find a substitute font.
        bool all = glyphs.size() == t.size() && !glyphs.contains(0u);
        if (all) {
            QList<QPointF> advances = m_lastRaw.advancesForGlyphIndexes(glyphs);
            QList<QPointF> positions(advances.size());
            double w = 0;
            for (qsizetype i = 0; i < advances.size(); ++i) {
                positions[i] = QPointF(w, 0);
                w += advances[i].x();
            }
            // A text too wide for its cell wraps only where it may break; a
            // single word stays one line, cut at the cell's edge.
            bool fits = w <= inner.width();
            // Spaces and characters from 0x3000 up count as places to break. A text too wide that
            // has one is left to the painter's wrapping at the end.
            bool breakable = (flags & Qt::TextWordWrap)
                && std::any_of(t.begin(), t.end(), [](QChar c) { return c == u' ' || c.unicode() >= 0x3000; });
            if (fits || !breakable) {
                // QRect::right() is the last pixel inside, hence the + 1: a cell from 10 with
                // width 50 ends at 59, and a text 20 wide starts at 40.
                double x = flags & Qt::AlignHCenter ? inner.left() + (inner.width() - w) / 2
                           : flags & Qt::AlignRight ? inner.right() + 1 - w : inner.left();
                // y is the baseline. In a height of 20 with ascent 12 and descent 4, a centred
                // line leaves 2 above it and stands at 14. Without a top or bottom flag the line
                // is centred.
                double y = flags & Qt::AlignTop ? inner.top() + fm.ascent()
                           : flags & Qt::AlignBottom ? inner.bottom() + 1 - fm.descent()
                           : inner.top() + (inner.height() - fm.height()) / 2 + fm.ascent();
                QGlyphRun run;
                run.setRawFont(m_lastRaw);
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
                if (!fits)
                    p.setClipRect(inner);
                p.drawGlyphRun(QPointF(x, y), run);
                if (!fits)
                    p.setClipping(false);
                return;
            }
        }
    }
    // A single line that fits needs neither a clip nor a text layout: on a
    // printer each clip is written into the page, and a table has millions
    // of cells.
    if (!(flags & Qt::TextWordWrap) && !t.contains(u'\n')) {
        // A printed page repeats its texts.
        const double w = m_widths[&font].get(t, [&] { return fm.horizontalAdvance(t); });
        if (w <= inner.width()) {
            double x = flags & Qt::AlignHCenter ? inner.left() + (inner.width() - w) / 2
                       : flags & Qt::AlignRight ? inner.right() + 1 - w : inner.left();
            double y = flags & Qt::AlignTop ? inner.top() + fm.ascent()
                       : flags & Qt::AlignBottom ? inner.bottom() + 1 - fm.descent()
                       : inner.top() + (inner.height() - fm.height()) / 2 + fm.ascent();
            // Both ways take the baseline's left end as their point, which laidOut() has made the
            // origin of the shape.
            if (m_gather)
                gather(p, shaped(font, t), QPointF(x, y));
            else
                p.drawText(QPointF(x, y), t);
            return;
        }
    }
    // A single line cut at the cell's edges, placed as a text in a rectangle
    // is, by the line's own measures. Gathered with the other cells of its
    // column only while it keeps out of their text areas.
    if (m_gather && slack >= 0 && !(flags & Qt::TextWordWrap) && !t.contains(u'\n')) {
        const Shaped& s = shaped(font, t);
        const QRectF r(inner);
        const QPointF at = placed(s, r, flags);
        const double top = at.y();
        // Flush() clips a column's cells as one region, so a line reaching into the next cell's
        // text area would show there. Up to slack beyond its own area it meets only the gap
        // between the two, which no rectangle covers, and is cut. An area from 10 to 30 with slack
        // 3 allows a line from 7 to 33.
        if (top >= r.top() - slack && top + s.height <= r.bottom() + slack) {
            gather(p, s, QPointF(at.x(), top + s.ascent), inner, slack);
            return;
        }
    }
    // What is left is wrapped text, text with line breaks and single lines that stick out too far.
    // It is drawn at once even while gathering, so it lies below the texts flushed later.
    p.save();
    p.setClipRect(inner);
    p.drawText(inner, flags, t);
    p.restore();
}

QColor SpreadCellPainter::HeaderGround(const SpreadSheet& sheet, int col, int row, const QColor& ground)
{
    const CellFormat& f = sheet.FormatAt(col, row);
    return f.back == kNoColour ? ground : SpreadColour(f.back);
}

std::array<QLine, 2> SpreadCellPainter::HeaderLines(const QRect& r)
{
    // topRight() and bottomLeft() are pixels inside the rectangle, so the lines take its last
    // column and row. Each header draws only these two edges, and neighbours do not double a line.
    return {QLine(r.topRight(), r.bottomRight()), QLine(r.bottomLeft(), r.bottomRight())};
}

void SpreadCellPainter::PaintHeaderText(QPainter& p, const SpreadSheet& sheet, int col, int row, const QRect& r,
                                        const QString& text)
{
    if (text.isEmpty())
        return;
    // PaintHeader() leaves the pen in the line colour, and PaintText() draws or gathers with the
    // pen it finds.
    p.setPen(Qt::black);
    int pad = int(2 * m_line);
    // Headers one below the other touch: their text areas keep no distance.
    PaintText(p, sheet.FormatAt(col, row), r.adjusted(pad, 0, -pad, 0), Qt::AlignCenter | Qt::TextSingleLine, text, 0);
}

void SpreadCellPainter::PaintHeader(QPainter& p, const SpreadSheet& sheet, int col, int row, const QRect& r,
                                    const QColor& ground, const QString& text, bool filled)
{
    // The ground goes first, since it covers the whole rectangle, the edges with the lines
    // included.
    if (!filled)
        p.fillRect(r, HeaderGround(sheet, col, row, ground));
    p.setPen(kSpreadHeaderLine);
    const std::array<QLine, 2> lines = HeaderLines(r);
    p.drawLines(lines.data(), int(lines.size()));
    PaintHeaderText(p, sheet, col, row, r, text);
}

void SpreadCellPainter::PaintBorders(QPainter& p, const CellFormat& f, const QRect& r)
{
    if (!f.borderSides)
        return;
    QPen pen(SpreadColour(f.borderColour));
    pen.setStyle(f.borderStyle == 2 ? Qt::DashLine : f.borderStyle == 3 ? Qt::DotLine : Qt::SolidLine);
    // At a line scale of 1 the pen keeps its default width of one pixel.
    if (m_line > 1)
        pen.setWidthF(m_line);
    p.setPen(pen);
    if (f.borderSides & BorderLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.borderSides & BorderRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (f.borderSides & BorderTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.borderSides & BorderBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void SpreadCellPainter::PaintCell(QPainter& p, SpreadSheet& sheet, int col, int row, const QRect& r)
{
    // The white ground and the grid lines are the caller's, for all cells at once.
    const CellFormat& f = sheet.FormatAt(col, row);
    // White is skipped like no colour, as the ground is white already. The fill stops one pixel
    // short on the right and at the bottom, so a grid line there is not painted over.
    if (f.back != kNoColour && f.back != RGB(255, 255, 255))
        p.fillRect(r.adjusted(0, 0, -1, -1), SpreadColour(f.back));
    PaintBorders(p, f, r);
    int h = f.hAlign == AlignCentre ? Qt::AlignHCenter : f.hAlign == AlignEnd ? Qt::AlignRight : Qt::AlignLeft;
    // Without an end or centre setting, a multi-line cell starts at the top and a single line is
    // centred.
    int v = f.vAlign == AlignEnd ? Qt::AlignBottom : f.vAlign == AlignCentre ? Qt::AlignVCenter
            : f.multiLine ? Qt::AlignTop : Qt::AlignVCenter;
    if (f.type == CellTypeCheckBox) {
        // The box leaves two line widths on each side and is at most 13 scaled pixels: at scale 1
        // a roomy cell gives 13, one 14 high gives 10. It never goes below 6, even in a smaller
        // cell.
        int side = std::max(6, std::min({r.width() - int(4 * m_line), r.height() - int(4 * m_line), int(13 * m_scale)}));
        QRect box(0, 0, side, side);
        int pad = int(2 * m_line);
        int x = f.hAlign == AlignCentre ? r.center().x() - side / 2
                : f.hAlign == AlignEnd ? r.right() - side - pad : r.left() + pad;
        box.moveTo(x, r.center().y() - side / 2);
        QPen frame(QColor(80, 80, 80));
        if (m_line > 1)
            frame.setWidthF(m_line);
        p.setPen(frame);
        p.setBrush(Qt::white);
        p.drawRect(box);
        // The brush is taken off again so that later shapes on this painter are not filled white.
        p.setBrush(Qt::NoBrush);
        // Only the exact text 1 counts as checked; an empty cell or any other text shows an empty
        // box.
        if (sheet.Store().textView(col, row) == u"1") {
            // The tick grows with the box: a side of 13 gives about 1.86, while a side of 6 falls
            // back to 1.5 at line scale 1. Its corners are fractions of the side for the same
            // reason.
            QPen tick(QColor(0, 0, 0), std::max(1.5 * m_line, side / 7.0));
            p.setPen(tick);
            p.drawLine(QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                       QPointF(box.left() + side * 0.42, box.top() + side * 0.75));
            p.drawLine(QPointF(box.left() + side * 0.42, box.top() + side * 0.75),
                       QPointF(box.left() + side * 0.8, box.top() + side * 0.25));
        }
        return;
    }
    QString t = sheet.HasFormula(col, row) ? sheet.CellText(col, row) : sheet.Store().textView(col, row).toString();
    if (t.isEmpty())
        return;
    // Numbers go right only when the format leaves the alignment open; a set alignment wins.
    if (f.hAlign == AlignDefault && (f.type == CellTypeNumber || f.type == CellTypeNumberFloat))
        h = Qt::AlignRight;
    p.setPen(Qt::black);
    // Paddings are rounded down one by one: at a line scale of 6.25, 1, 2 and 3 give 6, 12 and 18.
    // The slack is the upper cell's bottom padding plus the lower cell's top one, here 18, so it
    // must change whenever these insets do.
    auto px = [&](int n) { return int(n * m_line); };
    // The text areas of two cells one above the other are this far apart.
    PaintText(p, f, r.adjusted(px(2), px(1), -px(3), -px(2)), h | v | (f.multiLine ? Qt::TextWordWrap : Qt::TextSingleLine), t,
              px(1) + px(2));
}
