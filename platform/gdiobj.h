#pragma once
// Drawing objects of the device context: pens, brushes, fonts, bitmaps,
// regions and palettes, with the logical structures in the byte layouts that
// documents store them in, and the constants their callers use.
#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include "platform/geometry.h"
#include "platform/wintypes.h"

// The platform's plain structures are our geometry types (same layout).
using POINT = CPoint;
using SIZE = CSize;
using RECT = CRect;

// Pen styles.
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
constexpr UINT PS_STYLE_MASK = 0x0000000F;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr int HS_HORIZONTAL = 0;  // -----
constexpr int HS_VERTICAL = 1;    // |||||
constexpr int HS_FDIAGONAL = 2;   // \\\\\  (top-left to bottom-right)
constexpr int HS_BDIAGONAL = 3;   // /////
constexpr int HS_CROSS = 4;       // +++++
constexpr int HS_DIAGCROSS = 5;   // xxxxx

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int BLACK_PEN = 7;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;

// Font constants.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE FF_ROMAN = 0x10;
constexpr int LF_FACESIZE = 32;

// Polygon fill modes and clip combination.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
constexpr int RGN_AND = 1;
constexpr int RGN_COPY = 5;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // only x counts
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    LONG lbHatch;  // 32 bits, as stored
};

struct LOGFONT {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];  // code page 932, zero-terminated
};

static_assert(sizeof(LOGPEN) == 16);
static_assert(sizeof(LOGBRUSH) == 12);
static_assert(sizeof(LOGFONT) == 60);

// The face name of a LOGFONT as text (up to the first zero, never past byte 32).
QString GetFaceName(const LOGFONT& lf);
// Stores the face in code page 932, cut to at most 31 bytes on a character
// boundary, zero-padded.
void SetFaceName(LOGFONT& lf, const QString& face);

class CBitmap;
class CDC;

class CGdiObject {
public:
    enum class Kind { None, Pen, Brush, Font, Bitmap, Region, Palette };
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    Kind GetKind() const { return m_kind; }
    // Set once the object was created; stock objects are never deleted.
    bool IsCreated() const { return m_created; }
    BOOL DeleteObject();

protected:
    friend struct StockObjects;
    friend CBitmap* DefaultBitmap();
    explicit CGdiObject(Kind kind) : m_kind(kind) {}
    // A shared object of the layer's that is never deleted.
    void MakeStock() { m_stock = true; }
    virtual void Reset() {}
    Kind m_kind;
    bool m_created = false;
    bool m_stock = false;
};

class CPen : public CGdiObject {
public:
    CPen() : CGdiObject(Kind::Pen) {}
    CPen(int style, int width, COLORREF color) : CPen() { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(const LOGPEN* lp);
    const LOGPEN& Log() const { return m_log; }

private:
    LOGPEN m_log{PS_SOLID, {0, 0}, 0};
};

class CBrush : public CGdiObject {
public:
    CBrush() : CGdiObject(Kind::Brush) {}
    explicit CBrush(COLORREF color) : CBrush() { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    // Fails for styles other than solid, null and hatched, and for hatches outside 0-5.
    BOOL CreateBrushIndirect(const LOGBRUSH* lb);
    const LOGBRUSH& Log() const { return m_log; }

private:
    LOGBRUSH m_log{BS_SOLID, RGB(255, 255, 255), 0};
};

class CFont : public CGdiObject {
public:
    CFont() : CGdiObject(Kind::Font) {}
    BOOL CreateFontIndirect(const LOGFONT* lf);
    const LOGFONT& Log() const { return m_log; }

private:
    LOGFONT m_log{};
};

// A device-dependent bitmap: an ARGB32 image (opaque pixels).
class CBitmap : public CGdiObject {
public:
    CBitmap() : CGdiObject(Kind::Bitmap) {}
    // A bitmap of the size, filled black (the platform leaves it undefined).
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Takes a copy of the image as a bitmap.
    BOOL Attach(const QImage& image);
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    CSize GetBitmapDimension() const { return {m_image.width(), m_image.height()}; }

protected:
    void Reset() override { m_image = QImage(); }

private:
    QImage m_image;
};

// A region in device units: a set of pixels, a pixel counting as inside when
// its centre is.
class CRgn : public CGdiObject {
public:
    CRgn() : CGdiObject(Kind::Region) {}
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    const QPainterPath& Path() const { return m_path; }

protected:
    void Reset() override { m_path = QPainterPath(); }

private:
    QPainterPath m_path;
};

// Palettes have no effect on true-colour devices; kept so callers read as written.
class CPalette : public CGdiObject {
public:
    CPalette() : CGdiObject(Kind::Palette) {}
};

// The stock objects (never deleted, shared by all device contexts).
CGdiObject* GetStockObject(int index);
// The default bitmap of a memory context (one black pixel).
CBitmap* DefaultBitmap();
