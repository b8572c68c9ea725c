// Bitmaps: packed DIBs and bit-block transfers between contexts.
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dc.h"
#include "platform/dc_internal.h"
#include "platform/shrunkpicture.h"

namespace {

// The picture over the DIB's own memory where Qt has its format; rows as
// stored (bottomUp tells whether row 0 is the picture's bottom row).
QImage DibToImage(const void* bits, const BITMAPINFO* info, bool* bottomUp)
{
    *bottomUp = false;
    if (!bits || !info)
        return QImage();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return QImage();
    const int w = h.biWidth;
    const int ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int bpp = h.biBitCount;
    const qsizetype bpl = qsizetype(DibRowBytes(w, bpp));
    const auto* p = static_cast<const uchar*>(bits);
    const auto* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    *bottomUp = h.biHeight > 0;

    DWORD masks[3] = {0, 0, 0};
    if (h.biCompression == BI_BITFIELDS)
        // Right after the 40 bytes of the basic header: following it, or
        // inside the longer headers.
        std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + 40, sizeof masks);
    else if (h.biCompression != BI_RGB)
        return QImage();

    auto colorTable = [&](int entries) {
        int n = int(h.biClrUsed ? h.biClrUsed : (1u << bpp));
        n = std::min(n, 1 << bpp);
        QList<QRgb> ct;
        ct.reserve(entries);
        for (int i = 0; i < n; ++i)
            ct << qRgb(table[i * 4 + 2], table[i * 4 + 1], table[i * 4]);
        while (ct.size() < entries)
            ct << qRgb(0, 0, 0);  // indices past the table show black
        return ct;
    };

    switch (bpp) {
    case 32:
        if (h.biCompression == BI_RGB || (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF))
            return QImage(p, w, ht, bpl, QImage::Format_RGB32);
        break;
    case 24:
        return QImage(p, w, ht, bpl, QImage::Format_BGR888);
    case 16:
        if (h.biCompression == BI_RGB || (masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F))
            return QImage(p, w, ht, bpl, QImage::Format_RGB555);
        if (masks[0] == 0xF800 && masks[1] == 0x7E0 && masks[2] == 0x1F)
            return QImage(p, w, ht, bpl, QImage::Format_RGB16);
        break;
    case 8: {
        QImage img(p, w, ht, bpl, QImage::Format_Indexed8);
        img.setColorTable(colorTable(256));
        return img;
    }
    case 1: {
        QImage img(p, w, ht, bpl, QImage::Format_Mono);
        img.setColorTable(colorTable(2));
        return img;
    }
    case 4: {
        QImage img(w, ht, QImage::Format_Indexed8);
        if (img.isNull())
            return img;
        img.setColorTable(colorTable(16));
        for (int y = 0; y < ht; ++y) {
            const uchar* row = p + bpl * y;
            uchar* out = img.scanLine(y);
            for (int x = 0; x < w; ++x)
                out[x] = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
        }
        return img;
    }
    default:
        return QImage();
    }

    // Bit fields that Qt has no format for.
    QImage img(w, ht, QImage::Format_RGB32);
    if (img.isNull())
        return img;
    auto channel = [](DWORD v, DWORD mask) -> int {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const DWORD m = mask >> shift;
        return int(((v >> shift) & m) * 255 / m);
    };
    for (int y = 0; y < ht; ++y) {
        const uchar* row = p + bpl * y;
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            DWORD v;
            if (bpp == 16) {
                v = DWORD(row[x * 2]) | (DWORD(row[x * 2 + 1]) << 8);
            } else {
                std::memcpy(&v, row + x * 4, 4);
            }
            out[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
        }
    }
    return img;
}

