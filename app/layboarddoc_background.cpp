// The document's commands of the background image and the table data.
#include "app/bgcommands.h"
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>
#include "app/docfile.h"
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "components/pdfconv/pdfconv.h"
#include "components/recog/recog.h"
#include "image/manualdeskewdlg.h"
#include "objects/inputfile.h"
#include "objects/image.h"
#include "image/imgdialogs.h"
#include "image/imageopendialog.h"
#include "image/pdfpage.h"
#include "objects/drawobj.h"
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "platform/tempdir.h"
#include "resources/resource.h"
#include "table/table.h"

namespace {

const QString kImageOpenFilter = QStringLiteral(
    "全ての画像ﾌｧｲﾙ(*.bmp;*.jpg;*.pdf)|*.bmp;*.jpg;*.pdf|BITMAP ﾌｧｲﾙ (*.bmp)|*.bmp|JPEG ﾌｧｲﾙ(*.jpg)|*.jpg|PDF ﾌｧｲﾙ (*.pdf)|*.pdf||");
const QString kImageSaveFilter = QStringLiteral("BITMAP ﾌｧｲﾙ (*.bmp)|*.bmp|JPEG ﾌｧｲﾙ(*.jpg)|*.jpg|");
const QString kEnviron = QStringLiteral("Environ");
const QString kPdfResolution = QStringLiteral("PdfResolution");

// The set lives in a function-local static, shared by all commands here and empty until
// SetBackgroundDialogs fills it. An empty hook means that the real dialog is shown.
BackgroundDialogs& dialogs()
{
    static BackgroundDialogs d;
    return d;
}

// Shows the wait cursor for the lifetime of a local object, so early returns restore it too. Qt
// keeps override cursors on a stack, hence m_on: the destructor must pop just what this object
// pushed. Without a QApplication nothing is pushed.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor), m_on = true;
    }
    ~WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_on = false;
};

// Compares the part after the last dot without regard to case, so "scan.PDF" matches "pdf", while
// "scan.jpeg" does not match "jpg".
bool hasExt(const QString& path, const char* ext)
{
    return QFileInfo(path).suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

// Returns an independent copy of a global memory block, which the caller must release with
// GlobalFree. A null handle, a failed allocation or a failed lock gives null.
HGLOBAL copyBlock(HGLOBAL h)
{
    if (!h)
        return nullptr;
    const std::size_t size = GlobalSize(h);
    HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE, size);
    void* dst = out ? GlobalLock(out) : nullptr;
    const void* src = GlobalLock(h);
    // Either lock may have failed on its own, so the source is unlocked just when its lock
    // succeeded, and the new block is given up.
    if (!dst || !src) {
        if (src)
            GlobalUnlock(h);
        if (out)
            GlobalFree(out);
        return nullptr;
    }
    std::memcpy(dst, src, size);
    GlobalUnlock(out);
    GlobalUnlock(h);
    return out;
}

// A dialog through its test hook, else for the user.
template <class Dialog>
int runDialog(const std::function<int(Dialog&)>& hook, Dialog& dlg)
{
    return hook ? hook(dlg) : dlg.exec();
}

QString cannotLoad(const QString& path)
{
    return LoadResString(IDS_CANNOT_LOAD, path);
}

} // namespace

void SetBackgroundDialogs(BackgroundDialogs d)
{
    dialogs() = std::move(d);
}

// A linked view takes over the whole notification. The object view is repainted directly just when
// there is no link, and with neither nothing happens.
void CLayboardDoc::BackgroundChanged()
{
    if (m_pBackgroundLink)
        m_pBackgroundLink->OnBackgroundChanged();
    else if (m_pObjectView)
        m_pObjectView->InvalidateAll();
}

// ---- loading and saving

