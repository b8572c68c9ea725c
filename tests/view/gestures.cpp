/*
 * Works a running program from outside as a person would: it sends keys and pointer moves through
 * the screen session, then watches windows, the accessibility tree, screenshots and saved files to
 * learn when the program has followed. Start or StartEmpty sets the main window that WaitMain
 * looks for, and FindLayout the offset that Select needs; UseInputMethod sets environment
 * variables and so has to come before the program starts. Waits end at a time limit and tell of
 * failure by false or an empty result. Gestures are noted along the way, and Evidence puts them
 * together with the program's state for a failed check.
 */
#include "gestures.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QWaitCondition>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <climits>
#include <cstdio>
#include "app/layboarddoc.h"
#include "inputmethodsession.h"
#include "objects/imagelib.h"
#include "platform/msgbox.h"
#include "screenlook.h"
#include "tests/common/keepshot.h"

namespace {

// Note drops the oldest beyond this number, so a long run does not pile up gestures without end.
constexpr int kKeptGestures = 200;
// Between the keys of a text typed, as a brisk person types.
constexpr int kPersonsPaceMs = 60;

QString Num(int v)
{
    return QString::number(v);
}

}  // namespace

// The program's session bus is the input method's when it types through
// one, and its toolkit asks that bus for the accessibility bus: this answers
// there with the session's own, so that its windows stay readable. It runs
// in a thread of its own, as the test's thread does not run an event loop.
class AccessibilityBusStandIn : public QThread {
public:
    // Returns only when run() has tried to register on the bus, so Ok() is settled as soon as the
    // object exists. The members are initialised before start(), which matters because the new
    // thread reads them at once.
    AccessibilityBusStandIn(QString bus, QString a11y) : m_bus(std::move(bus)), m_a11y(std::move(a11y))
    {
        start();
        QMutexLocker lock(&m_mutex);
        // Checked in a loop and under the lock: the thread may be ready before the wait begins,
        // and a wait condition may also wake without cause.
        while (!m_ready)
            m_started.wait(&m_mutex);
    }
    ~AccessibilityBusStandIn() override
    {
        // Ends the event loop in run(), then waits for the thread to leave it, since run() uses
        // members that are about to be destroyed.
        quit();
        wait();
    }
    // Can be read without the lock: it is written once, before m_ready is set under the mutex, and
    // the constructor has waited for that.
    bool Ok() const { return m_ok; }

protected:
    void run() override
    {
        // Lives on the stack of run(), so it must outlast the connection it is registered on; that
        // is why run() disconnects before it returns.
        struct Answer : QDBusVirtualObject {
            QString address;
            QString introspect(const QString&) const override { return QString(); }
            bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
            {
                // Matched by the method's name alone, whatever interface the caller gives.
                if (m.member() == QLatin1String("GetAddress"))
                    return c.send(m.createReply(address));
                // org.a11y.Status: on.
                if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
                    m.member() == QLatin1String("Get"))
                    return c.send(m.createReply(QVariant::fromValue(QDBusVariant(true))));
                // Not handled here: Qt then answers the caller with an error, which spares it
                // waiting for a reply until it times out.
                return false;
            }
        } answer;
        answer.address = m_a11y;
        const QString name = QStringLiteral("a11y-stand-in");
        {
            // The braces end the life of this handle before disconnectFromBus below. The
            // connection itself stays open under its name until then, so it goes on serving during
            // exec().
            QDBusConnection c = QDBusConnection::connectToBus(m_bus, name);
            // The object is registered before the service name, so a caller that finds the name
            // also finds the object behind it. The first step that fails leaves m_ok false and
            // skips the rest.
            m_ok = c.isConnected() && c.registerVirtualObject(QStringLiteral("/org/a11y/bus"), &answer) &&
                   c.registerService(QStringLiteral("org.a11y.Bus"));
            QMutexLocker lock(&m_mutex);
            // Set on failure too, or the constructor would wait forever.
            m_ready = true;
            m_started.wakeAll();
        }
        // Calls on the bus are answered from this event loop until the destructor's quit().
        exec();
        QDBusConnection::disconnectFromBus(name);
    }

