// What the layout view has selected when the document's contents go: after
// a new document, another one opened or the contents deleted, nothing of the
// old contents stays selected for a command to reach.
#include <functional>
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "runningapp.h"
#include "resources/resource.h"
#include "tests/common/docfixture.h"
#include "view/layboardview.h"
#include "view/toolnumber.h"

namespace {

class SelectionWhenContentsGo : public ProgramAppTest {
protected:
    void SetUp() override
    {
        ProgramAppTest::SetUp();
        layout = dynamic_cast<CLayboardView*>(frame ? frame->GetLayoutView() : nullptr);
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override
    {
        SetCurrentTool(toolSelect);
        ProgramAppTest::TearDown();
    }
    // A document with two guides and a text, saved, as the one to open.
    QString WriteForm()
    {
        const QString path = env.Path(QStringLiteral("form.ovm"));
        CLayboardDoc other;
        other.AddGuide(50, TRUE);
        other.AddGuide(60, FALSE);
        EXPECT_TRUE(other.AddObject(new CDrawRect(CRect(10, 10, 100, 40), &other)));
        EXPECT_TRUE(other.OnSaveDocument(path));
        return path;
    }
    bool Enabled(UINT id)
    {
        CCmdUI ui(id);
        frame->UpdateCommandUI(id, &ui);
        return ui.m_bHandled && ui.m_bEnabled;
    }

    CLayboardView* layout = nullptr;
};

TEST_F(SelectionWhenContentsGo, NewOrOpenedDocumentHasNothingSelectedToDelete)
{
    const QString form = WriteForm();
    struct Case {
        const char* name;
        std::function<void()> replace;
        qsizetype guidesAfter, objectsAfter;
    };
    const Case cases[] = {
        {"File > New", [&] { frame->SendCommand(ID_FILE_NEW); }, 0, 0},
        {"File > Open", [&] { EXPECT_EQ(app->OpenDocumentFile(form), doc); }, 2, 1},
        // The contents alone, as the steps of both go about it.
        {"contents deleted", [&] { doc->DeleteContents(); }, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        doc->OnNewDocument();
        ASSERT_TRUE(SetBackground(*doc, PlainPicture(400, 300)));
        frame->InitialUpdateFrame(doc, TRUE);
        auto* text = new CDrawRect(CRect(20, 20, 120, 60), doc);
        ASSERT_TRUE(doc->AddObject(text));
        layout->Select(text, FALSE);
        layout->SelectGuide(doc->AddGuide(100, TRUE), FALSE);
        layout->SelectGuide(doc->AddGuide(80, FALSE), TRUE);
        doc->SetModifiedFlag(FALSE);

        k.replace();
        ASSERT_EQ(doc->GetGuides().size(), k.guidesAfter);
        ASSERT_EQ(doc->GetObjects().size(), k.objectsAfter);
        // Delete, with either tool, has nothing to delete and deletes nothing.
        for (ToolNumber tool : {toolGuide, toolSelect}) {
            SetCurrentTool(tool);
            EXPECT_FALSE(Enabled(ID_EDIT_CLEAR)) << int(tool);
            layout->OnEditClear();
            EXPECT_EQ(doc->GetGuides().size(), k.guidesAfter) << int(tool);
            EXPECT_EQ(doc->GetObjects().size(), k.objectsAfter) << int(tool);
        }
        EXPECT_TRUE(layout->GetSelectedObjects().isEmpty());
        EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'|').toStdString();
    }
}

} // namespace
