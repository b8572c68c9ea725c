#pragma once
// The document type made known to the desktop: a freedesktop desktop entry that
// opens files with the program, and a shared-mime-info package that names the
// type and its extension, both in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), where the user's MIME database is rebuilt when
// update-mime-database is installed; or both in an installation's share
// folder.
#include <QString>
#include "platform/wintypes.h"

struct ShellFileType {
    QString progId;        // "Orvanta2.Document"
    QString typeName;      // shown for the type
    QString extension;     // ".ovm"
    QString appName;       // the desktop entry's name
    QString executable;    // the program, absolute
    QString icon;          // the desktop entry's icon name; none when empty
};

// The files written: <data>/applications/<id>.desktop and
// <data>/mime/packages/<id>.xml, where <id> is the MIME type's subtype and
// <data> the user's data folder unless another is given.
QString ShellDesktopEntryPath(const ShellFileType& type, const QString& dataDir = QString());
QString ShellMimePackagePath(const ShellFileType& type, const QString& dataDir = QString());

// Writes (or rewrites) both files in the user's data folder; FALSE when one
// could not be written.
BOOL RegisterShellFileType(const ShellFileType& type);
// Writes both files below dataDir (the share folder of an installation),
// without rebuilding a MIME database.
BOOL WriteShellFileType(const ShellFileType& type, const QString& dataDir);
// Removes both files; TRUE when neither is left.
BOOL UnregisterShellFileType(const ShellFileType& type);
