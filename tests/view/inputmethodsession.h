#pragma once
// fcitx5 with mozc for the real program on its own X screen, as its users
// type Japanese: a D-Bus session bus of their own, Qt's fcitx plugin in the
// program, and dbus-monitor noting what the program and the input method say
// to each other (the compositions, the cursor rectangles); the candidate
// window is found on the X server. Besides, the box of the pixels of a
// rectangle that pass a test, where the candidate window belongs, and keys
// sent to the input method with the composition it answers.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include "screenlook.h"
#include "tests/common/screensession.h"

inline const char* const kMozcServer = "/usr/lib/mozc/mozc_server";

inline QString QtInputContextPlugin()
{
    return QLibraryInfo::path(QLibraryInfo::PluginsPath) +
           QStringLiteral("/platforminputcontexts/libfcitx5platforminputcontextplugin.so");
}

inline QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// One message on the bus as dbus-monitor shows it: its member, the numbers
// and the texts among its arguments, in order.
struct BusMessage {
    QString member;
    QList<qlonglong> numbers;
    QStringList texts;
    bool complete = false;
};

inline QList<BusMessage> ParseMonitor(const QByteArray& out)
{
    QList<BusMessage> messages;
    static const QRegularExpression member(QStringLiteral("member=(\\w+)"));
    static const QRegularExpression number(QStringLiteral("^\\s+(?:int32|uint32|int64|uint64) (-?\\d+)$"));
    static const QRegularExpression text(QStringLiteral("^\\s+string \"(.*)\"$"));
    // The monitor writes each message whole, its arrays and structures
    // closed: the last one read is whole too when its lines end there with
    // every bracket closed. (Waiting for the next message instead would wait
    // for ever when the one looked for is the last for a while.)
    int open = 0;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.at(0).isSpace()) {
            // A message begins; the one before it is whole.
            if (!messages.isEmpty())
                messages.last().complete = true;
            open = 0;
            const QRegularExpressionMatch m = member.match(line);
            messages.append(BusMessage{m.hasMatch() ? m.captured(1) : QString(), {}, {}, false});
        } else if (!messages.isEmpty()) {
            const QString bare = line.trimmed();
            if (bare.endsWith(QLatin1Char('[')) || bare.endsWith(QLatin1Char('{')))
                ++open;
            else if (bare == QLatin1String("]") || bare == QLatin1String("}"))
                --open;
            if (const QRegularExpressionMatch n = number.match(line); n.hasMatch())
                messages.last().numbers.append(n.captured(1).toLongLong());
            else if (const QRegularExpressionMatch t = text.match(line); t.hasMatch())
                messages.last().texts.append(t.captured(1));
        }
    }
    if (!messages.isEmpty() && out.endsWith('\n') && open == 0)
        messages.last().complete = true;
    return messages;
}

// fcitx5 with mozc on a D-Bus session bus of their own, for one screen. They
// run as an ordinary user: mozc's server refuses to run as root, so under
// root they run as "nobody", in a home folder of their own. dbus-monitor
// notes what the program and the input method say to each other.
class InputMethodSession {
public:
    // Whether the input method's state (mozc on or off) is each window's
    // own, or one for all windows (fcitx5's ShareInputState=All).
    enum class Sharing { PerWindow, All };
    explicit InputMethodSession(ScreenSession& screen, Sharing sharing = Sharing::PerWindow)
        : m_screen(screen), m_sharing(sharing)
    {
        m_why = Missing();
        if (Ok() && !MakeHome())
            m_why = QStringLiteral("the input method's home folder could not be made");
        if (Ok() && StartMozc() && StartBus() && StartInputMethod())
            StartMonitor();
    }
    ~InputMethodSession()
    {
        for (auto* p : {&m_monitor, &m_fcitx, &m_bus, &m_mozc})
            if (*p && (*p)->state() != QProcess::NotRunning) {
                (*p)->kill();
                (*p)->waitForFinished(10000);
            }
        EndServersOfTheHome();
    }

    bool Ok() const { return m_why.isEmpty(); }
    QString Why() const { return m_why; }
    QString BusAddress() const { return m_address; }

