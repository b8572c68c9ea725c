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
using LPPOINT = CPoint*;
using LPRECT = CRect*;
using LPCRECT = const CRect*;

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
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Font constants.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr int LF_FACESIZE = 32;

// Polygon fill modes and region combination.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ERROR = 0;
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
    bool IsStock() const { return m_stock; }
    BOOL DeleteObject();

    // Marks a static object as a stock object (used by GetStockObject).
    void MakeStock() { m_stock = true; }

protected:
    explicit CGdiObject(Kind kind) : m_kind(kind) {}
    virtual void Reset() {}
    Kind m_kind;
    bool m_created = false;
    bool m_stock = false;
};

using HGDIOBJ = CGdiObject*;

class CPen : public CGdiObject {
public:
    CPen() : CGdiObject(Kind::Pen) {}
    CPen(int style, int width, COLORREF color) : CPen() { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(const LOGPEN* lp);
    int GetLogPen(LOGPEN* lp) const;
    const LOGPEN& Log() const { return m_log; }

private:
    LOGPEN m_log{PS_SOLID, {0, 0}, 0};
};

class CBrush : public CGdiObject {
public:
    CBrush() : CGdiObject(Kind::Brush) {}
    explicit CBrush(COLORREF color) : CBrush() { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) : CBrush() { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    // Fails for styles other than solid, null and hatched, and for hatches outside 0-5.
    BOOL CreateBrushIndirect(const LOGBRUSH* lb);
    int GetLogBrush(LOGBRUSH* lb) const;
    const LOGBRUSH& Log() const { return m_log; }

private:
    LOGBRUSH m_log{BS_SOLID, RGB(255, 255, 255), 0};
};

class CFont : public CGdiObject {
public:
    CFont() : CGdiObject(Kind::Font) {}
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // Height in logical units as lfHeight takes it; the face as text.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight,
                    BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                    BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const QString& face);
    int GetLogFont(LOGFONT* lf) const;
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
    BOOL CreateBitmap(int width, int height);
    // Takes a copy of the image as a bitmap.
    BOOL Attach(const QImage& image);
    // A bitmap resource of the program; see SetBitmapResourceLoader.
    BOOL LoadBitmap(UINT id);
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    CSize GetBitmapDimension() const { return {m_image.width(), m_image.height()}; }

protected:
    void Reset() override { m_image = QImage(); }

private:
    QImage m_image;
};

// Where LoadBitmap finds the program's bitmaps (the resources set this).
using BitmapResourceLoader = QImage (*)(UINT id);
void SetBitmapResourceLoader(BitmapResourceLoader loader);

// A region in device units: a set of pixels, a pixel counting as inside when
// its centre is.
class CRgn : public CGdiObject {
public:
    CRgn() : CGdiObject(Kind::Region) {}
    BOOL CreateRectRgn(int l, int t, int r, int b);
    BOOL CreateRectRgnIndirect(const RECT* r) { return CreateRectRgn(r->left, r->top, r->right, r->bottom); }
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL CreateEllipticRgn(int l, int t, int r, int b);
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    int GetRgnBox(RECT* r) const;
    const QPainterPath& Path() const { return m_path; }
    void SetPath(const QPainterPath& p) { m_path = p; m_created = true; }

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
