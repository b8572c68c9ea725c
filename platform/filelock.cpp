#include "platform/filelock.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/filepath.h"

struct DocLock {
    int nameFd = -1;
    int fileFd = -1;
};

namespace {
// Longest lock-file name the file systems take, in bytes, less the suffix.
constexpr int kMaxNameBytes = 240;

// The lock files' folder: the user's runtime folder's "orvanta-locks", mode 0700.
QString DocLockFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString dir = base + QStringLiteral("/orvanta-locks");
    const QByteArray enc = QFile::encodeName(dir);
    if (::mkdir(enc.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return dir;
}

// Locks the lock file of that name in the folder: its descriptor, or -1 with
// the error.
int lockFile(const QString& dir, const QByteArray& fileName, DWORD* err)
{
    const QByteArray file = EncodeFileName(dir) + '/' + fileName + ".lock";
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Something that is not a lock file holds the name.
        *err = (errno == EISDIR || errno == ELOOP) ? ERROR_INVALID_HANDLE : DWORD(errno + 1000);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *err = (errno == EWOULDBLOCK) ? ERROR_ALREADY_EXISTS : DWORD(errno + 1000);
        ::close(fd);
        return -1;
    }
    return fd;
}

void unlockFile(int fd)
{
    if (fd < 0)
        return;
    // The lock file stays: removing it would let a waiting opener lock a file
    // that a third process then makes anew.
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

// The file's own lock, while there is a file: -1 without one.
int lockIdentity(const QString& dir, const QString& path, DWORD* err)
{
    struct stat st {};
    if (::stat(EncodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const QByteArray name = "file-" + QByteArray::number(quint64(st.st_dev), 16) + '-'
                            + QByteArray::number(quint64(st.st_ino));
    return lockFile(dir, name, err);
}
} // namespace

QString DocLockName(const QString& path)
{
    QString p = path;
    p.remove(QLatin1Char('"'));
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString name = CanonicalFilePath(p);
    name.replace(QLatin1Char('/'), QLatin1Char('|'));
    return name;
}

HDOCLOCK AcquireDocLock(const QString& path, DWORD* pError)
{
    DWORD dummy = 0;
    DWORD& err = pError ? *pError : dummy;
    err = ERROR_SUCCESS;
    const QString dir = DocLockFolder();
    const QString name = DocLockName(path);
    if (dir.isEmpty() || path.isEmpty() || name.isEmpty()) {
        err = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    QByteArray fileName = EncodeFileName(name);
    if (fileName.size() > kMaxNameBytes) {
        // Too long for a file name: its digest stands for it.
        fileName = "long-" + QCryptographicHash::hash(fileName, QCryptographicHash::Sha256).toHex();
    }
    const int nameFd = lockFile(dir, fileName, &err);
    if (nameFd < 0)
        return nullptr;
    QString p = path;
    p.remove(QLatin1Char('"'));
    const int fileFd = lockIdentity(dir, p, &err);
    if (fileFd < 0 && err != ERROR_SUCCESS) {
        unlockFile(nameFd);
        return nullptr;
    }
    return new DocLock{nameFd, fileFd};
}

void RenewDocLock(HDOCLOCK lock, const QString& path)
{
    if (!lock)
        return;
    unlockFile(lock->fileFd);
    lock->fileFd = -1;
    const QString dir = DocLockFolder();
    DWORD err = ERROR_SUCCESS;
    if (!dir.isEmpty())
        lock->fileFd = lockIdentity(dir, path, &err);
}

BOOL ReleaseDocLock(HDOCLOCK lock)
{
    if (!lock)
        return FALSE;
    unlockFile(lock->fileFd);
    ::flock(lock->nameFd, LOCK_UN);
    const bool ok = ::close(lock->nameFd) == 0;
    delete lock;
    return ok ? TRUE : FALSE;
}
