#pragma once
// What the screen checks of the real program look for on the screen: the
// marker square of the form pictures (the layout pane's top-left corner),
// near colours, dark pixels, and where a window lies; and the gestures they
// make through the keys. A key is sent once, to a window that has the focus:
// a key the program loses fails the check. Each wait is on what the key
// brings about (a window, a text of the status bar, a file saved).
#include <sys/stat.h>
#include <QFile>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include "programdocs.h"
#include "tests/common/screensession.h"

inline const QRgb kMarker = kFormCorner;

inline bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The first marker pixel on the screen: the layout pane's top-left corner.
inline QPoint MarkerAt(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == kMarker)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

inline bool Dark(QRgb p)
{
    return qGray(p) < 80;
}

// The dark frame of a selection handle: its pixels within a few pixels of
// the point.
inline bool HandleNear(const QImage& shot, QPoint at)
{
    int dark = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (shot.rect().contains(p) && Dark(shot.pixel(p)))
                ++dark;
        }
    return dark >= 6;
}

// Where a window lies on the screen (an empty rectangle when unknown).
inline QRect WindowGeometry(ScreenSession& s, const QString& win)
{
    const QStringList geometry = s.XDo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), win})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int x = -1, y = -1, w = 0, h = 0;
    for (const QString& line : geometry) {
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QStringLiteral("X=")))
            x = value;
        else if (line.startsWith(QStringLiteral("Y=")))
            y = value;
        else if (line.startsWith(QStringLiteral("WIDTH=")))
            w = value;
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            h = value;
    }
    return QRect(x, y, w, h);
}

// The keys, each sent once, to the window once it has the focus: the window
// with the title that they open, empty when none showed before the deadline
// (a key that did not arrive is a failure of the check).
inline QString KeysUntil(ScreenSession& s, const QString& win, const QStringList& keys, const QString& title)
{
    if (!s.Focus(win))
        return QString();
    for (const QString& k : keys)
        if (!s.Keys({k}))
            return QString();
    return s.WaitForWindow(title);
}

// Waits for the condition while the program runs.
inline bool WaitUntil(const ScreenSession& s, const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && s.ProgramRunning()) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

