#include "app/layboardapp.h"
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QLibraryInfo>
#include <QPointer>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTranslator>
#include <QUrl>
#include <cstring>
#include <optional>
#include "components/pdfconv/pdfconv.h"
#include "app/aboutdlg.h"
#include "app/fontbar.h"
#include "app/framefactory.h"
#include "app/layboarddoc.h"
#include "app/logo.h"
#include "app/mainfrm.h"
#include "app/shelltype.h"
#include "objects/dates.h"
#include "objects/inputfile.h"
#include "objects/services.h"
#include "objects/textsearch.h"
#include "app/storedclasses.h"
#include "platform/filepath.h"
#include "platform/msgbox.h"
#include "platform/printsetupdlg.h"
#include "platform/profile.h"
#include "platform/shellreg.h"
#include "platform/stringtable.h"
#include "platform/tempdir.h"
#include "objects/imagelib.h"
#include "resources/resource.h"

namespace {

const QString kInitPath = QStringLiteral("InitPath");
const QString kRecentSection = QStringLiteral("Recent File List");
const QString kRecentEntry = QStringLiteral("File%d");
constexpr int kRecentFileCount = 4;
constexpr int kRecentDisplayLength = 120;
const QString kHelpFile = QStringLiteral("Orvex2.chm");
// The user's folder of the program, in the user's documents.
const QString kUserFolder = QStringLiteral("Orvanta");

QString& testProgramDir()
{
    static QString dir;
    return dir;
}
std::optional<QStringList>& commandLine()
{
    static std::optional<QStringList> args;
    return args;
}
CLayboardApp::FrameFactory& frameFactory()
{
    static CLayboardApp::FrameFactory f;
    return f;
}

// The date pictures offered besides the locale's: the year, month, day and
// weekday alone, the two era forms, and the two compact forms at the end.
const char16_t* const kDatePictureLabels[] = {u"年のみ（", u"年のみ（", u"月のみ（", u"日のみ（", u"曜日のみ（"};

// The application as the layout objects see it.
class CAppObjectServices : public CObjectServices {
public:
    explicit CAppObjectServices(CLayboardApp* app) : m_app(app) {}
    QStringList GetDateFormats() const override
    {
        return m_app->m_dateFormats.isEmpty() ? CObjectServices::GetDateFormats() : m_app->m_dateFormats;
    }
    int GetDragHandle() const override
    {
        CFrameLayoutView* view = layoutView();
        return view ? view->GetDragHandle() : 0;
    }
    void SetSelectTool() override
    {
        if (CFrameLayoutView* view = layoutView())
            view->SetSelectTool();
    }
    // A new text object takes its face from the face box as it names it.
    BOOL LookupFontFace(const QString& name, BYTE nCharSet, CFontFace* pFace) override
    {
        CFontBar* bar = fontBar();
        if (!bar)
            return FALSE;
        bar->m_wndFontName->SelectFont(name, nCharSet);
        QString text;
        bar->m_wndFontName->GetComboText(text);
        bar->m_wndFontName->SetComboText(text, FALSE);
        const CFontEntry* entry = bar->m_wndFontName->EntryNamed(text);
        if (!entry)
            return FALSE;
        pFace->strFaceName = entry->strFaceName;
        pFace->nCharSet = entry->nCharSet;
        pFace->nPitchAndFamily = entry->nPitchAndFamily;
        return TRUE;
    }
    void UpdateFontSizeFromSelection() override
    {
        if (CFontBar* bar = fontBar())
            bar->UpdateSizeFromSelection();
    }
    BarcodeEntries GetBarcodeEntries() const override
    {
        BarcodeEntries e;
        e.pfnGetBarcodeWidth = m_app->m_pfnGetBarcodeWidth;
        e.pfnBarcodeDisplay2 = m_app->m_pfnBarcodeDisplay2;
        e.pfnBarcodeDisplay = m_app->m_pfnBarcodeDisplay;
        return e;
    }
    // The sheets and dialogs are installed beside the application.
    BOOL RunBulkTextDialog(int* pRows, int* pCols) override
    {
        return GetSheetServices()->RunBulkTextDialog(pRows, pCols);
    }
    BOOL RunShapeSheet(CDrawObj* pShape) override { return GetSheetServices()->RunShapeSheet(pShape); }
    BOOL RunBarcodeSheet(CDrawObj* pObj) override { return GetSheetServices()->RunBarcodeSheet(pObj); }
    std::unique_ptr<CBookSheetRun> CreateBookSheet(CDrawObj* pObj) override
    {
        return GetSheetServices()->CreateBookSheet(pObj);
    }
    BOOL RunImageObjDialog(CImageObjDialogValues* pValues) override
    {
        return GetSheetServices()->RunImageObjDialog(pValues);
    }
    void SetImageObjOpenPath(const QString& strFolder, int nFilterIndex) override
    {
        GetSheetServices()->SetImageObjOpenPath(strFolder, nFilterIndex);
    }

private:
    CFontBar* fontBar() const
    {
        auto* frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        return frame ? dynamic_cast<CFontBar*>(frame->m_wndFontBar) : nullptr;
    }
    CFrameLayoutView* layoutView() const
    {
        auto* frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        return frame ? dynamic_cast<CFrameLayoutView*>(frame->GetLayoutView()) : nullptr;
    }
    CLayboardApp* m_app;
};
} // namespace