// The print engine stores a picture with one grey channel instead of red,
// green and blue only while its colour mode is grey, a mode that also writes
// the colours it sets meanwhile in grey: a grey picture on a printer gets the
// grey mode for its own drawing alone (the painter's restore after it sets
// the pen and brush again, in colour). Devices that cannot print grey keep
// the mode as it was.
class GreyPictureMode {
public:
    GreyPictureMode(QPainter* painter, bool grey)
    {
        if (!grey)
            return;
        auto* engine = dynamic_cast<QPrintEngine*>(painter->paintEngine());
        if (!engine || engine->property(QPrintEngine::PPK_ColorMode).toInt() != QPrinter::Color)
            return;
        engine->setProperty(QPrintEngine::PPK_ColorMode, QPrinter::GrayScale);
        if (engine->property(QPrintEngine::PPK_ColorMode).toInt() == QPrinter::GrayScale)
            m_engine = engine;
    }
    ~GreyPictureMode()
    {
        if (m_engine)
            m_engine->setProperty(QPrintEngine::PPK_ColorMode, QPrinter::Color);
    }
    GreyPictureMode(const GreyPictureMode&) = delete;
    GreyPictureMode& operator=(const GreyPictureMode&) = delete;

private:
    QPrintEngine* m_engine = nullptr;
};

}  // namespace

void CDC::DrawImageDevice(const QRect& dest, const QImage& image, const QRect& src, bool mirrorX, bool mirrorY,
                          const std::optional<QRgb>& key)
{
    if (!CanDraw() || dest.isEmpty() || src.isEmpty() || image.isNull())
        return;
    QRect from = src;
    QImage keyed;
    if (key) {
        // Exactly the key colour becomes transparent; nothing near it does.
        keyed = image.copy(src).convertToFormat(QImage::Format_ARGB32);
        const QRgb k = *key & 0xFFFFFF;
        for (int y = 0; y < keyed.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if ((row[x] & 0xFFFFFF) == k)
                    row[x] = 0;
        }
        from = keyed.rect();
    }
    // A reference, not a copy: see StretchBlt.
    const QImage& img = key ? keyed : image;
    const bool raster = m_painter->paintEngine() && m_painter->paintEngine()->type() == QPaintEngine::Raster;
    if (raster && !key && mirrorY && !mirrorX && dest.size() == from.size() && img.depth() >= 8 &&
        m_baseTransform.type() <= QTransform::TxTranslate && img.rect().contains(from)) {
        // Bottom-up rows at 1:1 (the screen's background): flip only the rows
        // drawn, rather than have the painter turn the whole picture over.
        QImage rows(img.constBits() + from.top() * img.bytesPerLine() + from.left() * (img.depth() / 8), from.width(),
                    from.height(), img.bytesPerLine(), img.format());
        rows.setColorTable(img.colorTable());
        m_painter->save();
        m_painter->setWorldTransform(m_baseTransform);
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        const DirectTarget direct = DirectTargetOf(m_painter);
        if (direct && rows.format() == QImage::Format_BGR888)
            CopyUpsideDownDirect(direct, dest.topLeft(), rows);
        else
            m_painter->drawImage(dest.topLeft(), rows.mirrored(false, true));
        m_painter->restore();
        return;
    }
    DrawImageDeviceSlow(dest, img, from, mirrorX, mirrorY, raster);
}

