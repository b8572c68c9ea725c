#pragma once
// The main frame the document template makes: the one place that names it.
class CFrameWnd;
CFrameWnd* CreateMainFrame();