void CLayboardDoc::OnLoadBackground()
{
    EndDirectEdit();
    CLayboardApp* app = GetLayboardApp();
    CImageOpenDialog dlg(true, QStringLiteral("bmp"), QString(), kImageOpenFilter, nullptr);
    dlg.setWindowTitle(QStringLiteral("背景画像の読み込み"));
    if (app && !app->m_strImagePath.isEmpty())
        dlg.setDirectory(app->m_strImagePath);
    // The resolution of the last converted PDF is offered again. A stored value outside 50 to 600,
    // say 1200, falls back to 96 instead of being clamped to the nearer end.
    dlg.m_nResolution = GetProfileInt(kEnviron, kPdfResolution, 96);
    if (dlg.m_nResolution < 50 || dlg.m_nResolution > 600)
        dlg.m_nResolution = 96;
    const int result = runDialog(dialogs().open, dlg);
    if (result != QDialog::Accepted)
        return;
    const QString path = dlg.GetPathName();
    if (path.isEmpty())
        return;
    QString password = dlg.m_editPassword->m_strPassword;
    OpenBackgroundFile(path, dlg.m_nPage, dlg.m_nResolution, password);
    password.fill(QLatin1Char('\0'));
    dlg.m_editPassword->Clear();
}

// Differs from LoadBackgroundFile in one point: it allows a PDF another conversion attempt.
// Callers that must not trigger such a retry use LoadBackgroundFile directly.
BOOL CLayboardDoc::OpenBackgroundFile(const QString& path, int nPage, int nDpi, const QString& password)
{
    // The user asks for it: a PDF that ran out of time before (a busy
    // machine) is tried once more.
    if (hasExt(path, "pdf"))
        PdfConvTryAgain(path);
    return LoadBackgroundFile(path, nPage, nDpi, password);
}

// Replaces the background picture with the file, or with one page of a PDF. The new picture is
// built completely before m_pImage is touched, so a FALSE return leaves the current picture and
// its deskew state as they were. The remembered folder and PDF resolution may have changed by
// then.
BOOL CLayboardDoc::LoadBackgroundFile(const QString& path, int nPage, int nDpi, const QString& password)
{
    // A pipe or a device (a PDF too) is refused before anything reads it.
    if (!CheckInputFile(path))
        return FALSE;
    CLayboardApp* app = GetLayboardApp();
    const bool pdf = hasExt(path, "pdf");
    QString file = path;
    // From here on "file" is what gets decoded, for a PDF the converted page. "path" stays the
    // user's file and serves the messages, the remembered folder and the extension tests.
    if (pdf) {
        int error = 0;
        file = ConvertPdfPage(path, nPage, nDpi, password, &error);
        if (file.isEmpty()) {
            // The page is written into the scratch folder only: a write that
            // fails there is a folder without room, not a damaged PDF.
            AfxMessageBox(error == kPdfConvWriteFailed ? LoadResString(IDS_TEMP_FULL, GetSystemTempDir())
                                                       : cannotLoad(path),
                          MB_ICONEXCLAMATION);
            return FALSE;
        }
        // Stored after the conversion has succeeded, so a resolution that failed is not offered
        // the next time.
        WriteProfileInt(kEnviron, kPdfResolution, nDpi);
    }
    if (app) {
        app->m_strImagePath = QFileInfo(path).absolutePath();
        // The numbers follow the save dialog's list, 1 for bitmap and 2 for JPEG, with 3 marking a
        // PDF. Another extension, "jpeg" included, keeps the previous choice.
        app->m_nImageFilter = hasExt(path, "bmp") ? 1 : hasExt(path, "jpg") ? 2 : pdf ? 3 : app->m_nImageFilter;
    }
    auto image = std::make_unique<CImage>();
    const BOOL loaded = image->LoadFile(file);
    // The converted page is a scratch file and is removed whether or not it could be loaded,
    // before the failure return below.
    if (pdf)
        QFile::remove(file);
    if (!loaded) {
        AfxMessageBox(cannotLoad(path), MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (pdf)
        image->SetResolution(nDpi, nDpi);  // exactly the resolution the page was taken at
    // A JPEG keeps its original bytes as a copy beside the decoded picture, and counts as
    // unmodified while that copy stands for it. If no copy can be made, the picture is treated
    // like any other format: a modified bitmap.
    if (hasExt(path, "jpg") || hasExt(path, "jpeg")) {
        const QString kept = CImage::MakeKeptCopyName();
        if (!kept.isEmpty() && QFile::copy(path, kept)) {
            image->m_strFileName = kept;
            image->m_bModified = FALSE;
            image->SetType(imageJpeg);
        } else {
            image->m_bModified = TRUE;
            image->SetType(imageBmp);
        }
    } else {
        image->m_bModified = TRUE;
        image->SetType(imageBmp);
    }
    delete m_pImage;
    // The document takes ownership here; until this point the unique_ptr frees the picture on
    // every early return.
    m_pImage = image.release();
    if (m_pBackgroundLink)
        m_pBackgroundLink->RealizeImagePalette(m_pImage);
    BackgroundChanged();
    // The saved pre-deskew copy belongs to the former picture. Were it kept, OnResetDeskew would
    // bring that picture back in place of the new one.
    ResetSkew();
    SetModifiedFlag();
    if (m_pBackgroundLink)
        m_pBackgroundLink->ShowRulerBars(m_bShowRulers);
    return TRUE;
}

void CLayboardDoc::OnSaveBackground()
{
    EndDirectEdit();
    if (!m_pImage)
        return;
    CLayboardApp* app = GetLayboardApp();
    // The save list has two entries, so the 3 that a loaded PDF leaves behind, or a value below 1,
    // becomes bitmap.
    int filter = app ? app->m_nImageFilter : 1;
    if (filter == 3 || filter < 1)
        filter = 1;
    // Starts at the preset filter, so a hook that does not set it leaves the choice unchanged.
    int chosenFilter = filter;
    QString path;
    const QString folder = app ? app->m_strImagePath : QString();
    if (dialogs().saveImage) {
        path = dialogs().saveImage(folder, filter, &chosenFilter);
    } else {
        QFileDialog dlg(nullptr, QStringLiteral("背景画像の保存"), folder);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("bmp"));
        const QStringList filters = DialogFilterList(kImageSaveFilter);
        dlg.setNameFilters(filters);
        // Filters count from 1 and the list from 0, hence the shift by one here and back below. A
        // name not found gives -1 + 1 = 0, which the check above turns into 1 at the next save.
        dlg.selectNameFilter(filters.value(filter - 1));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            path = dlg.selectedFiles().first();
            chosenFilter = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
        }
    }
    if (path.isEmpty())
        return;
    // Folder and filter are remembered before writing, so they hold even if the save fails.
    if (app) {
        app->m_strImagePath = QFileInfo(path).absolutePath();
        app->m_nImageFilter = chosenFilter;
    }
    if (!m_pImage->SaveFile(path))
        AfxMessageBox(IDS_CANNOT_SAVE_IMAGE, MB_ICONEXCLAMATION);
}

