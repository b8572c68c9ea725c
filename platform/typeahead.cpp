#include "platform/typeahead.h"
#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QInputEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include <link.h>
#include "platform/keydecisions.h"
#include "platform/xconnection.h"
#include <algorithm>
#include <cstring>

namespace {

using KeyEvent = xcb_key_press_event_t;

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

// An input method that composes is loaded (the toolkit's plugin of one:
// fcitx's, ibus's), not only the compose table. Such a plugin makes the
// input context of a window only once the window has the focus, and a key
// that comes before it is ready goes past the input method.
bool ComposingInputMethodLoaded()
{
    static const bool loaded = [] {
        bool found = false;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                const char* name = info->dlpi_name;
                if (name && std::strstr(name, "/platforminputcontexts/") && !std::strstr(name, "compose")) {
                    *static_cast<bool*>(data) = true;
                    return 1;
                }
                return 0;
            },
            &found);
        return found;
    }();
    return loaded;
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

// What a window is, for a change of the focus.
FocusSeen::Window KindOfWindow(const QWidget* w)
{
    if (!w)
        return FocusSeen::None;
    if (w->windowType() != Qt::Popup)
        return FocusSeen::Other;
    return w->focusProxy() ? FocusSeen::List : FocusSeen::Popup;
}

// The keys come from the X connection one by one; the toolkit delivers them
// later, in a batch. The filter tells KeyDecisions what it sees, there and
// in the toolkit's events, and does what it decides: a key held is kept
// from the toolkit, keys sent on go back to the server addressed to the
// window that has the focus.
class TypeAhead : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TypeAhead(xcb_connection_t* connection) : m_connection(connection)
    {
        m_clock.start();
        m_tick.setSingleShot(true);
        m_tick.setTimerType(Qt::PreciseTimer);
        connect(&m_tick, &QTimer::timeout, this, [this] { Do(m_keys.Tick(Now(), m_clock.elapsed())); });
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
                [this] { Do(m_keys.FocusChanged(Now(), m_clock.elapsed())); });
        // The input method answers for a new focus object by asking it of
        // itself, once its input context for the window is there.
        // A new focus object starts with no composition.
        connect(qApp, &QGuiApplication::focusObjectChanged, this, [] {
            s_inputMethodAnswered = false;
            s_composing = false;
        });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_MAPPING_NOTIFY)
            m_keyboard.clear();
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
            const auto& e = *reinterpret_cast<const xcb_focus_in_event_t*>(event);
            FocusSeen f;
            f.in = kind == XCB_FOCUS_IN;
            f.mode = FocusSeen::Mode(e.mode);
            f.window = KindOfWindow(QWidget::find(WId(e.event)));
            f.openPopup = KindOfWindow(QApplication::activePopupWidget());
            return KeyDecisions::KeepsFocusWithTheBox(f);
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto* keyEvent = reinterpret_cast<KeyEvent*>(event);
        KeyRead read;
        read.key = Seen(*keyEvent);
        read.sent = (event->response_type & 0x80) != 0;
        read.windowGone = !IsOurs(keyEvent->event);
        read.inputMethod = InputMethodTakesKeys();
        read.shortcut = kind == XCB_KEY_PRESS && read.inputMethod && IsShortcut(*keyEvent);
        read.composing = s_composing;
        const KeySteps steps = m_keys.Read(read, Now(), m_clock.elapsed());
        if (!steps.held && steps.to != keyEvent->event) {
            // Its window went: the toolkit, which no longer knows it, would
            // drop it.
            keyEvent->event = steps.to;
            keyEvent->child = XCB_NONE;
        }
        Do(steps);
        return steps.held;
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (e->spontaneous()) {
                if (TakenFromAWindowClosed(watched, *static_cast<QKeyEvent*>(e)))
                    return true;
                Arrived(*static_cast<QKeyEvent*>(e));
            }
            break;
        case QEvent::ShortcutOverride:
            // Taken, it runs no shortcut of another window either.
            if (TakenFromAWindowClosed(watched, *static_cast<QKeyEvent*>(e))) {
                e->accept();
                return true;
            }
            // A key that may run a shortcut has arrived as well.
            Arrived(*static_cast<QKeyEvent*>(e));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (e->spontaneous()) {
                m_keys.Clicked(uint32_t(static_cast<QInputEvent*>(e)->timestamp()));
                // The user has chosen where to go on: a window a command
                // showed no longer waits for the focus.
                if (e->type() == QEvent::MouseButtonPress && s_awaited) {
                    s_awaited = nullptr;
                    Do(m_keys.FocusChanged(Now(), m_clock.elapsed()));
                }
            }
            break;
        case QEvent::InputMethodQuery:
            // The input method asks the object with the focus where its
            // cursor is (the toolkit asks other things as the focus moves).
            // Held keys go on then, but not while a shortcut given back is
            // about to run: the dialog it opens takes them.
            if (!s_inputMethodAnswered && watched == QGuiApplication::focusObject() &&
                (static_cast<QInputMethodQueryEvent*>(e)->queries() & Qt::ImCursorRectangle)) {
                s_inputMethodAnswered = true;
                if (!m_shortcutToRun)
                    Do(m_keys.FocusChanged(Now(), m_clock.elapsed()));
            }
            break;
        case QEvent::InputMethod:
            // What the input method shows composed in the focus object now.
            if (watched == QGuiApplication::focusObject())
                s_composing = !static_cast<QInputMethodEvent*>(e)->preeditString().isEmpty();
            break;
        case QEvent::WindowBlocked:
            m_keys.Blocked(Now(), m_clock.elapsed());
            Do(KeySteps());
            break;
        case QEvent::WindowUnblocked:
            // Only for a window that has the focus now: one whose dialog
            // had it hands it on later, and the keys go with that change
            // (the focus window then is still the dialog going away).
            if (watched->isWindowType() && watched == QGuiApplication::focusWindow())
                Do(m_keys.FocusChanged(Now(), m_clock.elapsed()));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void Arrived(const QKeyEvent& e)
    {
        Do(m_keys.Delivered(e.type() == QEvent::KeyRelease, e.nativeScanCode(), uint32_t(e.timestamp())));
    }

    // A key for a window that no longer shows (a dialog that the key before
    // it answered, in the same batch of events) would be lost there: it
    // goes where the focus goes next.
    bool TakenFromAWindowClosed(QObject* watched, const QKeyEvent& e)
    {
        bool shows = true;
        if (auto* window = qobject_cast<QWindow*>(watched))
            shows = window->isVisible();
        else if (auto* widget = qobject_cast<QWidget*>(watched))
            shows = widget->window()->isVisible();
        if (shows || e.timestamp() == 0 ||
            !m_keys.ToAWindowClosed(e.type() == QEvent::KeyRelease, e.nativeScanCode(), uint32_t(e.timestamp())))
            return false;
        Do(m_keys.FocusChanged(Now(), m_clock.elapsed()));
        return true;
    }

    // The key as the decisions see it.
    static SeenKey Seen(const KeyEvent& e)
    {
        SeenKey k;
        k.release = (e.response_type & 0x7F) == XCB_KEY_RELEASE;
        k.code = e.detail;
        k.time = e.time;
        k.window = e.event;
        static_assert(sizeof(KeyEvent) == sizeof(k.raw));
        std::memcpy(k.raw.data(), &e, sizeof(KeyEvent));
        return k;
    }

    // The window is one of the program's, still there.
    static bool IsOurs(xcb_window_t window)
    {
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == window)
                return true;
        return false;
    }

    // The program's windows now.
    static Scene Now()
    {
        Scene scene;
        // One that has just closed has it until the server's word of that
        // comes; nothing sent to it would arrive.
        QWindow* focus = QGuiApplication::focusWindow();
        if (focus && focus->handle() && focus->isVisible())
            scene.focus = uint32_t(focus->winId());
        if (QWidget* dialog = AwaitingDialog()) {
            scene.dialogAwaitsFocus = true;
            if (dialog->windowHandle() && dialog->windowHandle()->handle())
                scene.dialog = uint32_t(dialog->windowHandle()->winId());
        }
        scene.inputMethodPending = ComposingInputMethodLoaded() && !s_inputMethodAnswered && InputMethodTakesKeys();
        return scene;
    }

    // An application-modal dialog that shows while the focus is still
    // elsewhere: on a window it blocks, or on none. Or a window a command
    // opened without blocking the others (TypeAheadGoesTo) that has not had
    // the focus yet. NULL when none awaits it.
    static QWidget* AwaitingDialog()
    {
        if (QWidget* awaited = AwaitedWindowWithoutFocus())
            return awaited;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->windowModality() != Qt::ApplicationModal || QApplication::activePopupWidget())
            return nullptr;
        QWindow* dialog = modal->windowHandle();
        if (!dialog || FocusWithin(dialog))
            return nullptr;
        return modal;
    }

    // The focus window is the window or one of the windows over it.
    static bool FocusWithin(const QWindow* window)
    {
        for (QWindow* w = QGuiApplication::focusWindow(); w; w = w->transientParent())
            if (w == window)
                return true;
        return false;
    }

    static QWidget* AwaitedWindowWithoutFocus()
    {
        QWidget* awaited = s_awaited.data();
        if (!awaited)
            return nullptr;
        QWindow* window = awaited->windowHandle();
        // Once it has had the focus (or went, or the user clicked elsewhere)
        // keys go where the focus is, as always.
        if (!window || FocusWithin(window) || !awaited->isVisible()) {
            s_awaited = nullptr;
            return nullptr;
        }
        return QApplication::activePopupWidget() ? nullptr : awaited;
    }