CLayboardApp* GetLayboardApp()
{
    return dynamic_cast<CLayboardApp*>(AfxGetApp());
}

// ---- command line

void CCommandLineInfo::ParseCommandLine(const QStringList& args)
{
    for (const QString& arg : args) {
        // An empty argument names no file.
        if (arg.isEmpty())
            continue;
        if (arg.size() > 1 && (arg[0] == QLatin1Char('/') || arg[0] == QLatin1Char('-'))) {
            // A path may begin with a slash too: only the known switches are
            // switches.
            const QString sw = arg.mid(1);
            if (sw.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0) {
                m_bRunEmbedded = TRUE;
                continue;
            }
            if (sw.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
                m_bRunAutomated = TRUE;
                continue;
            }
            if (sw.compare(QLatin1String("Unregister"), Qt::CaseInsensitive) == 0
                || sw.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0) {
                m_nShellCommand = FileUnregister;
                continue;
            }
            if (arg[0] == QLatin1Char('-'))
                continue;
        }
        if (m_strFileName.isEmpty()) {
            m_strFileName = arg;
            if (m_nShellCommand == FileNew)
                m_nShellCommand = FileOpen;
        }
    }
}

// ---- construction

CLayboardApp::CLayboardApp()
{
    SetMessageBoxTitle(LoadResString(IDS_APP_TITLE));
    // The program's own current printer; the system's default is never touched.
    m_strDefaultPrinter = GetProfileString(QStringLiteral("Windows"), QStringLiteral("Device"));
    m_bNewShell = TRUE;
    m_nStockFontId = m_bNewShell ? 17 : 12;
    m_dcScreen.CreateCompatibleDC(nullptr);

    AddCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    AddCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    AddCommand(ID_ATTRIBUTE_DEFAULTS, [this] { OnAttributeDefaults(); });
    AddCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, [this](UINT id) { OnOpenRecentFile(id); },
                    [this](CCmdUI* ui) { OnUpdateRecentFileMenu(ui); });
    AddCommand(ID_FILE_NEW, [this] { FileNew(); });
    AddCommand(ID_FILE_OPEN, [this] {
        const QString path = QFileDialog::getOpenFileName(m_pMainWnd, QString(), m_strTablePath,
                                                          QStringLiteral("Orvantaﾌｧｲﾙ (*.ovm)"));
        if (!path.isEmpty())
            OpenDocumentFile(path);
    });
    for (UINT id : {ID_HELP_FINDER, ID_HELP, ID_DEFAULT_HELP})
        AddCommand(id, [this] { WinHelp(); });
}

