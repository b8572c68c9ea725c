/*
 * Runs a single-document program on Qt: an application object owns a template, which creates one
 * document and one frame on first use and reuses them for later files. Commands travel from the
 * frame through the active view, the document, the frame's own handlers and the application until
 * one takes them, and the same route answers whether a command is enabled. Documents and views
 * point at each other without ownership, and each side clears the other's pointer when it goes.
 * Opening depends on the modified flag, which tells the template whether a failed load had already
 * emptied the document.
 */
#include "platform/docview.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include "platform/archive.h"
#include "platform/filepath.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"

namespace {
// The framework's document messages in the string table.
constexpr UINT AFX_IDP_ASK_TO_SAVE = 61716;         // "%1 への変更を保存しますか?"
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 61668;  // "ﾌｧｲﾙを読み込むことができません。"
constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 61667;  // "ﾌｧｲﾙを保存することができません。"
} // namespace

namespace {
// Set by the CWinApp constructor and cleared by its destructor, so AfxGetApp returns null outside
// that lifetime.
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CFrameWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

// ---- CView

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    if (QWidget* w = GetWidget())
        w->update();
}

// ---- CDocument

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The views outlive the document here; without this their destructors would call RemoveView on
    // a deleted object.
    for (CView* v : m_viewList)
        v->m_pDocument = nullptr;
}

void CDocument::SetPathName(const QString& path, BOOL addToMRU)
{
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
    if (addToMRU && !path.isEmpty())
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path);
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    // The title reaches a window through its views, so a frame with no attached view keeps its old
    // title.
    for (CView* v : m_viewList)
        if (v->m_pFrame)
            v->m_pFrame->setWindowTitle(title);
}

void CDocument::AddView(CView* view)
{
    // Adding a view twice is harmless; a second entry would make UpdateAllViews notify it twice.
    if (std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
        return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    m_viewList.erase(std::remove(m_viewList.begin(), m_viewList.end(), view), m_viewList.end());
    view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // Iterates over a copy so that an OnUpdate that adds or removes views does not invalidate the
    // loop.
    for (CView* v : std::vector<CView*>(m_viewList))
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const QString& path)
{
    QFile f;
    // A file that cannot be opened fails before DeleteContents, so the present document stays
    // whole.
    if (OpenInputFile(f, path) != InputOpen::Opened) {
        ReportOpenFailure(path);
        return FALSE;
    }
    DeleteContents();
    // Marks the document as emptied. If loading fails from here on the flag stays set, and
    // CSingleDocTemplate::OpenDocumentFile reads it to tell this case from a file that never
    // opened. An override has to keep to the same convention.
    SetModifiedFlag(TRUE);
    try {
        CArchive ar(&f, CArchive::load);
        ar.m_pDocument = this;
        Serialize(ar);
    } catch (const CArchiveException&) {
        // Drops whatever was read before the exception, so no half-loaded contents remain.
        DeleteContents();
        ReportOpenFailure(path);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const QString& path)
{
    // The previous file is replaced only when everything was written.
    SafeFileWriter f(path);
    bool ok = f.open();
    if (ok) {
        try {
            // The archive's scope ends with the try block, so it is gone before commit() or
            // cancel() acts on the writer.
            CArchive ar(f.device(), CArchive::store);
            ar.m_pDocument = this;
            Serialize(ar);
        } catch (const CArchiveException&) {
            ok = false;
        }
    }
    if (ok)
        ok = f.commit();
    else
        f.cancel();
    // A failed save leaves the modified flag as it was, so the changes still count as unsaved.
    if (!ok) {
        ReportSaveFailure(path);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
}

// TRUE tells the caller that it may discard the contents: nothing was changed, the save succeeded,
// or the user declined to save. Cancel and a failed save give FALSE, as does Yes for a document
// without a path, for which nothing is written.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    switch (AfxMessageBox(LoadResString(AFX_IDP_ASK_TO_SAVE).arg(m_strTitle), MB_YESNOCANCEL)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return !m_strPathName.isEmpty() && OnSaveDocument(m_strPathName);
    default:
        return TRUE;
    }
}

void CDocument::ReportOpenFailure(const QString&)
{
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_ICONEXCLAMATION);
}

void CDocument::ReportSaveFailure(const QString&)
{
    AfxMessageBox(AFX_IDP_FAILED_TO_SAVE_DOC, MB_ICONEXCLAMATION);
}

// ---- CFrameWnd

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(200);
    // Stands in for idle processing: toolbar states are polled about five times a second once
    // LoadFrame has started the timer.
    QObject::connect(m_idleTimer, &QTimer::timeout, this, [this] { UpdateToolbars(); });
}

CFrameWnd::~CFrameWnd()
{
    // A window shown later must not take a frame that has gone as its owner.
    if (g_app && g_app->m_pMainWnd == this)
        g_app->m_pMainWnd = nullptr;
}

