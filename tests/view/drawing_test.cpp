// What the layout view paints: the background image, the grid dots, the
// objects and the selection handles, read back from the rendered window.
#include <QDockWidget>
#include <QMenu>
#include <QTimer>
#include <cmath>
#include <functional>
#include "objects/recogobj.h"
#include "viewfixture.h"
#include "platform/shrunkpicture.h"
#include "tests/common/render.h"
#include "tests/common/ruledpicture.h"

namespace {

QImage Grab(CLayboardView* view)
{
    QApplication::processEvents();
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The colour of client pixel (x, y) at the zoom: the image pixel it shows.
QRgb ImageAt(int x, int y, int num, int den)
{
    return SquareColor(x * den / num, y * den / num);
}

} // namespace

TEST_F(FrameTest, PaintsImageGridObjectsAndHandlesAtTwoZooms)
{
    GiveImage(doc.get(), 1200, 900);
    doc->m_bGridShown = TRUE;  // behind the objects, every 10 image pixels
    CDrawRect* selected = AddText(doc.get(), CRect(100, 100, 300, 200));
    CDrawRect* other = AddText(doc.get(), CRect(400, 100, 500, 160));
    Show();
    view->Select(selected, FALSE);
    ASSERT_GT(view->GetClientRect().Width(), 600);

    struct Zoom {
        int num, den;
    } zooms[] = {{1, 1}, {1, 2}};
    for (const Zoom& z : zooms) {
        SCOPED_TRACE(z.den);
        view->SetZoom(z.num, z.den, FALSE);
        view->ApplyZoom();
        view->ScrollToPosition(CPoint(0, 0));
        const QImage img = Grab(view);
        const auto at = [&](int docX, int docY) { return img.pixel(docX * z.num / z.den, docY * z.num / z.den); };
        // The image between grid dots and objects.
        EXPECT_EQ(img.pixel(13, 17), ImageAt(13, 17, z.num, z.den));
        EXPECT_EQ(img.pixel(57, 33), ImageAt(57, 33, z.num, z.den));
        // Grid dots, in the grid colour, every 10 image pixels (5 screen
        // pixels at 1/2), not between them.
        EXPECT_EQ(at(40, 60), Rgb(doc->GetGridColor()));
        EXPECT_EQ(at(600, 400), Rgb(doc->GetGridColor()));
        EXPECT_NE(img.pixel(40 * z.num / z.den + 2, 60 * z.num / z.den), Rgb(doc->GetGridColor()));
        // The objects over the grid: the selected one in its selected fill,
        // the other in its own.
        EXPECT_EQ(at(200, 150), Rgb(CDrawRect::kSelectedFill));
        EXPECT_NE(at(450, 130), Rgb(CDrawRect::kSelectedFill));
        EXPECT_NE(at(450, 130), ImageAt(450 * z.num / z.den, 130 * z.num / z.den, z.num, z.den));
        // The handle at the selected object's top-left corner: a white square
        // with a black border, in client pixels whatever the zoom.
        CPoint corner(100, 100);
        view->DocToClient(corner);
        EXPECT_EQ(img.pixel(corner.x, corner.y), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(corner.x - 3, corner.y - 3), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(corner.x - 3, corner.y + 2), qRgb(0, 0, 0));
        // The unselected object has none.
        CPoint otherCorner(400, 100);
        view->DocToClient(otherCorner);
        EXPECT_NE(img.pixel(otherCorner.x - 3, otherCorner.y - 3), qRgb(0, 0, 0));
        // Grey beyond the image.
        const CSize total = view->GetTotalSize();
        if (total.cx + 5 < view->GetClientRect().Width()) {
            EXPECT_EQ(img.pixel(total.cx + 2, 5), qRgb(160, 160, 160));
        }
    }
    (void)other;
}

TEST_F(FrameTest, GridDotsStayFourScreenPixelsApart)
{
    GiveImage(doc.get(), 400, 300);
    doc->m_bGridShown = TRUE;
    doc->m_nGridPosition = 0;
    doc->m_dGridX = doc->m_dGridY = 4.0;
    Show();
    view->SetZoom(1, 2, FALSE);
    view->ApplyZoom();
    const QImage img = Grab(view);
    const QRgb grid = Rgb(doc->GetGridColor());
    // Every 8 image pixels: client 0, 4, 8, ...
    for (int x : {0, 4, 8, 40})
        EXPECT_EQ(img.pixel(x, 12), grid) << x;
    for (int x : {2, 6, 10})
        EXPECT_NE(img.pixel(x, 12), grid) << x;
}

TEST_F(FrameTest, EmptyDocumentPaintsGreyAndDropsTheSelection)
{
    Show();
    CDrawRect* obj = AddText(doc.get(), CRect(10, 10, 60, 60));
    view->m_selection.append(obj);
    const QImage img = Grab(view);
    EXPECT_EQ(img.pixel(20, 20), qRgb(160, 160, 160));
    EXPECT_EQ(img.pixel(img.width() - 2, img.height() - 2), qRgb(160, 160, 160));
    EXPECT_TRUE(view->m_selection.isEmpty());
}

TEST_F(FrameTest, ScrollingRepaintsOnlyWhatWasUncovered)
{
    GiveImage(doc.get(), 3000, 3000);
    Show();
    Grab(view);
    PaintSpy spy(view->viewport());
    view->ScrollToPosition(CPoint(0, 40));
    const QRegion painted = spy.Flush();
    const QRect client(0, 0, view->GetClientRect().Width(), view->GetClientRect().Height());
    EXPECT_EQ(painted, QRegion(QRect(0, client.height() - 40, client.width(), 40)));
    // And what shows is the image scrolled by 40 rows.
    const QImage img = Grab(view);
    EXPECT_EQ(img.pixel(15, 5), SquareColor(15, 45));
    EXPECT_EQ(img.pixel(15, client.height() - 5), SquareColor(15, client.height() - 5 + 40));
}

namespace {
bool g_menuShown = false;
// Closes the pop-up menu as soon as it shows, however late that is.
class PopupCloser : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                g_menuShown = menu->objectName() == QLatin1String("menu151");
                QMetaObject::invokeMethod(menu, &QWidget::close, Qt::QueuedConnection);
            }
        return false;
    }
};
void ArmPopupCloser()
{
    static PopupCloser closer;
    static const bool installed = (qApp->installEventFilter(&closer), true);
    (void)installed;
    g_menuShown = false;
}
} // namespace

