#pragma once
// The document type made known to the desktop: a freedesktop desktop entry that
// opens files with the program, and a shared-mime-info package that names the
// type and its extension, both in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share). The MIME database is rebuilt when update-mime-database is
// installed.
#include <QString>
#include "platform/wintypes.h"

struct ShellFileType {
    QString progId;        // "Orvanta2.Document"
    QString typeName;      // shown for the type
    QString extension;     // ".ovm"
    QString appName;       // the desktop entry's name
    QString executable;    // the program, absolute
};

// The files written: <data>/applications/<id>.desktop and
// <data>/mime/packages/<id>.xml, where <id> is the MIME type's subtype.
QString ShellDesktopEntryPath(const ShellFileType& type);
QString ShellMimePackagePath(const ShellFileType& type);

// Writes (or rewrites) both files; FALSE when one could not be written.
BOOL RegisterShellFileType(const ShellFileType& type);
// Removes both files; TRUE when neither is left.
BOOL UnregisterShellFileType(const ShellFileType& type);
