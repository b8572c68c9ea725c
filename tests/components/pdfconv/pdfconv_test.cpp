// The PDF converter on PDFs made here: a plain three-page document, the same
// protected by a user password and by an owner password only (qpdf), and
// damaged files.
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cmath>
#include <csignal>
#include <unistd.h>

#include "components/pdfconv/pdfconv.h"
#include "tests/common/childprocess.h"
#include "tests/common/files.h"
#include "tests/common/needs.h"

namespace {

// Pages of 6 x 4 inches; page n has a black 2 x 1 inch block 1 inch from the
// left and n inches from the top, the rest is left unpainted (transparent).
constexpr double kPageW = 6, kPageH = 4;

std::string u8(const QString& s) { return QFile::encodeName(s).toStdString(); }

struct Bmp {
    int width = 0, height = 0, bitCount = 0, compression = -1;
    int ppm = 0;
    QByteArray data;
    bool ok = false;
    static quint32 le32(const char* p) { return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 | quint32(uchar(p[3])) << 24; }
    explicit Bmp(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        data = f.readAll();
        if (data.size() < 54 || !data.startsWith("BM") || le32(data.constData() + 10) != 54 || le32(data.constData() + 14) != 40)
            return;
        width = int(le32(data.constData() + 18));
        height = int(le32(data.constData() + 22));
        bitCount = uchar(data[28]) | uchar(data[29]) << 8;
        compression = int(le32(data.constData() + 30));
        ppm = int(le32(data.constData() + 38));
        ok = le32(data.constData() + 2) == quint32(data.size()) && data.size() == 54 + stride() * height;
    }
    qint64 stride() const { return (qint64(width) * 3 + 3) & ~3; }
    // Blue, green, red of the pixel at (x, y), y counted from the top.
    QRgb pixel(int x, int y) const
    {
        const char* p = data.constData() + 54 + stride() * (height - 1 - y) + 3 * x;
        return qRgb(uchar(p[2]), uchar(p[1]), uchar(p[0]));
    }
};

class PdfConv : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString plain, userPw, ownerPw, out;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PdfConvSetHelperFolder(QStringLiteral(ORV_BIN_DIR));
        plain = dir.filePath("plain.pdf");
        userPw = dir.filePath("user.pdf");
        ownerPw = dir.filePath("owner.pdf");
        out = dir.filePath("out");
        ASSERT_TRUE(QDir().mkdir(out));
        writePlain(plain);
        ORV_NEED_TOOL("qpdf");
        const QString qpdf = QStandardPaths::findExecutable("qpdf");
        ASSERT_EQ(QProcess::execute(qpdf, {"--encrypt", "user123", "owner456", "256", "--", plain, userPw}), 0);
        ASSERT_EQ(QProcess::execute(qpdf, {"--encrypt", "", "owner456", "256", "--", plain, ownerPw}), 0);
    }

    static void writePlain(const QString& path)
    {
        QPdfWriter w(path);
        w.setResolution(72);
        w.setPageSize(QPageSize(QSizeF(kPageW, kPageH), QPageSize::Inch));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                w.newPage();
            p.fillRect(QRectF(72, 72 * page - 72 + 36, 144, 72), Qt::black);
        }
    }

    int convert(const QString& pdf, int page, int scale, const char* pw1 = "", const char* pw2 = "")
    {
        return _zd_func1(u8(pdf).c_str(), u8(out + "/").c_str(), page, page, 0x301, scale, pw1, pw2, 0, 0);
    }
    QString outputOf(const QString& pdf) const { return PdfConvOutputPath(out + "/", pdf); }
    QStringList outputFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

TEST_F(PdfConv, PageCountWithAndWithoutPasswords)
{
    struct Case {
        const QString* file;
        const char *pw1, *pw2;
        int count;
    } cases[] = {
        {&plain, "", "", 3},
        {&plain, "anything", "else", 3},  // an unprotected file ignores passwords
        {&userPw, "", "", -1},
        {&userPw, "wrong", "", -1},
        {&userPw, "wrong", "wrong", -1},
        {&userPw, "user123", "", 3},
        {&userPw, "", "user123", 3},
        {&userPw, "wrong", "user123", 3},
        {&userPw, "owner456", "owner456", 3},
        {&ownerPw, "", "", 3},
        {&ownerPw, "wrong", "wrong", 3},  // protected against changes only: opens anyway
    };
    for (const Case& c : cases)
        EXPECT_EQ(_zd_func3(u8(*c.file).c_str(), c.pw1, c.pw2), c.count) << c.file->toStdString() << " " << c.pw1 << "/" << c.pw2;
}

