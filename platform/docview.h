#pragma once
// The document/view skeleton: a document with its path, title, modified flag
// and views; views; the frame window that routes commands; the single-document
// template that makes them; the application object.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <vector>
#include "platform/cmdtarget.h"
#include "platform/wintypes.h"

class CArchive;
class CDC;
class CDocument;
class CFrameWnd;
class CSingleDocTemplate;
class CWinApp;
class QMenu;
class QToolBar;
class QTimer;

// The document/view role of a view; the view's widget is whatever Qt widget
// the concrete view derives from as well.
class CView : public CCmdTarget {
public:
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual QWidget* GetWidget() = 0;
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC*) {}
    // The frame calls these when the view becomes or stops being the active one.
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {}
    CFrameWnd* GetParentFrame() const { return m_pFrame; }

protected:
    friend class CDocument;
    friend class CFrameWnd;
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    const QString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const QString& path, BOOL addToMRU = TRUE);
    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_viewList; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // The hooks the program's document overrides.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const QString& path);
    virtual BOOL OnSaveDocument(const QString& path);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive&) override {}
    // Asks to save a modified document; FALSE keeps it open.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame) { return SaveModified(); }
    // Report failures of the default open and save; the program's document
    // replaces these with its own messages.
    virtual void ReportOpenFailure(const QString& path);
    virtual void ReportSaveFailure(const QString& path);

    CSingleDocTemplate* m_pDocTemplate = nullptr;

protected:
    QString m_strPathName;
    QString m_strTitle;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_viewList;
};

// The main window. Menus and toolbars carry actions that stand for command
// ids; a command is offered to the active view, its document, the frame and
// the application in that order.
class CFrameWnd : public QMainWindow, public CCmdTarget {
public:
    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // Builds the frame for the document (OnCreate, then OnCreateClient).
    virtual BOOL LoadFrame(CDocument* doc);
    virtual BOOL OnCreate() { return TRUE; }
    virtual BOOL OnCreateClient(CDocument* doc) { return TRUE; }
    // After the document was loaded or made: views get OnInitialUpdate.
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);

    CView* GetActiveView() const { return m_pActiveView; }
    virtual void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const;
    // Views the frame made for its document.
    void AddView(CView* view, CDocument* doc);

    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    // Runs the command along the route now; TRUE when a target handled it.
    BOOL SendCommand(UINT id);
    // Runs it from the event loop.
    void PostCommand(UINT id);
    // The update handlers of the route for one id.
    void UpdateCommandUI(UINT id, CCmdUI* ui);

    // The action that stands for a command id (one per id, made on first use).
    QAction* CommandAction(UINT id, const QString& text = QString());
    // Runs the update handlers of every action of the menu (before it opens).
    void UpdateMenu(QMenu* menu);
    // Runs the update handlers of every toolbar action (the idle update).
    void UpdateToolbars();
    // Files dropped onto the frame are opened through the application.
    void DragAcceptFiles(BOOL accept = TRUE);

    // Menus call this before they open; the program's frame ends in-place
    // editing here.
    virtual void OnInitMenuPopup(QMenu* menu) {}
    // Connects a menu so that its items are updated before it opens.
    void TrackMenu(QMenu* menu);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The framework's close: asks the document, then closes.
    virtual void OnClose();
    BOOL m_bClosing = FALSE;

private:
    void applyUI(QAction* action, const CCmdUI& ui);
    void updateAction(QAction* action, QMenu* menu = nullptr);
    CView* m_pActiveView = nullptr;
    CDocument* m_pDocument = nullptr;
    std::map<UINT, QAction*> m_actions;
    QTimer* m_idleTimer = nullptr;
};

// One document, one frame, its views.
class CSingleDocTemplate : public CCmdTarget {
public:
    using DocFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    CSingleDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame);
    ~CSingleDocTemplate() override;

    // An empty path makes a new document. NULL when it failed (the document
    // already said why).
    virtual CDocument* OpenDocumentFile(const QString& path, BOOL makeVisible = TRUE);
    CDocument* GetDocument() const { return m_pOnlyDoc; }

private:
    DocFactory m_docFactory;
    FrameFactory m_frameFactory;
    CDocument* m_pOnlyDoc = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;
    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // InitApplication, InitInstance, the event loop, ExitInstance.
    virtual int Run();

    void AddDocTemplate(CSingleDocTemplate* tmpl);
    // A path that the document has open already gives that document, not
    // read again.
    virtual CDocument* OpenDocumentFile(const QString& path);
    // Documents that take a path (SetPathName) report it here.
    virtual void AddToRecentFileList(const QString& path) {}
    void OnFileNew();

    CFrameWnd* m_pMainWnd = nullptr;

protected:
    CSingleDocTemplate* m_pDocTemplate = nullptr;
};

CWinApp* AfxGetApp();
// The application's main window; null before it is made and after it goes.
CFrameWnd* AfxGetMainWnd();
