#pragma once
// What the objects that show the table data's current record refill after
// the table changed: every cell, the checked rows from a row on (a check
// mark changed there), or a block of cells (a second corner of -1 stands for
// the first). Rows and columns are the table's own, 0-based.
struct CRecordCells {
    enum Kind { kAll, kFromRow, kBlock };
    Kind kind = kAll;
    int nRow1 = -1, nCol1 = -1, nRow2 = -1, nCol2 = -1;

    static CRecordCells All() { return {}; }
    static CRecordCells FromRow(int nRow) { return {kFromRow, nRow}; }
    static CRecordCells Block(int nRow1, int nCol1, int nRow2 = -1, int nCol2 = -1)
    {
        return {kBlock, nRow1, nCol1, nRow2, nCol2};
    }
    static CRecordCells Cell(int nRow, int nCol) { return Block(nRow, nCol); }
};

// Whether applying the record marks the document modified: a change the user
// made does; putting back what undo or opening restored does not.
enum class RecordMark { Modified, Unchanged };
