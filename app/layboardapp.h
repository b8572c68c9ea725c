#pragma once
// The application object: start-up (splash, component libraries, settings,
// the program folder, the user's data folders, date pictures, width maps, the
// document template, the command line), the lock of the open document file,
// the last folders of the file dialogs, the recent files, help, printer setup
// and the About box; shut-down in the reverse order.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include "components/barcode/barcode.h"
#include "components/recog/recog.h"
#include "platform/dc.h"
#include "platform/docview.h"
#include "platform/filelock.h"
#include "platform/library.h"
#include "platform/recentfiles.h"
#include "resources/resource.h"

class CAttrDefaultsDlg;
class CLayboardDoc;
class CLogo;
class CObjectServices;

// The program's command line as start-up reads it.
struct CCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FileUnregister };
    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    BOOL m_bRunEmbedded = FALSE;   // "Embedding"
    BOOL m_bRunAutomated = FALSE;  // "Automation"
    // Switches begin with a slash or a dash and are compared without regard
    // to case; the first other argument is the document path.
    void ParseCommandLine(const QStringList& args);
};

class CLayboardApp : public CWinApp {
public:
    CLayboardApp();
    ~CLayboardApp() override;

    BOOL InitApplication() override;
    BOOL InitInstance() override;
    int ExitInstance() override;

    QString GetProgramDir() const { return m_strProgramDir; }
    // The user's folder of the program, "Orvanta" in the user's documents
    // (with a trailing separator): its Table, Image and Data folders are the
    // file dialogs' first folders. Known from start-up on.
    QString GetUserDir() const { return m_strUserDir; }
    // Paths for the PDF converter. Linux has no short names: the path itself
    // when the file exists, else empty (the buffer emptied).
    void ToShortPathName(char* pBuffer);
    QString GetShortPath(const QString& path) const;

    // The lock of a document file: NULL (after the message "このファイルは既に
    // 開いています。" when another instance holds it) when it cannot be taken,
    // and without a message for a file that is not a document.
    HDOCLOCK LockDocumentFile(const QString& path);
    // Releases m_hDocMutex, after which the thread waits a second.
    BOOL UnlockDocumentFile();

    void FileNew();
    void DestroySplash();
    int BuildDateFormatList();
    // The combo-box form of each date picture, in list order.
    QStringList GetDateFormatDisplayList() const;

    CDocument* OpenDocumentFile(const QString& path) override;
    void AddToRecentFileList(const QString& path) override;
    CRecentFileList* GetRecentFileList() { return m_pRecentFileList.get(); }
    void OnOpenRecentFile(UINT id);
    // The recent files in the menu: the first entry in the list's own item,
    // the others as items after it; the item's own text while the list is
    // empty.
    void OnUpdateRecentFileMenu(CCmdUI* ui);

    // Every help request opens the program folder's help file.
    void WinHelp(DWORD data = 0, UINT command = 0);
    void OnAppAbout();
    void OnFilePrintSetup();
    // Command 33057: the attributes new text objects start with.
    void OnAttributeDefaults();

    // The fixed-word lists in the profile ("FixWord"/"History" at most 5
    // entries, "FixWord"/"Init" at most 15).
    static void LoadFixWordHistory(QStringList& words);
    static void SaveFixWordHistory(const QStringList& words);
    static void LoadFixWordInit(QStringList& words);
    static void SaveFixWordInit(const QStringList& words);

    // What the user is told when a command of the recognition library (its
    // name, as "自動表認識") cannot do its work: the library is not loaded, or
    // the finder reported a failure (a RecogFailure).
    static QString RecognitionMissingText(const QString& command);
    static QString RecognitionFailureText(const QString& command, WORD failure);

    CLayboardDoc* GetActiveDocument() const;
    // Ends in-place text editing in the layout view when that view is active.
    void EndLayoutEditing();
    // The modification time of the program's executable as the About box
    // shows it ("更新日時：2026/12/18、10:15"); empty when there is none.
    QString GetModifiedTimeText() const;

    // --- members, in this order ---
    QStringList m_dateFormats;
    CAttrDefaultsDlg* m_pAttrDefaultsDlg = nullptr;
    QString m_strImagePath, m_strDataPath, m_strTablePath;
    int m_nImageFilter = 0, m_nDataFilter = 1, m_nTableFilter = 1;
    QString m_strImageObjOpenPath;
    int m_nImageObjOpenFilter = 1;
    QString m_strPrintToImagePath;
    int m_nPrintToImageFilter = 1;
    BOOL m_bNewShell = TRUE;
    PFN_BmptoMem m_pfnBmptoMem = nullptr;
    HDOCLOCK m_hDocMutex = nullptr;
    CDC m_dcScreen;
    int m_nStockFontId = 17;
    // The folder of the executable, its helper, libraries and data files,
    // with a trailing separator; not written.
    QString m_strProgramDir;
    HMODULE m_hImageLib = nullptr, m_hRecogLib = nullptr, m_hBarcodeLib = nullptr;
    PFN_BarcodeDisplay2 m_pfnBarcodeDisplay2 = nullptr;
    PFN_BarcodeDisplay m_pfnBarcodeDisplay = nullptr;
    PFN_GetBarcodeWidth m_pfnGetBarcodeWidth = nullptr;
    CLogo* m_pSplash = nullptr;
    // The "Windows"/"Device" value when the program started.
    QString m_strDefaultPrinter;
    // "Settings"/"PreviewPages".
    int m_nNumPreviewPages = 0;
    CCommandLineInfo m_cmdInfo;

    // --- start-up settings that tests replace ---
    // The program folder; empty takes the executable's folder.
    static void SetProgramDirForTest(const QString& dir);
    // The arguments after the program's name, as main() has them (their bytes
    // kept, see DecodeArguments); none given takes Qt's reading of them.
    static void SetCommandLine(std::optional<QStringList> args);
    // The frame the template makes; empty makes the program's main frame.
    using FrameFactory = std::function<CFrameWnd*()>;
    static void SetFrameFactory(FrameFactory factory);
    // Milliseconds UnlockDocumentFile waits.
    int m_nUnlockDelayMs = 1000;
    // Stands in for that wait (it gets the milliseconds).
    std::function<void(int)> m_waitAfterUnlock;

private:
    void CreateDataFolders();
    void LoadQtTranslation();
    void LoadInitPaths();
    void SaveInitPaths();
    void LoadComponentLibraries();
    void FreeComponentLibraries();
    void RegisterShellFileTypes();

    QString m_strUserDir;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    QString m_strRecentPlaceholder;
    std::unique_ptr<CObjectServices> m_pObjectServices;
};

CLayboardApp* GetLayboardApp();
