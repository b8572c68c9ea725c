#include "platform/keydecisions.h"
#include <algorithm>

namespace {

// Server times wrap around: a is later than b.
bool Later(uint32_t a, uint32_t b)
{
    return int32_t(a - b) > 0;
}

bool Same(const SeenKey& k, bool release, uint32_t code, uint32_t time)
{
    return k.release == release && k.code == code && k.time == time;
}

// The key has arrived, and every key passed on before it.
void ForgetUpTo(std::deque<SeenKey>& keys, bool release, uint32_t code, uint32_t time)
{
    for (size_t i = keys.size(); i-- > 0;)
        if (Same(keys[i], release, code, time)) {
            keys.erase(keys.begin(), keys.begin() + std::ptrdiff_t(i + 1));
            return;
        }
}

void ForgetBefore(std::deque<SeenKey>& keys, uint32_t time)
{
    keys.erase(std::remove_if(keys.begin(), keys.end(), [time](const SeenKey& k) { return Later(time, k.time); }),
               keys.end());
}

void Remember(std::deque<SeenKey>& keys, const SeenKey& key, size_t most)
{
    if (keys.size() >= most)
        keys.pop_front();
    keys.push_back(key);
}

}  // namespace

KeySteps KeyDecisions::Read(const KeyRead& k, const Scene& scene, int64_t now)
{
    KeySteps steps;
    // One of ours sent back to the server, coming in again.
    const bool ours = k.sent && CameBack(k.key);
    SeenKey key = k.key;
    if (k.windowGone) {
        // Its window went and none has the focus yet: it waits for the
        // next one, as keys wait for a dialog.
        if (scene.focus == 0) {
            Hold(key);
            steps.held = true;
            return steps;
        }
        // It goes where the keyboard's keys go now.
        key.window = scene.focus;
    }
    // Ours go to the dialog; a key typed while some are still coming goes
    // after them, the same way.
    if (ours) {
        steps.to = key.window;
        Remember(m_returned, key, kMaxPassed);
        return steps;
    }
    steps.held = true;
    if (m_flightUntil) {
        Hold(key);
        Release(scene, now, steps);
        return steps;
    }
    if (scene.dialogAwaitsFocus) {
        Hold(key);
        if (m_straightTo != 0 && m_straightTo == scene.dialog)
            Release(scene, now, steps);
        else
            m_holdUntil = now + kHoldLimitMs;
        return steps;
    }
    // One of the program's shortcuts is with the input method: the keys
    // after it wait until it has run, so that a dialog it opens gets them
    // and not the window the dialog blocks, where they would be dropped as
    // the input method gives them back.
    if (m_shortcutUntil) {
        Hold(key);
        return steps;
    }
    // Keys still held (the shortcut given back and about to run) go first.
    if (!m_held.empty()) {
        Hold(key);
        Release(scene, now, steps);
        return steps;
    }
    steps.held = false;
    steps.to = key.window;
    // A key the input method gets is its own, whatever it does with it.
    if (k.inputMethod) {
        if (!key.release && k.shortcut) {
            m_shortcutKey = key;
            m_shortcutUntil = now + (k.composing ? kShortcutLimitMs : kShortcutAnswerLimitMs);
        }
        return steps;
    }
    Remember(m_passed, key, kMaxPassed);
    return steps;
}

KeySteps KeyDecisions::Delivered(bool release, uint32_t code, uint32_t time)
{
    KeySteps steps;
    ForgetUpTo(m_passed, release, code, time);
    ForgetUpTo(m_returned, release, code, time);
    // One that came by an input method's own way carries no time.
    if (time != 0)
        Answered(time);
    // The input method gave back the shortcut's key (without its server
    // time): what runs now runs for it, and the keys before it are answered.
    // The keys held meanwhile go on once it has run, to the dialog it opened
    // or where they were typed.
    if (!release && m_shortcutUntil && code == m_shortcutKey.code) {
        Answered(m_shortcutKey.time);
        m_shortcutUntil.reset();
        steps.runSoon = true;
    }
    return steps;
}

