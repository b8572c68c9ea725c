#pragma once
// The table toolbar's zoom box and the combo class of the toolbars.
#include <QComboBox>
#include <QToolBar>
#include <functional>
#include "platform/keyboardreturn.h"
#include "platform/wintypes.h"

class CTableView;
class QTimer;

// A toolbar combo: its text is the chosen entry's, else what was typed;
// Enter is the box's own (it hands the focus on instead of reaching the
// frame).
class CBarComboBox : public QComboBox {
public:
    // A box for a number (a size, a zoom) takes what is typed into it as
    // the platform's number boxes do.
    explicit CBarComboBox(QWidget* parent = nullptr, bool bNumber = false);
    // The selected entry's text, or the edit text when none is selected.
    void GetComboText(QString& text) const;
    // Selects the entry equal to the text (bExact) or the first beginning
    // with it, without regard to case; else clears the selection and puts
    // the text into the edit field.
    void SetComboText(const QString& text, BOOL bExact);
    BOOL SetTextLimit(int n);
    // The box or one of its children has the focus.
    BOOL HasFocus() const;
    // Something was typed since the text was last set or chosen.
    bool IsTyped() const { return m_bTyped; }
    // An entry picked: the keyboard goes back to the widget of the window
    // that had it before the box took it (a cell, the layout, the in-place
    // editor). FALSE when the box no longer has it (it went elsewhere) or
    // that widget is gone.
    bool ReturnKeyboard();
    // The same, and when that widget is gone, the keyboard to the fallback;
    // nothing while the box no longer has the keyboard: it stays where it
    // went (the focus leaving the box applies what was typed in it).
    void ReturnKeyboardOr(QWidget* fallback);

    int m_nTextLimit = 0;
    BOOL m_bEnterPressed = FALSE;
    // What Enter does besides setting m_bEnterPressed (the frame: its own
    // flag and the focus to the layout view); without it the box lets the
    // focus go.
    std::function<void()> m_onEnter;
    // The drop-down list closed; focus loss.
    std::function<void()> m_onCloseUp;
    std::function<void()> m_onKillFocus;
    // The item height that the toolbar combos share.
    static int s_nItemHeight;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The composition's rectangles in the box's own pixels (Qt answers in
    // those of its text field, which stands right of an entry's icon): the
    // input method's window opens at the composition.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public:
    // The list opens on the entry that the box's text names.
    void showPopup() override;
    void hidePopup() override;

private:
    // The close-up once per closing of the list, with the entry picked.
    void CloseUp();
    bool m_bTyped = false;
    bool m_bCloseUpPending = false;
    KeyboardReturn m_keyboard;
};

// The decimal number at the start of the text (blanks skipped); 0 without
// digits.
int LeadingNumber(const QString& text);

// The toolbars' idle update: every 200 ms while the bar is shown.
QTimer* StartIdleUpdate(QToolBar* bar, std::function<void()> update);

class CZoomToolBar : public QToolBar {
public:
    explicit CZoomToolBar(QWidget* parent = nullptr);

    // The table view whose zoom the bar shows and sets.
    void SetTableViewSource(std::function<CTableView*()> source) { m_viewSource = std::move(source); }
    void PositionCombo();
    void UpdateZoomText();
    void ZoomIn();
    void ZoomOut();
    // The idle update: the box is enabled with table data and follows the
    // zoom unless the user is typing in it.
    void OnUpdateCmdUI();
    void OnZoomCloseUp();
    // Focus loss applies what was typed; a box left as it was shown (the
    // focus only passing through) keeps its text without a message.
    void OnZoomKillFocus();

    CBarComboBox* m_wndZoomCombo;
    int m_nCharWidth = 0;
    int m_nCharHeight = 0;
    // The frame's flag set when a refused value was put back.
    BOOL* m_pComboEnterPressed = nullptr;

    static constexpr int s_zoomPresets[7] = {300, 200, 150, 100, 75, 50, 25};

private:
    CTableView* View() const;
    std::function<CTableView*()> m_viewSource;
    bool m_bApplying = false;
    QTimer* m_idle;
};
