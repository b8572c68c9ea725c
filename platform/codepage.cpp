/*
 * Converts between UTF-16 text and code page 932 bytes through iconv, with one shared converter
 * for each direction. A converter carries state from call to call, so both functions take its
 * lock, reset it and only then convert. Input that cannot be converted is replaced and the loop
 * goes on, so a bad character costs only itself and not the rest of the text.
 */
#include "platform/codepage.h"
#include <iconv.h>
#include <cerrno>
#include <mutex>

namespace {

// One converter per direction, opened once; iconv state is reset per call.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
};

Converter& toCp932()
{
    static Converter c("CP932", "UTF-16LE");
    return c;
}

Converter& fromCp932()
{
    static Converter c("UTF-16LE", "CP932");
    return c;
}

} // namespace

QByteArray toAnsi(const QString& text, bool* lossless)
{
    if (lossless)
        *lossless = true;
    QByteArray out;
    if (text.isEmpty())
        return out;
    Converter& c = toCp932();
    std::lock_guard g(c.lock);
    // Null arguments put the converter back in its initial state, whatever the previous call left
    // behind.
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    out.reserve(text.size() * 2);
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype i = 0, n = text.size();
    char buf[8];
    while (i < n) {
        // One character (one or two UTF-16 units) at a time, so that a failure
        // substitutes exactly that character.
        qsizetype len = (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) ? 2 : 1;
        char16_t in[2] = {units[i], len == 2 ? units[i + 1] : u'\0'};
        char* ip = reinterpret_cast<char*>(in);
        // iconv counts bytes, not units: 2 for a single unit, 4 for a surrogate pair.
        size_t il = size_t(len) * 2;
        char* op = buf;
        size_t ol = sizeof buf;
        if (iconv(c.cd, &ip, &il, &op, &ol) == size_t(-1)) {
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
            out.append('?');
            if (lossless)
                *lossless = false;
        } else {
            out.append(buf, op - buf);
        }
        i += len;
    }
    return out;
}

QString fromAnsi(const QByteArray& bytes)
{
    QString out;
    if (bytes.isEmpty())
        return out;
    Converter& c = fromCp932();
    std::lock_guard g(c.lock);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    out.reserve(bytes.size());
    const char* ip = bytes.constData();
    size_t il = size_t(bytes.size());
    while (il > 0) {
        char16_t buf[256];
        char* op = reinterpret_cast<char*>(buf);
        size_t ol = sizeof buf;
        size_t r = iconv(c.cd, const_cast<char**>(&ip), &il, &op, &ol);
        out.append(QStringView(buf, (reinterpret_cast<char16_t*>(op) - buf)));
        // E2BIG only means that the 256-unit buffer is full: what fitted is already appended, and
        // the loop goes on from the advanced ip and il.
        if (r == size_t(-1) && errno != E2BIG) {
            // An invalid or truncated sequence: skip one byte.
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
            out.append(QChar(0xFFFD));
            ++ip;
            --il;
        }
    }
    return out;
}
