#pragma once
// The table data of a layout document: one row per record, one column per
// field, held in a grid sheet. The table counts rows and columns from 0;
// table row r is grid row r + 1 and table column c is grid column c + 2.
// Grid row 0 and column 0 are the headers; grid column 1 holds each row's
// print check mark ("1" printed). While the item-name row is on, table row 0
// holds the item names.
//
// A table either uses a sheet it is given (the table view's) or owns one of
// its own (CTable::CreateDetached): a table is loaded into a table of its
// own and replaces the document's table only once it is complete, so that a
// failed or cancelled load leaves the table in place untouched.
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include "objects/services.h"
#include "objects/textsearch.h"
#include "objects/undo.h"
#include "objects/wstring.h"
#include "platform/memblock.h"
#include "platform/object.h"
#include "platform/wintypes.h"

class CArchive;
class QIODevice;
class SpreadSheet;
class CLayboardDoc;

// The state of a running table search: range and cursor in table
// coordinates.
struct TABLESEARCH {
    int nFirstRow = 0;
    int nFirstCol = 0;
    int nLastRow = 0;
    int nLastCol = 0;
    int nCurRow = -1;
    int nCurCol = -1;
};

// Limits of table data.
constexpr int kTableMaxCols = 259;
constexpr int kTableMaxRows = 65535;
// Characters per cell of new, loaded and imported tables, and of cells that
// the table view adds.
constexpr int kTableCellMaxLen = 2000;
constexpr int kTableAddedCellMaxLen = 960;

// "表ﾃﾞｰﾀのｻｲｽﾞが大きすぎます。": an addition or insertion beyond the limits.
void ReportTableTooLarge();

// What a table undo action of the block kinds (clear, cut, paste, row and
// column deletion) keeps.
struct TABLEBLOCKSUNDO : CUndoData {
    struct Block {
        int nFirstRow, nFirstCol, nLastRow, nLastCol;
    };
    // 0: the caller's block with only its first cell's text.
    int nBlocks = 0;
    std::vector<Block> blocks;
    // Block by block, each row by row, each row left to right; undo and redo
    // take texts off the front and append the replaced ones at the end.
    std::deque<WString> texts;
    std::vector<double> rowHeights;  // row deletion: every row of the blocks
    std::vector<double> colWidths;   // column deletion: every column
    // Row deletion: the print marks of the rows, so that restored rows print
    // as before.
    std::vector<char> rowChecks;
    int nZoom = 100;  // the table view's zoom when the sizes were taken
};

// One cell of a replace action: the text that the next step puts back.
struct TABLECELLUNDO {
    int nCol = 0;
    int nRow = 0;
    WString text;
};
struct TABLECELLSUNDO : CUndoData {
    std::vector<TABLECELLUNDO> cells;  // in visiting order
};

// Column widths and row heights of one step (the one the user dragged, or
// those the automatic cell size changed): each size and whether it was set
// by hand, exchanged with the grid's by each step.
struct TABLESIZEUNDO : CUndoData {
    struct Size {
        bool bRow = false;
        int nIndex = 0;  // the grid's column or row
        double dSize = 0;
        bool bByHand = false;
        bool operator==(const Size&) const = default;
    };
    std::vector<Size> sizes;
    int nZoom = 100;  // the table view's zoom when the sizes were taken
};

// Progress of a table load for the table view's progress window: 0 closes
// it, 1 to 100 percent, 101 done, -1 failed. A callback that returns FALSE
// cancels the load.
using TableLoadProgress = std::function<BOOL(int nPercent)>;

// The table's own undo actions are recorded through its CUndoHistory base;
// the layout objects reach the current record through CObjectTable.
class CTable : public CObject, public CUndoHistory, public CObjectTable {
    ORV_DECLARE_SERIAL(CTable)
public:
    // For dynamic creation: no grid and no document; the print settings stay
    // unset until a file sets them.
    CTable();
    // A new, empty table on the given grid sheet.
    CTable(SpreadSheet* grid, CLayboardDoc* doc);
    // A new table on a sheet of its own, which it owns.
    static std::unique_ptr<CTable> CreateDetached(CLayboardDoc* doc);
    ~CTable() override;

    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    SpreadSheet* GetGrid() const { return m_pGrid; }
    // A detached table owns its sheet; the view shows it while the table is
    // the document's.
    bool OwnsGrid() const { return m_ownedGrid != nullptr; }
    CLayboardDoc* GetDocument() const { return m_pDoc; }

    int GetRowCount() const;
    int GetColCount() const override;
    void SetRowCount(int n);
    void SetColCount(int n);

    WString GetCell(int row, int col) const;
    void SetCell(int row, int col, const WString& text);
    // The importers' entry, with the text as they read it.
    void SetCellText(int row, int col, const QString& text);

    BOOL AddRow();
    BOOL AddColumn();
    BOOL InsertRow(int row);
    BOOL InsertColumn(int col);
    // Deletes the rows or columns of the grid's selected blocks; first and
    // last are the caller's selection in table coordinates.
    void DeleteRows(int first, int last);
    void DeleteColumns(int first, int last);

