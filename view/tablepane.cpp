/*
 * Keeps the grid widget on the sheet of the document's current table: a view update fetches the
 * sheet again, and a paint does so when it has changed. Taking the focus makes the pane the
 * frame's active view.
 */
#include "view/tablepane.h"
#include <QEvent>
#include "app/layboarddoc.h"
#include "table/table.h"

CTablePane::CTablePane(QWidget* parent) : SpreadGrid(parent)
{
    setObjectName(QStringLiteral("CTableView"));
}

void CTablePane::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    CView::OnUpdate(sender, hint, hintObject);
    FollowTable();
}

SpreadSheet* CTablePane::DocumentSheet() const
{
    // A missing document or table gives null, which FollowTable passes on to the grid as no sheet.
    auto* doc = dynamic_cast<CLayboardDoc*>(GetDocument());
    CTable* table = doc ? doc->GetTable() : nullptr;
    return table ? table->GetGrid() : nullptr;
}

void CTablePane::FollowTable()
{
    SetSheet(DocumentSheet());
    viewport()->update();
}

bool CTablePane::viewportEvent(QEvent* event)
{
    // A table loaded or replaced since the last picture is shown at once.
    if (event->type() == QEvent::Paint && Sheet() != DocumentSheet())
        FollowTable();
    return SpreadGrid::viewportEvent(event);
}

void CTablePane::focusInEvent(QFocusEvent* event)
{
    SpreadGrid::focusInEvent(event);
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
}
