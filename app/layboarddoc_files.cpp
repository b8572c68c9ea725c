// The layout document's file commands: the framework's open and save steps,
// New, Open, Save, Save As, closing the main window and the file lock. The
// record itself is in layboarddoc_format.cpp.
#include "app/docfile.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <memory>
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/drawobj.h"
#include "objects/image.h"
#include "objects/inputfile.h"
#include "platform/archive.h"
#include "platform/filepath.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "platform/tempdir.h"
#include "table/table.h"
#include "table/tableview.h"

namespace {
const QString kOpenFilter = QStringLiteral(
    "全てのOrvantaﾌｧｲﾙ(*.ovm;*.ovd;*.ovp;*.ovb)|*.ovm;*.ovd;*.ovp;*.ovb|Orvantaﾌｧｲﾙ(*.ovm)|*.ovm|"
    "Orvanta Liteﾌｧｲﾙ(*.ovd)|*.ovd|Orvanta Classicﾌｧｲﾙ(*.ovp)|*.ovp|Orvanta Basicﾌｧｲﾙ(*.ovb)|*.ovb||");
const QString kSaveAsFilter = QStringLiteral("Orvantaﾌｧｲﾙ (*.ovm)|*.ovm||");

DocFileDialogs& dialogs()
{
    static DocFileDialogs d;
    return d;
}

qint64& writeLimit()
{
    static qint64 limit = -1;
    return limit;
}

// A device that fails once a number of bytes went through (tests: a full
// disk).
class LimitedDevice : public QIODevice {
public:
    LimitedDevice(QIODevice* target, qint64 limit) : m_target(target), m_left(limit) { open(WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (len > m_left)
            return -1;
        m_left -= len;
        return m_target->write(data, len);
    }

private:
    QIODevice* m_target;
    qint64 m_left;
};

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

QString defaultOpenDialog(QWidget* owner, const QString& folder, int filterIndex)
{
    QFileDialog dlg(owner, QStringLiteral("Orvantaファイルを開く"), folder);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setDefaultSuffix(QStringLiteral("ovm"));
    const QStringList filters = DialogFilterList(kOpenFilter);
    dlg.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dlg.selectNameFilter(filters[filterIndex - 1]);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString defaultSaveAsDialog(QWidget* owner, const QString& proposed, const QString& folder, int* pFormat)
{
    CImgTypeDialog dlg(false, QStringLiteral("ovm"), proposed.isEmpty() ? QString() : QFileInfo(proposed).fileName(),
                       kSaveAsFilter, owner, pFormat ? *pFormat : imageBmp);
    dlg.setWindowTitle(QStringLiteral("名前を付けて保存"));
    if (!folder.isEmpty())
        dlg.setDirectory(folder);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    if (pFormat)
        *pFormat = dlg.m_nFormat;
    return dlg.selectedFiles().first();
}
} // namespace

void SetDocFileDialogs(DocFileDialogs d)
{
    dialogs() = std::move(d);
}

void SetDocWriteLimitForTest(qint64 bytes)
{
    writeLimit() = bytes;
}

// ---- the framework's open and save steps

BOOL CLayboardDoc::OnOpenDocument(const QString& path)
{
    if (IsSameFile(path, GetPathName()))
        return TRUE;
    CLayboardApp* app = GetLayboardApp();
    HDOCLOCK lock = app ? app->LockDocumentFile(path) : nullptr;
    if (app && !lock)
        return FALSE;
    // Whatever fails from here on leaves the document shown, and its lock, as
    // they were; only the lock just taken goes.
    QFile file;
    const InputOpen opened = OpenInputFile(file, path);
    if (opened != InputOpen::Opened) {
        ReleaseDocLock(lock);
        if (opened == InputOpen::NotAFile)
            ReportNotAFile(path);
        else
            ReportOpenFailure(path);
        return FALSE;
    }
    // Read from memory (the file mapped where possible): every length in the
    // file is checked against the bytes left, which a file would ask the
    // system for each time.
    QByteArray bytes;
    if (uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr)
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file.size()));
    else
        bytes = file.readAll();
    bool ok = true;
    bool tempFull = false;
    try {
        // The record is read whole before the document takes it over.
        CArchive ar(&bytes, CArchive::load);
        Serialize(ar);
    } catch (const CArchiveException& e) {
        ok = false;
        tempFull = e.m_cause == CArchiveException::tempFull;
    }
    bytes = QByteArray();
    file.close();
    if (!ok) {
        ReleaseDocLock(lock);
        if (tempFull)
            AfxMessageBox(LoadResString(IDS_TEMP_FULL, GetSystemTempDir()), MB_ICONEXCLAMATION);
        else
            ReportOpenFailure(path);
        return FALSE;
    }
    if (app) {
        app->UnlockDocumentFile();
        app->m_hDocMutex = lock;
    }
    if (m_pViewLink)
        m_pViewLink->ResetDisplayModes();

