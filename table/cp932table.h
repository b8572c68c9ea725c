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
// The same into room for n units; returns the units written.
size_t DecodeTo(const char* bytes, size_t n, char16_t* out);
// Whether a single byte, or a lead byte with its trail, is a character of
// the code page.
bool IsLeadByte(unsigned char b);
bool IsValidSingle(unsigned char b);
bool IsValidPair(unsigned char lead, unsigned char trail);
} // namespace cp932