CLayboardApp::~CLayboardApp()
{
    // The frame and the document go before the application's own members.
    AddDocTemplate(nullptr);
    if (m_hDocMutex)
        ReleaseDocLock(m_hDocMutex);
    m_hDocMutex = nullptr;
    DestroySplash();
    FreeComponentLibraries();
    if (GetObjectServices() == m_pObjectServices.get())
        SetObjectServices(nullptr);
    // The frame wrote its settings as it went.
    FlushProfile();
}

void CLayboardApp::SetProgramDirForTest(const QString& dir)
{
    testProgramDir() = dir;
}

void CLayboardApp::SetCommandLine(std::optional<QStringList> args)
{
    commandLine() = std::move(args);
}

void CLayboardApp::SetFrameFactory(FrameFactory factory)
{
    frameFactory() = std::move(factory);
}

// ---- start-up

BOOL CLayboardApp::InitApplication()
{
    // A settings file that is no regular file was never opened (the settings
    // are the defaults): said once, before the splash window covers it.
    if (const QString refused = GetRefusedProfileFile(); !refused.isEmpty())
        AfxMessageBox(LoadResString(IDS_SETTINGS_NOT_A_FILE, refused), MB_ICONEXCLAMATION);
    m_pSplash = new CLogo;
    m_pSplash->Create(IDB_SPLASH);
    // The program folder is known before the libraries are loaded from it.
    m_strProgramDir = testProgramDir().isEmpty() ? QCoreApplication::applicationDirPath() : testProgramDir();
    if (!m_strProgramDir.endsWith(QLatin1Char('/')))
        m_strProgramDir += QLatin1Char('/');
    LoadComponentLibraries();
    return CWinApp::InitApplication();
}

void CLayboardApp::LoadComponentLibraries()
{
    // The PDF converter's helper process lives in the program folder too.
    PdfConvSetHelperFolder(m_strProgramDir);
    // A library that does not load leaves its entries empty, without a message.
    m_hImageLib = LoadLibraryFrom(m_strProgramDir, QStringLiteral("ImageIO.so"));
    if (m_hImageLib) {
        g_pfnExpLoadImage = GetProcAddressAs<PFN_ExpLoadImage>(m_hImageLib, "ExpLoadImage");
        g_pfnExpSaveImage = GetProcAddressAs<PFN_ExpSaveImage>(m_hImageLib, "ExpSaveImage");
        g_pfnExpDestroyImage = GetProcAddressAs<PFN_ExpDestroyImage>(m_hImageLib, "ExpDestroyImage");
    }
    m_hRecogLib = LoadLibraryFrom(m_strProgramDir, QStringLiteral("Recog.so"));
    if (m_hRecogLib)
        m_pfnBmptoMem = GetProcAddressAs<PFN_BmptoMem>(m_hRecogLib, "BmptoMem");
    m_hBarcodeLib = LoadLibraryFrom(m_strProgramDir, QString::fromLatin1(kBarcodeLibraryName));
    if (m_hBarcodeLib) {
        m_pfnGetBarcodeWidth = GetProcAddressAs<PFN_GetBarcodeWidth>(m_hBarcodeLib, "GetBarcodeWidth");
        m_pfnBarcodeDisplay = GetProcAddressAs<PFN_BarcodeDisplay>(m_hBarcodeLib, "BarcodeDisplay");
        m_pfnBarcodeDisplay2 = GetProcAddressAs<PFN_BarcodeDisplay2>(m_hBarcodeLib, "BarcodeDisplay2");
    }
}

