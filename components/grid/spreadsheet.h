#pragma once
// The spreadsheet control's data side: cells, formats, sizes, selection, the
// calculation formulas and the print settings of one sheet. Every operation
// of the control's dispatch interface has a method here, named after it, with
// its dispatch id beside it; what depends on a window (visibility, cell
// rectangles, edit mode, the user's events) is SpreadGrid's, the widget that
// shows a sheet.
//
// Coordinates: columns and rows count from 1; 0 is the header column or row;
// -1 stands for all columns or all rows. Cell properties act on the cursor
// cell (SetCol, SetRow); in block mode, writes reach every cell of the
// block from the cursor to (SetCol2, SetRow2).
//
// A sheet is a model of its own: a table can be built in a fresh sheet and
// shown only when it is complete, and a widget shows whichever sheet is
// current (SpreadGrid::SetSheet).
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include "components/grid/calc.h"
#include "components/grid/cellformat.h"
#include "components/grid/cellstore.h"
#include "components/grid/gridfonts.h"
#include "components/xls/xlsfile.h"
#include "platform/wintypes.h"

// One selected block. -1 in both columns: whole rows; in both rows: whole
// columns.
struct SpreadBlock {
    int col = 0, row = 0, col2 = 0, row2 = 0;
    bool operator==(const SpreadBlock&) const = default;
};

// The print options that the print sheet is given before it prints.
struct SpreadPrintSettings {
    std::uintptr_t printerDc = 0;  // 60: a QPrinter* the caller owns
    QString jobName;               // 85
    QString abortMessage;          // 78
    int printType = 0;             // 94: 0 all, 1 the block, 3 pages
    int pageStart = 1, pageEnd = 1;  // 91, 90
    bool dataOnly = true;          // 95
    bool headerColour = true;      // 93
    bool gridLines = true;         // 83
    bool border = true;            // 79
    bool extraOption = false;      // 81
    int prop285 = 0, prop191 = 0;  // 285, 191
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;  // 87, 88, 89, 86 (twips)
    int pageOrder = 0;             // 283
    std::vector<int> colBreaks, rowBreaks;  // 26, 106: a page starts at each
};

class SpreadSheet : public QObject {
    Q_OBJECT
public:
    // Limits of the sheet itself; tables keep tighter limits of their own.
    static constexpr int kMaxCols = 1000;
    static constexpr int kMaxRows = 1000000;

    explicit SpreadSheet(QObject* parent = nullptr);
    ~SpreadSheet() override;

    // --- size
    int GetMaxCols() const { return m_store.colCount(); }  // 67
    void SetMaxCols(int n);                                // 67
    int GetMaxRows() const { return m_store.rowCount(); }  // 68
    void SetMaxRows(int n);                                // 68
    int GetDataColCnt() const { return m_store.usedColCount(); }  // 31
    int GetDataRowCnt() const { return m_store.usedRowCount(); }  // 34

    // --- cursor and block mode
    int GetCol() const { return m_col; }
    void SetCol(int c) { m_col = c; }     // 22
    int GetRow() const { return m_row; }
    void SetRow(int r) { m_row = r; }     // 102
    int GetCol2() const { return m_col2; }
    void SetCol2(int c) { m_col2 = c; }   // 23
    int GetRow2() const { return m_row2; }
    void SetRow2(int r) { m_row2 = r; }   // 103
    void SetBlockMode(BOOL b) { m_blockMode = b; }  // 12

    // --- content
    QString GetText() const;            // -517: the cursor cell's text
    void SetText(const QString& text);  // -517: cursor cell or block; clears formulas
    // 252: the value of a cell as the type preset in *value: a double (a number
    // text, a formula's result; FALSE with 0 for other text and failed
    // formulas), else the text.
    BOOL GetValue(int col, int row, QVariant* value);
    // 269: writes a cell's value (a text or a number) and clears its formula.
    // A write to a check-box cell fires ButtonClicked.
    BOOL SetValue(int col, int row, const QVariant& value);
    QString GetFormula() const;            // 54
    void SetFormula(const QString& text);  // 54: cursor cell or block; empty removes
    void ReCalc();                         // 478
    void ClearAll();                       // 479: texts, formulas and formats

    // --- structure: cells move within the fixed counts
    void DeleteCols(int col, int count);  // 470
    void DeleteRows(int row, int count);  // 471
    void InsertCols(int col, int count);  // 475
    void InsertRows(int row, int count);  // 476

    // --- selection
    int GetSelBlockCount() const { return int(m_blocks.size()); }  // 489
    // 474: block index (0-based); FALSE beyond the blocks.
    BOOL GetSelBlock(int index, int* col, int* row, int* col2, int* row2) const;
    void SetSelection(int col, int row, int col2, int row2);  // 482: one block
    void AddSelection(int col, int row, int col2, int row2);  // a further block
    void ClearSelection();
    const std::vector<SpreadBlock>& Blocks() const { return m_blocks; }
    void SetActiveCell(int col, int row);                     // 480
    int GetActiveCol() const { return m_activeCol; }          // 2
    int GetActiveRow() const { return m_activeRow; }          // 3

