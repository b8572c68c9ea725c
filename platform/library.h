#pragma once
// Shared libraries that the program loads by name from its own folder. Only a
// full path is loaded, never a name looked up along a search path, so a library
// planted elsewhere is never run.
#include <QString>
#include "platform/wintypes.h"

struct LoadedModule;
using HMODULE = LoadedModule*;

// Loads the library at an absolute path; NULL when the path is relative, the
// file is missing or it cannot be loaded.
HMODULE LoadLibraryPath(const QString& absolutePath);
// `fileName` inside `dir`, by LoadLibraryPath.
HMODULE LoadLibraryFrom(const QString& dir, const QString& fileName);
// An entry point of a loaded library; NULL when the handle is NULL or the entry
// is missing.
void* GetProcAddress(HMODULE module, const char* name);
// Typed form: `auto f = GetProcAddressAs<PFN_X>(h, "X");`
template <class F>
F GetProcAddressAs(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(GetProcAddress(module, name));
}
// Unloads the library. Entry points taken from it must not be called afterwards.
BOOL FreeLibrary(HMODULE module);
