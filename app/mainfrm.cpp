#include "app/mainfrm.h"
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include "app/fontbar.h"
#include "app/layboarddoc.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "resources/menus.h"
#include "resources/resource.h"
#include "table/tableview.h"
#include "table/zoomtoolbar.h"

namespace {

const QString kEnviron = QStringLiteral("Environ");
const QString kStatusBarEntry = QStringLiteral("View_StatusBar");
// The bar state: one binary value in the section under the "BarState\" prefix.
const QString kBarStateSection = QStringLiteral("BarState\\-Summary");
const QString kBarStateEntry = QStringLiteral("Layout");
const QString kStatusBarStateEntry = QStringLiteral("StatusBar");
constexpr int kBarStateVersion = 1;
constexpr int kRulerThickness = 16;
const char* kColorMenuProperty = "orvColorMenu";

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QIcon Swatch(UINT id, COLORREF color, COLORREF windowText)
{
    QPixmap pm(40, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (id == ID_COLOR_OTHER) {
        // Strips of the bright colours, red to white, then the window-text
        // colour, as the "other colours" entry shows.
        const int w = 39 / 8;
        for (int i = 0; i < 8; ++i) {
            const COLORREF c = GetColorCommandColor(ID_COLOR_RED + UINT(i), windowText);
            p.setBrush(ToQColor(c));
            p.drawRect(w * i, 0, w, 11);
        }
    } else {
        p.setBrush(ToQColor(color));
        p.drawRect(0, 0, 39, 11);
    }
    return QIcon(pm);
}

} // namespace

CMainFrame::CMainFrame(ViewFactory layoutView, ViewFactory tableView)
    : m_layoutFactory(std::move(layoutView)), m_tableFactory(std::move(tableView))
{
    setObjectName(QStringLiteral("CMainFrame"));
    m_bShowStatusBar = GetProfileInt(kEnviron, kStatusBarEntry, 1);

    AddCommand(ID_INIT_BARS, [this] { OnInitBars(); });
    const auto layoutCheck = [this](UINT id) {
        return [this, id](CCmdUI* ui) {
            const int w = GetLayoutPaneWidth(), cw = GetClientWidth();
            CFrameLayoutView* link = LayoutLink();
            const bool rulers = link && link->IsRulerShown();
            const bool alone = w > cw - (rulers ? 28 : 10);
            const bool half = w == cw / 2;
            const bool table = w < 2;
            switch (id) {
            case ID_LAYOUT_WINDOW: ui->SetCheck(alone); break;
            case ID_TABLE_WINDOW: ui->SetCheck(table); break;
            case ID_BOTH_WINDOWS: ui->SetCheck(half); break;
            default:
                ui->SetCheck(!half && !table && !(w > cw - (rulers ? 26 : 10)));
                break;
            }
        };
    };
    AddCommand(ID_LAYOUT_WINDOW, [this] { OnLayoutWindow(); }, layoutCheck(ID_LAYOUT_WINDOW));
    AddCommand(ID_TABLE_WINDOW, [this] { OnTableWindow(); }, layoutCheck(ID_TABLE_WINDOW));
    AddCommand(ID_BOTH_WINDOWS, [this] { OnBothWindows(); }, layoutCheck(ID_BOTH_WINDOWS));
    AddCommand(ID_SPLIT_WINDOW, [this] { OnSplitWindow(); }, layoutCheck(ID_SPLIT_WINDOW));
    AddCommand(ID_COLOR_BUTTON, [this] { OnColorButton(); });
    AddCommand(ID_APP_EXIT, [this] { close(); });

    // Bar toggles. The main toolbar's flag follows the bar's visibility, the
    // others follow whether the bar's window is visible; the status bar's item
    // shows its flag as it is.
    AddToggle(ID_VIEW_TOOLBAR, nullptr, &m_bShowToolBar);
    AddToggle(ID_VIEW_EDITBAR, nullptr, &m_bShowEditBar);
    AddToggle(ID_VIEW_IMAGEBAR, nullptr, &m_bShowImageBar);
    AddToggle(ID_VIEW_DATABAR, nullptr, &m_bShowDataBar);
    AddToggle(ID_VIEW_OBJECTBAR, nullptr, &m_bShowObjectBar);
    AddToggle(ID_VIEW_ALIGNBAR, nullptr, &m_bShowAlignBar);
    AddToggle(ID_VIEW_FONTBAR, nullptr, &m_bShowFontBar);
    AddCommand(
        ID_VIEW_STATUS_BAR,
        [this] {
            m_bShowStatusBar = !m_bShowStatusBar;
            ShowControlBar(m_wndStatusBar, m_bShowStatusBar);
        },
        [this](CCmdUI* ui) { ui->SetCheck(m_bShowStatusBar); });
}

CMainFrame::~CMainFrame()
{
    WriteProfileInt(kEnviron, kStatusBarEntry, m_bShowStatusBar);
}

void CMainFrame::AddToggle(UINT id, QToolBar*, BOOL* flag)
{
    AddCommand(
        id,
        [this, id, flag] {
            QToolBar* bar = nullptr;
            switch (id) {
            case ID_VIEW_TOOLBAR: bar = m_wndToolBar; break;
            case ID_VIEW_EDITBAR: bar = m_wndEditBar; break;
            case ID_VIEW_IMAGEBAR: bar = m_wndImageBar; break;
            case ID_VIEW_DATABAR: bar = m_wndDataBar; break;
            case ID_VIEW_OBJECTBAR: bar = m_wndObjectBar; break;
            case ID_VIEW_ALIGNBAR: bar = m_wndAlignBar; break;
            default: bar = m_wndFontBar; break;
            }
            *flag = !*flag;
            ShowControlBar(bar, *flag);
        },
        [this, id, flag](CCmdUI* ui) {
            QToolBar* bar = GetToolBar(id == ID_VIEW_TOOLBAR ? IDW_TOOLBAR_MAIN
                                       : id == ID_VIEW_EDITBAR ? IDW_TOOLBAR_EDIT
                                       : id == ID_VIEW_IMAGEBAR ? IDW_TOOLBAR_IMAGE
                                       : id == ID_VIEW_DATABAR ? IDW_TOOLBAR_DATA
                                       : id == ID_VIEW_OBJECTBAR ? IDW_TOOLBAR_OBJECT
                                       : id == ID_VIEW_ALIGNBAR ? IDW_TOOLBAR_ALIGN
                                                                : IDW_TOOLBAR_FONT);
            if (bar)
                *flag = !bar->isHidden();
            ui->SetCheck(*flag);
        });
}

QToolBar* CMainFrame::CreateToolBar(UINT barId, const QString& title)
{
    // The table toolbar carries the zoom box in its last slot.
    QToolBar* bar = barId == IDW_TOOLBAR_DATA    ? new CZoomToolBar(this)
                    : barId == IDW_TOOLBAR_FONT  ? new CFontBar(this)
                    : barId == IDW_TOOLBAR_IMAGE ? new CImageToolBar(this)
                                                 : new QToolBar(this);
    bar->setWindowTitle(title);
    bar->setObjectName(QString::number(barId));
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (UINT id : GetToolbarButtons(barId)) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QString text = GetCommandMenuText(id);
        QAction* a = CommandAction(id, text.isEmpty() ? GetCommandToolTip(id) : QString());
        a->setIcon(GetToolbarIcon(id));
        a->setIconVisibleInMenu(false);
        a->setToolTip(GetCommandToolTip(id));
        a->setStatusTip(GetCommandPrompt(id));
        bar->addAction(a);
        if (QWidget* button = bar->widgetForAction(a)) {
            button->setObjectName(QString::number(id));
            button->setFixedSize(24, 23);
        }
    }
    return bar;
}

