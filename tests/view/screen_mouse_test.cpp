// The real program under a real X server, used with the pointer as a person
// uses it: xdotool moves and presses the mouse over the layout.
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include "app/layboarddoc.h"
#include "programdocs.h"
#include "tests/common/screensession.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;
const QRgb kMarker = qRgb(255, 0, 255);

// A light picture with a marker square at its top-left corner.
QImage Form(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(235, 235, 220));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y, kMarker);
    return img;
}

QPoint MarkerAt(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == kMarker)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

bool Dark(QRgb p)
{
    return qGray(p) < 80;
}

// The dark frame of a selection handle: its pixels within a few pixels of
// the point.
bool HandleNear(const QImage& shot, QPoint at)
{
    int dark = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (shot.rect().contains(p) && Dark(shot.pixel(p)))
                ++dark;
        }
    return dark >= 6;
}

void Keep(const QImage& shot, const char* name)
{
    if (const QByteArray dir = qgetenv("ORV_KEEP_SCREENSHOTS"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

}  // namespace

TEST(SeenAsAPerson, DrawsATextObjectWithTheMouseDragsItAndUndoesTheDrag)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    if (!s.Ok())
        GTEST_SKIP() << s.Why().toStdString();
    const QString path = s.Path(QStringLiteral("form.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetBackground(doc, Form(1654, 2339)));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^form\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    QImage shot = s.GrabWhen([](const QImage& img) {
        const QPoint o = MarkerAt(img);
        return o.x() >= 0 && o.x() <= 2;
    });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0) << s.Output().toStdString();
    auto at = [&](int x, int y) { return QStringList{QString::number(o.x() + x), QString::number(o.y() + y)}; };
    auto move = [&](int x, int y) { s.XDo(QStringList{QStringLiteral("mousemove")} + at(x, y)); };

    // The text tool from the object menu, then a drag over the picture.
    s.XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), win});
    ASSERT_TRUE(s.Keys({QStringLiteral("alt+o")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("t")}));
    move(200, 150);
    s.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 10; ++i)
        move(200 + 20 * i, 150 + 10 * i);
    s.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    shot = s.GrabWhen([&](const QImage& img) {
        return HandleNear(img, o + QPoint(200, 150)) && HandleNear(img, o + QPoint(400, 250));
    }, 15000);
    Keep(shot, "drawn.png");
    EXPECT_TRUE(HandleNear(shot, o + QPoint(200, 150))) << s.Output().toStdString();
    EXPECT_TRUE(HandleNear(shot, o + QPoint(400, 250)));

    // Dragged by its middle 100 to the right and 60 down: the handles follow.
    move(300, 200);
    s.XDo({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 10; ++i)
        move(300 + 10 * i, 200 + 6 * i);
    s.XDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    shot = s.GrabWhen([&](const QImage& img) { return HandleNear(img, o + QPoint(500, 310)); }, 15000);
    Keep(shot, "dragged.png");
    EXPECT_TRUE(HandleNear(shot, o + QPoint(300, 210)));
    EXPECT_TRUE(HandleNear(shot, o + QPoint(500, 310)));
    EXPECT_FALSE(HandleNear(shot, o + QPoint(200, 150)));

    // Undo puts it back where it was drawn.
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+z")}));
    shot = s.GrabWhen([&](const QImage& img) {
        return HandleNear(img, o + QPoint(200, 150)) && !HandleNear(img, o + QPoint(500, 310));
    }, 15000);
    Keep(shot, "undone.png");
    EXPECT_TRUE(HandleNear(shot, o + QPoint(200, 150)));
    EXPECT_TRUE(HandleNear(shot, o + QPoint(400, 250)));
    EXPECT_FALSE(HandleNear(shot, o + QPoint(500, 310)));
}
