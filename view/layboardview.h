#pragma once
// The layout view: the background image at an integer zoom ratio with the
// objects, the grid and the guide lines over it; the selection of objects and
// of guide lines; the exact mapping between window pixels and document
// coordinates (pixels of the background image); scrolling and zoom; the link
// to the rulers; the context menu.
#include <QList>
#include <functional>
#include "app/bgcommands.h"
#include "app/layoutviewlink.h"
#include <QTimer>
#include "app/mainfrm.h"
#include "image/twainsession.h"
#include "objects/services.h"
#include "objects/wstringcoll.h"
#include "platform/cursors.h"
#include "platform/gdiobj.h"
#include "platform/scrollview.h"
#include "table/columndrag.h"

class CDrawObj;
class CGuideLine;
class CLayboardDoc;
class CRulerBar;
class CMainFrame;
class CDrawTextPropSheet;
class CImage;
struct CPrintInfo;
class QPrinter;
class CDrawBookPropSheet;
class CTextEditWnd;
class CUndoGroup;
class QKeyEvent;

// Lists handed with hints 2 and 3 (the selections are such lists too).
class CDrawObjPtrList : public CObject, public QList<CDrawObj*> {
};
class CGuidePtrList : public CObject, public QList<CGuideLine*> {
};

// The screen's colour around the picture and without one.
inline constexpr COLORREF kViewGrey = RGB(160, 160, 160);

// What sets one output of a page apart. Everything else is drawn alike for
// the screen, the printer and its preview, print to image and the
// calibration's preview, so what the preview shows is what prints.
struct CPageOutput {
    // The screen: grey behind the picture, the objects as shown, the grid and
    // the guide lines. Otherwise paper: white, the objects as printed.
    BOOL bScreen = FALSE;
    // The checked record merged into the bound objects first; 0 leaves the
    // texts as they are.
    int nRecord = 0;
    // The background image is drawn.
    BOOL bBackground = TRUE;
    // Paper starts white; the calibration's preview starts from the form it
    // drew where the paper carries it.
    BOOL bBlankPaper = TRUE;
    // The calibration's test figure in place of the layout.
    BOOL bTestSheet = FALSE;
    // The part of the page drawn, in logical units; null: the device's clip
    // box grown by 10 units on every side.
    const CRect* pArea = nullptr;
};

enum UpdateHint {
    hintRedrawAll = 0,
    hintRedrawItem = 1,
    hintRedrawList = 2,
    hintDropFromSelection = 3,
};

