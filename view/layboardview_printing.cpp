// Printing a layout one page per checked record, print preview over the
// same page loop, print to image, and the print-position calibration.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <vector>
#include "app/docfile.h"
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "components/recog/recog.h"
#include "objects/image.h"
#include "objects/drawobj.h"
#include "objects/numtext.h"
#include "platform/dc.h"
#include "platform/fullwidth.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "platform/printutil.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "table/table.h"
#include "view/autoprintposdlg.h"
#include "view/layboardview.h"
#include "view/printjob.h"
#include "resources/resource.h"
#include "view/printposdlg.h"

namespace {
const QString kConfirmQuestion = QStringLiteral("今の印刷した結果を印刷位置調整の画面（位置調整の値）に反映しますか？");
const QString kTableLinkPrint = QStringLiteral("TableLinkPrint");
// The print engine's key of the job's CUPS options, name and value in turn.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Holds the replacements for the print dialogs. Being a local static it is built at first use, so
// it can be set from other start-up code in any order. An empty member means that Qt's own dialog
// is shown.
PrintDialogs& dialogs()
{
    static PrintDialogs d;
    return d;
}

std::function<BOOL()>& scanStarter()
{
    static std::function<BOOL()> f;
    return f;
}


} // namespace

// Formats 1 and 2 replace the calibrated rates by ones that fit the image to the paper; other
// formats, an unknown paper size or an empty image leave them alone. An image of 1000 x 2000 at
// 200 dpi on 8 x 11 inches gives 200 * 8 / 1000 = 1.6 and 200 * 11 / 2000 = 1.1. Format 2 keeps
// the proportions by using the smaller, 1.1, for both.
void StretchPrintRates(CImage* image, int nStretchFormat, int dpiX, int dpiY, double* pWidthRate,
                       double* pHeightRate)
{
    if (nStretchFormat != 1 && nStretchFormat != 2)
        return;
    double w = 0, h = 0;
    if (!GetPaperSizeInches(&w, &h) || !image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    *pWidthRate = dpiX * w / image->GetWidth();
    *pHeightRate = dpiY * h / image->GetHeight();
    if (nStretchFormat == 2)
        *pWidthRate = *pHeightRate = std::min(*pWidthRate, *pHeightRate);
}

void SetPrintDialogs(PrintDialogs d)
{
    dialogs() = std::move(d);
}

const PrintDialogs& GetPrintDialogs()
{
    return dialogs();
}

// Runs the dialog through the replacement if one is set, which must answer with IDOK or IDCANCEL
// just as the Qt branch does.
int RunPrintDialog(QDialog* dlg)
{
    if (dialogs().run)
        return dialogs().run(dlg);
    return dlg->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void SetTestSheetScanStarter(std::function<BOOL()> start)
{
    scanStarter() = std::move(start);
}

// Without a registered starter the answer is FALSE, and OnAutoPrintPos then leaves the test-sheet
// mode.
BOOL StartTestSheetScan()
{
    return scanStarter() ? scanStarter()() : FALSE;
}

// The last argument of each call is the value used when the profile has no entry. Section and key
// names must stay the same as in SaveTableLinkPrint, or saved values are not found again.
void CLayboardView::LoadTableLinkPrint()
{
    m_nTlpAutoSet = GetProfileInt(kTableLinkPrint, QStringLiteral("AutoSet"), 1);
    m_nTlpRowCount = GetProfileInt(kTableLinkPrint, QStringLiteral("RowCount"), 5);
    m_nTlpXPos = GetProfileInt(kTableLinkPrint, QStringLiteral("XPos"), 0);
    m_nTlpYPos = GetProfileInt(kTableLinkPrint, QStringLiteral("YPos"), 0);
    m_nTlpWidth = GetProfileInt(kTableLinkPrint, QStringLiteral("Width"), 100);
    m_nTlpHeight = GetProfileInt(kTableLinkPrint, QStringLiteral("Height"), 30);
    m_nTlpVerGap = GetProfileInt(kTableLinkPrint, QStringLiteral("VerGap"), 0);
    m_nTlpHorGap = GetProfileInt(kTableLinkPrint, QStringLiteral("HorGap"), 0);
}

void CLayboardView::SaveTableLinkPrint()
{
    WriteProfileInt(kTableLinkPrint, QStringLiteral("AutoSet"), m_nTlpAutoSet);
    WriteProfileInt(kTableLinkPrint, QStringLiteral("RowCount"), m_nTlpRowCount);
    WriteProfileInt(kTableLinkPrint, QStringLiteral("XPos"), m_nTlpXPos);
    WriteProfileInt(kTableLinkPrint, QStringLiteral("YPos"), m_nTlpYPos);
    WriteProfileInt(kTableLinkPrint, QStringLiteral("Width"), m_nTlpWidth);
    WriteProfileInt(kTableLinkPrint, QStringLiteral("Height"), m_nTlpHeight);
    WriteProfileInt(kTableLinkPrint, QStringLiteral("VerGap"), m_nTlpVerGap);
    WriteProfileInt(kTableLinkPrint, QStringLiteral("HorGap"), m_nTlpHorGap);
}

// ---- the print job

BOOL CLayboardView::BeginPrinterCommand(UINT nNoPrinterMessage)
{
    // The edit is ended before the printer is looked for, so it is closed even when the command is
    // then refused.
    if (IsDirectEditing())
        EndDirectEdit();
    if (HasPrinter())
        return TRUE;
    AfxMessageBox(nNoPrinterMessage);
    return FALSE;
}

void CLayboardView::PrintLayout()
{
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    if (!BeginPrinterCommand(IDS_NO_PRINTER))
        return;
    RunPrintJob();
    // Asked whenever the print command returns, a cancelled dialog too: the
    // values stay pending until the user takes them.
    if (doc->m_bPrintPosPending) {
        // Yes copies the measured move and its unit into the confirmed values. No leaves the
        // pending flag set, so the question comes back after the next print command.
        if (AfxMessageBox(kConfirmQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            doc->m_dConfirmedHorMove = doc->m_dHorMove;
            doc->m_dConfirmedVerMove = doc->m_dVerMove;
            doc->m_nConfirmedUnitMode = doc->m_nUnitMode;
            doc->m_bPrintPosPending = FALSE;
        }
    }
}

// Preparing saves the object texts, printing overwrites them page by page, and ending puts them
// back. OnEndPrinting therefore has to follow PrintPages even if no page came out. The result is
// TRUE only when at least one page was printed.
BOOL CLayboardView::RunPrintJob()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!CreatePrinterFromDefaults(&printer))
        return FALSE;
    CPrintInfo info;
    info.pPrinter = &printer;
    if (!OnPreparePrinting(&info))
        return FALSE;
    PrintPages(&printer, &info);
    OnEndPrinting(nullptr, &info);
    return info.nPagesDone > 0;
}

// Serves both printing and preview. It sets the page limits, lets the user narrow them when really
// printing, and saves the object texts. On FALSE it has already tidied up, so the caller must not
// call OnEndPrinting.
BOOL CLayboardView::OnPreparePrinting(CPrintInfo* pInfo)
{
    CLayboardDoc* doc = GetDocument();
    pInfo->nMinPage = 1;
    // A document whose page count is 0 still prints one page, and the test sheet is a single page
    // whatever the table holds.
    pInfo->nMaxPage = m_bTestSheet ? 1 : std::max(1, doc->GetPrintPageCount());
    pInfo->nFromPage = pInfo->nMinPage;
    pInfo->nToPage = pInfo->nMaxPage;
    BOOL ok = TRUE;
    if (!pInfo->bPreview) {
        QPrinter* printer = pInfo->pPrinter;
        // The test sheet is printed on A4 portrait; the job's own printer
        // takes it, so the application's settings keep their paper.
        if (m_bTestSheet) {
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Portrait);
        }
        // Every page, offered as the range from the first to the last: Qt's
        // page boxes show the printer's range, and its page list is refused
        // whatever is typed while the printer holds no range.
        printer->setPrintRange(QPrinter::AllPages);
        printer->setFromTo(pInfo->nMinPage, pInfo->nMaxPage);
        if (dialogs().print) {
            ok = dialogs().print(printer, pInfo->nMinPage, pInfo->nMaxPage, this);
        } else {
            QPrintDialog dlg(printer, this);
            dlg.setMinMax(pInfo->nMinPage, pInfo->nMaxPage);
            // The test sheet has one page, so no range is offered for it.
            dlg.setOption(QAbstractPrintDialog::PrintPageRange, !m_bTestSheet);
            dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
            // The page boxes typed with the input method on.
            TakeFullWidthDigits(&dlg);
            ok = dlg.exec() == QDialog::Accepted;
        }
        if (ok)
            TakePrintRange(printer, pInfo);
        if (ok && pInfo->nToPage < pInfo->nFromPage) {
            // A page list that names no page of the document: said, rather
            // than an empty print.
            AfxMessageBox(QString::asprintf(LoadResString(IDS_PRINT_PAGE_RANGE).toUtf8().constData(), pInfo->nMaxPage),
                          MB_ICONEXCLAMATION);
            ok = FALSE;
        }
    }
    // The texts are taken before the first page merges a record into them. Preview comes through
    // here as well, since it merges in the same way.
    SaveObjectTexts();
    if (!ok) {
        // Nothing was merged: the texts are as they were.
        m_savedTexts.RemoveAll();
        // OnAutoPrintPos reads this flag after the job to learn that the user cancelled.
        m_bTestSheet = FALSE;
    }
    return ok;
}