void CLayboardApp::FreeComponentLibraries()
{
    if (m_hImageLib) {
        g_pfnExpLoadImage = nullptr;
        g_pfnExpSaveImage = nullptr;
        g_pfnExpDestroyImage = nullptr;
        FreeLibrary(m_hImageLib);
        m_hImageLib = nullptr;
    }
    if (m_hRecogLib) {
        m_pfnBmptoMem = nullptr;
        FreeLibrary(m_hRecogLib);
        m_hRecogLib = nullptr;
    }
    if (m_hBarcodeLib) {
        m_pfnGetBarcodeWidth = nullptr;
        m_pfnBarcodeDisplay = nullptr;
        m_pfnBarcodeDisplay2 = nullptr;
        FreeLibrary(m_hBarcodeLib);
        m_hBarcodeLib = nullptr;
    }
}

BOOL CLayboardApp::InitInstance()
{
    // RichEdit and OLE have nothing to load here: both steps succeed.
    RegisterStoredClasses();
    LoadQtTranslation();

    m_pRecentFileList = std::make_unique<CRecentFileList>(0, kRecentSection, kRecentEntry, kRecentFileCount,
                                                          kRecentDisplayLength);
    m_pRecentFileList->ReadList();
    m_nNumPreviewPages = GetProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), 0);

    BuildDateFormatList();
    m_pObjectServices = std::make_unique<CAppObjectServices>(this);
    SetObjectServices(m_pObjectServices.get());

    CreateDataFolders();
    LoadInitPaths();
    // Instances that were killed could not remove their scratch folders.
    RemoveLeftoverTempDirs();

    if (!LoadWidthMaps(m_strProgramDir))
        return FALSE;

    FrameFactory makeFrame = frameFactory() ? frameFactory() : FrameFactory(&CreateMainFrame);
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, [] { return new CLayboardDoc; }, makeFrame));
    RegisterShellFileTypes();

    m_cmdInfo = CCommandLineInfo();
    QStringList args;
    if (commandLine()) {
        args = *commandLine();
    } else {
        args = QCoreApplication::arguments();
        if (!args.isEmpty())
            args.removeFirst();
    }
    m_cmdInfo.ParseCommandLine(args);
    QString fileToOpen;
    if (m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
        // Opened after the frame is up (a file handed over for printing too).
        fileToOpen = m_cmdInfo.m_strFileName;
        m_cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
    }

    if (m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileUnregister) {
        UnregisterShellFileType(DocumentShellType(QCoreApplication::applicationFilePath()));
        return FALSE;
    }
    if (!m_pDocTemplate->OpenDocumentFile(QString()))
        return FALSE;

    DestroySplash();

    if (auto* frame = m_pMainWnd) {
        frame->showMaximized();
        frame->SendCommand(ID_INIT_BARS);
        frame->SendCommand(ID_LAYOUT_WINDOW);
        frame->update();
        frame->DragAcceptFiles(TRUE);
    }

    // Started as an OLE server: there are no class factories to register here;
    // the program runs as if started plainly, without the file.
    if (m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated)
        return TRUE;

    if (!fileToOpen.isEmpty()) {
        // A file that is not a document is refused as a damaged one is, with
        // the reason, rather than by ending without a word.
        // The pre-open step itself runs once, inside the open.
        CLayboardDoc* doc = GetActiveDocument();
        if (doc && !CLayboardDoc::IsDocumentPath(fileToOpen)) {
            doc->ReportOpenFailure(fileToOpen);
            return FALSE;
        }
        if (!OpenDocumentFile(fileToOpen))
            return FALSE;
    }
    return TRUE;
}

void CLayboardApp::LoadQtTranslation()
{
    // Qt's own dialogs and buttons (Yes, No, Cancel, the file dialog) in
    // Japanese, as the rest of the program; English when it is not installed.
    static QPointer<QTranslator> installed;
    if (installed)
        return;
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(installed = translator);
    else
        delete translator;
}

