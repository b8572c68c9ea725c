// CSV table files: quoting and lines, encodings, limits, the loss warning.
#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <unistd.h>
#include "table/cp932table.h"
#include "platform/codepage.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "tabletest.h"
#include "tests/common/files.h"

using namespace Qt::StringLiterals;

namespace {
using Rows = std::vector<std::vector<QString>>;

// The second field of statm is the resident size in pages, hence the factor of the page size.
// Returns 0 if the file cannot be opened or has too few fields.
qint64 residentNow()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A CSV made on demand as it is read: a head, a piece repeated, a tail. It
// reads again from the start, like a file, and keeps the highest resident
// memory seen while it was read.
class GeneratedCsv : public QIODevice {
public:
    // Opens itself, so that a test can pass the object to ReadCsv at once. The size is head +
    // count pieces + tail, of which one copy each is held in memory.
    GeneratedCsv(QByteArray head, QByteArray piece, qint64 count, QByteArray tail)
        : m_head(std::move(head)), m_piece(std::move(piece)), m_count(count), m_tail(std::move(tail))
    {
        open(QIODevice::ReadOnly);
    }
    // As a random-access device it can be sought back to the start and read again, and it has to
    // report its size for that.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_head.size() + m_piece.size() * m_count + m_tail.size(); }
    qint64 furthest() const { return m_furthest; }
    qint64 peakResident() const { return m_peak; }
    qint64 residentBytes() const { return residentNow(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // The end is clipped to the file's size, so a read at the end copies nothing and returns
        // 0.
        const qint64 at = pos(), end = std::min(size(), at + max);
        const qint64 body = m_head.size() + m_piece.size() * m_count;
        // A request may span all three parts. Each round copies the longest run that stays inside
        // one part, and inside one copy of the piece, then goes on behind it.
        for (qint64 i = at; i < end;) {
            qint64 n;
            if (i < m_head.size()) {
                n = std::min(end, qint64(m_head.size())) - i;
                std::memcpy(data + (i - at), m_head.constData() + i, size_t(n));
            } else if (i < body) {
                // Offset within the repeated piece. With a head of 3 bytes and a piece of 4096,
                // position 5003 gives 904, so at most 3192 bytes are copied before the piece
                // starts anew.
                const qint64 k = (i - m_head.size()) % m_piece.size();
                n = std::min(end - i, std::min(body - i, m_piece.size() - k));
                std::memcpy(data + (i - at), m_piece.constData() + k, size_t(n));
            } else {
                n = end - i;
                std::memcpy(data + (i - at), m_tail.constData() + (i - body), size_t(n));
            }
            i += n;
        }
        // Records how far the reader has got, its read-ahead included. The value does not fall
        // when the stream is read again from the start.
        m_furthest = std::max(m_furthest, end);
        m_peak = std::max(m_peak, residentNow());
        return end - at;
    }
    // QIODevice requires this override; the stream is read-only, so writing reports an error.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head, m_piece;
    qint64 m_count;
    QByteArray m_tail;
    qint64 m_furthest = 0, m_peak = 0;
};

class CsvTest : public TableTest {};

TEST_F(CsvTest, ReadsQuotingAndLineCases)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        Rows want;
    };
    // A line feed means different things by context: inside quotes it becomes CR LF in the cell,
    // in a file with CR LF line ends a bare one is dropped, and in a file without any CR LF it
    // ends the line. Short lines are filled with empty cells up to the widest line, so "1,2"
    // beside a line of four fields gives four cells.
    const Case cases[] = {
        {"plain", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"comma in quotes", "\"a,b\",c\r\n", {{"a,b", "c"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",x\r\n", {{"say \"hi\"", "x"}}},
        {"bare LF in quotes is a cell break", "\"l1\nl2\",x\r\n", {{"l1\r\nl2", "x"}}},
        {"bare LF outside quotes dropped", "a\nb,c\r\n", {{"ab", "c"}}},
        {"lone CR dropped", "a\rb\r\n", {{"ab"}}},
        {"empty fields", ",,\r\n,x,\r\n", {{"", "", ""}, {"", "x", ""}}},
        {"last line without CR LF kept", "a,b\r\nc", {{"a", "b"}, {"c", ""}}},
        {"ragged lines", "1,2,3\r\n1,2,3,4\r\n1,2\r\n", {{"1", "2", "3", ""}, {"1", "2", "3", "4"}, {"1", "2", "", ""}}},
        {"LF line ends of Linux files", "a,b\nc,\"d\ne\"\n", {{"a", "b"}, {"c", "d\r\ne"}}},
    };
    for (const Case& c : cases) {
        WriteAll(Path("t.csv"), c.bytes);
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadFile(Path("t.csv"), -1)) << c.name;
        EXPECT_EQ(Cells(*t), c.want) << c.name;
        // Rows from a file come in checked, and the first line is plain data, not the item-name
        // row.
        EXPECT_TRUE(t->GetRowCheck(0)) << c.name;
        EXPECT_FALSE(t->HasHeaderRow()) << c.name;
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
}

TEST_F(CsvTest, WritesQuotedFieldsAndReadsThemBack)
{
    // Covers the texts that need quotes: a comma, a quote and both kinds of line break. The empty
    // cell has to come out as nothing between the separators.
    Fill(*m_table, {{"a,b", "say \"hi\"", "l1\r\nl2"}, {"", "only\nLF", "ｱｲｳ漢字"}});
    ASSERT_TRUE(m_table->WriteFile(Path("w.csv")));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], LoadResString(62035));
    // A CR LF inside a cell is written as a bare LF within the quotes; CR LF is kept for the ends
    // of lines.
    QByteArray want = "\"a,b\",\"say \"\"hi\"\"\",\"l1\nl2\"\r\n,\"only\nLF\"," + toAnsi(QStringLiteral(u"ｱｲｳ漢字")) + "\r\n";
    EXPECT_EQ(ReadAll(Path("w.csv")), want);

