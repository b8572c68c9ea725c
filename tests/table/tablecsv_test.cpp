// CSV table files: quoting and lines, encodings, limits, the loss warning.
#include <QFile>
#include <algorithm>
#include "platform/codepage.h"
#include "platform/stringtable.h"
#include "tabletest.h"
#include "tests/common/files.h"

using namespace Qt::StringLiterals;

namespace {
using Rows = std::vector<std::vector<QString>>;

class CsvTest : public TableTest {};

TEST_F(CsvTest, ReadsQuotingAndLineCases)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        Rows want;
    };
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
        EXPECT_TRUE(t->GetRowCheck(0)) << c.name;
        EXPECT_FALSE(t->HasHeaderRow()) << c.name;
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
}

TEST_F(CsvTest, WritesQuotedFieldsAndReadsThemBack)
{
    Fill(*m_table, {{"a,b", "say \"hi\"", "l1\r\nl2"}, {"", "only\nLF", "ｱｲｳ漢字"}});
    ASSERT_TRUE(m_table->WriteFile(Path("w.csv")));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], LoadResString(62035));
    QByteArray want = "\"a,b\",\"say \"\"hi\"\"\",\"l1\nl2\"\r\n,\"only\nLF\"," + toAnsi(QStringLiteral(u"ｱｲｳ漢字")) + "\r\n";
    EXPECT_EQ(ReadAll(Path("w.csv")), want);

    auto back = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(back->ReadFile(Path("w.csv"), -1));
    EXPECT_EQ(Cells(*back), (Rows{{"a,b", "say \"hi\"", "l1\r\nl2"}, {"", "only\r\nLF", u"ｱｲｳ漢字"_s}}));
}

TEST_F(CsvTest, DecliningTheLossWarningWritesNothing)
{
    Fill(*m_table, {{"x"}});
    WriteAll(Path("keep.csv"), "old\r\n");
    m_answers = {IDNO};
    EXPECT_TRUE(m_table->WriteCsv(Path("keep.csv")));
    EXPECT_EQ(ReadAll(Path("keep.csv")), QByteArray("old\r\n"));
}

TEST_F(CsvTest, CodePage932AndUtf8FilesReadAlike)
{
    const QString text = QStringLiteral(u"山田,太郎\r\nｶﾀｶﾅ,①\r\n");
    const Rows want = {{u"山田"_s, u"太郎"_s}, {u"ｶﾀｶﾅ"_s, u"①"_s}};
    const QByteArray files[] = {toAnsi(text), text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8()};
    for (const QByteArray& bytes : files) {
        WriteAll(Path("e.csv"), bytes);
        auto t = CTable::CreateDetached(nullptr);
        ASSERT_TRUE(t->ReadCsv(Path("e.csv")));
        EXPECT_EQ(Cells(*t), want) << bytes.toHex().toStdString();
    }
}

TEST_F(CsvTest, CharacterOutsideCodePage932IsWrittenAsQuestionMarkWithAWarning)
{
    Fill(*m_table, {{u"𠮷野家"_s, "ok"}});
    ASSERT_TRUE(m_table->WriteCsv(Path("y.csv")));
    EXPECT_EQ(ReadAll(Path("y.csv")), "?" + toAnsi(QStringLiteral(u"野家")) + ",ok\r\n");
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[1], LoadResString(62901));
}

TEST_F(CsvTest, FilesOverTheLimitsAreRefusedWithNothingChanged)
{
    Fill(*m_table, {{"keep"}});
    QByteArray rows;
    for (int i = 0; i < 65536; ++i)
        rows += "x\r\n";
    QByteArray wide = QByteArray(259, ',') + "\r\n";  // 260 columns
    const std::pair<QByteArray, UINT> cases[] = {{rows, 61691}, {wide, 61692}};
    for (const auto& [bytes, id] : cases) {
        m_messages.clear();
        WriteAll(Path("big.csv"), bytes);
        EXPECT_FALSE(m_table->ReadCsv(Path("big.csv")));
        EXPECT_EQ(m_messages, QStringList{LoadResString(id)});
        EXPECT_EQ(Cells(*m_table), (Rows{{"keep"}}));
    }
    // Exactly at the limits is fine.
    WriteAll(Path("max.csv"), QByteArray(258, ',') + "\r\n");
    EXPECT_TRUE(m_table->ReadCsv(Path("max.csv")));
    EXPECT_EQ(m_table->GetColCount(), 259);
}

TEST_F(CsvTest, EmptyFilesAndFilesWithoutLinesAreRefused)
{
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
    EXPECT_FALSE(m_table->ReadFile(Path("missing.csv"), -1));
    EXPECT_FALSE(m_table->ReadFile(Path("x.txt"), -1));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(CsvTest, ProgressRunsToTheEndAndCancelStopsTheLoad)
{
    WriteAll(Path("p.csv"), "a\r\nb\r\n");
    QList<int> seen;
    m_table->SetLoadProgress([&](int p) {
        seen << p;
        return TRUE;
    });
    ASSERT_TRUE(m_table->ReadFile(Path("p.csv"), -1));
    EXPECT_EQ(seen.first(), 0);
    EXPECT_EQ(seen.last(), 101);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    seen.clear();
    m_table->SetLoadProgress([&](int p) {
        seen << p;
        return p < 50 ? TRUE : FALSE;
    });
    EXPECT_FALSE(m_table->ReadFile(Path("p.csv"), -1));
    EXPECT_TRUE(m_table->WasLoadCancelled());
    EXPECT_EQ(seen.last(), -1);
}

} // namespace