    if (m_fixWords.isEmpty())
        CLayboardApp::LoadFixWordHistory(m_fixWords);
    if (m_inputHistory.isEmpty())
        CLayboardApp::LoadFixWordInit(m_inputHistory);
    // The fit that follows an open keeps the sizes set by hand and leaves
    // the document as it was read.
    if (m_pTable && m_pTableView)
        m_pTableView->PostLoadedFit();
    SetTitle(QFileInfo(path).fileName());
    SetModifiedFlag(FALSE);
    UpdateWindowLayout();
    Recalculate(FALSE);
    return TRUE;
}

BOOL CLayboardDoc::OnSaveDocument(const QString& path)
{
    // Written beside the target and put in its place only when complete: a
    // failed save leaves the previous file as it was. The name is the one the
    // document was opened under, whatever its bytes.
    m_strSaveRefusedFolder.clear();
    m_strSaveRefusedObject.clear();
    // A document that its own reader would refuse is never written: the
    // file on disk stays as it was, and the object is named.
    if (CDrawObj* pObj = FindUnstorableObject()) {
        m_strSaveRefusedObject = DescribeObject(pObj);
        return FALSE;
    }
    SafeFileWriter file(path);
    bool ok = file.open();
    bool lossy = false;
    if (ok) {
        try {
            std::unique_ptr<QIODevice> limited;
            QIODevice* device = file.device();
            if (writeLimit() >= 0) {
                limited = std::make_unique<LimitedDevice>(file.device(), writeLimit());
                device = limited.get();
            }
            CArchive ar(device, CArchive::store);
            Serialize(ar);
            ar.Flush();
            lossy = ar.m_bLossyText;
        } catch (const CArchiveException&) {
            ok = false;
        }
    }
    if (ok)
        ok = file.commit();
    else
        file.cancel();
    if (!ok) {
        m_strSaveRefusedFolder = file.refusedFolder();
        return FALSE;
    }
    // A new file took the old one's place: the lock follows it.
    if (CLayboardApp* app = GetLayboardApp(); app && app->m_hDocMutex && IsSameFile(path, GetPathName()))
        RenewDocLock(app->m_hDocMutex, path);
    m_dLoadedVersion = kCurrentDocVersion;
    SetModifiedFlag(FALSE);
    // The file's narrow texts (fixed words, printer and font names) are in
    // code page 932; say so when one of them could not keep a character.
    if (lossy)
        AfxMessageBox(IDS_SAVE_LOSSY_TEXT, MB_ICONEXCLAMATION);
    return TRUE;
}

// ---- saving

int CLayboardDoc::DoFileSave()
{
    if (!IsModified())
        return kSaveDone;
    const QString path = GetPathName();
    const QString ext = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
    if (!path.isEmpty() && IsCurrentFormat()
        && ext.compare(QLatin1String("ovd"), Qt::CaseInsensitive) != 0) {
        if (OnSaveDocument(path))
            return kSaveDone;
        ReportSaveFailure(path);
        return kSaveFailed;
    }
    return DoSaveAs();
}

