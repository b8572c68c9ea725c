/*
 * Fills in the record that describes .ovm documents to the desktop: a fixed id, names and
 * extension, the caller's executable path and the icon's SVG bytes from the program's resources.
 */
#include "app/shelltype.h"
#include <QFile>
#include "platform/stringtable.h"
#include "resources/resource.h"

const char* const kDocumentProgId = "Orvanta2.Document";
const char* const kProgramIconName = "orvanta";

ShellFileType DocumentShellType(const QString& executable)
{
    ShellFileType type;
    type.progId = QString::fromLatin1(kDocumentProgId);
    type.typeName = QStringLiteral("Orvanta Vista対応版 Document");
    type.extension = QStringLiteral(".ovm");
    type.appName = LoadResString(IDS_APP_TITLE);
    type.executable = executable;
    type.icon = QString::fromLatin1(kProgramIconName);
    // Without this resource iconSvg keeps its default, and the record is returned all the same.
    QFile icon(QStringLiteral(":/icons/%1.svg").arg(type.icon));
    if (icon.open(QIODevice::ReadOnly))
        type.iconSvg = icon.readAll();
    return type;
}
