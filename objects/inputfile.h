#pragma once
// The first step of every command that opens a file the user named (a
// document, table data, a picture, a PDF).
#include <QString>
#include "platform/wintypes.h"

// FALSE, after a message naming it, for a path that is there but is no
// regular file (a pipe, a device, a folder): it is never opened, as reading
// it would not end. TRUE otherwise; a missing file is the caller's to report.
BOOL CheckInputFile(const QString& path);
// The message for such a path.
void ReportNotAFile(const QString& path);
