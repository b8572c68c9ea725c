#include "platform/filelock.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct DocLock {
    int fd;
};

namespace {
// Longest lock-file name the file systems take, in bytes, less the suffix.
constexpr int kMaxNameBytes = 240;
} // namespace

QString DocLockName(const QString& path)
{
    QString p = path;
    p.remove(QLatin1Char('"'));
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo info(p);
    QString abs = QDir::cleanPath(info.absoluteFilePath());
    // The folder's links resolved, so two ways to the same file share a lock;
    // the file itself may not exist yet (a Save As target).
    const QFileInfo absInfo(abs);
    const QString dir = QFileInfo(absInfo.absolutePath()).canonicalFilePath();
    if (!dir.isEmpty())
        abs = QDir::cleanPath(dir + QLatin1Char('/') + absInfo.fileName());
    abs.replace(QLatin1Char('/'), QLatin1Char('|'));
    return abs;
}

namespace {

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

}  // namespace

HDOCLOCK AcquireDocLock(const QString& name, DWORD* pError)
{
    DWORD dummy = 0;
    DWORD& err = pError ? *pError : dummy;
    err = ERROR_SUCCESS;
    const QString dir = DocLockFolder();
    if (dir.isEmpty() || name.isEmpty()) {
        err = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    QString fileName = name;
    if (fileName.toUtf8().size() > kMaxNameBytes) {
        // Too long for a file name: its digest stands for it.
        fileName = QStringLiteral("long-")
            + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    const QByteArray file = QFile::encodeName(dir + QLatin1Char('/') + fileName + QStringLiteral(".lock"));
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Something that is not a lock file holds the name.
        err = (errno == EISDIR || errno == ELOOP) ? ERROR_INVALID_HANDLE : DWORD(errno + 1000);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = (errno == EWOULDBLOCK) ? ERROR_ALREADY_EXISTS : DWORD(errno + 1000);
        ::close(fd);
        return nullptr;
    }
    return new DocLock{fd};
}

BOOL ReleaseDocLock(HDOCLOCK lock)
{
    if (!lock)
        return FALSE;
    // The lock file stays: removing it would let a waiting opener lock a file
    // that a third process then makes anew.
    ::flock(lock->fd, LOCK_UN);
    const bool ok = ::close(lock->fd) == 0;
    delete lock;
    return ok ? TRUE : FALSE;
}