    // What the monitor has seen so far.
    QList<BusMessage> Messages()
    {
        if (m_monitor)
            m_seen += ReadSoFar(*m_monitor);
        return ParseMonitor(m_seen);
    }
    // The compositions the input method sent, oldest first (an empty one
    // ends a composition).
    QStringList Compositions()
    {
        QStringList texts;
        for (const BusMessage& m : Messages())
            if (m.complete && m.member == QLatin1String("UpdateFormattedPreedit"))
                texts.append(m.texts.join(QString()));
        return texts;
    }
    // The cursor rectangles the program told the input method of, in
    // screen pixels, oldest first.
    QList<QRect> CursorRects()
    {
        QList<QRect> rects;
        for (const BusMessage& m : Messages())
            if ((m.member == QLatin1String("SetCursorRect") || m.member == QLatin1String("SetCursorRectV2")) &&
                m.numbers.size() >= 4)
                rects.append(QRect(int(m.numbers[0]), int(m.numbers[1]), int(m.numbers[2]), int(m.numbers[3])));
        return rects;
    }
    int Seen() { return int(Messages().size()); }
    // The input method of the window with the focus back to the plain
    // keyboard (fcitx5-remote -c): TRUE once done.
    bool ToLatin()
    {
        const std::unique_ptr<QProcess> remote = Start(Tool("fcitx5-remote"), {QStringLiteral("-c")});
        return remote->waitForFinished(10000) && remote->exitStatus() == QProcess::NormalExit &&
               remote->exitCode() == 0;
    }
    // The input method stops answering, as under load, until Answer():
    // the keys the program gives it meanwhile wait in its queue.
    bool Stall() { return Signal(SIGSTOP); }
    bool Answer() { return Signal(SIGCONT); }
    // Waits until the input method has sent the composition (after the
    // messages counted in `after`).
    bool WaitForComposition(const QString& text, int after, int timeoutMs = 30000)
    {
        return WaitForMessage(after, timeoutMs, [&](const BusMessage& m) {
            return m.complete && m.member == QLatin1String("UpdateFormattedPreedit") && m.texts.join(QString()) == text;
        });
    }
    // Waits until the program has given the input method a key (after the
    // messages counted in `after`); a stalled one gets it all the same.
    bool WaitForKeyGiven(int after, int timeoutMs = 30000)
    {
        return WaitForMessage(after, timeoutMs,
                              [](const BusMessage& m) { return m.member == QLatin1String("ProcessKeyEvent"); });
    }
    // Waits until the input method says it has switched to the method
    // ("mozc", "keyboard-us"), after the messages counted in `after`.
    bool WaitForSwitch(const QString& method, int after, int timeoutMs = 10000)
    {
        return WaitForMessage(after, timeoutMs, [&](const BusMessage& m) {
            return m.complete && m.member == QLatin1String("CurrentIM") && m.texts.contains(method);
        });
    }
    // Waits until the last focus the program told of is a box's coming in:
    // keys sent before that go past the input method.
    bool WaitForFocusIn(int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const QList<BusMessage> all = Messages();
            for (auto it = all.crbegin(); it != all.crend(); ++it)
                if (it->member == QLatin1String("FocusIn") || it->member == QLatin1String("FocusOut")) {
                    if (it->member == QLatin1String("FocusIn"))
                        return true;
                    break;
                }
            if (deadline.hasExpired())
                return false;
            m_monitor->waitForReadyRead(50);
        }
    }
    // The candidate window while it shows; an empty rectangle otherwise.
    QRect CandidateWindow()
    {
        bool ok = false;
        const QString ids = m_screen.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral("^Fcitx5 Input Window$")},
                                         &ok);
        if (!ok || ids.isEmpty())
            return QRect();
        const QRect r = WindowGeometry(m_screen, ids.section(QLatin1Char('\n'), 0, 0));
        return r.width() > 1 && r.height() > 1 ? r : QRect();
    }

