#include "platform/keyboardreturn.h"
#include <QApplication>
#include <QList>

namespace {

// The windows that had the keyboard, the latest first: each keeps the widget
// in it that had the keyboard last.
QList<QPointer<QWidget>>& Windows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void Took(QWidget* widget)
{
    if (!widget)
        return;
    QList<QPointer<QWidget>>& windows = Windows();
    windows.removeIf([&](const QPointer<QWidget>& w) { return !w || w == widget->window(); });
    windows.prepend(widget->window());
    if (windows.size() > 8)
        windows.removeLast();
}

void Track()
{
    static bool tracking = false;
    if (tracking || !qApp)
        return;
    tracking = true;
    Took(QApplication::focusWidget());
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { Took(now); });
}

// The widget that had the keyboard last in the latest window still shown
// (a dialog that had it may have gone since).
QWidget* LastFocus()
{
    for (const QPointer<QWidget>& w : std::as_const(Windows()))
        if (w && w->isVisible() && w->windowType() != Qt::Popup)
            return w->focusWidget() ? w->focusWidget() : w.data();
    return nullptr;
}

}  // namespace

namespace {
const char* const kHandsBack = "orvHandsKeyboardBack";
}

void MarkHandsKeyboardBack(QWidget* widget)
{
    widget->setProperty(kHandsBack, true);
}

bool HandsKeyboardBack(const QWidget* widget)
{
    // Up through the windows too: the list is a window of its box.
    for (; widget; widget = widget->parentWidget())
        if (widget->property(kHandsBack).toBool())
            return true;
    return false;
}

KeyboardReturn::KeyboardReturn()
{
    Track();
}

void KeyboardReturn::Remember()
{
    // A dialog just closed keeps its box as the toolkit's focus widget until
    // the server's word of the closing comes, though nothing can give the
    // keyboard back to it: the window under it is the one.
    QWidget* focus = QApplication::focusWidget();
    Remember(focus && focus->isVisible() ? focus : LastFocus());
}

void KeyboardReturn::Remember(QWidget* widget)
{
    m_widget = widget;
}

bool KeyboardReturn::Restore()
{
    QWidget* widget = m_widget;
    m_widget = nullptr;
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QWidget* window = widget->window();
    // The modal window that blocks it gives it back when it closes itself.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window && !modal->isAncestorOf(window))
        return false;
    if (QApplication::activeWindow() != window)
        window->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}
