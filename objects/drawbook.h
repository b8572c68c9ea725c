#pragma once
// The table object: a grid over the background image that shows a block of
// consecutive checked records of the table data, one row per record and one
// column per chosen table column. Every cell is a text object of its own,
// owned by the table object (not in the document's list), with the text
// attributes of its column. The column boundaries have handles of their own.
#include <deque>
#include <memory>
#include <vector>
#include "objects/drawrect.h"

// One shown column: the table column it shows, its width in document units,
// and the text attributes that every cell of the column takes.
struct BookColumn {
    BookColumn();
    int nColumn = 1;  // 1-based table column
    double dWidth = 0.0;
    int nHor = 1;
    int nVer = 1;
    int nLine = 1;
    int nLineDis = 0;
    int nCharDis = 0;
    LOGFONT logfont{};
    BOOL bAutoSize = TRUE;
    COLORREF color = RGB(0, 0, 0);
    BOOL bHoriz = FALSE;
    BOOL bSame = FALSE;
    int nDecimals = 4;
    int nRoundMode = 0;
    BOOL bThousands = FALSE;
    BOOL bCurrency = FALSE;
    int nCurrency = 0;
};

class CDrawBook : public CDrawObj {
    ORV_DECLARE_SERIAL(CDrawBook)
public:
    CDrawBook();
    CDrawBook(const CRect& rect, CObjectDoc* pDoc);
    ~CDrawBook() override;

    void Serialize(CArchive& ar) override;
    int GetHandleCount() override;
    CRect GetHandleRect(int nHandle, CObjectView* pView) override;
    HCURSOR GetHandleCursor(int nHandle) override;
    void Draw(CDC* pDC, BOOL bOutput) override;
    void DrawSelectionMarks(CDC* pDC, int nState) override;
    void MoveHandleTo(int nHandle, CPoint point, CObjectView* pView) override;
    void OnEditProperties() override;
    void DrawDragOutline(CDC* pDC) override;


    // Fits the cells to the rectangle (automatic cell size) or the rectangle
    // to the cells (fit to cells); with bClamp the spacings are then kept
    // within the row height and the narrowest column.
    void LayoutColumns(BOOL bClamp);
    // Also keeps the widths and the row height that fitting to the cells
    // derives from the size within what a record may hold.
    BOOL CanTakeBounds(double x, double y, double cx, double cy) override;
    // The rectangle, and the widths, row height and spacings its record holds.
    bool RecordFits() const override;
    // Makes the cells match the columns and rows and gives every cell its
    // column's attributes and its record's text. bPaged: a page of a printout.
    void CreateCells(BOOL bPaged) override;
    int GetRowsPerPage() const override { return m_nRows; }
    // Refreshes the cell texts the screen shows after a change of the table
    // data or the current record: all cells, the checked rows from a row on,
    // or a block of cells. A printout's pages are CreateCells' alone.
    void FillFromTable(const CRecordCells& cells) override;
    void SetTransparent(BOOL b);
    void DrawRuledLines(CDC* pDC, BOOL bOutput);

    // The ordinal among the checked records of the record in the top row.
    int GetFirstRecord(BOOL bPaged) const;
    double GetTotalWidth() const;
    CDrawRect* GetCell(int nCol, int nRow) const;
    int GetCellCount() const { return int(m_cells.size()); }

    // Limits of a record.
    static constexpr int kMaxRows = 65535;
    static constexpr int kMaxColumns = 259;

    // --- state, in this order ---
    std::deque<std::unique_ptr<CDrawRect>> m_cells;
    int m_nDragX = 0;
    BOOL m_bPending = FALSE;
    int m_nRows = 5;
    BOOL m_bRuledLines = FALSE;
    int m_nRuleWidth = 1;
    COLORREF m_crRule = RGB(0, 0, 0);
    double m_dColSpacing = 0.0;
    double m_dRowSpacing = 0.0;
    std::vector<BookColumn> m_columns;
    BOOL m_bAutoCellSize = TRUE;
    double m_dRowHeight = 30.0;
    BOOL m_bFitToCells = FALSE;

private:
    // The column widths when the drag of the last column's boundary began
    // (the cells following the object): every step of the drag starts from
    // them, so the result follows the pointer and not the path it took.
    std::vector<double> m_dragStartWidths;

protected:
    void OnRectRestored() override;
    // Undo of moves and resizes keeps the column widths with the rectangle, so
    // that a column drag is undone too.
    std::unique_ptr<CRectUndoData> MakeRectUndoData() const override;
    void SwapRectUndoData(CRectUndoData& data) override;
    std::unique_ptr<CUndoData> KeepGeometry() const override;
    void RestoreGeometry(CUndoData& kept) override;

private:
    // LayoutColumns' fit, unchecked.
    void FitLayout(BOOL bClamp);
    CObjectTable* Table() const { return m_pDocument ? m_pDocument->GetObjectTable() : nullptr; }
    // The text of a column's cell for the checked record of that ordinal.
    WString CellText(const BookColumn& col, int nRecord) const;
    void ApplyColumn(CDrawRect* pCell, const BookColumn& col) const;
    bool IsColumnHandle(int nHandle) { return nHandle > 8 && nHandle <= GetHandleCount(); }
};
