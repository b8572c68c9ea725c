#pragma once
// The document type made known to the desktop: a freedesktop desktop entry that
// opens files with the program, a shared-mime-info package that names the
// type and its extension, and the program's icon in the hicolor icon theme,
// all in the user's data folder ($XDG_DATA_HOME, else ~/.local/share) or in
// an installation's share folder. The desktop finds them through caches
// made from them: the MIME database (update-mime-database), the desktop
// entries' MIME cache (update-desktop-database) and an icon cache where the
// theme folder keeps one (gtk-update-icon-cache); those installed are run.
#include <QByteArray>
#include <QString>
#include "platform/wintypes.h"

struct ShellFileType {
    QString progId;        // "Orvanta2.Document"
    QString typeName;      // shown for the type
    QString extension;     // ".ovm"
    QString appName;       // the desktop entry's name
    QString executable;    // the program, absolute
    QString icon;          // the desktop entry's icon name; none when empty
    QByteArray iconSvg;    // that icon, scalable; not written when empty
};

// The files written: <data>/applications/<id>.desktop and
// <data>/mime/packages/<id>.xml, where <id> is the MIME type's subtype and
// <data> the user's data folder unless another is given.
QString ShellDesktopEntryPath(const ShellFileType& type, const QString& dataDir = QString());
QString ShellMimePackagePath(const ShellFileType& type, const QString& dataDir = QString());

// Writes (or rewrites) the files in the user's data folder and brings its
// caches up to date; FALSE when a file could not be written.
BOOL RegisterShellFileType(const ShellFileType& type);
// Writes the files below dataDir (the share folder of an installation),
// without touching its caches.
BOOL WriteShellFileType(const ShellFileType& type, const QString& dataDir);
// Brings the caches below dataDir up to date with the files there.
void UpdateShellCaches(const QString& dataDir);
// Removes both files; TRUE when neither is left.
BOOL UnregisterShellFileType(const ShellFileType& type);