int CLayboardDoc::DoSaveAs()
{
    CLayboardApp* app = GetLayboardApp();
    QString proposed = GetPathName();
    const QString ext = QFileInfo(proposed).suffix();
    if (ext.size() == 3
        && (ext.compare(QLatin1String("ovp"), Qt::CaseInsensitive) == 0
            || ext.compare(QLatin1String("ovb"), Qt::CaseInsensitive) == 0
            || ext.compare(QLatin1String("ovd"), Qt::CaseInsensitive) == 0))
        proposed = proposed.left(proposed.size() - 3) + QStringLiteral("ovm");

    int format = m_pImage ? m_pImage->GetType() : imageBmp;
    QWidget* owner = AfxGetMainWnd();
    // Beside the document, wherever it was opened from: the table folder
    // only for a document that has no file yet.
    const QString folder = !proposed.isEmpty() ? QFileInfo(proposed).absolutePath()
                           : app                ? app->m_strTablePath
                                                : QString();
    const QString chosen = dialogs().saveAs ? dialogs().saveAs(owner, proposed, folder, &format)
                                            : defaultSaveAsDialog(owner, proposed, folder, &format);
    if (chosen.isEmpty())
        return kSaveCancelled;
    if (m_pImage)
        m_pImage->SetType(format);
    if (app)
        app->m_strTablePath = folderOf(chosen);

    // The target's lock is taken before anything is written: a file another
    // instance has open is never written over.
    const bool samePath = !GetPathName().isEmpty() && DocLockName(chosen) == DocLockName(GetPathName()) && app
                          && app->m_hDocMutex;
    HDOCLOCK lock = nullptr;
    if (app && !samePath && IsDocumentPath(chosen)) {
        lock = app->LockDocumentFile(chosen);
        if (!lock)
            return kSaveFailed;  // "このファイルは既に開いています。" was shown
    }
    if (!OnSaveDocument(chosen)) {
        if (lock)
            ReleaseDocLock(lock);
        ReportSaveFailure(chosen);
        return kSaveFailed;
    }
    if (app && !samePath) {
        app->UnlockDocumentFile();
        app->m_hDocMutex = lock;
        RenewDocLock(lock, chosen);
    }
    SetPathName(chosen, TRUE);
    SetTitle(QFileInfo(chosen).fileName());
    return kSaveDone;
}

// ---- commands

void CLayboardDoc::RegisterFileCommands()
{
    AddCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    AddCommand(ID_FILE_OPEN, [this] { OnFileOpen(); }, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        OnUpdateStatusPanes();
    });
    AddCommand(ID_FILE_SAVE, [this] { OnFileSave(); }, [this](CCmdUI* ui) {
        // An edit still open counts as the change it shows: the save takes it.
        ui->Enable(IsModified() || (m_pTableView && m_pTableView->GetGrid()->EditChanged()) ||
                   (m_pViewLink && m_pViewLink->DirectEditChanged()));
    });
    AddCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); },
               [this](CCmdUI* ui) { ui->Enable(m_pImage != nullptr || m_pTable != nullptr); });
}

void CLayboardDoc::OnUpdateStatusPanes()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    int width = 0, height = 0, dpiX = 0, dpiY = 0;
    if (m_pImage) {
        width = m_pImage->GetWidth();
        height = m_pImage->GetHeight();
        m_pImage->GetResolution(&dpiX, &dpiY);
        // An image that states 1 dpi has no real resolution: it is taken as 300.
        if (dpiX == 1) {
            m_pImage->SetResolution(300, 300);
            dpiX = 300;
        }
    }
    const int rows = m_pTable ? m_pTable->GetRowCount() : 0;
    const int cols = m_pTable ? m_pTable->GetColCount() : 0;
    const QString texts[] = {QStringLiteral("背景画像ｻｲｽﾞ = %1 x %2").arg(width).arg(height),
                             QStringLiteral("解像度(dpi) = %1 ").arg(dpiX),
                             QStringLiteral("ﾃﾞｰﾀ ｻｲｽﾞ = %1 x %2").arg(rows).arg(cols)};
    for (int i = 0; i < 3; ++i)
        if (frame->GetPaneText(i + 1) != texts[i])
            frame->SetPaneText(i + 1, texts[i]);
}