// On FALSE the frame is left partly built and its timer idle; the caller deletes it, as the
// template does.
BOOL CFrameWnd::LoadFrame(CDocument* doc)
{
    m_pDocument = doc;
    if (!OnCreate())
        return FALSE;
    if (!OnCreateClient(doc))
        return FALSE;
    m_idleTimer->start();
    return TRUE;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    for (CView* v : std::vector<CView*>(doc->GetViews()))
        v->OnInitialUpdate();
    if (makeVisible && !isVisible())
        show();
}

void CFrameWnd::AddView(CView* view, CDocument* doc)
{
    view->m_pFrame = this;
    if (doc)
        doc->AddView(view);
}

void CFrameWnd::SetActiveView(CView* view)
{
    if (view == m_pActiveView)
        return;
    CView* old = m_pActiveView;
    // Switched before the notifications, so both views already see the new active view when
    // OnActivateView runs.
    m_pActiveView = view;
    if (old)
        old->OnActivateView(FALSE, view, old);
    if (view)
        view->OnActivateView(TRUE, view, old);
    // The shortcuts of the buttons follow the view at once: a key pressed
    // right after the click into the other pane would meet the old pane's
    // disabled command until the idle update came.
    UpdateToolbars();
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    // Falls back to the frame's own document while no view is active or the active one is
    // detached.
    if (m_pActiveView && m_pActiveView->GetDocument())
        return m_pActiveView->GetDocument();
    return m_pDocument;
}

// With a null ui the command is executed; with a CCmdUI the same targets are only asked for its
// state. The first target to return TRUE ends the search, so a view can override a command of the
// document or the application.
BOOL CFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui)
{
    if (m_pActiveView && m_pActiveView->OnCmdMsg(id, ui))
        return TRUE;
    if (CDocument* doc = GetActiveDocument())
        if (doc->OnCmdMsg(id, ui))
            return TRUE;
    // The qualified call reaches the frame's own handlers; an unqualified one would recurse into
    // this method.
    if (CCmdTarget::OnCmdMsg(id, ui))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        if (app->OnCmdMsg(id, ui))
            return TRUE;
    return FALSE;
}

BOOL CFrameWnd::SendCommand(UINT id)
{
    // A command whose update handler disables it is not run, as a disabled
    // menu item or accelerator would not reach it.
    CCmdUI ui(id);
    UpdateCommandUI(id, &ui);
    // A command that no update handler answered is still sent on, although applyUI shows it as
    // disabled.
    if (ui.m_bHandled && !ui.m_bEnabled)
        return FALSE;
    return OnCmdMsg(id, nullptr);
}

void CFrameWnd::PostCommand(UINT id)
{
    // The command runs from the event loop, after the current handler has returned, and is dropped
    // if the frame has gone by then.
    QPointer<QMainWindow> self(this);
    QTimer::singleShot(0, this, [self, this, id] {
        if (self)
            SendCommand(id);
    });
}

void CFrameWnd::UpdateCommandUI(UINT id, CCmdUI* ui)
{
    OnCmdMsg(id, ui);
}

QAction* CFrameWnd::CommandAction(UINT id, const QString& text)
{
    // One action per id is shared by menus and toolbars, so its state and shortcuts stay the same
    // everywhere. A repeated call only changes the text, and an empty text keeps the present one.
    auto it = m_actions.find(id);
    if (it != m_actions.end()) {
        if (!text.isEmpty())
            it->second->setText(text);
        return it->second;
    }
    auto* a = new QAction(text, this);
    a->setObjectName(QString::number(id));
    a->setData(id);
    QObject::connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
    m_actions[id] = a;
    return a;
}

void CFrameWnd::applyUI(QAction* action, const CCmdUI& ui)
{
    // A command that no target knows is disabled, as the framework does.
    action->setEnabled(ui.m_bHandled && ui.m_bEnabled);
    // Check state and text change only when the handler set them, so other actions keep what they
    // were created with.
    if (ui.m_bCheckChanged) {
        action->setCheckable(true);
        action->setChecked(ui.m_nCheck != 0);
    }
    if (ui.m_bTextChanged)
        action->setText(ui.m_strText);
}

void CFrameWnd::updateAction(QAction* action, QMenu* menu)
{
    bool ok = false;
    const UINT id = action->data().toUInt(&ok);
    // Actions without a command id in their data are left untouched.
    if (!ok || id == 0)
        return;
    CCmdUI ui(id);
    ui.m_pMenu = menu;
    ui.m_pAction = menu ? action : nullptr;
    UpdateCommandUI(id, &ui);
    applyUI(action, ui);
}

void CFrameWnd::UpdateMenu(QMenu* menu)
{
    // Submenu entries and separators carry no command state; a submenu refreshes its items when it
    // pops up, if it was passed to TrackMenu.
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator())
            updateAction(a, menu);
}

void CFrameWnd::UpdateToolbars()
{
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (QAction* a : bar->actions())
            updateAction(a);
    }
}

void CFrameWnd::TrackMenu(QMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Runs first so that items it adds or replaces are included in the update that follows.
        OnInitMenuPopup(menu);
        UpdateMenu(menu);
    });
}