TEST_F(PdfConv, PageAtScaleIsOnWhiteAndSized)
{
    // Scales as the program derives them from 50, 96 and 200 dpi.
    for (int scale : {52, 100, 208}) {
        SCOPED_TRACE(scale);
        ASSERT_EQ(convert(plain, 2, scale), 0);
        const Bmp b(outputOf(plain));
        ASSERT_TRUE(b.ok);
        const double dpi = scale * 0.96;
        EXPECT_EQ(b.width, qRound(kPageW * dpi));
        EXPECT_EQ(b.height, qRound(kPageH * dpi));
        EXPECT_EQ(b.bitCount, 24);
        EXPECT_EQ(b.compression, 0);
        EXPECT_NEAR(b.ppm, dpi / 0.0254, 1.0);
        // Page 2: the block spans x 1..3 in, y 1.5..2.5 in; everything else white.
        auto at = [&](double xin, double yin) { return b.pixel(int(xin * dpi), int(yin * dpi)); };
        EXPECT_EQ(at(2, 2), qRgb(0, 0, 0));
        for (auto [x, y] : {std::pair{0.05, 0.05}, {2.0, 1.0}, {2.0, 3.0}, {0.5, 2.0}, {4.0, 2.0}, {5.95, 3.95}})
            EXPECT_EQ(at(x, y), qRgb(255, 255, 255)) << x << "," << y;
        EXPECT_EQ(outputFiles(), QStringList{"plain.bmp"});
        QFile::remove(outputOf(plain));
    }
}

QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& m) { g_messages << m; }

TEST_F(PdfConv, ProtectedPagesNeedAPassword)
{
    g_messages.clear();
    const QtMessageHandler old = qInstallMessageHandler(collect);
    EXPECT_EQ(convert(userPw, 3, 100), kPdfConvPassword);
    EXPECT_EQ(convert(userPw, 3, 100, "wrong", "wrong"), kPdfConvPassword);
    EXPECT_TRUE(outputFiles().isEmpty());

    ASSERT_EQ(convert(userPw, 3, 100, "user123", "user123"), 0);
    const Bmp b(outputOf(userPw));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.pixel(200, 250), qRgb(0, 0, 0));  // page 3: block at y 2.5..3.5 in
    EXPECT_EQ(b.pixel(200, 150), qRgb(255, 255, 255));

    ASSERT_EQ(convert(ownerPw, 1, 100), 0);
    EXPECT_TRUE(Bmp(outputOf(ownerPw)).ok);

    qInstallMessageHandler(old);
    for (const QString& m : g_messages)
        EXPECT_FALSE(m.contains("user123") || m.contains("wrong")) << m.toStdString();
}

TEST_F(PdfConv, NameComesFromTheFileName)
{
    EXPECT_EQ(PdfConvOutputPath("/x/", "/a/b/Doc.PDF"), "/x/Doc.bmp");
    EXPECT_EQ(PdfConvOutputPath("/x", "/a/b/Doc.pdf"), "/x/Doc.bmp");
    EXPECT_EQ(PdfConvOutputPath("/x/", "/a/b/pd"), "");
    EXPECT_EQ(PdfConvOutputPath("/x/", "/a/b/"), "");

    const QString jp = dir.filePath(QString::fromUtf8("請求書.PDF"));
    ASSERT_TRUE(QFile::copy(plain, jp));
    EXPECT_EQ(_zd_func3(u8(jp).c_str(), "", ""), 3);
    // The output folder is taken with or without its trailing separator.
    EXPECT_EQ(_zd_func1(u8(jp).c_str(), u8(out).c_str(), 1, 1, 0x301, 10, "", "", 0, 0), 0);
    EXPECT_EQ(outputFiles(), QStringList{QString::fromUtf8("請求書.bmp")});
}

