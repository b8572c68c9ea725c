#include "platform/printutil.h"
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include "platform/dc.h"
#include "platform/profile.h"

namespace {
const QString kWindowsSection = QStringLiteral("Windows");
const QString kDeviceEntry = QStringLiteral("Device");
// The driver part of the "Device" value of a CUPS queue; the queue is its own
// port.
const QString kDriver = QStringLiteral("CUPS");
constexpr int kMaxDeviceName = 31;

struct DeviceMode {
    bool valid = false;
    QString printer;  // the full queue name the settings belong to
    PrinterDeviceDefaults defaults;
};

DeviceMode& deviceMode()
{
    static DeviceMode mode;
    return mode;
}

bool isInstalled(const QString& name)
{
    return !name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name);
}

// The queue the application's printer settings follow: the program's current
// printer when it is installed, else the CUPS default.
QString currentQueue()
{
    QString name;
    GetDefaultPrinterName(name);
    if (isInstalled(name))
        return name;
    return QPrinterInfo::defaultPrinterName();
}

short defaultPaperCode(const QPrinterInfo& info)
{
    const int code = PageSizeToPaperCode(info.defaultPageSize());
    return short(code > 0 ? code : DMPAPER_A4);
}
} // namespace

QPageSize::PageSizeId PaperCodeToPageSize(int code)
{
    if (code <= 0)
        return QPageSize::Custom;
    return QPageSize::id(code);
}

int PageSizeToPaperCode(const QPageSize& size)
{
    if (!size.isValid())
        return 0;
    // Sizes a queue names by its own key still match a standard size when
    // their points agree.
    QPageSize::PageSizeId id = size.id();
    if (id == QPageSize::Custom)
        id = QPageSize::id(size.sizePoints(), QPageSize::FuzzyMatch);
    if (id == QPageSize::Custom)
        return 0;
    return QPageSize::windowsId(id);
}

int GetPrinterList(QStringList& names, QStringList& ports)
{
    // Both lists are filled afresh: entries of an earlier call would otherwise
    // pass for printers.
    names = QPrinterInfo::availablePrinterNames();
    ports = names;
    return int(names.size());
}

namespace {

// The papers of the sizes that have a Windows paper code, in the sizes'
// order, each code once.
int fillPaperList(const QList<QPageSize>& sizes, QStringList* names, QList<WORD>* codes)
{
    if (names)
        names->clear();
    if (codes)
        codes->clear();
    QList<WORD> seen;
    for (const QPageSize& size : sizes) {
        const int code = PageSizeToPaperCode(size);
        if (code <= 0 || code > 0xFFFF || seen.contains(WORD(code)))
            continue;
        seen.append(WORD(code));
        if (codes)
            codes->append(WORD(code));
        if (names)
            names->append(size.name().left(64));
    }
    return int(seen.size());
}

} // namespace

int GetPaperList(const QString& printer, const QString&, QStringList* names, QList<WORD>* codes)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    return fillPaperList(info.isNull() ? QList<QPageSize>() : info.supportedPageSizes(), names, codes);
}

int GetPdfPaperList(QStringList* names, QList<WORD>* codes)
{
    // A PDF page takes any size: the standard ones, A4 first as the output's
    // own paper.
    QList<QPageSize> sizes{QPageSize(QPageSize::A4)};
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
        if (id != int(QPageSize::Custom) && id != int(QPageSize::A4))
            sizes.append(QPageSize(QPageSize::PageSizeId(id)));
    return fillPaperList(sizes, names, codes);
}

void GetDefaultPrinterName(QString& name)
{
    const QString device = GetProfileString(kWindowsSection, kDeviceEntry);
    const qsizetype comma = device.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    name = device.left(comma);
}

namespace {

// Writes the "Device" value from the printer and its ports value ("driver,
// port,..."); nothing without two commas there.
void SetDefaultPrinterDevice(const QString& printer, const QString& portsValue)
{
    const qsizetype first = portsValue.indexOf(QLatin1Char(','));
    if (first < 0)
        return;
    const QString driver = portsValue.left(first);
    const QString rest = portsValue.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(','));
    if (second < 0)
        return;
    const QString port = rest.left(second);
    WriteProfileString(kWindowsSection, kDeviceEntry, QStringLiteral("%1,%2,%3").arg(printer, driver, port));
}

