#pragma once
// Cell sources and sinks over plain maps, and a compound file of raw streams.
#include <QByteArray>
#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "components/xls/xlsfile.h"

struct TestCell {
    QString text;
    bool numeric = false;
    bool operator==(const TestCell& o) const { return text == o.text && numeric == o.numeric; }
};
using CellMap = std::map<std::pair<int, int>, TestCell>; // (row, col)

class MapSource : public xls::CellSource {
public:
    MapSource(int cols, int rows, CellMap cells) : m_cols(cols), m_rows(rows), m_cells(std::move(cells)) {}
    int GetUsedCols() const override { return m_cols; }
    int GetUsedRows() const override { return m_rows; }
    QString GetCellText(int r, int c, bool* numeric) const override
    {
        ++asked;
        auto it = m_cells.find({r, c});
        if (it == m_cells.end()) {
            *numeric = false;
            return QString();
        }
        *numeric = it->second.numeric;
        return it->second.text;
    }
    void ForEachCell(const CellVisit& visit) const override
    {
        for (const auto& [at, cell] : m_cells)
            if (!cell.text.isEmpty() && !visit(at.first, at.second, cell.text, cell.numeric))
                return;
    }

    // Cells asked for one by one.
    mutable qint64 asked = 0;

private:
    int m_cols, m_rows;
    CellMap m_cells;
};

class MapSink : public xls::CellSink {
public:
    int cols = -1, rows = -1, sizeCalls = 0;
    CellMap cells;
    std::vector<double> values;
    void SetUsedSize(int c, int r) override
    {
        cols = c;
        rows = r;
        ++sizeCalls;
    }
    void SetCell(int r, int c, QStringView text, bool numeric, double value) override
    {
        cells[{r, c}] = TestCell{text.toString(), numeric};
        if (numeric)
            values.push_back(value);
    }
};

// A compound file holding the given streams (name, bytes).
bool WriteCompoundFile(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& streams);
// The bytes of a compound file's stream, empty when absent.
QByteArray ReadCompoundStream(const QString& path, const char* name);
