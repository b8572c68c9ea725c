#pragma once
// The dialogs of the document's background-image commands. What the commands
// need of the layout view: app/backgroundviewlink.h.
#include "app/backgroundviewlink.h"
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


// The dialogs the commands run (replaceable in tests): each returns the
// dialog's result (QDialog::Accepted or Rejected).
struct BackgroundDialogs {
    std::function<int(CImageOpenDialog&)> open;
    std::function<QString(const QString& folder, int filterIndex, int* pChosenFilter)> saveImage;
    std::function<int(CManualDeskewDlg&)> deskew;
    std::function<int(CImageDpiDlg&)> dpi;
};
void SetBackgroundDialogs(BackgroundDialogs dialogs);
