#include "components/grid/gridfonts.h"
#include <algorithm>
#include <cmath>

const QFont& GridFontCache::font(const CellFormat& f, double scale)
{
    int pixels = std::max(1, int(std::lround(f.fontSize * 96.0 / 72.0 * scale)));
    quint64 key = quint64(f.fontName) | (quint64(std::min(pixels, 0xFFFFF)) << 16) | (quint64(f.bold) << 40);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        QFont font(FontNames::name(f.fontName));
        font.setPixelSize(pixels);
        font.setBold(f.bold);
        it = m_fonts.emplace(key, font).first;
    }
    return it->second;
}
