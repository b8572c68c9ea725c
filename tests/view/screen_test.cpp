// The real program on a real X server (Xvfb, the xcb platform, a window
// manager), as a person starts it: the screen is grabbed once the window has
// settled and read for what a person sees.
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include "programdocs.h"
#include "tests/common/screensession.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;
const QRgb kMarker = qRgb(255, 0, 255);

// The background: a marker square at the top-left corner, then bands whose
// colour tells the image column and row.
QRgb BackgroundAt(int x, int y)
{
    if (x < 40 && y < 40)
        return kMarker;
    return qRgb(60 + (x / 50) % 4 * 40, 60 + (y / 50) % 4 * 40, 200);
}

QImage Background(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, BackgroundAt(x, y));
    return img;
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The first marker pixel on the screen: the layout pane's top-left corner.
QPoint MarkerAt(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == kMarker)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

} // namespace

TEST(SeenAsAPerson, MaximisedWindowWithMenusToolbarsStatusBarAndTheBackgroundImage)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    if (!s.Ok())
        GTEST_SKIP() << s.Why().toStdString();
    // A document with the background, its grid and a text object, opened as
    // a person opens one: named on the command line.
    const QString path = s.Path(QStringLiteral("form.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetBackground(doc, Background(1654, 2339)));
        ASSERT_TRUE(AddStoredKind(doc, StoredKind::Text));
        doc.m_bGridShown = TRUE;
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    ASSERT_FALSE(s.WaitForWindow(QStringLiteral("^form\\.ovm")).isEmpty()) << s.Output().toStdString();
    // Settled: the window manager has maximised the window (the marker sits
    // at the screen's left edge) and the picture is painted down to the
    // bottom of the pane.
    QImage shot = s.GrabWhen([](const QImage& img) {
        const QPoint o = MarkerAt(img);
        if (o.x() < 0 || o.x() > 2)
            return false;
        const int y = (kScreenH - o.y() - 80) / 10 * 10 + 5;
        return Near(img.pixel(o.x() + 77, o.y() + y), BackgroundAt(77, y));
    });
    ASSERT_EQ(shot.size(), QSize(kScreenW, kScreenH)) << s.Output().toStdString();
    if (const QByteArray keep = qgetenv("ORV_KEEP_SCREENSHOT"); !keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep));

    const int ox = MarkerAt(shot).x(), oy = MarkerAt(shot).y();
    ASSERT_GE(ox, 0) << "the background image is not on the screen";
    // Maximised: the pane starts at the left edge of the screen, below the
    // menu bar and four rows of toolbars.
    EXPECT_LE(ox, 2);
    EXPECT_GT(oy, 4 * 22 + 18);
    EXPECT_LT(oy, 300);
    // The image at 100 %, across the whole width and down to the bottom,
    // where the scroll bar and the status bar end it.
    // (Away from the grid dots every 10 image pixels and the text object.)
    for (QPoint p : {QPoint(203, 307), QPoint((kScreenW - 40 - ox) / 10 * 10 + 3, 63), QPoint(77, (kScreenH - oy - 80) / 10 * 10 + 5)}) {
        const QRgb seen = shot.pixel(ox + p.x(), oy + p.y());
        EXPECT_TRUE(Near(seen, BackgroundAt(p.x(), p.y())))
            << p.x() << "," << p.y() << " shows " << QColor(seen).name().toStdString();
    }
    // The bottom rows are the status bar, not the image.
    const QRgb bottom = shot.pixel(kScreenW / 2, kScreenH - 5);
    EXPECT_FALSE(Near(bottom, BackgroundAt(kScreenW / 2 - ox, kScreenH - 5 - oy)));
    // Above the pane: menu bar and toolbars, in the window's colour with the
    // dark pixels of their texts and pictures.
    int dark = 0;
    for (int y = 0; y < oy; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (qGray(shot.pixel(x, y)) < 80)
                ++dark;
    EXPECT_GT(dark, 500);
}
