#pragma once
// The layout document: the owner of everything a layout holds (drawing
// objects, guide lines, background image, table data, word lists, print and
// calibration settings, grid and guide settings, the undo group stacks).
// The single-document template makes one at start-up; it lives to the end.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include "components/recog/recog.h"
#include "objects/recordcells.h"
#include "objects/services.h"
#include "objects/textsearch.h"
#include "objects/undo.h"
#include "platform/docview.h"
#include "platform/geometry.h"
#include "platform/memblock.h"
#include "platform/wintypes.h"

class CArchive;
class CDrawObj;
class CLayoutViewLink;
class CBackgroundViewLink;
class CGuideLine;
class CImage;
class CCmdUI;
class CTable;
class CTableView;
class CLayboardView;
class SpreadSheet;
class QDialog;
class QWidget;

// The owners (the document and drawing objects) that took part in one user
// operation, in the order added.
class CUndoGroup : public QList<CUndoHistory*> {
};

using CDrawObjList = QList<CDrawObj*>;
using CGuideList = QList<CGuideLine*>;
// Head (newest) first.
using CUndoGroupList = QList<CUndoGroup*>;

// The selected objects before an attribute change, each with its archive
// record as its own serialisation writes it, in selection order.
struct SelectionSnapshot {
    CDrawObjList objects;
    QList<QByteArray> records;
};

// The data of the document's own actions: the objects created, deleted or
// pasted (undoCreate, undoDelete, undoPaste, undoDeleteOutside), or a
// snapshot (undoAttributes).
struct CObjListUndoData : CUndoData {
    CDrawObjList objects;
};
struct CSnapshotUndoData : CUndoData {
    explicit CSnapshotUndoData(SelectionSnapshot* p) : pSnapshot(p) {}
    std::unique_ptr<SelectionSnapshot> pSnapshot;
};

// The most groups the undo stack holds (the redo stack is filled from it).
constexpr int kMaxUndoGroups = 30;

// The document format version written by this program.
constexpr double kCurrentDocVersion = 2.038;
// The most objects a document holds (table ranges and a bulk-text grid not
// counted).
constexpr int kMaxDocObjects = 2000;
// Limits of the fixed-word lists in the profile.
constexpr int kMaxFixWords = 5;
constexpr int kMaxInputHistory = 15;

class CLayboardDoc : public CDocument, public CUndoHistory, public CObjectDoc {
public:
    CLayboardDoc();
    ~CLayboardDoc() override;

    // --- lifetime (framework overrides) ---
    // The file form (Serialize, OnOpenDocument, OnSaveDocument, CanCloseFrame,
    // DoFileSave) belongs with the document file code.
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    // The defaults that a new document object and every read of a document
    // file start from.
    void ResetState();

    // Saves the document as its Save command does: 1 saved, 0 failed (already
    // reported), 2 cancelled by the user.
    virtual int DoFileSave();
    // Before the framework opens a file: FALSE abandons the open (the file is
    // not a document of ours, or the user chose not to go on).
    virtual BOOL PrepareOpen(const QString& path);
    // The extensions of documents, ours and the earlier editions'.
    static bool IsDocumentPath(const QString& path);
    void ReportOpenFailure(const QString& path) override;
    // A failed save, once: the object its reader would refuse, the folder
    // when it refused the new file, else
    // "ﾌｧｲﾙを保存することができません。".
    void ReportSaveFailure(const QString& path) override;

    // --- the document file and its commands (layboarddoc_format.cpp, layboarddoc_files.cpp) ---
    void Serialize(CArchive& ar) override;
    BOOL OnOpenDocument(const QString& path) override;
    BOOL OnSaveDocument(const QString& path) override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    // 1 saved, 0 failed (already reported), 2 cancelled by the user.
    int DoSaveAs();
    void OnFileNew();
    void OnFileOpen();
    // Writes the status bar's image size, resolution and table size panes
    // (the update handler of File Open, which runs with the toolbars').
    void OnUpdateStatusPanes();
    void OnFileSave();
    void OnFileSaveAs();
    // Layout window alone, or beside the table window while table data exists.
    void UpdateWindowLayout();
    // The body of an earlier edition's file (version below 2.0).
    void SerializeEarlierEdition(CArchive& ar);

