// An object's own check of a change of its bounds or angle and its reader
// agree: every change the check takes gives a record the reader reads back,
// every change it refuses would have given one the reader refuses.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "objects/drawbook.h"
#include "objects/drawrect.h"
#include "objects/kdrawrect.h"
#include "objects/numtext.h"
#include "objfakes.h"
#include "platform/profile.h"
#include "tests/common/roundtrip.h"

namespace {

constexpr int kM = kMaxCoord;

struct Change {
    const char* name;
    // The object before the change.
    std::function<std::unique_ptr<CDrawObj>(CObjectDoc*)> make;
    // SetBounds with these, or RotateBy with nDegrees when bTurn.
    double bounds[4];
    bool bTurn;
    int nDegrees;
    bool bTaken;
};

std::unique_ptr<CDrawObj> text(CObjectDoc* doc, const CRect& r)
{
    return std::make_unique<CDrawRect>(r, doc);
}

std::unique_ptr<CDrawObj> shape(CObjectDoc* doc, const CRect& r, int kind = shapeStar, int degrees = 0)
{
    auto s = std::make_unique<CKDrawRect>(r, doc);
    s->SetShape(kind);
    s->SetAngle(0);
    s->UpdateBoundsFromPoints();
    if (degrees)
        s->RotateBy(degrees);
    return s;
}

bool checkTakes(CDrawObj* obj, const Change& c)
{
    if (c.bTurn)
        return static_cast<CKDrawRect*>(obj)->CanRotateBy(c.nDegrees) != FALSE;
    return obj->CanTakeBounds(c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]) != FALSE;
}

