#pragma once
// The application profile: the settings that the program keeps per user, in
// sections of named values. One INI file per user under the XDG config folder
// (company "Tavrel", application "Orvanta Vista対応版"), read and written
// through QSettings. Integer, string and binary values are kept apart: a
// binary value is stored as its bytes and is read only as binary; an integer
// is read from a value holding a decimal number only.
#include <QByteArray>
#include <QString>
#include "platform/wintypes.h"

int GetProfileInt(const QString& section, const QString& entry, int nDefault);
QString GetProfileString(const QString& section, const QString& entry, const QString& strDefault = QString());
// FALSE (and *pData left as it was) when the value is missing or not binary.
BOOL GetProfileBinary(const QString& section, const QString& entry, QByteArray* pData);

// Each write is read back at once and reaches the file after the burst of
// writes it belongs to (when the event loop next runs, or at once without
// one) and at FlushProfile; FALSE when the file could not be written.
BOOL WriteProfileInt(const QString& section, const QString& entry, int nValue);
BOOL WriteProfileString(const QString& section, const QString& entry, const QString& value);
BOOL WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data);

// Writes what is not yet in the file now (the program calls it at exit).
BOOL FlushProfile();

// Tests: use this INI file instead of the user's; an empty path goes back to
// the user's file.
void SetProfileFile(const QString& path);
QString GetProfileFile();
// The settings file that is there but is no regular file (a pipe, a device,
// a folder), which was never opened: the settings are the defaults, and what
// is written lasts for this run only. Empty when the settings were read.
QString GetRefusedProfileFile();
