// Choosing and running the attribute sheets on the view's selection, with
// one undo step per counted run; the general page.
#include <memory>
#include "objects/kdrawrect.h"
#include "objects/recogobj.h"
#include "objects/units.h"
#include "sheettest.h"
#include "tests/common/roundtrip.h"

namespace {

// Drives real property sheets with simulated keys and clicks, then checks the objects, the message
// boxes and the undo list. A test puts objects in the document, selects them and hands Run a
// command and a callback; the callback works the sheet while it is open, and what the sheet showed
// is often copied into locals to be checked after it closes. Boxes are found by number: 1008 to
// 1011 are left, top, width and height, and buttons 1, 2 and 12321 are OK, Cancel and Apply.
// Messages pile up in the fixture's list, so tests that run several sheets clear it before they
// count.
class SheetRunTest : public SheetTest {};

TEST_F(SheetRunTest, SheetFollowsTheKindsOfTheSelection)
{
    CDrawRect* text = Text(CRect(10, 10, 110, 40));
    auto* shape = new CKDrawRect(CRect(200, 10, 260, 60), doc.get());
    ASSERT_TRUE(doc->AddObject(shape));
    auto* range = new CRecogObj(CRect(300, 300, 400, 400), doc.get());
    range->m_nKind = kindTableRange;
    ASSERT_TRUE(doc->AddObject(range));
    // The flag is cleared once the objects are in, so the check further down sees only what the
    // sheets did.
    doc->SetModifiedFlag(FALSE);

    // One text object gets its own sheet, while a mixed selection falls back to the general one.
    // The general command gives the general sheet even for a single text object.
    struct Case {
        QList<CDrawObj*> selection;
        UINT command;
        QString caption;
    } cases[] = {
        {{text}, ID_OBJECT_PROPERTIES, QStringLiteral("文字ｵﾌﾞｼﾞｪｸﾄ属性設定")},
        {{text, shape}, ID_OBJECT_PROPERTIES, QStringLiteral("全般属性設定")},
        {{range}, ID_OBJECT_PROPERTIES, QStringLiteral("認識ｵﾌﾞｼﾞｪｸﾄ属性設定")},
        {{text}, ID_OBJECT_GENERAL_PROPERTIES, QStringLiteral("全般属性設定")},
    };
    for (const Case& c : cases) {
        view->Select(nullptr, FALSE);
        for (CDrawObj* o : c.selection)
            view->Select(o, TRUE);
        Run(c.command, [](CPropertySheet* s) { Click(s, 2); });
        // Run resets sheetSeen but not caption, so without this check a sheet that failed to open
        // could pass on the caption of the case before.
        EXPECT_TRUE(sheetSeen);
        EXPECT_EQ(caption, c.caption);
    }
    // A cancelled sheet is no change, table ranges included.
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_FALSE(doc->IsModified());

    // With nothing selected the command opens no sheet: the timer in RunModal finds no modal
    // window and the callback is not called.
    view->Select(nullptr, FALSE);
    Run(ID_OBJECT_PROPERTIES, [](CPropertySheet* s) { Click(s, 2); });
    EXPECT_FALSE(sheetSeen);
}

// Unit, resolution, pixels, the text shown, a typed text and the pixels it gives.
TEST_F(SheetRunTest, GeneralPageShowsAndTakesTheDocumentUnit)
{
    // Pixels are value times dpi, divided by 25.4 for millimetres: 10 mm at 300 dpi is 118.11,
    // taken as 118, and 2 inches at 200 dpi is 400. In pixel units the resolution plays no part,
    // yet the box still shows two decimals.
    struct Case {
        int unit, dpi, px;
        const char* shown;
        const char* typed;
        int typedPx;
    } cases[] = {
        {unitMillimetre, 300, 300, "25.40", "10", 118},
        {unitMillimetre, 200, 200, "25.40", "25.4", 200},
        {unitInch, 200, 200, "1.00", "2", 400},
        {unitInch, 300, 150, "0.50", "0.5", 150},
        {unitPixel, 200, 123, "123.00", "77", 77},
        {unitPixel, 300, 5, "5.00", "5", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Resolution(c.dpi);
        doc->m_nUnit = c.unit;
        CDrawRect* obj = Text(CRect(c.px, 20, c.px + 50, 60));
        // FALSE replaces the selection, so objects left in the document by earlier cases are not
        // edited along with this one.
        view->Select(obj, FALSE);
        QString shown;
        Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
            auto* left = Find<QLineEdit>(s, 1008);
            shown = left->text();
            Type(left, QString::fromLatin1(c.typed));
            Click(s, 1);
        });
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(obj->GetNormalizedRect().left, c.typedPx);
        // A new left edge moves the object and does not stretch it, so the width stays 50.
        EXPECT_EQ(obj->GetNormalizedRect().Width(), 50);
    }
}

