#include "components/grid/spreadgrid.h"
#include "components/grid/cellpaint.h"
#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QGlyphRun>
#include <QPlainTextEdit>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTimer>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include "platform/inputplace.h"
#include "platform/keyboardreturn.h"

namespace {

short virtualKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return short(key);  // Qt's codes of the letters are their capitals
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return short(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return short(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

short shiftState(Qt::KeyboardModifiers m)
{
    short s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

short buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

short buttonsCode(Qt::MouseButtons b)
{
    short s = 0;
    if (b & Qt::LeftButton)
        s |= 1;
    if (b & Qt::RightButton)
        s |= 2;
    if (b & Qt::MiddleButton)
        s |= 4;
    return s;
}

bool editableType(int type)
{
    return type != CellTypeStatic && type != CellTypeCheckBox;
}

// The cell editor. It tells the grid when it has taken a step of a
// composition and laid it out, so that the grid can make room for it.
class CellEditor : public QPlainTextEdit {
public:
    CellEditor(QWidget* parent, std::function<void()> composed) : QPlainTextEdit(parent), m_composed(std::move(composed))
    {
    }

protected:
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        QPlainTextEdit::inputMethodEvent(e);
        m_composed();
    }

private:
    std::function<void()> m_composed;
};

const QColor kSelection(51, 122, 215, 70);
const QColor kActiveFrame(20, 60, 140);
const QColor kMarkedHeader(255, 214, 120);

}  // namespace

SpreadGrid::SpreadGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    FollowInputMethodPlace();
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    // A toolbar box that takes the keyboard from the edit for a pick from its
    // list gives it back: the edit goes on with its text and caret. Only the
    // keyboard going anywhere else from there ends it, taking what was typed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!GetEditMode()) {
            m_editLent = false;
            return;
        }
        if (now && HandsKeyboardBack(now)) {
            m_editLent = m_editLent || old == this || old == m_editor;
            return;
        }
        if (!m_editLent || !now)
            return;
        m_editLent = false;
        if (now != this && now != m_editor)
            EndEditing(true);
    });
}

SpreadGrid::~SpreadGrid() = default;

void SpreadGrid::SetSheet(SpreadSheet* sheet)
{
    if (m_sheet == sheet)
        return;
    if (m_editor && m_editor->isVisible())
        EndEditing(false);
    for (auto& c : m_conn)
        disconnect(c);
    m_sheet = sheet;
    if (sheet) {
        m_conn[0] = connect(sheet, &SpreadSheet::SheetChanged, viewport(), qOverload<>(&QWidget::update));
        m_conn[1] = connect(sheet, &SpreadSheet::LayoutChanged, this, &SpreadGrid::sheetLayoutChanged);
        m_conn[2] = connect(sheet, &SpreadSheet::ButtonClicked, this, &SpreadGrid::ButtonClicked);
        m_conn[3] = connect(sheet, &QObject::destroyed, this, [this] {
            // The sheet went first: show nothing rather than a stale picture.
            if (m_editor)
                m_editor->hide();
            m_sheet = nullptr;
            sheetLayoutChanged();
            emit SelectionChanged();
        });
        m_conn[4] = connect(sheet, &SpreadSheet::SelectionChanged, this, &SpreadGrid::SelectionChanged);
    }
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    sheetLayoutChanged();
    emit SelectionChanged();
}

void SpreadGrid::SetZoom(double scale)
{
    scale = std::clamp(scale, 0.1, 4.0);
    if (scale == m_zoom)
        return;
    m_zoom = scale;
    m_painter.SetScale(scale);
    sheetLayoutChanged();
}

void SpreadGrid::sheetLayoutChanged()
{
    updateScrollBars();
    positionEditor();
    viewport()->update();
}

// ---------------------------------------------------------------- geometry

int SpreadGrid::colPixels(int col) const
{
    if (!m_sheet)
        return 0;
    const int pixels = int(std::lround(m_sheet->GetColWidth(col) * kPixelsPerWidthUnit * m_zoom));
    return col == 0 ? std::max(pixels, rowNumberPixels()) : pixels;
}

int SpreadGrid::rowNumberPixels() const
{
    // The row headers are never narrower than the largest row number needs,
    // whatever width the sheet keeps for them: a cut number is a wrong one.
    const int rows = m_sheet->GetMaxRows();
    if (rows < 1)
        return 0;
    const int largest = std::max(1, rows - 1 + m_sheet->GetStartingRowNumber());
    const int digits = int(QString::number(largest).size());
    const QFont& font = m_headerFonts.font(m_sheet->FormatAt(0, rows), m_zoom);
    if (&font != m_rowNumberFont || digits != m_rowNumberDigits) {
        m_rowNumberFont = &font;
        m_rowNumberDigits = digits;
        m_rowNumberWidth = SpreadRowNumberPixels(font, digits);
    }
    return m_rowNumberWidth;
}

int SpreadGrid::rowPixels(int row) const
{
    return m_sheet ? int(std::lround(m_sheet->GetRowHeight(row) * kPixelsPerHeightUnit * m_zoom)) : 0;
}

