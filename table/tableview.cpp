/*
 * Shows the host's table in a spreadsheet grid and turns menu commands, keys and mouse actions on
 * that grid into calls on the table. The grid counts from its headings, with row numbers in column
 * 0, check marks in column 1 and data from column 2, while the table counts records and columns
 * from 0, so calls subtract 1 from a row and 2 from a column. Grid signals keep two positions up
 * to date, the selected block and the cell last right-clicked, and the commands work from these.
 * After a command has changed the table, the host is told which cells to apply to the layout. The
 * sheet belongs to the table and may be replaced, so methods fetch it again through the host, and
 * AttachSheet has to run after a replacement.
 */
#include "table/tableview.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include "objects/drawkinds.h"
#include "objects/drawrect.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "resources/cursors.h"
#include "resources/menus.h"
#include "resources/resource.h"
#include "table/table.h"
#include "table/zoomtoolbar.h"

// Set while the last click in the check column was on its heading. OnGridButtonClicked reads it to
// tell a change of the whole column from a single tick. It is static, so the views share one flag.
BOOL CTableView::s_bCheckAllClick = FALSE;

namespace {

const QString kEnviron = QStringLiteral("Environ");
const QString kEnterAction = QStringLiteral("EnterAction");
const QString kTableFont = QStringLiteral(u"ＭＳ Ｐゴシック");
constexpr COLORREF kBorderGrey = RGB(150, 150, 150);
constexpr COLORREF kRowGrey = RGB(200, 200, 200);
constexpr int kBorderAll = BorderLeft | BorderRight | BorderTop | BorderBottom;
constexpr int kMaxFitCells = 600000;

bool TooManyToFit(const CTable& t)
{
    // Widened to 64 bits before multiplying, as the product of two large counts can pass the range
    // of an int. The limit itself still fits: 20000 rows by 30 columns makes 600000 and is
    // accepted, 31 columns is refused.
    return qint64(t.GetRowCount()) * t.GetColCount() > kMaxFitCells;
}
// The tool numbers of the layout's select and guide tools (the bulk-text
// tool's is its kind's).
constexpr int kToolSelect = 0, kToolGuide = 8;

// Half away from zero.
int RoundHalf(double v)
{
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// Block mode over a rectangle of the sheet; ends it when it goes.
class BlockScope {
public:
    // The corners are set before block mode is switched on, and from then on property calls on the
    // sheet act on the rectangle instead of one cell. The sheet's cursor stays at col1, row1
    // afterwards, so code that goes on with another cell has to place it again.
    BlockScope(SpreadSheet* s, int col1, int row1, int col2, int row2) : m_s(s)
    {
        s->SetCol(col1);
        s->SetRow(row1);
        s->SetCol2(col2);
        s->SetRow2(row2);
        s->SetBlockMode(TRUE);
    }
    // Leaving the scope ends block mode on early returns too. Callers put inner braces around the
    // object where later lines must act on a single cell again.
    ~BlockScope() { m_s->SetBlockMode(FALSE); }
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

private:
    SpreadSheet* m_s;
};

// Places the cell that the sheet's property calls work on. This is separate from the active cell
// the user sees, which is moved with SetActiveCell.
void SetCursorCell(SpreadSheet* s, int col, int row)
{
    s->SetCol(col);
    s->SetRow(row);
}

}  // namespace

// ---------------------------------------------------------------- construction

CTableView::CTableView(QWidget* parent, CTableViewHost* host) : QWidget(parent), m_pHost(host)
{
    setObjectName(QStringLiteral("CTableView"));
    m_wndGrid = new SpreadGrid(this);
    m_wndGrid->setObjectName(QStringLiteral("1144"));
    m_wndGrid->hide();
    m_wndGrid->installEventFilter(this);
    // The keys given to the view are the grid's: the view itself takes none.
    setFocusProxy(m_wndGrid);
    m_wndExcelGrid.setObjectName(QStringLiteral("1236"));
    m_wndCalcSheet.setObjectName(QStringLiteral("1238"));

    // The direction the cursor takes after Enter is 1 up, 2 down, 3 left or 4 right. A stored
    // number outside that range falls back to down, so EnterTarget and the menu's check marks find
    // a known value.
    m_nEnterAction = GetProfileInt(kEnviron, kEnterAction, 2);
    if (m_nEnterAction < 1 || m_nEnterAction > 4)
        m_nEnterAction = 2;

    // The grid's signals are connected once, to the widget, and survive a change of sheet.
    // ButtonClicked comes from the sheet itself and is therefore connected in AttachSheet.
    SpreadGrid* g = m_wndGrid;
    connect(g, &SpreadGrid::Click, this, [this](int c, int r) { OnGridClick(c, r); });
    connect(g, &SpreadGrid::BlockSelected, this,
            [this](int c, int r, int c2, int r2) { OnGridBlockSelected(c, r, c2, r2); });
    connect(g, &SpreadGrid::RightClick, this,
            [this](short t, int c, int r, int x, int y) { OnGridRightClick(t, c, r, x, y); });
    connect(g, &SpreadGrid::Change, this, [this](int c, int r) { OnGridCellChanged(c, r); });
    connect(g, &SpreadGrid::EditMode, this,
            [this](int c, int r, short m, BOOL ch) { OnGridEditMode(c, r, m, ch); });
    connect(g, &SpreadGrid::KeyDown, this, [this](short* k, short s) { OnGridKeyDown(k, s); });
    connect(g, &SpreadGrid::MouseDown, this, [this](short b, short s, int x, int y) { OnGridMouseDown(b, s, x, y); });
    connect(g, &SpreadGrid::MouseMove, this, [this](short b, short s, int x, int y) { OnGridMouseMove(b, s, x, y); });
    connect(g, &SpreadGrid::MouseUp, this, [this](short b, short s, int x, int y) { OnGridMouseUp(b, s, x, y); });
    connect(g, &SpreadGrid::SelectionChanged, this, [this] { OnGridSelectionChanged(); });
    // A size dragged by hand is a step of the table's undo and a change to save.
    connect(g, &SpreadGrid::ColWidthChanged, this, [this](int c, double before) {
        if (CTable* t = Table())
            t->RecordSizeChange(false, c, before);
    });
    connect(g, &SpreadGrid::RowHeightChanged, this, [this](int r, double before) {
        if (CTable* t = Table())
            t->RecordSizeChange(true, r, before);
    });
    RegisterCommands();
    // Another program taking the clipboard ends the table's hold on its block.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (CTable* t = Table(); t && !QGuiApplication::clipboard()->ownsClipboard())
            t->FreeClipboardData();
    });
}

CTableView::~CTableView()
{
    m_dlgLoadProgress.reset();
}

CTable* CTableView::Table() const
{
    // Null without a host or while the host has no table. A non-null result also proves that
    // m_pHost is set, which several methods rely on when they use the host without testing it.
    return m_pHost ? m_pHost->GetTable() : nullptr;
}

SpreadSheet* CTableView::Sheet() const
{
    CTable* t = Table();
    return t ? t->GetGrid() : nullptr;
}

BOOL CTableView::HasTableData() const
{
    return Sheet() != nullptr;
}

