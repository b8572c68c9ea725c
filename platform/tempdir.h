#pragma once
// The running instance's private scratch folder. Scratch files (converted pages,
// kept copies, files handed to outside libraries) go here under unique names, so
// that two instances, or two uses within one instance, never share a file.
#include <QByteArray>
#include <QString>

// The folder's absolute path: created on first use with mode 0700 under the
// system's temporary folder, unique to this process, removed with its contents
// at exit. Empty when it cannot be created. While the instance runs it holds
// the lock of the folder's "instance.lock", which tells that it lives.
QString GetInstanceTempDir();

// Removes the scratch folders that instances of the user's which no longer run
// left behind (a process that was killed cannot remove its own): only folders
// of the program's name, owned by the user, whose instance lock nobody holds.
// Returns how many went.
int RemoveLeftoverTempDirs();

// A path in that folder that no file has and that no earlier call returned:
// prefix + a counter + ext ("bmp" or ".bmp" both give ".bmp"; an empty ext gives
// no extension). The file is not created. Empty when the folder is missing.
QString MakeUniqueTempPath(const QString& prefix, const QString& ext);

// Writes a new scratch file whole (at a path no file has, as MakeUniqueTempPath
// gives); on failure nothing of it stays and *pNoRoom
// tells whether the folder had no room for it (its file system or the user's
// share of it is full).
bool WriteTempFile(const QString& path, const QByteArray& bytes, bool* pNoRoom);
// The system's temporary folder, where the scratch folders are made, as the
// user would look for it.
QString GetSystemTempDir();
