// A box in a window and, over it, a wait window that takes no focus of the
// program's own (as the PDF wait does), with the program's handling of typed
// keys. The server gives the wait window the keyboard, a key is typed, and
// the wait window goes before the key is read: what the box got is printed
// as "box: <text>". Given "focused", the program has taken the wait window
// for its focus window when the key is typed.
#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include "platform/typeahead.h"
#include "probeloop.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    KeepTypeAheadForDialogs();
    QWidget window;
    window.setWindowTitle(QStringLiteral("probe"));
    auto* box = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(box);
    window.resize(300, 100);
    window.show();
    if (!Until([&] { return window.isActiveWindow(); }))
        return 2;
    box->setFocus();
    auto* wait = new QProgressDialog(QStringLiteral("wait"), QString(), 0, 0);
    wait->setAttribute(Qt::WA_ShowWithoutActivating);
    wait->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    wait->show();
    if (!Until([&] { return wait->windowHandle() && wait->windowHandle()->isExposed(); }))
        return 3;
    const QString id = QString::number(wait->winId());
    XDo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    if (XDo({QStringLiteral("getwindowfocus")}) != id)
        return 4;
    // With "focused", the program has taken the wait window for its focus
    // window too: when it goes, no window has the focus for a while.
    if (argc > 1 && qstrcmp(argv[1], "focused") == 0 &&
        !Until([&] { return QGuiApplication::focusWindow() == wait->windowHandle(); }))
        return 5;
    // Nothing here reads the key before the wait window is gone.
    XDo({QStringLiteral("key"), QStringLiteral("a")});
    delete wait;
    Until([&] { return !box->text().isEmpty(); });
    std::printf("box: %s\n", box->text().toUtf8().constData());
    return 0;
}
