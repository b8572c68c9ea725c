// Merge printing into a PDF through the print command's page loop: 1000,
// 10000 and 65535 checked records (the table's limit), an A4 background at
// 200 dpi printed with them, 20 bound text objects. The time is the whole
// job's; pages per second is to stay the same at any record count (a page
// costs the same whatever the table's size). The file size is reported
// against a one-page print (the background is to be stored once, not once
// per page).
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "objects/image.h"
#include "platform/profile.h"
#include "table/table.h"
#include "view/layboardview.h"
#include "view/printjob.h"

namespace {

constexpr int kObjects = 20;

struct Job {
    QTemporaryDir dir;
    std::unique_ptr<CLayboardDoc> doc;
    std::unique_ptr<CLayboardView> view;

    explicit Job(int records)
    {
        SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
        doc = std::make_unique<CLayboardDoc>();
        view = std::make_unique<CLayboardView>();
        doc->AddView(view.get());
        QImage form(1654, 2339, QImage::Format_RGB32);
        form.fill(Qt::white);
        QPainter p(&form);
        for (int y = 100; y < 2300; y += 90)
            p.drawLine(80, y, 1570, y);
        p.end();
        auto* image = new CImage;
        image->CreateFromBitmap(form, 200, 200);
        doc->m_pImage = image;
        doc->m_bPrintBackground = 1;
        doc->m_pTable = CTable::CreateDetached(doc.get()).release();
        doc->m_pTable->NewTable(records, kObjects);
        for (int r = 0; r < records; ++r) {
            doc->m_pTable->SetRowCheck(r, TRUE);
            for (int c = 0; c < kObjects; ++c)
                doc->m_pTable->SetCell(r, c, QStringLiteral("顧客%1様 項目%2").arg(r + 1).arg(c + 1).toStdU16String());
        }
        for (int c = 0; c < kObjects; ++c) {
            auto* obj = new CDrawRect(CRect(100, 110 + 100 * c, 900, 180 + 100 * c), doc.get());
            doc->AddObject(obj);
            obj->m_logfont.lfHeight = 40;
            obj->m_nColumn = c + 1;
        }
        view->OnInitialUpdate();
    }
    ~Job()
    {
        view.reset();
        doc.reset();
        SetProfileFile(QString());
    }

    qint64 Print(const QString& name, int pages)
    {
        const QString path = dir.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        CPrintInfo info;
        info.pPrinter = &printer;
        info.nMaxPage = info.nToPage = pages;
        view->SaveObjectTexts();
        view->PrintPages(&printer, &info);
        view->OnEndPrinting(nullptr, &info);
        return QFileInfo(path).size();
    }
};

void BM_MergePrintToPdf(benchmark::State& state)
{
    const int records = int(state.range(0));
    Job job(records);
    const qint64 onePage = job.Print(QStringLiteral("one.pdf"), 1);
    qint64 size = 0;
    for (auto _ : state)
        size = job.Print(QStringLiteral("all.pdf"), records);
    state.counters["pages/s"] = benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["one_page_bytes"] = double(onePage);
    state.counters["all_pages_bytes"] = double(size);
}
BENCHMARK(BM_MergePrintToPdf)->Arg(1000)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