private:
    QString m_bus, m_a11y;
    QMutex m_mutex;
    QWaitCondition m_started;
    bool m_ready = false, m_ok = false;
};

GestureDriver::GestureDriver(ScreenSession& s) : m_s(s) {}

GestureDriver::~GestureDriver() = default;

bool GestureDriver::UseInputMethod(QString* why, InputMethodSession::Sharing sharing)
{
    // On failure the reason goes to *why and the input method's session is dropped again, so m_im
    // is set only when the whole set-up worked. KeyThenType and Compose go by that.
    m_im = std::make_unique<InputMethodSession>(m_s, sharing);
    if (!m_im->Ok()) {
        *why = m_im->Why();
        m_im.reset();
        return false;
    }
    // The first variable has Qt load its fcitx plugin, the second leads the program to the bus
    // where that input method listens. A process gets its environment when it starts, so neither
    // reaches a program already running.
    m_s.SetProgramVariable(QStringLiteral("QT_IM_MODULE"), QStringLiteral("fcitx"));
    m_s.SetProgramVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_im->BusAddress());
    // Its widgets stay readable on the session's accessibility bus.
    const QString a11y = m_s.AccessibilityBus();
    if (a11y.isEmpty()) {
        *why = QStringLiteral("no accessibility bus");
        m_im.reset();
        return false;
    }
    // Kept as a member because it has to answer for as long as the program may ask.
    m_a11y = std::make_unique<AccessibilityBusStandIn>(m_im->BusAddress(), a11y);
    if (!m_a11y->Ok()) {
        *why = QStringLiteral("the accessibility bus cannot be named on the input method's bus");
        m_a11y.reset();
        m_im.reset();
        return false;
    }
    return true;
}

std::shared_ptr<QThread> StandInForAccessibilityBus(const QString& bus, const QString& a11y)
{
    auto standIn = std::make_shared<AccessibilityBusStandIn>(bus, a11y);
    return standIn->Ok() ? standIn : nullptr;
}

bool GestureDriver::Start(const QString& path)
{
    Note(QStringLiteral("start on %1").arg(QFileInfo(path).fileName()));
    if (!m_s.StartProgram({path}))
        return false;
    // The title begins with the file's name. It is escaped, as the dot of the extension would
    // otherwise match any character in the pattern.
    m_win = m_s.WaitForWindow(QStringLiteral("^") + QRegularExpression::escape(QFileInfo(path).fileName()));
    return !m_win.isEmpty() && FindLayout(30000) && WaitMain(30000);
}

bool GestureDriver::StartEmpty()
{
    Note(QStringLiteral("start without a document"));
    if (!m_s.StartProgram())
        return false;
    // The title of a document without a name. The layout's marker is not looked for here, so a
    // test that goes on to use Select has to call FindLayout first.
    m_win = m_s.WaitForWindow(QStringLiteral("^無題"));
    return !m_win.isEmpty() && WaitMain(30000);
}

bool GestureDriver::FindLayout(int timeoutMs)
{
    // The point on the screen from which Select counts an object's position; a negative x means
    // that no marker was found in time.
    m_layout = SettledMarker(m_s, {}, timeoutMs);
    return m_layout.x() >= 0;
}

// ---- keys

bool GestureDriver::Key(const QString& chord)
{
    Note(QStringLiteral("key %1").arg(chord));
    return m_s.Keys({chord});
}

bool GestureDriver::Type(const QString& text)
{
    Note(QStringLiteral("type \"%1\"").arg(text));
    // Letters the keyboard has no key for are bound to keys first: typed
    // unbound, a letter reaches the program before its key map does, as none.
    return m_s.Type(text, kPersonsPaceMs);
}

