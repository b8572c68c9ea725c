#include "platform/typeahead.h"
#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QInputEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include "platform/xconnection.h"
#include <algorithm>

namespace {

// Keys held for a dialog the window manager never focuses are dropped after
// this long, as they would have been without us.
constexpr int kHoldLimitMs = 3000;
// The keys passed on whose delivery has not been seen yet, at most.
constexpr int kMaxPassed = 256;
// How long the keys typed after one of the program's shortcuts wait for
// the input method to give it back (it may keep it, composing).
constexpr int kShortcutLimitMs = 500;

using KeyEvent = xcb_key_press_event_t;

uint8_t KindOf(const KeyEvent& key)
{
    return key.response_type & 0x7F;
}

// Server times wrap around: a is later than b.
bool Later(xcb_timestamp_t a, xcb_timestamp_t b)
{
    return int32_t(a - b) > 0;
}

// The object with the focus takes input method text: a key passed on now
// goes to the input method first, which composes it or sends it on by a way
// of its own (its delivery is never seen as the key's).
bool InputMethodTakesKeys()
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The toolkit's key for an X key symbol, for the keys shortcuts are made
// of; 0 for the others.
int QtKeyOf(xcb_keysym_t sym)
{
    if (sym >= 'a' && sym <= 'z')
        return Qt::Key_A + int(sym - 'a');
    if (sym > 0x20 && sym < 0x7F)
        return int(sym);
    if (sym >= 0xFFBE && sym <= 0xFFE0)  // F1 to F35
        return Qt::Key_F1 + int(sym - 0xFFBE);
    switch (sym) {
    case 0x20: return Qt::Key_Space;
    case 0xFF08: return Qt::Key_Backspace;
    case 0xFF09: return Qt::Key_Tab;
    case 0xFF0D: return Qt::Key_Return;
    case 0xFF8D: return Qt::Key_Enter;
    case 0xFF1B: return Qt::Key_Escape;
    case 0xFF50: return Qt::Key_Home;
    case 0xFF51: return Qt::Key_Left;
    case 0xFF52: return Qt::Key_Up;
    case 0xFF53: return Qt::Key_Right;
    case 0xFF54: return Qt::Key_Down;
    case 0xFF55: return Qt::Key_PageUp;
    case 0xFF56: return Qt::Key_PageDown;
    case 0xFF57: return Qt::Key_End;
    case 0xFF63: return Qt::Key_Insert;
    case 0xFFFF: return Qt::Key_Delete;
    default: return 0;
    }
}

bool IsFunctionKey(int key)
{
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

// The keys come from the X connection one by one; the toolkit delivers them
// later, in a batch. A key in that batch that opens a dialog leaves the keys
// after it addressed to the window the dialog now blocks, where they are
// dropped. So the filter remembers the keys it passed on until it sees them
// delivered, takes back those still undelivered when a dialog blocks their
// window, and holds every key until the dialog has the focus.
// A dialog gets only keys typed after the key or click that opened it (by
// the server's times), and none that the program or an input method has
// had: those were answered where they were typed.
// The input method gives a key back as an event of its own, some time
// later; keys it got meanwhile come back to the window a dialog opened by
// that key blocks. So while it has one of the program's shortcuts, the
// keys after it are held until the shortcut has run (or a short while).
class TypeAhead : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TypeAhead(xcb_connection_t* connection) : m_connection(connection)
    {
        m_limit.setSingleShot(true);
        m_limit.setInterval(kHoldLimitMs);
        connect(&m_limit, &QTimer::timeout, this, [this] { m_held.clear(); });
        // A key sent to a window that went away meanwhile never comes back.
        m_flight.setSingleShot(true);
        m_flight.setInterval(kHoldLimitMs);
        connect(&m_flight, &QTimer::timeout, this, [this] { m_inFlight = 0; });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { Release(); });
        m_shortcut.setSingleShot(true);
        m_shortcut.setInterval(kShortcutLimitMs);
        connect(&m_shortcut, &QTimer::timeout, this, [this] { ShortcutRan(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_MAPPING_NOTIFY)
            m_keyboard.clear();
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT)
            return GrabOfAList(kind, *reinterpret_cast<const xcb_focus_in_event_t*>(event));
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto* keyEvent = reinterpret_cast<KeyEvent*>(event);
        // One of ours sent back to the server, coming in again.
        const bool ours = (event->response_type & 0x80) != 0 && m_inFlight > 0;
        if (ours && --m_inFlight == 0)
            m_flight.stop();
        if (!Retarget(*keyEvent)) {
            // Its window went and none has the focus yet: it waits for the
            // next one, as keys wait for a dialog.
            m_held.append(*keyEvent);
            m_limit.start();
            return true;
        }
        const KeyEvent key = *keyEvent;
        // Ours go to the dialog; a key typed while some are still coming
        // goes after them, the same way.
        if (ours)
            return false;
        if (m_inFlight > 0) {
            m_held.append(key);
            Release();
            return true;
        }
        if (DialogAwaitsFocus()) {
            m_held.append(key);
            m_limit.start();
            return true;
        }
        // One of the program's shortcuts is with the input method: the keys
        // after it wait until it has run, so that a dialog it opens gets
        // them and not the window the dialog blocks, where they would be
        // dropped as the input method gives them back.
        if (m_shortcut.isActive()) {
            m_held.append(key);
            return true;
        }
        // Keys still held (the shortcut given back and about to run) go
        // first.
        if (!m_held.isEmpty()) {
            m_held.append(key);
            Release();
            return true;
        }
        // A key the input method gets is its own, whatever it does with it.
        if (InputMethodTakesKeys()) {
            if (kind == XCB_KEY_PRESS && IsShortcut(key)) {
                m_shortcutKey = key;
                m_shortcut.start();
            }
            return false;
        }
        if (m_passed.size() >= kMaxPassed)
            m_passed.removeFirst();
        m_passed.append(key);
        return false;
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (e->spontaneous()) {
                Delivered(*static_cast<QKeyEvent*>(e));
                Gesture(*static_cast<QInputEvent*>(e));
                ShortcutCameBack(*static_cast<QKeyEvent*>(e));
            }
            break;
        case QEvent::KeyRelease:
            if (e->spontaneous())
                Delivered(*static_cast<QKeyEvent*>(e));
            break;
        case QEvent::ShortcutOverride:
            // A key that may run a shortcut has arrived as well.
            Delivered(*static_cast<QKeyEvent*>(e));
            Gesture(*static_cast<QInputEvent*>(e));
            ShortcutCameBack(*static_cast<QKeyEvent*>(e));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The toolkit delivers in order: a key passed on before the
            // button that is still undelivered never will be.
            if (e->spontaneous()) {
                DeliveredUpTo(static_cast<QInputEvent*>(e)->timestamp());
                Gesture(*static_cast<QInputEvent*>(e));
            }
            break;
        case QEvent::WindowBlocked:
            // The keys not delivered yet go to the window being blocked:
            // those typed after the gesture that opens the dialog are its.
            if (!m_passed.isEmpty() && DialogAwaitsFocus()) {
                QList<KeyEvent> after;
                for (const KeyEvent& k : m_passed)
                    if (Later(k.time, m_gesture))
                        after.append(k);
                m_held = after + m_held;
                m_passed.clear();
                if (!m_held.isEmpty())
                    m_limit.start();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // The server sends a key to the window that has its focus; when that
    // window goes before the key is read (a wait window closing as the key
    // is typed), the toolkit no longer knows it and drops the key. It goes
    // where the keyboard's keys go now; FALSE while they go to no window.
    static bool Retarget(KeyEvent& key)
    {
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == key.event)
                return true;
        QWindow* focus = QGuiApplication::focusWindow();
        if (!focus || !focus->handle())
            return false;
        key.event = xcb_window_t(focus->winId());
        key.child = XCB_NONE;
        return true;
    }

    // A list of completions (a popup that hands its keys on to the box it
    // completes, its focus proxy) grabs the keyboard as it shows and lets
    // go as it hides; the server tells of each as the focus leaving the
    // box's window for the list and coming back. The toolkit would make the
    // list the focus window some time after it showed, and the box's window
    // again some time after it hid, and keys typed meanwhile went astray:
    // an input method drops its answer to a key it got before the focus
    // moved, and a key read after the list hid went to the list, where
    // nothing takes it. The box's window keeps the focus instead; the
    // toolkit hands an open popup the keys that window gets.
    static bool GrabOfAList(uint8_t kind, const xcb_focus_in_event_t& e)
    {
        const auto isList = [](const QWidget* w) { return w && w->windowType() == Qt::Popup && w->focusProxy(); };
        QWidget* window = QWidget::find(WId(e.event));
        if (!window)
            return false;
        if (window->windowType() == Qt::Popup)
            return isList(window) && ((kind == XCB_FOCUS_IN && e.mode == XCB_NOTIFY_MODE_GRAB) ||
                                      (kind == XCB_FOCUS_OUT && e.mode == XCB_NOTIFY_MODE_UNGRAB));
        // The focus leaves for the grab of an open list, or of one that
        // closed before this was read (whose own events go too).
        QWidget* popup = QApplication::activePopupWidget();
        return kind == XCB_FOCUS_OUT && e.mode == XCB_NOTIFY_MODE_GRAB && (!popup || isList(popup));
    }

    // An application-modal dialog shows while the focus is still elsewhere:
    // on a window it blocks, or on none.
    static bool DialogAwaitsFocus()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->windowModality() != Qt::ApplicationModal || QApplication::activePopupWidget())
            return false;
        QWindow* dialog = modal->windowHandle();
        if (!dialog)
            return false;
        for (QWindow* w = QGuiApplication::focusWindow(); w; w = w->transientParent())
            if (w == dialog)
                return false;
        return true;
    }