QDockWidget* CMainFrame::CreateRulerBar(UINT barId, Qt::Orientation orientation)
{
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QString::number(barId));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    auto* body = new QWidget(dock);
    body->setAutoFillBackground(true);
    // A body without a size hint of its own gives the dock a negative
    // minimum along its free side: it is at least one pixel long.
    if (orientation == Qt::Horizontal) {
        body->setFixedHeight(kRulerThickness);
        body->setMinimumWidth(1);
    } else {
        body->setFixedWidth(kRulerThickness);
        body->setMinimumHeight(1);
    }
    dock->setWidget(body);
    return dock;
}

BOOL CMainFrame::OnCreate()
{
    BuildMainMenu(this, menuBar());
    InstallAccelerators(this);

    // Enter in a toolbar box hands the focus to the layout view, which
    // applies the entry.
    const auto comboEnter = [this] {
        m_bComboEnterPressed = TRUE;
        if (m_pLayoutView)
            m_pLayoutView->GetWidget()->setFocus();
    };
    m_wndToolBar = CreateToolBar(IDW_TOOLBAR_MAIN, QStringLiteral("ﾒｲﾝ ﾂｰﾙﾊﾞｰ"));
    m_wndEditBar = CreateToolBar(IDW_TOOLBAR_EDIT, QStringLiteral("編集 ﾂｰﾙﾊﾞｰ"));
    m_wndImageBar = CreateToolBar(IDW_TOOLBAR_IMAGE, QStringLiteral("背景画像ﾂｰﾙﾊﾞｰ"));
    if (auto* imageBar = dynamic_cast<CImageToolBar*>(m_wndImageBar)) {
        imageBar->PositionCombo();
        imageBar->SetDocumentSource([this] { return dynamic_cast<CLayboardDoc*>(GetActiveDocument()); });
        imageBar->SetViewSource([this] { return LayoutLink(); });
        imageBar->m_pComboMessageShown = &m_bComboMessageShown;
        imageBar->m_wndZoom->m_onEnter = comboEnter;
    }
    m_wndDataBar = CreateToolBar(IDW_TOOLBAR_DATA, QStringLiteral("ﾃﾞｰﾀﾂｰﾙﾊﾞｰ"));
    if (auto* zoomBar = dynamic_cast<CZoomToolBar*>(m_wndDataBar)) {
        zoomBar->PositionCombo();
        zoomBar->SetTableViewSource([this] { return dynamic_cast<CTableView*>(m_pTableView); });
        zoomBar->m_pComboEnterPressed = &m_bComboEnterPressed;
        zoomBar->m_wndZoomCombo->m_onEnter = comboEnter;
    }
    m_wndObjectBar = CreateToolBar(IDW_TOOLBAR_OBJECT, QStringLiteral("ｵﾌﾞｼﾞｪｸﾄﾂｰﾙﾊﾞｰ"));
    m_wndAlignBar = CreateToolBar(IDW_TOOLBAR_ALIGN, QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ整列ﾂｰﾙﾊﾞｰ"));
    m_wndFontBar = CreateToolBar(IDW_TOOLBAR_FONT, QStringLiteral("ﾌｫﾝﾄ ﾂｰﾙﾊﾞｰ"));
    m_wndFontBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    if (auto* fontBar = dynamic_cast<CFontBar*>(m_wndFontBar)) {
        fontBar->CenterCombos();
        fontBar->SetDocumentSource([this] { return dynamic_cast<CLayboardDoc*>(GetActiveDocument()); });
        fontBar->SetViewSource([this] { return LayoutLink(); });
        fontBar->m_pComboMessageShown = &m_bComboMessageShown;
        for (CBarComboBox* box : {static_cast<CBarComboBox*>(fontBar->m_wndFontName),
                                  static_cast<CBarComboBox*>(fontBar->m_wndFontSize)})
            box->m_onEnter = comboEnter;
    }

    // The status bar: the message pane and seven indicators whose texts set
    // their widths.
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QString::number(IDW_STATUS_BAR));
    setStatusBar(m_wndStatusBar);
    const UINT indicators[] = {ID_INDICATOR_IMAGESIZE, ID_INDICATOR_DPI, ID_INDICATOR_DATASIZE, ID_INDICATOR_KANA,
                               ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    for (UINT id : indicators) {
        auto* pane = new QLabel(LoadResString(id), m_wndStatusBar);
        pane->setObjectName(QString::number(id));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(pane->text()) + 6);
        // The lock states cannot be read on every desktop; their panes show
        // their names greyed, as an indicator that is off.
        if (id == ID_INDICATOR_KANA || id == ID_INDICATOR_CAPS || id == ID_INDICATOR_NUM || id == ID_INDICATOR_SCRL)
            pane->setEnabled(false);
        m_wndStatusBar->addPermanentWidget(pane);
        m_panes.push_back(pane);
    }
    m_wndStatusBar->showMessage(LoadResString(IDS_IDLE_PROMPT));
    QObject::connect(m_wndStatusBar, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            m_wndStatusBar->showMessage(LoadResString(IDS_IDLE_PROMPT));
    });

    m_wndVertRuler = CreateRulerBar(IDW_RULER_VERT, Qt::Vertical);
    m_wndHorzRuler = CreateRulerBar(IDW_RULER_HORZ, Qt::Horizontal);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndVertRuler);
    addDockWidget(Qt::TopDockWidgetArea, m_wndHorzRuler);
    setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);

    // Four rows at the top: main and edit; image and data; object and
    // alignment; the font bar.
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    addToolBar(Qt::TopToolBarArea, m_wndEditBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndImageBar);
    addToolBar(Qt::TopToolBarArea, m_wndDataBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndObjectBar);
    addToolBar(Qt::TopToolBarArea, m_wndAlignBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndFontBar);

    LoadBarState();
    return TRUE;
}

