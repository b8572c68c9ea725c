// Find and replace over the document's text objects: the search scope and its
// cursor, one match at a time, and the replacements with their undo groups.
// The table's cells are searched by the table itself.
#include "app/finddlg.h"
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "platform/cmdtarget.h"
#include "platform/typeahead.h"
#include "resources/resource.h"
#include "table/table.h"

namespace {
CDrawRect* asText(CDrawObj* pObj)
{
    return pObj && pObj->m_nKind == kindText ? dynamic_cast<CDrawRect*>(pObj) : nullptr;
}
} // namespace

// The fixed-word command registers here too: both are the typing aids.
void CLayboardDoc::RegisterSearchCommands()
{
    AddCommand(ID_EDIT_FIND, [this] { OnEditFind(); }, [this](CCmdUI* ui) { OnUpdateEditFind(ui); });
    AddCommand(ID_EDIT_REPLACE, [this] { OnEditReplace(); }, [this](CCmdUI* ui) { OnUpdateEditFind(ui); });
    AddCommand(ID_FIX_WORDS, [this] { OnFixWords(); }, [this](CCmdUI* ui) { OnUpdateFixWords(ui); });
}

void CLayboardDoc::OnUpdateEditFind(CCmdUI* pCmdUI)
{
    BOOL enable = FALSE;
    if (!HasTextGrid()) {
        if (m_pTable) {
            enable = TRUE;
        } else {
            CDrawObjList scope = m_pObjectView ? m_pObjectView->GetSelectedObjects() : CDrawObjList();
            if (scope.isEmpty())
                scope = m_objects;
            for (CDrawObj* pObj : scope)
                if (pObj->m_nKind == kindText) {
                    enable = TRUE;
                    break;
                }
        }
    }
    pCmdUI->Enable(enable);
}

QWidget* CLayboardDoc::GetDialogParent() const
{
    for (CView* view : GetViews())
        if (CFrameWnd* frame = view->GetParentFrame())
            return frame;
    return AfxGetMainWnd();
}

namespace {
template <class Dlg>
void openSearchDialog(CLayboardDoc* doc, QPointer<QDialog>& open)
{
    // The other dialog gives way: one search runs at a time. A dialog closed
    // is on its way to deletion and is not shown again.
    if (open && (!dynamic_cast<Dlg*>(open.data()) || open->isHidden())) {
        open->close();
        open = nullptr;
    }
    doc->BeginSearch();
    if (!open) {
        auto* dlg = new Dlg(doc, doc->GetDialogParent());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        open = dlg;
    }
    auto* dlg = static_cast<Dlg*>(open.data());
    dlg->ResetMatch();
    dlg->show();
    dlg->FocusWord();
    // The word typed right after the command's key is the dialog's, though
    // the window manager gives it the focus a moment later.
    TypeAheadGoesTo(dlg);
}
} // namespace

void CLayboardDoc::OnEditFind()
{
    EndDirectEdit();
    if (IsEmptyDocument())
        return;
    openSearchDialog<CFindDlg>(this, m_pSearchDlg);
}

void CLayboardDoc::OnEditReplace()
{
    EndDirectEdit();
    if (IsEmptyDocument())
        return;
    openSearchDialog<CReplaceDlg>(this, m_pSearchDlg);
}

void CLayboardDoc::BeginSearch()
{
    BeginTextSearch();
    if (m_pTable)
        m_pTable->BeginSearch();
}

void CLayboardDoc::BeginTextSearch()
{
    m_searchPending.clear();
    m_searchDone.clear();
    m_pSearchObject = nullptr;
    CDrawObjList scope = m_pObjectView ? m_pObjectView->GetSelectedObjects() : CDrawObjList();
    if (scope.size() < 2)
        scope = m_objects;
    for (CDrawObj* pObj : scope)
        if (asText(pObj)) {
            pObj->Invalidate();
            m_searchPending.append(pObj);
        }
}

void CLayboardDoc::ForgetSearchObject(CDrawObj* pObj)
{
    // The dialogs are modeless: an object deleted meanwhile must not be
    // searched or replaced later.
    m_searchPending.removeAll(pObj);
    m_searchDone.removeAll(pObj);
    if (m_pSearchObject == pObj)
        m_pSearchObject = nullptr;
}

BOOL CLayboardDoc::FindNext(const WString& word, const SEARCHOPTIONS* pOptions)
{
    if (m_pSearchObject)
        m_pSearchObject->Invalidate();
    while (!m_searchPending.isEmpty()) {
        CDrawObj* pObj = m_searchPending.takeFirst();
        m_searchDone.append(pObj);
        m_pSearchObject = pObj;
        if (CDrawRect* pText = asText(pObj); pText && pText->FindText(word, pOptions) >= 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CLayboardDoc::RestartSearch()
{
    if (!m_searchPending.isEmpty())
        return FALSE;
    m_searchPending = m_searchDone;
    m_searchDone.clear();
    return TRUE;
}

namespace {
// Records the object's text, then replaces in it; FALSE (nothing recorded)
// when the text does not hold the word.
BOOL replaceIn(CDrawRect* pText, const WString& word, const WString& replacement, const SEARCHOPTIONS* pOptions)
{
    if (FindWString(pText->m_text, word, pOptions, nullptr) < 0)
        return FALSE;
    pText->RecordAction(undoTextReplace, 0);
    pText->ReplaceText(word, replacement, pOptions);
    pText->Invalidate();
    return TRUE;
}
} // namespace

void CLayboardDoc::ReplaceCurrent(const WString& word, const WString& replacement, const SEARCHOPTIONS* pOptions)
{
    CDrawRect* pText = asText(m_pSearchObject);
    if (!pText || !replaceIn(pText, word, replacement, pOptions))
        return;
    auto* group = new CUndoGroup;
    group->append(pText);
    AddUndoGroup(group);
    SetModifiedFlag();
}

int CLayboardDoc::ReplaceAll(const WString& word, const WString& replacement, const SEARCHOPTIONS* pOptions)
{
    // Each object of the scope is replaced once: a replacement that holds the
    // word is not replaced again when the search wraps round.
    CDrawObjList order;
    if (m_pSearchObject)
        order.append(m_pSearchObject);
    order += m_searchPending;
    order += m_searchDone;
    auto* group = new CUndoGroup;
    for (CDrawObj* pObj : order) {
        CDrawRect* pText = asText(pObj);
        if (pText && !group->contains(pText) && replaceIn(pText, word, replacement, pOptions))
            group->append(pText);
    }
    // Afterwards no object is left to search: the next step goes on in the
    // table's cells.
    for (CDrawObj* pObj : std::as_const(m_searchPending))
        m_searchDone.append(pObj);
    m_searchPending.clear();
    const int changed = int(group->size());
    if (group->isEmpty()) {
        delete group;
        return 0;
    }
    AddUndoGroup(group);
    SetModifiedFlag();
    return changed;
}