// Brings the grid in line with the table's present sheet. It may be called at will: with the same
// sheet it just refreshes the visibility and the marked row, and without a table it hides the
// grid.
void CTableView::AttachSheet()
{
    SpreadSheet* sheet = Sheet();
    if (m_wndGrid->Sheet() != sheet) {
        if (m_wndGrid->Sheet()) {
            // Done while the grid still knows its former sheet. Otherwise that sheet's clicks
            // would go on reaching this view, and returning to it later would connect it twice,
            // handling a click two times.
            disconnect(m_wndGrid->Sheet(), &SpreadSheet::ButtonClicked, this, nullptr);
        }
        m_wndGrid->SetSheet(sheet);
        if (sheet) {
            connect(sheet, &SpreadSheet::ButtonClicked, this,
                    [this](int c, int r, short s) { OnGridButtonClicked(c, r, s); });
            sheet->SetProp6(TRUE);
            // The Enter direction is kept by the sheet, so a newly attached one has to be given
            // the view's setting.
            sheet->SetEditEnterAction(m_nEnterAction);
        }
        // The remembered right-click position belonged to the former sheet and may lie outside the
        // new one.
        m_nMenuCol = m_nMenuRow = 0;
    }
    m_wndGrid->setVisible(sheet != nullptr);
    CTable* t = Table();
    // The table counts its current row from 0 and the grid from 1, so record 4 is marked at grid
    // row 5. Without a table, 0 is passed.
    m_wndGrid->SetMarkedRow(t ? t->GetCurrentRow() + 1 : 0);
}

void CTableView::OnInitialUpdate()
{
    m_nZoom = 100;
    if (m_pHost)
        m_pHost->RegisterTableView(this, &m_wndCalcSheet);
    AttachSheet();
    if (CTable* t = Table()) {
        // The table's own setting is applied to itself again, which leaves the choice between item
        // names and data in the first row as it was.
        if (t->HasHeaderRow())
            t->SetHeaderRow();
        else
            t->ClearHeaderRow();
        // Comes after the header row calls, so that setting up the view does not leave the
        // document marked as changed.
        m_pHost->SetModifiedFlag(FALSE);
    }
    // Every calculation cell reads and shows plain numbers.
    {
        BlockScope block(&m_wndCalcSheet, -1, -1, -1, -1);
        m_wndCalcSheet.SetCellType(CellTypeNumberFloat);
        m_wndCalcSheet.SetTypeNumberFormat(5);
    }
}

void CTableView::OnUpdate(CView*, LPARAM, CObject*)
{
    AttachSheet();
}

void CTableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_wndGrid->setGeometry(rect());
}

void CTableView::mousePressEvent(QMouseEvent* event)
{
    if (m_pHost && m_pHost->IsDirectEditing())
        m_pHost->EndDirectEdit();
    QWidget::mousePressEvent(event);
}

