#pragma once
// The table-object sheet: a working copy of the table object's settings and
// of its column records, edited by its two pages and written back on OK or
// Apply. Its Help button bears "全般" and opens the general sheet.
#include <memory>
#include <vector>
#include "objects/drawbook.h"
#include "sheets/propbook1.h"
#include "sheets/propbook2.h"
#include "sheets/propsheets.h"

using BookColumnList = std::vector<std::unique_ptr<BookColumn>>;

// Adds a record for a column to a list ordered by column number: the first
// record of a higher column gives it half of its width and it goes before
// that one; else it takes the object's whole width in an empty list, or half
// of the last record's width at the end. The total width stays unchanged.
BookColumn* InsertColumnRecord(BookColumnList& list, int nColumn, double dObjectWidth);
// One record per table column, the object's width shared in the proportion
// of the grid widths (equally when those add up to nothing).
void SetAllColumnRecords(BookColumnList& list, const std::vector<double>& gridWidths, double dObjectWidth);

class CDrawBookPropSheet : public CDrawPropSheet {
public:
    CDrawBookPropSheet(UINT nCaptionId, QWidget* pParent = nullptr, UINT nSelectPage = 0);
    ~CDrawBookPropSheet() override;

    void LoadFromObject(CDrawBook* pBook);
    void SaveToObject(CDrawBook* pBook);
    // The sheet's record of a column number, NULL when it shows none.
    BookColumn* FindColumn(int nColumn) const;
    // Colours go to the column page only while it is in front.
    void SetColor(COLORREF color);
    void SetColorFromMenu(UINT nId);
    // Runs until confirmed with at least one column and one row, or
    // cancelled; a refused confirmation shows why and the sheet again with
    // the values the user left. IDOK or IDCANCEL.
    int RunChecked();
    // Writes the sheet into its table objects and lays them out again.
    void SaveToObjects();

    CDrawBook* GetBook() const { return m_pBook; }
    // The table data the object shows: its columns, rows and grid widths.
    int GetTableColumnCount() const;
    int GetTableRowCount() const;
    std::vector<double> GetGridWidths() const;

    BookColumnList m_columns;
    // The view whose selection the "全般" button edits.
    CLayboardView* m_pView = nullptr;
    CPropBook1 m_page1;
    CPropBook2 m_page2;

protected:
    BOOL OnInitDialog() override;
    void OnHelp() override;
    void OnApplyNow() override;

private:
    // FALSE (after the message) without a shown column or a row.
    BOOL CheckShown();
    // Whether each table object fitted to its cells can take their size.
    BOOL CheckFitLimits();
    // The table object and the further table objects of the list.
    QList<CDrawBook*> Targets() const;
    CDrawBook* m_pBook = nullptr;
};
