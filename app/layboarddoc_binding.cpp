// Table binding, calculated fields, the current record and the page count.
#include <QString>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>
#include "app/layboarddoc.h"
#include "components/grid/calc.h"
#include "objects/calcexpr.h"
#include "objects/drawkinds.h"
#include "objects/drawobj.h"
#include "objects/drawrect.h"
#include "objects/image.h"
#include "objects/numtext.h"
#include "objects/units.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/table.h"

namespace {
// The expression in the calculation sheet's syntax: field k is cell "A" k.
QString SheetFormula(const QString& expr)
{
    // An expression n1*n2 becomes a1*a2. The replacement covers all lower-case n in the text, not
    // just those in front of a number.
    QString f = ExpressionText(expr);
    f.replace(QLatin1Char('n'), QLatin1Char('a'));
    return f;
}
} // namespace

// The calculation sheet of one recalculation: field k is row k of column 1,
// a value or a formula over other rows.
struct CLayboardDoc::FieldSheet {
    // Without a formula "value" counts; with one, "result" does, and that is filled by Recalc.
    struct Cell {
        double value = 0.0;
        std::optional<CalcFormula> formula;
        double result = 0.0;
    };
    std::map<int, Cell> cells;
    int rows = 0;

    void Recalc()
    {
        // Formulas see the results of the formulas they refer to; a cycle, a
        // missing row or a failed formula gives 0.
        std::map<int, double> done;
        // "done" keeps finished rows, so a formula is computed once per Recalc however often it is
        // referred to. "busy" holds the rows on the current path of references.
        std::set<int> busy;
        // nullopt only for a row met again while it is being computed.
        std::function<std::optional<double>(int)> value = [&](int row) -> std::optional<double> {
            const auto it = cells.find(row);
            if (row < 1 || row > rows || it == cells.end())
                return 0.0;
            if (!it->second.formula)
                return it->second.value;
            if (const auto d = done.find(row); d != done.end())
                return d->second;
            // The insertion fails if the row is already on the path. With a1 = a2 and a2 = a1,
            // computing row 1 asks for row 2, which asks for row 1 again and gets no number, so
            // the recursion ends.
            if (!busy.insert(row).second)
                return std::nullopt;
            const std::optional<double> v =
                it->second.formula->isValid() ? it->second.formula->evaluate(value) : std::optional<double>();
            busy.erase(row);
            // A failure is stored as 0, so later references to this row get the same 0 without
            // another attempt.
            return done[row] = v.value_or(0.0);
        };
        for (auto& [row, cell] : cells)
            cell.result = value(row).value_or(0.0);
    }
    // For a formula this is the result of the last Recalc, so a changed cell needs another Recalc
    // before it is read.
    double Read(int row) const
    {
        const auto it = cells.find(row);
        if (it == cells.end())
            return 0.0;
        return it->second.formula ? it->second.result : it->second.value;
    }
};

// ---- page count and current record

int CLayboardDoc::GetPrintPageCount() const
{
    if (!m_pTable || m_pTable->GetCheckedRow(0) == 0 || !m_pImage)
        return 1;
    const int checked = m_pTable->GetCheckedRow(0);
    if (!m_bPrintTableAsShown) {
        if (const CDrawObj* book = GetTableObject()) {
            // The limit of at least 1 keeps the division valid. The division rounds up: 25 checked
            // rows at 10 per page give (25 + 9) / 10 = 3 pages.
            const int perPage = std::max(1, book->GetRowsPerPage());
            return (checked + perPage - 1) / perPage;
        }
    }
    // Without paging by the table object, one text bound to a column is enough to make the pages
    // differ, so there is one page per checked row. Otherwise a single page serves.
    for (const CDrawObj* obj : m_objects)
        if (obj->m_nKind == kindText && obj->m_nColumn > 0)
            return checked;
    return 1;
}

void CLayboardDoc::SetCurrentRecord(int nRecord)
{
    // An empty table has no record to choose, so the current one stays. The number itself is not
    // checked against the row count.
    if (m_pTable && m_pTable->GetRowCount() == 0)
        return;
    m_nCurRecord = nRecord;
}

// ---- calculated fields

