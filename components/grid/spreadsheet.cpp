/*
 * Keeps a sheet's cells, formulas, formats, sizes, selection and print breaks, and tells listeners
 * of changes. Property writes act on the cursor cell, or in block mode on the cursor block,
 * through targetRange. A cell stores only the id of a shared format, so modifyFormats exchanges
 * ids. Writes that can affect formulas call invalidateCalc, and FormulaResult calculates again
 * before the next result is read. Changes end in changed(), which gives the state a new revision
 * and queues one SheetChanged, while changes of size or structure also emit LayoutChanged at once.
 */
#include "components/grid/spreadsheet.h"
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <unordered_map>
#include "components/grid/gridfonts.h"

SpreadSheet::SpreadSheet(QObject* parent) : QObject(parent)
{
    // Entry 0 of each list belongs to the header column or header row, so the lists hold one entry
    // more than the sheet has columns or rows, even when it has none.
    m_colWidths.assign(1, kDefaultColWidth);
    m_rowHeights.assign(1, kDefaultRowHeight);
    m_colByHand.assign(1, 0);
    m_rowByHand.assign(1, 0);
    m_colWidths[0] = 4.0;
    changed();
}

SpreadSheet::~SpreadSheet() = default;

void SpreadSheet::changed()
{
    // One count for every sheet, so that no two states of any sheets share a
    // revision.
    static std::atomic<std::uint64_t> revisions{0};
    // fetch_add returns the count before the addition, so the first revision is 1.
    m_revision = revisions.fetch_add(1, std::memory_order_relaxed) + 1;
    // Bulk writes change many cells at a time: the widget hears of them once,
    // when control returns to the event loop.
    if (m_changePending)
        return;
    m_changePending = true;
    // With this as the context object, Qt drops the queued call if the sheet is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a slot which changes the sheet again queues
            // another notice instead of finding one still pending.
            m_changePending = false;
            emit SheetChanged();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- size

namespace {
// Rows or columns inserted into (or deleted from) a list of their sizes,
// the entries beyond moving on; the new ones (the freed ones at the end)
// take the fill.
template <class T> void shiftSizes(std::vector<T>& v, int at, int count, bool insert, T fill)
{
    // The list keeps its length. From 10, 20, 30, 40 with at 1 and count 2, inserting gives 10,
    // fill, fill, 20 and deleting gives 10, 40, fill, fill. The callers cap count so that at +
    // count does not pass the end.
    auto b = v.begin() + at;
    if (insert) {
        std::move_backward(b, v.end() - count, v.end());
        std::fill(b, b + count, fill);
    } else {
        std::move(b + count, v.end(), b);
        std::fill(v.end() - count, v.end(), fill);
    }
}
} // namespace

void SpreadSheet::SetMaxCols(int n)
{
    n = std::clamp(n, 0, kMaxCols);
    if (n == GetMaxCols())
        return;
    int old = GetMaxCols();
    m_store.setColCount(n);
    // One entry more than n because of the header at 0. Growing gives the new columns the default
    // width and no mark of being sized by hand.
    m_colWidths.resize(size_t(n) + 1, kDefaultColWidth);
    m_colByHand.resize(size_t(n) + 1, 0);
    if (n < old) {
        // Formula keys are column first, then row. Formulas beyond the new edge go, and the
        // results of the remaining ones are no longer valid.
        std::erase_if(m_formulas, [n](const auto& f) { return f.first.first > n; });
        invalidateCalc();
    }
    const int active = m_activeCol;
    // The active cell stays at 1 or above even when the sheet has no columns left.
    m_activeCol = std::min(m_activeCol, std::max(n, 1));
    // Store, sizes and active cell agree by now, so a directly connected slot that reads the sheet
    // sees one consistent state.
    emit LayoutChanged();
    if (m_activeCol != active)
        emit SelectionChanged();
    changed();
}

void SpreadSheet::SetMaxRows(int n)
{
    // The steps mirror SetMaxCols with rows in place of columns, and the two need to stay alike.
    n = std::clamp(n, 0, kMaxRows);
    if (n == GetMaxRows())
        return;
    int old = GetMaxRows();
    m_store.setRowCount(n);
    m_rowHeights.resize(size_t(n) + 1, kDefaultRowHeight);
    m_rowByHand.resize(size_t(n) + 1, 0);
    if (n < old) {
        std::erase_if(m_formulas, [n](const auto& f) { return f.first.second > n; });
        invalidateCalc();
    }
    const int active = m_activeRow;
    m_activeRow = std::min(m_activeRow, std::max(n, 1));
    emit LayoutChanged();
    if (m_activeRow != active)
        emit SelectionChanged();
    changed();
}

// ---------------------------------------------------------------- ranges

SpreadSheet::Range SpreadSheet::clampRange(int c1, int r1, int c2, int r2) const
{
    int maxC = GetMaxCols(), maxR = GetMaxRows();
    // A -1 takes the whole axis including the header at 0: column 3 with row -1 on a sheet of 100
    // rows becomes 3, 0, 3, 100.
    if (c1 == -1 || c2 == -1)
        c1 = 0, c2 = maxC;
    if (r1 == -1 || r2 == -1)
        r1 = 0, r2 = maxR;
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 > r2)
        std::swap(r1, r2);
    // Corners may come in any order: 5, 8, 2, 4 gives 2, 4, 5, 8. A block beyond the sheet comes
    // out reversed, such as columns 30..20, so callers test empty() first.
    return {std::max(c1, 0), std::max(r1, 0), std::min(c2, maxC), std::min(r2, maxR)};
}