    // --- table-data commands (layboarddoc_tabledata.cpp) ---
    void OnLoadTableData();
    void OnSaveTableData();

    // --- object list ---
    // FALSE (message 62044, the object not added; the caller deletes it) when
    // the document already holds the most objects it may.
    BOOL AddObject(CDrawObj* pObj) override;
    void RemoveObject(CDrawObj* pObj) override;
    void RemoveGuide(CGuideLine* pGuide);
    // The first object in list order that a 1 x 1 rectangle at the point
    // (image pixels) touches, else NULL.
    CDrawObj* ObjectAt(const CPoint& point);
    // The objects counted against the limit.
    int GetObjectCount() const;
    int CountTableRanges() const;
    BOOL IsFieldNumberFree(int nNumber) const;
    // The next free field number above the last one given (from 1 again past
    // the highest), which becomes the last one given.
    int TakeFieldNumber();
    CDrawObj* GetTextGrid() const;
    // Asks whether the bulk-text grid becomes text objects and does what the
    // user answers: 6 converted, 7 kept (and selected), 2 removed (also the
    // result without a grid), 4 its attribute sheet.
    int ConvertTextGrid(BOOL bOnGrid);
    BOOL HasTextGrid() const { return GetTextGrid() != nullptr; }
    CDrawObj* GetTableObject() const;
    BOOL HasTableObject() const { return GetTableObject() != nullptr; }
    // The first object of the kind in list order, else NULL.
    CDrawObj* FirstObjectOfKind(int nKind) const;
    CDrawObjList& GetObjects() { return m_objects; }
    CGuideList& GetGuides() { return m_guides; }

    // --- background image and table data (layboarddoc_background.cpp) ---
    void OnLoadBackground();
    void OnSaveBackground();
    void OnRotateLeft() { RotateBackground(90); }
    void OnRotate180() { RotateBackground(180); }
    void OnRotateRight() { RotateBackground(270); }
    void OnDeskew();
    void OnResetDeskew();
    void OnImageDpi();
    void OnPrintBackground();
    void OnAutoRecognize();
    void OnScanImage();
    void OnClearTableData();
    // Makes the file (a PDF: its page at dpi, opened with the password) the
    // background; FALSE after message 61672 (the old background kept).
    BOOL LoadBackgroundFile(const QString& path, int nPage, int nDpi, const QString& password);
    // The same, asked for by the user (the dialog's Open): a PDF that ran
    // out of its time limit before is tried once more.
    BOOL OpenBackgroundFile(const QString& path, int nPage, int nDpi, const QString& password);
    // Turns the background by 90, 180 or 270 degrees counter-clockwise.
    void RotateBackground(int nDegrees);
    // Resamples the background to dpi on both axes; FALSE after message 62068.
    BOOL ChangeResolution(int nDpi);
    // Straightens by a further angle (degrees, counter-clockwise positive as
    // the skew dialog measures it), always from the unturned picture.
    BOOL ApplyDeskew(double dAngle);
    // The recognition itself: text objects in the cells found, within the
    // table ranges when there are some (which then go). A failure of the
    // finder ends the search and is returned (a RecogFailure); the ranges
    // from the one that failed on stay.
    WORD RecognizeTables(PFN_BmptoMem pfnBmptoMem);
    void AddRecognisedTexts(const CRect* rects, WORD count);
    void ResetSkew();
    // Deletes the table data and everything that shows it.
    void DeleteTableData();
    // The table object out of the undo history, the selection and the list, deleted.
    void RemoveTableObject();
    CBackgroundViewLink* m_pBackgroundLink = nullptr;   // set by the layout view

