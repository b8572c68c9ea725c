/*
 * Maps cursor numbers to Qt cursors and remembers which one each window was given. Both tables
 * last as long as the process: a standard cursor is built on first request and then shared, so
 * callers may keep the pointer but must not delete it.
 */
#include "platform/cursors.h"

#include <QHash>
#include <QWidget>

HCURSOR LoadStandardCursor(UINT idc)
{
    static QHash<UINT, QCursor*> std;
    if (auto it = std.constFind(idc); it != std.constEnd())
        return it.value();
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (idc) {
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_CROSS: shape = Qt::CrossCursor; break;
    case IDC_SIZENWSE: shape = Qt::SizeFDiagCursor; break;
    case IDC_SIZENESW: shape = Qt::SizeBDiagCursor; break;
    case IDC_SIZEWE: shape = Qt::SizeHorCursor; break;
    case IDC_SIZENS: shape = Qt::SizeVerCursor; break;
    case IDC_SIZEALL: shape = Qt::SizeAllCursor; break;
    default: break;
    }
    auto* c = new QCursor(shape);
    std.insert(idc, c);
    return c;
}

HCURSOR SetCursor(QWidget* window, HCURSOR cursor)
{
    static QHash<QWidget*, HCURSOR> current;
    if (!window)
        return nullptr;
    // The table knows only cursors set through this function; one set directly on the widget reads
    // as null.
    const HCURSOR old = current.value(window, nullptr);
    if (cursor) {
        window->setCursor(*cursor);
        current.insert(window, cursor);
    } else {
        window->unsetCursor();
        current.remove(window);
    }
    return old;
}
