#include <gtest/gtest.h>
#include "tests/common/modal.h"
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <QTest>
#include <QTimer>
#include <cmath>
#include "objects/units.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "view/griddlgs.h"
#include "view/rulerbar.h"

namespace {

bool dark(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// A full tick darkens the whole column (or row); a minor one only the last
// four pixels on the far side.
void expectTick(const QImage& img, bool vertical, int at, bool full)
{
    auto px = [&](int across) { return vertical ? dark(img, across, at) : dark(img, at, across); };
    EXPECT_TRUE(px(CRulerBar::kThickness - 1)) << "tick at " << at;
    EXPECT_TRUE(px(CRulerBar::kThickness - 4)) << "tick at " << at;
    if (full) {
        EXPECT_TRUE(px(1)) << "tick at " << at;
    }
}

struct ScaleCase {
    int unit, num, den, dpi;
};

}  // namespace

TEST(Rulers, TicksFollowTheStepOfTheUnitAtEachZoom)
{
    const ScaleCase cases[] = {
        {unitMillimetre, 1, 1, 96}, {unitMillimetre, 1, 2, 200}, {unitCentimetre, 3, 2, 200},
        {unitInch, 1, 1, 300},      {unitPixel, 1, 2, 200},      {unitPoint, 3, 2, 72},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " zoom " << c.num << "/" << c.den << " dpi " << c.dpi);
        for (bool vertical : {false, true}) {
            CHorzRulerBar h;
            CVertRulerBar v;
            CRulerBar& bar = vertical ? static_cast<CRulerBar&>(v) : h;
            bar.SetImageResolution(c.dpi);
            const int length = 1600;
            bar.BuildRuler(length, c.num, c.den, c.unit);
            const QImage& img = bar.Scale();
            const double zoom = double(c.num) / c.den;
            ASSERT_EQ(vertical ? img.height() : img.width(), int(std::lround(length * zoom)));
            // Reference: one labelled tick per step of the unit, four minor
            // ticks between two labels; the step is the unit's, or a larger
            // one where the numbers need the room.
            RulerStep unitStep;
            GetRulerStep(c.unit, vertical ? bar.logicalDpiY() : bar.logicalDpiX(), zoom, c.dpi, &unitStep);
            const RulerStep& step = bar.Step();
            ASSERT_GT(step.nStep, 0);
            EXPECT_GE(step.nStep, unitStep.nStep);
            const double unitPx = UnitToPixels(c.unit, c.dpi, 1.0) * zoom;
            int labelled = 0;
            for (int i = 1;; ++i) {
                const double x = i * step.nStep * unitPx;
                if (x >= img.width() - 1 && !vertical)
                    break;
                if (x >= img.height() - 1 && vertical)
                    break;
                expectTick(img, vertical, int(std::lround(x)), true);
                ++labelled;
                const double minor = x - step.dScreenPixels / 5 * 2;
                expectTick(img, vertical, int(std::lround(minor)), false);
            }
            EXPECT_GT(labelled, 0);
        }
    }
}

