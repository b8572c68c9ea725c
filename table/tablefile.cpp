// The table-data record and the table-data file (".ovt").
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <vector>
#include "components/grid/spreadsheet.h"
#include "objects/inputfile.h"
#include "objects/wstring.h"
#include "platform/archive.h"
#include "platform/filepath.h"
#include "platform/msgbox.h"
#include "platform/printutil.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/table.h"

namespace {
constexpr double kOvtVersion = 1.0;
constexpr double kDefaultMargin = 25.4;

// A version before 1.0 that an edition may have written (whole thousandths,
// as the documents' versions are): such a file holds no table. Eight bytes
// of text read as a version are a tiny number, a huge one or none.
bool isEarlierVersion(double version)
{
    const double thousandths = std::round(version * 1000.0);
    return std::isfinite(version) && thousandths >= 1.0 && thousandths <= 999.0
           && std::fabs(version * 1000.0 - thousandths) < 1e-6;
}

[[noreturn]] void badData()
{
    throw CArchiveException(CArchiveException::badData);
}

int readLong(CArchive& ar)
{
    int v;
    ar >> v;
    return v;
}

QList<int> readBreaks(CArchive& ar, int limit)
{
    const int n = readLong(ar);
    if (n < 0 || n > limit)
        badData();
    ar.Require(qint64(n) * 4);
    QList<int> breaks;
    breaks.reserve(n);
    for (int i = 0; i < n; ++i)
        breaks.append(readLong(ar));
    return breaks;
}

// Everything of a record, read and checked before the table takes it.
struct TableRecord {
    BOOL headerRow = FALSE;
    int curRow = 0;
    int rows = 0, cols = 0;
    std::vector<char> checks;
    std::vector<WString> cells;  // row by row
    BOOL border = FALSE, extra = FALSE, grid = FALSE, headerColor = FALSE, dataOnly = FALSE;
    int orientation = 1, pageOrder = 0;
    WORD paper = 0;
    double bottom = 0, left = 0, right = 0, top = 0;
    QList<int> colBreaks, rowBreaks;
    QByteArray colWidths, rowHeights;  // the sizes set by hand
    bool cut = false;  // a cell was longer than a cell holds
};

// The sizes the user set by hand travel in the record's two spare strings,
// which readers before them read and drop: "colwidths" (or "rowheights"),
// then for each column (row) "grid index:size" at a zoom of 100 %, blank
// separated. Without such sizes the strings stay empty, as before.
const char kColWidths[] = "colwidths";
const char kRowHeights[] = "rowheights";

QByteArray handSizes(const SpreadSheet& grid, bool rows, double scale)
{
    QByteArray text;
    const int last = rows ? grid.GetMaxRows() : grid.GetMaxCols();
    for (int i = 1; i <= last; ++i) {
        if (!(rows ? grid.IsRowHeightByHand(i) : grid.IsColWidthByHand(i)))
            continue;
        const double size = (rows ? grid.GetRowHeight(i) : grid.GetColWidth(i)) * scale;
        text += ' ' + QByteArray::number(i) + ':' + QByteArray::number(size, 'g', 8);
    }
    return text.isEmpty() ? text : (rows ? kRowHeights : kColWidths) + text;
}

// Unknown or damaged text sets nothing: the sizes are a convenience.
void setHandSizes(SpreadSheet& grid, bool rows, const QByteArray& text)
{
    const QList<QByteArray> words = text.split(' ');
    if (words.isEmpty() || words[0] != (rows ? kRowHeights : kColWidths))
        return;
    const int last = rows ? grid.GetMaxRows() : grid.GetMaxCols();
    for (qsizetype k = 1; k < words.size(); ++k) {
        const QList<QByteArray> pair = words[k].split(':');
        bool okIndex = false, okSize = false;
        const int i = pair.size() == 2 ? pair[0].toInt(&okIndex) : 0;
        const double size = pair.size() == 2 ? pair[1].toDouble(&okSize) : 0;
        if (!okIndex || !okSize || i < 1 || i > last || !std::isfinite(size) || size < 0 || size > 10000)
            continue;
        rows ? grid.SetRowHeightByHand(i, size) : grid.SetColWidthByHand(i, size);
    }
}

void readRecord(CArchive& ar, TableRecord& rec)
{
    rec.headerRow = readLong(ar) != 0;
    rec.curRow = readLong(ar);
    rec.rows = readLong(ar);
    rec.cols = readLong(ar);
    if (rec.rows < 0 || rec.rows > kTableMaxRows || rec.cols < 0 || rec.cols > kTableMaxCols)
        badData();
    // Row deletion can leave the current record past the rows: it is taken
    // into the table rather than the file refused.
    rec.curRow = std::clamp(rec.curRow, 0, std::max(rec.rows - 1, 0));
    // Each row holds at least its mark and a 4-byte count per cell.
    ar.Require(qint64(rec.rows) * (4 + qint64(rec.cols) * 4));
    rec.checks.resize(size_t(rec.rows));
    rec.cells.resize(size_t(rec.rows) * size_t(rec.cols));
    size_t k = 0;
    for (int r = 0; r < rec.rows; ++r) {
        rec.checks[size_t(r)] = readLong(ar) != 0;
        for (int c = 0; c < rec.cols; ++c) {
            if (LoadWString(ar, rec.cells[k++]))
                rec.cut = true;
        }
    }
    rec.border = readLong(ar) != 0;
    rec.extra = readLong(ar) != 0;
    rec.grid = readLong(ar) != 0;
    rec.headerColor = readLong(ar) != 0;
    rec.dataOnly = readLong(ar) != 0;
    rec.orientation = readLong(ar);
    rec.pageOrder = readLong(ar);
    ar >> rec.paper;
    ar >> rec.bottom >> rec.left >> rec.right >> rec.top;
    for (double m : {rec.bottom, rec.left, rec.right, rec.top})
        if (!std::isfinite(m))
            badData();
    rec.colBreaks = readBreaks(ar, kTableMaxCols);
    rec.rowBreaks = readBreaks(ar, kTableMaxRows);
    rec.colWidths = ar.ReadStringBytes();
    rec.rowHeights = ar.ReadStringBytes();
}
} // namespace