void CLayboardView::PrintPages(QPrinter* pPrinter, CPrintInfo* pInfo)
{
    CLayboardDoc* doc = GetDocument();
    CPrinterDC dc(pPrinter);
    // A negative result means that no job was opened, so there is nothing to end either.
    if (dc.StartDoc(doc ? doc->GetTitle() : QString()) < 0)
        return;
    for (int page = pInfo->nFromPage; page <= pInfo->nToPage; ++page) {
        // An empty list means that the whole span from first to last page is wanted. With 1-3 and
        // 7 typed, the loop runs from 1 to 7 and skips 4 to 6 here.
        if (!pInfo->pageRanges.isEmpty() && !pInfo->pageRanges.contains(page))
            continue;
        // Leaves the loop but still reaches EndDoc, so the open job is closed. Pages finished
        // before that stay counted in nPagesDone.
        if (dc.StartPage() < 0)
            break;
        pInfo->nCurPage = page;
        PrintPage(&dc, pInfo);
        dc.EndPage();
        ++pInfo->nPagesDone;
    }
    dc.EndDoc();
}

// Cuts the typed pages to the document's and hands them to the page loop. For a document of 10
// pages, 2-4 and 8-20 become 2-4 and 8-10: the loop runs from 2 to 10 and the list excludes 5 to
// 7. Without a typed range the limits stay at all pages.
void TakePrintRange(QPrinter* pPrinter, CPrintInfo* pInfo)
{
    if (pPrinter->printRange() != QPrinter::PageRange || pPrinter->pageRanges().isEmpty())
        return;
    // The page boxes give one range, the page list any number of them; pages
    // beyond the document's are none of its.
    const QPageRanges typed = pPrinter->pageRanges();
    QPageRanges ranges;
    for (const QPageRanges::Range& r : typed.toRangeList()) {
        const int from = std::max(pInfo->nMinPage, r.from), to = std::min(pInfo->nMaxPage, r.to);
        if (from <= to)
            ranges.addRange(from, to);
    }
    if (ranges.isEmpty()) {
        // An end before the start is the sign for no page at all, for example 1 to 0.
        // OnPreparePrinting tests for it and shows its message.
        pInfo->nToPage = pInfo->nFromPage - 1;
        return;
    }
    pInfo->nFromPage = ranges.firstPage();
    pInfo->nToPage = ranges.lastPage();
    // One range is fully described by its first and last page, so the list stays empty.
    if (ranges.toRangeList().size() > 1)
        pInfo->pageRanges = ranges;
    // The page list also asks the queue to pick those pages from the job, which
    // holds only them already: the queue prints the whole job.
    QPrintEngine* engine = pPrinter->printEngine();
    const QVariant options = engine ? engine->property(kCupsOptions) : QVariant();
    if (options.canConvert<QStringList>()) {
        QStringList list = options.toStringList();
        // The list holds names and values in turn. After a pair is removed the next one slides
        // into its place, so the index moves on only when nothing was removed. The bound i + 1
        // keeps a name without a value from being read as a pair.
        for (qsizetype i = 0; i + 1 < list.size();) {
            if (list[i] == QLatin1String("page-ranges"))
                list.remove(i, 2);
            else
                i += 2;
        }
        engine->setProperty(kCupsOptions, list);
    }
}

