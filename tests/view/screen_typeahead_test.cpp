// Keys typed just before a dialog opens by its key, in the real program with
// the input method on (fcitx5, mozc composing or its plain Latin keyboard):
// a cell of the table or the text edited in place, then Ctrl+S, Ctrl+N or
// Alt+Enter a moment later. The dialog gets none of the keys typed before
// its key and waits for the user; a name typed right after Ctrl+O still goes
// into the file dialog whole. Each key is sent once; what the program stored
// is read back from the saved file.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "gestures.h"
#include "inputmethodsession.h"
#include "screengrid.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

enum class Keyboard { Mozc, Latin };

const char* NameOf(Keyboard k)
{
    return k == Keyboard::Mozc ? "mozc" : "Latin";
}

const QString kSaveTitle = QStringLiteral("^名前を付けて保存$");
const QString kQuestionTitle = QStringLiteral("^Orvanta Vista対応版$");
const QString kOpenTitle = QStringLiteral("^Orvantaファイルを開く$");

// The program's documents under the session's home, but those of the test.
QStringList DocumentsSaved(ScreenSession& s, const QStringList& known)
{
    QStringList found;
    QDirIterator it(s.Path(QString()), {QStringLiteral("*.ovm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        if (!known.contains(path))
            found.append(path);
    }
    return found;
}

class TypedBeforeADialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORV_NEED(s.Ok(), s.Why().toStdString());
        im = std::make_unique<InputMethodSession>(s);
        ORV_NEED(im->Ok(), im->Why().toStdString());
    }

    // Words typed and ended with Enter: with mozc each composed, converted
    // by Space and committed by Enter (the input method takes every key);
    // in Latin the letters and Enter. What the program was given.
    ::testing::AssertionResult TypeWords(Keyboard k)
    {
        if (k == Keyboard::Latin) {
            if (!s.Type(QStringLiteral("abc"), 100) || !s.Keys({QStringLiteral("Return")}))
                return ::testing::AssertionFailure() << "xdotool failed";
            return ::testing::AssertionSuccess();
        }
        if (!s.Keys({QStringLiteral("ctrl+space")}))
            return ::testing::AssertionFailure() << "xdotool failed";
        const struct {
            const char *romaji, *kana, *kanji;
        } words[] = {{"sora", "そら", "空"}, {"hi", "ひ", "日"}};
        for (const auto& w : words) {
            if (auto r = TypeComposes(s, *im, QString::fromLatin1(w.romaji), QString::fromUtf8(w.kana)); !r)
                return r;
            if (auto r = KeyComposes(s, *im, {QStringLiteral("space")}, QString::fromUtf8(w.kanji)); !r)
                return r;
            if (auto r = KeyComposes(s, *im, {QStringLiteral("Return")}, QString()); !r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }
    // What TypeWords typed: in the text edited in place, Enter begins a line.
    static WString Typed(Keyboard k, bool inPlace = false)
    {
        if (k == Keyboard::Mozc)
            return WString(u"空日");
        return inPlace ? WString(u"abc\r\n") : WString(u"abc");
    }

    // The dialog shows and stays: no key typed before it answers it.
    ::testing::AssertionResult Waits(const QString& title)
    {
        if (s.WaitForWindow(title).isEmpty())
            return ::testing::AssertionFailure() << "no dialog " << title.toStdString()
                                                 << " (or it was answered at once); " << s.Output().toStdString();
        QThread::msleep(2500);
        if (s.WaitForWindow(title, 100).isEmpty())
            return ::testing::AssertionFailure() << "the dialog " << title.toStdString()
                                                 << " was answered without the user";
        return ::testing::AssertionSuccess();
    }

    ScreenSession s{QSize(kTypingScreenW, kTypingScreenH)};
    std::unique_ptr<InputMethodSession> im;
};

} // namespace

// An untitled document with a new table: a cell typed into, Ctrl+S 0.4 s
// after the last Enter. The save dialog's name box is empty: the name typed
// into it is the file's whole name.
TEST_F(TypedBeforeADialog, CtrlSAfterTypingInACellOfAnUntitledDocumentOpensAnEmptySaveDialog)
{
    // Where the data menu and its item for a new table show, read in a run
    // without the input method.
    ASSERT_TRUE(s.StartProgram());
    ASSERT_FALSE(s.WaitForWindow(QStringLiteral("^無題")).isEmpty()) << s.Output().toStdString();
    const QRect menu = ShownMenuItem(s, QStringLiteral("^無題"), QStringLiteral("ﾃﾞｰﾀ(D)"));
    ASSERT_FALSE(menu.isEmpty());
    ClickAt(s, menu.center());
    const QRect item = ShownMenuItem(s, QStringLiteral("^無題"), QStringLiteral("新規作成(N)..."));
    ASSERT_FALSE(item.isEmpty());
    s.StopProgram();

    for (const Keyboard k : {Keyboard::Mozc, Keyboard::Latin}) {
        SCOPED_TRACE(NameOf(k));
        s.SetProgramVariable(QStringLiteral("QT_IM_MODULE"), QStringLiteral("fcitx"));
        s.SetProgramVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), im->BusAddress());
        ASSERT_TRUE(s.StartProgram());
        const QString win = s.WaitForWindow(QStringLiteral("^無題"));
        ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
        ASSERT_TRUE(s.Focus(win));
        ClickAt(s, menu.center());
        ClickAt(s, item.center());
        const QPoint a1 = AcceptNewTable(s);
        ASSERT_GE(a1.x(), 0) << "no new table on the screen; " << s.Output().toStdString();
        ClickAt(s, a1);

        const QStringList before = DocumentsSaved(s, {});
        ASSERT_TRUE(TypeWords(k));
        QThread::msleep(400);
        ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+s")}));
        const ::testing::AssertionResult waited = Waits(kSaveTitle);
        EXPECT_EQ(DocumentsSaved(s, before), QStringList()) << "saved under a name nobody chose";
        ASSERT_TRUE(waited);

        // A name typed as it is, nothing selected first, in Latin: the file
        // in the folder the dialog shows.
        const QString name = QStringLiteral("untitled-%1").arg(QLatin1String(NameOf(k)));
        const QString path = s.Path(QStringLiteral("Documents/Orvanta/Table/%1.ovm").arg(name));
        ASSERT_TRUE(s.Focus(s.WaitForWindow(kSaveTitle)));
        ASSERT_TRUE(im->ToLatin());
        bool typed = false;
        s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), name}, &typed);
        ASSERT_TRUE(typed);
        ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(WaitUntil(s, [&] { return QFileInfo::exists(path); }, 15000))
            << "not saved as typed; saved: " << DocumentsSaved(s, before).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(DocumentsSaved(s, before), QStringList{QDir::cleanPath(path)});
        ASSERT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
        s.StopProgram();
        CLayboardDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_NE(doc.m_pTable, nullptr);
        EXPECT_EQ(doc.m_pTable->GetCell(0, 0), Typed(k));
    }
}

