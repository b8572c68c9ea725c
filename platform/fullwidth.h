#pragma once
// Full-width forms of ASCII characters, as a Japanese input method commits
// digits and signs in its usual (hiragana) mode, taken for the ASCII ones
// they stand for.
#include <QChar>

class QWidget;

// The ASCII character a full-width form (or the minus sign) stands for; any
// other character as it is.
QChar HalfWidth(QChar ch);

// The number boxes (spin boxes) within the widget, Qt's own dialogs' too,
// take the input method's full-width commits as ASCII: Qt's boxes refuse
// them, and a box left empty goes back to its last value unseen.
void TakeFullWidthDigits(QWidget* widget);
