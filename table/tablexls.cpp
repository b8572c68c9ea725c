// Excel 97-2003 workbooks, read and written by the xls component straight
// from and into the table's own cells: table cell (r, c) is the workbook's
// cell (r, c).
#include <QStringList>
#include "components/grid/spreadsheet.h"
#include "components/xls/xlsfile.h"
#include "platform/filepath.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/sheetselectdlg.h"
#include "table/table.h"
#include "table/tableio.h"

namespace {
const QString kNotWorkbook = QStringLiteral(u"MicroSoft Excel 97ー2002 ワークブックファイル形式ではありません。");
const QString kUnreadable = QStringLiteral(u"表ﾃﾞｰﾀﾌｧｲﾙを読み込むことができませんでした。");

bool isPlainNumber(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// Receives the imported sheet into the table: the first kTableMaxRows rows
// and kTableMaxCols columns, each text cut to kTableCellMaxLen units.
// Numeric cells arrive written plainly (xls::FormatNumber), which
// CleanExcelNumber keeps as they are, so they go in as they come.
class TableSink : public xls::CellSink {
public:
    TableSink(CTable& table, SpreadSheet& grid, std::function<bool(int)> goesOn)
        : m_table(table), m_grid(grid), m_goesOn(std::move(goesOn))
    {
    }
    void SetUsedSize(int nCols, int nRows) override
    {
        if (nCols > kTableMaxCols)
            AfxMessageBox(IDS_TABLE_TOO_MANY_COLS);
        if (nRows > kTableMaxRows)
            AfxMessageBox(IDS_TABLE_TOO_MANY_ROWS);
        m_cols = std::min(nCols, kTableMaxCols);
        m_rows = std::min(nRows, kTableMaxRows);
        if (!m_goesOn(50)) {
            cancelled = true;
            return;
        }
        BeginImport(m_table, m_rows, m_cols);
        m_started = true;
    }
    void SetCell(int nRow, int nCol, QStringView text, bool, double) override
    {
        if (!m_started || cancelled || nRow >= m_rows || nCol >= m_cols)
            return;
        if ((++m_count & 0xFFFF) == 0 && !m_goesOn(50 + int(40.0 * nRow / m_rows))) {
            cancelled = true;
            return;
        }
        QStringView v = text;
        if (v.size() > kTableCellMaxLen) {
            v.truncate(kTableCellMaxLen);
            cut = true;
        }
        m_grid.SetCellText(nCol + 2, nRow + 1, v);
    }
    int rows() const { return m_rows; }
    bool started() const { return m_started; }
    bool cancelled = false;
    bool cut = false;

private:
    CTable& m_table;
    SpreadSheet& m_grid;
    std::function<bool(int)> m_goesOn;
    int m_cols = 0, m_rows = 0;
    bool m_started = false;
    qint64 m_count = 0;
};

// Gives the table's cells to the exporter, every one as text.
class TableSource : public xls::CellSource {
public:
    explicit TableSource(const CTable& table) : m_table(table), m_grid(*table.GetGrid()) {}
    int GetUsedCols() const override { return m_table.GetColCount(); }
    int GetUsedRows() const override { return m_table.GetRowCount(); }
    QString GetCellText(int nRow, int nCol, bool* pNumeric) const override
    {
        QString scratch;
        return GetCellView(nRow, nCol, pNumeric, &scratch).toString();
    }
    QStringView GetCellView(int nRow, int nCol, bool* pNumeric, QString* scratch) const override
    {
        *pNumeric = false;
        if (m_grid.HasFormula(nCol + 2, nRow + 1)) {
            *scratch = m_grid.CellText(nCol + 2, nRow + 1);
            return *scratch;
        }
        return PlainView(m_grid.Store(), nRow, nCol);
    }
    // Row by row as the workbook wants them, gathered a block of rows at a
    // time column by column, as the table keeps its cells.
    void ForEachCell(const CellVisit& visit) const override
    {
        if (m_grid.HasFormulas()) {
            xls::CellSource::ForEachCell(visit);
            return;
        }
        const CellStore& cells = m_grid.Store();
        const int rows = GetUsedRows(), cols = GetUsedCols();
        constexpr int kBlock = 64;
        std::vector<QStringView> views(size_t(kBlock) * size_t(std::max(cols, 0)));
        for (int top = 0; top < rows; top += kBlock) {
            const int n = std::min(kBlock, rows - top);
            for (int c = 0; c < cols; ++c)
                for (int i = 0; i < n; ++i)
                    views[size_t(i) * size_t(cols) + size_t(c)] = PlainView(cells, top + i, c);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < cols; ++c) {
                    const QStringView v = views[size_t(i) * size_t(cols) + size_t(c)];
                    if (!v.isEmpty() && !visit(top + i, c, v, false))
                        return;
                }
        }
    }

private:
    // A cell ends at its first zero unit, as everywhere in the table.
    static QStringView PlainView(const CellStore& cells, int nRow, int nCol)
    {
        if (!cells.contains(nCol + 2, nRow + 1))
            return {};
        const QStringView v = cells.textView(nCol + 2, nRow + 1);
        const char16_t* p = v.utf16();
        for (qsizetype i = 0; i < v.size(); ++i)
            if (!p[i])
                return v.left(i);
        return v;
    }
    const CTable& m_table;
    const SpreadSheet& m_grid;
};
} // namespace

