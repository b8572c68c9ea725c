#pragma once
// The bulk-text grid: a temporary object from which one text object per cell
// of a printed table is made. The user sets the numbers of rows and columns,
// then drags single row and column lines onto the form's cell borders; the
// document converts the grid when the user is done. Shown on the screen only.
#include <vector>
#include "objects/drawobj.h"

class CDrawTempTexts : public CDrawObj {
    ORV_DECLARE_SERIAL(CDrawTempTexts)
public:
    CDrawTempTexts() { m_nKind = kindBulkText; }
    CDrawTempTexts(const CRect& rect, CObjectDoc* pDoc);

    void Serialize(CArchive& ar) override;
    int GetHandleCount() override;
    CRect GetHandleRect(int nHandle, CObjectView* pView) override;
    HCURSOR GetHandleCursor(int nHandle) override;
    void DrawSelectionMarks(CDC* pDC, int nState) override;
    void MoveHandleTo(int nHandle, CPoint point, CObjectView* pView) override;
    void DrawDragOutline(CDC* pDC) override;
    void Draw(CDC* pDC, BOOL bOutput) override;
    void OnEditProperties() override;

    // A line is valid while its offset lies strictly inside the rectangle;
    // invalid lines keep their entries but are neither drawn nor converted.
    BOOL IsRowLineValid(int i) const;
    BOOL IsColumnLineValid(int i) const;

    // The largest number of rows or columns (the dialog's range).
    static constexpr int kMaxCount = 9999;

    int m_nDragPos = 0;
    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<DWORD> m_rowLines;
    std::vector<DWORD> m_colLines;

protected:
    // Undo of moves and resizes keeps the lines with the rectangle, so that a
    // line drag is undone too.
    std::unique_ptr<CRectUndoData> MakeRectUndoData() const override;
    void SwapRectUndoData(CRectUndoData& data) override;

private:
    // Handle numbers: 9 to 8 + R the row lines, then the column lines.
    bool IsRowHandle(int nHandle) const { return nHandle >= 9 && nHandle < 9 + int(m_rowLines.size()); }
    bool IsColumnHandle(int nHandle) const
    {
        return nHandle >= 9 + int(m_rowLines.size()) && nHandle < 9 + int(m_rowLines.size() + m_colLines.size());
    }
};