SpreadSheet::Range SpreadSheet::targetRange() const
{
    if (m_blockMode)
        return clampRange(m_col, m_row, m_col2, m_row2);
    // Even without block mode this can be more than one cell: a cursor row of -1 takes the entire
    // column.
    return clampRange(m_col, m_row, m_col, m_row);
}

template <class F>
void SpreadSheet::modifyFormats(const Range& range, F change)
{
    if (range.empty())
        return;
    // Cells of one block share few formats: map each old id to its changed id
    // once instead of hashing a format per cell.
    std::unordered_map<FormatId, FormatId> mapped;
    // The last pair spares the map lookup in runs of equal ids. lastOld starts at the highest id,
    // which must not be in use, or the first cell would take lastNew without a lookup.
    FormatId lastOld = ~FormatId(0), lastNew = 0;
    for (int c = range.c1; c <= range.c2; ++c) {
        for (int r = range.r1; r <= range.r2; ++r) {
            FormatId old = m_store.format(c, r);
            if (old != lastOld) {
                auto it = mapped.find(old);
                if (it == mapped.end()) {
                    // The change is made on a copy and interned, so cells outside the range that
                    // share the old format keep it.
                    CellFormat f = m_formats.get(old);
                    change(f);
                    it = mapped.emplace(old, m_formats.intern(f)).first;
                }
                lastOld = old;
                lastNew = it->second;
            }
            m_store.setFormat(c, r, lastNew);
        }
    }
    changed();
}

// ---------------------------------------------------------------- content

QString SpreadSheet::CellText(int col, int row) const
{
    if (!m_store.contains(col, row))
        return {};
    if (!m_formulas.empty() && HasFormula(col, row)) {
        // Asking for a result may run ReCalc, so even this const read can raise the revision and
        // queue SheetChanged. A failed formula reads as the number 0.
        auto self = const_cast<SpreadSheet*>(this);
        std::optional<double> v = self->FormulaResult(col, row);
        return FormatCalcNumber(v.value_or(0));
    }
    return m_store.text(col, row);
}

void SpreadSheet::SetCellText(int col, int row, QStringView text)
{
    if (!m_store.contains(col, row))
        return;
    m_store.setText(col, row, text);
    // Text written into a cell replaces its formula. The results are invalidated in either case,
    // because formulas elsewhere may refer to this cell.
    if (!m_formulas.empty())
        m_formulas.erase({col, row});
    invalidateCalc();
    changed();
}

QString SpreadSheet::GetText() const
{
    // A cursor position of -1 becomes 0 here, so the text read is the header's.
    Range r = clampRange(m_col, m_row, m_col, m_row);
    if (r.empty())
        return {};
    return CellText(r.c1, r.r1);
}

