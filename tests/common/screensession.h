#pragma once
// The real program on a real X server, as a person runs it: a private Xvfb
// screen with the openbox window manager, the built program started on it
// with a profile, data and lock folders of its own, keys sent with xdotool
// and the screen grabbed by a small helper. Every wait is on a condition (the
// server's display number, the manager's start-up command, a window with a
// title, a screen that shows what is asked), bounded by a deadline.
// The session has a D-Bus session bus of its own, and the program runs with
// Qt's accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON), so a check
// reads the texts of its windows as a screen reader does (AccessibleTree).
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// What a helper process wrote since it was last read. Without an event loop
// QProcess takes in its pipe only when asked: readAll alone would keep
// returning what the last wait read, however long the check waits after it.
inline QByteArray ReadSoFar(QProcess& p)
{
    while (p.waitForReadyRead(0)) {
    }
    return p.readAllStandardOutput();
}

// One object of a window's accessibility tree, as AT-SPI gives it.
struct Accessible {
    QString name;   // the accessible name: a label's or a button's text, a tab's title
    QString role;   // AT-SPI's role name: "label", "page tab", "push button", "dialog"...
    QRect extents;  // on the screen
    bool showing = false;
    bool checked = false;  // a check box, a checked menu item or tool button
    bool enabled = false;
    bool focused = false;
    QString text;   // the text of an edit box ("text", "spin button" or "spin box")
    // The edit box's selection, in characters: empty (start == end) when none.
    int selectionStart = 0, selectionEnd = 0;
    int depth = 0;  // 0 for the window
    // A text box that shows.
    bool ShownTextBox() const { return showing && role == QLatin1String("text"); }
};

class ScreenSession {
public:
    // The window manager of the screen: openbox, which gives a window the
    // focus when the program asks for it, or none, where the program itself
    // gives the server's focus to its windows.
    enum class Manager { Openbox, None };
    explicit ScreenSession(QSize screen = QSize(1280, 1024), Manager manager = Manager::Openbox);
    ~ScreenSession();
    ScreenSession(const ScreenSession&) = delete;
    ScreenSession& operator=(const ScreenSession&) = delete;

    // FALSE when Xvfb, openbox or xdotool is missing or did not start; the
    // reason is in Why().
    bool Ok() const { return m_why.isEmpty(); }
    QString Why() const { return m_why; }
    QSize ScreenSize() const { return m_size; }
    // A path in the session's own folder.
    QString Path(const QString& name) const;
    // The X display of the session's server (":n").
    QString Display() const { return m_display; }
    // A variable the program started next gets on top of the session's own
    // (an input method's, say); the window manager never sees it.
    void SetProgramVariable(const QString& name, const QString& value);

    // Starts the built program with these arguments (a running one is ended
    // first). The program's output is kept for Output(). ORV_TEST_PROGRAM
    // names another build of it (a sanitizer's) to run instead. When the
    // program dies of a signal, the stacks of its threads are in its output,
    // and the session prints that output to the test's.
    bool StartProgram(const QStringList& args = {});
    // The same with the program at that path (an installed one).
    bool StartProgramAt(const QString& program, const QStringList& args = {});
    // Another instance of the built program beside the one StartProgram
    // runs, with the same profile, data and lock folders; the caller keeps it
    // (its output merged in) and ends it. Null when it did not start.
    std::unique_ptr<QProcess> StartAnotherInstance(const QStringList& args = {});
    // The running program's process id; 0 when none was started.
    qint64 ProgramId() const;
    // Ends the program: it is killed, so that no question holds it.
    void StopProgram();
    bool ProgramRunning() const;
    // What the program wrote and how it ended.
    QString Output() const;
    int ExitCode() const;
    // Waits until the program has ended by itself.
    bool WaitForProgramEnd(int timeoutMs = 30000);

