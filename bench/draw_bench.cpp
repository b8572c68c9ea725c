// 2000 text rectangles (fill, frame, ten characters of Japanese text) drawn
// into a 1920 x 1080 image at zoom 1/1, as a full repaint of a busy layout.
#include <benchmark/benchmark.h>
#include "bench/benchmain.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/dc.h"

namespace {

const QString kText = QStringLiteral("請求書番号あいう１２３");

void Setup(CDC& dc, CFont& font)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(1, 1);
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    SetFaceName(lf, QStringLiteral("ＭＳ Ｐゴシック"));
    font.CreateFontIndirect(&lf);
}

CRect Cell(int i)
{
    const int x = (i % 40) * 48, y = (i / 40) * 21;
    return CRect(x, y, x + 160, y + 24);  // room for the text
}

// One frame: 2000 framed and filled rectangles, each with its text drawn by
// drawText into the rectangle.
void DrawFrames(benchmark::State& state, void (*drawText)(CDC&, CRect&))
{
    QImage img(1920, 1080, QImage::Format_RGB32);
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    CBrush brush(RGB(228, 255, 228));
    CFont font;
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        CDC dc(&p);
        Setup(dc, font);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        for (int i = 0; i < 2000; ++i) {
            CRect r = Cell(i);
            dc.Rectangle(&r);
            drawText(dc, r);
        }
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The text as one DrawText call per rectangle.
void BM_TextRectangles(benchmark::State& state)
{
    DrawFrames(state, [](CDC& dc, CRect& r) { dc.DrawText(kText, &r, DT_NOPREFIX); });
}
BENCHMARK(BM_TextRectangles)->Unit(benchmark::kMillisecond);

// The text one character at a time, measured and drawn as the text layout does.
void BM_TextRectanglesByCharacter(benchmark::State& state)
{
    DrawFrames(state, [](CDC& dc, CRect& r) {
        for (int k = 0; k < kText.size(); ++k) {
            const QString c = kText.mid(k, 1);
            dc.DrawText(c, &r, DT_NOPREFIX);
            CRect m = r;
            dc.DrawText(c, &m, DT_NOPREFIX | DT_CALCRECT);
            r.left = std::min(r.right, r.left + m.Width());
        }
    });
}
BENCHMARK(BM_TextRectanglesByCharacter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
