// The layout view: an A4 background at 200 dpi with 2000 text objects (or
// 2000 of every kind: text, turned shapes, images, barcodes, tables),
// repainted whole at zoom 1/1 in a 1920 x 1080 window, and scrolled (only the
// uncovered rows are repainted), and one object dragged among them.
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"
#include "bench/benchobjects.h"
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/kdrawimg.h"
#include "objects/drawrect.h"
#include "objects/kdrawrect.h"
#include "platform/profile.h"
#include "table/table.h"
#include "view/bandpaint.h"
#include "view/layboardview.h"
#include "view/texteditwnd.h"

namespace {

constexpr int kObjects = 2000;
const char16_t* const kTexts[] = {
    u"東京都千代田区丸の内一丁目",
    u"株式会社サンプル商事",
    u"大阪府大阪市北区梅田",
    u"請求書番号１２３４５",
};

// Counts the pixels each paint covers.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += qint64(r.width()) * r.height();
        return false;
    }
    qint64 pixels = 0;
};

// Five checked records of three columns, for the table objects.
void GiveTable(CLayboardDoc* doc)
{
    doc->m_pTable = CTable::CreateDetached(doc).release();
    doc->m_pTable->NewTable(5, 3);
    for (int r = 0; r < 5; ++r) {
        doc->m_pTable->SetRowCheck(r, TRUE);
        for (int c = 0; c < 3; ++c)
            doc->m_pTable->SetCell(r, c, WString(kTexts[(r + c) % 4]));
    }
}

// Object i of the mixed page, in its cell of the grid of 40 columns.
CDrawObj* MixedObject(int i, CLayboardDoc* doc, const QImage& picture)
{
    const int x = (i % 40) * 41, y = (i / 40) * 21;
    switch (i % 5) {
    case 0: {
        auto* o = new CDrawRect(CRect(x, y, x + 120, y + 20), doc);
        o->m_logfont.lfHeight = 12;
        o->m_text = WString(kTexts[i % 4]);
        return o;
    }
    case 1: {
        auto* s = new CKDrawRect(CRect(x, y, x + 60, y + 34), doc);
        MakeTurnedShape(s, i);
        return s;
    }
    case 2: {
        auto* img = new CKDrawImg(CRect(x, y, x + 96, y + 60), doc);
        img->m_image.CreateFromBitmap(picture, 96, 96);
        img->m_nClipShape = (i / 5) % 5;
        return img;
    }
    case 3: {
        auto* b = new CDrawBarcode(CRect(x, y, x + 96, y + 60), doc);
        b->m_strData = QStringLiteral("A%1").arg(i);
        return b;
    }
    default: {
        auto* t = new CDrawBook(CRect(x, y, x + 160, y + 60), doc);
        t->m_columns.resize(2);
        t->m_columns[1].nColumn = 2;
        t->m_nRows = 3;
        t->m_bRuledLines = TRUE;
        t->LayoutColumns(FALSE);
        t->CreateCells(FALSE);
        return t;
    }
    }
}

struct Page {
    QTemporaryDir dir;
    BenchServices services;
    std::unique_ptr<CLayboardDoc> doc;
    std::unique_ptr<CLayboardView> view;

    enum Kinds { texts, mixedKinds, turnedShapes };
    explicit Page(int objects = kObjects, Kinds kinds = texts)
    {
        SetObjectServices(&services);
        SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
        doc = std::make_unique<CLayboardDoc>();
        QImage form(1654, 2339, QImage::Format_RGB32);  // A4 at 200 dpi
        form.fill(QColor(250, 250, 240));
        for (int y = 0; y < form.height(); y += 40)
            for (int x = 0; x < form.width(); ++x)
                form.setPixel(x, y, qRgb(120, 120, 160));
        auto* image = new CImage;
        image->CreateFromBitmap(form, 200, 200);
        doc->m_pImage = image;
        // 2000 objects over the visible part of the page: 40 columns of 50 rows.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        const bool mixed = kinds == mixedKinds;
        if (mixed)
            GiveTable(doc.get());
        for (int i = 0; i < objects && mixed; ++i) {
            CDrawObj* o = MixedObject(i, doc.get(), picture);
            doc->AddObject(o);
            if (auto* t = dynamic_cast<CDrawRect*>(o))
                t->RecalcLayout();
        }
        // The turned shapes of the object benchmark, 50 columns of 40 rows.
        for (int i = 0; i < objects && kinds == turnedShapes; ++i) {
            const int x = (i % 50) * 38 + 4, y = (i / 50) * 27 + 4;
            auto* shape = new CKDrawRect(CRect(x, y, x + 60, y + 34), doc.get());
            MakeTurnedShape(shape, i);
            doc->AddObject(shape);
        }
        for (int i = 0; i < objects && kinds == texts; ++i) {
            const int x = (i % 40) * 41, y = (i / 40) * 21;
            auto* o = new CDrawRect(CRect(x, y, x + 120, y + 20), doc.get());
            o->m_logfont.lfHeight = 12;
            o->m_text = WString(kTexts[i % 4]);
            doc->AddObject(o);
            o->RecalcLayout();
        }
        view = std::make_unique<CLayboardView>();
        doc->AddView(view.get());
        view->resize(1920, 1080);
        view->show();
        view->OnInitialUpdate();
        QApplication::processEvents();
    }
    ~Page()
    {
        view.reset();
        doc.reset();
        SetObjectServices(nullptr);
        SetProfileFile(QString());
    }
};