// Both arguments go unused, which is why the callers can pass a null context.
void CLayboardView::OnEndPrinting(CDC*, CPrintInfo*)
{
    RestoreObjectTexts();
}

// ---- the record merge

void CLayboardView::SaveObjectTexts()
{
    // Only the texts are stored, without their objects: RestoreObjectTexts matches them by order
    // alone. Between the two calls no text object may be added, removed, reordered or changed in
    // kind. Clearing first drops what an earlier save left behind.
    m_savedTexts.RemoveAll();
    for (CDrawObj* obj : GetDocument()->GetObjects())
        if (obj->m_nKind == kindText)
            m_savedTexts.AddTail(obj->GetText());
}

void CLayboardView::RestoreObjectTexts()
{
    CLayboardDoc* doc = GetDocument();
    // The merge never wrote into the table, so the texts go back without
    // writing either.
    for (CDrawObj* obj : doc->GetObjects())
        if (obj->m_nKind == kindText && !m_savedTexts.IsEmpty())
            obj->SetText(m_savedTexts.RemoveHead(), FALSE);
    m_savedTexts.RemoveAll();
    // The table object was filled with CreateCells(TRUE) for the record, so its cells are built
    // again once the texts are back.
    if (CDrawObj* book = doc->GetTableObject())
        book->CreateCells(FALSE);
    Invalidate(TRUE);
}

