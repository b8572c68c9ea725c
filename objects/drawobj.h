#pragma once
// The base of every object laid over the background image. Besides the
// rectangle, the document and the kind, every object holds the complete text
// state (text objects and table cells use it, every record stores it) and the
// shape geometry, plus its own undo history.
//
// The rectangle keeps its corners in the order the user drew them and may be
// un-normalised; everything that needs extents works on a normalised copy,
// and moves and resizes keep the stored orientation.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include "objects/recordcells.h"
#include "objects/services.h"
#include "objects/undo.h"
#include "objects/wstring.h"
#include "platform/cursors.h"
#include "platform/gdiobj.h"
#include "platform/geometry.h"
#include "platform/object.h"

class CArchive;
class CDC;
struct CRectUndoData;

enum DrawObjKind : WORD {
    kindText = 0,
    kindImage = 1,
    kindShape = 2,
    kindTableRange = 3,
    kindBarcode = 4,
    kindTable = 5,
    kindBulkText = 6,
};
// One more than the highest kind: the table of kinds (objects/drawkinds.h)
// has a row for each.
constexpr int kDrawKindCount = kindBulkText + 1;

// Limits of the values a record may hold; a record outside them is refused.
constexpr int kMaxFieldNo = 9999;
constexpr int kMaxLines = 9999;
// Coordinates may lie outside the image, but not so far that widths and sums
// overflow.
constexpr LONG kMaxCoord = 10000000;
// Whether a coordinate lies within what a record may hold.
bool CoordFits(double v);
// How much of a shift by d along one axis the span [lo, hi] takes and still
// lies within the coordinates a record may hold (0 when it cannot move).
LONG FittingShift(long long d, LONG lo, LONG hi);

class CDrawObj : public CObject, public CUndoHistory {
    ORV_DECLARE_SERIAL(CDrawObj)
public:
    CDrawObj();
    CDrawObj(const CRect& rect, CObjectDoc* pDoc);
    ~CDrawObj() override;

    // --- virtual operations ---
    void Serialize(CArchive& ar) override;
    virtual int GetHandleCount();
    // Client coordinates of the view (document coordinates without a view).
    virtual CPoint GetHandle(int nHandle);
    virtual CRect GetHandleRect(int nHandle, CObjectView* pView);
    virtual HCURSOR GetHandleCursor(int nHandle);
    virtual void Draw(CDC* pDC, BOOL bOutput) {}
    virtual void DrawSelectionMarks(CDC* pDC, int nState);
    virtual void MoveTo(const CRect& rcNew, CObjectView* pView, CPoint point, BOOL bScroll);
    // point in document coordinates: 0 for none, else a handle (selected) or 1
    // (the body of an unselected object).
    virtual int HitTest(CPoint point, CObjectView* pView, BOOL bSelected);
    virtual BOOL Intersects(const CRect& rc);
    virtual void MoveHandleTo(int nHandle, CPoint point, CObjectView* pView);
    virtual void OnEditProperties() {}
    virtual CDrawObj* Clone(CObjectDoc* pDoc);
    virtual void Remove();
    virtual void DrawDragOutline(CDC* pDC);
    virtual int GetHeight();
    virtual int GetWidth();
    virtual void SetBounds(int x, int y, int cx, int cy, BOOL bScroll);
    // Whether SetBounds with these bounds (in pixels, exact, so that a typed
    // value is judged before it is rounded to an int) leaves an object that
    // a record may hold.
    virtual BOOL CanTakeBounds(double x, double y, double cx, double cy);
    // Whether the object as it is now is one its record's reader takes: the
    // one check that every change of its bounds, corners, angle or columns
    // passes.
    virtual bool RecordFits() const;
    // Makes the change only when the object passes RecordFits after it; else
    // puts the object back as it was and repaints it. TRUE when it was made.
    BOOL ChangeWithinLimits(const std::function<void()>& change);
    virtual BOOL IsCornerOrderNormal();
    virtual void CaptureAspect(int nHandle);
    virtual void MoveHandleKeepAspect(int nHandle, CPoint point, CObjectView* pView);
    virtual void ResetGeometry(const CRect& rc) {}
    virtual void MoveRoundingHandle(int nHandle, CPoint point, CObjectView* pView) {}
    virtual void RotateToPoint(CDPoint point, CObjectView* pView) {}

