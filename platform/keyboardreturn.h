#pragma once
// Where the keyboard was before a window or a list of the program took it
// for a while: a message box, a wait window, a toolbar box with its list.
// Once that one is done, the widget that had the keyboard has it again, and
// its window the server's focus: a window manager may give the focus to no
// window when the one that had it closes (it offers it to a wait window
// that is already going, say), and without one the server gives it to the
// screen itself. One owner for that fact, so that every caller gives it
// back the same way.
#include <QPointer>
#include <QWidget>

class KeyboardReturn {
public:
    KeyboardReturn();
    // Remembers the widget that has the keyboard now; while none has it (a
    // wait window that had it has gone), or one in a window already hidden
    // (a dialog just closed), the last one that had it in a window shown.
    void Remember();
    void Remember(QWidget* widget);
    // The widget remembered has the keyboard again, its window activated
    // when it is not the active one; FALSE, and nothing done, when it is
    // gone, hidden or disabled, or a modal window still blocks it.
    bool Restore();
    QWidget* Remembered() const { return m_widget; }
    void Forget() { m_widget = nullptr; }

private:
    QPointer<QWidget> m_widget;
};

// A widget that takes the keyboard for a moment only and then gives it back
// to the one that had it (a toolbar box with its list): an edit open where
// the keyboard was goes on afterwards rather than end.
void MarkHandsKeyboardBack(QWidget* widget);
// The widget, or one it belongs to (a box's list belongs to the box), is one.
bool HandsKeyboardBack(const QWidget* widget);

// Remembers at construction and gives back at destruction: around a modal
// window that takes the keyboard while it shows.
class KeyboardReturnScope {
public:
    KeyboardReturnScope() { m_return.Remember(); }
    ~KeyboardReturnScope() { m_return.Restore(); }
    KeyboardReturnScope(const KeyboardReturnScope&) = delete;
    KeyboardReturnScope& operator=(const KeyboardReturnScope&) = delete;

private:
    KeyboardReturn m_return;
};