// Puts one record into the layout by changing the objects themselves. Bound texts are set first
// and Recalculate runs after them, so calculated values can start from this record. The caller
// saves and restores the texts.
void CLayboardView::MergeRecordTexts(int nRecord)
{
    CLayboardDoc* doc = GetDocument();
    doc->SetCurrentRecord(nRecord);
    CTable* table = doc->GetTable();
    if (doc->IsPrintTableAsShown()) {
        // A return above 0 for index 0 is taken to mean that the table has a checked row. With
        // none, the bound objects are emptied and do not keep the previous text.
        const int checked = table ? table->GetCheckedRow(0) : 0;
        for (CDrawObj* obj : doc->GetObjects()) {
            // Column 0 marks an object bound to no column; it keeps its own text. Bound columns
            // count from 1 while the table's cells count from 0, so column 3 reads cell 2.
            if (obj->m_nKind != kindText || obj->m_nColumn == 0 || !table)
                continue;
            obj->SetText(checked > 0 ? table->GetCheckedRowCell(nRecord, obj->m_nColumn - 1) : WString(), FALSE);
        }
    }
    // The old value is kept and put back, so a caller that had already blocked table writes still
    // has them blocked afterwards.
    const BOOL oldNoWrite = doc->m_bNoTableWrite;
    doc->m_bNoTableWrite = TRUE;
    doc->Recalculate(TRUE);
    doc->m_bNoTableWrite = oldNoWrite;
    if (CDrawObj* book = doc->GetTableObject())
        book->CreateCells(TRUE);
}

