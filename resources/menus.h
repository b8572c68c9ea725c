#pragma once
// Menus, accelerators, toolbar button lists and toolbar pictures of the
// program. Menu items and buttons are the frame's command actions, so one
// command has one action wherever it shows, and its update handler serves all.
#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <vector>
#include "platform/wintypes.h"

class CFrameWnd;
class QMenu;
class QMenuBar;
class QWidget;

// One entry of a menu: a command (id and text), a separator (id 0, no text,
// no items) or a pop-up (id 0, a text and items).
struct MenuEntry {
    UINT id = 0;
    QString text;
    std::vector<MenuEntry> items;
    bool IsSeparator() const { return id == 0 && text.isEmpty() && items.empty(); }
    bool IsPopup() const { return id == 0 && !items.empty(); }
};

// The menus by resource id (128 the main menu, 151 the layout view's context
// menu); an empty list for an unknown id. Each top entry is a pop-up.
const std::vector<MenuEntry>& GetMenuResource(UINT menuId);
// The menu text of a command as the menus carry it; empty when no menu has it.
QString GetCommandMenuText(UINT id);

// Fills the menu bar with the main menu; every pop-up is tracked by the frame
// (update handlers before it opens).
void BuildMainMenu(CFrameWnd* frame, QMenuBar* bar);
// The pop-up at index of a menu resource, as a new menu owned by parent;
// null when there is none.
QMenu* LoadPopupMenu(CFrameWnd* frame, UINT menuId, int index, QWidget* parent);

struct Accelerator {
    UINT id;
    QKeySequence keys;
};
// The main frame's accelerator table.
const std::vector<Accelerator>& GetAccelerators();
// Binds the accelerators to the frame's command actions (active while the
// frame's window is active).
void InstallAccelerators(CFrameWnd* frame);

// The status-bar prompt and the tool tip of a command: the prompt string's
// first and second line; without a prompt the menu text without its mnemonic
// and its accelerator.
QString GetCommandPrompt(UINT id);
QString GetCommandToolTip(UINT id);

// The colour of a command of the colour pop-up (ID_COLOR_PALETTE_BLACK to
// ID_COLOR_OTHER, whose texts are the string table's): its palette colour;
// windowText for ID_COLOR_WINDOWTEXT, ID_COLOR_OTHER and any other id.
COLORREF GetColorCommandColor(UINT id, COLORREF windowText);

// Button lists of the toolbars by bar id, in order, 0 for a separator slot.
const std::vector<UINT>& GetToolbarButtons(UINT barId);
// The 16 x 16 picture of a toolbar button, drawn by the program; a null icon
// for an id without one.
QIcon GetToolbarIcon(UINT id);
