// The PDF converter's helper process: one page count or one page conversion
// per run, so that a PDF on which the renderer never returns can be ended by
// the program. Arguments: "count <pdf>" or "render <pdf> <target> <page> <dpi>"
// (which prints the page's width and height in points); the two passwords arrive on standard input, each ended by a zero byte, never
// on the command line (where other users could read them). The first line of
// the output, before any answer, acknowledges that both arrived.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include "components/pdfconv/pdfconv.h"
#include "components/pdfconv/render.h"

namespace {

QByteArray readPasswords()
{
    QByteArray in;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            break;
        in.append(buf, n);
        if (in.size() > 4096)  // far beyond two passwords of 63 characters
            break;
    }
    return in;
}

} // namespace

// Qt PDF 6.4 keeps about 2 KB inside the library after each load refused for a
// wrong password; nothing of ours can free it (read by the leak checker of
// sanitizer builds only).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Pdf.so\n";
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QByteArray in = readPasswords();
    const int zero1 = int(in.indexOf('\0'));
    const int zero2 = zero1 < 0 ? -1 : int(in.indexOf('\0', zero1 + 1));
    if (zero2 < 0)
        return kPdfConvBadArgument;
    QByteArray pw1 = in.left(zero1), pw2 = in.mid(zero1 + 1, zero2 - zero1 - 1);
    in.fill('\0');
    // Tells the caller that both passwords arrived whole.
    std::fputs(kPasswordsRead, stdout);
    std::fflush(stdout);

    int rc = kPdfConvBadArgument;
    if (args.size() == 3 && args[1] == QLatin1String("count")) {
        const int count = PdfRenderCountPages(args[2], pw1, pw2);
        std::printf("%d\n", count);
        std::fflush(stdout);
        rc = kPdfConvOk;
    } else if (args.size() == 6 && args[1] == QLatin1String("render")) {
        bool okPage = false, okDpi = false;
        const int page = args[4].toInt(&okPage);
        const double dpi = args[5].toDouble(&okDpi);
        QSizeF points;
        if (okPage && okDpi)
            rc = PdfRenderPage(args[2], args[3], page, dpi, pw1, pw2, &points);
        if (rc == kPdfConvOk) {
            std::printf("%.17g %.17g\n", points.width(), points.height());
            std::fflush(stdout);
        }
    }
    pw1.fill('\0');
    pw2.fill('\0');
    return rc;
}
