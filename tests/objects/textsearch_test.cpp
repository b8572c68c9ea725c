/*
 * Checks the folding of half-width and full-width characters, the text search that uses it, and
 * the loading of the two map files behind it. LoadWidthMaps fills maps shared by the whole
 * process, and FindWString and FoldWidth then use them without being handed them. The fixture
 * therefore loads the generated maps before a test and again after it, and collects the message
 * boxes a load raises. ReplaceAllWString compares text exactly and is tested without the fixture.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "objects/textsearch.h"
#include "platform/msgbox.h"
#include "tests/common/files.h"

namespace {

const QString kFtoHMessage = QString::fromUtf16(u"FtoH.mapを載せることが出来ません。ﾌﾟﾛｸﾞﾗﾑは終了されます。");
const QString kHtoFMessage = QString::fromUtf16(u"HtoF.mapを載せることが出来ません。ﾌﾟﾛｸﾞﾗﾑは終了されます。");

class WidthMaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers IDOK in place of a dialog, so a refused map does not stall the run.
        SetMessageBoxHook([this](const QString& t, UINT) { m_messages << t; return IDOK; });
        ASSERT_TRUE(LoadWidthMaps(ORV_BIN_DIR)) << "the generated maps in the program folder";
        ASSERT_TRUE(m_messages.isEmpty());
    }
    void TearDown() override
    {
        // Puts the generated maps back after a test that loaded others. The hook goes last so that
        // it still catches messages from this load, but it must go before the fixture it captures.
        LoadWidthMaps(ORV_BIN_DIR);
        SetMessageBoxHook(nullptr);
    }
    QByteArray generated(const char* name)
    {
        QFile f(QString(ORV_BIN_DIR) + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QStringList m_messages;
};

TEST_F(WidthMaps, GeneratedMapsHaveTheExpectedEntries)
{
    const QByteArray f = generated("FtoH.map"), h = generated("HtoF.map");
    // A two-byte header, then two bytes an entry: 96 entries make 194 bytes, 64 make 130.
    ASSERT_EQ(f.size(), 2 + 96 * 2);
    ASSERT_EQ(h.size(), 2 + 64 * 2);
    // Low byte first; the uchar casts keep bytes from 0x80 up from being sign-extended where char
    // is signed.
    auto entry = [](const QByteArray& b, int i) { return char16_t(uchar(b[2 + 2 * i]) | (uchar(b[3 + 2 * i]) << 8)); };
    // Entry i stands for U+FF00 + i: entry 0x21, for U+FF21, holds 0x41, the plain A.
    for (int i = 1; i <= 0x5E; ++i)
        EXPECT_EQ(entry(f, i), char16_t(0x20 + i)) << i;
    EXPECT_EQ(entry(f, 0), 0xFF00);
    // This map starts at U+FF60, so U+FF71 is entry 0x11 and U+FF9F is the last, entry 63.
    EXPECT_EQ(entry(h, 0x61 - 0x60), u'。');
    EXPECT_EQ(entry(h, 0x71 - 0x60), u'ア');
    EXPECT_EQ(entry(h, 0x70 - 0x60), u'ー');
    EXPECT_EQ(entry(h, 0x9D - 0x60), u'ン');
    EXPECT_EQ(entry(h, 0x9E - 0x60), u'゛');
    EXPECT_EQ(entry(h, 0x9F - 0x60), u'゜');
}

TEST_F(WidthMaps, FindWithTheThreeOptions)
{
    struct Case {
        const char16_t* text; const char16_t* needle; BOOL matchCase; BOOL matchWidth; BOOL whole;
        int pos; const char16_t* match;
    };
    const Case cases[] = {
        {u"xxABC", u"ＡＢＣ", TRUE, FALSE, FALSE, 2, u"ABC"},       // full-width finds ASCII
        {u"xxABC", u"ＡＢＣ", TRUE, TRUE, FALSE, -1, nullptr},
        {u"ｱｲｳ", u"イ", TRUE, FALSE, FALSE, 1, u"ｲ"},               // half-width katakana finds full-width
        {u"カナアイ", u"ｱ", TRUE, FALSE, FALSE, 2, u"ア"},
        {u"a\uFFE5b", u"\u00A5", TRUE, FALSE, FALSE, -1, nullptr},   // beyond U+FF9F: unchanged
        {u"a\uFFE5b", u"\uFFE5", TRUE, FALSE, FALSE, 1, u"\uFFE5"},
        {u"xABCx", u"abc", FALSE, TRUE, FALSE, 1, u"ABC"},
        {u"xABCx", u"abc", TRUE, TRUE, FALSE, -1, nullptr},
        {u"ＡＢＣ", u"abc", FALSE, FALSE, FALSE, 0, u"ＡＢＣ"},      // full-width letters fold, then either case
        {u"Ä", u"ä", FALSE, TRUE, FALSE, -1, nullptr},               // only A to Z fold case
        {u"Ω", u"ω", FALSE, TRUE, FALSE, -1, nullptr},
        {u"ABC", u"ABC", TRUE, TRUE, TRUE, 0, u"ABC"},
        {u"ABC", u"AB", TRUE, TRUE, TRUE, -1, nullptr},
        {u"ABC", u"abc", FALSE, TRUE, TRUE, 0, u"ABC"},
        {u"ＡＢＣ", u"ABC", TRUE, FALSE, TRUE, 0, u"ＡＢＣ"},
        {u"text", u"", TRUE, TRUE, FALSE, 0, u""},
    };
    for (const Case& c : cases) {
        SEARCHOPTIONS o{c.matchCase, c.matchWidth, c.whole};
        // Preset so that a search returning -1 is seen to leave match alone; an empty needle is a
        // find at 0 with an empty match.
        WString match = u"unchanged";
        EXPECT_EQ(FindWString(c.text, c.needle, &o, &match), c.pos) << CStringFromWString(c.text).toStdString();
        EXPECT_EQ(match, WString(c.match ? c.match : u"unchanged")) << CStringFromWString(c.text).toStdString();
    }
    // Units fold one for one: the voiced mark stays apart from its kana instead of joining it, so
    // the length stays 3.
    EXPECT_EQ(FoldWidth(u"ｶﾞＺ"), WString(u"カ゛Z"));
}

TEST(ReplaceAll, EveryOccurrenceOnceAndEnds)
{
    struct Case { const char16_t* text; const char16_t* find; const char16_t* repl; const char16_t* want; };
    // Inserted text is not searched again, or replacing a with aa would not end. The result is 0
    // with or without a replacement, so it is no count.
    for (Case c : {Case{u"aaa", u"a", u"aa", u"aaaaaa"}, Case{u"abab", u"ab", u"", u""},
                   Case{u"xyz", u"", u"q", u"xyz"}, Case{u"帳票と帳票", u"帳票", u"伝票", u"伝票と伝票"},
                   Case{u"aXa", u"x", u"y", u"aXa"}}) {
        WString t(c.text);
        EXPECT_EQ(ReplaceAllWString(t, c.find, c.repl), 0);
        EXPECT_EQ(t, WString(c.want));
    }
}

TEST_F(WidthMaps, BadMapsAreRefusedWithTheirMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray goodF = generated("FtoH.map"), goodH = generated("HtoF.map");
    auto put = [&](const char* name, const QByteArray& b) { WriteAll(dir.filePath(name), b); };
    QByteArray zeroEntry = goodH;
    zeroEntry[2 + 2 * 0x11] = 0;
    zeroEntry[3 + 2 * 0x11] = 0;
    QByteArray surrogate = goodF;
    // Sets the high byte of entry 0x21, turning 0x0041 into 0xDC41, a lone low surrogate.
    surrogate[3 + 2 * 0x21] = char(0xDC);

    struct Case { QByteArray f; QByteArray h; bool writeH; QString message; };
    const Case cases[] = {
        {QByteArray(), QByteArray(), false, kFtoHMessage},          // FtoH.map missing
        {goodF, QByteArray(), false, kHtoFMessage},                 // HtoF.map missing
        {goodF.left(goodF.size() - 1), goodH, true, kFtoHMessage},  // one byte short
        {goodF, goodH.left(2), true, kHtoFMessage},                 // header only
        {goodF, zeroEntry, true, kHtoFMessage},                     // a zero unit
        {surrogate, goodH, true, kFtoHMessage},
    };
    for (const Case& c : cases) {
        QFile::remove(dir.filePath("FtoH.map"));
        QFile::remove(dir.filePath("HtoF.map"));
        if (!c.f.isNull()) put("FtoH.map", c.f);
        if (c.writeH) put("HtoF.map", c.h);
        m_messages.clear();
        EXPECT_FALSE(LoadWidthMaps(dir.path()));
        // Exactly one message: loading stops at the first bad map, so with both files missing just
        // FtoH.map is reported.
        EXPECT_EQ(m_messages, QStringList{c.message});
    }
    // Longer files are fine: bytes after the last entry are ignored.
    put("FtoH.map", goodF + "tail");
    put("HtoF.map", goodH);
    m_messages.clear();
    EXPECT_TRUE(LoadWidthMaps(dir.path() + "/"));
    EXPECT_TRUE(m_messages.isEmpty());
}

} // namespace