bool CTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_wndGrid) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The keys now come to the grid, wherever in it the click fell:
            // an edit left open on the layout would take none of them.
            if (m_pHost && m_pHost->IsDirectEditing())
                m_pHost->EndDirectEdit();
            // Giving the grid the focus makes this the frame's active view. The event then goes on
            // to the grid, which still needs it for its own focus handling.
            if (CFrameWnd* frame = GetParentFrame())
                frame->SetActiveView(this);
            break;
        case QEvent::ShortcutOverride: {
            // The table's own keys: the frame's accelerators (which act on
            // the layout's objects) must not take them from the grid.
            auto* key = static_cast<QKeyEvent*>(event);
            // Keys of the number pad carry an extra modifier. With it masked out, Delete and the
            // arrows there count as plain keys too.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const int k = key->key();
            const bool ctrlKey = mods == Qt::ControlModifier
                && (k == Qt::Key_C || k == Qt::Key_X || k == Qt::Key_V || k == Qt::Key_Z);
            const bool plainKey = (mods == Qt::NoModifier || mods == Qt::ShiftModifier)
                && (k == Qt::Key_Delete || k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up
                    || k == Qt::Key_Down);
            if (ctrlKey || plainKey) {
                // Accepting the override makes Qt deliver the key as an ordinary key press to the
                // grid instead of starting a shortcut. From there it arrives in OnGridKeyDown.
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::ContextMenu: {
            // The pointer's menus open at the right button's release (see
            // OnGridMouseUp): on X11 this event comes with the press, and a
            // menu open then would take the pointer from a column drag. The
            // keyboard's menu key opens them at once.
            auto* menu = static_cast<QContextMenuEvent*>(event);
            if (menu->reason() != QContextMenuEvent::Mouse)
                OnContextMenu(menu->globalPos());
            // The event is swallowed for the mouse as well, so the menu does not open twice, at
            // the press and again at the release.
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- commands

void CTableView::RegisterCommands()
{
    auto always = [](CCmdUI* ui) { ui->Enable(TRUE); };
    AddCommand(ID_TABLE_COPY, [this] { OnTableCopy(); }, always);
    AddCommand(ID_TABLE_CUT, [this] { OnTableCut(); }, always);
    AddCommand(ID_TABLE_CLEAR, [this] { OnTableClear(); }, always);
    AddCommand(ID_TABLE_PASTE, [this] { OnTablePaste(); },
               [this](CCmdUI* ui) { ui->Enable(Table() && Table()->CanPaste()); });
    auto colsBelowMax = [this](CCmdUI* ui) { ui->Enable(!Table() || Table()->GetColCount() < kTableMaxCols); };
    AddCommand(ID_INSERT_COLUMN, [this] { OnInsertColumn(); }, colsBelowMax);
    AddCommand(ID_ADD_COLUMN, [this] { OnAddColumn(); }, colsBelowMax);
    // The count includes the check column, so more than 2 means at least two data columns. With a
    // single one left the command is greyed.
    AddCommand(ID_DELETE_COLUMNS, [this] { OnDeleteColumns(); },
               [this](CCmdUI* ui) { ui->Enable(Sheet() && Sheet()->GetMaxCols() > 2); });
    auto rowsBelowMax = [this](CCmdUI* ui) { ui->Enable(Table() && Table()->GetRowCount() < kTableMaxRows); };
    AddCommand(ID_INSERT_ROW, [this] { OnInsertRow(); }, rowsBelowMax);
    AddCommand(ID_ADD_ROW, [this] { OnAddRow(); }, rowsBelowMax);
    AddCommand(ID_DELETE_ROWS, [this] { OnDeleteRows(); }, [this](CCmdUI* ui) {
        CTable* t = Table();
        // The row of item names does not count as data. With it, three rows are needed before
        // deleting is offered, and without it two.
        ui->Enable(t && t->GetRowCount() > (t->HasHeaderRow() ? 2 : 1));
    });
    // The menu text comes from the step at the head of the list and so names what would be undone.
    // With an empty list a fixed text is shown and the item is greyed.
    AddCommand(ID_TABLE_UNDO, [this] { OnTableUndo(); }, [this](CCmdUI* ui) {
        CUndoAction* a = Table() ? Table()->GetUndoHead() : nullptr;
        ui->SetText(a ? a->GetUndoText() : GetNoUndoText());
        ui->Enable(a != nullptr);
    });
    AddCommand(ID_TABLE_REDO, [this] { OnTableRedo(); }, [this](CCmdUI* ui) {
        CUndoAction* a = Table() ? Table()->GetRedoHead() : nullptr;
        ui->SetText(a ? a->GetRedoText() : GetNoRedoText());
        ui->Enable(a != nullptr);
    });
    auto withTable = [this](CCmdUI* ui) { ui->Enable(HasTableData()); };
    AddCommand(ID_AUTOFIT_CELLS, [this] { OnAutoFitCells(); }, withTable);
    AddCommand(ID_CELL_SIZE, [this] { OnCellSize(); }, withTable);
    // Pairs the menu items with the direction numbers used by EnterTarget. Changing a number here
    // would also change the meaning of the value kept in the profile.
    const std::pair<UINT, int> enter[] = {{ID_ENTER_UP, 1}, {ID_ENTER_DOWN, 2}, {ID_ENTER_LEFT, 3}, {ID_ENTER_RIGHT, 4}};
    // The loop's names are structured bindings, which a lambda cannot capture directly before
    // C++20, hence the copies made in the capture lists.
    for (auto [id, action] : enter)
        AddCommand(id, [this, action = action] { OnEnterAction(action); },
                   [this, action = action](CCmdUI* ui) { ui->SetCheck(m_nEnterAction == action); });
    AddCommand(ID_ITEM_NAME_ROW, [this] { OnItemNameRow(); }, [this](CCmdUI* ui) {
        CTable* t = Table();
        ui->Enable(t && t->GetRowCount() > 1);
        ui->SetCheck(t && t->HasHeaderRow());
    });
    AddCommand(ID_TABLE_ZOOM_IN, [this] { OnZoomIn(); },
               [this](CCmdUI* ui) { ui->Enable(HasTableData() && m_nZoom < 300); });
    AddCommand(ID_TABLE_ZOOM_OUT, [this] { OnZoomOut(); },
               [this](CCmdUI* ui) { ui->Enable(HasTableData() && m_nZoom > 25); });
    const std::pair<UINT, int> tools[] = {{ID_TOOL_SELECT, kToolSelect}, {ID_TOOL_GUIDE, kToolGuide},
                                          {ID_TOOL_BULK_TEXT, FindDrawKind(kindBulkText)->nTool}};
    for (auto [id, tool] : tools)
        AddCommand(id, [this, tool = tool] {
            if (m_pHost)
                m_pHost->SetCurrentTool(tool);
        }, [this, tool = tool](CCmdUI* ui) {
            ui->Enable(m_pHost && m_pHost->HasBackgroundImage());
            ui->SetCheck(m_pHost && m_pHost->GetCurrentTool() == tool);
        });
}

int CTableView::FirstDataRow() const
{
    CTable* t = Table();
    // Item names take up grid row 1, which moves the first record to row 2.
    return t && t->HasHeaderRow() ? 2 : 1;
}

// Tells the block commands to do nothing: without a table, for a block starting in the item names,
// or for one starting in the row numbers or check marks. Table() need not be tested again after it
// returns FALSE.
BOOL CTableView::SelectionRefused() const
{
    CTable* t = Table();
    if (!t)
        return TRUE;
    return (t->HasHeaderRow() && m_nSelRow1 == 1) || m_nSelCol1 < 2;
}

// Used after changes that can touch many cells or shift rows. The current row may have moved with
// them, so its mark in the grid is set again.
void CTableView::ApplyAll()
{
    if (m_pHost)
        m_pHost->ApplyRecord(CRecordCells::All());
    m_wndGrid->SetMarkedRow(Table() ? Table()->GetCurrentRow() + 1 : 0);
}

void CTableView::TablePrintSetup()
{
    if (CTable* t = Table(); t && CTablePrinting::TablePrintSetup(t, window()))
        m_pHost->SetModifiedFlag(TRUE);
}

void CTableView::TablePrintPreview()
{
    // A true result from the preview leads straight on to printing; otherwise closing it ends the
    // matter.
    if (CTable* t = Table(); t && CTablePrinting::TablePrintPreview(t, m_nZoom, window()))
        TablePrint();
}

void CTableView::TablePrint()
{
    if (CTable* t = Table())
        m_printing.TablePrint(t, m_nZoom, TableSelection{m_nSelCol1, m_nSelCol2, m_nSelRow1, m_nSelRow2}, window());
}

// The arguments here are both columns and then both rows, whereas the sheet takes one corner and
// then the other. Passing -1 for a pair selects whole rows or whole columns.
void CTableView::SelectBlock(int col1, int col2, int row1, int row2)
{
    if (SpreadSheet* s = Sheet())
        s->SetSelection(col1, row1, col2, row2);
}

void CTableView::OnTableCopy()
{
    if (SelectionRefused())
        return;
    // A start in the heading row 0 is raised to row 1, since the table has no record for the
    // headings.
    const int row1 = std::max(m_nSelRow1, 1);
    SelectBlock(m_nSelCol1, m_nSelCol2, row1, m_nSelRow2);
    // The grid block of columns 2 to 4 and rows 3 to 5 becomes table rows 2 to 4 and columns 0 to
    // 2. The table's calls take row before column.
    Table()->CopyBlock(row1 - 1, m_nSelCol1 - 2, m_nSelRow2 - 1, m_nSelCol2 - 2);
    // The right-click position is used up with the command. Left in place, it could later open a
    // menu for a cell the user no longer means.
    m_nMenuRow = m_nMenuCol = 0;
}

void CTableView::OnTableCut()
{
    if (SelectionRefused())
        return;
    const int row1 = std::max(m_nSelRow1, 1);
    SelectBlock(m_nSelCol1, m_nSelCol2, row1, m_nSelRow2);
    Table()->CutBlock(row1 - 1, m_nSelCol1 - 2, m_nSelRow2 - 1, m_nSelCol2 - 2);
    m_nMenuRow = m_nMenuCol = 0;
    // Just the emptied block is applied, which spares the layout a pass over the whole table.
    if (m_pHost)
        m_pHost->ApplyRecord(CRecordCells::Block(row1 - 1, m_nSelCol1 - 2, m_nSelRow2 - 1, m_nSelCol2 - 2));
    m_wndGrid->viewport()->update();
}

void CTableView::OnTableClear()
{
    if (SelectionRefused())
        return;
    Table()->ClearBlock(m_nSelRow1 - 1, m_nSelCol1 - 2, m_nSelRow2 - 1, m_nSelCol2 - 2);
    if (m_pHost)
        m_pHost->ApplyRecord(CRecordCells::Block(m_nSelRow1 - 1, m_nSelCol1 - 2, m_nSelRow2 - 1, m_nSelCol2 - 2));
    m_nMenuRow = m_nMenuCol = 0;
    m_wndGrid->viewport()->update();
}

// The table decides how much is pasted, starting at the selection's upper left cell, and reports
// the size back. The selection is then widened or narrowed to that size, so the user sees which
// cells were filled.
void CTableView::OnTablePaste()
{
    if (SelectionRefused())
        return;
    SpreadSheet* s = Sheet();
    LONG rows = 0, cols = 0;
    Table()->PasteBlock(m_nSelRow1 - 1, m_nSelCol1 - 2, &rows, &cols);
    // Nothing was pasted, so the selection stays as it was and the host is not told of a change.
    if (rows < 1 || cols < 1)
        return;
    // The font size is read from the heading of the check column, outside the data, and so from a
    // cell the paste did not fill. It is given to the pasted rows further down.
    SetCursorCell(s, 1, 0);
    const float size = s->GetFontSize();
    // Both ends are included, hence the less one: two rows pasted at row 3 end at row 4.
    m_nSelRow2 = m_nSelRow1 + int(rows) - 1;
    m_nSelCol2 = m_nSelCol1 + int(cols) - 1;
    if (m_pHost)
        m_pHost->ApplyRecord(CRecordCells::Block(m_nSelRow1 - 1, m_nSelCol1 - 2, m_nSelRow2 - 1, m_nSelCol2 - 2));
    {
        // Reaches from column 0, so the row numbers and check marks beside the pasted cells get
        // the same font size.
        BlockScope block(s, 0, m_nSelRow1, m_nSelCol2, m_nSelRow2);
        s->SetFontSize(size);
    }
    SelectBlock(m_nSelCol1, m_nSelCol2, m_nSelRow1, m_nSelRow2);
}

// Common format of added data cells: several lines, a length limit and the table's font. The
// caller must see to it that the rectangle is not empty.
void CTableView::NewCellFormat(int col1, int row1, int col2, int row2)
{
    SpreadSheet* s = Sheet();
    BlockScope block(s, col1, row1, col2, row2);
    s->SetMultiLine(TRUE);
    s->SetTypeMaxEditLen(short(kTableAddedCellMaxLen));
    s->SetFontName(kTableFont);
}

// Gives grid row 1 the look of item names or of data, as the table's setting demands. Column 1 is
// left out because its cell type differs between the two cases.
void CTableView::FormatFirstRow()
{
    SpreadSheet* s = Sheet();
    const BOOL header = Table()->HasHeaderRow();
    if (s->GetMaxRows() < 1 || s->GetMaxCols() < 2)
        return;
    BlockScope block(s, 2, 1, s->GetMaxCols(), 1);
    s->SetCellType(CellTypeText);
    if (header) {
        s->SetTypeHAlign(AlignCentre);
        s->SetTypeVAlign(AlignCentre);
    } else {
        s->SetMultiLine(TRUE);
        s->SetTypeMaxEditLen(short(kTableAddedCellMaxLen));
    }
    s->SetFontBold(header);
    s->SetBackColor(header ? kRowGrey : RGB(255, 255, 255));
}

// Expects the column to exist in the sheet already. Rows of data are formatted first, then the
// borders including the heading, then the heading's font.
void CTableView::FormatNewColumn(int col)
{
    SpreadSheet* s = Sheet();
    const int rows = s->GetMaxRows();
    if (rows >= 1)
        NewCellFormat(col, 1, col, rows);
    s->SetCellBorder(col, 0, col, rows, kBorderAll, kBorderGrey, 1);
    SetCursorCell(s, col, 0);
    s->SetFontName(kTableFont);
    // Comes last, since the format given above covers row 1 too and would leave the new column's
    // item name looking like data.
    FormatFirstRow();
}

// The counterpart of FormatNewColumn for a row that the sheet already has. It also sets up the
// row's number and its check mark, which a column does not need.
void CTableView::FormatNewRow(int row)
{
    SpreadSheet* s = Sheet();
    const int cols = s->GetMaxCols();
    if (cols >= 2)
        NewCellFormat(2, row, cols, row);
    s->SetCellBorder(0, row, cols, row, kBorderAll, kBorderGrey, 1);
    SetCursorCell(s, 0, row);
    s->SetFontName(kTableFont);
    SetCursorCell(s, 1, row);
    s->SetCellType(CellTypeCheckBox);
    s->SetBackColor(kRowGrey);
    s->SetTypeHAlign(AlignCentre);
    s->SetTypeVAlign(AlignCentre);
    // A new row starts out checked. The value is set once the cell has become a check box.
    s->SetValue(1, row, QVariant(QStringLiteral("1")));
}

// After an insertion or addition: the new column or row (0: the last one)
// is formatted and the document applies the record; a refused one is
// reported and changes nothing.
void CTableView::AfterGrow(BOOL grown, bool column, int index)
{
    if (!grown) {
        // The growth was refused by the table, so the sheet has no new column or row to format.
        ReportTableTooLarge();
        return;
    }
    if (column)
        FormatNewColumn(index ? index : Sheet()->GetMaxCols());
    else
        FormatNewRow(index ? index : Sheet()->GetMaxRows());
    ApplyAll();
    m_nMenuRow = m_nMenuCol = 0;
}

void CTableView::OnInsertColumn()
{
    if (CTable* t = Table())
        AfterGrow(t->InsertColumn(m_nMenuCol - 2), true, m_nMenuCol);
}

void CTableView::OnAddColumn()
{
    if (CTable* t = Table())
        AfterGrow(t->AddColumn(), true, 0);
}

void CTableView::OnInsertRow()
{
    if (CTable* t = Table())
        AfterGrow(t->InsertRow(m_nMenuRow - 1), false, m_nMenuRow);
}

void CTableView::OnAddRow()
{
    if (CTable* t = Table())
        AfterGrow(t->AddRow(), false, 0);
}

void CTableView::OnDeleteColumns()
{
    CTable* t = Table();
    if (!t)
        return;
    t->DeleteColumns(m_nSelCol1 - 2, m_nSelCol2 - 2);
    SpreadSheet* s = Sheet();
    // With item names shown, the name cell of the column that is now last is given that row's look
    // again. The counts are tested because the deletion may have left no such cell.
    if (t->HasHeaderRow() && s->GetMaxCols() >= 2 && s->GetMaxRows() >= 1) {
        SetCursorCell(s, s->GetMaxCols(), 1);
        s->SetCellType(CellTypeText);
        s->SetTypeHAlign(AlignCentre);
        s->SetTypeVAlign(AlignCentre);
        s->SetFontBold(TRUE);
        s->SetBackColor(kRowGrey);
    }
    s->ClearSelection();
    ApplyAll();
    m_nMenuRow = m_nMenuCol = 0;
}

void CTableView::OnDeleteRows()
{
    CTable* t = Table();
    if (!t)
        return;
    t->DeleteRows(m_nSelRow1 - 1, m_nSelRow2 - 1);
    SpreadSheet* s = Sheet();
    // The check cell of the row that is now last is set up again, provided the sheet still has
    // one.
    if (s->GetMaxRows() >= 1 && s->GetMaxCols() >= 1) {
        SetCursorCell(s, 1, s->GetMaxRows());
        s->SetCellType(CellTypeCheckBox);
        s->SetBackColor(kRowGrey);
        s->SetTypeHAlign(AlignCentre);
        s->SetTypeVAlign(AlignCentre);
    }
    // The selection named rows that are gone or now hold other records, so it is dropped before
    // the record is applied.
    s->ClearSelection();
    ApplyAll();
    m_nMenuRow = m_nMenuCol = 0;
}

// A step may concern sizes, cells or whole rows, which is not looked into here, so the full record
// is applied.
void CTableView::OnTableUndo()
{
    if (CTable* t = Table()) {
        t->UndoStep();
        ApplyAll();
    }
}

void CTableView::OnTableRedo()
{
    if (CTable* t = Table()) {
        t->RedoStep();
        ApplyAll();
    }
}

// The direction has to reach three places: this view for its keys, the sheet for ending an edit,
// and the profile for the next start.
void CTableView::OnEnterAction(int action)
{
    m_nEnterAction = action;
    if (SpreadSheet* s = Sheet())
        s->SetEditEnterAction(action);
    WriteProfileInt(kEnviron, kEnterAction, action);
}

// Switches the first row between item names and data, then gives its three parts their look: the
// row number, the check cell and the data cells.
void CTableView::OnItemNameRow()
{
    CTable* t = Table();
    if (!t)
        return;
    if (t->HasHeaderRow())
        t->ClearHeaderRow();
    else
        t->SetHeaderRow();
    // Read back from the table after the switch, so the formatting follows the state the table is
    // really in.
    const BOOL header = t->HasHeaderRow();
    SpreadSheet* s = Sheet();
    // Starting at 0 makes grid row 2, the first record under the item names, number 1. Without
    // item names grid row 1 is number 1.
    s->SetStartingRowNumber(header ? 0 : 1);
    SetCursorCell(s, 0, 1);
    if (header)
        s->SetFontName(kTableFont);
    s->SetFontBold(FALSE);
    s->SetText(header ? QStringLiteral(u"項目") : QString());
    SetCursorCell(s, 1, 1);
    if (header) {
        // Item names are not a record that can be checked, so their check box gives way to a plain
        // cell without text.
        s->SetCellType(CellTypeStatic);
        s->SetText(QString());
    } else {
        s->SetCellType(CellTypeCheckBox);
        s->SetTypeHAlign(AlignCentre);
        s->SetTypeVAlign(AlignCentre);
    }
    s->SetProp107(header ? 1 : 0);
    // Without data columns the rectangle would run backwards from 2 to 1.
    if (s->GetMaxCols() >= 2) {
        {
            BlockScope block(s, 2, 1, s->GetMaxCols(), 1);
            s->SetTypeHAlign(header ? AlignCentre : AlignDefault);
            s->SetTypeVAlign(header ? AlignCentre : AlignDefault);
            s->SetBackColor(header ? kRowGrey : RGB(255, 255, 255));
            s->SetFontBold(header);
        }
        s->SetCellBorder(1, 1, s->GetMaxCols(), 1, kBorderAll, kBorderGrey, 1);
    }
    ApplyAll();
}

void CTableView::OnCellSize()
{
    SpreadSheet* s = Sheet();
    if (!s)
        return;
    CCellSizeDlg dlg(window());
    // The first column's width and the first row's height stand for the whole sheet as starting
    // values. The dialog takes whole numbers: a height of 63 gives 12.6, shown as 13, and
    // accepting that sets 65.
    dlg.m_nWidth = RoundHalf(s->GetColWidth(1));
    dlg.m_nHeight = RoundHalf(s->GetRowHeight(1) / 5.0);
    if (dlg.exec() == QDialog::Accepted) {
        // Column and row -1 address the sheet as a whole, so columns and rows set to different
        // sizes before become equal.
        s->SetColWidth(-1, dlg.m_nWidth);
        s->SetRowHeight(-1, dlg.m_nHeight * 5.0);
    }
    m_pHost->SetModifiedFlag(TRUE);
}

// Tests the size limit and tells the user when the table is over it. AutoFitCells makes the same
// test silently, so callers that want the message ask here first.
bool CTableView::FitRefused() const
{
    CTable* t = Table();
    if (!t || !TooManyToFit(*t))
        return false;
    AfxMessageBox(IDS_FIT_REFUSED);
    return true;
}

void CTableView::OnAutoFitCells()
{
    CTable* t = Table();
    if (!t || FitRefused())
        return;
    // The user's fit: every column and row, the sizes set by hand too, as
    // one step of the table's undo.
    const TABLESIZEUNDO before = t->TakeSizes();
    Sheet()->ClearSizesByHand();
    AutoFitCells();
    t->RecordSizesChange(before);
    m_pHost->SetModifiedFlag(TRUE);
}

void CTableView::PostLoadedFit()
{
    // Queued, so the fitting starts when control returns to the event loop and not within the
    // caller's work. The table is looked up then, not now, and Qt drops the call if the view has
    // been destroyed in between.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Table() && !FitRefused())
                AutoFitCells();
        },
        Qt::QueuedConnection);
}

// Returns 0 when the sheet was fitted, needed no fitting or was stopped by the user, and -1
// without a table or with too many cells. It works in three passes: measure and widen the columns,
// set the row heights, then give the columns their final widths.
int CTableView::AutoFitCells()
{
    CTable* t = Table();
    SpreadSheet* s = Sheet();
    if (!t || TooManyToFit(*t))
        return -1;
    // The load fits the table and then posts the fitting of a loaded table,
    // which finds it as the fitting left it.
    if (s->Revision() == m_fittedRevision && m_nZoom == m_fittedZoom)
        return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int cols = s->GetMaxCols(), rows = s->GetMaxRows();
    CCellFitProgressDlg dlg(this);
    // The three passes share one scale. With 100 rows and 10 columns it ends at 120: the columns
    // reach 10, the rows 110 and the final widths 120.
    dlg.SetRange(0, rows + 2 * cols);
    dlg.show();
    const bool shown = m_wndGrid->isVisible();
    m_wndGrid->hide();
    // The row number column is not measured but follows the zoom, being 6 wide at 100 percent and
    // 9 at 150. The check column gets the same unless it was sized by hand.
    s->SetColWidth(0, m_nZoom * 6.0 / 100);
    if (!s->IsColWidthByHand(1))
        s->SetColWidth(1, m_nZoom * 6.0 / 100);
    // Wide columns first, so that wrapped texts take their natural number
    // of lines before the heights are measured. Closing the window stops
    // the fitting between steps; the sizes set so far stay.
    // A width set by hand stays, and the heights are measured at the
    // column's fitted width all the same: a column narrowed by hand cuts its
    // texts rather than make the rows taller, as it did when it was narrowed
    // (which fits no row), so that an open shows what the save kept.
    // The texts' widths do not change with the cell sizes: measured once.
    std::vector<double> widths(size_t(std::max(cols + 1, 0)), -1.0);
    for (int c = 2; c <= cols && !dlg.IsCancelled(); ++c) {
        const double fitted = s->GetMaxTextColWidth(c);
        widths[size_t(c)] = s->IsColWidthByHand(c) ? s->GetColWidth(c) : fitted;
        // A temporary width of four times the fitted one, in force while the rows are measured. It
        // applies to columns sized by hand too, whose own width was saved one line earlier.
        s->SetColWidth(c, 4 * fitted);
        dlg.SetPos(c);
    }
    for (int r = 0; r <= rows && !dlg.IsCancelled(); ++r) {
        // Row 0 is included, so the headings are fitted as well. Heights set by hand are kept.
        if (!s->IsRowHeightByHand(r))
            s->SetRowHeight(r, s->GetMaxTextRowHeight(r));
        dlg.SetPos(cols + r);
    }
    // The widths by hand go back even when the fitting was stopped.
    for (int c = 2; c <= cols && widths[size_t(c)] >= 0; ++c) {
        // After a stop just the widths set by hand are restored; the other columns are passed
        // over.
        if (dlg.IsCancelled() && !s->IsColWidthByHand(c))
            continue;
        s->SetColWidth(c, widths[size_t(c)]);
        dlg.SetPos(cols + rows + c);
    }
    if (!dlg.IsCancelled()) {
        // Noted after the last size is set, and not for a stopped run, so that the next call fits
        // the table again instead of taking it for done.
        m_fittedRevision = s->Revision();
        m_fittedZoom = m_nZoom;
    }
    m_wndGrid->setVisible(shown || Sheet() == s);
    QApplication::restoreOverrideCursor();
    return 0;
}

// Scales the font, the columns and the rows to the new percentage. It returns FALSE outside 10 to
// 300 and changes nothing then.
BOOL CTableView::SetZoom(int percent)
{
    if (percent < 10 || percent > 300)
        return FALSE;
    const int old = m_nZoom;
    // Remembered even without a sheet, so a table that arrives later is fitted at the chosen zoom.
    m_nZoom = percent;
    if (old == percent)
        return TRUE;
    SpreadSheet* s = Sheet();
    if (!s || old <= 0)
        return TRUE;
    // Not repainted for each change; not hidden either, which would end the
    // cell's edit open in it (the zoom is picked while a cell is edited).
    m_wndGrid->setUpdatesEnabled(false);
    const int cols = s->GetMaxCols(), rows = s->GetMaxRows();
    {
        BlockScope block(s, 0, 0, cols, rows);
        // Worked out from the percentage and not from the present size: 10 at 100 percent, 15 at
        // 150.
        s->SetFontSize(float(percent * 10.0 / 100));
    }
    // Sizes are scaled from their present values, which keeps widths set by hand in proportion.
    // Going from 100 to 150 gives 1.5, and a column 8 wide becomes 12.
    const double f = double(percent) / old;
    for (int c = 0; c <= cols; ++c)
        s->SetColWidth(c, s->GetColWidth(c) * f);
    for (int r = 0; r <= rows; ++r)
        s->SetRowHeight(r, s->GetRowHeight(r) * f);
    m_wndGrid->setUpdatesEnabled(true);
    return TRUE;
}

void CTableView::OnZoomIn()
{
    if (m_nZoom >= 300)
        return;
    // The tool bar picks the next step, and its text is brought up to date afterwards. Without a
    // host or a tool bar the command does nothing.
    if (CZoomToolBar* bar = m_pHost ? m_pHost->GetZoomToolBar() : nullptr) {
        bar->ZoomIn();
        bar->UpdateZoomText();
    }
}

void CTableView::OnZoomOut()
{
    // Stops at 25 percent, in line with the menu item, although SetZoom itself accepts values down
    // to 10.
    if (m_nZoom < 26)
        return;
    if (CZoomToolBar* bar = m_pHost ? m_pHost->GetZoomToolBar() : nullptr) {
        bar->ZoomOut();
        bar->UpdateZoomText();
    }
}

// Values from 1 to 100 show the progress, and a value outside them, such as 0, closes the window.
// Reaching 100 does not close it, so the loader has to make a closing call. FALSE tells the caller
// that the user has cancelled.
BOOL CTableView::ShowProgress(int percent)
{
    if (percent >= 1 && percent <= 100) {
        if (!m_dlgLoadProgress) {
            m_dlgLoadProgress = std::make_unique<CTableLoadProgressDlg>(this);
            m_dlgLoadProgress->SetRange(0, 100);
            m_dlgLoadProgress->show();
            // Qt stacks override cursors, so this is done once, when the window is created, and
            // undone once, when it is closed below.
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        m_dlgLoadProgress->SetPos(percent);
        return !m_dlgLoadProgress->IsCancelled();
    }
    if (m_dlgLoadProgress) {
        m_dlgLoadProgress.reset();
        QApplication::restoreOverrideCursor();
    }
    return TRUE;
}

// ---------------------------------------------------------------- grid events

void CTableView::OnGridClick(int col, int row)
{
    if (m_pHost && m_pHost->IsDirectEditing())
        m_pHost->EndDirectEdit();
    // The selection follows the grid's (OnGridSelectionChanged).
    m_nMenuRow = m_nMenuCol = 0;
    CTable* t = Table();
    // A click on a row number makes that record the current one: grid row 5 selects record 4. The
    // heading row and the item names are not records and are left out.
    if (col == 0 && row != 0 && t && !(t->HasHeaderRow() && row == 1)) {
        t->SetCurrentRow(row - 1);
        ApplyAll();
    }
    if (col == 1)
        s_bCheckAllClick = row == 0 ? TRUE : FALSE;
}

void CTableView::FillCheckColumn(const QString& value)
{
    SpreadSheet* s = Sheet();
    const int rows = s->GetMaxRows();
    // Starts below the item names, whose cell in this column is no check box.
    for (int r = FirstDataRow(); r <= rows; ++r)
        s->SetValue(1, r, QVariant(value));
}

// Turns a block of the grid into the selection the commands use. A negative column or row stands
// for whole rows or whole columns and is replaced by the full data range. The result is cut back
// to the data, past the check marks and item names.
void CTableView::FollowBlock(int c1, int r1, int c2, int r2)
{
    SpreadSheet* s = Sheet();
    const int C = s->GetMaxCols(), R = s->GetMaxRows();
    const int first = FirstDataRow();
    m_nSelCol1 = c1 < 0 ? 2 : c1;
    m_nSelCol2 = c1 < 0 ? C : c2;
    m_nSelRow1 = r1 < 0 ? first : r1;
    m_nSelRow2 = r1 < 0 ? R : r2;
    if (m_nSelCol1 < 2)
        m_nSelCol1 = 2;
    // A block of check marks alone ends up as columns 2 to 1, an empty range. OnGridBlockSelected
    // recognises it by the start lying after the end.
    if (m_nSelCol2 < 2)
        m_nSelCol2 = 1;
    if (m_nSelRow1 < first)
        m_nSelRow1 = first;
    if (m_nSelRow2 < first)
        m_nSelRow2 = first - 1;
}

void CTableView::OnGridSelectionChanged()
{
    SpreadSheet* s = m_wndGrid->Sheet();
    // The grid can still hold a former sheet until AttachSheet runs. Positions in that one mean
    // nothing for the present table, so the selection is emptied.
    if (!s || s != Sheet()) {
        m_nSelCol1 = m_nSelCol2 = m_nSelRow1 = m_nSelRow2 = 0;
        return;
    }
    // The block the user chose last, else the active cell alone as a click
    // leaves it (the commands refuse it in the check marks or item names).
    if (!s->Blocks().empty()) {
        const SpreadBlock& b = s->Blocks().back();
        FollowBlock(b.col, b.row, b.col2, b.row2);
        return;
    }
    m_nSelCol1 = m_nSelCol2 = s->GetActiveCol();
    m_nSelRow1 = m_nSelRow2 = s->GetActiveRow();
}

void CTableView::OnGridBlockSelected(int c1, int r1, int c2, int r2)
{
    CTable* t = Table();
    SpreadSheet* s = Sheet();
    if (!t || !s)
        return;
    FollowBlock(c1, r1, c2, r2);
    // A block reaching into the check marks or the item names shows in the
    // grid as it was kept; the check column's header alone checks or
    // unchecks every row.
    const BOOL header = t->HasHeaderRow();
    // Whole rows were chosen. If they begin at the item names, the selection shown is moved to
    // begin at row 2, unless that row alone was chosen.
    if (c1 < 0 && c2 < 0) {
        if (r1 >= 0 && r1 != r2 && header && r1 == 1)
            SelectBlock(-1, -1, 2, r2);
    } else if (r1 < 0 && r2 < 0) {
        if (c1 == c2 && c1 == 1) {
            // The number of records that can be checked: 10 rows with item names leave 9. If the
            // table's count equals it, the column is cleared, otherwise filled, so a partly
            // checked column becomes fully checked first.
            const int dataRows = s->GetMaxRows() - FirstDataRow() + 1;
            FillCheckColumn(t->GetCheckedRow(0) == dataRows ? QStringLiteral("0") : QStringLiteral("1"));
        } else if (c1 != c2 && c1 == 1) {
            SelectBlock(2, c2, -1, -1);
        }
    } else if ((c1 == 1 || (header && r1 == 1)) && m_nSelCol1 <= m_nSelCol2 && m_nSelRow1 <= m_nSelRow2) {
        // (A block of check marks or item names alone keeps nothing to show.)
        SelectBlock(m_nSelCol1, m_nSelCol2, m_nSelRow1, m_nSelRow2);
    }
}

void CTableView::OnGridRightClick(short, int col, int row, int, int)
{
    // Remembered here for OnContextMenu and the insert commands, which run later and are not given
    // a cell.
    m_nMenuCol = col;
    m_nMenuRow = row;
}

void CTableView::OnGridButtonClicked(int col, int row, short)
{
    if (col != 1 || !m_pHost)
        return;
    // A single mark was changed, so just that record is applied.
    if (!s_bCheckAllClick) {
        m_pHost->ApplyRecord(CRecordCells::FromRow(row - 1));
        return;
    }
    SpreadSheet* s = Sheet();
    // While the whole column is being changed, the rows before the last are passed over and the
    // last one applies the record once for them together.
    if (s && row == s->GetMaxRows())
        ApplyAll();
}

void CTableView::OnGridCellChanged(int col, int row)
{
    if (!m_pHost)
        return;
    m_pHost->ApplyRecord(CRecordCells::Cell(row - 1, col - 2));
    m_pHost->SetModifiedFlag(TRUE);
}

void CTableView::OnGridEditMode(int col, int row, short mode, BOOL changed)
{
    // The sheet is told of the edit's start and end even before the table is looked at.
    if (SpreadSheet* s = Sheet())
        s->SetProp10(mode != 0 ? TRUE : FALSE);
    CTable* t = Table();
    if (!t)
        return;
    // Each edit taken is one step of the table's undo, whatever ended it.
    if (mode != 0)
        m_editBefore = t->GetCell(row - 1, col - 2);
    else if (changed)
        t->RecordCellEdit(row - 1, col - 2, m_editBefore);
}

// Works out the cell next to the active one in the Enter direction, staying put at the edge of the
// data. From column 5, row 3, direction 2 gives column 5, row 4; in the last row it gives the same
// cell again. The sheet must exist.
void CTableView::EnterTarget(int* col, int* row) const
{
    SpreadSheet* s = Sheet();
    const int C = s->GetMaxCols(), R = s->GetMaxRows();
    int c = s->GetActiveCol(), r = s->GetActiveRow();
    switch (m_nEnterAction) {
    case 1: r = r == 1 ? r : r - 1; break;
    case 2: r = r == R ? R : r + 1; break;
    case 3: c = c == 2 ? c : c - 1; break;
    case 4: c = c == C ? C : c + 1; break;
    default: break;
    }
    *col = c;
    *row = r;
}

void CTableView::OnGridKeyDown(short* keyCode, short shift)
{
    SpreadSheet* s = Sheet();
    if (!s)
        return;
    const short k = *keyCode;
    // Where the keys move the cursor the grid tells (OnGridSelectionChanged);
    // Tab and Enter step in the Enter direction from where it is placed here.
    auto tabOrEnter = [&](bool editing) {
        int tc, tr;
        EnterTarget(&tc, &tr);
        if (k == 9)
            s->SetActiveCell(tc - 1, tr);
        else if (editing && shift != 2)
            s->SetActiveCell(tc, tr);
    };
    // During an edit the other keys belong to the cell's text, so Ctrl+C or Delete must not reach
    // the table's commands.
    if (m_wndGrid->GetEditMode()) {
        if (k == 9 || k == 13)
            tabOrEnter(true);
        return;
    }
    // Shift state 2 is Ctrl alone. The letters are accepted by their upper and lower case codes,
    // 67 and 99 for C.
    if (shift == 2) {
        UINT command = 0;
        switch (k) {
        case 67: case 99: command = ID_TABLE_COPY; break;
        case 86: case 118: command = ID_TABLE_PASTE; break;
        case 88: case 120: command = ID_TABLE_CUT; break;
        case 90: case 122: command = ID_TABLE_UNDO; break;
        default: break;
        }
        if (command) {
            // With a mouse button held the command is dropped, as the selection may still be
            // changing.
            if (m_bButtonUp)
                OnCmdMsg(command, nullptr);
            return;
        }
        if (k == 36) {
            // Ctrl+Home: to the first cell of the data, past the check marks
            // (and the item names).
            m_wndGrid->MoveActiveCell(2, FirstDataRow());
            *keyCode = 0;
            return;
        }
    } else if (shift != 0) {
        return;
    }
    switch (k) {
    case 46:
        if (m_bButtonUp)
            OnTableClear();
        break;
    case 9:
    case 13: tabOrEnter(false); break;
    default: break;
    }
}

// A right press on a data column's heading prepares a column drag. Other presses find out whether
// the pointer lies beyond the last cell on screen, where no menu is to open.
void CTableView::OnGridMouseDown(short button, short, int x, int y)
{
    m_bButtonUp = FALSE;
    SpreadSheet* s = Sheet();
    if (!s)
        return;
    const int C = s->GetMaxCols(), R = s->GetMaxRows();
    if (button == 2) {
        for (int i = 2; i <= C; ++i) {
            int cx, cy, cw, ch;
            if (!m_wndGrid->IsVisible(i, -1, TRUE))
                continue;
            if (!m_wndGrid->GetCellPos(i, 0, &cx, &cy, &cw, &ch))
                continue;
            // Cell positions come in units of which 15 make one of the mouse's. A heading at 1500
            // with width 900 covers 100 to 160, and a press exactly on its edge does not count.
            if (x > cx / 15 && x < (cx + cw) / 15 && y > cy / 15 && y < (cy + ch) / 15) {
                m_nDragColumn = i;
                m_ptDragStart = QPoint(x, y);
                m_bColumnDragging = false;
                // A header lies inside the cells: a press beyond them made
                // before must not keep this header's menu away.
                m_bClickOutside = FALSE;
                return;
            }
        }
    }
    // The last column and row on screen, from the first shown ones on.
    int lastCol = 0, lastRow = 0;
    // Stops at the first column that is not visible, so the search costs as much as the screen
    // shows and not as much as the table holds.
    for (int c = std::max(m_wndGrid->LeftCol(), 1); c <= C && m_wndGrid->IsVisible(c, -1, TRUE); ++c)
        lastCol = c;
    for (int r = std::max(m_wndGrid->TopRow(), 1); r <= R && m_wndGrid->IsVisible(-1, r, TRUE); ++r)
        lastRow = r;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    m_wndGrid->GetCellPos(lastCol, lastRow, &cx, &cy, &cw, &ch);
    m_bClickOutside = (x > (cx + cw) / 15 || y > (cy + ch) / 15) ? TRUE : FALSE;
}

void CTableView::UpdateGridCursor(bool drag)
{
    // The cursor is set on the viewport, the part of the grid the pointer is over. If the drag
    // cursor cannot be loaded, the present one stays.
    if (drag) {
        if (HCURSOR cur = LoadCursor(IDC_COLUMN_DRAG))
            m_wndGrid->viewport()->setCursor(*cur);
    } else {
        m_wndGrid->viewport()->unsetCursor();
    }
}

CColumnDropTarget* CTableView::DropTargetAt(const QPoint& globalPos) const
{
    // Asks the document's views in turn, taking those that accept column drops, and returns the
    // first that has the point. Null means the pointer is over none of them.
    if (CDocument* doc = GetDocument())
        for (CView* v : doc->GetViews())
            if (auto* target = dynamic_cast<CColumnDropTarget*>(v); target && target->IsColumnDropPoint(globalPos))
                return target;
    return nullptr;
}

void CTableView::OnGridMouseMove(short button, short, int x, int y)
{
    // In a move the button value is a set of bits, so the right button is tested with a mask. No
    // drag is under way unless the press fell on a data column's heading.
    if (!(button & 2) || m_nDragColumn < 2)
        return;
    // A hand never holds still: the drag begins once the pointer has gone
    // the platform's drag distance, so that a right click on a header stays
    // a click and gets its menu.
    if (!m_bColumnDragging
        && (QPoint(x, y) - m_ptDragStart).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bColumnDragging = true;
    UpdateGridCursor(true);
    // The grid keeps the mouse while the button is held, also over the layout.
    const QPoint global = m_wndGrid->mapToGlobal(QPoint(x, y));
    if (CColumnDropTarget* target = DropTargetAt(global))
        target->ColumnDragOver(global);
}

void CTableView::OnGridMouseUp(short button, short, int x, int y)
{
    const QPoint global = m_wndGrid->mapToGlobal(QPoint(x, y));
    // Noted before EndColumnDrag clears the flag, because the menu test at the end still needs it.
    const bool dragged = m_nDragColumn > 1 && m_bColumnDragging;
    if (m_nDragColumn > 1) {
        // The drop is passed on while m_nDragColumn is still set, so a target that calls
        // BindDraggedColumn from it finds the column. Clearing the drag first would make that call
        // fail.
        if (CColumnDropTarget* target = button == 2 && dragged ? DropTargetAt(global) : nullptr)
            target->ColumnDrop(global);
        EndColumnDrag();
    }
    m_bButtonUp = TRUE;
    // The menus open at the right button's release, so that the press is
    // free to start a column drag; a drag that began shows none.
    if (button == 2 && !dragged)
        OnContextMenu(global);
}

void CTableView::EndColumnDrag()
{
    m_nDragColumn = 0;
    m_bColumnDragging = false;
    UpdateGridCursor(false);
}

// Ties a text object to the column being dragged and ends the drag whether or not that succeeds.
// FALSE means that no column was being dragged or that the object is not of the text kind.
BOOL CTableView::BindDraggedColumn(CDrawObj* pObj)
{
    // Copied first, since EndColumnDrag sets the member to 0.
    const int column = m_nDragColumn;
    EndColumnDrag();
    auto* text = dynamic_cast<CDrawRect*>(pObj);
    if (column < 2 || !text || text->m_nKind != kindText)
        return FALSE;
    // The grid column less one: the 1-based binding of text objects.
    text->SetColumn(column - 1);
    CTable* t = Table();
    // Grid column 4 is binding 3 but table column 2, hence the different subtraction here.
    // Applying that cell of the current row is enough to fill the object.
    if (m_pHost)
        m_pHost->ApplyRecord(t ? CRecordCells::Cell(t->GetCurrentRow(), column - 2) : CRecordCells::All());
    return TRUE;
}

// Picks the menu for the position OnGridRightClick stored: a row number, a column heading or a
// data cell. The corner, the check column, the item names and the space beyond the cells get none.
void CTableView::OnContextMenu(QPoint screenPos)
{
    CTable* t = Table();
    SpreadSheet* s = Sheet();
    const int c = m_nMenuCol, r = m_nMenuRow;
    if (!t || !s || (c == 0 && r == 0) || c == 1 || m_bClickOutside || (t->HasHeaderRow() && r == 1))
        return;
    const int C = s->GetMaxCols(), R = s->GetMaxRows();
    const bool dataRow = r >= FirstDataRow() && r <= R;
    UINT menuId = 0;
    if (c == 0 && dataRow)
        menuId = IDR_CONTEXT_TABLE_ROW;
    else if (r == 0 && c > 1 && c <= C)
        menuId = IDR_CONTEXT_TABLE_COL;
    else if (c > 1 && c <= C && dataRow)
        menuId = IDR_CONTEXT_TABLE_CELL;
    CFrameWnd* frame = GetParentFrame();
    if (!menuId || !frame) {
        m_nDragColumn = 0;
        return;
    }
    // popup returns at once while the menu stays open, so the menu cannot be local. It is kept in
    // the member and deleted when the next one is wanted.
    delete m_pLastMenu;
    m_pLastMenu = LoadPopupMenu(frame, menuId, 0, frame);
    if (!m_pLastMenu) {
        m_nDragColumn = 0;
        return;
    }
    m_pLastMenu->setObjectName(QString::number(menuId));
    // A heading pressed to open the menu was also noted as a possible drag. Closing the menu
    // forgets it, so a later move does not start dragging that column.
    connect(m_pLastMenu, &QMenu::aboutToHide, this, [this] { m_nDragColumn = 0; });
    m_pLastMenu->popup(screenPos);
}
