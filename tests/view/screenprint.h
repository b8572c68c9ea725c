#pragma once
// A print of the real program to a raw queue of the private scheduler, as a
// person prints: Ctrl+P to the window, Return in the print dialog; the queue
// keeps the job in its spool folder as the program sent it.
#include <QDir>
#include <QString>
#include <QStringList>
#include <QThread>
#include "screenlook.h"
#include "tests/common/privatecups.h"

// The spooled file of the job, once the queue has completed it (whole then);
// empty when no dialog showed, no job completed before the deadline, or not
// exactly one new file came.
inline QString PrintByKeys(ScreenSession& s, const QString& win, const QString& queue, int timeoutMs = 120000)
{
    // Jobs of earlier tests of this process stay there: only a new one counts.
    const QStringList before = SpooledJobFiles();
    const int done = CompletedJobs(queue);
    if (done < 0)
        return QString();
    const QString dialog = KeysUntil(s, win, {QStringLiteral("ctrl+p")}, QStringLiteral("印刷|Print"));
    if (dialog.isEmpty() || !s.Focus(dialog) || !s.Keys({QStringLiteral("Return")}))
        return QString();
    return NewlySpooledJob(queue, before, done, [](int ms) { QThread::msleep(ms); }, timeoutMs);
}
