#pragma once
// The right pane of the splitter until the table view takes it: the grid
// widget, empty, as a view of the document.
#include "components/grid/spreadgrid.h"
#include "platform/docview.h"

class CTablePane : public SpreadGrid, public CView {
public:
    explicit CTablePane(QWidget* parent = nullptr);
    QWidget* GetWidget() override { return this; }

protected:
    void focusInEvent(QFocusEvent* event) override;
};