void CDC::DrawImageDeviceSlow(const QRect& dest, const QImage& img, const QRect& from, bool mirrorX, bool mirrorY,
                              bool raster)
{
    m_painter->save();
    QTransform t;
    t.translate(dest.left() + (mirrorX ? dest.width() : 0), dest.top() + (mirrorY ? dest.height() : 0));
    t.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
    m_painter->setWorldTransform(t * m_baseTransform);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setRenderHint(QPainter::LosslessImageRendering, true);
    if (raster)
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Vector devices are rasterised later, and rasterisers take an image that
    // ends exactly on a pixel edge into that pixel; a hair less keeps the
    // picture on the pixels the mapping gives, as on the screen.
    const double inset = raster ? 0.0 : 1.0 / 64;
    const QRectF target(mirrorX ? inset : 0, mirrorY ? inset : 0, dest.width() - inset, dest.height() - inset);
    if (!raster && img.cacheKey() != m_greyPictureKey) {
        m_greyPictureKey = img.cacheKey();
        m_greyPicture = img.allGray();
    }
    if (!raster && from != img.rect() && !from.isEmpty()) {
        // The whole picture, clipped to the part asked for: a vector device
        // keeps one copy of a picture, not one per part drawn.
        const double kx = target.width() / from.width(), ky = target.height() / from.height();
        m_painter->setClipRect(target, Qt::IntersectClip);
        GreyPictureMode mode(m_painter, m_greyPicture);
        m_painter->drawImage(QRectF(target.left() - from.left() * kx, target.top() - from.top() * ky,
                                    img.width() * kx, img.height() * ky),
                             img);
    } else {
        GreyPictureMode mode(m_painter, !raster && m_greyPicture);
        m_painter->drawImage(target, img, QRectF(from));
    }
    m_painter->restore();
}

int CDC::StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                       const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    return StretchDIBits(x, y, w, h, sx, sy, sw, sh, bits, info, usage, rop, nullptr);
}

bool CDC::DrawShrunk(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const QImage& stored, bool bottomUp,
                     ShrunkPicture* shrunk)
{
    // Device pixels per picture pixel, from the mapping itself rather than
    // from rounded corners, so that every band of a view asks for the same
    // copy.
    const double kx = ScaleX() * w / sw, ky = ScaleY() * h / sh;
    if (!(kx > 0 && ky > 0 && kx <= 1 && ky <= 1 && (kx < 1 || ky < 1)) ||
        m_baseTransform.type() > QTransform::TxTranslate) {
        shrunk->Clear();
        return false;
    }
    const QSize size(std::max(1, int(std::lround(stored.width() * kx))), std::max(1, int(std::lround(stored.height() * ky))));
    const QImage small = shrunk->Get(stored, bottomUp, size);
    if (small.isNull())
        return false;
    // The whole picture's corner on the device, and the part asked for.
    const double ox = x - double(sx) * w / sw, oy = y - double(sy) * h / sh;
    const double ex = m_mapMode == MM_TEXT ? 1.0 : double(m_vpExt.cx) / m_winExt.cx;
    const double ey = m_mapMode == MM_TEXT ? 1.0 : double(m_vpExt.cy) / m_winExt.cy;
    const QPoint corner(RoundHalfAwayInt((ox - m_winOrg.x) * ex) + m_vpOrg.x,
                        RoundHalfAwayInt((oy - m_winOrg.y) * ey) + m_vpOrg.y);
    const QPoint a = ToDevice(x, y), b = ToDevice(x + w, y + h);
    const QRect part = QRect(a, b - QPoint(1, 1)).intersected(QRect(corner, small.size()));
    if (part.isEmpty())
        return true;
    m_painter->save();
    m_painter->setWorldTransform(m_baseTransform);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->drawImage(part.topLeft(), small, part.translated(-corner));
    m_painter->restore();
    return true;
}

