#include "platform/dc.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QMutex>
#include <QPainterPathStroker>
#include <QScreen>
#include <unordered_map>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dc_internal.h"
#include "platform/overlay.h"

CBitmap* DefaultBitmap()
{
    static CBitmap* b = [] {
        auto* bmp = new CBitmap;
        bmp->CreateBitmap(1, 1);
        bmp->MakeStock();
        return bmp;
    }();
    return b;
}

namespace {

bool IsRaster(const QPainter* p)
{
    return p && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
}

// The outline of a path stroked with a wide pen, as the raster engine strokes
// it, kept for the figures of the last paints (any thread may ask).
QPainterPath StrokeOutline(const QPainterPath& path, const QPen& pen)
{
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
    static QMutex mutex;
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
        QMutexLocker lock(&mutex);
        if (auto it = kept.find(key); it != kept.end())
            return it->second;
    }
    QPainterPathStroker stroker(pen);
    const QPainterPath outline = stroker.createStroke(path);
    QMutexLocker lock(&mutex);
    if (kept.size() > 8192)
        kept.clear();
    kept.emplace(std::move(key), outline);
    return outline;
}

// Dash patterns of the styled one-pixel pens, in pixels (dash, gap, ...).
QList<qreal> DashPattern(UINT style)
{
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

QImage HatchImage(int hatch, QColor line, QColor gap)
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

// Curves as closed polygons: one-pixel strokes then follow the rules of lines.
QPainterPath Flattened(const QPainterPath& curve)
{
    QPainterPath out;
    for (QPolygonF poly : curve.toSubpathPolygons()) {
        // On whole device pixels, as the platform keeps them; 4.9999 must not
        // fall into the pixel above.
        for (QPointF& p : poly)
            p = QPointF(std::round(p.x()), std::round(p.y()));
        out.addPolygon(poly);
        out.closeSubpath();
    }
    return out;
}

QRect NormRect(QPoint a, QPoint b)
{
    // Device rectangle of the pixels from a (inclusive) to b (exclusive).
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), bo = std::max(a.y(), b.y());
    return QRect(l, t, r - l, bo - t);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

CDC::CDC(QPainter* painter) : m_painter(nullptr)
{
    m_pen = static_cast<CPen*>(GetStockObject(BLACK_PEN));
    m_brush = static_cast<CBrush*>(GetStockObject(WHITE_BRUSH));
    m_font = static_cast<CFont*>(GetStockObject(SYSTEM_FONT));
    m_logPen = m_pen->Log();
    m_logBrush = m_brush->Log();
    m_logFont = m_font->Log();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        m_caps.dpiX = int(std::lround(s->logicalDotsPerInchX()));
        m_caps.dpiY = int(std::lround(s->logicalDotsPerInchY()));
        m_caps.width = s->geometry().width();
        m_caps.height = s->geometry().height();
    }
    if (painter)
        AttachPainter(painter, false);
}

CDC::~CDC()
{
    DetachPainter();
}

void CDC::SetCapsFrom(QPaintDevice* device)
{
    if (!device)
        return;
    m_caps.dpiX = device->logicalDpiX();
    m_caps.dpiY = device->logicalDpiY();
    m_caps.width = device->width();
    m_caps.height = device->height();
    m_caps.physWidth = m_caps.width;
    m_caps.physHeight = m_caps.height;
    m_caps.offsetX = m_caps.offsetY = 0;
}

void CDC::AttachPainter(QPainter* painter, bool owns)
{
    DetachPainter();
    m_painter = painter;
    m_ownsPainter = owns;
    if (!painter)
        return;
    if (painter->isActive()) {
        SetCapsFrom(painter->device());
        m_baseTransform = painter->worldTransform();
        if (painter->hasClipping())
            m_baseClip = painter->clipPath();
        else
            m_baseClip.reset();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        // Pictures go into PDFs without JPEG losses (exact colours, exact keys).
        painter->setRenderHint(QPainter::LosslessImageRendering, true);
    }
}