// ---- preview

void CLayboardView::PrintPreview()
{
    if (!BeginPrinterCommand(IDS_NO_PRINTER))
        return;
    ShowRulerBars(FALSE);
    // The preview shows the layout, so a test-sheet mode still set must not replace the pages.
    m_bTestSheet = FALSE;
    QPrinter printer(QPrinter::HighResolution);
    if (!CreatePrinterFromDefaults(&printer))
        return;
    CPrintInfo info;
    info.bPreview = TRUE;
    info.pPrinter = &printer;
    // The result needs no test: with bPreview set no print dialog runs, and the function then
    // returns TRUE.
    OnPreparePrinting(&info);
    // Each page is drawn when it is shown, through the page drawing of the
    // print loop, placed on the paper where a context of the printer puts it.
    const double resolution = printer.resolution();
    const QRect area = CPrinterDC(&printer).PrintableRect();
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Inch).size();
    const auto drawPage = [this, &info, area, resolution](QPainter& p, int page, int dpi) {
        // Converts the margin from printer pixels to those of the preview. A left margin of 100 at
        // 600 dpi becomes 100 * 96 / 600 = 16 at 96 dpi.
        p.translate(RoundToInt(area.left() * dpi / resolution), RoundToInt(area.top() * dpi / resolution));
        CDC dc(&p);
        // The dialog counts its pages from 1, so its page 1 is the first page of the range.
        info.nCurPage = info.nFromPage + page - 1;
        PrintPage(&dc, &info);
    };
    CPrintPreviewDialog dlg(info.nToPage - info.nFromPage + 1, paper, drawPage, this);
    const bool print = dlg.exec() == CPrintPreviewDialog::kPrintRequested;
    // Each page shown has merged its record into the objects. The originals can go back only when
    // the dialog is closed and will draw no more pages.
    OnEndPrinting(nullptr, &info);
    if (CLayboardDoc* doc = GetDocument())
        ShowRulerBars(doc->IsRulerShown());
    // "印刷" of the preview is the print command.
    if (print)
        PrintLayout();
}

// ---- print to image

void CLayboardView::SavePrintImage()
{
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    if (!BeginPrinterCommand(IDS_NO_PRINTER_FOR_IMAGE))
        return;
    CLayboardApp* app = GetLayboardApp();
    QString folder = app ? app->m_strPrintToImagePath : QString();
    // Filter numbers count from 1 as in the stored setting: 1 is bitmap and 2 is JPEG. A stored
    // value below 1 is raised to 1.
    int filter = app ? std::max(1, app->m_nPrintToImageFilter) : 1;
    QString path;
    if (dialogs().saveImage) {
        path = dialogs().saveImage(this, folder, &filter);
    } else {
        const QStringList filters = DialogFilterList(
            QStringLiteral("BITMAP ﾌｧｲﾙ (*.bmp)|*.bmp|JPEG ﾌｧｲﾙ(*.jpg)|*.jpg||"));
        QFileDialog dlg(this, QStringLiteral("印刷を画像ファイルに保存"), folder);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setNameFilters(filters);
        if (filter >= 1 && filter <= filters.size())
            dlg.selectNameFilter(filters[filter - 1]);
        dlg.setDefaultSuffix(filter == 2 ? QStringLiteral("jpg") : QStringLiteral("bmp"));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            path = dlg.selectedFiles().first();
            // The list index starts at 0, hence the 1 added. A filter not found gives -1 + 1 = 0,
            // which the max below turns back into 1 before it is stored.
            filter = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
        }
    }
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (app) {
        app->m_strPrintToImagePath = QFileInfo(path).absolutePath() + QLatin1Char('/');
        app->m_nPrintToImageFilter = std::max(1, filter);
    }
    // Remembered because the merge makes record 1 the current one. The image file always shows
    // record 1, and the record the user was on is set again at the end.
    const int record = doc->m_nCurRecord;
    SaveObjectTexts();
    MergeRecordTexts(1);
    // The result is only noted here. Texts, record and cursor are put back first, so a failed save
    // leaves the document as it was, and the message appears without the wait cursor.
    const BOOL ok = RenderPrintImage(path);
    RestoreObjectTexts();
    doc->SetCurrentRecord(record);
    QApplication::restoreOverrideCursor();
    if (!ok)
        AfxMessageBox(IDS_PRINT_IMAGE_FAILED);
}