    auto back = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(back->ReadFile(Path("w.csv"), -1));
    // Reading turns line breaks within quotes into CR LF, so the cell that held a bare LF does not
    // come back exactly as it was.
    EXPECT_EQ(Cells(*back), (Rows{{"a,b", "say \"hi\"", "l1\r\nl2"}, {"", "only\r\nLF", u"ｱｲｳ漢字"_s}}));
}

TEST_F(CsvTest, DecliningTheLossWarningWritesNothing)
{
    Fill(*m_table, {{"x"}});
    WriteAll(Path("keep.csv"), "old\r\n");
    // Answers No to the first question asked. WriteCsv still returns success, as declining is the
    // user's choice and no failure, but the old content must survive.
    m_answers = {IDNO};
    EXPECT_TRUE(m_table->WriteCsv(Path("keep.csv")));
    EXPECT_EQ(ReadAll(Path("keep.csv")), QByteArray("old\r\n"));
}

TEST_F(CsvTest, CodePage932AndUtf8FilesReadAlike)
{
    const QString text = QStringLiteral(u"山田,太郎\r\nｶﾀｶﾅ,①\r\n");
    const Rows want = {{u"山田"_s, u"太郎"_s}, {u"ｶﾀｶﾅ"_s, u"①"_s}};
    // The same text as code page 932, as UTF-8 and as UTF-8 behind its byte order mark; the reader
    // gets no hint of which one it is.
    const QByteArray files[] = {toAnsi(text), text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8()};
    for (const QByteArray& bytes : files) {
        WriteAll(Path("e.csv"), bytes);
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("e.csv")));
        EXPECT_EQ(Cells(*t), want) << bytes.toHex().toStdString();
    }
}

// Every character that code page 932 carries, by the platform's conversion,
// but the comma and the quote (which quoting tests cover), so that a written
// line splits at its commas.
QStringList cp932Characters()
{
    QStringList out;
    // Keeps a byte sequence if it decodes to a single UTF-16 unit that converts back without loss.
    // Unassigned codes fall out this way, and so do repeats, as code page 932 has several codes
    // for some characters.
    auto take = [&](const QByteArray& bytes) {
        const QString s = fromAnsi(bytes);
        bool lossless = false;
        if (s.size() == 1 && s[0] != QChar(0xFFFD) && toAnsi(s, &lossless).size() > 0 && lossless
            && !out.contains(s))
            out << s;
    };
    for (int b = 0x20; b < 0x7F; ++b)
        if (b != ',' && b != '"')
            take(QByteArray(1, char(b)));
    for (int b = 0xA1; b <= 0xDF; ++b)
        take(QByteArray(1, char(b)));
    // Lead bytes run from 81 to 9F and from E0 to FC; the gap between them belongs to the
    // single-byte half-width katakana taken above. Trail bytes that form no character are sorted
    // out by take.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            take(QByteArray(pair, 2));
        }
    }
    return out;
}

