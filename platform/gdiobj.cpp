/*
 * Creates, deletes and shares the drawing objects. Each Create call checks its arguments, copies
 * the description in and only then sets m_created; it refuses an object already created, until
 * DeleteObject clears the flag. The stock objects are built once through the same calls and then
 * marked, which shuts DeleteObject out. Face names go between text and the fixed byte field of a
 * LOGFONT by way of the code page conversion.
 */
#include "platform/gdiobj.h"

#include <cstring>

#include "platform/codepage.h"

QString GetFaceName(const LOGFONT& lf)
{
    const char* p = lf.lfFaceName;
    // A name may fill all 32 bytes with no zero; memchr then gives null and the whole field is
    // taken.
    const char* end = static_cast<const char*>(std::memchr(p, 0, LF_FACESIZE));
    return fromAnsi(QByteArray(p, end ? int(end - p) : LF_FACESIZE));
}

void SetFaceName(LOGFONT& lf, const QString& face)
{
    // The copy at the end writes the name's bytes alone, so this supplies both the padding and the
    // terminator.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    // Cut on a character boundary: add whole characters while they fit in 31 bytes.
    QByteArray out;
    for (int i = 0; i < face.size();) {
        // A surrogate pair is converted as one character, so the cut cannot fall between its
        // halves.
        const int n = face.at(i).isHighSurrogate() && i + 1 < face.size() ? 2 : 1;
        const QByteArray b = toAnsi(face.mid(i, n));
        // With two-byte characters 15 fit (30 bytes); the sixteenth would make 32, over the 31
        // allowed.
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
    // Bitmaps and regions drop their data here; pens, brushes and fonts keep the old description
    // until the next creation overwrites it.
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
    // Only the low four bits choose the style: 0x10002 passes as 2 and is stored as PS_DOT, while
    // 7 to 15 are refused.
    if (!lp || m_created || (lp->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return FALSE;
    m_log = *lp;
    m_log.lopnStyle &= PS_STYLE_MASK;
    if (m_log.lopnWidth.x < 0)
        m_log.lopnWidth.x = -m_log.lopnWidth.x;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    LOGBRUSH lb{BS_SOLID, color, 0};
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

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf || m_created)
        return FALSE;
    m_log = *lf;
    m_log.lfFaceName[LF_FACESIZE - 1] = 0;  // never trust the terminator
    m_created = true;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32. The limit of 2^28 pixels
    // still admits 16384 x 16384.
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

BOOL CRgn::PtInRegion(int x, int y) const
{
    // Tests the pixel's centre: a square from 0 to 10 holds pixel 9 (9.5) but not pixel 10 (10.5).
    return m_created && m_path.contains(QPointF(x + 0.5, y + 0.5)) ? TRUE : FALSE;
}

// The objects behind GetStockObject.
struct StockObjects {
    CBrush whiteBrush, nullBrush;
    CPen blackPen;
    CFont systemFont;
    CPalette palette;

    // MakeStock is protected and reached through CGdiObject's friend declaration, which names the
    // global StockObjects; moved into an unnamed namespace, this struct would lose that access.
    StockObjects()
    {
        whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
        const LOGBRUSH none{BS_NULL, 0, 0};
        nullBrush.CreateBrushIndirect(&none);
        blackPen.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        // A 16-pixel cell, as the platform's system font.
        LOGFONT lf{16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 50, {}};
        SetFaceName(lf, QStringLiteral("ＭＳ Ｐゴシック"));
        systemFont.CreateFontIndirect(&lf);
        for (CGdiObject* o : {static_cast<CGdiObject*>(&whiteBrush), static_cast<CGdiObject*>(&nullBrush),
                              static_cast<CGdiObject*>(&blackPen), static_cast<CGdiObject*>(&systemFont),
                              static_cast<CGdiObject*>(&palette)})
            o->MakeStock();
    }
};

CGdiObject* GetStockObject(int index)
{
    // Built on the first call and kept until the program exits, so the pointers handed out stay
    // the same.
    static StockObjects s;
    switch (index) {
    case WHITE_BRUSH: return &s.whiteBrush;
    case NULL_BRUSH: return &s.nullBrush;
    case BLACK_PEN: return &s.blackPen;
    case SYSTEM_FONT: return &s.systemFont;
    case DEFAULT_PALETTE: return &s.palette;
    default: return nullptr;
    }
}
