// Excel 97-2003 workbooks through a worker sheet of the grid control: worker
// cell (c + 1, r + 1) holds table cell (r, c).
#include <QStringList>
#include "components/grid/spreadsheet.h"
#include "platform/msgbox.h"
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
    SpreadSheet worker;
    if (!worker.IsExcelFile(path)) {
        AfxMessageBox(kNotWorkbook);
        return FALSE;
    }
    progress(10);
    short count = 0, handle = 0;
    QStringList names;
    if (!worker.GetExcelSheetList(path, nullptr, &count, QString(), &handle, TRUE) || count <= 0
        || !worker.GetExcelSheetList(path, &names, &count, QString(), &handle, FALSE) || count <= 0) {
        AfxMessageBox(kUnreadable);
        return FALSE;
    }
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
    if (!worker.ImportExcelSheet(handle, sheet))
        return FALSE;

    const int cols = worker.GetDataColCnt(), rows = worker.GetDataRowCnt();
    if (!CheckImportSize(rows, cols))
        return FALSE;
    if (!progressGoesOn(50)) {
        m_bLoadCancelled = TRUE;
        return FALSE;
    }

    SpreadEventPause pause(m_pGrid);
    BeginImport(*this, rows, cols);
    const CellStore& cells = worker.Store();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!cells.contains(c + 1, r + 1) || cells.isEmpty(c + 1, r + 1))
                continue;
            QString text = cells.text(c + 1, r + 1);
            const CellFormat& format = worker.FormatAt(c + 1, r + 1);
            if (format.type == CellTypeNumber || format.type == CellTypeNumberFloat) {
                worker.SetCol(c + 1);
                worker.SetRow(r + 1);
                text = CleanExcelNumber(text, worker.GetTypeNumberFormat());
            }
            if (!text.isEmpty())
                SetCellText(r, c, text);
        }
    }
    worker.ClearAll();
    progress(90);
    EndImport(*this, rows);
    return TRUE;
}

BOOL CTable::WriteXls(const QString& path)
{
    if (!AskTableLossWarning())
        return TRUE;
    const int rows = GetRowCount(), cols = GetColCount();
    SpreadSheet worker;
    worker.SetMaxRows(rows);
    worker.SetMaxCols(cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const WString text = GetCell(r, c);
            if (!text.empty())
                worker.SetCellText(c + 1, r + 1, QStringView(text.data(), qsizetype(text.size())));
        }
    const BOOL ok = worker.ExportToExcel(path, QStringLiteral("Sheet1"), QString());
    // A workbook the format cannot hold (too many columns) is said so; other
    // failures are the caller's message.
    if (!ok && !worker.GetLastExcelError().isEmpty())
        AfxMessageBox(worker.GetLastExcelError(), MB_ICONEXCLAMATION);
    return ok;
}