TEST_F(CsvTest, EveryCharacterReadsBackAloneAndInPairsFromOurOwnFiles)
{
    const QStringList chars = cp932Characters();
    // Guards the test itself: with a conversion that knew few characters, the loops below would
    // pass while checking next to nothing.
    ASSERT_GT(chars.size(), 7000);
    // Partners that make pairs whose bytes are valid UTF-8 too (a kanji with
    // its lead byte in E0-EF before a half-width katakana or a double-byte
    // character, as 燿｡), besides ordinary ones.
    const QStringList partners = {u"｡"_s, u"ｱ"_s, u"ｿ"_s, u"ﾟ"_s, u"A"_s, u"０"_s, u"あ"_s, u"亜"_s};
    // One row per character with 17 cells: the character alone, then for each of the eight
    // partners the character before it and after it. Odd columns thus hold the character first,
    // even ones from 2 on the partner first.
    Rows want(size_t(chars.size()));
    for (qsizetype i = 0; i < chars.size(); ++i) {
        auto& row = want[size_t(i)];
        row.push_back(chars[i]);
        for (const QString& p : partners) {
            row.push_back(chars[i] + p);
            row.push_back(p + chars[i]);
        }
    }
    Fill(*m_table, want);
    ASSERT_TRUE(m_table->WriteCsv(Path("all.csv")));
    auto whole = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(whole->ReadCsv(Path("all.csv")));
    EXPECT_EQ(Cells(*whole), want);

    // Each cell alone in a file, with the very bytes our writer gave it. A
    // level-2 kanji (lead byte E0 and up) before a partner is the one text
    // whose bytes can be UTF-8 as well, and a rare one: where its UTF-8
    // reading is no less plausible, it reads as that UTF-8.
    const QList<QByteArray> lines = ReadAll(Path("all.csv")).split('\n');
    // The file ends with a line feed, so the split gives one empty part after the last line.
    ASSERT_EQ(lines.size(), chars.size() + 1);
    int wrong = 0, asUtf8 = 0;
    // Tells whether a misreading is the tolerated kind: the bytes decode as UTF-8 without error,
    // give exactly the text that was read, start with E0 or above and are at least three long.
    const auto utf8Too = [](const QByteArray& bytes, const QString& got) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        return !utf8.hasError() && text == got && uchar(bytes[0]) >= 0xE0 && bytes.size() >= 3;
    };
    for (qsizetype r = 0; r < chars.size(); ++r) {
        // The split at LF leaves the CR on the line, so it is chopped off. Splitting at commas
        // works because the trail bytes of double-byte characters start at 40, above the comma's
        // 2C.
        const QList<QByteArray> fields = lines[r].chopped(1).split(',');
        ASSERT_EQ(fields.size(), qsizetype(want[size_t(r)].size())) << r;
        for (qsizetype c = 0; c < fields.size(); ++c) {
            QByteArray bytes = fields[c] + "\r\n";
            QBuffer file(&bytes);
            file.open(QIODevice::ReadOnly);
            ASSERT_TRUE(m_table->ReadCsv(file));
            const WString w = m_table->GetCell(0, 0);
            const QString got = QString::fromUtf16(w.data(), qsizetype(w.size()));
            if (got == want[size_t(r)][size_t(c)])
                continue;
            // The exemption holds for odd columns, where the character stands before its partner.
            // A character alone or behind a partner has to read back exactly.
            if (c > 0 && c % 2 == 1 && utf8Too(fields[c], got)) {
                ++asUtf8;
                continue;
            }
            // Every wrong cell is counted, but just the first nine are printed, as a broken reader
            // could fail on many thousands.
            if (++wrong < 10)
                ADD_FAILURE() << "cell " << want[size_t(r)][size_t(c)].toStdString() << " read as " << got.toStdString();
        }
    }
    EXPECT_EQ(wrong, 0);
    // Those are few (縺｡ reads as ち, 荳｡ as 両, 竭｡ as ②).
    EXPECT_LT(asUtf8, 500) << "of " << chars.size() * 17 << " cells";
}

