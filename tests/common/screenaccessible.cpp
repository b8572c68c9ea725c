// The accessibility tree of the program on the session's screen, read over
// AT-SPI as a screen reader reads it: the session bus gives the address of the
// accessibility bus, whose registry lists the applications.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include "tests/common/screensession.h"

namespace {

// Turns one window's accessible objects into a flat, depth-first list, and polls that list until a
// condition holds. A Reader opens its own connection to the session bus and from there one to the
// accessibility bus; its Why() must be empty before its other answers mean anything.
// AccessibleTree goes from the applications to their windows, describes the objects of the first
// window whose title matches, then settles which of them show. AccessibleTreeWhen and ShowsLabel
// repeat that walk, while Answers looks for the program by its process id. Each tree read builds a
// new Reader, so nothing is carried between looks.
constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
// AT-SPI's state bit of an object on the screen now.
constexpr int kStateShowing = 25;
// Bit positions like the one above; all are below 32, so the first word of the state reply holds
// them.
constexpr int kStateChecked = 4;
constexpr int kStateEnabled = 8;
constexpr int kStateFocused = 12;
// A tree larger than any window of the program means a loop.
constexpr int kMaxNodes = 5000;

// An object's address on the accessibility bus. The path alone is not enough: different
// applications can use the same one.
struct Ref {
    QString service;
    QString path;
};

// Blocking calls over the two buses. The constructor stops at its first failure and keeps the
// reason for Why().
class Reader {
public:
    // The random connection name matters: Qt hands back the existing connection when a name is
    // already in use. m_a11y starts as a placeholder without a connection, because its address is
    // known only after the session bus has replied.
    explicit Reader(const QString& sessionAddress)
        : m_session(QDBusConnection::connectToBus(sessionAddress, QUuid::createUuid().toString())),
          m_a11y(QStringLiteral("none"))
    {
        if (!m_session.isConnected()) {
            m_why = QStringLiteral("no session bus: ") + m_session.lastError().message();
            return;
        }
        const QDBusMessage reply = m_session.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            m_why = QStringLiteral("no accessibility bus (at-spi2-core): ") + reply.errorMessage();
            return;
        }
        m_address = reply.arguments().first().toString();
        m_a11y = QDBusConnection::connectToBus(m_address, QUuid::createUuid().toString());
        if (!m_a11y.isConnected())
            m_why = QStringLiteral("the accessibility bus does not answer: ") + m_a11y.lastError().message();
    }
    // Qt keeps named connections in a list of its own until they are disconnected by name; without
    // this, each poll of a tree would leave two more behind.
    ~Reader()
    {
        QDBusConnection::disconnectFromBus(m_session.name());
        QDBusConnection::disconnectFromBus(m_a11y.name());
    }
    QString Why() const { return m_why; }
    QString Address() const { return m_address; }

