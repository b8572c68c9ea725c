#include "platform/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char kPrefix[] = "orvanta-";
const char kLockName[] = "instance.lock";
// Made under this name and renamed once locked: a sweep never sees an
// instance lock that nobody holds yet.
const char kNewLockName[] = "instance.lock.new";

// Created once; its destructor at exit removes the folder recursively.
std::unique_ptr<QTemporaryDir>& InstanceDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Held to the end of the process (closed in helpers the program starts).
int g_lockFd = -1;
std::once_flag g_once;
std::atomic<unsigned> g_counter{0};
std::mutex g_lockMutex;

bool takeInstanceLock(const QString& dir)
{
    const QByteArray folder = QFile::encodeName(dir);
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0)
        return false;
    const int fd = ::openat(dfd, kNewLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::renameat(dfd, kNewLockName, dfd, kLockName) == 0;
    if (!ok && fd >= 0) {
        ::unlinkat(dfd, kNewLockName, 0);
        ::close(fd);
    }
    ::close(dfd);
    if (ok) {
        if (g_lockFd >= 0)
            ::close(g_lockFd);
        g_lockFd = fd;
    }
    return ok;
}

// Empties the folder open as fd (closed here): its files, and its folders
// without following a link.
void removeContents(int fd)
{
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                removeContents(sub);
            ::unlinkat(::dirfd(d), e->d_name, AT_REMOVEDIR);
        } else {
            ::unlinkat(::dirfd(d), e->d_name, 0);
        }
    }
    ::closedir(d);
}

bool isOurName(const char* name)
{
    // "orvanta-" and the six characters mkdtemp put in place of XXXXXX.
    return std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0 && std::strlen(name) == sizeof kPrefix - 1 + 6;
}

} // namespace

QString GetSystemTempDir()
{
    return QDir::tempPath();
}

QString GetInstanceTempDir()
{
    std::call_once(g_once, [] {
        // QTemporaryDir makes the folder with mkdtemp: a fresh name, mode 0700.
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kPrefix)
                                                   + QStringLiteral("XXXXXX"));
        if (dir->isValid()) {
            dir->setAutoRemove(true);
            takeInstanceLock(dir->path());
            InstanceDir() = std::move(dir);
        }
    });
    const auto& dir = InstanceDir();
    // A folder removed behind our back is made again with the same name and
    // mode, and its lock with it.
    if (dir && !QFileInfo(dir->path()).isDir()) {
        if (!QDir().mkpath(dir->path()))
            return QString();
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::lock_guard<std::mutex> hold(g_lockMutex);
        takeInstanceLock(dir->path());
    }
    return dir ? dir->path() : QString();
}

int RemoveLeftoverTempDirs()
{
    const QByteArray base = QFile::encodeName(QDir::tempPath());
    const int bfd = ::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (bfd < 0)
        return 0;
    DIR* d = ::fdopendir(bfd);
    if (!d) {
        ::close(bfd);
        return 0;
    }
    const uid_t me = ::geteuid();
    const QByteArray own = InstanceDir() ? QFileInfo(InstanceDir()->path()).fileName().toLocal8Bit() : QByteArray();
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        if (!isOurName(e->d_name) || own == e->d_name)
            continue;
        struct stat st {};
        if (::fstatat(bfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me)
            continue;
        const int sub = ::openat(bfd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            continue;
        // Only a lock that nobody holds proves the instance gone; a folder
        // without one is left alone.
        const int lock = ::openat(sub, kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        struct stat ls {};
        const bool dead = lock >= 0 && ::fstat(lock, &ls) == 0 && S_ISREG(ls.st_mode) && ls.st_uid == me
                          && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        if (dead) {
            // Emptied while the lock is ours, so no other sweep works on it.
            removeContents(::dup(sub));
            if (::unlinkat(bfd, e->d_name, AT_REMOVEDIR) == 0)
                ++removed;
        }
        if (lock >= 0)
            ::close(lock);
        ::close(sub);
    }
    ::closedir(d);
    return removed;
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

bool WriteTempFile(const QString& path, const QByteArray& bytes, bool* pNoRoom)
{
    if (pNoRoom)
        *pNoRoom = false;
    const QByteArray name = QFile::encodeName(path);
    // A fresh file (the paths handed out are of none), so that a failure
    // removes nothing but what it made.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    int err = 0;
    bool ok = fd >= 0;
    if (!ok)
        err = errno;
    qint64 done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            ok = false;
            break;
        }
        done += n;
    }
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        if (fd >= 0)
            ::unlink(name.constData());
        if (pNoRoom) {
            // Full: the write said so, or the file system has less room left
            // than the file needs.
            struct statvfs vfs {};
            const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
            const bool short_ = ::statvfs(folder.constData(), &vfs) == 0
                                && quint64(vfs.f_bavail) * vfs.f_frsize < quint64(bytes.size()) + 65536;
            *pNoRoom = err == ENOSPC || err == EDQUOT || short_;
        }
    }
    return ok;
}