TEST_F(SheetRunTest, OkIsOneUndoStepAndTouchesOnlyTheChangedValue)
{
    doc->m_nUnit = unitPixel;
    CDrawRect* a = Text(CRect(10, 20, 60, 40));
    CDrawRect* b = Text(CRect(100, 20, 180, 70));
    CDrawRect* c = Text(CRect(300, 20, 310, 90));
    for (CDrawRect* o : {a, b, c})
        view->Select(o, TRUE);
    // The empty callback leaves the sheet open and RunModal rejects it. This run must add no undo
    // step, or the count of 1 below would fail.
    Run(ID_OBJECT_PROPERTIES, [](CPropertySheet*) {});  // text sheet: cancelled
    view->Select(nullptr, FALSE);
    for (CDrawRect* o : {a, b, c})
        view->Select(o, TRUE);
    QString leftShown, topShown;
    Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
        leftShown = Find<QLineEdit>(s, 1008)->text();
        topShown = Find<QLineEdit>(s, 1009)->text();
        Type(Find<QLineEdit>(s, 1009), QStringLiteral("200"));
        Click(s, 1);
    });
    // The lefts are 10, 100 and 300, so that box is empty; the three tops are all 20, so that one
    // shows its value.
    EXPECT_EQ(leftShown, QString());
    EXPECT_EQ(topShown, QStringLiteral("20.00"));
    // Only the top was typed. Each object keeps its own left and size: a is 20 high and ends at
    // 220, b is 50 high and ends at 250, c is 70 high and ends at 270.
    EXPECT_EQ(a->GetNormalizedRect(), CRect(10, 200, 60, 220));
    EXPECT_EQ(b->GetNormalizedRect(), CRect(100, 200, 180, 250));
    EXPECT_EQ(c->GetNormalizedRect(), CRect(300, 200, 310, 270));
    EXPECT_TRUE(doc->IsModified());
    // An assertion that ends the test, because the undo below relies on there being exactly one
    // step.
    ASSERT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(a->GetNormalizedRect(), CRect(10, 20, 60, 40));
    EXPECT_EQ(c->GetNormalizedRect(), CRect(300, 20, 310, 90));
}

TEST_F(SheetRunTest, ApplyThenCancelKeepsTheChangeAsOneUndoStep)
{
    doc->m_nUnit = unitPixel;
    CDrawRect* a = Text(CRect(10, 20, 60, 40));
    view->Select(a, FALSE);
    bool applyEnabled = true;
    Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
        // Read before anything is typed: Apply is disabled until a value changes.
        applyEnabled = s->ApplyButton()->isEnabled();
        Type(Find<QLineEdit>(s, 1008), QStringLiteral("70"));
        Click(s, 12321);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(a->GetNormalizedRect().left, 70);
        // Cancel ends the run but does not take back what Apply has already written; the run still
        // counts as one undo step.
        Click(s, 2);
    });
    EXPECT_FALSE(applyEnabled);
    EXPECT_EQ(a->GetNormalizedRect().left, 70);
    ASSERT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(a->GetNormalizedRect().left, 10);
}

TEST_F(SheetRunTest, NegativeSizesKeepTheSheetOpenOnTheField)
{
    doc->m_nUnit = unitPixel;
    CDrawRect* a = Text(CRect(10, 20, 60, 40));
    view->Select(a, FALSE);
    // Cut to whole pixels, -0.5 would be 0, which is a size the page accepts. The refusal
    // therefore has to look at the typed value, not at a truncated pixel count.
    for (const char* typed : {"-5", "-0.5"}) {
        messages.clear();
        bool open = false, focused = false;
        Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
            auto* width = Find<QLineEdit>(s, 1010);
            Type(width, QString::fromLatin1(typed));
            Click(s, 1);
            // The state is read before Cancel, which closes the sheet and would hide whether OK
            // had kept it open.
            open = s->isVisible();
            focused = s->focusWidget() == width;
            Click(s, 2);
        });
        EXPECT_TRUE(open) << typed;
        EXPECT_TRUE(focused) << typed;
        EXPECT_EQ(messages, QStringList{QStringLiteral("幅と高さには 0 以上の値を入力してください。")}) << typed;
        EXPECT_EQ(a->GetNormalizedRect(), CRect(10, 20, 60, 40));
    }
    EXPECT_EQ(UndoCount(), 0);
}