void BM_RepaintWholeView(benchmark::State& state)
{
    Page page(int(state.range(0)));
    QWidget* vp = page.view->viewport();
    for (auto _ : state)
        vp->repaint();
    state.counters["client_px"] = double(vp->width()) * vp->height();
}
// With 2000 objects, and the background alone (what the view itself costs).
BENCHMARK(BM_RepaintWholeView)->Arg(kObjects)->Arg(0)->Unit(benchmark::kMillisecond);

// 2000 objects of every kind a fifth each, painted in up to 8 bands (or on
// one thread: argument 1).
void BM_RepaintMixedView(benchmark::State& state)
{
    SetPaintBandLimit(int(state.range(0)));
    Page page(kObjects, Page::mixedKinds);
    QWidget* vp = page.view->viewport();
    for (auto _ : state)
        vp->repaint();
    state.counters["client_px"] = double(vp->width()) * vp->height();
    SetPaintBandLimit(8);
}
BENCHMARK(BM_RepaintMixedView)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

// 2000 turned shapes (every kind, a quarter dashed, a quarter hatched), in up
// to 8 bands or on one thread.
void BM_RepaintShapesView(benchmark::State& state)
{
    SetPaintBandLimit(int(state.range(0)));
    Page page(kObjects, Page::turnedShapes);
    QWidget* vp = page.view->viewport();
    for (auto _ : state)
        vp->repaint();
    SetPaintBandLimit(8);
}
BENCHMARK(BM_RepaintShapesView)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

// The form alone, zoomed out to a third so that the whole page shows (its
// picture drawn smaller than its pixels), in up to 8 bands or on one thread.
void BM_RepaintWholeFormAtAThird(benchmark::State& state)
{
    SetPaintBandLimit(int(state.range(0)));
    Page page(0);
    page.view->SetZoom(34, 100, FALSE);
    page.view->ApplyZoom();
    QWidget* vp = page.view->viewport();
    vp->repaint();
    for (auto _ : state)
        vp->repaint();
    SetPaintBandLimit(8);
}
BENCHMARK(BM_RepaintWholeFormAtAThird)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

void ScrollByFortyRows(benchmark::State& state, Page& page)
{
    QWidget* vp = page.view->viewport();
    PaintCounter counter;
    vp->installEventFilter(&counter);
    int step = 40;
    qint64 paints = 0;
    for (auto _ : state) {
        CPoint pos = page.view->GetScrollPosition();
        if (pos.y + step > page.view->GetTotalSize().cy - vp->height() || pos.y + step < 0)
            step = -step;
        pos.y += step;
        page.view->ScrollToPosition(pos);
        QApplication::processEvents();
        ++paints;
    }
    // Share of the client area repainted per scroll step (40 rows of 1080 is 0.037).
    state.counters["repainted_share"] =
        paints ? double(counter.pixels) / paints / (double(vp->width()) * vp->height()) : 0;
}
void BM_ScrollByFortyRows(benchmark::State& state)
{
    Page page;
    ScrollByFortyRows(state, page);
}
BENCHMARK(BM_ScrollByFortyRows)->Unit(benchmark::kMillisecond);

// The same over the 2000 turned shapes: the shapes across the uncovered rows'
// edges are new to every step.
void BM_ScrollShapesByFortyRows(benchmark::State& state)
{
    Page page(kObjects, Page::turnedShapes);
    ScrollByFortyRows(state, page);
}
BENCHMARK(BM_ScrollShapesByFortyRows)->Unit(benchmark::kMillisecond);

// One step of a drag of one object among 2000: the mouse moves, the drag
// outline follows, and only what the outline leaves and enters is painted.
void BM_DragOneObjectStep(benchmark::State& state)
{
    Page page;
    page.view->m_bActive = TRUE;
    QWidget* vp = page.view->viewport();
    PaintCounter counter;
    vp->installEventFilter(&counter);
    const auto send = [vp](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(vp->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    // The object at column 10, row 20 of the grid of objects.
    QPoint at(10 * 41 + 60, 20 * 21 + 10);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    counter.pixels = 0;
    int dx = 3;
    qint64 steps = 0;
    for (auto _ : state) {
        if (at.x() > 1500 || at.x() < 300)
            dx = -dx;
        at += QPoint(dx, 1 - 2 * (steps & 1));
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        ++steps;
    }
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    state.counters["repainted_share"] =
        steps ? double(counter.pixels) / steps / (double(vp->width()) * vp->height()) : 0;
}
BENCHMARK(BM_DragOneObjectStep)->Unit(benchmark::kMillisecond);

// A key typed into a text object of 2000 characters edited in place among
// 2000 objects, up to the editor's text painted again: typing and Backspace
// take turns, so the text keeps its length.
void BM_TypeIntoLongText(benchmark::State& state)
{
    Page page;
    CDrawObj* target = page.doc->GetObjects()[420];
    target->m_position = CRect(300, 300, 900, 800);
    WString text;
    for (int i = 0; text.GetLength() < 1999; ++i)
        text += WString(kTexts[i % 4]).Mid(0, 1999 - text.GetLength());
    target->SetText(text, FALSE);
    page.view->Select(target, FALSE);
    page.view->StartDirectEdit(target);
    CTextEditWnd* ed = page.view->GetEditWnd();
    ed->SetSelection(1000, 1000);
    QApplication::processEvents();
    bool typing = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, typing ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        typing ? QStringLiteral("a") : QString());
        QApplication::sendEvent(ed, &press);
        ed->repaint();
        typing = !typing;
    }
    state.counters["chars"] = ed->GetText().GetLength();
    page.view->EndDirectEdit();
}
BENCHMARK(BM_TypeIntoLongText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