// The program's windows that show now (popups and lists included), those
// whose title matches when one is given.
inline QStringList ShownWindowsOf(ScreenSession& s, const QString& titleRegex = QString())
{
    QStringList args{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(s.ProgramId())};
    // Both conditions: xdotool takes either by default.
    if (!titleRegex.isEmpty())
        args << QStringLiteral("--all") << QStringLiteral("--name") << titleRegex;
    return s.XDo(args).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Waits until a text box that shows in the window whose title matches holds
// the text: the keys typed into it have all been taken.
inline bool BoxHolds(ScreenSession& s, const QString& titleRegex, const QString& text, int timeoutMs = 30000)
{
    const auto holds = [&](const QList<Accessible>& tree) {
        return std::any_of(tree.begin(), tree.end(), [&](const Accessible& a) {
            return a.ShownTextBox() && a.text == text;
        });
    };
    return holds(s.AccessibleTreeWhen(titleRegex, holds, timeoutMs));
}

// The texts of the text boxes that show in the window whose title matches.
inline QStringList BoxTexts(ScreenSession& s, const QString& titleRegex)
{
    QStringList texts;
    for (const Accessible& a : s.AccessibleTreeWhen(titleRegex, [](const QList<Accessible>&) { return true; }, 5000))
        if (a.ShownTextBox())
            texts.append(QLatin1Char('"') + a.text + QLatin1Char('"'));
    return texts;
}

// Return in the file dialog once its name box holds the whole path typed
// there (every key typed has been taken; a key lost fails here). The box's
// list of completions, a window without a title, may show by then or come a
// moment later, when the dialog has read the folder: Return then only closes
// the list, and once the list has gone with the dialog still there, a second
// Return opens. `listsBefore`: the program's windows without a title before
// the typing. `why`, when given, says what went wrong.
inline bool AcceptTypedPath(ScreenSession& s, const QString& dialog, const QString& path, qsizetype listsBefore,
                            QString* why = nullptr)
{
    const QString title = QLatin1Char('^') + QRegularExpression::escape(s.XDo({QStringLiteral("getwindowname"), dialog})) +
                          QLatin1Char('$');
    if (!BoxHolds(s, title, path)) {
        if (why)
            *why = QStringLiteral("the dialog's boxes hold %1").arg(BoxTexts(s, title).join(QStringLiteral(", ")));
        return false;
    }
    const auto listShows = [&] { return ShownWindowsOf(s, QStringLiteral("^$")).size() > listsBefore; };
    const auto dialogShows = [&] { return ShownWindowsOf(s).contains(dialog); };
    bool listSeen = listShows();
    if (!s.Keys({QStringLiteral("Return")}))
        return false;
    WaitUntil(
        s,
        [&] {
            if (!dialogShows())
                return true;
            if (listShows()) {
                listSeen = true;
                return false;
            }
            return listSeen;
        },
        30000);
    if (!dialogShows())
        return true;
    if (listSeen && !listShows() && s.Keys({QStringLiteral("Return")}))
        return true;
    if (why)
        *why = QStringLiteral("the dialog stays after Return (a list of completions %1, %2 now; the boxes hold %3)")
                   .arg(listSeen ? QStringLiteral("seen") : QStringLiteral("never seen"),
                        listShows() ? QStringLiteral("showing") : QStringLiteral("none"),
                        BoxTexts(s, title).join(QStringLiteral(", ")));
    return false;
}

// Types a path into the file dialog once it has the focus, and accepts it.
inline bool TypePath(ScreenSession& s, const QString& dialog, const QString& path)
{
    if (!s.Focus(dialog))
        return false;
    const qsizetype lists = ShownWindowsOf(s, QStringLiteral("^$")).size();
    return s.Keys({QStringLiteral("ctrl+a")}) && s.Type(path) && AcceptTypedPath(s, dialog, path, lists);
}

// A document with a table fits its cells once it is open, in a wait window
// that takes the focus from the main window; keys sent meanwhile would be
// that window's. TRUE once another window has had the focus and the main
// window has it again; a table of many records takes a while. Without a
// window manager: once another window has come up after the main window and
// gone, the main window alone showing (nobody has given it the focus yet).
inline bool WaitForOpeningFit(ScreenSession& s, const QString& win, int timeoutMs = 120000)
{
    return WaitUntil(
        s,
        [&] {
            if (s.WindowManager() == ScreenSession::Manager::None) {
                const QStringList came = s.ShownHistory();
                const qsizetype main = came.indexOf(win);
                return main >= 0 && main + 1 < came.size() && ShownWindowsOf(s) == QStringList{win};
            }
            const QStringList focused = s.FocusHistory();
            return !focused.isEmpty() && focused.last() == win &&
                   std::any_of(focused.begin(), focused.end() - 1, [&](const QString& w) { return w != win; });
        },
        timeoutMs);
}

// Grabs until the screen has settled: `settled` holds between a picture and
// the one before it, which was taken before the program last answered on its
// accessibility bus (it has run its queue since, so a repaint, a layout or a
// scroll it still owed would show in the later picture). The last picture
// taken, settled or not when the deadline passed.
inline QImage SettledGrab(ScreenSession& s, const std::function<bool(const QImage& now, const QImage& before)>& settled,
                          int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    QImage before;
    for (;;) {
        const QImage now = s.Grab();
        if (!now.isNull() && !before.isNull() && settled(now, before))
            return now;
        if (deadline.hasExpired() || !s.ProgramRunning())
            return now;
        before = now;
        if (!s.Answers(int(std::max<qint64>(deadline.remainingTime(), 1))))
            QThread::msleep(30);
    }
}

// The marker's place once the layout has settled there (the first picture
// of a window still being laid out gives a place that it leaves); (-1, -1)
// when no place settled in time, or none that `wanted` takes.
inline QPoint SettledMarker(ScreenSession& s, const std::function<bool(QPoint)>& wanted = {}, int timeoutMs = 30000)
{
    const auto taken = [&](QPoint at) { return at.x() >= 0 && (!wanted || wanted(at)); };
    const QPoint at = MarkerAt(SettledGrab(
        s, [&](const QImage& now, const QImage& before) { return taken(MarkerAt(now)) && MarkerAt(now) == MarkerAt(before); },
        timeoutMs));
    return taken(at) ? at : QPoint(-1, -1);
}

// The program shows the layout of the document, with no ruler beside it; the
// marker's place on the screen once settled, (-1, -1) when it did not show.
inline QPoint OpenInProgram(ScreenSession& s, const QString& path, const QString& title, QString* pWin)
{
    if (!s.StartProgram({path}))
        return QPoint(-1, -1);
    *pWin = s.WaitForWindow(title);
    if (pWin->isEmpty())
        return QPoint(-1, -1);
    return SettledMarker(s, [](QPoint o) { return o.x() <= 2; });
}

// Waits until no window with a title that matches shows.
inline bool WaitForWindowGone(ScreenSession& s, const QString& titleRegex, int timeoutMs = 30000)
{
    return WaitUntil(
        s,
        [&] {
            return s.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titleRegex})
                .isEmpty();
        },
        timeoutMs);
}

