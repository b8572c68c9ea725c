// The key filter's decisions, fed event sequences as the filter sees them
// under a real X server, without one: each row a sequence of events and
// what the filter does after each.
#include "platform/keydecisions.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The program's windows: the main window, a dialog, a window that went.
constexpr uint32_t kMain = 1, kDialog = 2, kGone = 3;

// One event and what the filter is to do after it, written as "pass" (the
// key read goes to the toolkit), "pass to N" (to window N in place of its
// own), "hold", "send ab to N" (keys sent on to window N: a letter for a
// press, a capital for a release), "run soon" (ShortcutRan to come), joined
// by ", "; empty when it does nothing.
struct Step {
    enum What {
        Type,         // a letter's press from the keyboard
        TypeRelease,  // its release
        Shortcut,     // a press of one of the program's shortcuts
        Back,         // one of the keys sent on, come back (window: where; a
                      // capital for a release)
        ToGone,       // a press addressed to a window that went
        Arrives,      // a press delivered by the toolkit, with its time
        GivenBack,    // a press the input method gave back, without time
        ToClosed,     // a press about to be delivered to a window that closed,
                      // with its time ("take" when the filter takes it)
        Click,        // a mouse button delivered
        DialogShows,  // a modal dialog blocks the main window
        DialogGone,   // it closed
        Focus,        // the toolkit's focus window is now `window` (0: none)
        InputMethod,  // the focus takes input method text (time: 1) or not
        Composing,    // the input method shows a composition there (time: 1) or not
        Pending,      // the input method has not answered for the focus yet
        Answered,     // it has now
        Wait,         // `time` milliseconds pass
        Idle,         // the events queued have run
    } what;
    char key = 0;
    uint32_t time = 0;
    uint32_t window = 0;
    std::string expect;
};

Step Type(char key, uint32_t time, std::string expect) { return {Step::Type, key, time, 0, std::move(expect)}; }
Step Release(char key, uint32_t time, std::string expect) { return {Step::TypeRelease, key, time, 0, std::move(expect)}; }
Step Shortcut(char key, uint32_t time, std::string expect) { return {Step::Shortcut, key, time, 0, std::move(expect)}; }
Step Back(char key, uint32_t window, std::string expect) { return {Step::Back, key, 0, window, std::move(expect)}; }
Step ToGone(char key, uint32_t time, std::string expect) { return {Step::ToGone, key, time, 0, std::move(expect)}; }
Step Arrives(char key, uint32_t time) { return {Step::Arrives, key, time, 0, ""}; }
Step GivenBack(char key, std::string expect) { return {Step::GivenBack, key, 0, 0, std::move(expect)}; }
Step ToClosed(char key, uint32_t time, std::string expect) { return {Step::ToClosed, key, time, 0, std::move(expect)}; }
Step Click(uint32_t time) { return {Step::Click, 0, time, 0, ""}; }
Step DialogShows() { return {Step::DialogShows, 0, 0, 0, ""}; }
Step DialogGone(std::string expect = "") { return {Step::DialogGone, 0, 0, 0, std::move(expect)}; }
Step Focus(uint32_t window, std::string expect = "") { return {Step::Focus, 0, 0, window, std::move(expect)}; }
Step InputMethod(bool on) { return {Step::InputMethod, 0, on ? 1u : 0u, 0, ""}; }
Step Composing(bool on) { return {Step::Composing, 0, on ? 1u : 0u, 0, ""}; }
Step Pending() { return {Step::Pending, 0, 0, 0, ""}; }
Step Answered(std::string expect = "") { return {Step::Answered, 0, 0, 0, std::move(expect)}; }
Step Wait(uint32_t ms, std::string expect = "") { return {Step::Wait, 0, ms, 0, std::move(expect)}; }
Step Idle(std::string expect = "") { return {Step::Idle, 0, 0, 0, std::move(expect)}; }