void SpreadSheet::SetText(const QString& text)
{
    Range range = targetRange();
    if (range.empty())
        return;
    for (int c = range.c1; c <= range.c2; ++c)
        for (int r = range.r1; r <= range.r2; ++r)
            m_store.setText(c, r, text);
    if (!m_formulas.empty()) {
        // Walks the formulas instead of looking up each cell of the block, so the cost follows the
        // number of formulas.
        std::erase_if(m_formulas, [&](const auto& f) {
            auto [c, r] = f.first;
            return c >= range.c1 && c <= range.c2 && r >= range.r1 && r <= range.r2;
        });
    }
    invalidateCalc();
    changed();
}

BOOL SpreadSheet::GetValue(int col, int row, QVariant* value)
{
    if (!value)
        return FALSE;
    if (!m_store.contains(col, row)) {
        *value = value->typeId() == QMetaType::Double ? QVariant(0.0) : QVariant(QString());
        return FALSE;
    }
    // The type already in *value decides the answer: a variant holding a double asks for a number,
    // anything else receives the text.
    if (value->typeId() != QMetaType::Double) {
        *value = CellText(col, row);
        return TRUE;
    }
    if (HasFormula(col, row)) {
        std::optional<double> v = FormulaResult(col, row);
        *value = v.value_or(0.0);
        // A formula that failed leaves 0.0 in the value and reports FALSE, which tells it apart
        // from a true zero.
        return v ? TRUE : FALSE;
    }
    QStringView t = m_store.textView(col, row);
    // A blank cell counts as 0 and succeeds, whereas text that is no number, such as abc, gives
    // 0.0 with FALSE.
    if (t.trimmed().isEmpty()) {
        *value = 0.0;
        return TRUE;
    }
    std::optional<double> v = ParseCalcNumber(t);
    *value = v.value_or(0.0);
    return v ? TRUE : FALSE;
}

BOOL SpreadSheet::SetValue(int col, int row, const QVariant& value)
{
    if (!m_store.contains(col, row))
        return FALSE;
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        text = FormatCalcNumber(value.toDouble());
        break;
    case QMetaType::Bool:
        // QVariant would turn a bool into true or false as words; the check box code compares with
        // 1.
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    default:
        text = value.toString();
    }
    SetCellText(col, row, text);
    // The event follows each write to a check box cell, even if the text was the same before.
    if (FormatAt(col, row).type == CellTypeCheckBox)
        emitCheck(col, row);
    return TRUE;
}

void SpreadSheet::emitCheck(int col, int row)
{
    if (m_eventsEnabled)
        emit ButtonClicked(col, row, short(m_store.textView(col, row) == u"1" ? 1 : 0));
}

void SpreadSheet::ToggleCheckBox(int col, int row)
{
    if (!m_store.contains(col, row) || FormatAt(col, row).type != CellTypeCheckBox)
        return;
    // Any text other than 1, an empty one included, counts as unchecked, so the first toggle of a
    // blank cell sets it.
    bool on = m_store.textView(col, row) == u"1";
    SetCellText(col, row, on ? QStringLiteral("0") : QStringLiteral("1"));
    emitCheck(col, row);
}

QString SpreadSheet::GetFormula() const
{
    // The cursor is used as it stands: at -1 no formula is found, since SetFormula stores its keys
    // from a clamped range.
    auto it = m_formulas.find({m_col, m_row});
    return it == m_formulas.end() ? QString() : it->second.text;
}

void SpreadSheet::SetFormula(const QString& text)
{
    Range range = targetRange();
    if (range.empty())
        return;
    // Compiled once and copied to every cell of the range. References are fixed rows, so all these
    // cells calculate the same thing.
    Formula f{text, CalcFormula::compile(text)};
    for (int c = range.c1; c <= range.c2; ++c) {
        for (int r = range.r1; r <= range.r2; ++r) {
            // An empty text removes the formula; the text stored in the cell was not touched and
            // shows again.
            if (text.isEmpty())
                m_formulas.erase({c, r});
            else
                m_formulas[{c, r}] = f;
        }
    }
    invalidateCalc();
    changed();
}

bool SpreadSheet::HasFormula(int col, int row) const
{
    return m_formulas.count({col, row}) != 0;
}

