// Writes the desktop entry and the MIME package of the program's document
// type into an installation's share folder, by the code the program registers
// itself with at every start: mkshellfiles <share folder> <installed command>.
#include <QCoreApplication>
#include <cstdio>
#include "app/shelltype.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: mkshellfiles <share folder> <installed command>\n");
        return 2;
    }
    if (!WriteShellFileType(DocumentShellType(args[2]), args[1])) {
        std::fprintf(stderr, "mkshellfiles: cannot write below %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