// The filter with the program's windows around it.
class Filter {
public:
    std::string Do(const Step& s)
    {
        switch (s.what) {
        case Step::Type:
        case Step::TypeRelease:
        case Step::Shortcut:
        case Step::Back:
        case Step::ToGone: {
            KeyRead r;
            r.key = s.what == Step::Back ? SentOn(s.key) : Key(s.key, s.time, s.what == Step::TypeRelease);
            r.key.window = s.what == Step::ToGone ? kGone : s.what == Step::Back ? s.window : Typed();
            r.sent = s.what == Step::Back;
            r.windowGone = r.key.window == kGone || r.key.window == 0;
            r.inputMethod = m_inputMethod;
            r.shortcut = s.what == Step::Shortcut;
            r.composing = m_composing;
            return Told(m_d.Read(r, m_scene, m_now), &r.key);
        }
        case Step::Arrives:
        case Step::GivenBack:
            return Told(m_d.Delivered(false, uint32_t(s.key), s.time));
        case Step::ToClosed: {
            if (!m_d.ToAWindowClosed(false, uint32_t(s.key), s.time))
                return "";
            const std::string then = Told(m_d.FocusChanged(m_scene, m_now));
            return then.empty() ? "take" : "take, " + then;
        }
        case Step::Click:
            m_d.Clicked(s.time);
            return "";
        case Step::DialogShows:
            m_dialog = true;
            m_scene.dialogAwaitsFocus = true;
            m_scene.dialog = kDialog;
            m_d.Blocked(m_scene, m_now);
            return "";
        case Step::DialogGone:
            m_dialog = false;
            m_scene.dialogAwaitsFocus = false;
            m_scene.dialog = 0;
            return Told(m_d.FocusChanged(m_scene, m_now));
        case Step::Focus:
            m_scene.focus = s.window;
            m_scene.dialogAwaitsFocus = m_dialog && s.window != kDialog;
            return Told(m_d.FocusChanged(m_scene, m_now));
        case Step::InputMethod:
            m_inputMethod = s.time != 0;
            return "";
        case Step::Composing:
            m_composing = s.time != 0;
            return "";
        case Step::Pending:
            m_scene.inputMethodPending = true;
            return "";
        case Step::Answered:
            m_scene.inputMethodPending = false;
            return Told(m_d.FocusChanged(m_scene, m_now));
        case Step::Wait: {
            m_now += s.time;
            const std::optional<int64_t> due = m_d.NextTick();
            return due && *due <= m_now ? Told(m_d.Tick(m_scene, m_now)) : "";
        }
        case Step::Idle:
            if (!m_runSoon)
                return "";
            m_runSoon = false;
            return Told(m_d.ShortcutRan(m_scene, m_now));
        }
        return "?";
    }

private:
    static SeenKey Key(char c, uint32_t time, bool release)
    {
        SeenKey k;
        k.code = uint32_t(c);
        k.time = time;
        k.release = release;
        return k;
    }
    // A key sent on as it comes back: the one sent last by that letter.
    SeenKey SentOn(char c) const
    {
        const bool release = c >= 'A' && c <= 'Z';
        const char code = release ? char(c - 'A' + 'a') : c;
        for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it)
            if (it->code == uint32_t(code) && it->release == release)
                return *it;
        return Key(code, 0, release);
    }
    // Where the keyboard's keys go: the focus window, the main window while
    // none has it.
    uint32_t Typed() const { return m_scene.focus ? m_scene.focus : kMain; }

    std::string Told(const KeySteps& steps, const SeenKey* read = nullptr)
    {
        std::vector<std::string> said;
        if (read) {
            if (steps.held)
                said.push_back("hold");
            else if (steps.to != read->window)
                said.push_back("pass to " + std::to_string(steps.to));
            else
                said.push_back("pass");
        }
        if (!steps.send.empty()) {
            m_sent.insert(m_sent.end(), steps.send.begin(), steps.send.end());
            std::string keys;
            for (const SeenKey& k : steps.send)
                keys += k.release ? char(k.code - 'a' + 'A') : char(k.code);
            said.push_back("send " + keys + " to " + std::to_string(steps.sendTo));
        }
        if (steps.runSoon) {
            m_runSoon = true;
            said.push_back("run soon");
        }
        std::string out;
        for (const std::string& s : said)
            out += (out.empty() ? "" : ", ") + s;
        return out;
    }

    KeyDecisions m_d;
    Scene m_scene{kMain, false, 0, false};
    std::vector<SeenKey> m_sent;
    bool m_dialog = false;
    bool m_inputMethod = false;
    bool m_composing = false;
    bool m_runSoon = false;
    int64_t m_now = 1000;
};

struct Row {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.name;
}

