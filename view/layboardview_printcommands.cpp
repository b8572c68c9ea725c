// The print and calibration commands of the layout view. The document hands
// them to this view, so they are the view's own entries.
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "platform/cmdtarget.h"
#include "resources/resource.h"
#include "view/layboardview.h"

// ---- commands

void CLayboardView::RegisterPrintCommands()
{
    const auto hasObjects = [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        // A page needs the background image's resolution and something to print.
        ui->Enable(doc && HasImage() && !doc->GetObjects().isEmpty());
    };
    AddCommand(ID_FILE_PRINT, [this] { PrintLayout(); }, hasObjects);
    AddCommand(ID_PRINT_PREVIEW, [this] { PrintPreview(); }, hasObjects);
    AddCommand(ID_PRINT_TO_IMAGE, [this] { SavePrintImage(); }, [this](CCmdUI* ui) { ui->Enable(HasImage()); });
    AddCommand(ID_PRINT_POSITION, [this] { OnPrintPosition(); }, hasObjects);
    AddCommand(ID_AUTO_PRINT_POSITION, [this] { OnAutoPrintPos(); });
    AddCommand(
        ID_PRINT_BACKGROUND,
        [this] {
            if (CLayboardDoc* doc = GetDocument()) {
                doc->m_bPrintBackground = doc->m_bPrintBackground ? 0 : 1;
                doc->SetModifiedFlag();
            }
        },
        [this](CCmdUI* ui) {
            CLayboardDoc* doc = GetDocument();
            ui->Enable(HasImage());
            ui->SetCheck(doc && doc->m_bPrintBackground);
        });
}

