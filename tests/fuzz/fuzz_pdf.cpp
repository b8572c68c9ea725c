// fuzz-libs: orv_pdfconv
// The PDF converter's entry points on damaged PDFs: the page count with and
// without a password, and the first page at a small scale.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "components/pdfconv/pdfconv.h"

namespace {
std::unique_ptr<QTemporaryDir> g_dir;
}

// Qt PDF 6.4 keeps about 2 KB inside the library after each load refused for a
// wrong password; nothing of ours can free it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Pdf.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = std::make_unique<QTemporaryDir>();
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
    const int count = _zd_func3(path.constData(), "", "");
    _zd_func3(path.constData(), "user", "owner");
    if (count > 0) {
        // A small scale keeps even a huge page cheap to render.
        _zd_func1(path.constData(), out.constData(), 1, 1, kPdfConvBmp24, 10, "", "", 0, 0);
        if (count > 1)
            _zd_func1(path.constData(), out.constData(), count, count, kPdfConvBmp24, 5, "", "", 0, 0);
    }
    QFile::remove(PdfConvOutputPath(g_dir->path(), pdf));
    return 0;
}