    BOOL GetRowCheck(int row) const;
    void SetRowCheck(int row, BOOL check);
    // n = 0: the number of checked records; n > 0: the table row of the n-th
    // checked record, -1 when there are fewer.
    int GetCheckedRow(int n) const override;
    // The first checked record at the row or below it (1-based), 0 when none.
    int GetFirstCheckedFrom(int row) const override;

    BOOL HasHeaderRow() const { return m_bHeaderRow; }
    void SetHeaderRow();
    void ClearHeaderRow();

    BOOL NewTable(int rows, int cols);

    int GetCurrentRow() const override { return m_nCurRow; }
    void SetCurrentRow(int row) { m_nCurRow = row; }
    WString GetCurrentRowCell(int col) override;
    void SetCurrentRowCell(int col, const WString& text) override;
    WString GetCheckedRowCell(int n, int col) const override;
    // The grid's width of a table column, in the grid's unit.
    double GetColumnWidth(int col) const override;

    QList<int>* GetColBreaks() { return &m_colBreaks; }
    QList<int>* GetRowBreaks() { return &m_rowBreaks; }
    void TrimPageBreaks();

    // The grid format of every cell of new, loaded and imported table data.
    void ApplyStandardFormat();

    // The table-data record (in documents and table-data files). Loading
    // checks the whole record before the table changes: a damaged one throws
    // and leaves the table as it was.
    void Serialize(CArchive& ar) override;
    // The table-data file (".ovt"): the version 1.0, then the record.
    BOOL WriteOvt(const QString& path);
    // FALSE after a message by cause when the file cannot be opened or is
    // no table-data file of any edition; a damaged record throws
    // CArchiveException. A version before 1.0 loads nothing (LoadedNothing).
    BOOL ReadOvt(const QString& path);

    // --- table files, chosen by the extension: ".ovt", ".csv", ".xls".
    // nSheet: the worksheet of a workbook, -1 to let the user choose. A load
    // fills this table, which the caller made for it and puts in place only
    // on success. A CSV file beyond the table limits keeps its first rows
    // and columns, with the limit's message; a field longer than a cell
    // holds is cut, and the user told once a load.
    BOOL ReadFile(const QString& path, int nSheet);
    BOOL WriteFile(const QString& path);
    // After a FALSE from a writer: the folder that let no file be made in it
    // (empty for another failure).
    const QString& SaveRefusedFolder() const { return m_strSaveRefusedFolder; }
    BOOL ReadCsv(const QString& path);
    // The same from a device that can be read twice (the first pass sizes
    // the table); a device read only once is refused as unreadable.
    BOOL ReadCsv(QIODevice& device);
    BOOL WriteCsv(const QString& path);
    BOOL ReadXls(const QString& path, int nSheet);
    BOOL WriteXls(const QString& path);
    // After a FALSE from a reader: the user cancelled (the sheet choice or the
    // progress window); nothing was reported and the old table stays.
    BOOL WasLoadCancelled() const { return m_bLoadCancelled; }
    // After a TRUE from a reader: the file was of an edition that holds no
    // table (a table-data file of a version before 1.0), and nothing was
    // loaded; the table shown stays.
    BOOL LoadedNothing() const { return m_bLoadedNothing; }
    void SetLoadProgress(TableLoadProgress progress) { m_progress = std::move(progress); }

    // --- cell blocks (table coordinates, both ends included) and the
    // clipboard: the block format of our own plus tab-separated text.
    void CopyBlock(int nFirstRow, int nFirstCol, int nLastRow, int nLastCol);
    void CutBlock(int nFirstRow, int nFirstCol, int nLastRow, int nLastCol);
    void ClearBlock(int nFirstRow, int nFirstCol, int nLastRow, int nLastCol);
    // Pastes our block, or else tab-separated text, with its first cell at
    // (row, col); *pRows and *pCols get its size (0 when nothing was there).
    void PasteBlock(int row, int col, LONG* pRows, LONG* pCols);
    BOOL CanPaste() const;
    void FreeClipboardData() { m_hClipData = nullptr; }

    // --- search and replace over a range, column by column.
    BOOL GetSelection(int* pFirstRow, int* pFirstCol, int* pLastRow, int* pLastCol) const;
    void SelectCell(int row, int col);
    BOOL BeginSearch();
    BOOL FindNext(const WString& find, const SEARCHOPTIONS* options);
    BOOL IsSearchFinished() const { return m_search.nCurCol > m_search.nLastCol; }
    BOOL RestartSearch();
    void ReplaceCurrent(const WString& find, const WString& replace, const SEARCHOPTIONS* options);
    // Returns the number of cells changed.
    int ReplaceAll(const WString& find, const WString& replace, const SEARCHOPTIONS* options);

