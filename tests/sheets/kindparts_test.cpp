// Every object kind has the parts that the view and the sheets give it: a
// sheet of its own, and a creation tool that its command chooses and that
// makes an object of the kind.
#include <QMouseEvent>
#include "objects/drawkinds.h"
#include "platform/cmdtarget.h"
#include "table/table.h"
#include "view/mousetool.h"
#include "sheettest.h"

namespace {

class KindPartsTest : public SheetTest {
protected:
    void Send(QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
    {
        QWidget* w = view->viewport();
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST_F(KindPartsTest, EveryKindHasItsSheetAndATool)
{
    EXPECT_EQ(DrawKindParts<KindSheetRun>::FirstMissing(), -1) << "a kind without its sheet";
    EXPECT_EQ(DrawKindParts<CMouseTool*>::FirstMissing(), -1) << "a kind without its mouse tool";

    // Table data, for the kind that shows it.
    doc->m_pTable = CTable::CreateDetached(doc.get()).release();
    ASSERT_TRUE(doc->m_pTable->NewTable(3, 2));
    view->m_bActive = TRUE;
    for (const DrawKindInfo& kind : DrawKinds()) {
        SCOPED_TRACE(kind.nKind);
        CMouseTool* tool = DrawKindParts<CMouseTool*>::Find(kind.nKind);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->m_nTool, kind.nTool);
        EXPECT_EQ(CMouseTool::FindToolByNumber(kind.nTool), tool);

        // The menu's command, through the document to the view, chooses it.
        CCmdUI ui(kind.nToolCommand);
        ASSERT_TRUE(doc->OnCmdMsg(kind.nToolCommand, &ui));
        EXPECT_TRUE(ui.m_bEnabled);
        ASSERT_TRUE(doc->OnCmdMsg(kind.nToolCommand, nullptr));
        EXPECT_EQ(GetCurrentTool(), kind.nTool);

        // The button going down makes an object of the kind; coming up at
        // the same place it was a click, which takes the object away again
        // and ends the tool (no dialog opens).
        Send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
        ASSERT_EQ(doc->GetObjects().size(), 1);
        EXPECT_EQ(doc->GetObjects().first()->m_nKind, kind.nKind);
        EXPECT_EQ(doc->GetObjects().first()->GetRuntimeClass(), kind.pClass);
        Send(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::NoButton);
        EXPECT_TRUE(doc->GetObjects().isEmpty());
        EXPECT_EQ(GetCurrentTool(), toolSelect);
        EXPECT_FALSE(sheetSeen);
    }
}
