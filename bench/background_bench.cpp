// Getting a form in: an A4 PDF page opened at 300 dpi as the background (the
// helper process, the conversion, reading the page back), and the recognition of
// the cells of an A4 page at 200 dpi.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "app/layboarddoc.h"
#include "components/pdfconv/pdfconv.h"
#include "components/recog/recog.h"
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/library.h"
#include "platform/profile.h"

namespace {

// Both are set by main before the benchmarks run; g_dir points at a local of main.
QString g_bin;
QTemporaryDir* g_dir = nullptr;

// An A4 form: a ruled table of 20 rows and 5 columns and a heading.
void paintForm(QPainter& p, double unit)
{
    // Positions are in points (1/72 inch) and unit is the target's dots per inch, so x = 60 lands
    // on 60 at 72 dpi and on about 167 at 200 dpi.
    p.setPen(QPen(Qt::black, 1.5 * unit / 72));
    for (int r = 0; r <= 20; ++r)
        p.drawLine(QPointF(60 * unit / 72, (150 + 30 * r) * unit / 72), QPointF(535 * unit / 72, (150 + 30 * r) * unit / 72));
    for (int c = 0; c <= 5; ++c)
        p.drawLine(QPointF((60 + 95 * c) * unit / 72, 150 * unit / 72), QPointF((60 + 95 * c) * unit / 72, 750 * unit / 72));
    p.drawText(QPointF(60 * unit / 72, 100 * unit / 72), QStringLiteral("請求書"));
}

void BM_PdfPageA4At300AsBackground(benchmark::State& state)
{
    const QString pdf = g_dir->filePath(QStringLiteral("a4.pdf"));
    {
        // The painter is declared after the writer and so is destroyed first; leaving the block
        // finishes the PDF before it is loaded.
        QPdfWriter w(pdf);
        w.setResolution(72);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        paintForm(p, 72);
    }
    CLayboardDoc doc;
    // One document takes the page again in every pass, so writing the PDF and making the document
    // stay out of the measured time.
    for (auto _ : state) {
        if (!doc.LoadBackgroundFile(pdf, 1, 300, QString()))
            state.SkipWithError("the page did not load");
        benchmark::DoNotOptimize(doc.m_pImage);
    }
}
BENCHMARK(BM_PdfPageA4At300AsBackground)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RecognitionA4At200(benchmark::State& state)
{
    HMODULE lib = LoadLibraryFrom(g_bin, QStringLiteral("Recog.so"));
    auto bmptoMem = lib ? GetProcAddressAs<PFN_BmptoMem>(lib, "BmptoMem") : nullptr;
    if (!bmptoMem) {
        state.SkipWithError("Recog.so is missing");
        return;
    }
    // A4 is 210 by 297 mm: 210 / 25.4 * 200 is about 1654 pixels and 297 / 25.4 * 200 about 2339.
    QImage page(1654, 2339, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        paintForm(p, 200);
    }
    CImage image;
    image.CreateFromBitmap(page, 200, 200);
    std::vector<CRect> rects(kBmptoMemMaxRects);
    for (auto _ : state) {
        const DWORD n = bmptoMem(image.GetDib(), rects.data(), CRect(0, 0, 0, 0));
        // Only the low 16 bits are compared with the count: 20 rows by 5 columns make 100 cells.
        if ((n & 0xFFFF) != 100)
            state.SkipWithError("not the 100 cells");
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_RecognitionA4At200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform when it is constructed, so the variable has to be set before
    // that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
    // The bin folder is the sibling of the one holding this program; the PDF helper, the image
    // library and Recog.so are all looked up there.
    g_bin = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    PdfConvSetHelperFolder(g_bin);
    if (!LoadImageLibrary(g_bin))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
