#include "platform/shellreg.h"
#include "platform/filepath.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
QString dataHome()
{
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return env;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// The MIME type the program gives a document type: "application/x-" and the
// program id in lower case with dots made dashes.
QString ShellMimeType(const ShellFileType& type)
{
    QString id = type.progId.toLower();
    id.replace(QLatin1Char('.'), QLatin1Char('-'));
    return QStringLiteral("application/x-") + id;
}

QString subtype(const ShellFileType& type)
{
    return ShellMimeType(type).section(QLatin1Char('/'), 1);
}

QString xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// A value of a desktop entry: the escapes the format defines.
QString desktopValue(const QString& s)
{
    QString r;
    for (QChar c : s) {
        if (c == QLatin1Char('\\')) r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t')) r += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r')) r += QStringLiteral("\\r");
        else r += c;
    }
    return r;
}

// The program as the first word of the Exec key, "%" doubled, then escaped
// as a string value. Quoted only when it holds a character the format
// reserves, and then with those the quotes reserve escaped: launchers that
// split the key at spaces (xdg-open with no desktop named) run a plain path
// but not a quoted one.
QString execProgram(const QString& path)
{
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : path)
        quote = quote || reserved.contains(c);
    if (!quote)
        return desktopValue(QString(path).replace(QLatin1Char('%'), QStringLiteral("%%")));
    QString q;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            q += QLatin1Char('%');
        q += c;
    }
    return desktopValue(QLatin1Char('"') + q + QLatin1Char('"'));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return WriteWholeFile(path, {bytes});
}

// Runs an installed tool on the arguments and waits for it; nothing when
// it is not installed.
void runTool(const char* name, const QStringList& args)
{
    const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (tool.isEmpty())
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(tool, args);
    if (p.waitForStarted(3000) && !p.waitForFinished(10000))
        p.kill();
}

QString iconPath(const ShellFileType& type, const QString& dataDir)
{
    return dataDir + QStringLiteral("/icons/hicolor/scalable/apps/") + type.icon + QStringLiteral(".svg");
}
} // namespace

QString ShellDesktopEntryPath(const ShellFileType& type, const QString& dataDir)
{
    return (dataDir.isEmpty() ? dataHome() : dataDir) + QStringLiteral("/applications/") + subtype(type)
        + QStringLiteral(".desktop");
}

QString ShellMimePackagePath(const ShellFileType& type, const QString& dataDir)
{
    return (dataDir.isEmpty() ? dataHome() : dataDir) + QStringLiteral("/mime/packages/") + subtype(type)
        + QStringLiteral(".xml");
}

BOOL RegisterShellFileType(const ShellFileType& type)
{
    const BOOL ok = WriteShellFileType(type, dataHome());
    UpdateShellCaches(dataHome());
    return ok;
}

void UpdateShellCaches(const QString& dataDir)
{
    if (QFileInfo::exists(dataDir + QStringLiteral("/mime/packages")))
        runTool("update-mime-database", {dataDir + QStringLiteral("/mime")});
    if (QFileInfo::exists(dataDir + QStringLiteral("/applications")))
        runTool("update-desktop-database", {dataDir + QStringLiteral("/applications")});
    // An icon cache, where there is one, must know the icon; none is made
    // where there is none, as one that others do not keep would hide their
    // icons.
    const QString theme = dataDir + QStringLiteral("/icons/hicolor");
    if (QFileInfo::exists(theme + QStringLiteral("/icon-theme.cache")))
        runTool("gtk-update-icon-cache", {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-f"), theme});
}

BOOL WriteShellFileType(const ShellFileType& type, const QString& dataDir)
{
    const QString mime = ShellMimeType(type);
    QString ext = type.extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);

    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(xmlEscaped(mime));
    xml += QStringLiteral("    <comment>%1</comment>\n").arg(xmlEscaped(type.typeName));
    xml += QStringLiteral("    <glob pattern=\"*.%1\"/>\n").arg(xmlEscaped(ext));
    xml += QStringLiteral("  </mime-type>\n</mime-info>\n");

    QString entry;
    entry += QStringLiteral("[Desktop Entry]\n");
    entry += QStringLiteral("Type=Application\n");
    entry += QStringLiteral("Name=%1\n").arg(desktopValue(type.appName));
    entry += QStringLiteral("Comment=%1\n").arg(desktopValue(type.typeName));
    entry += QStringLiteral("Exec=%1 %f\n").arg(execProgram(type.executable));
    entry += QStringLiteral("MimeType=%1;\n").arg(mime);
    if (!type.icon.isEmpty())
        entry += QStringLiteral("Icon=%1\n").arg(desktopValue(type.icon));
    entry += QStringLiteral("Terminal=false\n");

    const bool ok = writeFile(ShellMimePackagePath(type, dataDir), xml.toUtf8())
        && writeFile(ShellDesktopEntryPath(type, dataDir), entry.toUtf8())
        && (type.icon.isEmpty() || type.iconSvg.isEmpty() || writeFile(iconPath(type, dataDir), type.iconSvg));
    return ok ? TRUE : FALSE;
}

BOOL UnregisterShellFileType(const ShellFileType& type)
{
    QFile::remove(ShellDesktopEntryPath(type));
    QFile::remove(ShellMimePackagePath(type));
    if (!type.icon.isEmpty() && !type.iconSvg.isEmpty())
        QFile::remove(iconPath(type, dataHome()));
    UpdateShellCaches(dataHome());
    return !QFileInfo::exists(ShellDesktopEntryPath(type)) && !QFileInfo::exists(ShellMimePackagePath(type));
}