// ---- transforms

void CLayboardDoc::RotateBackground(int nDegrees)
{
    EndDirectEdit();
    if (!m_pImage)
        return;
    WaitCursor wait;
    if (!m_pImage->Rotate90(nDegrees))
        return;
    // The turn may have swapped width and height, so a fitted view needs a new scale before the
    // redraw below.
    if (m_pBackgroundLink)
        m_pBackgroundLink->RefitIfFitted();
    SetModifiedFlag();
    const int w = m_pImage->GetWidth(), h = m_pImage->GetHeight();
    // Guides keep their positions and are not turned with the picture, so those now outside it are
    // deleted. After 800 x 600 becomes 600 x 800, a vertical guide at 700 goes, while a horizontal
    // one at 700 stays. Walking backwards keeps the remaining indexes valid after removeAt.
    for (qsizetype i = m_guides.size() - 1; i >= 0; --i) {
        CGuideLine* g = m_guides[i];
        if (g->GetPosition() >= (g->IsVertical() ? w : h)) {
            m_guides.removeAt(i);
            delete g;
        }
    }
    // The selection may still refer to a guide deleted above, so it is dropped before the redraw.
    if (m_pBackgroundLink)
        m_pBackgroundLink->RemoveGuideSelection();
    BackgroundChanged();
}

