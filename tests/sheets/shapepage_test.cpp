// The shape page on a selection of shapes and on a new shape, and its preview.
#include <QImage>
#include <QTemporaryDir>
#include "objects/imagelib.h"
#include "objects/units.h"
#include "platform/profile.h"
#include "sheets/colorctrls.h"
#include "sheets/propshapepage.h"
#include "sheettest.h"
#include "tests/common/modal.h"

namespace {

class ShapePageTest : public SheetTest {
protected:
    CKDrawRect* AddShape(const CRect& r)
    {
        auto* shape = new CKDrawRect(r, doc.get());
        EXPECT_TRUE(doc->AddObject(shape));
        return shape;
    }
    void SelectInOrder(std::initializer_list<CDrawObj*> objects)
    {
        view->Select(nullptr, FALSE);
        for (CDrawObj* o : objects)
            view->Select(o, TRUE);
    }
    CKDrawRect* Shape(const CRect& r, int kind, const LOGBRUSH& brush)
    {
        CKDrawRect* s = AddShape(r);
        s->SetShape(kind);
        s->ResetGeometry(r);
        s->m_logbrush = brush;
        s->m_logpen = LOGPEN{PS_SOLID, {2, 2}, RGB(0, 0, 0)};
        s->m_bDash = FALSE;
        return s;
    }
    // Opens the sheet on the new shape through the objects' hook.
    BOOL RunNew(CKDrawRect* shape, const std::function<void(CPropertySheet*)>& act)
    {
        BOOL result = FALSE;
        RunModal([&] { result = GetSheetServices()->RunShapeSheet(shape); }, act);
        return result;
    }
};

TEST_F(ShapePageTest, OneChangeReachesBothShapesInOneUndoStep)
{
    CKDrawRect* a = Shape(CRect(10, 10, 110, 80), shapeRectangle, {BS_SOLID, RGB(255, 0, 0), -1});
    CKDrawRect* b = Shape(CRect(200, 10, 300, 80), shapeEllipse, {BS_HATCHED, RGB(0, 0, 255), 3});
    SelectInOrder({a, b});
    doc->SetModifiedFlag(FALSE);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        // Kinds and brushes differ: no kind, no hatch, no preview.
        EXPECT_EQ(Find<QComboBox>(s, 1274)->currentIndex(), -1);
        EXPECT_EQ(Find<QComboBox>(s, 1277)->currentIndex(), -1);
        EXPECT_FALSE(Find<QWidget>(s, 1231)->isVisible());
        Type(Find<QLineEdit>(s, 1008), QStringLiteral("25"));
        EXPECT_EQ(Find<QLineEdit>(s, 1008)->text(), QStringLiteral("20"));
        Click(s, 1);
    });
    EXPECT_EQ(caption, QStringLiteral("図形ｵﾌﾞｼﾞｪｸﾄ属性設定"));
    EXPECT_EQ(a->m_logpen.lopnWidth.x, 20);
    EXPECT_EQ(b->m_logpen.lopnWidth.x, 20);
    // Nothing else changed: kinds and brushes stay each their own.
    EXPECT_EQ(a->GetShape(), shapeRectangle);
    EXPECT_EQ(b->GetShape(), shapeEllipse);
    EXPECT_EQ(a->m_logbrush.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(b->m_logbrush.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(b->m_logbrush.lbHatch, 3);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_TRUE(doc->IsModified());
    doc->OnEditUndo();
    EXPECT_EQ(a->m_logpen.lopnWidth.x, 2);
    EXPECT_EQ(b->m_logpen.lopnWidth.x, 2);
}

// Differing pen colours show the swatch's stand-in colour and hide the
// preview; two shapes that really have that colour are no differing ones.
TEST_F(ShapePageTest, DifferingPenColoursAreKnownApartFromTheStandInColour)
{
    const LOGBRUSH solid{BS_SOLID, RGB(255, 0, 0), -1};
    struct Case {
        COLORREF first, second;
        bool previewed;
    } cases[] = {
        {RGB(0, 0, 0), RGB(0, 0, 255), false},
        {kMixedColor, kMixedColor, true},
    };
    for (const Case& c : cases) {
        CKDrawRect* a = Shape(CRect(10, 10, 110, 80), shapeRectangle, solid);
        CKDrawRect* b = Shape(CRect(200, 10, 300, 80), shapeRectangle, solid);
        a->m_logpen.lopnColor = c.first;
        b->m_logpen.lopnColor = c.second;
        SelectInOrder({a, b});
        Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
            EXPECT_EQ(Find<CColorButton>(s, 1232)->m_color, kMixedColor);
            EXPECT_EQ(Find<QWidget>(s, 1231)->isVisible(), c.previewed);
        });
    }
}

