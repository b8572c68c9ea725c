/*
 * Gives the main frame two factories, so each view is created under the parent passed to its
 * factory.
 */
#include "view/programframe.h"
#include "app/mainfrm.h"
#include "table/tableview.h"
#include "view/layboardview.h"
#include "view/tableviewlink.h"

CFrameWnd* CreateProgramFrame()
{
    return new CMainFrame([](QWidget* parent) -> CView* { return new CLayboardView(parent); },
                          [](QWidget* parent) -> CView* { return CreateLinkedTableView(parent); });
}