BOOL CLayboardView::RenderPrintImage(const QString& strPath)
{
    CLayboardDoc* doc = GetDocument();
    CClientDC windowDC(viewport());
    CDC memDC;
    if (!memDC.CreateCompatibleDC(&windowDC))
        return FALSE;
    int dpiX = 96, dpiY = 96;
    PrintResolution(doc->GetImage(), &dpiX, &dpiY);
    double w = 0, h = 0;
    if (!GetPaperSizeInches(&w, &h))
        return FALSE;
    CBitmap bitmap;
    // Paper inches times image resolution: 8 x 11 inches at 200 dpi gives a bitmap of 1600 x 2200
    // pixels.
    const int cx = RoundToInt(dpiX * w), cy = RoundToInt(dpiY * h);
    if (cx <= 0 || cy <= 0 || !bitmap.CreateCompatibleBitmap(&windowDC, cx, cy))
        return FALSE;
    CBitmap* oldBitmap = memDC.SelectObject(&bitmap);
    // The printable area at the picture's resolution, drawn as a printed
    // page of the record merged already, under a mapping of its own.
    SetPrintImageMapping(&memDC, dpiX, dpiY);
    CPageOutput page;
    page.bBackground = doc->m_bPrintBackground != 0;
    DrawPage(&memDC, page);
    // The drawing mapping is undone so that one logical unit is one pixel again from the origin
    // when the bitmap is read out.
    memDC.SetMapMode(MM_TEXT);
    memDC.SetViewportOrg(0, 0);
    memDC.SetWindowOrg(0, 0);
    CImage out;
    BOOL ok = out.CreateFromBitmap(&memDC, &bitmap, dpiX, dpiY);
    // Done whether or not the copy succeeded, because bitmap must not be destroyed while memDC
    // still has it selected.
    memDC.SelectObject(oldBitmap);
    if (ok)
        ok = out.SaveFile(strPath);
    return ok;
}

// ---- calibration

namespace {
const QString kAutoPrintPosCommand = QStringLiteral("自動印刷位置調整");
} // namespace

// Prints the test sheet and starts its scan. m_bTestSheet ties the steps together: it is set
// before printing, changes what DrawPage draws, and stays set after a started scan until
// AnalyzeTestSheet clears it. Cancelling any of the dialogs clears it too.
void CLayboardView::OnAutoPrintPos()
{
    if (IsDirectEditing())
        EndDirectEdit();
    // Told before a sheet is printed and scanned for nothing.
    CLayboardApp* app = GetLayboardApp();
    if (!app || !app->m_pfnBmptoMem) {
        AfxMessageBox(CLayboardApp::RecognitionMissingText(kAutoPrintPosCommand), MB_ICONEXCLAMATION);
        return;
    }
    CAutoPrintPosDlg start(this);
    if (RunPrintDialog(&start) != IDOK) {
        m_bTestSheet = FALSE;
        return;
    }
    m_bTestSheet = TRUE;
    Invalidate(TRUE);
    if (!HasPrinter()) {
        AfxMessageBox(IDS_NO_PRINTER);
        m_bTestSheet = FALSE;
        return;
    }
    RunPrintJob();
    // OnPreparePrinting clears the flag when the print dialog is cancelled, so there is no sheet
    // to scan.
    if (!m_bTestSheet)
        return;
    CAutoPrintPosMessageDlg scan(221, QString(), this);
    // The scan is started only after the message was confirmed, since the second test is not
    // evaluated on a cancel.
    if (RunPrintDialog(&scan) != IDOK || !StartTestSheetScan())
        m_bTestSheet = FALSE;
}