BOOL CMainFrame::OnCreateClient(CDocument* doc)
{
    m_wndSplitter = new QSplitter(Qt::Horizontal, this);
    m_wndSplitter->setObjectName(QString::number(IDW_PANE_FIRST));
    m_wndSplitter->setChildrenCollapsible(true);
    m_wndSplitter->setHandleWidth(3);
    m_wndSplitter->setOpaqueResize(true);
    QObject::connect(m_wndSplitter, &QSplitter::splitterMoved, this, [this] { m_nFixedLayout = -1; });
    // The panes keep the standing layout also when the splitter alone changes
    // its width (a ruler bar shown or hidden beside it).
    m_wndSplitter->installEventFilter(this);
    if (!m_layoutFactory || !m_tableFactory)
        return FALSE;
    m_pLayoutView = m_layoutFactory(m_wndSplitter);
    m_pTableView = m_pLayoutView ? m_tableFactory(m_wndSplitter) : nullptr;
    if (!m_pLayoutView || !m_pTableView)
        return FALSE;
    for (CView* v : {m_pLayoutView, m_pTableView}) {
        QWidget* w = v->GetWidget();
        w->setMinimumWidth(0);
        m_wndSplitter->addWidget(w);
        AddView(v, doc);
    }
    m_wndSplitter->setSizes({0, 0});
    setCentralWidget(m_wndSplitter);
    SetActiveView(m_pLayoutView);
    return TRUE;
}