bool GestureDriver::KeyThenType(const QString& chord, const QString& text, int slowLetters)
{
    Note(QStringLiteral("key %1, then at once type \"%2\"%3")
             .arg(chord, text, slowLetters ? QStringLiteral(" (the input method slow)") : QString()));
    // The letters bound to keys first, as by Type.
    if (!m_s.BindKeys(text))
        return false;
    // The chord and the letters go in one call, so nothing delays the first letter after the key.
    // That is the point of this gesture: the letters may arrive while the program is still opening
    // what the key opened.
    const auto type = [&](const QStringList& first, const QString& letters) {
        bool ok = false;
        m_s.XDo(first + QStringList{QStringLiteral("type"), QStringLiteral("--delay"), QString::number(kPersonsPaceMs),
                                    letters},
                &ok);
        return ok;
    };
    const QStringList key{QStringLiteral("key"), chord};
    if (slowLetters == 0)
        return type(key, text);
    // From here the input method is held up. With the text "abcd" and slowLetters 2, the chord and
    // "ab" are sent while it does not answer, and "cd" after it does again.
    if (!m_im || !m_im->Stall())
        return false;
    const bool first = type(key, text.left(slowLetters));
    // Answer() stands first so that the input method is released even when the first letters could
    // not be typed.
    return m_im->Answer() && first && type({}, text.mid(slowLetters));
}

bool GestureDriver::Compose(const QString& romaji, const QString& reading, const QString& converted)
{
    if (!m_im)
        return false;
    Note(QStringLiteral("compose \"%1\" into \"%2\"").arg(romaji, converted));
    // A box that takes the typing has told the input method of its focus:
    // keys sent before go past it. The input method says which of its
    // methods is on once it has switched.
    const bool focused = m_im->WaitForFocusIn();
    // The number of messages seen so far. It is taken anew before each key, so that the wait after
    // the key cannot be satisfied by an older message.
    int mark = m_im->Seen();
    if (!focused || !m_s.Keys({QStringLiteral("ctrl+space")}) || !m_im->WaitForSwitch(QStringLiteral("mozc"), mark))
        return false;
    mark = m_im->Seen();
    bool ok = false;
    m_s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), romaji}, &ok);
    if (!ok || !m_im->WaitForComposition(reading, mark))
        return false;
    mark = m_im->Seen();
    // Space turns the reading into the converted text. When both are the same the key is left out,
    // as it could bring up another candidate.
    if (converted != reading && (!m_s.Keys({QStringLiteral("space")}) || !m_im->WaitForComposition(converted, mark)))
        return false;
    mark = m_im->Seen();
    // Return commits the text, and the composition becoming empty tells that it was taken.
    if (!m_s.Keys({QStringLiteral("Return")}) || !m_im->WaitForComposition(QString(), mark))
        return false;
    mark = m_im->Seen();
    // Switches back to the plain keyboard, so that keys typed afterwards are letters again and the
    // next Compose starts from the same state.
    return m_s.Keys({QStringLiteral("ctrl+space")}) && m_im->WaitForSwitch(QStringLiteral("keyboard-us"), mark);
}

bool GestureDriver::EnterPath(const QString& path)
{
    // The dialog and the number of windows without a title are read before typing: the list of
    // completions is such a window, and only the earlier number shows that it has come up.
    const QString dialog = Active();
    const qsizetype lists = ShownWindowsOf(m_s, QStringLiteral("^$")).size();
    if (!Key(QStringLiteral("ctrl+a")) || !Type(path))
        return false;
    Note(QStringLiteral("Return once the box holds the path (twice when its completions show)"));
    return AcceptTypedPath(m_s, dialog, path, lists);
}

// ---- the pointer

void GestureDriver::Move(QPoint p)
{
    m_s.XDo({QStringLiteral("mousemove"), Num(p.x()), Num(p.y())});
}