// The dialog works on a separate CImage and hands back just an angle. Cancelling therefore leaves
// the document untouched, and the turn itself is made once, in ApplyDeskew.
void CLayboardDoc::OnDeskew()
{
    EndDirectEdit();
    if (!m_pImage)
        return;
    CImage work;
    if (!work.SetDib(m_pImage->GetDib()))
        return;
    CManualDeskewDlg dlg;
    dlg.m_pImage = &work;
    dlg.m_dAngle = 0.0;
    // The callback captures this and is used while the dialog runs inside this call. Without a
    // link the dialog gets no grid callback.
    if (m_pBackgroundLink)
        dlg.m_gridDialog = [this](QWidget* parent, int* px, int* py, COLORREF* color) {
            return m_pBackgroundLink->RunGridDialog(parent, px, py, color) != FALSE;
        };
    const int result = runDialog(dialogs().deskew, dlg);
    if (result != QDialog::Accepted)
        return;
    ApplyDeskew(dlg.m_dAngle);
}

// Adds a correction to the total angle and turns the picture by that total. The first call saves
// the unturned DIB in m_hPreDeskewDib, and later calls start from it: corrections of 2 and then
// 1.5 degrees make m_dSkewAngle -2 and then -3.5, each applied to the saved DIB.
BOOL CLayboardDoc::ApplyDeskew(double dAngle)
{
    if (!m_pImage)
        return FALSE;
    if (!m_hPreDeskewDib) {
        m_hPreDeskewDib = copyBlock(m_pImage->GetDib());
        if (!m_hPreDeskewDib)
            return FALSE;
    }
    // A zero correction stops after the copy exists. The picture is unchanged and the document is
    // not marked modified, but the reset command is enabled, since it depends on that copy.
    if (dAngle == 0.0)
        return TRUE;
    WaitCursor wait;
    m_dSkewAngle -= dAngle;
    // Always from the unturned picture, so repeated corrections never turn a
    // turned picture again.
    if (!m_pImage->SetDib(m_hPreDeskewDib) || !m_pImage->Rotate(float(m_dSkewAngle)))
        return FALSE;
    m_pImage->m_bModified = TRUE;
    SetModifiedFlag();
    BackgroundChanged();
    return TRUE;
}

// The presence of the saved DIB is what tells that there is something to reset. Once it is put
// back, the copy is freed and the angle cleared, so the next ApplyDeskew saves a fresh copy and
// counts from zero.
void CLayboardDoc::OnResetDeskew()
{
    EndDirectEdit();
    if (!m_pImage || !m_hPreDeskewDib)
        return;
    m_pImage->SetDib(m_hPreDeskewDib);
    GlobalFree(m_hPreDeskewDib);
    m_hPreDeskewDib = nullptr;
    m_dSkewAngle = 0.0;
    m_pImage->m_bModified = TRUE;
    if (m_pBackgroundLink)
        m_pBackgroundLink->RealizeImagePalette(m_pImage);
    BackgroundChanged();
    SetModifiedFlag();
}

// Forgets the deskew state without touching the picture, for use after the picture itself was
// replaced. It also refits the page in the linked view, so it is more than a cleanup of fields.
void CLayboardDoc::ResetSkew()
{
    if (m_hPreDeskewDib)
        GlobalFree(m_hPreDeskewDib);
    m_hPreDeskewDib = nullptr;
    m_dSkewAngle = 0.0;
    if (m_pBackgroundLink)
        m_pBackgroundLink->FocusAndFitPage();
}

void CLayboardDoc::OnImageDpi()
{
    EndDirectEdit();
    if (!m_pImage)
        return;
    CImageDpiDlg dlg;
    int dpiX = 96, dpiY = 96;
    m_pImage->GetResolution(&dpiX, &dpiY);
    // The dialog edits a single value, preset from the horizontal resolution. ChangeResolution
    // applies the answer to both axes, even if they differed before.
    dlg.m_nDpi = dpiX;
    const int result = runDialog(dialogs().dpi, dlg);
    if (result != QDialog::Accepted)
        return;
    ChangeResolution(dlg.m_nDpi);
}

