// The document's undo groups: what each kind of group gives back, the limit
// of 30, and objects taken out of the undo state.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "../objects/objfakes.h"
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "platform/cmdtarget.h"
#include "platform/profile.h"
#include "table/table.h"
#include "tests/common/tableobject.h"

namespace {

int g_destroyed = 0;

// A text object that counts its destruction.
class CountedText : public CDrawRect {
public:
    CountedText(const CRect& r, CObjectDoc* pDoc) : CDrawRect(r, pDoc) {}
    ~CountedText() override { ++g_destroyed; }
};

// The fake view, giving its selection to the document.
class SelView : public FakeView {
public:
    QList<CDrawObj*> GetSelectedObjects() const override
    {
        QList<CDrawObj*> list;
        for (const CObject* p : selection)
            list.append(const_cast<CDrawObj*>(static_cast<const CDrawObj*>(p)));
        return list;
    }
};

class UndoGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini")));
        doc = std::make_unique<CLayboardDoc>();
        doc->m_pObjectView = &view;
        g_destroyed = 0;
    }
    void TearDown() override
    {
        doc.reset();
        SetProfileFile(QString());
    }
    CDrawRect* Add(const CRect& r)
    {
        auto* obj = new CountedText(r, doc.get());
        EXPECT_TRUE(doc->AddObject(obj));
        return obj;
    }
    void Group(std::initializer_list<CUndoHistory*> owners)
    {
        auto* g = new CUndoGroup;
        for (CUndoHistory* o : owners)
            g->append(o);
        doc->AddUndoGroup(g);
    }
    // A move of the object by dx recorded as one group.
    void Move(CDrawObj* obj, int dx)
    {
        obj->RecordAction(undoMove, 0);
        obj->m_position.OffsetRect(dx, 0);
        Group({obj});
    }
    CCmdUI UndoItem()
    {
        CCmdUI ui(57643);
        doc->OnUpdateEditUndo(&ui);
        return ui;
    }
    CCmdUI RedoItem()
    {
        CCmdUI ui(57644);
        doc->OnUpdateEditRedo(&ui);
        return ui;
    }
    QTemporaryDir m_dir;
    SelView view;
    std::unique_ptr<CLayboardDoc> doc;
};

} // namespace

