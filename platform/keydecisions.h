#pragma once
// What the key filter (platform/typeahead.cpp) does with each key the server
// sends: pass it on to the toolkit, hold it, send it on later to another
// window, or drop it. One small state machine fed by what the filter sees
// (a key with its server time, a key or click the toolkit delivered, a
// dialog blocking the window under it, a change of the focus window, one of
// the program's shortcuts given back by the input method, the time), with
// nothing of X or of the toolkit inside: the filter only translates.
//
// Its rules, each added for keys seen lost:
// - Keys typed while an application-modal dialog awaits the focus are held
//   and go to it in the order typed once it has the focus; those passed on
//   but not delivered when it blocked their window are taken back for it.
// - Only keys typed after the key or click that opened the dialog go to it:
//   those before it were answered where they were typed.
// - A key the input method gets is its own (it gives it back by a way of its
//   own, its delivery never seen): none is taken back for a dialog.
// - While the input method has one of the program's shortcuts, the keys
//   after it are held until the shortcut has run, so that a dialog the
//   shortcut opens gets them: a short while when it was composing (it may
//   keep the key for the composition), and as long as a loaded machine's
//   input method takes to answer when it was not.
// - Keys sent on come back to the filter and pass; a key typed while keys
//   are held or on their way goes after them. One that comes back late is
//   still known for one sent on: never held or sent again as a new key.
// - Keys sent on to a box that takes input method text wait until the
//   input method has answered for it (or a short while): sent before, they
//   would reach the box past the input method.
// - A key for a window that went goes to the window with the focus, or
//   waits for the next one while none has it.
// - Keys held for a dialog that goes without having had the focus (a wait
//   window the window manager never focused) go where the focus is then.
// - Keys held for a dialog wait as long as it awaits the focus. Where no
//   window has the focus (nobody gives the dialog the focus) they go to the
//   dialog after a while, which takes them there. Keys for a window that went
//   wait for the next window to take the focus however long that takes: no
//   clock drops a key typed.
// - A key the toolkit is about to give a window that no longer shows (a
//   dialog that the key before it, read in the same batch, answered) goes
//   where the focus goes next, as a key for a window that went does; one of
//   ours only once.
// - A box's list of completions leaves the focus with the box's window.
// Times are the server's milliseconds (they wrap around) for keys and
// clicks, and a steady clock's for `now`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// A key event as the server sent it.
struct SeenKey {
    bool release = false;
    // The key's code (the toolkit's native scan code).
    uint32_t code = 0;
    uint32_t time = 0;
    // The window it is addressed to.
    uint32_t window = 0;
    // The event's bytes as they came, to be sent on.
    std::array<unsigned char, 32> raw{};
};

// A key read from the server, with what the filter knows of it then.
struct KeyRead {
    SeenKey key;
    // It came by a client's send (as the keys sent on do), not from the
    // keyboard.
    bool sent = false;
    // Its window is no longer one of the program's.
    bool windowGone = false;
    // The object with the focus takes input method text: the key goes to
    // the input method first.
    bool inputMethod = false;
    // A press of a Ctrl, Alt or function key that an action of the focused
    // window has (looked at only for a key the input method takes).
    bool shortcut = false;
    // The input method shows a composition in the object with the focus.
    bool composing = false;
};

// The program's windows as an event is seen.
struct Scene {
    // The window with the toolkit's focus; 0 while none has it.
    uint32_t focus = 0;
    // An application-modal dialog shows while the focus is elsewhere (on a
    // window it blocks, or on none), no popup open.
    bool dialogAwaitsFocus = false;
    // That dialog's window.
    uint32_t dialog = 0;
    // The object with the focus takes input method text, and the input
    // method has not answered for it yet: a key sent now would go past it.
    bool inputMethodPending = false;
};

// A change of the server's focus for one of the program's windows.
struct FocusSeen {
    enum Mode { Normal, Grab, Ungrab, WhileGrabbed };
    // What a window is: a list of completions (a popup that hands its keys
    // on to the box it completes), another popup, another window.
    enum Window { None, List, Popup, Other };
    bool in = false;
    Mode mode = Normal;
    // The window the change is for (None: not one of the program's).
    Window window = None;
    // The popup open now (None: no popup).
    Window openPopup = None;
};