void CDC::DetachPainter()
{
    if (m_painter && m_ownsPainter) {
        if (m_painter->isActive())
            m_painter->end();
        delete m_painter;
    }
    m_painter = nullptr;
    m_ownsPainter = false;
    m_baseClip.reset();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    DetachPainter();
    m_memory = true;
    m_printing = false;
    if (pDC) {
        m_caps.dpiX = pDC->m_caps.dpiX;
        m_caps.dpiY = pDC->m_caps.dpiY;
    }
    m_caps.technology = DT_RASDISPLAY;
    m_bitmap = nullptr;
    SelectObject(DefaultBitmap());
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    DetachPainter();
    m_bitmap = nullptr;
    return TRUE;
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case TECHNOLOGY: return m_caps.technology;
    case LOGPIXELSX: return m_caps.dpiX;
    case LOGPIXELSY: return m_caps.dpiY;
    case HORZRES: return m_caps.width;
    case VERTRES: return m_caps.height;
    case HORZSIZE: return m_caps.dpiX > 0 ? RoundHalfAwayInt(m_caps.width * 25.4 / m_caps.dpiX) : 0;
    case VERTSIZE: return m_caps.dpiY > 0 ? RoundHalfAwayInt(m_caps.height * 25.4 / m_caps.dpiY) : 0;
    case PHYSICALWIDTH: return m_caps.physWidth ? m_caps.physWidth : m_caps.width;
    case PHYSICALHEIGHT: return m_caps.physHeight ? m_caps.physHeight : m_caps.height;
    case PHYSICALOFFSETX: return m_caps.offsetX;
    case PHYSICALOFFSETY: return m_caps.offsetY;
    case BITSPIXEL: return m_printing ? 24 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0080 | 0x0800 | 0x2000;  // blt, bitmap64, DIBs, stretch
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Mapping

int CDC::SetMapMode(int mode)
{
    const int old = m_mapMode;
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC)
        return 0;
    m_mapMode = mode;
    if (mode == MM_TEXT) {
        m_winExt = CSize(1, 1);
        m_vpExt = CSize(1, 1);
    }
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_winOrg;
    m_winOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    const CPoint old = m_winOrg;
    m_winOrg.Offset(dx, dy);
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = GetWindowExt();
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0)
        m_winExt = CSize(cx, cy);
    return old;
}

CSize CDC::GetWindowExt() const
{
    return m_mapMode == MM_TEXT ? CSize(1, 1) : m_winExt;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_vpOrg;
    m_vpOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const CPoint old = m_vpOrg;
    m_vpOrg.Offset(dx, dy);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = GetViewportExt();
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0)
        m_vpExt = CSize(cx, cy);
    return old;
}

CSize CDC::GetViewportExt() const
{
    return m_mapMode == MM_TEXT ? CSize(1, 1) : m_vpExt;
}

double CDC::ScaleX() const
{
    return m_mapMode == MM_TEXT ? 1.0 : double(m_vpExt.cx) / m_winExt.cx;
}

double CDC::ScaleY() const
{
    return m_mapMode == MM_TEXT ? 1.0 : double(m_vpExt.cy) / m_winExt.cy;
}

QPoint CDC::ToDevice(int x, int y) const
{
    if (m_mapMode == MM_TEXT)
        return QPoint(x - m_winOrg.x + m_vpOrg.x, y - m_winOrg.y + m_vpOrg.y);
    return QPoint(RoundHalfAwayInt(double(x - m_winOrg.x) * m_vpExt.cx / m_winExt.cx) + m_vpOrg.x,
                  RoundHalfAwayInt(double(y - m_winOrg.y) * m_vpExt.cy / m_winExt.cy) + m_vpOrg.y);
}

void CDC::LPtoDP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        const QPoint d = ToDevice(points[i].x, points[i].y);
        points[i] = CPoint(d.x(), d.y());
    }
}

