#include "tests/common/screensession.h"
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace {

// The program of a sanitizer's build reports a crash itself.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
constexpr bool kSanitizedBuild = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitizedBuild = false;
#endif

QString Find(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The built program, or the other build of it (a sanitizer's) that
// ORV_TEST_PROGRAM names.
QString BuiltProgram()
{
    const QString other = qEnvironmentVariable("ORV_TEST_PROGRAM");
    return other.isEmpty() ? QStringLiteral(ORV_BIN_DIR "/orvanta") : other;
}

// Between two looks at a condition that another process brings about.
void Pause()
{
    QThread::msleep(30);
}

void End(std::unique_ptr<QProcess>& p)
{
    if (!p)
        return;
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
    }
}

} // namespace

ScreenSession::ScreenSession(QSize screen, Manager manager) : m_size(screen), m_manager(manager)
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon"})
        if (Find(tool).isEmpty()) {
            m_why = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            return;
        }
    // The session bus starts the accessibility bus through it.
    if (!QFileInfo(QStringLiteral("/usr/libexec/at-spi-bus-launcher")).isExecutable()) {
        m_why = QStringLiteral("at-spi2-core is not installed");
        return;
    }
    for (const char* sub : {"config", "data", "run"})
        QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(Path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!StartServer() || !StartBus())
        return;
    if (m_manager == Manager::Openbox) {
        StartWindowManager();
    } else {
        bool ok = false;
        XDo({QStringLiteral("key"), QStringLiteral("shift")}, &ok);
        if (!ok)
            m_why = QStringLiteral("xdotool cannot type on the screen");
        else
            StartMapSpy();
    }
}

ScreenSession::~ScreenSession()
{
    ReportDeath();
    End(m_program);
    End(m_mapSpy);
    End(m_focusSpy);
    End(m_wm);
    End(m_bus);
    End(m_server);
}

QString ScreenSession::Path(const QString& name) const
{
    return m_dir.filePath(name);
}

QProcessEnvironment ScreenSession::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));
    if (!m_busAddress.isEmpty()) {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    } else {
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }
    return env;
}

bool ScreenSession::StartServer()
{
    // A display of a random number, not the lowest free one: a server of
    // another session that ends just as this one takes its number removes
    // the socket this one has just made, and the program cannot connect.
    // The server writes the number once it accepts connections; one whose
    // number is taken ends, and another number is tried. It never resets: a
    // server resets as its last client leaves, and drops a client that
    // connects meanwhile; without a window manager each xdotool that looks
    // for the program's window is the last client as it leaves, and the
    // program starting then could not connect.
    QString why;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int wanted = 1000 + int(QRandomGenerator::global()->bounded(30000));
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::SeparateChannels);
        m_server->start(Find("Xvfb"), {QStringLiteral(":%1").arg(wanted), QStringLiteral("-displayfd"), QStringLiteral("1"),
                                       QStringLiteral("-noreset"),
                                       QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                       QStringLiteral("0"),
                                       QStringLiteral("%1x%2x24").arg(m_size.width()).arg(m_size.height())});
        QByteArray line;
        QDeadlineTimer deadline(30000);
        while (!line.contains('\n') && !deadline.hasExpired() && m_server->waitForReadyRead(int(deadline.remainingTime())))
            line += m_server->readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        if (ok) {
            m_display = QStringLiteral(":%1").arg(number);
            return true;
        }
        why = QString::fromLocal8Bit(m_server->readAllStandardError());
        End(m_server);
    }
    m_why = QStringLiteral("set-up: Xvfb did not start: ") + why;
    return false;
}

bool ScreenSession::StartBus()
{
    // The bus writes its address once it accepts connections; the services
    // it starts (the accessibility bus) get the session's folders, screen
    // included.
    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessEnvironment(Environment());
    m_bus->setProcessChannelMode(QProcess::SeparateChannels);
    m_bus->start(Find("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                       QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1")});
    QByteArray line;
    QDeadlineTimer deadline(30000);
    while (!line.contains('\n') && !deadline.hasExpired() && m_bus->waitForReadyRead(int(deadline.remainingTime())))
        line += m_bus->readAllStandardOutput();
    m_busAddress = QString::fromLocal8Bit(line).trimmed();
    if (m_busAddress.isEmpty()) {
        m_why = QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(m_bus->readAllStandardError());
        return false;
    }
    return true;
}