void SpreadSheet::ReCalc()
{
    // Every formula cell is evaluated in dependency order with an explicit
    // stack, so a long chain of references cannot exhaust the call stack, and
    // a cell met again while its own value is pending is a cycle: it fails.
    m_results.clear();
    // A cell without a state has not been looked at yet. Pending marks the path from the starting
    // cell to the current one.
    enum State : unsigned char { Pending, Done };
    std::map<CellKey, State> state;
    // A reference names a row of column 1. A row outside the sheet or a failed formula gives no
    // value, while a blank cell gives 0.
    auto valueOf = [this](int row) -> std::optional<double> {
        if (row < 1 || row > GetMaxRows() || GetMaxCols() < 1)
            return std::nullopt;
        auto r = m_results.find({1, row});
        if (r != m_results.end())
            return r->second;
        QStringView t = m_store.textView(1, row);
        if (t.trimmed().isEmpty())
            return 0.0;
        return ParseCalcNumber(t).value_or(0.0);  // other text counts as 0
    };
    for (const auto& [key, formula] : m_formulas) {
        if (m_results.count(key))
            continue;
        std::vector<CellKey> stack{key};
        while (!stack.empty()) {
            CellKey cur = stack.back();
            // A cell can be on the stack twice. If row 1 needs 2 and 3, and 3 needs 2 as well,
            // then 2 is pushed by both; the second copy is simply dropped.
            if (m_results.count(cur)) {
                stack.pop_back();
                continue;
            }
            const Formula& f = m_formulas.at(cur);
            // Marked before its references are followed, so a formula in column 1 that refers to
            // its own row is found to be a cycle too.
            state[cur] = Pending;
            bool waiting = false, cycle = false;
            for (int row : f.code.references()) {
                CellKey dep{1, row};
                // A reference with a result, or without a formula, needs no waiting: valueOf can
                // read it directly.
                if (m_results.count(dep) || !m_formulas.count(dep))
                    continue;
                auto s = state.find(dep);
                if (s != state.end() && s->second == Pending) {
                    cycle = true;
                    break;
                }
                stack.push_back(dep);
                waiting = true;
            }
            if (cycle) {
                // Every cell on the cycle fails; its dependants fail with it.
                // The pending cells on the stack are the path to it.
                for (const CellKey& k : stack) {
                    auto s = state.find(k);
                    if (s != state.end() && s->second == Pending) {
                        m_results[k] = std::nullopt;
                        s->second = Done;
                    }
                }
                // Cells that were pushed but not yet looked at have no result, so the outer loop
                // still reaches them later.
                stack.clear();
                break;
            }
            // The cell stays on the stack below its references and is looked at again once they
            // have results.
            if (waiting)
                continue;
            m_results[cur] = f.code.evaluate(valueOf);
            state[cur] = Done;
            stack.pop_back();
        }
    }
    // Cleared so that the next read of a result does not calculate again. The revision rises
    // because shown results may differ although no cell was written.
    m_calcDirty = false;
    changed();
}

std::optional<double> SpreadSheet::FormulaResult(int col, int row)
{
    if (m_calcDirty)
        ReCalc();
    auto it = m_results.find({col, row});
    // A cell without a formula gives the same empty answer as one whose formula failed; HasFormula
    // tells them apart.
    if (it == m_results.end())
        return std::nullopt;
    return it->second;
}

void SpreadSheet::ClearAll()
{
    m_store.clear();
    // The cells' format ids point into this table, so it is emptied together with the store.
    // Widths, heights and the active cell are left as they are.
    m_formats = FormatTable();
    m_formulas.clear();
    m_results.clear();
    m_calcDirty = false;
    m_blocks.clear();
    m_print.colBreaks.clear();
    m_print.rowBreaks.clear();
    changed();
}

// ---------------------------------------------------------------- structure

void SpreadSheet::shiftFormulas(bool rows, int start, int count, bool insert)
{
    if (m_formulas.empty())
        return;
    // Map keys cannot be changed in place, so the formulas move into a new map.
    std::map<CellKey, Formula> moved;
    int limit = rows ? GetMaxRows() : GetMaxCols();
    for (auto& [key, f] : m_formulas) {
        auto [c, r] = key;
        // pos refers to a local copy of the key. Inserting 2 rows at 5 takes a formula from row 5
        // to 7; deleting 2 at 5 drops those in rows 5 and 6 and takes row 7 to 5.
        int& pos = rows ? r : c;
        if (pos >= start) {
            if (insert)
                pos += count;
            else if (pos < start + count)
                continue;
            else
                pos -= count;
        }
        // An insertion can push a formula past the last row or column, where it is dropped. Only
        // keys move; the rows named inside a formula stay as written.
        if (pos <= limit)
            moved.emplace(CellKey{c, r}, std::move(f));
    }
    m_formulas.swap(moved);
    invalidateCalc();
}

