#pragma once
// The right pane of the splitter until the table view takes it: the grid
// widget as a view of the document, showing the document's table data.
#include "components/grid/spreadgrid.h"
#include "platform/docview.h"

class CTablePane : public SpreadGrid, public CView {
public:
    explicit CTablePane(QWidget* parent = nullptr);
    QWidget* GetWidget() override { return this; }
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Shows the grid of the document's table, nothing without one.
    void FollowTable();
    SpreadSheet* DocumentSheet() const;
};