    // --- undo group stacks (layboarddoc_undo.cpp) ---
    void ClearUndoGroups();
    void ClearRedoGroups();
    // Ends the redo branch and pushes the finished group, which marks the
    // document modified; the document takes the group over.
    void AddUndoGroup(CUndoGroup* pGroup);
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    // The document's own actions: undoCreate takes over a new CDrawObjList of
    // the created objects, undoAttributes a SelectionSnapshot; undoDelete and
    // undoPaste list the selection; undoDeleteOutside copies a CDrawObjList.
    void RecordAction(int nKind, std::uintptr_t dwParam) override;
    void UndoStep() override;
    void RedoStep() override;
    void DeleteAction(CUndoAction* pAction, BOOL bUndoSide) override;
    // The state of the selected objects, for an attribute change's undo.
    SelectionSnapshot* SnapshotSelection();
    // Puts the snapshot's objects back as it recorded them (references to
    // field numbers that change follow) and keeps their present state in it.
    void SwapSnapshot(SelectionSnapshot* pSnapshot);
    // Takes one object out of every group and document action before the
    // caller destroys it.
    void PurgeObjectUndo(CDrawObj* pObj);
    // -1 the object is not named by the action, 0 taken out and others
    // remain, 1 taken out and the action is empty.
    int RemoveObjectFromAction(CUndoAction* pAction, CDrawObj* pObj);
    // Takes a drawing object's undo base out of every group and document
    // action (the objects of the actions that held it are destroyed).
    void PurgeUndoFor(CUndoHistory* pOwner);
    // Rotates the shapes of the list by a number of degrees as one undo step;
    // a list without shapes records nothing.
    // Turns none when a shape of the list could not be saved turned: the
    // user is told, as for a value the general page cannot take.
    void RotateSelectedShapes(const CDrawObjList& objects, int nDegrees);
    // Tells the user that the object cannot take the bounds (left, top,
    // width, height in pixels): the range, in the document's unit, of the
    // first of them that it cannot take, the others as far as that one.
    void ReportRefusedBounds(CDrawObj* pObj, const double target[4]);
    // The span of a left (nAxis 0) or top (1), in pixels, that `fits` takes
    // around `from`, shown in the document's unit.
    void ReportFittingRange(int nAxis, double from, const std::function<bool(double)>& fits);
    // The first stored object whose record its own reader refuses; NULL
    // when the document can be read back whole.
    CDrawObj* FindUnstorableObject();
    // The object's kind and place in the document's unit, for a message.
    QString DescribeObject(CDrawObj* pObj) const;
    CUndoGroupList& GetUndoGroups() { return m_undoGroups; }
    CUndoGroupList& GetRedoGroups() { return m_redoGroups; }

    // --- find and replace over the text objects (layboarddoc_find.cpp) ---
    // The Find and Replace commands open their dialog, modeless; a second
    // command brings the open one forward with a fresh search.
    void OnEditFind();
    void OnEditReplace();
    void OnUpdateEditFind(CCmdUI* pCmdUI);
    // The window the document's dialogs belong to: its views' frame, else
    // the application's main window.
    QWidget* GetDialogParent() const;
    // Prepares the text search and, with table data, the table's.
    void BeginSearch();
    void BeginTextSearch();
    // The next text object of the scope holding the word (selected and
    // scrolled into view); FALSE when none is left.
    BOOL FindNext(const WString& word, const SEARCHOPTIONS* pOptions);
    BOOL IsSearchListEmpty() const { return m_searchPending.isEmpty(); }
    // Only when no object is left: every searched object is searched again.
    BOOL RestartSearch();
    // One undo group; nothing is recorded when the current object no longer
    // holds the word.
    void ReplaceCurrent(const WString& word, const WString& replacement, const SEARCHOPTIONS* pOptions);
    // Every text object of the scope, each replaced once, as one undo group;
    // the number of objects changed.
    int ReplaceAll(const WString& word, const WString& replacement, const SEARCHOPTIONS* pOptions);

    // --- fixed words and input history (layboarddoc_fixwords.cpp) ---
    void OnFixWords();
    void OnUpdateFixWords(CCmdUI* pCmdUI);
    // The lines of a typed text that end with a line break go to the input
    // history, unless they are already a fixed word or in the history.
    void AddToInputHistory(const WString& text);
    // The lists a document file brought, within their limits (the oldest
    // entries dropped), as the profile would keep them.
    void TakeWordLists(const QStringList& fixWords, const QStringList& inputHistory);