    // The user's edit of a cell (table coordinates) was taken over the text
    // given: one step of the table's undo.
    void RecordCellEdit(int row, int col, const WString& before);
    // The user set a grid column's width (a row's height) by hand, from the
    // size given: one step of the table's undo.
    void RecordSizeChange(bool bRow, int nIndex, double dBefore);
    // Every grid column's width and row's height, headers included, with
    // their marks of the hand, as they stand.
    TABLESIZEUNDO TakeSizes() const;
    // One step of the table's undo that puts back those of the sizes taken
    // before that have changed since; no step when none has.
    void RecordSizesChange(const TABLESIZEUNDO& before);

    // --- the table's undo history (one action per step).
    void RecordAction(int nKind, std::uintptr_t dwParam) override;
    void UndoStep() override;
    void RedoStep() override;
    void DeleteAction(CUndoAction* pAction, BOOL bUndoSide) override;

    // What the table reaches of the program above it: the table view's zoom
    // percent (row and column sizes in undo), the document's modified flag
    // and the redraw of the layout view (both given the table's document).
    struct Hooks {
        std::function<int(CLayboardDoc*)> zoomPercent;
        std::function<void(CLayboardDoc*)> setModified;
        std::function<void(CLayboardDoc*)> redrawLayout;
    };
    static void SetHooks(Hooks hooks);

    // Where the program knows the default printer's first paper code, the
    // table prints on it by default; tests and the application set this.
    using DefaultPaperQuery = std::function<std::optional<int>()>;
    static void SetDefaultPaperQuery(DefaultPaperQuery query);

    // The registered clipboard format name of cell blocks.
    static const char* const kCellBlockFormatName;

    // Members in declaration order; the print pages and the print read and
    // write the print settings directly.
    int m_nCurRow = 0;
    CLayboardDoc* m_pDoc = nullptr;
    BOOL m_bHeaderRow = FALSE;
    BOOL m_bRow0Check = TRUE;
    QList<int> m_colBreaks;  // 1-based table column numbers
    QList<int> m_rowBreaks;  // 1-based table row numbers
    double m_dMarginLeft = 0;
    double m_dMarginRight = 0;
    double m_dMarginTop = 0;
    double m_dMarginBottom = 0;
    int m_nPaperSize = 0;
    int m_nPageOrder = 0;
    int m_nOrientation = 0;
    BOOL m_bPrintDataOnly = FALSE;
    BOOL m_bPrintHeaderColor = FALSE;
    BOOL m_bPrintGrid = FALSE;
    BOOL m_bPrintExtra = FALSE;
    BOOL m_bPrintBorder = FALSE;
    UINT m_cfCellBlock = 0;
    HGLOBAL m_hClipData = nullptr;
    TABLESEARCH m_search;
    SpreadSheet* m_pGrid = nullptr;

private:
    void initNew();
    void progress(int nPercent) { if (m_progress) m_progress(nPercent); }
    // FALSE when the user cancelled in the progress window.
    bool progressGoesOn(int nPercent) { return !m_progress || m_progress(nPercent); }
    void setModified();
    void redrawLayout();
    // The grid's selected blocks in table coordinates, -1 bounds widened to
    // the table; none when nothing is selected.
    std::vector<TABLEBLOCKSUNDO::Block> selectedBlocks() const;
    void exchangeTexts(TABLEBLOCKSUNDO& data);
    void restoreDeleted(TABLEBLOCKSUNDO& data, bool rows);
    void redoDelete(TABLEBLOCKSUNDO& data, bool rows);
    void undoReplaceCells(TABLECELLSUNDO& data);
    bool exchangeStep(CUndoAction* action);
    void exchangeSize(TABLESIZEUNDO& data);
    // The table view's zoom in percent (100 without one).
    int viewZoom() const;
    BOOL pasteCells(int row, int col, const std::vector<std::vector<WString>>& cells);
    // The merged grid ranges of the selected blocks along rows or columns,
    // clamped to the data area, or the caller's range when none is selected.
    std::vector<std::pair<int, int>> selectedRanges(bool rows, int first, int last) const;
    void copyFont(int fromCol, int fromRow, int col1, int row1, int col2, int row2);
    // The rows of the checked records in order, found again only when the
    // cells or the item-name row changed: a merge print asks for a record
    // per page and per object.
    const std::vector<int>& checkedRows() const;

    mutable std::mutex m_checkedMutex;
    mutable std::vector<int> m_checkedRows;
    mutable const void* m_checkedStore = nullptr;
    mutable std::uint64_t m_checkedRevision = 0;
    mutable BOOL m_checkedHeaderRow = FALSE;

    std::unique_ptr<SpreadSheet> m_ownedGrid;
    TableLoadProgress m_progress;
    BOOL m_bLoadCancelled = FALSE;
    BOOL m_bLoadedNothing = FALSE;
    QString m_strSaveRefusedFolder;
    // The last record loaded held a cell longer than a cell takes.
    BOOL m_bCellsCut = FALSE;
    // While undo or redo replays an operation it records nothing.
    bool m_bReplaying = false;
};

// Excel import: 3 for "-", 2 for a digit, 1 for ".", 0 for anything else.
int GetNumberCharClass(unsigned char c);
// The text of a numeric worker cell as the table keeps it.
QString CleanExcelNumber(const QString& text, int nFormatKind);
