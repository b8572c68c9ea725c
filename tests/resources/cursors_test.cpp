// The program's own cursors: every named one is drawn, kept, and unlike the
// others; the standard ones stay the platform's.
#include <gtest/gtest.h>
#include <QImage>
#include <map>
#include "resources/cursors.h"
#include "resources/resource.h"

namespace {
// A new cursor has to be added here by hand to be covered by the test below.
const UINT kOwnCursors[] = {IDC_ROTATE,   IDC_LINE_POINT,   IDC_ROUND_CORNER,   IDC_COLUMN_DRAG,
                            IDC_PICK_COLOR, IDC_GUIDE,      IDC_SPLIT_ROW,      IDC_SPLIT_COLUMN,
                            IDC_VERTICAL_IBEAM, IDC_ZOOM_OUT, IDC_ZOOM_IN,      IDC_ZOOM_LIMIT};
}  // namespace

TEST(Cursors, EveryNamedCursorIsDrawnOnceAndLooksItsOwn)
{
    std::map<UINT, QImage> seen;
    for (UINT id : kOwnCursors) {
        HCURSOR c = LoadCursor(id);
        // Fatal because the pointer is dereferenced on the next line.
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->shape(), Qt::BitmapCursor) << id;
        const QImage image = c->pixmap().toImage();
        ASSERT_FALSE(image.isNull()) << id;
        // The hot spot lies on the picture.
        EXPECT_TRUE(image.rect().contains(c->hotSpot())) << id;
        // A second load must return the same pointer, so the cursor is built once and kept.
        EXPECT_EQ(LoadCursor(id), c) << id;
        // Compares pixels with each cursor seen so far, so each pair is compared once.
        for (const auto& [other, picture] : seen)
            EXPECT_NE(picture, image) << id << " draws as " << other;
        seen.emplace(id, image);
    }
}

TEST(Cursors, UnknownNumbersHaveNoneAndStandardOnesComeFromTheToolkit)
{
    // LoadCursor knows only the program's own cursors and gives null even for the arrow.
    // LoadStandardCursor instead falls back to the arrow for an unknown number.
    EXPECT_EQ(LoadCursor(1), nullptr);
    EXPECT_EQ(LoadCursor(IDC_ARROW), nullptr);
    EXPECT_EQ(LoadStandardCursor(IDC_SIZENWSE)->shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(LoadStandardCursor(IDC_SIZEALL)->shape(), Qt::SizeAllCursor);
    EXPECT_EQ(LoadStandardCursor(12345)->shape(), Qt::ArrowCursor);
}