    // The text operations act on text objects (and the table's cells); on
    // any other kind they do nothing.
    virtual BOOL RecalcLayout() { return FALSE; }
    virtual void SetText(const WString& text, BOOL bWriteBack) {}

    // The table object (kind 5) pages through the table data; other kinds
    // ignore these. FillFromTable refills the rows the screen shows from the
    // table (those cells or all), CreateCells shows the checked records of the
    // document's current page (bPaged) or the display rows.
    virtual void FillFromTable(const CRecordCells& cells) {}
    virtual void CreateCells(BOOL bPaged) {}
    virtual int GetRowsPerPage() const { return 1; }

    // --- undo of rectangles and texts ---
    void BeginAction(int nKind, std::uintptr_t dwParam) override;
    void RecordAction(int nKind, std::uintptr_t dwParam) override;
    void UndoStep() override;
    void RedoStep() override;
    void DeleteAction(CUndoAction* pAction, BOOL bUndoSide) override;

    // --- non-virtual operations ---
    void SetPosition(int left, int top, int right, int bottom) { m_position.SetRect(left, top, right, bottom); }
    void GetPosition(CRect* pRect) const { *pRect = m_position; }
    void Invalidate();
    void SetDragging(BOOL b);
    BOOL IsDragging() const { return m_bDragging; }
    WString GetText() const { return m_text; }
    double GetDiagonalAngle() const;
    CRect GetNormalizedRect() const
    {
        CRect r = m_position;
        r.NormalizeRect();
        return r;
    }
    void FitPointToAspect(int xAnchor, int yAnchor, CPoint* pPoint);

    // --- calculation expressions ---
    void ParseExpression();
    void RenumberField(int nOld, int nNew);

    CObjectView* GetView() const { return m_pDocument ? m_pDocument->GetView() : nullptr; }
    // A new object whose completing dialog was cancelled: out of the
    // document and the selection, repainted away and deleted.
    void RemoveCancelledCreation();
    // The squares of the eight sizing handles (states 1 and 2 only), for
    // kinds whose further handles get no mark.
    void DrawSizingMarks(CDC* pDC, int nState);
    // Repaints the object's area through the view while one is given.
    void RepaintIn(CObjectView* pView);

    // --- state, in this order ---
    CObjectDoc* m_pDocument = nullptr;
    BOOL m_bDragging = FALSE;
    double m_dAspect = 1.0;
    CRect m_position;
    WString m_text;
    CPoint m_ptDragAnchor;
    // Cleared by the select tool at every button-down: the object's own
    // handles note the state a drag started from at its first step.
    BOOL m_bDragStarted = FALSE;
    BOOL m_bRefreshOld = TRUE;
    BOOL m_bReplace = FALSE;
    QString m_strSpare;
    int m_nDecimals = 4;
    int m_nRoundMode = 0;
    QString m_strExpression;
    int m_nFieldNo = 0;
    CDPoint m_ptCorner[4];
    CDPoint m_ptAspectCorner;
    CDPoint m_ptAspectAnchor;
    CDPoint m_ptCenter;
    CDPoint m_ptRounding;
    CDPoint m_ptRotation;
    LOGBRUSH m_logbrush{BS_SOLID, RGB(228, 128, 255), -1};
    LOGPEN m_logpen{PS_DOT, {1, 1}, RGB(100, 0, 0)};
    BOOL m_bFix = FALSE;
    BOOL m_bTrans = FALSE;
    int m_nLineDis = 0;
    BOOL m_bSame = FALSE;
    int m_nCharDis = 0;
    int m_nLine = 1;
    BOOL m_bHoriz = FALSE;
    BOOL m_bAutoSize = FALSE;
    int m_nHor = 1;
    int m_nVer = 1;
    int m_nColumn = 0;
    COLORREF m_color = 0;
    LOGFONT m_logfont{};
    WORD m_nKind = kindText;
    BOOL m_bKeepAspect = FALSE;
    std::vector<UINT> m_fieldRefs;
    BOOL m_bCalcPending = FALSE;
    BOOL m_bCalcPendingNext = FALSE;

protected:
    // The move of MoveTo; bRelayout lays a text out again after a change of
    // size (text objects).
    void MoveToImpl(const CRect& rcNew, CObjectView* pView, CPoint point, BOOL bScroll, bool bTextObject);
    // Where a move's scroll takes the view so that the point stays in sight.
    CPoint GetScrollTarget(CObjectView* pView, CPoint point) const;
    // After an undo or redo restored the rectangle (the table object lays its
    // columns out again).
    virtual void OnRectRestored() {}
    // The block of a move or resize: the rectangle, and for kinds whose
    // handles change more than the rectangle (the table's column widths, the
    // bulk-text grid's lines) that state too. SwapRectUndoData exchanges the
    // object's state with the block's.
    virtual std::unique_ptr<CRectUndoData> MakeRectUndoData() const;
    virtual void SwapRectUndoData(CRectUndoData& data);
    // The state a refused change is undone to: by default that of a move or
    // resize's undo; kinds with more geometry keep it all.
    virtual std::unique_ptr<CUndoData> KeepGeometry() const;
    virtual void RestoreGeometry(CUndoData& kept);
    void SwapStep(CUndoActionList& from, CUndoActionList& to);
};