void GestureDriver::Click(QPoint p, int button)
{
    Note(QStringLiteral("click %1 at %2,%3").arg(button).arg(p.x()).arg(p.y()));
    m_s.XDo({QStringLiteral("mousemove"), Num(p.x()), Num(p.y()), QStringLiteral("click"), Num(button)});
}

bool GestureDriver::ClickForMenu(QPoint p)
{
    // The menu is a window of its own, so its opening shows in the count. The count has to be
    // taken before the click, or a quick menu would already be in it.
    const int before = ShownWindows();
    Click(p, 3);
    return WaitUntil(m_s, [&] { return ShownWindows() > before; }, 5000);
}

void GestureDriver::DoubleClick(QPoint p)
{
    Note(QStringLiteral("double click at %1,%2").arg(p.x()).arg(p.y()));
    m_s.XDo({QStringLiteral("mousemove"), Num(p.x()), Num(p.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
             QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("1")});
}

void GestureDriver::Drag(QPoint from, QPoint to, int button, int steps)
{
    Note(QStringLiteral("drag %1 from %2,%3 to %4,%5").arg(button).arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
    Move(from);
    m_s.XDo({QStringLiteral("mousedown"), Num(button)});
    for (int i = 1; i <= steps; ++i) {
        // Each point is reckoned from the start and not from the last point, so rounding does not
        // add up: over 100 pixels in 8 steps the first is at 13 (12.5 rounded), the last exactly
        // at the target. The short sleep lets the program see the moves apart.
        Move(from + (to - from) * i / steps);
        QThread::msleep(15);
    }
    m_s.XDo({QStringLiteral("mouseup"), Num(button)});
}

// ---- windows

QString GestureDriver::Active()
{
    return m_s.XDo({QStringLiteral("getactivewindow")});
}

QString GestureDriver::WaitActive(const QString& titleRegex, int timeoutMs)
{
    // Looks at least once, even with a time of 0. The active window counts only if it is among the
    // visible ones with the title; empty lines are dropped from the list, so an empty answer for
    // the active window matches nothing. A program that has ended stops the wait early.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QStringList ids = m_s.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                         titleRegex})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString active = Active();
        if (ids.contains(active))
            return active;
        if (deadline.hasExpired() || !m_s.ProgramRunning())
            return QString();
        QThread::msleep(30);
    }
}

bool GestureDriver::WaitMain(int timeoutMs)
{
    return WaitUntil(m_s, [&] { return Active() == m_win; }, timeoutMs);
}

bool GestureDriver::WaitGone(const QString& titleRegex, int timeoutMs)
{
    // A time of 0 makes the inner call a single look, and the waiting is done by WaitUntil.
    return WaitUntil(m_s, [&] { return m_s.WaitForWindow(titleRegex, 0).isEmpty(); }, timeoutMs);
}

QString GestureDriver::Menu(const QStringList& keys, const QString& title)
{
    Note(QStringLiteral("menu %1").arg(keys.join(QLatin1Char(' '))));
    // Each key but the last opens a popup; the last one picks the item.
    for (int i = 0; i + 1 < keys.size(); ++i)
        if (!m_s.OpenMenu({keys[i]}, 15000))
            return QString();
    // With the keys alt+f and s, the first has opened the menu in the loop and s picks the item.
    // At least one key is needed, as last() of an empty list is not valid.
    if (!m_s.Keys({keys.last()}))
        return QString();
    // Without a title there is no window to wait for, and "ok" only stands for success: callers
    // are to test whether the result is empty.
    return title.isEmpty() ? QStringLiteral("ok") : WaitActive(title);
}

QString GestureDriver::KeyOpens(const QString& chord, const QString& title)
{
    return Key(chord) ? WaitActive(title) : QString();
}

// ---- widgets

QRect GestureDriver::Widget(const QString& windowRegex, const QString& name, const QString& role, int timeoutMs)
{
    return ShownObject(m_s, windowRegex, name, role, timeoutMs);
}

bool GestureDriver::ClickWidget(const QString& windowRegex, const QString& name, const QString& role)
{
    const QRect r = Widget(windowRegex, name, role);
    if (r.isEmpty())
        return false;
    Note(QStringLiteral("click on \"%1\"").arg(name));
    Click(r.center());
    return true;
}

QList<QRect> GestureDriver::WidgetsIn(const QString& windowRegex, const QString& parent, const QString& role,
                                      int timeoutMs)
{
    QList<QRect> found;
    m_s.AccessibleTreeWhen(
        windowRegex,
        [&](const QList<Accessible>& tree) {
            // The condition may run several times while the tree is still changing, so it starts
            // from nothing at each look; otherwise rectangles from an earlier look would remain.
            found.clear();
            for (qsizetype i = 0; i < tree.size(); ++i) {
                if (!tree[i].showing || tree[i].name != parent)
                    continue;
                // The tree comes as a flat list, children after their parent, so the descendants
                // are the entries that follow with a greater depth. With depths 2, 3, 4, 3, 2 and
                // the parent first, they are the next three. Only the first parent shown under the
                // name is searched.
                for (qsizetype j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j)
                    if (tree[j].showing && tree[j].role == role)
                        found << tree[j].extents;
                break;
            }
            // Rectangles are taken only once the tree agrees with what is on the screen, as a
            // click would go by them.
            return !found.isEmpty() && PlacedAsShown(m_s, windowRegex, tree);
        },
        timeoutMs);
    return found;
}

QRect GestureDriver::FieldBeside(const QString& windowRegex, const QString& label, const QString& role, int timeoutMs)
{
    QRect found;
    m_s.AccessibleTreeWhen(
        windowRegex,
        [&](const QList<Accessible>& tree) {
            found = QRect();
            for (const Accessible& l : tree) {
                if (!l.showing || l.name != label || l.role != QLatin1String("label"))
                    continue;
                // The nearest box to its right whose middle is in the label's row.
                int best = INT_MAX;
                // A box may overlap the label by 2 pixels, so the distance can be slightly
                // negative: with boxes at 1 left and 80 right of the label's end, the first is
                // nearest.
                for (const Accessible& a : tree)
                    if (a.showing && a.role == role && a.extents.left() >= l.extents.right() - 2 &&
                        a.extents.center().y() >= l.extents.top() && a.extents.center().y() <= l.extents.bottom() &&
                        a.extents.left() - l.extents.right() < best) {
                        best = a.extents.left() - l.extents.right();
                        found = a.extents;
                    }
                // A label with no box beside it is passed over for the next of the same name. Once
                // a box is found, the look counts only if the tree is placed as shown.
                if (!found.isEmpty())
                    return PlacedAsShown(m_s, windowRegex, tree);
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool GestureDriver::Choose(const QString& windowRegex, const QString& label, const QString& item)
{
    const QRect box = FieldBeside(windowRegex, label, QStringLiteral("combo box"));
    if (box.isEmpty())
        return false;
    Note(QStringLiteral("open the list of \"%1\"").arg(label));
    // The list has to be open before its entry is looked for, so the click on the box waits for
    // the new window first.
    return ClickOpen(box.center()) && ClickWidget(windowRegex, item, QStringLiteral("list item"));
}

bool GestureDriver::ClickOpen(QPoint p)
{
    const int before = ShownWindows();
    Click(p);
    return WaitUntil(m_s, [&] { return ShownWindows() > before; }, 10000);
}

bool GestureDriver::ClickField(const QString& windowRegex, const QString& label)
{
    const QRect r = FieldBeside(windowRegex, label);
    if (r.isEmpty())
        return false;
    // Finds the box anew in each tree by its rectangle, as the labels name no box. The pointer
    // leads into the tree passed in and must not be kept after it.
    const auto box = [&](const QList<Accessible>& tree) -> const Accessible* {
        for (const Accessible& a : tree)
            if (a.ShownTextBox() && a.extents == r)
                return &a;
        return nullptr;
    };
    const auto focused = [&](const QList<Accessible>& tree) {
        const Accessible* a = box(tree);
        return a && a->focused;
    };
    // The selection has to run from 0 to the length of the text, so what is typed next replaces
    // all of it; in an empty box both ends must be 0.
    const auto allSelected = [&](const QList<Accessible>& tree) {
        const Accessible* a = box(tree);
        return a && a->selectionStart == 0 && a->selectionEnd == a->text.size();
    };
    // A click may only close a list of completions that shows: then the box
    // has not taken the focus, and a second click goes into it (one more
    // click into the box, when it was only slow to show the focus, does no
    // harm).
    for (int click = 0; click < 3; ++click) {
        Note(QStringLiteral("click into the box of \"%1\"").arg(label));
        Click(r.center());
        // The tree also comes back when the time is up, so the condition is tested once more on
        // it. Three clicks are tried, with up to 5 seconds for each to show the focus.
        if (!focused(m_s.AccessibleTreeWhen(windowRegex, focused, 5000)))
            continue;
        // (The number boxes take no Ctrl+A, as their models took none.)
        // The keys taken before anything else is typed: an input method
        // hands keys on by a way of its own, and a composition begun at once
        // could reach the box before them.
        return Key(QStringLiteral("Home")) && Key(QStringLiteral("shift+End")) &&
               allSelected(m_s.AccessibleTreeWhen(windowRegex, allSelected, 30000));
    }
    return false;
}

QList<std::pair<QString, QRect>> GestureDriver::ListUnder(const QString& windowRegex, const QRect& box, int timeoutMs)
{
    // The entries of this box's list, which opens under the box (the other
    // boxes' lists hold entries of the same names).
    QList<std::pair<QString, QRect>> entries;
    m_s.AccessibleTreeWhen(
        windowRegex,
        [&](const QList<Accessible>& tree) {
            // Emptied at each look, so the entries come from one state of the tree. An entry
            // belongs to the box if its left edge is within 8 pixels of the box's and it begins no
            // more than 2 above the box's lower edge.
            entries.clear();
            for (const Accessible& a : tree)
                if (a.showing && a.role == QLatin1String("list item") && !a.extents.isEmpty() &&
                    std::abs(a.extents.left() - box.left()) <= 8 && a.extents.top() >= box.bottom() - 2)
                    entries.append({a.name, a.extents});
            return !entries.isEmpty();
        },
        timeoutMs);
    return entries;
}

bool GestureDriver::PickByMouse(const QString& windowRegex, const QRect& box, const QString& entry)
{
    // Clicks 6 pixels inside the right edge, the end of the box that opens the list; PickByKeys
    // clicks near the left end instead and opens the list by key.
    if (!ClickOpen(QPoint(box.right() - 6, box.center().y())))
        return false;
    QRect item;
    WaitUntil(
        m_s,
        [&] {
            // A time of 0 makes this one look for each round of the outer wait, which keeps the 15
            // seconds as the only limit.
            for (const auto& [name, at] : ListUnder(windowRegex, box, 0))
                if (name == entry)
                    item = at;
            return !item.isEmpty();
        },
        15000);
    if (item.isEmpty())
        return false;
    Note(QStringLiteral("pick \"%1\"").arg(entry));
    Click(item.center());
    return true;
}

bool GestureDriver::PickByKeys(const QRect& box, const QStringList& keys)
{
    Click(QPoint(box.left() + 12, box.center().y()));
    // Counted after the click and before alt+Down, so it is the number of windows with the list
    // closed. The count first has to exceed it and, after Return, come back to it exactly, which
    // shows that the list has gone.
    const int before = ShownWindows();
    if (!Key(QStringLiteral("alt+Down")))
        return false;
    if (!WaitUntil(m_s, [&] { return ShownWindows() > before; }, 10000))
        return false;
    for (const QString& k : keys)
        if (!Key(k))
            return false;
    return Key(QStringLiteral("Return")) && WaitUntil(m_s, [&] { return ShownWindows() == before; }, 10000);
}

// ---- objects

bool GestureDriver::HandlesAround(const QImage& shot, const QRect& r)
{
    // Looks for eight handles, at the corners and the middles of the sides. QRect's right() and
    // bottom() are the last pixel inside, hence the added 1: a rectangle from x 100 with width 50
    // has right() 149, and its handle is looked for at 150.
    const QPoint c = r.center();
    for (QPoint p : {r.topLeft(), QPoint(c.x(), r.top()), r.topRight() + QPoint(1, 0), QPoint(r.left(), c.y()),
                     QPoint(r.right() + 1, c.y()), r.bottomLeft() + QPoint(0, 1), QPoint(c.x(), r.bottom() + 1),
                     r.bottomRight() + QPoint(1, 1)})
        if (!HandleNear(shot, p))
            return false;
    return true;
}

bool GestureDriver::Select(const QRect& object)
{
    // The object is given relative to the layout, whose place on the screen FindLayout has stored.
    const QRect onScreen = object.translated(m_layout);
    Click(onScreen.center());
    const QImage shot = m_s.GrabWhen([&](const QImage& img) { return HandlesAround(img, onScreen); }, 15000);
    // The shot may be just the last one before the time ran out, so it is tested again rather than
    // taken as proof.
    return HandlesAround(shot, onScreen);
}

// ---- files

bool GestureDriver::SaveByKey(const QString& path)
{
    // Read before the key is sent, or a quick save could already have changed it and the wait
    // would see no difference.
    const QDateTime before = QFileInfo(path).lastModified();
    return Key(QStringLiteral("ctrl+s")) && WaitWritten(path, before);
}

bool GestureDriver::WaitWritten(const QString& path, const QDateTime& before, int timeoutMs)
{
    return WaitUntil(
        m_s,
        [&] {
            const QFileInfo info(path);
            // Any other time counts, not only a later one. A file that did not exist before has an
            // invalid time, so its first writing counts too.
            return info.exists() && info.lastModified() != before;
        },
        timeoutMs);
}

std::unique_ptr<CLayboardDoc> GestureDriver::Read(const QString& path)
{
    QString why;
    std::unique_ptr<CLayboardDoc> doc = Open(path, &why);
    // Two separate checks: a document that opens but brings up a message fails the test as well.
    // Neither check ends the test, so the result can still be null.
    EXPECT_TRUE(doc) << path.toStdString() << " does not read: " << why.toStdString();
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    return doc;
}

std::unique_ptr<CLayboardDoc> GestureDriver::Open(const QString& path, QString* why)
{
    if (!LoadImageLibrary(QStringLiteral(ORV_BIN_DIR))) {
        *why = QStringLiteral("the image library does not load");
        return nullptr;
    }
    QStringList messages;
    // Messages are gathered and answered with OK instead of showing a box that nobody would close.
    // The hook refers to a local list, so it has to be taken off again before this function
    // returns.
    SetMessageBoxHook([&](const QString& text, UINT) {
        messages << text;
        return IDOK;
    });
    auto doc = std::make_unique<CLayboardDoc>();
    const BOOL read = doc->OnOpenDocument(path);
    SetMessageBoxHook({});
    *why = messages.join(u'|');
    // *why is filled whether or not the document was read, the messages joined by a bar; null
    // alone tells that it was not.
    if (!read)
        doc.reset();
    return doc;
}

// ---- the table

SeenGrid GestureDriver::Grid(int timeoutMs)
{
    // The grid is sought again in the shot that comes back. When time runs out that shot may hold
    // none, so callers have to ask Ok().
    return FindGrid(m_s.GrabWhen([](const QImage& img) { return FindGrid(img).Ok(); }, timeoutMs));
}

QPoint GestureDriver::Cell(const SeenGrid& grid, int row, int col) const
{
    // A row is as high as the record header plus 1 pixel for the line: with a height of 20, row 2
    // lies 42 below row 0, which is the record header's own row. Column 0 is headers[1], as
    // headers[0] belongs to the check boxes, which CheckBox uses.
    const int pitch = grid.recordHeader.height() + 1;
    return QPoint(grid.headers[col + 1].center().x(), grid.recordHeader.center().y() + row * pitch);
}

QPoint GestureDriver::CheckBox(const SeenGrid& grid, int row) const
{
    const int pitch = grid.recordHeader.height() + 1;
    return QPoint(grid.headers[0].center().x(), grid.recordHeader.center().y() + row * pitch);
}

int GestureDriver::ShownWindows(const QString& titleRegex)
{
    return int(ShownWindowsOf(m_s, titleRegex).size());
}

// ---- what happened

void GestureDriver::Note(const QString& what)
{
    m_notes.push_back(what);
    while (m_notes.size() > kKeptGestures)
        m_notes.pop_front();
}

QStringList GestureDriver::LastGestures(int n) const
{
    QStringList out;
    // Starts n from the end, or at the beginning when no more than n are kept, since stepping back
    // further would leave the list.
    for (auto it = m_notes.size() > size_t(n) ? m_notes.end() - n : m_notes.begin(); it != m_notes.end(); ++it)
        out << *it;
    return out;
}

bool GestureDriver::Alive(int timeoutMs)
{
    // A program may still run after a sanitizer has reported an error, so its output is searched
    // as well. The question whether it answers comes last, as only that can take up to the time
    // limit.
    return m_s.ProgramRunning() && !m_s.Output().contains(QStringLiteral("Sanitizer")) && m_s.Answers(timeoutMs);
}

std::string GestureDriver::Evidence(const QString& shotName)
{
    // Named after the check, so that checks run side by side keep their own.
    QString check;
    // Keeps the part after the last slash, as the name of a parameterised test contains one and a
    // file name cannot: "Saves/star" gives "star-". Outside a test there is no info and the shot's
    // name stands alone.
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        check = QString::fromUtf8(info->name()).section(QLatin1Char('/'), -1) + QLatin1Char('-');
    // The picture is taken first, before the questions below take time and the screen moves on.
    KeepInBuild(m_s.Grab(), (check + shotName).toUtf8().constData());
    QString composed;
    if (m_im) {
        QStringList told;
        // A message without numbers is shown with 0, as value(0) gives the default for an empty
        // list.
        for (const BusMessage& m : m_im->Messages())
            told << m.member + QLatin1Char(' ') + m.texts.join(QLatin1Char('|')) + QLatin1Char(' ') + QString::number(m.numbers.value(0));
        composed = QStringLiteral("\nthe input method told:\n  ") + told.join(QStringLiteral("\n  "));
    }
    QStringList windows;
    // Asked only while the program runs; after it has ended the list stays empty, and its output
    // and the last gestures still tell what happened.
    if (m_s.ProgramRunning()) {
        const QString active = Active();
        for (const QString& w : m_s.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(m_s.ProgramId())})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            windows << QStringLiteral("%1 \"%2\"%3")
                           .arg(w, m_s.XDo({QStringLiteral("getwindowname"), w}),
                                w == active ? QStringLiteral(" (focused)") : QString());
    }
    return (composed + QStringLiteral("\nthe program's windows:\n  ") + windows.join(QStringLiteral("\n  ")) +
            QStringLiteral("\nthe last gestures:\n  ") + LastGestures().join(QStringLiteral("\n  ")) +
            QStringLiteral("\nthe program wrote:\n") + m_s.Output())
        .toStdString();
}
