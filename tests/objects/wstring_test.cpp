/*
 * Checks 16-bit text: its archive form, conversion to and from QString, splitting into lines,
 * drawing, and the array and list that hold it. A stored text is a 32-bit count followed by
 * two-byte units, and loading cuts it at 2000 units. The helpers build such bytes without the
 * archive code, so the layout is tested independently of the writer. Array and list share one
 * stored form but differ on loading: the array replaces its contents and the list appends.
 */
#include <QByteArray>
#include <gtest/gtest.h>
#include "objects/wstring.h"
#include "objects/wstringcoll.h"
#include "platform/archive.h"
#include "platform/geometry.h"
#include "tests/common/roundtrip.h"

namespace {

// Shifts out the low byte first, so le32(7) is 07 00 00 00.
QByteArray le32(DWORD v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// Gives the bytes that textOf(n, first) has in an archive, without the count. The letters repeat
// after 26 units.
QByteArray unitsOf(int n, char16_t first = u'a')
{
    QByteArray b;
    for (int i = 0; i < n; ++i) {
        char16_t u = char16_t(first + i % 26);
        b.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return b;
}

// A shorter result is a prefix of a longer one with the same first letter, so textOf(2000) is what
// remains when textOf(4500) is cut.
WString textOf(int n, char16_t first = u'a')
{
    WString s;
    for (int i = 0; i < n; ++i) s.push_back(char16_t(first + i % 26));
    return s;
}

// A stored text followed by a marker field: the marker must still be read
// from its place whatever the length of the text.
TEST(WStringArchive, CountsAroundTheLimitKeepTheNextFieldAligned)
{
    struct Case { int stored; int loaded; };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2000, 2000}, Case{2001, 2000}, Case{4500, 2000}}) {
        SCOPED_TRACE(c.stored);
        QByteArray buf;
        {
            CArchive ar(&buf, CArchive::store);
            WString t = textOf(c.stored);
            SerializeWString(ar, t);
            ar << DWORD(0xC0FFEE);
        }
        // Storing does not cut: 4500 units take 4 + 9000 + 4 bytes. Loading has to step over the
        // 5000 bytes beyond the limit, or the marker would be read from the middle of the text.
        ASSERT_EQ(buf.size(), 4 + 2 * c.stored + 4);
        ASSERT_EQ(buf.left(4), le32(DWORD(c.stored)));
        CArchive ar(&buf, CArchive::load);
        // The old contents must go even when the stored count is 0.
        WString t = u"old";
        SerializeWString(ar, t);
        DWORD marker = 0;
        ar >> marker;
        EXPECT_EQ(t, textOf(c.loaded));
        EXPECT_EQ(marker, 0xC0FFEEu);
        EXPECT_EQ(ar.Remaining(), 0);
    }
}

TEST(WStringArchive, ZeroUnitEndsTheText)
{
    // The count covers a, b, the zero unit and z. The text stops at the zero, but the full 8 bytes
    // must be consumed before the 7 can be read.
    QByteArray buf = le32(4) + unitsOf(2) + QByteArray(2, '\0') + unitsOf(1, u'z') + le32(7);
    CArchive ar(&buf, CArchive::load);
    WString t;
    SerializeWString(ar, t);
    DWORD next = 0;
    ar >> next;
    EXPECT_EQ(t, WString(u"ab"));
    EXPECT_EQ(next, 7u);
}

TEST(WStringArchive, ShortOrHugeCountFailsWithoutTouchingTheText)
{
    // In turn: 3 units announced with 2 present, a count far beyond the 20 bytes that follow, and
    // a count of which two of its four bytes exist.
    for (QByteArray buf : {le32(3) + unitsOf(2), le32(0xFFFFFFFF) + unitsOf(10), QByteArray("\x01\x00", 2)}) {
        CArchive ar(&buf, CArchive::load);
        WString t = u"kept";
        EXPECT_THROW(SerializeWString(ar, t), CArchiveException);
        // The target may change only once the read has succeeded, so a caller that catches the
        // exception still has its old text.
        EXPECT_EQ(t, WString(u"kept"));
    }
}

TEST(WStringArchive, UnitsAreStoredAsTheyCome)
{
    // A lone surrogate and a kanji survive unchanged.
    WString t;
    t.push_back(0xD800);
    t.push_back(u'漢');
    QByteArray buf;
    {
        CArchive ar(&buf, CArchive::store);
        SerializeWString(ar, t);
    }
    // The length is passed because the bytes contain a zero. The kanji is U+6F22, stored as 22 6F.
    EXPECT_EQ(buf, le32(2) + QByteArray("\x00\xD8\x22\x6F", 4));
    CArchive ar(&buf, CArchive::load);
    WString back;
    SerializeWString(ar, back);
    EXPECT_EQ(back, t);
}

