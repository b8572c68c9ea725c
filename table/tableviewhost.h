#pragma once
// What the table view needs of the program around it: the layout document,
// the layout view's in-place editor, the mouse tools and the table toolbar.
// The program installs one; the view works without (nothing to show).
#include "objects/recordcells.h"
#include "platform/wintypes.h"

class CTable;
class CTableView;
class CZoomToolBar;
class SpreadSheet;

class CTableViewHost {
public:
    virtual ~CTableViewHost() = default;
    // The document's table data; NULL while there is none.
    virtual CTable* GetTable() = 0;
    // The document fills the bound text objects from the current record
    // (and the table object from the given cells) and marks itself modified.
    virtual void ApplyRecord(const CRecordCells& cells) = 0;
    virtual void SetModifiedFlag(BOOL bModified = TRUE) = 0;
    virtual BOOL HasBackgroundImage() = 0;
    // The layout view's in-place text editing.
    virtual BOOL IsDirectEditing() = 0;
    virtual void EndDirectEdit() = 0;
    // The program-wide current mouse tool (the tool numbers of the layout).
    virtual int GetCurrentTool() = 0;
    virtual void SetCurrentTool(int tool) = 0;
    // The table toolbar; NULL when there is none.
    virtual CZoomToolBar* GetZoomToolBar() = 0;
    // The view is ready: the document keeps it and its calculation sheet.
    virtual void RegisterTableView(CTableView* view, SpreadSheet* calcSheet) = 0;
};
