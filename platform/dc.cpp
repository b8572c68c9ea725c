// The device context: construction, device capabilities, saved states,
// clipping, the selected objects and modes, and the window and image contexts.
#include "platform/dc.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dc_internal.h"
#include "platform/overlay.h"

// One bitmap of 1 by 1, built at first use and shared by the memory contexts as their first
// selection. SelectObject knows it by this pointer and opens no painter on it.
CBitmap* DefaultBitmap()
{
    static CBitmap* b = [] {
        auto* bmp = new CBitmap;
        bmp->CreateCompatibleBitmap(nullptr, 1, 1);
        bmp->MakeStock();
        return bmp;
    }();
    return b;
}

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
}

// Moves the context to another painter after letting go of the present one. With owns set,
// DetachPainter ends and deletes the painter later; otherwise the caller keeps it. The transform
// and clip that an active painter already has become the base: ApplyClip narrows that clip and
// never widens it.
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

// A borrowed painter is only forgotten, an owned one is ended and deleted. The base clip goes too,
// so that it cannot limit the next painter.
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
    // Cleared first because SelectObject returns early for the bitmap already selected, and the
    // size would then not be set to 1 by 1.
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
    case LOGPIXELSX: return m_caps.dpiX;
    case LOGPIXELSY: return m_caps.dpiY;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Saved states

int CDC::SaveDC()
{
    // The values are matched by position, so this order must be kept in step with State. The depth
    // returned, 1 for the first save, is what RestoreDC takes.
    State s{m_mapMode, m_winOrg, m_vpOrg, m_winExt, m_vpExt, m_pen, m_brush, m_font, m_bitmap, m_palette,
            m_logPen, m_logBrush, m_logFont, m_bkColor, m_textColor, m_bkMode, m_rop2,
            m_stretchMode, m_textAlign, m_brushOrg, m_curPos, m_clip};
    m_saved.push_back(s);
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int saved)
{
    // A negative number counts back from the newest state: with three saved, -1 gives 3 + 1 - 1 =
    // 3 and -3 gives 1. Zero, or a level beyond the depth, fails and changes nothing.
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
    m_stretchMode = s.stretchMode;
    m_textAlign = s.textAlign;
    m_brushOrg = s.brushOrg;
    m_curPos = s.curPos;
    m_clip = s.clip;
    // The bitmap is not assigned like the rest: SelectObject has to see the old m_bitmap to notice
    // the change and move the painter to the other image. ApplyClip follows for the case where the
    // bitmap stayed the same.
    if (m_memory && s.bitmap && s.bitmap != m_bitmap)
        SelectObject(s.bitmap);
    ApplyClip();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Clipping

QRect CDC::DeviceBounds() const
{
    // With an active painter the area is given in its base coordinates: a device of 200 by 100
    // under a base shift of (10, 20) starts at (-10, -20). Without one, the size kept in m_caps
    // serves.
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
    // Summing these cross products gives twice the enclosed area, signed by direction. A 10 by 5
    // rectangle gives 100 or -100, matching 2 * 10 * 5; an outline run round twice gives 200 and
    // fails.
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

// Has to run after m_clip or the painter changes. setClipPath replaces the painter's clip, so each
// case sets the whole result and not just a further cut.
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
        // The right and bottom edges are exclusive, while QRect::right() is the last pixel inside:
        // left 0 and width 100 must give 100, not 99.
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

// Replaces the clip, where IntersectClipRect narrows it; null or a region not created removes it.
// The region's path is taken as device coordinates, without ToDevice.
int CDC::SelectClipRgn(CRgn* rgn)
{
    if (rgn && rgn->IsCreated())
        m_clip = rgn->Path();
    else
        m_clip.reset();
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

// ---------------------------------------------------------------------------
// Objects and modes

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    if (!obj)
        return nullptr;
    // The overloads are chosen by static type, so a base pointer is sorted by its kind here. A
    // region gives null even when it was selected, as there is no earlier object to hand back.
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

// Null means the pen was refused and the old one stays. The context keeps the pointer without
// owning it, so a pen has to outlive its selection; brushes and fonts work the same way.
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
    // Qt allows one active painter on an image, so painting on the old one ends here, which also
    // leaves the previous bitmap free to be selected elsewhere.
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
    // The new painter starts without a clip, so the context's own is set on it again.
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
    // Only the three colour bytes are kept: 0x02112233 is stored as 0x112233.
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
    // Any other raster operation leaves the mode as it was, and the result does not tell.
    if (rop == R2_COPYPEN || rop == R2_XORPEN)
        m_rop2 = rop;
    return old;
}

int CDC::SetStretchBltMode(int mode)
{
    const int old = m_stretchMode;
    if (mode >= BLACKONWHITE && mode <= COLORONCOLOR)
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

// ---------------------------------------------------------------------------
// Window, image and printer contexts

CClientDC::CClientDC(QWidget* widget) : CDC(nullptr)
{
    // No painter is opened for a widget; only its measures and its overlay are taken. A null
    // widget leaves the values from the base constructor.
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
    // Attached as not owned because m_ownPainter is a member, which DetachPainter must not delete.
    // With a null or unpaintable image the context has no painter.
    if (image && !image->isNull() && m_ownPainter.begin(image))
        AttachPainter(&m_ownPainter, false);
}

CImageDC::~CImageDC()
{
    // Members are destroyed before the base class, so the pointer to m_ownPainter is dropped here,
    // while the painter still exists.
    DetachPainter();
    if (m_ownPainter.isActive())
        m_ownPainter.end();
}