// The numbers stand clear of each other at every zoom the image toolbar and
// the whole-page zoom give: the pixels just before each labelled tick are
// free of the previous number, and each labelled tick has its number.
TEST(Rulers, NumbersNeverOverlapAtAnyZoom)
{
    for (int unit : {unitMillimetre, unitCentimetre, unitInch, unitPoint, unitPixel}) {
        for (int percent : {5, 6, 10, 25, 34, 50, 75, 100, 150, 200}) {
            for (bool vertical : {false, true}) {
                SCOPED_TRACE(testing::Message() << "unit " << unit << " at " << percent << " %"
                                                << (vertical ? " vertical" : " horizontal"));
                CHorzRulerBar h;
                CVertRulerBar v;
                CRulerBar& bar = vertical ? static_cast<CRulerBar&>(v) : h;
                bar.SetImageResolution(200);
                bar.BuildRuler(vertical ? 2339 : 1654, percent, 100, unit);
                const QImage& img = bar.Scale();
                const int length = vertical ? img.height() : img.width();
                // Along the ruler at a, across it at c (0 on the line at the edge).
                const auto at = [&](int a, int c) { return vertical ? dark(img, c, a) : dark(img, a, c); };
                // The numbers lie in the band across 1 to 10, clear of the
                // edge line and the minor ticks.
                const auto inkAcross = [&](int a) {
                    for (int c = 1; c <= 10; ++c)
                        if (at(a, c))
                            return true;
                    return false;
                };
                int ticks = 0;
                for (int a = 1; a + 1 < length; ++a) {
                    bool full = true;
                    for (int c = 0; c < CRulerBar::kThickness && full; ++c)
                        full = at(a, c);
                    if (!full)
                        continue;  // not a labelled tick
                    ++ticks;
                    EXPECT_FALSE(inkAcross(a - 1)) << "a number runs into the tick at " << a;
                    // (A tick at the very end of the scale has its number cut off.)
                    if (a + 8 >= length)
                        continue;
                    bool number = false;
                    for (int d = 1; d <= 8; ++d)
                        number = number || inkAcross(a + d);
                    EXPECT_TRUE(number) << "no number after the tick at " << a;
                }
                EXPECT_GT(ticks, 0);
            }
        }
    }
}

TEST(Rulers, WithoutImageOrWithTinyStepsNothingBreaks)
{
    CHorzRulerBar h;
    h.BuildRuler(500, 1, 1, unitMillimetre);  // no image: no scale
    EXPECT_TRUE(h.Scale().isNull());
    h.SetImageResolution(96);
    h.BuildRuler(500, 1, 1, unitMillimetre);
    const QImage before = h.Scale();
    h.SetImageResolution(0);
    h.BuildRuler(900, 2, 1, unitInch);  // the image went: the old scale stays
    EXPECT_EQ(h.Scale(), before);
    // A huge zoom with pixels as unit: a step below one image pixel.
    h.SetImageResolution(96);
    h.BuildRuler(10, 64, 1, unitPixel);
    EXPECT_EQ(h.Scale().width(), 640);
    // Zoom 0: never divides by zero. The scale shrinks to one pixel with the
    // largest step, which takes no room on the screen.
    h.BuildRuler(10, 0, 1, unitPixel);
    const QImage none = h.Scale();
    EXPECT_EQ(none.width(), 1);
    EXPECT_EQ(none.height(), CRulerBar::kThickness);
    EXPECT_EQ(h.Step().nStep, 200);
    EXPECT_EQ(h.Step().dScreenPixels, 0.0);
    EXPECT_TRUE(std::isfinite(h.Step().dImagePixels));
    // No zoom at all (a zero denominator): the scale is left as it was.
    h.BuildRuler(10, 1, 0, unitPixel);
    EXPECT_EQ(h.Scale(), none);
    EXPECT_EQ(h.Step().nStep, 200);
    // A length of nothing changes nothing either.
    h.BuildRuler(0, 1, 1, unitPixel);
    EXPECT_EQ(h.Scale(), none);
}

TEST(Rulers, CursorMarkAndThePulledGuide)
{
    CHorzRulerBar h;
    h.resize(600, CRulerBar::kThickness);
    h.SetImageResolution(96);
    h.BuildRuler(1000, 1, 1, unitMillimetre);
    h.SetStart(200);
    h.SetEnd(500);
    BOOL started = -1;
    h.m_onStartGuide = [&](BOOL vertical) { started = vertical; };
    h.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h));
    auto red = [](const QImage& img, int x) {
        for (int y = 2; y <= 12; ++y)
            if (img.pixel(x, y) != qRgb(255, 0, 0))
                return false;
        return true;
    };
    h.SetCursorPos(50);
    EXPECT_TRUE(red(h.grab().toImage(), 50 + h.GetMargin()));
    h.SetCursorPos(450);  // beyond the visible span (200 + 450 > 500)
    EXPECT_FALSE(red(h.grab().toImage(), 450 + h.GetMargin()));

    QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(started, FALSE);
    EXPECT_TRUE(h.m_bDragging);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 9), h.mapToGlobal(QPointF(30, 9)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&h, &move);
    EXPECT_EQ(h.m_nDragPos, 9);
    const QImage dragging = h.grab().toImage();
    int grey = 0;
    for (int x = h.GetMargin(); x < 300; ++x)
        grey += dragging.pixel(x, 9) == qRgb(200, 200, 200);
    EXPECT_GT(grey, 50);
    QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(30, 9));
    EXPECT_FALSE(h.m_bDragging);
    EXPECT_EQ(h.m_nDragPos, 0);
}

