#pragma once
// Shared between the parts of the device context.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <optional>
#include "platform/dc.h"

// Half away from zero, as the platform's mapping rounds.
inline int RoundHalfAwayInt(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A font made for one device height.
struct RealizedFont {
    LOGFONT log{};
    double scaleY = 1;   // device pixels per logical unit when made
    QFont font;
    QFontMetricsF metrics{QFont()};
    int cell = 0;        // device pixels: ascent + descent
    int ascent = 0;
    int descent = 0;
    double angle = 0;    // degrees, counter-clockwise (the escapement)
    bool vertical = false;
    bool italic = false;
};

std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONT& lf, double scaleY);

struct CDC::State {
    int mapMode;
    CPoint winOrg, vpOrg;
    CSize winExt, vpExt;
    CPen* pen;
    CBrush* brush;
    CFont* font;
    CBitmap* bitmap;
    CPalette* palette;
    LOGPEN logPen;
    LOGBRUSH logBrush;
    LOGFONT logFont;
    COLORREF bkColor, textColor;
    int bkMode, rop2, polyFillMode, stretchMode;
    UINT textAlign;
    int charExtra;
    CPoint brushOrg, curPos;
    std::optional<QPainterPath> clip;
};

// The default bitmap of a memory context (one black pixel).
CBitmap* DefaultBitmap();
