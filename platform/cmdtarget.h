#pragma once
// Commands: numbered as the program numbers them, offered along a route
// (active view, document, frame, application). Each handling class fills a
// table of (id, handler, update handler) in its constructor; entries added
// later (by a derived class) are looked up first, so they override.
#include <QString>
#include <functional>
#include <vector>
#include "platform/object.h"
#include "platform/wintypes.h"

class QAction;
class QMenu;

// What an update handler may change on the command's menu item or button.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) { m_bEnabled = on; m_bEnableChanged = true; }
    virtual void SetCheck(int check = 1) { m_nCheck = check; m_bCheckChanged = true; }
    virtual void SetText(const QString& text) { m_strText = text; m_bTextChanged = true; }

    UINT m_nID;
    bool m_bEnabled = true;
    int m_nCheck = 0;
    QString m_strText;
    bool m_bEnableChanged = false, m_bCheckChanged = false, m_bTextChanged = false;
    // Whether some target on the route had an entry for the command.
    bool m_bHandled = false;
    // While a menu is updated: the menu and the command's item in it (a
    // handler may add items after it, as the recent-file list does).
    QMenu* m_pMenu = nullptr;
    QAction* m_pAction = nullptr;
};

class CCmdTarget : public CObject {
public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI* ui)>;

    // Runs the command (ui == nullptr) or its update handler; TRUE when this
    // target has an entry for it.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* ui);

protected:
    void AddCommand(UINT id, std::function<void()> handler, UpdateHandler update = {});
    void AddCommandRange(UINT first, UINT last, Handler handler, UpdateHandler update = {});
    void AddUpdate(UINT id, UpdateHandler update);

private:
    struct Entry {
        UINT first, last;
        Handler handler;
        UpdateHandler update;
    };
    std::vector<Entry> m_commandTable;
};
