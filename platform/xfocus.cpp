#include "platform/xfocus.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QInputEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include "platform/xconnection.h"

namespace {

class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(xcb_connection_t* connection) : m_connection(connection) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->spontaneous() && IsInput(e->type()))
            if (const auto t = uint32_t(static_cast<QInputEvent*>(e)->timestamp()); t != 0)
                m_lastInput = t;
        // A dialog closed by the program (answered) and not by the window
        // manager's button.
        if (e->type() == QEvent::Close && !e->spontaneous())
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal() && dialog->isVisible())
                HandOnBeforeItCloses(dialog);
        // After the events of the closing have run: a modal window shown
        // in their place, or the focus the window manager moves, come first.
        if (e->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            QTimer::singleShot(0, this, [this] { Check(); });
        return QObject::eventFilter(watched, e);
    }

private:
    // The server gives the focus of a window that goes to none, or to the
    // window it was put in, till the window manager picks another: keys
    // typed meanwhile are lost before the program sees them (those typed on
    // after answering a question, say). So the dialog's owner has it before
    // the dialog goes, in the order of the requests.
    void HandOnBeforeItCloses(QDialog* dialog)
    {
        QWindow* window = dialog->windowHandle();
        QWindow* owner = window ? window->transientParent() : nullptr;
        if (!owner || !owner->handle() || !owner->isVisible())
            return;
        if (m_lastInput == 0 || ServerFocusWindow(m_connection) != xcb_window_t(window->winId()))
            return;
        // At the time of the key or click that answered: one of the server's
        // now would turn down the toolkit's own moves of the focus after it,
        // which carry the times of the events they follow.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(owner->winId()), m_lastInput);
        xcb_flush(m_connection);
    }

    static bool IsInput(QEvent::Type t)
    {
        switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }

    void Check()
    {
        if (QGuiApplication::focusWindow() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        const xcb_window_t focus = ServerFocusWindow(m_connection);
        if (focus == XCB_NONE)
            return;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (!w->handle() || !w->isVisible() || xcb_window_t(w->winId()) != focus)
                continue;
            xcb_focus_in_event_t in{};
            in.response_type = XCB_FOCUS_IN;
            in.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
            in.event = focus;
            in.mode = XCB_NOTIFY_MODE_NORMAL;
            xcb_send_event(m_connection, 0, focus, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&in));
            xcb_flush(m_connection);
            return;
        }
    }

    xcb_connection_t* m_connection;
    // The server time of the newest key or click delivered.
    uint32_t m_lastInput = 0;
};

}  // namespace

void KeepFocusWhereTheKeyboardIs()
{
    static FocusKeeper* installed = nullptr;
    xcb_connection_t* connection = XConnection();
    if (installed || !connection)
        return;
    installed = new FocusKeeper(connection);
    installed->setParent(qApp);
    qApp->installEventFilter(installed);
}
