#include <QPageLayout>
#include <QPrinter>

#include "platform/dc.h"
#include "platform/dc_internal.h"
#include "platform/printutil.h"

CPrinterDC::CPrinterDC(QPrinter* printer) : CDC(nullptr), m_printer(printer)
{
    m_printing = true;
    if (printer) {
        // As a printer's own context: drawn from the corner of what the
        // device prints on, not from margins the job happened to carry.
        UseDevicePrintableArea(printer);
        m_caps.dpiX = m_caps.dpiY = printer->resolution();
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        m_area = page;
        m_caps.width = page.width();
        m_caps.height = page.height();
    }
}

CPrinterDC::~CPrinterDC()
{
    DetachPainter();
    if (m_ownPainter.isActive())
        m_ownPainter.end();
}

int CPrinterDC::StartDoc(const QString& name)
{
    if (!m_printer || m_ownPainter.isActive())
        return -1;
    if (!name.isEmpty())
        m_printer->setDocName(name);
    if (!m_ownPainter.begin(m_printer))
        return -1;
    const Caps caps = m_caps;
    AttachPainter(&m_ownPainter, false);
    // The painter reports the printable area; keep the printer's resolution.
    m_caps.dpiX = caps.dpiX;
    m_caps.dpiY = caps.dpiY;
    m_pages = 0;
    return 1;
}

int CPrinterDC::StartPage()
{
    if (!m_ownPainter.isActive())
        return -1;
    if (m_pages > 0 && !m_printer->newPage())
        return -1;
    ++m_pages;
    m_pageOpen = true;
    return 1;
}

int CPrinterDC::EndPage()
{
    if (!m_pageOpen)
        return -1;
    m_pageOpen = false;
    return 1;
}

int CPrinterDC::EndDoc()
{
    if (!m_ownPainter.isActive())
        return -1;
    DetachPainter();
    m_ownPainter.end();
    return 1;
}