bool ScreenSession::StartWindowManager()
{
    // openbox runs its start-up command once it manages the screen.
    const QString ready = Path(QStringLiteral("wm-ready"));
    m_wm = std::make_unique<QProcess>();
    m_wm->setProcessEnvironment(Environment());
    m_wm->setProcessChannelMode(QProcess::MergedChannels);
    m_wm->start(Find("openbox"), {QStringLiteral("--startup"), QStringLiteral("touch %1").arg(ready)});
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(ready)) {
        if (deadline.hasExpired() || m_wm->state() == QProcess::NotRunning) {
            m_why = QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(m_wm->readAll());
            return false;
        }
        m_wm->waitForReadyRead(30);
    }
    if (!SettleKeyboard())
        return false;
    // openbox names the window it gives the focus on the root window; xprop
    // prints each change, however briefly a window held it.
    m_focusSpy = std::make_unique<QProcess>();
    m_focusSpy->setProcessEnvironment(Environment());
    m_focusSpy->start(Find("xprop"), {QStringLiteral("-root"), QStringLiteral("-spy"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    if (!m_focusSpy->waitForReadyRead(30000)) {
        m_why = QStringLiteral("xprop does not watch the focus");
        return false;
    }
    return true;
}

QStringList ScreenSession::FocusHistory()
{
    static const QRegularExpression window(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    if (m_focusSpy)
        m_focusSeen += ReadSoFar(*m_focusSpy);
    QStringList windows;
    for (const QString& line : QString::fromLocal8Bit(m_focusSeen).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = window.match(line);
        if (m.hasMatch() && m.captured(1).toULongLong(nullptr, 16) != 0)
            windows << QString::number(m.captured(1).toULongLong(nullptr, 16));
    }
    return windows;
}

bool ScreenSession::StartMapSpy()
{
    // The helper watches the screen once it says so: a window that comes up
    // after that is noted, however soon it goes.
    m_mapSpy = std::make_unique<QProcess>();
    m_mapSpy->setProcessEnvironment(Environment());
    m_mapSpy->start(QStringLiteral(ORV_TEST_BIN_DIR "/orv_screengrab"), {QStringLiteral("--maps")});
    QDeadlineTimer deadline(30000);
    while (!m_mapsSeen.contains("ready\n") && !deadline.hasExpired() &&
           m_mapSpy->waitForReadyRead(int(deadline.remainingTime())))
        m_mapsSeen += m_mapSpy->readAllStandardOutput();
    if (!m_mapsSeen.contains("ready\n")) {
        m_why = QStringLiteral("the screen's windows cannot be watched");
        return false;
    }
    return true;
}

QStringList ScreenSession::ShownHistory()
{
    if (m_mapSpy)
        m_mapsSeen += ReadSoFar(*m_mapSpy);
    QStringList windows;
    for (const QByteArray& line : m_mapsSeen.split('\n'))
        if (line.startsWith("map "))
            windows << QString::fromLatin1(line.mid(4));
    return windows;
}

bool ScreenSession::SettleKeyboard()
{
    // The first key xdotool sends after openbox has started changes the
    // server's keyboard map once; openbox then lets go of its key bindings
    // and takes them again one by one, and a binding of its own (Alt+F4)
    // pressed meanwhile goes to the focused window as a plain key. So a key
    // that does nothing goes first, and the session waits for openbox to
    // answer a request sent after it (one desktop more, then as many as
    // before): it handles its events in turn, the new map before the request.
    bool ok = false;
    XDo({QStringLiteral("key"), QStringLiteral("shift")}, &ok);
    const int desktops = XDo({QStringLiteral("get_num_desktops")}).toInt();
    if (!ok || desktops < 1) {
        m_why = QStringLiteral("xdotool cannot type on the screen");
        return false;
    }
    for (const int count : {desktops + 1, desktops}) {
        XDo({QStringLiteral("set_num_desktops"), QString::number(count)});
        QDeadlineTimer deadline(30000);
        while (XDo({QStringLiteral("get_num_desktops")}).toInt() != count) {
            if (deadline.hasExpired()) {
                m_why = QStringLiteral("openbox did not take the keyboard's map");
                return false;
            }
            Pause();
        }
    }
    return true;
}

void ScreenSession::SetProgramVariable(const QString& name, const QString& value)
{
    m_programVariables.insert(name, value);
}

bool ScreenSession::StartProgram(const QStringList& args)
{
    return StartProgramAt(BuiltProgram(), args);
}

bool ScreenSession::StartProgramAt(const QString& program, const QStringList& args)
{
    StopProgram();
    m_output.clear();
    m_program = ProgramProcess();
    m_deathReported = false;
    m_program->start(program, args);
    return m_program->waitForStarted(30000);
}

std::unique_ptr<QProcess> ScreenSession::StartAnotherInstance(const QStringList& args)
{
    std::unique_ptr<QProcess> p = ProgramProcess();
    p->start(BuiltProgram(), args);
    if (!p->waitForStarted(30000))
        return nullptr;
    return p;
}

std::unique_ptr<QProcess> ScreenSession::ProgramProcess()
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = Environment();
    env.insert(m_programVariables);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setWorkingDirectory(m_dir.path());
    if (!qEnvironmentVariable("ORV_TEST_PROGRAM").isEmpty()) {
        // The program starts no other program then (it would look for
        // update-mime-database): the thread sanitizer goes blind in a
        // threaded program that has forked.
        QDir(m_dir.path()).mkpath(QStringLiteral("nopath"));
        env.insert(QStringLiteral("PATH"), Path(QStringLiteral("nopath")));
    } else {
        const QString trace = QStringLiteral(ORV_TEST_BIN_DIR "/orv_crashtrace.so");
        if (!kSanitizedBuild && QFile::exists(trace))
            env.insert(QStringLiteral("LD_PRELOAD"), trace);
    }
    p->setProcessEnvironment(env);
    return p;
}

qint64 ScreenSession::ProgramId() const
{
    return m_program ? m_program->processId() : 0;
}

void ScreenSession::ReportDeath()
{
    if (m_deathReported || !m_program || ProgramRunning())
        return;
    m_output += m_program->readAll();
    // Died of a signal, or stopped by a sanitizer's report.
    if (m_program->exitStatus() != QProcess::CrashExit && !m_output.contains("Sanitizer"))
        return;
    m_deathReported = true;
    std::fprintf(stderr, "*** the program died; what it wrote:\n%s\n", m_output.constData());
}

void ScreenSession::StopProgram()
{
    ReportDeath();
    if (m_program) {
        // Ended here: no death to report.
        m_deathReported = true;
        End(m_program);
        m_output += m_program->readAll();
    }
}

bool ScreenSession::ProgramRunning() const
{
    // Without an event loop the process learns of its end only when asked.
    if (m_program && m_program->state() != QProcess::NotRunning)
        m_program->waitForFinished(0);
    return m_program && m_program->state() != QProcess::NotRunning;
}

QString ScreenSession::Output() const
{
    QByteArray out = m_output;
    if (m_program)
        out += m_program->peek(m_program->bytesAvailable());
    return QString::fromLocal8Bit(out);
}

int ScreenSession::ExitCode() const
{
    return m_program ? m_program->exitCode() : -1;
}

bool ScreenSession::WaitForProgramEnd(int timeoutMs)
{
    if (!m_program)
        return false;
    const bool ended = m_program->state() == QProcess::NotRunning || m_program->waitForFinished(timeoutMs);
    m_output += m_program->readAll();
    ReportDeath();
    return ended;
}

QString ScreenSession::XDo(const QStringList& args, bool* ok)
{
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(Find("xdotool"), args);
    const bool done = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
    if (ok)
        *ok = done && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString ScreenSession::WaitForWindow(const QString& titleRegex, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        bool ok = false;
        const QString ids = XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 titleRegex}, &ok);
        if (ok && !ids.isEmpty())
            return ids.section(QLatin1Char('\n'), 0, 0);
        if (!ProgramRunning())
            ReportDeath();
        if (deadline.hasExpired() || !ProgramRunning())
            return QString();
        Pause();
    }
}

