#pragma once
// The right-button drag that binds a table column to a text object of the
// layout. The table view starts it on a column header and keeps the pointer
// while the button is held; when the pointer is over the layout view, the
// table view hands the moves and the release over to it through this
// interface (found by a cross-cast of the frame's layout view, so the table
// view needs no class of the layout). The layout view then shows the drop
// cursor and, at the release, has the table view bind the text object under
// the pointer (CTableView::BindDraggedColumn).
#include <QPoint>
#include "platform/wintypes.h"

// The layout view's half. Points are global screen pixels.
class CColumnDropTarget {
public:
    virtual ~CColumnDropTarget() = default;
    // The point lies over the target's window.
    virtual BOOL IsColumnDropPoint(const QPoint& globalPos) const = 0;
    // The pointer moves over the target during the drag.
    virtual void ColumnDragOver(const QPoint& globalPos) = 0;
    // The right button was released over the target: the text object under
    // the point is bound to the dragged column, and the drag ends.
    virtual void ColumnDrop(const QPoint& globalPos) = 0;
};