TEST_F(ShapePageTest, HollowBrushKeepsItsHatch)
{
    // A hatched brush hidden before, and a solid one.
    CKDrawRect* a = Shape(CRect(10, 10, 110, 80), shapeRectangle, {BS_HOLLOW, RGB(0, 0, 0), 3});
    CKDrawRect* b = Shape(CRect(200, 10, 300, 80), shapeRectangle, {BS_SOLID, RGB(0, 0, 0), -1});
    SelectInOrder({a, b});
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        EXPECT_EQ(Find<QCheckBox>(s, 1314)->checkState(), Qt::PartiallyChecked);
        EXPECT_FALSE(Find<QWidget>(s, 1231)->isVisible());
        Click(s, 1314);
        EXPECT_EQ(Find<QCheckBox>(s, 1314)->checkState(), Qt::Checked);
        Click(s, 1);
    });
    EXPECT_EQ(a->m_logbrush.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(a->m_logbrush.lbHatch, 3);
    EXPECT_EQ(b->m_logbrush.lbStyle, UINT(BS_SOLID));

    // OK without a change leaves a hatched brush as it was.
    SelectInOrder({a});
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        EXPECT_EQ(Find<QComboBox>(s, 1277)->currentIndex(), 4);
        Click(s, 1);
    });
    EXPECT_EQ(a->m_logbrush.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(a->m_logbrush.lbHatch, 3);
}

