#pragma once
// The colour pop-up menu (sixteen palette colours, the window-text colour and
// "その他の色...") and the colour button that shows one colour.
#include <QMenu>
#include <QPushButton>
#include <functional>
#include "platform/wintypes.h"

class CColorMenu : public QMenu {
public:
    explicit CColorMenu(QWidget* parent = nullptr);
    // The colour of a command 32877..32893 (32893: the window-text colour).
    static COLORREF GetColor(UINT nId);
    // The command of a chosen item, 0 when none was chosen.
    static UINT GetCommand(QAction* action);
};

// Filled with its colour; no frame, focus or pressed state.
class CColorButton : public QPushButton {
public:
    explicit CColorButton(QWidget* parent = nullptr);
    COLORREF m_color = 0;

protected:
    void paintEvent(QPaintEvent*) override;
};

// Pops the colour menu up at the button's lower-left corner: a palette
// command goes to onMenu, a colour chosen through "その他の色..." to onColor.
void RunColorMenu(QWidget* pButton, const std::function<void(UINT)>& onMenu,
                  const std::function<void(COLORREF)>& onColor);
// The platform's colour dialog, opened on pInitial when given; FALSE when
// cancelled.
BOOL RunColorDialog(QWidget* parent, COLORREF* pChosen, const COLORREF* pInitial = nullptr);