// The change made regardless, the record written and read back.
bool readsBack(CDrawObj* obj, const Change& c)
{
    if (c.bTurn)
        static_cast<CKDrawRect*>(obj)->RotateBy(c.nDegrees);
    else
        obj->SetBounds(int(c.bounds[0]), int(c.bounds[1]), int(c.bounds[2]), int(c.bounds[3]), FALSE);
    const QByteArray bytes = obj->m_nKind == kindShape ? StoreRecord(*static_cast<CKDrawRect*>(obj))
                                                       : StoreRecord(*static_cast<CDrawRect*>(obj));
    try {
        if (obj->m_nKind == kindShape) {
            CKDrawRect back;
            LoadRecord(back, bytes);
        } else {
            CDrawRect back;
            LoadRecord(back, bytes);
        }
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

TEST(ObjectLimits, TheCheckOfEveryChangeAtTheEdgesAgreesWithTheReader)
{
    ProfileScope profile;
    FakeDoc doc;
    const auto T = [](CRect r) { return [r](CObjectDoc* d) { return text(d, r); }; };
    const auto S = [](CRect r, int kind = shapeStar, int deg = 0) {
        return [=](CObjectDoc* d) { return shape(d, r, kind, deg); };
    };
    const Change changes[] = {
        // Coordinates: a record holds -10 000 000 to 10 000 000.
        {"text to the right edge", T({0, 0, 50, 20}), {kM - 50, 0, 50, 20}, false, 0, true},
        {"text past the right edge", T({0, 0, 50, 20}), {kM - 49, 0, 50, 20}, false, 0, false},
        {"text to the left edge", T({0, 0, 50, 20}), {-kM, -kM, 50, 20}, false, 0, true},
        {"text past the top edge", T({0, 0, 50, 20}), {0, -kM - 1, 50, 20}, false, 0, false},
        {"text 157480 wide", T({0, 0, 50, 20}), {0, 0, 157480, 20}, false, 0, true},
        {"text near x 9 999 900 made 200 wide", T({kM - 100, 0, kM - 50, 20}), {kM - 100, 0, 200, 20}, false, 0,
         false},
        // Shapes: sides up to 100 000, their turned box within the coordinates.
        {"star 100000 wide", S({0, 0, 50, 50}), {0, 0, 100000, 50}, false, 0, true},
        {"star 100001 wide", S({0, 0, 50, 50}), {0, 0, 100001, 50}, false, 0, false},
        {"star 157480 wide", S({0, 0, 50, 50}), {0, 0, 157480, 50}, false, 0, false},
        {"star 100001 high", S({0, 0, 50, 50}), {0, 0, 50, 100001}, false, 0, false},
        {"line 100001 long", S({0, 0, 50, 50}, shapeLine), {0, 0, 100001, 0}, false, 0, false},
        {"rectangle to the bottom edge", S({0, 0, 50, 50}, shapeRectangle), {0, kM - 50, 50, 50}, false, 0, true},
        {"rectangle past the bottom edge", S({0, 0, 50, 50}, shapeRectangle), {0, kM - 49, 50, 50}, false, 0,
         false},
        {"turned star to the right edge", S({0, 0, 100, 40}, shapeStar, 30), {kM - 200, 0, 100, 40}, false, 0,
         true},
        {"turned star past the right edge", S({0, 0, 100, 40}, shapeStar, 30), {kM - 100, 0, 100, 40}, false, 0,
         false},
        // Turns: the figure turns about its centre.
        {"100000 x 10 near the bottom turned right", S({0, kM - 20, 100000, kM - 10}, shapeRectangle), {}, true,
         -90, false},
        {"100000 x 10 near the bottom turned left", S({0, kM - 20, 100000, kM - 10}, shapeRectangle), {}, true, 90,
         false},
        {"100000 x 10 near the bottom turned by 180", S({0, kM - 20, 100000, kM - 10}, shapeRectangle), {}, true,
         180, true},
        {"100000 x 10 near the bottom turned by 15", S({0, kM - 20, 100000, kM - 10}, shapeRectangle), {}, true,
         -15, false},
        {"100000 x 10 in the middle turned right", S({0, 0, 100000, 10}, shapeRectangle), {}, true, -90, true},
        {"square at the top-left corner turned by 45", S({-kM, -kM, -kM + 100, -kM + 100}, shapeRectangle), {},
         true, 45, false},
        {"square off the corner turned by 45", S({-kM + 30, -kM + 30, -kM + 130, -kM + 130}, shapeRectangle), {},
         true, 45, true},
        {"ellipse at the right edge turned by 90", S({kM - 100, 0, kM, 100}, 2), {}, true, 90, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDrawObj> obj = c.make(&doc);
        const bool taken = checkTakes(obj.get(), c);
        EXPECT_EQ(taken, c.bTaken);
        EXPECT_EQ(readsBack(obj.get(), c), taken);
    }
}

// The table object fitted to its cells takes the size they add up to only
// where its record may hold it; the widths and the place are its one check,
// which agrees with its reader.
TEST(ObjectLimits, ATableObjectFittedToItsCellsStaysWithinWhatItsRecordHolds)
{
    ProfileScope profile;
    FakeDoc doc;
    const struct {
        const char* name;
        CRect rect;
        double width;  // of each of two columns
        bool bFits;
    } cases[] = {
        {"fitted in the image", {10, 20, 310, 120}, 150, true},
        {"fitted to the right edge", {kM - 300, 20, kM, 120}, 150, true},
        {"fitted past the right edge", {kM - 300, 20, kM, 120}, 151, false},
        {"two columns of 5 000 001 from x 0", {0, 0, 300, 100}, 5000001, false},
        {"a column wider than a record holds", {-kM, 0, 300, 100}, 10000001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawBook book(c.rect, &doc);
        book.m_bPending = FALSE;
        book.m_bAutoCellSize = FALSE;
        book.m_bFitToCells = TRUE;
        book.m_nRows = 3;
        book.m_dRowHeight = 100.0 / 3;
        book.m_columns.resize(2);
        for (BookColumn& col : book.m_columns)
            col.dWidth = c.width;
        const CRect before = book.m_position;
        book.LayoutColumns(FALSE);
        EXPECT_EQ(book.RecordFits(), c.width <= 10000000);
        if (c.bFits)
            EXPECT_EQ(book.m_position.right, c.rect.left + RoundToInt(2 * c.width));
        else
            EXPECT_EQ(book.m_position, before);
        // The fit made regardless: the reader and the check agree.
        book.SetPosition(c.rect.left, c.rect.top, RoundToInt(c.rect.left + 2 * c.width), c.rect.bottom);
        EXPECT_EQ(book.RecordFits(), c.bFits);
        const QByteArray bytes = StoreRecord(book);
        CDrawBook back;
        bool read = true;
        try {
            LoadRecord(back, bytes);
        } catch (const CArchiveException&) {
            read = false;
        }
        EXPECT_EQ(read, c.bFits);
    }
}

} // namespace