TEST_F(ShapePageTest, NewShapeTakesTheProfileDefaults)
{
    CKDrawRect* fresh = AddShape(CRect(10, 10, 110, 80));
    BOOL ok = RunNew(fresh, [&](CPropertySheet* s) {
        EXPECT_EQ(Find<QComboBox>(s, 1274)->currentIndex(), shapeRectangle);
        EXPECT_EQ(Find<QComboBox>(s, 1277)->currentIndex(), 0);
        EXPECT_EQ(Find<QCheckBox>(s, 1314)->checkState(), Qt::Unchecked);
        EXPECT_EQ(Find<QLineEdit>(s, 1008)->text(), QStringLiteral("2"));
        Click(s, 1);
    });
    EXPECT_TRUE(sheetSeen);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fresh->GetShape(), shapeRectangle);
    EXPECT_EQ(fresh->m_logbrush.lbStyle, UINT(BS_HOLLOW));
    EXPECT_EQ(fresh->m_logpen.lopnWidth.x, 2);

    // A hidden brush that was hatched in style 3 comes back in style 3.
    WriteProfileInt(QStringLiteral("Shape"), QStringLiteral("BrushStyle"), 1);
    WriteProfileInt(QStringLiteral("Shape"), QStringLiteral("HatchStyle"), 3);
    CKDrawRect* next = AddShape(CRect(200, 10, 300, 80));
    ok = RunNew(next, [&](CPropertySheet* s) {
        EXPECT_EQ(Find<QComboBox>(s, 1277)->currentIndex(), 4);
        EXPECT_FALSE(Find<QComboBox>(s, 1277)->isEnabled());
        Click(s, 1314);
        Click(s, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(next->m_logbrush.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(next->m_logbrush.lbHatch, 3);

    // Cancel answers so.
    CKDrawRect* third = AddShape(CRect(300, 100, 400, 180));
    EXPECT_FALSE(RunNew(third, [](CPropertySheet* s) { Click(s, 2); }));
}

// A new star or heart whose kind comes from the profile, accepted as the
// page shows it (rotation 0, the preview standing upright), is drawn
// upright too: the star's first point at the top, the heart's tip at the
// bottom; on the screen and in print alike.
TEST_F(ShapePageTest, NewFigureOfTheProfilesKindStandsAsThePreviewShowsIt)
{
    struct Case {
        int kind;
        const char* name;
        bool inkTopMiddle, inkBottomMiddle;
    } cases[] = {{shapeStar, "star", true, false}, {shapeHeart, "heart", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfileInt(QStringLiteral("Shape"), QStringLiteral("Shape"), c.kind);
        WriteProfileInt(QStringLiteral("Shape"), QStringLiteral("BrushStyle"), 0);
        const CRect box(100, 100, 300, 300);
        CKDrawRect* fresh = AddShape(box);
        ASSERT_TRUE(RunNew(fresh, [](CPropertySheet* s) {
            EXPECT_EQ(Find<QLineEdit>(s, 1107)->text(), QStringLiteral("0"));
            Click(s, 1);
        }));
        EXPECT_EQ(fresh->GetShape(), c.kind);
        EXPECT_DOUBLE_EQ(fresh->GetAngle(), 0.0);
        for (BOOL output : {FALSE, TRUE}) {
            QImage img(400, 400, QImage::Format_RGB32);
            img.fill(Qt::white);
            {
                CImageDC dc(&img);
                fresh->Draw(&dc, output);
            }
            // A few rows inside the top and the bottom of the box, at its middle.
            const auto ink = [&](int y) { return qGray(img.pixel(200, y)) < 128; };
            EXPECT_EQ(ink(box.top + 4), c.inkTopMiddle) << (output ? "printed" : "on screen");
            EXPECT_EQ(ink(box.bottom - 4), c.inkBottomMiddle) << (output ? "printed" : "on screen");
        }
    }
}

QImage render(CShapePreviewStatic& p)
{
    p.resize(120, 90);
    QImage image(p.size(), QImage::Format_RGB32);
    image.fill(Qt::green);
    p.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(ShapePreview, OutlineFillHatchAndDash)
{
    CShapePreviewStatic p;
    p.m_nShape = shapeRectangle;
    p.m_logpen = LOGPEN{PS_SOLID, {2, 2}, RGB(0, 0, 0)};
    p.m_logbrush = LOGBRUSH{BS_SOLID, RGB(255, 0, 0), -1};
    QImage img = render(p);
    // No background of its own; the outline at the 10-pixel margin; the fill.
    EXPECT_EQ(img.pixel(3, 3), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(10, 45), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(60, 45), qRgb(255, 0, 0));

    // A horizontal hatch: hatch lines and white gaps down the middle.
    p.m_logbrush = LOGBRUSH{BS_HATCHED, RGB(0, 0, 255), HS_HORIZONTAL};
    img = render(p);
    int blue = 0, white = 0;
    for (int y = 20; y < 70; ++y) {
        blue += img.pixel(60, y) == qRgb(0, 0, 255);
        white += img.pixel(60, y) == qRgb(255, 255, 255);
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(blue + white, 50);

    // A dashed line across the middle: dashes and gaps.
    p.m_nShape = shapeLine;
    p.m_bDash = TRUE;
    p.m_nDashLength = 10;
    p.m_nDashGap = 10;
    img = render(p);
    int black = 0, gaps = 0;
    for (int x = 12; x < 108; ++x)
        (img.pixel(x, 45) == qRgb(0, 0, 0) ? black : gaps)++;
    EXPECT_GT(black, 20);
    EXPECT_GT(gaps, 20);

    // Each kind paints its fill at the centre.
    p.m_bDash = FALSE;
    p.m_logbrush = LOGBRUSH{BS_SOLID, RGB(255, 0, 0), -1};
    for (int kind : {shapeRectangle, shapeEllipse, shapeRoundRect, shapeStar, shapeDiamond, shapeHeart}) {
        p.m_nShape = kind;
        img = render(p);
        EXPECT_EQ(img.pixel(60, 50), qRgb(255, 0, 0)) << kind;
        EXPECT_EQ(img.pixel(3, 3), qRgb(0, 255, 0)) << kind;
    }
}

}  // namespace

namespace {

TEST_F(ShapePageTest, GeneralButtonChangeSurvivesCancelAndIsNoUndoStep)
{
    doc->m_nUnit = unitPixel;
    CKDrawRect* a = Shape(CRect(10, 10, 110, 80), shapeRectangle, {BS_SOLID, RGB(255, 0, 0), -1});
    SelectInOrder({a});
    QString applyText, general;
    bool applyEnabled = false;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        applyText = s->ApplyButton()->text();
        applyEnabled = s->ApplyButton()->isEnabled();
        OnNextModal([&](QWidget* inner) {
            general = inner->windowTitle();
            Type(Find<QLineEdit>(inner, 1008), QStringLiteral("70"));
            Click(inner, 1);
        });
        Click(s, 12321);
        Click(s, 2);
    });
    EXPECT_EQ(applyText, QStringLiteral("全般"));
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(general, QStringLiteral("全般属性設定"));
    EXPECT_EQ(a->GetNormalizedRect().left, 70);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(UndoCount(), 0);
}

// A rotation typed on the page that would leave a shape its reader refuses
// keeps the sheet open with the box's range message, as the general page
// refuses a place, and leaves the shape as it was; a rotation that fits is
// made. Either way the document is saved and opens again as it shows.
TEST_F(ShapePageTest, ARotationTheShapesReaderWouldRefuseKeepsTheSheetAndTheShape)
{
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    QTemporaryDir dir;
    constexpr int kM = kMaxCoord;
    const LOGBRUSH solid{BS_SOLID, RGB(255, 0, 0), -1};
    const struct {
        const char* name;
        CRect rect;
        int kind;
        const char* typed;
        bool bRefused;
    } cases[] = {
        {"a square near the bottom edge turned by 45", {0, kM - 1100, 1000, kM - 100}, shapeRectangle, "45", true},
        {"a long rectangle near the bottom edge turned by 90", {0, kM - 20, 100000, kM - 10}, shapeRectangle, "90",
         true},
        {"a long rectangle near the bottom edge turned by 180", {0, kM - 20, 100000, kM - 10}, shapeRectangle, "180",
         false},
        {"a line along the bottom edge turned downwards", {0, kM - 10, 1000, kM - 10}, shapeLine, "270", true},
        {"a star in the image turned by 45", {100, 100, 300, 150}, shapeStar, "45", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that fails leaves the rows after it to be checked.
        [&] {
            view->Select(nullptr, FALSE);
            doc->ClearUndoGroups();
            qDeleteAll(doc->GetObjects());
            doc->GetObjects().clear();
            CKDrawRect* s = Shape(c.rect, c.kind, solid);
            SelectInOrder({s});
            const CRect before = s->m_position;
            const double angle = s->GetAngle();
            messages.clear();
            bool open = false;
            Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* sheet) {
                Type(Find<QLineEdit>(sheet, 1107), QString::fromLatin1(c.typed));
                Click(sheet, 1);
                open = sheet->isVisible();
            });
            if (c.bRefused) {
                EXPECT_TRUE(open);
                ASSERT_EQ(messages.size(), 1);
                EXPECT_TRUE(messages[0].contains(QStringLiteral("までの整数を入力してください"))) << messages[0].toStdString();
                EXPECT_EQ(s->m_position, before);
                EXPECT_DOUBLE_EQ(s->GetAngle(), angle);
                EXPECT_EQ(UndoCount(), 0);
            } else {
                EXPECT_FALSE(open);
                EXPECT_TRUE(messages.isEmpty()) << messages.value(0).toStdString();
                EXPECT_NE(s->GetAngle(), angle);
            }
            const QString path = dir.filePath(QStringLiteral("turned%1.ovm").arg(n++));
            ASSERT_TRUE(doc->OnSaveDocument(path));
            CLayboardDoc again;
            ASSERT_TRUE(again.OnOpenDocument(path));
            ASSERT_EQ(again.GetObjects().size(), 1);
            EXPECT_EQ(again.GetObjects().first()->m_position, s->m_position);
        }();
    }
}

} // namespace