TEST_F(FrameTest, ContextMenuOnObjectsEmptySpaceAndTableRanges)
{
    GiveImage(doc.get(), 800, 600);
    CDrawRect* obj = AddText(doc.get(), CRect(100, 100, 200, 150));
    auto* range = new CRecogObj(CRect(300, 100, 400, 200), doc.get());
    range->m_nKind = kindTableRange;
    ASSERT_TRUE(doc->AddObject(range));
    Show();
    QWidget* vp = view->viewport();
    const auto rightClick = [&](QPoint p) {
        ArmPopupCloser();
        QContextMenuEvent ev(QContextMenuEvent::Mouse, p, vp->mapToGlobal(p));
        QApplication::sendEvent(vp, &ev);
    };
    // On an object: it becomes the only selection and the menu shows.
    rightClick(QPoint(150, 120));
    EXPECT_TRUE(g_menuShown);
    EXPECT_EQ(view->m_selection, (QList<CDrawObj*>{obj}));
    // On a table range: nothing.
    rightClick(QPoint(350, 150));
    EXPECT_FALSE(g_menuShown);
    EXPECT_EQ(view->m_selection, (QList<CDrawObj*>{obj}));
    // On empty space: the menu, and no object stays selected.
    rightClick(QPoint(600, 400));
    EXPECT_TRUE(g_menuShown);
    EXPECT_TRUE(view->m_selection.isEmpty());
}

TEST_F(FrameTest, ContextMenuOfAnEmptyDocumentShowsNothing)
{
    Show();
    ArmPopupCloser();
    QWidget* vp = view->viewport();
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(50, 50), vp->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(vp, &ev);
    EXPECT_FALSE(g_menuShown);
}

TEST_F(FrameTest, ZoomAndRulerCommandsFollowTheImage)
{
    Show();
    const auto state = [this](UINT id) {
        CCmdUI ui(id);
        frame->UpdateCommandUI(id, &ui);
        return std::make_pair(ui.m_bHandled && ui.m_bEnabled, ui.m_nCheck);
    };
    for (UINT id : {118u, 119u, 32860u, 32968u, 32989u})
        EXPECT_FALSE(state(id).first) << id;
    GiveImage(doc.get(), 800, 600);
    view->OnInitialUpdate();
    EXPECT_TRUE(state(118).first);
    EXPECT_TRUE(state(ID_ZOOM_FIT).first);
    EXPECT_TRUE(state(ID_TOGGLE_RULERS).first);
    EXPECT_EQ(state(ID_TOGGLE_RULERS).second, 0);
    frame->SendCommand(ID_ZOOM_IN_TOOL);
    EXPECT_EQ(state(118).second, 1);
    EXPECT_EQ(state(119).second, 0);
    // Rulers on: the bars show; the table window alone takes them away
    // while it is alone, and the layout window brings them back.
    frame->SendCommand(ID_TOGGLE_RULERS);
    QApplication::processEvents();
    EXPECT_TRUE(doc->IsRulerShown());
    EXPECT_TRUE(frame->GetHorzRulerBar()->isVisible());
    EXPECT_TRUE(frame->GetVertRulerBar()->isVisible());
    frame->SendCommand(ID_TABLE_WINDOW);
    EXPECT_TRUE(doc->IsRulerShown());
    EXPECT_FALSE(frame->GetHorzRulerBar()->isVisible());
    // From the table pane the zoom still reaches the layout view.
    frame->SendCommand(ID_LAYOUT_WINDOW);
    EXPECT_TRUE(frame->GetHorzRulerBar()->isVisible());
    frame->SetActiveView(frame->GetTableView());
    EXPECT_TRUE(state(ID_ZOOM_FIT).first);
    EXPECT_TRUE(frame->SendCommand(ID_ZOOM_FIT));
    EXPECT_TRUE(view->m_bFitPage);
}

