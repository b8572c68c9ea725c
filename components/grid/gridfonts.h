#pragma once
// Fonts of cells, built once per distinct face, size and weight.
#include <QFont>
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
