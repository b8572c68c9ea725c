/*
 * Lets an attribute page reach its sheet, that sheet's object list and the objects' document, each
 * lookup giving null where its cast fails, and shows tri-state numbers in check boxes.
 */
#include "sheets/proppage.h"
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "sheets/propsheets.h"

CDrawObjPtrList* CDrawPropPage::SheetObjects() const
{
    auto* sheet = dynamic_cast<CDrawPropSheet*>(GetParentSheet());
    return sheet ? sheet->GetObjectList() : nullptr;
}

CDrawTextPropSheet* CDrawPropPage::TextSheet() const
{
    return dynamic_cast<CDrawTextPropSheet*>(GetParentSheet());
}

CLayboardDoc* CDrawPropPage::Document() const
{
    if (!m_pObjects || m_pObjects->isEmpty())
        return nullptr;
    // The first object's document stands for the whole list.
    return dynamic_cast<CLayboardDoc*>(m_pObjects->first()->m_pDocument);
}

void CDrawPropPage::ShowCheck(QCheckBox* box, int nValue)
{
    box->setCheckState(nValue == 1 ? Qt::Checked : nValue == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
}

void CDrawPropPage::ToggleCheck(QCheckBox* box, int* pValue, bool* pMark)
{
    *pValue = *pValue == 1 ? 0 : 1;
    ShowCheck(box, *pValue);
    *pMark = true;
}
