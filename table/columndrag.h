#pragma once
// The right-button drag that binds a table column to a text object of the
// layout. The table view starts it on a column header and keeps the pointer
// while the button is held; over the layout view it lets the layout view show
// the drop and, at the release, bind the text object under the pointer. Each
// view implements its half and finds the other by a cross-cast of the frame's
// views, so neither needs the other's class.
#include <QPoint>
#include "platform/wintypes.h"

// The table view's half.
class CColumnDragSource {
public:
    virtual ~CColumnDragSource() = default;
    // 0 while no drag runs; g (2 or more) while the header of grid column g
    // (data column g - 1) is dragged.
    virtual int GetDragColumn() const = 0;
    virtual void SetDragColumn(int nColumn) = 0;
};

// The layout view's half. Points are global screen pixels.
class CColumnDropTarget {
public:
    virtual ~CColumnDropTarget() = default;
    // The point lies over the target's window.
    virtual BOOL IsColumnDropPoint(const QPoint& globalPos) const = 0;
    // The pointer moves over the target during the drag.
    virtual void ColumnDragOver(const QPoint& globalPos) = 0;
    // The right button was released over the target: binds the text object
    // under the point to the dragged column and sets the source back to 0.
    virtual void ColumnDrop(const QPoint& globalPos) = 0;
};