namespace {

struct Messages {
    QStringList texts;
    Messages()
    {
        SetMessageBoxHook([this](const QString& t, UINT) {
            texts << t;
            return IDOK;
        });
    }
    ~Messages() { SetMessageBoxHook(nullptr); }
};

}  // namespace

TEST(GridDialogs, GridSpacingInTheUnitAndItsLimits)
{
    Messages m;
    // 10 pixels at 200 dpi are 1.27 mm.
    CGridDlg dlg(unitMillimetre, 10, 10, RGB(0, 0, 255), nullptr, 200, 200);
    EXPECT_EQ(dlg.m_dUnitPitchX, 1.27);
    OnNextModal([](QWidget* w) {
        EXPECT_EQ(ById<QLineEdit>(w, 1008)->text(), QStringLiteral("1.27"));
        // 0.1 mm is 0.787 pixels: refused, the dialog stays.
        ById<QLineEdit>(w, 1008)->setText(QStringLiteral("0.1"));
        QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        // Beyond 9999: the range message.
        ById<QLineEdit>(w, 1008)->setText(QStringLiteral("10000"));
        QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        ById<QLineEdit>(w, 1008)->setText(QStringLiteral("2.54"));
        ById<QRadioButton>(w, 1045)->setChecked(true);
        QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m.texts, (QStringList{LoadResString(62065), QStringLiteral("0 から 9999 までの数字を入力してください。")}));
    EXPECT_DOUBLE_EQ(dlg.m_dPitchX, 20.0);
    EXPECT_DOUBLE_EQ(dlg.m_dPitchY, 10.0);
    EXPECT_EQ(dlg.m_nGridPosition, 0);
    EXPECT_EQ(dlg.m_crGrid, RGB(0, 0, 255));
}

TEST(GridDialogs, NewGuideAndUnit)
{
    Messages m;
    CNewGuideDlg guide;
    guide.m_nUnit = unitInch;
    guide.m_dPosition = PixelsToUnit(unitInch, 100, 200);  // the caller's proposal: 2 in
    guide.m_nOrientation = 0;
    OnNextModal([](QWidget* w) {
        EXPECT_EQ(ById<QLineEdit>(w, 1425)->text(), QStringLiteral("2"));
        EXPECT_EQ(ById<QLabel>(w, 1246)->text(), QStringLiteral("ｲﾝﾁ"));
        EXPECT_TRUE(ById<QRadioButton>(w, 1411)->isChecked());
        ById<QRadioButton>(w, 1412)->setChecked(true);
        ById<QLineEdit>(w, 1425)->setText(QStringLiteral("3.5"));
        QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton);
    });
    EXPECT_EQ(guide.DoModal(), IDOK);
    EXPECT_EQ(guide.m_dPosition, 3.5);
    EXPECT_EQ(guide.m_nOrientation, 1);

    CUnitDlg unit;
    unit.m_nUnit = unitCentimetre;
    OnNextModal([](QWidget* w) {
        QListWidget* list = ById<QListWidget>(w, 1343);
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("ｾﾝﾁﾒｰﾄﾙ"));
        QListWidgetItem* pixel = list->item(4);
        const QPoint at = list->visualItemRect(pixel).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    ASSERT_EQ(unit.DoModal(), IDOK);
    EXPECT_EQ(unit.m_nUnit, unitPixel);
    CUnitDlg none;  // an unknown unit selects the first
    OnNextModal([](QWidget* w) { QTest::mouseClick(ById<QPushButton>(w, 1), Qt::LeftButton); });
    ASSERT_EQ(none.DoModal(), IDOK);
    EXPECT_EQ(none.m_nUnit, unitMillimetre);
    EXPECT_TRUE(m.texts.isEmpty());
}
