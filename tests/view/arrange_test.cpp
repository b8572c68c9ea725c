// The arrangement commands, the arrow keys, the tool choice and the text
// attribute and selection commands, on the real view: positions, check
// states and one undo step per operation.
#include <QKeyEvent>
#include <QPushButton>
#include <cmath>
#include "objects/kdrawrect.h"
#include "objects/drawtemptexts.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "view/mousetool.h"
#include "tests/common/modal.h"
#include "viewfixture.h"

namespace {

struct UiState {
    bool handled, enabled;
    int check;
};

UiState Update(CCmdTarget* target, UINT id)
{
    CCmdUI ui(id);
    const bool handled = target->OnCmdMsg(id, &ui);
    return {handled, ui.m_bEnabled, ui.m_nCheck};
}

class ArrangeTest : public ActiveViewTest {
protected:
    UiState State(UINT id)
    {
        UiState s = Update(view.get(), id);
        return s.handled ? s : Update(doc.get(), id);
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent e(type, key, mods, QString(), repeat);
        QApplication::sendEvent(view.get(), &e);
    }
};

constexpr double kRadian = 3.14159265358979323846 / 180;

CRect Pos(CDrawObj* o)
{
    return o->GetNormalizedRect();
}

TEST_F(ArrangeTest, AlignAndSizeFollowTheLastSelectedObjectAndUndoInOneStep)
{
    struct Case {
        UINT id;
        CRect a, b;  // the expected results for A and B; C is the reference
    };
    // A (10,10 40x20), B (100,50 30x60), C (200,120 50x40) selected A, B, C.
    const Case cases[] = {
        {ID_ALIGN_TOP, CRect(10, 120, 50, 140), CRect(100, 120, 130, 180)},
        {ID_ALIGN_BOTTOM, CRect(10, 140, 50, 160), CRect(100, 100, 130, 160)},
        {ID_ALIGN_LEFT, CRect(200, 10, 240, 30), CRect(200, 50, 230, 110)},
        {ID_ALIGN_RIGHT, CRect(210, 10, 250, 30), CRect(220, 50, 250, 110)},
        {ID_SAME_SIZE, CRect(10, 10, 60, 50), CRect(100, 50, 150, 90)},
        {ID_SAME_WIDTH, CRect(10, 10, 60, 30), CRect(100, 50, 150, 110)},
        {ID_SAME_HEIGHT, CRect(10, 10, 50, 50), CRect(100, 50, 130, 90)},
    };
    CDrawObj* a = AddText(doc.get(), CRect(10, 10, 50, 30));
    CDrawObj* b = AddShape(CRect(100, 50, 130, 110));
    CDrawObj* c = AddText(doc.get(), CRect(200, 120, 250, 160));
    for (const Case& k : cases) {
        SelectInOrder({a, b, c});
        const int groups = doc->GetUndoGroups().size();
        Run(k.id);
        EXPECT_EQ(Pos(a), k.a) << k.id;
        EXPECT_EQ(Pos(b), k.b) << k.id;
        EXPECT_EQ(Pos(c), CRect(200, 120, 250, 160)) << k.id;
        ASSERT_EQ(doc->GetUndoGroups().size(), groups + 1) << k.id;
        doc->OnEditUndo();
        EXPECT_EQ(Pos(a), CRect(10, 10, 50, 30)) << k.id;
        EXPECT_EQ(Pos(b), CRect(100, 50, 130, 110)) << k.id;
    }
    // Fixed objects are skipped; all fixed leaves no undo step.
    a->m_bFix = b->m_bFix = c->m_bFix = TRUE;
    const int groups = doc->GetUndoGroups().size();
    SelectInOrder({a, b, c});
    Run(ID_ALIGN_LEFT);
    EXPECT_EQ(Pos(a), CRect(10, 10, 50, 30));
    EXPECT_EQ(doc->GetUndoGroups().size(), groups);
    // One object selected: disabled.
    SelectInOrder({a});
    EXPECT_FALSE(State(ID_ALIGN_LEFT).enabled);
}

// A text of automatic size that an equal-size command makes larger or smaller
// is laid out at its new size at once: the font saved with it is the one its
// reader fits again, so the document reads back as written.
TEST_F(ArrangeTest, EqualSizesLayATextOfAutomaticSizeOutAtItsNewSize)
{
    for (const UINT id : {ID_SAME_SIZE, ID_SAME_WIDTH, ID_SAME_HEIGHT}) {
        CDrawRect* t = AddText(doc.get(), CRect(10, 10, 70, 30));
        t->m_bAutoSize = TRUE;
        t->SetText(WStringFromCString(QStringLiteral("あいう")), FALSE);
        CDrawObj* ref = AddText(doc.get(), CRect(100, 100, 130, 300));
        const LONG before = t->m_logfont.lfHeight;
        SelectInOrder({t, ref});
        Run(id);
        const LONG after = t->m_logfont.lfHeight;
        EXPECT_NE(after, before) << id;
        t->RecalcLayout();
        EXPECT_EQ(t->m_logfont.lfHeight, after) << id << ": the command left the font of the old size";
    }
}

TEST_F(ArrangeTest, CentringAndDistributionRoundAsStatedAndKeepTiesInSelectionOrder)
{
    // Vertical centres 10, 20 and 31 → all at 20.
    CDrawObj* a = AddText(doc.get(), CRect(0, 0, 20, 20));
    CDrawObj* b = AddText(doc.get(), CRect(50, 10, 70, 30));
    CDrawObj* c = AddText(doc.get(), CRect(100, 21, 120, 41));
    SelectInOrder({a, b, c});
    Run(ID_CENTER_VERT);
    EXPECT_EQ(Pos(a), CRect(0, 10, 20, 30));
    EXPECT_EQ(Pos(b), CRect(50, 10, 70, 30));
    EXPECT_EQ(Pos(c), CRect(100, 10, 120, 30));
    doc->OnEditUndo();
    EXPECT_EQ(Pos(c), CRect(100, 21, 120, 41));

    // Centres 0, 10 and 100 → the middle one to 50, in one step.
    a->SetPosition(0, -10, 20, 10);
    b->SetPosition(50, 0, 70, 20);
    c->SetPosition(100, 90, 120, 110);
    const int groups = doc->GetUndoGroups().size();
    SelectInOrder({c, b, a});
    Run(ID_DISTRIBUTE_VERT);
    EXPECT_EQ(Pos(a), CRect(0, -10, 20, 10));
    EXPECT_EQ(Pos(b), CRect(50, 40, 70, 60));
    EXPECT_EQ(Pos(c), CRect(100, 90, 120, 110));
    EXPECT_EQ(doc->GetUndoGroups().size(), groups + 1);

    // Two objects: nothing moves, no undo step.
    SelectInOrder({a, c});
    Run(ID_DISTRIBUTE_VERT);
    EXPECT_EQ(doc->GetUndoGroups().size(), groups + 1);

    // Equal centres: the first selected stays first, the last selected last;
    // the one in the middle of the selection goes half way.
    a->SetPosition(0, 0, 20, 20);
    b->SetPosition(50, 0, 70, 20);
    c->SetPosition(100, 0, 120, 20);
    CDrawObj* d = AddText(doc.get(), CRect(150, 90, 170, 110));
    SelectInOrder({b, a, c, d});
    Run(ID_DISTRIBUTE_VERT);
    // Sorted b, a, c (ties in selection order), d; step 30: b stays, a to
    // centre 40, c to 70.
    EXPECT_EQ(Pos(b), CRect(50, 0, 70, 20));
    EXPECT_EQ(Pos(a), CRect(0, 30, 20, 50));
    EXPECT_EQ(Pos(c), CRect(100, 60, 120, 80));
}

TEST_F(ArrangeTest, StackingRotationAndToggleStates)
{
    CDrawObj* a = AddText(doc.get(), CRect(0, 0, 20, 20));
    EXPECT_FALSE(State(ID_BRING_TO_FRONT).enabled);  // nothing selected
    SelectInOrder({a});
    EXPECT_FALSE(State(ID_BRING_TO_FRONT).enabled);  // a single object
    CKDrawRect* s = AddShape(CRect(50, 50, 90, 70));
    EXPECT_TRUE(State(ID_BRING_TO_FRONT).enabled);
    Run(ID_BRING_TO_FRONT);
    EXPECT_EQ(doc->GetObjects(), (CDrawObjList{s, a}));
    Run(ID_SEND_TO_BACK);
    EXPECT_EQ(doc->GetObjects(), (CDrawObjList{a, s}));
    SelectInOrder({a, s});
    EXPECT_FALSE(State(ID_BRING_TO_FRONT).enabled);

    // Rotation needs a shape among the selection; Shift turns by 15 degrees.
    SelectInOrder({a});
    EXPECT_FALSE(State(ID_SHAPE_ROTATE_RIGHT).enabled);
    SelectInOrder({a, s});
    const double before = s->GetAngle();
    const int groups = doc->GetUndoGroups().size();
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Run(ID_SHAPE_ROTATE_RIGHT);
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_NEAR(s->GetAngle(), before - 15 * kRadian, 1e-9);
    Run(ID_SHAPE_ROTATE_LEFT);
    EXPECT_NEAR(s->GetAngle(), before + 75 * kRadian, 1e-9);
    EXPECT_EQ(doc->GetUndoGroups().size(), groups + 2);
    EXPECT_EQ(Pos(a), CRect(0, 0, 20, 20));
    Run(ID_SHAPE_ROTATE_180);
    // A half turn, whichever way the angle is kept.
    EXPECT_NEAR(std::remainder(s->GetAngle() - (before + 255 * kRadian), 360 * kRadian), 0, 1e-9);
    // Each rotation is one step back.
    doc->OnEditUndo();
    EXPECT_NEAR(s->GetAngle(), before + 75 * kRadian, 1e-9);
    doc->OnEditUndo();
    doc->OnEditUndo();
    EXPECT_NEAR(s->GetAngle(), before, 1e-9);

    // Fix selection: one of two fixed → both fixed; again → both free.
    a->m_bFix = TRUE;
    EXPECT_EQ(State(ID_FIX_SELECTED).check, 0);
    Run(ID_FIX_SELECTED);
    EXPECT_TRUE(a->m_bFix && s->m_bFix);
    EXPECT_EQ(State(ID_FIX_SELECTED).check, 1);
    EXPECT_EQ(State(ID_FIX_ALL).check, 1);
    Run(ID_FIX_SELECTED);
    EXPECT_FALSE(a->m_bFix || s->m_bFix);
    // Fix all starts from the state its update handler showed.
    EXPECT_EQ(State(ID_FIX_ALL).check, 0);
    Run(ID_FIX_ALL);
    EXPECT_TRUE(a->m_bFix && s->m_bFix);

    // Transparency concerns texts (and grids and the table), not shapes.
    SelectInOrder({s});
    EXPECT_FALSE(State(ID_TRANSPARENT_SELECTED).enabled);
    EXPECT_EQ(State(ID_TRANSPARENT_ALL).check, 0);
    Run(ID_TRANSPARENT_ALL);
    EXPECT_TRUE(a->m_bTrans);
    EXPECT_FALSE(s->m_bTrans);
    EXPECT_EQ(State(ID_TRANSPARENT_ALL).check, 1);
    SelectInOrder({a, s});
    Run(ID_TRANSPARENT_SELECTED);
    EXPECT_FALSE(a->m_bTrans);
}

TEST_F(ArrangeTest, ArrowKeysMoveOnePixelAndOneKeyPressIsOneUndoStep)
{
    CDrawObj* a = AddText(doc.get(), CRect(100, 100, 140, 120));
    CKDrawRect* s = AddShape(CRect(200, 100, 240, 120));
    SelectInOrder({a, s});
    const int groups = doc->GetUndoGroups().size();
    Key(QEvent::KeyPress, Qt::Key_Right);
    for (int i = 0; i < 4; ++i) {  // auto-repeat: releases and presses
        Key(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, true);
        Key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, true);
    }
    Key(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(Pos(a), CRect(105, 100, 145, 120));
    EXPECT_EQ(Pos(s), CRect(205, 100, 245, 120));
    Key(QEvent::KeyPress, Qt::Key_Up);
    Key(QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(Pos(a), CRect(105, 99, 145, 119));
    EXPECT_EQ(doc->GetUndoGroups().size(), groups + 2);
    doc->OnEditUndo();
    EXPECT_EQ(Pos(a), CRect(105, 100, 145, 120));
    doc->OnEditUndo();
    EXPECT_EQ(Pos(a), CRect(100, 100, 140, 120));
    EXPECT_EQ(Pos(s), CRect(200, 100, 240, 120));
    // Fixed objects stay.
    a->m_bFix = TRUE;
    Key(QEvent::KeyPress, Qt::Key_Left);
    Key(QEvent::KeyRelease, Qt::Key_Left);
    EXPECT_EQ(Pos(a), CRect(100, 100, 140, 120));
    EXPECT_EQ(Pos(s), CRect(199, 100, 239, 120));
}

// The selection moves as one and stops where one of its objects reaches
// the edge of the coordinates a saved document holds.
TEST_F(ArrangeTest, ArrowKeysStopTheSelectionAtTheEdgeOfWhatAFileHolds)
{
    CDrawObj* a = AddText(doc.get(), CRect(kMaxCoord - 41, 100, kMaxCoord - 1, 120));
    CKDrawRect* s = AddShape(CRect(200, -kMaxCoord + 1, 240, -kMaxCoord + 21));
    SelectInOrder({a, s});
    for (int i = 0; i < 3; ++i) {
        Key(QEvent::KeyPress, Qt::Key_Right);
        Key(QEvent::KeyRelease, Qt::Key_Right);
        Key(QEvent::KeyPress, Qt::Key_Up);
        Key(QEvent::KeyRelease, Qt::Key_Up);
    }
    EXPECT_EQ(Pos(a), CRect(kMaxCoord - 40, 99, kMaxCoord, 119));
    EXPECT_EQ(Pos(s), CRect(201, -kMaxCoord, 241, -kMaxCoord + 20));
    Key(QEvent::KeyPress, Qt::Key_Left);
    Key(QEvent::KeyRelease, Qt::Key_Left);
    EXPECT_EQ(Pos(a), CRect(kMaxCoord - 41, 99, kMaxCoord - 1, 119));
}

TEST_F(ArrangeTest, EveryToolCanBeChosenAndShowsItsCheck)
{
    const std::pair<UINT, ToolNumber> tools[] = {
        {ID_TOOL_TEXT, toolText},          {ID_TOOL_IMAGE, toolImage},     {ID_TOOL_SHAPE, toolShape},
        {ID_TOOL_TABLE_RANGE, toolTableRange}, {ID_TOOL_BARCODE, toolBarcode}, {ID_TOOL_BULK_TEXT, toolBulkText},
        {ID_TOOL_SELECT, toolSelect},
    };
    for (const auto& [id, tool] : tools) {
        Run(id);
        EXPECT_EQ(GetCurrentTool(), tool) << id;
        EXPECT_EQ(State(id).check, 1) << id;
        // The document hands the creating tools to the view too.
        if (id != ID_TOOL_SELECT) {
            EXPECT_EQ(Update(doc.get(), id).check, 1) << id;
        }
    }
    EXPECT_EQ(State(ID_TOOL_IMAGE).check, 0);
    // The table tool needs table data and no table object yet.
    EXPECT_FALSE(State(ID_CREATE_TABLE_OBJECT).enabled);
    delete doc->m_pImage;
    doc->m_pImage = nullptr;
    for (const auto& [id, tool] : tools)
        EXPECT_FALSE(State(id).enabled) << id;
}

TEST_F(ArrangeTest, TextAttributeCommandsFollowWhatTheButtonsShow)
{
    CDrawObj* t1 = AddText(doc.get(), CRect(10, 10, 100, 40));
    CDrawObj* t2 = AddText(doc.get(), CRect(10, 50, 100, 80));
    CKDrawRect* s = AddShape(CRect(200, 10, 240, 40));
    t1->m_bAutoSize = t2->m_bAutoSize = FALSE;
    // Empty selection: every attribute button disabled and unchecked.
    for (UINT id : {ID_TEXT_BOLD, ID_TEXT_ITALIC, ID_TEXT_UNDERLINE, ID_FONT_SIZE_UP, ID_FONT_SIZE_AUTO, ID_FONT_NAME}) {
        const UiState st = State(id);
        EXPECT_TRUE(st.handled) << id;
        EXPECT_FALSE(st.enabled) << id;
        EXPECT_EQ(st.check, 0) << id;
    }
    // A shape alone: still disabled.
    SelectInOrder({s});
    EXPECT_FALSE(State(ID_TEXT_BOLD).enabled);

    // One bold, one not: unchecked; the press makes both bold, again both regular.
    t1->m_logfont.lfWeight = FW_BOLD;
    t2->m_logfont.lfWeight = FW_NORMAL;
    SelectInOrder({t1, t2, s});
    EXPECT_EQ(State(ID_TEXT_BOLD).check, 0);
    Run(ID_TEXT_BOLD);
    EXPECT_EQ(t1->m_logfont.lfWeight, FW_BOLD);
    EXPECT_EQ(t2->m_logfont.lfWeight, FW_BOLD);
    EXPECT_EQ(State(ID_TEXT_BOLD).check, 1);
    Run(ID_TEXT_BOLD);
    EXPECT_EQ(t2->m_logfont.lfWeight, FW_NORMAL);
    // Underline reaches the shape as well; none of it is an undo step.
    State(ID_TEXT_UNDERLINE);
    Run(ID_TEXT_UNDERLINE);
    EXPECT_TRUE(t1->m_logfont.lfUnderline && s->m_logfont.lfUnderline);
    EXPECT_TRUE(doc->GetUndoGroups().isEmpty());

    // Sizes stay within 1 to 999.
    t1->m_logfont.lfHeight = 999;
    t2->m_logfont.lfHeight = 1;
    SelectInOrder({t1, t2});
    State(ID_FONT_SIZE_AUTO);
    Run(ID_FONT_SIZE_UP);
    EXPECT_EQ(t1->m_logfont.lfHeight, 999);
    EXPECT_EQ(t2->m_logfont.lfHeight, 2);
    Run(ID_FONT_SIZE_DOWN);
    Run(ID_FONT_SIZE_DOWN);
    EXPECT_EQ(t1->m_logfont.lfHeight, 997);
    EXPECT_EQ(t2->m_logfont.lfHeight, 1);
    // Automatic size on: line spacing reset, the size buttons of a single
    // automatic object disabled.
    t1->m_nLineDis = 5;
    Run(ID_FONT_SIZE_AUTO);
    EXPECT_TRUE(t1->m_bAutoSize && t2->m_bAutoSize);
    EXPECT_EQ(t1->m_nLineDis, 0);
    EXPECT_EQ(State(ID_FONT_SIZE_AUTO).check, 1);
    SelectInOrder({t1});
    EXPECT_FALSE(State(ID_FONT_SIZE_UP).enabled);
    EXPECT_FALSE(State(ID_FONT_SIZE).enabled);
    EXPECT_TRUE(State(ID_FONT_NAME).enabled);
    // No lines: automatic size disabled.
    t1->m_nLine = 0;
    EXPECT_FALSE(State(ID_FONT_SIZE_AUTO).enabled);
}

TEST_F(ArrangeTest, SelectByKindAndFieldInformation)
{
    CDrawObj* t1 = AddText(doc.get(), CRect(10, 10, 100, 40));
    CKDrawRect* s = AddShape(CRect(200, 10, 240, 40));
    CDrawObj* t2 = AddText(doc.get(), CRect(10, 50, 100, 80));
    // One shape selected: the whole document is searched.
    SelectInOrder({s});
    Run(ID_SELECT_TEXT_OBJECTS);
    EXPECT_EQ(QList<CDrawObj*>(view->m_selection), (QList<CDrawObj*>{t1, t2}));
    // Two or more: the selection is narrowed, and an empty result says so.
    Run(ID_SELECT_SHAPE_OBJECTS);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("選択しているｵﾌﾞｼﾞｪｸﾄの中から図形ｵﾌﾞｼﾞｪｸﾄが見つかりませんでした。")});
    EXPECT_EQ(view->m_selection.size(), 2);
    SelectInOrder({});
    Run(ID_SELECT_BARCODE_OBJECTS);
    EXPECT_EQ(messages.last(), QStringLiteral("ﾊﾞｰｺｰﾄﾞオブジェクトが見つかりませんでした。"));

