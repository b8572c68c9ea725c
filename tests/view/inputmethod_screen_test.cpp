// Japanese typed into the real program through a real input method, as its
// users type it: fcitx5 with mozc, reached through Qt's fcitx plugin, on the
// program's own X screen. "nihongo", Space and Enter go into a text object
// and into a table cell; what the program tells the input method of its
// cursor is read on the input method's D-Bus, where its candidate window
// stands from the X server, and the composition from the screen.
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
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <csignal>
#include <functional>
#include <memory>
#include "programdocs.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;
const char* const kMozcServer = "/usr/lib/mozc/mozc_server";

QString QtInputContextPlugin()
{
    return QLibraryInfo::path(QLibraryInfo::PluginsPath) +
           QStringLiteral("/platforminputcontexts/libfcitx5platforminputcontextplugin.so");
}

QString Tool(const char* name)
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

QList<BusMessage> ParseMonitor(const QByteArray& out)
{
    QList<BusMessage> messages;
    static const QRegularExpression member(QStringLiteral("member=(\\w+)"));
    static const QRegularExpression number(QStringLiteral("^\\s+(?:int32|uint32|int64|uint64) (-?\\d+)$"));
    static const QRegularExpression text(QStringLiteral("^\\s+string \"(.*)\"$"));
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.at(0).isSpace()) {
            // A message begins; the one before it is whole.
            if (!messages.isEmpty())
                messages.last().complete = true;
            const QRegularExpressionMatch m = member.match(line);
            messages.append(BusMessage{m.hasMatch() ? m.captured(1) : QString(), {}, {}, false});
        } else if (!messages.isEmpty()) {
            if (const QRegularExpressionMatch n = number.match(line); n.hasMatch())
                messages.last().numbers.append(n.captured(1).toLongLong());
            else if (const QRegularExpressionMatch t = text.match(line); t.hasMatch())
                messages.last().texts.append(t.captured(1));
        }
    }
    return messages;
}

