// Excel 97-2003 workbooks: our writer read back by our reader, workbooks written
// by LibreOffice Calc, files that are not workbooks, and the format's limits.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/xls/xlsfile.h"
#include "tests/common/files.h"
#include "xls_test_util.h"
#include "tests/common/needs.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The export's last step before its file takes the target's place is to
// flush it to the disk; a child process that sets this dies right there, as
// a save killed just before the rename.
static volatile bool g_dieOnSync = false;
extern "C" int fsync(int fd)
{
    if (g_dieOnSync)
        ::raise(SIGKILL);
    return ::fdatasync(fd);
}

using xls::Result;
using namespace Qt::Literals::StringLiterals;

namespace {

QString Data(const char* name) { return QStringLiteral(ORV_TEST_DATA_DIR "/") + QString::fromUtf8(name); }

TestCell T(const QString& s) { return {s, false}; }
TestCell N(const char* s) { return {QString::fromLatin1(s), true}; }

Result RoundTrip(const QString& path, int cols, int rows, const CellMap& in, MapSink* out)
{
    const Result w = xls::ExportWorkbook(path, MapSource(cols, rows, in));
    if (w != Result::Ok)
        return w;
    return xls::ImportSheet(path, 0, *out);
}

// The used size a map of cells spans.
std::pair<int, int> Extent(const CellMap& cells)
{
    int c = 0, r = 0;
    for (const auto& [rc, cell] : cells) {
        r = std::max(r, rc.first + 1);
        c = std::max(c, rc.second + 1);
    }
    return {c, r};
}

class XlsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(XlsTest, RoundTripKeepsTextsNumbersAndEmptyCells)
{
    const CellMap in = {
        {{0, 0}, T(u"漢字かなカナ"_s)},
        {{0, 1}, T(u"ﾊﾝｶｸｶﾀｶﾅ"_s)},
        {{0, 2}, T(u"①②㈱"_s)},
        {{0, 3}, T(u"𠮷野家"_s)},      // outside code page 932
        {{0, 4}, T(u"café"_s)},        // Latin-1, stored one byte per character
        {{1, 0}, N("2.5")},
        {{1, 1}, N("1234")},
        {{1, 2}, N("-1234.5")},
        {{1, 3}, N("120000")},
        {{1, 4}, N("0.1")},
        {{2, 0}, T(u"2.5"_s)},         // a number text in a text cell stays text
        {{2, 2}, T(u"行\n改行"_s)},
        {{4, 5}, T(u"end"_s)},         // row 3 and column 5 elsewhere empty
    };
    MapSink out;
    ASSERT_EQ(RoundTrip(Path("a.xls"), 6, 5, in, &out), Result::Ok);
    EXPECT_TRUE(xls::IsWorkbook(Path("a.xls")));
    QStringList names;
    ASSERT_EQ(xls::GetSheetNames(Path("a.xls"), &names), Result::Ok);
    EXPECT_EQ(names, QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(out.sizeCalls, 1);
    EXPECT_EQ(out.cols, 6);
    EXPECT_EQ(out.rows, 5);
    EXPECT_EQ(out.cells, in);
    EXPECT_EQ(out.values, (std::vector<double>{2.5, 1234, -1234.5, 120000, 0.1}));
}

TEST_F(XlsTest, NumbersAreWrittenPlainly)
{
    const std::pair<double, const char*> cases[] = {
        {2.5, "2.5"}, {1234, "1234"}, {-1234.5, "-1234.5"}, {120000, "120000"}, {1.2e5, "120000"},
        {0.001, "0.001"}, {1e-7, "0.0000001"}, {1e20, "100000000000000000000"}, {-0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"}, {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(xls::FormatNumber(v), QString::fromLatin1(text)) << text;
        EXPECT_EQ(xls::FormatNumber(v).toDouble(), v) << text;
    }
}

TEST_F(XlsTest, NumericCellsThatAreNoNumbersStayText)
{
    const CellMap in = {{{0, 0}, N("1,234")}, {{0, 1}, N("abc")}, {{0, 2}, N("1e3")}, {{0, 3}, N("inf")}};
    MapSink out;
    ASSERT_EQ(RoundTrip(Path("n.xls"), 4, 1, in, &out), Result::Ok);
    const CellMap want = {{{0, 0}, T(u"1,234"_s)}, {{0, 1}, T(u"abc"_s)}, {{0, 2}, N("1000")}, {{0, 3}, T(u"inf"_s)}};
    EXPECT_EQ(out.cells, want);
}

// Strings of many lengths, wide and narrow, so that both kinds and surrogate
// pairs fall on the SST's CONTINUE boundaries; long texts span a boundary,
// the longest (wide, 32767 units) five records.
TEST_F(XlsTest, LongTextsCrossContinueBoundaries)
{
    CellMap in;
    const QString pieces[] = {u"あいうえお漢字"_s, u"abcdefg"_s, u"𠮷"_s, u"ｱｲｳ①"_s};
    int row = 0;
    for (int i = 0; i < 1500; ++i) {
        QString s = QString::number(i) + QLatin1Char(':');
        const QString& p = pieces[i % 4];
        while (s.size() < 3 + (i * 7) % 97)
            s += p;
        in[{row++, i % 3}] = T(s);
    }
    QString longText;
    while (longText.size() < 4000)
        longText += u"長い文章𠮷ｶﾅabc"_s;
    in[{row++, 0}] = T(longText);
    in[{row++, 1}] = T(QString(8000, u'x'));
    in[{row++, 2}] = T(QString(xls::kMaxCellText - 1, u'字') + u'x');
    const auto [cols, rows] = Extent(in);
    MapSink out;
    ASSERT_EQ(RoundTrip(Path("long.xls"), cols, rows, in, &out), Result::Ok);
    EXPECT_EQ(out.cells.size(), in.size());
    for (const auto& [rc, cell] : in)
        ASSERT_EQ(out.cells[rc].text, cell.text) << "row " << rc.first;
}

TEST_F(XlsTest, RepeatedTextsShareOneString)
{
    CellMap in;
    for (int r = 0; r < 200; ++r)
        in[{r, 0}] = T(u"同じ"_s);
    MapSink out;
    ASSERT_EQ(RoundTrip(Path("same.xls"), 1, 200, in, &out), Result::Ok);
    EXPECT_EQ(out.cells, in);
    CellMap distinct;
    for (int r = 0; r < 200; ++r)
        distinct[{r, 0}] = T(u"違う%1"_s.arg(r, 3, 10, QLatin1Char('0')));
    ASSERT_EQ(xls::ExportWorkbook(Path("distinct.xls"), MapSource(1, 200, distinct)), Result::Ok);
    // One string in the table, 200 references to it.
    EXPECT_GT(ReadCompoundStream(Path("distinct.xls"), "Workbook").size(),
              ReadCompoundStream(Path("same.xls"), "Workbook").size() + 199 * 10);
}

// The export goes over the cells there are: a few cells in a full-size sheet
// are not looked for in every row and column. Asking every cell instead
// gives the same workbook.
TEST_F(XlsTest, ExportWalksOnlyTheCellsThereAre)
{
    const CellMap in = {{{0, 0}, T(u"同じ"_s)},   {{7, 3}, N("42")},         {{300, 255}, T(u"同じ"_s)},
                        {{65534, 1}, T(u"末尾"_s)}, {{65534, 200}, T(u"同じ"_s)}, {{20000, 9}, N("x")}};
    const MapSource walked(256, 65535, in);
    ASSERT_EQ(xls::ExportWorkbook(Path("walked.xls"), walked), Result::Ok);
    // Only the repeated text is looked at again, to compare it.
    EXPECT_LE(walked.asked, 2);

    class AskEveryCell : public MapSource {
    public:
        using MapSource::MapSource;
        void ForEachCell(const CellVisit& visit) const override { xls::CellSource::ForEachCell(visit); }
    };
    const AskEveryCell asking(256, 65535, in);
    ASSERT_EQ(xls::ExportWorkbook(Path("asked.xls"), asking), Result::Ok);
    EXPECT_GE(asking.asked, 65535 * 256);
    EXPECT_EQ(ReadCompoundStream(Path("walked.xls"), "Workbook"), ReadCompoundStream(Path("asked.xls"), "Workbook"));
    MapSink out;
    ASSERT_EQ(xls::ImportSheet(Path("walked.xls"), 0, out), Result::Ok);
    CellMap want = in;
    want[{20000, 9}] = T(u"x"_s);
    EXPECT_EQ(out.cells, want);
}

TEST_F(XlsTest, FullHeightSheet)
{
    CellMap in;
    for (int r = 0; r < 65535; r += 97)
        in[{r, r % 2}] = r % 2 ? N(QByteArray::number(r).constData()) : T(QString::number(r));
    in[{65534, 255}] = T(u"最後"_s);
    MapSink out;
    ASSERT_EQ(RoundTrip(Path("tall.xls"), 256, 65535, in, &out), Result::Ok);
    EXPECT_EQ(out.cols, 256);
    EXPECT_EQ(out.rows, 65535);
    EXPECT_EQ(out.cells, in);
}

TEST_F(XlsTest, CellsAwayFromTheFirstRowAndColumn)
{
    const CellMap in = {{{3, 2}, T(u"右下"_s)}, {{5, 4}, N("-0.5")}};
    MapSink out;
    ASSERT_EQ(RoundTrip(Path("corner.xls"), 6, 7, in, &out), Result::Ok);
    EXPECT_EQ(out.cells, in);
    EXPECT_EQ(out.cols, 5);
    EXPECT_EQ(out.rows, 6);
}

TEST_F(XlsTest, EmptyGridGivesAnEmptySheet)
{
    MapSink out;
    ASSERT_EQ(RoundTrip(Path("empty.xls"), 3, 3, {}, &out), Result::Ok);
    EXPECT_EQ(out.cols, 0);
    EXPECT_EQ(out.rows, 0);
    EXPECT_TRUE(out.cells.empty());
}

TEST_F(XlsTest, ExportLimitsAreRefusedAndWriteNothing)
{
    const QString path = Path("keep.xls");
    WriteAll(path, "old contents");
    const QByteArray before = ReadAll(path);
    struct Case {
        int cols, rows;
        CellMap cells;
        QString sheet;
        Result want;
    } cases[] = {
        {257, 1, {{{0, 256}, T(u"x"_s)}}, u"Sheet1"_s, Result::TooManyColumns},
        {1, 65537, {{{65536, 0}, T(u"x"_s)}}, u"Sheet1"_s, Result::TooManyRows},
        {1, 1, {{{0, 0}, T(QString(xls::kMaxCellText + 1, u'a'))}}, u"Sheet1"_s, Result::TextTooLong},
        {1, 1, {}, u"a/b"_s, Result::BadSheetName},
        {1, 1, {}, QString(32, u'a'), Result::BadSheetName},
        {1, 1, {}, QString(), Result::BadSheetName},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xls::ExportWorkbook(path, MapSource(c.cols, c.rows, c.cells), c.sheet), c.want);
        EXPECT_EQ(ReadAll(path), before);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.xls")});
    EXPECT_FALSE(xls::ResultMessage(Result::TooManyColumns).isEmpty());
}

TEST_F(XlsTest, ExportReplacesAnExistingFileAndFailsCleanly)
{
    const QString path = Path("t.xls");
    WriteAll(path, "old");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(xls::ExportWorkbook(path, MapSource(1, 1, {{{0, 0}, T(u"新"_s)}})), Result::Ok);
    MapSink out;
    ASSERT_EQ(xls::ImportSheet(path, 0, out), Result::Ok);
    EXPECT_EQ(out.cells.at({0, 0}).text, u"新"_s);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // the replaced file's permissions
    EXPECT_EQ(xls::ExportWorkbook(Path("no/such/folder/t.xls"), MapSource(1, 1, {})), Result::WriteFailed);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.xls")});
}

// A save killed before its file is in place leaves the folder as it was:
// the old file unchanged, no temporary file beside it.
TEST_F(XlsTest, SaveKilledBeforeTheRenameLeavesNothingBehind)
{
    WriteAll(Path("old.xls"), "old contents");
    CellMap cells;
    for (int r = 0; r < 2000; ++r)
        cells[{r, 0}] = T(QString::number(r) + u"行目"_s);
    const MapSource source(1, 2000, cells);
    for (const char* name : {"old.xls", "new.xls"}) {
        const QString target = Path(name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_dieOnSync = true;
            xls::ExportWorkbook(target, source);
            _exit(0); // not reached while the export flushes its file
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << name;
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"old.xls"_s}) << name;
        EXPECT_EQ(ReadAll(Path("old.xls")), "old contents");
    }
    // Unhindered, the same export replaces the file.
    ASSERT_EQ(xls::ExportWorkbook(Path("old.xls"), source), Result::Ok);
    MapSink out;
    ASSERT_EQ(xls::ImportSheet(Path("old.xls"), 0, out), Result::Ok);
    EXPECT_EQ(out.cells, cells);
}

TEST_F(XlsTest, SheetNameIsWritten)
{
    ASSERT_EQ(xls::ExportWorkbook(Path("s.xls"), MapSource(1, 1, {}), u"表ﾃﾞｰﾀ"_s), Result::Ok);
    QStringList names;
    ASSERT_EQ(xls::GetSheetNames(Path("s.xls"), &names), Result::Ok);
    EXPECT_EQ(names, QStringList{u"表ﾃﾞｰﾀ"_s});
}

// Workbooks LibreOffice Calc wrote from peer.csv (Japanese locale, special
// numbers detected) and from sheets3.fods.
TEST_F(XlsTest, ReadsWorkbookWrittenByLibreOffice)
{
    const QString path = Data("peer.xls");
    ASSERT_TRUE(xls::IsWorkbook(path));
    QStringList names;
    ASSERT_EQ(xls::GetSheetNames(path, &names), Result::Ok);
    EXPECT_EQ(names, QStringList{QStringLiteral("peer")});
    MapSink out;
    ASSERT_EQ(xls::ImportSheet(path, 0, out), Result::Ok);
    EXPECT_EQ(out.cols, 6);
    EXPECT_EQ(out.rows, 6);
    const CellMap want = {
        {{0, 0}, T(u"名前"_s)}, {{0, 1}, T(u"数量"_s)}, {{0, 2}, T(u"単価"_s)},
        {{0, 3}, T(u"日付"_s)}, {{0, 4}, T(u"時刻"_s)}, {{0, 5}, T(u"備考"_s)},
        {{1, 0}, T(u"山田太郎"_s)}, {{1, 1}, N("3")}, {{1, 2}, N("2.5")},
        {{1, 3}, T(u"2010/05/18"_s)}, {{1, 4}, T(u"13:05:00"_s)}, {{1, 5}, T(u"ｶﾀｶﾅ①"_s)},
        {{2, 0}, T(u"ｽｽﾞｷ"_s)}, {{2, 1}, N("1234")}, {{2, 2}, N("-1234.5")},
        {{2, 3}, T(u"2024/01/05"_s)}, {{2, 4}, T(u"08:30:15"_s)}, {{2, 5}, T(u"𠮷野家"_s)},
        {{3, 0}, T(u"abc"_s)}, {{3, 1}, N("120000")}, {{3, 2}, N("0.001")},
        {{3, 3}, T(u"2010/05/18 13:05:00"_s)}, {{3, 5}, T(u"a,b"_s)},
        {{5, 0}, T(u"last"_s)}, {{5, 1}, N("-7")}, {{5, 2}, N("100000000000000000000")},
        {{5, 5}, T(u"末尾"_s)},
    };
    EXPECT_EQ(out.cells, want);
}

TEST_F(XlsTest, ListsSheetsInWorkbookOrder)
{
    QStringList names;
    ASSERT_EQ(xls::GetSheetNames(Data("sheets3.xls"), &names), Result::Ok);
    EXPECT_EQ(names, (QStringList{u"売上"_s, u"Data 2"_s, u"ｼｰﾄ3"_s}));
    const std::pair<int, CellMap> sheets[] = {
        {0, {{{0, 0}, T(u"一枚目"_s)}}},
        {1, {{{0, 1}, N("42")}}},
        {2, {{{0, 0}, T(u"三枚目"_s)}, {{1, 0}, T(u"x"_s)}}},
    };
    for (const auto& [index, want] : sheets) {
        MapSink out;
        ASSERT_EQ(xls::ImportSheet(Data("sheets3.xls"), index, out), Result::Ok);
        EXPECT_EQ(out.cells, want) << index;
        EXPECT_EQ(std::make_pair(out.cols, out.rows), Extent(want)) << index;
    }
    MapSink out;
    EXPECT_EQ(xls::ImportSheet(Data("sheets3.xls"), 3, out), Result::BadSheetIndex);
    EXPECT_EQ(xls::ImportSheet(Data("sheets3.xls"), -1, out), Result::BadSheetIndex);
    EXPECT_EQ(out.sizeCalls, 0);
}

// Formula cells give their last results. A percentage is its value; a truth
// value arrives as 1.
TEST_F(XlsTest, FormulaCellsGiveTheirLastResult)
{
    MapSink out;
    ASSERT_EQ(xls::ImportSheet(Data("formula.xls"), 0, out), Result::Ok);
    const CellMap want = {{{0, 0}, N("2")}, {{0, 1}, N("7")}, {{0, 3}, N("1")}, {{0, 4}, N("0.5")}};
    EXPECT_EQ(out.cells, want);
    EXPECT_EQ(out.cols, 5);
}

TEST_F(XlsTest, OpenWorkbookImportsSeveralSheets)
{
    xls::Workbook book;
    EXPECT_EQ(book.ImportSheet(0, *std::make_unique<MapSink>()), Result::BadSheetIndex);
    ASSERT_EQ(book.Open(Data("sheets3.xls")), Result::Ok);
    EXPECT_EQ(book.SheetNames().size(), 3);
    MapSink third, first;
    ASSERT_EQ(book.ImportSheet(2, third), Result::Ok);
    ASSERT_EQ(book.ImportSheet(0, first), Result::Ok);
    EXPECT_EQ(third.cells.at({1, 0}).text, u"x"_s);
    EXPECT_EQ(first.cells.at({0, 0}).text, u"一枚目"_s);
    EXPECT_EQ(book.Open(Data("peer.csv")), Result::NotWorkbook);
    EXPECT_FALSE(book.IsOpen());
    EXPECT_TRUE(book.SheetNames().isEmpty());
}

// A BIFF8 record.
QByteArray Rec(uint16_t id, const QByteArray& body)
{
    QByteArray r;
    r.append(char(id & 0xFF)).append(char(id >> 8));
    r.append(char(body.size() & 0xFF)).append(char(body.size() >> 8));
    return r + body;
}

QByteArray Le(uint64_t v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

TEST_F(XlsTest, FilesThatAreNoWorkbooks)
{
    const QString csv = Path("csv.xls");
    WriteAll(csv, ReadAll(Data("peer.csv")));
    const QString empty = Path("empty.xls");
    WriteAll(empty, QByteArray());
    // A Word 97 document: a compound file whose main stream is WordDocument.
    const QString doc = Path("word.xls");
    ASSERT_TRUE(WriteCompoundFile(doc, {{"WordDocument", Le(0xA5EC, 2) + Le(0x00C1, 2) + QByteArray(600, '\0')},
                                        {"1Table", QByteArray(600, '\0')}}));
    // An Excel 5.0 workbook stream (BIFF5): not the 97-2003 format.
    const QString biff5 = Path("biff5.xls");
    ASSERT_TRUE(WriteCompoundFile(biff5, {{"Workbook", Rec(0x0809, Le(0x0500, 2) + Le(5, 2) + Le(0, 4)) + Rec(0x000A, {})}}));
    for (const QString& p : {csv, empty, doc, biff5, Path("missing.xls")}) {
        EXPECT_FALSE(xls::IsWorkbook(p)) << p.toStdString();
        QStringList names{QStringLiteral("stale")};
        EXPECT_EQ(xls::GetSheetNames(p, &names), Result::NotWorkbook) << p.toStdString();
        EXPECT_TRUE(names.isEmpty());
        MapSink out;
        EXPECT_EQ(xls::ImportSheet(p, 0, out), Result::NotWorkbook) << p.toStdString();
        EXPECT_EQ(out.sizeCalls, 0);
    }
}

TEST_F(XlsTest, TruncatedWorkbookFailsWithoutACrash)
{
    const QByteArray whole = ReadAll(Data("peer.xls"));
    MapSink full;
    ASSERT_EQ(xls::ImportSheet(Data("peer.xls"), 0, full), Result::Ok);
    for (int len = 0; len < whole.size(); len += 256) {
        const QString p = Path("cut.xls");
        WriteAll(p, whole.left(len));
        QStringList names;
        xls::GetSheetNames(p, &names);
        MapSink out;
        // Cut off only the compound file's unused tail, the sheet may still be
        // whole; otherwise the import fails and gives nothing.
        if (xls::ImportSheet(p, 0, out) == Result::Ok) {
            EXPECT_EQ(out.cells, full.cells) << len;
        } else {
            EXPECT_EQ(out.sizeCalls, 0) << len;
        }
    }
}

// Workbook streams whose counts or offsets point outside: refused by our checks.
QByteArray Bof(int dt) { return Rec(0x0809, Le(0x0600, 2) + Le(dt, 2) + Le(0x0DBB, 2) + Le(0x07CC, 2) + Le(0, 4) + Le(6, 4)); }

// Two worksheets that declare 65536 x 256 cells each and hold none.
QByteArray TwoFullSheets()
{
    const QByteArray sheet = Bof(0x10) + Rec(0x0200, Le(0, 4) + Le(65536, 4) + Le(0, 2) + Le(256, 2) + Le(0, 2)) + Rec(0x000A, {});
    auto entry = [](uint32_t off) { return Rec(0x0085, Le(off, 4) + Le(0, 2) + Le(1, 1) + Le(0, 1) + "S"); };
    const int globals = int((Bof(5) + entry(0) + entry(0) + Rec(0x000A, {})).size());
    return Bof(5) + entry(globals) + entry(globals + sheet.size()) + Rec(0x000A, {}) + sheet + sheet;
}

TEST_F(XlsTest, DamagedRecordsAreRefused)
{
    const QByteArray bof = Bof(5);
    const QByteArray sheetBof = Bof(0x10);
    const QByteArray eof = Rec(0x000A, {});
    auto sheetRec = [](uint32_t off) { return Rec(0x0085, Le(off, 4) + Le(0, 2) + Le(6, 1) + Le(0, 1) + "Sheet1"); };
    auto dims = [](uint32_t r1, uint16_t c1) { return Rec(0x0200, Le(0, 4) + Le(r1, 4) + Le(0, 2) + Le(c1, 2) + Le(0, 2)); };
    auto book = [&](uint32_t off, const QByteArray& sheet) {
        const QByteArray globals = bof + sheetRec(off) + eof;
        return globals + sheet;
    };
    const int globalsSize = int((bof + sheetRec(0) + eof).size());
    // The good one first, to show the damage alone makes the difference.
    const QByteArray good = book(globalsSize, sheetBof + dims(1, 1) + Rec(0x0203, Le(0, 2) + Le(0, 2) + Le(15, 2) + Le(0x4004000000000000, 8)) + eof);
    const QString goodPath = Path("good.xls");
    ASSERT_TRUE(WriteCompoundFile(goodPath, {{"Workbook", good}}));
    MapSink ok;
    ASSERT_EQ(xls::ImportSheet(goodPath, 0, ok), Result::Ok);
    EXPECT_EQ(ok.cells, (CellMap{{{0, 0}, N("2.5")}}));

    const QByteArray bad[] = {
        book(globalsSize + 7, sheetBof + dims(1, 1) + eof),         // sheet offset not at a BOF
        book(0x7FFFFFFF, sheetBof + dims(1, 1) + eof),              // sheet offset past the stream
        book(globalsSize, sheetBof + dims(1, 1)),                   // sheet without EOF
        book(globalsSize, sheetBof + dims(1, 1) + eof).left(globalsSize + 30), // a record cut short
        bof + Rec(0x0085, Le(0, 4) + Le(0, 2) + Le(200, 1) + Le(0, 1)) + eof, // sheet name longer than its record
        bof + sheetRec(globalsSize + 12) + Rec(0x00FC, Le(1, 4) + Le(0xFFFFFFF, 4)) + eof +
            sheetBof + dims(1, 1) + eof, // more shared strings than bytes
        book(globalsSize, sheetBof + dims(1, 1) + Rec(0x0006, Le(0, 8)) + eof), // a formula cut short
        book(globalsSize, sheetBof + dims(1, 1) + Rec(0x0204, Le(0, 6) + Le(50, 2) + Le(0, 1) + "abc") + eof), // text past its cell
    };
    for (const QByteArray& b : bad) {
        const QString p = Path("bad.xls");
        ASSERT_TRUE(WriteCompoundFile(p, {{"Workbook", b}}));
        EXPECT_TRUE(xls::IsWorkbook(p));
        QStringList names;
        EXPECT_EQ(xls::GetSheetNames(p, &names), Result::Damaged);
        MapSink out;
        EXPECT_EQ(xls::ImportSheet(p, 0, out), Result::Damaged);
        EXPECT_EQ(out.sizeCalls, 0);
    }
}

// Shared strings as other writers split them: formatting runs and extra
// data that go on in the next record, characters that go on wide after
// narrow ones, a wide character on each side of a boundary.
TEST_F(XlsTest, SharedStringsSplitAnywhereTheFormatAllows)
{
    const auto wide = [](const QString& s) {
        QByteArray b;
        for (QChar c : s)
            b += Le(c.unicode(), 2);
        return b;
    };
    const QByteArray sst = Rec(0x00FC, Le(4, 4) + Le(4, 4) + Le(3, 2) + Le(0x08, 1) + Le(2, 2) + "abc" + QByteArray(5, '\1')) +
                           Rec(0x003C, QByteArray(3, '\1') + Le(2, 2) + Le(0x01, 1) + wide(u"日"_s)) +
                           Rec(0x003C, Le(0x01, 1) + wide(u"本"_s) + Le(4, 2) + Le(0x00, 1) + "ab") +
                           Rec(0x003C, Le(0x01, 1) + wide(u"漢字"_s) + Le(3, 2) + Le(0x04, 1) + Le(5, 4) + "end" + "xx") +
                           Rec(0x003C, "xxx");
    const QByteArray eof = Rec(0x000A, {});
    auto sheetRec = [](uint32_t off) { return Rec(0x0085, Le(off, 4) + Le(0, 2) + Le(1, 1) + Le(0, 1) + "S"); };
    const int globals = int((Bof(5) + sst + sheetRec(0) + eof).size());
    QByteArray cells;
    for (int i = 0; i < 4; ++i)
        cells += Rec(0x00FD, Le(i, 2) + Le(0, 2) + Le(15, 2) + Le(i, 4));
    const QString path = Path("split.xls");
    ASSERT_TRUE(WriteCompoundFile(path, {{"Workbook", Bof(5) + sst + sheetRec(globals) + eof + Bof(0x10) + cells + eof}}));
    MapSink out;
    ASSERT_EQ(xls::ImportSheet(path, 0, out), Result::Ok);
    EXPECT_EQ(out.cells, (CellMap{{{0, 0}, T(u"abc"_s)}, {{1, 0}, T(u"日本"_s)}, {{2, 0}, T(u"ab漢字"_s)}, {{3, 0}, T(u"end"_s)}}));

    // Strings the table counts that its records do not hold, or half a
    // wide character before a boundary, are damage.
    const QByteArray damaged[] = {
        Rec(0x00FC, Le(2, 4) + Le(2, 4) + Le(1, 2) + Le(0, 1) + "a"),
        Rec(0x00FC, Le(1, 4) + Le(1, 4) + Le(2, 2) + Le(1, 1) + "x") + Rec(0x003C, Le(1, 1) + "yz"),
    };
    for (const QByteArray& bad : damaged) {
        const int at = int((Bof(5) + bad + sheetRec(0) + eof).size());
        ASSERT_TRUE(WriteCompoundFile(path, {{"Workbook", Bof(5) + bad + sheetRec(at) + eof + Bof(0x10) + eof}}));
        MapSink none;
        EXPECT_EQ(xls::ImportSheet(path, 0, none), Result::Damaged);
        EXPECT_EQ(none.sizeCalls, 0);
    }
}

// Numbers under a date or time format arrive as the spreadsheet shows them;
// others, and serials no date can show, as numbers. The 1900 system counts a
// 29 February 1900, so its serials from 61 on are a day late against the
// calendar; 2100 is no leap year. RK, MULRK and BOOLERR cells too.
TEST_F(XlsTest, NumbersShowAsTheirFormatsSay)
{
    const QByteArray eof = Rec(0x000A, {});
    auto entry = [](uint32_t off) { return Rec(0x0085, Le(off, 4) + Le(0, 2) + Le(1, 1) + Le(0, 1) + "S"); };
    auto format = [](int id, const QString& code) {
        QByteArray chars = QByteArray(reinterpret_cast<const char*>(code.utf16()), code.size() * 2);
        return Rec(0x041E, Le(id, 2) + Le(code.size(), 2) + Le(1, 1) + chars);
    };
    auto xf = [](int fmt) { return Rec(0x00E0, Le(0, 2) + Le(fmt, 2) + QByteArray(16, '\0')); };
    const QByteArray formats = format(164, u"yyyy\"年\"m\"月\"d\"日\""_s) + format(165, u"#,##0.00_);[Red](#,##0.00)"_s) +
                               format(166, u"mm:ss"_s) + format(167, u"\"d\"0"_s);
    //                  0      1       2       3       4        5        6        7        8
    const int xfs[] = {0, 14, 22, 20, 164, 165, 166, 167, 31};
    QByteArray xfRecs;
    for (int f : xfs)
        xfRecs += xf(f);
    auto number = [](int row, int x, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return Rec(0x0203, Le(row, 2) + Le(0, 2) + Le(x, 2) + Le(bits, 8));
    };
    struct Case {
        int xf;
        double value;
        TestCell want;
    } cases[] = {
        {1, 59, T(u"1900/02/28"_s)}, {1, 60, T(u"1900/02/29"_s)}, {1, 61, T(u"1900/03/01"_s)},
        {1, 73109, T(u"2100/02/28"_s)}, {1, 73110, T(u"2100/03/01"_s)}, {1, 2958465, T(u"9999/12/31"_s)},
        {1, 2958466, N("2958466")}, {1, -1, N("-1")},
        {2, 40316 + 47100 / 86400.0, T(u"2010/05/18 13:05:00"_s)}, {2, 40316.99999999, T(u"2010/05/19 00:00:00"_s)},
        {3, 0.75, T(u"18:00:00"_s)}, {4, 40316, T(u"2010/05/18"_s)}, {5, 1234.5, N("1234.5")},
        {6, 0.5, T(u"12:00:00"_s)}, {7, 3, N("3")}, {8, 40316, T(u"2010/05/18"_s)}, {0, 40316, N("40316")},
    };
    QByteArray cells;
    CellMap want;
    int row = 0;
    for (const Case& c : cases) {
        cells += number(row, c.xf, c.value);
        want[{row++, 0}] = c.want;
    }
    // RK: an integer, a hundredth of an integer, a double's high bits (2.5)
    cells += Rec(0x027E, Le(row, 2) + Le(0, 2) + Le(0, 2) + Le((42u << 2) | 2, 4));
    want[{row++, 0}] = N("42");
    cells += Rec(0x027E, Le(row, 2) + Le(0, 2) + Le(0, 2) + Le((123u << 2) | 3, 4));
    want[{row++, 0}] = N("1.23");
    cells += Rec(0x00BD, Le(row, 2) + Le(0, 2) + Le(0, 2) + Le(0x40040000, 4) + Le(1, 2) + Le((40316u << 2) | 2, 4) + Le(1, 2));
    want[{row, 0}] = N("2.5");
    want[{row++, 1}] = T(u"2010/05/18"_s);
    cells += Rec(0x0205, Le(row, 2) + Le(0, 2) + Le(0, 2) + Le(1, 1) + Le(0, 1));
    want[{row++, 0}] = N("1");
    cells += Rec(0x0205, Le(row, 2) + Le(0, 2) + Le(0, 2) + Le(0x07, 1) + Le(1, 1));
    want[{row++, 0}] = T(u"#DIV/0!"_s);
    const QByteArray head = Bof(5) + formats + xfRecs;
    const int globals = int((head + entry(0) + eof).size());
    const QString path = Path("formats.xls");
    ASSERT_TRUE(WriteCompoundFile(path, {{"Workbook", head + entry(globals) + eof + Bof(0x10) + cells + eof}}));
    MapSink out;
    ASSERT_EQ(xls::ImportSheet(path, 0, out), Result::Ok);
    for (const auto& [rc, cell] : want) {
        auto it = out.cells.find(rc);
        ASSERT_NE(it, out.cells.end()) << rc.first;
        EXPECT_EQ(it->second, cell) << rc.first << " " << it->second.text.toStdString();
    }
    EXPECT_EQ(out.cells.size(), want.size());

    // The 1904 system counts from 1904-01-01.
    const QByteArray head1904 = Bof(5) + Rec(0x0022, Le(1, 2)) + xfRecs;
    const int globals1904 = int((head1904 + entry(0) + eof).size());
    ASSERT_TRUE(WriteCompoundFile(path, {{"Workbook", head1904 + entry(globals1904) + eof + Bof(0x10) + number(0, 1, 38854) +
                                                          number(1, 2, 0.5) + eof}}));
    MapSink out1904;
    ASSERT_EQ(xls::ImportSheet(path, 0, out1904), Result::Ok);
    EXPECT_EQ(out1904.cells, (CellMap{{{0, 0}, T(u"2010/05/18"_s)}, {{1, 0}, T(u"1904/01/01 12:00:00"_s)}}));
}

// A sheet's declared size is only a declaration: beyond the format or full
// sheets from a few bytes, the cells that are there import and nothing more
// is set aside.
TEST_F(XlsTest, DeclaredSizesAreNotTheCells)
{
    const QByteArray eof = Rec(0x000A, {});
    auto dims = [](uint32_t r1, uint16_t c1) { return Rec(0x0200, Le(0, 4) + Le(r1, 4) + Le(0, 2) + Le(c1, 2) + Le(0, 2)); };
    auto entry = [](uint32_t off) { return Rec(0x0085, Le(off, 4) + Le(0, 2) + Le(1, 1) + Le(0, 1) + "S"); };
    const QByteArray number = Rec(0x0203, Le(1, 2) + Le(2, 2) + Le(15, 2) + Le(0x4004000000000000, 8));
    const int globals = int((Bof(5) + entry(0) + eof).size());
    const QByteArray sheets[] = {
        Bof(0x10) + dims(70000, 1) + number + eof, // more rows than the format has
        Bof(0x10) + dims(1, 300) + number + eof,   // more columns than the format has
    };
    for (const QByteArray& sheet : sheets) {
        const QString p = Path("declared.xls");
        ASSERT_TRUE(WriteCompoundFile(p, {{"Workbook", Bof(5) + entry(globals) + eof + sheet}}));
        MapSink out;
        ASSERT_EQ(xls::ImportSheet(p, 0, out), Result::Ok);
        EXPECT_EQ(std::make_pair(out.cols, out.rows), std::make_pair(3, 2));
        EXPECT_EQ(out.cells, (CellMap{{{1, 2}, N("2.5")}}));
    }
    const QString p = Path("full.xls");
    ASSERT_TRUE(WriteCompoundFile(p, {{"Workbook", TwoFullSheets()}}));
    xls::Workbook book;
    ASSERT_EQ(book.Open(p), Result::Ok);
    for (int i = 0; i < 2; ++i) {
        MapSink out;
        ASSERT_EQ(book.ImportSheet(i, out), Result::Ok);
        EXPECT_EQ(std::make_pair(out.cols, out.rows), std::make_pair(0, 0));
        EXPECT_TRUE(out.cells.empty());
    }
}

// A formula's cached text stands in the STRING record after it, an error as
// its code; both import as the spreadsheet shows them, not as 0 or nothing.
TEST_F(XlsTest, FormulaTextAndErrorResultsImportAsShown)
{
    const QByteArray eof = Rec(0x000A, {});
    auto formula = [](int col, const QByteArray& result) {
        // row, column, XF, result, flags, cache, then the expression (an integer)
        return Rec(0x0006, Le(0, 2) + Le(col, 2) + Le(15, 2) + result + Le(0, 2) + Le(0, 4) + Le(3, 2) + Le(0x1E, 1) +
                               Le(1, 2));
    };
    auto special = [](int kind, int value) { return Le(kind, 1) + Le(0, 1) + Le(value, 1) + Le(0, 3) + Le(0xFFFF, 2); };
    QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(u"計算"), 4);
    const QByteArray cells = formula(0, special(0, 0)) + Rec(0x0207, Le(2, 2) + Le(1, 1) + text) +
                             formula(1, special(2, 0x07)) + formula(2, special(2, 0x2A)) +
                             formula(3, Le(0x4018000000000000, 8));
    const QByteArray sheet = Bof(0x10) + Rec(0x0200, Le(0, 4) + Le(1, 4) + Le(0, 2) + Le(4, 2) + Le(0, 2)) + cells + eof;
    auto entry = [](uint32_t off) { return Rec(0x0085, Le(off, 4) + Le(0, 2) + Le(1, 1) + Le(0, 1) + "S"); };
    const int globals = int((Bof(5) + entry(0) + eof).size());
    const QString path = Path("results.xls");
    ASSERT_TRUE(WriteCompoundFile(path, {{"Workbook", Bof(5) + entry(globals) + eof + sheet}}));
    MapSink out;
    ASSERT_EQ(xls::ImportSheet(path, 0, out), Result::Ok);
    EXPECT_EQ(out.cells, (CellMap{{{0, 0}, T(u"計算"_s)}, {{0, 1}, T(u"#DIV/0!"_s)}, {{0, 2}, T(u"#N/A"_s)},
                                  {{0, 3}, N("6")}}));
}

// LibreOffice as the peer: our export converted back to CSV gives the same
// cells. Needs soffice, which the package list installs.
TEST_F(XlsTest, LibreOfficeReadsOurExport)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ORV_NEED(!soffice.isEmpty(), "soffice is not installed");
    CellMap in = {
        {{0, 0}, T(u"漢字"_s)}, {{0, 1}, T(u"ﾊﾝｶｸ"_s)}, {{0, 2}, T(u"①"_s)}, {{0, 3}, T(u"𠮷"_s)},
        {{1, 0}, N("2.5")}, {{1, 1}, N("1234")}, {{1, 2}, N("-1234.5")}, {{1, 3}, N("120000")},
        {{3, 3}, T(u"end"_s)},
    };
    QString longText;
    while (longText.size() < 9000)
        longText += u"長文"_s;
    in[{2, 0}] = T(longText);
    in[{2, 1}] = T(QString(20000, u'x')); // spans three CONTINUE records
    const QString xlsPath = Path("lo.xls");
    ASSERT_EQ(xls::ExportWorkbook(xlsPath, MapSource(4, 4, in)), Result::Ok);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                      dir.filePath(QStringLiteral("out")), xlsPath});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString csv = QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("out/lo.csv"))));
    const QString want = u"漢字,ﾊﾝｶｸ,①,𠮷\n2.5,1234,-1234.5,120000\n"_s + longText + u","_s + QString(20000, u'x') +
                         u",,\n,,,end\n"_s;
    EXPECT_EQ(csv, want);
}

} // namespace