// Resamples the picture from its own resolution to nDpi. The picture changes once, through SetDib
// after the resampling has succeeded; a failure before that shows a message and returns FALSE.
BOOL CLayboardDoc::ChangeResolution(int nDpi)
{
    if (!m_pImage)
        return FALSE;
    WaitCursor wait;
    int dpiX = 96, dpiY = 96;
    m_pImage->GetResolution(&dpiX, &dpiY);
    // This block belongs to the picture and must not be freed here. Just the 24-bit conversion, if
    // one was needed, is owned by this method, which is why it is tracked separately in
    // "converted".
    HGLOBAL source = m_pImage->GetDib();
    HGLOBAL converted = nullptr;
    if (m_pImage->GetBitCount() != 24) {
        // In memory rather than through a scratch file: the same 24-bit picture.
        converted = ConvertDibTo24Bit(source);
        source = converted;
    }
    HGLOBAL result = source ? ResampleDib24(source, dpiX, dpiY, nDpi, nDpi) : nullptr;
    if (converted)
        GlobalFree(converted);
    // A failed conversion, a failed resampling and a refused SetDib all end here. In the last case
    // the resampled block still exists and has to be freed.
    if (!result || !m_pImage->SetDib(result)) {
        if (result)
            GlobalFree(result);
        AfxMessageBox(IDS_DPI_FAILED, MB_ICONEXCLAMATION);
        return FALSE;
    }
    GlobalFree(result);
    m_pImage->SetResolution(nDpi, nDpi);
    // The saved DIB has the old pixel size and cannot be restored onto the new picture. It is
    // dropped here rather than through ResetSkew, which would also refit the page.
    if (m_hPreDeskewDib)
        GlobalFree(m_hPreDeskewDib);
    m_hPreDeskewDib = nullptr;
    m_dSkewAngle = 0.0;
    BackgroundChanged();
    SetModifiedFlag();
    m_pImage->m_bModified = TRUE;
    return TRUE;
}

void CLayboardDoc::OnPrintBackground()
{
    if (!m_pObjectView)
        return;
    m_bPrintBackground = m_bPrintBackground ? 0 : 1;
    SetModifiedFlag();
}

// ---- recognition

