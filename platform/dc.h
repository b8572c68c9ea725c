#pragma once
// The device context over QPainter: one drawing routine paints the screen, a
// printer, a PDF and an image alike. Coordinates are logical units mapped to
// device pixels by the mapping mode (MM_TEXT or MM_ANISOTROPIC with window and
// viewport origins and extents); device pixels are the painter's own
// coordinates as they were when the context was made. Points are rounded to
// whole device pixels before anything is drawn, so edges land where the
// mapping says on every device.
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "platform/dib.h"
#include "platform/gdiobj.h"
#include "platform/geometry.h"
#include "platform/wintypes.h"

class QImage;
class QPrinter;
class QWidget;
class COverlay;
class ShrunkPicture;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Binary raster operations of the pen.
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;

// The raster operation of the bit-block transfers: a plain copy.
constexpr DWORD SRCCOPY = 0x00CC0020;

// Stretch modes (both take the nearest source pixel).
constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;

// Device capabilities.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// DrawText formats.
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Text alignment of TextOut.
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Point types of GetPath.
constexpr BYTE PT_CLOSEFIGURE = 0x01;
constexpr BYTE PT_LINETO = 0x02;
constexpr BYTE PT_BEZIERTO = 0x04;
constexpr BYTE PT_MOVETO = 0x06;

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct RealizedFont;
struct KeptFigure;

// Fonts realized on the calling thread from now on serve every thread. Only
// for a thread that lives until the program ends, since Qt closes a thread's
// font files when the thread ends; the program's own thread shares its fonts
// without asking, any other keeps them to itself.
void ShareFontsOfThisThread();

// Figures (polygons and filled paths) drawn on raster images are kept and
// drawn again from their pixels; off, every figure is drawn anew (the same
// pixels, slower) and the kept ones are forgotten.
void KeepDrawnFigures(bool keep);
void ForgetDrawnFigures();
size_t KeptFigureCount();

class CDC {
public:
    explicit CDC(QPainter* painter = nullptr);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Fills the rectangle (right and bottom edges excluded) with a solid colour;
    // the colour becomes the background colour, as on the platform.
    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color) { FillSolidRect(CRect(x, y, x + cx, y + cy), color); }

    // --- Kind of device ---
    BOOL IsPrinting() const { return m_printing; }
    int GetDeviceCaps(int index) const;
    // A memory context compatible with pDC (its resolution), or with the screen
    // when pDC is null; draws once a bitmap is selected.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    // --- Mapping ---
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_winOrg; }
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_vpOrg; }
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const;
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;

    // Mapping, selected objects, colours, modes, clip and brush origin.
    // Returns a positive level; RestoreDC(-1) restores the last one saved.
    int SaveDC();
    BOOL RestoreDC(int saved);

    // --- Clipping ---
    int GetClipBox(RECT* rect) const;  // logical units
    BOOL RectVisible(const RECT* rect) const;
    int SelectClipRgn(CRgn* rgn);  // device units; null removes the clip
    int IntersectClipRect(int l, int t, int r, int b);
    int IntersectClipRect(const RECT* r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }

    // --- Objects and modes ---
    CGdiObject* SelectObject(CGdiObject* obj);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }
    CGdiObject* SelectStockObject(int index);
    CBrush* GetCurrentBrush() const { return m_brush; }
    CFont* GetCurrentFont() const { return m_font; }
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);

    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    COLORREF SetTextColor(COLORREF c);
    int SetROP2(int rop);
    int SetStretchBltMode(int mode);
    // Device units; the hatch pattern starts there.
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    UINT SetTextAlign(UINT align);

    // --- Lines and figures (logical units) ---
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // A line from the current position, its last pixel left out.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL PolyBezier(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    // Each polygon in turn, as Polygon draws it.
    BOOL Polygons(const std::vector<std::vector<POINT>>& polygons);
    // Right and bottom edges excluded; a one-pixel pen draws on the inside.
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    void FillRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    COLORREF SetPixel(int x, int y, COLORREF c);
    COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }

    // --- Paths ---
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL StrokeAndFillPath();
    BOOL FlattenPath();
    // The path's points in logical units. With count 0 (or a null buffer) returns
    // the number of points; else fills up to count and returns the number
    // filled, or -1 when the buffer is too small.
    int GetPath(POINT* points, BYTE* types, int count) const;
    BOOL SelectClipPath(int mode);

    // --- Text ---
    BOOL TextOut(int x, int y, const QString& text);
    // Inter-character distances in logical units, one per character.
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const QString& text, const int* dx);
    // One run whose unit i stands at the device pixel of the logical place
    // xs[i], as a TextOut of each unit at its place would draw it; xs holds
    // one place more than text has units (where the last one ends).
    BOOL PlacedTextOut(const int* xs, int y, const QString& text);
    int DrawText(const QString& text, RECT* rect, UINT format);
    CSize GetTextExtent(const QString& text) const;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

    // --- Bitmaps ---
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop);
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop);
    // Copies the source leaving out every pixel of exactly the key colour.
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT key);
    // Source rectangles of packed DIBs are in picture pixels counted from the top
    // row, whatever the row order in memory.
    int StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                      const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
    // The same; on a raster device where the mapping draws the picture
    // smaller than its pixels, from an averaged copy kept in shrunk for the
    // scale shown (which keeps thin lines whole).
    int StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                      const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop, ShrunkPicture* shrunk);

    // --- Device pixels ---
    // Device pixels of a logical point, rounded half away from zero.
    QPoint ToDevice(int x, int y) const;
    double ScaleX() const;  // device pixels per logical unit
    double ScaleY() const;
    const LOGFONT& CurrentLogFont() const { return m_logFont; }