int SpreadGrid::TopRow() const { return verticalScrollBar()->value() + 1; }
int SpreadGrid::LeftCol() const { return horizontalScrollBar()->value() + 1; }

int SpreadGrid::colLeft(int col) const
{
    if (col == 0)
        return 0;
    if (col < LeftCol())
        return -1;
    int x = colPixels(0), limit = viewport()->width();
    for (int c = LeftCol(); c < col; ++c) {
        x += colPixels(c);
        if (x > limit)
            return -1;
    }
    return x;
}

int SpreadGrid::rowTop(int row) const
{
    if (row == 0)
        return 0;
    if (row < TopRow())
        return -1;
    int y = rowPixels(0), limit = viewport()->height();
    for (int r = TopRow(); r < row; ++r) {
        y += rowPixels(r);
        if (y > limit)
            return -1;
    }
    return y;
}

QRect SpreadGrid::CellRect(int col, int row) const
{
    if (!m_sheet || col < 0 || row < 0 || col > m_sheet->GetMaxCols() || row > m_sheet->GetMaxRows())
        return {};
    int x = colLeft(col), y = rowTop(row);
    if (x < 0 || y < 0)
        return {};
    return QRect(x, y, colPixels(col), rowPixels(row));
}

bool SpreadGrid::CellAt(QPoint p, int* col, int* row) const
{
    if (!m_sheet)
        return false;
    int maxC = m_sheet->GetMaxCols(), maxR = m_sheet->GetMaxRows();
    int c = -1, r = -1;
    int x = colPixels(0);
    if (p.x() >= 0 && p.x() < x)
        c = 0;
    for (int i = LeftCol(); c < 0 && i <= maxC && x <= p.x(); ++i) {
        int w = colPixels(i);
        if (p.x() < x + w)
            c = i;
        x += w;
    }
    int y = rowPixels(0);
    if (p.y() >= 0 && p.y() < y)
        r = 0;
    for (int i = TopRow(); r < 0 && i <= maxR && y <= p.y(); ++i) {
        int h = rowPixels(i);
        if (p.y() < y + h)
            r = i;
        y += h;
    }
    if (c < 0 || r < 0)
        return false;
    *col = c;
    *row = r;
    return true;
}

void SpreadGrid::updateScrollBars()
{
    int maxC = m_sheet ? m_sheet->GetMaxCols() : 0;
    int maxR = m_sheet ? m_sheet->GetMaxRows() : 0;
    // The last row may be scrolled up to the bottom edge, no further.
    int avail = std::max(0, viewport()->height() - rowPixels(0));
    int fit = 0;
    for (int r = maxR, h = 0; r >= 1; --r) {
        h += rowPixels(r);
        if (h > avail)
            break;
        ++fit;
    }
    verticalScrollBar()->setRange(0, std::max(0, maxR - std::max(fit, 1)));
    verticalScrollBar()->setPageStep(std::max(1, fit));
    int availW = std::max(0, viewport()->width() - colPixels(0));
    int fitC = 0;
    for (int c = maxC, w = 0; c >= 1; --c) {
        w += colPixels(c);
        if (w > availW)
            break;
        ++fitC;
    }
    horizontalScrollBar()->setRange(0, std::max(0, maxC - std::max(fitC, 1)));
    horizontalScrollBar()->setPageStep(std::max(1, fitC));
}

void SpreadGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    positionEditor();
}

void SpreadGrid::scrollContentsBy(int, int)
{
    positionEditor();
    viewport()->update();
}

void SpreadGrid::ShowCell(int col, int row)
{
    if (!m_sheet)
        return;
    // The first index that shows `last` wholly at the far edge: walk back from
    // it while the cells still fit.
    auto firstToShow = [](int last, int avail, auto size) {
        int first = last, used = size(last);
        while (first > 1 && used + size(first - 1) <= avail)
            used += size(--first);
        return first;
    };
    if (row >= 1 && row <= m_sheet->GetMaxRows()) {
        if (row < TopRow()) {
            verticalScrollBar()->setValue(row - 1);
        } else if (!IsVisible(-1, row, FALSE)) {
            int avail = viewport()->height() - rowPixels(0);
            int top = firstToShow(row, avail, [this](int r) { return rowPixels(r); });
            verticalScrollBar()->setValue(std::max(top, TopRow()) - 1);
        }
    }
    if (col >= 1 && col <= m_sheet->GetMaxCols()) {
        if (col < LeftCol()) {
            horizontalScrollBar()->setValue(col - 1);
        } else if (!IsVisible(col, -1, FALSE)) {
            int avail = viewport()->width() - colPixels(0);
            int left = firstToShow(col, avail, [this](int c) { return colPixels(c); });
            horizontalScrollBar()->setValue(std::max(left, LeftCol()) - 1);
        }
    }
}

BOOL SpreadGrid::GetEditMode() const
{
    return m_editor && m_editor->isVisible();
}

