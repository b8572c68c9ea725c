#include "platform/filepath.h"
#include <QDir>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The unit that keeps a byte that is not part of UTF-8.
constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at p (no overlong forms, no
// surrogates, nothing past U+10FFFF), 0 when there is none.
int sequenceAt(const unsigned char* p, qsizetype left, char32_t* out)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        *out = c;
        return 1;
    }
    int n = 0;
    char32_t v = 0, least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, v = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, v = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, v = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *out = v;
    return n;
}

QString currentFolder()
{
    QByteArray buf(PATH_MAX, Qt::Uninitialized);
    if (!::getcwd(buf.data(), size_t(buf.size())))
        return QDir::currentPath();
    return DecodeFileName(QByteArray(buf.constData()));
}

QString absoluteClean(const QString& path)
{
    if (path.isEmpty())
        return path;
    const QString abs = path.startsWith(QLatin1Char('/')) ? path : currentFolder() + QLatin1Char('/') + path;
    return QDir::cleanPath(abs);
}

// realpath of the name, decoded; empty when it fails.
QString resolved(const QString& path)
{
    char* r = ::realpath(EncodeFileName(path).constData(), nullptr);
    if (!r)
        return QString();
    const QString out = DecodeFileName(QByteArray(r));
    std::free(r);
    return out;
}

bool statOf(const QString& path, struct stat* st)
{
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), st) == 0;
}
} // namespace

QString DecodeFileName(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t v = 0;
        const int n = sequenceAt(p + i, size - i, &v);
        if (n == 0) {
            out.append(QChar(char16_t(kEscapeBase + p[i])));
            ++i;
            continue;
        }
        if (v >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(v)));
            out.append(QChar(QChar::lowSurrogate(v)));
        } else {
            out.append(QChar(char16_t(v)));
        }
        i += n;
    }
    return out;
}

QByteArray EncodeFileName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = name[i].unicode();
        char32_t v = u;
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(name[i + 1].unicode())) {
            v = QChar::surrogateToUcs4(u, name[i + 1].unicode());
            ++i;
        } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            out.append(char(u - kEscapeBase));
            continue;
        } else if (QChar::isSurrogate(u)) {
            v = QChar::ReplacementCharacter;
        }
        if (v < 0x80) {
            out.append(char(v));
        } else if (v < 0x800) {
            out.append(char(0xC0 | (v >> 6)));
            out.append(char(0x80 | (v & 0x3F)));
        } else if (v < 0x10000) {
            out.append(char(0xE0 | (v >> 12)));
            out.append(char(0x80 | ((v >> 6) & 0x3F)));
            out.append(char(0x80 | (v & 0x3F)));
        } else {
            out.append(char(0xF0 | (v >> 18)));
            out.append(char(0x80 | ((v >> 12) & 0x3F)));
            out.append(char(0x80 | ((v >> 6) & 0x3F)));
            out.append(char(0x80 | (v & 0x3F)));
        }
    }
    return out;
}

QStringList DecodeArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc && argv && argv[i]; ++i)
        args.append(DecodeFileName(QByteArray(argv[i])));
    return args;
}

QString CanonicalFilePath(const QString& path)
{
    const QString abs = absoluteClean(path);
    if (abs.isEmpty())
        return abs;
    const QString whole = resolved(abs);
    if (!whole.isEmpty())
        return whole;
    const qsizetype slash = abs.lastIndexOf(QLatin1Char('/'));
    const QString folder = resolved(slash > 0 ? abs.left(slash) : QStringLiteral("/"));
    if (folder.isEmpty())
        return abs;
    return QDir::cleanPath(folder + QLatin1Char('/') + abs.mid(slash + 1));
}

bool IsSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    if (statOf(a, &sa) && statOf(b, &sb))
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return CanonicalFilePath(a) == CanonicalFilePath(b);
}

bool IsNonRegularFile(const QString& path)
{
    struct stat st {};
    return statOf(path, &st) && !S_ISREG(st.st_mode);
}

InputOpen OpenInputFile(QFile& file, const QString& path)
{
    struct stat st {};
    if (!statOf(path, &st)) {
        if (path.isEmpty())
            errno = ENOENT;
        return InputOpen::Failed;
    }
    if (!S_ISREG(st.st_mode))
        return InputOpen::NotAFile;
    // Without waiting, should the name meanwhile have become a pipe.
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return InputOpen::Failed;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return InputOpen::NotAFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return InputOpen::Failed;
    }
    return InputOpen::Opened;
}

// ---- SafeFileWriter

namespace {
constexpr char kSaveTag[] = ".orvanta-";
constexpr char kSaveEnd[] = ".tmp";
constexpr int kSaveRandom = 8;  // [0-9a-z]
constexpr qsizetype kNameMax = 255;

bool folderRefuses(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

// Locks the open file for its writer; false only when another holds it. A
// file system without locks lets the writer go on unlocked (and no cleaner
// removes its file: it cannot lock it either).
bool lockForWriting(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno != EWOULDBLOCK;
    }
    return true;
}
} // namespace