void SpreadSheet::InsertRows(int row, int count)
{
    int n = GetMaxRows();
    if (count <= 0 || row < 1 || row > n)
        return;
    // Inserting 5 rows at row 8 of 10 is cut to 3. The size lists keep their length, so the last
    // rows' sizes fall off the end.
    count = std::min(count, n - row + 1);
    m_store.insertRows(row, count);
    shiftSizes(m_rowHeights, row, count, true, kDefaultRowHeight);
    shiftSizes(m_rowByHand, row, count, true, char(0));
    shiftFormulas(true, row, count, true);
    emit LayoutChanged();
    changed();
}

void SpreadSheet::DeleteRows(int row, int count)
{
    int n = GetMaxRows();
    if (count <= 0 || row < 1 || row > n)
        return;
    // Capped for the same reason as in InsertRows; the rows freed at the end get the default
    // height and no mark.
    count = std::min(count, n - row + 1);
    m_store.deleteRows(row, count);
    shiftSizes(m_rowHeights, row, count, false, kDefaultRowHeight);
    shiftSizes(m_rowByHand, row, count, false, char(0));
    shiftFormulas(true, row, count, false);
    emit LayoutChanged();
    changed();
}

void SpreadSheet::InsertCols(int col, int count)
{
    int n = GetMaxCols();
    if (count <= 0 || col < 1 || col > n)
        return;
    count = std::min(count, n - col + 1);
    m_store.insertCols(col, count);
    shiftSizes(m_colWidths, col, count, true, kDefaultColWidth);
    shiftSizes(m_colByHand, col, count, true, char(0));
    // The false picks the column part of each formula key, where the row methods pass true.
    shiftFormulas(false, col, count, true);
    emit LayoutChanged();
    changed();
}

void SpreadSheet::DeleteCols(int col, int count)
{
    int n = GetMaxCols();
    if (count <= 0 || col < 1 || col > n)
        return;
    count = std::min(count, n - col + 1);
    m_store.deleteCols(col, count);
    shiftSizes(m_colWidths, col, count, false, kDefaultColWidth);
    shiftSizes(m_colByHand, col, count, false, char(0));
    shiftFormulas(false, col, count, false);
    emit LayoutChanged();
    changed();
}

// ---------------------------------------------------------------- selection

BOOL SpreadSheet::GetSelBlock(int index, int* col, int* row, int* col2, int* row2) const
{
    // Blocks count from 0. Each output pointer may be null, and a -1 in the answer stands for the
    // whole axis.
    if (index < 0 || index >= int(m_blocks.size()))
        return FALSE;
    const SpreadBlock& b = m_blocks[size_t(index)];
    if (col)
        *col = b.col;
    if (row)
        *row = b.row;
    if (col2)
        *col2 = b.col2;
    if (row2)
        *row2 = b.row2;
    return TRUE;
}

static SpreadBlock normalised(int col, int row, int col2, int row2)
{
    // Unlike clampRange this keeps -1 instead of turning it into numbers, so a block of whole
    // columns still means whole columns after the row count changes. Column 3 with rows 1 and -1
    // becomes rows -1 and -1.
    if (col == -1 || col2 == -1)
        col = col2 = -1;
    if (row == -1 || row2 == -1)
        row = row2 = -1;
    if (col > col2)
        std::swap(col, col2);
    if (row > row2)
        std::swap(row, row2);
    return {col, row, col2, row2};
}

void SpreadSheet::SetSelection(int col, int row, int col2, int row2)
{
    m_blocks.assign(1, normalised(col, row, col2, row2));
    emit SelectionChanged();
    changed();
}