CFrameLayoutView* CMainFrame::LayoutLink() const
{
    return dynamic_cast<CFrameLayoutView*>(m_pLayoutView);
}

QToolBar* CMainFrame::GetToolBar(UINT barId) const
{
    switch (barId) {
    case IDW_TOOLBAR_MAIN: return m_wndToolBar;
    case IDW_TOOLBAR_EDIT: return m_wndEditBar;
    case IDW_TOOLBAR_IMAGE: return m_wndImageBar;
    case IDW_TOOLBAR_DATA: return m_wndDataBar;
    case IDW_TOOLBAR_OBJECT: return m_wndObjectBar;
    case IDW_TOOLBAR_ALIGN: return m_wndAlignBar;
    case IDW_TOOLBAR_FONT: return m_wndFontBar;
    default: return nullptr;
    }
}

void CMainFrame::ShowControlBar(QWidget* bar, BOOL show)
{
    if (bar)
        bar->setVisible(show);
}

void CMainFrame::SetPaneText(int index, const QString& text)
{
    if (index == 0)
        m_wndStatusBar->showMessage(text);
    else if (index >= 1 && index <= int(m_panes.size()))
        m_panes[index - 1]->setText(text);
}

QString CMainFrame::GetPaneText(int index) const
{
    if (index == 0)
        return m_wndStatusBar->currentMessage();
    if (index >= 1 && index <= int(m_panes.size()))
        return m_panes[index - 1]->text();
    return QString();
}

void CMainFrame::SaveBarState()
{
    WriteProfileBinary(kBarStateSection, kBarStateEntry, saveState(kBarStateVersion));
    // Qt's state leaves the status bar out; it is part of the bar state here.
    WriteProfileInt(kBarStateSection, kStatusBarStateEntry, m_wndStatusBar && !m_wndStatusBar->isHidden());
}