void CDC::LPtoDP(RECT* rect) const
{
    if (rect)
        LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::LPtoDP(SIZE* size) const
{
    if (!size || m_mapMode == MM_TEXT)
        return;
    size->cx = RoundHalfAwayInt(double(size->cx) * m_vpExt.cx / m_winExt.cx);
    size->cy = RoundHalfAwayInt(double(size->cy) * m_vpExt.cy / m_winExt.cy);
}

void CDC::DPtoLP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        if (m_mapMode == MM_TEXT) {
            points[i] = CPoint(points[i].x - m_vpOrg.x + m_winOrg.x, points[i].y - m_vpOrg.y + m_winOrg.y);
        } else {
            points[i] = CPoint(RoundHalfAwayInt(double(points[i].x - m_vpOrg.x) * m_winExt.cx / m_vpExt.cx) + m_winOrg.x,
                               RoundHalfAwayInt(double(points[i].y - m_vpOrg.y) * m_winExt.cy / m_vpExt.cy) + m_winOrg.y);
        }
    }
}

void CDC::DPtoLP(RECT* rect) const
{
    if (rect)
        DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!size || m_mapMode == MM_TEXT)
        return;
    size->cx = RoundHalfAwayInt(double(size->cx) * m_winExt.cx / m_vpExt.cx);
    size->cy = RoundHalfAwayInt(double(size->cy) * m_winExt.cy / m_vpExt.cy);
}

// ---------------------------------------------------------------------------
// Saved states

