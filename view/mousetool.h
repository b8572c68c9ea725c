#pragma once
// The mouse tools: everything the left button does in the layout view is done
// by the tool of the program-wide current tool number. One select tool, one
// guide tool and one creation tool per object kind are built at start; the
// zoom tools have no tool object (the view handles them).
#include <vector>
#include "platform/geometry.h"
#include "platform/wintypes.h"
#include "view/toolnumber.h"

class CLayboardView;

// Key flags of the mouse messages.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// The phase of a left-button drag.
enum SelectionMode {
    selNone = 0,
    selRubberBand = 1,
    selMove = 2,
    selSize = 3,
    selHandle = 4,
};

// What a drag changes; decides the undo kind recorded.
enum DragMode {
    dragNone = 0,
    dragCreate = 1,
    dragMove = 2,
    dragResize = 3,
    dragRounding = 4,
    dragRotate = 5,
};

// A click moves less than this many client pixels on both axes.
constexpr int kClickSlop = 9;

class CMouseTool {
public:
    explicit CMouseTool(int nTool);
    virtual ~CMouseTool();
    CMouseTool(const CMouseTool&) = delete;
    CMouseTool& operator=(const CMouseTool&) = delete;

    virtual void OnConstrainMove(CLayboardView* pView) {}
    virtual void OnShiftUp(CLayboardView* pView) {}
    virtual void OnShiftDown(CLayboardView* pView) {}
    // point: client pixels.
    virtual void OnLButtonDown(CLayboardView* pView, UINT nFlags, const CPoint& point, BOOL bCapture);
    virtual void OnLButtonDblClk(CLayboardView* pView, UINT nFlags, const CPoint& point) {}
    virtual void OnLButtonUp(CLayboardView* pView, UINT nFlags, const CPoint& point);
    virtual void OnMouseMove(CLayboardView* pView, UINT nFlags, const CPoint& point);
    virtual void OnEditProperties(CLayboardView* pView) {}
    virtual void OnCancel(CLayboardView* pView);

    // The tool of the current tool number; NULL for the zoom tools.
    static CMouseTool* FindToolByNumber(int nTool);
    static CMouseTool* FindToolByNumber() { return FindToolByNumber(s_nCurrentTool); }
    // The button came up less than kClickSlop pixels from where it went down.
    static BOOL IsClick(const CPoint& point);

    int m_nTool;

    // The shared drag state, one set for the whole program.
    static std::vector<CMouseTool*>& s_tools();
    static int s_nCurrentTool;
    static int s_nSelectionMode;
    static int s_nDragHandle;
    static CPoint s_ptDown;
    static CPoint s_ptLast;
    static CPoint s_ptDragPoint;
    static CPoint s_ptDragStart;
    static BOOL s_bMoved;
    static BOOL s_bConstrain;
    static BOOL s_bHorizontal;
};

class CSelectionTool : public CMouseTool {
public:
    CSelectionTool() : CMouseTool(toolSelect) {}
    void OnConstrainMove(CLayboardView* pView) override;
    void OnShiftUp(CLayboardView* pView) override;
    void OnShiftDown(CLayboardView* pView) override;
    void OnLButtonDown(CLayboardView* pView, UINT nFlags, const CPoint& point, BOOL bCapture) override;
    void OnLButtonDblClk(CLayboardView* pView, UINT nFlags, const CPoint& point) override;
    void OnLButtonUp(CLayboardView* pView, UINT nFlags, const CPoint& point) override;
    void OnMouseMove(CLayboardView* pView, UINT nFlags, const CPoint& point) override;
    void OnEditProperties(CLayboardView* pView) override;

protected:
    explicit CSelectionTool(int nTool) : CMouseTool(nTool) {}
};

// The creation tool of one object kind, with its kind's tool number; it is
// that kind's mouse tool (DrawKindParts<CMouseTool*>).
class CCreateTool : public CSelectionTool {
public:
    explicit CCreateTool(int nKind);
    void OnLButtonDown(CLayboardView* pView, UINT nFlags, const CPoint& point, BOOL bCapture) override;
    void OnLButtonDblClk(CLayboardView* pView, UINT nFlags, const CPoint& point) override {}
    void OnLButtonUp(CLayboardView* pView, UINT nFlags, const CPoint& point) override;
    void OnMouseMove(CLayboardView* pView, UINT nFlags, const CPoint& point) override;
    void OnEditProperties(CLayboardView* pView) override {}
    void OnConstrainMove(CLayboardView* pView) override {}
    void OnShiftUp(CLayboardView* pView) override {}
    void OnShiftDown(CLayboardView* pView) override {}

    // The kind of object it draws.
    const int m_nKind;
};

class CGuideTool : public CMouseTool {
public:
    CGuideTool() : CMouseTool(toolGuide) {}
    void OnLButtonDown(CLayboardView* pView, UINT nFlags, const CPoint& point, BOOL bCapture) override;
    void OnLButtonUp(CLayboardView* pView, UINT nFlags, const CPoint& point) override;
    void OnMouseMove(CLayboardView* pView, UINT nFlags, const CPoint& point) override;
};
