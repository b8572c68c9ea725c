/*
 * Turns a date and a picture into text, either in the Japanese era calendar or with day, month and
 * year letters. The era table drives everything: a date gives an index into it, and the index
 * gives the name, the letter and the base of the year count. GetDateFormatEra first looks for a
 * leading era name or letter; if it finds one, the rest of the picture is filled with numbers, and
 * otherwise the whole picture is read as a system picture.
 */
#include "objects/dates.h"
#include <QLocale>
#include <iterator>

namespace {
// Rows must stay in date order, because GetEraIndex takes the first match from the end. The base
// is one less than the era's first calendar year, so that year counts as 1: 2019 - 2018 = 1.
const EraInfo kEras[] = {
    {u"明治", u'M', QDate(1868, 1, 1), 1867},
    {u"大正", u'T', QDate(1912, 7, 30), 1911},
    {u"昭和", u'S', QDate(1926, 12, 25), 1925},
    {u"平成", u'H', QDate(1989, 1, 8), 1988},
    {u"令和", u'R', QDate(2019, 5, 1), 2018},
};
constexpr int kEraCount = int(std::size(kEras));

QString nameOf(int i)
{
    return QString::fromUtf16(kEras[i].name);
}

// The era picture: literal text, numbers for "%d" (with an optional width and
// zero flag) in the order year in era, month, day, and "%%".
QString formatEraPicture(const QString& pic, const int numbers[3])
{
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < pic.size() && pic[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool zero = false;
        if (j < pic.size() && pic[j] == u'0') {
            zero = true;
            ++j;
        }
        int width = 0;
        // The loop stops once the width reaches 100, and the test below then refuses the
        // conversion, so a picture cannot ask for huge padding; %123d is copied as text.
        while (j < pic.size() && pic[j].isDigit() && pic[j].unicode() < 0x80 && width < 100)
            width = width * 10 + (pic[j++].unicode() - u'0');
        if (j < pic.size() && pic[j] == u'd' && width < 100) {
            // A fourth or later conversion is consumed but prints nothing, as there are just three
            // numbers.
            if (next < 3)
                out += QStringLiteral("%1").arg(numbers[next], width, 10, QChar(zero ? u'0' : u' '));
            ++next;
            i = j;
            continue;
        }
        out += c; // not a conversion we make: the text stays as it is
    }
    return out;
}

// Tells whether a picture asks for a number at all. A doubled percent sign is skipped as a pair,
// so %%d does not count.
bool holdsNumberConversion(const QString& pic)
{
    for (qsizetype i = 0; i + 1 < pic.size(); ++i) {
        if (pic[i] != u'%')
            continue;
        if (pic[i + 1] == u'%') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < pic.size() && pic[j] >= u'0' && pic[j] <= u'9')
            ++j;
        if (j < pic.size() && pic[j] == u'd')
            return true;
    }
    return false;
}

QString formatSystemPicture(const QString& pic, const QDate& date)
{
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    QString out;
    for (qsizetype i = 0; i < pic.size();) {
        const QChar c = pic[i];
        // Inside quotes, two quotes in a row give one quote character. A quote that is never
        // closed takes the rest of the picture, since j then stops at its end.
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < pic.size()) {
                if (pic[j] == u'\'') {
                    if (j + 1 < pic.size() && pic[j + 1] == u'\'') {
                        out += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                out += pic[j++];
            }
            i = j + 1;
            continue;
        }
        qsizetype n = 1;
        // The length of a run of equal letters picks the form: for 5 March, M gives 3 and MM gives
        // 03.
        while (i + n < pic.size() && pic[i + n] == c)
            ++n;
        switch (c.unicode()) {
        case u'd':
            if (n == 1) out += QString::number(date.day());
            else if (n == 2) out += QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'));
            else if (n == 3) out += ja.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else out += ja.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case u'M':
            if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'));
            else if (n == 3) out += ja.monthName(date.month(), QLocale::ShortFormat);
            else out += ja.monthName(date.month(), QLocale::LongFormat);
            break;
        case u'y':
            // The short forms keep the last two digits of the year: 2005 gives 5 for y and 05 for
            // yy. Three or more letters give the full year.
            if (n == 1) out += QString::number(date.year() % 100);
            else if (n == 2) out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QChar(u'0'));
            else out += QString::number(date.year());
            break;
        case u'g':
            out += QString::fromUtf16(u"西暦");
            break;
        default:
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}
} // namespace

int GetEraCount()
{
    return kEraCount;
}

const EraInfo& GetEra(int nIndex)
{
    // An index out of range gives the nearest era instead of reading outside the table.
    return kEras[std::clamp(nIndex, 0, kEraCount - 1)];
}

int GetEraIndex(const QDate& date)
{
    // Index 0 is not tested; it is the answer for every date before the second era.
    for (int i = kEraCount - 1; i > 0; --i) {
        if (date >= kEras[i].first)
            return i;
    }
    return 0;
}

int GetEraNames(QStringList& names, const QDate& date)
{
    const int i = GetEraIndex(date);
    names.clear();
    names << nameOf(i) << QString(QChar(kEras[i].letter));
    return i;
}

QString GetDateFormatEra(const QString& picture, const QDate& date)
{
    const int cur = GetEraIndex(date);
    QString rest;
    QString lead;
    bool era = false;
    for (int k = kEraCount - 1; k >= 0 && !era; --k) {
        const QString name = nameOf(k);
        const bool current = k == cur;
        // The era of the date itself needs no conversion in the picture, but another era does.
        // Without that rule the system picture M/d would be taken for the letter M of the first
        // era whatever the date.
        if (picture.startsWith(name) && (current || holdsNumberConversion(picture))) {
            era = true;
            lead = nameOf(cur);
            rest = picture.mid(name.size());
        } else if (!picture.isEmpty() && picture[0] == QChar(kEras[k].letter)
                   && (current || holdsNumberConversion(picture))) {
            era = true;
            lead = QString(QChar(kEras[cur].letter));
            rest = picture.mid(1);
        }
    }
    if (!era)
        return formatSystemPicture(picture, date);
    // Example: H%d.%d.%d with 2020-03-05 has lead R and the numbers 2, 3 and 5, which gives
    // R2.3.5.
    const int numbers[3] = {date.year() - kEras[cur].base, date.month(), date.day()};
    return lead + formatEraPicture(rest, numbers);
}