    // --- guide lines (layboarddoc_guides.cpp) ---
    CGuideLine* AddGuide(double dPosition, BOOL bVertical);
    // The first guide whose band meets the 2 x 2 rectangle around the point.
    CGuideLine* GuideAt(CPoint point);
    CGuideLine* FindGuideNearRectX(const CRect& rect);
    CGuideLine* FindGuideNearRectY(const CRect& rect);
    CGuideLine* FindGuideNearX(CPoint point);
    CGuideLine* FindGuideNearY(CPoint point);
    // Deletes every guide line (the view's guide selection is emptied first).
    void DeleteAllGuides();

    // --- queries and accessors ---
    CImage* GetImage() const { return m_pImage; }
    CTable* GetTable() const { return m_pTable; }
    BOOL IsEmptyDocument() const { return m_pTable == nullptr && m_pImage == nullptr; }
    double GetVersion() const override { return m_dVersion; }
    BOOL IsCurrentFormat() const { return m_dLoadedVersion >= kCurrentDocVersion; }
    int GetUnit() const { return m_nUnit; }
    BOOL IsPrintTableAsShown() const override { return m_bPrintTableAsShown; }
    int GetCurRecord() const override { return m_nCurRecord; }
    BOOL IsSnapToGrid() const { return m_bSnapToGrid; }
    void SetSnapToGrid(BOOL b) { m_bSnapToGrid = b; }
    BOOL IsSnapToGuide() const { return m_bSnapToGuide; }
    int GetSnapCorner() const { return m_nSnapCorner; }
    void SetSnapCorner(int n) { m_nSnapCorner = n; }
    BOOL IsGuideLocked() const override { return m_bGuideLocked; }
    BOOL IsGuidesShown() const { return m_bGuidesShown; }
    void SetGuidesShown(BOOL b) { m_bGuidesShown = b; }
    BOOL IsGridShown() const { return m_bGridShown; }
    // The spacing the grid dots and snapping use: the stored one, but never
    // below 4 pixels.
    void GetGridSpacing(double& dx, double& dy) const
    {
        dx = m_dGridX > 4.0 ? m_dGridX : 4.0;
        dy = m_dGridY > 4.0 ? m_dGridY : 4.0;
    }
    COLORREF GetGridColor() const { return m_clrGrid; }
    int GetGridPosition() const { return m_nGridPosition; }
    BOOL IsRulerShown() const { return m_bShowRulers; }
    void SetRulerShown(BOOL b) { m_bShowRulers = b; }
    double GetWidthRate() const { return m_dWidthRate; }
    double GetHeightRate() const { return m_dHeightRate; }

    // The "Print" section of the profile.
    void LoadPrintSettings();
    void SavePrintSettings();

    // --- table binding, calculated fields and records (layboarddoc_binding.cpp) ---
    // Pages of a layout print.
    int GetPrintPageCount() const;
    // Nothing changes while the table data has no rows.
    void SetCurrentRecord(int nRecord);
    // Bound text objects from the table's current row, then the calculated
    // fields and the table object, which refills those cells as the screen
    // shows them; then the document is marked modified, unless told not to.
    void ApplyRecord(const CRecordCells& cells, RecordMark mark = RecordMark::Modified);
    void CheckColumnBindings();
    // Text objects from a block of table cells (left/top/right/bottom = first
    // column/first row/last column/last row, 0-based); the number made.
    int CreateTextBlock(const CRect& cells, int x, int y, int cx, int cy, int gapX, int gapY);
    void RenumberField(int nOld, int nNew);

