// A box in a window and, over it, a wait window that takes no focus of the
// program's own (as the PDF wait does), with the program's handling of typed
// keys. The server gives the wait window the keyboard, a key is typed, and
// the wait window goes before the key is read: what the box got is printed
// as "box: <text>".
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <functional>
#include "platform/typeahead.h"

namespace {

bool Until(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString XDo(const QStringList& args)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), args);
    xdo.waitForFinished(10000);
    return QString::fromLatin1(xdo.readAllStandardOutput()).trimmed();
}

} // namespace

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
    // Nothing here reads the key before the wait window is gone.
    XDo({QStringLiteral("key"), QStringLiteral("a")});
    delete wait;
    Until([&] { return !box->text().isEmpty(); });
    std::printf("box: %s\n", box->text().toUtf8().constData());
    return 0;
}
