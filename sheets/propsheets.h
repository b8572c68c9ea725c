#pragma once
// The attribute sheets. Each edits a list of objects that its caller keeps
// (the view's selection, or a list holding one new object); every page
// reaches the list through its sheet.
#include "platform/propsheet.h"
#include "sheets/propgeneralpage.h"
#include "view/layboardview.h"

#include "sheets/propbarpage.h"
#include "sheets/propimagepage.h"
#include "sheets/propshapepage.h"

class CPropTextPage;
class CPropTextCalcPage;

// What every sheet shares: the object list.
class CDrawPropSheet : public CPropertySheet {
public:
    CDrawPropSheet(UINT nCaptionId, QWidget* pParent, UINT nSelectPage);
    void SetObjectList(CDrawObjPtrList* pList) { m_pObjects = pList; }
    CDrawObjPtrList* GetObjectList() const { return m_pObjects; }
    // The standard Apply button wrote into the objects during this run.
    BOOL HasApplied() const { return m_bApplied; }

protected:
    void OnApplyNow() override;
    CDrawObjPtrList* m_pObjects = nullptr;
    BOOL m_bApplied = FALSE;
};

// The general sheet: position, size, lock and keep-aspect of any objects.
class CDrawObjPropSheet : public CDrawPropSheet {
public:
    CDrawObjPropSheet(UINT nCaptionId, QWidget* pParent = nullptr, UINT nSelectPage = 0);
    CPropGeneralPage m_generalPage;
};

// The barcode sheet: its one page writes into the barcodes on OK or Apply.
class CDrawBarcodePropSheet : public CDrawPropSheet {
public:
    CDrawBarcodePropSheet(UINT nCaptionId, QWidget* pParent = nullptr, UINT nSelectPage = 0);
    CPropBarPage m_barPage;
};

// A sheet whose Apply button is "全般": it runs the general sheet on the
// view's selection.
class CGeneralButtonSheet : public CDrawPropSheet {
public:
    using CDrawPropSheet::CDrawPropSheet;
    // The view whose selection the "全般" button edits.
    CLayboardView* m_pView = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnApplyNow() override { OnGeneralButton(); }
    void OnGeneralButton();
};

// The shape sheet: its one page writes into the shapes on OK.
class CDrawShapePropSheet : public CGeneralButtonSheet {
public:
    CDrawShapePropSheet(UINT nCaptionId, QWidget* pParent = nullptr, UINT nSelectPage = 0);
    CPropShapePage m_shapePage;
};

// The image sheet: its one page writes into the image objects on OK.
class CDrawImagePropSheet : public CGeneralButtonSheet {
public:
    CDrawImagePropSheet(UINT nCaptionId, QWidget* pParent = nullptr, UINT nSelectPage = 0);
    CPropImagePage m_imagePage;
};

// The text sheet: the text page and the calculation page write into the
// objects at once.
class CDrawTextPropSheet : public CGeneralButtonSheet {
public:
    CDrawTextPropSheet(UINT nCaptionId, QWidget* pParent = nullptr, UINT nSelectPage = 0);
    ~CDrawTextPropSheet() override;
    // Colours reach the text page only while it is in front.
    void SetColor(COLORREF color);
    void SetColorFromMenu(UINT nId);
    CPropTextPage* GetTextPage() const { return m_pTextPage.get(); }

    // -1 nothing yet, 1 the text, 2 the calculation expression.
    int m_nLastEdited = -1;

private:
    std::unique_ptr<CPropTextPage> m_pTextPage;
    std::unique_ptr<CPropTextCalcPage> m_pCalcPage;
};

// Runs the general sheet on the view's selection from inside another sheet:
// no undo step of its own (the outer run's snapshot covers it).
void RunGeneralButton(CLayboardView* pView, QWidget* pParent);

// The sheet of one object kind, run on the view's selection when every
// selected object is of that kind; TRUE when the run changed the objects
// (one undo step back to the snapshot). InstallAttributeSheets registers one
// for every kind (DrawKindParts<KindSheetRun>).
struct SelectionSnapshot;
using KindSheetRun = bool (*)(CLayboardView* pView, SelectionSnapshot* pSnapshot);

// Installs the sheets for the view's commands.
void InstallAttributeSheets();