    // The key and every key passed on before it have arrived.
    void Delivered(const QKeyEvent& e)
    {
        const uint8_t kind = e.type() == QEvent::KeyRelease ? XCB_KEY_RELEASE : XCB_KEY_PRESS;
        for (qsizetype i = m_passed.size() - 1; i >= 0; --i) {
            const KeyEvent& k = m_passed[i];
            if (KindOf(k) == kind && k.detail == e.nativeScanCode() && k.time == e.timestamp()) {
                m_passed.remove(0, i + 1);
                return;
            }
        }
    }

    // The newest key or click delivered: what runs now (a dialog that
    // opens) runs for it. An event that came by an input method's own way
    // may carry no time.
    void Gesture(const QInputEvent& e)
    {
        const xcb_timestamp_t time = xcb_timestamp_t(e.timestamp());
        if (time != 0 && (m_gesture == 0 || Later(time, m_gesture)))
            m_gesture = time;
    }

    // The key is one of the program's shortcuts in the window with the
    // focus: a Ctrl, Alt or function key its actions have (the input
    // method's own keys, Ctrl+Space say, are not).
    bool IsShortcut(const KeyEvent& key)
    {
        const bool shift = key.state & XCB_MOD_MASK_SHIFT;
        const bool command = key.state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return false;
        const QList<xcb_keysym_t> syms = KeySymbols(key.detail);
        if (syms.isEmpty())
            return false;
        Qt::KeyboardModifiers mods;
        if (shift)
            mods |= Qt::ShiftModifier;
        if (key.state & XCB_MOD_MASK_CONTROL)
            mods |= Qt::ControlModifier;
        if (key.state & XCB_MOD_MASK_1)
            mods |= Qt::AltModifier;
        if (key.state & XCB_MOD_MASK_4)
            mods |= Qt::MetaModifier;
        // Shift with a key whose shifted symbol differs names that symbol.
        QList<QKeySequence> pressed;
        for (qsizetype i = 0; i < std::min<qsizetype>(syms.size(), shift ? 2 : 1); ++i)
            if (const int k = QtKeyOf(syms[i]); k != 0 && (command || IsFunctionKey(k)))
                pressed.append(QKeySequence(QKeyCombination(mods, Qt::Key(k))));
        if (pressed.isEmpty())
            return false;
        QWidget* window = focus->window();
        QList<QAction*> actions = window->actions();
        actions += window->findChildren<QAction*>();
        // Disabled ones too: the frame updates a command as its key comes.
        for (const QAction* a : std::as_const(actions))
            for (const QKeySequence& keys : a->shortcuts())
                if (pressed.contains(keys))
                    return true;
        return false;
    }

