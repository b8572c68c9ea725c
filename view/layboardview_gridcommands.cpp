// The grid, new-guide and unit commands. The document receives them and
// hands them to this view, which runs their dialogs.
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "objects/units.h"
#include "platform/cmdtarget.h"
#include "resources/resource.h"
#include "view/griddlgs.h"
#include "view/layboardview.h"

namespace {

// Both values start at 96 and are overwritten when the document has an image. The fallback works
// on each axis alone, so a stored 0 x 300 becomes 96 x 300 and the conversions below get positive
// resolutions.
void imageDpi(CLayboardDoc* doc, int* x, int* y)
{
    *x = *y = 96;
    if (doc->GetImage())
        doc->GetImage()->GetResolution(x, y);
    if (*x <= 0)
        *x = 96;
    if (*y <= 0)
        *y = 96;
}

}  // namespace

void CLayboardView::RegisterGridCommands()
{
    // Shared by the grid and unit commands. A table without an image also enables them, which is
    // why the grid handler still tests HasImage itself before it asks for a resolution.
    const auto imageOrTable = [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        ui->Enable(doc && (doc->GetImage() || doc->GetTable()));
    };
    AddCommand(
        ID_GRID_SETTINGS,
        [this] {
            if (IsDirectEditing())
                EndDirectEdit();
            CLayboardDoc* doc = GetDocument();
            if (!doc || !HasImage())
                return;
            int dpiX, dpiY;
            imageDpi(doc, &dpiX, &dpiY);
            CGridDlg dlg(doc->m_nUnit, doc->m_dGridX, doc->m_dGridY, doc->m_clrGrid, this, dpiX, dpiY);
            dlg.m_nGridPosition = doc->m_nGridPosition;
            dlg.UpdateData(&dlg, FALSE);
            if (dlg.DoModal() != IDOK)
                return;
            // The dialog works on its own copies, so a cancelled dialog leaves the document as it
            // was and unmodified.
            doc->m_dGridX = dlg.m_dPitchX;
            doc->m_dGridY = dlg.m_dPitchY;
            doc->m_clrGrid = dlg.m_crGrid;
            doc->m_nGridPosition = dlg.m_nGridPosition;
            doc->SetModifiedFlag();
            Invalidate(TRUE);
        },
        imageOrTable);
    AddCommand(
        ID_UNIT_SETTINGS,
        [this] {
            if (IsDirectEditing())
                EndDirectEdit();
            CLayboardDoc* doc = GetDocument();
            if (!doc)
                return;
            CUnitDlg dlg(this);
            dlg.m_nUnit = doc->m_nUnit;
            if (dlg.DoModal() != IDOK)
                return;
            doc->m_nUnit = dlg.m_nUnit;
            UpdateRulerScale();
        },
        imageOrTable);
    AddCommand(
        ID_NEW_GUIDE,
        [this] {
            CLayboardDoc* doc = GetDocument();
            if (!doc || !HasImage())
                return;
            int dpiX, dpiY;
            imageDpi(doc, &dpiX, &dpiY);
            CNewGuideDlg dlg(this);
            dlg.m_nOrientation = 0;
            dlg.m_nUnit = doc->m_nUnit;
            // The proposed place is 200 image pixels, converted with the vertical resolution
            // because the preset orientation 0 is a horizontal guide, which is measured down the
            // page.
            dlg.m_dPosition = PixelsToUnit(doc->m_nUnit, dpiY, 200);
            if (dlg.DoModal() != IDOK)
                return;
            // Orientation 1 is a vertical guide: its position runs along x, so it takes dpiX here
            // and the image width as its limit below. Any other value takes dpiY and the height.
            const BOOL vertical = dlg.m_nOrientation == 1;
            const double pos = UnitToPixels(doc->m_nUnit, vertical ? dpiX : dpiY, dlg.m_dPosition);
            const CSize size = ImageSize();
            // The range is half open. In an image 800 pixels wide a vertical guide may stand at 0
            // or 799.5, but not at 800.
            if (pos >= 0 && pos < (vertical ? size.cx : size.cy))
                doc->AddGuide(pos, vertical);
            doc->SetGuidesShown(TRUE);
            doc->SetModifiedFlag();
            Invalidate(TRUE);
        },
        [this](CCmdUI* ui) { ui->Enable(HasImage()); });
}
