#include "view/programframe.h"
#include "app/mainfrm.h"
#include "view/layboardview.h"
#include "view/tablepane.h"

CFrameWnd* CreateProgramFrame()
{
    return new CMainFrame([](QWidget* parent) -> CView* { return new CLayboardView(parent); },
                          [](QWidget* parent) -> CView* { return new CTablePane(parent); });
}
