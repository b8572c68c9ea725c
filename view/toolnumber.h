#pragma once
// The current mouse tool: one number for the whole program, set by the tool
// commands of the layout view, the table view and the document. A creation
// tool's number is its object kind's (objects/drawkinds.h); the names below
// are for the code that picks a tool by name.
enum ToolNumber {
    toolSelect = 0,
    toolText = 1,
    toolImage = 2,
    toolShape = 3,
    toolTableRange = 4,
    toolBarcode = 5,
    toolTable = 6,
    toolBulkText = 7,
    toolGuide = 8,
    toolZoomIn = 9,
    toolZoomOut = 10,
};

ToolNumber GetCurrentTool();
void SetCurrentTool(ToolNumber tool);
