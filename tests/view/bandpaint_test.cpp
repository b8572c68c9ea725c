// The layout view painted in bands on several threads gives the picture it
// gives on one thread, pixel for pixel, with objects of every kind across the
// band edges, at several zooms and scroll positions.
#include <QSet>
#include <cmath>
#include "components/barcode/barcode.h"
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/kdrawimg.h"
#include "objects/services.h"
#include "table/table.h"
#include "view/bandpaint.h"
#include "tests/common/busyshapes.h"
#include "tests/common/render.h"
#include "viewfixture.h"

namespace {

class BarcodeServices : public CObjectServices {
public:
    BarcodeEntries GetBarcodeEntries() const override
    {
        static const BarcodeEntries e = LoadBarcodeLibrary(QStringLiteral(ORV_BIN_DIR));
        return e;
    }
};

class BandPaintTest : public LoneViewTest {
protected:
    void SetUp() override
    {
        LoneViewTest::SetUp();
        SetObjectServices(&services);
    }
    void TearDown() override
    {
        SetPaintBandLimit(8);
        KeepDrawnFigures(true);
        LoneViewTest::TearDown();
        SetObjectServices(nullptr);
    }
    QImage Paint(int bands)
    {
        SetPaintBandLimit(bands);
        view->viewport()->update();
        QApplication::processEvents();
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Objects of every kind on a grid whose rows do not keep step with the
    // bands, so that many of them cross a band edge.
    void AddObjects()
    {
        ASSERT_NE(services.GetBarcodeEntries().pfnBarcodeDisplay2, nullptr);
        doc->m_pTable = CTable::CreateDetached(doc.get()).release();
        ASSERT_TRUE(doc->m_pTable->NewTable(5, 3));
        for (int r = 0; r < 5; ++r) {
            doc->m_pTable->SetRowCheck(r, TRUE);
            for (int c = 0; c < 3; ++c)
                doc->m_pTable->SetCell(r, c, WString(u"東京都千代田区").Mid(0, 2 + r + c));
        }
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
        for (int i = 0; i < 60; ++i) {
            const int x = (i % 6) * 130 + 10, y = (i / 6) * 67 + 5;
            CDrawObj* o = nullptr;
            switch (i % 5) {
            case 0: {
                auto* t = new CDrawRect(CRect(x, y, x + 110, y + 50), doc.get());
                t->m_logfont.lfHeight = 14 + i % 3 * 4;
                t->m_bHoriz = i % 10 == 5;  // some written top to bottom
                t->m_text = WString(u"請求書番号１２３\n株式会社サンプル");
                o = t;
                break;
            }
            case 1: {
                auto* s = new CKDrawRect(CRect(x, y, x + 90, y + 60), doc.get());
                s->SetShape(i % 7);
                s->SetAngle((i * 37 % 360) * M_PI / 180);
                s->UpdateBoundsFromPoints();
                s->m_bDash = i % 4 == 3;
                s->m_logpen = LOGPEN{PS_SOLID, {1 + i % 9, 0}, RGB(i * 4, 0, 128)};
                s->m_logbrush = i % 3 == 0 ? LOGBRUSH{BS_HATCHED, RGB(0, 128, 0), i % 6}
                                           : LOGBRUSH{BS_SOLID, RGB(200, 220, i * 4), -1};
                o = s;
                break;
            }
            case 2: {
                auto* img = new CKDrawImg(CRect(x, y, x + 100, y + 70), doc.get());
                img->m_image.CreateFromBitmap(picture, 96, 96);
                img->m_nClipShape = (i / 5) % 5;
                o = img;
                break;
            }
            case 3: {
                auto* b = new CDrawBarcode(CRect(x, y, x + 110, y + 60), doc.get());
                b->m_strData = QStringLiteral("A%1").arg(i * 7919);
                o = b;
                break;
            }
            default: {
                auto* t = new CDrawBook(CRect(x, y, x + 120, y + 70), doc.get());
                t->m_columns.resize(2);
        t->m_columns[1].nColumn = 2;
                t->m_nRows = 3;
                t->m_bRuledLines = TRUE;
                t->LayoutColumns(FALSE);
                t->CreateCells(FALSE);
                o = t;
                break;
            }
            }
            doc->AddObject(o);
            if (auto* t = dynamic_cast<CDrawRect*>(o))
                t->RecalcLayout();
        }
    }
    BarcodeServices services;
};

int ColourCount(const QImage& img)
{
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); ++x)
            colours.insert(img.pixel(x, y));
    return int(colours.size());
}

}  // namespace