BOOL SpreadGrid::IsVisible(int col, int row, BOOL partial) const
{
    if (!m_sheet)
        return FALSE;
    QRect view = viewport()->rect();
    auto inside = [&](int a, int len, int limit) {
        return partial ? a < limit && a + len > 0 : a >= 0 && a + len <= limit;
    };
    if (col != -1) {
        if (col < 0 || col > m_sheet->GetMaxCols())
            return FALSE;
        int x = colLeft(col);
        if (x < 0 || !inside(x, colPixels(col), view.width()))
            return FALSE;
    }
    if (row != -1) {
        if (row < 0 || row > m_sheet->GetMaxRows())
            return FALSE;
        int y = rowTop(row);
        if (y < 0 || !inside(y, rowPixels(row), view.height()))
            return FALSE;
    }
    return TRUE;
}

BOOL SpreadGrid::GetCellPos(int col, int row, int* x, int* y, int* w, int* h) const
{
    QRect r = CellRect(col, row);
    QPoint origin = viewport()->mapTo(this, QPoint(0, 0));
    r.translate(origin);
    if (x)
        *x = r.isEmpty() ? 0 : r.x() * 15;
    if (y)
        *y = r.isEmpty() ? 0 : r.y() * 15;
    if (w)
        *w = r.isEmpty() ? 0 : r.width() * 15;
    if (h)
        *h = r.isEmpty() ? 0 : r.height() * 15;
    return r.isEmpty() ? FALSE : TRUE;
}

// ---------------------------------------------------------------- painting

void SpreadGrid::SetMarkedRow(int row)
{
    if (row == m_markedRow)
        return;
    m_markedRow = row;
    viewport()->update();
}

void SpreadGrid::paintHeader(QPainter& p, int col, int row, const QRect& r)
{
    // The marked row's header shows in its own colour, whatever its format.
    const bool marked = col == 0 && row > 0 && row == m_markedRow;
    if (marked)
        p.fillRect(r, kMarkedHeader);
    m_painter.PaintHeader(p, *m_sheet, col, row, r, kSpreadHeaderBack, SpreadCellPainter::HeaderText(*m_sheet, col, row),
                          marked);
}

void SpreadGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    QRect view = viewport()->rect();
    p.fillRect(view, QColor(160, 160, 160));
    if (!m_sheet)
        return;
    int maxC = m_sheet->GetMaxCols(), maxR = m_sheet->GetMaxRows();
    int hw = colPixels(0), hh = rowPixels(0);

    // The shown columns and rows with their positions.
    std::vector<std::pair<int, int>> cols, rows;  // index, position
    for (int c = LeftCol(), x = hw; c <= maxC && x < view.width(); x += colPixels(c), ++c)
        cols.emplace_back(c, x);
    for (int r = TopRow(), y = hh; r <= maxR && y < view.height(); y += rowPixels(r), ++r)
        rows.emplace_back(r, y);

    m_painter.Begin();
    if (!cols.empty() && !rows.empty()) {
        int right = cols.back().second + colPixels(cols.back().first);
        int bottom = rows.back().second + rowPixels(rows.back().first);
        p.fillRect(QRect(hw, hh, right - hw, bottom - hh), Qt::white);
        for (auto [r, y] : rows)
            for (auto [c, x] : cols)
                m_painter.PaintCell(p, *m_sheet, c, r, QRect(x, y, colPixels(c), rowPixels(r)));
        // Grid lines on the right and bottom edge of every cell.
        p.setPen(kSpreadGridLine);
        for (auto [c, x] : cols)
            p.drawLine(x + colPixels(c) - 1, hh, x + colPixels(c) - 1, bottom - 1);
        for (auto [r, y] : rows)
            p.drawLine(hw, y + rowPixels(r) - 1, right - 1, y + rowPixels(r) - 1);
    }

    // Selected blocks, then the active cell.
    auto spanX = [&](int c1, int c2) -> std::pair<int, int> {
        if (c1 == -1)
            return {hw, view.width()};
        int a = -1, b = -1;
        for (auto [c, x] : cols) {
            if (c >= c1 && a < 0)
                a = x;
            if (c <= c2)
                b = x + colPixels(c);
        }
        if (c1 < LeftCol() && c2 >= LeftCol())
            a = hw;
        return {a, b};
    };
    auto spanY = [&](int r1, int r2) -> std::pair<int, int> {
        if (r1 == -1)
            return {hh, view.height()};
        int a = -1, b = -1;
        for (auto [r, y] : rows) {
            if (r >= r1 && a < 0)
                a = y;
            if (r <= r2)
                b = y + rowPixels(r);
        }
        if (r1 < TopRow() && r2 >= TopRow())
            a = hh;
        return {a, b};
    };
    for (const SpreadBlock& b : m_sheet->Blocks()) {
        auto [x1, x2] = spanX(b.col, b.col2);
        auto [y1, y2] = spanY(b.row, b.row2);
        if (x1 >= 0 && y1 >= 0 && x2 > x1 && y2 > y1)
            p.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), kSelection);
    }
    QRect active = CellRect(m_sheet->GetActiveCol(), m_sheet->GetActiveRow());
    if (!active.isEmpty() && maxC > 0 && maxR > 0) {
        p.setPen(QPen(kActiveFrame, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(active.adjusted(1, 1, -1, -1));
    }

    // Headers over everything, the corner last.
    for (auto [c, x] : cols)
        paintHeader(p, c, 0, QRect(x, 0, colPixels(c), hh));
    for (auto [r, y] : rows)
        paintHeader(p, 0, r, QRect(0, y, hw, rowPixels(r)));
    paintHeader(p, 0, 0, QRect(0, 0, hw, hh));
}

// ---------------------------------------------------------------- mouse

void SpreadGrid::mousePressEvent(QMouseEvent* e)
{
    QPoint pos = e->position().toPoint();
    QPoint w = viewport()->mapTo(this, pos);
    m_buttons = e->buttons();
    emit MouseDown(buttonCode(e->button()), shiftState(e->modifiers()), w.x(), w.y());
    if (!m_sheet)
        return;
    int col, row;
    bool onCell = CellAt(pos, &col, &row);
    if (e->button() == Qt::RightButton) {
        if (onCell)
            emit RightClick(1, col, row, w.x(), w.y());
        return;
    }
    if (e->button() != Qt::LeftButton || !onCell)
        return;
    if (GetEditMode())
        EndEditing(true);
    setFocus(Qt::MouseFocusReason);
    bool shift = e->modifiers() & Qt::ShiftModifier;
    bool ctrl = e->modifiers() & Qt::ControlModifier;
    m_dragMoved = false;
    bool rows = false;
    if (const int border = sizeBorderAt(pos, &rows)) {
        m_drag = rows ? Drag::RowSize : Drag::ColSize;
        m_sizeIndex = border;
        m_sizeFrom = pos;
        m_sizeBefore = rows ? m_sheet->GetRowHeight(border) : m_sheet->GetColWidth(border);
        return;
    }
    if (col == 0 && row == 0) {
        m_drag = Drag::None;
        emit Click(0, 0);
        m_sheet->SetSelection(-1, -1, -1, -1);
        emit BlockSelected(-1, -1, -1, -1);
        return;
    }
    if (row == 0) {
        m_drag = Drag::Cols;
        if (!shift)
            m_anchorCol = col;
        m_dragCol = col;
        emit Click(col, 0);
        if (ctrl)
            m_sheet->AddSelection(m_anchorCol, -1, col, -1);
        else
            m_sheet->SetSelection(m_anchorCol, -1, col, -1);
        return;
    }
    if (col == 0) {
        m_drag = Drag::Rows;
        if (!shift)
            m_anchorRow = row;
        m_dragRow = row;
        emit Click(0, row);
        if (ctrl)
            m_sheet->AddSelection(-1, m_anchorRow, -1, row);
        else
            m_sheet->SetSelection(-1, m_anchorRow, -1, row);
        return;
    }
    m_drag = Drag::Cells;
    if (shift) {
        m_dragCol = col;
        m_dragRow = row;
        m_sheet->SetSelection(m_anchorCol, m_anchorRow, col, row);
        m_dragMoved = true;
        return;
    }
    m_anchorCol = m_dragCol = col;
    m_anchorRow = m_dragRow = row;
    if (ctrl)
        m_sheet->AddSelection(col, row, col, row);
    else
        m_sheet->ClearSelection();
    m_sheet->SetActiveCell(col, row);
    ShowCell(col, row);
    emit Click(col, row);
    if (m_sheet && m_sheet->FormatAt(col, row).type == CellTypeCheckBox)
        m_sheet->ToggleCheckBox(col, row);
}

void SpreadGrid::selectTo(int col, int row)
{
    auto replaceLast = [this](int c1, int r1, int c2, int r2) {
        std::vector<SpreadBlock> keep = m_sheet->Blocks();
        if (!keep.empty())
            keep.pop_back();
        m_sheet->ClearSelection();
        for (const SpreadBlock& b : keep)
            m_sheet->AddSelection(b.col, b.row, b.col2, b.row2);
        m_sheet->AddSelection(c1, r1, c2, r2);
    };
    if (m_drag == Drag::Cols && col >= 1 && col != m_dragCol) {
        m_dragCol = col;
        replaceLast(m_anchorCol, -1, col, -1);
    } else if (m_drag == Drag::Rows && row >= 1 && row != m_dragRow) {
        m_dragRow = row;
        replaceLast(-1, m_anchorRow, -1, row);
    } else if (m_drag == Drag::Cells && col >= 1 && row >= 1 && (col != m_dragCol || row != m_dragRow)) {
        m_dragCol = col;
        m_dragRow = row;
        m_dragMoved = true;
        if (!m_sheet->Blocks().empty() && QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
            replaceLast(m_anchorCol, m_anchorRow, col, row);
        else
            m_sheet->SetSelection(m_anchorCol, m_anchorRow, col, row);
    }
}

void SpreadGrid::mouseMoveEvent(QMouseEvent* e)
{
    QPoint pos = e->position().toPoint();
    QPoint w = viewport()->mapTo(this, pos);
    emit MouseMove(buttonsCode(e->buttons()), shiftState(e->modifiers()), w.x(), w.y());
    if (!m_sheet)
        return;
    if (e->buttons() == Qt::NoButton)
        showSizeCursor(pos);
    if (m_drag == Drag::None || !(e->buttons() & Qt::LeftButton))
        return;
    if (m_drag == Drag::ColSize || m_drag == Drag::RowSize) {
        // The size follows the pointer; a header is never dragged below nothing.
        const bool rows = m_drag == Drag::RowSize;
        const double unit = (rows ? kPixelsPerHeightUnit : kPixelsPerWidthUnit) * m_zoom;
        const int moved = rows ? pos.y() - m_sizeFrom.y() : pos.x() - m_sizeFrom.x();
        const double size = std::max(0.0, m_sizeBefore + moved / unit);
        rows ? m_sheet->SetRowHeight(m_sizeIndex, size) : m_sheet->SetColWidth(m_sizeIndex, size);
        return;
    }
    int col, row;
    if (CellAt(pos, &col, &row))
        selectTo(col, row);
}

int SpreadGrid::sizeBorderAt(QPoint p, bool* rows) const
{
    // Within a few pixels either side of the border, the header's own
    // column or row excluded.
    constexpr int kGrip = 3;
    if (!m_sheet)
        return 0;
    if (p.y() >= 0 && p.y() < rowPixels(0) && p.x() >= colPixels(0) - kGrip) {
        int x = colPixels(0);
        for (int c = LeftCol(); c <= m_sheet->GetMaxCols() && x - kGrip <= p.x(); ++c) {
            x += colPixels(c);
            if (std::abs(p.x() - x) <= kGrip) {
                *rows = false;
                return c;
            }
        }
    }
    if (p.x() >= 0 && p.x() < colPixels(0) && p.y() >= rowPixels(0) - kGrip) {
        int y = rowPixels(0);
        for (int r = TopRow(); r <= m_sheet->GetMaxRows() && y - kGrip <= p.y(); ++r) {
            y += rowPixels(r);
            if (std::abs(p.y() - y) <= kGrip) {
                *rows = true;
                return r;
            }
        }
    }
    return 0;
}

void SpreadGrid::showSizeCursor(QPoint p)
{
    bool rows = false;
    if (sizeBorderAt(p, &rows)) {
        viewport()->setCursor(rows ? Qt::SplitVCursor : Qt::SplitHCursor);
        m_sizeCursor = true;
    } else if (m_sizeCursor) {
        viewport()->unsetCursor();
        m_sizeCursor = false;
    }
}

void SpreadGrid::finishDrag()
{
    Drag d = m_drag;
    m_drag = Drag::None;
    if (!m_sheet)
        return;
    if (d == Drag::ColSize || d == Drag::RowSize) {
        const bool rows = d == Drag::RowSize;
        const double size = rows ? m_sheet->GetRowHeight(m_sizeIndex) : m_sheet->GetColWidth(m_sizeIndex);
        if (size == m_sizeBefore)
            return;
        // Told before the size becomes the user's: a listener keeps what
        // it was.
        if (rows) {
            emit RowHeightChanged(m_sizeIndex, m_sizeBefore);
            m_sheet->SetRowHeightByHand(m_sizeIndex, size);
        } else {
            emit ColWidthChanged(m_sizeIndex, m_sizeBefore);
            m_sheet->SetColWidthByHand(m_sizeIndex, size);
        }
        return;
    }
    if (d == Drag::Cols)
        emit BlockSelected(std::min(m_anchorCol, m_dragCol), -1, std::max(m_anchorCol, m_dragCol), -1);
    else if (d == Drag::Rows)
        emit BlockSelected(-1, std::min(m_anchorRow, m_dragRow), -1, std::max(m_anchorRow, m_dragRow));
    else if (d == Drag::Cells && m_dragMoved && (m_dragCol != m_anchorCol || m_dragRow != m_anchorRow))
        emit BlockSelected(std::min(m_anchorCol, m_dragCol), std::min(m_anchorRow, m_dragRow),
                           std::max(m_anchorCol, m_dragCol), std::max(m_anchorRow, m_dragRow));
}

void SpreadGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QPoint w = viewport()->mapTo(this, e->position().toPoint());
    if (e->button() == Qt::LeftButton)
        finishDrag();
    m_buttons = e->buttons();
    emit MouseUp(buttonCode(e->button()), shiftState(e->modifiers()), w.x(), w.y());
}

void SpreadGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    int col, row;
    if (e->button() == Qt::LeftButton && m_sheet && CellAt(e->position().toPoint(), &col, &row) && col >= 1
        && row >= 1) {
        if (m_sheet->FormatAt(col, row).type == CellTypeCheckBox) {
            // The second press of a double click toggles again, as a click does.
            emit Click(col, row);
            m_sheet->ToggleCheckBox(col, row);
            return;
        }
        m_sheet->SetActiveCell(col, row);
        StartEditing();
        return;
    }
    // Any other second press is a press: a right press on a header soon
    // after its menu starts a column's drag.
    mousePressEvent(e);
}