protected:
    struct Caps {
        int dpiX = 96, dpiY = 96;
        int width = 0, height = 0;  // device pixels of the drawing area
    };
    struct State;

    void SetCapsFrom(QPaintDevice* device);
    void AttachPainter(QPainter* painter, bool owns);
    void DetachPainter();
    // The whole device area, or the painter's clip when it had one.
    QRect DeviceBounds() const;
    void ApplyClip();

    // Drawing helpers in device pixels.
    bool CanDraw() const;
    QPolygon MapPolygon(const POINT* points, int count) const;
    int DevicePenWidth() const;
    bool PenVisible() const;
    bool BrushVisible() const;
    void FillDevicePath(const QPainterPath& path);
    void StrokeDevicePath(const QPainterPath& path, bool closed);
    void StrokeDevicePolyline(const QPolygon& poly, bool closed, bool dropLast);
    bool RouteToOverlay(const QPainterPath& path, bool fill);
    // A figure in device pixels: closed polygons, each filled and outlined
    // in turn (as Polygon draws them), open ones outlined, or one path filled
    // and outlined.
    struct DeviceFigure {
        const QPolygon* polygons = nullptr;
        int count = 0;
        const QPainterPath* path = nullptr;
        bool fill = true;
        bool closed = true;
    };
    void DrawDeviceFigure(const DeviceFigure& figure);
    // Draws the figure as DrawDeviceFigure would, from the kept pixels of the
    // same figure; false when it cannot (then the caller draws it).
    bool DrawKeptFigure(const DeviceFigure& figure);
    // Whether drawings may be kept in the present modes.
    bool KeepingFigures() const;
    // What draw draws (all of it within area, in the painter's coordinates),
    // from the pixels kept for the words that tell it, or drawn once and
    // kept; placeBound keeps it for its place on the image only.
    bool DrawKept(const QRect& area, bool placeBound, std::vector<qint32>&& words, const std::function<void()>& draw);
    std::shared_ptr<const KeptFigure> DrawnApart(const std::function<void()>& draw, const QRect& area);
    std::shared_ptr<const KeptFigure> DrawnInPlace(const std::function<void()>& draw, const QRect& onImage,
                                                   QSize imageSize, bool clipped);
    // Runs draw with another painter and base transform in place of this one's.
    void DrawOnOther(QPainter* other, const QTransform& transform, const std::function<void()>& draw);
    QBrush MakeQBrush() const;
    QPen MakeQPen(bool forBackground) const;
    void PrepareComposition() const;
    void RestoreComposition() const;
    void FillDeviceRect(const QRect& r, const QColor& c);

    // Text helpers.
    const RealizedFont& Font() const;
    int DrawTextLine(const QString& line, int x, int y, bool draw);
    void DrawRun(QPointF ref, const QString& text, const int* dxDevice);
    QImage* SourceImage();
    void DrawImageDevice(const QRect& dest, const QImage& image, const QRect& src, bool mirrorX, bool mirrorY,
                         const std::optional<QRgb>& key);
    bool DrawShrunk(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const QImage& stored, bool bottomUp,
                    ShrunkPicture* shrunk);
    void DrawImageDeviceSlow(const QRect& dest, const QImage& img, const QRect& from, bool mirrorX, bool mirrorY,
                             bool raster);

    QPainter* m_painter;
    bool m_ownsPainter = false;
    bool m_printing = false;
    // On a vector device (a printer, a PDF) the same DIB drawn again is the
    // same picture, so the document stores it once for all pages.
    const void* m_pPrintedDibBits = nullptr;
    const BITMAPINFO* m_pPrintedDibInfo = nullptr;
    QImage m_printedDib;
    bool m_printedDibBottomUp = false;
    // Whether the picture last drawn on a vector device was grey, by the
    // picture's cache key: a picture drawn on every page is looked at once.
    qint64 m_greyPictureKey = 0;
    bool m_greyPicture = false;
    bool m_memory = false;
    Caps m_caps;
    QTransform m_baseTransform;
    std::optional<QPainterPath> m_baseClip;  // the painter's clip when it came to us

    int m_mapMode = MM_TEXT;
    CPoint m_winOrg{0, 0}, m_vpOrg{0, 0};
    CSize m_winExt{1, 1}, m_vpExt{1, 1};

    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    CFont* m_font = nullptr;
    CBitmap* m_bitmap = nullptr;
    CPalette* m_palette = nullptr;
    LOGPEN m_logPen{};
    LOGBRUSH m_logBrush{};
    LOGFONT m_logFont{};
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    int m_bkMode = OPAQUE;
    int m_rop2 = R2_COPYPEN;
    int m_stretchMode = BLACKONWHITE;
    UINT m_textAlign = TA_LEFT | TA_TOP;
    CPoint m_brushOrg{0, 0};
    CPoint m_curPos{0, 0};

    struct PathPoint {
        double x, y;  // logical units
        BYTE type;    // PT_MOVETO, PT_LINETO, PT_BEZIERTO, with PT_CLOSEFIGURE
    };
    bool m_inPath = false;
    bool m_hasPath = false;
    std::vector<PathPoint> m_path;
    void PathAdd(double x, double y, BYTE type);
    void PathAddPolygon(const POINT* points, int count, bool closed);
    // The path in device pixels (points rounded), with the fill mode.
    QPainterPath DevicePath() const;

    std::optional<QPainterPath> m_clip;  // device pixels; none = the whole device

    std::vector<State> m_saved;
    // With an overlay, figures drawn with R2_XORPEN go onto it: drawing
    // the same figure again removes it (see COverlay).
    COverlay* m_overlay = nullptr;
    mutable std::shared_ptr<const RealizedFont> m_realized;
};