// The ports value of an installed printer ("driver,port,timeouts"), empty
// for an unknown one.
QString GetPrinterPortsValue(const QString& printer)
{
    if (!isInstalled(printer))
        return QString();
    return QStringLiteral("%1,%2,15,45").arg(kDriver, printer);
}

// Makes an installed printer (exact name) the program's current printer;
// an unknown name changes nothing.
void SetDefaultPrinter(const QString& printer)
{
    const QString ports = GetPrinterPortsValue(printer);
    if (!ports.isEmpty())
        SetDefaultPrinterDevice(printer, ports);
}

}  // namespace

BOOL GetPrinterDeviceDefaults(PrinterDeviceDefaults* pDefaults)
{
    DeviceMode& mode = deviceMode();
    // Without a queue the PDF file output is the printer: an empty name, A4.
    const QString queue = currentQueue();
    if (!mode.valid || mode.printer != queue) {
        // The settings follow a new current printer: its own defaults.
        mode.valid = true;
        mode.printer = queue;
        mode.defaults.strDeviceName = queue.left(kMaxDeviceName);
        mode.defaults.nPaperSize = queue.isEmpty() ? DMPAPER_A4 : defaultPaperCode(QPrinterInfo::printerInfo(queue));
        mode.defaults.nOrientation = DMORIENT_PORTRAIT;
    }
    if (pDefaults)
        *pDefaults = mode.defaults;
    return TRUE;
}

BOOL IsPrinterQueueInstalled()
{
    return !currentQueue().isEmpty();
}

void ResetPrinterDeviceDefaults()
{
    deviceMode() = DeviceMode();
}

BOOL SelectPrinter(const QString& printer, short paper, short orientation)
{
    BOOL found = FALSE;
    if (!printer.isEmpty() && isInstalled(printer)) {
        SetDefaultPrinter(printer);
        found = TRUE;
    }
    if (!GetPrinterDeviceDefaults(nullptr))
        return FALSE;
    if (paper >= 0 && orientation >= 0) {
        deviceMode().defaults.nPaperSize = paper;
        deviceMode().defaults.nOrientation = orientation;
    }
    return found;
}

BOOL CreatePrinterFromDefaults(QPrinter* printer)
{
    PrinterDeviceDefaults dm;
    if (!GetPrinterDeviceDefaults(&dm))
        return FALSE;
    if (deviceMode().printer.isEmpty())
        printer->setOutputFormat(QPrinter::PdfFormat);
    else
        printer->setPrinterName(deviceMode().printer);
    const QPageSize::PageSizeId id = PaperCodeToPageSize(dm.nPaperSize);
    if (id != QPageSize::Custom)
        printer->setPageSize(QPageSize(id));
    printer->setPageOrientation(dm.nOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    return TRUE;
}

void UseDevicePrintableArea(QPrinter* printer)
{
    // Qt's own default margins are no part of the device: a page drawn inside
    // them would land their width off its place on the paper.
    printer->setFullPage(false);
    const QPageLayout layout = printer->pageLayout();
    printer->setPageMargins(layout.minimumMargins(), layout.units());
}

CSize GetPhysicalPageSize(CDC* pDC)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!CreatePrinterFromDefaults(&printer))
        return CSize(0, 0);
    const QSizeF inches = printer.pageLayout().fullRect(QPageLayout::Inch).size();
    const int dpiX = pDC ? pDC->GetDeviceCaps(LOGPIXELSX) : 96;
    const int dpiY = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    return CSize(int(std::lround(inches.width() * dpiX)), int(std::lround(inches.height() * dpiY)));
}

BOOL GetPaperSizeInches(double* pWidth, double* pHeight)
{
    *pWidth = *pHeight = 0.0;
    QPrinter printer(QPrinter::HighResolution);
    if (!CreatePrinterFromDefaults(&printer))
        return FALSE;
    UseDevicePrintableArea(&printer);
    const QSizeF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter).size();
    *pWidth = std::lround(mm.width()) / 25.4;
    *pHeight = std::lround(mm.height()) / 25.4;
    return TRUE;
}
