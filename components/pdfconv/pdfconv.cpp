#include "components/pdfconv/pdfconv.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {

QString& helperFolder()
{
    static QString folder;
    return folder;
}

int g_timeLimit = kPdfConvDefaultTimeLimit;
bool g_lastCrashed = false;
// The helper of the call now waiting, and whether it was cancelled.
QPointer<QProcess> g_running;
bool g_cancelled = false;

QString helperPath()
{
    QString folder = helperFolder();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("orvanta-pdfconv");
}

QString decodeArg(const char* s)
{
    return s ? QFile::decodeName(s) : QString();
}

QByteArray passwordArg(const char* s)
{
    return QByteArray(s ? s : "");
}

struct HelperRun {
    int error = kPdfConvOk;   // kPdfConvOk when the helper ended by itself
    int exitCode = 0;
    QByteArray output;
};

// Runs the helper with the arguments and the passwords on its standard input,
// waits for it within the time limit, and ends it when the limit is reached or
// the wait is cancelled.
HelperRun runHelper(const QStringList& args, const QByteArray& pw1, const QByteArray& pw2)
{
    HelperRun r;
    g_lastCrashed = false;
    QProcess proc;
    // Its diagnostics (never the passwords) go where ours go.
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(helperPath(), args, QIODevice::ReadWrite);
    if (!proc.waitForStarted(5000)) {
        r.error = kPdfConvNoHelper;
        return r;
    }
    QByteArray in = pw1 + '\0' + pw2 + '\0';
    proc.write(in);
    in.fill('\0');
    proc.closeWriteChannel();

    bool timedOut = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // Events keep flowing on the interface thread: the windows repaint and
        // a cancel button can end the wait.
        const QPointer<QProcess> previous = g_running;
        const bool previousCancelled = g_cancelled;
        g_running = &proc;
        g_cancelled = false;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&proc, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
            if (e == QProcess::Crashed || e == QProcess::FailedToStart)
                loop.quit();
        });
        limit.start(g_timeLimit);
        if (proc.state() != QProcess::NotRunning && !g_cancelled)
            loop.exec();
        const bool cancelled = g_cancelled;
        g_running = previous;
        g_cancelled = previousCancelled;
        if (cancelled) {
            proc.kill();
            proc.waitForFinished(5000);
            r.error = kPdfConvCancelled;
            return r;
        }
    } else if (!proc.waitForFinished(g_timeLimit)) {
        timedOut = proc.state() != QProcess::NotRunning;
    }
    if (timedOut && proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
        r.error = kPdfConvTimedOut;
        return r;
    }
    if (proc.state() != QProcess::NotRunning)
        proc.waitForFinished(5000);
    if (proc.exitStatus() != QProcess::NormalExit) {
        g_lastCrashed = true;
        r.error = kPdfConvNoHelper;
        return r;
    }
    r.exitCode = proc.exitCode();
    r.output = proc.readAllStandardOutput();
    return r;
}

} // namespace

void PdfConvSetHelperFolder(const QString& folder)
{
    helperFolder() = folder;
}

void PdfConvSetTimeLimit(int milliseconds)
{
    g_timeLimit = milliseconds > 0 ? milliseconds : kPdfConvDefaultTimeLimit;
}

void PdfConvCancel()
{
    if (g_running) {
        g_cancelled = true;
        g_running->kill();
    }
}

bool PdfConvLastCallCrashed()
{
    return g_lastCrashed;
}

int PdfConvCountPages(const QString& pdfPath, const QByteArray& password1, const QByteArray& password2, int* pError)
{
    if (pError)
        *pError = kPdfConvOk;
    if (pdfPath.isEmpty() || !QFileInfo(pdfPath).isFile()) {
        if (pError)
            *pError = kPdfConvUnreadable;
        return 0;
    }
    const HelperRun r = runHelper({QStringLiteral("count"), QFileInfo(pdfPath).absoluteFilePath()}, password1, password2);
    if (pError)
        *pError = r.error;
    if (r.error != kPdfConvOk || r.exitCode != kPdfConvOk)
        return 0;
    bool ok = false;
    const int count = r.output.trimmed().toInt(&ok);
    return ok && count >= -1 ? count : 0;
}

int PdfConvRenderPage(const QString& pdfPath, const QString& target, int page, double dpi,
                      const QByteArray& password1, const QByteArray& password2, QSizeF* pPagePoints)
{
    if (pPagePoints)
        *pPagePoints = QSizeF();
    if (pdfPath.isEmpty() || target.isEmpty() || !(dpi > 0.0))
        return kPdfConvBadArgument;
    if (!QFileInfo(pdfPath).isFile())
        return kPdfConvUnreadable;
    const HelperRun r = runHelper({QStringLiteral("render"), QFileInfo(pdfPath).absoluteFilePath(),
                                   QFileInfo(target).absoluteFilePath(), QString::number(page),
                                   QString::number(dpi, 'g', 17)},
                                  password1, password2);
    if (r.error != kPdfConvOk)
        return r.error;
    if (r.exitCode == kPdfConvOk && pPagePoints) {
        // The helper tells the page's size in points: "width height".
        const QList<QByteArray> parts = r.output.trimmed().split(' ');
        bool okW = false, okH = false;
        const double w = parts.value(0).toDouble(&okW), h = parts.value(1).toDouble(&okH);
        if (parts.size() == 2 && okW && okH && w > 0.0 && h > 0.0)
            *pPagePoints = QSizeF(w, h);
    }
    return r.exitCode;
}

extern "C" int _zd_func3(const char* pdfPath, const char* password1, const char* password2)
{
    if (!pdfPath)
        return 0;
    return PdfConvCountPages(decodeArg(pdfPath), passwordArg(password1), passwordArg(password2));
}

extern "C" int _zd_func1(const char* pdfPath, const char* outputFolder, int firstPage, int lastPage, int format,
                         int scale, const char* password1, const char* password2, int, int)
{
    if (!pdfPath || !outputFolder || format != kPdfConvBmp24 || firstPage != lastPage
        || scale < kPdfConvMinScale || scale > kPdfConvMaxScale)
        return kPdfConvBadArgument;
    const QString path = decodeArg(pdfPath);
    const QString folder = decodeArg(outputFolder);
    const QString target = PdfConvOutputPath(folder, path);
    if (target.isEmpty() || !QFileInfo(folder).isDir())
        return kPdfConvBadArgument;
    // The scale is a percentage of 96 dpi.
    return PdfConvRenderPage(path, target, firstPage, scale * 96.0 / 100.0, passwordArg(password1),
                             passwordArg(password2));
}
