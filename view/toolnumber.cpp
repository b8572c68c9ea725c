#include "view/toolnumber.h"

namespace {
ToolNumber g_currentTool = toolSelect;
}

ToolNumber GetCurrentTool()
{
    return g_currentTool;
}

void SetCurrentTool(ToolNumber tool)
{
    g_currentTool = tool;
}
