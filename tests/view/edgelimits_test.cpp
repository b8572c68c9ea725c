// The commands that move, size and turn objects at the edges of what a file
// holds (coordinates of +-10 000 000, shape sides of 100 000): each either
// changes the objects or refuses with the general page's message and leaves
// them as they were, and in every case the document is saved and opens again
// with the objects where the view shows them. A document its reader would
// refuse is never saved.
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <functional>
#include "app/docfile.h"
#include "objects/drawkinds.h"
#include "objects/drawtemptexts.h"
#include "objects/imagelib.h"
#include "objects/kdrawrect.h"
#include "objects/units.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/table.h"
#include "tests/common/tableobject.h"
#include "viewfixture.h"

namespace {

// The largest coordinate, 10 000 000: the kM - 100 in a row below is the 9 999 900 its name speaks
// of, and -kM is the left or top edge.
constexpr int kM = kMaxCoord;

// The helpers are public because the rows of the case table are lambdas that reach the fixture
// through a plain EdgeLimitsTest&; protected members of the base fixture are closed to them that
// way. Hence the using-declaration for Run and the small accessors Doc() and View().
class EdgeLimitsTest : public ActiveViewTest {
public:
    void SetUp() override
    {
        // The base fixture comes first, then the library. A fatal failure here makes GoogleTest
        // skip the test body, so no row reports a failed save when only the library is lacking.
        ActiveViewTest::SetUp();
        // Saving stores the picture through the image library.
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    }
    using ActiveViewTest::Run;
    void Key(int key)
    {
        // Press and release go straight to the view through sendEvent, which returns once the
        // event is handled, so the caller can look at the objects at once without running an event
        // loop.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &release);
    }
    CKDrawRect* AddFigure(const CRect& r, int kind)
    {
        // The bounds are taken from the points last, after the kind and the angle are set, so that
        // the rectangle the tests compare agrees with the figure.
        CKDrawRect* s = AddShape(r);
        s->SetShape(kind);
        s->SetAngle(0);
        s->UpdateBoundsFromPoints();
        return s;
    }
    CDrawRect* Text(const CRect& r) { return AddText(doc.get(), r); }
    // Drags a handle of the selected object to a point of the document.
    void DragHandle(int nHandle, CPoint to)
    {
        // The handle's rectangle goes into the drag as it comes, already in the view's own
        // coordinates, while the target is given in document coordinates and has to pass through
        // DocToClient. Converting both, or neither, would drag from or to a wrong place.
        const CPoint from = view->m_selection.last()->GetHandleRect(nHandle, view.get()).CenterPoint();
        view->DocToClient(to);
        Drag(QPoint(from.x, from.y), QPoint(to.x, to.y));
    }
    CDrawTempTexts* Grid(const CRect& r)
    {
        // The document owns the grid once it is added; the test deletes the document's objects
        // before the next row. The one row line at 100 and the one column line at 150 halve the
        // 300 x 200 rectangle its row passes in.
        auto* g = new CDrawTempTexts(r, doc.get());
        EXPECT_TRUE(doc->AddObject(g));
        g->m_nRows = g->m_nCols = 2;
        g->m_rowLines = {100};
        g->m_colLines = {150};
        return g;
    }
    // Two columns of 150 over three records, the object fitted to them.
    CDrawBook* Book(const CRect& r)
    {
        // The table is made once and kept: between rows the test deletes the objects but not the
        // table, so a second call finds it. release() hands it over to the document's plain
        // pointer.
        if (!doc->m_pTable) {
            doc->m_pTable = CTable::CreateDetached(doc.get()).release();
            EXPECT_TRUE(doc->m_pTable->NewTable(3, 2));
        }
        // The numbers have to agree with the rectangle, as the object is fitted to its cells: two
        // columns of 150 make 300, and three records of 100 / 3 make 100, the size of both
        // rectangles the rows use, such as {10, 20, 310, 120}.
        CDrawBook* b = MakeTableObject(r, doc.get(), 2, 150, 3);
        b->m_bAutoCellSize = FALSE;
        b->m_bFitToCells = TRUE;
        b->m_dRowHeight = 100.0 / 3;
        EXPECT_TRUE(doc->AddObject(b));
        return b;
    }
    // A copy of the object pasted at a point of the document.
    void PasteAt(CDrawObj* o, CPoint at)
    {
        Select({o});
        Run(ID_EDIT_COPY);
        view->SetLastClickPoint(at);
        // Cleared after the copy, so that the check for messages in the test speaks of the paste
        // alone.
        messages.clear();
        Run(ID_EDIT_PASTE);
    }
    void Select(std::initializer_list<CDrawObj*> objects) { SelectInOrder(objects); }
    CLayboardDoc* Doc() { return doc.get(); }
    CLayboardView* View() { return view.get(); }

protected:
    // Holds the files the tests save and removes them when the fixture goes.
    QTemporaryDir dir;
};

// What the view shows of every object: its kind and its rectangle.
QList<QPair<int, CRect>> Shown(CLayboardDoc* doc)
{
    // The result is compared as a list, so the number of objects and their order count as well as
    // their rectangles. Rectangles are normalized, which lets an object with swapped edges equal
    // the same one read back.
    QList<QPair<int, CRect>> shown;
    // Only what a file holds: the bulk-text grid is the screen's alone.
    for (CDrawObj* o : doc->GetObjects())
        if (FindDrawKind(o->m_nKind)->bStored)
            shown.append({o->m_nKind, o->GetNormalizedRect()});
    return shown;
}

// What a command does at the edge: changes the objects, refuses with the
// general page's message, or (a drag) stops before the state refused, with
// no message at every step of the pointer.
enum Outcome { kChanged = 0, kRefused = 1, kStopped = 2 };

// Every object's rectangle and figure, which a stopped drag leaves as they
// were (the bulk-text grid too).
QList<QList<double>> Figures(CLayboardDoc* doc)
{
    // Unlike Shown, this takes the rectangle as stored, not normalized, along with the corners and
    // the rotation and rounding points. The doubles are compared exactly: a refused command has to
    // leave the values untouched, not work them out again to nearly the same.
    QList<QList<double>> figures;
    for (CDrawObj* o : doc->GetObjects()) {
        const CRect& r = o->m_position;
        QList<double> f{double(r.left), double(r.top), double(r.right), double(r.bottom)};
        for (const CDPoint& p : o->m_ptCorner)
            f << p.x << p.y;
        f << o->m_ptRotation.x << o->m_ptRotation.y << o->m_ptRounding.x << o->m_ptRounding.y;
        figures.append(f);
    }
    return figures;
}

// One row of the table. Its functions get the fixture as an argument, so they hold no state and
// run only when the loop reaches the row.
struct EdgeCase {
    const char* name;
    // Makes the objects and selects them; the last selected is the reference.
    std::function<void(EdgeLimitsTest&)> setUp;
    std::function<void(EdgeLimitsTest&)> command;
    // An int and not an Outcome, so that a row may also write true for kRefused and false for
    // kChanged; the enum's values 1 and 0 must stay as they are for this.
    int outcome;
};

using T = EdgeLimitsTest;

// Runs the rows one after another on the same document, emptied before each. A row is set up, its
// command run, the outcome checked, and the document saved and read into a fresh one; where there
// is something to undo, the undone and the redone states are saved too.
TEST_F(EdgeLimitsTest, EveryCommandAtTheEdgesChangesOrRefusesAndTheSavedDocumentOpensAgain)
{
    // The id is captured by value, since the inner lambda is kept in the table long after the
    // outer call has returned.
    const auto run = [](UINT id) { return [id](T& t) { t.Run(id); }; };
    // Rows go in neighbours on both sides of a limit: a star made 157480 wide is over the 100000 a
    // shape side may have and is refused, exactly 100000 is taken. A text at kM - 100 given a
    // width of 200 would end at kM + 100, so that is refused too.
    const EdgeCase cases[] = {
        {"same width after a text 157480 wide",
         [](T& t) { t.Select({t.AddFigure({100, 100, 150, 150}, shapeStar), t.Text({10, 10, 10 + 157480, 30})}); },
         run(ID_SAME_WIDTH), true},
        {"same size after a text 157480 wide",
         [](T& t) { t.Select({t.AddFigure({100, 100, 150, 150}, shapeStar), t.Text({10, 10, 10 + 157480, 30})}); },
         run(ID_SAME_SIZE), true},
        {"same height after a text 157480 high",
         [](T& t) { t.Select({t.AddFigure({100, 100, 150, 150}, shapeStar), t.Text({10, 10, 30, 10 + 157480})}); },
         run(ID_SAME_HEIGHT), true},
        {"same width 100000 for a star",
         [](T& t) { t.Select({t.AddFigure({100, 100, 150, 150}, shapeStar), t.Text({10, 10, 10 + 100000, 30})}); },
         run(ID_SAME_WIDTH), false},
        {"same size for a text near x 9 999 900",
         [](T& t) { t.Select({t.Text({kM - 100, 10, kM - 50, 30}), t.Text({10, 10, 210, 210})}); },
         run(ID_SAME_SIZE), true},
        {"same height for a text near y 9 999 900",
         [](T& t) { t.Select({t.Text({10, kM - 100, 60, kM - 50}), t.Text({10, 10, 210, 210})}); },
         run(ID_SAME_HEIGHT), true},
        {"left edges by a text at the right edge",
         [](T& t) { t.Select({t.Text({10, 10, 110, 30}), t.Text({kM - 20, 50, kM, 70})}); },
         run(ID_ALIGN_LEFT), true},
        {"top edges by a text at the bottom edge",
         [](T& t) { t.Select({t.AddFigure({10, 10, 110, 110}, shapeRectangle), t.Text({200, kM - 20, 300, kM})}); },
         run(ID_ALIGN_TOP), true},
        {"right edges by a text at the right edge",
         [](T& t) { t.Select({t.Text({10, 10, 110, 30}), t.Text({kM - 20, 50, kM, 70})}); },
         run(ID_ALIGN_RIGHT), false},
        {"bottom edges by a text at the bottom edge",
         [](T& t) { t.Select({t.AddFigure({10, 10, 110, 110}, shapeRectangle), t.Text({200, kM - 20, 300, kM})}); },
         run(ID_ALIGN_BOTTOM), false},
        {"vertical centres of a tall text and one at the bottom edge",
         [](T& t) { t.Select({t.Text({10, -kM, 110, kM - 1000}), t.Text({200, kM - 20, 300, kM})}); },
         run(ID_CENTER_VERT), true},
        {"horizontal centres of two texts at the edges",
         [](T& t) { t.Select({t.Text({-kM, 10, -kM + 100, 30}), t.Text({kM - 100, 50, kM, 70})}); },
         run(ID_CENTER_HORZ), false},
        {"horizontal distribution pushing a wide text past the left edge",
         [](T& t) {
             // With centres spaced evenly from -9 999 990 to 9 999 990, the step is 6 666 660 and
             // the second centre falls on -3 333 330. The second text is 19 899 900 wide, so it
             // would begin near -13 283 280, beyond the left edge, although the outer texts stay
             // where they are.
             t.Select({t.Text({-kM, 10, -kM + 20, 30}), t.Text({-kM + 100, 50, 9900000, 70}),
                       t.Text({1000000, 90, 1000020, 110}), t.Text({kM - 20, 130, kM, 150})});
         },
         run(ID_DISTRIBUTE_HORZ), true},
        {"vertical distribution between the edges",
         [](T& t) {
             // The outer centres are -kM + 10 and kM - 10, so the star's centre goes to 0 and the
             // star, 100 high, to -50..50, well within the edges.
             t.Select({t.Text({10, -kM, 30, -kM + 20}), t.AddFigure({50, 500, 150, 600}, shapeStar),
                       t.Text({90, kM - 20, 110, kM})});
         },
         run(ID_DISTRIBUTE_VERT), false},
        {"100000 x 10 near the bottom edge turned right",
         [](T& t) { t.Select({t.AddFigure({0, kM - 20, 100000, kM - 10}, shapeRectangle)}); },
         run(ID_SHAPE_ROTATE_RIGHT), true},
        {"100000 x 10 near the bottom edge turned left",
         [](T& t) { t.Select({t.AddFigure({0, kM - 20, 100000, kM - 10}, shapeRectangle)}); },
         run(ID_SHAPE_ROTATE_LEFT), true},
        {"100000 x 10 near the bottom edge turned by 15",
         [](T& t) { t.Select({t.AddFigure({0, kM - 20, 100000, kM - 10}, shapeRectangle)}); },
         [](T& t) { t.Doc()->RotateSelectedShapes(t.View()->m_selection, -15); }, true},
        {"100000 x 10 near the bottom edge turned by 180",
         [](T& t) { t.Select({t.AddFigure({0, kM - 20, 100000, kM - 10}, shapeRectangle)}); },
         run(ID_SHAPE_ROTATE_180), false},
        {"one of two shapes cannot turn: neither turns",
         [](T& t) {
             // Turned upright about its centre at kM - 15, the long rectangle would reach kM +
             // 49985. The star could turn alone, as the next row shows, but has to stay as well: a
             // command changes the whole selection or nothing.
             t.Select({t.AddFigure({100, 100, 300, 150}, shapeStar),
                       t.AddFigure({0, kM - 20, 100000, kM - 10}, shapeRectangle)});
         },
         run(ID_SHAPE_ROTATE_RIGHT), true},
        {"a star in the image turned right",
         [](T& t) { t.Select({t.AddFigure({100, 100, 300, 150}, shapeStar)}); }, run(ID_SHAPE_ROTATE_RIGHT), false},
        {"arrow keys at the edges",
         [](T& t) { t.Select({t.Text({kM - 40, 10, kM, 30}), t.AddFigure({0, -kM, 100, -kM + 50}, shapeStar)}); },
         [](T& t) {
             // Right meets the text at the right edge and Up the star at the top edge; Down has
             // room and gives the change this row expects. None may bring a message, and the
             // single undo in the loop has to lead back to the start.
             t.Key(Qt::Key_Right);
             t.Key(Qt::Key_Up);
             t.Key(Qt::Key_Down);
         },
         false},
        {"a text's right handle dragged past the right edge", [](T& t) { t.Select({t.Text({kM - 40, 10, kM, 30})}); },
         [](T& t) { t.DragHandle(4, {kM + 80, 20}); }, kStopped},
        {"a text's corner dragged past the bottom edge", [](T& t) { t.Select({t.Text({10, kM - 40, 50, kM})}); },
         [](T& t) { t.DragHandle(5, {70, kM + 80}); }, kStopped},
        {"a star's side dragged wider than 100000",
         [](T& t) { t.Select({t.AddFigure({100, 100, 100090, 150}, shapeStar)}); },
         [](T& t) { t.DragHandle(8, {100200, 125}); }, kStopped},
        {"a star's side dragged within 100000",
         [](T& t) { t.Select({t.AddFigure({100, 100, 100090, 150}, shapeStar)}); },
         [](T& t) { t.DragHandle(8, {100050, 125}); }, kChanged},
        {"100000 x 10 near the bottom edge turned by its handle",
         [](T& t) { t.Select({t.AddFigure({0, kM - 20, 100000, kM - 10}, shapeRectangle)}); },
         [](T& t) { t.DragHandle(10, {50000, kM - 30000}); }, kStopped},
        {"a star in the image turned by its handle",
         [](T& t) { t.Select({t.AddFigure({100, 100, 300, 150}, shapeStar)}); },
         [](T& t) { t.DragHandle(10, {200, 40}); }, kChanged},
        {"the bulk-text grid's right handle dragged past the right edge",
         [](T& t) { t.Select({t.Grid({kM - 300, 10, kM, 210})}); }, [](T& t) { t.DragHandle(4, {kM + 90, 110}); },
         kStopped},
        {"a fitted table object's column boundary dragged past the right edge",
         [](T& t) { t.Select({t.Book({kM - 300, 20, kM, 120})}); }, [](T& t) { t.DragHandle(10, {kM + 90, 70}); },
         kStopped},
        {"a fitted table object's column boundary dragged in the image",
         [](T& t) { t.Select({t.Book({10, 20, 310, 120})}); }, [](T& t) { t.DragHandle(10, {200, 70}); }, kChanged},
        {"a figure whose rounding point lies far right pasted towards the right edge",
         [](T& t) {
             CKDrawRect* s = t.AddFigure({100, 100, 200, 150}, shapeRoundRect);
             // As a file may hold it: the point lies within the coordinates.
             s->m_ptRounding.x = 9000000;
             t.Select({s});
         },
         [](T& t) {
             // The point at 9 000 000 has only 1 000 000 left to the edge, so the figure moves by
             // that much, to about x 1 000 100, and not to the kM - 200 asked for. The pasted copy
             // is the last object of the document.
             t.PasteAt(t.View()->m_selection.last(), {kM - 200, 100});
             // The block stops where the rounding point reaches the edge.
             EXPECT_EQ(t.Doc()->GetObjects().last()->m_ptRounding.x, kM);
         },
         kChanged},
        {"a star pasted at the right edge",
         [](T& t) { t.Select({t.AddFigure({100, 100, 300, 150}, shapeStar)}); },
         [](T& t) { t.PasteAt(t.View()->m_selection.last(), {kM - 100, 100}); }, kChanged},
    };
    // Gives each row a file of its own, so a row does not read what an earlier one saved.
    int n = 0;
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that fails leaves the rows after it to be checked.
        [&] {
            // The selection holds pointers to the objects, so it is emptied before they are
            // deleted. The undo and redo histories go as well, or the checks of the undo groups
            // below would see the steps of the row before.
            view->Select(nullptr, FALSE);
            doc->ClearUndoGroups();
            doc->ClearRedoGroups();
            qDeleteAll(doc->GetObjects());
            // qDeleteAll deletes the objects but leaves their pointers in the list; without this
            // the document would keep dangling ones.
            doc->GetObjects().clear();
            c.setUp(*this);
            // Taken after the set-up and before the command. The set-up itself must leave no undo
            // group, as a refused row expects none at the end.
            const auto before = Shown(doc.get());
            const auto figuresBefore = Figures(doc.get());
            messages.clear();
            c.command(*this);
            if (c.outcome != kChanged) {
                // Fatal, since messages[0] is read next: a refusal needs its one message, a
                // stopped drag none. It leaves only the lambda, as ASSERT macros return from the
                // function they stand in.
                ASSERT_EQ(messages.size(), c.outcome == kRefused ? 1 : 0) << messages.value(0).toStdString();
                if (c.outcome == kRefused)
                    EXPECT_TRUE(messages[0].contains(QStringLiteral("までの数字を入力してください")))
                        << messages[0].toStdString();
                EXPECT_EQ(Shown(doc.get()), before);
                EXPECT_EQ(Figures(doc.get()), figuresBefore);
                EXPECT_TRUE(doc->GetUndoGroups().isEmpty());
            } else {
                EXPECT_TRUE(messages.isEmpty()) << messages.value(0).toStdString();
                EXPECT_FALSE(doc->GetUndoGroups().isEmpty());
            }
            const QString path = dir.filePath(QStringLiteral("edge%1.ovm").arg(n++));
            ASSERT_TRUE(doc->OnSaveDocument(path));
            // A fresh document, so that what is compared comes from the file and not from memory.
            CLayboardDoc again;
            ASSERT_TRUE(again.OnOpenDocument(path));
            EXPECT_EQ(Shown(&again), Shown(doc.get()));
            // What was done undone and done again saves as well.
            if (!doc->GetUndoGroups().isEmpty()) {
                // Rows without a change have no undo group and skip this. The undone state has to
                // equal the one before the command; the redone one is saved over the same file and
                // read back.
                Run(ID_EDIT_UNDO);
                EXPECT_EQ(Shown(doc.get()), before);
                ASSERT_TRUE(doc->OnSaveDocument(path));
                Run(ID_EDIT_REDO);
                ASSERT_TRUE(doc->OnSaveDocument(path));
                CLayboardDoc redone;
                ASSERT_TRUE(redone.OnOpenDocument(path));
                EXPECT_EQ(Shown(&redone), Shown(doc.get()));
            }
        }();
    }
}

