#pragma once
// The main window: a splitter with the layout view left and the table view
// right, seven toolbars, the status bar, the two ruler bars, the window
// layouts, the bar toggles and the colour pop-up of the font bar.
#include <QMenu>
#include <QPointer>
#include <functional>
#include "app/framelayoutview.h"
#include "platform/docview.h"

class QDockWidget;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;


class CMainFrame : public CFrameWnd {
public:
    // Makes a view as a child of the splitter; null when it fails.
    using ViewFactory = std::function<CView*(QWidget* parent)>;
    CMainFrame(ViewFactory layoutView, ViewFactory tableView);
    ~CMainFrame() override;

    BOOL OnCreate() override;
    BOOL OnCreateClient(CDocument* doc) override;
    void OnInitMenuPopup(QMenu* menu) override;
    // The route, then the layout view for the commands the document hands
    // over to it (zoom, zoom tools, rulers) while another view is active, and
    // the table view for the table commands of the data menu.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

    // The window layouts and their check rules.
    void OnInitBars();
    void OnLayoutWindow();
    void OnTableWindow();
    void OnBothWindows();
    void OnSplitWindow();
    void OnColorButton();
    int GetClientWidth() const;
    int GetLayoutPaneWidth() const;

    // The saved arrangement of the bars under "BarState\".
    void SaveBarState();
    BOOL LoadBarState();

    QToolBar* GetToolBar(UINT barId) const;
    QDockWidget* GetHorzRulerBar() const { return m_wndHorzRuler; }
    QDockWidget* GetVertRulerBar() const { return m_wndVertRuler; }
    // Shows or hides a bar (toolbar, status bar or ruler) at once.
    void ShowControlBar(QWidget* bar, BOOL show);
    QStatusBar* GetStatusBar() const { return m_wndStatusBar; }
    // Panes 1 to 7 of the status bar (pane 0 is the message pane).
    void SetPaneText(int index, const QString& text);
    QString GetPaneText(int index) const;
    QSplitter* GetSplitter() const { return m_wndSplitter; }
    CView* GetLayoutView() const { return m_pLayoutView; }
    CView* GetTableView() const { return m_pTableView; }
    // The colour pop-up while it is open (tests).
    QMenu* GetColorMenu() const { return m_pColorMenu; }

    QSplitter* m_wndSplitter = nullptr;
    BOOL m_bShowObjectBar = TRUE, m_bShowFontBar = TRUE, m_bShowAlignBar = TRUE;
    QToolBar* m_wndFontBar = nullptr;
    BOOL m_bShowImageBar = TRUE, m_bShowDataBar = TRUE, m_bShowEditBar = TRUE, m_bShowToolBar = FALSE;
    BOOL m_bShowStatusBar = TRUE;
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QToolBar* m_wndDataBar = nullptr;
    QToolBar* m_wndImageBar = nullptr;
    QToolBar* m_wndObjectBar = nullptr;
    QToolBar* m_wndAlignBar = nullptr;
    QToolBar* m_wndEditBar = nullptr;
    QDockWidget* m_wndHorzRuler = nullptr;
    QDockWidget* m_wndVertRuler = nullptr;
    BOOL m_bComboMessageShown = FALSE;
    BOOL m_bComboEnterPressed = FALSE;

protected:
    void OnClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolBar* CreateToolBar(UINT barId, const QString& title);
    QDockWidget* CreateRulerBar(UINT barId, Qt::Orientation orientation);
    void SetLayoutPaneWidth(int width);
    void AddToggle(UINT id, QToolBar* bar, BOOL* flag);
    CFrameLayoutView* LayoutLink() const;
    void EndKeyboardSplit(bool accept);

    ViewFactory m_layoutFactory, m_tableFactory;
    CView* m_pLayoutView = nullptr;
    CView* m_pTableView = nullptr;
    std::vector<QLabel*> m_panes;
    QPointer<QMenu> m_pColorMenu;
    // The keyboard split (33052): the width it started from while it runs.
    bool m_bKeyboardSplit = false;
    int m_nSplitStartWidth = 0;
    // The layout command that stands (0 layout alone, 1 table alone, 2 both),
    // kept through resizes of the window; -1 after the split was moved.
    int m_nFixedLayout = -1;
    int FixedLayoutWidth() const;
};
