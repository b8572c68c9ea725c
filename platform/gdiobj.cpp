#include "platform/gdiobj.h"

#include <cstring>

#include "platform/codepage.h"

QString GetFaceName(const LOGFONT& lf)
{
    const char* p = lf.lfFaceName;
    const char* end = static_cast<const char*>(std::memchr(p, 0, LF_FACESIZE));
    return fromAnsi(QByteArray(p, end ? int(end - p) : LF_FACESIZE));
}

void SetFaceName(LOGFONT& lf, const QString& face)
{
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    // Cut on a character boundary: add whole characters while they fit in 31 bytes.
    QByteArray out;
    for (int i = 0; i < face.size();) {
        const int n = face.at(i).isHighSurrogate() && i + 1 < face.size() ? 2 : 1;
        const QByteArray b = toAnsi(face.mid(i, n));
        if (out.size() + b.size() > LF_FACESIZE - 1)
            break;
        out += b;
        i += n;
    }
    std::memcpy(lf.lfFaceName, out.constData(), size_t(out.size()));
}

BOOL CGdiObject::DeleteObject()
{
    if (m_stock || !m_created)
        return FALSE;
    Reset();
    m_created = false;
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    LOGPEN lp{UINT(style), {width, 0}, color};
    return CreatePenIndirect(&lp);
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lp)
{
    if (!lp || m_created || (lp->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return FALSE;
    m_log = *lp;
    m_log.lopnStyle &= PS_STYLE_MASK;
    if (m_log.lopnWidth.x < 0)
        m_log.lopnWidth.x = -m_log.lopnWidth.x;
    m_created = true;
    return TRUE;
}

int CPen::GetLogPen(LOGPEN* lp) const
{
    if (!lp || !m_created)
        return 0;
    *lp = m_log;
    return int(sizeof(LOGPEN));
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    LOGBRUSH lb{BS_HATCHED, color, hatch};
    return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb || m_created)
        return FALSE;
    if (lb->lbStyle != BS_SOLID && lb->lbStyle != BS_NULL && lb->lbStyle != BS_HATCHED)
        return FALSE;
    if (lb->lbStyle == BS_HATCHED && (lb->lbHatch < HS_HORIZONTAL || lb->lbHatch > HS_DIAGCROSS))
        return FALSE;
    m_log = *lb;
    m_created = true;
    return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* lb) const
{
    if (!lb || !m_created)
        return 0;
    *lb = m_log;
    return int(sizeof(LOGBRUSH));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf || m_created)
        return FALSE;
    m_log = *lf;
    m_log.lfFaceName[LF_FACESIZE - 1] = 0;  // never trust the terminator
    m_created = true;
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const QString& face)
{
    LOGFONT lf{height, width, escapement, orientation, weight, italic, underline, strikeOut,
               charSet, outPrecision, clipPrecision, quality, pitchAndFamily, {}};
    SetFaceName(lf, face);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!lf || !m_created)
        return 0;
    *lf = m_log;
    return int(sizeof(LOGFONT));
}

namespace {
BitmapResourceLoader g_bitmapLoader = nullptr;
}

void SetBitmapResourceLoader(BitmapResourceLoader loader) { g_bitmapLoader = loader; }

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    return CreateBitmap(width, height);
}

BOOL CBitmap::CreateBitmap(int width, int height)
{
    if (m_created || width <= 0 || height <= 0 || qint64(width) * height > (qint64(1) << 28))
        return FALSE;
    m_image = QImage(width, height, QImage::Format_RGB32);
    if (m_image.isNull())
        return FALSE;
    m_image.fill(Qt::black);
    m_created = true;
    return TRUE;
}