// A changed document: Ctrl+N 0.4 s after typing in a cell or in place, and
// Alt+Enter 0.3 s after typing in place. The question on the changes and the
// object's sheet wait for the user; the sheet's text box holds the object's
// text and nothing typed before the sheet.
TEST_F(TypedBeforeADialog, CtrlNAndAltEnterRightAfterTypingOpenDialogsThatWait)
{
    const QString path = s.Path(QStringLiteral("changed.ovm"));
    ASSERT_TRUE(WriteTypingForm(path, 6, 3));
    const WindowPlaces places = ReadPlaces(s, path);
    ASSERT_FALSE(places.sheetOk.isEmpty()) << "the place of the sheet's OK button was not read";

    enum class Where { Cell, InPlace };
    const struct Row {
        const char* name;
        Where where;
        const char* key;
        int pauseMs;
    } rows[] = {
        {"Ctrl+N after a cell", Where::Cell, "ctrl+n", 400},
        {"Ctrl+N after the text in place", Where::InPlace, "ctrl+n", 400},
        {"Alt+Enter after the text in place", Where::InPlace, "alt+Return", 300},
    };
    for (const Keyboard k : {Keyboard::Mozc, Keyboard::Latin}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(NameOf(k)) + ", " + r.name);
            ASSERT_TRUE(WriteTypingForm(path, 6, 3));
            ASSERT_FALSE(StartOnDocument(s, path, im->BusAddress()).isEmpty()) << s.Output().toStdString();
            const QRect box = TextObjectOnScreen(s);
            ASSERT_FALSE(box.isEmpty()) << "the layout is not on the screen";
            if (r.where == Where::Cell) {
                const ShownCells cells = SettledCells(s);
                ASSERT_TRUE(cells.Ok()) << "the table's grid is not on the screen";
                ClickAt(s, cells.Centre(3, 2));
            } else {
                ASSERT_TRUE(OpenTextEditor(s, box, QPoint(box.right() - 20, box.center().y())));
            }
            ASSERT_TRUE(TypeWords(k));
            QThread::msleep(r.pauseMs);
            const FileStamp before = StampOf(path);
            ASSERT_TRUE(s.Keys({QString::fromLatin1(r.key)}));
            const bool sheet = QLatin1String(r.key) == QLatin1String("alt+Return");
            ASSERT_TRUE(Waits(sheet ? kTextSheetTitle : kQuestionTitle));
            EXPECT_FALSE(WaitForReplaced(s, path, before, 100)) << "saved without the user";
            if (sheet) {
                ClickAt(s, places.sheetOk.center());
                ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(kTextSheetTitle, 100).isEmpty(); }, 15000));
            } else {
                // Cancel: the document stays, changed.
                ASSERT_TRUE(s.Focus(s.WaitForWindow(kQuestionTitle)));
                ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
                ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(kQuestionTitle, 100).isEmpty(); }, 15000));
                // The text edited in place ends with a click beside it.
                if (r.where == Where::InPlace)
                    ClickAt(s, box.bottomLeft() + QPoint(0, 200));
            }
            ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+s")}));
            CLayboardDoc doc;
            ASSERT_TRUE(SavedAndReadBack(s, path, before, doc));
            ASSERT_EQ(doc.GetObjects().size(), 1);
            ASSERT_NE(doc.m_pTable, nullptr);
            if (r.where == Where::Cell) {
                EXPECT_EQ(doc.m_pTable->GetCell(1, 1), Typed(k));
                EXPECT_EQ(doc.GetObjects().first()->m_text, WString(u"文字"));
            } else {
                EXPECT_EQ(doc.GetObjects().first()->m_text, WString(u"文字") + Typed(k, true));
            }
        }
    }
}

