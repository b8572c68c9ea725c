// The page pane of the print previews: a job of many pages costs what the
// window shows, the pages go by their keys, and the preview's dialog pages,
// zooms and asks for the print with its buttons.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <vector>
#include "platform/previewpane.h"
#include "platform/printpreview.h"

namespace {

const QSizeF kA4(210.0 / 25.4, 297.0 / 25.4);
constexpr int kPages = 65535;

// What the pane asked to be drawn: the page, the resolution, and the size
// of the image it was drawn into.
struct Drawn {
    int page, dpi;
    QSize image;
};

// Each page a black band at a height of its own, so pages differ.
CPreviewPane::PageDrawer Recorder(std::vector<Drawn>* drawn)
{
    return [drawn](QPainter& p, int page, int dpi) {
        drawn->push_back({page, dpi, p.device() ? QSize(p.device()->width(), p.device()->height()) : QSize()});
        p.fillRect(QRectF(0, (page % 10 + 1) * dpi * 0.5, kA4.width() * dpi, dpi * 0.25), Qt::black);
        // Past the paper's right edge: never on the screen.
        p.fillRect(QRectF(std::lround(kA4.width() * dpi), dpi, 400, 40), Qt::red);
    };
}

bool Shows(QWidget* w, QRgb colour)
{
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour)
                return true;
    return false;
}

}  // namespace

TEST(PreviewPane, DrawsOnlyThePageShownAndNoMoreOfItThanTheWindowShows)
{
    std::vector<Drawn> drawn;
    CPreviewPane pane;
    pane.resize(400, 300);
    pane.SetPages(kPages, kA4, Recorder(&drawn));
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy changed(&pane, &CPreviewPane::PageChanged);
    struct Step {
        const char* what;
        std::function<void()> act;
        int page;
        double scale;
    };
    const Step steps[] = {
        {"opened", [] {}, 1, 0},
        {"Page Down", [&] { QTest::keyClick(&pane, Qt::Key_PageDown); }, 2, 0},
        {"End", [&] { QTest::keyClick(&pane, Qt::Key_End); }, kPages, 0},
        {"twice the real size", [&] { pane.SetScale(2); }, kPages, 2},
        {"Page Up", [&] { QTest::keyClick(&pane, Qt::Key_PageUp); }, kPages - 1, 2},
        {"Home", [&] { QTest::keyClick(&pane, Qt::Key_Home); }, 1, 2},
        {"Page Up on the first", [&] { QTest::keyClick(&pane, Qt::Key_PageUp); }, 1, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        drawn.clear();
        step.act();
        QApplication::processEvents();
        pane.viewport()->repaint();
        EXPECT_EQ(pane.Page(), step.page);
        EXPECT_EQ(pane.Scale(), step.scale);
        // The page shown, drawn once, into no more than the window shows.
        ASSERT_LE(drawn.size(), 1u);
        for (const Drawn& d : drawn) {
            EXPECT_EQ(d.page, step.page);
            EXPECT_EQ(d.dpi, pane.ShownDpi());
            EXPECT_LE(d.image.width(), pane.viewport()->width());
            EXPECT_LE(d.image.height(), pane.viewport()->height());
        }
        // Nothing drawn beside the paper.
        EXPECT_FALSE(Shows(pane.viewport(), qRgb(255, 0, 0)));
    }
    // Each key that went to another page said so.
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed[1][0].toInt(), kPages);
    // Shown again as it was: nothing drawn anew.
    drawn.clear();
    pane.viewport()->repaint();
    EXPECT_TRUE(drawn.empty());
}

TEST(PrintPreviewDialog, ButtonsPageZoomAndAskForThePrint)
{
    std::vector<Drawn> drawn;
    CPrintPreviewDialog dlg(3, kA4, Recorder(&drawn));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
    const auto button = [&](const QString& text) {
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << text.toStdString();
        return static_cast<QPushButton*>(nullptr);
    };
    QPushButton* next = button(QStringLiteral("次ﾍﾟｰｼﾞ(&N)"));
    QPushButton* prev = button(QStringLiteral("前ﾍﾟｰｼﾞ(&V)"));
    QPushButton* in = button(QStringLiteral("拡大(&I)"));
    QPushButton* out = button(QStringLiteral("縮小(&O)"));
    ASSERT_TRUE(next && prev && in && out);
    QLabel* label = dlg.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    struct State {
        int page;
        double scale;
        bool next, prev, in, out;
    };
    // Clicked in turn: the page and zoom after each, and which buttons go on.
    const std::pair<QPushButton*, State> steps[] = {
        {nullptr, {1, 0, true, false, true, false}}, {next, {2, 0, true, true, true, false}},
        {next, {3, 0, false, true, true, false}},    {in, {3, 1, false, true, true, true}},
        {in, {3, 2, false, true, false, true}},      {prev, {2, 2, true, true, false, true}},
        {out, {2, 1, true, true, true, true}},       {out, {2, 0, true, true, true, false}},
    };
    for (const auto& [b, want] : steps) {
        SCOPED_TRACE(b ? b->text().toStdString() : "opened");
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(dlg.Pane()->Page(), want.page);
        EXPECT_EQ(dlg.Pane()->Scale(), want.scale);
        EXPECT_EQ(next->isEnabled(), want.next);
        EXPECT_EQ(prev->isEnabled(), want.prev);
        EXPECT_EQ(in->isEnabled(), want.in);
        EXPECT_EQ(out->isEnabled(), want.out);
        EXPECT_EQ(label->text(), QStringLiteral("ﾍﾟｰｼﾞ %1 / 3").arg(want.page));
    }
    // The page keys reach the pages while a button has the focus.
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Home);
    EXPECT_EQ(dlg.Pane()->Page(), 1);
    EXPECT_FALSE(prev->isEnabled());
    // "印刷" ends the preview asking for the print; "閉じる" just ends it.
    QTest::mouseClick(button(QStringLiteral("印刷(&P)...")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), CPrintPreviewDialog::kPrintRequested);
    EXPECT_FALSE(dlg.isVisible());
    dlg.show();
    QTest::mouseClick(button(QStringLiteral("閉じる(&C)")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}
