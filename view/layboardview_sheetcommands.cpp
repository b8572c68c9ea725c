// The view's commands that open attribute sheets on the selection.
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "resources/resource.h"
#include "view/layboardview.h"
#include "view/viewsheets.h"

namespace {
// Returns a reference, so SetViewSheets can assign through it. The pointer is null until something
// is installed, and the commands below test for that before each use.
CViewSheets*& installedSheets()
{
    static CViewSheets* sheets = nullptr;
    return sheets;
}
}  // namespace

CViewSheets* GetViewSheets()
{
    return installedSheets();
}

void SetViewSheets(CViewSheets* pSheets)
{
    installedSheets() = pSheets;
}

// Gives -1 both for an empty selection and for a mixed one: kinds 2, 2, 5 give -1, kinds 2, 2 give
// 2.
int CLayboardView::GetSelectionKind() const
{
    if (m_selection.isEmpty())
        return -1;
    const int kind = m_selection.first()->m_nKind;
    for (CDrawObj* obj : m_selection)
        if (obj->m_nKind != kind)
            return -1;
    return kind;
}

void CLayboardView::RunSheetCommand(BOOL bGeneral)
{
    // The edit ends before the selection is tested, so the tests see whatever state ending it
    // leaves.
    if (IsDirectEditing())
        EndDirectEdit();
    if (m_selection.isEmpty() || !GetViewSheets())
        return;
    // A mixed selection still reaches the sheets, as kind -1.
    GetViewSheets()->RunSelectionSheet(this, GetSelectionKind(), bGeneral);
}

void CLayboardView::OnEditProperties()
{
    RunSheetCommand(FALSE);
}

void CLayboardView::OnGeneralAttributes()
{
    RunSheetCommand(TRUE);
}

void CLayboardView::RegisterSheetCommands()
{
    AddCommand(ID_OBJECT_PROPERTIES, [this] { OnEditProperties(); },
               [this](CCmdUI* ui) { ui->Enable(!m_selection.isEmpty()); });
    AddCommand(ID_OBJECT_GENERAL_PROPERTIES, [this] { OnGeneralAttributes(); },
               [this](CCmdUI* ui) { ui->Enable(HasImage() && !m_selection.isEmpty()); });
    // One handler serves the whole range and passes the id on.
    AddCommandRange(ID_COLOR_PALETTE_BLACK, ID_COLOR_OTHER, [this](UINT id) {
        if (GetViewSheets())
            GetViewSheets()->OnColorCommand(this, id);
    });
}

void CLayboardView::OnFontFitted(CDrawObj* pObj, int nHeight)
{
    if (GetViewSheets())
        GetViewSheets()->OnFontFitted(this, pObj, nHeight);
}
