#pragma once
// The lock of an open document file, shared by every instance of the program:
// an advisory lock (flock) on a lock file in the user's runtime folder. The lock
// file's name comes from the document's path (quotes removed, every path
// separator made "|", case kept), so one path is locked once however it was
// written; the kernel drops the lock when the holding process ends.
#include <QString>
#include "platform/wintypes.h"

struct DocLock;
using HDOCLOCK = DocLock*;

// Results besides a lock.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// The lock's name for a path: the absolute, cleaned path with symbolic links of
// its folder resolved, without double quotes, every "/" or "\" replaced by "|".
QString DocLockName(const QString& path);

// Takes the lock of that name. NULL with *pError ERROR_ALREADY_EXISTS when it is
// held (by this or another process), with another error when the lock file
// cannot be made.
HDOCLOCK AcquireDocLock(const QString& name, DWORD* pError);
// Releases and frees the handle; FALSE for NULL.
BOOL ReleaseDocLock(HDOCLOCK lock);
