// Writes the desktop entry, the MIME package and the icon of the program's
// document type into an installation's share folder, by the code the program
// registers itself with at every start, and with --caches brings the
// folder's caches up to date with them:
// mkshellfiles <share folder> <installed command> [--caches].
#include <QCoreApplication>
#include <cstdio>
#include "app/shelltype.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool caches = args.removeAll(QStringLiteral("--caches")) > 0;
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: mkshellfiles <share folder> <installed command> [--caches]\n");
        return 2;
    }
    const ShellFileType type = DocumentShellType(args[2]);
    if (type.iconSvg.isEmpty() || !WriteShellFileType(type, args[1])) {
        std::fprintf(stderr, "mkshellfiles: cannot write below %s\n", qPrintable(args[1]));
        return 1;
    }
    if (caches)
        UpdateShellCaches(args[1]);
    return 0;
}
