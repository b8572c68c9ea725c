/*
 * Allocates a new CFrameWnd at each call for the document template.
 */
#include "app/framefactory.h"
#include "platform/docview.h"

CFrameWnd* CreateMainFrame()
{
    return new CFrameWnd;
}
