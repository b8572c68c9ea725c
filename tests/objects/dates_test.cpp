#include <gtest/gtest.h>
#include "objects/dates.h"

namespace {

const QString kKanjiPicture = QString::fromUtf16(u"%d年%d月%d日");

TEST(Eras, NamesAroundTheEraChanges)
{
    struct Case { QDate date; const char16_t* name; const char16_t* letter; int index; };
    const Case cases[] = {
        {QDate(1850, 3, 1), u"明治", u"M", 0},
        {QDate(1912, 7, 29), u"明治", u"M", 0},
        {QDate(1912, 7, 30), u"大正", u"T", 1},
        {QDate(1926, 12, 25), u"昭和", u"S", 2},
        {QDate(1989, 1, 7), u"昭和", u"S", 2},
        {QDate(1989, 1, 8), u"平成", u"H", 3},
        {QDate(2019, 4, 30), u"平成", u"H", 3},
        {QDate(2019, 5, 1), u"令和", u"R", 4},
        {QDate(2026, 12, 18), u"令和", u"R", 4},
    };
    for (const Case& c : cases) {
        QStringList names{"stale", "stale", "stale"};
        EXPECT_EQ(GetEraNames(names, c.date), c.index) << c.date.toString().toStdString();
        EXPECT_EQ(names, (QStringList{QString::fromUtf16(c.name), QString::fromUtf16(c.letter)}));
    }
}

TEST(Eras, EraPictures)
{
    struct Case { const char16_t* picture; QDate date; const char16_t* want; };
    const Case cases[] = {
        {u"平成%d年%d月%d日", QDate(2010, 5, 18), u"平成22年5月18日"},
        {u"H%d.%d.%d.", QDate(2010, 5, 18), u"H22.5.18."},
        {u"昭和%d年%d月%d日", QDate(1989, 1, 7), u"昭和64年1月7日"},
        {u"平成%d年%d月%d日", QDate(1989, 1, 8), u"平成1年1月8日"},
        {u"H%d.%d.%d.", QDate(2019, 4, 30), u"H31.4.30."},
        {u"令和%d年%d月%d日", QDate(2019, 5, 1), u"令和1年5月1日"},
        {u"R%d.%d.%d.", QDate(2026, 1, 2), u"R8.1.2."},
        {u"R%02d/%02d/%02d", QDate(2026, 1, 2), u"R08/01/02"},
        // Pictures made before an era change show the date's era.
        {u"平成%d年%d月%d日", QDate(2026, 1, 2), u"令和8年1月2日"},
        {u"H%d.%d.%d.", QDate(2026, 1, 2), u"R8.1.2."},
        // Anything but the numbers is text, never a format.
        {u"R%s%n%x%d", QDate(2026, 1, 2), u"R%s%n%x8"},
        {u"R100%%", QDate(2026, 1, 2), u"R100%"},
        {u"R%d%d%d%d%d", QDate(2026, 1, 2), u"R812"},
        {u"R", QDate(2026, 1, 2), u"R"},
        {u"Rx%", QDate(2026, 1, 2), u"Rx%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDateFormatEra(QString::fromUtf16(c.picture), c.date), QString::fromUtf16(c.want))
            << QString::fromUtf16(c.picture).toStdString();
}

TEST(Eras, HostilePictureDoesNotCrash)
{
    // Starts with the letter of an earlier era but asks for no number: a
    // system picture, formatted without any printf.
    const QString out = GetDateFormatEra("H%s%n", QDate(2026, 1, 2));
    EXPECT_EQ(out, "H%s%n");
    EXPECT_EQ(GetDateFormatEra("H%s%n", QDate(2010, 5, 18)), "H%s%n");
    EXPECT_EQ(GetDateFormatEra("H" + QString(5000, u'%') + "%d", QDate(2010, 5, 18)), "H" + QString(2500, u'%') + "22");
    EXPECT_EQ(GetDateFormatEra("H%99999999999d", QDate(2010, 5, 18)), "H%99999999999d");
}

TEST(Dates, SystemPictures)
{
    const QDate d(2010, 5, 8); // a Saturday
    struct Case { const char16_t* picture; const char16_t* want; };
    for (Case c : {Case{u"yyyy", u"2010"}, Case{u"yyyy/MM/dd", u"2010/05/08"}, Case{u"yy/M/d", u"10/5/8"},
                   Case{u"yyyy'年'M'月'd'日'", u"2010年5月8日"}, Case{u"yyyy年M月d日(ddd)", u"2010年5月8日(土)"},
                   Case{u"dddd", u"土曜日"}, Case{u"'it''s' d", u"it's 8"},
                   // the era name later than the first character: a system picture
                   Case{u"x平成%d", u"x平成%8"}}) {
        EXPECT_EQ(GetDateFormatEra(QString::fromUtf16(c.picture), d), QString::fromUtf16(c.want))
            << QString::fromUtf16(c.picture).toStdString();
    }
    // A picture that starts with M (the month) is not an era picture.
    EXPECT_EQ(GetDateFormatEra("MM/dd/yyyy", d), "05/08/2010");
}

} // namespace
