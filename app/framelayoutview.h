#pragma once
// What the frame needs of the layout view; the view implements it.
#include "platform/wintypes.h"

class CFrameLayoutView {
public:
    virtual ~CFrameLayoutView() = default;
    virtual BOOL IsDirectEditing() = 0;
    virtual void EndDirectEdit() = 0;
    // 0 layout window alone, 1 table window alone, 2 both, 3 split.
    virtual void OnFrameLayoutChanged(int nLayout) = 0;
    // The document shows the rulers.
    virtual BOOL IsRulerShown() = 0;
    // The mouse tools' state as the objects ask for it: the handle the
    // current drag began on, and the select tool made current.
    virtual int GetDragHandle() const { return 0; }
    virtual void SetSelectTool() {}
    // The zoom as the image toolbar shows and sets it: the ratio and the
    // whole-page flag; setting a ratio ends whole-page mode and applies it.
    virtual void GetZoom(int* pNum, int* pDen, BOOL* pFitPage) { *pNum = *pDen = 1; *pFitPage = FALSE; }
    virtual void ApplyBarZoom(int nNum, int nDen) {}
    // The in-place editor takes the edited object's new font.
    virtual void RefreshDirectEdit() {}
};
