// The command table entries of the background-image and table-data commands
// (apart from the application's headers, which name a few ids of their own).
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "resources/resource.h"

// Pairs the background and table-data command ids with a handler and, except for scanning, an
// update function that sets the enabled state from the document whenever it is asked. The lambdas
// capture this, so the table must not outlive the document. Loading and deskewing stay enabled
// without a picture; OnDeskew then simply returns.
void CLayboardDoc::RegisterBackgroundCommands()
{
    const auto hasImage = [this](CCmdUI* ui) { ui->Enable(m_pImage != nullptr); };
    AddCommand(ID_LOAD_BACKGROUND, [this] { OnLoadBackground(); }, [](CCmdUI* ui) { ui->Enable(TRUE); });
    AddCommand(ID_SAVE_BACKGROUND, [this] { OnSaveBackground(); }, hasImage);
    AddCommand(ID_ROTATE_LEFT, [this] { OnRotateLeft(); }, hasImage);
    AddCommand(ID_ROTATE_180, [this] { OnRotate180(); }, hasImage);
    AddCommand(ID_ROTATE_RIGHT, [this] { OnRotateRight(); }, hasImage);
    AddCommand(ID_DESKEW, [this] { OnDeskew(); }, [](CCmdUI* ui) { ui->Enable(TRUE); });
    AddCommand(ID_RESET_DESKEW, [this] { OnResetDeskew(); },
               [this](CCmdUI* ui) { ui->Enable(m_hPreDeskewDib != nullptr); });
    AddCommand(ID_IMAGE_DPI, [this] { OnImageDpi(); }, hasImage);
    AddCommand(ID_PRINT_BACKGROUND, [this] { OnPrintBackground(); }, [this](CCmdUI* ui) {
        // The check mark needs a picture and at least one object, so a set flag is not shown while
        // the command is disabled.
        const bool on = m_pImage && !m_objects.isEmpty();
        ui->Enable(on);
        ui->SetCheck(on && m_bPrintBackground);
    });
    AddCommand(ID_AUTO_RECOGNIZE, [this] { OnAutoRecognize(); },
               [this](CCmdUI* ui) { ui->Enable(m_pObjectView && m_pImage && !HasTextGrid()); });
    AddCommand(ID_SCAN_IMAGE, [this] { OnScanImage(); });
    AddCommand(ID_CLEAR_TABLE_DATA, [this] { OnClearTableData(); },
               [this](CCmdUI* ui) { ui->Enable(m_pTable != nullptr); });
}