void CLayboardApp::CreateDataFolders()
{
    // The program folder belongs to the installation and may not be written:
    // the user's data folders live among the user's documents.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    m_strUserDir = QDir(documents).filePath(kUserFolder) + QLatin1Char('/');
    QDir().mkpath(m_strUserDir);
    QDir dir(m_strUserDir);
    for (const char* name : {"Table", "Image", "Data"}) {
        const QString n = QString::fromLatin1(name);
        if (!QFileInfo(dir.filePath(n)).exists())
            dir.mkdir(n);
    }
}

namespace {
// A folder value of "InitPath": empty is the user folder's own data folder;
// a leading backslash (a value written on Windows, relative to the folder the
// data folders were in) is relative to the user folder; anything else stands
// as it is.
QString applyFolderRule(const QString& userDir, const QString& value, const char* defaultFolder)
{
    if (value.isEmpty())
        return userDir + QString::fromLatin1(defaultFolder);
    if (value.startsWith(QLatin1Char('\\'))) {
        QString rel = value;
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return userDir + rel;
    }
    return value;
}
} // namespace

void CLayboardApp::LoadInitPaths()
{
    auto path = [&](const char* key, const char* def) {
        return applyFolderRule(m_strUserDir, GetProfileString(kInitPath, QString::fromLatin1(key)), def);
    };
    auto filter = [&](const char* key, int def) { return GetProfileInt(kInitPath, QString::fromLatin1(key), def); };
    m_strImagePath = path("ImagePath", "Image");
    m_nImageFilter = filter("ImageFilter", 0);
    m_strTablePath = path("TablePath", "Table");
    m_nTableFilter = filter("TableFilter", 1);
    m_strDataPath = path("DataPath", "Data");
    m_nDataFilter = filter("DataFilter", 1);
    m_strImageObjOpenPath = path("ImageObjOpenPath", "Image");
    m_nImageObjOpenFilter = filter("ImageObjOpenFilter", 1);
    m_strPrintToImagePath = path("PrintToImagePath", "Image");
    m_nPrintToImageFilter = filter("PrintToImageFilter", 1);
}

void CLayboardApp::SaveInitPaths()
{
    auto put = [&](const char* pathKey, const QString& p, const char* filterKey, int f) {
        WriteProfileString(kInitPath, QString::fromLatin1(pathKey), p);
        WriteProfileInt(kInitPath, QString::fromLatin1(filterKey), f);
    };
    put("ImagePath", m_strImagePath, "ImageFilter", m_nImageFilter);
    put("DataPath", m_strDataPath, "DataFilter", m_nDataFilter);
    put("TablePath", m_strTablePath, "TableFilter", m_nTableFilter);
    put("ImageObjOpenPath", m_strImageObjOpenPath, "ImageObjOpenFilter", m_nImageObjOpenFilter);
    put("PrintToImagePath", m_strPrintToImagePath, "PrintToImageFilter", m_nPrintToImageFilter);
}

void CLayboardApp::RegisterShellFileTypes()
{
    // The executable itself, wherever it was started from (a link in bin/
    // leads to the program folder, where its libraries are).
    RegisterShellFileType(DocumentShellType(QCoreApplication::applicationFilePath()));
}

int CLayboardApp::BuildDateFormatList()
{
    m_dateFormats.clear();
    for (const char* p : {"yyyy", "yy", "MM", "dd", "ddd"})
        m_dateFormats.append(QString::fromLatin1(p));
    QStringList era;
    GetEraNames(era);
    m_dateFormats.append(era.value(0) + QStringLiteral("%d年%d月%d日"));
    m_dateFormats.append(era.value(1) + QStringLiteral("%d.%d.%d."));
    const QLocale locale = QLocale::system();
    for (QLocale::FormatType t : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString f = locale.dateFormat(t);
        if (!f.isEmpty() && !m_dateFormats.contains(f, Qt::CaseSensitive))
            m_dateFormats.append(f);
    }
    m_dateFormats.append(QStringLiteral("yyMMdd"));
    m_dateFormats.append(QStringLiteral("yyyyMMdd"));
    return int(m_dateFormats.size());
}

