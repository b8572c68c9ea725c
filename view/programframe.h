#pragma once
// The program's main frame with its two views: the layout view left, the
// table pane right. The application's template makes it through this.
class CFrameWnd;
CFrameWnd* CreateProgramFrame();