    EXPECT_EQ(State(ID_SHOW_FIELD_INFO).check, 0);
    doc->SetModifiedFlag(FALSE);
    Run(ID_SHOW_FIELD_INFO);
    EXPECT_TRUE(doc->m_bShowFieldInfo);
    EXPECT_EQ(State(ID_SHOW_FIELD_INFO).check, 1);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ArrangeTest, TheBulkTextGridBecomesTextObjectsRowByRowAsTheUserAnswers)
{
    const auto addGrid = [this] {
        auto* grid = new CDrawTempTexts(CRect(100, 100, 300, 250), doc.get());
        grid->m_rowLines = {100, 50, 150};  // 150 lies on the bottom edge
        grid->m_colLines = {120, 40, 80};
        EXPECT_TRUE(doc->AddObject(grid));
        return grid;
    };
    const auto rightPress = [this](QPoint p) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(view->viewport()->mapToGlobal(p)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    };
    const auto answer = [](int id) {
        OnNextModal([id](QWidget* w) { QTest::mouseClick(ById<QPushButton>(w, id), Qt::LeftButton); });
    };
    // No: the grid stays, selected.
    CDrawTempTexts* grid = addGrid();
    answer(7);
    rightPress(QPoint(10, 10));
    ASSERT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(QList<CDrawObj*>(view->m_selection), QList<CDrawObj*>{grid});

    // Yes: 3 rows x 4 columns, numbered row by row, the grid gone, one step.
    answer(6);
    view->OnLButtonDown(0, CPoint(10, 10));
    ASSERT_EQ(doc->GetObjects().size(), 12);
    EXPECT_EQ(doc->GetTextGrid(), nullptr);
    const int xs[] = {100, 140, 180, 220, 300}, ys[] = {100, 150, 200, 250};
    for (int i = 0; i < 12; ++i) {
        CDrawObj* t = doc->GetObjects()[i];
        EXPECT_EQ(t->m_nKind, kindText);
        EXPECT_EQ(t->m_nFieldNo, i + 1);
        EXPECT_EQ(Pos(t), CRect(xs[i % 4], ys[i / 4], xs[i % 4 + 1], ys[i / 4 + 1])) << i;
    }
    EXPECT_EQ(view->m_selection.size(), 12);
    ASSERT_EQ(doc->GetUndoGroups().size(), 1);
    doc->OnEditUndo();
    EXPECT_TRUE(doc->GetObjects().isEmpty());

    // Cancel: the grid goes without an undo step.
    addGrid();
    answer(3);
    rightPress(QPoint(10, 10));
    EXPECT_TRUE(doc->GetObjects().isEmpty());
    EXPECT_TRUE(doc->GetUndoGroups().isEmpty());
    EXPECT_EQ(doc->ConvertTextGrid(FALSE), 2);
}

} // namespace