int CDC::StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                       const void* bits, const BITMAPINFO* info, UINT, DWORD rop, ShrunkPicture* shrunk)
{
    if (rop != SRCCOPY)
        return 0;
    bool bottomUp = false;
    const bool vector = m_painter && m_painter->paintEngine() && m_painter->paintEngine()->type() != QPaintEngine::Raster;
    QImage img;
    if (vector && bits == m_pPrintedDibBits && info == m_pPrintedDibInfo && !m_printedDib.isNull()) {
        img = m_printedDib;
        bottomUp = m_printedDibBottomUp;
    } else {
        img = DibToImage(bits, info, &bottomUp);
        if (vector && !img.isNull()) {
            // A copy of its own: the context may outlive the caller's block.
            img = img.copy();
            m_printedDib = img;
            m_printedDibBottomUp = bottomUp;
            m_pPrintedDibBits = bits;
            m_pPrintedDibInfo = info;
        }
    }
    if (img.isNull() || w == 0 || h == 0 || sw == 0 || sh == 0)
        return 0;
    if (shrunk && !vector && CanDraw() && w > 0 && h > 0 && sw > 0 && sh > 0 &&
        DrawShrunk(x, y, w, h, sx, sy, sw, sh, img, bottomUp, shrunk))
        return sh;
    const QPoint a = ToDevice(x, y), b = ToDevice(x + w, y + h);
    QRect src(std::min(sx, sx + sw), std::min(sy, sy + sh), std::abs(sw), std::abs(sh));
    bool mirrorX = (b.x() < a.x()) != (sw < 0);
    bool mirrorY = (b.y() < a.y()) != (sh < 0);
    if (bottomUp) {
        src.moveTop(img.height() - src.bottom() - 1);
        mirrorY = !mirrorY;
    }
    const QRect dest(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    DrawImageDevice(dest, img, src, mirrorX, mirrorY, std::nullopt);
    return std::abs(sh);
}

QImage* CDC::SourceImage()
{
    if (m_memory && m_bitmap)
        return &m_bitmap->Image();
    if (m_painter && m_painter->isActive() && m_painter->device()->devType() == QInternal::Image)
        return static_cast<QImage*>(m_painter->device());
    return nullptr;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
{
    return StretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (!src || rop != SRCCOPY)
        return FALSE;
    QImage* simg = src->SourceImage();
    if (!simg || simg->isNull())
        return FALSE;
    const QPoint a = ToDevice(x, y), b = ToDevice(x + w, y + h);
    const QPoint sa = src->ToDevice(sx, sy), sb = src->ToDevice(sx + sw, sy + sh);
    if (a.x() == b.x() || a.y() == b.y() || sa.x() == sb.x() || sa.y() == sb.y())
        return FALSE;
    const bool mirrorX = (b.x() < a.x()) != (sb.x() < sa.x());
    const bool mirrorY = (b.y() < a.y()) != (sb.y() < sa.y());
    const QRect dest(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    const QRect from(QPoint(std::min(sa.x(), sb.x()), std::min(sa.y(), sb.y())),
                     QSize(std::abs(sb.x() - sa.x()), std::abs(sb.y() - sa.y())));
    // A copy when source and destination are the same image. Else none: an
    // image being painted on would be copied whole by its copy constructor.
    if (src == this) {
        const QImage source = simg->copy(from);
        DrawImageDevice(dest, source, source.rect(), mirrorX, mirrorY, std::nullopt);
    } else {
        DrawImageDevice(dest, *simg, from, mirrorX, mirrorY, std::nullopt);
    }
    return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT key)
{
    if (!src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    QImage* simg = src->SourceImage();
    if (!simg || simg->isNull())
        return FALSE;
    const QPoint a = ToDevice(x, y), b = ToDevice(x + w, y + h);
    const QPoint sa = src->ToDevice(sx, sy), sb = src->ToDevice(sx + sw, sy + sh);
    const QRect dest(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    const QRect from(QPoint(std::min(sa.x(), sb.x()), std::min(sa.y(), sb.y())),
                     QSize(std::abs(sb.x() - sa.x()), std::abs(sb.y() - sa.y())));
    const QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    DrawImageDevice(dest, *simg, from, false, false, k);
    return TRUE;
}

QImage PackedDibToImage(const void* data, std::size_t size)
{
    DibLayout l;
    if (!ValidatePackedDib(data, size, &l))
        return QImage();
    bool bottomUp = false;
    const auto* info = static_cast<const BITMAPINFO*>(data);
    const QImage img = DibToImage(static_cast<const BYTE*>(data) + l.bitsOffset, info, &bottomUp);
    if (img.isNull())
        return img;
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    return bottomUp ? out.mirrored(false, true) : out;
}