QStringList CLayboardApp::GetDateFormatDisplayList() const
{
    QStringList out;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < m_dateFormats.size(); ++i) {
        const QString sample = GetDateFormatEra(m_dateFormats[i], today);
        if (i < 5)
            out.append(QString::fromUtf16(kDatePictureLabels[i]) + sample + QStringLiteral("）"));
        else
            out.append(sample);
    }
    return out;
}

void CLayboardApp::DestroySplash()
{
    delete m_pSplash;
    m_pSplash = nullptr;
}

// ---- shut-down

int CLayboardApp::ExitInstance()
{
    WriteProfileString(QStringLiteral("Windows"), QStringLiteral("Device"), m_strDefaultPrinter);
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    FreeComponentLibraries();
    if (!m_strProgramDir.isEmpty())
        SaveInitPaths();
    CWinApp::ExitInstance();
    FlushProfile();
    return 0;
}

// ---- paths

void CLayboardApp::ToShortPathName(char* pBuffer)
{
    if (!pBuffer)
        return;
    const QString path = QFile::decodeName(QByteArray(pBuffer, int(strnlen(pBuffer, 260))));
    if (GetShortPath(path).isEmpty())
        pBuffer[0] = '\0';
}

QString CLayboardApp::GetShortPath(const QString& path) const
{
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

// ---- the recognition library

QString CLayboardApp::RecognitionMissingText(const QString& command)
{
    return LoadResString(IDS_RECOG_MISSING).arg(command);
}

QString CLayboardApp::RecognitionFailureText(const QString& command, WORD failure)
{
    QString why;
    switch (failure) {
    case kRecogBadPicture:
        why = LoadResString(IDS_RECOG_BAD_PICTURE);
        break;
    case kRecogNoMemory:
        why = LoadResString(IDS_RECOG_NO_MEMORY);
        break;
    default:
        why = LoadResString(IDS_RECOG_NOT_EXAMINED);
        break;
    }
    return LoadResString(IDS_RECOG_FAILED).arg(command, why);
}

// ---- the document lock

HDOCLOCK CLayboardApp::LockDocumentFile(const QString& path)
{
    // Only documents are locked.
    QString given = path;
    given.remove(QLatin1Char('"'));
    if (!CLayboardDoc::IsDocumentPath(given))
        return nullptr;
    DWORD err = ERROR_SUCCESS;
    HDOCLOCK lock = AcquireDocLock(path, &err);
    if (!lock) {
        if (err == ERROR_ALREADY_EXISTS || err == ERROR_INVALID_HANDLE)
            AfxMessageBox(IDS_ALREADY_OPEN);
        return nullptr;
    }
    return lock;
}

BOOL CLayboardApp::UnlockDocumentFile()
{
    if (!m_hDocMutex)
        return 0;
    const BOOL ok = ReleaseDocLock(m_hDocMutex);
    if (m_waitAfterUnlock)
        m_waitAfterUnlock(m_nUnlockDelayMs);
    else if (m_nUnlockDelayMs > 0)
        QThread::msleep(m_nUnlockDelayMs);
    m_hDocMutex = nullptr;
    return ok;
}

// ---- documents

CLayboardDoc* CLayboardApp::GetActiveDocument() const
{
    if (m_pMainWnd)
        if (auto* doc = dynamic_cast<CLayboardDoc*>(m_pMainWnd->GetActiveDocument()))
            return doc;
    return m_pDocTemplate ? dynamic_cast<CLayboardDoc*>(m_pDocTemplate->GetDocument()) : nullptr;
}

void CLayboardApp::FileNew()
{
    OnFileNew();
}

CDocument* CLayboardApp::OpenDocumentFile(const QString& given)
{
    // Kept absolute, so that the recent-file list and the lock name the same
    // file from any folder.
    const QString path = given.isEmpty() ? given : QFileInfo(given).absoluteFilePath();
    CLayboardDoc* doc = GetActiveDocument();
    if (!doc)
        return CWinApp::OpenDocumentFile(path);
    const QString current = doc->GetPathName();
    if (IsSameFile(path, current))
        return CWinApp::OpenDocumentFile(path);
    // A pipe or a device is refused before anything reads it, and before the
    // document is asked to go.
    if (!CheckInputFile(path))
        return nullptr;

    const BOOL wasModified = doc->IsModified();
    if (wasModified) {
        switch (AfxMessageBox(IDS_ASK_SAVE, MB_YESNOCANCEL)) {
        case IDCANCEL:
            return nullptr;
        case IDYES:
            // A failed save has been reported by the save itself.
            if (doc->DoFileSave() != 1)
                return nullptr;
            break;
        default:
            doc->SetModifiedFlag(FALSE);
            break;
        }
    }
    if (!doc->PrepareOpen(path)) {
        doc->SetModifiedFlag(wasModified);
        return nullptr;
    }
    doc->SetModifiedFlag(FALSE);
    const int contents = doc->m_nContentsGeneration;
    CDocument* result = CWinApp::OpenDocumentFile(path);
    if (!result) {
        // The open failed before the document was touched: its changes are
        // still there and still unsaved.
        if (doc->m_nContentsGeneration == contents && wasModified)
            doc->SetModifiedFlag(TRUE);
        return nullptr;
    }
    if (IsSameFile(result->GetPathName(), current))
        result->SetModifiedFlag(TRUE);
    return result;
}

void CLayboardApp::AddToRecentFileList(const QString& path)
{
    QStringList names;
    bool found = false;
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString entry = GetProfileString(kRecentSection, QStringLiteral("File%1").arg(i + 1));
        names.append(entry);
        if (entry == path)
            found = true;
    }
    if (!found) {
        names.prepend(path);
        for (int i = 0; i < kRecentFileCount; ++i)
            WriteProfileString(kRecentSection, QStringLiteral("File%1").arg(i + 1), names[i]);
    }
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

void CLayboardApp::OnUpdateRecentFileMenu(CCmdUI* ui)
{
    const int n = int(ui->m_nID - ID_FILE_MRU_FILE1);
    const QString name = m_pRecentFileList ? m_pRecentFileList->GetDisplayName(n) : QString();
    auto itemText = [](int i, const QString& text) { return QStringLiteral("&%1 %2").arg(i + 1).arg(text); };
    if (n != 0 || !ui->m_pMenu || !ui->m_pAction || !m_pMainWnd) {
        ui->Enable(!name.isEmpty());
        if (!name.isEmpty())
            ui->SetText(itemText(n, name));
        return;
    }
    // The first item stands in the menu for the whole list: the entries after
    // the first are items of their own behind it, made anew each time.
    QMenu* menu = ui->m_pMenu;
    if (m_strRecentPlaceholder.isEmpty())
        m_strRecentPlaceholder = ui->m_pAction->text();
    for (QAction* a : menu->actions()) {
        bool ok = false;
        const UINT id = a->data().toUInt(&ok);
        if (ok && id > ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16)
            menu->removeAction(a);
    }
    if (name.isEmpty()) {
        ui->SetText(m_strRecentPlaceholder);
        ui->Enable(FALSE);
        return;
    }
    ui->SetText(itemText(0, name));
    ui->Enable(TRUE);
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(ui->m_pAction);
    QAction* before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
    for (int i = 1; i < m_pRecentFileList->GetSize(); ++i) {
        const QString entry = m_pRecentFileList->GetDisplayName(i);
        if (entry.isEmpty())
            break;
        QAction* a = m_pMainWnd->CommandAction(ID_FILE_MRU_FILE1 + UINT(i), itemText(i, entry));
        a->setEnabled(true);
        menu->insertAction(before, a);
    }
}

void CLayboardApp::EndLayoutEditing()
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame || !frame->GetLayoutView() || frame->GetActiveView() != frame->GetLayoutView())
        return;
    if (auto* view = dynamic_cast<CFrameLayoutView*>(frame->GetLayoutView()); view && view->IsDirectEditing())
        view->EndDirectEdit();
}

