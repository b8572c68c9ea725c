#pragma once
// The lock of an open document file, shared by every instance of the program:
// advisory locks (flock) on lock files in the user's runtime folder. One lock
// file's name comes from the document's canonical path (quotes removed, every
// path separator made "|", case kept), so one path is locked once however it
// was written; a second one is named after the file itself (its device and
// inode) while it exists, so that a hard link to an open document is refused
// too. The kernel drops the locks when the holding process ends.
#include <QString>
#include "platform/wintypes.h"

struct DocLock;
using HDOCLOCK = DocLock*;

// Results besides a lock.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// The lock's name for a path: the canonical path (every symbolic link of the
// folder and of the file resolved), without double quotes, every "/" or "\"
// replaced by "|".
QString DocLockName(const QString& path);

// Takes the lock of the document at the path. NULL with *pError
// ERROR_ALREADY_EXISTS when it is held (by this or another process), with
// another error when a lock file cannot be made.
HDOCLOCK AcquireDocLock(const QString& path, DWORD* pError);
// The file at the path was written anew (a save puts a new file in its
// place): the lock follows it. The lock of the name stays as it was taken.
void RenewDocLock(HDOCLOCK lock, const QString& path);
// Releases and frees the handle; FALSE for NULL.
BOOL ReleaseDocLock(HDOCLOCK lock);
