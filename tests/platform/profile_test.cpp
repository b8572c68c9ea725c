/*
 * Checks that profile entries keep their type and reach the file at the right time. Each test
 * works through the process-wide current profile, which the fixture points at a temporary file and
 * afterwards back at the default. Values are written and read through the typed functions, then
 * read again after a reopen or looked up in the raw file. Writes are visible to readers at once
 * but are held back from the file until the event loop runs, the profile is flushed or the file is
 * set again.
 */
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "platform/profile.h"

namespace {

class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("profile.ini");
        SetProfileFile(m_path);
    }
    void TearDown() override { SetProfileFile(QString()); }
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(Profile, UsersFileUnderTheCompanyAndApplicationKeys)
{
    // An empty path selects the user's own file. Only its name is looked at, so nothing is written
    // there.
    SetProfileFile(QString());
    EXPECT_TRUE(GetProfileFile().endsWith(QString::fromUtf16(u"/Tavrel/Orvanta Vista対応版.ini")))
        << GetProfileFile().toStdString();
}

TEST_F(Profile, KindsAreKeptApartAndSurviveAReopen)
{
    // Holds a zero byte, a non-ASCII byte and characters with a meaning in ini files. The explicit
    // length 9 is needed because the zero byte would otherwise end the data at once.
    const QByteArray bytes("\x00\x01\xFF,=\n[@\x7F", 9);
    ASSERT_TRUE(WriteProfileInt("Settings", "PreviewPages", -7));
    ASSERT_TRUE(WriteProfileString("InitPath", "ImageObjOpenPath", QString::fromUtf16(u"/home/利用者/画像, 2/")));
    ASSERT_TRUE(WriteProfileString("Environ", "Text", "@ByteArray(x)"));
    ASSERT_TRUE(WriteProfileString("Environ", "Number", "12"));
    ASSERT_TRUE(WriteProfileString("Recent File List", "File1", ""));
    ASSERT_TRUE(WriteProfileBinary("Print", "Device", bytes));
    ASSERT_TRUE(WriteProfileBinary("Print", "Empty", QByteArray()));

    // The first pass reads values just written, the second reads them after the profile was set
    // again at the end of the loop body.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(GetProfileInt("Settings", "PreviewPages", 1), -7);
        EXPECT_EQ(GetProfileString("InitPath", "ImageObjOpenPath"), QString::fromUtf16(u"/home/利用者/画像, 2/"));
        EXPECT_EQ(GetProfileString("Environ", "Text"), "@ByteArray(x)"); // a string, not bytes
        // A failed read must leave the caller's buffer as it was.
        QByteArray got = "unchanged";
        EXPECT_FALSE(GetProfileBinary("Environ", "Text", &got));
        EXPECT_EQ(got, "unchanged");
        EXPECT_EQ(GetProfileInt("Environ", "Number", 0), 12);
        EXPECT_EQ(GetProfileInt("InitPath", "ImageObjOpenPath", 42), 42); // not a number
        // A stored empty string counts as present, so the default is not used.
        EXPECT_EQ(GetProfileString("Recent File List", "File1", "default"), "");
        ASSERT_TRUE(GetProfileBinary("Print", "Device", &got));
        EXPECT_EQ(got, bytes);
        ASSERT_TRUE(GetProfileBinary("Print", "Empty", &got));
        EXPECT_TRUE(got.isEmpty());
        EXPECT_EQ(GetProfileInt("Print", "Device", 5), 5);       // binary is not an integer
        EXPECT_EQ(GetProfileString("Print", "Device", "d"), "d"); // nor a string
        EXPECT_EQ(GetProfileInt("Nothing", "Here", 3), 3);
        EXPECT_EQ(GetProfileString("Nothing", "Here", "x"), "x");
        EXPECT_FALSE(GetProfileBinary("Nothing", "Here", &got));
        // Everything was written through to the file: read it afresh.
        SetProfileFile(m_path);
    }
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("PreviewPages=-7"));
}

} // namespace

// A burst of writes is read back at once and reaches the file when the event
// loop next runs; FlushProfile writes it at once (the program does at exit).
TEST_F(Profile, ABurstOfWritesReachesTheFileOnceTheLoopRuns)
{
    // Opens the file itself, past the profile functions, so it sees only what was really written.
    auto fileHas = [this](const char* text) {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
    };
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(WriteProfileInt("Burst", QStringLiteral("Entry%1").arg(i), i));
    EXPECT_EQ(GetProfileInt("Burst", "Entry19", -1), 19);
    EXPECT_FALSE(fileHas("Entry19"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fileHas("Entry19=19"));

    ASSERT_TRUE(WriteProfileString("Burst", "Last", "x"));
    EXPECT_FALSE(fileHas("Last=x"));
    EXPECT_TRUE(FlushProfile());
    EXPECT_TRUE(fileHas("Last=x"));
}
