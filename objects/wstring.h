#pragma once
// WString: the wide text of objects and cells, a length-counted string of
// UTF-16 code units taken as they come (no surrogate checks, no
// normalisation). Its archive form is a 32-bit count followed by the units.
#include <QString>
#include <QStringList>
#include <string>
#include "platform/wintypes.h"

class CArchive;

class WString : public std::u16string {
public:
    using std::u16string::basic_string;
    WString() = default;
    WString(const std::u16string& s) : std::u16string(s) {}
    WString(std::u16string&& s) : std::u16string(std::move(s)) {}

    // Position of needle at or after start, or -1 (an empty needle is found
    // at start).
    int Find(const WString& needle, int start = 0) const
    {
        if (start < 0 || size_t(start) > size())
            return -1;
        size_t p = find(needle, size_t(start));
        return p == npos ? -1 : int(p);
    }
    int GetLength() const { return int(size()); }
    // Units from pos, at most count of them (all the rest when count < 0).
    WString Mid(int pos, int count = -1) const
    {
        if (pos < 0) pos = 0;
        if (size_t(pos) >= size()) return WString();
        return WString(substr(size_t(pos), count < 0 ? npos : size_t(count)));
    }
    // Ordinal comparison by unit value: 0 when equal.
    int Compare(const WString& other) const { return compare(other); }
};

inline WString operator+(const WString& a, const WString& b)
{
    WString r(a);
    r.append(b);
    return r;
}
inline WString operator+(char16_t c, const WString& b)
{
    WString r(1, c);
    r.append(b);
    return r;
}
inline WString operator+(const WString& a, char16_t c)
{
    WString r(a);
    r.push_back(c);
    return r;
}

// Text in memory is UTF-16 on both sides, so these copy the units; like every
// construction from a zero-terminated text they end at the first zero unit.
WString WStringFromCString(const QString& text);
QString CStringFromWString(const WString& text);

// Stores or loads the text by the archive's direction. Loading keeps at most
// the first 2000 units and reads past the rest, so the next field of the
// record is read from its place; a count larger than the data left fails with
// the archive's end-of-file error before anything is read.
void SerializeWString(CArchive& ar, WString& text);
// The loading half alone: true when the stored text was longer than the
// units kept.
bool LoadWString(CArchive& ar, WString& text);

// Lines are separated by CR LF only.
int CountTextLines(const WString& text);
// Keeps at most nLines - 1 line breaks; the lines beyond are joined onto the
// last kept line, so no unit is lost.
void LimitTextLines(WString& text, int nLines);
// Distributes the lines of text over lines[0..nMaxLines-1] (the caller's
// strings, appended to) and sets *pCount to the number of lines filled. Lines
// beyond nMaxLines are joined onto the last one without break.
void SplitTextLines(WString* lines, int nMaxLines, const WString& text, int* pCount);

// DrawText for a wide text: count units, or -1 for all units up to the first
// zero unit; the result and the effect on rect are those of the device
// context's DrawText (QString, CRect*, UINT format).
template <class DC, class Rect> int DrawTextWide(DC* hdc, const char16_t* text, int count, Rect* rect, UINT format)
{
    QString s;
    if (text) {
        qsizetype n = 0;
        if (count < 0) {
            while (text[n] != 0)
                ++n;
        } else {
            n = count;
        }
        s = QString(reinterpret_cast<const QChar*>(text), n);
    }
    return hdc->DrawText(s, rect, format);
}

// TRUE when an element equals text exactly (case-sensitive).
BOOL IsStringInArray(const QStringList& array, const QString& text);
