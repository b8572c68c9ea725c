// Scanning in the layout view: the view is the scanner session, and the first
// page of a scan becomes the background (or the calibration's test sheet).
#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <cstring>
#include "app/layboarddoc.h"
#include "objects/dibimport.h"
#include "objects/image.h"
#include "platform/dib.h"
#include "platform/msgbox.h"
#include "platform/tempdir.h"
#include "resources/resource.h"
#include "view/griddlgs.h"
#include "view/layboardview.h"
#include "view/printjob.h"

namespace {
void put16(unsigned char* p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The resolution of the last transfer in whole dots per inch, rounded: 299.99
// is 300, not 299 (a truncated value prints the form 0.3 % too large).
int wholeDpi(const TW_FIX32& fix)
{
    const double v = CTwainSession::Fix32ToDouble(fix);
    return v >= 1.0 && v < 100000.0 ? int(std::lround(v)) : 0;
}
} // namespace

void CLayboardView::InstallTestSheetScanner(BOOL bInstall)
{
    // The calibration's scan of its printed test sheet starts here; the page
    // comes back through OnImage while the test sheet is due.
    if (bInstall)
        SetTestSheetScanStarter([this] { return BeginAcquire(nullptr); });
    else
        SetTestSheetScanStarter({});
}

BOOL CLayboardView::ScanImage()
{
    BeginAcquire(nullptr);
    return TRUE;
}

void CLayboardView::OnSelectSource()
{
    if (IsDirectEditing())
        EndDirectEdit();
    SelectSource(nullptr);
}

void CLayboardView::OnError(int)
{
    AfxMessageBox(IDS_SCAN_FAILED, MB_ICONINFORMATION);
}

void CLayboardView::OnCloseRequest()
{
    CTwainSession::OnCloseRequest();
    m_bTestSheet = FALSE;
}

BOOL CLayboardView::SaveDibToFile(const QString& path, HGLOBAL hDib)
{
    if (!hDib || path.isEmpty())
        return FALSE;
    // The scanner's block is outside input: checked against its size and
    // brought to a plain bottom-up 40-byte form before anything is copied.
    HGLOBAL dib = ImportPackedDib(hDib);
    if (!dib)
        return FALSE;
    DibLayout l;
    if (!ValidatePackedDib(dib, &l)) {
        GlobalFree(dib);
        return FALSE;
    }
    auto* bytes = static_cast<unsigned char*>(GlobalLock(dib));
    if (!bytes) {
        GlobalFree(dib);
        return FALSE;
    }
    const int dpiX = wholeDpi(m_imageInfo.XResolution), dpiY = wholeDpi(m_imageInfo.YResolution);
    auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    if (dpiX > 0)
        bih->biXPelsPerMeter = LONG((std::int64_t(dpiX) * 10000 + 127) / 254);
    if (dpiY > 0)
        bih->biYPelsPerMeter = LONG((std::int64_t(dpiY) * 10000 + 127) / 254);
    const std::size_t imageSize = l.rowBytes * std::size_t(l.height);
    bih->biSizeImage = DWORD(imageSize);
    const std::size_t colours = l.colorCount * 4;
    const std::size_t total = 14 + 40 + colours + imageSize;
    unsigned char head[14] = {'B', 'M'};
    put32(head + 2, std::uint32_t(total));
    put16(head + 6, 0);
    put16(head + 8, 0);
    put32(head + 10, std::uint32_t(14 + 40 + colours));

    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly)
        && f.write(reinterpret_cast<const char*>(head), 14) == 14
        && f.write(reinterpret_cast<const char*>(bytes), 40) == 40
        && f.write(reinterpret_cast<const char*>(bytes + l.headerSize + l.maskBytes), qint64(colours)) == qint64(colours)
        && f.write(reinterpret_cast<const char*>(bytes + l.bitsOffset), qint64(imageSize)) == qint64(imageSize)
        && f.commit();
    GlobalUnlock(dib);
    GlobalFree(dib);
    return ok;
}

void CLayboardView::OnImage(HGLOBAL hDib)
{
    // A scratch file of this instance's own, never a fixed name in a shared folder.
    const QString path = MakeUniqueTempPath(QStringLiteral("scan"), QStringLiteral("bmp"));
    const BOOL written = SaveDibToFile(path, hDib);
    GlobalFree(hDib);

    // Only the first page of a batch; the next scan loads the manager again.
    CloseSourceManager(nullptr);
    UnloadSourceManager();

    // This scan ends the test-sheet flow whatever becomes of it, so an
    // unreadable sheet cannot make the next ordinary scan a test sheet too.
    const BOOL testSheet = m_bTestSheet;
    m_bTestSheet = FALSE;
    if (!written) {
        QFile::remove(path);
        return;
    }
    CLayboardDoc* doc = GetDocument();
    if (testSheet) {
        CImage sheet;
        if (sheet.LoadFile(path)) {
            sheet.RealizePalette(viewport(), TRUE);
            AnalyzeTestSheet(&sheet);
        }
    } else if (doc) {
        auto image = std::make_unique<CImage>();
        if (image->LoadFile(path)) {
            delete doc->m_pImage;
            doc->m_pImage = image.release();
            doc->SetModifiedFlag();
            doc->m_pImage->SetType(imageBmp);
            doc->m_pImage->m_bModified = TRUE;
            UpdateScrollSizes();
            UpdateRulerScale();
            Invalidate(TRUE);
            doc->ResetSkew();
        }
    }
    QFile::remove(path);
}

// ---- the background commands' link

void CLayboardView::OnBackgroundChanged()
{
    UpdateScrollSizes();
    UpdateRulerScale();
    Invalidate(TRUE);
}

void CLayboardView::RefitIfFitted()
{
    if (m_bFitPage)
        RefitPage();
}

void CLayboardView::FocusAndFitPage()
{
    setFocus();
    ZoomFitPage();
}

void CLayboardView::RemoveGuideSelection()
{
    m_guideSelection.clear();
}

BOOL CLayboardView::RunGridDialog(QWidget* pParent, int* pPitchX, int* pPitchY, COLORREF* pColor)
{
    CLayboardDoc* doc = GetDocument();
    int dpiX = 96, dpiY = 96;
    if (doc && doc->GetImage())
        doc->GetImage()->GetResolution(&dpiX, &dpiY);
    CGridDlg dlg(doc ? doc->GetUnit() : 0, *pPitchX, *pPitchY, *pColor, pParent, dpiX, dpiY);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Whole preview pixels.
    *pPitchX = int(dlg.m_dPitchX);
    *pPitchY = int(dlg.m_dPitchY);
    *pColor = dlg.m_crGrid;
    return TRUE;
}

void CLayboardView::RealizeImagePalette(CImage* pImage)
{
    if (pImage)
        pImage->RealizePalette(viewport(), FALSE);
}
