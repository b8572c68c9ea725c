// The print previews at the table's limit, run as their menu commands run
// them in the program's main frame: the layout's preview of 65535 checked
// records (20 bound texts over an A4 form at 200 dpi, printed with it) and
// the table's preview of the same 65535 x 20 cells. Each opens its dialog;
// the time to the first page shown, the time from the End key to the last
// page shown, and the process's resident memory then (and its peak, the
// table's making included) are the counters, with the page pane's size and
// resolution. The printer is the PDF file output: no queue is installed.
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include "bench/printdoc.h"
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "platform/previewpane.h"
#include "platform/printutil.h"
#include "platform/profile.h"
#include "resources/resource.h"
#include "table/table.h"
#include "tests/common/privatecups.h"
#include "view/programframe.h"

namespace {

constexpr int kRecords = kTableMaxRows;
constexpr int kColumns = 20;

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Counts the paints of a preview's page pane that have ended.
class PaintWatch : public QObject {
public:
    int painted = 0;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The paint runs once the filter has let it through: counted after.
        if (e->type() == QEvent::Paint && watched->parent() && qobject_cast<CPreviewPane*>(watched->parent()))
            QTimer::singleShot(0, this, [this] { ++painted; });
        return false;
    }
};

// What one run of a preview measured: milliseconds from the command to the
// first page shown and from the key to the last page shown, the resident
// memory then, the resolution and size of the page pane.
struct PreviewRun {
    double firstMs = -1, lastMs = -1, residentMb = 0;
    int dpi = 0;
    QSize pane;
};

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the command; once its modal dialog shows, waits for its first page,
// zooms in as far as it goes when told, then sends the key that goes to the
// last page and waits for that page; then closes the dialog.
PreviewRun runPreview(const std::function<void()>& command, int lastPageKey, bool zoomed)
{
    PreviewRun run;
    QElapsedTimer clock;
    auto* poll = new QTimer(qApp);
    auto* watch = new PaintWatch;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll, watch] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        poll->stop();
        CPreviewPane* pane = dlg->findChild<CPreviewPane*>();
        if (!pane) {
            dlg->reject();
            return;
        }
        if (waitFor([&] { return watch->painted > 0; }, 60000))
            run.firstMs = double(clock.nsecsElapsed()) / 1e6;
        // Zoomed in as far as the dialog goes, the first page shown again.
        while (zoomed) {
            QPushButton* in = nullptr;
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text().startsWith(QStringLiteral("拡大")) && b->isEnabled())
                    in = b;
            if (!in)
                break;
            const int shown = watch->painted;
            in->click();
            waitFor([&] { return watch->painted > shown; }, 60000);
        }
        QApplication::processEvents();
        const int before = watch->painted;
        QElapsedTimer last;
        last.start();
        // The key as the window system gives it: to the focused widget.
        QKeyEvent press(QEvent::KeyPress, lastPageKey, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, lastPageKey, Qt::NoModifier);
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : dlg;
        QApplication::sendEvent(to, &press);
        QApplication::sendEvent(to, &release);
        if (waitFor([&] { return pane->Page() == pane->PageCount() && watch->painted > before; }, 60000))
            run.lastMs = double(last.nsecsElapsed()) / 1e6;
        run.residentMb = residentMb();
        run.dpi = pane->ShownDpi();
        run.pane = pane->viewport()->size();
        dlg->reject();
    });
    qApp->installEventFilter(watch);
    poll->start();
    clock.start();
    command();
    poll->deleteLater();
    delete watch;
    return run;
}

void report(benchmark::State& state, const PreviewRun& run)
{
    if (run.firstMs < 0 || run.lastMs < 0)
        state.SkipWithError("the preview did not show its pages");
    state.SetIterationTime((run.firstMs + run.lastMs) / 1000.0);
    state.counters["first_page_ms"] = run.firstMs;
    state.counters["last_page_ms"] = run.lastMs;
    state.counters["resident_MB"] = run.residentMb;
    state.counters["peak_MB"] = peakMb();
    state.counters["shown_dpi"] = run.dpi;
    state.counters["pane_w"] = run.pane.width();
    state.counters["pane_h"] = run.pane.height();
}

const char16_t* const kTexts[] = {u"山田 太郎様", u"佐藤 花子", u"03-1234-5678", u"東京都千代田区", u"①号室"};

// The program's main frame on one document: the A4 form at 200 dpi printed
// with its objects, a table of 65535 checked records of 20 columns, a text
// object bound to each column (the last one lying past the paper's right
// edge), both panes shown.
struct Program {
    QTemporaryDir dir;
    std::unique_ptr<CLayboardDoc> doc;
    std::unique_ptr<CMainFrame> frame;

    Program()
    {
        SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
        ResetPrinterDeviceDefaults();
        doc = std::make_unique<CLayboardDoc>();
        frame.reset(static_cast<CMainFrame*>(CreateProgramFrame()));
        frame->LoadFrame(doc.get());
        // Every cell's text its own, as a customer list's are.
        FillMergeDocument(
            *doc, kRecords, kColumns,
            [](int r, int c) {
                return QStringLiteral("%1 %2").arg(QString::fromUtf16(kTexts[c % 5])).arg(r + 1).toStdU16String();
            },
            [](int c) {
                const int x = c + 1 == kColumns ? 1500 : 100;
                return CRect(x, 110 + 100 * c, x + 800, 180 + 100 * c);
            });
        doc->GetTable()->m_bPrintDataOnly = TRUE;
        frame->resize(1280, 1000);
        frame->show();
        frame->InitialUpdateFrame(doc.get(), TRUE);
        frame->SendCommand(ID_BOTH_WINDOWS);
        QApplication::processEvents();
    }
    ~Program()
    {
        frame.reset();
        doc.reset();
        SetProfileFile(QString());
    }
};

Program& program()
{
    static Program* p = new Program;
    return *p;
}

void previewCommand(benchmark::State& state, UINT command)
{
    Program& p = program();
    PreviewRun run;
    for (auto _ : state)
        run = runPreview([&] { p.frame->SendCommand(command); }, Qt::Key_End, state.range(0) != 0);
    report(state, run);
}

void BM_LayoutPrintPreview(benchmark::State& state)
{
    previewCommand(state, ID_PRINT_PREVIEW);
}
// 0: the whole page in the window, as the preview opens; 1: zoomed in as
// far as it goes before the last page is asked for.
BENCHMARK(BM_LayoutPrintPreview)->ArgName("zoomed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_TablePrintPreview(benchmark::State& state)
{
    previewCommand(state, ID_TABLE_PRINT_PREVIEW);
}
BENCHMARK(BM_TablePrintPreview)->ArgName("zoomed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return RunPrintBenchmarks(argc, argv);
}