class CLayboardView : public CScrollView,
                      public CTwainSession,
                      public CFrameLayoutView,
                      public CObjectView,
                      public CColumnDropTarget,
                      public CBackgroundViewLink {
public:
    explicit CLayboardView(QWidget* parent = nullptr);
    ~CLayboardView() override;

    CLayboardDoc* GetDocument() const;
    CMainFrame* GetMainFrame() const;

    // --- the framework's view ---
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnPrepareDC(CDC* pDC, BOOL bPrinting = FALSE) override;
    void OnDraw(CDC* pDC) override;

    // --- coordinates (in place) ---
    void ClientToDoc(CPoint& point) override;
    void ClientToDoc(CRect& rect);
    void DocToClient(CPoint& point) override;
    void DocToClient(CRect& rect) override;

    // --- redrawing ---
    void NotifyUpdate(CView* pSender, int nHint, CObject* pItem, BOOL bGuide) override;
    virtual void OnUpdateHint(CView* pSender, int nHint, CObject* pItem, BOOL bGuide);
    void InvalidateObject(CDrawObj* pObj) override;
    void InvalGuide(CGuideLine* pGuide) override;
    void InvalidateAll() override { Invalidate(TRUE); }
    void DrawObjects(CDC* pDC, BOOL bPrinting);
    void DrawGrid(CDC* pDC);

    // --- selection ---
    virtual BOOL IsSelected(const CObject* pItem, BOOL bGuide) const override;
    void Select(CDrawObj* pObj, BOOL bAdd) override;
    void SelectWithinRect(CRect rect, BOOL bAdd);
    void Deselect(CDrawObj* pObj);
    void RemoveFromSelection(CDrawObj* pObj) override;
    void RemoveGuideFromSelection(CGuideLine* pGuide);
    BOOL IsDraggingSelection() const;

    // --- zoom and scrolling ---
    void ZoomActualSize();
    void ZoomFitPage();
    void RefitPage() { ZoomFitPage(); }
    void ApplyZoom();
    void KeepSelectionInView(int cx, int cy);
    void UpdateScrollSizes();
    void ScrollToObject(CDrawObj* pObj) override;
    void OnUpdateZoomActual(CCmdUI* pCmdUI);
    void OnUpdateZoomFit(CCmdUI* pCmdUI);
    void FitHeight();
    // The zoom as the document file stores it.
    void SetZoom(int nNum, int nDen, BOOL bFitPage);

    // --- rulers ---
    void ToggleRulers();
    void OnUpdateRulers(CCmdUI* pCmdUI);
    void ShowRulerBars(BOOL bShow) override;
    void UpdateRulerScale();
    void SyncRulers();
    // The frame's ruler bars (made on first use); nullptr without a frame.
    CRulerBar* GetRulerBar(BOOL bVertical) const;
    // The red marks at the mouse, in client coordinates.
    void SetRulerCursor(CPoint point);
    void RegisterGridCommands();
    // The two bars while the rulers are shown over an image.
    BOOL ShownRulers(CRulerBar** horz, CRulerBar** vert) const;
    void OnFrameLayoutChanged(int nLayout) override;

    // --- in-place editing (directedit.cpp; the editor is texteditwnd.*) ---
    // Editing means exactly that the editor's window exists.
    BOOL IsDirectEditing() override { return m_wndEdit != nullptr; }
    void StartDirectEdit(CDrawObj* pObj);
    // Writes the edited text to the object it was opened on (one undo step)
    // and closes the editor.
    void EndDirectEdit() override;
    // While editing: the editor shows a text other than its object's.
    BOOL DirectEditChanged();
    void RefreshDirectEdit() override;
    void MoveDirectEdit(CDrawObj* pObj);
    // While editing: the caret at a client point of the view.
    void PlaceDirectEditCaret(CPoint point);
    int GetTextDblClickMode() const { return m_nTextDblClickMode; }
    CTextEditWnd* GetEditWnd() const { return m_wndEdit; }
    BOOL IsDirectEditObject(CDrawObj* pObj) override;
    void OnDirectEdit();
    void OnUpdateDirectEdit(CCmdUI* pCmdUI);
    // Empties the selected texts (and their bound cells), one undo step.
    void OnClearText();
    void OnUpdateClearText(CCmdUI* pCmdUI);
    BOOL IsRulerShown() override;
    int GetDragHandle() const override;
    void SetSelectTool() override;
    void GetZoom(int* pNum, int* pDen, BOOL* pFitPage) override;
    // A click of a zoom tool at a document point.
    void ZoomStepAt(CPoint p, BOOL bIn);
    // The cursor of the current zoom tool (303 zoom out, 304 zoom in, 310 at
    // the limit) with Ctrl held or not; null for another tool.
    HCURSOR ZoomCursor(BOOL bCtrl) const;
    void ApplyBarZoom(int nNum, int nDen) override;

    // --- what the objects see of the view ---
    int GetZoomNum() const override { return m_nZoomNum; }
    int GetZoomDen() const override { return m_nZoomDen; }
    CPoint GetScrollPosition() const override { return CScrollView::GetScrollPosition(); }
    CSize GetTotalSize() const override { return CScrollView::GetTotalSize(); }
    CRect GetClientRect() const override { return CScrollView::GetClientRect(); }
    void ScrollToPosition(CPoint pt) override { CScrollView::ScrollToPosition(pt); }
    void OnFontFitted(CDrawObj* pObj, int nHeight) override;

    // --- scanning (scanning.cpp) ---
    BOOL ScanImage();
    void OnSelectSource();
    // Writes the scanner's DIB as a BMP file with the last transfer's
    // resolution; FALSE when the DIB is not sound or the file cannot be written.
    BOOL SaveDibToFile(const QString& path, HGLOBAL hDib);
    // Makes this view the one that scans the calibration's test sheet.
    void InstallTestSheetScanner(BOOL bInstall);

    // --- what the background commands see of the view ---
    void OnBackgroundChanged() override;
    void RefitIfFitted() override;
    void FocusAndFitPage() override;
    void RemoveGuideSelection() override;
    void RealizeImagePalette(CImage* pImage) override;
    void ScanFromDocument() override { ScanImage(); }
    BOOL RunGridDialog(QWidget* pParent, int* pPitchX, int* pPitchY, COLORREF* pColor) override;
    // --- printing, print to image and calibration (printing.cpp) ---
    void PrintLayout();
    void PrintPreview();
    void SavePrintImage();
    BOOL RenderPrintImage(const QString& strPath);
    // Page range and print dialog (none in preview); FALSE when cancelled.
    BOOL OnPreparePrinting(CPrintInfo* pInfo);
    // The page's record and the calibrated (or test-sheet) mapping.
    void OnPreparePrinterDC(CDC* pDC, CPrintInfo* pInfo);
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The page drawing of every output, over the mapping the device has.
    void DrawPage(CDC* pDC, const CPageOutput& output);
    // The calibrated paper mapping onto a device of nDpiX x nDpiY pixels per
    // inch: stretched by the stretch format, the offsets inches on paper.
    void SetPaperMapping(CDC* pDC, int nDpiX, int nDpiY);
    // The mapping of print to image onto a bitmap at the picture's resolution
    // nDpiX x nDpiY: the rates and the offsets as they are, no stretching.
    void SetPrintImageMapping(CDC* pDC, int nDpiX, int nDpiY);
    // The printer branch of OnDraw: the page of the document's current record.
    void DrawPrintedPage(CDC* pDC);
    // One page of a print job: its record, its mapping and its drawing, on a
    // printer, the preview's printer or any other device at its resolution.
    void PrintPage(CDC* pDC, CPrintInfo* pInfo);
    void DrawTestSheet(CDC* pDC);
    void SaveObjectTexts();
    void RestoreObjectTexts();
    void MergeRecordTexts(int nRecord);
    // The framework's print command: dialog, pages, end. TRUE when at least
    // one page was printed.
    BOOL RunPrintJob();
    // Draws the job's pages on the printer; the preview draws each page as
    // it shows it, through PrintPage as this does.
    void PrintPages(QPrinter* pPrinter, CPrintInfo* pInfo);
    void OnAutoPrintPos();
    // The scan of a printed test sheet; clears the test-sheet state.
    void AnalyzeTestSheet(CImage* pScan);
    BOOL IsTestSheetDue() const { return m_bTestSheet; }
    void OnPrintPosition();
    void LoadTableLinkPrint();
    void SaveTableLinkPrint();
    // --- mouse (layboardview_mouse.cpp; the tools are in mousetool.cpp) ---
    // The view keeps the pointer while a button drags; a release outside the
    // window still reaches it.
    void SetCapture() { m_bCapture = TRUE; }
    void ReleaseCapture() { m_bCapture = FALSE; }
    BOOL HasCapture() const { return m_bCapture; }
    void SetViewCursor(HCURSOR cursor);
    // Draws or erases (XOR) a dotted focus rectangle in client pixels.
    void ToggleFocusRect(const CRect& rcClient);
    // Drops every transient drag figure.
    void ClearOverlay();
    // Sends a command through the frame's route (the view first).
    void SendViewCommand(UINT id);
    QList<CDrawObj*> GetSelectedObjects() const override { return m_selection; }
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    // Shift pressed or released while a tool drags.
    void OnShiftKey(BOOL bDown);
    // Ctrl pressed or released: with a zoom tool and the mouse over the
    // window, its cursor for the new state; TRUE when it took the key.
    BOOL OnZoomCtrlKey(BOOL bDown);
    // A table column dragged with the right button from the table view, over
    // the view and dropped on it (client pixels).
    void OnColumnDragOver(CPoint point);
    void OnColumnDrop(CPoint point);
    BOOL IsColumnDropPoint(const QPoint& globalPos) const override;
    void ColumnDragOver(const QPoint& globalPos) override;
    void ColumnDrop(const QPoint& globalPos) override;
    // The table view's right-button column drag: its grid column, 0 when
    // none runs (or there is no table view).
    int GetColumnDrag() const;
    // The tool commands of the view.
    void OnToolSelect();
    void OnToolGuide();

    // --- snapping and guide lines (snapping.cpp) ---
    // Document coordinates in and out; delta is the mouse's move since the
    // last point.
    CPoint SnapMoveRect(CPoint ptDoc, CSize delta);
    CPoint SnapResizeRect(CPoint ptDoc, CSize delta, int nHandle);
    CPoint SnapPoint(CPoint ptDoc);
    void DrawGuides(CDC* pDC, BOOL bPrinting);
    void SelectGuide(CGuideLine* pGuide, BOOL bAdd) override;
    void SelectGuidesWithinRect(CRect rcClient, BOOL bAdd);
    // A ruler's press asks for a new guide line at the next mouse move.
    BOOL StartGuideFromRuler(BOOL bVertical);
    BOOL IsGuideFromRuler();
    void RemoveDraggedGuide();

    // --- arrangement and keys (arrange.cpp) ---
    void RegisterArrangeCommands();
    // Bring the head of the selection to the front (drawn last) or the back.
    void ChangeStacking(BOOL bToFront);
    // One object's part in an arrangement: the action it records and the
    // bounds it gets (none for an object that only records).
    struct ArrangedObject {
        CDrawObj* obj;
        int nUndoKind;
        bool bMoves;
        int bounds[4];
    };
    // Every object takes its bounds, in one undo group, or, when one of them
    // could not be saved so, none moves and the user is told as the general
    // page tells of a value an object cannot take.
    void ApplyArrangement(const QList<ArrangedObject>& parts, BOOL bErase);
    // By the last selected object: 0 top, 1 bottom, 2 left, 3 right edges,
    // 4 same size, 5 same width, 6 same height.
    void AlignSelection(int nMode);
    void CentreSelection(BOOL bVertical);
    void DistributeSelection(BOOL bVertical);
    // Positive degrees turn counter-clockwise.
    void RotateShapes(int nDegrees);
    void OnFixAll();
    void OnTransparentAll();
    void OnTransparentSelection();
    void OnFixSelection();
    void MoveSelectionBy(int dx, int dy);
    // The part of a move by d that every selected object takes and stays
    // within the coordinates a record may hold: the selection moves as one
    // and stops at the edge.
    CSize FittingSelectionShift(CSize d) const;
    // TRUE when the key was the view's (no default processing follows).
    BOOL OnArrangeKeyDown(QKeyEvent* event);
    void OnArrangeKeyUp(QKeyEvent* event);

    // --- the object clipboard and edit commands (editcommands.cpp) ---
    void RegisterEditCommands();
    void OnEditClear();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditCopyText();
    void OnEditPasteText();
    void OnDeleteOutside();
    // Objects that share no pixel with the background image, in list order.
    QList<CDrawObj*> ObjectsOutsideImage() const;
    // --- attribute sheets (sheetcommands.cpp; the sheets come with their own code) ---
    // The kind every selected object has, else -1.
    int GetSelectionKind() const;
    void OnEditProperties();
    void OnGeneralAttributes();
    void RegisterSheetCommands();
    // Ends in-place editing and runs the sheet on a non-empty selection.
    void RunSheetCommand(BOOL bGeneral);

    // --- small state operations ---
    void SetNewUndoStep(BOOL b) { m_bNewUndoStep = b; }
    BOOL IsNewUndoStep() const { return m_bNewUndoStep; }
    CPoint GetLastClickPoint() const { return m_ptLastClick; }
    void SetLastClickPoint(CPoint pt) { m_ptLastClick = pt; }
    void SetDragMode(int n) { m_nDragMode = n; }
    int GetDragMode() const { return m_nDragMode; }
    void SetGuideDrag(BOOL b) { m_bGuideDrag = b; }
    BOOL IsGuideDrag() const { return m_bGuideDrag; }
    void ResetDisplayModes()
    {
        m_bAllFixed = FALSE;
        m_bAllTransparent = FALSE;
    }

    // --- members, in this order ---
    CDrawTextPropSheet* m_pTextSheet = nullptr;
    CDrawBookPropSheet* m_pBookSheet = nullptr;
    BOOL m_bFitPage = FALSE;
    // The frame shows the table pane alone: no rulers beside a hidden form.
    BOOL m_bTableAlone = FALSE;
    CDrawObjPtrList m_selection;
    CGuidePtrList m_guideSelection;
    int m_nZoomDen = 1;
    int m_nZoomNum = 1;
    BOOL m_bTestSheet = FALSE;
    BOOL m_bActive = FALSE;
    WORD m_nFoundRects = 0;
    BOOL m_bGuideDrag = FALSE;
    BOOL m_bRulerGuidePending = FALSE;
    BOOL m_bRulerGuideVertical = FALSE;
    int m_nTextDblClickMode = 0;
    CWStringList m_savedTexts;
    BOOL m_bNewUndoStep = TRUE;
    int m_nDragMode = 0;
    BOOL m_bAllTransparent = FALSE;
    CPoint m_ptLastClick{0, 0};
    BOOL m_bAllFixed = FALSE;
    CRect m_rcEdit;
    // The in-place editor while it is open.
    CTextEditWnd* m_wndEdit = nullptr;
    // The TableLinkPrint settings, kept for the table printing.
    int m_nTlpAutoSet = 1, m_nTlpRowCount = 5, m_nTlpXPos = 0, m_nTlpYPos = 0;
    int m_nTlpWidth = 100, m_nTlpHeight = 30, m_nTlpVerGap = 0, m_nTlpHorGap = 0;
    BOOL m_bCapture = FALSE;
    // The Shift key is down (its auto-repeat does not start the tool's
    // constraint again; the rotations turn by 15 degrees).
    BOOL m_bShiftDown = FALSE;
    // The right button's press ended the bulk-text grid: the context menu
    // that the same click brings is not shown.
    bool m_bRightPressTaken = false;

protected:
    void OnCloseRequest() override;
    void OnImage(HGLOBAL hDib) override;
    void OnError(int nWhat) override;

    void OnScroll(BOOL bHorz) override;
    void OnEndScroll(BOOL bHorz) override;
    void OnSize(int cx, int cy) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // What the document file reads and writes of this view: its zoom, the
    // whole-page flag and the in-place edit.
    class DocumentLink : public CLayoutViewLink {
    public:
        explicit DocumentLink(CLayboardView& view) : m_view(view) {}
        BOOL IsFitPage() const override { return m_view.m_bFitPage; }
        void SetFitPage(BOOL bFit) override { m_view.m_bFitPage = bFit; }
        int GetZoomNum() const override { return m_view.m_nZoomNum; }
        int GetZoomDen() const override { return m_view.m_nZoomDen; }
        void SetZoom(int nNum, int nDen) override { m_view.SetZoom(nNum, nDen, m_view.m_bFitPage); }
        void ResetDisplayModes() override { m_view.ResetDisplayModes(); }
        BOOL IsDirectEditing() const override { return m_view.m_wndEdit != nullptr; }
        BOOL DirectEditChanged() const override { return m_view.DirectEditChanged(); }
        void EndDirectEdit() override { m_view.EndDirectEdit(); }

    private:
        CLayboardView& m_view;
    };
    DocumentLink m_documentLink{*this};

    void RegisterPrintCommands();
    // Ends in-place editing; FALSE after the message when there is no printer.
    BOOL BeginPrinterCommand(UINT nNoPrinterMessage);
    BOOL HasImage() const;
    CSize ImageSize() const;
    // A client device context prepared for the screen.
    void PrepareClientDC(CDC* pDC);
    void ShowContextMenu(const QPoint& globalPos);
    // The back buffer of the last paint, black again: a fresh one of that size
    // would cost more in new memory than the whole drawing.
    BOOL PrepareBackBuffer(CDC* pDC, int width, int height);

    CBitmap m_backBuffer;
    // Moves the drag on while the pointer rests outside the window, so the
    // view scrolls on.
    QTimer* m_pAutoScroll = nullptr;
    UINT m_nLastMoveFlags = 0;
    CPoint m_ptLastMove;
    void RegisterMouseCommands();
    void RegisterDirectEditCommands();
    void OnAutoScroll();
    void CommitArrangement(CUndoGroup* group, BOOL bErase);
    // Flips the state and gives it to every object of the document.
    void ToggleAll(BOOL& bState, const std::function<void(CDrawObj*, BOOL)>& apply);
};
