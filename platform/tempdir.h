#pragma once
// The running instance's private scratch folder. Scratch files (converted pages,
// kept copies, files handed to outside libraries) go here under unique names, so
// that two instances, or two uses within one instance, never share a file.
#include <QString>

// The folder's absolute path: created on first use with mode 0700 under the
// system's temporary folder, unique to this process, removed with its contents
// at exit. Empty when it cannot be created.
QString GetInstanceTempDir();

// A path in that folder that no file has and that no earlier call returned:
// prefix + a counter + ext ("bmp" or ".bmp" both give ".bmp"; an empty ext gives
// no extension). The file is not created. Empty when the folder is missing.
QString MakeUniqueTempPath(const QString& prefix, const QString& ext);
