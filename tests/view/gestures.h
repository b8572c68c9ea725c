#pragma once
// A person's hands on the real program, for the checks of everyday gestures
// and for the gesture fuzzer: every key is sent once, and what a gesture
// waits for is an event (a window taking the focus, a popup showing, a file
// written anew), never a key sent again. Each gesture is noted, so that a
// failure can tell the last ones.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include "inputmethodsession.h"
#include "screengrid.h"
#include "tests/common/screensession.h"

class CLayboardDoc;
class AccessibilityBusStandIn;
class QThread;

// While it lives, the input method's bus answers a program that asks it for
// the accessibility bus with the session's own, so that a program started
// with the input method stays readable; NULL when it cannot.
std::shared_ptr<QThread> StandInForAccessibilityBus(const QString& bus, const QString& a11y);

class GestureDriver {
public:
    explicit GestureDriver(ScreenSession& s);
    ~GestureDriver();
    ScreenSession& Session() { return m_s; }

    // fcitx5 with mozc for the program started next; FALSE (the reason in
    // *why) when they cannot run.
    bool UseInputMethod(QString* why, InputMethodSession::Sharing sharing = InputMethodSession::Sharing::PerWindow);
    InputMethodSession* InputMethod() { return m_im.get(); }

    // The program on the document: TRUE once its window shows the layout's
    // picture where the window manager leaves it and has the focus.
    bool Start(const QString& path);
    // The same without a document: the window titled 無題.
    bool StartEmpty();
    QString Window() const { return m_win; }
    // The top-left corner of the layout's picture on the screen, as the
    // marker of a MarkedForm shows it (image pixels are screen pixels at
    // 100 %).
    QPoint Layout() const { return m_layout; }
    QPoint At(int x, int y) const { return m_layout + QPoint(x, y); }
    // Reads the marker again (after a scroll or a new picture); FALSE when
    // it does not show.
    bool FindLayout(int timeoutMs = 15000);

    // --- keys, each sent once to the focused window
    bool Key(const QString& chord);
    // Text typed as by the keyboard (xdotool type).
    bool Type(const QString& text);
    // A key that opens a window, then text typed at once at a brisk
    // person's pace, without waiting for the window: what reaches it of the
    // keys typed while it comes up. With `slowLetters`, the input method
    // stops answering from the key until that many letters are typed, as
    // under load: the key is still with it while they are typed.
    bool KeyThenType(const QString& chord, const QString& text, int slowLetters = 0);
    // Through the input method: switched on, the romaji typed, converted
    // with Space and taken with Enter, switched off again; each key once
    // the input method has answered the one before. FALSE when it did not
    // compose the reading or convert it as expected. A reading taken as it
    // is (converted the same as the reading) goes without Space.
    bool Compose(const QString& romaji, const QString& reading, const QString& converted);

    // A path typed over the name in the focused file dialog, then Enter.
    // The box's list of completions may show the name meanwhile: Enter then
    // goes to the list, which closes, and a second Enter to the dialog.
    bool EnterPath(const QString& path);

    // --- the pointer
    void Move(QPoint p);
    void Click(QPoint p, int button = 1);
    void DoubleClick(QPoint p);
    // A right click that opens a context menu: TRUE once one more of the
    // program's windows shows (the menu), FALSE when none came.
    bool ClickForMenu(QPoint p);
    // The button held from `from` to `to` in small steps.
    void Drag(QPoint from, QPoint to, int button = 1, int steps = 12);

    // --- windows
    // The window that has the focus now (an X window id).
    QString Active();
    // The visible window whose title matches, once it has the focus; empty
    // after the deadline.
    QString WaitActive(const QString& titleRegex, int timeoutMs = 20000);
    // TRUE once the main window has the focus again.
    bool WaitMain(int timeoutMs = 20000);
    // TRUE once no visible window has that title.
    bool WaitGone(const QString& titleRegex, int timeoutMs = 20000);
    // A menu command: the menu's key (alt+f), then each key of a submenu and
    // the item, each once, each after the popup it goes to has shown. With
    // a title, the window the command opens once it has the focus (empty
    // when it did not come); without one, "ok".
    QString Menu(const QStringList& keys, const QString& title = QString());
    // A key that opens a window: the window once it has the focus.
    QString KeyOpens(const QString& chord, const QString& title);

