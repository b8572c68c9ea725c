// The document type's files as the desktop reads them: the program in the
// desktop entry's Exec key, the icon in the hicolor theme, and the caches the
// desktop finds them through.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "platform/shellreg.h"
#include "tests/common/needs.h"

namespace {

ShellFileType Type(const QString& program)
{
    ShellFileType type;
    type.progId = QStringLiteral("Orvanta2.Document");
    type.typeName = QStringLiteral("Document");
    type.extension = QStringLiteral(".ovm");
    type.appName = QStringLiteral("Orvanta");
    type.executable = program;
    type.icon = QStringLiteral("orvanta");
    type.iconSvg = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    return type;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Quoted only where the format reserves a character: launchers that split the
// key at spaces run a plain path, not a quoted one.
TEST(ShellRegistration, ExecQuotesTheProgramOnlyWhereTheFormatNeedsIt)
{
    QTemporaryDir dir;
    const struct {
        const char16_t* program;
        const char16_t* exec;
    } cases[] = {
        {u"/usr/local/bin/orvanta", u"Exec=/usr/local/bin/orvanta %f"},
        {u"/home/利用者/.local/bin/orvanta", u"Exec=/home/利用者/.local/bin/orvanta %f"},
        {u"/opt/100%/orvanta", u"Exec=/opt/100%%/orvanta %f"},
        {u"/opt/my apps/orvanta", u"Exec=\"/opt/my apps/orvanta\" %f"},
        {u"/opt/a\"b$c`d\\e/orvanta", u"Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/orvanta\" %f"},
    };
    for (const auto& c : cases) {
        const ShellFileType type = Type(QString::fromUtf16(c.program));
        ASSERT_TRUE(WriteShellFileType(type, dir.path()));
        const QStringList lines = ReadText(ShellDesktopEntryPath(type, dir.path())).split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf16(c.exec))) << lines.join(u'\n').toStdString();
    }
}

// The icon goes into the data folder's hicolor theme beside the entry; the
// caches then know the type, its program and the icon.
TEST(ShellRegistration, IconAndCachesFollowTheFiles)
{
    ORV_NEED_TOOL("update-mime-database");
    ORV_NEED_TOOL("update-desktop-database");
    QTemporaryDir dir;
    const ShellFileType type = Type(QStringLiteral("/usr/local/bin/orvanta"));
    ASSERT_TRUE(WriteShellFileType(type, dir.path()));
    QFile icon(dir.filePath(QStringLiteral("icons/hicolor/scalable/apps/orvanta.svg")));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_EQ(icon.readAll(), type.iconSvg);

    // A theme folder that keeps no icon cache gets none.
    UpdateShellCaches(dir.path());
    EXPECT_TRUE(ReadText(dir.filePath(QStringLiteral("applications/mimeinfo.cache")))
                    .contains(QStringLiteral("\napplication/x-orvanta2-document=x-orvanta2-document.desktop;")));
    EXPECT_TRUE(ReadText(dir.filePath(QStringLiteral("mime/globs2"))).contains(QStringLiteral(":application/x-orvanta2-document:*.ovm")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("icons/hicolor/icon-theme.cache"))));
}