TEST_F(CsvTest, UnmarkedUtf8AndMarkedUtf16FilesReadInTheirEncoding)
{
    const QString text = u"氏名,ふりがな\r\n佐藤花子,さとうはなこ\r\n"_s;
    const Rows want = {{u"氏名"_s, u"ふりがな"_s}, {u"佐藤花子"_s, u"さとうはなこ"_s}};
    // The byte order marks FF FE and FE FF open the two files. The loop then writes 氏, U+6C0F, as
    // 0F 6C in the first and as 6C 0F in the second.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar ch : text) {
        le += char(ch.unicode() & 0xFF);
        le += char(ch.unicode() >> 8);
        be += char(ch.unicode() >> 8);
        be += char(ch.unicode() & 0xFF);
    }
    const std::pair<const char*, QByteArray> files[] = {
        {"UTF-8 without a mark", text.toUtf8()}, {"UTF-16LE", le}, {"UTF-16BE", be}};
    for (const auto& [name, bytes] : files) {
        WriteAll(Path("u.csv"), bytes);
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("u.csv"))) << name;
        EXPECT_EQ(Cells(*t), want) << name;
    }
    // Half-width katakana pairs are two-byte UTF-8 and 燿｡ even three-byte
    // UTF-8, yet what our writer wrote reads as it was written.
    const std::pair<QString, QByteArray> own[] = {{u"ﾎｼ"_s, "\xCE\xBC"}, {u"燿｡"_s, "\xE0\xA0\xA1"}};
    for (const auto& [cell, bytes] : own) {
        Fill(*m_table, {{cell}});
        ASSERT_TRUE(m_table->WriteCsv(Path("own.csv")));
        // Pins the bytes the writer makes, as the case rests on them: ﾎｼ is CE BC, which is also
        // one valid two-byte UTF-8 character.
        ASSERT_EQ(ReadAll(Path("own.csv")), bytes + "\r\n");
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)utf8.decode(bytes);
        // Makes sure that the bytes really are valid UTF-8. Otherwise the reader would have no
        // choice to make and the case would show nothing.
        ASSERT_FALSE(utf8.hasError());
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("own.csv")));
        EXPECT_EQ(Cells(*t), (Rows{{cell}}));
    }
}

TEST_F(CsvTest, UnmarkedUtf16ReadsInEitherByteOrderWithEitherLineEnd)
{
    // Kanji whose code has a zero byte (一 U+4E00, 最 U+6700, the full-width
    // space U+3000) put zero bytes in both halves of the units, and a long
    // address leaves little ASCII.
    const std::vector<QString> japanese = {u"山田　一郎"_s,
                                           u"東京都千代田区丸の内一丁目二番三号最上ビルディング四十五階株式会社一二三商事"_s};
    const std::vector<QString> ascii = {u"Yamada Ichiro"_s, u"1-2-3 Marunouchi, Tokyo"_s};
    // Puts a field with a comma in quotes, as the address in the ASCII row needs, or it would be
    // read as two cells.
    const auto field = [](const QString& f) { return f.contains(u',') ? u'"' + f + u'"' : f; };
    // Runs all 16 combinations of byte order, line end, script and length. A single line gives the
    // reader little to judge by, while a thousand lines show that the guess holds for the whole
    // file.
    for (bool le : {true, false})
        for (const QString end : {u"\r\n"_s, u"\n"_s})
            for (const std::vector<QString>* row : {&japanese, &ascii})
                for (int lines : {1, 1000}) {
                    const std::string name = std::string(le ? "LE" : "BE") + (end.size() == 2 ? " CR LF " : " LF ")
                                             + (row == &ascii ? "ASCII " : "Japanese ") + std::to_string(lines);
                    QString text;
                    for (int i = 0; i < lines; ++i)
                        text += field((*row)[0]) + u',' + field((*row)[1]) + end;
                    QByteArray bytes;
                    for (QChar ch : text) {
                        const char lo = char(ch.unicode() & 0xFF), hi = char(ch.unicode() >> 8);
                        bytes += le ? lo : hi;
                        bytes += le ? hi : lo;
                    }
                    // The messages add up over the rounds, so they are cleared to let the check
                    // below expect exactly one.
                    m_messages.clear();
                    WriteAll(Path("u16.csv"), bytes);
                    ASSERT_TRUE(m_table->ReadFile(Path("u16.csv"), -1)) << name;
                    const Rows got = Cells(*m_table);
                    ASSERT_EQ(got.size(), size_t(lines)) << name;
                    EXPECT_EQ(got.front(), *row) << name;
                    EXPECT_EQ(got.back(), *row) << name;
                    // The encoding was inferred without a mark, so the user is told even though
                    // all cells were read.
                    EXPECT_EQ(m_messages, QStringList{LoadResString(IDS_CSV_UNMARKED_UTF16)}) << name;
                }
}