namespace {

// The menu that holds the command's item, refreshed as when it opens.
QAction* MenuItem(CMainFrame* frame, UINT id)
{
    QAction* a = frame->CommandAction(id);
    for (QObject* o : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            emit menu->aboutToShow();
    return a;
}

TEST_F(FrameTest, MenusAndKeysOfTheFrameReachTheArrangementAndEditCommands)
{
    Show();
    GiveImage(doc.get(), 800, 600);
    view->OnInitialUpdate();
    view->m_bActive = TRUE;
    frame->SetActiveView(view);
    CDrawObj* a = AddText(doc.get(), CRect(10, 10, 50, 30));
    CDrawObj* b = AddText(doc.get(), CRect(100, 50, 130, 110));
    CDrawObj* c = AddText(doc.get(), CRect(200, 120, 250, 160));

    // A tool from the object menu, checked there.
    QAction* image = MenuItem(frame.get(), ID_TOOL_IMAGE);
    ASSERT_TRUE(image->isEnabled());
    image->trigger();
    EXPECT_EQ(GetCurrentTool(), toolImage);
    EXPECT_TRUE(MenuItem(frame.get(), ID_TOOL_IMAGE)->isChecked());
    SetCurrentTool(toolSelect);

    // Three objects aligned left through the menu, undone by Ctrl+Z.
    EXPECT_FALSE(MenuItem(frame.get(), ID_ALIGN_LEFT)->isEnabled());
    for (CDrawObj* o : {a, b, c})
        view->Select(o, TRUE);
    QAction* left = MenuItem(frame.get(), ID_ALIGN_LEFT);
    ASSERT_TRUE(left->isEnabled());
    left->trigger();
    EXPECT_EQ(a->m_position.left, 200);
    EXPECT_EQ(b->m_position.left, 200);
    frame->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->m_position.left, 10);
    EXPECT_EQ(b->m_position.left, 100);

    // An arrow key moves the selection; Delete removes it, once.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(a->m_position.top, 11);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(doc->GetObjects().isEmpty());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->GetObjects().size(), 3);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->m_position.top, 10);
}

} // namespace

