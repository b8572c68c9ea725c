#include "platform/xfocus.h"
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include "platform/xconnection.h"
#include <cstdlib>

namespace {

class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(xcb_connection_t* connection) : m_connection(connection) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // After the events of the closing have run: a modal window shown
        // in their place, or the focus the window manager moves, come first.
        if (e->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            QTimer::singleShot(0, this, [this] { Check(); });
        return QObject::eventFilter(watched, e);
    }

private:
    void Check()
    {
        if (QGuiApplication::focusWindow() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        if (!reply)
            return;
        const xcb_window_t focus = reply->focus;
        free(reply);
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