TEST_F(CsvTest, ShortUtf8ThatIsValidCodePage932TooReadsAsUtf8)
{
    // Each line is valid code page 932 as well (名前 would read as 蜷榊),
    // at every length, the row limit and beyond it included.
    const QString line = u"1,名前1,住所1"_s;
    // Proves the premise: the UTF-8 bytes survive the way through code page 932 unchanged, so
    // validity alone cannot settle which encoding is meant.
    ASSERT_EQ(toAnsi(fromAnsi(line.toUtf8())), line.toUtf8());
    // A single line offers the least evidence; 65535 lines just fit into the table and 70000 do
    // not, so the choice has to hold when reading is cut off as well.
    for (int lines : {1, 10, 65535, 70000}) {
        m_messages.clear();
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += line.toUtf8() + "\r\n";
        WriteAll(Path("u8.csv"), bytes);
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("u8.csv"))) << lines;
        const int rows = std::min(lines, 65535);
        ASSERT_EQ(t->GetRowCount(), rows) << lines;
        // Looks at the first and the last row kept, so a change of encoding partway through would
        // show.
        for (int r : {0, rows - 1}) {
            EXPECT_EQ(t->GetCell(r, 1), WStringFromCString(u"名前1"_s)) << lines;
            EXPECT_EQ(t->GetCell(r, 2), WStringFromCString(u"住所1"_s)) << lines;
        }
        EXPECT_EQ(m_messages, lines > 65535 ? QStringList{LoadResString(61691)} : QStringList{}) << lines;
    }
    // Other short Japanese texts whose UTF-8 bytes are valid code page 932.
    int both = 0;
    for (const QString& text : {u"名前"_s, u"住所"_s, u"電話番号,名前"_s, u"東京都"_s, u"会社名"_s, u"日本"_s, u"部署"_s}) {
        const QByteArray bytes = text.toUtf8() + "\r\n";
        bool lossless = false;
        // Counts the texts whose bytes are also valid code page 932, meaning they convert there
        // and back unchanged and without a replacement character.
        both += toAnsi(fromAnsi(bytes), &lossless) == bytes && !fromAnsi(bytes).contains(QChar(0xFFFD));
        WriteAll(Path("w.csv"), bytes);
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("w.csv")));
        const QStringList fields = text.split(u',');
        EXPECT_EQ(Cells(*t)[0], std::vector<QString>(fields.begin(), fields.end())) << text.toStdString();
    }
    // At least four of the seven texts must be ambiguous in this way, or the loop would mostly
    // test the easy case.
    EXPECT_GE(both, 4);
}

TEST_F(CsvTest, OurOwnFilesOfNamesAndHalfWidthReadingsReadBack)
{
    // Level-2 kanji and half-width katakana side by side, as in names with
    // their readings; some of these lines are valid UTF-8 as well.
    const Rows want = {
        {u"髙橋"_s, u"ﾀｶﾊｼ"_s, u"ﾎｼ"_s},      {u"燿子"_s, u"ﾖｳｺ"_s, u"ｱ"_s},
        {u"濱田"_s, u"ﾊﾏﾀﾞ"_s, u"燿｡"_s},     {u"渡邊"_s, u"ﾜﾀﾅﾍﾞ"_s, u"ﾎｼ燿０"_s},
        {u"株式会社ﾎｼ"_s, u"ｶﾌﾞｼｷｶﾞｲｼｬﾎｼ"_s, u"東京都"_s},
    };
    // Each line is first a file by itself, since a short file with bytes valid in both encodings
    // is the hardest to judge; afterwards the rows are read together.
    for (const auto& row : want) {
        Fill(*m_table, {row});
        ASSERT_TRUE(m_table->WriteCsv(Path("own.csv")));
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("own.csv")));
        EXPECT_EQ(Cells(*t), (Rows{row})) << row[0].toStdString();
    }
    Fill(*m_table, want);
    ASSERT_TRUE(m_table->WriteCsv(Path("own.csv")));
    ASSERT_TRUE(m_table->ReadCsv(Path("own.csv")));
    EXPECT_EQ(Cells(*m_table), want);
}