void CLayboardApp::OnOpenRecentFile(UINT id)
{
    EndLayoutEditing();
    if (!m_pRecentFileList)
        return;
    const int n = int(id - ID_FILE_MRU_FILE1);
    const QString path = (*m_pRecentFileList)[n];
    if (path.isEmpty())
        return;
    if (!OpenDocumentFile(path)) {
        CLayboardDoc* doc = GetActiveDocument();
        if (doc && doc->IsEmptyDocument())
            m_pRecentFileList->Remove(n);
    }
}

// ---- fixed words

namespace {
// Entries end with a line feed; the last may lack it. Empty entries are
// skipped; beyond the limit the oldest entries go.
void readWordList(const QString& entry, int limit, QStringList& words)
{
    words.clear();
    QString rest = GetProfileString(QStringLiteral("FixWord"), entry);
    while (!rest.isEmpty()) {
        const qsizetype lf = rest.indexOf(QLatin1Char('\n'));
        if (lf < 1) {
            words.append(rest);
            while (words.size() > limit)
                words.removeFirst();
            break;
        }
        const QString word = rest.left(lf);
        words.append(word);
        while (words.size() > limit)
            words.removeFirst();
        rest.remove(0, lf + 1);
    }
}

void writeWordList(const QString& entry, const QStringList& words)
{
    QString value;
    for (const QString& w : words)
        value += w + QLatin1Char('\n');
    WriteProfileString(QStringLiteral("FixWord"), entry, value);
}
} // namespace

