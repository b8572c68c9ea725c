#include "table/cp932table.h"
#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>
#include "platform/codepage.h"

namespace {

bool isLead(unsigned b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// 0 marks a byte or pair without a character of its own.
struct DecodeTable {
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pairs = std::vector<char16_t>(size_t(256) * 256, 0);
    DecodeTable()
    {
        for (unsigned b = 1; b < 256; ++b) {
            if (isLead(b))
                continue;
            const QString s = fromAnsi(QByteArray(1, char(b)));
            if (s.size() == 1 && s[0] != QChar(0xFFFD))
                single[b] = s[0].unicode();
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLead(lead))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                const QString s = fromAnsi(QByteArray(pair, 2));
                if (s.size() == 1 && s[0] != QChar(0xFFFD))
                    pairs[lead * 256 + trail] = s[0].unicode();
            }
        }
    }
};

// Per UTF-16 unit: 0 not representable, below 0x100 one byte, else lead
// byte in the high and trail byte in the low half.
struct EncodeTable {
    std::vector<quint16> code = std::vector<quint16>(65536, 0);
    EncodeTable()
    {
        for (unsigned u = 1; u < 65536; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            bool ok = true;
            const QByteArray b = toAnsi(QString(QChar(char16_t(u))), &ok);
            if (!ok)
                continue;
            if (b.size() == 1)
                code[u] = quint16(uchar(b[0]));
            else if (b.size() == 2)
                code[u] = quint16(uchar(b[0]) << 8 | uchar(b[1]));
        }
    }
};

const DecodeTable& decodeTable()
{
    static const DecodeTable t;
    return t;
}

// The kind of each character of the basic plane by its code; where two
// codes carry one character, that of the first (the standard one before the
// extensions' copies).
struct KindTable {
    std::vector<cp932::Kind> of = std::vector<cp932::Kind>(65536, cp932::Kind::Foreign);
    KindTable()
    {
        const DecodeTable& t = decodeTable();
        for (unsigned b = 0xA1; b <= 0xDF; ++b)
            if (t.single[b] != 0)
                of[t.single[b]] = cp932::Kind::HalfKana;
        for (unsigned code = 0x8140; code <= 0xFCFC; ++code) {
            const char16_t u = t.pairs[code];
            if (u == 0)
                continue;
            if (of[u] == cp932::Kind::Foreign)
                of[u] = cp932::KindOfPair((unsigned char)(code >> 8), (unsigned char)(code & 0xFF));
        }
    }
};

const EncodeTable& encodeTable()
{
    static const EncodeTable t;
    return t;
}

} // namespace

namespace cp932 {

bool Encode(QStringView text, std::string& out)
{
    bool lossless = true;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    const EncodeTable* table = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80 && u != 0) {
            out.push_back(char(u));
            continue;
        }
        if (!table)
            table = &encodeTable();
        const quint16 c = table->code[u];
        if (c == 0) {
            // A surrogate pair is one character, one "?".
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
                ++i;
            out.push_back('?');
            lossless = false;
        } else if (c < 0x100) {
            out.push_back(char(c));
        } else {
            out.push_back(char(c >> 8));
            out.push_back(char(c & 0xFF));
        }
    }
    return lossless;
}

bool IsLeadByte(unsigned char b)
{
    return isLead(b);
}

bool IsValidSingle(unsigned char b)
{
    return b < 0x80 || (!isLead(b) && decodeTable().single[b] != 0);
}

bool IsValidPair(unsigned char lead, unsigned char trail)
{
    return isLead(lead) && decodeTable().pairs[lead * 256u + trail] != 0;
}

const Kind* Kinds()
{
    static const KindTable table;
    return table.of.data();
}

size_t DecodeTo(const char* bytes, size_t n, char16_t* out, DecodeErrors* errors)
{
    char16_t* o = out;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < n && b[i] < 0x80)
        *o++ = char16_t(b[i++]);
    if (i == n)
        return size_t(o - out);
    const DecodeTable& t = decodeTable();
    for (; i < n; ++i) {
        const unsigned c = b[i];
        if (c < 0x80) {
            *o++ = char16_t(c);
        } else if (isLead(c) && i + 1 < n && t.pairs[c * 256 + b[i + 1]] != 0) {
            *o++ = t.pairs[c * 256 + b[i + 1]];
            ++i;
        } else if (!isLead(c) && t.single[c] != 0) {
            *o++ = t.single[c];
        } else {
            // Rare: the platform's conversion decides what the rest becomes
            // (never more units than bytes).
            const QString rest = fromAnsi(QByteArray(bytes + i, qsizetype(n - i)));
            const size_t k = std::min(size_t(rest.size()), n - i);
            // The code page has no U+FFFD of its own: each is a byte or pair
            // that decoded to nothing.
            if (errors)
                errors->at(i, size_t(std::count(rest.cbegin(), rest.cbegin() + qsizetype(k), QChar(0xFFFD))));
            std::copy_n(reinterpret_cast<const char16_t*>(rest.utf16()), k, o);
            return size_t(o - out) + k;
        }
    }
    return size_t(o - out);
}

void Decode(const char* bytes, size_t n, std::u16string& out)
{
    out.resize(n);
    out.resize(DecodeTo(bytes, n, out.data()));
}

} // namespace cp932
