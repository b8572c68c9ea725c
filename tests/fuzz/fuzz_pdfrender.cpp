// fuzz-libs: orv_pdfrender
// fuzz-timeout: 30
// The helper's own page work in this process, where the sanitizers see it:
// the page count with and without passwords, and the first page at a small
// resolution the input chooses. A page written is a 24-bit BMP of the page's
// size at exactly that resolution; a page refused leaves no file; a page past
// the end is refused as such.
// Qt PDF never returns on some damaged files (a page tree that lists itself):
// the program ends its helper after its time limit, and so the work runs
// first in a child of this process under the same limit; only an input the
// child finished is worked here, so a long run goes on past such a file.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <csignal>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "components/pdfconv/pdfconv.h"
#include "components/pdfconv/render.h"

namespace {
std::unique_ptr<QTemporaryDir> g_dir;

quint32 Le32(const QByteArray& b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uchar(b[at + i]);
    return v;
}
} // namespace

// Qt PDF 6.4.2 loses a few objects of some damaged files it loads; the helper
// is a process of its own per call, so they go with it. fontconfig keeps its
// font cache until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Pdf.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    g_dir = std::make_unique<QTemporaryDir>();
    return 0;
}

namespace {
// The checks on the page work; abort() is a finding.
void WorkOn(const QString& pdf, const QString& bmp, double dpi)
{
    QFile::remove(bmp);
    const int count = PdfRenderCountPages(pdf, "", "");
    const int withPasswords = PdfRenderCountPages(pdf, "user", "owner");
    if (count < -1 || withPasswords < -1)
        abort();
    if (count <= 0)
        return;
    const int rc = PdfRenderPage(pdf, bmp, 1, dpi, "", "");
    if (rc != kPdfConvOk) {
        if (QFile::exists(bmp) || (rc != kPdfConvPageTooLarge && rc != kPdfConvRenderFailed))
            abort();
    } else {
        QFile f(bmp);
        if (!f.open(QIODevice::ReadOnly))
            abort();
        const QByteArray b = f.readAll();
        if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le32(b, 2) != quint32(b.size()))
            abort();
        const int w = int(Le32(b, 18)), h = int(Le32(b, 22));
        const quint32 ppm = quint32(std::lround(dpi / 0.0254));
        if (w < 1 || h < 1 || (uchar(b[28]) | uchar(b[29]) << 8) != 24 || Le32(b, 38) != ppm || Le32(b, 42) != ppm)
            abort();
        if (qint64(b.size()) != 54 + ((qint64(w) * 3 + 3) & ~qint64(3)) * h)
            abort();
        if (QImage(bmp).size() != QSize(w, h))
            abort();
    }
    QFile::remove(bmp);
    if (PdfRenderPage(pdf, bmp, count + 1, dpi, "", "") != kPdfConvBadPage || QFile::exists(bmp))
        abort();
}

// The work in a child process, ended when it outlasts the program's limit:
// false then. A child that crashed or found a fault is no reason to skip the
// input: the work here shows it.
bool FinishesInTime(const QString& pdf, const QString& bmp, double dpi)
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
        return true;
    if (child == 0) {
        // Ended with this process: libFuzzer's own time limit ends it
        // without a word to the child.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        WorkOn(pdf, bmp, dpi);
        _exit(0);
    }
    const timespec step{0, 2'000'000};
    for (int waited = 0; waited < kPdfConvDefaultTimeLimit * 1000; waited += 2000) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return true;
        nanosleep(&step, nullptr);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: the resolution, 5 to 36 dpi (a huge page stays cheap).
    const double dpi = 5 + data[0] % 32;
    const QString pdf = g_dir->filePath(QStringLiteral("in.pdf"));
    const QString bmp = g_dir->filePath(QStringLiteral("out.bmp"));
    {
        QFile f(pdf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    if (FinishesInTime(pdf, bmp, dpi))
        WorkOn(pdf, bmp, dpi);
    return 0;
}
