#pragma once
// Dates in the Japanese era calendar and the date pictures of text objects.
// The era table runs to 令和 (from 2019-05-01); each era begins on its first
// day. An era picture (the era name or letter, then literal text with "%d"
// for the year in era, the month and the day) is read by our own code and is
// never used as a printf format.
#include <QDate>
#include <QString>
#include <QStringList>

struct EraInfo {
    const char16_t* name; // 明治, 大正, 昭和, 平成, 令和
    char16_t letter;      // M, T, S, H, R
    QDate first;          // the era's first day (明治 also covers every earlier date)
    int base;             // year in era = year - base
};
// The eras in order; index 0 is 明治.
int GetEraCount();
const EraInfo& GetEra(int nIndex);
// The era index of a date.
int GetEraIndex(const QDate& date);

// Empties names, adds the era's name and then its letter, and returns the era
// index, for the given date (today by default).
int GetEraNames(QStringList& names, const QDate& date = QDate::currentDate());

// The date text of a picture. A picture is an era picture when it begins with
// the name or the letter of the date's era, or with the name or letter of an
// earlier era and holds "%d" (made before an era change; its leading era is
// then shown as the date's era). "%d", "%Nd" and "%0Nd" take the year in era,
// the month and the day in that order, "%%" is a percent sign, and anything
// else is copied as it stands. Any other picture is a system date picture:
// d, dd, ddd, dddd, M, MM, MMM, MMMM, y, yy, yyyy, g and gg as the platform's
// date formatting reads them, text in single quotes taken literally.
QString GetDateFormatEra(const QString& picture, const QDate& date = QDate::currentDate());