// Outside components receive the device context as this handle.
using HDC = CDC*;

// A context over a window's client area. Qt paints a window only from its paint
// handler, so outside it this context measures, maps and draws transient
// figures onto the window's overlay; other drawing goes nowhere.
class CClientDC : public CDC {
public:
    explicit CClientDC(QWidget* widget);
};

// A context painting into an image (a memory context with the image selected).
class CImageDC : public CDC {
public:
    explicit CImageDC(QImage* image);
    ~CImageDC() override;

private:
    QPainter m_ownPainter;
};

// A context over a printer (or a PDF through QPrinter): device pixels at the
// printer's resolution, (0, 0) at the top-left of the printable area.
class CPrinterDC : public CDC {
public:
    explicit CPrinterDC(QPrinter* printer);
    ~CPrinterDC() override;
    // The context's drawing area on the paper, in the printer's pixels from
    // the paper's top-left corner: its (0, 0) is the area's corner. A preview
    // of the pages places them on the paper by it.
    QRect PrintableRect() const { return m_area; }
    // The document and its pages; StartDoc begins painting (false when the
    // printer cannot be opened).
    int StartDoc(const QString& name);
    int StartPage();
    int EndPage();
    int EndDoc();

private:
    QPrinter* m_printer;
    QPainter m_ownPainter;
    QRect m_area;
    int m_pages = 0;
    bool m_pageOpen = false;
};
