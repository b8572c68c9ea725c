#pragma once
// What the screen checks of the real program look for on the screen: the
// marker square of the form pictures (the layout pane's top-left corner),
// near colours, dark pixels, and where a window lies.
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThread>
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

// A key for the window, given again until the window that it opens shows.
inline QString KeysUntil(ScreenSession& s, const QString& win, const QStringList& keys, const QString& title, int tries = 6)
{
    QString opened;
    for (int i = 0; i < tries && opened.isEmpty() && s.ProgramRunning(); ++i) {
        s.XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), win});
        for (const QString& k : keys)
            s.Keys({k});
        opened = s.WaitForWindow(title, 8000);
    }
    return opened;
}

// Types a path into the focused file dialog and accepts it.
inline void TypePath(ScreenSession& s, const QString& dialog, const QString& path)
{
    s.XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    s.Keys({QStringLiteral("ctrl+a")});
    s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
    s.Keys({QStringLiteral("Return")});
}

// Waits for the condition while the program runs.
inline bool WaitUntil(const ScreenSession& s, const std::function<bool()>& done, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs && s.ProgramRunning(); waited += 100) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

// 背景画像 > ﾌｧｲﾙから読み込み, the picture's path typed into its dialog: TRUE
// once the dialog has gone.
inline bool LoadBackgroundByMenu(ScreenSession& s, const QString& win, const QString& picture)
{
    const QString open = KeysUntil(s, win, {QStringLiteral("alt+i"), QStringLiteral("f")},
                                   QStringLiteral("背景画像の読み込み"));
    if (open.isEmpty())
        return false;
    TypePath(s, open, picture);
    return WaitUntil(s, [&] { return s.WaitForWindow(QStringLiteral("背景画像の読み込み"), 100).isEmpty(); }, 60000);
}

// The path typed into the table data's open dialog: TRUE once the load and
// the cell fit after it, each with its progress window, are over.
inline bool LoadTableDataInDialog(ScreenSession& s, const QString& files, const QString& path, int timeoutMs)
{
    TypePath(s, files, path);
    return WaitUntil(
        s,
        [&] {
            return s.WaitForWindow(QStringLiteral("^表ﾃﾞｰﾀの読み込み$|表ﾃﾞｰﾀを読み込み中|ｾﾙのｻｲｽﾞ"), 100).isEmpty();
        },
        timeoutMs);
}

// Ctrl+S to the window, given again while the file stays as it was (a cell
// fit posted after a load may still hold the keys): TRUE once it changed.
inline bool SaveByKeys(ScreenSession& s, const QString& win, const QString& path)
{
    const QDateTime before = QFileInfo(path).lastModified();
    for (int i = 0; i < 6 && s.ProgramRunning(); ++i) {
        s.XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), win});
        s.Keys({QStringLiteral("ctrl+s")});
        if (WaitUntil(s, [&] { return QFileInfo(path).lastModified() != before; }, 10000))
            return true;
    }
    return false;
}

// Opens the window's menu by its keys, given again while no menu shows (a
// busy program may lose keys sent before it is ready for them).
inline bool OpenMenuOf(ScreenSession& s, const QString& win, const QStringList& keys, int tries = 6)
{
    for (int i = 0; i < tries && s.ProgramRunning(); ++i) {
        s.XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), win});
        if (s.OpenMenu(keys, 5000))
            return true;
    }
    return false;
}