// fcitx5 with mozc on a D-Bus session bus of their own, for one screen. They
// run as an ordinary user: mozc's server refuses to run as root, so under
// root they run as "nobody", in a home folder of their own. dbus-monitor
// notes what the program and the input method say to each other.
class InputMethodSession {
public:
    explicit InputMethodSession(ScreenSession& screen) : m_screen(screen)
    {
        m_why = Missing();
        if (Ok() && !MakeHome())
            m_why = QStringLiteral("the input method's home folder could not be made");
        if (Ok() && StartBus() && StartInputMethod())
            StartMonitor();
    }
    ~InputMethodSession()
    {
        for (auto* p : {&m_monitor, &m_fcitx, &m_bus})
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
            m_seen += m_monitor->readAllStandardOutput();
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
    // Waits until the input method has sent the composition (after the
    // messages counted in `after`).
    bool WaitForComposition(const QString& text, int after, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const QList<BusMessage> all = Messages();
            for (int i = after; i < all.size(); ++i)
                if (all[i].complete && all[i].member == QLatin1String("UpdateFormattedPreedit") &&
                    all[i].texts.join(QString()) == text)
                    return true;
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
    // What the machine lacks for the session; empty when nothing. Finds the
    // user the input method runs as.
    QString Missing()
    {
        for (const char* tool : {"fcitx5", "dbus-daemon", "dbus-monitor", "dbus-send", "setpriv"})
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
                     "[Hotkey/TriggerKeys]\n0=Control+space\n\n[Behavior]\nShowInputMethodInformation=False\n") &&
               Write(m_dir.filePath(QStringLiteral("bus.conf")),
                     QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                    "<allow own=\"*\"/></policy></busconfig>\n")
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
        // It shows its own name first, once it listens.
        QDeadlineTimer deadline(30000);
        while (!m_seen.contains("NameAcquired") && !deadline.hasExpired() && m_monitor->waitForReadyRead(100))
            m_seen += m_monitor->readAllStandardOutput();
        if (!m_seen.contains("NameAcquired"))
            Fail(QStringLiteral("dbus-monitor did not start"));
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
    QTemporaryDir m_dir;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QString m_why, m_address;
    std::unique_ptr<QProcess> m_bus, m_fcitx, m_monitor;
    QByteArray m_seen;
};

// Neither white, grey nor black: a colour such as a highlight's.
bool Coloured(QRgb p)
{
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return hi - lo > 60;
}

// The box of the pixels within r that satisfy the test; empty when none do.
QRect Bounds(const QImage& shot, const QRect& r, const std::function<bool(QRgb)>& test, int* count = nullptr,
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
void ExpectBeside(const QRect& window, const QRect& cursor, const QRect& glyphs)
{
    ASSERT_FALSE(window.isEmpty()) << "no candidate window";
    EXPECT_GE(window.top(), glyphs.bottom()) << "the window covers the composition";
    EXPECT_GE(window.top(), cursor.bottom());
    EXPECT_LE(window.top(), cursor.bottom() + 40);
    EXPECT_NEAR(window.left(), cursor.left(), 40);
}

} // namespace

TEST(TypedThroughAnInputMethod, NihongoIntoATextObjectAndACellWithItsWindowBesideTheComposition)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    InputMethodSession im(s);
    ORV_NEED(im.Ok(), im.Why().toStdString());

    // A centred text with text already there, and a table whose first data
    // column is wide; the grid shows the first record as the current one.
    const QString path = s.Path(QStringLiteral("ime.ovm"));
    const CRect object(150, 150, 550, 250), columnObject(150, 300, 250, 700);
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        // Plain one-line texts in a fixed 40-unit face.
        auto plain = [&doc](const CRect& r, const char16_t* what, BOOL vertical) {
            auto* t = new CDrawRect(r, &doc);
            t->m_text = WString(what);
            t->m_bAutoSize = FALSE;
            t->m_bSame = FALSE;
            t->m_nCharDis = 0;
            t->m_nLineDis = 0;
            t->m_nLine = 1;
            t->m_nHor = 1;
            t->m_nVer = vertical ? 0 : 1;
            t->m_bHoriz = vertical ? 1 : 0;
            t->m_color = RGB(0, 0, 0);
            t->m_logfont.lfHeight = 40;
            return t;
        };
        auto* text = plain(object, u"文字", FALSE);
        ASSERT_TRUE(doc.AddObject(text));
        // The same, written vertically.
        auto* column = plain(columnObject, u"縦", TRUE);
        column->m_logfont = text->m_logfont;
        SetFaceName(column->m_logfont, QStringLiteral("@") + GetFaceName(text->m_logfont));
        ASSERT_TRUE(doc.AddObject(column));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(4, 2));
        table->SetCell(0, 0, WString(u"ああああああああ"));
        table->SetCurrentRow(0);
        doc.m_pTable = table.release();
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    const FileStamp saved = StampOf(path);
    s.SetProgramVariable(QStringLiteral("QT_IM_MODULE"), QStringLiteral("fcitx"));
    s.SetProgramVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), im.BusAddress());
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^ime\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    const QRect box(o + QPoint(object.left, object.top), o + QPoint(object.right - 1, object.bottom - 1));
    const QRect inside = box.adjusted(2, 2, -2, -2);
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();

    // Opens the editor on an object with a double click at a point of it;
    // the editor's picture.
    const auto openEditor = [&](const QRect& on, QPoint at) {
        bool clicked = false;
        s.XDo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
               QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("100"),
               QStringLiteral("1")},
              &clicked);
        const QPoint corner(on.left() + 5, on.bottom() - 5);
        const QImage img = s.GrabWhen([&](const QImage& i) { return Near(i.pixel(corner), qRgb(255, 255, 255)); });
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(Near(img.pixel(corner), qRgb(255, 255, 255))) << "no editor over the object";
        return img;
    };
    bool ok = false;

    // --- vertical writing: the window opens right of the column, at the
    // composition's cursor below the composed characters.
    const QRect columnBox(o + QPoint(columnObject.left, columnObject.top),
                          o + QPoint(columnObject.right - 1, columnObject.bottom - 1));
    const QRect inColumn = columnBox.adjusted(2, 2, -2, -2);
    shot = openEditor(columnBox, QPoint(columnBox.center().x(), columnBox.bottom() - 20));
    const QRect columnBefore = Bounds(shot, inColumn, Dark);
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}));
    int mark = im.Seen();
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("nihongo")}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("にほんご"), mark))
        << "not composed; the input method sent: " << im.Compositions().join(QLatin1Char('|')).toStdString();
    QRect glyphs, window;
    shot = s.GrabWhen([&](const QImage& img) {
        window = im.CandidateWindow();
        glyphs = Bounds(img, inColumn, Dark, nullptr, window);
        const QList<QRect> told = im.CursorRects();
        return glyphs.height() > columnBefore.height() * 3 && !window.isEmpty() && !told.isEmpty() &&
               std::abs(told.last().top() - glyphs.bottom()) <= 8;
    });
    KeepInBuild(shot, "ime-column-composed.png");
    ASSERT_FALSE(im.CursorRects().isEmpty());
    QRect cursor = im.CursorRects().last();
    EXPECT_NEAR(cursor.top(), glyphs.bottom(), 8) << "the cursor told is not below the composition";
    EXPECT_EQ(cursor.width(), 40);
    EXPECT_GE(cursor.left(), glyphs.right() - 2) << "the cursor told is not right of the column";
    ASSERT_FALSE(window.isEmpty()) << "no candidate window";
    EXPECT_GE(window.left(), glyphs.right()) << "the window covers the column";
    EXPECT_NEAR(window.left(), cursor.left(), 40);
    EXPECT_NEAR(window.top(), cursor.top(), 40);
    // Escape drops the composition; the column keeps its text.
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));

    // --- the text object: a double click right of its text opens the editor
    // with the caret after the text.
    shot = openEditor(box, QPoint(box.right() - 20, box.center().y()));
    const QRect before = Bounds(shot, inside, Dark);
    mark = im.Seen();
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("nihongo")}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("にほんご"), mark))
        << "not composed; the input method sent: " << im.Compositions().join(QLatin1Char('|')).toStdString();
    // The composition shows in the centred line; the cursor the program
    // tells of stands at its end, as tall as the glyphs; the window opens
    // below it.
    shot = s.GrabWhen([&](const QImage& img) {
        window = im.CandidateWindow();
        glyphs = Bounds(img, inside, Dark, nullptr, window);
        return glyphs.width() > before.width() * 2 && !window.isEmpty() && !im.CursorRects().isEmpty() &&
               std::abs(im.CursorRects().last().left() - glyphs.right()) <= 4;
    });
    KeepInBuild(shot, "ime-text-composed.png");
    ASSERT_FALSE(im.CursorRects().isEmpty());
    cursor = im.CursorRects().last();
    EXPECT_LT(glyphs.left(), before.left() - 20) << "the centred line did not grow to the left";
    EXPECT_NEAR(cursor.left(), glyphs.right() + 1, 3) << "the cursor told is not at the composition's end";
    EXPECT_EQ(cursor.height(), 40);
    EXPECT_LE(cursor.top(), glyphs.top());
    EXPECT_GE(cursor.bottom() + 1, glyphs.bottom());
    ExpectBeside(window, cursor, glyphs);
    int colouredNow = 0;
    Bounds(shot, inside, Coloured, &colouredNow);
    EXPECT_LT(colouredNow, 20) << "the composition is not converted yet";

    // Space converts: the segment being converted shows highlighted, with the
    // input method's cursor at its start, and the program tells at once of
    // the cursor there (the input method asks for it by itself only at the
    // next key).
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("space")}));
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("日本語"), mark));
    QRect highlight;
    shot = s.GrabWhen([&](const QImage& img) {
        highlight = Bounds(img, inside, Coloured, &colouredNow, im.CandidateWindow());
        const QList<QRect> told = im.CursorRects();
        return colouredNow > 400 && !told.isEmpty() && std::abs(told.last().left() - highlight.left()) <= 3;
    });
    KeepInBuild(shot, "ime-text-converted.png");
    EXPECT_GT(colouredNow, 400) << "the converted segment is not highlighted";
    EXPECT_GT(highlight.left(), before.left()) << "the highlight reaches the text before the composition";
    EXPECT_NEAR(im.CursorRects().last().left(), highlight.left(), 3)
        << "the cursor told is not where the converted segment starts";
    const auto caretRows = [&](const QImage& img, int x) {
        int rows = 0;
        for (int y = highlight.top(); y <= highlight.bottom(); ++y)
            rows += Dark(img.pixel(x, y)) || Dark(img.pixel(x - 1, y)) || Dark(img.pixel(x - 2, y));
        return rows;
    };
    EXPECT_GE(caretRows(shot, highlight.left()), highlight.height() - 2) << "no cursor at the segment's start";

    // Enter takes the conversion: nothing highlighted, nothing composed.
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));
    shot = s.GrabWhen([&](const QImage& img) {
        int n = 0;
        Bounds(img, inside, Coloured, &n);
        return n < 20;
    });
    Bounds(shot, inside, Coloured, &colouredNow);
    EXPECT_LT(colouredNow, 20);

    // --- a cell: the third grid row of the first data column, found from the
    // marked header of the current record and the text of the first row.
    const auto markedHeader = [](const QImage& img) {
        return Bounds(img, QRect(kScreenW / 3, 0, kScreenW * 2 / 3, kScreenH),
                      [](QRgb p) { return Near(p, qRgb(255, 214, 120)); });
    };
    const QRect header = markedHeader(shot);
    ASSERT_FALSE(header.isEmpty()) << "no table grid";
    const int rowHeight = header.height() + 1;
    const QRect firstRowText =
        Bounds(shot, QRect(header.right() + 45, header.top(), kScreenW - header.right() - 45, header.height()), Dark);
    ASSERT_FALSE(firstRowText.isEmpty()) << "no text in the first record";
    // The row from the first data column on (the check boxes left out).
    const QRect row3(QPoint(firstRowText.left() - 6, header.top() + 2 * rowHeight),
                     QPoint(kScreenW - 1, header.bottom() + 2 * rowHeight));
    s.XDo({QStringLiteral("mousemove"), QString::number(firstRowText.left() + 20), QString::number(row3.center().y()),
           QStringLiteral("click"), QStringLiteral("1")},
          &ok);
    ASSERT_TRUE(ok);
    mark = im.Seen();
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("nihongo")}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("にほんご"), mark))
        << "not composed in the cell; the input method sent: " << im.Compositions().join(QLatin1Char('|')).toStdString();
    const int rectsBefore = int(im.CursorRects().size());
    shot = s.GrabWhen([&](const QImage& img) {
        window = im.CandidateWindow();
        glyphs = Bounds(img, row3, Dark, nullptr, window);
        return glyphs.width() > 60 && !window.isEmpty() && im.CursorRects().size() > rectsBefore &&
               std::abs(im.CursorRects().last().left() - glyphs.right()) <= 6;
    });
    KeepInBuild(shot, "ime-cell-composed.png");
    // The editor stands on its cell: the composition shows in the cell's row,
    // from the cell's left, and nothing of it above the row.
    EXPECT_GE(glyphs.left(), firstRowText.left() - 8);
    EXPECT_LE(glyphs.left(), firstRowText.left() + 8);
    cursor = im.CursorRects().last();
    EXPECT_GE(cursor.top(), row3.top() - 1);
    EXPECT_LE(cursor.bottom(), row3.bottom() + 1);
    EXPECT_NEAR(cursor.left(), glyphs.right(), 6);
    ExpectBeside(window, cursor, glyphs);
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("space")}));
    ASSERT_TRUE(im.WaitForComposition(QStringLiteral("日本語"), mark));
    mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(im.WaitForComposition(QString(), mark));
    // The cell's own Enter ends its edit; Ctrl+S saves what was typed.
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(WaitForReplaced(s, path, saved)) << "not saved";
    s.StopProgram();
    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.GetObjects().size(), 2);
    EXPECT_EQ(doc.GetObjects()[0]->m_text, WString(u"文字日本語"));
    EXPECT_EQ(doc.GetObjects()[1]->m_text, WString(u"縦"));
    ASSERT_NE(doc.m_pTable, nullptr);
    EXPECT_EQ(doc.m_pTable->GetCell(2, 0), WString(u"日本語"));
}
