// Cell blocks on the clipboard: the block format of our own (row and column
// counts, then the texts as wide strings) beside tab-separated text that
// spreadsheets exchange.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include "components/grid/spreadsheet.h"
#include "platform/archive.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/table.h"

namespace {
using Block = TABLEBLOCKSUNDO::Block;
using Cells = std::vector<std::vector<WString>>;

const QString kDamagedBlock = QStringLiteral(u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾃﾞｰﾀを貼り付けることができません。");

// Copying, the paste check and pasting build the type name here, so what one puts on the clipboard
// the others find.
QString blockMimeType()
{
    return QStringLiteral("application/x-") + QString::fromLatin1(CTable::kCellBlockFormatName);
}

// Null when the running application is not a GUI one, as Qt's clipboard needs that; callers treat
// null as nothing to copy to or paste from.
QClipboard* clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// A text of the tab-separated form: quoted when it holds a tab, a line
// break or a quote, as spreadsheets write it.
void appendTsvField(QString& out, const WString& text)
{
    const QString s = QString::fromUtf16(text.data(), qsizetype(text.size()));
    if (!s.contains(u'\t') && !s.contains(u'\n') && !s.contains(u'\r') && !s.contains(u'"')) {
        out += s;
        return;
    }
    // Quotes inside are doubled, so a"b goes out as "a""b" and parseTsv gets a"b back.
    out += u'"';
    for (QChar ch : s) {
        if (ch == u'"')
            out += u'"';
        out += ch;
    }
    out += u'"';
}

// Tab-separated lines (LF or CR LF) into rows of texts; a quoted field may
// hold tabs and line breaks. An empty last line is no row. A field keeps the
// units a cell holds; *cut tells whether one was longer.
Cells parseTsv(const QString& text, bool* cut)
{
    Cells rows(1);
    QString field;
    bool quoted = false, fieldStart = true;
    auto endField = [&] {
        // Fields are gathered to just past the limit and no further: 2001 units are enough to show
        // here that a text was too long, and memory stays bounded for a huge field.
        if (field.size() > kTableCellMaxLen) {
            field.truncate(kTableCellMaxLen);
            *cut = true;
        }
        rows.back().push_back(WStringFromCString(field));
        field.clear();
        fieldStart = true;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                // Two quotes in a row stand for one; a single quote closes the quoted part, and
                // what follows up to the next tab or line end is still added to the same field.
                if (i + 1 < n && text[i + 1] == u'"') {
                    if (field.size() <= kTableCellMaxLen)
                        field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (ch == u'\n' && (field.isEmpty() || !field.endsWith(u'\r'))) {
                if (field.size() <= kTableCellMaxLen)
                    field += QStringLiteral("\r\n");  // the table's line break
            } else if (field.size() <= kTableCellMaxLen) {
                field += ch;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character; in 5"x the quote is plain
        // text.
        if (ch == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (ch == u'\t') {
            endField();
        } else if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endField();
            rows.emplace_back();
        } else {
            if (field.size() <= kTableCellMaxLen)
                field += ch;
            fieldStart = false;
        }
    }
    // Ends a last line that has no line break. After "a" and a tab the row already holds one text,
    // so the empty second field is still added; a quoted empty field counts too, because its quote
    // cleared fieldStart.
    if (!field.isEmpty() || !fieldStart || !rows.back().empty())
        endField();
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// Our block from the clipboard; false when it is damaged.
bool readBlock(const QByteArray& data, Cells& cells, bool* cut)
{
    try {
        QByteArray copy = data;
        CArchive ar(&copy, CArchive::load);
        LONG rows = 0, cols = 0;
        ar >> rows >> cols;
        // Both counts come from the clipboard, so they are bounded before they size the
        // allocation. Positive counts also guarantee the first row that pasteCells reads.
        if (rows <= 0 || rows > kTableMaxRows || cols <= 0 || cols > kTableMaxCols)
            return false;
        // Each text takes at least its 4-byte count.
        ar.Require(qint64(rows) * cols * 4);
        cells.assign(size_t(rows), std::vector<WString>(size_t(cols)));
        for (auto& row : cells)
            for (WString& text : row)
                if (LoadWString(ar, text))
                    *cut = true;
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}
} // namespace

void CTable::CopyBlock(int nFirstRow, int nFirstCol, int nLastRow, int nLastCol)
{
    QClipboard* cb = clipboard();
    if (!cb || nFirstRow > nLastRow || nFirstCol > nLastCol)
        return;
    QByteArray bytes;
    QString tsv;
    {
        CArchive ar(&bytes, CArchive::store);
        // Both ends belong to the block: rows 2 to 4 are stored as a count of 3. readBlock expects
        // this order, rows before columns, then the texts row by row.
        ar << LONG(nLastRow - nFirstRow + 1) << LONG(nLastCol - nFirstCol + 1);
        for (int r = nFirstRow; r <= nLastRow; ++r) {
            for (int c = nFirstCol; c <= nLastCol; ++c) {
                WString text = GetCell(r, c);
                SerializeWString(ar, text);
                if (c > nFirstCol)
                    tsv += u'\t';
                appendTsvField(tsv, text);
            }
            // The last row gets a line feed as well. parseTsv drops the empty row after it, so a
            // single empty cell still comes back as one row of one text.
            tsv += u'\n';
        }
        ar.Flush();
    }
    // The formats already on the clipboard stay beside ours.
    auto* mime = new QMimeData;
    // Setting new clipboard data replaces the old as a whole, so the other formats must be copied
    // over first. Old text formats are left out, as they would contradict the new text.
    if (const QMimeData* old = cb->mimeData())
        for (const QString& format : old->formats())
            if (format != blockMimeType() && !format.startsWith(u"text/"))
                mime->setData(format, old->data(format));
    mime->setData(blockMimeType(), bytes);
    mime->setText(tsv);
    // The clipboard takes ownership of the object, so it is not deleted here.
    cb->setMimeData(mime);
}

void CTable::CutBlock(int nFirstRow, int nFirstCol, int nLastRow, int nLastCol)
{
    Block block{nFirstRow, nFirstCol, nLastRow, nLastCol};
    // Recorded while the cells still hold their texts, before the loop below empties them. The
    // action receives the address of a local, which is valid only until this method returns.
    RecordAction(undoCutBlock, std::uintptr_t(&block));
    CopyBlock(nFirstRow, nFirstCol, nLastRow, nLastCol);
    for (int r = nFirstRow; r <= nLastRow; ++r)
        for (int c = nFirstCol; c <= nLastCol; ++c)
            SetCell(r, c, WString());
}

void CTable::ClearBlock(int nFirstRow, int nFirstCol, int nLastRow, int nLastCol)
{
    Block block{nFirstRow, nFirstCol, nLastRow, nLastCol};
    RecordAction(undoClearBlock, std::uintptr_t(&block));
    const std::vector<Block> blocks = selectedBlocks();
    // Without a grid selection only the first cell of the caller's range is emptied, matching what
    // the undo record keeps for that case. With a selection its blocks are cleared and the
    // caller's range is not used.
    if (blocks.empty() && m_pGrid->GetSelBlockCount() == 0) {
        SetCell(nFirstRow, nFirstCol, WString());
        return;
    }
    for (const Block& b : blocks)
        for (int r = b.nFirstRow; r <= b.nLastRow; ++r)
            for (int c = b.nFirstCol; c <= b.nLastCol; ++c)
                SetCell(r, c, WString());
}

BOOL CTable::CanPaste() const
{
    QClipboard* cb = clipboard();
    const QMimeData* mime = cb ? cb->mimeData() : nullptr;
    // Looks at the formats and not into the block, so a paste can still be refused as damaged or
    // too large.
    return mime && (mime->hasFormat(blockMimeType()) || (mime->hasText() && !mime->text().isEmpty())) ? TRUE : FALSE;
}

void CTable::PasteBlock(int row, int col, LONG* pRows, LONG* pCols)
{
    // Zeroed before anything can fail, so each early return below reports that nothing was pasted.
    if (pRows)
        *pRows = 0;
    if (pCols)
        *pCols = 0;
    QClipboard* cb = clipboard();
    const QMimeData* mime = cb ? cb->mimeData() : nullptr;
    if (!mime)
        return;
    Cells cells;
    bool cut = false;
    // Our own format wins over text. When it is damaged the paste ends with a message and does not
    // fall back to the text beside it.
    if (mime->hasFormat(blockMimeType())) {
        if (!readBlock(mime->data(blockMimeType()), cells, &cut)) {
            AfxMessageBox(kDamagedBlock, MB_ICONEXCLAMATION);
            return;
        }
    } else if (mime->hasText()) {
        cells = parseTsv(mime->text(), &cut);
        // Short lines are filled up to the widest with empty texts.
        size_t width = 0;
        for (const auto& r : cells)
            width = std::max(width, r.size());
        // For the lines "a, tab, b" and "c" the width is 2, and the second row gets an empty text
        // that overwrites its target cell. pasteCells relies on rows of equal length.
        for (auto& r : cells)
            r.resize(width);
        if (cells.empty() || width == 0)
            return;
    } else {
        return;
    }
    // A block refused for its size was not pasted: nothing to select.
    if (!pasteCells(row, col, cells))
        return;
    if (pRows)
        *pRows = LONG(cells.size());
    if (pCols)
        *pCols = LONG(cells.empty() ? 0 : cells[0].size());
    if (cut)
        AfxMessageBox(IDS_TABLE_CELLS_CUT);
}

BOOL CTable::pasteCells(int row, int col, const std::vector<std::vector<WString>>& cells)
{
    // Needs at least one row, and takes the width from the first.
    const qint64 rows = qint64(cells.size()), cols = qint64(cells[0].size());
    // The table never grows by pasting.
    if (row + rows - 1 >= GetRowCount() || row < 0) {
        AfxMessageBox(IDS_PASTE_TOO_MANY_ROWS);
        return FALSE;
    }
    if (col + cols - 1 >= GetColCount() || col < 0) {
        AfxMessageBox(IDS_PASTE_TOO_MANY_COLS);
        return FALSE;
    }
    Block block{row, col, int(row + rows - 1), int(col + cols - 1)};
    // Recorded after both size checks and before the first cell changes: a refused paste leaves no
    // undo step, which CTableClipboardOps::PasteBlock depends on for its result.
    RecordAction(undoPasteBlock, std::uintptr_t(&block));
    SpreadEventPause pause(m_pGrid);
    for (qint64 r = 0; r < rows; ++r)
        for (qint64 c = 0; c < cols; ++c) {
            WString text = cells[size_t(r)][size_t(c)];
            if (text.size() > size_t(kTableCellMaxLen))
                text.resize(size_t(kTableCellMaxLen));
            SetCell(int(row + r), int(col + c), text);
        }
    return TRUE;
}