    // --- formats: cursor cell or block
    void SetCellType(int type);        // 18
    QString GetFontName() const;       // 209
    void SetFontName(const QString&);  // 209
    float GetFontSize() const;         // 210
    void SetFontSize(float points);    // 210
    void SetTypeMaxEditLen(short n);   // 275
    void SetTypeHAlign(int a);         // 168
    void SetTypeVAlign(int a);         // 280
    void SetBackColor(COLORREF c);     // -501
    COLORREF GetBackColor() const;
    void SetCellBorder(int col, int row, int col2, int row2, int sides, COLORREF colour, int style);  // 481
    short GetTypeNumberFormat() const;  // 365
    void SetTypeNumberFormat(short kind);  // 365
    void SetFontBold(BOOL b);          // 64
    void SetMultiLine(BOOL b);         // 158: texts wrap at the cell's width

    // Column widths in characters of the default font, row heights in points;
    // index -1 means every column or row, headers included.
    double GetColWidth(int col) const;           // 217
    void SetColWidth(int col, double width);     // 217
    double GetRowHeight(int row) const;          // 220
    void SetRowHeight(int row, double height);   // 220
    // The size of a column or row that the user set by dragging its header's
    // border: the program's fits leave it, the table keeps it with its data.
    // A write to every column (or row) makes them all the program's again.
    void SetColWidthByHand(int col, double width, bool byHand = true);
    bool IsColWidthByHand(int col) const;
    void SetRowHeightByHand(int row, double height, bool byHand = true);
    bool IsRowHeightByHand(int row) const;
    // Every column and row the program's to size again.
    void ClearSizesByHand();
    double GetMaxTextColWidth(int col) const;    // 218: widest text of the column
    double GetMaxTextRowHeight(int row) const;   // 219: tallest text of the row

    // --- sheet properties
    void SetEditEnterAction(int action) { m_enterAction = action; }  // 46: 1 up, 2 down, 3 left, 4 right
    int GetEditEnterAction() const { return m_enterAction; }
    void SetProp6(BOOL b) { m_prop6 = b; }           // 6
    void SetProp10(BOOL b) { m_prop10 = b; }         // 10
    BOOL GetProp10() const { return m_prop10; }
    void SetProp107(int v) { m_prop107 = v; }        // 107
    int GetProp107() const { return m_prop107; }
    // 128: the number shown in the header of data row 1; the headers of the
    // following rows count on from it.
    void SetStartingRowNumber(int n);
    int GetStartingRowNumber() const { return m_startRowNumber; }
    // The same for the letters over the columns: column 1 shows the letters
    // of this number (1 "A", 2 "B" ...); a column whose number falls below 1
    // shows none.
    void SetStartingColNumber(int n);
    int GetStartingColNumber() const { return m_startColNumber; }

    // --- Excel 97-2003 workbooks, through the xls component. Worker cell
    // (c + 1, r + 1) holds the workbook's cell (c, r); numbers come in as
    // numeric cells (type 12) whose text is the number written plainly.
    short IsExcelFile(const QString& path);  // 307
    // The handle names an open workbook kept until the sheet is cleared or
    // destroyed; a call with a known handle lists that workbook again.
    BOOL GetExcelSheetList(const QString& path, QStringList* names, short* count,
                           const QString& logFile, short* handle, BOOL replace);  // 308
    BOOL ImportExcelSheet(short handle, int sheetIndex);  // 309
    BOOL ExportToExcel(const QString& path, const QString& sheet, const QString& logFile);  // 310
    // Why the last export was refused, for the caller's message; empty when
    // the caller's own failure message applies.
    const QString& GetLastExcelError() const { return m_lastExcelError; }

    // --- printing (components/grid/spreadprint.cpp)
    SpreadPrintSettings& PrintSettings() { return m_print; }
    const SpreadPrintSettings& PrintSettings() const { return m_print; }
    void SetPrintColBreak(BOOL b);  // 26: break before the cursor column (-1 all)
    void SetPrintRowBreak(BOOL b);  // 106
    int GetPrintPageCount() const;  // 284: pages of the paper of the printer context
    BOOL PrintSheet();              // 462: FALSE without a printer, pages or on cancel

