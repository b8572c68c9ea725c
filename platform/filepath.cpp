#include "platform/filepath.h"
#include <QDir>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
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

SafeFileWriter::SafeFileWriter(const QString& path)
{
    // A link is written through: the file it leads to is replaced.
    const QString target = resolved(path);
    m_target = EncodeFileName(target.isEmpty() ? absoluteClean(path) : target);
}

SafeFileWriter::~SafeFileWriter()
{
    cancel();
}

bool SafeFileWriter::open()
{
    cancel();
    if (m_target.isEmpty() || m_target.endsWith('/'))
        return false;
    struct stat st {};
    const bool exists = ::stat(m_target.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return false;
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray stem = m_target.left(slash + 1) + '.' + m_target.mid(slash + 1);
    std::random_device seed;
    std::mt19937 random(seed());
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temp = stem + '.' + QByteArray::number(quint32(random()), 36) + ".tmp";
        // 0666 less the umask, as a new file gets.
        fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_temp.clear();
        return false;
    }
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(m_temp.constData());
        m_temp.clear();
        return false;
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (!m_file.isOpen() || m_temp.isEmpty())
        return false;
    bool ok = m_file.flush() && m_file.error() == QFileDevice::NoError;
    ok = ok && ::fsync(m_file.handle()) == 0;
    m_file.close();
    ok = ok && ::rename(m_temp.constData(), m_target.constData()) == 0;
    if (!ok)
        ::unlink(m_temp.constData());
    m_temp.clear();
    return ok;
}

void SafeFileWriter::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_temp.clear();
}
