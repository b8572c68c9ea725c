#include "platform/tempdir.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Created once; its destructor at exit removes the folder recursively.
std::unique_ptr<QTemporaryDir>& InstanceDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

std::once_flag g_once;
std::atomic<unsigned> g_counter{0};

} // namespace

QString GetInstanceTempDir()
{
    std::call_once(g_once, [] {
        // QTemporaryDir makes the folder with mkdtemp: a fresh name, mode 0700.
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvanta-XXXXXX"));
        if (dir->isValid()) {
            dir->setAutoRemove(true);
            InstanceDir() = std::move(dir);
        }
    });
    const auto& dir = InstanceDir();
    // A folder removed behind our back is made again with the same name and mode.
    if (dir && !QFileInfo(dir->path()).isDir()) {
        if (!QDir().mkpath(dir->path()))
            return QString();
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return dir ? dir->path() : QString();
}

QString MakeUniqueTempPath(const QString& prefix, const QString& ext)
{
    const QString dir = GetInstanceTempDir();
    if (dir.isEmpty())
        return QString();
    QString suffix = ext;
    if (!suffix.isEmpty() && !suffix.startsWith(QLatin1Char('.')))
        suffix.prepend(QLatin1Char('.'));
    for (;;) {
        const unsigned n = ++g_counter;
        const QString path = dir + QLatin1Char('/') + prefix + QString::number(n) + suffix;
        if (!QFileInfo::exists(path))
            return path;
    }
}
