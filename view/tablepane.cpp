#include "view/tablepane.h"

CTablePane::CTablePane(QWidget* parent) : SpreadGrid(parent)
{
    setObjectName(QStringLiteral("CTableView"));
}

void CTablePane::focusInEvent(QFocusEvent* event)
{
    SpreadGrid::focusInEvent(event);
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
}
