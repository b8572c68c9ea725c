// A window with a shortcut and, over it, an application-modal wait window
// that closes before the window manager gives it the focus, with the
// program's handling of the keyboard focus. The server's focus comes to the
// window while the wait window blocks it, and stays there once the wait
// window is gone; a shortcut is typed then: "shortcut: ran" is printed when
// it ran.
// With "answered": a modal dialog over the window, with the focus, is
// answered by its key; where the server has the focus the moment the dialog
// has gone, before the window manager could move it, is printed.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include "platform/typeahead.h"
#include "platform/xconnection.h"
#include "platform/xfocus.h"
#include "probeloop.h"

namespace {

void Pause(int ms)
{
    Until([] { return false; }, ms);
}

// Holds the server from the answer's key until the dialog has gone.
class HoldServer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!held && e->type() == QEvent::KeyPress && e->spontaneous()) {
            xcb_grab_server(XConnection());
            held = true;
            keyTime = uint32_t(static_cast<QKeyEvent*>(e)->timestamp());
            // The server's clock moves on past the key's time.
            QThread::msleep(20);
        }
        return QObject::eventFilter(watched, e);
    }
    bool held = false;
    uint32_t keyTime = 0;
};

int Answered(QMainWindow& window)
{
    QDialog dialog(&window);
    dialog.setWindowTitle(QStringLiteral("question"));
    dialog.setModal(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    if (!Until([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }))
        return 5;
    // The window manager takes no turn from the answer to the question of
    // the focus.
    HoldServer hold;
    qApp->installEventFilter(&hold);
    // A window to move the focus to afterwards.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setAttribute(Qt::WA_ShowWithoutActivating);
    other.show();
    if (!Until([&] { return other.windowHandle() && other.windowHandle()->isExposed(); }))
        return 8;
    int owner = -1, moved = -1;
    QObject::connect(&dialog, &QDialog::finished, [&] {
        xcb_connection_t* x = XConnection();
        owner = ServerFocusWindow(x) == xcb_window_t(window.winId());
        // The toolkit's next move of the focus, at the time of the event it
        // follows (the answer's key), still takes.
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, xcb_window_t(other.winId()), hold.keyTime);
        moved = ServerFocusWindow(x) == xcb_window_t(other.winId());
        xcb_ungrab_server(x);
        xcb_flush(x);
    });
    XDo({QStringLiteral("key"), QStringLiteral("Return")});
    if (!Until([&] { return owner >= 0; }))
        return 6;
    if (!hold.held)
        return 7;
    std::printf("focus after the answer: %s\n", owner ? "the window" : "elsewhere");
    std::printf("a move at the answer's time: %s\n", moved ? "taken" : "turned down");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    KeepTypeAheadForDialogs();
    KeepFocusWhereTheKeyboardIs();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("probe"));
    auto* action = new QAction(QStringLiteral("run"), &window);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    QObject::connect(action, &QAction::triggered, [] {
        std::printf("shortcut: ran\n");
        std::fflush(stdout);
    });
    window.addAction(action);
    window.resize(300, 200);
    window.show();
    if (!Until([&] { return window.isActiveWindow(); }))
        return 2;
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("answered"))
        return Answered(window);
    const QString main = QString::number(window.winId());
    // The wait window: it takes no focus the window manager could give it.
    auto* wait = new QDialog;
    wait->setWindowTitle(QStringLiteral("wait"));
    wait->setWindowModality(Qt::ApplicationModal);
    wait->setAttribute(Qt::WA_ShowWithoutActivating);
    wait->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    wait->show();
    if (!Until([&] { return wait->windowHandle() && wait->windowHandle()->isExposed(); }))
        return 3;
    // The focus leaves the window and comes back while the wait window
    // blocks it: the window hands it on, to no avail.
    XDo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(wait->winId())});
    Until([&] { return QGuiApplication::focusWindow() == wait->windowHandle(); }, 3000);
    XDo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
    Pause(1000);
    delete wait;
    Pause(500);
    if (XDo({QStringLiteral("getwindowfocus")}) != main)
        return 4;
    XDo({QStringLiteral("key"), QStringLiteral("ctrl+k")});
    Pause(1000);
    std::printf("focus window: %s\n", QGuiApplication::focusWindow() ? "the window" : "none");
    return 0;
}