    // --- print-position calibration ---
    // The offsets in inches.
    void GetPrintOffset(double* pHorizontal, double* pVertical) const;
    // Offsets in the unit; both scales become 1.0.
    void SetPrintPosition(double horizontal, double vertical, int unit);
    // Print scales are kept within 0.100 to 10.000; others read as 1.0.
    static BOOL IsValidPrintRate(double rate);
    static double CheckedPrintRate(double rate);
    // A print offset within +-kMaxPrintMove of its unit, otherwise 0.
    static constexpr double kMaxPrintMove = 10000.0;
    static double CheckedPrintMove(double move);
    // The layout view's print, calibration and table-object commands: the
    // document receives them and hands them on (set by the layout view).
    CCmdTarget* m_pLayoutCommands = nullptr;
    // While set, calculated fields leave the table alone (during a print
    // merge the table's current row must not take the pages' values).
    BOOL m_bNoTableWrite = FALSE;

    // --- what the layout objects see of the document ---
    CObjectView* GetView() override { return m_pObjectView; }
    CObjectTable* GetObjectTable() override;
    SpreadSheet* GetCalcSheet() override { return m_pCalcSheet; }
    BOOL GetImageSize(CSize* pSize) const override;
    int GetHandleSize() const override { return m_nHandleSize; }
    BOOL IsShowFieldInfo() const override { return m_bShowFieldInfo; }
    void Recalculate(BOOL bNoRedraw) override;
    void RecordCreation(CDrawObj* pObj) override;

    // --- table data (layboarddoc_table.cpp) ---
    // New table data of the size the user gives (the new-data command).
    void OnNewTableData();
    // Takes the table over as the document's table data (the old one is
    // deleted) and shows it.
    void ReplaceTable(CTable* pTable);

