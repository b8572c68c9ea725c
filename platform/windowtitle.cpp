#include "platform/windowtitle.h"
#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace {
// The icon and the minimise, maximise and close buttons, each about a line
// high and square, and the bar's margins.
constexpr int kTitleBarButtons = 4;
constexpr int kTitleBarMargins = 24;
}  // namespace

int TitleBarWidth(const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(title) + kTitleBarButtons * (fm.height() + 8) + kTitleBarMargins;
}

void KeepTitleShown(QWidget* window)
{
    window->setMinimumWidth(std::max(window->minimumWidth(), TitleBarWidth(window->windowTitle())));
}