// A position or size that a saved document could not hold is refused on its
// box, in the document's unit, with the range the box takes; the sheet stays
// open. A value at the edge is taken and its record reads back.
TEST_F(SheetRunTest, BoundsPastWhatADocumentHoldsAreRefusedOnTheirBox)
{
    // Edges must stay within 10000000 either way, so each limit depends on the object's other
    // values. With the 50 by 40 object at (10, 20), left ends at 10000000 - 50 = 9999950 and width
    // at 10000000 - 10 = 9999990. At 300 dpi the left limit is 9999950 * 25.4 / 300 = 846662.43
    // mm. A shape has a tighter width limit of 100000. Two of the typed numbers do not fit in 32
    // bits and must still be refused, not wrapped.
    struct Case {
        bool shape;
        int unit, dpi, box;
        const char* typed;
        const char* range;  // the refusal's range; null: taken
        CRect after;
    } cases[] = {
        {false, unitPixel, 96, 1008, "20000000", "-10000000 から 9999950", {}},
        {false, unitPixel, 96, 1008, "-10000001", "-10000000 から 9999950", {}},
        {false, unitPixel, 96, 1009, "9999961", "-10000000 から 9999960", {}},
        {false, unitPixel, 96, 1010, "3000000000", "0 から 9999990", {}},
        {false, unitPixel, 96, 1011, "99999999999", "0 から 9999980", {}},
        {false, unitMillimetre, 300, 1008, "900000", "-846666.66 から 846662.43", {}},
        {false, unitInch, 200, 1010, "50000", "0 から 49999.95", {}},
        {true, unitPixel, 96, 1010, "100001", "0 から 100000", {}},
        {false, unitPixel, 96, 1008, "9999950", nullptr, CRect(9999950, 20, 10000000, 60)},
        {false, unitPixel, 96, 1010, "9999990", nullptr, CRect(10, 20, 10000000, 60)},
        {true, unitPixel, 96, 1010, "100000", nullptr, CRect(10, 20, 100010, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " into " + std::to_string(c.box));
        Resolution(c.dpi);
        doc->m_nUnit = c.unit;
        messages.clear();
        const CRect before(10, 20, 60, 60);
        CDrawObj* obj = c.shape ? new CKDrawRect(before, doc.get()) : nullptr;
        if (obj)
            ASSERT_TRUE(doc->AddObject(obj));
        else
            obj = Text(before);
        view->Select(obj, FALSE);
        bool open = false, focused = false;
        QString selected;
        Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
            auto* edit = Find<QLineEdit>(s, c.box);
            Type(edit, QString::fromLatin1(c.typed));
            Click(s, 1);
            open = s->isVisible();
            focused = s->focusWidget() == edit;
            // The refused text stays in the box fully selected, so the next key typed replaces it.
            selected = edit->selectedText();
        });
        if (c.range) {
            EXPECT_TRUE(open);
            EXPECT_TRUE(focused);
            EXPECT_EQ(selected, QString::fromLatin1(c.typed));
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.range) + QStringLiteral(" までの数字を入力してください。")});
            EXPECT_EQ(obj->GetNormalizedRect(), before);
        } else {
            EXPECT_FALSE(open);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            EXPECT_EQ(obj->GetNormalizedRect(), c.after);
            // Its record reads back as it was written.
            std::unique_ptr<CObject> back(obj->GetRuntimeClass()->CreateObject());
            // The copy is made through the runtime class, so the record is read by the same class
            // that wrote it, text or shape.
            auto* read = dynamic_cast<CDrawObj*>(back.get());
            ASSERT_NE(read, nullptr);
            // Loading must not throw: the largest value the page takes must also be one the reader
            // takes.
            EXPECT_NO_THROW(LoadRecord(*read, StoreRecord(*obj)));
            EXPECT_EQ(read->GetNormalizedRect(), c.after);
        }
    }
}

// Only what a box shows is applied: a value typed and then emptied, or a
// lone sign or point, changes nothing in any box, and OK closes the sheet
// without a message.
TEST_F(SheetRunTest, ABoxEmptiedAfterTypingChangesNothing)
{
    doc->m_nUnit = unitPixel;
    struct Case {
        int box;
        const char* left;  // what the box holds at OK
    };
    // Four boxes times three leftovers gives twelve cases.
    std::vector<Case> cases;
    for (int box : {1008, 1009, 1010, 1011})
        for (const char* left : {"", "-", "."})
            cases.push_back({box, left});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << " holding \"" << c.left << "\"");
        CDrawRect* a = Text(CRect(10, 20, 60, 40));
        view->Select(a, FALSE);
        messages.clear();
        // Starts as true so that a callback that never ran, or left early at its assertion, fails
        // the check below.
        bool open = true;
        Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
            auto* box = Find<QLineEdit>(s, c.box);
            // A valid number goes in first, so the page has seen a change before the box is
            // emptied. A page that remembered 500 would move or resize the object at OK.
            Type(box, QStringLiteral("500"));
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, QString::fromLatin1(c.left));
            // Makes sure the box really accepted the lone sign or point; otherwise the case would
            // only repeat the empty one.
            ASSERT_EQ(box->text(), QString::fromLatin1(c.left));
            Click(s, 1);
            open = s->isVisible();
        });
        EXPECT_FALSE(open);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(a->GetNormalizedRect(), CRect(10, 20, 60, 40));
    }
}

