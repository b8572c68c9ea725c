/*
 * Stores the texts and format numbers of a grid column by column. Each column has one buffer of
 * UTF-16 units with its texts behind one another, and for each row a reference into it. Replaced
 * and removed texts stay in the buffer as garbage until compact() copies the live ones together.
 * Inserting and deleting keep the grid's size and leave row 0 and column 0 in place; what is
 * pushed past the end is lost. Changes take a new revision through changed(), and cell indices are
 * used unchecked.
 */
#include "components/grid/cellstore.h"
#include <algorithm>
#include <atomic>

namespace {
// One count for every store, so that no two states of any stores share a
// revision.
std::atomic<std::uint64_t> g_revisions{0};

// A text's length goes before it in one unit, or in two for long texts.
constexpr char16_t kLongFlag = 0x8000;

// Reads a slot's header. Below 0x8000 the first unit is the length itself; otherwise its low 15
// bits are the upper part and the next unit the lower. A length of 70000 is stored as 0x8001,
// 0x1170.
inline size_t readLength(const char16_t* p, size_t* header)
{
    if (!(p[0] & kLongFlag)) {
        *header = 1;
        return p[0];
    }
    *header = 2;
    return (size_t(p[0] & 0x7FFF) << 16) | p[1];
}
}  // namespace

CellStore::CellStore()
{
    m_cols.resize(1);
    resizeColumn(m_cols[0]);
    changed();
}

