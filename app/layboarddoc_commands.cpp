// The document's small object commands: field information, the font bar's
// bold, italic, underline and size buttons on the selected text objects, and
// the selection of every object of one kind. None of the attribute changes
// is an undo step.
#include <QWidget>
#include "app/docfile.h"
#include "app/framelayoutview.h"
#include "app/layboarddoc.h"
#include "objects/drawkinds.h"
#include "objects/drawobj.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"

namespace {

// The step buttons test the size against these limits before they change it: 998 still goes up to
// 999, and 999 stays.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 999;

// Keeps the order of the selection and only borrows the pointers. A selection without text objects
// gives an empty list, which the update handlers take as the sign to disable their buttons.
QList<CDrawObj*> selectedTexts(const QList<CDrawObj*>& selection)
{
    QList<CDrawObj*> texts;
    for (CDrawObj* obj : selection)
        if (obj->m_nKind == kindText)
            texts.append(obj);
    return texts;
}

} // namespace

// Without an object view the result is an empty list, so callers can treat that case as nothing
// selected.
QList<CDrawObj*> CLayboardDoc::SelectedObjects() const
{
    return m_pObjectView ? m_pObjectView->GetSelectedObjects() : QList<CDrawObj*>();
}

// The cast gives null both for a missing view and for one that is not a CView; the focus then
// stays where it is.
void CLayboardDoc::FocusLayoutView()
{
    if (auto* view = dynamic_cast<CView*>(m_pObjectView))
        if (QWidget* w = view->GetWidget())
            w->setFocus();
}

void CLayboardDoc::RegisterObjectCommands()
{
    AddCommand(ID_SHOW_FIELD_INFO, [this] { OnShowFieldInfo(); }, [this](CCmdUI* ui) {
        ui->Enable(m_pImage != nullptr);
        ui->SetCheck(m_bShowFieldInfo);
    });

    // Bold and italic act on text objects; underline on every selected
    // object. The update handler stores what the button shows, so the next
    // press turns the attribute off exactly when it shows on.
    const auto fontFlag = [this](UINT id) {
        // The id is captured by value because the returned handler outlives this call.
        return [this, id](CCmdUI* ui) {
            const QList<CDrawObj*> texts = selectedTexts(SelectedObjects());
            // Starts true only when there is a text to judge, and one text without the attribute
            // clears it. Only a weight of exactly FW_BOLD counts as bold.
            BOOL all = !texts.isEmpty();
            for (CDrawObj* t : texts) {
                if (id == ID_TEXT_BOLD && t->m_logfont.lfWeight != FW_BOLD)
                    all = FALSE;
                else if (id == ID_TEXT_ITALIC && !t->m_logfont.lfItalic)
                    all = FALSE;
                else if (id == ID_TEXT_UNDERLINE && !t->m_logfont.lfUnderline)
                    all = FALSE;
            }
            ui->Enable(!texts.isEmpty());
            ui->SetCheck(all);
            FontFlagState(id) = all;
        };
    };
    for (UINT id : {ID_TEXT_BOLD, ID_TEXT_ITALIC, ID_TEXT_UNDERLINE})
        AddCommand(id, [this, id] { ApplyFontFlag(id); }, fontFlag(id));

    // A single selected text answers for itself through its own m_bAutoSize. For several objects
    // the answer is m_bAutoSizeState, as the auto-size button's update handler or its command last
    // left it.
    const auto sizeStep = [this](CCmdUI* ui) {
        const QList<CDrawObj*> selection = SelectedObjects();
        if (selectedTexts(selection).isEmpty())
            ui->Enable(FALSE);
        else if (selection.size() == 1)
            ui->Enable(!selection.first()->m_bAutoSize);
        else
            ui->Enable(!m_bAutoSizeState);
    };
    AddCommand(ID_FONT_SIZE_UP, [this] { OnFontSizeStep(+1); }, sizeStep);
    AddCommand(ID_FONT_SIZE_DOWN, [this] { OnFontSizeStep(-1); }, sizeStep);
    AddUpdate(ID_FONT_SIZE, sizeStep);
    AddUpdate(ID_FONT_NAME, [this](CCmdUI* ui) { ui->Enable(!selectedTexts(SelectedObjects()).isEmpty()); });
    AddCommand(ID_FONT_SIZE_AUTO, [this] { OnFontSizeAuto(); }, [this](CCmdUI* ui) {
        const QList<CDrawObj*> texts = selectedTexts(SelectedObjects());
        if (texts.isEmpty()) {
            ui->Enable(FALSE);
            ui->SetCheck(0);
            // m_bAutoSizeState keeps its last value here; sizeStep does not read it when no text
            // is selected.
            return;
        }
        BOOL enabled = TRUE;
        BOOL allAuto = TRUE;
        for (CDrawObj* t : texts) {
            // One text with m_nLine at 0 disables the button for the whole selection, whatever the
            // other texts hold.
            if (t->m_nLine == 0) {
                enabled = FALSE;
                break;
            }
            if (!t->m_bAutoSize)
                allAuto = FALSE;
        }
        ui->Enable(enabled);
        // The loop may have stopped early, so allAuto counts for the check mark only when the
        // button is enabled.
        ui->SetCheck(enabled && allAuto);
        m_bAutoSizeState = allAuto;
    });

    const auto anyObjects = [this](CCmdUI* ui) {
        const BOOL editing = m_pViewLink && m_pViewLink->IsDirectEditing();
        ui->Enable(editing || !m_objects.isEmpty());
    };
    // Kinds whose select command is 0 get no command. The kind number is copied into the handler,
    // which runs long after this loop.
    for (const DrawKindInfo& kind : DrawKinds())
        if (kind.nSelectCommand)
            AddCommand(kind.nSelectCommand, [this, nKind = kind.nKind] { SelectObjectsOfKind(nKind); }, anyObjects);
}