void SpreadGrid::wheelEvent(QWheelEvent* e)
{
    int steps = e->angleDelta().y() / 40;
    if (steps == 0)
        steps = e->angleDelta().y() > 0 ? 1 : e->angleDelta().y() < 0 ? -1 : 0;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
    e->accept();
}

// ---------------------------------------------------------------- editing

void SpreadGrid::StartEditing(const QString* initialText, bool takeFocus)
{
    if (!m_sheet || GetEditMode())
        return;
    int col = m_sheet->GetActiveCol(), row = m_sheet->GetActiveRow();
    if (col < 1 || row < 1 || col > m_sheet->GetMaxCols() || row > m_sheet->GetMaxRows())
        return;
    const CellFormat& f = m_sheet->FormatAt(col, row);
    if (!editableType(f.type))
        return;
    if (!m_editor) {
        m_editor = new CellEditor(viewport(), [this] {
            // The composition as laid out now decides the editor's size; the
            // input method then asks again where its caret is.
            positionEditor();
            if (QGuiApplication::focusObject() == m_editor || QGuiApplication::focusObject() == this)
                QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
        });
        m_editor->setFrameShape(QFrame::NoFrame);
        m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_editor->setTabChangesFocus(false);
        m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Two pixels: a caret scrolled to the far end still shows.
        m_editor->document()->setDocumentMargin(2);
        m_editor->installEventFilter(this);
        connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
            // The cell's maximum length holds for what the user types.
            if (!m_sheet || !m_editor->isVisible())
                return;
            int max = m_sheet->FormatAt(m_editCol, m_editRow).maxLength;
            QString t = m_editor->toPlainText();
            if (t.size() > max) {
                QSignalBlocker block(m_editor);
                int pos = std::min(int(max), m_editor->textCursor().position());
                m_editor->setPlainText(t.left(max));
                QTextCursor cur = m_editor->textCursor();
                cur.setPosition(pos);
                m_editor->setTextCursor(cur);
            }
            placeEditor();
        });
    }
    ShowCell(col, row);
    m_editCol = col;
    m_editRow = row;
    m_editOriginal = m_sheet->CellText(col, row);
    {
        QSignalBlocker block(m_editor);
        m_editor->setPlainText(initialText ? QString() : m_editOriginal);
    }
    // Placed before it shows, so that it never shows anywhere but on its cell.
    placeEditor();
    m_editor->show();
    if (takeFocus)
        m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::End);
    emit EditMode(col, row, 1, FALSE);
    if (initialText)
        m_editor->insertPlainText(*initialText);
}