// Alt+Enter with the input method slow to give it back, from the text edited
// in place: the first letters come while the input method still has
// Alt+Enter, the rest once it has answered. The object's sheet opens with
// its text selected, and the letters replace it, all of them, in order.
TEST_F(TypedBeforeADialog, LettersTypedRightAfterAltEnterReachTheSheetWhole)
{
    const QString path = s.Path(QStringLiteral("sheet.ovm"));
    ASSERT_TRUE(WriteTypingForm(path, 6, 3));
    const WindowPlaces places = ReadPlaces(s, path);
    ASSERT_FALSE(places.sheetOk.isEmpty()) << "the place of the sheet's OK button was not read";
    const std::shared_ptr<QThread> a11y = StandInForAccessibilityBus(im->BusAddress(), s.AccessibilityBus());
    ASSERT_TRUE(a11y) << "the accessibility bus cannot be named on the input method's bus";
    ASSERT_FALSE(StartOnDocument(s, path, im->BusAddress()).isEmpty()) << s.Output().toStdString();
    const QRect box = TextObjectOnScreen(s);
    ASSERT_FALSE(box.isEmpty()) << "the layout is not on the screen";
    ASSERT_TRUE(OpenTextEditor(s, box, QPoint(box.right() - 20, box.center().y())));
    ASSERT_TRUE(im->Stall());
    bool ok = false;
    s.XDo({QStringLiteral("key"), QStringLiteral("alt+Return"), QStringLiteral("type"), QStringLiteral("--delay"),
           QStringLiteral("30"), QStringLiteral("ab")},
          &ok);
    ASSERT_TRUE(im->Answer());
    ASSERT_TRUE(ok);
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("cd")}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(s.WaitForWindow(kTextSheetTitle).isEmpty()) << "no sheet; " << s.Output().toStdString();
    const bool whole = BoxHolds(s, kTextSheetTitle, QStringLiteral("abcd"));
    if (!whole)
        KeepInBuild(s.Grab(), "typeahead-sheet-inplace.png");
    ASSERT_TRUE(whole) << "the sheet's text box does not hold the letters typed";
    const FileStamp before = StampOf(path);
    ClickAt(s, places.sheetOk.center());
    ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(kTextSheetTitle, 100).isEmpty(); }, 15000));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+s")}));
    CLayboardDoc doc;
    ASSERT_TRUE(SavedAndReadBack(s, path, before, doc));
    ASSERT_EQ(doc.GetObjects().size(), 1);
    EXPECT_EQ(doc.GetObjects().first()->m_text, WString(u"abcd"));
}