void SpreadSheet::AddSelection(int col, int row, int col2, int row2)
{
    // Blocks are neither merged nor compared, so overlapping or equal ones stay as separate
    // entries.
    m_blocks.push_back(normalised(col, row, col2, row2));
    emit SelectionChanged();
    changed();
}

void SpreadSheet::ClearSelection()
{
    if (m_blocks.empty())
        return;
    m_blocks.clear();
    emit SelectionChanged();
    changed();
}

void SpreadSheet::SetActiveCell(int col, int row)
{
    // std::clamp needs an upper bound no lower than the lower one, hence the inner max; on an
    // empty sheet the active cell is 1, 1.
    m_activeCol = std::clamp(col, 1, std::max(GetMaxCols(), 1));
    m_activeRow = std::clamp(row, 1, std::max(GetMaxRows(), 1));
    emit SelectionChanged();
    changed();
}

// ---------------------------------------------------------------- formats

namespace {
// Reads of format properties answer for the cursor cell; outside the sheet
// they answer the default format.
const CellFormat kDefaultFormat{};
}  // namespace

// A cursor coordinate of -1 reads as 0, so properties of a whole column or row are answered from
// its header cell.
#define ORV_CURSOR_FORMAT()                                                                   \
    (m_store.contains(std::max(m_col, 0), std::max(m_row, 0))                                  \
         ? FormatAt(std::max(m_col, 0), std::max(m_row, 0))                                    \
         : kDefaultFormat)

void SpreadSheet::SetCellType(int type)
{
    modifyFormats(targetRange(), [type](CellFormat& f) { f.type = type; });
}

QString SpreadSheet::GetFontName() const { return FontNames::name(ORV_CURSOR_FORMAT().fontName); }
void SpreadSheet::SetFontName(const QString& name)
{
    std::uint16_t id = FontNames::intern(name);
    modifyFormats(targetRange(), [id](CellFormat& f) { f.fontName = id; });
}

float SpreadSheet::GetFontSize() const { return ORV_CURSOR_FORMAT().fontSize; }
void SpreadSheet::SetFontSize(float points)
{
    // Written as a negation so that NaN is turned away along with zero and negative sizes.
    if (!(points > 0))
        return;
    modifyFormats(targetRange(), [points](CellFormat& f) { f.fontSize = points; });
}

void SpreadSheet::SetTypeMaxEditLen(short n)
{
    int len = std::max<int>(n, 0);
    modifyFormats(targetRange(), [len](CellFormat& f) { f.maxLength = len; });
}

void SpreadSheet::SetTypeHAlign(int a)
{
    modifyFormats(targetRange(), [a](CellFormat& f) { f.hAlign = a; });
}

void SpreadSheet::SetTypeVAlign(int a)
{
    modifyFormats(targetRange(), [a](CellFormat& f) { f.vAlign = a; });
}

COLORREF SpreadSheet::GetBackColor() const
{
    COLORREF c = ORV_CURSOR_FORMAT().back;
    // A cell without a colour of its own is reported as white.
    return c == kNoColour ? RGB(255, 255, 255) : c;
}
void SpreadSheet::SetBackColor(COLORREF c)
{
    modifyFormats(targetRange(), [c](CellFormat& f) { f.back = c; });
}

void SpreadSheet::SetCellBorder(int col, int row, int col2, int row2, int sides, COLORREF colour, int style)
{
    // Takes its cells from the arguments, not the cursor. Sides, colour and style are replaced
    // together, so sides set earlier are not added to.
    modifyFormats(clampRange(col, row, col2, row2), [&](CellFormat& f) {
        f.borderSides = sides;
        f.borderColour = colour;
        f.borderStyle = style;
    });
}

short SpreadSheet::GetTypeNumberFormat() const { return short(ORV_CURSOR_FORMAT().numberKind); }
void SpreadSheet::SetTypeNumberFormat(short kind)
{
    modifyFormats(targetRange(), [kind](CellFormat& f) { f.numberKind = kind; });
}

void SpreadSheet::SetFontBold(BOOL b)
{
    modifyFormats(targetRange(), [b](CellFormat& f) { f.bold = b != FALSE; });
}

void SpreadSheet::SetMultiLine(BOOL b)
{
    modifyFormats(targetRange(), [b](CellFormat& f) { f.multiLine = b != FALSE; });
}

