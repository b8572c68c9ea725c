#pragma once
// Printers. The program has a current printer of its own (the profile's
// "Windows"/"Device" value, "name,driver,port"); the CUPS default is never
// changed. Installed printers and their papers come from Qt Print Support.
// Papers are named by the Windows paper codes (9 = A4) that documents and
// table data store.
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include "platform/geometry.h"
#include "platform/wintypes.h"

class CDC;
class QPrinter;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_A4 = 9;

// The application's printer settings, as the framework's device mode and
// device names hold them.
struct PrinterDeviceDefaults {
    QString strDeviceName;  // at most 31 characters, as a device mode holds it
    short nPaperSize = DMPAPER_A4;
    short nOrientation = DMORIENT_PORTRAIT;
};

// The installed printers; names and ports at the same index. Both lists are
// refilled; returns the count.
int GetPrinterList(QStringList& names, QStringList& ports);
// The printer's papers that have a Windows paper code, as names and codes at
// the same index. Both lists are refilled; returns the count.
int GetPaperList(const QString& printer, const QString& port, QStringList* names, QList<WORD>* codes);
// The papers of the PDF file output (the printer while no CUPS queue is
// installed): the standard sizes with a Windows paper code, A4 first.
int GetPdfPaperList(QStringList* names, QList<WORD>* codes);
// The name of the program's current printer; name is left as it is when the
// "Device" value has no comma.
void GetDefaultPrinterName(QString& name);

// Makes an installed printer current and, when both are 0 or more, sets the
// paper and orientation of the application's printer settings. TRUE when the
// printer was found.
BOOL SelectPrinter(const QString& printer, short paper, short orientation);

// The application's printer settings, following the current printer (the
// CUPS default while the program has none). With no CUPS queue at all the
// PDF file output is the printer, as a system's own PDF printer would be:
// its device name is empty, its paper A4 until one is chosen. Always TRUE.
BOOL GetPrinterDeviceDefaults(PrinterDeviceDefaults* pDefaults);
// Sets up a printer from the application's printer settings (the PDF file
// output without a queue).
BOOL CreatePrinterFromDefaults(QPrinter* printer);
// Whether a CUPS queue is installed (else the PDF file output prints).
BOOL IsPrinterQueueInstalled();

// Gives the printer the device's own margins (none on the PDF file output, the
// imageable area's on a queue), whatever margins it had: it then paints on
// all the device can print on, from the corner of that area.
void UseDevicePrintableArea(QPrinter* printer);

// The physical page size of the printer in use in pixels of the given
// context.
CSize GetPhysicalPageSize(CDC* pDC);
// The printable area of the printer in use in inches, in whole millimetres.
BOOL GetPaperSizeInches(double* pWidth, double* pHeight);

// Windows paper code <-> page size; QPageSize::Custom / 0 when there is none.
QPageSize::PageSizeId PaperCodeToPageSize(int code);
int PageSizeToPaperCode(const QPageSize& size);

// Tests: forget the cached printer settings (after the printers changed).
void ResetPrinterDeviceDefaults();