void CTable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int rows = GetRowCount();
        const int cols = GetColCount();
        ar << int(m_bHeaderRow ? 1 : 0) << m_nCurRow << rows << cols;
        for (int r = 0; r < rows; ++r) {
            ar << int(GetRowCheck(r) ? 1 : 0);
            for (int c = 0; c < cols; ++c) {
                WString text = GetCell(r, c);
                SerializeWString(ar, text);
            }
        }
        ar << int(m_bPrintBorder != 0) << int(m_bPrintExtra != 0) << int(m_bPrintGrid != 0)
           << int(m_bPrintHeaderColor != 0) << int(m_bPrintDataOnly != 0);
        ar << m_nOrientation << m_nPageOrder << WORD(m_nPaperSize);
        ar << m_dMarginBottom << m_dMarginLeft << m_dMarginRight << m_dMarginTop;
        ar << int(m_colBreaks.size());
        for (int b : m_colBreaks)
            ar << b;
        ar << int(m_rowBreaks.size());
        for (int b : m_rowBreaks)
            ar << b;
        // Kept at 100 %, whatever the table view's zoom.
        const double scale = 100.0 / viewZoom();
        ar.WriteStringBytes(handSizes(*m_pGrid, false, scale));
        ar.WriteStringBytes(handSizes(*m_pGrid, true, scale));
        return;
    }

    TableRecord rec;
    readRecord(ar, rec);

    // The record is sound: the table takes it.
    m_bCellsCut = rec.cut;
    SpreadEventPause pause(m_pGrid);
    m_bHeaderRow = rec.headerRow;
    m_nCurRow = rec.curRow;
    SetRowCount(rec.rows);
    SetColCount(rec.cols);
    ApplyStandardFormat();
    size_t k = 0;
    for (int r = 0; r < rec.rows; ++r) {
        const BOOL mark = rec.checks[size_t(r)] ? TRUE : FALSE;
        SetRowCheck(r, mark);
        if (r == 0)
            m_bRow0Check = mark;
        for (int c = 0; c < rec.cols; ++c)
            SetCell(r, c, rec.cells[k++]);
    }
    m_bPrintBorder = rec.border;
    m_bPrintExtra = rec.extra;
    m_bPrintGrid = rec.grid;
    m_bPrintHeaderColor = rec.headerColor;
    m_bPrintDataOnly = rec.dataOnly;
    m_nOrientation = rec.orientation;
    m_nPageOrder = rec.pageOrder;
    m_nPaperSize = rec.paper;
    m_dMarginBottom = rec.bottom;
    m_dMarginLeft = rec.left;
    m_dMarginRight = rec.right;
    m_dMarginTop = rec.top;

    // Margins that do not fit the printer's page are reset; without a printer
    // there is no page to check them against.
    double widthIn = 0, heightIn = 0;
    if (GetPaperSizeInches(&widthIn, &heightIn)) {
        const double width = widthIn * 25.4, height = heightIn * 25.4;
        if (m_dMarginLeft + m_dMarginRight > width || m_dMarginTop + m_dMarginBottom > height)
            m_dMarginLeft = m_dMarginRight = m_dMarginTop = m_dMarginBottom = kDefaultMargin;
    }
    m_colBreaks.append(rec.colBreaks);
    m_rowBreaks.append(rec.rowBreaks);
    // The sheet of a table just read is at 100 %.
    setHandSizes(*m_pGrid, false, rec.colWidths);
    setHandSizes(*m_pGrid, true, rec.rowHeights);

    if (m_bHeaderRow)
        SetHeaderRow();
    else
        m_pGrid->SetStartingRowNumber(1);
}