TEST_F(FrameTest, LayoutWindowKeepsItsCheckMarkWithRulersShown)
{
    GiveImage(doc.get(), 800, 600);
    Show();
    view->OnInitialUpdate();
    const auto check = [this](UINT id) {
        CCmdUI ui(id);
        frame->UpdateCommandUI(id, &ui);
        return ui.m_nCheck;
    };
    frame->SendCommand(ID_TOGGLE_RULERS);
    frame->SendCommand(ID_LAYOUT_WINDOW);
    QApplication::processEvents();
    ASSERT_TRUE(frame->GetVertRulerBar()->isVisible());
    EXPECT_EQ(check(ID_LAYOUT_WINDOW), 1) << frame->GetClientWidth() << " " << frame->GetLayoutPaneWidth();
    EXPECT_EQ(check(ID_SPLIT_WINDOW), 0);
}

TEST_F(LoneViewTest, ThinLinesOfTheFormStayWholeBelowFullSize)
{
    // At 34 % (a form at 200 dpi fitted into a laptop's window) lines of 2
    // and 3 pixels fall between the pixels that a nearest-pixel shrink takes.
    std::vector<RuledLine> lines;
    ASSERT_TRUE(SetBackground(*doc, RuledPicture(1100, 800, &lines)));
    Show(400, 300);
    view->SetZoom(34, 100, FALSE);
    view->ApplyZoom();
    view->ScrollToPosition(CPoint(0, 0));
    const QString gap = FirstGap(Grab(view.get()), QPointF(0, 0), 0.34, lines);
    EXPECT_TRUE(gap.isEmpty()) << gap.toStdString();
}

TEST_F(LoneViewTest, ShrunkBackgroundFollowsEveryChangeOfItsPixels)
{
    // Each command runs after the picture was shown smaller once, so that
    // the copy kept for that zoom has to follow it (a half turn keeps the
    // pixels' address and size).
    struct Command {
        const char* name;
        std::function<void(CLayboardDoc&)> before, run;
    };
    const Command commands[] = {
        {"左90ﾟ回転", {}, [](CLayboardDoc& d) { d.OnRotateLeft(); }},
        {"180ﾟ回転", {}, [](CLayboardDoc& d) { d.OnRotate180(); }},
        {"右90ﾟ回転", {}, [](CLayboardDoc& d) { d.OnRotateRight(); }},
        {"傾き補正", {}, [](CLayboardDoc& d) { ASSERT_TRUE(d.ApplyDeskew(3.0)); }},
        {"傾き補正の初期化", [](CLayboardDoc& d) { ASSERT_TRUE(d.ApplyDeskew(3.0)); },
         [](CLayboardDoc& d) { d.OnResetDeskew(); }},
        {"傾き補正を重ねる", [](CLayboardDoc& d) { ASSERT_TRUE(d.ApplyDeskew(3.0)); },
         [](CLayboardDoc& d) { ASSERT_TRUE(d.ApplyDeskew(-5.0)); }},
        {"解像度(dpi)設定", {}, [](CLayboardDoc& d) { ASSERT_TRUE(d.ChangeResolution(150)); }},
    };
    Show(400, 300);
    for (int percent : {34, 50})
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(percent) + " %");
            doc->ResetSkew();
            ASSERT_TRUE(SetBackground(*doc, SquaresImage(800, 600)));
            if (c.before)
                c.before(*doc);
            const auto shown = [&] {
                view->SetZoom(percent, 100, FALSE);
                view->ApplyZoom();
                view->ScrollToPosition(CPoint(0, 0));
                view->viewport()->update();
                return Grab(view.get());
            };
            (void)shown();
            c.run(*doc);
            const QImage now = shown();
            // The picture drawn at 100 %, shrunk as the view shrinks it.
            CImage& image = *doc->m_pImage;
            const QImage full = Render(image.GetWidth(), image.GetHeight(),
                                       [&](CDC& dc) { image.Draw(&dc, image.GetRect()); });
            const QSize size(int(std::lround(image.GetWidth() * percent / 100.0)),
                             int(std::lround(image.GetHeight() * percent / 100.0)));
            const QImage want = ShrinkByArea(full, size);
            const QImage got = now.copy(QRect(QPoint(0, 0), size.boundedTo(now.size())));
            // The view averages the rows bottom-up as the picture stores
            // them: a mixed pixel may round one step the other way.
            int off = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x) {
                    const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                    if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1
                        || std::abs(qBlue(a) - qBlue(b)) > 1)
                        if (off++ == 0)
                            first = QPoint(x, y);
                }
            EXPECT_EQ(off, 0) << "the first at " << first.x() << ", " << first.y();
        }
}