BOOL CMainFrame::LoadBarState()
{
    QByteArray state;
    if (!GetProfileBinary(kBarStateSection, kBarStateEntry, &state))
        return FALSE;
    if (m_wndStatusBar)
        m_wndStatusBar->setVisible(GetProfileInt(kBarStateSection, kStatusBarStateEntry, 1) != 0);
    // A damaged or foreign state is refused by Qt and leaves the bars as they are.
    return restoreState(state, kBarStateVersion);
}

void CMainFrame::OnInitBars()
{
    LoadBarState();
    // The rulers are hidden after the state has been applied, so a state saved
    // with rulers shown does not bring them back at start; a document opened
    // meanwhile (named on the command line) that shows them keeps them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            CFrameLayoutView* link = LayoutLink();
            const BOOL shown = link && link->IsRulerShown();
            ShowControlBar(m_wndHorzRuler, shown);
            ShowControlBar(m_wndVertRuler, shown);
        },
        Qt::QueuedConnection);
    ShowControlBar(m_wndHorzRuler, FALSE);
    ShowControlBar(m_wndVertRuler, FALSE);
}

int CMainFrame::GetClientWidth() const
{
    return width();
}

int CMainFrame::GetLayoutPaneWidth() const
{
    if (!m_wndSplitter)
        return 0;
    const QList<int> sizes = m_wndSplitter->sizes();
    return sizes.isEmpty() ? 0 : sizes[0];
}

void CMainFrame::SetLayoutPaneWidth(int width)
{
    if (!m_wndSplitter)
        return;
    // Column 0 gets the width, clamped by the room the splitter has; column 1
    // the rest.
    const int room = std::max(0, m_wndSplitter->width() - m_wndSplitter->handleWidth());
    const int w = std::clamp(width, 0, room);
    m_wndSplitter->setSizes({w, room - w});
}

int CMainFrame::FixedLayoutWidth() const
{
    switch (m_nFixedLayout) {
    case 0: return GetClientWidth();
    case 1: return 0;
    default: return GetClientWidth() / 2;
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    CFrameWnd::resizeEvent(event);
    // A window that is maximised or resized after a layout command (the
    // window manager maximises the window after start-up opened a document)
    // keeps that layout rather than sharing the new width between the panes.
    if (m_nFixedLayout >= 0 && !m_bKeyboardSplit)
        SetLayoutPaneWidth(FixedLayoutWidth());
}

void CMainFrame::OnLayoutWindow()
{
    m_nFixedLayout = 0;
    SetLayoutPaneWidth(GetClientWidth());
    if (CFrameLayoutView* link = LayoutLink())
        link->OnFrameLayoutChanged(0);
}

void CMainFrame::OnTableWindow()
{
    m_nFixedLayout = 1;
    SetLayoutPaneWidth(0);
    if (CFrameLayoutView* link = LayoutLink())
        link->OnFrameLayoutChanged(1);
}

void CMainFrame::OnBothWindows()
{
    m_nFixedLayout = 2;
    SetLayoutPaneWidth(GetClientWidth() / 2);
    if (CFrameLayoutView* link = LayoutLink())
        link->OnFrameLayoutChanged(2);
}

void CMainFrame::OnSplitWindow()
{
    // The keyboard split: arrow keys move the split, Enter keeps it, Escape
    // goes back to where it was.
    if (m_bKeyboardSplit || !m_wndSplitter)
        return;
    m_bKeyboardSplit = true;
    m_nSplitStartWidth = GetLayoutPaneWidth();
    qApp->installEventFilter(this);
    QCursor::setPos(m_wndSplitter->mapToGlobal(QPoint(m_nSplitStartWidth + m_wndSplitter->handleWidth() / 2,
                                                      m_wndSplitter->height() / 2)));
}

void CMainFrame::EndKeyboardSplit(bool accept)
{
    m_bKeyboardSplit = false;
    qApp->removeEventFilter(this);
    if (!accept) {
        SetLayoutPaneWidth(m_nSplitStartWidth);
        return;
    }
    m_nFixedLayout = -1;
    if (CFrameLayoutView* link = LayoutLink())
        link->OnFrameLayoutChanged(3);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_wndSplitter && event->type() == QEvent::Resize) {
        // The splitter shares a new width out among its panes by their old
        // sizes; a standing layout is laid out again on the new width.
        const bool handled = static_cast<QObject*>(m_wndSplitter)->event(event);
        if (m_nFixedLayout >= 0 && !m_bKeyboardSplit)
            SetLayoutPaneWidth(FixedLayoutWidth());
        return handled;
    }
    if (m_bKeyboardSplit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int step = (key->modifiers() & Qt::ControlModifier) ? 1 : 8;
            switch (key->key()) {
            case Qt::Key_Left: SetLayoutPaneWidth(GetLayoutPaneWidth() - step); return true;
            case Qt::Key_Right: SetLayoutPaneWidth(GetLayoutPaneWidth() + step); return true;
            case Qt::Key_Return: case Qt::Key_Enter: EndKeyboardSplit(true); return true;
            case Qt::Key_Escape: EndKeyboardSplit(false); return true;
            default: return true;
            }
        }
        if (event->type() == QEvent::MouseButtonPress) {
            EndKeyboardSplit(true);
            return true;
        }
    }
    return CFrameWnd::eventFilter(watched, event);
}