TEST_F(PdfConv, BadArgumentsAreRefused)
{
    const std::string p = u8(plain), o = u8(out);
    EXPECT_EQ(convert(plain, 0, 100), kPdfConvBadPage);
    EXPECT_EQ(convert(plain, 4, 100), kPdfConvBadPage);
    EXPECT_EQ(_zd_func1(p.c_str(), o.c_str(), 1, 2, 0x301, 100, "", "", 0, 0), kPdfConvBadArgument);
    EXPECT_EQ(_zd_func1(p.c_str(), o.c_str(), 1, 1, 0x300, 100, "", "", 0, 0), kPdfConvBadArgument);
    EXPECT_EQ(_zd_func1(p.c_str(), o.c_str(), 1, 1, 0x301, 0, "", "", 0, 0), kPdfConvBadArgument);
    EXPECT_EQ(_zd_func1(p.c_str(), o.c_str(), 1, 1, 0x301, 1001, "", "", 0, 0), kPdfConvBadArgument);
    EXPECT_EQ(_zd_func1(p.c_str(), u8(out + "/missing").c_str(), 1, 1, 0x301, 100, "", "", 0, 0), kPdfConvBadArgument);
    EXPECT_EQ(_zd_func1(nullptr, o.c_str(), 1, 1, 0x301, 100, "", "", 0, 0), kPdfConvBadArgument);
    EXPECT_EQ(_zd_func1(p.c_str(), nullptr, 1, 1, 0x301, 100, "", "", 0, 0), kPdfConvBadArgument);
    EXPECT_EQ(_zd_func1(p.c_str(), o.c_str(), 1, 1, 0x301, 100, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(_zd_func3(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(_zd_func3(p.c_str(), nullptr, nullptr), 3);
}

TEST_F(PdfConv, DamagedFilesFailCleanly)
{
    const QByteArray good = ReadAll(plain);
    ASSERT_FALSE(good.isEmpty());
    const QByteArray bad[] = {
        good.left(good.size() / 2),
        good.left(40),
        QByteArray(),
        QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"),
        QByteArray(4096, '\xff'),
    };
    // None of them has a page to read: the helper answers (no time-out, no
    // crash) with no pages and no password question, and the page is refused
    // as unreadable with no file written.
    int n = 0;
    for (const QByteArray& bytes : bad) {
        SCOPED_TRACE(n);
        const QString path = dir.filePath(QString("bad%1.pdf").arg(n++));
        ASSERT_TRUE(WriteAll(path, bytes));
        int error = -1;
        EXPECT_EQ(PdfConvCountPages(path, "", "", &error), 0);
        EXPECT_EQ(error, kPdfConvOk);
        EXPECT_FALSE(PdfConvLastCallCrashed());
        EXPECT_EQ(_zd_func3(u8(path).c_str(), "", ""), 0);
        EXPECT_EQ(convert(path, 1, 100), kPdfConvUnreadable);
        EXPECT_FALSE(PdfConvLastCallCrashed());
        EXPECT_FALSE(QFile::exists(outputOf(path)));
    }
    EXPECT_EQ(_zd_func3(u8(dir.filePath("none.pdf")).c_str(), "", ""), 0);
    EXPECT_EQ(convert(dir.filePath("none.pdf"), 1, 100), kPdfConvUnreadable);
    // A directory named like a PDF is no PDF either.
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder.pdf")));
    EXPECT_EQ(_zd_func3(u8(dir.filePath("folder.pdf")).c_str(), "", ""), 0);
}

TEST_F(PdfConv, FailedConversionKeepsAnEarlierFile)
{
    ASSERT_EQ(convert(userPw, 1, 50, "user123", ""), 0);
    const QByteArray before = Bmp(outputOf(userPw)).data;
    EXPECT_EQ(convert(userPw, 1, 100, "wrong", ""), kPdfConvPassword);
    EXPECT_EQ(Bmp(outputOf(userPw)).data, before);
    EXPECT_EQ(outputFiles(), QStringList{"user.bmp"});
}

// data/annotated.pdf: a 4 x 4 inch page with no content of its own and one
// square annotation, 1 inch from the left and bottom and 1 inch wide, whose
// appearance is a black square. Annotations (form fields, stamps) are part of
// the page as a viewer shows it.
TEST_F(PdfConv, AnnotationsArePainted)
{
    const QString pdf = ORV_TEST_DATA_DIR "/annotated.pdf";
    ASSERT_EQ(convert(pdf, 1, 100), 0);
    const Bmp b(outputOf(pdf));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.pixel(144, 240), qRgb(0, 0, 0));
    EXPECT_EQ(b.pixel(144, 144), qRgb(255, 255, 255));
}

} // namespace

namespace {

// A hand-made PDF with correct cross references: catalog 1, the page tree 2,
// pages 3 and 4. kids is the /Kids array of the page tree.
QByteArray handMadePdf(const char* kids)
{
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        QByteArray("<< /Type /Pages /Kids [") + kids + "] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] >>",
    };
    int n = 1;
    for (const QByteArray& o : objects) {
        offsets.append(int(out.size()));
        out += QByteArray::number(n++) + " 0 obj\n" + o + "\nendobj\n";
    }
    const int xref = int(out.size());
    out += "xref\n0 5\n0000000000 65535 f \n";
    for (int off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

TEST_F(PdfConv, PageAtExactResolution)
{
    // 200 dpi is not a whole percentage of 96: the page must still be 200 dpi.
    const QString target = dir.filePath("exact.bmp");
    ASSERT_EQ(PdfConvRenderPage(plain, target, 1, 200.0, "", ""), 0);
    const Bmp b(target);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, 1200);
    EXPECT_EQ(b.height, 800);
    EXPECT_EQ(b.ppm, 7874);  // 200 dpi, which reads back as 200
}

// Qt PDF never returns from loading a file whose page tree lists itself; the
// helper is ended after the time limit, the call fails as timed out, and the
// caller's events kept flowing meanwhile. The calls of one read (the dialog's
// probes, then the page) share the limit, and the same file unchanged is
// refused at once afterwards: the user waits the limit once in all.
TEST_F(PdfConv, SelfListingPageTreeIsRefusedWithinOneLimitInAll)
{
    const QString good = dir.filePath("two.pdf"), loop = dir.filePath("loop.pdf");
    for (auto [path, kids] : {std::pair{good, "3 0 R 4 0 R"}, {loop, "2 0 R 4 0 R"}}) {
        ASSERT_TRUE(WriteAll(path, handMadePdf(kids)));
    }
    ASSERT_EQ(_zd_func3(u8(good).c_str(), "", ""), 2);

    constexpr int kLimit = 2000;
    PdfConvSetTimeLimit(kLimit);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer clock;
    clock.start();
    int error = -1;
    {
        PdfConvReadScope read;
        EXPECT_EQ(PdfConvCountPages(loop, "", "", &error), 0);
        EXPECT_EQ(error, kPdfConvTimedOut);
        EXPECT_EQ(PdfConvCountPages(loop, "", "x", &error), 0);
        EXPECT_EQ(error, kPdfConvTimedOut);
        EXPECT_EQ(convert(loop, 1, 52), kPdfConvTimedOut);
    }
    // The load after the dialog: refused at once.
    EXPECT_EQ(PdfConvRenderPage(loop, dir.filePath("page.bmp"), 1, 96, "", ""), kPdfConvTimedOut);
    const qint64 all = clock.elapsed();
    EXPECT_GE(all, kLimit - 100);
    EXPECT_LT(all, kLimit + 1500);
    EXPECT_GE(ticks, 2);  // the event loop ran while the helper was busy
    EXPECT_FALSE(PdfConvLastCallCrashed());
    // A sound file is not held up by it.
    EXPECT_EQ(_zd_func3(u8(good).c_str(), "", ""), 2);

    // A cancel from an event of the waiting thread ends the wait at once
    // (another file of the same fault: the first is refused already).
    const QString loop2 = dir.filePath("loop2.pdf");
    ASSERT_TRUE(WriteAll(loop2, handMadePdf("2 0 R 3 0 R")));
    PdfConvSetTimeLimit(60000);
    QTimer::singleShot(200, [] { PdfConvCancel(); });
    clock.restart();
    EXPECT_EQ(PdfConvCountPages(loop2, "", "", &error), 0);
    // Cancelled, not timed out: the wait ended long before the limit.
    EXPECT_EQ(error, kPdfConvCancelled);
    EXPECT_LT(clock.elapsed(), 30000);
    PdfConvSetTimeLimit(kPdfConvDefaultTimeLimit);
}

// Run by the test below: waits on the helper for a file it never finishes.
const bool kWaitsRegistered = RegisterChildProcess("wait-on-helper", [] {
    PdfConvSetHelperFolder(QStringLiteral(ORV_BIN_DIR));
    PdfConvSetTimeLimit(120000);
    return PdfConvCountPages(qEnvironmentVariable("ORV_TEST_PDF"), "", "");
});

// The pids of the processes whose parent is pid.
QList<int> ChildrenOf(int pid)
{
    QList<int> kids;
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int p = e.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toInt() == pid)
            kids.append(p);
    }
    return kids;
}

// Gone, or a zombie that nobody has reaped yet: either way it runs no more.
bool Ended(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const char state = line.size() > line.lastIndexOf(')') + 2 ? line[line.lastIndexOf(')') + 2] : 'X';
    return state == 'Z' || state == 'X';
}

// The program killed while it waits on the helper: the helper goes with it
// at once, and it ran in a process group of its own.
TEST_F(PdfConv, HelperEndsWithTheProgramKilledDuringTheWait)
{
    const QString loop = dir.filePath("loop.pdf");
    ASSERT_TRUE(WriteAll(loop, handMadePdf("2 0 R 4 0 R")));
    QProcess program;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("ORV_TEST_PDF"), loop);
    StartChildProcess(program, "wait-on-helper", pe);
    ASSERT_TRUE(program.waitForStarted(10000));
    const int pid = int(program.processId());
    QList<int> helpers;
    QElapsedTimer clock;
    clock.start();
    while (helpers.isEmpty() && clock.elapsed() < 20000) {
        QThread::msleep(50);
        helpers = ChildrenOf(pid);
    }
    ASSERT_EQ(helpers.size(), 1);
    const int helper = helpers[0];
    // Busy on the file (not just started).
    QThread::msleep(300);
    EXPECT_FALSE(Ended(helper));
    EXPECT_EQ(::getpgid(helper), helper);

    ::kill(pid, SIGKILL);
    program.waitForFinished(5000);
    clock.restart();
    while (!Ended(helper) && clock.elapsed() < 1000)
        QThread::msleep(20);
    EXPECT_TRUE(Ended(helper)) << "the helper still runs " << clock.elapsed() << " ms after the program was killed";
    if (!Ended(helper))
        ::kill(helper, SIGKILL);
}

