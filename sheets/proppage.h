#pragma once
// What the attribute pages share: the object list taken from their sheet,
// the loaded flag, the document of the objects, the three-state display.
#include <QCheckBox>
#include "platform/propsheet.h"

class CDrawObjPtrList;
class CDrawTextPropSheet;
class CLayboardDoc;

class CDrawPropPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;

    CDrawObjPtrList* m_pObjects = nullptr;
    BOOL m_bLoaded = FALSE;

protected:
    // The sheet's object list (NULL outside a sheet).
    CDrawObjPtrList* SheetObjects() const;
    // NULL outside the text sheet.
    CDrawTextPropSheet* TextSheet() const;
    CLayboardDoc* Document() const;
    // 1 set, 0 clear, anything else the indeterminate state.
    static void ShowCheck(QCheckBox* box, int nValue);
    // A click on a box: 1 becomes 0, anything else 1; shown and marked.
    static void ToggleCheck(QCheckBox* box, int* pValue, bool* pMark);
};
