#pragma once
// The layout view as the document file sees it (the view registers itself);
// without one the document keeps the view's stored settings itself.
#include "platform/wintypes.h"

class CLayoutViewLink {
public:
    virtual ~CLayoutViewLink() = default;
    virtual BOOL IsFitPage() const = 0;
    virtual void SetFitPage(BOOL bFit) = 0;
    virtual int GetZoomNum() const = 0;
    virtual int GetZoomDen() const = 0;
    virtual void SetZoom(int nNum, int nDen) = 0;
    virtual void ResetDisplayModes() = 0;
    virtual BOOL IsDirectEditing() const = 0;
    // The in-place editor shows a text other than its object's.
    virtual BOOL DirectEditChanged() const = 0;
    virtual void EndDirectEdit() = 0;
};