TEST_F(CsvTest, WhatWasNotReadWholeIsToldOnceAndTheCellsKeepWhatWasRead)
{
    // Makes UTF-16 bytes in the chosen order without a byte order mark, so the reader has to find
    // out both the encoding and the order.
    auto utf16 = [](const QString& text, bool le) {
        QByteArray out;
        for (QChar ch : text) {
            out += char(le ? ch.unicode() & 0xFF : ch.unicode() >> 8);
            out += char(le ? ch.unicode() >> 8 : ch.unicode() & 0xFF);
        }
        return out;
    };
    const QString kana = u"ﾅﾏｴ,ふりがな\r\nﾔﾏﾀﾞ,やまだ\r\n"_s;
    const Rows kanaRows = {{u"ﾅﾏｴ"_s, u"ふりがな"_s}, {u"ﾔﾏﾀﾞ"_s, u"やまだ"_s}};
    // Both texts are format strings: the first takes the line of the open quote, the second the
    // number of undecodable places and the line of the first one.
    const QString quoteOpen = LoadResString(62941), undecodable = LoadResString(62942);
    struct Case {
        const char* name;
        QByteArray bytes;
        Rows want;
        QString message;
    };
    const Case cases[] = {
        {"stray quote, CR LF", "a,b\r\nfloppy 5\",x\r\nc,d\r\n", {{"a", "b"}, {"floppy 5,x", ""}, {"c,d", ""}},
         QString::asprintf(quoteOpen.toUtf8().constData(), 2)},
        {"stray quote, LF", "a,b\nc,d\nfloppy 5\",x\ne,f\n", {{"a", "b"}, {"c", "d"}, {"floppy 5,x\r\ne,f\r\n", ""}},
         QString::asprintf(quoteOpen.toUtf8().constData(), 3)},
        {"quoted line break before the stray quote", "\"l1\nl2\",x\nfloppy 5\",x\n", {{"l1\r\nl2", "x"}, {"floppy 5,x\r\n", ""}},
         QString::asprintf(quoteOpen.toUtf8().constData(), 3)},
        {"doubled quotes are no stray quote", "\"a\"\"b\",c\r\n", {{"a\"b", "c"}}, {}},
        {"invalid code page 932 bytes", "ok,x\r\nA\x80" "B,\x81" "\r\n\xA0,\x85\x40\r\n",
         {{"ok", "x"}, {u"A\uFFFDB"_s, u"\uFFFD"_s}, {u"\uFFFD"_s, u"\uFFFD@"_s}},
         QString::asprintf(undecodable.toUtf8().constData(), 4, 2)},
        {"broken UTF-8 behind a mark", "\xEF\xBB\xBF名前\r\n\"x\ny\",\xE5\x90\r\n", {{u"名前"_s, ""}, {"x\r\ny", u"\uFFFD\uFFFD"_s}},
         QString::asprintf(undecodable.toUtf8().constData(), 2, 3)},
        {"UTF-16LE without a mark", utf16(kana, true), kanaRows, LoadResString(62940)},
        {"UTF-16BE without a mark", utf16(kana, false), kanaRows, LoadResString(62940)},
        {"a stray zero byte is no UTF-16", QByteArray("ab,cd\r\nef,g\0h\r\n", 15), {{"ab", "cd"}, {"ef", "g"}}, {}},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        WriteAll(Path("n.csv"), c.bytes);
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("n.csv"))) << c.name;
        EXPECT_EQ(Cells(*t), c.want) << c.name;
        EXPECT_EQ(m_messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.name;
    }
    // All at once: one message, its notes line by line.
    m_messages.clear();
    WriteAll(Path("n.csv"), "\x80,x\r\n\"open\r\n");
    ASSERT_TRUE(m_table->ReadCsv(Path("n.csv")));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QString::asprintf(quoteOpen.toUtf8().constData(), 2) + u'\n'
                                 + QString::asprintf(undecodable.toUtf8().constData(), 1, 1));
}

TEST_F(CsvTest, CharacterOutsideCodePage932IsWrittenAsQuestionMarkWithAWarning)
{
    // 𠮷 lies outside the basic plane and takes two UTF-16 units, yet it has to become a single
    // question mark.
    Fill(*m_table, {{u"𠮷野家"_s, "ok"}});
    ASSERT_TRUE(m_table->WriteCsv(Path("y.csv")));
    EXPECT_EQ(ReadAll(Path("y.csv")), "?" + toAnsi(QStringLiteral(u"野家")) + ",ok\r\n");
    // The first message is the usual one before writing; the second tells of the replaced
    // character.
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[1], LoadResString(62901));
}