bool ScreenSession::Keys(const QStringList& keys)
{
    bool ok = false;
    XDo(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys, &ok);
    return ok;
}

bool ScreenSession::BindKeys(const QString& text)
{
    QProcess bind;
    bind.setProcessEnvironment(Environment());
    bind.start(QStringLiteral(ORV_TEST_BIN_DIR "/orv_screengrab"), {QStringLiteral("--bind"), text});
    return bind.waitForFinished(30000) && bind.exitCode() == 0;
}

bool ScreenSession::Type(const QString& text, int delayMs)
{
    if (!BindKeys(text))
        return false;
    bool ok = false;
    XDo({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text}, &ok);
    return ok;
}

bool ScreenSession::Focus(const QString& win, int timeoutMs)
{
    if (!ProgramRunning())
        return false;
    const QString pid = QString::number(m_program->processId());
    QDeadlineTimer deadline(timeoutMs);
    QDeadlineTimer again(0);
    for (;;) {
        const QString focused = XDo({QStringLiteral("getwindowfocus")});
        if (focused == win)
            return true;
        if (deadline.hasExpired() || !ProgramRunning())
            return false;
        // While another window of the program holds the focus (a dialog, a
        // progress window) it keeps it: taken from it, the keys sent next
        // would reach a window that the program blocks. Otherwise the window
        // is asked for, and asked again when the window manager passed over
        // a request that came before the window could take the focus.
        const QStringList own = XDo({QStringLiteral("search"), QStringLiteral("--pid"), pid})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!own.contains(focused) && again.hasExpired()) {
            XDo({m_manager == Manager::Openbox ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), win});
            again.setRemainingTime(2000);
        }
        Pause();
    }
}

