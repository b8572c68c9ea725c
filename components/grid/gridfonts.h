#pragma once
// Fonts of cells, built once per distinct face, size and weight.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <memory>
#include <unordered_map>
#include "components/grid/cellformat.h"

class GridFontCache {
public:
    // The cell's font at the given scale, sized in pixels at 96 per inch so
    // that sizes do not depend on the screen. The reference stays valid, and
    // the same for the same font, until clear().
    const QFont& font(const CellFormat& f, double scale);
    void clear() { m_fonts.clear(); }

private:
    std::unordered_map<quint64, QFont> m_fonts;
};

// Remembers one measure of texts (a width, a wrapped height) for one font
// and cell width. Tables repeat their texts from row to row, and measuring a
// text means laying it out. Where the texts do not repeat, looking them up
// costs more than it saves: the memo then measures without remembering for a
// while and tries again later. Either way the measure is the same.
class TextMeasureMemo {
public:
    template <class Measure>
    double get(const QString& text, Measure measure)
    {
        if (m_bypass > 0) {
            --m_bypass;
            return measure();
        }
        auto known = m_known.constFind(text);
        if (known != m_known.cend()) {
            ++m_hits;
            return *known;
        }
        const double value = measure();
        if (++m_misses >= 1024) {
            if (m_hits < m_misses)
                m_bypass = 16384;
            if (m_bypass || m_known.size() > 65536)
                m_known.clear();
            m_hits = m_misses = 0;
        }
        if (!m_bypass)
            m_known.insert(text, value);
        return value;
    }

private:
    QHash<QString, double> m_known;
    int m_hits = 0, m_misses = 0, m_bypass = 0;
};

// The width of a line of text in one font, as QFontMetricsF::horizontalAdvance
// gives it, without laying out each line anew. A layout splits a line into
// runs of one script (characters common to all scripts, as digits, spaces
// and punctuation, belong to the run they stand in) and shapes each run with
// the font for its script. A line of characters that no shaping joins or
// moves (no marks, controls or scripts that are shaped, no pair of
// neighbours that the font kerns or ties) is then as wide as its characters
// one by one, each as wide as in a run of its script; each character, and
// each pair of neighbours, is laid out once for each script. Any other line
// is laid out whole.
class LineWidths {
public:
    explicit LineWidths(const QFont& font);
    double width(QStringView line);
    // The scripts of the runs of a line that width() adds up (one bit each),
    // or -1 for a line it lays out whole.
    int runScripts(QStringView line);

    static constexpr int kScripts = 7;

private:
    // The advance of c in a run of script run, or below 0 when it cannot be
    // told apart from the line.
    double unit(int run, char16_t c);
    // Whether a followed by b in a run of script run is as wide as the two
    // apart.
    bool apart(int run, char16_t a, char16_t b);
    // The width of text laid out in a run of script run.
    double inRun(int run, const QString& text);

    QFontMetricsF m_metrics;
    std::unique_ptr<double[]> m_pages[kScripts][256];
    double m_anchors[kScripts];
    QHash<quint64, bool> m_pairs;
};