    // --- direct access for the widget, the table and bulk fills
    const CellStore& Store() const { return m_store; }
    const CellFormat& FormatAt(int col, int row) const { return m_formats.get(m_store.format(col, row)); }
    QString CellText(int col, int row) const;  // a formula cell shows its result
    void SetCellText(int col, int row, QStringView text);  // one cell, no events
    // Room for so many units of text in a column before a bulk fill.
    void ReserveCellText(int col, size_t units) { m_store.reserveText(col, units); }
    // One cell's text made in place by a bulk fill (see CellStore), no events.
    template <class Fill> void SetCellTextFilled(int col, int row, size_t maxUnits, Fill&& fill)
    {
        if (!m_store.contains(col, row))
            return;
        m_store.setTextFilled(col, row, maxUnits, std::forward<Fill>(fill));
        if (!m_formulas.empty())
            m_formulas.erase({col, row});
        invalidateCalc();
        changed();
    }
    bool HasFormula(int col, int row) const;
    bool HasFormulas() const { return !m_formulas.empty(); }
    // Changes with every change of the sheet (texts, formats, sizes, counts)
    // and differs between sheets: what a reader derives from the sheet holds
    // as long as the number stays the same.
    std::uint64_t Revision() const { return m_revision; }
    // The value of a formula cell; nullopt when it fails.
    std::optional<double> FormulaResult(int col, int row);

    // Events of program writes (check boxes) go out only while enabled; the
    // table turns them off while it fills a sheet.
    void SetEventsEnabled(bool on) { m_eventsEnabled = on; }
    bool EventsEnabled() const { return m_eventsEnabled; }

    // A user's toggle of a check-box cell (the widget calls this).
    void ToggleCheckBox(int col, int row);

signals:
    // A check-box cell's value was written (event 3): state 1 checked, 0 not.
    void ButtonClicked(int col, int row, short state);
    // Contents, formats or sizes changed; the widget repaints.
    void SheetChanged();
    // Counts or sizes changed; the widget lays out again.
    void LayoutChanged();
    void SelectionChanged();

private:
    struct Range {
        int c1, r1, c2, r2;
        bool empty() const { return c1 > c2 || r1 > r2; }
    };
    Range targetRange() const;  // the cursor cell or the block, clamped
    Range clampRange(int c1, int r1, int c2, int r2) const;
    template <class F>
    void modifyFormats(const Range& range, F change);
    void changed();
    void shiftFormulas(bool rows, int start, int count, bool insert);
    void invalidateCalc() { m_calcDirty = true; }
    void emitCheck(int col, int row);

    struct Formula {
        QString text;
        CalcFormula code;
    };
    using CellKey = std::pair<int, int>;  // (col, row)

    CellStore m_store;
    FormatTable m_formats;
    std::map<short, std::unique_ptr<xls::Workbook>> m_workbooks;
    short m_nextWorkbook = 0;
    QString m_lastExcelError;
    std::vector<double> m_colWidths;   // index 0 = header column
    std::vector<double> m_rowHeights;  // index 0 = header row
    std::vector<char> m_colByHand, m_rowByHand;  // beside the sizes: set by the user
    std::map<CellKey, Formula> m_formulas;
    std::map<CellKey, std::optional<double>> m_results;
    bool m_calcDirty = false;

    int m_col = 1, m_row = 1, m_col2 = 1, m_row2 = 1;
    BOOL m_blockMode = FALSE;
    std::vector<SpreadBlock> m_blocks;
    int m_activeCol = 1, m_activeRow = 1;

    int m_enterAction = 2;
    BOOL m_prop6 = FALSE, m_prop10 = FALSE;
    int m_prop107 = 0;
    int m_startRowNumber = 1;
    int m_startColNumber = 1;
    bool m_eventsEnabled = true;
    bool m_changePending = false;
    std::uint64_t m_revision = 0;
    SpreadPrintSettings m_print;
    // Fonts the fitting measures with, kept so that each row or column
    // measured does not look its fonts up anew.
    mutable GridFontCache m_measureFonts;
    // The widths of lines in those fonts.
    mutable std::unordered_map<const QFont*, LineWidths> m_lineWidths;
    // Heights of lines that fit their cells, by font and scripts.
    mutable std::map<std::pair<const QFont*, int>, double> m_oneLineHeights;
    // Heights of wrapped texts by font and width.
    mutable std::map<std::pair<const QFont*, double>, TextMeasureMemo> m_wrapHeights;
};

// Default sizes.
constexpr double kDefaultColWidth = 8.0;
constexpr double kDefaultRowHeight = 13.5;
// Pixels per width unit and per height unit at 100 %.
constexpr double kPixelsPerWidthUnit = 7.0;
constexpr double kPixelsPerHeightUnit = 96.0 / 72.0;

// Holds a sheet's cell events back while a program fills it (they would reach
// the view for every cell), and restores what was set before.
class SpreadEventPause {
public:
    explicit SpreadEventPause(SpreadSheet* s) : m_sheet(s), m_was(s->EventsEnabled()) { s->SetEventsEnabled(false); }
    ~SpreadEventPause() { m_sheet->SetEventsEnabled(m_was); }
    SpreadEventPause(const SpreadEventPause&) = delete;
    SpreadEventPause& operator=(const SpreadEventPause&) = delete;

private:
    SpreadSheet* m_sheet;
    bool m_was;
};