bool ScreenSession::HoldBack(Process p)
{
    const std::unique_ptr<QProcess>& proc = p == Process::WindowManager ? m_wm : m_program;
    return proc && proc->state() == QProcess::Running && ::kill(pid_t(proc->processId()), SIGSTOP) == 0;
}

bool ScreenSession::LetGo(Process p)
{
    const std::unique_ptr<QProcess>& proc = p == Process::WindowManager ? m_wm : m_program;
    return proc && proc->state() == QProcess::Running && ::kill(pid_t(proc->processId()), SIGCONT) == 0;
}

bool ScreenSession::OpenMenu(const QStringList& keys, int timeoutMs)
{
    if (!ProgramRunning())
        return false;
    const QString pid = QString::number(m_program->processId());
    const auto shown = [&] {
        return XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    };
    const qsizetype before = shown();
    if (!Keys(keys))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (shown() <= before) {
        if (deadline.hasExpired() || !ProgramRunning())
            return false;
        Pause();
    }
    return true;
}

QImage ScreenSession::Grab()
{
    const QString png = Path(QStringLiteral("grab.png"));
    QFile::remove(png);
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral(ORV_TEST_BIN_DIR "/orv_screengrab"), {png});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

QImage ScreenSession::GrabCursor(QPoint* pHotSpot)
{
    const QString png = Path(QStringLiteral("cursor.png"));
    QFile::remove(png);
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral(ORV_TEST_BIN_DIR "/orv_screengrab"), {QStringLiteral("--cursor"), png});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    QImage img(png);
    if (pHotSpot) {
        const QStringList hot = img.text(QStringLiteral("hotspot")).split(QLatin1Char(','));
        *pHotSpot = hot.size() == 2 ? QPoint(hot[0].toInt(), hot[1].toInt()) : QPoint(-1, -1);
    }
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage ScreenSession::GrabWhen(const std::function<bool(const QImage&)>& check, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QImage shot;
    for (;;) {
        shot = Grab();
        if ((!shot.isNull() && check(shot)) || deadline.hasExpired())
            return shot;
        Pause();
    }
}
