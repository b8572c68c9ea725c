#pragma once
// Dialogs built in code are as wide as their controls, which for a small
// dialog is narrower than its title: the window manager then cuts the title.
#include <QString>

class QWidget;

// The width a window needs for the window manager to show the whole title:
// the title in a bold face of the application's font, with room for the title
// bar's icon and its buttons.
int TitleBarWidth(const QString& title);
// Makes the window at least that wide for its title as it is now.
void KeepTitleShown(QWidget* window);
