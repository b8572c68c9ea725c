#pragma once
// Code page 932 at the boundaries where a format counts or stores ANSI bytes.
#include <QByteArray>
#include <QString>

// Characters that code page 932 cannot hold become "?", as the platform's
// conversion does; *lossless tells whether that happened.
QByteArray toAnsi(const QString& text, bool* lossless = nullptr);
// Bytes that are not valid code page 932 become U+FFFD.
QString fromAnsi(const QByteArray& bytes);
inline QString fromAnsi(const char* s) { return fromAnsi(QByteArray(s)); }
