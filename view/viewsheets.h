#pragma once
// The attribute sheets come after the view (they edit what it selects). The
// program installs them; the view's commands reach them only through this.
#include "platform/wintypes.h"

class CDrawObj;
class CLayboardView;

class CViewSheets {
public:
    virtual ~CViewSheets() = default;
    // Runs the sheet that fits the view's (non-empty) selection, or the
    // general sheet, and records a counted change as one undo step.
    virtual void RunSelectionSheet(CLayboardView* pView, int nKind, BOOL bGeneral) = 0;
    // A text object's automatic fit gave it a new font height while the text
    // sheet may be open on it.
    virtual void OnFontFitted(CLayboardView* pView, CDrawObj* pObj, int nHeight) {}
    // A colour command of the colour menu (32877..32894): to the open sheet
    // that takes colours, else to every selected object.
    virtual void OnColorCommand(CLayboardView* pView, UINT nId) {}
};

// NULL until the program installs the sheets (the commands then do nothing).
CViewSheets* GetViewSheets();
void SetViewSheets(CViewSheets* pSheets);