int CDC::SaveDC()
{
    State s{m_mapMode, m_winOrg, m_vpOrg, m_winExt, m_vpExt, m_pen, m_brush, m_font, m_bitmap, m_palette,
            m_logPen, m_logBrush, m_logFont, m_bkColor, m_textColor, m_bkMode, m_rop2, m_polyFillMode,
            m_stretchMode, m_textAlign, m_charExtra, m_brushOrg, m_curPos, m_clip};
    m_saved.push_back(s);
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int saved)
{
    int level = saved < 0 ? int(m_saved.size()) + 1 + saved : saved;
    if (level < 1 || level > int(m_saved.size()))
        return FALSE;
    const State s = m_saved[size_t(level - 1)];
    m_saved.resize(size_t(level - 1));
    m_mapMode = s.mapMode;
    m_winOrg = s.winOrg;
    m_vpOrg = s.vpOrg;
    m_winExt = s.winExt;
    m_vpExt = s.vpExt;
    m_pen = s.pen;
    m_brush = s.brush;
    m_font = s.font;
    m_palette = s.palette;
    m_logPen = s.logPen;
    m_logBrush = s.logBrush;
    m_logFont = s.logFont;
    m_bkColor = s.bkColor;
    m_textColor = s.textColor;
    m_bkMode = s.bkMode;
    m_rop2 = s.rop2;
    m_polyFillMode = s.polyFillMode;
    m_stretchMode = s.stretchMode;
    m_textAlign = s.textAlign;
    m_charExtra = s.charExtra;
    m_brushOrg = s.brushOrg;
    m_curPos = s.curPos;
    m_clip = s.clip;
    if (m_memory && s.bitmap && s.bitmap != m_bitmap)
        SelectObject(s.bitmap);
    ApplyClip();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Clipping

QRect CDC::DeviceBounds() const
{
    if (m_painter && m_painter->isActive() && m_painter->device()) {
        QRect r(0, 0, m_painter->device()->width(), m_painter->device()->height());
        // The device area in the painter's coordinates.
        r = m_baseTransform.inverted().mapRect(r);
        if (m_baseClip)
            r = r.intersected(m_baseClip->boundingRect().toAlignedRect());
        // A memory bitmap painted in parts: the part this context may draw.
        if (QPaintEngine* e = m_painter->paintEngine(); m_memory && e && !e->systemClip().isEmpty())
            r = r.intersected(m_baseTransform.inverted().mapRect(e->systemClip().boundingRect()));
        return r;
    }
    return QRect(0, 0, m_caps.width, m_caps.height);
}

namespace {

// Whether a clip leaves every pixel of an area drawable: its outline runs only
// along the sides of its bounds and encloses them once (what a rectangle, or
// rectangles intersected, give), and those bounds hold the area.
bool ClipCovers(const QPainterPath& clip, const QRectF& area)
{
    const QRectF box = clip.boundingRect();
    if (!box.contains(area))
        return false;
    const QPolygonF poly = clip.toFillPolygon();
    double twiceArea = 0;
    for (qsizetype i = 0; i < poly.size(); ++i) {
        const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
        if ((a.x() != box.left() && a.x() != box.right()) || (a.y() != box.top() && a.y() != box.bottom()))
            return false;
        if (a.x() != b.x() && a.y() != b.y())
            return false;
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twiceArea) == 2 * box.width() * box.height();
}

}  // namespace

void CDC::ApplyClip()
{
    if (!m_painter || !m_painter->isActive())
        return;
    if (m_clip && m_baseClip)
        m_painter->setClipPath(m_baseClip->intersected(*m_clip));
    else if (m_clip && ClipCovers(*m_clip, QRectF(DeviceBounds())))
        // A clip that leaves the whole device drawable changes no pixel; without
        // it the painter takes its faster unclipped paths.
        m_painter->setClipping(false);
    else if (m_clip)
        m_painter->setClipPath(*m_clip);
    else if (m_baseClip)
        m_painter->setClipPath(*m_baseClip);
    else
        m_painter->setClipping(false);
}

int CDC::GetClipBox(RECT* rect) const
{
    QRect dev = DeviceBounds();
    int kind = SIMPLEREGION;
    if (m_clip) {
        dev = dev.intersected(m_clip->boundingRect().toAlignedRect());
        kind = COMPLEXREGION;
    }
    if (dev.isEmpty()) {
        if (rect)
            rect->SetRectEmpty();
        return NULLREGION;
    }
    if (rect) {
        CRect r(dev.left(), dev.top(), dev.left() + dev.width(), dev.top() + dev.height());
        DPtoLP(&r);
        r.NormalizeRect();
        *rect = r;
    }
    return kind;
}

BOOL CDC::RectVisible(const RECT* rect) const
{
    if (!rect)
        return FALSE;
    const QRect dev = NormRect(ToDevice(rect->left, rect->top), ToDevice(rect->right, rect->bottom));
    if (dev.isEmpty())
        return FALSE;
    if (!DeviceBounds().intersects(dev))
        return FALSE;
    if (m_clip && !m_clip->intersects(QRectF(dev)))
        return FALSE;
    return TRUE;
}

BOOL CDC::PtVisible(int x, int y) const
{
    const QPoint d = ToDevice(x, y);
    if (!DeviceBounds().contains(d))
        return FALSE;
    return !m_clip || m_clip->contains(QPointF(d.x() + 0.5, d.y() + 0.5));
}

int CDC::SelectClipRgn(CRgn* rgn)
{
    return SelectClipRgn(rgn, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* rgn, int mode)
{
    if (!rgn || !rgn->IsCreated()) {
        if (mode != RGN_COPY)
            return ERROR;
        m_clip.reset();
    } else {
        const QPainterPath& p = rgn->Path();
        QPainterPath whole;
        whole.addRect(DeviceBounds());
        switch (mode) {
        case RGN_COPY: m_clip = p; break;
        case RGN_AND: m_clip = m_clip ? m_clip->intersected(p) : p; break;
        case RGN_OR: m_clip = m_clip ? m_clip->united(p) : whole; break;
        case RGN_DIFF: m_clip = (m_clip ? *m_clip : whole).subtracted(p); break;
        case RGN_XOR: {
            const QPainterPath a = m_clip ? *m_clip : whole;
            m_clip = a.united(p).subtracted(a.intersected(p));
            break;
        }
        default: return ERROR;
        }
    }
    ApplyClip();
    RECT r;
    return GetClipBox(&r);
}

int CDC::IntersectClipRect(int l, int t, int r, int b)
{
    QPainterPath p;
    p.addRect(NormRect(ToDevice(l, t), ToDevice(r, b)));
    m_clip = m_clip ? m_clip->intersected(p) : p;
    ApplyClip();
    RECT box;
    return GetClipBox(&box);
}

int CDC::ExcludeClipRect(int l, int t, int r, int b)
{
    QPainterPath p;
    p.addRect(NormRect(ToDevice(l, t), ToDevice(r, b)));
    QPainterPath whole;
    whole.addRect(DeviceBounds());
    m_clip = (m_clip ? *m_clip : whole).subtracted(p);
    ApplyClip();
    RECT box;
    return GetClipBox(&box);
}

// ---------------------------------------------------------------------------
// Objects and modes

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    if (!obj)
        return nullptr;
    switch (obj->GetKind()) {
    case CGdiObject::Kind::Pen: return SelectObject(static_cast<CPen*>(obj));
    case CGdiObject::Kind::Brush: return SelectObject(static_cast<CBrush*>(obj));
    case CGdiObject::Kind::Font: return SelectObject(static_cast<CFont*>(obj));
    case CGdiObject::Kind::Bitmap: return SelectObject(static_cast<CBitmap*>(obj));
    case CGdiObject::Kind::Palette: return SelectPalette(static_cast<CPalette*>(obj), FALSE);
    case CGdiObject::Kind::Region: SelectClipRgn(static_cast<CRgn*>(obj)); return nullptr;
    default: return nullptr;
    }
}

CPen* CDC::SelectObject(CPen* pen)
{
    if (!pen || !pen->IsCreated())
        return nullptr;
    CPen* old = m_pen;
    m_pen = pen;
    m_logPen = pen->Log();
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!brush || !brush->IsCreated())
        return nullptr;
    CBrush* old = m_brush;
    m_brush = brush;
    m_logBrush = brush->Log();
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font || !font->IsCreated())
        return nullptr;
    CFont* old = m_font;
    m_font = font;
    m_logFont = font->Log();
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_memory || !bitmap || !bitmap->IsCreated() || bitmap->Image().isNull())
        return nullptr;
    CBitmap* old = m_bitmap;
    if (bitmap == m_bitmap)
        return old;
    DetachPainter();
    m_bitmap = bitmap;
    if (bitmap == DefaultBitmap()) {
        // The one-pixel bitmap of a fresh memory context: shared, never drawn on.
        m_caps.width = m_caps.height = 1;
        return old;
    }
    auto* p = new QPainter;
    if (!p->begin(&bitmap->Image())) {
        delete p;
        return nullptr;
    }
    AttachPainter(p, true);
    m_caps.dpiX = m_caps.dpiX ? m_caps.dpiX : 96;
    m_caps.width = bitmap->Image().width();
    m_caps.height = bitmap->Image().height();
    ApplyClip();
    return old;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(GetStockObject(index));
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL)
{
    CPalette* old = m_palette ? m_palette : static_cast<CPalette*>(GetStockObject(DEFAULT_PALETTE));
    m_palette = palette;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    const COLORREF old = m_bkColor;
    m_bkColor = c & 0xFFFFFF;
    return old;
}