void SpreadGrid::EndEditing(bool commit)
{
    if (!GetEditMode())
        return;
    int col = m_editCol, row = m_editRow;
    endComposition(commit);
    QString text = m_editor->toPlainText();
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    // The focus stays in the grid, unless it went elsewhere (which ended the
    // edit).
    if (hadFocus)
        setFocus();
    bool changed = commit && m_sheet && text != m_editOriginal;
    if (changed)
        m_sheet->SetCellText(col, row, text);
    emit EditMode(col, row, 0, changed ? TRUE : FALSE);
    if (changed)
        emit Change(col, row);
}

bool SpreadGrid::EditChanged() const
{
    return GetEditMode() && (!m_composition.isEmpty() || m_editor->toPlainText() != m_editOriginal);
}

void SpreadGrid::endComposition(bool keep)
{
    if (m_composition.isEmpty())
        return;
    // What the cell shows goes into it as typed, where it was typed, as when
    // the focus leaves a text box; the input method then forgets it. What it
    // sends in answer (the same letters committed to whichever widget has the
    // focus, an empty composition) is dropped until the event loop runs
    // again: it would start an edit of the cell clicked.
    QInputMethodEvent taken;
    if (keep)
        taken.setCommitString(m_composition);
    QCoreApplication::sendEvent(m_editor, &taken);
    m_composition.clear();
    m_dropInput = true;
    QTimer::singleShot(0, this, [this] { m_dropInput = false; });
    const QObject* focus = QGuiApplication::focusObject();
    if (focus == this || focus == m_editor)
        QGuiApplication::inputMethod()->reset();
}

void SpreadGrid::positionEditor()
{
    if (GetEditMode())
        placeEditor();
}

