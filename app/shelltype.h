#pragma once
// The program's document type as the desktop knows it, for the registration
// at every start and for the files an installation puts in its share folder.
#include <QString>
#include "platform/shellreg.h"

// The program id and the name of the icon an installation provides.
extern const char* const kDocumentProgId;   // "Orvanta2.Document"
extern const char* const kProgramIconName;  // "orvanta"

// Documents (.ovm) opened by the executable (an absolute path).
ShellFileType DocumentShellType(const QString& executable);