BOOL CTable::WriteOvt(const QString& path)
{
    // Written beside the target and put in its place only when complete.
    SafeFileWriter file(path);
    bool ok = file.open();
    if (ok) {
        try {
            CArchive ar(file.device(), CArchive::store);
            ar << kOvtVersion;
            Serialize(ar);
            ar.Flush();
        } catch (const CArchiveException&) {
            ok = false;
        }
    }
    ok = ok ? file.commit() : (file.cancel(), false);
    if (!ok)
        m_strSaveRefusedFolder = file.refusedFolder();
    return ok ? TRUE : FALSE;
}

BOOL CTable::ReadOvt(const QString& path)
{
    m_bLoadedNothing = FALSE;
    QFile file;
    switch (OpenInputFile(file, path)) {
    case InputOpen::Opened:
        break;
    case InputOpen::NotAFile:
        // A folder is refused as access to it is; a pipe or a device is
        // named as such.
        if (QFileInfo(path).isDir())
            AfxMessageBox(IDS_FILE_ACCESS_DENIED);
        else
            ReportNotAFile(path);
        return FALSE;
    case InputOpen::Failed:
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            AfxMessageBox(IDS_FILE_NOT_FOUND);
            break;
        case EACCES:
        case EPERM:
            AfxMessageBox(IDS_FILE_ACCESS_DENIED);
            break;
        case EBADF:
            AfxMessageBox(IDS_FILE_BAD_HANDLE);
            break;
        case EBUSY:
        case ETXTBSY:
            AfxMessageBox(IDS_FILE_IN_USE);
            break;
        default:
            break;
        }
        return FALSE;
    }
    // Read from memory (mapped where possible): the record's lengths are
    // checked against the bytes left, which a file would ask the system for
    // each time.
    QByteArray bytes;
    if (uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr)
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file.size()));
    else
        bytes = file.readAll();
    bool known = true;
    {
        CArchive ar(&bytes, CArchive::load);
        double version = 0;
        ar >> version;
        m_bCellsCut = FALSE;
        if (version >= kOvtVersion)
            Serialize(ar);
        else if (isEarlierVersion(version))
            m_bLoadedNothing = TRUE;
        else
            known = false;
    }
    bytes = QByteArray();
    file.close();
    if (!known) {
        // Any other file named .ovt (a CSV, random bytes): its first bytes
        // read as no version an edition wrote.
        AfxMessageBox(LoadResString(IDS_NOT_OVT_FILE, path), MB_ICONEXCLAMATION);
        return FALSE;
    }
    ApplyStandardFormat();
    if (m_bCellsCut)
        AfxMessageBox(IDS_TABLE_CELLS_CUT);
    return TRUE;
}
