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
#include "objects/imagelib.h"
#include "objects/kdrawrect.h"
#include "objects/units.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "viewfixture.h"

namespace {

constexpr int kM = kMaxCoord;

class EdgeLimitsTest : public ActiveViewTest {
public:
    void SetUp() override
    {
        ActiveViewTest::SetUp();
        // Saving stores the picture through the image library.
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    }
    using ActiveViewTest::Run;
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &release);
    }
    CKDrawRect* AddFigure(const CRect& r, int kind)
    {
        CKDrawRect* s = AddShape(r);
        s->SetShape(kind);
        s->SetAngle(0);
        s->UpdateBoundsFromPoints();
        return s;
    }
    CDrawRect* Text(const CRect& r) { return AddText(doc.get(), r); }
    void Select(std::initializer_list<CDrawObj*> objects) { SelectInOrder(objects); }
    CLayboardDoc* Doc() { return doc.get(); }
    CLayboardView* View() { return view.get(); }

protected:
    QTemporaryDir dir;
};

// What the view shows of every object: its kind and its rectangle.
QList<QPair<int, CRect>> Shown(CLayboardDoc* doc)
{
    QList<QPair<int, CRect>> shown;
    for (CDrawObj* o : doc->GetObjects())
        shown.append({o->m_nKind, o->GetNormalizedRect()});
    return shown;
}

struct EdgeCase {
    const char* name;
    // Makes the objects and selects them; the last selected is the reference.
    std::function<void(EdgeLimitsTest&)> setUp;
    std::function<void(EdgeLimitsTest&)> command;
    bool bRefused;
};

using T = EdgeLimitsTest;

TEST_F(EdgeLimitsTest, EveryCommandAtTheEdgesChangesOrRefusesAndTheSavedDocumentOpensAgain)
{
    const auto run = [](UINT id) { return [id](T& t) { t.Run(id); }; };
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
             t.Select({t.Text({-kM, 10, -kM + 20, 30}), t.Text({-kM + 100, 50, 9900000, 70}),
                       t.Text({1000000, 90, 1000020, 110}), t.Text({kM - 20, 130, kM, 150})});
         },
         run(ID_DISTRIBUTE_HORZ), true},
        {"vertical distribution between the edges",
         [](T& t) {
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
             t.Select({t.AddFigure({100, 100, 300, 150}, shapeStar),
                       t.AddFigure({0, kM - 20, 100000, kM - 10}, shapeRectangle)});
         },
         run(ID_SHAPE_ROTATE_RIGHT), true},
        {"a star in the image turned right",
         [](T& t) { t.Select({t.AddFigure({100, 100, 300, 150}, shapeStar)}); }, run(ID_SHAPE_ROTATE_RIGHT), false},
        {"arrow keys at the edges",
         [](T& t) { t.Select({t.Text({kM - 40, 10, kM, 30}), t.AddFigure({0, -kM, 100, -kM + 50}, shapeStar)}); },
         [](T& t) {
             t.Key(Qt::Key_Right);
             t.Key(Qt::Key_Up);
             t.Key(Qt::Key_Down);
         },
         false},
    };
    int n = 0;
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->Select(nullptr, FALSE);
        doc->ClearUndoGroups();
        doc->ClearRedoGroups();
        qDeleteAll(doc->GetObjects());
        doc->GetObjects().clear();
        c.setUp(*this);
        const auto before = Shown(doc.get());
        messages.clear();
        c.command(*this);
        if (c.bRefused) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QStringLiteral("までの数字を入力してください")))
                << messages[0].toStdString();
            EXPECT_EQ(Shown(doc.get()), before);
            EXPECT_TRUE(doc->GetUndoGroups().isEmpty());
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.value(0).toStdString();
            EXPECT_FALSE(doc->GetUndoGroups().isEmpty());
        }
        const QString path = dir.filePath(QStringLiteral("edge%1.ovm").arg(n++));
        ASSERT_TRUE(doc->OnSaveDocument(path));
        CLayboardDoc again;
        ASSERT_TRUE(again.OnOpenDocument(path));
        EXPECT_EQ(Shown(&again), Shown(doc.get()));
        // What was done undone and done again saves as well.
        if (!doc->GetUndoGroups().isEmpty()) {
            Run(ID_EDIT_UNDO);
            EXPECT_EQ(Shown(doc.get()), before);
            ASSERT_TRUE(doc->OnSaveDocument(path));
            Run(ID_EDIT_REDO);
            ASSERT_TRUE(doc->OnSaveDocument(path));
            CLayboardDoc redone;
            ASSERT_TRUE(redone.OnOpenDocument(path));
            EXPECT_EQ(Shown(&redone), Shown(doc.get()));
        }
    }
}

TEST_F(EdgeLimitsTest, ASaveNeverWritesADocumentItsReaderRefusesAndNamesTheObject)
{
    const QString path = dir.filePath(QStringLiteral("kept.ovm"));
    doc->m_nUnit = unitPixel;
    AddText(doc.get(), CRect(10, 10, 110, 30));
    CKDrawRect* s = AddFigure(CRect(100, 100, 150, 150), shapeStar);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->SetPathName(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    file.close();

    // A figure wider than its reader takes, however it came to be.
    s->m_ptCorner[0].x = s->m_ptCorner[3].x = 100 + 157480;
    s->UpdateBoundsFromPoints();
    doc->SetModifiedFlag(TRUE);
    messages.clear();
    EXPECT_EQ(doc->DoFileSave(), kSaveFailed);
    ASSERT_EQ(messages.size(), 1);
    const CRect at = s->GetNormalizedRect();
    const QString named = QString::asprintf("図形ｵﾌﾞｼﾞｪｸﾄ (X-座標 : %d.00 ﾋﾟｸｾﾙ, Y-座標 : %d.00 ﾋﾟｸｾﾙ)\n",
                                            int(at.left), int(at.top));
    EXPECT_TRUE(messages[0].startsWith(named)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("ﾌｧｲﾙを保存することができません。")));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kept);
    file.close();
    CLayboardDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(again.GetObjects().size(), 2);
}

} // namespace