void CLayboardApp::LoadFixWordHistory(QStringList& words)
{
    readWordList(QStringLiteral("History"), kMaxFixWords, words);
}

void CLayboardApp::SaveFixWordHistory(const QStringList& words)
{
    writeWordList(QStringLiteral("History"), words);
}

void CLayboardApp::LoadFixWordInit(QStringList& words)
{
    readWordList(QStringLiteral("Init"), kMaxInputHistory, words);
}

void CLayboardApp::SaveFixWordInit(const QStringList& words)
{
    writeWordList(QStringLiteral("Init"), words);
}

// ---- help, printer setup, About

void CLayboardApp::WinHelp(DWORD, UINT)
{
    const QString path = m_strProgramDir + kHelpFile;
    if (!QFileInfo(path).isFile()) {
        AfxMessageBox(LoadResString(IDS_HELP_MISSING).arg(kHelpFile), MB_ICONEXCLAMATION);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        AfxMessageBox(LoadResString(IDS_HELP_UNOPENED).arg(kHelpFile), MB_ICONEXCLAMATION);
}

void CLayboardApp::OnFilePrintSetup()
{
    EndLayoutEditing();
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        AfxMessageBox(IDS_NO_PRINTER);
        return;
    }
    // Setup only: the chosen printer and its settings become the program's
    // current ones; nothing is printed.
    CPrintSetupDialog dlg(m_pMainWnd);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (CLayboardDoc* doc = GetActiveDocument(); doc && doc->GetImage())
        doc->SetModifiedFlag(TRUE);
}

QString CLayboardApp::GetModifiedTimeText() const
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString when = exe.exists() ? exe.lastModified().toLocalTime().toString(QStringLiteral("yyyy/MM/dd、HH:mm"))
                                      : QStringLiteral("不明");
    return QStringLiteral("%1：%2").arg(QStringLiteral("更新日時"), when);
}

void CLayboardApp::OnAppAbout()
{
    EndLayoutEditing();
    CAboutDlg dlg(m_pMainWnd);
    dlg.exec();
}