TEST(WStringConversion, EndsAtTheFirstZeroUnit)
{
    QString q = QString::fromUtf16(u"帳票") + QChar(0) + QStringLiteral("x");
    EXPECT_EQ(WStringFromCString(q), WString(u"帳票"));
    // The explicit length 5 puts the zero and the letters after it into the string; without it the
    // constructor would stop at ab.
    WString w(u"ab\0cd", 5);
    EXPECT_EQ(CStringFromWString(w), QStringLiteral("ab"));
}

TEST(WStringLines, CountLimitAndSplit)
{
    // The result is one more than the number of CR LF pairs. Empty text is thus one line, a
    // trailing pair opens a second, and a lone CR or LF, or the two in reverse order, adds none.
    EXPECT_EQ(CountTextLines(u""), 1);
    EXPECT_EQ(CountTextLines(u"A\r\nB"), 2);
    EXPECT_EQ(CountTextLines(u"A\r\n"), 2);
    EXPECT_EQ(CountTextLines(u"A\rB"), 1);
    EXPECT_EQ(CountTextLines(u"A\n\rB\r"), 1);

    struct Case { const char16_t* in; int n; const char16_t* out; };
    // A limit of n keeps the first n - 1 breaks and removes later ones without dropping letters. 0
    // acts like 1, and single CR or LF units stay.
    for (Case c : {Case{u"A\r\nB\r\nC", 2, u"A\r\nBC"}, Case{u"A\r\nB\r\nC", 1, u"ABC"},
                   Case{u"A\r\nB\r\nC", 0, u"ABC"}, Case{u"A\r\nB\r\nC", 5, u"A\r\nB\r\nC"},
                   Case{u"A\rB\n", 1, u"A\rB\n"}}) {
        WString t(c.in);
        LimitTextLines(t, c.n);
        EXPECT_EQ(t, WString(c.out)) << c.n;
    }

    WString lines[4];
    // Starts at a value no split can return, so a count left unset would show.
    int count = -1;
    SplitTextLines(lines, 4, u"A\r\n\r\nB", &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(lines[0], WString(u"A"));
    EXPECT_EQ(lines[1], WString());
    EXPECT_EQ(lines[2], WString(u"B"));

    // More lines than the caller has room for: the rest joins the last one.
    WString two[2];
    // The count is the number of slots filled, here 2, not the 3 lines in the text. The surplus
    // lines are joined without their break.
    SplitTextLines(two, 2, u"A\r\nB\r\nC", &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(two[1], WString(u"BC"));
}

TEST(WStringBasics, FindMidAndArraySearch)
{
    WString t(u"abcabc");
    EXPECT_EQ(t.Find(u"ca"), 2);
    EXPECT_EQ(t.Find(u"abc", 1), 3);
    EXPECT_EQ(t.Find(u"x"), -1);
    // An empty search text is found at the start position itself.
    EXPECT_EQ(t.Find(u"", 4), 4);
    EXPECT_EQ(t.Mid(4), WString(u"bc"));
    EXPECT_EQ(t.Mid(1, 2), WString(u"bc"));
    EXPECT_EQ(WString(u"a").Compare(WString(u"\uFF41")) < 0, true);

    EXPECT_FALSE(IsStringInArray({}, "a"));
    EXPECT_FALSE(IsStringInArray({"Abc"}, "abc"));
    EXPECT_TRUE(IsStringInArray({"x", "abc"}, "abc"));
}

// Records the text it is given, widens the rectangle by 10 per unit and returns the format, so a
// test can see that rectangle and result pass through the wrapper.
struct FakeTextDC {
    QString drawn;
    int DrawText(const QString& s, CRect* r, UINT format)
    {
        drawn = s;
        r->right = r->left + int(s.size()) * 10;
        return int(format);
    }
};

TEST(WStringDraw, CountOrUpToTheZeroUnit)
{
    FakeTextDC dc;
    CRect r(5, 0, 0, 0);
    EXPECT_EQ(DrawTextWide(&dc, u"漢字", 1, &r, 0x400u), 0x400);
    EXPECT_EQ(dc.drawn, QString::fromUtf16(u"漢"));
    // One unit drawn from left 5 gives 5 + 10.
    EXPECT_EQ(r.right, 15);
    const char16_t withZero[] = {u'a', u'b', 0, u'c', 0};
    DrawTextWide(&dc, withZero, -1, &r, 0);
    EXPECT_EQ(dc.drawn, "ab");
    // An explicit count wins over the zero unit, so a, b, the zero and c are passed on.
    DrawTextWide(&dc, withZero, 4, &r, 0);
    EXPECT_EQ(dc.drawn.size(), 4);
    DrawTextWide(&dc, static_cast<const char16_t*>(nullptr), -1, &r, 0);
    EXPECT_TRUE(dc.drawn.isEmpty());
}

// --- collections ---

TEST(WStringArray, GrowthSteps)
{
    CWStringArray a;
    EXPECT_EQ(a.Add(u"x"), 0);
    EXPECT_EQ(a.GetCapacity(), 1);
    std::vector<int> caps;
    // The first Add made room for one; after that a full array grows by 4. Fourteen texts
    // therefore end at capacity 17, and a step is noted only when the capacity changes.
    for (int i = 1; i < 14; ++i) {
        a.Add(u"y");
        if (caps.empty() || caps.back() != a.GetCapacity()) caps.push_back(a.GetCapacity());
    }
    EXPECT_EQ(caps, (std::vector<int>{5, 9, 13, 17}));
    a.SetSize(2);
    EXPECT_EQ(a.GetSize(), 2);
    a.SetSize(3);
    EXPECT_EQ(a.GetAt(2), WString()); // elements beyond the size are not kept
    a.RemoveAll();
    EXPECT_EQ(a.GetCapacity(), 0);
}

TEST(WStringCollections, RoundTripAndCountForms)
{
    struct Case { int n; int headerBytes; };
    // 65534 is the largest count that fits the two-byte form. 65535 is FF FF, which announces a
    // 32-bit count, so it needs the longer form itself.
    for (Case c : {Case{0, 2}, Case{3, 2}, Case{65534, 2}, Case{65535, 6}}) {
        SCOPED_TRACE(c.n);
        CWStringArray a;
        CWStringList l;
        for (int i = 0; i < c.n; ++i) {
            // Indexes 1, 1001, 2001 and so on get a text over the load limit, between texts of 0
            // to 2 units that would be misread if the cut lost its place.
            WString s = i % 1000 == 1 ? textOf(2100) : textOf(i % 3);
            a.Add(s);
            l.AddTail(s);
        }
        QByteArray ba = StoreRecord(a), bl = StoreRecord(l);
        EXPECT_EQ(ba, bl);
        if (c.n == 65535)
            EXPECT_EQ(ba.left(6), QByteArray("\xFF\xFF\xFF\xFF\x00\x00", 6));
        else
            EXPECT_EQ(ba.left(2), QByteArray(1, char(c.n & 0xFF)) + char(c.n >> 8));

        // Four old texts outnumber the 0 and 3 loaded in the first cases, so leftovers would show
        // in the size.
        CWStringArray a2;
        a2.Add(u"stale");
        a2.Add(u"stale");
        a2.Add(u"stale");
        a2.Add(u"stale");
        {
            CArchive ar(&ba, CArchive::load);
            a2.Serialize(ar);
            EXPECT_EQ(ar.Remaining(), 0);
        }
        ASSERT_EQ(a2.GetSize(), c.n);
        for (int i = 0; i < c.n; i += 997) {
            WString s = i % 1000 == 1 ? textOf(2000) : textOf(i % 3);
            EXPECT_EQ(a2.GetAt(i), s) << i;
        }
        if (c.n > 2) {
            EXPECT_EQ(a2.GetAt(1), textOf(2000)); // cut long text, later ones intact
            EXPECT_EQ(a2.GetAt(2), textOf(2));
        }
    }
}

TEST(WStringList, LoadAppendsAndNodesAreReturned)
{
    CWStringList src;
    src.AddTail(u"b");
    src.AddTail(u"c");
    QByteArray buf = StoreRecord(src);

    CWStringList l;
    l.AddTail(u"a");
    {
        CArchive ar(&buf, CArchive::load);
        l.Serialize(ar);
    }
    std::vector<WString> got;
    // GetNext returns the text at pos and moves pos on; it becomes null after the tail.
    for (POSITION pos = l.GetHeadPosition(); pos;) got.push_back(l.GetNext(pos));
    EXPECT_EQ(got, (std::vector<WString>{u"a", u"b", u"c"}));

    // The list now holds 28 texts in 3 blocks. Removing the last text must release the blocks as
    // well.
    for (int i = 0; i < 25; ++i) l.AddTail(u"x");
    EXPECT_EQ(l.GetBlockCount(), 3);
    EXPECT_EQ(l.RemoveHead(), WString(u"a"));
    while (l.GetCount() > 1) l.RemoveHead();
    EXPECT_EQ(l.RemoveHead(), WString(u"x"));
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetBlockCount(), 0);
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
}

TEST(WStringCollections, CountBeyondTheDataIsRefused)
{
    QByteArray buf("\xFF\xFF\x00\x00\x00\x10", 6); // 0x10000000 texts, no data
    {
        CArchive ar(&buf, CArchive::load);
        CWStringArray a;
        EXPECT_THROW(a.Serialize(ar), CArchiveException);
        // The count is checked against the data before the array is resized, so a refused load
        // leaves it empty.
        EXPECT_EQ(a.GetSize(), 0);
    }
    CArchive ar(&buf, CArchive::load);
    CWStringList l;
    EXPECT_THROW(l.Serialize(ar), CArchiveException);
    EXPECT_TRUE(l.IsEmpty());
}

} // namespace
