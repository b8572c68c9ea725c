#pragma once
// What the document's background-image commands need of the layout view. The
// view sets itself as the document's link when it is created.
#include "platform/geometry.h"
#include "platform/wintypes.h"
#include <QString>
#include <functional>

class CDrawObj;
class CImage;
class CManualDeskewDlg;
class CImageOpenDialog;
class CImageDpiDlg;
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

// The dialogs the commands run (replaceable in tests): each returns the
// dialog's result (QDialog::Accepted or Rejected).
struct BackgroundDialogs {
    std::function<int(CImageOpenDialog&)> open;
    std::function<QString(const QString& folder, int filterIndex, int* pChosenFilter)> saveImage;
    std::function<int(CManualDeskewDlg&)> deskew;
    std::function<int(CImageDpiDlg&)> dpi;
};
void SetBackgroundDialogs(BackgroundDialogs dialogs);
