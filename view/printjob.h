#pragma once
// The print loop of the layout view: what the framework's print and preview
// commands keep about one job, and the dialogs a job opens.
#include <QPageRanges>
#include <QString>
#include <functional>
#include "platform/wintypes.h"

class QDialog;
class QPrinter;
class QWidget;

struct CPrintInfo {
    int nMinPage = 1;
    int nMaxPage = 1;
    int nFromPage = 1;
    int nToPage = 1;
    // The pages typed into the print dialog's page list, within nFromPage to
    // nToPage; empty for every page between them.
    QPageRanges pageRanges;
    int nCurPage = 1;
    BOOL bPreview = FALSE;
    // Pages drawn so far.
    int nPagesDone = 0;
    QPrinter* pPrinter = nullptr;
};

// The dialogs of printing and calibration. Empty members use the program's
// own: Qt's print dialog, a file dialog, a modal run.
struct PrintDialogs {
    // The print dialog on the job's printer with the page range: TRUE to print
    // (the printer then holds the chosen range, copies and output).
    std::function<BOOL(QPrinter*, int nMinPage, int nMaxPage, QWidget* parent)> print;
    // The save dialog of print to image: the chosen path, empty on cancel;
    // *pFilter is the filter index counted from 1, in and out.
    std::function<QString(QWidget* parent, const QString& folder, int* pFilter)> saveImage;
    // Modal run of the calibration's dialogs (IDOK, IDCANCEL).
    std::function<int(QDialog*)> run;
};
void SetPrintDialogs(PrintDialogs dialogs);
// The pages the accepted print dialog left in the printer, within the job's
// first and last page; none when the range lies past them.
void TakePrintRange(QPrinter* pPrinter, CPrintInfo* pInfo);
const PrintDialogs& GetPrintDialogs();
// Runs a dialog modally through the installed run (else exec).
int RunPrintDialog(QDialog* dlg);

// The scanner acquisition of the test sheet (the scanning code installs it):
// TRUE when the acquisition started; the scanned page then comes back to
// CLayboardView::AnalyzeTestSheet.
void SetTestSheetScanStarter(std::function<BOOL()> start);
BOOL StartTestSheetScan();

// Whether the program has a printer to print on (the PDF file output when
// no queue is installed).
BOOL HasPrinter();

class CDC;
class CImage;
// The resolution the print mapping takes from the background image; 96 dpi
// without one.
void PrintResolution(CImage* pImage, int* pDpiX, int* pDpiY);
// The calibrated paper mapping: pixels of the background image (at its own
// resolution, 96 dpi without one) onto a device of nDeviceDpiX x nDeviceDpiY
// pixels per inch, scaled by the rates (after the stretch format) and moved
// by the offsets in inches on paper.
void SetCalibratedMapping(CDC* pDC, CImage* pImage, int nDeviceDpiX, int nDeviceDpiY, double dWidthRate,
                          double dHeightRate, double dHorOffset, double dVerOffset, int nStretchFormat);
// Stretch formats 1 and 2: the scales at which the background image fills
// the printable area (2: both the smaller); other formats leave them.
void StretchPrintRates(CImage* image, int nStretchFormat, int dpiX, int dpiY, double* pWidthRate,
                       double* pHeightRate);