BOOL CBitmap::Attach(const QImage& image)
{
    if (m_created || image.isNull())
        return FALSE;
    m_image = image.convertToFormat(QImage::Format_RGB32);
    m_created = true;
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    if (m_created || !g_bitmapLoader)
        return FALSE;
    const QImage image = g_bitmapLoader(id);
    return image.isNull() ? FALSE : Attach(image);
}

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b)
{
    if (m_created)
        return FALSE;
    QRect rc = QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r) - 1, std::max(t, b) - 1));
    m_path = QPainterPath();
    if (l != r && t != b)
        m_path.addRect(rc.x(), rc.y(), rc.width(), rc.height());
    m_created = true;
    return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (m_created || !points || count < 2)
        return FALSE;
    QPolygonF poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x, points[i].y);
    m_path = QPainterPath();
    m_path.addPolygon(poly);
    m_path.closeSubpath();
    m_path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_created = true;
    return TRUE;
}

BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b)
{
    if (m_created)
        return FALSE;
    m_path = QPainterPath();
    m_path.addEllipse(QRectF(std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t)));
    m_created = true;
    return TRUE;
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    if (!a || !a->m_created)
        return ERROR;
    QPainterPath p;
    if (mode == RGN_COPY) {
        p = a->m_path;
    } else {
        if (!b || !b->m_created)
            return ERROR;
        switch (mode) {
        case RGN_AND: p = a->m_path.intersected(b->m_path); break;
        case RGN_OR: p = a->m_path.united(b->m_path); break;
        case RGN_DIFF: p = a->m_path.subtracted(b->m_path); break;
        case RGN_XOR: p = a->m_path.united(b->m_path).subtracted(a->m_path.intersected(b->m_path)); break;
        default: return ERROR;
        }
    }
    m_path = p;
    m_created = true;
    return m_path.isEmpty() ? NULLREGION : COMPLEXREGION;
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_created && m_path.contains(QPointF(x + 0.5, y + 0.5)) ? TRUE : FALSE;
}

int CRgn::GetRgnBox(RECT* r) const
{
    if (!m_created || !r)
        return ERROR;
    const QRectF b = m_path.boundingRect();
    if (b.isEmpty()) {
        r->SetRectEmpty();
        return NULLREGION;
    }
    r->SetRect(int(std::floor(b.left())), int(std::floor(b.top())), int(std::ceil(b.right())), int(std::ceil(b.bottom())));
    return COMPLEXREGION;
}

namespace {

struct StockObjects {
    CBrush brushes[6];
    CPen pens[3];
    CFont fonts[8];
    CPalette palette;

    StockObjects()
    {
        const COLORREF grays[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i)
            brushes[i].CreateSolidBrush(grays[i]);
        LOGBRUSH nb{BS_NULL, 0, 0};
        brushes[5].CreateBrushIndirect(&nb);
        pens[0].CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        pens[1].CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        pens[2].CreatePen(PS_NULL, 0, 0);
        // The system fonts: a 16-pixel cell, as the platform's system font.
        for (int i = 0; i < 8; ++i) {
            const bool fixed = i == 0 || i == 1 || i == 5;  // OEM, ANSI and system fixed
            fonts[i].CreateFont(i == 6 ? -12 : 16, 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                SHIFTJIS_CHARSET, 0, 0, 0, fixed ? 49 : 50,
                                fixed ? QStringLiteral("ＭＳ ゴシック") : QStringLiteral("ＭＳ Ｐゴシック"));
        }
        for (auto& b : brushes) b.MakeStock();
        for (auto& p : pens) p.MakeStock();
        for (auto& f : fonts) f.MakeStock();
        palette.MakeStock();
    }
};

StockObjects& Stock()
{
    static StockObjects s;
    return s;
}

}  // namespace

CGdiObject* GetStockObject(int index)
{
    StockObjects& s = Stock();
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return &s.brushes[index];
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return &s.pens[index - WHITE_PEN];
    if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT && index != DEFAULT_PALETTE)
        return &s.fonts[index < DEFAULT_PALETTE ? index - OEM_FIXED_FONT : index - OEM_FIXED_FONT - 1];
    if (index == DEFAULT_PALETTE)
        return &s.palette;
    return nullptr;
}