TEST_F(UndoGroupTest, EachDocumentActionUndoesAndRedoes)
{
    // Objects 0, 1, 2 in the document; each case works on fresh ones.
    CDrawObj* o[3] = {};
    struct Case {
        const char* name;
        std::function<void()> operate;
        std::vector<int> afterUndo, afterRedo;
        bool selectedAfterUndo;  // object 0
        const char16_t* undoText;
    };
    const Case cases[] = {
        {"create", [&] { doc->RecordCreation(o[2]); }, {0, 1}, {0, 1, 2}, false, u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ作成\tCtrl+Z"},
        {"delete",
         [&] {
             view.Select(o[0], FALSE);
             doc->RecordAction(undoDelete, 0);
             doc->RemoveObject(o[0]);
             view.RemoveFromSelection(o[0]);
             Group({doc.get()});
         },
         {1, 2, 0}, {1, 2}, true, u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ削除\tCtrl+Z"},
        {"outside",
         [&] {
             const CDrawObjList list{o[0]};
             doc->RecordAction(undoDeleteOutside, reinterpret_cast<std::uintptr_t>(&list));
             doc->RemoveObject(o[0]);
             Group({doc.get()});
         },
         {1, 2, 0}, {1, 2}, false, u"元に戻す-背景画像の外にあるｵﾌﾞｼﾞｪｸﾄの削除\tCtrl+Z"},
        {"paste",
         [&] {
             view.Select(o[2], FALSE);
             doc->RecordAction(undoPaste, 0);
             Group({doc.get()});
         },
         {0, 1}, {0, 1, 2}, false, u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ貼り付け\tCtrl+Z"},
    };
    const auto objects = [&](const std::vector<int>& idx) {
        CDrawObjList list;
        for (int i : idx)
            list.append(o[i]);
        return list;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        view.selection.clear();
        doc->DeleteContents();
        for (int i = 0; i < 3; ++i)
            o[i] = Add(CRect(20 * i, 0, 20 * i + 10, 10));
        k.operate();
        EXPECT_EQ(UndoItem().m_strText, QString::fromUtf16(k.undoText));
        EXPECT_TRUE(UndoItem().m_bEnabled);
        doc->OnEditUndo();
        EXPECT_EQ(doc->m_objects, objects(k.afterUndo));
        EXPECT_EQ(view.IsSelected(o[0], FALSE) != FALSE, k.selectedAfterUndo);
        EXPECT_TRUE(RedoItem().m_bEnabled);
        doc->OnEditRedo();
        EXPECT_EQ(doc->m_objects, objects(k.afterRedo));
        // Redone objects come back unselected.
        EXPECT_FALSE(view.IsSelected(o[2], FALSE));
    }
}

// A table object of five rows over twenty checked records, printed page by
// page (the setting off): undo and redo of a text's move refill it as the
// layout shows it, from the current record, never as a printed page.
TEST_F(UndoGroupTest, UndoAndRedoRefillAPagedTableObjectAsTheLayoutShowsIt)
{
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(20, 1));
    for (int r = 0; r < 20; ++r)
        table->SetCell(r, 0, QString::number(r + 1).toStdU16String());
    ASSERT_EQ(table->GetCheckedRow(0), 20);
    doc->m_pTable = table.release();
    doc->m_bPrintTableAsShown = FALSE;
    CDrawBook* book = MakeTableObject(CRect(0, 200, 400, 400), doc.get(), 1, 400, 5);
    ASSERT_TRUE(doc->AddObject(book));
    doc->m_pTable->SetCurrentRow(2);
    doc->ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);
    const auto cells = [book] {
        QStringList t;
        for (int j = 0; j < book->m_nRows; ++j)
            t << QString::fromStdU16String(book->GetCell(0, j)->GetText());
        return t;
    };
    const QStringList shown{"3", "4", "5", "6", "7"};
    ASSERT_EQ(cells(), shown);
    CDrawRect* text = Add(CRect(0, 0, 100, 40));
    Move(text, 1);
    doc->OnEditUndo();
    EXPECT_EQ(text->m_position.left, 0);
    EXPECT_EQ(cells(), shown) << "after undo";
    doc->OnEditRedo();
    EXPECT_EQ(text->m_position.left, 1);
    EXPECT_EQ(cells(), shown) << "after redo";
}

TEST_F(UndoGroupTest, AttributeSnapshotRestoresRecordsAndFieldReferences)
{
    CDrawRect* a = Add(CRect(0, 0, 10, 10));
    CDrawRect* calc = Add(CRect(20, 0, 30, 10));
    calc->m_strExpression = QStringLiteral("n1+2");
    ASSERT_EQ(a->m_nFieldNo, 1);
    view.Select(a, FALSE);
    doc->RecordAction(undoAttributes, reinterpret_cast<std::uintptr_t>(doc->SnapshotSelection()));
    Group({doc.get()});
    // The sheet's change: a new field number that the expression follows.
    a->m_nFieldNo = 7;
    a->m_text = WString(u"seven");
    calc->RenumberField(1, 7);

    doc->OnEditUndo();
    EXPECT_EQ(a->m_nFieldNo, 1);
    EXPECT_EQ(a->m_text, WString());
    EXPECT_EQ(calc->m_strExpression, QStringLiteral("n1+2"));
    doc->OnEditRedo();
    EXPECT_EQ(a->m_nFieldNo, 7);
    EXPECT_EQ(a->m_text, WString(u"seven"));
    EXPECT_EQ(calc->m_strExpression, QStringLiteral("n7+2"));
}

TEST_F(UndoGroupTest, ThirtyOneOperationsDropTheOldestFromEveryOwner)
{
    CDrawRect* obj = Add(CRect(0, 0, 10, 10));
    CDrawRect* gone = Add(CRect(50, 50, 60, 60));
    // First a deletion, then 30 moves: the deletion is trimmed off and its
    // object destroyed with its action.
    view.Select(gone, FALSE);
    doc->RecordAction(undoDelete, 0);
    doc->RemoveObject(gone);
    view.RemoveFromSelection(gone);
    Group({doc.get()});
    for (int i = 0; i < 30; ++i)
        Move(obj, 1);
    EXPECT_EQ(doc->GetUndoGroups().size(), 30);
    EXPECT_EQ(doc->GetUndoCount(), 0);
    EXPECT_EQ(g_destroyed, 1);
    Move(obj, 1);  // the 31st move drops the first move
    EXPECT_EQ(obj->GetUndoCount(), 30);
    EXPECT_EQ(UndoItem().m_strText, QString::fromUtf16(u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ移動\tCtrl+Z"));
    for (int i = 0; i < 30; ++i)
        doc->OnEditUndo();
    EXPECT_EQ(obj->m_position, CRect(1, 0, 11, 10));
    EXPECT_FALSE(UndoItem().m_bEnabled);
    EXPECT_EQ(UndoItem().m_strText, QString::fromUtf16(u"元に戻す\tCtrl+Z"));
    EXPECT_EQ(doc->GetRedoGroups().size(), 30);
    // Redo fills the undo stack again, never beyond the limit together.
    doc->OnEditRedo();
    EXPECT_EQ(doc->GetUndoGroups().size() + doc->GetRedoGroups().size(), 30);
    // A new operation ends the redo branch.
    Move(obj, 5);
    EXPECT_TRUE(doc->GetRedoGroups().isEmpty());
    EXPECT_FALSE(RedoItem().m_bEnabled);
    EXPECT_EQ(RedoItem().m_strText, QString::fromUtf16(u"繰り返す\tShift+Ctrl+Z"));
}

TEST_F(UndoGroupTest, UndoBringsBackAnObjectThatALaterGroupDeleted)
{
    CDrawRect* obj = Add(CRect(0, 0, 10, 10));
    Move(obj, 25);
    view.Select(obj, FALSE);
    doc->RecordAction(undoDelete, 0);
    doc->RemoveObject(obj);
    view.RemoveFromSelection(obj);
    Group({doc.get()});
    doc->OnEditUndo();
    EXPECT_EQ(doc->m_objects, CDrawObjList{obj});
    EXPECT_EQ(obj->m_position, CRect(25, 0, 35, 10));
    doc->OnEditUndo();
    EXPECT_EQ(obj->m_position, CRect(0, 0, 10, 10));
    doc->OnEditRedo();
    doc->OnEditRedo();
    EXPECT_TRUE(doc->m_objects.isEmpty());
    EXPECT_EQ(g_destroyed, 0);
    // The deletion owns the object now; clearing the document's history frees it.
    doc->ClearUndo();
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(UndoGroupTest, PurgedObjectLeavesGroupsAndSnapshotsOfOthersIntact)
{
    CDrawRect* keep = Add(CRect(0, 0, 10, 10));
    CDrawRect* grid = Add(CRect(100, 100, 200, 200));
    doc->RecordCreation(grid);
    grid->RecordAction(undoMove, 0);
    keep->RecordAction(undoMove, 0);
    grid->m_position.OffsetRect(5, 0);
    keep->m_position.OffsetRect(5, 0);
    Group({grid, keep});
    view.Select(grid, FALSE);
    view.Select(keep, TRUE);
    doc->RecordAction(undoAttributes, reinterpret_cast<std::uintptr_t>(doc->SnapshotSelection()));
    Group({doc.get()});
    keep->m_text = WString(u"changed");

    doc->PurgeObjectUndo(grid);
    doc->RemoveObject(grid);
    view.RemoveFromSelection(grid);
    EXPECT_EQ(grid->GetUndoCount(), 0);
    delete grid;
    // The creation named only the grid: it is gone; the move and the
    // snapshot keep the other object.
    ASSERT_EQ(doc->GetUndoGroups().size(), 2);
    EXPECT_EQ(doc->GetUndoCount(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(keep->m_text, WString());
    doc->OnEditUndo();
    EXPECT_EQ(keep->m_position, CRect(0, 0, 10, 10));
    EXPECT_FALSE(UndoItem().m_bEnabled);
}

TEST_F(UndoGroupTest, PurgeUndoForDestroysTheObjectsOnlyItsActionsHeld)
{
    CDrawRect* range = Add(CRect(0, 0, 10, 10));
    doc->RecordCreation(range);
    Move(range, 3);
    doc->OnEditUndo();
    doc->OnEditUndo();  // the creation undone: the action holds the object
    ASSERT_TRUE(doc->m_objects.isEmpty());
    doc->PurgeUndoFor(range);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_TRUE(doc->GetRedoGroups().isEmpty());
    EXPECT_EQ(doc->GetRedoCount(), 0);
    EXPECT_FALSE(RedoItem().m_bEnabled);
}