void CMainFrame::OnColorButton()
{
    if (!m_wndFontBar)
        return;
    QAction* button = CommandAction(ID_COLOR_BUTTON);
    QWidget* w = m_wndFontBar->widgetForAction(button);
    if (!w)
        return;
    auto* menu = new QMenu(this);
    menu->setProperty(kColorMenuProperty, true);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const COLORREF windowText = [] {
        const QColor c = QApplication::palette().color(QPalette::WindowText);
        return RGB(c.red(), c.green(), c.blue());
    }();
    for (UINT id = ID_COLOR_PALETTE_BLACK; id <= ID_COLOR_OTHER; ++id) {
        QAction* a = menu->addAction(Swatch(id, GetColorCommandColor(id, windowText), windowText), LoadResString(id));
        a->setData(id);
        a->setObjectName(QString::number(id));
        QObject::connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
    }
    TrackMenu(menu);
    m_pColorMenu = menu;
    const QRect r = w->rect();
    menu->popup(w->mapToGlobal(QPoint(r.left(), r.bottom() + 1)));
}

void CMainFrame::OnInitMenuPopup(QMenu* menu)
{
    // Every menu ends in-place editing first, so its items and their update
    // handlers see the edit ended; the colour pop-up does not, so a colour can
    // still reach the text under edit.
    if (menu && menu->property(kColorMenuProperty).toBool())
        return;
    CFrameLayoutView* link = LayoutLink();
    if (link && GetActiveView() == m_pLayoutView && link->IsDirectEditing())
        link->EndDirectEdit();
}

BOOL CMainFrame::OnCmdMsg(UINT id, CCmdUI* ui)
{
    if (CFrameWnd::OnCmdMsg(id, ui))
        return TRUE;
    switch (id) {
    case ID_ZOOM_IN_TOOL: case ID_ZOOM_OUT_TOOL: case ID_ZOOM_ACTUAL: case ID_ZOOM_FIT: case ID_TOGGLE_RULERS:
        return m_pLayoutView && m_pLayoutView != GetActiveView() && m_pLayoutView->OnCmdMsg(id, ui);
    // The table commands of the data menu reach the table view also while
    // the layout is active.
    case ID_AUTOFIT_CELLS: case ID_CELL_SIZE: case ID_ITEM_NAME_ROW: case ID_TABLE_ZOOM_IN: case ID_TABLE_ZOOM_OUT:
    case ID_ENTER_DOWN: case ID_ENTER_RIGHT: case ID_ENTER_UP: case ID_ENTER_LEFT:
        return m_pTableView && m_pTableView != GetActiveView() && m_pTableView->OnCmdMsg(id, ui);
    default:
        return FALSE;
    }
}

void CMainFrame::OnClose()
{
    // Saved even when the close is then cancelled.
    SaveBarState();
    CFrameWnd::OnClose();
}