WString CLayboardDoc::FieldCellText(CDrawObj* pObj)
{
    // A CDrawRect supplies its formatted value, so calculations use the number as it is displayed.
    // Other objects supply their plain text.
    const auto* rect = dynamic_cast<const CDrawRect*>(pObj);
    return NormalizeNumberText(rect ? rect->FormatValue() : pObj->GetText());
}

// Copies one object into the sheet. Text that is not a number counts as 0, and an object without a
// field number is left out. An empty expression removes the formula, so the cell then yields its
// value.
void CLayboardDoc::WriteFieldCell(FieldSheet& sheet, CDrawObj* pObj)
{
    const int row = pObj->m_nFieldNo;
    if (row < 1)
        return;
    if (sheet.rows < row)
        sheet.rows = row + 1;
    FieldSheet::Cell& cell = sheet.cells[row];
    cell.value = ParseCalcNumber(QString::fromStdU16String(FieldCellText(pObj))).value_or(0.0);
    const QString formula = SheetFormula(pObj->m_strExpression);
    if (formula.isEmpty())
        cell.formula.reset();
    else
        cell.formula = CalcFormula::compile(formula);
}

// Writes a result back just to objects that have an expression; typed and table-bound values stay
// untouched. The number is printed with six decimals first, 2.5 as 2.500000, and then passed
// through TrimZeros.
void CLayboardDoc::ReadFieldValue(FieldSheet& sheet, CDrawObj* pObj)
{
    if (ExpressionText(pObj->m_strExpression).isEmpty())
        return;
    const QString text = TrimZeros(QString::asprintf("%f", sheet.Read(pObj->m_nFieldNo)));
    pObj->SetText(text.toStdU16String(), !m_bNoTableWrite);
}

// Tries to replace a field's formula by the value it now shows. If a field it refers to is still
// pending, the formula is put back and FALSE returned. The outcome goes into m_bCalcPendingNext,
// not m_bCalcPending, so the order of objects within a pass has no influence.
BOOL CLayboardDoc::SettleField(FieldSheet& sheet, CDrawObj* pObj)
{
    // The cell computes with the value as the object shows it.
    FieldSheet::Cell& cell = sheet.cells[pObj->m_nFieldNo];
    cell.value = ParseCalcNumber(QString::fromStdU16String(FieldCellText(pObj))).value_or(0.0);
    cell.formula.reset();
    for (UINT ref : pObj->m_fieldRefs) {
        CDrawObj* pRef = nullptr;
        // The first text object with the number stands for the field. A reference to a number that
        // no text has does not hold up settling.
        for (CDrawObj* o : m_objects)
            if (o->m_nKind == kindText && o->m_nFieldNo == int(ref)) {
                pRef = o;
                break;
            }
        if (pRef && pRef->m_bCalcPending) {
            cell.formula = CalcFormula::compile(SheetFormula(pObj->m_strExpression));
            return FALSE;
        }
    }
    pObj->m_bCalcPendingNext = FALSE;
    return TRUE;
}

// Computes all expressions once, then settles them in passes so that dependent fields use
// displayed values. Take field 2 = n1*2 and field 3 = n2+1, both pending: the first pass fixes
// field 2 at its shown value and recomputes field 3 from that, the second fixes field 3, and the
// third finds nothing pending and stops.
void CLayboardDoc::Recalculate(BOOL bNoRedraw)
{
    QList<CDrawObj*> texts;
    int highest = 0;
    for (CDrawObj* obj : m_objects)
        if (obj->m_nKind == kindText) {
            texts.append(obj);
            highest = std::max(highest, obj->m_nFieldNo);
        }
    FieldSheet sheet;
    sheet.rows = highest;
    // All numbers up to the highest get a cell, so an unused field number reads as 0.
    for (int k = 1; k <= highest; ++k)
        sheet.cells[k] = FieldSheet::Cell();
    for (CDrawObj* obj : texts)
        WriteFieldCell(sheet, obj);
    sheet.Recalc();
    for (CDrawObj* obj : texts)
        ReadFieldValue(sheet, obj);

    // Cycles never settle: after one pass per text object nothing more can.
    for (qsizetype pass = 0; pass <= texts.size(); ++pass) {
        BOOL settled = TRUE;
        for (CDrawObj* obj : texts)
            if (obj->m_bCalcPending) {
                SettleField(sheet, obj);
                settled = FALSE;
            }
        // Flags are taken over after the whole pass. Doing it inside the loop would let later
        // objects see a field as settled before the sheet was recomputed.
        for (CDrawObj* obj : texts)
            obj->m_bCalcPending = obj->m_bCalcPendingNext;
        if (settled)
            break;
        sheet.Recalc();
        for (CDrawObj* obj : texts)
            ReadFieldValue(sheet, obj);
    }
    // Sets the flags again for the next call, which relies on finding all fields with an
    // expression pending.
    for (CDrawObj* obj : texts)
        if (!ExpressionText(obj->m_strExpression).isEmpty())
            obj->m_bCalcPending = obj->m_bCalcPendingNext = TRUE;
    if (!bNoRedraw && m_pObjectView)
        m_pObjectView->InvalidateAll();
}

