// The layout view's side of in-place text editing: opening the editor over a
// text object, keeping it over the object, and writing the edited text back
// to that object as one undo step when the edit ends.
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "objects/undo.h"
#include "platform/cmdtarget.h"
#include "resources/resource.h"
#include "table/table.h"
#include "view/layboardview.h"
#include "view/texteditwnd.h"

namespace {

CDrawRect* asText(CDrawObj* pObj)
{
    return pObj && pObj->m_nKind == kindText ? dynamic_cast<CDrawRect*>(pObj) : nullptr;
}

// The editor's rectangle in client pixels for an object: its border lies on
// the object's frame.
CRect editRect(CLayboardView* view, CDrawObj* pObj)
{
    CRect r = pObj->m_position;
    view->DocToClient(r);
    r.NormalizeRect();
    return r;
}

void placeEditor(CTextEditWnd* wnd, const CRect& r)
{
    wnd->setGeometry(r.left, r.top, r.Width(), r.Height());
}

} // namespace

void CLayboardView::RegisterDirectEditCommands()
{
    AddCommand(ID_DIRECT_EDIT, [this] { OnDirectEdit(); }, [this](CCmdUI* ui) { OnUpdateDirectEdit(ui); });
    const auto mode = [this](int n) {
        return [this, n] {
            if (IsDirectEditing())
                EndDirectEdit();
            m_nTextDblClickMode = n;
        };
    };
    const auto modeUpdate = [this](int n) { return [this, n](CCmdUI* ui) { ui->SetCheck(m_nTextDblClickMode == n); }; };
    AddCommand(ID_EDIT_CLEAR_TEXT, [this] { OnClearText(); }, [this](CCmdUI* ui) { OnUpdateClearText(ui); });
    AddCommand(ID_TEXT_DBLCLICK_EDIT, mode(0), modeUpdate(0));
    AddCommand(ID_TEXT_DBLCLICK_SHEET, mode(1), modeUpdate(1));
}

void CLayboardView::OnClearText()
{
    if (IsDirectEditing())
        EndDirectEdit();
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    // Emptied texts and the bound cells they empty come back by one undo.
    auto* group = new CUndoGroup;
    for (CDrawObj* obj : m_selection) {
        CDrawRect* text = asText(obj);
        if (!text)
            continue;
        if (!text->m_text.empty()) {
            text->RecordAction(undoTextEdit, 0);
            group->append(text);
        }
        text->SetText(WString(), TRUE);
        text->m_strExpression.clear();
    }
    if (group->isEmpty())
        delete group;
    else
        doc->AddUndoGroup(group);
    Invalidate(FALSE);
    doc->SetModifiedFlag(TRUE);
}

void CLayboardView::OnUpdateClearText(CCmdUI* pCmdUI)
{
    BOOL any = FALSE;
    for (CDrawObj* obj : m_selection)
        if (CDrawRect* text = asText(obj); text && !text->m_text.empty())
            any = TRUE;
    pCmdUI->Enable(any);
}

void CLayboardView::OnDirectEdit()
{
    if (m_selection.size() != 1)
        return;
    CDrawRect* text = asText(m_selection.first());
    if (text && !text->m_bAutoDateView)
        StartDirectEdit(text);
}

void CLayboardView::OnUpdateDirectEdit(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection.size() == 1 && asText(m_selection.first()) != nullptr);
}

BOOL CLayboardView::IsDirectEditObject(CDrawObj* pObj)
{
    return m_wndEdit && pObj && m_wndEdit->GetObject() == pObj;
}

void CLayboardView::StartDirectEdit(CDrawObj* pObj)
{
    CDrawRect* text = asText(pObj);
    if (m_wndEdit || !text)
        return;
    m_rcEdit = editRect(this, text);
    m_wndEdit = new CTextEditWnd(this, viewport());
    placeEditor(m_wndEdit, m_rcEdit);
    m_wndEdit->Attach(text, TRUE);
    m_wndEdit->show();
    m_wndEdit->setFocus();
    m_wndEdit->UpdateCaret(FALSE);
    InvalidateObject(text);
}

BOOL CLayboardView::DirectEditChanged()
{
    CDrawRect* text = m_wndEdit ? m_wndEdit->GetObject() : nullptr;
    CLayboardDoc* doc = GetDocument();
    // As the end of the edit sees it: an object gone meanwhile takes nothing.
    return text && doc && doc->GetObjects().contains(text) && m_wndEdit->GetText() != text->FormatValue();
}

void CLayboardView::EndDirectEdit()
{
    if (!m_wndEdit)
        return;
    CTextEditWnd* wnd = m_wndEdit;
    m_wndEdit = nullptr;
    CLayboardDoc* doc = GetDocument();
    // The text goes to the object the edit was opened on, whatever the
    // selection became meanwhile, and only while it is still in the document.
    CDrawRect* text = wnd->GetObject();
    if (text && !(doc && doc->GetObjects().contains(text)))
        text = nullptr;
    if (text) {
        InvalidateObject(text);
        const WString edited = wnd->GetText();
        if (edited != text->FormatValue()) {
            auto* group = new CUndoGroup;
            text->RecordAction(undoTextEdit, 0);
            group->append(text);
            doc->AddUndoGroup(group);
            // Typing over a calculated text makes it a plain text.
            text->m_strExpression.clear();
            text->SetText(edited, TRUE);
            text->SetText(text->FormatValue(), TRUE);
            doc->AddToInputHistory(edited);
            if (text->m_nColumn == 0) {
                doc->Recalculate(FALSE);
            } else if (CTable* table = doc->GetTable()) {
                doc->ApplyRecord(CRecordCells::Cell(table->GetCurrentRow(), text->m_nColumn - 1));
            } else {
                doc->ApplyRecord(CRecordCells::All());
            }
            doc->SetModifiedFlag(TRUE);
        }
    }
    const bool focused = wnd->hasFocus();
    delete wnd;
    m_rcEdit = CRect(0, 0, 0, 0);
    if (focused)
        setFocus();
    Invalidate(FALSE);
}

void CLayboardView::RefreshDirectEdit()
{
    if (!m_wndEdit)
        return;
    CDrawRect* text = m_wndEdit->GetObject();
    CLayboardDoc* doc = GetDocument();
    if (text && doc && doc->GetObjects().contains(text))
        m_wndEdit->Attach(text, FALSE);
    m_wndEdit->setFocus();
    m_wndEdit->UpdateCaret(FALSE);
    m_wndEdit->update();
}

void CLayboardView::MoveDirectEdit(CDrawObj* pObj)
{
    CDrawRect* text = asText(pObj);
    if (!m_wndEdit || !text || m_wndEdit->GetObject() != text)
        return;
    m_rcEdit = editRect(this, text);
    placeEditor(m_wndEdit, m_rcEdit);
    m_wndEdit->Attach(text, FALSE);
    m_wndEdit->UpdateCaret(FALSE);
    m_wndEdit->update();
}

void CLayboardView::PlaceDirectEditCaret(CPoint point)
{
    if (m_wndEdit)
        m_wndEdit->PlaceCaretAt(QPoint(point.x, point.y) - m_wndEdit->pos());
}