// fcitx5 keeping one state for all windows (ShareInputState=All), mozc
// switched on in the text edited in place; then Ctrl+F and a word composed
// at once, before the find dialog has the focus: "hana", Space, Return. The
// letters reach the input method in the dialog's box as typed ones do, and
// the box holds the word converted and taken, 花; Return only took it, and
// nothing was searched. `slowFor` > 0: the input method, composing nothing,
// answers Ctrl+F that long after the program gave it (as on a loaded
// machine); the letters typed meanwhile wait for the dialog all the same.
static void ComposeRightAfterCtrlF(int slowFor)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    GestureDriver d(s);
    QString why;
    ORV_NEED(d.UseInputMethod(&why, InputMethodSession::Sharing::All), why.toStdString());
    InputMethodSession& im = *d.InputMethod();
    const QString path = s.Path(QStringLiteral("find.ovm"));
    ASSERT_TRUE(WriteTypingForm(path, 6, 3));
    ASSERT_FALSE(StartOnDocument(s, path, im.BusAddress()).isEmpty()) << s.Output().toStdString();
    const QRect box = TextObjectOnScreen(s);
    ASSERT_FALSE(box.isEmpty()) << "the layout is not on the screen";
    ASSERT_TRUE(OpenTextEditor(s, box, QPoint(box.right() - 20, box.center().y())));
    ASSERT_TRUE(im.WaitForFocusIn());
    const int mark = im.Seen();
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}));
    ASSERT_TRUE(im.WaitForSwitch(QStringLiteral("mozc"), mark)) << "mozc did not come on";

    const int given = im.Seen();
    if (slowFor > 0) {
        ASSERT_TRUE(im.Stall());
    }
    bool ok = false;
    s.XDo({QStringLiteral("key"), QStringLiteral("ctrl+f"), QStringLiteral("type"), QStringLiteral("--delay"),
           QStringLiteral("30"), QStringLiteral("hana")},
          &ok);
    if (slowFor > 0) {
        // The program has Ctrl+F with the input method, which keeps quiet.
        const bool gave = im.WaitForKeyGiven(given);
        QThread::msleep(ulong(slowFor));
        ASSERT_TRUE(im.Answer());
        ASSERT_TRUE(gave) << "the program gave the input method no key";
    }
    ASSERT_TRUE(ok);
    s.XDo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("space"),
           QStringLiteral("Return")},
          &ok);
    ASSERT_TRUE(ok);
    const QString find = QStringLiteral("^検索$");
    ASSERT_FALSE(s.WaitForWindow(find).isEmpty()) << "no find dialog; " << s.Output().toStdString();
    const bool converted = BoxHolds(s, find, QStringLiteral("花"));
    if (!converted)
        KeepInBuild(s.Grab(), slowFor > 0 ? "typeahead-find-composed-slow.png" : "typeahead-find-composed.png");
    EXPECT_TRUE(converted) << "the find box does not hold the word composed; the input method sent: "
                           << im.Compositions().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(s.WaitForWindow(kQuestionTitle, 100).isEmpty()) << "a search ran";
}

TEST(TypedBeforeADialogSharedInputMethod, AWordComposedRightAfterCtrlFReachesTheFindBoxConverted)
{
    ComposeRightAfterCtrlF(0);
}

// The input method a second slow to give Ctrl+F back: the slowness is what
// the check is about (the filter once let the letters go after half a
// second, into the text edited in place, and the dialog lost them).
TEST(TypedBeforeADialogSharedInputMethod, AWordComposedRightAfterCtrlFWaitsForASlowInputMethod)
{
    ComposeRightAfterCtrlF(1500);
}