// ---- the current record in the objects

void CLayboardDoc::ApplyRecord(const CRecordCells& cells, RecordMark mark)
{
    // Without a table this is 0, so the first branch below catches all bound texts and m_pTable is
    // not used.
    const int cols = m_pTable ? m_pTable->GetColCount() : 0;
    for (CDrawObj* obj : m_objects) {
        if (obj->m_nKind != kindText || obj->m_nColumn < 1)
            continue;
        // A binding beyond the last column, such as column 5 in a table of 4, is removed and the
        // text cleared.
        if (obj->m_nColumn > cols) {
            obj->m_nColumn = 0;
            obj->SetText(WString(), FALSE);
        } else {
            // Objects count columns from 1, with 0 for unbound, while the table counts from 0.
            obj->SetText(m_pTable->GetCurrentRowCell(obj->m_nColumn - 1), FALSE);
        }
    }
    // Must follow the loop, since expressions may refer to the texts just filled.
    Recalculate(FALSE);
    if (CDrawObj* book = GetTableObject())
        book->FillFromTable(cells);
    if (mark == RecordMark::Modified)
        SetModifiedFlag();
}

// Removes bindings the table can no longer serve, and all of them when there is no table. Unlike
// ApplyRecord it leaves the text of the objects alone.
void CLayboardDoc::CheckColumnBindings()
{
    const int cols = m_pTable ? m_pTable->GetColCount() : 0;
    for (CDrawObj* obj : m_objects)
        if (!m_pTable || obj->m_nColumn > cols)
            obj->m_nColumn = 0;
}

void CLayboardDoc::RenumberField(int nOld, int nNew)
{
    for (CDrawObj* obj : m_objects)
        obj->RenumberField(nOld, nNew);
}

// Lays out one text object per table cell as a grid on the picture and returns how many were made.
// Position and size are adjusted to fit first, with a single message for all changes.
int CLayboardDoc::CreateTextBlock(const CRect& cells, int x, int y, int cx, int cy, int gapX, int gapY)
{
    if (!m_pImage || !m_pTable)
        return 0;
    // Both ends of the cell range are included, so rows 2 to 4 are three rows.
    const int rows = cells.bottom - cells.top + 1, cols = cells.right - cells.left + 1;
    if (rows < 1 || cols < 1)
        return 0;
    const int W = m_pImage->GetWidth(), H = m_pImage->GetHeight();
    BOOL changed = FALSE;
    if (x > W) {
        x = 0;
        changed = TRUE;
    }
    if (y > H) {
        y = 0;
        changed = TRUE;
    }
    // If the columns do not fit, the gap is given up and the width shared out. With W = 1000, x =
    // 100 and four columns of 300, cx becomes 899 / 4 = 224 and the last column ends at 996. Rows
    // are treated alike below.
    if (x + cols * cx + (cols - 1) * gapX > W - 1) {
        cx = (W - x - 1) / cols;
        gapX = 0;
        changed = TRUE;
    }
    if (y + rows * cy + (rows - 1) * gapY > H - 1) {
        cy = (H - y - 1) / rows;
        gapY = 0;
        changed = TRUE;
    }
    if (changed)
        AfxMessageBox(IDS_FITTED_TO_IMAGE);

    int made = 0;
    for (int row = cells.top; row <= cells.bottom; ++row)
        for (int col = cells.left; col <= cells.right; ++col) {
            const int left = x + (col - cells.left) * (cx + gapX), top = y + (row - cells.top) * (cy + gapY);
            auto* obj = new CDrawRect(CRect(left, top, left + cx, top + cy), this);
            // A refused object is still owned here. The block ends at that point, and the objects
            // made so far stay and are counted.
            if (!AddObject(obj)) {
                delete obj;
                return made;
            }
            obj->SetText(m_pTable->GetCell(row, col), TRUE);
            // The first object made replaces the selection.
            if (m_pObjectView)
                m_pObjectView->Select(obj, made > 0);
            ++made;
        }
    return made;
}

