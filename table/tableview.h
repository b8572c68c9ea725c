#pragma once
// The table view: the right pane of the main frame's splitter. It shows the
// document's table data in the table grid, keeps its own record of the
// selected block, turns the menu, toolbar, context-menu and key commands
// into operations on the table, answers the grid's events, zooms and sizes
// the cells, and starts the right-button drag that binds a column to a text
// object of the layout. It holds three hidden sheets besides: the Excel
// worker, the print sheet and the calculation sheet.
//
// Grid coordinates throughout: row 0 and column 0 are the headers, column 1
// the check marks, data from column 2 and row 1 (row 1 is the item-name row
// while that is on).
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>
#include "components/grid/spreadgrid.h"
#include "components/grid/spreadsheet.h"
#include "objects/wstring.h"
#include "platform/docview.h"
#include "table/columndrag.h"
#include "table/tabledlgs.h"
#include "table/tableprint.h"
#include "table/tableviewhost.h"

class CDrawObj;
class CTable;
class CZoomToolBar;


class CTableView : public QWidget, public CView, public CTableProgress {
public:
    explicit CTableView(QWidget* parent = nullptr, CTableViewHost* host = nullptr);
    ~CTableView() override;

    QWidget* GetWidget() override { return this; }
    void OnInitialUpdate() override;
    // The grid shows the document's table data as it now is (or hides).
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

    void SetHost(CTableViewHost* host) { m_pHost = host; }
    // The same, the view owning the host.
    void AdoptHost(std::unique_ptr<CTableViewHost> host)
    {
        m_ownedHost = std::move(host);
        m_pHost = m_ownedHost.get();
    }
    CTableViewHost* GetHost() const { return m_pHost; }

    // --- what other parts call
    // Progress of table loading: 1..100 shows the load window (the first
    // call opens it), anything else closes it. FALSE once the user
    // cancelled the load.
    BOOL ShowProgress(int percent) override;
    // Fits every cell to its text, but for the sizes set by hand: 0 done,
    // -1 refused (more than 600000 cells).
    int AutoFitCells();
    // The fitting that the document posts after loading table data or
    // opening a document: from the event loop, AutoFitCells, or the message
    // that there are too many cells. Sizes set by hand stay: they were saved
    // to be kept. The document's modified flag is left.
    void PostLoadedFit();
    // Rescales the table's fonts and cell sizes; FALSE outside 10..300.
    BOOL SetZoom(int percent);
    void SetZoomPercent(int percent) { m_nZoom = percent; }
    int GetZoomPercent() const { return m_nZoom; }
    void SelectBlock(int col1, int col2, int row1, int row2);
    BOOL HasTableData() const;
    // Table printing: the setup sheet (the document marked modified on OK),
    // the preview (its print button prints), the print of the view's block.
    void TablePrintSetup();
    void TablePrintPreview();
    void TablePrint();

    // --- the column-binding drag (the table's half): while the right
    // button dragged from a data column's header, the grid column (2 on);
    // 0 when no drag runs. Over the layout (the document's view that is a
    // column drop target) the moves and the release go to it.
    int GetDragColumn() const { return m_nDragColumn > 1 ? m_nDragColumn : 0; }
    // The layout view's drop over a text object: binds it to the dragged
    // column, has the document apply the record, restores the arrow and ends
    // the drag. FALSE (the drag still ended) when no drag ran or the object
    // is no text object.
    BOOL BindDraggedColumn(CDrawObj* pObj);
    void EndColumnDrag();

    SpreadGrid* GetGrid() const { return m_wndGrid; }