void SpreadGrid::placeEditor()
{
    QRect r = CellRect(m_editCol, m_editRow);
    if (r.isEmpty()) {
        // Its cell is scrolled away: so is the editor, keeping what was typed.
        m_editor->move(-10000, -10000);
        return;
    }
    if (m_sheet)
        m_editor->setFont(m_editorFonts.font(m_sheet->FormatAt(m_editCol, m_editRow), m_zoom));
    // What is typed stays in sight as spreadsheets keep it: the editor grows
    // over the cells to the right and below as far as its lines (with the
    // composition) need, up to the viewport's edges (below only for lines
    // broken by hand); beyond them it scrolls to its caret. Its lines never
    // wrap: a wrapped line would go below the cell, out of sight, and take
    // the input method's window with it.
    QTextDocument* doc = m_editor->document();
    qreal width = 0, height = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        height += doc->documentLayout()->blockBoundingRect(b).height();  // lays the block out
        const QTextLayout* layout = b.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i)
            width = std::max(width, layout->lineAt(i).naturalTextWidth());
    }
    const qreal margins = 2 * doc->documentMargin();
    const int needW = int(std::ceil(width + margins)) + m_editor->cursorWidth() + 2;
    const int needH = int(std::ceil(height + margins));
    const QRect room = viewport()->rect();
    r.setWidth(std::max(r.width(), std::min(needW, room.right() + 1 - r.left())));
    if (doc->blockCount() > 1)
        r.setHeight(std::max(r.height(), std::min(needH, room.bottom() + 1 - r.top())));
    m_editor->setGeometry(r);
}

