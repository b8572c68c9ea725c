#pragma once
// What the document's background-image commands need of the layout view. The
// view sets itself as the document's link when it is created.
#include "platform/wintypes.h"

class CImage;
class QWidget;

class CBackgroundViewLink {
public:
    virtual ~CBackgroundViewLink() = default;
    // Scroll sizes and rulers after a new or changed picture, then a repaint.
    virtual void OnBackgroundChanged() = 0;
    virtual void ShowRulerBars(BOOL bShow) = 0;
    // Fits the page again when the view shows the whole page.
    virtual void RefitIfFitted() = 0;
    // Gives the view the focus and fits the whole page into it.
    virtual void FocusAndFitPage() = 0;
    virtual void RemoveGuideSelection() = 0;
    virtual void RealizeImagePalette(CImage* pImage) = 0;
    // Starts a scan whose first page becomes the background.
    virtual void ScanFromDocument() = 0;
    // The program's grid dialog for the skew dialog's grid (pitches in
    // pixels, colour); FALSE when cancelled.
    virtual BOOL RunGridDialog(QWidget* pParent, int* pPitchX, int* pPitchY, COLORREF* pColor) = 0;
};