int CDC::SetBkMode(int mode)
{
    const int old = m_bkMode;
    if (mode == OPAQUE || mode == TRANSPARENT)
        m_bkMode = mode;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    const COLORREF old = m_textColor;
    m_textColor = c & 0xFFFFFF;
    return old;
}

int CDC::SetROP2(int rop)
{
    const int old = m_rop2;
    if (rop >= R2_BLACK && rop <= R2_WHITE)
        m_rop2 = rop;
    return old;
}

int CDC::SetPolyFillMode(int mode)
{
    const int old = m_polyFillMode;
    if (mode == ALTERNATE || mode == WINDING)
        m_polyFillMode = mode;
    return old;
}

int CDC::SetStretchBltMode(int mode)
{
    const int old = m_stretchMode;
    if (mode >= BLACKONWHITE && mode <= HALFTONE)
        m_stretchMode = mode;
    return old;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    const CPoint old = m_brushOrg;
    m_brushOrg = CPoint(x, y);
    return old;
}

UINT CDC::SetTextAlign(UINT align)
{
    const UINT old = m_textAlign;
    m_textAlign = align;
    return old;
}

int CDC::SetTextCharacterExtra(int extra)
{
    const int old = m_charExtra;
    m_charExtra = extra;
    return old;
}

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
        const QColor gap = m_bkMode == OPAQUE ? ToQColor(m_bkColor) : QColor(0, 0, 0, 0);
        return QBrush(HatchImage(m_logBrush.lbHatch, ToQColor(m_logBrush.lbColor), gap));
    }
    default: return Qt::NoBrush;
    }
}

