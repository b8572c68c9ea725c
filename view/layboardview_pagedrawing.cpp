// The one drawing of a layout page: the screen, the printer and its preview,
// print to image and the calibration's preview all come here, and differ
// only in what CPageOutput says and in the mapping they set before.
#include <algorithm>
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "objects/image.h"
#include "objects/numtext.h"
#include "platform/dc.h"
#include "view/layboardview.h"
#include "view/printjob.h"

// The same rule for all print paths: no image, or an axis without a positive resolution, counts as
// 96. The mappings and the bitmap size rest on these values being positive.
void PrintResolution(CImage* pImage, int* pDpiX, int* pDpiY)
{
    *pDpiX = *pDpiY = 96;
    if (pImage)
        pImage->GetResolution(pDpiX, pDpiY);
    if (*pDpiX <= 0)
        *pDpiX = 96;
    if (*pDpiY <= 0)
        *pDpiY = 96;
}

void SetCalibratedMapping(CDC* pDC, CImage* pImage, int nDeviceDpiX, int nDeviceDpiY, double dWidthRate,
                          double dHeightRate, double dHorOffset, double dVerOffset, int nStretchFormat)
{
    // Example without stretching: image 200 dpi, rate 1.25, offset 0.5 inch, device 600 dpi. The
    // window extent is 200 / 1.25 = 160 image pixels per paper inch, so the print is 1.25 times as
    // large. The offset is 200 * 0.5 / 1.25 = 80 pixels, which lands at 80 * 600 / 160 = 300
    // device pixels, half an inch.
    int dpiX = 96, dpiY = 96;
    PrintResolution(pImage, &dpiX, &dpiY);
    double wr = dWidthRate, hr = dHeightRate;
    // The offsets are inches on paper: the window origin carries them in
    // image pixels before the scale.
    const int offX = RoundToInt(dpiX * dHorOffset / wr), offY = RoundToInt(dpiY * dVerOffset / hr);
    StretchPrintRates(pImage, nStretchFormat, dpiX, dpiY, &wr, &hr);
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(nDeviceDpiX, nDeviceDpiY);
    pDC->SetViewportOrg(0, 0);
    // The extent divides in the mapping, so a large rate must not round it down to 0.
    pDC->SetWindowExt(std::max(1, RoundToInt(dpiX / wr)), std::max(1, RoundToInt(dpiY / hr)));
    pDC->SetWindowOrg(-offX, -offY);
}

// The rates go through CheckedPrintRate first because SetCalibratedMapping divides by them.
void CLayboardView::SetPaperMapping(CDC* pDC, int nDpiX, int nDpiY)
{
    CLayboardDoc* doc = GetDocument();
    double ox = 0, oy = 0;
    doc->GetPrintOffset(&ox, &oy);
    SetCalibratedMapping(pDC, doc->GetImage(), nDpiX, nDpiY, CLayboardDoc::CheckedPrintRate(doc->m_dWidthRate),
                         CLayboardDoc::CheckedPrintRate(doc->m_dHeightRate), ox, oy, doc->m_nStretchFormat);
}

void CLayboardView::SetPrintImageMapping(CDC* pDC, int nDpiX, int nDpiY)
{
    CLayboardDoc* doc = GetDocument();
    double ox = 0, oy = 0;
    doc->GetPrintOffset(&ox, &oy);
    const double wr = CLayboardDoc::CheckedPrintRate(doc->m_dWidthRate);
    const double hr = CLayboardDoc::CheckedPrintRate(doc->m_dHeightRate);
    // Unlike the paper's mapping: no stretching, and the offsets count the
    // picture's pixels before the scale, so a scale scales them too.
    pDC->SetMapMode(MM_ANISOTROPIC);
    // Here the rate enlarges the viewport. At 200 dpi with rate 1.25 and an offset of 0.5 inch,
    // 200 units become 250 pixels, and the origin of 100 units lands at 125 pixels, not at 100 as
    // an unscaled offset would.
    pDC->SetViewportExt(std::max(1, RoundToInt(nDpiX * wr)), std::max(1, RoundToInt(nDpiY * hr)));
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowExt(nDpiX, nDpiY);
    pDC->SetWindowOrg(-RoundToInt(nDpiX * ox), -RoundToInt(nDpiY * oy));
}