void CLayboardDoc::EndDirectEdit()
{
    if (m_pViewLink && m_pViewLink->IsDirectEditing())
        m_pViewLink->EndDirectEdit();
}

void CLayboardDoc::EndEdits()
{
    EndDirectEdit();
    if (m_pTableView)
        m_pTableView->GetGrid()->EndEditing(true);
}

BOOL CLayboardDoc::AskSaveChanges(BOOL* pAnsweredNo)
{
    if (pAnsweredNo)
        *pAnsweredNo = FALSE;
    if (!IsModified())
        return TRUE;
    switch (AfxMessageBox(IDS_ASK_SAVE, MB_YESNOCANCEL)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // A failure was reported by the save.
        return DoFileSave() == kSaveDone;
    default:
        if (pAnsweredNo)
            *pAnsweredNo = TRUE;
        SetModifiedFlag(FALSE);
        return TRUE;
    }
}

void CLayboardDoc::OnFileNew()
{
    EndEdits();
    if (!AskSaveChanges(nullptr))
        return;
    if (m_pViewLink)
        m_pViewLink->ResetDisplayModes();
    if (CLayboardApp* app = GetLayboardApp())
        app->FileNew();
    UpdateWindowLayout();
}

void CLayboardDoc::OnFileOpen()
{
    EndEdits();
    BOOL answeredNo = FALSE;
    if (!AskSaveChanges(&answeredNo))
        return;
    CLayboardApp* app = GetLayboardApp();
    QWidget* owner = AfxGetMainWnd();
    const QString folder = app ? app->m_strTablePath : QString();
    const int filterIndex = app ? app->m_nTableFilter : 1;
    const QString chosen = dialogs().open ? dialogs().open(owner, folder, filterIndex)
                                          : defaultOpenDialog(owner, folder, filterIndex);
    if (chosen.isEmpty()) {
        if (answeredNo)
            CDocument::SetModifiedFlag(TRUE);
        return;
    }
    if (app)
        app->m_strTablePath = folderOf(chosen);
    if (!IsSameFile(chosen, GetPathName()) && app) {
        const int contents = m_nContentsGeneration;
        if (!app->OpenDocumentFile(chosen)) {
            // Nothing was opened and the changes are still here: they stay
            // marked, as the answer No only skipped saving them.
            if (answeredNo && m_nContentsGeneration == contents)
                CDocument::SetModifiedFlag(TRUE);
            return;
        }
    }
    SetModifiedFlag(FALSE);
}

void CLayboardDoc::OnFileSave()
{
    EndEdits();
    DoFileSave();
}

void CLayboardDoc::OnFileSaveAs()
{
    EndEdits();
    DoSaveAs();
}

BOOL CLayboardDoc::CanCloseFrame(CFrameWnd*)
{
    EndEdits();
    CLayboardApp* app = GetLayboardApp();
    if (IsModified()) {
        switch (AfxMessageBox(IDS_ASK_SAVE, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDCANCEL:
            return FALSE;
        case IDYES: {
            if (DoFileSave() != kSaveDone)
                return FALSE;
            if (app) {
                // The saved file stays locked until the program has ended.
                if (!app->m_hDocMutex && !GetPathName().isEmpty())
                    app->m_hDocMutex = app->LockDocumentFile(GetPathName());
                app->AddToRecentFileList(GetPathName());
            }
            return TRUE;
        }
        default:
            if (app)
                app->UnlockDocumentFile();
            return TRUE;
        }
    }
    if (AfxMessageBox(IDS_ASK_QUIT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    if (app)
        app->UnlockDocumentFile();
    return TRUE;
}

void CLayboardDoc::UpdateWindowLayout()
{
    CLayboardApp* app = GetLayboardApp();
    if (app && app->m_pMainWnd)
        app->m_pMainWnd->SendCommand(m_pTable ? ID_BOTH_WINDOWS : ID_LAYOUT_WINDOW);
}
