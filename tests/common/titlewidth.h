#pragma once
// What a window's width must at least be for the window manager to show its
// whole title: the text in bold and three title-bar buttons of a line's
// height beside it.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>

inline int NeededTitleWidth(const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(title) + 3 * fm.height();
}