// What the filter does after an event.
struct KeySteps {
    // The key read: TRUE when the toolkit does not get it now.
    bool held = false;
    // The key read, passed on: the window it goes to.
    uint32_t to = 0;
    // Keys sent on, in this order, to that window.
    std::vector<SeenKey> send;
    uint32_t sendTo = 0;
    // The shortcut was given back: ShortcutRan once the events queued now
    // have run (the shortcut among them).
    bool runSoon = false;
};

class KeyDecisions {
public:
    // Keys held for a dialog while no window has the focus go to it after
    // this long, and keys sent on that have not come back stop being waited
    // for.
    static constexpr int64_t kHoldLimitMs = 3000;
    // How long keys for a box wait for the input method to answer for it.
    static constexpr int64_t kInputMethodLimitMs = 1000;
    // The keys passed on whose delivery has not been seen yet, at most.
    static constexpr size_t kMaxPassed = 256;
    // How long the keys typed after one of the program's shortcuts wait for
    // the input method to give it back while it was composing (it may keep
    // the key for the composition).
    static constexpr int64_t kShortcutLimitMs = 500;
    // The same wait when it was composing nothing: it gives the key back
    // then, unless the key is one of its own hotkeys too. A loaded machine's
    // input method takes seconds to answer, and keys let go to the window
    // before the shortcut's dialog opens would be lost as the focus moves;
    // the bound is for the hotkey, whose keys then go on where typed.
    static constexpr int64_t kShortcutAnswerLimitMs = 10000;

    // A key read from the server, before the toolkit has it.
    KeySteps Read(const KeyRead& k, const Scene& scene, int64_t now);
    // A key the toolkit delivered to a widget (a press: one that may run a
    // shortcut too); time 0 when it came by an input method's own way.
    KeySteps Delivered(bool release, uint32_t code, uint32_t time);
    // The toolkit is about to deliver a key to a window that no longer
    // shows: TRUE when the filter takes it instead, to go where the focus
    // goes next (FocusChanged), or has taken it already (it comes as a
    // shortcut's override first, then as a press).
    bool ToAWindowClosed(bool release, uint32_t code, uint32_t time);
    // A mouse button the toolkit delivered.
    void Clicked(uint32_t time);
    // A window of the program's is blocked by a modal one.
    void Blocked(const Scene& scene, int64_t now);
    // The toolkit's focus window changed, or a modal window went while the
    // window with the focus stayed (a dialog that never had it), or the
    // input method has answered for the object with the focus: the keys
    // held may go where the focus is.
    KeySteps FocusChanged(const Scene& scene, int64_t now);
    // The shortcut given back has run (see KeySteps::runSoon).
    KeySteps ShortcutRan(const Scene& scene, int64_t now);
    // The time is `now`: what waited for it.
    KeySteps Tick(const Scene& scene, int64_t now);
    // When Tick is next due; none while nothing waits.
    std::optional<int64_t> NextTick() const;

    // The toolkit is not told of that change of the server's focus: the
    // grab and ungrab of a list of completions leave the focus with the
    // box's window.
    static bool KeepsFocusWithTheBox(const FocusSeen& f);

private:
    void Hold(const SeenKey& key);
    // Sends what is held where it goes now; without waiting for the input
    // method when `pastInputMethod`.
    void Release(const Scene& scene, int64_t now, KeySteps& steps, bool pastInputMethod = false);
    // The key came back from a send of ours.
    bool CameBack(const SeenKey& key);
    // The toolkit delivered an event of that server time.
    void Answered(uint32_t time);

    // The keys passed on whose delivery has not been seen yet, oldest first:
    // none typed before the newest key or click delivered.
    std::deque<SeenKey> m_passed;
    // The same for keys sent on that came back (at most kMaxPassed), and
    // those of them once taken from a window that closed.
    std::deque<SeenKey> m_returned, m_takenBack;
    std::deque<SeenKey> m_held;
    // Keys sent on that have not come back yet, oldest first (at most
    // kMaxPassed); keys typed wait for them while m_flightUntil is set.
    std::deque<SeenKey> m_onTheirWay;
    // The dialog the keys went to at the limit, without the focus.
    uint32_t m_straightTo = 0;
    // One of the program's shortcuts with the input method, while
    // m_shortcutUntil is set.
    SeenKey m_shortcutKey;
    // When the held keys are dropped (or go to the dialog), the keys on
    // their way stop being waited for, the shortcut stops being waited for,
    // and the input method stops being waited for.
    std::optional<int64_t> m_holdUntil, m_flightUntil, m_shortcutUntil, m_inputMethodUntil;
};