// A width or height of 0 (or one that rounds to 0 pixels) is one pixel.
TEST_F(SheetRunTest, ZeroSizeIsOnePixel)
{
    // "-0" carries a sign but equals zero, so it is taken like "0" and not refused as negative.
    struct Case {
        int unit;
        const char* typed;
        bool height;
    } cases[] = {{unitPixel, "0", false}, {unitPixel, "0", true}, {unitMillimetre, "0.00", false},
                 {unitMillimetre, "0.01", true}, {unitPixel, "-0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << (c.height ? " high" : " wide"));
        doc->m_nUnit = c.unit;
        CDrawRect* a = Text(CRect(10, 20, 60, 40));
        view->Select(a, FALSE);
        messages.clear();
        bool open = true;
        Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
            Type(Find<QLineEdit>(s, c.height ? 1011 : 1010), QString::fromLatin1(c.typed));
            Click(s, 1);
            open = s->isVisible();
        });
        EXPECT_FALSE(open);
        EXPECT_TRUE(messages.isEmpty());
        // One pixel is added to the fixed edge: 10 + 1 = 11 for the right, 20 + 1 = 21 for the
        // bottom. The other dimension stays as it was.
        EXPECT_EQ(a->GetNormalizedRect(), c.height ? CRect(10, 20, 60, 21) : CRect(10, 20, 11, 40));
    }
}

TEST_F(SheetRunTest, KeepAspectCouplesWidthAndHeight)
{
    doc->m_nUnit = unitPixel;
    CDrawRect* a = Text(CRect(10, 20, 210, 120));
    // Set before the sheet opens, so the page starts out with the coupling on.
    a->m_bKeepAspect = TRUE;
    view->Select(a, FALSE);
    QString height;
    Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
        Type(Find<QLineEdit>(s, 1010), QStringLiteral("300"));
        // Read before OK: the height box follows while the width is typed. The object is 200 by
        // 100, so a width of 300 gives 150.
        height = Find<QLineEdit>(s, 1011)->text();
        Click(s, 1);
    });
    EXPECT_EQ(height, QStringLiteral("150.00"));
    EXPECT_EQ(a->GetNormalizedRect(), CRect(10, 20, 310, 170));

    // Keep aspect on a line of height 0: refused with the message.
    CDrawRect* line = Text(CRect(10, 300, 210, 300));
    view->Select(line, FALSE);
    messages.clear();
    // Starts as the opposite of the expected result, so the test fails if the sheet never opens.
    Qt::CheckState state = Qt::Checked;
    Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
        Click(s, 1424);
        // The message has been answered by the hook by now, and the tick has been taken back.
        state = Find<QCheckBox>(s, 1424)->checkState();
        Click(s, 1);
    });
    EXPECT_EQ(state, Qt::Unchecked);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(line->m_bKeepAspect);
}

TEST_F(SheetRunTest, MixedLocksShowIndeterminateAndLockBothWithoutMoving)
{
    doc->m_nUnit = unitPixel;
    CDrawRect* a = Text(CRect(10, 20, 60, 40));
    CDrawRect* b = Text(CRect(100, 20, 180, 70));
    a->m_bFix = TRUE;
    view->Select(a, FALSE);
    view->Select(b, TRUE);
    Run(ID_OBJECT_GENERAL_PROPERTIES, [&](CPropertySheet* s) {
        auto* lock = Find<QCheckBox>(s, 1183);
        // One object is locked and one is not, so the box shows the third state. The position can
        // still be edited until the lock is set for both.
        EXPECT_EQ(lock->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(Find<QLineEdit>(s, 1008)->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(s, 1424)->isEnabled());
        // One click takes the box from partly checked to checked, and the position box is disabled
        // at once, before OK.
        Click(s, 1183);
        EXPECT_EQ(lock->checkState(), Qt::Checked);
        EXPECT_FALSE(Find<QLineEdit>(s, 1008)->isEnabled());
        Click(s, 1);
    });
    EXPECT_TRUE(a->m_bFix);
    EXPECT_TRUE(b->m_bFix);
    // The two objects differ in position and size. Setting the lock must write the lock alone and
    // not give b the place or size of a.
    EXPECT_EQ(b->GetNormalizedRect(), CRect(100, 20, 180, 70));
}

}  // namespace