#undef ORV_CURSOR_FORMAT

// ---------------------------------------------------------------- sizes

double SpreadSheet::GetColWidth(int col) const
{
    // Setting -1 means all columns; reading -1 answers with column 1 for them.
    if (col == -1)
        col = 1;
    return col >= 0 && col < int(m_colWidths.size()) ? m_colWidths[size_t(col)] : kDefaultColWidth;
}

void SpreadSheet::SetColWidth(int col, double width)
{
    width = std::clamp(width, 0.0, 10000.0);
    if (col == -1) {
        // The whole list includes the header column at 0. A width given to all columns also
        // removes their marks of being sized by hand.
        std::fill(m_colWidths.begin(), m_colWidths.end(), width);
        std::fill(m_colByHand.begin(), m_colByHand.end(), 0);
    } else if (col >= 0 && col < int(m_colWidths.size()))
        m_colWidths[size_t(col)] = width;
    else
        return;
    emit LayoutChanged();
    changed();
}

void SpreadSheet::SetColWidthByHand(int col, double width, bool byHand)
{
    if (col < 0 || col >= int(m_colByHand.size()))
        return;
    // A col of -1 was refused above, so SetColWidth cannot take its branch for all columns and
    // clear the mark just set.
    m_colByHand[size_t(col)] = byHand;
    SetColWidth(col, width);
}

bool SpreadSheet::IsColWidthByHand(int col) const
{
    return col >= 0 && col < int(m_colByHand.size()) && m_colByHand[size_t(col)];
}

void SpreadSheet::SetRowHeightByHand(int row, double height, bool byHand)
{
    if (row < 0 || row >= int(m_rowByHand.size()))
        return;
    m_rowByHand[size_t(row)] = byHand;
    SetRowHeight(row, height);
}

bool SpreadSheet::IsRowHeightByHand(int row) const
{
    return row >= 0 && row < int(m_rowByHand.size()) && m_rowByHand[size_t(row)];
}

void SpreadSheet::ClearSizesByHand()
{
    const auto none = [](const std::vector<char>& v) { return std::all_of(v.begin(), v.end(), [](char c) { return !c; }); };
    // Without any marks nothing changes, so the revision stays and no notice is queued.
    if (none(m_colByHand) && none(m_rowByHand))
        return;
    std::fill(m_colByHand.begin(), m_colByHand.end(), 0);
    std::fill(m_rowByHand.begin(), m_rowByHand.end(), 0);
    changed();
}

double SpreadSheet::GetRowHeight(int row) const
{
    if (row == -1)
        row = 1;
    return row >= 0 && row < int(m_rowHeights.size()) ? m_rowHeights[size_t(row)] : kDefaultRowHeight;
}

void SpreadSheet::SetRowHeight(int row, double height)
{
    height = std::clamp(height, 0.0, 10000.0);
    if (row == -1) {
        std::fill(m_rowHeights.begin(), m_rowHeights.end(), height);
        std::fill(m_rowByHand.begin(), m_rowByHand.end(), 0);
    } else if (row >= 0 && row < int(m_rowHeights.size()))
        m_rowHeights[size_t(row)] = height;
    else
        return;
    emit LayoutChanged();
    changed();
}

double SpreadSheet::GetMaxTextColWidth(int col) const
{
    // At least the width of two characters, so that an empty column stays
    // visible when the view fits the columns to their texts.
    double widest = 2.0;
    if (col < 0 || col > GetMaxCols())
        return widest;
    const QFont* last = nullptr;
    LineWidths* widths = nullptr;
    // A column repeats its texts (names of places, codes, marks).
    TextMeasureMemo measured;
    // Row 0 is measured too, so the column also fits its header text.
    for (int r = 0; r <= GetMaxRows(); ++r) {
        QString t = CellText(col, r);
        if (t.isEmpty())
            continue;
        const QFont& font = m_measureFonts.font(FormatAt(col, r), 1.0);
        // Fonts are told apart by address, which relies on the font cache returning the same
        // object for the same font and not moving it.
        if (&font != last) {
            widths = &m_lineWidths.try_emplace(&font, font).first->second, last = &font;
            // The memo is keyed by text alone, so it must start empty whenever the font changes.
            measured = TextMeasureMemo();
        }
        const double w = measured.get(t, [&] {
            double most = 0;
            for (QStringView line : QStringView(t).split(u'\n'))
                most = std::max(most, widths->width(line));
            return most;
        });
        // Six pixels are added around the text: one 94 pixels wide asks for 100 pixels, turned
        // into width units.
        widest = std::max(widest, (w + 6) / kPixelsPerWidthUnit);
    }
    return widest;
}