int GetNumberCharClass(unsigned char c)
{
    if (c == '-')
        return 3;
    if (c >= '0' && c <= '9')
        return 2;
    if (c == '.')
        return 1;
    return 0;
}

// The text of a numeric worker cell as the table keeps it. The worker gives
// numbers written plainly, which stay as they are (a sign, an exponent or a
// percent would be lost by filtering); a shown number keeps only its sign,
// digits and point; with number-format kind 5, zeros ending the fraction go.
QString CleanExcelNumber(const QString& text, int nFormatKind)
{
    QString out;
    if (isPlainNumber(text)) {
        out = text;
    } else {
        for (QChar ch : text)
            if (ch.unicode() < 0x80 && GetNumberCharClass((unsigned char)ch.unicode()) != 0)
                out.append(ch);
    }
    if (nFormatKind == 5 && out.indexOf(u'.', 1) > 0 && !out.contains(u'e', Qt::CaseInsensitive)) {
        while (out.endsWith(u'0'))
            out.chop(1);
        if (out.endsWith(u'.'))
            out.chop(1);
    }
    return out;
}

BOOL CTable::ReadXls(const QString& path, int nSheet)
{
    m_bLoadCancelled = FALSE;
    if (!xls::IsWorkbook(path)) {
        AfxMessageBox(kNotWorkbook);
        return FALSE;
    }
    progress(10);
    // Opened once: the sheet list and the import share the checked workbook.
    xls::Workbook book;
    if (book.Open(path) != xls::Result::Ok || book.SheetNames().isEmpty()) {
        AfxMessageBox(kUnreadable);
        return FALSE;
    }
    const QStringList names = book.SheetNames();
    const int count = int(std::min<qsizetype>(names.size(), 0x7FFF));
    int sheet = nSheet;
    if (sheet < 0) {
        sheet = 0;
        if (count >= 2) {
            CSheetSelectDlg dlg(names);
            dlg.m_nCount = count;
            if (dlg.exec() != QDialog::Accepted) {
                // The old table stays: the user chose nothing.
                m_bLoadCancelled = TRUE;
                return FALSE;
            }
            sheet = dlg.m_nSelected;
        }
    }
    if (sheet >= count) {
        AfxMessageBox(kUnreadable);
        return FALSE;
    }

    SpreadEventPause pause(m_pGrid);
    TableSink sink(*this, *m_pGrid, [this](int percent) { return progressGoesOn(percent); });
    const bool ok = book.ImportSheet(sheet, sink) == xls::Result::Ok;
    book.Close();
    if (sink.cancelled) {
        m_bLoadCancelled = TRUE;
        return FALSE;
    }
    if (!ok || !sink.started())
        return FALSE;
    if (sink.cut)
        AfxMessageBox(IDS_TABLE_CELLS_CUT);
    progress(90);
    EndImport(*this, sink.rows());
    return TRUE;
}

BOOL CTable::WriteXls(const QString& path)
{
    if (!AskTableLossWarning())
        return TRUE;
    const xls::Result r = xls::ExportWorkbook(path, TableSource(*this), QStringLiteral("Sheet1"));
    // A workbook the format cannot hold (too many columns) is said so; other
    // failures are the caller's message.
    if (r != xls::Result::Ok && !xls::ResultMessage(r).isEmpty())
        AfxMessageBox(xls::ResultMessage(r), MB_ICONEXCLAMATION);
    if (r == xls::Result::FolderRefused)
        m_strSaveRefusedFolder = FolderOf(path);
    return r == xls::Result::Ok;
}