TEST_F(PdfConv, MissingHelperFailsCleanly)
{
    PdfConvSetHelperFolder(dir.path());
    EXPECT_EQ(_zd_func3(u8(plain).c_str(), "", ""), 0);
    EXPECT_EQ(convert(plain, 1, 100), kPdfConvNoHelper);
    PdfConvSetHelperFolder(QStringLiteral(ORV_BIN_DIR));
}

// Stand-in helpers that answer as the helper does but did not take the
// passwords whole: the call fails as a helper fault and uses none of the answer.
TEST_F(PdfConv, PasswordsNotReadByTheHelperFailTheCall)
{
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"gone before reading", "echo 3\n"},
        {"read one byte only", "head -c 1 >/dev/null\necho 3\n"},
        {"read all, no acknowledgement", "cat >/dev/null\necho 3\n"},
    };
    QTemporaryDir helperDir;
    ASSERT_TRUE(helperDir.isValid());
    const QString helper = helperDir.filePath(QStringLiteral("orvanta-pdfconv"));
    PdfConvSetHelperFolder(helperDir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(helper);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("#!/bin/sh\n") + c.script);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        int error = -1;
        EXPECT_EQ(PdfConvCountPages(plain, "user123", "owner456", &error), 0);
        EXPECT_EQ(error, kPdfConvNoHelper);
        EXPECT_EQ(convert(plain, 1, 100, "user123", "owner456"), kPdfConvNoHelper);
        EXPECT_TRUE(outputFiles().isEmpty());
    }
    PdfConvSetHelperFolder(QStringLiteral(ORV_BIN_DIR));
}