    // The id of a visible window whose title matches the regular expression,
    // once there is one; empty after the deadline or when the program ended.
    QString WaitForWindow(const QString& titleRegex, int timeoutMs = 30000);
    // xdotool with these arguments on the session's screen; its output.
    QString XDo(const QStringList& args, bool* ok = nullptr);
    // Keys as xdotool names them ("alt+f", "Return") to the focused window.
    bool Keys(const QStringList& keys);
    // Types the text at the focused window, one key after the other with a
    // pause between them, as xdotool types; characters that no key of the
    // keyboard types (Japanese ones) are given keys of their own first.
    bool Type(const QString& text, int delayMs = 20);
    // Only gives those characters keys, for text typed later by XDo.
    bool BindKeys(const QString& text);
    // Activates the window (without a window manager: gives it the focus) and
    // waits until it holds the keyboard focus: keys
    // sent after it go to that window. FALSE when it did not take the focus
    // before the deadline (a dialog of the program holds it, say).
    bool Focus(const QString& win, int timeoutMs = 30000);
    // The windows the window manager has given the focus since the session
    // began, in turn, as xdotool names them: also one that held it for a
    // moment only (none without a window manager).
    QStringList FocusHistory();
    // The window manager, or the program, stops running until LetGo(), as
    // on a machine too loaded to give it a turn: a window shown meanwhile
    // maps and gets the focus only then; the keys sent meanwhile wait for the
    // program on its connection and are read together. FALSE when there is
    // no such process (no window manager, no program).
    enum class Process { WindowManager, Program };
    bool HoldBack(Process p);
    bool LetGo(Process p);
    // The windows that have come up on the screen since the session began,
    // in turn, as xdotool names them, however briefly they showed; menus
    // left out. Kept only without a window manager (which says where the
    // focus went instead).
    QStringList ShownHistory();
    Manager WindowManager() const { return m_manager; }
    // Sends the keys that open a menu or a submenu, then waits until one more
    // of the program's windows shows: keys sent before the popup is up would
    // go to the window under it.
    bool OpenMenu(const QStringList& keys, int timeoutMs = 30000);
    // The accessibility tree of the program's top-level window whose name
    // matches the regular expression, the window first and then depth first;
    // empty while there is no such window. A failure to read it is in *why.
    QList<Accessible> AccessibleTree(const QString& windowRegex, QString* why = nullptr);
    // Reads the tree until it satisfies the check; the last one read.
    QList<Accessible> AccessibleTreeWhen(const QString& windowRegex,
                                         const std::function<bool(const QList<Accessible>&)>& check,
                                         int timeoutMs = 30000, QString* why = nullptr);
    // TRUE once the window shows a label with exactly that text (a message
    // box's message, say).
    bool ShowsLabel(const QString& windowRegex, const QString& text, int timeoutMs = 30000, QString* why = nullptr);
    // The address of the session's accessibility bus; a program whose
    // session bus is another one (an input method's) reaches it by
    // AT_SPI_BUS_ADDRESS.
    QString AccessibilityBus();
    // TRUE when the program answers its accessibility bus within the time:
    // its main thread is not stuck (a modal dialog's loop answers too).
    bool Answers(int timeoutMs = 10000);
    // The whole screen now.
    QImage Grab();
    // The pointer's cursor as the server shows it now (null when it could not
    // be read); its hot spot goes to *pHotSpot when given.
    QImage GrabCursor(QPoint* pHotSpot = nullptr);
    // Grabs until the picture satisfies the check; the last picture (null
    // when none could be taken).
    QImage GrabWhen(const std::function<bool(const QImage&)>& check, int timeoutMs = 30000);

private:
    QProcessEnvironment Environment() const;
    // A process of the program set up to run on the session's screen.
    std::unique_ptr<QProcess> ProgramProcess();
    bool StartServer();
    bool StartWindowManager();
    bool SettleKeyboard();
    bool StartBus();
    void ReportDeath();

    QSize m_size;
    Manager m_manager;
    QString m_why;
    QString m_display;
    QTemporaryDir m_dir;
    QString m_busAddress;
    bool StartMapSpy();
    std::unique_ptr<QProcess> m_server, m_bus, m_wm, m_focusSpy, m_mapSpy, m_program;
    QByteArray m_focusSeen, m_mapsSeen;
    QByteArray m_output;
    QProcessEnvironment m_programVariables;
    bool m_deathReported = false;
};