public:
    // The window a command just showed waits for the focus: the keys passed
    // on since the gesture that opened it and not delivered yet are its.
    void TakeBackForAwaitedWindow()
    {
        m_keys.Blocked(Now(), m_clock.elapsed());
        Do(KeySteps());
    }
    static inline QPointer<QWidget> s_awaited;
    // The input method has asked the object with the focus since it got it.
    static inline bool s_inputMethodAnswered = false;
    // It shows a composition in the object with the focus.
    static inline bool s_composing = false;

private:
    // Does what the decisions said: sends keys on, asks to be told when the
    // shortcut given back has run, and wakes them when they wait for the
    // time.
    void Do(const KeySteps& steps)
    {
        for (const SeenKey& k : steps.send) {
            KeyEvent key;
            std::memcpy(&key, k.raw.data(), sizeof(KeyEvent));
            key.event = steps.sendTo;
            key.child = XCB_NONE;
            const uint32_t mask = k.release ? XCB_EVENT_MASK_KEY_RELEASE : XCB_EVENT_MASK_KEY_PRESS;
            xcb_send_event(m_connection, 0, steps.sendTo, mask, reinterpret_cast<const char*>(&key));
        }
        if (!steps.send.empty())
            xcb_flush(m_connection);
        if (steps.runSoon) {
            m_shortcutToRun = true;
            QTimer::singleShot(0, this, [this] {
                m_shortcutToRun = false;
                Do(m_keys.ShortcutRan(Now(), m_clock.elapsed()));
            });
        }
        if (const std::optional<int64_t> next = m_keys.NextTick())
            m_tick.start(int(std::max<int64_t>(0, *next - m_clock.elapsed())));
        else
            m_tick.stop();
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

    xcb_connection_t* m_connection;
    KeyDecisions m_keys;
    // A shortcut given back by the input method has not run yet.
    bool m_shortcutToRun = false;
    // The steady clock of the decisions' `now`, and their wake-up.
    QElapsedTimer m_clock;
    QTimer m_tick;
    // The server's keyboard map, read when first needed.
    QList<xcb_keysym_t> m_keyboard;
    xcb_keycode_t m_minKeycode = 0;
    uint8_t m_perKeycode = 0;
};

}  // namespace

namespace {
TypeAhead* s_installed = nullptr;
}

void KeepTypeAheadForDialogs()
{
    TypeAhead*& installed = s_installed;
    xcb_connection_t* connection = XConnection();
    if (installed || !connection)
        return;
    installed = new TypeAhead(connection);
    installed->setParent(qApp);
    qApp->installNativeEventFilter(installed);
    qApp->installEventFilter(installed);
}

void TypeAheadGoesTo(QWidget* window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
    if (!s_installed)
        return;
    TypeAhead::s_awaited = window;
    s_installed->TakeBackForAwaitedWindow();
}