TEST_F(CsvTest, FilesOverTheLimitsKeepTheFirstRowsAndColumnsWithTheirMessages)
{
    QByteArray rows;
    // Lines r0 to r65535 are 65536 in number, one more than the table takes, so r65534 is the last
    // one kept.
    for (int i = 0; i < 65536; ++i)
        rows += "r" + QByteArray::number(i) + "\r\n";
    QByteArray wideLine;
    for (int c = 1; c <= 300; ++c)
        wideLine += (c > 1 ? "," : "") + QByteArray::number(c);
    wideLine += "\r\n";
    QByteArray both = wideLine;
    // With the wide line in front this makes 65540 lines, so both limits are passed in one file.
    for (int i = 1; i < 65540; ++i)
        both += "x\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList messages;
        int rows, cols;
    };
    // Lines over the limit count even when they are empty. If both limits are passed, the message
    // on columns comes before the one on rows. The last case has 258 commas, hence 259 fields,
    // which just fit and bring no message.
    const Case cases[] = {
        {"rows", rows, {LoadResString(61691)}, 65535, 1},
        {"rows, the last ones empty", rows.left(rows.indexOf("r65535")) + "\r\n\r\n", {LoadResString(61691)}, 65535, 1},
        {"rows, LF line ends", QByteArray(rows).replace("\r\n", "\n"), {LoadResString(61691)}, 65535, 1},
        {"columns", wideLine + wideLine, {LoadResString(61692)}, 2, 259},
        {"both", both, {LoadResString(61692), LoadResString(61691)}, 65535, 259},
        {"at the limits", QByteArray(258, ',') + "\r\n", {}, 1, 259},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        WriteAll(Path("big.csv"), c.bytes);
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("big.csv"))) << c.name;
        EXPECT_EQ(m_messages, c.messages) << c.name;
        EXPECT_EQ(t->GetRowCount(), c.rows) << c.name;
        EXPECT_EQ(t->GetColCount(), c.cols) << c.name;
    }
    // What is kept is the head of the file, the last kept cells included.
    WriteAll(Path("big.csv"), rows);
    ASSERT_TRUE(m_table->ReadCsv(Path("big.csv")));
    EXPECT_EQ(m_table->GetCell(65534, 0), WStringFromCString(u"r65534"_s));
    EXPECT_TRUE(m_table->GetRowCheck(65534));
    WriteAll(Path("big.csv"), wideLine);
    ASSERT_TRUE(m_table->ReadCsv(Path("big.csv")));
    // The line holds the numbers 1 to 300, so the last column kept, index 258, has to read 259.
    EXPECT_EQ(m_table->GetCell(0, 258), WStringFromCString(u"259"_s));
}

TEST_F(CsvTest, ReadingStopsAtTheRowLimit)
{
    // 65535 lines, then 100 MB more that are never needed.
    GeneratedCsv file("", "ab,c\r\n", 65535 + 100'000'000 / 6, "");
    ASSERT_TRUE(m_table->ReadCsv(file));
    EXPECT_EQ(m_messages, QStringList{LoadResString(61691)});
    EXPECT_EQ(m_table->GetRowCount(), 65535);
    EXPECT_EQ(m_table->GetCell(65534, 1), WStringFromCString(u"c"_s));
    // The 65535 lines needed take 6 bytes each, about 0.4 MB. The bound of 8 MB leaves room for
    // reading in blocks and for judging the encoding, but not for going through the whole stream.
    EXPECT_LT(file.furthest(), qint64(8) << 20);
}

TEST_F(CsvTest, LongFieldsAreCutToTheCellLimitAndToldOnce)
{
    const QString a2000(2000, u'a'), kanji(3000, QChar(u'漢'));
    // One single unit followed by 1500 pairs puts each pair at an odd index, so a cut after 2000
    // units would fall inside one. The whole pair goes, which leaves 1 + 2 * 999 = 1999 units.
    QString pairs = u"a"_s;
    for (int i = 0; i < 1500; ++i)
        pairs += u"𠮷"_s;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString want;
        bool told;
    };
    // The limit counts UTF-16 units of the decoded text, not bytes of the file: 3000 kanji are cut
    // to 2000 in both encodings. In the quoted case a doubled quote counts once, so each piece
    // gives 3 characters; 667 pieces make 2001, cut to 2000.
    const Case cases[] = {
        {"exactly 2000", a2000.toLatin1() + "\r\n", a2000, false},
        {"2001", a2000.toLatin1() + "b\r\n", a2000, true},
        {"quoted, with commas and quotes",
         "\"" + QByteArray("a,\"\"").repeated(2000) + "\"\r\n", u"a,\""_s.repeated(667).left(2000), true},
        {"code page 932", toAnsi(kanji) + "\r\n", kanji.left(2000), true},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + kanji.toUtf8() + "\r\n", kanji.left(2000), true},
        // A character of two units at the cut goes whole.
        {"surrogate pair at the cut", "\xEF\xBB\xBF" + pairs.toUtf8() + "\r\n", pairs.left(1999), true},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        WriteAll(Path("long.csv"), c.bytes);
        ASSERT_TRUE(m_table->ReadCsv(Path("long.csv"))) << c.name;
        EXPECT_EQ(Cells(*m_table), (Rows{{c.want}})) << c.name;
        EXPECT_EQ(m_messages, c.told ? QStringList{LoadResString(62911)} : QStringList{}) << c.name;
    }
    // Many long fields: one message, and the fields after them in place.
    m_messages.clear();
    // Six fields in three rows are too long. The short field after them must stay in the third
    // column, so the rest of a cut field is skipped and not taken for the next one.
    WriteAll(Path("long.csv"), (QByteArray(3000, 'x') + "," + QByteArray(3000, 'y') + ",z\r\n").repeated(3));
    ASSERT_TRUE(m_table->ReadCsv(Path("long.csv")));
    EXPECT_EQ(m_messages, QStringList{LoadResString(62911)});
    EXPECT_EQ(Cells(*m_table), Rows(3, {QString(2000, u'x'), QString(2000, u'y'), u"z"_s}));
}