    // --- the program's widgets as a screen reader sees them
    // Where the showing widget of that name (and role, when given) lies in
    // the window whose title matches; empty after the deadline.
    QRect Widget(const QString& windowRegex, const QString& name, const QString& role = QString(),
                 int timeoutMs = 15000);
    // Clicks its middle; FALSE when it does not show.
    bool ClickWidget(const QString& windowRegex, const QString& name, const QString& role = QString());
    // The showing widgets of the role inside the one of that name (a tool
    // bar, a group), in the tree's order.
    QList<QRect> WidgetsIn(const QString& windowRegex, const QString& parent, const QString& role,
                           int timeoutMs = 15000);
    // The text box (or other widget of the role) right of the label of that
    // name, in its row.
    QRect FieldBeside(const QString& windowRegex, const QString& label, const QString& role = QStringLiteral("text"),
                      int timeoutMs = 15000);
    // The item of that text chosen in the list box right of the label: the
    // box clicked open, the item clicked.
    bool Choose(const QString& windowRegex, const QString& label, const QString& item);
    // Clicks into that box and selects all its text, for a value typed
    // after: TRUE once the box has the focus and shows its text selected;
    // FALSE when it does not show or never gets there.
    bool ClickField(const QString& windowRegex, const QString& label);
    // The entries of the list that a box (a tool bar's, at `box` on the
    // screen) has opened under it, once they show; empty after the deadline.
    QList<std::pair<QString, QRect>> ListUnder(const QString& windowRegex, const QRect& box, int timeoutMs = 15000);
    // The entry picked from the box's list by the mouse: the arrow clicked,
    // the entry clicked once it shows.
    bool PickByMouse(const QString& windowRegex, const QRect& box, const QString& entry);
    // The list opened by Alt+Down in the box's field, the keys given to it
    // (Up, Down...) and Return: TRUE once the list has closed again.
    bool PickByKeys(const QRect& box, const QStringList& keys);

    // --- objects on the layout
    // The object over that rectangle (image pixels) selected by a click at
    // its middle: TRUE once its handles show.
    bool Select(const QRect& object);
    // TRUE when the eight handles of a selection around the rectangle
    // (screen pixels) show.
    static bool HandlesAround(const QImage& shot, const QRect& r);

    // --- files
    // Ctrl+S once: TRUE once the file has been written anew.
    bool SaveByKey(const QString& path);
    // TRUE once the file's time differs from `before` (a saved file is put
    // in place whole, so it is complete then).
    bool WaitWritten(const QString& path, const QDateTime& before, int timeoutMs = 20000);
    // The document of the file as the program wrote it; null (with a
    // failure noted) when it does not read.
    std::unique_ptr<CLayboardDoc> Read(const QString& path);
    // The same without a failure noted: null when it does not read; the
    // messages the reader gave (also when it read) in *why.
    std::unique_ptr<CLayboardDoc> Open(const QString& path, QString* why);

    // --- the table beside the layout
    // The grid as the screen shows it now (its headers, the current record).
    SeenGrid Grid(int timeoutMs = 15000);
    // The middle of a data cell, 0-based record and column, counted from
    // the record that is current when the grid was read.
    QPoint Cell(const SeenGrid& grid, int row, int col) const;
    // The middle of a record's check box.
    QPoint CheckBox(const SeenGrid& grid, int row) const;

    // The program's windows that show now (popups and lists included),
    // those whose title matches when one is given.
    int ShownWindows(const QString& titleRegex = QString());

    // --- what happened
    // Notes a gesture; the last ones are kept.
    void Note(const QString& what);
    QStringList LastGestures(int n = 50) const;
    // TRUE while the program runs, has said nothing of a sanitizer and
    // answers within the time.
    bool Alive(int timeoutMs = 10000);
    // A screenshot kept in the build under that name, the gestures and the
    // program's output: what a failure message shows.
    std::string Evidence(const QString& shotName);

private:
    // A click that opens a list: TRUE once the list's window shows on the
    // server. Its items say they show before (they have their place in the
    // list), and a click on one then would land on the window under it.
    bool ClickOpen(QPoint p);

    ScreenSession& m_s;
    std::unique_ptr<InputMethodSession> m_im;
    std::unique_ptr<AccessibilityBusStandIn> m_a11y;
    QString m_win;
    QPoint m_layout{-1, -1};
    std::deque<QString> m_notes;
};

