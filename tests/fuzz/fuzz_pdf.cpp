// fuzz-libs: orv_pdfconv
// The PDF converter's entry points on damaged PDFs: the page count with and
// without a password, and the first page at a small scale. They run the helper
// process as the program does, with a time limit well inside the fuzzer's own;
// a helper that crashed is a finding.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "components/pdfconv/pdfconv.h"

namespace {
std::unique_ptr<QTemporaryDir> g_dir;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = std::make_unique<QTemporaryDir>();
    PdfConvSetHelperFolder(QStringLiteral(ORV_BIN_DIR));
    PdfConvSetTimeLimit(2000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString pdf = g_dir->filePath("in.pdf");
    {
        QFile f(pdf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QByteArray path = QFile::encodeName(pdf), out = QFile::encodeName(g_dir->path());
    const auto crashed = [] {
        if (PdfConvLastCallCrashed())
            abort();
    };
    const int count = _zd_func3(path.constData(), "", "");
    crashed();
    _zd_func3(path.constData(), "user", "owner");
    crashed();
    if (count > 0) {
        // A small scale keeps even a huge page cheap to render.
        _zd_func1(path.constData(), out.constData(), 1, 1, kPdfConvBmp24, 10, "", "", 0, 0);
        crashed();
        if (count > 1) {
            _zd_func1(path.constData(), out.constData(), count, count, kPdfConvBmp24, 5, "", "", 0, 0);
            crashed();
        }
    }
    QFile::remove(PdfConvOutputPath(g_dir->path(), pdf));
    return 0;
}
