#pragma once
// The table view as the program makes it: linked to the layout document, the
// layout view's in-place editor, the mouse tools and the table toolbar.
class CTableView;
class QWidget;
CTableView* CreateLinkedTableView(QWidget* parent);
