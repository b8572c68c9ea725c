// A turned shape moved every way an object moves (arrow keys, alignment,
// centring, distribution, paste at the click, undo and redo of a move) is
// drawn as a fresh drawing of the same shape at its new place: its turned
// corners and handles travel with its rectangle.
#include <QKeyEvent>
#include <cmath>
#include <functional>
#include "objects/dibutil.h"
#include "objects/kdrawrect.h"
#include "platform/cmdtarget.h"
#include "resources/resource.h"
#include "turnedshapes.h"
#include "viewfixture.h"

namespace {

const CRect kBox(120, 90, 320, 290);
// The red pixels of the object drawn alone at 1:1.
QImage Drawn(CDrawObj* obj)
{
    QImage img(1000, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        obj->Draw(&dc, TRUE);
    }
    return img;
}

class TurnedMoveTest : public ActiveViewTest {
protected:
    void Run(UINT id)
    {
        if (!view->OnCmdMsg(id, nullptr)) {
            ASSERT_TRUE(doc->OnCmdMsg(id, nullptr)) << id;
        }
    }
    void Key(QEvent::Type type, int key)
    {
        QKeyEvent e(type, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    }
    void Press(int key)
    {
        Key(QEvent::KeyPress, key);
        Key(QEvent::KeyRelease, key);
    }
    // The key held down: auto-repeated presses, one undo step.
    void Hold(int key, int presses)
    {
        for (int i = 0; i < presses; ++i)
            Key(QEvent::KeyPress, key);
        Key(QEvent::KeyRelease, key);
    }
    // Moved by (-6, -4) in two steps, both undone, and redone when asked.
    CDrawObj* MoveAndUndo(CKDrawRect* s, bool redo)
    {
        SelectInOrder({s});
        Hold(Qt::Key_Left, 6);
        Hold(Qt::Key_Up, 4);
        doc->OnEditUndo();
        doc->OnEditUndo();
        if (redo) {
            doc->OnEditRedo();
            doc->OnEditRedo();
        }
        return s;
    }
};

// A star is drawn from its centre and sides, a rectangle from its corners;
// a wide pen's outline and a dashed outline are kept between paints. Each
// shape is drawn once before it moves, so that what is kept of it is there.
TEST_F(TurnedMoveTest, TurnedShapeMovesWholeEveryWayAnObjectMoves)
{
    struct Case {
        const char* name;
        // Moves the shape (or places a copy of it) and gives the object that
        // shows the result.
        std::function<CDrawObj*(CKDrawRect* shape, CDrawObj* left, CDrawObj* right)> act;
        // Of the normalised rectangle and of the figure, from the rectangle before.
        std::function<CSize(const CRect&)> offset;
    };
    // Beside the shape: a text object at the left (its left edge at 40, its
    // top at 60, its centre at x 70) and one at the right (centre x 700).
    const Case cases[] = {
        {"arrow keys",
         [&](CKDrawRect* s, CDrawObj*, CDrawObj*) {
             SelectInOrder({s});
             for (int i = 0; i < 3; ++i)
                 Press(Qt::Key_Right);
             Press(Qt::Key_Down);
             return s;
         },
         [](const CRect&) { return CSize(3, 1); }},
        {"align left",
         [&](CKDrawRect* s, CDrawObj* l, CDrawObj*) {
             SelectInOrder({s, l});
             Run(ID_ALIGN_LEFT);
             return s;
         },
         [](const CRect& b) { return CSize(40 - b.left, 0); }},
        {"align top",
         [&](CKDrawRect* s, CDrawObj* l, CDrawObj*) {
             SelectInOrder({s, l});
             Run(ID_ALIGN_TOP);
             return s;
         },
         [](const CRect& b) { return CSize(0, 60 - b.top); }},
        {"distribute horizontally",
         [&](CKDrawRect* s, CDrawObj* l, CDrawObj* r) {
             SelectInOrder({l, s, r});
             Run(ID_DISTRIBUTE_HORZ);
             return s;
         },
         // The shape's centre to the middle of the two others' centres, 70 and 700.
         [](const CRect& b) { return CSize(385 - (b.left + b.right) / 2, 0); }},
        {"paste at the click",
         [&](CKDrawRect* s, CDrawObj*, CDrawObj*) -> CDrawObj* {
             SelectInOrder({s});
             Run(ID_EDIT_COPY);
             view->SetLastClickPoint(CPoint(500, 400));
             Run(ID_EDIT_PASTE);
             return doc->GetObjects().last();
         },
         [](const CRect& b) { return CSize(500 - b.left, 400 - b.top); }},
        {"undo of a move", [&](CKDrawRect* s, CDrawObj*, CDrawObj*) { return MoveAndUndo(s, false); },
         [](const CRect&) { return CSize(0, 0); }},
        {"redo of a move", [&](CKDrawRect* s, CDrawObj*, CDrawObj*) { return MoveAndUndo(s, true); },
         [](const CRect&) { return CSize(-6, -4); }},
    };
    const struct {
        int kind;
        BOOL dashed;
        const char* name;
    } figures[] = {{shapeStar, FALSE, "star"}, {shapeRectangle, FALSE, "rectangle"}, {shapeStar, TRUE, "dashed star"}};
    for (const auto& f : figures) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << f.name);
            // Each case has objects of its own.
            auto* shape = new CKDrawRect(kBox, doc.get());
            MakeTurned(shape, f.kind, f.dashed);
            ASSERT_TRUE(doc->AddObject(shape));
            Drawn(shape);
            CDrawObj* left = AddText(doc.get(), CRect(40, 60, 100, 80));
            CDrawObj* right = AddText(doc.get(), CRect(670, 500, 730, 520));
            const CRect before = shape->GetNormalizedRect();
            const CSize offset = c.offset(before);

            CDrawObj* shown = c.act(shape, left, right);
            ASSERT_NE(shown, nullptr);
            // The commands place the rectangle's corner; a shape set to its
            // own size through the numeric bounds may come out a pixel
            // larger, its turned corners no longer on whole pixels.
            const CRect after = shown->GetNormalizedRect();
            EXPECT_EQ(after.TopLeft(), CPoint(before.left + offset.cx, before.top + offset.cy));
            EXPECT_NEAR(after.Width(), before.Width(), 1);
            EXPECT_NEAR(after.Height(), before.Height(), 1);

            CRect moved = kBox;
            moved.OffsetRect(offset.cx, offset.cy);
            CKDrawRect fresh(moved, doc.get());
            MakeTurned(&fresh, f.kind, f.dashed);
            // The numeric bounds lay the same corners out from another one,
            // from sides rounded to whole pixels.
            for (const CDPoint& want : fresh.m_ptCorner) {
                bool found = false;
                for (const CDPoint& got : shown->m_ptCorner)
                    found = found || (std::abs(got.x - want.x) <= 1.5 && std::abs(got.y - want.y) <= 1.5);
                EXPECT_TRUE(found) << "no corner at " << want.x << "," << want.y;
            }
            EXPECT_NEAR(shown->m_ptRotation.x, fresh.m_ptRotation.x, 1.5);
            EXPECT_NEAR(shown->m_ptRotation.y, fresh.m_ptRotation.y, 1.5);
            // The fresh drawing works its outlines out anew.
            const QImage seen = Drawn(shown);
            ForgetDashGeometry();
            const QImage wanted = Drawn(&fresh);
            EXPECT_GT(Covered(seen, wanted, seen.rect()), 0.98);
            EXPECT_GT(Covered(wanted, seen, seen.rect()), 0.98);
        }
    }
}

} // namespace