void CellStore::changed()
{
    // Relaxed order is enough, as the number only has to be unique and guards no other data. The
    // first revision handed out is 1.
    m_revision = g_revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CellStore::resizeColumn(Column& c)
{
    size_t n = size_t(m_rows) + 1;
    if (c.text.size() > n) {
        // Texts must be released while their references still exist, or the garbage and filled
        // counts would go wrong.
        for (size_t r = n; r < c.text.size(); ++r)
            release(c, int(r));
    }
    c.text.resize(n, 0);
    c.fmt.resize(n, 0);
}

void CellStore::setColCount(int n)
{
    changed();
    n = std::max(n, 0);
    m_cols.resize(size_t(n) + 1);
    for (Column& c : m_cols)
        if (c.text.size() != size_t(m_rows) + 1)
            resizeColumn(c);
}

void CellStore::setRowCount(int n)
{
    n = std::max(n, 0);
    if (n == m_rows)
        return;
    changed();
    int old = m_rows;
    if (n < old) {
        // The rows about to go are released before the resize below drops their references.
        for (Column& c : m_cols) {
            for (int r = n + 1; r <= old; ++r)
                release(c, r);
        }
    }
    m_rows = n;
    for (Column& c : m_cols) {
        c.text.resize(size_t(n) + 1, 0);
        c.fmt.resize(size_t(n) + 1, 0);
        // Compacting pays only when the garbage is large and also more than half the buffer, so
        // that less is copied than is given back.
        if (c.garbage > 4096 && c.garbage * 2 > c.buf.size())
            compact(c);
    }
}

// A reference is the slot's position plus one, so that 0 can mean no text. It must not be 0 here.
size_t CellStore::slotUnits(const Column& c, std::uint32_t ref)
{
    size_t header;
    size_t len = readLength(c.buf.data() + ref - 1, &header);
    return header + len;
}

void CellStore::release(Column& c, int row)
{
    std::uint32_t& ref = c.text[size_t(row)];
    if (!ref)
        return;
    c.garbage += slotUnits(c, ref);
    ref = 0;
    // Row 0 is left out of the count, so a column with nothing but a header text counts as unused.
    if (row > 0)
        --c.filled;
}

// The view points into the column's buffer and holds only until that buffer is changed or moved,
// by a setText() in the same column for instance.
QStringView CellStore::textView(int col, int row) const
{
    const Column& c = m_cols[size_t(col)];
    std::uint32_t ref = c.text[size_t(row)];
    if (!ref)
        return {};
    size_t header;
    const char16_t* p = c.buf.data() + ref - 1;
    size_t len = readLength(p, &header);
    return QStringView(p + header, qsizetype(len));
}

QString CellStore::text(int col, int row) const
{
    return textView(col, row).toString();
}

// The text must not be a view from textView() of the same column: compacting or growing the buffer
// would move the units while they are being read.
void CellStore::setText(int col, int row, QStringView text)
{
    changed();
    Column& c = m_cols[size_t(col)];
    std::uint32_t& ref = c.text[size_t(row)];
    size_t len = size_t(text.size());
    if (ref) {
        size_t header;
        char16_t* p = c.buf.data() + ref - 1;
        size_t oldLen = readLength(p, &header);
        if (oldLen == len) {
            // The same length fits the same slot: the common case of check
            // marks and of rewriting a value.
            std::copy(text.utf16(), text.utf16() + len, p + header);
            return;
        }
        release(c, row);
    }
    if (len == 0)
        return;
    // This comes after the old text's release, so that text is already left out of the copy, and
    // before the end of the buffer is read, which compacting moves.
    if (c.garbage > 4096 && c.garbage * 2 > c.buf.size())
        compact(c);
    size_t at = c.buf.size();
    // References have 32 bits, so a buffer close to that limit is compacted first and its end read
    // again. The 2 is the longest header.
    if (at + len + 2 >= 0xFFFFFFF0u)
        compact(c), at = c.buf.size();
    if (len < kLongFlag) {
        c.buf.push_back(char16_t(len));
    } else {
        len = std::min<size_t>(len, 0x7FFFFFFF);
        c.buf.push_back(char16_t(kLongFlag | (len >> 16)));
        c.buf.push_back(char16_t(len & 0xFFFF));
    }
    c.buf.insert(c.buf.end(), text.utf16(), text.utf16() + len);
    c.text[size_t(row)] = std::uint32_t(at + 1);
    if (row > 0)
        ++c.filled;
}

// Changes no cell and so takes no new revision. The units should include the headers: a text of 5
// needs 6.
void CellStore::reserveText(int col, size_t units)
{
    if (col < 0 || col >= int(m_cols.size()))
        return;
    std::vector<char16_t>& buf = m_cols[size_t(col)].buf;
    buf.reserve(buf.size() + units);
}

void CellStore::compact(Column& c)
{
    std::vector<char16_t> fresh;
    fresh.reserve(c.buf.size() - c.garbage);
    for (std::uint32_t& ref : c.text) {
        if (!ref)
            continue;
        // Lengths are read from the old buffer, which has to stay whole until the swap. Views
        // taken earlier are void afterwards.
        size_t units = slotUnits(c, ref);
        const char16_t* p = c.buf.data() + ref - 1;
        auto at = std::uint32_t(fresh.size() + 1);
        fresh.insert(fresh.end(), p, p + units);
        ref = at;
    }
    c.buf.swap(fresh);
    c.garbage = 0;
}

void CellStore::insertRows(int start, int count)
{
    changed();
    start = std::max(start, 1);
    if (count <= 0 || start > m_rows)
        return;
    count = std::min(count, m_rows - start + 1);
    for (Column& c : m_cols) {
        // With 10 rows and 2 inserted at 4, rows 9 and 10 are released, 4 to 8 move to 6 to 10,
        // and 4 and 5 are emptied. Without the emptying two rows would refer to one slot and it
        // would be counted as garbage twice.
        for (int r = m_rows - count + 1; r <= m_rows; ++r)
            release(c, r);
        auto tb = c.text.begin() + start;
        std::move_backward(tb, c.text.end() - count, c.text.end());
        std::fill(tb, tb + count, 0);
        auto fb = c.fmt.begin() + start;
        std::move_backward(fb, c.fmt.end() - count, c.fmt.end());
        std::fill(fb, fb + count, 0);
    }
}

void CellStore::deleteRows(int start, int count)
{
    changed();
    start = std::max(start, 1);
    if (count <= 0 || start > m_rows)
        return;
    count = std::min(count, m_rows - start + 1);
    for (Column& c : m_cols) {
        // With 10 rows and 2 deleted at 4, rows 4 and 5 are released, 6 to 10 move up to 4 to 8,
        // and 9 and 10 become empty.
        for (int r = start; r < start + count; ++r)
            release(c, r);
        auto tb = c.text.begin() + start;
        std::move(tb + count, c.text.end(), tb);
        std::fill(c.text.end() - count, c.text.end(), 0);
        auto fb = c.fmt.begin() + start;
        std::move(fb + count, c.fmt.end(), fb);
        std::fill(c.fmt.end() - count, c.fmt.end(), 0);
    }
}

void CellStore::insertCols(int start, int count)
{
    changed();
    int cols = colCount();
    start = std::max(start, 1);
    if (count <= 0 || start > cols)
        return;
    count = std::min(count, cols - start + 1);
    // The columns pushed past the end go; fresh ones take their places.
    std::rotate(m_cols.begin() + start, m_cols.end() - count, m_cols.end());
    for (int i = start; i < start + count; ++i) {
        // A fresh column has no rows at all; resizeColumn() gives it the m_rows + 1 entries that
        // access by index relies on.
        m_cols[size_t(i)] = Column{};
        resizeColumn(m_cols[size_t(i)]);
    }
}

void CellStore::deleteCols(int start, int count)
{
    changed();
    int cols = colCount();
    start = std::max(start, 1);
    if (count <= 0 || start > cols)
        return;
    count = std::min(count, cols - start + 1);
    // The deleted columns are turned to the end and emptied there: of 6 columns with 2 deleted at
    // 3, 5 and 6 become 3 and 4.
    std::rotate(m_cols.begin() + start, m_cols.begin() + start + count, m_cols.end());
    for (size_t i = m_cols.size() - size_t(count); i < m_cols.size(); ++i) {
        m_cols[i] = Column{};
        resizeColumn(m_cols[i]);
    }
}

void CellStore::clear()
{
    changed();
    for (Column& c : m_cols) {
        c = Column{};
        resizeColumn(c);
    }
}

int CellStore::usedColCount() const
{
    for (int col = colCount(); col >= 1; --col)
        if (m_cols[size_t(col)].filled)
            return col;
    return 0;
}

int CellStore::usedRowCount() const
{
    int used = 0;
    for (size_t col = 1; col < m_cols.size(); ++col) {
        const Column& c = m_cols[col];
        if (!c.filled)
            continue;
        // Searches from the bottom and only below the best row so far, so later columns cost
        // little once a low text is found. Formats alone do not make a row used.
        for (int r = m_rows; r > used; --r) {
            if (c.text[size_t(r)]) {
                used = r;
                break;
            }
        }
    }
    return used;
}

size_t CellStore::memoryUsed() const
{
    // Capacities are counted rather than sizes, so reserved room and garbage are included.
    size_t bytes = m_cols.capacity() * sizeof(Column);
    for (const Column& c : m_cols)
        bytes += c.text.capacity() * sizeof(std::uint32_t) + c.fmt.capacity() * sizeof(FormatId)
            + c.buf.capacity() * sizeof(char16_t);
    return bytes;
}