void CLayboardView::DrawPage(CDC* pDC, const CPageOutput& output)
{
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    CRect area;
    if (output.pArea) {
        area = *output.pArea;
    } else {
        // The clip box comes back in the logical units of the current mapping, so a caller that
        // gives no area must have set its mapping already.
        pDC->GetClipBox(&area);
        area.NormalizeRect();
        area.InflateRect(10, 10);
    }
    if (output.bScreen || output.bBlankPaper) {
        CBrush paper;
        if (!paper.CreateSolidBrush(output.bScreen ? kViewGrey : RGB(255, 255, 255)))
            return;
        pDC->FillRect(&area, &paper);
    }
    // The test sheet takes the place of the whole layout: no record is merged and neither image
    // nor objects are drawn.
    if (output.bTestSheet) {
        DrawTestSheet(pDC);
        return;
    }
    // Merging overwrites the texts of the objects themselves. A caller that passes a record has to
    // bracket its drawing with SaveObjectTexts and RestoreObjectTexts.
    if (output.nRecord > 0)
        MergeRecordTexts(output.nRecord);
    if (output.bBackground)
        if (CImage* image = doc->GetImage())
            image->Draw(pDC, area, output.bScreen);
    // Grid position 1 puts the grid above the image but behind the objects; position 0 draws it
    // last, over objects and guides. Neither grid nor guides appear in print.
    if (output.bScreen && doc->GetGridPosition() == 1)
        DrawGrid(pDC);
    DrawObjects(pDC, !output.bScreen);
    if (output.bScreen && doc->IsGuidesShown())
        DrawGuides(pDC, FALSE);
    if (output.bScreen && doc->GetGridPosition() == 0)
        DrawGrid(pDC);
}

void CLayboardView::DrawPrintedPage(CDC* pDC)
{
    CLayboardDoc* doc = GetDocument();
    CPageOutput page;
    page.bTestSheet = m_bTestSheet;
    // The record is the one OnPreparePrinterDC has just chosen for this page, so that call has to
    // come first.
    page.nRecord = doc->m_nCurRecord;
    page.bBackground = doc->m_bPrintBackground != 0;
    DrawPage(pDC, page);
}

void CLayboardView::OnPreparePrinterDC(CDC* pDC, CPrintInfo* pInfo)
{
    CLayboardDoc* doc = GetDocument();
    // Page numbers serve directly as record numbers: page 3 prints record 3.
    doc->SetCurrentRecord(pInfo->nCurPage);
    if (m_bTestSheet) {
        // The test figure is drawn in hundredths of an inch.
        pDC->SetMapMode(MM_ANISOTROPIC);
        pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
        pDC->SetViewportOrg(0, 0);
        // A window of 100 units covers one inch of device pixels, so 200 in DrawTestSheet is 2
        // inches on any printer.
        pDC->SetWindowExt(100, 100);
        pDC->SetWindowOrg(0, 0);
        return;
    }
    SetPaperMapping(pDC, pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
}

// The state is saved and restored around each page, so the mapping and origin set for one page do
// not carry over into the next, or into the preview's own drawing.
void CLayboardView::PrintPage(CDC* pDC, CPrintInfo* pInfo)
{
    const int saved = pDC->SaveDC();
    OnPreparePrinterDC(pDC, pInfo);
    DrawPrintedPage(pDC);
    pDC->RestoreDC(saved);
}

void CLayboardView::DrawTestSheet(CDC* pDC)
{
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, 6, RGB(0, 0, 0)))
        return;
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH));
    // The box lies 2 inches from the left and top and measures 2 by 3 inches. AnalyzeTestSheet
    // searches the scan for this size and measures from this position, so the numbers in both
    // places must change together.
    pDC->Rectangle(200, 200, 400, 500);
    const POINT arrow[] = {{108, 115}, {100, 100}, {115, 108}, {100, 100}, {170, 170}};
    pDC->Polyline(arrow, 5);
    // The old objects go back before pen leaves scope, since a pen must not be destroyed while a
    // context still holds it.
    RestorePen(pDC, oldPen);
    RestoreBrush(pDC, oldBrush);
}
