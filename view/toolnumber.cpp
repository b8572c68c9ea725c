#include "view/toolnumber.h"
#include "view/mousetool.h"

// The number itself is the mouse tools' shared state.
ToolNumber GetCurrentTool()
{
    return ToolNumber(CMouseTool::s_nCurrentTool);
}

void SetCurrentTool(ToolNumber tool)
{
    CMouseTool::s_nCurrentTool = tool;
}