TEST_F(BandPaintTest, BandsPaintWhatOneThreadPaints)
{
    GiveImage(doc.get(), 1200, 900);
    doc->m_bGridShown = TRUE;
    AddObjects();
    Show(820, 700);
    ASSERT_GT(BandCount(700), 2);

    struct Case {
        int num, den;
        CPoint scroll;
    } cases[] = {{1, 1, {0, 0}}, {1, 1, {37, 131}}, {1, 2, {0, 0}}, {34, 100, {0, 0}}, {3, 2, {203, 317}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("zoom %1/%2 at %3,%4").arg(c.num).arg(c.den).arg(c.scroll.x).arg(c.scroll.y).toStdString());
        view->SetZoom(c.num, c.den, FALSE);
        view->ApplyZoom();
        view->ScrollToPosition(c.scroll);
        const QImage plain = Paint(1);
        const QImage banded = Paint(8);
        EXPECT_TRUE(plain == banded) << FirstDifference(plain, banded).toStdString();
        // Not an empty picture: objects of many colours over the squares.
        EXPECT_GT(ColourCount(plain), 100);
    }
}

// A paint of part of the window (an object's rectangle, scrolling) has its own
// bands over the part only.
TEST_F(BandPaintTest, PartialPaintsMatchToo)
{
    GiveImage(doc.get(), 1200, 900);
    AddObjects();
    Show(820, 700);
    const auto paintPart = [&](int bands) {
        SetPaintBandLimit(bands);
        QImage out(820, 700, QImage::Format_RGB32);
        out.fill(Qt::white);
        view->viewport()->render(&out, QPoint(), QRegion(13, 101, 611, 389));
        return out;
    };
    const QImage plain = paintPart(1);
    const QImage banded = paintPart(8);
    EXPECT_TRUE(plain == banded) << FirstDifference(plain, banded).toStdString();
}

// Figures drawn again from their kept pixels, in bands, give the picture of a
// fresh drawing on one thread: at the place they were kept, after a scroll
// (the same figures elsewhere) and at another zoom.
TEST_F(BandPaintTest, KeptFiguresPaintTheFreshPicture)
{
    GiveImage(doc.get(), 1200, 900);
    AddObjects();
    Show(820, 700);
    struct Case {
        int num, den;
        CPoint scroll;
    } cases[] = {{1, 1, {0, 0}}, {1, 1, {37, 131}}, {1, 1, {0, 0}}, {3, 2, {203, 317}}, {1, 2, {0, 0}}};
    const auto show = [&](const Case& c) {
        view->SetZoom(c.num, c.den, FALSE);
        view->ApplyZoom();
        view->ScrollToPosition(c.scroll);
    };
    KeepDrawnFigures(false);
    std::vector<QImage> fresh;
    for (const Case& c : cases) {
        show(c);
        fresh.push_back(Paint(1));
    }
    KeepDrawnFigures(true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(QStringLiteral("zoom %1/%2 at %3,%4").arg(c.num).arg(c.den).arg(c.scroll.x).arg(c.scroll.y).toStdString());
        show(c);
        const QImage kept = Paint(8);
        const QImage again = Paint(8);
        EXPECT_TRUE(fresh[i] == kept) << FirstDifference(fresh[i], kept).toStdString();
        EXPECT_TRUE(fresh[i] == again) << FirstDifference(fresh[i], again).toStdString();
    }
    EXPECT_GT(KeptFigureCount(), 20u);
}

// Many turned shapes (pens one to three wide, dashed and hatched among them)
// kept at one scroll position and painted at others.
TEST_F(BandPaintTest, KeptShapesAfterScrolling)
{
    GiveImage(doc.get(), 1200, 900);
    for (int i = 0; i < 400; ++i) {
        const int x = (i % 20) * 38 + 4, y = (i / 20) * 27 + 4;
        auto* s = new CKDrawRect(CRect(x, y, x + 60, y + 34), doc.get());
        MakeTurnedShape(s, i);
        doc->AddObject(s);
    }
    Show(820, 700);
    const CPoint places[] = {{0, 0}, {37, 131}, {5, 3}, {0, 0}};
    KeepDrawnFigures(false);
    std::vector<QImage> fresh;
    for (const CPoint& at : places) {
        view->ScrollToPosition(at);
        fresh.push_back(Paint(1));
    }
    KeepDrawnFigures(true);
    ForgetDrawnFigures();
    for (size_t i = 0; i < std::size(places); ++i) {
        SCOPED_TRACE(QStringLiteral("at %1,%2").arg(places[i].x).arg(places[i].y).toStdString());
        view->ScrollToPosition(places[i]);
        const QImage kept = Paint(8);
        EXPECT_TRUE(fresh[i] == kept) << FirstDifference(fresh[i], kept).toStdString();
    }
}