// The rectangle block of undoResize and undoMove.
struct CRectUndoData : CUndoData {
    explicit CRectUndoData(const CRect& r) : rect(r) {}
    CRect rect;
};
// The text block of undoTextEdit and undoTextReplace; the action owns the text.
struct CTextUndoData : CUndoData {
    explicit CTextUndoData(WString* p) : pText(p) {}
    ~CTextUndoData() override { delete pText; }
    WString* pText;
};

// Selects the pen or brush a context had before; a context that had none
// gets the stock black pen or white brush, so it never keeps a pointer to a
// pen or brush of ours that goes out of scope.
void RestorePen(CDC* pDC, CPen* pOld);
// The dotted XOR line of a dragged boundary (drawn twice it is gone).
void DrawDragLine(CDC* pDC, int x1, int y1, int x2, int y2);
void RestoreBrush(CDC* pDC, CBrush* pOld);

// Record helpers of the object kinds: a failed check throws the archive's
// bad-data exception; the LOGFONT in its 60-byte record form, checked.
void CheckRecord(bool ok);
inline bool InRecordRange(long long v, long long lo, long long hi)
{
    return v >= lo && v <= hi;
}
void WriteLogFontRecord(CArchive& ar, const LOGFONT& lf);
void ReadLogFontRecord(CArchive& ar, LOGFONT& lf);

// Spreadsheet-style name of a 1-based table column: "A" to "Z", "AA" to
// "IV" for the first 256, and on in the same way beyond; empty below 1.
QString GetColumnName(int nColumn);

// The "Environ" defaults of a new object (the application profile), and the
// ranges they are kept to.
constexpr int kMaxEnvironLines = 9999;
constexpr int kMaxEnvironSpacing = 999;  // the text page's range
constexpr int kMinEnvironFontSize = 1, kMaxEnvironFontSize = 999;  // the font bar's
int GetEnvironInt(const char* key, int nDefault);
// The profile can be edited by hand: a value outside lo..hi gives the default.
int GetEnvironInt(const char* key, int nDefault, int lo, int hi);
// TRUE or FALSE, whatever non-zero number the profile holds.
BOOL GetEnvironFlag(const char* key, int nDefault);
// The text colour, kept to its 24 bits.
COLORREF GetEnvironColor();
QString GetEnvironString(const char* key, const QString& strDefault);
// The text attributes of a new object as the profile holds them, each kept to
// its range; what the object and the attribute defaults dialog both read.
struct EnvironTextDefaults {
    int nHoriz, nHor, nVer;
    COLORREF color;
    int nLine;
    BOOL bSame, bTrans;
    int nCharDis, nLineDis;
    BOOL bAutoSize, bReplace;
    BOOL bBold, bItalic, bUnderline;
};
EnvironTextDefaults GetEnvironTextDefaults();