bool IsSaveFileName(const QByteArray& name)
{
    const qsizetype tag = qsizetype(sizeof kSaveTag) - 1, end = qsizetype(sizeof kSaveEnd) - 1;
    // A dot, at least one byte of the target's name, the tag, the random
    // part and the ending.
    if (name.size() < 2 + tag + kSaveRandom + end || name[0] != '.' || !name.endsWith(kSaveEnd))
        return false;
    const qsizetype randomAt = name.size() - end - kSaveRandom;
    if (name.mid(randomAt - tag, tag) != kSaveTag)
        return false;
    for (qsizetype i = randomAt; i < randomAt + kSaveRandom; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

int RemoveStaleSaveFiles(const QString& folder)
{
    const QByteArray native = EncodeFileName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (!IsSaveFileName(name))
            continue;
        // Never followed: only a file of that name itself is removed.
        const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        int fd = ::openat(dirFd, e->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(dirFd, e->d_name, O_WRONLY | flags);
        if (fd < 0)
            continue;
        struct stat open {}, named {};
        // Its writer holds the lock until the file is renamed or removed;
        // a writer killed midway holds none.
        if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == open.st_dev
            && named.st_ino == open.st_ino && ::unlinkat(dirFd, e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

QString FolderOf(const QString& path)
{
    const QString abs = absoluteClean(path);
    const qsizetype slash = abs.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : abs.left(slash);
}

// Where a name leads through its symbolic links: the file at their end, or
// the name that the last one gives when it leads to no file yet. Empty when
// links lead round in a circle.
static QString followedLinks(const QString& path)
{
    QString at = absoluteClean(path);
    for (int hops = 0; hops < 40; ++hops) {
        const QString whole = resolved(at);
        if (!whole.isEmpty())
            return whole;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(EncodeFileName(at).constData(), to, sizeof to);
        if (n < 0 || size_t(n) >= sizeof to)
            return at;  // no link: a file of that name is made
        const QString next = DecodeFileName(QByteArray(to, n));
        at = QDir::cleanPath(next.startsWith(QLatin1Char('/')) ? next : FolderOf(at) + QLatin1Char('/') + next);
    }
    return QString();
}

SafeFileWriter::SafeFileWriter(const QString& path)
{
    // A link is written through: the file it leads to is replaced, or made
    // when the link leads to none yet.
    const QString target = followedLinks(path);
    m_target = EncodeFileName(target.isEmpty() ? absoluteClean(path) : target);
}

SafeFileWriter::~SafeFileWriter()
{
    cancel();
}

QString SafeFileWriter::refusedFolder() const
{
    return m_folderRefused ? FolderOf(DecodeFileName(m_target)) : QString();
}

QByteArray SafeFileWriter::newName() const
{
    const qsizetype slash = m_target.lastIndexOf('/');
    // The target's name, cut where the whole would pass the longest name
    // (the name of the new file does not matter beyond being recognised).
    const qsizetype room = kNameMax - 1 - qsizetype(sizeof kSaveTag - 1) - kSaveRandom - qsizetype(sizeof kSaveEnd - 1);
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static std::mt19937 random{std::random_device{}()};
    QByteArray tail(kSaveRandom, '0');
    for (char& c : tail)
        c = kDigits[random() % 36];
    return m_target.left(slash + 1) + '.' + m_target.mid(slash + 1).left(room) + kSaveTag + tail + kSaveEnd;
}

bool SafeFileWriter::open()
{
    cancel();
    m_folderRefused = false;
    m_unnamed = false;
    if (m_target.isEmpty() || m_target.endsWith('/'))
        return false;
    struct stat st {};
    const bool exists = ::stat(m_target.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return false;
    const QByteArray folder = m_target.left(m_target.lastIndexOf('/') + 1);
    // What saves killed earlier left here goes first.
    RemoveStaleSaveFiles(DecodeFileName(folder));
    // Where the file system can, the new file has no name until it is
    // complete, so that a save killed while writing leaves nothing at all.
    // 0666 less the umask, as a new file gets.
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        m_unnamed = true;
        lockForWriting(fd);
    } else if (folderRefuses(errno)) {
        m_folderRefused = true;
        return false;
    }
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temp = newName();
        fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_folderRefused = folderRefuses(errno);
            break;
        }
        // Locked before anything is written; a cleaner that took the file
        // in the moment before (and removed it) makes this name go.
        struct stat mine {}, named {};
        if (!lockForWriting(fd) || ::fstat(fd, &mine) != 0 || ::stat(m_temp.constData(), &named) != 0
            || mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        m_temp.clear();
        return false;
    }
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (!m_temp.isEmpty())
            ::unlink(m_temp.constData());
        m_temp.clear();
        return false;
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (!m_file.isOpen() || (m_temp.isEmpty() && !m_unnamed))
        return false;
    bool ok = m_file.flush() && m_file.error() == QFileDevice::NoError;
    ok = ok && ::fsync(m_file.handle()) == 0;
    // A file without a name gets the save's name now (still locked), then
    // the target's.
    if (ok && m_unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file.handle());
        ok = false;
        for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
            m_temp = newName();
            ok = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_temp.constData(), AT_SYMLINK_FOLLOW) == 0
                 || (errno != EEXIST && ::linkat(m_file.handle(), "", AT_FDCWD, m_temp.constData(), AT_EMPTY_PATH) == 0);
            if (!ok && errno != EEXIST) {
                m_folderRefused = folderRefuses(errno);
                m_temp.clear();
                break;
            }
        }
        m_unnamed = false;
    }
    // Renamed while still locked, so that no cleaner takes it meanwhile.
    if (ok && ::rename(m_temp.constData(), m_target.constData()) != 0) {
        m_folderRefused = folderRefuses(errno);
        ok = false;
    }
    if (!ok && !m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_file.close();
    m_temp.clear();
    return ok;
}

void SafeFileWriter::cancel()
{
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    if (m_file.isOpen())
        m_file.close();
    m_temp.clear();
    m_unnamed = false;
}

bool WriteWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts)
{
    SafeFileWriter f(path);
    if (!f.open())
        return false;
    for (QByteArrayView part : parts)
        if (f.device()->write(part.data(), part.size()) != part.size())
            return false;
    return f.commit();
}
