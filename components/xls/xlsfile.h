#pragma once
// Excel 97-2003 workbooks (.xls, BIFF8 in a compound file), as the grid's
// Excel operations need them: the workbook test, the sheet names, importing
// one sheet and exporting one sheet. Rows and columns count from 0 here
// (row 0 is the workbook's first row); the grid adds its own header offset.
#include <QString>
#include <QStringList>
#include <vector>

namespace xls {

// The format's limits per sheet.
constexpr int kMaxColumns = 256;
constexpr int kMaxRows = 65536;
// The longest text a BIFF8 cell holds, in UTF-16 units.
constexpr int kMaxCellText = 32767;

enum class Result {
    Ok,
    NotWorkbook,    // no compound file with a BIFF8 workbook stream
    Damaged,        // a workbook whose records fail the checks, or FreeXL's
    BadSheetIndex,  // no sheet of that index
    TooManyColumns, // export: more than kMaxColumns used columns
    TooManyRows,    // export: more than kMaxRows used rows
    TextTooLong,    // export: a cell text over kMaxCellText
    BadSheetName,   // export: empty, over 31 characters or holding []:*?/\ .
    WriteFailed,    // export: the file could not be written; nothing changed
};

// Receives an imported sheet: first its used size (the last column and row
// holding a cell, plus one), then each non-empty cell once, row by row.
class CellSink {
public:
    virtual ~CellSink() = default;
    virtual void SetUsedSize(int nCols, int nRows) = 0;
    // A numeric cell's text is its value written plainly (2.5, 1234, -0.001,
    // 120000), the shortest form that reads back to the same double. Dates
    // and times arrive as text: "2010/05/18", "13:05:00", "2010/05/18 13:05:00".
    virtual void SetCell(int nRow, int nCol, const QString& text, bool bNumeric, double value) = 0;
};

// Gives the cells to export.
class CellSource {
public:
    virtual ~CellSource() = default;
    virtual int GetUsedCols() const = 0;
    virtual int GetUsedRows() const = 0;
    // The text of a cell (empty for an empty cell) and whether the cell is
    // numeric. A numeric cell whose text is a number (digits with a sign, a
    // point or an exponent, as "-1234.5" or "1e3") becomes a
    // number in the workbook; any other text stays text.
    virtual QString GetCellText(int nRow, int nCol, bool* pNumeric) const = 0;
};

// Non-zero in the grid's terms: a compound file holding a BIFF8 workbook.
bool IsWorkbook(const QString& path);

// The worksheet names in workbook order.
Result GetSheetNames(const QString& path, QStringList* pNames);

// Imports worksheet nIndex (from 0). A formula cell gives its last result.
// On any failure the sink has received nothing at all.
Result ImportSheet(const QString& path, int nIndex, CellSink& sink);

// An open workbook, for listing its sheets and importing one or more of them
// without reading the file again (the grid's workbook handle).
struct FormulaCell;

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    Result Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    // The worksheet names in workbook order.
    const QStringList& SheetNames() const { return m_names; }
    // As xls::ImportSheet.
    Result ImportSheet(int nIndex, CellSink& sink);

private:
    const void* m_handle = nullptr;
    QStringList m_names;
    // Per sheet, the formulas' last results, which FreeXL does not give.
    std::vector<std::vector<FormulaCell>> m_formulas;
};

// Writes a workbook of one sheet through a temporary file in the target's
// folder, renamed over the target only when everything was written. A refused
// or failed export leaves an existing file unchanged.
Result ExportWorkbook(const QString& path, const CellSource& source,
                      const QString& sheetName = QStringLiteral("Sheet1"));

// The text a user is shown for a refused export (empty where the caller's own
// message applies).
QString ResultMessage(Result r);

// The shortest plain decimal text (no exponent) that reads back to value.
QString FormatNumber(double value);

} // namespace xls
