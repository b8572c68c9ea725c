#pragma once
// What the small probe programs share: waiting with their event loop
// running, and xdotool for what a person's keyboard and window manager do.
#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <functional>

inline bool Until(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline QString XDo(const QStringList& args)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), args);
    xdo.waitForFinished(10000);
    return QString::fromLatin1(xdo.readAllStandardOutput()).trimmed();
}