// The prompt to place the grid's lines, which the grid's dialog puts into
// the status bar, goes with the grid: when it becomes texts, when it is
// cancelled, when another document comes; it stays while the grid does.
TEST_F(FrameTest, ThePromptToPlaceTheBulkTextGridGoesWithTheGrid)
{
    Show();
    const QString prompt = QStringLiteral("配置が決定したら右クリックをするか、オブジェクトの外をクリックしてください。");
    const QString idle = LoadResString(IDS_IDLE_PROMPT);
    struct Case {
        const char* name;
        int answer;  // the button of the question, 0: another document comes
        bool stays;
    };
    const Case cases[] = {{"はい", 6, false}, {"中止", 3, false}, {"いいえ", 7, true}, {"another document", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->DeleteContents();
        auto* grid = new CDrawTempTexts(CRect(100, 100, 300, 250), doc.get());
        grid->m_rowLines = {100};
        grid->m_colLines = {120};
        ASSERT_TRUE(doc->AddObject(grid));
        frame->SetPaneText(0, prompt);
        if (c.answer) {
            OnNextModal([id = c.answer](QWidget* w) { QTest::mouseClick(ById<QPushButton>(w, id), Qt::LeftButton); });
            doc->ConvertTextGrid(FALSE);
        } else {
            ASSERT_TRUE(doc->OnNewDocument());
        }
        EXPECT_EQ(doc->GetTextGrid() != nullptr, c.stays);
        EXPECT_EQ(frame->GetPaneText(0), c.stays ? prompt : idle);
    }
}