    // The symbols of a key, unshifted first, from the server's keyboard
    // map (read again after it changes).
    QList<xcb_keysym_t> KeySymbols(xcb_keycode_t code)
    {
        if (m_keyboard.isEmpty()) {
            const xcb_setup_t* setup = xcb_get_setup(m_connection);
            m_minKeycode = setup->min_keycode;
            const auto cookie = xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                                         uint8_t(setup->max_keycode - setup->min_keycode + 1));
            xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(m_connection, cookie, nullptr);
            if (!reply)
                return {};
            m_perKeycode = reply->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            m_keyboard = QList<xcb_keysym_t>(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
            free(reply);
        }
        if (code < m_minKeycode || m_perKeycode == 0)
            return {};
        const qsizetype at = qsizetype(code - m_minKeycode) * m_perKeycode;
        if (at + m_perKeycode > m_keyboard.size())
            return {};
        QList<xcb_keysym_t> syms = m_keyboard.mid(at, m_perKeycode);
        // A key with one symbol has it shifted too.
        if (syms.size() > 1 && syms[1] == 0)
            syms[1] = syms[0];
        return syms;
    }

    // The input method gave back the shortcut's key (without its server
    // time): what runs now runs for it. The keys held meanwhile go on once
    // it has run, to the dialog it opened or where they were typed.
    void ShortcutCameBack(const QKeyEvent& e)
    {
        if (!m_shortcut.isActive() || e.nativeScanCode() != m_shortcutKey.detail)
            return;
        if (m_gesture == 0 || Later(m_shortcutKey.time, m_gesture))
            m_gesture = m_shortcutKey.time;
        m_shortcut.stop();
        QTimer::singleShot(0, this, [this] { ShortcutRan(); });
    }

