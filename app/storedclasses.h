#pragma once
// Every class that documents, table files and the clipboard store by name.
// The program and the tests call this once at start, before any archive is
// read; a class that is missing here cannot be read back from a file.
#include <QList>

struct CRuntimeClass;

void RegisterStoredClasses();
// The classes it registers.
QList<const CRuntimeClass*> StoredClasses();