// Waits until the file is a whole PDF (the print has closed it).
inline bool WaitForPdf(const ScreenSession& s, const QString& pdf)
{
    return WaitUntil(
        s,
        [&] {
            QFile f(pdf);
            return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().endsWith("%%EOF");
        },
        60000);
}

// The texts of the status bar's panes of the background's size and of the
// table data's size, as the program words them.
inline QString ImageSizePane(QSize size)
{
    return QStringLiteral("背景画像ｻｲｽﾞ = %1 x %2").arg(size.width()).arg(size.height());
}

inline QString DataSizePane(int records, int columns)
{
    return QStringLiteral("ﾃﾞｰﾀ ｻｲｽﾞ = %1 x %2").arg(records).arg(columns);
}

// Where the window's inside begins on the screen, as the X server has it
// (xwininfo; xdotool's geometry counts the frame of the window manager twice);
// (-1, -1) when unknown.
inline QPoint WindowPlace(ScreenSession& s, const QString& win)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), s.Display());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), win});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QPoint(-1, -1);
    static const QRegularExpression corner(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)\\s+Absolute upper-left Y:\\s+(-?\\d+)"));
    const QRegularExpressionMatch m = corner.match(QString::fromLocal8Bit(p.readAllStandardOutput()));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
}

// The window of the tree (its first object) stands where the X server has
// it: the program has learnt where the window manager put the window. Read
// before, the places of its widgets are off by the window's frame, and a
// click there misses them.
inline bool PlacedAsShown(ScreenSession& s, const QString& window, const QList<Accessible>& tree)
{
    if (tree.isEmpty())
        return false;
    const QStringList ids = s.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), window})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return std::any_of(ids.begin(), ids.end(), [&](const QString& id) { return WindowPlace(s, id) == tree.first().extents.topLeft(); });
}

// Where an object of a window shows, found by its name (and its role, when
// one is given) as a screen reader finds it, once the window is placed;
// empty when it does not show in time.
inline QRect ShownObject(ScreenSession& s, const QString& window, const QString& name,
                         const QString& role = QString(), int timeoutMs = 30000)
{
    QRect at;
    s.AccessibleTreeWhen(
        window,
        [&](const QList<Accessible>& tree) {
            at = QRect();
            for (const Accessible& a : tree)
                if (a.showing && a.name.trimmed() == name && (role.isEmpty() || a.role == role) &&
                    !a.extents.isEmpty()) {
                    at = a.extents;
                    break;
                }
            return !at.isEmpty() && PlacedAsShown(s, window, tree);
        },
        timeoutMs);
    return at;
}

// Where a menu item shows (an open menu's, or the menu bar's), found by the
// start of its text as a screen reader reads it; empty when none shows in
// time.
inline QRect ShownMenuItem(ScreenSession& s, const QString& window, const QString& start)
{
    QRect at;
    s.AccessibleTreeWhen(window, [&](const QList<Accessible>& tree) {
        for (const Accessible& a : tree)
            if (a.showing && a.role == QLatin1String("menu item") && !a.extents.isEmpty() && a.name.startsWith(start))
                at = a.extents;
        return !at.isEmpty();
    }, 15000);
    return at;
}

