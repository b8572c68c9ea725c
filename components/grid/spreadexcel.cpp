// The control's Excel operations over the xls component.
#include "components/grid/spreadsheet.h"
#include "components/xls/xlsfile.h"

namespace {

// Fills a sheet from an imported worksheet: worker cell (c + 1, r + 1).
class SheetSink : public xls::CellSink {
public:
    SheetSink(CellStore& store, FormatTable& formats) : m_store(store)
    {
        // Interned once here, so that SetCell() marks each numeric cell with one ready id instead
        // of looking the format up per cell.
        CellFormat numeric;
        numeric.type = CellTypeNumber;
        m_numeric = formats.intern(numeric);
    }
    void SetUsedSize(int nCols, int nRows) override
    {
        // clear() empties the cells but keeps the counts, so the sheet grows to fit and does not
        // shrink: 10 columns by 20 rows, given 4 by 50, become 10 by 50.
        m_store.clear();
        m_store.setColCount(std::max(nCols, m_store.colCount()));
        m_store.setRowCount(std::max(nRows, m_store.rowCount()));
    }
    void SetCell(int nRow, int nCol, QStringView text, bool bNumeric, double) override
    {
        // setFormat() indexes without a check, so a cell outside the counts is dropped here.
        if (!m_store.contains(nCol + 1, nRow + 1))
            return;
        m_store.setText(nCol + 1, nRow + 1, text);
        // Other cells keep the default format that clear() left them.
        if (bNumeric)
            m_store.setFormat(nCol + 1, nRow + 1, m_numeric);
    }

private:
    CellStore& m_store;
    FormatId m_numeric = 0;
};

// Gives a sheet's cells to the exporter: worker cell (c + 1, r + 1).
class SheetSource : public xls::CellSource {
public:
    SheetSource(const CellStore& store, const FormatTable& formats) : m_store(store), m_formats(formats) {}
    int GetUsedCols() const override { return m_store.usedColCount(); }
    int GetUsedRows() const override { return m_store.usedRowCount(); }
    QString GetCellText(int nRow, int nCol, bool* pNumeric) const override
    {
        // GetCellView() ignores its scratch string; toString() makes the copy that is returned.
        QString scratch;
        return GetCellView(nRow, nCol, pNumeric, &scratch).toString();
    }
    QStringView GetCellView(int nRow, int nCol, bool* pNumeric, QString*) const override
    {
        const int col = nCol + 1, row = nRow + 1;
        if (!m_store.contains(col, row)) {
            *pNumeric = false;
            return {};
        }
        // The format's type alone decides what is numeric; digits in the text do not count.
        const int type = m_formats.get(m_store.format(col, row)).type;
        *pNumeric = type == CellTypeNumber || type == CellTypeNumberFloat;
        return m_store.textView(col, row);
    }

private:
    const CellStore& m_store;
    const FormatTable& m_formats;
};

} // namespace

short SpreadSheet::IsExcelFile(const QString& path)
{
    return xls::IsWorkbook(path) ? 1 : 0;
}

BOOL SpreadSheet::GetExcelSheetList(const QString& path, QStringList* names, short* count, const QString&,
                                    short* handle, BOOL)
{
    // Emptied first, so a failed call leaves no names and a count of 0.
    if (names)
        names->clear();
    if (count)
        *count = 0;
    QStringList found;
    if (!handle) {
        if (xls::GetSheetNames(path, &found) != xls::Result::Ok)
            return FALSE;
    } else {
        // A handle still in m_workbooks lists its open workbook again and ignores path. Any other
        // value opens path and is overwritten with a new handle, but after Open() succeeds, so a
        // failure leaves the caller's value as it was.
        auto it = m_workbooks.find(*handle);
        if (it == m_workbooks.end()) {
            auto wb = std::make_unique<xls::Workbook>();
            if (wb->Open(path) != xls::Result::Ok)
                return FALSE;
            *handle = ++m_nextWorkbook;
            it = m_workbooks.emplace(*handle, std::move(wb)).first;
        }
        found = it->second->SheetNames();
    }
    if (names)
        *names = found;
    // The count stops at 32767, the largest short; names still gets the whole list.
    if (count)
        *count = short(std::min<qsizetype>(found.size(), 0x7FFF));
    return TRUE;
}

BOOL SpreadSheet::ImportExcelSheet(short handle, int sheetIndex)
{
    auto it = m_workbooks.find(handle);
    if (it == m_workbooks.end())
        return FALSE;
    SheetSink sink(m_store, m_formats);
    const bool ok = it->second->ImportSheet(sheetIndex, sink) == xls::Result::Ok;
    // One import per listing: the workbook's memory goes with it.
    m_workbooks.erase(it);
    // Dropped even when the import failed, as the sink writes straight into m_store and may have
    // replaced cells by then.
    m_formulas.clear();
    m_results.clear();
    changed();
    return ok;
}

BOOL SpreadSheet::ExportToExcel(const QString& path, const QString& sheet, const QString&)
{
    SheetSource source(m_store, m_formats);
    const xls::Result r = xls::ExportWorkbook(path, source, sheet.isEmpty() ? QStringLiteral("Sheet1") : sheet);
    if (r == xls::Result::Ok)
        return TRUE;
    // Success does not touch the message, so it tells of the last export that failed.
    m_lastExcelError = xls::ResultMessage(r);
    return FALSE;
}
