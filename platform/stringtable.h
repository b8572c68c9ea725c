#pragma once
// The string table: texts by resource id. Each area of the program keeps its
// entries in a file of its own under resources/strings/ (*.inc, lines of
// STRING(id, u"text")); the build gathers them all.
#include <QString>
#include "platform/wintypes.h"

// An empty string when the id is not in the table.
QString LoadResString(UINT id);
// The text with its "%s" replaced by the argument (a file's or folder's name).
QString LoadResString(UINT id, const QString& arg);
