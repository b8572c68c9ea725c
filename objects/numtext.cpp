/*
 * Turns doubles into display text, tidies typed number texts and rounds doubles to integers.
 * RoundNumberText rounds the magnitude on its printed digits and puts the minus back last;
 * FormatNumber then adds separators and the currency sign. Printing and parsing go through
 * charconv, so the user's locale plays no part. The functions share no state.
 */
#include "objects/numtext.h"
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {
// Five decimals in the C locale's form, whatever the user's locale.
std::string fixed5(double v)
{
    // The largest double has 309 digits before the point, so with the point and five decimals the
    // buffer cannot run out.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
    return std::string(buf, r.ptr);
}

// The value of the leading number of a text, as the C library's atof reads
// it, 0 when there is none.
double leadingValue(const QString& text)
{
    QByteArray b = text.toLatin1();
    const char* p = b.constData();
    const char* end = p + b.size();
    // Unlike atof, from_chars accepts neither leading blanks nor a plus sign, so both are skipped
    // first.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double v = 0;
    if (std::from_chars(p, end, v).ec != std::errc())
        return 0;
    return v;
}

template <class Units> BOOL isNumeric(const Units& text, int length)
{
    int digits = 0, points = 0;
    for (int i = 0; i < length; ++i) {
        const char16_t c = char16_t(text[i]);
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.')
            ++points;
        else if (c != u'-' || i != 0)
            return FALSE;
    }
    return digits > 0 && points <= 1;
}
} // namespace

WString RoundNumberText(double value, int nDecimals, int nRoundMode)
{
    if (nRoundMode < rmRoundHalfUp || nRoundMode > rmRoundUp)
        return WString();
    // Infinity and NaN print without a point, which the digit lookup below relies on.
    if (!std::isfinite(value))
        value = 0;
    const int d = std::clamp(nDecimals, 0, 3);
    const bool negative = value < 0;
    const double m = std::fabs(value);
    std::string s = fixed5(m);
    size_t p = s.find('.');
    const char k = s[p + size_t(d) + 1];
    bool increment = false;
    if (m > 0) {
        if (nRoundMode == rmRoundHalfUp)
            increment = k >= '5';
        else if (nRoundMode == rmRoundUp)
            increment = k != '0';
    }
    // The unit is added to the uncut number and the rest is cut afterwards: 9.996 at two decimals
    // becomes 10.00600, then 10.00. The carry can lengthen the integer part, so the point is
    // looked up again.
    if (increment) {
        std::string unit = "0.00000";
        unit[d == 0 ? 0 : size_t(d) + 1] = '1';
        double a = 0, b = 0;
        std::from_chars(s.data(), s.data() + s.size(), a);
        std::from_chars(unit.data(), unit.data() + unit.size(), b);
        s = fixed5(a + b);
        p = s.find('.');
    }
    s.resize(d > 0 ? p + size_t(d) + 1 : p);
    if (negative)
        s.insert(s.begin(), '-');
    // Automatic mode was clamped to three decimals above; the point ends the loop, so 100.000
    // becomes 100 and keeps its integer zeros.
    if (nDecimals == ndAuto) {
        while (!s.empty()) {
            if (s.back() == '0') {
                s.pop_back();
            } else {
                if (s.back() == '.')
                    s.pop_back();
                break;
            }
        }
    }
    return WString(s.begin(), s.end());
}

WString FormatNumber(double value, int nDecimals, int nRoundMode, BOOL bThousands, BOOL bCurrency, int nCurrency)
{
    WString t = RoundNumberText(value, nDecimals, nRoundMode);
    if (bThousands)
        t = InsertThousandsSeparators(t);
    // The currency sign goes on last, since the separator code allows only for a minus in front:
    // $123 would become $,123.
    if (bCurrency && nCurrency != ckNone)
        t = PrefixCurrencySign(t, nCurrency);
    return t;
}

WString InsertThousandsSeparators(WString text)
{
    const size_t dot = text.find(u'.');
    int p = dot == WString::npos ? text.GetLength() : int(dot);
    WString tail = text.Mid(p);
    // A minus takes one place, so -123456 stops at four characters and gives -123,456, not
    // -,123,456.
    const int limit = !text.empty() && text[0] == u'-' ? 4 : 3;
    while (p > limit) {
        tail = u',' + text.Mid(p - 3, 3) + tail;
        p -= 3;
    }
    return text.Mid(0, p) + tail;
}

WString PrefixCurrencySign(WString text, int nCurrency)
{
    switch (nCurrency) {
    case ckYen: return u'\u00A5' + text;
    case ckDollar: return u'$' + text;
    case ckPound: return u'\u00A3' + text;
    default: return WString();
    }
}

BOOL IsNumericTextW(const WString& text)
{
    return isNumeric(text, text.GetLength());
}

BOOL IsNumericText(const QString& text)
{
    return isNumeric(text.utf16(), int(text.size()));
}

WString NormalizeNumberText(const WString& text)
{
    WString out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'\r': case u'\n': case u'$': case u',': case u'\u00A3': case u'\u00A5': case u'\uFF0C':
            continue;
        case u'\uFF0E':
            out.push_back(u'.');
            continue;
        default:
            // Other characters pass unchanged, so the result need not be numeric.
            if (c >= u'\uFF10' && c <= u'\uFF19')
                out.push_back(char16_t(u'0' + (c - u'\uFF10')));
            else
                out.push_back(c);
        }
    }
    return out;
}

QString TrimZeros(QString text)
{
    // Without a point the zeros are significant: 100 must not become 1.
    if (!text.contains(u'.'))
        return text;
    if (leadingValue(text) == 0)
        return QStringLiteral("0");
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString TrimZerosKeepDecimal(QString text)
{
    if (!text.contains(u'.'))
        return text;
    if (leadingValue(text) == 0)
        return QStringLiteral("0.0");
    // One decimal stays: 2.500 becomes 2.5, but 2.000 becomes 2.0.
    while (text.size() >= 2 && text.endsWith(u'0') && text[text.size() - 2] != u'.')
        text.chop(1);
    return text;
}

int RoundToInt(double x)
{
    const double r = x >= 0 ? x + 0.5 : x - 0.5;
    // Negated so that NaN enters too; converting an out-of-range double to int is undefined.
    if (!(r < double(INT_MAX) + 1.0))
        return r != r ? 0 : INT_MAX;
    if (!(r > double(INT_MIN) - 1.0))
        return INT_MIN;
    return int(r);
}

double Sign(double x)
{
    return x >= 0 ? 1.0 : -1.0;
}

long RoundHalfAway(double x)
{
    const double r = x + Sign(x) * 0.5;
    if (r != r)
        return 0;
    // As a double, a 64-bit LONG_MAX rounds up to 2^63, which the long cannot hold, hence >=
    // rather than >.
    if (r >= double(LONG_MAX))
        return LONG_MAX;
    if (r <= double(LONG_MIN))
        return LONG_MIN;
    return long(r);
}