    // An empty list can mean no children as well as a reply without content; the caller cannot
    // tell them apart.
    QList<Ref> Children(const Ref& r)
    {
        QList<Ref> out;
        const QDBusMessage reply = Call(r, kAccessible, QStringLiteral("GetChildren"));
        if (reply.arguments().isEmpty())
            return out;
        // Must be const: that selects the reading overloads of beginArray and beginStructure,
        // where the others would write.
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            Ref child;
            QDBusObjectPath path;
            arg.beginStructure();
            arg >> child.service >> path;
            arg.endStructure();
            child.path = path.path();
            out.append(child);
        }
        arg.endArray();
        return out;
    }
    // Asks for each property in its own call, so the result is not one snapshot of a changing
    // window. A reply without arguments leaves that field at its default. The depth is only
    // stored, for the caller's pass over the finished list.
    Accessible Describe(const Ref& r, int depth)
    {
        Accessible a;
        a.depth = depth;
        QDBusMessage name = QDBusMessage::createMethodCall(r.service, r.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        name << QString::fromLatin1(kAccessible) << QStringLiteral("Name");
        const QDBusMessage nameReply = m_a11y.call(name, QDBus::Block, 10000);
        // Properties.Get wraps its answer in a variant, so the value is unwrapped twice.
        if (!nameReply.arguments().isEmpty())
            a.name = nameReply.arguments().first().value<QDBusVariant>().variant().toString();
        const QDBusMessage role = Call(r, kAccessible, QStringLiteral("GetRoleName"));
        if (!role.arguments().isEmpty())
            a.role = role.arguments().first().toString();
        const QDBusMessage state = Call(r, kAccessible, QStringLiteral("GetState"));
        if (!state.arguments().isEmpty()) {
            const QDBusArgument arg = state.arguments().first().value<QDBusArgument>();
            QList<quint32> words;
            arg.beginArray();
            while (!arg.atEnd()) {
                quint32 w = 0;
                arg >> w;
                words.append(w);
            }
            arg.endArray();
            // The shift binds tighter than the mask: the word is moved right by 25 and its lowest
            // bit kept.
            a.showing = !words.isEmpty() && (words[0] >> kStateShowing & 1);
            a.checked = !words.isEmpty() && (words[0] >> kStateChecked & 1);
            a.enabled = !words.isEmpty() && (words[0] >> kStateEnabled & 1);
            a.focused = !words.isEmpty() && (words[0] >> kStateFocused & 1);
        }
        // Text and selection are asked for only in these roles; other objects keep the defaults
        // and save two calls.
        if (a.role == QLatin1String("text") || a.role == QLatin1String("spin button") ||
            a.role == QLatin1String("spin box")) {
            QDBusMessage text = QDBusMessage::createMethodCall(r.service, r.path, QStringLiteral("org.a11y.atspi.Text"),
                                                               QStringLiteral("GetText"));
            // From offset 0 to -1, which stands for the end of the text.
            text << 0 << -1;
            const QDBusMessage reply = m_a11y.call(text, QDBus::Block, 10000);
            if (!reply.arguments().isEmpty())
                a.text = reply.arguments().first().toString();
            QDBusMessage selection = QDBusMessage::createMethodCall(
                r.service, r.path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetSelection"));
            // The first selection. A negative start in the reply counts as none and leaves the
            // defaults.
            selection << 0;
            const QDBusMessage span = m_a11y.call(selection, QDBus::Block, 10000);
            if (span.arguments().size() >= 2 && span.arguments()[0].toInt() >= 0) {
                a.selectionStart = span.arguments()[0].toInt();
                a.selectionEnd = span.arguments()[1].toInt();
            }
        }
        QDBusMessage extents = QDBusMessage::createMethodCall(r.service, r.path, QStringLiteral("org.a11y.atspi.Component"),
                                                              QStringLiteral("GetExtents"));
        // The type decides the D-Bus signature: the method takes an unsigned integer, so a plain 0
        // would not match.
        extents << quint32(0);  // screen coordinates
        const QDBusMessage box = m_a11y.call(extents, QDBus::Block, 10000);
        if (!box.arguments().isEmpty()) {
            const QDBusArgument arg = box.arguments().first().value<QDBusArgument>();
            int x = 0, y = 0, w = 0, h = 0;
            arg.beginStructure();
            arg >> x >> y >> w >> h;
            arg.endStructure();
            a.extents = QRect(x, y, w, h);
        }
        return a;
    }
    QList<Ref> Applications()
    {
        return Children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
    }
    // The process that put the application on the bus; 0 when unknown.
    qint64 ProcessOf(const Ref& app)
    {
        // The bus itself is asked, and over the accessibility connection, since the service name
        // belongs to that bus.
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
        ask << app.service;
        const QDBusMessage reply = m_a11y.call(ask, QDBus::Block, 10000);
        return reply.arguments().isEmpty() ? 0 : reply.arguments().first().toLongLong();
    }
    // The application's own answer (its children), within the time.
    bool Answers(const Ref& app, int timeoutMs)
    {
        // Not through Call, whose limit is fixed at 10 seconds. Only the kind of reply counts, so
        // an application without children still answers.
        const QDBusMessage reply = m_a11y.call(
            QDBusMessage::createMethodCall(app.service, app.path, QString::fromLatin1(kAccessible),
                                           QStringLiteral("GetChildren")),
            QDBus::Block, timeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

private:
    QDBusMessage Call(const Ref& r, const char* iface, const QString& method)
    {
        return m_a11y.call(QDBusMessage::createMethodCall(r.service, r.path, QString::fromLatin1(iface), method),
                           QDBus::Block, 10000);
    }
    QDBusConnection m_session;
    QDBusConnection m_a11y;
    QString m_why, m_address;
};

} // namespace

// An empty list with an empty why means that the buses answered but no window title matched.
QList<Accessible> ScreenSession::AccessibleTree(const QString& windowRegex, QString* why)
{
    QList<Accessible> out;
    if (m_busAddress.isEmpty()) {
        if (why)
            *why = QStringLiteral("no session bus");
        return out;
    }
    Reader reader(m_busAddress);
    if (why)
        *why = reader.Why();
    if (!reader.Why().isEmpty())
        return out;
    const QRegularExpression title(windowRegex);
    for (const Ref& app : reader.Applications())
        for (const Ref& window : reader.Children(app)) {
            const Accessible top = reader.Describe(window, 0);
            // The expression may match anywhere in the title unless it is anchored: "Print" also
            // finds "Print Preview".
            if (!title.match(top.name).hasMatch())
                continue;
            out.append(top);
            // Depth first, children in their order.
            QList<std::pair<Ref, int>> todo;
            for (const Ref& c : reader.Children(window))
                todo.append({c, 1});
            // The list is used as a stack, taken from its end: children A, B, C are put in as C,
            // B, A so that A comes out first, followed by its whole subtree before B.
            std::reverse(todo.begin(), todo.end());
            // At the limit the walk just ends, and the list returned is cut short without a word
            // in why.
            while (!todo.isEmpty() && out.size() < kMaxNodes) {
                const auto [r, depth] = todo.takeLast();
                out.append(reader.Describe(r, depth));
                QList<Ref> kids = reader.Children(r);
                for (auto it = kids.crbegin(); it != kids.crend(); ++it)
                    todo.append({*it, depth + 1});
            }
            // An object shows only where its parent does: the items of a
            // list that has not opened yet say they show (they have their
            // place in the list), and a click on them would land on the
            // window under the list.
            QList<bool> shown;
            // Parents precede their children here, so shown[d] holds the settled state of the
            // latest object at depth d. With a hidden list at depth 1, shown is {true, false}, and
            // its item at depth 2 becomes hidden whatever it says. The next object at depth 1
            // shrinks the list to two entries and looks at shown[0] again.
            for (Accessible& a : out) {
                shown.resize(a.depth + 1);
                if (a.depth > 0)
                    a.showing = a.showing && shown[a.depth - 1];
                shown[a.depth] = a.showing;
            }
            return out;
        }
    return out;
}

bool ScreenSession::ShowsLabel(const QString& windowRegex, const QString& text, int timeoutMs, QString* why)
{
    const auto shows = [&](const QList<Accessible>& tree) {
        for (const Accessible& a : tree)
            if (a.showing && a.role == QLatin1String("label") && a.name == text)
                return true;
        return false;
    };
    // The wait can also end with a tree that failed the check, so the same test is put to the
    // result once more.
    return shows(AccessibleTreeWhen(windowRegex, shows, timeoutMs, why));
}

// Looks at least once, even with no time given. The time is checked only between looks, so a slow
// read can exceed it. The tree returned need not satisfy check, and why belongs to the last look.
QList<Accessible> ScreenSession::AccessibleTreeWhen(const QString& windowRegex,
                                                    const std::function<bool(const QList<Accessible>&)>& check,
                                                    int timeoutMs, QString* why)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QList<Accessible> tree = AccessibleTree(windowRegex, why);
        if ((!tree.isEmpty() && check(tree)) || deadline.hasExpired() || !ProgramRunning())
            return tree;
        QThread::msleep(100);
    }
}

bool ScreenSession::Answers(int timeoutMs)
{
    if (m_busAddress.isEmpty() || !ProgramRunning())
        return false;
    Reader reader(m_busAddress);
    if (!reader.Why().isEmpty())
        return false;
    // The program registers there a moment after it starts.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The list is asked for anew each round, on the same connections. Once the program is
        // found, its one answer decides; there is no second try.
        for (const Ref& app : reader.Applications())
            if (reader.ProcessOf(app) == ProgramId())
                return reader.Answers(app, int(std::max<qint64>(1, deadline.remainingTime())));
        if (deadline.hasExpired() || !ProgramRunning())
            return false;
        QThread::msleep(100);
    }
}

QString ScreenSession::AccessibilityBus()
{
    if (m_busAddress.isEmpty())
        return QString();
    // The address is noted before the connection to it is tried, so it can be returned even when
    // that bus does not answer. It is empty when the session bus gave none.
    return Reader(m_busAddress).Address();
}