double SpreadSheet::GetMaxTextRowHeight(int row) const
{
    // At least one line of the default font, for the same reason.
    double tallest = kDefaultRowHeight;
    if (row < 0 || row > GetMaxRows())
        return tallest;
    const QFont* last = nullptr;
    std::optional<QFontMetricsF> metrics;
    for (int c = 0; c <= GetMaxCols(); ++c) {
        QString t = CellText(c, row);
        if (t.isEmpty())
            continue;
        const CellFormat& f = FormatAt(c, row);
        const QFont& font = m_measureFonts.font(f, 1.0);
        if (&font != last)
            metrics.emplace(font), last = &font;
        const QFontMetricsF& fm = *metrics;
        double h;
        if (f.multiLine) {
            // The text wraps within the column less 4 pixels; the floor of 1 keeps the width
            // positive for very narrow or zero-width columns.
            double w = std::max(1.0, GetColWidth(c) * kPixelsPerWidthUnit - 4);
            // Wrapping is the costly part of fitting a table, and columns
            // repeat their texts from row to row. Widths change from one
            // fitting to the next: the kept heights of old ones go.
            if (m_wrapHeights.size() > 256 && !m_wrapHeights.count({&font, w}))
                m_wrapHeights.clear();
            // Heights are kept per font and wrapping width. The check above comes before a new
            // pair is added, so the table reaches 257 pairs at most before it starts anew.
            h = m_wrapHeights[{&font, w}].get(t, [&] {
                const auto wrapped = [&] { return fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, t).height(); };
                // A line narrower than the cell stays one line, as high as
                // every such line of the same scripts (their fonts'
                // heights): laid out once.
                LineWidths& widths = m_lineWidths.try_emplace(&font, font).first->second;
                // A text with line breaks gets -1 and is always laid out in full, since it cannot
                // be a single line.
                const int scripts = t.contains(u'\n') ? -1 : widths.runScripts(t);
                if (scripts <= 0 || widths.width(t) > w)
                    return wrapped();
                // The width is not part of this key, because a line that fits is equally high in
                // any cell. The -1 marks a height not measured yet.
                auto one = m_oneLineHeights.try_emplace({&font, scripts}, -1.0).first;
                if (one->second < 0)
                    one->second = wrapped();
                return one->second;
            });
        } else {
            // Without wrapping only the breaks in the text count: one break makes two lines.
            h = fm.height() * (t.count(u'\n') + 1);
        }
        tallest = std::max(tallest, (h + 4) / kPixelsPerHeightUnit);
    }
    return tallest;
}

// ---------------------------------------------------------------- properties

void SpreadSheet::SetStartingRowNumber(int n)
{
    m_startRowNumber = n;
    changed();
}

void SpreadSheet::SetStartingColNumber(int n)
{
    m_startColNumber = n;
    changed();
}

// ---------------------------------------------------------------- printing

static void setBreak(std::vector<int>& list, int at, BOOL on)
{
    if (at == -1) {
        if (!on)
            list.clear();
        return;
    }
    // The list stays ascending and free of duplicates, as the page split's binary search needs:
    // adding 10 to 5, 20 gives 5, 10, 20. Setting a break twice or removing an absent one does
    // nothing.
    auto it = std::find(list.begin(), list.end(), at);
    if (on && it == list.end())
        list.insert(std::upper_bound(list.begin(), list.end(), at), at);
    else if (!on && it != list.end())
        list.erase(it);
}

// The break falls before the cursor's column, and a cursor at -1 with FALSE removes all column
// breaks. Block mode plays no part.
void SpreadSheet::SetPrintColBreak(BOOL b) { setBreak(m_print.colBreaks, m_col, b); }
void SpreadSheet::SetPrintRowBreak(BOOL b) { setBreak(m_print.rowBreaks, m_row, b); }

