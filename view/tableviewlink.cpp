/*
 * Builds a table view and gives it a host object that passes its requests on to the document, the
 * layout view's in-place editor, the current tool and the toolbar in the frame. The host keeps
 * only the view and looks the document or frame up on each call, so it follows a view that changes
 * documents and answers with null, FALSE or no action while there is none. Creating a view also
 * sets the hooks through which table data reaches the program.
 */
#include "view/tableviewlink.h"
#include <QPointer>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "table/table.h"
#include "table/tableview.h"
#include "table/zoomtoolbar.h"
#include "view/layboardview.h"
#include "view/toolnumber.h"

namespace {

class CTableViewLink : public CTableViewHost {
public:
    explicit CTableViewLink(CTableView* view) : m_view(view) {}

    CTable* GetTable() override
    {
        CLayboardDoc* doc = Doc();
        return doc ? doc->GetTable() : nullptr;
    }
    void ApplyRecord(const CRecordCells& cells) override
    {
        if (CLayboardDoc* doc = Doc())
            doc->ApplyRecord(cells);
    }
    void SetModifiedFlag(BOOL bModified) override
    {
        if (CLayboardDoc* doc = Doc())
            doc->SetModifiedFlag(bModified);
    }
    BOOL HasBackgroundImage() override
    {
        CLayboardDoc* doc = Doc();
        return doc && doc->GetImage() ? TRUE : FALSE;
    }
    BOOL IsDirectEditing() override
    {
        CLayboardDoc* doc = Doc();
        return doc && doc->m_pView ? doc->m_pView->IsDirectEditing() : FALSE;
    }
    void EndDirectEdit() override
    {
        if (CLayboardDoc* doc = Doc(); doc && doc->m_pView)
            doc->m_pView->EndDirectEdit();
    }
    int GetCurrentTool() override { return ::GetCurrentTool(); }
    void SetCurrentTool(int tool) override { ::SetCurrentTool(ToolNumber(tool)); }
    CZoomToolBar* GetZoomToolBar() override
    {
        auto* frame = dynamic_cast<CMainFrame*>(m_view->GetParentFrame());
        return frame ? dynamic_cast<CZoomToolBar*>(frame->m_wndDataBar) : nullptr;
    }
    void RegisterTableView(CTableView* view, SpreadSheet* calcSheet) override
    {
        if (CLayboardDoc* doc = Doc()) {
            doc->m_pTableView = view;
            doc->m_pCalcSheet = calcSheet;
        }
    }

private:
    CLayboardDoc* Doc() const { return dynamic_cast<CLayboardDoc*>(m_view->GetDocument()); }
    CTableView* m_view;
};

}  // namespace

CTableView* CreateLinkedTableView(QWidget* parent)
{
    auto* view = new CTableView(parent);
    // The host points back to the view with a plain pointer, so it must not outlive the view that
    // takes it over here.
    view->AdoptHost(std::make_unique<CTableViewLink>(view));
    // What the table data reaches of the program: the view's zoom (the
    // sizes its undo keeps), the document's modified flag, the layout's
    // redraw. One table view in the program: the latest one made.
    static QPointer<CTableView> current;
    // The zoom hook reads this pointer at the time of the call; it turns null by itself once the
    // view is destroyed, and the zoom is then given as 100.
    current = view;
    CTable::SetHooks({
        [](CLayboardDoc*) { return current ? current->GetZoomPercent() : 100; },
        [](CLayboardDoc* doc) { doc->SetModifiedFlag(TRUE); },
        [](CLayboardDoc* doc) {
            if (doc->m_pObjectView)
                doc->m_pObjectView->InvalidateAll();
        },
    });
    return view;
}