bool KeyDecisions::ToAWindowClosed(bool release, uint32_t code, uint32_t time)
{
    const auto match = [&](const SeenKey& k) { return Same(k, release, code, time); };
    if (std::any_of(m_held.begin(), m_held.end(), match))
        return true;
    std::optional<SeenKey> key;
    if (auto it = std::find_if(m_passed.begin(), m_passed.end(), match); it != m_passed.end()) {
        key = *it;
        m_passed.erase(it);
    } else if (it = std::find_if(m_returned.begin(), m_returned.end(), match); it != m_returned.end()) {
        // One of ours goes to a closed window once: sent to a window that
        // looked open to us but not to the toolkit, it would go round.
        if (std::any_of(m_takenBack.begin(), m_takenBack.end(), match))
            return false;
        key = *it;
        m_returned.erase(it);
        Remember(m_takenBack, *key, kMaxPassed);
    }
    if (!key)
        return false;
    // Among the held ones in the order typed.
    const auto later = std::find_if(m_held.begin(), m_held.end(),
                                    [&](const SeenKey& k) { return Later(k.time, key->time); });
    m_held.insert(later, *key);
    return true;
}

void KeyDecisions::Clicked(uint32_t time)
{
    Answered(time);
}

void KeyDecisions::Answered(uint32_t time)
{
    // The toolkit delivers in order: a key passed on before an event it
    // delivered has been delivered too, or never will be (its window was
    // blocked). So what a dialog may take back is only what was typed
    // after the key or click that opened it.
    ForgetBefore(m_passed, time);
    ForgetBefore(m_returned, time);
}

void KeyDecisions::Blocked(const Scene& scene, int64_t now)
{
    // The keys not delivered yet, all typed after the gesture that opens the
    // dialog, go to it, and so do those already held (taken from a window
    // that closed).
    if (!scene.dialogAwaitsFocus)
        return;
    m_held.insert(m_held.begin(), m_passed.begin(), m_passed.end());
    m_passed.clear();
    if (!m_held.empty())
        m_holdUntil = now + kHoldLimitMs;
}

void KeyDecisions::Hold(const SeenKey& key)
{
    m_held.push_back(key);
}

bool KeyDecisions::CameBack(const SeenKey& key)
{
    // Known by the key itself, not by a count: one that comes back after
    // the wait for it ended is still ours.
    const auto it = std::find_if(m_onTheirWay.begin(), m_onTheirWay.end(),
                                 [&](const SeenKey& k) { return Same(k, key.release, key.code, key.time); });
    if (it == m_onTheirWay.end())
        return false;
    m_onTheirWay.erase(it);
    if (m_onTheirWay.empty())
        m_flightUntil.reset();
    return true;
}

void KeyDecisions::Release(const Scene& scene, int64_t now, KeySteps& steps, bool pastInputMethod)
{
    // What is held goes to the window that has the focus now, once that is
    // no longer a window the dialog blocks, or to the dialog itself once it
    // has had them at the limit. While no window has the focus (a window
    // that closes hands it on), the keys wait for the next, however long
    // the window manager takes to give it.
    if (!scene.dialogAwaitsFocus || scene.dialog != m_straightTo)
        m_straightTo = 0;
    // While the input method has one of the program's shortcuts, they wait
    // for it to run.
    if (m_held.empty() || m_shortcutUntil)
        return;
    uint32_t to = scene.focus;
    if (scene.dialogAwaitsFocus) {
        if (m_straightTo == 0 || m_straightTo != scene.dialog || scene.focus != 0)
            return;
        to = scene.dialog;
    } else if (scene.focus == 0) {
        return;
    }
    // Sent before the input method has answered for the box, they would go
    // past it.
    if (scene.inputMethodPending && !pastInputMethod) {
        if (!m_inputMethodUntil)
            m_inputMethodUntil = now + kInputMethodLimitMs;
        return;
    }
    steps.send.insert(steps.send.end(), m_held.begin(), m_held.end());
    steps.sendTo = to;
    m_onTheirWay.insert(m_onTheirWay.end(), m_held.begin(), m_held.end());
    while (m_onTheirWay.size() > kMaxPassed)
        m_onTheirWay.pop_front();
    m_held.clear();
    m_holdUntil.reset();
    m_inputMethodUntil.reset();
    m_flightUntil = now + kHoldLimitMs;
}

