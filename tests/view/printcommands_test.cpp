// The print commands reach the layout view through the document, whichever
// pane is active, and are enabled only where a page can be printed.
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "platform/printutil.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "viewfixture.h"

namespace {

BOOL Enabled(CCmdTarget* target, UINT id)
{
    CCmdUI ui(id);
    EXPECT_TRUE(target->OnCmdMsg(id, &ui));
    return ui.m_bEnabled;
}

TEST_F(LoneViewTest, PrintCommandsNeedAnImageAndObjects)
{
    Show(200, 100);
    EXPECT_FALSE(Enabled(doc.get(), ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(doc.get(), ID_PRINT_TO_IMAGE));
    GiveImage(doc.get(), 100, 100);
    EXPECT_FALSE(Enabled(doc.get(), ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(doc.get(), ID_PRINT_POSITION));
    EXPECT_TRUE(Enabled(doc.get(), ID_PRINT_TO_IMAGE));
    AddText(doc.get(), CRect(10, 10, 50, 30));
    for (UINT id : {ID_FILE_PRINT, ID_PRINT_PREVIEW, ID_PRINT_POSITION, ID_AUTO_PRINT_POSITION})
        EXPECT_TRUE(Enabled(doc.get(), id)) << id;
    // Without table data there is no table object to make.
    EXPECT_FALSE(Enabled(doc.get(), ID_CREATE_TABLE_OBJECT));
    EXPECT_FALSE(Enabled(doc.get(), ID_PRINT_TABLE_AS_SHOWN));

    // No printer (this test starts no queue): a clear message, nothing else.
    QStringList messages;
    SetMessageBoxHook([&](const QString& text, UINT) {
        messages << text;
        return IDOK;
    });
    ResetPrinterDeviceDefaults();
    ASSERT_FALSE(GetPrinterDeviceDefaults(nullptr));
    view->PrintLayout();
    view->PrintPreview();
    view->SavePrintImage();
    EXPECT_EQ(messages, (QStringList{LoadResString(62045), LoadResString(62045), LoadResString(62077)}));
    SetMessageBoxHook({});

    view.reset();
    EXPECT_FALSE(Enabled(doc.get(), ID_FILE_PRINT));
}

} // namespace