private:
    void Fail(const QString& why) { m_why = why; }
    bool WaitForMessage(int after, int timeoutMs, const std::function<bool(const BusMessage&)>& wanted)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const QList<BusMessage> all = Messages();
            for (int i = after; i < all.size(); ++i)
                if (wanted(all[i]))
                    return true;
            if (deadline.hasExpired())
                return false;
            m_monitor->waitForReadyRead(50);
        }
    }
    bool Signal(int sig)
    {
        return m_fcitx && m_fcitx->processId() > 0 && ::kill(pid_t(m_fcitx->processId()), sig) == 0;
    }
    // What the machine lacks for the session; empty when nothing. Finds the
    // user the input method runs as.
    QString Missing()
    {
        for (const char* tool : {"fcitx5", "fcitx5-remote", "dbus-daemon", "dbus-monitor", "dbus-send", "setpriv"})
            if (Tool(tool).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
        if (!QFile::exists(QString::fromLatin1(kMozcServer)))
            return QStringLiteral("mozc (fcitx5-mozc) is not installed");
        if (!QFile::exists(QtInputContextPlugin()))
            return QStringLiteral("Qt's fcitx plugin (fcitx5-frontend-qt6) is not installed");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        m_uid = geteuid();
        m_gid = getegid();
        if (m_uid == 0) {
            const passwd* pw = getpwnam("nobody");
            if (!pw)
                return QStringLiteral("no user nobody to run the input method as");
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
        }
        return QString();
    }
    QString Home() const { return m_dir.filePath(QStringLiteral("home")); }

    bool Own(const QString& path, QFile::Permissions perms)
    {
        return QFile::setPermissions(path, perms) && ::chown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0;
    }
    bool Write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && (f.close(), true) &&
               Own(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    }
    bool MakeHome()
    {
        // The session's folder is the test's; the home in it is the input
        // method user's, reachable through it.
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (!QFile::setPermissions(m_dir.path(), all | QFile::ExeGroup | QFile::ExeOther))
            return false;
        for (const char* sub : {"home", "home/run", "home/.config", "home/.config/fcitx5"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(sub));
            if (!QDir().mkpath(path) || !Own(path, all))
                return false;
        }
        // Mozc after the plain keyboard in the one group: the trigger key
        // (Ctrl+Space) switches to it. No popup tells the input method's name.
        return Write(Home() + QStringLiteral("/.config/fcitx5/profile"),
                     "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n"
                     "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                     "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n"
                     "[GroupOrder]\n0=Default\n") &&
               Write(Home() + QStringLiteral("/.config/fcitx5/config"),
                     QByteArray("[Hotkey/TriggerKeys]\n0=Control+space\n\n[Behavior]\nShowInputMethodInformation=False\n") +
                         (m_sharing == Sharing::All ? "ShareInputState=All\n" : "")) &&
               Write(m_dir.filePath(QStringLiteral("bus.conf")),
                     QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                    "<allow own=\"*\"/></policy>"
                                    // A desktop's session bus: the daemon's own defaults (128
                                    // pending replies per connection) are a system bus's. The
                                    // toolkit's plugin makes two calls per key; with more keys
                                    // than that on their way, the daemon answers the rest with an
                                    // error, which the plugin takes for keys to pass at once,
                                    // ahead of those the input method still has.
                                    "<limit name=\"max_incoming_bytes\">1000000000</limit>"
                                    "<limit name=\"max_outgoing_bytes\">1000000000</limit>"
                                    "<limit name=\"max_message_size\">1000000000</limit>"
                                    "<limit name=\"max_replies_per_connection\">50000</limit>"
                                    "<limit name=\"max_match_rules_per_connection\">50000</limit>"
                                    "<limit name=\"max_names_per_connection\">50000</limit>"
                                    "</busconfig>\n")
                         .arg(Home())
                         .toUtf8());
    }
    // A process of the input method's user, with the environment of its home.
    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), Home());
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("DISPLAY"), m_screen.Display());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home() + QStringLiteral("/.config"));
        if (!m_address.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(Home());
        if (m_uid != geteuid()) {
            p->start(Tool("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(m_uid),
                                                  QStringLiteral("--regid=%1").arg(m_gid),
                                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                                          args);
        } else {
            p->start(program, args);
        }
        return p;
    }
    bool StartBus()
    {
        m_bus = Start(Tool("dbus-daemon"), {QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("bus.conf")),
                                            QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray line;
        QDeadlineTimer deadline(30000);
        while (!line.contains('\n') && !deadline.hasExpired() && m_bus->waitForReadyRead(int(deadline.remainingTime())))
            line += m_bus->readAllStandardOutput();
        m_address = QString::fromUtf8(line.trimmed());
        if (m_address.isEmpty()) {
            Fail(QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(m_bus->readAllStandardError()));
            return false;
        }
        return true;
    }
    bool NameOwned(const QString& name)
    {
        QProcess q;
        q.start(Tool("dbus-send"), {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
                                    QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                    QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name});
        return q.waitForFinished(10000) && q.readAllStandardOutput().contains("boolean true");
    }
    // Mozc's server, ready before the input method asks for it. Left to
    // the input method, it is launched when the first box takes the focus,
    // and the input method waits for a signal from it named after the user
    // alone: with several sessions of one user starting at once, one's
    // signal can end another's wait and leave its own input method stalled
    // for some twenty seconds, keys and all. A server that runs already is
    // used as it is.
    bool StartMozc()
    {
        m_mozc = Start(QString::fromLatin1(kMozcServer), {});
        const QString ready = Home() + QStringLiteral("/.config/mozc/.session.ipc");
        QDeadlineTimer deadline(30000);
        while (!QFile::exists(ready)) {
            if (deadline.hasExpired() || m_mozc->state() == QProcess::NotRunning) {
                Fail(QStringLiteral("mozc's server did not start: ") + QString::fromLocal8Bit(m_mozc->readAll()));
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    }
    bool StartInputMethod()
    {
        // What the program does not use stays off.
        m_fcitx = Start(Tool("fcitx5"), {QStringLiteral("--disable=kimpanel,notificationitem,notifications,clipboard,"
                                                        "emoji,quickphrase,spell,unicode,wayland,waylandim,xim,"
                                                        "ibusfrontend,fcitx4frontend,imselector")});
        m_fcitx->setProcessChannelMode(QProcess::MergedChannels);
        QDeadlineTimer deadline(30000);
        while (!NameOwned(QStringLiteral("org.fcitx.Fcitx5"))) {
            if (deadline.hasExpired() || m_fcitx->state() == QProcess::NotRunning) {
                Fail(QStringLiteral("fcitx5 did not start: ") + QString::fromLocal8Bit(m_fcitx->readAll()));
                return false;
            }
            QThread::msleep(50);
        }
        return true;
    }
    void StartMonitor()
    {
        m_monitor = std::make_unique<QProcess>();
        m_monitor->start(Tool("dbus-monitor"), {QStringLiteral("--address"), m_address,
                                                QStringLiteral("interface='org.fcitx.Fcitx.InputContext1'")});
        // It shows its own name first, once it listens; a loaded machine
        // can take seconds before its first line.
        QDeadlineTimer deadline(30000);
        while (!m_seen.contains("NameAcquired") && !deadline.hasExpired() &&
               m_monitor->state() != QProcess::NotRunning) {
            m_monitor->waitForReadyRead(100);
            m_seen += ReadSoFar(*m_monitor);
        }
        if (!m_seen.contains("NameAcquired"))
            Fail(QStringLiteral("dbus-monitor did not start: ") + QString::fromLocal8Bit(m_monitor->readAllStandardError()));
    }
    // Mozc's server leaves fcitx5 and lives on: every process that runs
    // from this session's home is ended (by its id).
    void EndServersOfTheHome()
    {
        const QByteArray mark = "HOME=" + QFile::encodeName(Home()) + '\0';
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t id = pid.toInt(&number);
            if (!number || id == getpid())
                continue;
            QFile env(QStringLiteral("/proc/%1/environ").arg(pid));
            if (env.open(QIODevice::ReadOnly) && env.readAll().contains(mark))
                ::kill(id, SIGKILL);
        }
    }

    ScreenSession& m_screen;
    Sharing m_sharing;
    QTemporaryDir m_dir;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QString m_why, m_address;
    std::unique_ptr<QProcess> m_bus, m_fcitx, m_monitor, m_mozc;
    QByteArray m_seen;
};

// Neither white, grey nor black: a colour such as a highlight's.
inline bool Coloured(QRgb p)
{
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return hi - lo > 60;
}

// The box of the pixels within r that satisfy the test; empty when none do.
inline QRect Bounds(const QImage& shot, const QRect& r, const std::function<bool(QRgb)>& test, int* count = nullptr,
             const QRect& leaveOut = QRect())
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, n = 0;
    const QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (test(shot.pixel(x, y)) && !leaveOut.contains(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                ++n;
            }
    if (count)
        *count = n;
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The composition's window opens beside it: below the line it is typed in,
// close to the composition's cursor, never over the composed glyphs.
inline void ExpectBeside(const QRect& window, const QRect& cursor, const QRect& glyphs)
{
    ASSERT_FALSE(window.isEmpty()) << "no candidate window";
    EXPECT_GE(window.top(), glyphs.bottom()) << "the window covers the composition";
    EXPECT_GE(window.top(), cursor.bottom());
    EXPECT_LE(window.top(), cursor.bottom() + 40);
    EXPECT_NEAR(window.left(), cursor.left(), 40);
}

// Keys to the input method, and its answer: the composition it shows after.
inline ::testing::AssertionResult Composes(InputMethodSession& im, const std::function<bool()>& send,
                                    const QString& composition)
{
    const int mark = im.Seen();
    if (!send())
        return ::testing::AssertionFailure() << "xdotool failed";
    if (!im.WaitForComposition(composition, mark))
        return ::testing::AssertionFailure() << "not composed: " << composition.toStdString()
                                             << "; the input method sent: "
                                             << im.Compositions().join(QLatin1Char('|')).toStdString();
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult KeyComposes(ScreenSession& s, InputMethodSession& im, const QStringList& keys,
                                       const QString& composition)
{
    return Composes(im, [&] { return s.Keys(keys); }, composition);
}

inline ::testing::AssertionResult TypeComposes(ScreenSession& s, InputMethodSession& im, const QString& letters,
                                        const QString& composition)
{
    return Composes(
        im,
        [&] {
            bool ok = false;
            s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), letters}, &ok);
            return ok;
        },
        composition);
}
