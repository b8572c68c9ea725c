#pragma once
// Fonts of cells, built once per distinct face, size and weight.
#include <QFont>
#include <QHash>
#include <QString>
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