TEST_F(EdgeLimitsTest, ASaveNeverWritesADocumentItsReaderRefusesAndNamesTheObject)
{
    const QString path = dir.filePath(QStringLiteral("kept.ovm"));
    // Fixes the unit in which the message gives the position: in pixels the coordinates are whole
    // and can be written as %d.00 below.
    doc->m_nUnit = unitPixel;
    AddText(doc.get(), CRect(10, 10, 110, 30));
    CKDrawRect* s = AddFigure(CRect(100, 100, 150, 150), shapeStar);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // OnSaveDocument was called directly with a path, so the document is told its path here;
    // DoFileSave below is meant for this same file.
    doc->SetPathName(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes of the good save, against which the file is compared after the failed one.
    const QByteArray kept = file.readAll();
    file.close();

    // A figure wider than its reader takes, however it came to be.
    s->m_ptCorner[0].x = s->m_ptCorner[3].x = 100 + 157480;
    s->UpdateBoundsFromPoints();
    doc->SetModifiedFlag(TRUE);
    messages.clear();
    EXPECT_EQ(doc->DoFileSave(), kSaveFailed);
    ASSERT_EQ(messages.size(), 1);
    // The expected position comes from the bounds just updated, as the message is to name the
    // object where it now lies.
    const CRect at = s->GetNormalizedRect();
    const QString named = QString::asprintf("図形ｵﾌﾞｼﾞｪｸﾄ (X-座標 : %d.00 ﾋﾟｸｾﾙ, Y-座標 : %d.00 ﾋﾟｸｾﾙ)\n",
                                            int(at.left), int(at.top));
    // Only the beginning, which names the object, and the end, which says the file cannot be
    // saved, are checked; the reason between them may be worded freely.
    EXPECT_TRUE(messages[0].startsWith(named)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("ﾌｧｲﾙを保存することができません。")));
    // A failed save has to leave the document marked as changed, or the changes would look saved.
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte the earlier file: the refusal must come before the old contents are touched.
    // Opening it then shows that it still holds both objects.
    EXPECT_EQ(file.readAll(), kept);
    file.close();
    CLayboardDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(again.GetObjects().size(), 2);
}

} // namespace