const Row kRows[] = {
    // Keys into a dialog that awaits the focus.
    {"KeysTypedWhileADialogComesUpGoToItInOrderOnceItHasTheFocus",
     {Click(100), DialogShows(), Type('a', 110, "hold"), Release('a', 115, "hold"), Type('b', 120, "hold"),
      Focus(kDialog, "send aAb to 2"), Back('a', kDialog, "pass"), Back('A', kDialog, "pass"),
      Back('b', kDialog, "pass"), Type('c', 130, "pass")}},
    {"KeysPassedOnButUndeliveredWhenTheDialogBlocksTheirWindowAreTakenBackForIt",
     {Type('n', 100, "pass"), Type('a', 110, "pass"), Type('b', 120, "pass"), Arrives('n', 100), DialogShows(),
      Type('c', 130, "hold"), Focus(kDialog, "send abc to 2")}},
    {"KeysDeliveredBeforeTheDialogBlocksAreNotTakenBack",
     {Type('a', 100, "pass"), Type('b', 110, "pass"), Arrives('b', 110), DialogShows(), Focus(kDialog)}},
    {"KeysHeldForADialogThatGoesWithoutTheFocusGoWhereTheFocusIs",
     {Click(100), DialogShows(), Type('a', 110, "hold"), Type('b', 120, "hold"), DialogGone("send ab to 1"),
      Back('a', kMain, "pass"), Back('b', kMain, "pass"), Type('c', 130, "pass")}},
    {"KeysHeldForADialogWaitForItAsLongAsItAwaitsTheFocus",
     {DialogShows(), Type('a', 110, "hold"), Wait(2999), Type('b', 120, "hold"), Wait(2999), Wait(1), Wait(60000),
      Focus(kDialog, "send ab to 2"), Back('a', kDialog, "pass"), Back('b', kDialog, "pass"), Type('c', 130, "pass")}},
    {"KeysHeldForADialogWhileNoWindowHasTheFocusGoToItAfterAWhile",
     {Focus(0), DialogShows(), Type('a', 110, "hold"), Wait(2999), Wait(1, "send a to 2"),
      Type('b', 120, "hold, send b to 2"), Back('a', kDialog, "pass"), Back('b', kDialog, "pass"),
      Type('c', 130, "hold, send c to 2"), Back('c', kDialog, "pass"), Focus(kDialog), Type('d', 140, "pass")}},
    {"KeysReadInOneBatchWithTheKeyThatOpensTheDialogGoToIt",
     {Type('o', 100, "pass"), Type('a', 110, "pass"), Release('a', 115, "pass"), Type('b', 120, "pass"),
      Arrives('o', 100), DialogShows(), Type('c', 130, "hold"), Focus(kDialog, "send aAbc to 2")}},
    // Keys typed before the gesture that opened the dialog.
    {"KeysTypedBeforeTheGestureThatOpenedTheDialogAreNotSentToIt",
     {Type('x', 90, "pass"), InputMethod(true), Type('s', 100, "pass"), Arrives('s', 100), InputMethod(false),
      DialogShows(), Focus(kDialog)}},
    {"KeysTypedBeforeAClickThatOpenedTheDialogAreNotSentToIt",
     {Type('x', 90, "pass"), Click(100), Type('y', 110, "pass"), DialogShows(), Focus(kDialog, "send y to 2")}},
    // A key the input method had is its own.
    {"KeysTheInputMethodHadAreNotTakenBackForADialog",
     {InputMethod(true), Type('a', 100, "pass"), Type('b', 110, "pass"), DialogShows(), Focus(kDialog)}},
    // Keys after a shortcut the input method holds.
    {"KeysTypedWhileTheInputMethodHasAShortcutGoToTheDialogItOpens",
     {InputMethod(true), Shortcut('o', 100, "pass"), Type('a', 110, "hold"), Type('b', 120, "hold"),
      GivenBack('o', "run soon"), DialogShows(), Idle(), Focus(kDialog, "send ab to 2")}},
    {"KeysTypedWhileTheInputMethodHasAShortcutStayHeldThoughTheFocusChanges",
     {InputMethod(true), Shortcut('o', 100, "pass"), Type('a', 110, "hold"), Focus(kMain), Focus(0), Focus(kMain),
      GivenBack('o', "run soon"), DialogShows(), Idle(), Focus(kDialog, "send a to 2")}},
    {"KeysTypedWhileTheInputMethodHasAShortcutThatOpensNothingGoOnOnceItRan",
     {InputMethod(true), Shortcut('z', 100, "pass"), Type('a', 110, "hold"), GivenBack('z', "run soon"),
      Idle("send a to 1")}},
    {"KeysTypedAfterAShortcutTheInputMethodKeepsForItsCompositionGoOnAfterAShortWhile",
     {InputMethod(true), Composing(true), Shortcut('o', 100, "pass"), Type('a', 110, "hold"), Wait(499),
      Wait(1, "send a to 1"), Back('a', kMain, "pass"), Type('b', 120, "pass")}},
    // Composing nothing, it gives the key back however slow it is; only one
    // of its own hotkeys is kept, and the keys after it go on in the end.
    {"KeysTypedAfterAShortcutWithNothingComposedWaitForASlowInputMethod",
     {InputMethod(true), Shortcut('o', 100, "pass"), Type('a', 110, "hold"), Wait(9999), Type('b', 120, "hold"),
      GivenBack('o', "run soon"), DialogShows(), Idle(), Focus(kDialog, "send ab to 2")}},
    {"KeysTypedAfterAShortcutTheInputMethodKeepsAsItsHotkeyGoOnInTheEnd",
     {InputMethod(true), Shortcut('o', 100, "pass"), Type('a', 110, "hold"), Wait(9999), Wait(1, "send a to 1"),
      Back('a', kMain, "pass"), Type('b', 120, "pass")}},
    {"AKeyReadBetweenTheShortcutGivenBackAndItsRunGoesAfterTheHeldOnes",
     {InputMethod(true), Shortcut('o', 100, "pass"), Type('a', 110, "hold"), GivenBack('o', "run soon"),
      Type('b', 120, "hold, send ab to 1"), Idle()}},
    {"TheInputMethodsOwnKeysAndOtherKeysGivenBackHoldNothing",
     {InputMethod(true), Type(' ', 100, "pass"), Type('a', 110, "pass"), Shortcut('o', 120, "pass"),
      GivenBack('a', ""), Type('b', 130, "hold"), GivenBack('o', "run soon"), Idle("send b to 1")}},
    {"AShortcutWithoutTheInputMethodHoldsNothing",
     {Shortcut('o', 100, "pass"), Type('a', 110, "pass")}},
    // Keys sent on.
    {"AKeyTypedWhileKeysSentOnAreStillComingGoesAfterThem",
     {DialogShows(), Type('a', 110, "hold"), Focus(kDialog, "send a to 2"), Type('b', 120, "hold, send b to 2"),
      Back('a', kDialog, "pass"), Back('b', kDialog, "pass"), Type('c', 130, "pass")}},
    {"KeysSentOnThatNeverComeBackStopBeingWaitedFor",
     {DialogShows(), Type('a', 110, "hold"), Focus(kDialog, "send a to 2"), Wait(3000), Type('c', 130, "pass")}},
    {"AKeySentOnThatComesBackLateIsNeitherHeldNorSentAgain",
     {DialogShows(), Type('a', 110, "hold"), Focus(kDialog, "send a to 2"), Wait(3000), Focus(kMain),
      Back('a', kDialog, "pass"), Focus(kDialog), Type('c', 130, "pass")}},
    {"AKeySentByAnotherClientWhileNoneOfOursIsComingIsTakenAsTyped",
     {Click(100), DialogShows(), Back('x', kMain, "hold"), Focus(kDialog, "send x to 2")}},
    // Keys sent on to a box that takes input method text.
    {"KeysForABoxWaitUntilTheInputMethodHasAnsweredForIt",
     {Click(100), DialogShows(), Type('a', 110, "hold"), Type('b', 120, "hold"), Pending(), Focus(kDialog),
      Type('c', 130, "hold"), Answered("send abc to 2"), Back('a', kDialog, "pass"), Back('b', kDialog, "pass"),
      Back('c', kDialog, "pass"), Type('d', 140, "pass")}},
    {"KeysForABoxWhoseInputMethodDoesNotAnswerGoAfterAWhile",
     {Click(100), DialogShows(), Type('a', 110, "hold"), Pending(), Focus(kDialog), Wait(999),
      Wait(1, "send a to 2")}},
    // A key for a window that went.
    {"AKeyForAWindowThatWentGoesToTheWindowWithTheFocus", {ToGone('a', 100, "pass to 1")}},
    {"AKeyForAWindowThatWentWaitsForTheNextWindowToTakeTheFocus",
     {Focus(0), ToGone('a', 100, "hold"), Focus(kMain, "send a to 1")}},
    {"AKeyForAWindowThatWentWaitsForTheNextFocusHoweverLongItTakes",
     {Focus(0), ToGone('a', 100, "hold"), Wait(3000), Wait(60000), Focus(kMain, "send a to 1")}},
    {"KeysHeldForADialogThatWentWhileNoneHasTheFocusWaitForTheNextFocus",
     {Click(100), DialogShows(), Type('a', 110, "hold"), Focus(0), DialogGone(), Wait(3000), Wait(60000),
      Type('b', 120, "hold"), Focus(kMain, "send ab to 1")}},
    // A key for a window that closed as the key before it answered it.
    {"AKeyForADialogThatClosedGoesToTheNextWindowToTakeTheFocus",
     {Type('n', 100, "pass"), Type('a', 110, "pass"), Type('b', 120, "pass"), Arrives('n', 100), Focus(0),
      ToClosed('a', 110, "take"), ToClosed('a', 110, "take"), ToClosed('b', 120, "take"), Type('c', 130, "hold"),
      Focus(kMain, "send abc to 1"), Back('a', kMain, "pass"), Back('b', kMain, "pass"), Back('c', kMain, "pass")}},
    {"KeysTakenFromADialogThatClosedGoToTheDialogAfterIt",
     {Type('n', 100, "pass"), Type('a', 110, "pass"), Arrives('n', 100), Focus(0), ToClosed('a', 110, "take"),
      DialogShows(), Wait(2999), Wait(1, "send a to 2"), Type('b', 120, "hold, send b to 2")}},
    {"KeysTakenFromADialogThatClosedGoBeforeThoseTypedLater",
     {Type('n', 100, "pass"), Type('a', 110, "pass"), Arrives('n', 100), Focus(0), ToGone('b', 120, "hold"),
      ToClosed('a', 110, "take"), Focus(kMain, "send ab to 1")}},
    {"OneOfOursIsTakenFromAWindowThatClosedOnce",
     {DialogShows(), Type('a', 110, "hold"), Focus(kDialog, "send a to 2"), Back('a', kDialog, "pass"),
      DialogGone(), Focus(0), ToClosed('a', 110, "take"), Focus(kMain, "send a to 1"), Back('a', kMain, "pass"),
      ToClosed('a', 110, "")}},
    {"AKeyDeliveredOrNeverPassedIsNotTaken",
     {Type('a', 100, "pass"), Arrives('a', 100), ToClosed('a', 100, ""), ToClosed('z', 90, "")}},
    {"OneOfOursComingBackToAWindowThatWentIsCountedOnce",
     {DialogShows(), Type('a', 110, "hold"), Focus(kDialog, "send a to 2"), Focus(0), Back('a', kGone, "hold"),
      DialogGone(), Focus(kMain, "send a to 1"), Back('a', kMain, "pass"), Type('c', 130, "pass")}},
};