void CFrameWnd::DragAcceptFiles(BOOL accept)
{
    setAcceptDrops(accept != FALSE);
}

void CFrameWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CFrameWnd::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // Files are opened one after another into the same single document, so of several dropped
    // files the last one that loads remains.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            app->OpenDocumentFile(url.toLocalFile());
}

bool CFrameWnd::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // An accelerator's command is enabled as it is when its key comes, not
        // as the last idle update found it: Ctrl+S right after an edit saves it.
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is stripped so that a keypad key matches a shortcut defined without it.
        const QKeySequence pressed(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        for (const auto& [id, action] : m_actions)
            if (action->shortcuts().contains(pressed))
                updateAction(action);
    }
    return QMainWindow::event(event);
}

void CFrameWnd::closeEvent(QCloseEvent* event)
{
    // The first close event is refused and handed to OnClose, which may be cancelled by the
    // document. Once m_bClosing is set, later close events are accepted without asking again.
    if (m_bClosing) {
        event->accept();
        return;
    }
    event->ignore();
    OnClose();
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    m_bClosing = TRUE;
    // Stopped before the contents are deleted, so no timed update queries a closing document.
    m_idleTimer->stop();
    if (doc)
        doc->OnCloseDocument();
    close();
    if (QApplication::instance())
        QApplication::quit();
}

// ---- CSingleDocTemplate

// The resource id names the frame's menus and icons, which the program's frame
// builds itself.
CSingleDocTemplate::CSingleDocTemplate(UINT, DocFactory doc, FrameFactory frame)
    : m_docFactory(std::move(doc)), m_frameFactory(std::move(frame))
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The frame goes first, while the document its views may refer to still exists.
    delete m_pFrame;
    delete m_pOnlyDoc;
}

// An empty path starts a new document, any other path loads that file. Null means failure;
// document and frame remain for the next call unless the frame could not be built.
CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path, BOOL makeVisible)
{
    bool created = false;
    if (!m_pOnlyDoc) {
        m_pOnlyDoc = m_docFactory();
        m_pOnlyDoc->m_pDocTemplate = this;
        created = true;
    }
    CDocument* doc = m_pOnlyDoc;
    if (!m_pFrame) {
        m_pFrame = m_frameFactory();
        if (!m_pFrame || !m_pFrame->LoadFrame(doc)) {
            delete m_pFrame;
            m_pFrame = nullptr;
            // Only a document made by this call is removed; an earlier one is kept.
            if (created) {
                delete m_pOnlyDoc;
                m_pOnlyDoc = nullptr;
            }
            return nullptr;
        }
        if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd)
            app->m_pMainWnd = m_pFrame;
    }
    if (path.isEmpty()) {
        // The document's own new-document step may give it a title of its own.
        doc->SetTitle(QString());
        if (!doc->OnNewDocument())
            return nullptr;
    } else {
        const BOOL wasModified = doc->IsModified();
        // Cleared so that a set flag after a failure can only come from the load itself. If a
        // modified document meets an unreadable file, the flag is still FALSE afterwards and TRUE
        // is restored; if Serialize throws, it is TRUE and the document is started anew.
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(path)) {
            // The document said why. An untouched document keeps its state;
            // one that was emptied becomes a new document.
            if (!doc->IsModified())
                doc->SetModifiedFlag(wasModified);
            else
                doc->OnNewDocument();
            return nullptr;
        }
        // Set only after success, so a failed open does not give the document the path of a file
        // it does not hold.
        doc->SetPathName(path);
    }
    m_pFrame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}

// ---- CWinApp

CWinApp::CWinApp()
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    // Deleted while g_app is still set, so the frame's destructor can clear m_pMainWnd.
    delete m_pDocTemplate;
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run()
{
    // ExitInstance runs after a failed start too, but its result is then ignored and the exit code
    // is 1.
    if (!InitApplication() || !InitInstance()) {
        ExitInstance();
        return 1;
    }
    QApplication::exec();
    return ExitInstance();
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* tmpl)
{
    // The application owns the template; replacing it also destroys the old one's frame and
    // document.
    delete m_pDocTemplate;
    m_pDocTemplate = tmpl;
}

CDocument* CWinApp::OpenDocumentFile(const QString& path)
{
    if (!m_pDocTemplate)
        return nullptr;
    // A file that is already open is returned as it stands, not read again, so edits in memory
    // survive.
    if (CDocument* doc = m_pDocTemplate->GetDocument(); doc && IsSameFile(path, doc->GetPathName()))
        return doc;
    return m_pDocTemplate->OpenDocumentFile(path);
}

void CWinApp::OnFileNew()
{
    if (!m_pDocTemplate)
        return;
    // Asks about unsaved changes first, because the new document empties the same object.
    if (CDocument* doc = m_pDocTemplate->GetDocument(); doc && !doc->SaveModified())
        return;
    m_pDocTemplate->OpenDocumentFile(QString());
}