TEST_F(CsvTest, GigabyteFieldFromAGeneratedStreamIsCutWithoutHoldingIt)
{
    // Made as it is read: the field never exists whole anywhere.
    GeneratedCsv file("a,\"", QByteArray(4096, 'x'), (qint64(1) << 30) / 4096, "\",b\r\nc\r\n");
    // The memory used before the load is the baseline, since the process already holds whatever
    // earlier tests left behind.
    const qint64 before = file.residentBytes();
    ASSERT_TRUE(m_table->ReadCsv(file));
    // The cells behind the long field prove that its closing quote was found; the second line is
    // filled up to three columns.
    EXPECT_EQ(Cells(*m_table), (Rows{{u"a"_s, QString(2000, u'x'), u"b"_s}, {u"c"_s, u""_s, u""_s}}));
    EXPECT_EQ(m_messages, QStringList{LoadResString(62911)});
    // Shows that the reader really went through the gigabyte to reach what follows it, so the
    // memory bound below was tested against the full length.
    EXPECT_GT(file.furthest(), qint64(1) << 30);
    // A growth of up to 64 MB is allowed, a small part of the field's size; collecting the field
    // before cutting it would go far beyond.
    EXPECT_LT(file.peakResident() - before, qint64(64) << 20);
}

TEST_F(CsvTest, EmptyFilesAndFilesWithoutLinesAreRefused)
{
    // Two different refusals: a file with no bytes at all, and one with fields but not a single
    // line end. A last line without its end is accepted when another line stands before it.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray(), u"表データがありませんでした。"_s},
        {"a,b,c", u"ｶﾝﾏ区切り形式の表データがありませんでした。"_s},
    };
    for (const auto& [bytes, message] : cases) {
        m_messages.clear();
        WriteAll(Path("n.csv"), bytes);
        EXPECT_FALSE(m_table->ReadFile(Path("n.csv"), -1));
        EXPECT_EQ(m_messages, QStringList{message});
    }
    m_messages.clear();
    // A missing file and a path ending in .txt are refused without a message, unlike the cases
    // above.
    EXPECT_FALSE(m_table->ReadFile(Path("missing.csv"), -1));
    EXPECT_FALSE(m_table->ReadFile(Path("x.txt"), -1));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(CsvTest, ProgressRunsToTheEndAndCancelStopsTheLoad)
{
    WriteAll(Path("p.csv"), "a\r\nb\r\n");
    QList<int> seen;
    // The callback's result decides whether loading goes on: TRUE continues and FALSE stops it.
    m_table->SetLoadProgress([&](int p) {
        seen << p;
        return TRUE;
    });
    ASSERT_TRUE(m_table->ReadFile(Path("p.csv"), -1));
    EXPECT_EQ(seen.first(), 0);
    // The closing call is 101, one above the full percentage, so a callback has to accept values
    // over 100.
    EXPECT_EQ(seen.last(), 101);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    seen.clear();
    m_table->SetLoadProgress([&](int p) {
        seen << p;
        // Asks to stop as soon as 50 is reached, that is, in the middle of the load.
        return p < 50 ? TRUE : FALSE;
    });
    EXPECT_FALSE(m_table->ReadFile(Path("p.csv"), -1));
    // ReadFile returns FALSE for a stopped load just as for a failed one; this flag is what tells
    // the two apart.
    EXPECT_TRUE(m_table->WasLoadCancelled());
    // After a stop the callback is called once more with -1, so it must also cope with a value
    // below the range.
    EXPECT_EQ(seen.last(), -1);
}

} // namespace