// Waits until the window's status bar shows the text and the work that put
// it there is over: the window has the keyboard focus back from the progress
// windows of the work.
inline bool WaitForStatus(ScreenSession& s, const QString& win, const QString& text, int timeoutMs)
{
    const QString title = QLatin1Char('^') + QRegularExpression::escape(s.XDo({QStringLiteral("getwindowname"), win})) +
                          QLatin1Char('$');
    QDeadlineTimer deadline(timeoutMs);
    const QList<Accessible> tree = s.AccessibleTreeWhen(
        title,
        [&](const QList<Accessible>& t) {
            return std::any_of(t.begin(), t.end(), [&](const Accessible& a) { return a.showing && a.name == text; });
        },
        timeoutMs);
    return std::any_of(tree.begin(), tree.end(), [&](const Accessible& a) { return a.showing && a.name == text; }) &&
           s.Focus(win, int(std::max<qint64>(deadline.remainingTime(), 1000)));
}

// 背景画像 > ﾌｧｲﾙから読み込み, the picture's path typed into its dialog: TRUE
// once the status bar shows the picture's size.
inline bool LoadBackgroundByMenu(ScreenSession& s, const QString& win, const QString& picture)
{
    const QString open = KeysUntil(s, win, {QStringLiteral("alt+i"), QStringLiteral("f")},
                                   QStringLiteral("背景画像の読み込み"));
    return !open.isEmpty() && TypePath(s, open, picture) &&
           WaitForStatus(s, win, ImageSizePane(QImageReader(picture).size()), 60000);
}

// The path typed into the table data's open dialog: TRUE once the status bar
// shows the size of the data and the load and the cell fits after it, each
// with its progress window, are over.
inline bool LoadTableDataInDialog(ScreenSession& s, const QString& win, const QString& files, const QString& path,
                                  const QString& dataSize, int timeoutMs)
{
    return TypePath(s, files, path) && WaitForStatus(s, win, dataSize, timeoutMs);
}

// What tells a file from the one that replaces it: the program's saves
// write a new file beside the old one and put it in its place whole.
struct FileStamp {
    qint64 inode = -1;
    qint64 modified = -1;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};

inline FileStamp StampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileStamp{};
    return FileStamp{qint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Waits until the file at the path is another than the one stamped: the
// program has saved it, whole.
inline bool WaitForReplaced(const ScreenSession& s, const QString& path, const FileStamp& before, int timeoutMs = 30000)
{
    return WaitUntil(s, [&] { return StampOf(path) != before && StampOf(path) != FileStamp{}; }, timeoutMs);
}

// Ctrl+S, sent once to the window once it has the focus: TRUE once the file
// has been saved.
inline bool SaveByKeys(ScreenSession& s, const QString& win, const QString& path)
{
    const FileStamp before = StampOf(path);
    return s.Focus(win) && s.Keys({QStringLiteral("ctrl+s")}) && WaitForReplaced(s, path, before);
}

// Opens the window's menu by its keys, sent once to the window once it has
// the focus.
inline bool OpenMenuOf(ScreenSession& s, const QString& win, const QStringList& keys)
{
    return s.Focus(win) && s.OpenMenu(keys);
}

// Opens the window's menu as OpenMenuOf does and picks its item by the key,
// then waits until the menu has gone: a mouse button pressed while it still
// shows goes to the menu, which only closes on it.
inline bool PickFromMenuOf(ScreenSession& s, const QString& win, const QStringList& menuKeys, const QString& itemKey)
{
    if (!s.Focus(win))
        return false;
    const qsizetype before = ShownWindowsOf(s).size();
    return s.OpenMenu(menuKeys) && s.Keys({itemKey}) &&
           WaitUntil(s, [&] { return ShownWindowsOf(s).size() <= before; }, 30000);
}
