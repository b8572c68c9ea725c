#pragma once
// The cells of one sheet, held column by column so that a full sheet of
// 65535 x 259 cells stays small: per cell one text reference and one format
// id (4 bytes each), the texts themselves length-prefixed in one shared
// buffer per column. Row 0 and column 0 are the header cells.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <algorithm>
#include <vector>
#include "components/grid/cellformat.h"

class CellStore {
public:
    CellStore();

    // Counts of data columns and rows (the header column and row come on top).
    int colCount() const { return int(m_cols.size()) - 1; }
    int rowCount() const { return m_rows; }
    void setColCount(int n);
    void setRowCount(int n);

    bool contains(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < int(m_cols.size()) && row <= m_rows;
    }

    QString text(int col, int row) const;
    QStringView textView(int col, int row) const;
    bool isEmpty(int col, int row) const { return m_cols[col].text[row] == 0; }
    void setText(int col, int row, QStringView text);
    // Room for about so many more units of text in the column, so that a
    // bulk fill does not move it again and again.
    void reserveText(int col, size_t units);
    // A text made in place: fill(units) writes at most maxUnits (below
    // 0x8000) units there and returns how many it wrote.
    template <class Fill> void setTextFilled(int col, int row, size_t maxUnits, Fill&& fill)
    {
        Column& c = m_cols[size_t(col)];
        if (c.text[size_t(row)])
            release(c, row);
        if (c.garbage > 4096 && c.garbage * 2 > c.buf.size())
            compact(c);
        size_t at = c.buf.size();
        if (at + maxUnits + 2 >= 0xFFFFFFF0u) {
            compact(c);
            at = c.buf.size();
        }
        c.buf.resize(at + 1 + maxUnits);
        const size_t len = std::min(maxUnits, size_t(fill(c.buf.data() + at + 1)));
        if (len == 0) {
            c.buf.resize(at);
            return;
        }
        c.buf[at] = char16_t(len);
        c.buf.resize(at + 1 + len);
        c.text[size_t(row)] = std::uint32_t(at + 1);
        if (row > 0)
            ++c.filled;
    }

    FormatId format(int col, int row) const { return m_cols[col].fmt[row]; }
    void setFormat(int col, int row, FormatId id) { m_cols[col].fmt[row] = id; }

    // Rows or columns from start on move by count within the fixed counts:
    // inserting drops the cells pushed past the end, deleting leaves empty
    // cells of the default format at the end. Header row and column stay.
    void insertRows(int start, int count);
    void deleteRows(int start, int count);
    void insertCols(int start, int count);
    void deleteCols(int start, int count);

    // Every cell empty and of the default format; the counts stay.
    void clear();

    // The last column and row (1-based) that hold a non-empty data cell; 0
    // when there is none.
    int usedColCount() const;
    int usedRowCount() const;

    // Bytes held, for the benchmark.
    size_t memoryUsed() const;

    // Changes with every change of a text or of the counts, and differs
    // between stores: what a reader derives from the texts holds as long as
    // the store and this number stay the same.
    std::uint64_t revision() const { return m_revision; }

private:
    struct Column {
        std::vector<std::uint32_t> text;  // per row: offset + 1 into buf, 0 = empty
        std::vector<FormatId> fmt;        // per row
        std::vector<char16_t> buf;        // length-prefixed texts
        size_t garbage = 0;               // units of buf no cell refers to
        size_t filled = 0;                // non-empty cells below the header row
    };

    static size_t slotUnits(const Column& c, std::uint32_t ref);
    void release(Column& c, int row);
    void compact(Column& c);
    void resizeColumn(Column& c);
    void changed();

    std::vector<Column> m_cols;
    int m_rows = 0;
    std::uint64_t m_revision = 0;
};
