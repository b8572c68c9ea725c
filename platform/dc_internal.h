#pragma once
// Shared between the parts of the device context.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QRawFont>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include "platform/dc.h"

// Half away from zero, as the platform's mapping rounds.
inline int RoundHalfAwayInt(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

inline bool IsRaster(const QPainter* p)
{
    return p && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
}

// Device rectangle of the pixels from a (inclusive) to b (exclusive).
inline QRect NormRect(QPoint a, QPoint b)
{
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), bo = std::max(a.y(), b.y());
    return QRect(l, t, r - l, bo - t);
}

// A device polygon as a path: closed ones filled alternately.
QPainterPath DevicePathOf(const QPolygon& polygon, bool closed);

inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A font made for one device height.
// Glyphs and advances of a run; short runs need no allocation.
using GlyphList = QVarLengthArray<quint32, 32>;
using AdvanceList = QVarLengthArray<double, 32>;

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

    // Glyphs are looked up one character at a time, without shaping, as the
    // platform draws text; the results are kept.
    QRawFont raw;
    struct Glyph {
        quint32 index = 0;  // 0: the face lacks the character
        double advance = 0;
    };
    // True when every unit of the text has a glyph in the face (then the
    // advances are filled in).
    bool Glyphs(const QString& text, GlyphList* indexes, AdvanceList* advances) const;

    // A glyph rendered in a colour, placed by offset from its origin on the baseline.
    struct GlyphImage {
        QImage image;
        QPoint offset;
    };
    using GlyphImageList = QVarLengthArray<GlyphImage, 32>;
    void ImagesOf(const GlyphList& glyphs, QRgb color, bool antialias, GlyphImageList* images) const;

private:
    Glyph GlyphOfLocked(char16_t c) const;
    GlyphImage ImageOfLocked(quint32 glyph, QRgb color, bool antialias) const;
    // Guards the kept glyphs; taken before FontEngineMutex, never after it.
    mutable std::mutex m_mutex;
    // 256 pages of 256 characters, made when first needed.
    mutable std::unique_ptr<Glyph[]> m_pages[256];
    mutable std::unique_ptr<bool[]> m_known[256];
    mutable QHash<quint64, GlyphImage> m_images;
};

std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONT& lf, double scaleY);
using GlyphImageList = RealizedFont::GlyphImageList;

// Qt's font engines are not safe to use from two threads at once: every call
// into them (measuring, shaping, the painter's own text drawing) holds this,
// so contexts on several threads may draw text side by side.
std::mutex& FontEngineMutex();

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
    int bkMode, rop2, stretchMode;
    UINT textAlign;
    CPoint brushOrg, curPos;
    std::optional<QPainterPath> clip;
};

// The image under a painter, where writing its pixels straight gives what the
// raster engine would: a 32-bit image whose pixels are premultiplied colours,
// no clip but at most one rectangle of the system's, a shift by whole pixels,
// plain source-over. Else empty.
struct DirectTarget {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QPoint shift;  // device pixels of the painter's origin
    QRect bounds;  // the device pixels that may be drawn
    QRect image;   // the whole image, in device pixels
    explicit operator bool() const { return bits != nullptr; }
};
DirectTarget DirectTargetOf(QPainter* p);
// An opaque colour over a rectangle in the painter's coordinates.
void FillDirect(const DirectTarget& target, const QRect& rect, QColor color);
// A premultiplied image blended source-over at a point of the painter's.
void BlendDirect(const DirectTarget& target, QPoint at, const QImage& image);
// A row of opaque pixels of a figure: len pixels of colour value, or with a
// negative len, -len pixels from value on in a list of pixels.
struct PixelRun {
    int x, y;
    int len;
    quint32 value;
};
// Runs placed from a point of the painter's.
void DrawRunsDirect(const DirectTarget& target, QPoint at, const std::vector<PixelRun>& runs, const quint32* pixels);
// A 24-bit picture (bytes blue, green, red) copied upside down at a point of
// the painter's: its last row at the top.
void CopyUpsideDownDirect(const DirectTarget& target, QPoint at, const QImage& picture);