void CLayboardView::AnalyzeTestSheet(CImage* pScan)
{
    // Cleared before any check, so every way out of the analysis ends the test-sheet mode and the
    // view draws the layout again.
    m_bTestSheet = FALSE;
    CLayboardDoc* doc = GetDocument();
    CLayboardApp* app = GetLayboardApp();
    const auto fail = [this] {
        CAutoPrintPosMessageDlg failed(227, QString(), this);
        RunPrintDialog(&failed);
    };
    m_nFoundRects = 0;
    // Without a readable scan there is nothing to measure.
    if (!doc || !pScan || !pScan->GetDib()) {
        fail();
        return;
    }
    if (!app || !app->m_pfnBmptoMem) {
        AfxMessageBox(CLayboardApp::RecognitionMissingText(kAutoPrintPosCommand), MB_ICONEXCLAMATION);
        return;
    }
    int dpiX = 0, dpiY = 0;
    pScan->GetResolution(&dpiX, &dpiY);
    // The search writes into this buffer, so it is given its full size beforehand. The count is
    // limited to the same maximum below, which keeps the loop inside it.
    std::vector<CRect> rects(kBmptoMemMaxRects);
    const DWORD result = app->m_pfnBmptoMem(pScan->GetDib(), rects.data(), CRect(0, 0, 0, 0));
    // A search that could not be made is no sheet without its box: the user is
    // told why, rather than asked to set the sheet again.
    if (const WORD failure = BmptoMemFailure(result)) {
        AfxMessageBox(CLayboardApp::RecognitionFailureText(kAutoPrintPosCommand, failure), MB_ICONEXCLAMATION);
        return;
    }
    m_nFoundRects = std::min<WORD>(BmptoMemCount(result), kBmptoMemMaxRects);
    if (m_nFoundRects == 0 || dpiX <= 0 || dpiY <= 0) {
        fail();
        return;
    }
    const CRect* found = nullptr;
    for (int i = 0; i < m_nFoundRects; ++i) {
        const int h = std::abs(rects[i].Height()), w = std::abs(rects[i].Width());
        // Accepts the printed box of 2 by 3 inches within fixed limits: height between 2.8 and 3.2
        // inches, width between 1.9 and 2.1. At 200 dpi that is 560 < h < 640 and 380 < w < 420.
        // The first match is taken.
        if (dpiY * 280 / 100 < h && h < dpiY * 320 / 100 && dpiX * 190 / 100 < w && w < dpiX * 210 / 100) {
            found = &rects[i];
            break;
        }
    }
    if (!found) {
        fail();
        return;
    }
    CRect r = *found;
    // The size test used absolute values, so the match may have its edges swapped. Normalizing
    // makes left and top the nearer edges, which the measurement needs.
    r.NormalizeRect();
    // The box should start 2 inches from each edge; the difference is turned into millimetres. A
    // left edge at 420 pixels and 200 dpi is 2.1 inches, so dx is 0.1 * 25.4 = 2.54.
    const double dx = (double(r.left) / dpiX - 2) * 25.4;
    const double dy = (double(r.top) / dpiY - 2) * 25.4;
    // The correction runs against the error: a box found 2.54 mm too far right moves the print by
    // -2.54.
    doc->SetPrintPosition(-dx, -dy, 0);
    // Makes PrintLayout ask, after the next print command, whether the new values should be
    // confirmed.
    doc->m_bPrintPosPending = TRUE;
    CAutoPrintPosDoneDlg done(AutoPrintPosResultLine(dx, dy), this);
    RunPrintDialog(&done);
}

void CLayboardView::OnPrintPosition()
{
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    // A missing printer is reported here and the dialog does not open.
    if (!BeginPrinterCommand(IDS_NO_PRINTER))
        return;
    RunPrintPositionDialog(doc, this);
}

BOOL HasPrinter()
{
    return GetPrinterDeviceDefaults(nullptr);
}