    // --- members (grid coordinates)
    SpreadGrid* m_wndGrid = nullptr;  // control 1144
    SpreadSheet m_wndExcelGrid;       // 1236
    CTablePrinting m_printing;        // the print sheet 1237 and the printer
    SpreadSheet m_wndCalcSheet;       // 1238
    std::unique_ptr<CTableLoadProgressDlg> m_dlgLoadProgress;
    int m_nDragColumn = 0;
    // Where the right button went down on the header, and whether the
    // pointer has since moved far enough for the drag to have begun.
    QPoint m_ptDragStart;
    bool m_bColumnDragging = false;
    int m_nZoom = 100;
    int m_nMenuRow = 0;
    int m_nMenuCol = 0;
    // The text of the cell whose edit is open, as it was when the edit began.
    WString m_editBefore;
    int m_nSelCol1 = 0, m_nSelCol2 = 0;
    int m_nSelRow1 = 0, m_nSelRow2 = 0;
    BOOL m_bClickOutside = FALSE;
    int m_nEnterAction = 2;
    BOOL m_bButtonUp = TRUE;
    static BOOL s_bCheckAllClick;

    // --- commands (public for the frame's route and the tests)
    void OnTableCopy();
    void OnTableCut();
    void OnTableClear();
    void OnTablePaste();
    void OnInsertColumn();
    void OnAddColumn();
    void OnDeleteColumns();
    void OnInsertRow();
    void OnAddRow();
    void OnDeleteRows();
    void OnTableUndo();
    void OnTableRedo();
    void OnAutoFitCells();
    void OnCellSize();
    void OnEnterAction(int action);
    void OnItemNameRow();
    void OnZoomIn();
    void OnZoomOut();

    // --- grid events
    void OnGridClick(int col, int row);
    void OnGridBlockSelected(int col, int row, int col2, int row2);
    void OnGridRightClick(short clickType, int col, int row, int x, int y);
    void OnGridButtonClicked(int col, int row, short state);
    void OnGridCellChanged(int col, int row);
    void OnGridEditMode(int col, int row, short mode, BOOL changed);
    void OnGridKeyDown(short* keyCode, short shift);
    void OnGridMouseDown(short button, short shift, int x, int y);
    void OnGridMouseMove(short button, short shift, int x, int y);
    void OnGridMouseUp(short button, short shift, int x, int y);
    // The grid's cursor or selection moved, by whatever means: the view's
    // selection rectangle becomes what the grid shows, so that the block
    // commands act on it.
    void OnGridSelectionChanged();
    // The context menu for the last right-clicked cell, at a screen point;
    // the menu shown (already closed), NULL when none applies.
    void OnContextMenu(QPoint screenPos);
    // The menu that the last context menu opened (tests read its items); it
    // lives until the next one.
    QMenu* GetLastContextMenu() const { return m_pLastMenu; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTable* Table() const;
    SpreadSheet* Sheet() const;
    void RegisterCommands();
    // The block commands refuse a selection that starts in the item-name
    // row, the check column or the headers.
    BOOL SelectionRefused() const;
    // More than 600000 cells to fit: says so.
    bool FitRefused() const;
    int FirstDataRow() const;
    void ApplyAll();
    void AfterGrow(BOOL grown, bool column, int index);
    void FormatNewColumn(int col);
    void FormatNewRow(int row);
    void FormatFirstRow();
    void NewCellFormat(int col1, int row1, int col2, int row2);
    void EnterTarget(int* col, int* row) const;
    // The selection rectangle for a block of the grid (-1 for whole rows or
    // columns), kept out of the headers, the check marks and the item-name
    // row.
    void FollowBlock(int c1, int r1, int c2, int r2);
    void FillCheckColumn(const QString& value);
    void UpdateGridCursor(bool drag);
    // The document's view that takes the column drop at the point.
    CColumnDropTarget* DropTargetAt(const QPoint& globalPos) const;
    void AttachSheet();

    CTableViewHost* m_pHost = nullptr;
    std::unique_ptr<CTableViewHost> m_ownedHost;
    // The sheet as the last fitting left it, at its zoom: fitting it again
    // would give the same sizes.
    std::uint64_t m_fittedRevision = 0;
    int m_fittedZoom = 0;
    QPointer<QMenu> m_pLastMenu;
    // While the check column's header checks or unchecks every row: the
    // document applies the record once, after the last row.
    bool m_bFillingChecks = false;
};