class KeyFilterDecides : public ::testing::TestWithParam<Row> {};

TEST_P(KeyFilterDecides, AsEachRuleSays)
{
    Filter filter;
    int n = 0;
    for (const Step& s : GetParam().steps) {
        ++n;
        EXPECT_EQ(filter.Do(s), s.expect) << "step " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Sequence, KeyFilterDecides, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The changes of the server's focus the toolkit is not told of: a list of
// completions' grab and ungrab, seen from the list and from the box's
// window.
TEST(KeyFilterFocus, AListOfCompletionsLeavesTheFocusWithTheBoxsWindow)
{
    using F = FocusSeen;
    const struct {
        bool in;
        F::Mode mode;
        F::Window window, openPopup;
        bool kept;
    } cases[] = {
        // The list's own.
        {true, F::Grab, F::List, F::List, true},
        {false, F::Ungrab, F::List, F::None, true},
        {true, F::Normal, F::List, F::List, false},
        {false, F::Normal, F::List, F::List, false},
        // Another popup's (a menu, a drop-down list) are the toolkit's.
        {true, F::Grab, F::Popup, F::Popup, false},
        {false, F::Ungrab, F::Popup, F::None, false},
        // The box's window losing it to the grab of an open list, or of one
        // that closed before this was read.
        {false, F::Grab, F::Other, F::List, true},
        {false, F::Grab, F::Other, F::None, true},
        {false, F::Grab, F::Other, F::Popup, false},
        {true, F::Ungrab, F::Other, F::None, false},
        {false, F::Normal, F::Other, F::None, false},
        {true, F::Normal, F::Other, F::None, false},
        // Not one of the program's windows.
        {false, F::Grab, F::None, F::None, false},
    };
    for (const auto& c : cases) {
        F f;
        f.in = c.in;
        f.mode = c.mode;
        f.window = c.window;
        f.openPopup = c.openPopup;
        EXPECT_EQ(KeyDecisions::KeepsFocusWithTheBox(f), c.kept)
            << (c.in ? "in" : "out") << " mode " << c.mode << " window " << c.window << " popup " << c.openPopup;
    }
}

}  // namespace