KeySteps KeyDecisions::FocusChanged(const Scene& scene, int64_t now)
{
    KeySteps steps;
    Release(scene, now, steps);
    return steps;
}

KeySteps KeyDecisions::ShortcutRan(const Scene& scene, int64_t now)
{
    KeySteps steps;
    m_shortcutUntil.reset();
    Release(scene, now, steps);
    if (!m_held.empty())
        m_holdUntil = now + kHoldLimitMs;
    return steps;
}

KeySteps KeyDecisions::Tick(const Scene& scene, int64_t now)
{
    KeySteps steps;
    // What is due, the earliest first.
    for (;;) {
        std::optional<int64_t>* due = nullptr;
        for (std::optional<int64_t>* d : {&m_holdUntil, &m_flightUntil, &m_shortcutUntil, &m_inputMethodUntil})
            if (*d && **d <= now && (!due || **d < **due))
                due = d;
        if (!due)
            return steps;
        due->reset();
        if (due == &m_holdUntil) {
            // Keys for a window that went wait for the next window to take
            // the focus, dropped by no clock.
            if (scene.dialogAwaitsFocus && scene.focus == 0 && scene.dialog != 0) {
                // Nobody gives the dialog the focus; with none elsewhere, it
                // takes the keys sent to it, and those typed after them.
                m_straightTo = scene.dialog;
                Release(scene, now, steps);
            }
            // Otherwise they wait for the dialog as long as it awaits the
            // focus: a window it blocks would get them.
        } else if (due == &m_flightUntil) {
            // A key sent to a window that went away meanwhile never comes
            // back: the keys typed stop waiting for it.
        } else if (due == &m_inputMethodUntil) {
            Release(scene, now, steps, true);
        } else {
            KeySteps ran = ShortcutRan(scene, now);
            steps.send.insert(steps.send.end(), ran.send.begin(), ran.send.end());
            if (!ran.send.empty())
                steps.sendTo = ran.sendTo;
        }
    }
}

std::optional<int64_t> KeyDecisions::NextTick() const
{
    std::optional<int64_t> next;
    for (const std::optional<int64_t>& d : {m_holdUntil, m_flightUntil, m_shortcutUntil, m_inputMethodUntil})
        if (d && (!next || *d < *next))
            next = d;
    return next;
}

bool KeyDecisions::KeepsFocusWithTheBox(const FocusSeen& f)
{
    // The server tells of a list's grab as the focus leaving the box's
    // window for the list, and of its ungrab as the focus coming back. The
    // toolkit would make the list the focus window some time after it
    // showed, and the box's window again some time after it hid, and keys
    // typed meanwhile went astray: an input method drops its answer to a key
    // it got before the focus moved, and a key read after the list hid went
    // to the list, where nothing takes it. The toolkit hands an open popup
    // the keys the box's window gets.
    switch (f.window) {
    case FocusSeen::None:
        return false;
    case FocusSeen::List:
        return (f.in && f.mode == FocusSeen::Grab) || (!f.in && f.mode == FocusSeen::Ungrab);
    case FocusSeen::Popup:
        return false;
    case FocusSeen::Other:
        // The focus leaves for the grab of an open list, or of one that
        // closed before this was read (whose own changes go too).
        return !f.in && f.mode == FocusSeen::Grab &&
               (f.openPopup == FocusSeen::None || f.openPopup == FocusSeen::List);
    }
    return false;
}