// With the input method on, the layout clicked or a cell of the table
// chosen, then Ctrl+O and a document's path at once: the file dialog gets
// the path whole (the keys typed before it has the focus too, and those the
// input method had not given back yet), and the document opens.
TEST_F(TypedBeforeADialog, ANameTypedRightAfterCtrlOReachesTheFileDialogWhole)
{
    const QString path = s.Path(QStringLiteral("first.ovm"));
    const QString other = s.Path(QStringLiteral("other.ovm"));
    ASSERT_TRUE(WriteTypingForm(other, 3, 3));
    ASSERT_TRUE(WriteTypingForm(path, 6, 3));
    // From a cell the keys typed while the input method still holds Ctrl+O
    // reach the dialog too, and so do those typed while the box's list of
    // completions comes up after each "/".
    for (const bool fromCell : {false, true}) {
        SCOPED_TRACE(fromCell ? "from a cell" : "from the layout");
        ASSERT_FALSE(StartOnDocument(s, path, im->BusAddress()).isEmpty()) << s.Output().toStdString();
        if (fromCell) {
            const ShownCells cells = SettledCells(s);
            ASSERT_TRUE(cells.Ok()) << "the table's grid is not on the screen";
            ClickAt(s, cells.Centre(3, 2));
            ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
        } else {
            const QRect box = TextObjectOnScreen(s);
            ASSERT_FALSE(box.isEmpty()) << "the layout is not on the screen";
            ClickAt(s, box.bottomLeft() + QPoint(0, 200));
        }
        // The path's first keys come while the input method, slow to
        // answer, still has Ctrl+O.
        const qsizetype early = 4;
        ASSERT_TRUE(im->Stall());
        bool ok = false;
        s.XDo({QStringLiteral("key"), QStringLiteral("ctrl+o"), QStringLiteral("type"), QStringLiteral("--delay"),
               QStringLiteral("30"), other.left(early)},
              &ok);
        ASSERT_TRUE(im->Answer());
        ASSERT_TRUE(ok);
        s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), other.mid(early)}, &ok);
        ASSERT_TRUE(ok);
        const QImage typed = s.Grab();
        ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
        const bool opened = !s.WaitForWindow(QStringLiteral("^other\\.ovm")).isEmpty();
        if (!opened)
            KeepInBuild(typed, fromCell ? "typeahead-open-typed-cell.png" : "typeahead-open-typed.png");
        EXPECT_TRUE(opened)
            << "the typed path did not open; " << s.Output().toStdString();
        EXPECT_TRUE(s.WaitForWindow(kOpenTitle, 100).isEmpty()) << "the file dialog stayed";
    }
}

// A changed document: Ctrl+O asks first whether to save the changes. N,
// typed once the question has the focus, answers No, and the path typed on
// goes into the file dialog whole: typed at a person's pace while the window
// manager takes no turn (the question's button goes at once, the file dialog
// gets the focus only at the end), and typed while the program takes none,
// so that it reads N and the path at once and the question goes with the
// path's keys still to come to it. Left to run, the window manager of a
// loaded machine may give the focus to a window of its own for a moment as
// the question goes, and a key typed then reaches no window of the program.
TEST_F(TypedBeforeADialog, APathTypedOnAfterAnsweringTheQuestionOnTheChangesReachesTheFileDialogWhole)
{
    const QString path = s.Path(QStringLiteral("changed.ovm"));
    const QString other = s.Path(QStringLiteral("other.ovm"));
    ASSERT_TRUE(WriteTypingForm(other, 3, 3));
    for (const ScreenSession::Process held : {ScreenSession::Process::WindowManager, ScreenSession::Process::Program}) {
        const bool atOnce = held == ScreenSession::Process::Program;
        SCOPED_TRACE(atOnce ? "read at once" : "typed");
        ASSERT_TRUE(WriteTypingForm(path, 6, 3));
        ASSERT_FALSE(StartOnDocument(s, path, im->BusAddress()).isEmpty()) << s.Output().toStdString();
        const ShownCells cells = SettledCells(s);
        ASSERT_TRUE(cells.Ok()) << "the table's grid is not on the screen";
        ClickAt(s, cells.Centre(3, 2));
        ASSERT_TRUE(TypeWords(Keyboard::Latin));
        ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+o")}));
        ASSERT_TRUE(s.Focus(s.WaitForWindow(kQuestionTitle))) << "the question did not take the focus";
        ASSERT_TRUE(s.HoldBack(held));
        bool ok = false;
        s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("n") + other},
              &ok);
        ASSERT_TRUE(s.LetGo(held));
        ASSERT_TRUE(ok);
        ASSERT_FALSE(s.WaitForWindow(kOpenTitle).isEmpty()) << "no file dialog; " << s.Output().toStdString();
        const QImage typed = s.Grab();
        ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
        const bool opened = !s.WaitForWindow(QStringLiteral("^other\\.ovm")).isEmpty();
        if (!opened)
            KeepInBuild(typed, atOnce ? "typeahead-answered-at-once.png" : "typeahead-answered-typed.png");
        EXPECT_TRUE(opened) << "the path typed on did not open; " << s.Output().toStdString();
        EXPECT_TRUE(s.WaitForWindow(kQuestionTitle, 100).isEmpty()) << "the question stayed";
        EXPECT_TRUE(s.WaitForWindow(kOpenTitle, 100).isEmpty()) << "the file dialog stayed";
    }
}
