#include "platform/shellreg.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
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

// The program as the first word of the Exec key: quoted, with the characters
// the format reserves inside quotes escaped (and "%" doubled), then escaped
// again as a string value.
QString execProgram(const QString& path)
{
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
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

void updateMimeDatabase()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(tool, {dataHome() + QStringLiteral("/mime")});
    if (p.waitForStarted(3000) && !p.waitForFinished(10000))
        p.kill();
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
    updateMimeDatabase();
    return ok;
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
        && writeFile(ShellDesktopEntryPath(type, dataDir), entry.toUtf8());
    return ok ? TRUE : FALSE;
}

BOOL UnregisterShellFileType(const ShellFileType& type)
{
    QFile::remove(ShellDesktopEntryPath(type));
    QFile::remove(ShellMimePackagePath(type));
    updateMimeDatabase();
    return !QFileInfo::exists(ShellDesktopEntryPath(type)) && !QFileInfo::exists(ShellMimePackagePath(type));
}
