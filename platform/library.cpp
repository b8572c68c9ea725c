#include "platform/library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

struct LoadedModule {
    void* handle;
};

HMODULE LoadLibraryPath(const QString& absolutePath)
{
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return nullptr;
    if (!QFileInfo(absolutePath).isFile())
        return nullptr;
    // dlopen treats a name with a slash as a path and does not search for it.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(absolutePath));
    void* h = dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return nullptr;
    return new LoadedModule{h};
}

HMODULE LoadLibraryFrom(const QString& dir, const QString& fileName)
{
    // A relative folder would be taken from the current folder: refuse it.
    if (dir.isEmpty() || fileName.isEmpty() || !QDir::isAbsolutePath(dir))
        return nullptr;
    return LoadLibraryPath(QDir(dir).absoluteFilePath(fileName));
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return dlsym(module->handle, name);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module)
        return FALSE;
    const int rc = dlclose(module->handle);
    delete module;
    return rc == 0;
}
