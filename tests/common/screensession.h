#pragma once
// The real program on a real X server, as a person runs it: a private Xvfb
// screen with the openbox window manager, the built program started on it
// with a profile, data and lock folders of its own, keys sent with xdotool
// and the screen grabbed by a small helper. Every wait is on a condition (the
// server's display number, the manager's start-up command, a window with a
// title, a screen that shows what is asked), bounded by a deadline.
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class ScreenSession {
public:
    explicit ScreenSession(QSize screen = QSize(1280, 1024));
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

    // Starts the built program with these arguments (a running one is ended
    // first). The program's output is kept for Output(). ORV_TEST_PROGRAM
    // names another build of it (a sanitizer's) to run instead. When the
    // program dies of a signal, the stacks of its threads are in its output,
    // and the session prints that output to the test's.
    bool StartProgram(const QStringList& args = {});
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
    // The whole screen now.
    QImage Grab();
    // Grabs until the picture satisfies the check; the last picture (null
    // when none could be taken).
    QImage GrabWhen(const std::function<bool(const QImage&)>& check, int timeoutMs = 30000);

private:
    QProcessEnvironment Environment() const;
    bool StartServer();
    bool StartWindowManager();
    void ReportDeath();

    QSize m_size;
    QString m_why;
    QString m_display;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server, m_wm, m_program;
    QByteArray m_output;
    bool m_deathReported = false;
};