// ---- calibration

BOOL CLayboardDoc::IsValidPrintRate(double rate)
{
    // Both limits count as valid. NaN fails both comparisons, so CheckedPrintRate turns it into
    // 1.0 as well.
    return rate >= 0.1 && rate <= 10.0;
}

double CLayboardDoc::CheckedPrintRate(double rate)
{
    return IsValidPrintRate(rate) ? rate : 1.0;
}

// An offset out of range, infinite or NaN becomes 0 and is not clamped to the limit.
double CLayboardDoc::CheckedPrintMove(double move)
{
    // Further than any paper reaches in any offset unit is no offset.
    return std::isfinite(move) && std::fabs(move) <= kMaxPrintMove ? move : 0.0;
}

// The offsets are stored in the unit of m_nUnitMode and converted on reading. Changing the unit
// alone would therefore move the printout.
void CLayboardDoc::GetPrintOffset(double* pHorizontal, double* pVertical) const
{
    *pHorizontal = UnitToInches(m_nUnitMode, m_dHorMove);
    *pVertical = UnitToInches(m_nUnitMode, m_dVerMove);
}

// Stores the offsets together with the unit they are given in, and drops any scaling by setting
// both rates to 1.0. The values are taken unchecked.
void CLayboardDoc::SetPrintPosition(double horizontal, double vertical, int unit)
{
    m_dHorMove = horizontal;
    m_dVerMove = vertical;
    m_nUnitMode = unit;
    m_dWidthRate = m_dHeightRate = 1.0;
}

// ---- the document's table commands

void CLayboardDoc::RegisterBindingCommands()
{
    // The layout view's commands, and the tools of every object kind.
    std::vector<UINT> forwarded = {ID_FILE_PRINT,       ID_PRINT_PREVIEW,       ID_PRINT_TO_IMAGE,
                                   ID_PRINT_POSITION,   ID_AUTO_PRINT_POSITION, ID_PRINT_BACKGROUND,
                                   ID_GRID_SETTINGS,    ID_UNIT_SETTINGS,       ID_NEW_GUIDE};
    for (const DrawKindInfo& kind : DrawKinds())
        forwarded.push_back(kind.nToolCommand);
    // The handlers capture id by value, because the loop variable is gone when they run. They look
    // up m_pLayoutCommands at that time, so the target may change or be absent.
    for (UINT id : forwarded)
        AddCommand(
            id,
            [this, id] {
                // A null second argument carries out the command; the update function below passes
                // its CCmdUI to ask for the state instead.
                if (m_pLayoutCommands)
                    m_pLayoutCommands->OnCmdMsg(id, nullptr);
            },
            [this](CCmdUI* ui) {
                // With no target, or one that does not handle the id, the command is shown
                // disabled.
                if (!m_pLayoutCommands || !m_pLayoutCommands->OnCmdMsg(ui->m_nID, ui))
                    ui->Enable(FALSE);
            });
    AddCommand(
        ID_PRINT_TABLE_AS_SHOWN,
        [this] {
            EndDirectEdit();
            // The flag also affects GetPrintPageCount: while it is set, the rows per page of the
            // table object are not used.
            m_bPrintTableAsShown = !m_bPrintTableAsShown;
            SetModifiedFlag();
        },
        [this](CCmdUI* ui) {
            ui->Enable((m_pImage || m_pTable) && HasTableObject());
            ui->SetCheck(m_bPrintTableAsShown);
        });
}
