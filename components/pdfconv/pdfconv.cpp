#include "components/pdfconv/pdfconv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <csignal>
#include <deque>
#include <mutex>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// The deadline of the read now going on (PdfConvReadScope), and how deep.
thread_local QDeadlineTimer g_readDeadline;
thread_local int g_readDepth = 0;

// A file the helper could not finish within the limit, as it was then: the
// same file unchanged is refused at once afterwards, so that the dialog's
// probes and the load that follows do not each wait out the limit again.
struct FileState {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileState& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
std::deque<FileState> g_tooSlow;  // under g_tooSlowLock: any thread may convert
std::mutex g_tooSlowLock;
constexpr size_t kTooSlowKept = 16;

bool stateOf(const QString& path, FileState* out)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *out = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return true;
}

bool knownTooSlow(const QString& path)
{
    FileState s;
    if (!stateOf(path, &s))
        return false;
    const std::lock_guard<std::mutex> hold(g_tooSlowLock);
    for (const FileState& t : g_tooSlow)
        if (t == s)
            return true;
    return false;
}

void rememberTooSlow(const QString& path)
{
    FileState s;
    if (!stateOf(path, &s) || knownTooSlow(path))
        return;
    const std::lock_guard<std::mutex> hold(g_tooSlowLock);
    g_tooSlow.push_back(s);
    if (g_tooSlow.size() > kTooSlowKept)
        g_tooSlow.pop_front();
}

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
// Ends the helper and whatever it started: its process group.
void endHelper(QProcess& proc)
{
    const qint64 pid = proc.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    proc.kill();
    proc.waitForFinished(5000);
}

HelperRun runHelper(const QString& pdfPath, const QStringList& args, const QByteArray& pw1, const QByteArray& pw2)
{
    HelperRun r;
    g_lastCrashed = false;
    // Within a read, every call has what is left of the read's limit.
    const int limitMs = g_readDepth > 0 ? int(g_readDeadline.remainingTime()) : g_timeLimit;
    if (limitMs <= 0 || knownTooSlow(pdfPath)) {
        rememberTooSlow(pdfPath);
        r.error = kPdfConvTimedOut;
        return r;
    }
    bool writeFailed = false;  // before proc: its end may still report
    QProcess proc;
    // Its diagnostics (never the passwords) go where ours go.
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper never outlives the program, however the program ends (a
    // kill, a crash): the kernel ends it with its parent. In a process group
    // of its own, so that a signal to the program's group (Ctrl+C in its
    // terminal) reaches the program, which ends it, and ending the group ends
    // all of it.
    const pid_t parent = ::getpid();
    proc.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have gone before the line above.
        if (::getppid() != parent)
            ::_exit(127);
    });
    QDeadlineTimer deadline(limitMs);
    proc.start(helperPath(), args, QIODevice::ReadWrite);
    if (!proc.waitForStarted(5000)) {
        r.error = kPdfConvNoHelper;
        return r;
    }
    QByteArray in = pw1 + '\0' + pw2 + '\0';
    // A helper that goes before reading the whole block (a pipe broken on
    // the way) must not pass for one that worked without the passwords.
    writeFailed = proc.write(in) != in.size();
    in.fill('\0');
    QObject::connect(&proc, &QProcess::errorOccurred, [&writeFailed](QProcess::ProcessError e) {
        if (e == QProcess::WriteError)
            writeFailed = true;
    });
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
        limit.start(std::max<qint64>(deadline.remainingTime(), 0));
        if (proc.state() != QProcess::NotRunning && !g_cancelled)
            loop.exec();
        const bool cancelled = g_cancelled;
        g_running = previous;
        g_cancelled = previousCancelled;
        if (cancelled) {
            endHelper(proc);
            r.error = kPdfConvCancelled;
            return r;
        }
    } else if (!proc.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
        timedOut = proc.state() != QProcess::NotRunning;
    }
    if (timedOut && proc.state() != QProcess::NotRunning) {
        endHelper(proc);
        rememberTooSlow(pdfPath);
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
    r.output = proc.readAllStandardOutput();
    // The helper's first line says it read both passwords to their ends.
    if (writeFailed || proc.bytesToWrite() > 0 || !r.output.startsWith(kPasswordsRead)) {
        r.output.clear();
        r.error = kPdfConvNoHelper;
        return r;
    }
    r.output.remove(0, qsizetype(std::strlen(kPasswordsRead)));
    r.exitCode = proc.exitCode();
    return r;
}

} // namespace

void PdfConvSetHelperFolder(const QString& folder)
{
    helperFolder() = folder;
}

void PdfConvTryAgain(const QString& pdfPath)
{
    FileState s;
    if (!stateOf(pdfPath, &s))
        return;
    const std::lock_guard<std::mutex> hold(g_tooSlowLock);
    g_tooSlow.erase(std::remove(g_tooSlow.begin(), g_tooSlow.end(), s), g_tooSlow.end());
}

void PdfConvSetTimeLimit(int milliseconds)
{
    g_timeLimit = milliseconds > 0 ? milliseconds : kPdfConvDefaultTimeLimit;
}

PdfConvReadScope::PdfConvReadScope()
{
    if (g_readDepth++ == 0)
        g_readDeadline = QDeadlineTimer(g_timeLimit);
}

PdfConvReadScope::~PdfConvReadScope()
{
    --g_readDepth;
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
    const HelperRun r = runHelper(pdfPath, {QStringLiteral("count"), QFileInfo(pdfPath).absoluteFilePath()},
                                  password1, password2);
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
    const HelperRun r = runHelper(pdfPath, {QStringLiteral("render"), QFileInfo(pdfPath).absoluteFilePath(),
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