void CLayboardDoc::RefreshDirectEdit()
{
    // The text under edit shows its new font at once, the edit going on.
    if (auto* view = dynamic_cast<CFrameLayoutView*>(m_pObjectView))
        view->RefreshDirectEdit();
}

void CLayboardDoc::OnShowFieldInfo()
{
    EndDirectEdit();
    m_bShowFieldInfo = !m_bShowFieldInfo;
    if (m_pObjectView)
        m_pObjectView->InvalidateAll();
}

// Returns a reference so that the update handler can store the shown state and ApplyFontFlag can
// flip it in the same field. Any id other than bold or italic means underline.
BOOL& CLayboardDoc::FontFlagState(UINT id)
{
    return id == ID_TEXT_BOLD ? m_bBoldState : id == ID_TEXT_ITALIC ? m_bItalicState : m_bUnderlineState;
}

// Flips the shared state once and writes that one value to the objects, instead of toggling each.
// With one bold and one normal text the update handler stored FALSE, so the press makes both
// FW_BOLD; after the next update the state is TRUE, and another press makes both FW_NORMAL.
void CLayboardDoc::ApplyFontFlag(UINT id)
{
    const QList<CDrawObj*> selection = SelectedObjects();
    if (selection.isEmpty())
        return;
    BOOL& state = FontFlagState(id);
    state = !state;
    for (CDrawObj* obj : selection) {
        // Underlining leaves the character widths alone, so this branch only repaints; bold and
        // italic can change them and need RecalcLayout.
        if (id == ID_TEXT_UNDERLINE) {
            obj->m_logfont.lfUnderline = BYTE(state ? 1 : 0);
        } else {
            if (obj->m_nKind != kindText)
                continue;
            if (id == ID_TEXT_BOLD)
                obj->m_logfont.lfWeight = state ? FW_BOLD : FW_NORMAL;
            else
                obj->m_logfont.lfItalic = BYTE(state ? 1 : 0);
            obj->RecalcLayout();
        }
        obj->Invalidate();
        SetModifiedFlag();
    }
    RefreshDirectEdit();
}

// Each text steps from its own size, so differing sizes stay different. One at the limit is
// skipped while the others move: stepping up turns 999 and 12 into 999 and 13. If every text is
// skipped, the document is not marked modified.
void CLayboardDoc::OnFontSizeStep(int nStep)
{
    const QList<CDrawObj*> selection = SelectedObjects();
    if (selection.isEmpty())
        return;
    for (CDrawObj* obj : selectedTexts(selection)) {
        const LONG size = obj->m_logfont.lfHeight;
        if ((nStep > 0 && size >= kMaxFontSize) || (nStep < 0 && size <= kMinFontSize))
            continue;
        obj->m_logfont.lfHeight = size + nStep;
        obj->RecalcLayout();
        obj->Invalidate();
        SetModifiedFlag();
    }
    FocusLayoutView();
    RefreshDirectEdit();
}

void CLayboardDoc::OnFontSizeAuto()
{
    const QList<CDrawObj*> selection = SelectedObjects();
    if (selection.isEmpty())
        return;
    // As with the font flags, one flipped state goes to all selected texts, so a mixed selection
    // becomes uniform.
    m_bAutoSizeState = !m_bAutoSizeState;
    for (CDrawObj* obj : selectedTexts(selection)) {
        obj->m_bAutoSize = m_bAutoSizeState;
        // Reset whether auto-size goes on or off, and before RecalcLayout so that the layout is
        // worked out from the new values.
        obj->m_nLineDis = 0;
        obj->RecalcLayout();
        obj->Invalidate();
        SetModifiedFlag();
    }
    FocusLayoutView();
    RefreshDirectEdit();
}

void CLayboardDoc::SelectObjectsOfKind(int nKind)
{
    if (!m_pObjectView)
        return;
    const DrawKindInfo* kind = FindDrawKind(nKind);
    // An unknown kind leaves the name empty; the message then shows nothing in place of %s.
    const QString name = kind ? QString::fromUtf8(kind->pszSelectName) : QString();
    const QList<CDrawObj*> selection = SelectedObjects();
    // Among two or more selected objects the choice narrows the selection;
    // otherwise it searches the whole document.
    const bool narrow = selection.size() >= 2;
    QList<CDrawObj*> found;
    for (CDrawObj* obj : narrow ? selection : m_objects)
        if (obj->m_nKind == nKind)
            found.append(obj);
    // Returning here, before the view is touched, keeps the present selection when nothing
    // matches.
    if (found.isEmpty()) {
        QString text = LoadResString(narrow ? IDS_KIND_NOT_IN_SELECTION : IDS_KIND_NOT_FOUND);
        AfxMessageBox(text.replace(QStringLiteral("%s"), name));
        return;
    }
    // The matches are collected before this point because a narrowing search reads the old
    // selection. With two texts and a line selected, choosing text leaves the two texts; with only
    // the line selected, it selects every text in the document.
    m_pObjectView->Select(nullptr, FALSE);
    for (CDrawObj* obj : found)
        m_pObjectView->Select(obj, TRUE);
    m_pObjectView->InvalidateAll();
}