void CLayboardDoc::OnAutoRecognize()
{
    EndDirectEdit();
    CLayboardApp* app = GetLayboardApp();
    if (!m_pImage || !app)
        return;
    const QString command = QStringLiteral("自動表認識");
    // A missing engine is reported before the question, so the user is not asked to confirm
    // something that cannot run.
    if (!app->m_pfnBmptoMem) {
        AfxMessageBox(CLayboardApp::RecognitionMissingText(command), MB_ICONEXCLAMATION);
        return;
    }
    if (AfxMessageBox(IDS_ASK_AUTO_TABLE, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (const WORD failure = RecognizeTables(app->m_pfnBmptoMem))
        AfxMessageBox(CLayboardApp::RecognitionFailureText(command, failure), MB_ICONEXCLAMATION);
}

// Runs the recognition over the table ranges drawn in the layout, or once if there are none, and
// turns the rectangles found into text objects. The ranges leave m_objects first; afterwards the
// searched ones are deleted and the others put back. Returns the failure code, and kRecogOk also
// when the picture or the function is null.
WORD CLayboardDoc::RecognizeTables(PFN_BmptoMem pfnBmptoMem)
{
    if (!m_pImage || !pfnBmptoMem)
        return kRecogOk;
    WaitCursor wait;
    QList<CDrawObj*> ranges;
    // Removing while walking backwards skips no object, and prepend restores the document order in
    // "ranges".
    for (qsizetype i = m_objects.size() - 1; i >= 0; --i) {
        if (m_objects[i]->m_nKind == kindTableRange) {
            ranges.prepend(m_objects[i]);
            m_objects.removeAt(i);
            SetModifiedFlag();
        }
    }
    // One buffer serves all runs. Its contents are turned into objects before the next run
    // overwrites them.
    std::vector<CRect> rects(kBmptoMemMaxRects);
    const CRect whole(0, 0, m_pImage->GetWidth(), m_pImage->GetHeight());
    WORD failure = kRecogOk;
    // The result packs a failure code and a count. The count is capped at the buffer size, so
    // AddRecognisedTexts cannot read past the end.
    const auto run = [&](const CRect& range) {
        const DWORD result = pfnBmptoMem(m_pImage->GetDib(), rects.data(), range);
        failure = BmptoMemFailure(result);
        const WORD count = qMin<WORD>(BmptoMemCount(result), kBmptoMemMaxRects);
        if (!failure && count)
            AddRecognisedTexts(rects.data(), count);
        return !failure;
    };
    qsizetype searched = 0;
    if (ranges.isEmpty()) {
        run(CRect(0, 0, 0, 0));
    } else {
        // "searched" counts the finished ranges. With three ranges and a failure in the second it
        // stays 1: the first is deleted, the second and third return to the layout. A range wholly
        // outside the picture has no intersection, is not passed to the engine and counts as
        // searched.
        for (; searched < ranges.size(); ++searched) {
            CRect range;
            if (range.IntersectRect(ranges[searched]->GetNormalizedRect(), whole) && !run(range))
                break;
        }
    }
    // A failure leaves the ranges not yet searched in the layout, for another
    // try; the ones searched have done their work.
    for (qsizetype i = searched; i < ranges.size(); ++i)
        m_objects.append(ranges[i]);
    // Selection and undo must let go of the object before it is deleted, or they would hold a
    // dangling pointer.
    for (CDrawObj* r : ranges.first(searched)) {
        if (m_pObjectView)
            m_pObjectView->RemoveFromSelection(r);
        PurgeUndoFor(r);
        delete r;
    }
    if (m_pObjectView)
        m_pObjectView->InvalidateAll();
    return failure;
}

// Makes one text object per rectangle, going from the last to the first. The object limit is
// tested before each one; on reaching it the objects already added stay and the rest are dropped
// with one message.
void CLayboardDoc::AddRecognisedTexts(const CRect* rects, WORD count)
{
    for (int i = int(count) - 1; i >= 0; --i) {
        if (GetObjectCount() >= kMaxDocObjects) {
            AfxMessageBox(IDS_TOO_MANY_OBJECTS, MB_ICONEXCLAMATION);
            return;
        }
        auto* obj = new CDrawRect(rects[i], this);
        obj->m_nKind = kindText;
        // An object that AddObject refuses still belongs to this method and must be deleted here.
        if (!AddObject(obj)) {
            delete obj;
            return;
        }
    }
}

// ---- scanning

void CLayboardDoc::OnScanImage()
{
    EndDirectEdit();
    if (m_pBackgroundLink)
        m_pBackgroundLink->ScanFromDocument();
}

// ---- table data

void CLayboardDoc::RemoveTableObject()
{
    // The object leaves the undo data, the selection and the list before Remove is called, so that
    // none of them refers to it afterwards.
    if (CDrawObj* table = GetTableObject()) {
        PurgeObjectUndo(table);
        if (m_pObjectView)
            m_pObjectView->RemoveFromSelection(table);
        m_objects.removeAll(table);
        table->Remove();
    }
}

// The order matters: the table object goes while the table still exists, and m_pTable is null
// before CheckColumnBindings runs, which makes that call clear the column of all objects.
void CLayboardDoc::DeleteTableData()
{
    RemoveTableObject();
    delete m_pTable;
    m_pTable = nullptr;
    CheckColumnBindings();
    if (m_pObjectView)
        m_pObjectView->InvalidateAll();
    SetModifiedFlag();
}

void CLayboardDoc::OnClearTableData()
{
    EndDirectEdit();
    if (!m_pTable) {
        UpdateWindowLayout();
        return;
    }
    // The two questions use different buttons, so each is compared with its own positive answer.
    // If a table object is in the layout, the message tells that it will go as well.
    const bool yes = HasTableObject() ? AfxMessageBox(IDS_TABLE_OBJECT_DELETED, MB_OKCANCEL) == IDOK
                                      : AfxMessageBox(IDS_CLEAR_TABLE, MB_YESNO) == IDYES;
    if (yes)
        DeleteTableData();
    // The layout is updated after a refusal too, as in the branch without a table.
    UpdateWindowLayout();
}
