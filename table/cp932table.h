#pragma once
// Code page 932 by table lookup for the table's bulk text files: a CSV file
// of a full table holds some 17 million fields, too many to hand to iconv
// one by one. The tables are built once from the platform's conversion, so
// both give the same bytes.
#include <QByteArray>
#include <QStringView>
#include <string>

namespace cp932 {
// Appends the text's code page 932 bytes; a character that code page 932
// cannot hold becomes "?" and the result is false.
bool Encode(QStringView text, std::string& out);
// Replaces out with the decoded bytes; invalid sequences become U+FFFD as
// the platform's conversion makes them.
void Decode(const char* bytes, size_t n, std::u16string& out);
// Bytes that no character came of: how many, and the offset of the first.
struct DecodeErrors {
    size_t count = 0;
    size_t first = 0;
    void at(size_t offset, size_t n = 1)
    {
        if (count == 0)
            first = offset;
        count += n;
    }
};
// The same into room for n units; returns the units written.
size_t DecodeTo(const char* bytes, size_t n, char16_t* out, DecodeErrors* errors = nullptr);
// Whether a single byte, or a lead byte with its trail, is a character of
// the code page.
bool IsLeadByte(unsigned char b);
bool IsValidSingle(unsigned char b);
bool IsValidPair(unsigned char lead, unsigned char trail);

// How likely a character is in Japanese text, for telling which of two
// readings of the same bytes was meant. Kanji are told apart from the rest
// because half-width katakana beside them are rare.
enum class Kind : unsigned char {
    Foreign,      // no character of the code page, or one of its own user area
    Rare,         // symbols, Greek, Cyrillic, box drawing
    Common,       // punctuation, full-width forms, kana
    HalfKana,     // half-width katakana and punctuation
    RareKanji,    // level 2 and the extensions
    CommonKanji,  // level 1
};
// A single byte of 0x80 and up, or a valid pair.
inline Kind KindOfSingle(unsigned char b)
{
    return b >= 0xA1 && b <= 0xDF ? Kind::HalfKana : Kind::Foreign;
}
inline Kind KindOfPair(unsigned char lead, unsigned char trail)
{
    if (lead >= 0xF0 && lead <= 0xF9)
        return Kind::Foreign;
    if (lead >= 0xED)
        return Kind::RareKanji;  // the extensions of NEC and IBM
    // The row of the character set: two rows a lead byte.
    const unsigned row = unsigned(lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1 + (trail >= 0x9F ? 1 : 0);
    if (row >= 48)
        return Kind::RareKanji;
    if (row >= 16)
        return Kind::CommonKanji;
    // Punctuation, full-width letters and digits, hiragana, katakana.
    return row == 1 || (row >= 3 && row <= 5) ? Kind::Common : Kind::Rare;
}
// The kind of each unit of the basic plane by its code in the code page, for
// characters of 0x80 and up; 65536 entries.
const Kind* Kinds();
} // namespace cp932