QPen CDC::MakeQPen(bool forBackground) const
{
    if (!PenVisible())
        return Qt::NoPen;
    const int w = DevicePenWidth();
    const UINT style = m_logPen.lopnStyle;
    QColor color = ToQColor(forBackground ? m_bkColor : m_logPen.lopnColor);
    if (m_rop2 == R2_BLACK)
        color = Qt::black;
    else if (m_rop2 == R2_WHITE)
        color = Qt::white;
    QPen pen(color);
    if (w == 1) {
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        const QList<qreal> dashes = DashPattern(style);
        if (!dashes.isEmpty()) {
            if (forBackground) {
                // The gaps only: the pattern turned by one entry, started after the first dash.
                QList<qreal> gaps = dashes.mid(1);
                gaps << dashes.first();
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

void CDC::PrepareComposition() const
{
    if (!IsRaster(m_painter))
        return;
    switch (m_rop2) {
    case R2_XORPEN: m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case R2_NOT: m_painter->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    default: break;
    }
}

void CDC::RestoreComposition() const
{
    if (m_rop2 == R2_XORPEN || m_rop2 == R2_NOT)
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool CDC::RouteToOverlay(const QPainterPath& path, bool fill)
{
    if (!m_overlay || (m_rop2 != R2_XORPEN && m_rop2 != R2_NOT))
        return false;
    COverlay::Figure f;
    f.path = path;
    f.pen = MakeQPen(false);
    f.gapPen = m_bkMode == OPAQUE ? MakeQPen(true) : QPen(Qt::NoPen);
    f.brush = fill && BrushVisible() ? MakeQBrush() : QBrush(Qt::NoBrush);
    f.invert = m_rop2 == R2_NOT;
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
    if (!IsRaster(m_painter) || DevicePenWidth() > 1)
        m_painter->translate(0.5, 0.5);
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
    m_painter->setWorldTransform(m_baseTransform);
    RestoreComposition();
}

void CDC::StrokeDevicePolyline(const QPolygon& poly, bool closed, bool dropLast)
{
    if (poly.isEmpty())
        return;
    QPainterPath path;
    path.moveTo(poly[0]);
    for (int i = 1; i < poly.size(); ++i)
        path.lineTo(poly[i]);
    if (closed)
        path.closeSubpath();
    if (RouteToOverlay(path, false))
        return;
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
    StrokeDevicePath(path, closed);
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
    QPainterPath path;
    path.addPolygon(QPolygonF(d));
    path.closeSubpath();
    path.setFillRule(m_polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    if (RouteToOverlay(path, true))
        return TRUE;
    FillDevicePath(path);
    StrokeDevicePath(path, true);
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
    if (w > 1 && m_logPen.lopnStyle == PS_INSIDEFRAME)
        frame.adjust((w - 1) / 2.0, (w - 1) / 2.0, -(w - 1) / 2.0, -(w - 1) / 2.0);
    QPainterPath stroke;
    stroke.addRect(frame);
    if (m_overlay && (m_rop2 == R2_XORPEN || m_rop2 == R2_NOT)) {
        RouteToOverlay(stroke, false);
        return TRUE;
    }
    FillDevicePath(fill);
    StrokeDevicePath(stroke, true);
    return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    if (m_inPath) {
        // Four Bezier quarters approximate the ellipse in the path.
        const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
        const double k = 0.5522847498;
        PathAdd(r, cy, PT_MOVETO);
        const double q[12][2] = {{double(r), cy + k * ry}, {cx + k * rx, double(b)}, {cx, double(b)},
                                 {cx - k * rx, double(b)}, {double(l), cy + k * ry}, {double(l), cy},
                                 {double(l), cy - k * ry}, {cx - k * rx, double(t)}, {cx, double(t)},
                                 {cx + k * rx, double(t)}, {double(r), cy - k * ry}, {double(r), cy}};
        for (const auto& p : q)
            PathAdd(p[0], p[1], PT_BEZIERTO);
        m_path.back().type |= PT_CLOSEFIGURE;
        return TRUE;
    }
    const QRect dev = NormRect(ToDevice(l, t), ToDevice(r, b));
    if (dev.isEmpty())
        return TRUE;
    int w = PenVisible() ? DevicePenWidth() : 0;
    QRectF box(dev.left(), dev.top(), dev.width() - 1, dev.height() - 1);
    if (w > 1 && m_logPen.lopnStyle == PS_INSIDEFRAME)
        box.adjust((w - 1) / 2.0, (w - 1) / 2.0, -(w - 1) / 2.0, -(w - 1) / 2.0);
    const QPainterPath stroke = Flattened([&] {
        QPainterPath e;
        e.addEllipse(box);
        return e;
    }());
    if (RouteToOverlay(stroke, true))
        return TRUE;
    QPainterPath fill;
    fill.addEllipse(QRectF(box).translated(0.5, 0.5));
    FillDevicePath(fill);
    StrokeDevicePath(stroke, true);
    return TRUE;
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int cx, int cy)
{
    const QRect dev = NormRect(ToDevice(l, t), ToDevice(r, b));
    if (dev.isEmpty())
        return TRUE;
    const double rx = std::abs(cx * ScaleX()) / 2.0, ry = std::abs(cy * ScaleY()) / 2.0;
    QRectF box(dev.left(), dev.top(), dev.width() - 1, dev.height() - 1);
    const QPainterPath stroke = Flattened([&] {
        QPainterPath e;
        e.addRoundedRect(box, rx, ry);
        return e;
    }());
    if (RouteToOverlay(stroke, true))
        return TRUE;
    FillDevicePath(stroke.translated(0.5, 0.5));
    StrokeDevicePath(stroke, true);
    return TRUE;
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (!rect || !brush || !brush->IsCreated() || !CanDraw())
        return;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return;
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

void CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    const CRect r = *rect;
    const CRect sides[4] = {{r.left, r.top, r.right, r.top + 1}, {r.left, r.bottom - 1, r.right, r.bottom},
                            {r.left, r.top, r.left + 1, r.bottom}, {r.right - 1, r.top, r.right, r.bottom}};
    for (const CRect& s : sides)
        FillRect(&s, brush);
}

void CDC::InvertRect(const RECT* rect)
{
    if (!rect || !CanDraw() || !IsRaster(m_painter))
        return;
    m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    m_painter->fillRect(NormRect(ToDevice(rect->left, rect->top), ToDevice(rect->right, rect->bottom)), Qt::black);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    if (!CanDraw())
        return FALSE;
    const QRect dev = NormRect(ToDevice(x, y), ToDevice(x + w, y + h));
    switch (rop) {
    case BLACKNESS: m_painter->fillRect(dev, Qt::black); return TRUE;
    case WHITENESS: m_painter->fillRect(dev, Qt::white); return TRUE;
    case DSTINVERT: {
        CRect r(x, y, x + w, y + h);
        r.NormalizeRect();
        InvertRect(&r);
        return TRUE;
    }
    case PATCOPY:
    case PATINVERT: {
        QPainterPath p;
        p.addRect(dev);
        const int saved = m_rop2;
        m_rop2 = rop == PATINVERT ? R2_XORPEN : R2_COPYPEN;
        FillDevicePath(p);
        m_rop2 = saved;
        return TRUE;
    }
    default: return FALSE;
    }
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    if (!CanDraw())
        return 0xFFFFFFFF;
    m_painter->fillRect(QRect(ToDevice(x, y), QSize(1, 1)), ToQColor(c));
    return c & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!CanDraw() || m_painter->device()->devType() != QInternal::Image)
        return 0xFFFFFFFF;
    const QImage* img = static_cast<const QImage*>(m_painter->device());
    const QPoint d = m_baseTransform.map(ToDevice(x, y));
    if (!img->rect().contains(d))
        return 0xFFFFFFFF;
    const QRgb p = img->pixel(d);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush)
{
    if (!rgn || !rgn->IsCreated() || !brush || !brush->IsCreated())
        return FALSE;
    const LOGBRUSH saved = m_logBrush;
    m_logBrush = brush->Log();
    FillDevicePath(rgn->Path());
    m_logBrush = saved;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Paths

void CDC::PathAdd(double x, double y, BYTE type)
{
    m_path.push_back({x, y, type});
}

void CDC::PathAddPolygon(const POINT* points, int count, bool closed)
{
    PathAdd(points[0].x, points[0].y, PT_MOVETO);
    for (int i = 1; i < count; ++i)
        PathAdd(points[i].x, points[i].y, PT_LINETO);
    if (closed)
        m_path.back().type |= PT_CLOSEFIGURE;
    m_curPos = points[count - 1];
}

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
    p.setFillRule(m_polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    auto dev = [this](const PathPoint& q) {
        // Points rounded to device pixels as the platform keeps them.
        if (m_mapMode == MM_TEXT)
            return QPointF(RoundHalfAwayInt(q.x - m_winOrg.x) + m_vpOrg.x, RoundHalfAwayInt(q.y - m_winOrg.y) + m_vpOrg.y);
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
            i += 2;
        }
        if (m_path[i].type & PT_CLOSEFIGURE)
            p.closeSubpath();
    }
    return p;
}

BOOL CDC::StrokePath()
{
    if (!m_hasPath)
        return FALSE;
    const QPainterPath p = DevicePath();
    if (!RouteToOverlay(p, false))
        StrokeDevicePath(p, false);
    m_hasPath = false;
    m_path.clear();
    return TRUE;
}

BOOL CDC::FillPath()
{
    if (!m_hasPath)
        return FALSE;
    QPainterPath p = DevicePath();
    FillDevicePath(p);
    m_hasPath = false;
    m_path.clear();
    return TRUE;
}

BOOL CDC::StrokeAndFillPath()
{
    if (!m_hasPath)
        return FALSE;
    QPainterPath p = DevicePath();
    if (!RouteToOverlay(p, true)) {
        FillDevicePath(p);
        StrokeDevicePath(p, false);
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
        const double l = len(p0, p1) + len(p1, p2) + len(p2, p3);
        const int n = std::clamp(int(std::ceil(l / 2.0)), 1, 1000);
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
    if (count == 0 || !points)
        return n;
    if (count < n)
        return -1;
    for (int i = 0; i < n; ++i) {
        // Through device pixels and back, as the platform stores paths.
        const QPoint d(RoundHalfAwayInt((m_path[size_t(i)].x - m_winOrg.x) * ScaleX()) + m_vpOrg.x,
                       RoundHalfAwayInt((m_path[size_t(i)].y - m_winOrg.y) * ScaleY()) + m_vpOrg.y);
        CPoint lp(d.x(), d.y());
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
    CRgn rgn;
    rgn.SetPath(DevicePath());
    m_hasPath = false;
    m_path.clear();
    SelectClipRgn(&rgn, mode);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Window, image and printer contexts

CClientDC::CClientDC(QWidget* widget) : CDC(nullptr), m_widget(widget)
{
    if (widget) {
        m_caps.dpiX = widget->logicalDpiX();
        m_caps.dpiY = widget->logicalDpiY();
        m_caps.width = widget->width();
        m_caps.height = widget->height();
        m_overlay = COverlay::Of(widget);
    }
}

CImageDC::CImageDC(QImage* image) : CDC(nullptr)
{
    if (image && !image->isNull() && m_ownPainter.begin(image))
        AttachPainter(&m_ownPainter, false);
}

CImageDC::~CImageDC()
{
    DetachPainter();
    if (m_ownPainter.isActive())
        m_ownPainter.end();
}
