// Lines, figures, fills and paths of the device context.
#include "platform/dc.h"

#include <QPaintEngine>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/dc_internal.h"
#include "platform/overlay.h"

namespace {

// Dash patterns of the styled one-pixel pens, in pixels (dash, gap, ...).
QList<qreal> DashPattern(UINT style)
{
    // An empty list means a solid line, which is what MakeQPen tests for. Each list has an even
    // number of entries, so dashes and gaps keep their roles when the pattern repeats: PS_DASH
    // repeats every 24 pixels, 18 drawn and 6 left out.
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// The tile repeats every 8 pixels both ways, so one line per tile is enough for an endless hatch.
// With i running from 0 to 7, (i, i) falls to the right and (7 - i, i) falls to the left. An
// unknown hatch leaves the tile in the gap colour alone.
QImage DrawHatchImage(int hatch, QColor line, QColor gap)
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(gap);
    for (int i = 0; i < 8; ++i) {
        switch (hatch) {
        case HS_HORIZONTAL: img.setPixelColor(i, 0, line); break;
        case HS_VERTICAL: img.setPixelColor(0, i, line); break;
        case HS_FDIAGONAL: img.setPixelColor(i, i, line); break;
        case HS_BDIAGONAL: img.setPixelColor(7 - i, i, line); break;
        case HS_CROSS: img.setPixelColor(i, 0, line); img.setPixelColor(0, i, line); break;
        case HS_DIAGCROSS: img.setPixelColor(i, i, line); img.setPixelColor(7 - i, i, line); break;
        default: break;
        }
    }
    return img;
}

// The hatch tiles of the last fills, drawn once for every pattern and pair of
// colours (any painting thread may ask; the tiles are only read).
QImage HatchImage(int hatch, QColor line, QColor gap)
{
    // The colours are compared with their alpha, so a fully transparent gap and an opaque black
    // one get tiles of their own.
    struct Key {
        int hatch;
        QRgb line, gap;
        bool operator==(const Key& o) const { return hatch == o.hatch && line == o.line && gap == o.gap; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return std::hash<quint64>()(quint64(k.line) << 32 | k.gap) ^ std::hash<int>()(k.hatch);
        }
    };
    static std::mutex mutex;
    static std::unordered_map<Key, QImage, KeyHash> kept;
    const Key key{hatch, line.rgba(), gap.rgba()};
    {
        std::lock_guard lock(mutex);
        if (auto it = kept.find(key); it != kept.end())
            return it->second;
    }
    // Drawn outside the lock so that other threads need not wait. Two threads may draw the same
    // tile at once; emplace then keeps the first, and the second is equal to it.
    const QImage img = DrawHatchImage(hatch, line, gap);
    std::lock_guard lock(mutex);
    // Clearing the map takes no tile away from a brush still using it, as QImage copies share
    // counted data.
    if (kept.size() >= 1024)
        kept.clear();
    kept.emplace(key, img);
    return img;
}

// A path with data of its own. Qt makes the form in which a painter fills a
// path inside the path's shared data when first filled, so two threads
// filling copies of one kept path at once would both make it, and one would
// free what the other draws with.
QPainterPath Unshared(const QPainterPath& path)
{
    QPainterPath own;
    own.addPath(path);
    // addPath brings over the elements but not the fill rule. Without this line a winding path
    // would fall back to odd-even filling and show holes where it overlaps itself.
    own.setFillRule(path.fillRule());
    return own;
}

// The outline of a path stroked with a wide pen, as the raster engine strokes
// it, kept for the figures of the last paints (any thread may ask; each gets
// a path of its own).
QPainterPath StrokeOutline(const QPainterPath& path, const QPen& pen)
{
    // Cap, join and dashes are not part of the key. This holds because StrokeDevicePath asks only
    // for solid wide pens, and MakeQPen gives all of those round caps and joins. A caller with
    // other pens would have to add these to the key. The colour is not needed, since it only
    // matters when the outline is filled.
    struct Key {
        QList<QPointF> points;
        QList<int> types;
        qreal width;
        bool operator==(const Key& o) const { return width == o.width && points == o.points && types == o.types; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            size_t h = std::hash<double>()(k.width);
            for (const QPointF& p : k.points)
                h = h * 1000003u ^ (std::hash<double>()(p.x()) * 31u + std::hash<double>()(p.y()));
            return h;
        }
    };
    static std::mutex mutex;
    static std::unordered_map<Key, QPainterPath, KeyHash> kept;
    Key key{{}, {}, pen.widthF()};
    key.points.reserve(path.elementCount());
    key.types.reserve(path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        key.points << QPointF(e.x, e.y);
        key.types << int(e.type);
    }
    {
        std::lock_guard lock(mutex);
        if (auto it = kept.find(key); it != kept.end())
            return Unshared(it->second);
    }
    QPainterPathStroker stroker(pen);
    const QPainterPath outline = stroker.createStroke(path);
    std::lock_guard lock(mutex);
    if (kept.size() > 8192)
        kept.clear();
    // The map gets a separate copy because the caller fills the returned outline after the lock is
    // gone, while another thread may be reading the kept one.
    kept.emplace(std::move(key), Unshared(outline));
    return outline;
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing helpers

bool CDC::CanDraw() const
{
    return m_painter && m_painter->isActive();
}

QPolygon CDC::MapPolygon(const POINT* points, int count) const
{
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << ToDevice(points[i].x, points[i].y);
    return poly;
}

// A logical width of 0 or 1 stays one device pixel at any scale. Wider pens follow the horizontal
// scale only, without its sign, and never vanish: 3 at a scale of 2 gives 6, 3 at 0.1 still gives
// 1.
int CDC::DevicePenWidth() const
{
    const int w = m_logPen.lopnWidth.x;
    if (w <= 1)
        return 1;
    return std::max(1, RoundHalfAwayInt(std::abs(w * ScaleX())));
}

bool CDC::PenVisible() const
{
    return m_logPen.lopnStyle != PS_NULL;
}

bool CDC::BrushVisible() const
{
    return m_logBrush.lbStyle != BS_NULL;
}

QBrush CDC::MakeQBrush() const
{
    switch (m_logBrush.lbStyle) {
    case BS_SOLID: return QBrush(ToQColor(m_logBrush.lbColor));
    case BS_HATCHED: {
        // In the opaque background mode the space between hatch lines takes the background colour;
        // otherwise it has alpha 0 and what was drawn before shows through.
        const QColor gap = m_bkMode == OPAQUE ? ToQColor(m_bkColor) : QColor(0, 0, 0, 0);
        return QBrush(HatchImage(m_logBrush.lbHatch, ToQColor(m_logBrush.lbColor), gap));
    }
    default: return Qt::NoBrush;
    }
}

// With forBackground the pen paints what lies between the dashes, so there is one only for a
// styled one-pixel line. Solid and wide pens have no gaps and yield NoPen, which callers must test
// for.
QPen CDC::MakeQPen(bool forBackground) const
{
    if (!PenVisible())
        return Qt::NoPen;
    const int w = DevicePenWidth();
    const UINT style = m_logPen.lopnStyle;
    const QColor color = ToQColor(forBackground ? m_bkColor : m_logPen.lopnColor);
    QPen pen(color);
    if (w == 1) {
        pen.setWidth(1);
        // A cosmetic pen keeps its one-pixel width under any painter transform. StrokeDevicePath
        // also uses this flag to tell thin pens from wide ones.
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        const QList<qreal> dashes = DashPattern(style);
        if (!dashes.isEmpty()) {
            if (forBackground) {
                // The gaps only: the pattern turned by one entry, started after the first dash.
                QList<qreal> gaps = dashes.mid(1);
                gaps << dashes.first();
                // For PS_DASHDOT, {9, 6, 3, 6} turns into {6, 3, 6, 9} and the offset is 6 + 3 + 6
                // = 15. The line thus starts in the final 9, a gap of this pen, and first paints
                // the 6 pixels that the foreground pen leaves out.
                qreal offset = 0;
                for (int i = 1; i < dashes.size(); ++i)
                    offset += dashes[i];
                pen.setDashPattern(gaps);
                pen.setDashOffset(offset);
            } else {
                pen.setDashPattern(dashes);
            }
        } else if (forBackground) {
            return Qt::NoPen;
        }
    } else {
        if (forBackground)
            return Qt::NoPen;
        pen.setWidth(w);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

// Only R2_XORPEN changes the mode; every other raster operation draws as a plain copy. Each call
// needs a RestoreComposition after the drawing with m_rop2 unchanged in between, because the
// restore looks at m_rop2 again.
void CDC::PrepareComposition() const
{
    if (!IsRaster(m_painter))
        return;
    switch (m_rop2) {
    case R2_XORPEN: m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: break;
    }
}

void CDC::RestoreComposition() const
{
    if (m_rop2 == R2_XORPEN)
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// True means the overlay has taken the figure and the caller must not paint it as well. This comes
// before any CanDraw test, so XOR figures reach the overlay even without an active painter.
bool CDC::RouteToOverlay(const QPainterPath& path, bool fill)
{
    if (!m_overlay || m_rop2 != R2_XORPEN)
        return false;
    COverlay::Figure f;
    f.path = path;
    f.pen = MakeQPen(false);
    f.gapPen = m_bkMode == OPAQUE ? MakeQPen(true) : QPen(Qt::NoPen);
    f.brush = fill && BrushVisible() ? MakeQBrush() : QBrush(Qt::NoBrush);
    m_overlay->Toggle(f);
    return true;
}

void CDC::FillDevicePath(const QPainterPath& path)
{
    if (!BrushVisible() || !CanDraw())
        return;
    PrepareComposition();
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(MakeQBrush());
    // The origin ties the hatch tile to a fixed device point, so neighbouring fills join without a
    // step. DrawKeptFigure puts the same origin, modulo 8, into its key.
    m_painter->setBrushOrigin(m_brushOrg.x, m_brushOrg.y);
    m_painter->drawPath(path);
    RestoreComposition();
}

void CDC::StrokeDevicePath(const QPainterPath& path, bool)
{
    if (!PenVisible() || !CanDraw())
        return;
    PrepareComposition();
    m_painter->setBrush(Qt::NoBrush);
    // A one-pixel line at y fills row y: the raster engine does so at whole
    // coordinates, vector devices (PDF, printers) need the line through the
    // pixel centres.
    // A wide pen spreads evenly about the pixel centres on every device.
    const bool shifted = !IsRaster(m_painter) || DevicePenWidth() > 1;
    // The shift is added to the painter's current transform and taken back below by setting
    // m_baseTransform. That member therefore has to match the painter in use, which is why
    // DrawOnOther swaps both together.
    if (shifted)
        m_painter->translate(0.5, 0.5);
    // Gaps and dashes cover different pixels of the same line. Painting the whole line in the
    // background colour first would mix the two colours under XOR.
    if (m_bkMode == OPAQUE) {
        const QPen gap = MakeQPen(true);
        if (gap.style() != Qt::NoPen) {
            m_painter->setPen(gap);
            m_painter->drawPath(path);
        }
    }
    const QPen pen = MakeQPen(false);
    if (IsRaster(m_painter) && !pen.isCosmetic() && pen.style() == Qt::SolidLine && pen.widthF() > 1) {
        // Stroking a wide pen with round joins costs far more than filling
        // its outline: the outline is kept for the next paint of that figure.
        m_painter->fillPath(StrokeOutline(path, pen), pen.brush());
    } else {
        m_painter->setPen(pen);
        m_painter->drawPath(path);
    }
    if (shifted)
        m_painter->setWorldTransform(m_baseTransform);
    RestoreComposition();
}

void CDC::StrokeDevicePolyline(const QPolygon& poly, bool closed, bool dropLast)
{
    if (poly.isEmpty())
        return;
    // Tested here as well as in RouteToOverlay so that the path is built only when the overlay
    // will take it.
    if (m_overlay && m_rop2 == R2_XORPEN) {
        RouteToOverlay(DevicePathOf(poly, closed), false);
        return;
    }
    if (!PenVisible() || !CanDraw())
        return;
    // A flat-capped one-pixel line leaves its last pixel out, as the platform
    // does; a line to its own start point draws nothing.
    if (dropLast && poly.size() == 2 && poly[0] == poly[1]) {
        // A wide pen leaves a round dot of its width there.
        const int w = DevicePenWidth();
        if (w > 1 && PenVisible() && CanDraw()) {
            // Row by row, the pixels whose centres lie within the pen's circle.
            PrepareComposition();
            const QColor c = ToQColor(m_logPen.lopnColor);
            // An even width has no middle pixel, so its centre moves half a pixel up and left. For
            // w = 4, r is 2, the centre is -0.5 and t runs from -2 to 1, giving rows of 2, 4, 4
            // and 2 pixels. The 1e-9 leaves out pixels whose centre lies exactly on the circle.
            const double r = w / 2.0, centre = (w % 2) ? 0.0 : -0.5;
            for (int t = -(w / 2); t <= (w - 1) / 2; ++t) {
                const double dy = t - centre;
                const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
                const int lo = int(std::ceil(centre - half + 1e-9)), hi = int(std::floor(centre + half - 1e-9));
                if (hi >= lo)
                    m_painter->fillRect(QRect(poly[0].x() + lo, poly[0].y() + t, hi - lo + 1, 1), c);
            }
            RestoreComposition();
        }
        return;
    }
    DeviceFigure figure;
    figure.polygons = &poly;
    figure.count = 1;
    figure.fill = false;
    figure.closed = closed;
    // False means that nothing has been drawn yet and the figure must be drawn directly. True also
    // covers the cases where there is nothing to draw.
    if (!DrawKeptFigure(figure))
        DrawDeviceFigure(figure);
}

void CDC::FillDeviceRect(const QRect& r, const QColor& c)
{
    if (!CanDraw() || r.isEmpty())
        return;
    m_painter->fillRect(r, c);
}

// ---------------------------------------------------------------------------
// Lines and figures

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    // The background colour changes even when nothing can be drawn, and it stays changed after the
    // call.
    SetBkColor(color);
    if (!CanDraw())
        return;
    CRect r = rect;
    r.NormalizeRect();
    FillDeviceRect(NormRect(ToDevice(r.left, r.top), ToDevice(r.right, r.bottom)), ToQColor(color));
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = m_curPos;
    m_curPos = CPoint(x, y);
    if (m_inPath)
        PathAdd(x, y, PT_MOVETO);
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    const CPoint from = m_curPos;
    m_curPos = CPoint(x, y);
    if (m_inPath) {
        // A path that begins with a line starts from the position before this call, which is why
        // the old position is saved before m_curPos is overwritten.
        if (m_path.empty())
            PathAdd(from.x, from.y, PT_MOVETO);
        PathAdd(x, y, PT_LINETO);
        return TRUE;
    }
    QPolygon poly;
    poly << ToDevice(from.x, from.y) << ToDevice(x, y);
    StrokeDevicePolyline(poly, false, true);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    if (m_inPath) {
        PathAddPolygon(points, count, false);
        return TRUE;
    }
    StrokeDevicePolyline(MapPolygon(points, count), false, true);
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* points, int count)
{
    // One start point and three more for each curve: 4, 7, 10 and so on. With 7 points the loop
    // below runs for i = 1 and i = 4, the second curve starting where the first ended.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    if (m_inPath) {
        PathAdd(points[0].x, points[0].y, PT_MOVETO);
        for (int i = 1; i < count; ++i)
            PathAdd(points[i].x, points[i].y, PT_BEZIERTO);
        return TRUE;
    }
    const QPolygon d = MapPolygon(points, count);
    QPainterPath path;
    path.moveTo(d[0]);
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(d[i], d[i + 1], d[i + 2]);
    if (RouteToOverlay(path, false))
        return TRUE;
    StrokeDevicePath(path, false);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    if (m_inPath) {
        PathAddPolygon(points, count, true);
        return TRUE;
    }
    const QPolygon d = MapPolygon(points, count);
    if (m_overlay && m_rop2 == R2_XORPEN) {
        RouteToOverlay(DevicePathOf(d, true), true);
        return TRUE;
    }
    DeviceFigure figure;
    figure.polygons = &d;
    figure.count = 1;
    if (!DrawKeptFigure(figure))
        DrawDeviceFigure(figure);
    return TRUE;
}

BOOL CDC::Polygons(const std::vector<std::vector<POINT>>& polygons)
{
    // Here the polygons go one at a time through Polygon, which refuses those with fewer than two
    // points, just as the loop below skips them.
    if (m_inPath || (m_overlay && m_rop2 == R2_XORPEN)) {
        for (const std::vector<POINT>& p : polygons)
            Polygon(p.data(), int(p.size()));
        return TRUE;
    }
    std::vector<QPolygon> d;
    d.reserve(polygons.size());
    for (const std::vector<POINT>& p : polygons)
        if (p.size() >= 2)
            d.push_back(MapPolygon(p.data(), int(p.size())));
    if (d.empty())
        return TRUE;
    // All polygons form one figure and are kept under one key, yet DrawDeviceFigure fills and
    // strokes them one after another, so overlapping ones do not cut holes in each other. The
    // figure only points into d, which must outlive it.
    DeviceFigure figure;
    figure.polygons = d.data();
    figure.count = int(d.size());
    if (!DrawKeptFigure(figure))
        DrawDeviceFigure(figure);
    return TRUE;
}

BOOL CDC::Rectangle(int l, int t, int r, int b)
{
    if (m_inPath) {
        const POINT pts[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
        PathAddPolygon(pts, 4, true);
        return TRUE;
    }
    const QRect dev = NormRect(ToDevice(l, t), ToDevice(r, b));
    if (dev.isEmpty())
        return TRUE;
    // The fill covers the pixels from left/top up to but not including
    // right/bottom; the frame lies on the outermost of them.
    const int w = PenVisible() ? DevicePenWidth() : 0;
    // The common case, a one-pixel solid frame over a solid or no fill, as
    // plain rectangle fills.
    const bool plainRop = m_rop2 == R2_COPYPEN;
    const bool solidPen = w == 1 && (m_logPen.lopnStyle == PS_SOLID || m_logPen.lopnStyle == PS_INSIDEFRAME);
    if (plainRop && CanDraw() && (solidPen || !PenVisible()) && m_logBrush.lbStyle != BS_HATCHED) {
        // For a device rectangle of 10 by 6 the inside is 8 by 4, the top and bottom rows take 10
        // pixels each and the sides 4 each: 32 + 20 + 8 = 60, every pixel once.
        const QRect inner = solidPen ? dev.adjusted(1, 1, -1, -1) : dev;
        if (solidPen && BrushVisible() && !IsRaster(m_painter)) {
            // On vector devices the frame colour under all and the fill over
            // its inside, so no seam shows between them at any resolution;
            // on raster ones the inside and the four sides, each pixel once.
            m_painter->fillRect(dev, ToQColor(m_logPen.lopnColor));
            if (!inner.isEmpty())
                m_painter->fillRect(inner, ToQColor(m_logBrush.lbColor));
            return TRUE;
        }
        const DirectTarget direct = DirectTargetOf(m_painter);
        const auto fill = [&](const QRect& r, const QColor& c) {
            if (direct)
                FillDirect(direct, r, c);
            else
                m_painter->fillRect(r, c);
        };
        if (BrushVisible() && !inner.isEmpty())
            fill(inner, ToQColor(m_logBrush.lbColor));
        if (solidPen) {
            const QColor c = ToQColor(m_logPen.lopnColor);
            fill(QRect(dev.left(), dev.top(), dev.width(), 1), c);
            // These tests keep thin frames from painting a row or column twice: a height of 1 has
            // only the top row, a height of 2 has no sides, and a width of 1 has a single side.
            if (dev.height() > 1)
                fill(QRect(dev.left(), dev.bottom(), dev.width(), 1), c);
            if (dev.height() > 2) {
                fill(QRect(dev.left(), dev.top() + 1, 1, dev.height() - 2), c);
                if (dev.width() > 1)
                    fill(QRect(dev.right(), dev.top() + 1, 1, dev.height() - 2), c);
            }
        }
        return TRUE;
    }
    QPainterPath fill;
    fill.addRect(dev);
    QRectF frame(dev.left(), dev.top(), dev.width() - 1, dev.height() - 1);
    // Moves the centre line inwards so that the whole width stays within the rectangle. For w = 4
    // the inset is 1.5; with the half pixel added by StrokeDevicePath the line runs 2 pixels
    // inside the edge and covers the outer 4.
    if (w > 1 && m_logPen.lopnStyle == PS_INSIDEFRAME)
        frame.adjust((w - 1) / 2.0, (w - 1) / 2.0, -(w - 1) / 2.0, -(w - 1) / 2.0);
    QPainterPath stroke;
    stroke.addRect(frame);
    if (m_overlay && m_rop2 == R2_XORPEN) {
        RouteToOverlay(stroke, false);
        return TRUE;
    }
    FillDevicePath(fill);
    StrokeDevicePath(stroke, true);
    return TRUE;
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (!rect || !brush || !brush->IsCreated() || !CanDraw())
        return;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    // FillDevicePath reads the brush and raster operation from the members, so both are replaced
    // for the one call and put back. The early returns stand above this point, so none can leave
    // the borrowed brush behind.
    const LOGBRUSH saved = m_logBrush;
    m_logBrush = brush->Log();
    QPainterPath p;
    p.addRect(NormRect(ToDevice(rect->left, rect->top), ToDevice(rect->right, rect->bottom)));
    const int rop = m_rop2;
    m_rop2 = R2_COPYPEN;
    FillDevicePath(p);
    m_rop2 = rop;
    m_logBrush = saved;
}

void CDC::InvertRect(const RECT* rect)
{
    if (!rect || !CanDraw() || !IsRaster(m_painter))
        return;
    m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    // The operation inverts the destination and ignores the source, so the colour given has no
    // effect. A second call on the same rectangle brings the old pixels back.
    m_painter->fillRect(NormRect(ToDevice(rect->left, rect->top), ToDevice(rect->right, rect->bottom)), Qt::black);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    if (!CanDraw())
        return 0xFFFFFFFF;
    m_painter->fillRect(QRect(ToDevice(x, y), QSize(1, 1)), ToQColor(c));
    return c & 0xFFFFFF;
}

// ---------------------------------------------------------------------------
// Paths

void CDC::PathAdd(double x, double y, BYTE type)
{
    // Points stay in logical units. The mapping in force when DevicePath runs, not the one at the
    // time of adding, decides where they land.
    m_path.push_back({x, y, type});
}

void CDC::PathAddPolygon(const POINT* points, int count, bool closed)
{
    PathAdd(points[0].x, points[0].y, PT_MOVETO);
    for (int i = 1; i < count; ++i)
        PathAdd(points[i].x, points[i].y, PT_LINETO);
    // Closing adds no point; it is a flag on the last one, next to its type. Code that compares
    // types must mask it off first.
    if (closed)
        m_path.back().type |= PT_CLOSEFIGURE;
    m_curPos = points[count - 1];
}

// Starting a path drops any earlier one. EndPath turns the open path into a finished one, which
// StrokeAndFillPath and SelectClipPath use up, while FlattenPath and GetPath leave it in place.
BOOL CDC::BeginPath()
{
    m_path.clear();
    m_inPath = true;
    m_hasPath = false;
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (!m_inPath)
        return FALSE;
    m_inPath = false;
    m_hasPath = true;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    m_inPath = m_hasPath = false;
    m_path.clear();
    return TRUE;
}

BOOL CDC::CloseFigure()
{
    if (!m_inPath || m_path.empty())
        return FALSE;
    m_path.back().type |= PT_CLOSEFIGURE;
    return TRUE;
}

QPainterPath CDC::DevicePath() const
{
    QPainterPath p;
    p.setFillRule(Qt::OddEvenFill);
    auto dev = [this](const PathPoint& q) {
        // Points rounded to device pixels as the platform keeps them.
        if (m_mapMode == MM_TEXT)
            return QPointF(RoundHalfAwayInt(q.x - m_winOrg.x) + m_vpOrg.x, RoundHalfAwayInt(q.y - m_winOrg.y) + m_vpOrg.y);
        // The coordinates are doubles, so multiplying and dividing lose no fraction before the
        // rounding. With extents of 3 to 2 and both origins 0, x = 50 gives 75. The window extent
        // must not be zero.
        return QPointF(RoundHalfAwayInt((q.x - m_winOrg.x) * m_vpExt.cx / m_winExt.cx) + m_vpOrg.x,
                       RoundHalfAwayInt((q.y - m_winOrg.y) * m_vpExt.cy / m_winExt.cy) + m_vpOrg.y);
    };
    for (size_t i = 0; i < m_path.size(); ++i) {
        const PathPoint& q = m_path[i];
        const BYTE t = q.type & ~PT_CLOSEFIGURE;
        if (t == PT_MOVETO) {
            p.moveTo(dev(q));
        } else if (t == PT_LINETO) {
            p.lineTo(dev(q));
        } else if (t == PT_BEZIERTO && i + 2 < m_path.size()) {
            p.cubicTo(dev(q), dev(m_path[i + 1]), dev(m_path[i + 2]));
            // A curve takes three entries. Stepping to the third makes the test below read the
            // close flag from the curve's end point, where CloseFigure puts it.
            i += 2;
        }
        if (m_path[i].type & PT_CLOSEFIGURE)
            p.closeSubpath();
    }
    return p;
}

BOOL CDC::StrokeAndFillPath()
{
    if (!m_hasPath)
        return FALSE;
    QPainterPath p = DevicePath();
    if (!RouteToOverlay(p, true)) {
        DeviceFigure figure;
        figure.path = &p;
        // The path carries its own closing, so open subpaths are stroked open.
        figure.closed = false;
        if (!DrawKeptFigure(figure))
            DrawDeviceFigure(figure);
    }
    m_hasPath = false;
    m_path.clear();
    return TRUE;
}

BOOL CDC::FlattenPath()
{
    if (!m_hasPath)
        return FALSE;
    std::vector<PathPoint> flat;
    flat.reserve(m_path.size() * 4);
    const double sx = std::abs(ScaleX()), sy = std::abs(ScaleY());
    for (size_t i = 0; i < m_path.size(); ++i) {
        const BYTE t = m_path[i].type & ~PT_CLOSEFIGURE;
        // A curve entry without two more after it cannot form a curve. It becomes a line to that
        // point and keeps its close flag.
        if (t != PT_BEZIERTO || i == 0 || i + 2 >= m_path.size()) {
            flat.push_back({m_path[i].x, m_path[i].y, BYTE(t == PT_BEZIERTO ? PT_LINETO : m_path[i].type)});
            if (t == PT_BEZIERTO)
                flat.back().type |= m_path[i].type & PT_CLOSEFIGURE;
            continue;
        }
        const PathPoint p0 = flat.empty() ? m_path[i - 1] : flat.back();
        const PathPoint p1 = m_path[i], p2 = m_path[i + 1], p3 = m_path[i + 2];
        // Enough steps for pieces of about two device pixels.
        auto len = [&](const PathPoint& a, const PathPoint& b) { return std::hypot((b.x - a.x) * sx, (b.y - a.y) * sy); };
        // The polygon through the control points is never shorter than the curve, so the steps
        // suffice. A length of 9 device pixels gives 5 pieces; a length of 0 still gives one.
        const double l = len(p0, p1) + len(p1, p2) + len(p2, p3);
        const int n = std::clamp(int(std::ceil(l / 2.0)), 1, 1000);
        // Starts at 1 because the curve's first point is already in flat. At k = n, u is 1 and v
        // is 0, so the last piece ends exactly on p3.
        for (int k = 1; k <= n; ++k) {
            const double u = double(k) / n, v = 1 - u;
            const double x = v * v * v * p0.x + 3 * v * v * u * p1.x + 3 * v * u * u * p2.x + u * u * u * p3.x;
            const double y = v * v * v * p0.y + 3 * v * v * u * p1.y + 3 * v * u * u * p2.y + u * u * u * p3.y;
            flat.push_back({x, y, PT_LINETO});
        }
        flat.back().type |= p3.type & PT_CLOSEFIGURE;
        i += 2;
    }
    m_path = std::move(flat);
    return TRUE;
}

int CDC::GetPath(POINT* points, BYTE* types, int count) const
{
    if (!m_hasPath)
        return -1;
    const int n = int(m_path.size());
    // A count of 0 or a null array only asks for the number of points. An array that is too small
    // gets nothing written and -1.
    if (count == 0 || !points)
        return n;
    if (count < n)
        return -1;
    for (int i = 0; i < n; ++i) {
        // Through device pixels and back, as the platform stores paths.
        const QPoint d(RoundHalfAwayInt((m_path[size_t(i)].x - m_winOrg.x) * ScaleX()) + m_vpOrg.x,
                       RoundHalfAwayInt((m_path[size_t(i)].y - m_winOrg.y) * ScaleY()) + m_vpOrg.y);
        CPoint lp(d.x(), d.y());
        // Logical points that fall on the same device pixel come back equal, so the result can
        // differ from the points that were added.
        DPtoLP(&lp, 1);
        points[i] = lp;
        if (types)
            types[i] = m_path[size_t(i)].type;
    }
    return n;
}

BOOL CDC::SelectClipPath(int mode)
{
    if (!m_hasPath)
        return FALSE;
    // A refused mode leaves the finished path in place for another call.
    if (mode != RGN_AND && mode != RGN_COPY)
        return FALSE;
    const QPainterPath p = DevicePath();
    m_hasPath = false;
    m_path.clear();
    // RGN_AND without an earlier clip acts like RGN_COPY: the path itself becomes the clip.
    m_clip = mode == RGN_AND && m_clip ? m_clip->intersected(p) : p;
    ApplyClip();
    return TRUE;
}