    void ShortcutRan()
    {
        m_shortcut.stop();
        Release();
        if (!m_held.isEmpty())
            m_limit.start();
    }

    // Every key passed on at or before the server time has arrived.
    void DeliveredUpTo(quint64 time)
    {
        const auto before = [time](const KeyEvent& k) { return int32_t(xcb_timestamp_t(time) - k.time) >= 0; };
        m_passed.erase(std::remove_if(m_passed.begin(), m_passed.end(), before), m_passed.end());
    }

    // Sends what is held to the window that has the focus now, once that is
    // no longer a window the dialog blocks. While no window has it (a window
    // that closes hands it on), the keys wait for the next, a while.
    void Release()
    {
        if (m_held.isEmpty() || DialogAwaitsFocus())
            return;
        QWindow* focus = QGuiApplication::focusWindow();
        if (!focus) {
            if (!m_limit.isActive())
                m_limit.start();
            return;
        }
        const xcb_window_t target = xcb_window_t(focus->winId());
        for (KeyEvent& key : m_held) {
            key.event = target;
            key.child = XCB_NONE;
            const uint32_t mask = KindOf(key) == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(m_connection, 0, target, mask, reinterpret_cast<const char*>(&key));
            ++m_inFlight;
        }
        m_held.clear();
        m_limit.stop();
        m_flight.start();
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    QList<KeyEvent> m_passed;
    QList<KeyEvent> m_held;
    // The server time of the newest key or click delivered.
    xcb_timestamp_t m_gesture = 0;
    // Keys sent back to the server that have not come back yet.
    int m_inFlight = 0;
    QTimer m_limit;
    QTimer m_flight;
    // One of the program's shortcuts with the input method, while it is.
    KeyEvent m_shortcutKey{};
    QTimer m_shortcut;
    // The server's keyboard map, read when first needed.
    QList<xcb_keysym_t> m_keyboard;
    xcb_keycode_t m_minKeycode = 0;
    uint8_t m_perKeycode = 0;
};

}  // namespace

void KeepTypeAheadForDialogs()
{
    static TypeAhead* installed = nullptr;
    xcb_connection_t* connection = XConnection();
    if (installed || !connection)
        return;
    installed = new TypeAhead(connection);
    installed->setParent(qApp);
    qApp->installNativeEventFilter(installed);
    qApp->installEventFilter(installed);
}