void SpreadGrid::inputMethodEvent(QInputMethodEvent* e)
{
    // A composition starts editing as typing does. The grid keeps the focus
    // until it ends: moving the focus resets the input method, which would
    // drop the letters composed so far.
    if (m_dropInput) {
        e->accept();
        return;
    }
    const bool letters = !e->preeditString().isEmpty() || !e->commitString().isEmpty();
    if (!GetEditMode() && m_sheet && letters) {
        QString none;
        StartEditing(&none, false);
    }
    if (!GetEditMode()) {
        QAbstractScrollArea::inputMethodEvent(e);
        return;
    }
    QCoreApplication::sendEvent(m_editor, e);
    if (e->preeditString().isEmpty() && hasFocus())
        m_editor->setFocus();
    // Where the input method's window goes: beside the composition, in the
    // editor over the cell.
    QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

QVariant SpreadGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (GetEditMode()) {
        const QVariant v = m_editor->inputMethodQuery(query);
        if (query == Qt::ImCursorRectangle)
            return v.toRect().translated(m_editor->mapTo(this, QPoint(0, 0)));
        return v;
    }
    if (query == Qt::ImCursorRectangle && m_sheet) {
        // Before anything is typed: the left edge of the active cell.
        const QRect r = CellRect(m_sheet->GetActiveCol(), m_sheet->GetActiveRow());
        if (!r.isEmpty())
            return QRect(viewport()->mapTo(this, r.topLeft()), QSize(1, r.height()));
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

bool SpreadGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event), true);
    if (watched == m_editor && event->type() == QEvent::InputMethod) {
        // The editor's composition, whether the grid handed it on or the
        // editor had the focus.
        if (m_dropInput)
            return true;
        m_composition = static_cast<QInputMethodEvent*>(event)->preeditString();
    }
    if (watched == m_editor && event->type() == QEvent::FocusOut && GetEditMode()) {
        // Focus moving elsewhere in the program keeps what was typed.
        auto* fe = static_cast<QFocusEvent*>(event);
        if (fe->reason() != Qt::PopupFocusReason && fe->reason() != Qt::ActiveWindowFocusReason &&
            !HandsKeyboardBack(QApplication::focusWidget()))
            EndEditing(true);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------- keyboard

void SpreadGrid::moveActive(int dc, int dr, bool extend)
{
    // A block grows from its far corner, the cursor steps from itself.
    const bool fromCorner = extend && !m_sheet->Blocks().empty();
    moveTo((fromCorner ? m_dragCol : m_sheet->GetActiveCol()) + dc,
           (fromCorner ? m_dragRow : m_sheet->GetActiveRow()) + dr, extend);
}

void SpreadGrid::MoveActiveCell(int col, int row)
{
    if (m_sheet)
        moveTo(col, row, false);
}

void SpreadGrid::moveTo(int col, int row, bool extend)
{
    int maxC = m_sheet->GetMaxCols(), maxR = m_sheet->GetMaxRows();
    if (maxC < 1 || maxR < 1)
        return;
    if (!extend) {
        int c = std::clamp(col, 1, maxC);
        int r = std::clamp(row, 1, maxR);
        m_sheet->ClearSelection();
        m_sheet->SetActiveCell(c, r);
        m_anchorCol = m_dragCol = c;
        m_anchorRow = m_dragRow = r;
        ShowCell(c, r);
        return;
    }
    if (m_sheet->Blocks().empty()) {
        m_anchorCol = m_dragCol = m_sheet->GetActiveCol();
        m_anchorRow = m_dragRow = m_sheet->GetActiveRow();
    }
    m_dragCol = std::clamp(col, 1, maxC);
    m_dragRow = std::clamp(row, 1, maxR);
    m_sheet->SetSelection(m_anchorCol, m_anchorRow, m_dragCol, m_dragRow);
    ShowCell(m_dragCol, m_dragRow);
    emit BlockSelected(std::min(m_anchorCol, m_dragCol), std::min(m_anchorRow, m_dragRow),
                       std::max(m_anchorCol, m_dragCol), std::max(m_anchorRow, m_dragRow));
}

void SpreadGrid::enterStep(bool tab, bool back)
{
    if (tab) {
        moveActive(back ? -1 : 1, 0, false);
        return;
    }
    switch (m_sheet->GetEditEnterAction()) {
    case 1: moveActive(0, -1, false); break;
    case 2: moveActive(0, 1, false); break;
    case 3: moveActive(-1, 0, false); break;
    case 4: moveActive(1, 0, false); break;
    default: break;
    }
}

void SpreadGrid::keyPressEvent(QKeyEvent* e)
{
    // A key the editor left (Shift, say) comes up from it through the
    // viewport: it goes on up, never back into the editor.
    const bool fromEditor = e == m_keyFromEditor;
    m_keyFromEditor = nullptr;
    if (fromEditor) {
        e->ignore();
        return;
    }
    if (GetEditMode()) {
        // Keys that reach the grid while a cell is edited (the grid keeps the
        // focus while a composition runs) belong to the editor; its filter
        // reports them to the handlers first. What the editor leaves has gone
        // up from it.
        QCoreApplication::sendEvent(m_editor, e);
        e->accept();
        return;
    }
    if (!handleKey(e, false))
        QAbstractScrollArea::keyPressEvent(e);
}

bool SpreadGrid::viewportEvent(QEvent* e)
{
    // The viewport never has the focus: a key reaches it only up from the
    // editor.
    if (e->type() == QEvent::KeyPress)
        m_keyFromEditor = e;
    return QAbstractScrollArea::viewportEvent(e);
}

bool SpreadGrid::handleKey(QKeyEvent* e, bool fromEditor)
{
    if (!m_sheet)
        return false;
    short code = virtualKey(e->key());
    short shift = shiftState(e->modifiers());
    // A handler may place the active cell itself before the grid's own step:
    // for Tab it places it so that the step lands on its target; after it
    // placed it for Enter, the grid does not step again.
    int activeCol = m_sheet->GetActiveCol(), activeRow = m_sheet->GetActiveRow();
    if (code) {
        QPointer<SpreadGrid> self(this);
        emit KeyDown(&code, shift);
        if (!self || !m_sheet)
            return true;
        if (code == 0)
            return true;
    }
    bool placed = m_sheet->GetActiveCol() != activeCol || m_sheet->GetActiveRow() != activeRow;
    bool back = e->key() == Qt::Key_Backtab || (shift & 1);
    if (GetEditMode()) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if ((e->modifiers() & Qt::AltModifier) && m_sheet->FormatAt(m_editCol, m_editRow).multiLine)
                return false;  // a line break inside the cell
            EndEditing(true);
            if (!(shift & 2) && !placed)
                enterStep(false, false);
            else
                ShowCell(m_sheet->GetActiveCol(), m_sheet->GetActiveRow());
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            EndEditing(true);
            enterStep(true, back);
            return true;
        case Qt::Key_Escape:
            EndEditing(false);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            EndEditing(true);
            moveActive(0, e->key() == Qt::Key_Up ? -1 : 1, false);
            return true;
        default:
            return false;
        }
    }
    if (fromEditor)
        return false;
    bool extend = shift & 1;
    switch (e->key()) {
    case Qt::Key_Left: moveActive(-1, 0, extend); return true;
    case Qt::Key_Right: moveActive(1, 0, extend); return true;
    case Qt::Key_Up: moveActive(0, -1, extend); return true;
    case Qt::Key_Down: moveActive(0, 1, extend); return true;
    case Qt::Key_PageUp: moveActive(0, -verticalScrollBar()->pageStep(), extend); return true;
    case Qt::Key_PageDown: moveActive(0, verticalScrollBar()->pageStep(), extend); return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Ctrl+Home to the first cell, Ctrl+End to the last (the steps stop
        // at the edges).
        if (e->modifiers() & Qt::ControlModifier) {
            const int far = e->key() == Qt::Key_End ? 1 : -1;
            moveActive(far * m_sheet->GetMaxCols(), far * m_sheet->GetMaxRows(), extend);
            return true;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: enterStep(true, back); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!placed)
            enterStep(false, false);
        return true;
    case Qt::Key_F2: StartEditing(); return true;
    case Qt::Key_Space:
        if (m_sheet->FormatAt(m_sheet->GetActiveCol(), m_sheet->GetActiveRow()).type == CellTypeCheckBox) {
            m_sheet->ToggleCheckBox(m_sheet->GetActiveCol(), m_sheet->GetActiveRow());
            return true;
        }
        break;
    default:
        break;
    }
    QString text = e->text();
    if (!text.isEmpty() && text[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        StartEditing(&text);
        return GetEditMode();
    }
    return false;
}