    // --- members, in this order ---
    CTableView* m_pTableView = nullptr;   // set by the table view
    CLayboardView* m_pView = nullptr;     // set by the layout view
    // The layout view as the objects see it, set with m_pView.
    CObjectView* m_pObjectView = nullptr;
    // The table view's hidden calculation sheet, set with m_pTableView.
    SpreadSheet* m_pCalcSheet = nullptr;
    int m_nStretchFormat = 0;
    double m_dConfirmedHorMove = 0.0;
    double m_dConfirmedVerMove = 0.0;
    int m_nConfirmedUnitMode = 0;
    double m_dHorMove = 0.0;
    double m_dVerMove = 0.0;
    int m_nUnitMode = 0;
    BOOL m_bUnderlineState = FALSE;
    BOOL m_bItalicState = FALSE;
    BOOL m_bBoldState = FALSE;
    int m_nCurRecord = 0;
    BOOL m_bShowFieldInfo = FALSE;
    int m_nHandleSize = 3;
    CDrawObjList m_objects;               // owned, in drawing order
    CGuideList m_guides;                  // owned
    QStringList m_fixWords;               // fixed texts ("FixWord"/"History")
    QStringList m_inputHistory;           // recently typed texts ("FixWord"/"Init")
    BOOL m_bGuidesShown = FALSE;
    BOOL m_bGuideLocked = FALSE;
    COLORREF m_clrGrid = RGB(50, 100, 50);
    int m_nReserved1 = 1;
    double m_dGridY = 10.0;
    double m_dGridX = 10.0;
    int m_nGridPosition = 1;              // 0 in front of the objects, 1 behind
    BOOL m_bGridShown = FALSE;
    BOOL m_bShowRulers = FALSE;
    BOOL m_bSnapToGuide = FALSE;
    BOOL m_bSnapToGrid = FALSE;
    int m_nSnapCorner = 0;
    int m_nUnit = 0;                      // UnitCode
    int m_nReserved2 = 5;
    BOOL m_bPrintTableAsShown = TRUE;
    CUndoGroupList m_undoGroups;          // owned, newest first
    CUndoGroupList m_redoGroups;          // owned, newest first
    BOOL m_bPrintPosPending = FALSE;
    CImage* m_pImage = nullptr;           // owned
    CTable* m_pTable = nullptr;           // owned
    BYTE m_bPrintBackground = 0;
    int m_nNextNumber = 0;
    BOOL m_bAutoSizeState = FALSE;
    CDrawObj* m_pSearchObject = nullptr;
    CDrawObjList m_searchPending;
    CDrawObjList m_searchDone;
    double m_dSkewAngle = 0.0;
    HGLOBAL m_hPreDeskewDib = nullptr;
    HGLOBAL m_hCopyData = nullptr;
    HGLOBAL m_hTextCopy = nullptr;
    UINT m_cfObjects = 0;
    double m_dWidthRate = 1.0;
    double m_dHeightRate = 1.0;
    double m_dObjWidthRate = 1.0;
    double m_dObjHeightRate = 1.0;
    double m_dObjHorMove = 0.0;
    double m_dObjVerMove = 0.0;
    int m_nObjUnitMode = 0;
    double m_dVersion = kCurrentDocVersion;
    double m_dLoadedVersion = kCurrentDocVersion;
    CImage* m_pPreloadImage = nullptr;
    CTable* m_pPreloadTable = nullptr;
    BOOL m_bSkipPreloadTable = FALSE;
    // The first string of an earlier edition's file: its version, or the
    // table folder of a file without one.
    QString m_strEarlierFirstString;
    // Counts the deletions of the contents (whether an open got as far).
    int m_nContentsGeneration = 0;
    // Spreadsheet-style names of the first 256 table columns, "A" to "IV".
    QStringList m_columnNames;
    // The layout view as the document file sees it (set by the view); while
    // there is none, the view's stored settings are kept here.
    CLayoutViewLink* m_pViewLink = nullptr;
    BOOL m_bFitPage = FALSE;
    int m_nZoomNum = 1;
    int m_nZoomDen = 1;

private:
    // The folder of the last save that failed because it let no file be made
    // there (empty for another failure).
    QString m_strSaveRefusedFolder;
    // The object, named for the user, that stopped the last save because its
    // record could not be read back (empty for another failure).
    QString m_strSaveRefusedObject;
    void RegisterFileCommands();
    void RegisterBackgroundCommands();
    // The background changed: the view follows.
    void BackgroundChanged();
    // The bulk-text grid left the document: its prompt leaves the status bar.
    void TextGridGone();
    void RegisterBindingCommands();
    struct FieldSheet;
    static WString FieldCellText(CDrawObj* pObj);
    void WriteFieldCell(FieldSheet& sheet, CDrawObj* pObj);
    void ReadFieldValue(FieldSheet& sheet, CDrawObj* pObj);
    BOOL SettleField(FieldSheet& sheet, CDrawObj* pObj);
    void RegisterUndoCommands();
    // What follows every undo and redo of a group.
    void AfterUndoStep();
    void RegisterGuideCommands();
    void RegisterTableCommands();
    void RegisterTableDataCommands();
    void RegisterSearchCommands();
    // Takes an object out of the search lists before it leaves the document.
    void ForgetSearchObject(CDrawObj* pObj);
    QPointer<QDialog> m_pSearchDlg;
    // The object commands (layboarddoc_commands.cpp).
    void RegisterObjectCommands();
    QList<CDrawObj*> SelectedObjects() const;
    void FocusLayoutView();
    // The in-place editor, when open, takes the edited object's new font.
    void RefreshDirectEdit();
    BOOL& FontFlagState(UINT id);
    void ApplyFontFlag(UINT id);
    void OnShowFieldInfo();
    void OnFontSizeStep(int nStep);
    void OnFontSizeAuto();
    void SelectObjectsOfKind(int nKind);
    // Out of the undo state, the selection and the list, then destroyed.
    void DestroyTextGrid(CDrawObj* pGrid);
    // The save question before New and Open: FALSE ends the command.
    BOOL AskSaveChanges(BOOL* pAnsweredNo);
    void EndDirectEdit();
    // Before a save or the question whether to save: the text the screen
    // shows in the layout's editor and in a cell being edited goes into the
    // document.
    void EndEdits();
    void ReadDocument(CArchive& ar);
    void WriteDocument(CArchive& ar);
    // Deletes the image and table data (both may be of a type not complete
    // in the header).
    void FreeImageAndTable();
};

// The clipboard format of copied drawing objects.
inline constexpr const char kDrawObjClipFormat[] = "ORVN2_DRAWOBJ_CLIP_FORMAT";
