#pragma once
// The grid widget: shows one SpreadSheet with its header row and column,
// check-box cells, the selected blocks and the active cell; lets the user
// select with mouse and keys, edit cells in place and scroll; and reports
// what the user does as the control's events (signals below, with their
// dispatch ids). Which sheet it shows can change (SetSheet): a table built
// in a sheet of its own is shown once it is complete.
//
// Key codes and shift states in the events are those of the Windows virtual
// keys the callers test (9 Tab, 13 Enter, 37-40 arrows, 46 Delete, "A"-"Z"
// as 65-90); shift state 1 Shift, 2 Ctrl, 4 Alt; mouse button 1 left, 2
// right, 4 middle; mouse positions in pixels of the widget.
#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QPointer>
#include <QRawFont>
#include <optional>
#include "components/grid/cellpaint.h"
#include "components/grid/gridfonts.h"
#include "components/grid/spreadsheet.h"

class QPlainTextEdit;

class SpreadGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit SpreadGrid(QWidget* parent = nullptr);
    ~SpreadGrid() override;

    void SetSheet(SpreadSheet* sheet);
    SpreadSheet* Sheet() const { return m_sheet; }

    // Display scale, 1.0 at 100 %.
    void SetZoom(double scale);

    BOOL GetEditMode() const;  // 47
    // 255: whether the cell is on screen; with partial, a partly shown cell
    // counts. Column -1 asks for the row, row -1 for the column.
    BOOL IsVisible(int col, int row, BOOL partial) const;
    // 239: the cell's rectangle in twips (15 per pixel) of the widget.
    BOOL GetCellPos(int col, int row, int* x, int* y, int* w, int* h) const;

    // The cell under a widget point; FALSE beyond the last cell. Headers are
    // column or row 0.
    bool CellAt(QPoint p, int* col, int* row) const;
    // The cell's rectangle in pixels of the viewport; empty when not shown.
    QRect CellRect(int col, int row) const;

    // Starts or ends in-place editing of the active cell; the editor takes
    // the focus unless told not to.
    void StartEditing(const QString* initialText = nullptr, bool takeFocus = true);
    void EndEditing(bool commit);
    // Whether the cell being edited shows other text than it holds.
    bool EditChanged() const;
    // Scrolls so that the cell is on screen.
    void ShowCell(int col, int row);
    // Moves the active cell as the arrow keys do: the selected blocks go and
    // the cell is scrolled into sight.
    void MoveActiveCell(int col, int row);

    int TopRow() const;
    int LeftCol() const;

    // The row whose header is marked (the current record); 0 for none.
    void SetMarkedRow(int row);
    int MarkedRow() const { return m_markedRow; }

signals:
    void Click(int col, int row);                              // 5
    void BlockSelected(int col, int row, int col2, int row2);  // 2
    void RightClick(short clickType, int col, int row, int x, int y);  // 22
    void ButtonClicked(int col, int row, short state);         // 3
    void Change(int col, int row);                             // 33
    void EditMode(int col, int row, short mode, BOOL changed); // 15
    // -602: before the grid's own handling; a handler that sets *keyCode to 0
    // consumes the key.
    void KeyDown(short* keyCode, short shift);
    void MouseDown(short button, short shift, int x, int y);   // -605
    void MouseUp(short button, short shift, int x, int y);     // -607
    void MouseMove(short button, short shift, int x, int y);   // -606
    // The active cell or the selected blocks changed, whatever moved them:
    // the user's keys or mouse, a caller's selection on the sheet, rows or
    // columns going, another sheet shown. Read the sheet for where they are.
    void SelectionChanged();
    // The user dragged the border of a column's (a row's) header: the sheet
    // shows the new size, and makes it the user's once the signal returns;
    // the size before is given.
    void ColWidthChanged(int col, double oldWidth);
    void RowHeightChanged(int row, double oldHeight);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool viewportEvent(QEvent*) override;
    void inputMethodEvent(QInputMethodEvent*) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void wheelEvent(QWheelEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab is ours

private:
    int colPixels(int col) const;
    int rowNumberPixels() const;
    int rowPixels(int row) const;
    int colLeft(int col) const;  // viewport x of a shown column
    int rowTop(int row) const;
    void updateScrollBars();
    bool handleKey(QKeyEvent* e, bool fromEditor);
    void moveActive(int dc, int dr, bool extend);
    void moveTo(int col, int row, bool extend);
    void enterStep(bool tab, bool back);
    void selectTo(int col, int row);
    void finishDrag();
    // The column (or row, *rows set) whose header's right (bottom) border is
    // under the viewport point; 0 for none.
    int sizeBorderAt(QPoint p, bool* rows) const;
    void showSizeCursor(QPoint p);
    void paintHeader(QPainter& p, int col, int row, const QRect& r);
    // Keeps the editor over its cell while a cell is edited (after scrolling,
    // zooming, resizing rows and columns).
    void positionEditor();
    // The editor's cell rectangle and font at the zoom, whether it shows yet
    // or not; wider and taller than the cell, over its neighbours, as far as
    // its text and composition need and the viewport allows.
    void placeEditor();
    // Ends a composition in the editor, its letters kept in the cell or not.
    void endComposition(bool keep);
    void sheetLayoutChanged();

    QPointer<SpreadSheet> m_sheet;
    int m_markedRow = 0;
    QMetaObject::Connection m_conn[5];
    double m_zoom = 1.0;
    SpreadCellPainter m_painter{1.0, 1.0, true};
    GridFontCache m_editorFonts;
    // The width the row numbers need, for the font and digit count it was
    // worked out for.
    mutable GridFontCache m_headerFonts;
    mutable const QFont* m_rowNumberFont = nullptr;
    mutable int m_rowNumberDigits = 0;
    mutable int m_rowNumberWidth = 0;

    enum class Drag { None, Cells, Cols, Rows, ColSize, RowSize };
    Drag m_drag = Drag::None;
    // A header border being dragged: its column or row, where the press was
    // and the size then.
    int m_sizeIndex = 0;
    QPoint m_sizeFrom;
    double m_sizeBefore = 0;
    bool m_sizeCursor = false;
    int m_anchorCol = 1, m_anchorRow = 1;
    int m_dragCol = 1, m_dragRow = 1;
    bool m_dragMoved = false;
    Qt::MouseButtons m_buttons;

    QPlainTextEdit* m_editor = nullptr;
    int m_editCol = 0, m_editRow = 0;
    QString m_editOriginal;
    // The keyboard went from the edit to a widget that gives it back.
    bool m_editLent = false;
    // The key that came up from the editor to the viewport.
    const QEvent* m_keyFromEditor = nullptr;
    // The composition the editor shows; the input method's answers to its
    // end by the grid are being dropped.
    QString m_composition;
    bool m_dropInput = false;
};
