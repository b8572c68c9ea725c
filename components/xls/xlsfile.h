#pragma once
// Excel 97-2003 workbooks (.xls, BIFF8 in a compound file), as the grid's
// Excel operations need them: the workbook test, the sheet names, importing
// one sheet and exporting one sheet. Rows and columns count from 0 here
// (row 0 is the workbook's first row); the grid adds its own header offset.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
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
    Damaged,        // a workbook whose records fail the checks
    BadSheetIndex,  // no sheet of that index
    TooManyColumns, // export: more than kMaxColumns used columns
    TooManyRows,    // export: more than kMaxRows used rows
    TextTooLong,    // export: a cell text over kMaxCellText
    BadSheetName,   // export: empty, over 31 characters or holding []:*?/\ .
    WriteFailed,    // export: the file could not be written; nothing changed
    FolderRefused,  // export: the target's folder lets no file be made there; nothing changed
};

// Receives an imported sheet: first its used size (the last column and row
// holding a cell, plus one), then each non-empty cell in the order of the
// sheet's records (row by row as spreadsheets write them; a cell given twice
// takes its last text). A record's column may lie past kMaxColumns: the
// 16-bit field allows it, and the receiver decides what it keeps.
class CellSink {
public:
    virtual ~CellSink() = default;
    virtual void SetUsedSize(int nCols, int nRows) = 0;
    // A numeric cell's text is its value written plainly (2.5, 1234, -0.001,
    // 120000), the shortest form that reads back to the same double. Dates
    // and times arrive as text: "2010/05/18", "13:05:00", "2010/05/18 13:05:00".
    // The text is valid during the call.
    virtual void SetCell(int nRow, int nCol, QStringView text, bool bNumeric, double value) = 0;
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
    // The same text as a view, valid until the next call; a source that
    // keeps its texts gives a view of them, others make it in *scratch.
    virtual QStringView GetCellView(int nRow, int nCol, bool* pNumeric, QString* scratch) const
    {
        *scratch = GetCellText(nRow, nCol, pNumeric);
        return *scratch;
    }
    // Gives visit(row, column, text, numeric) every cell that holds a text,
    // row by row and each row from the left, the text valid during the call;
    // stops when visit returns false. A walk gives the same cells each time
    // while the source stays the same. This one asks GetCellView about every
    // cell of the used size; a source that knows where its cells are walks
    // only those.
    using CellVisit = std::function<bool(int nRow, int nCol, QStringView text, bool bNumeric)>;
    virtual void ForEachCell(const CellVisit& visit) const;
};

// Non-zero in the grid's terms: a compound file holding a BIFF8 workbook.
bool IsWorkbook(const QString& path);

// The worksheet names in workbook order.
Result GetSheetNames(const QString& path, QStringList* pNames);

// Imports worksheet nIndex (from 0). A formula cell gives its last result.
// On any failure the sink has received nothing at all.
Result ImportSheet(const QString& path, int nIndex, CellSink& sink);

// An open workbook, for listing its sheets and importing one or more of them
// without reading the file again (the grid's workbook handle). Opening
// checks every sheet; an import then fails only when the file changed since.
struct WorkbookData;

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    Result Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_data != nullptr; }
    // The worksheet names in workbook order.
    const QStringList& SheetNames() const { return m_names; }
    // As xls::ImportSheet.
    Result ImportSheet(int nIndex, CellSink& sink);

private:
    std::unique_ptr<WorkbookData> m_data;
    QStringList m_names;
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
