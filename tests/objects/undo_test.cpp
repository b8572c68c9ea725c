/*
 * Exercises an undo history through a small owner whose state is one int. Undoing or redoing swaps
 * the value kept in an action with the current one and moves the action to the other list, so one
 * object serves both directions. Both lists have their newest arrival at the head. A begun action
 * waits in a pending slot until it is committed to the undo list or cancelled, while RecordAction
 * adds one at once. The last test keeps groups of owners in step with the owners' own lists.
 */
#include <gtest/gtest.h>
#include <deque>
#include <memory>
#include <vector>
#include "objects/undo.h"

namespace {

// An owner whose state is one int; every action keeps the value to restore,
// and the test sees which actions were deleted and from which side.
struct Saved : CUndoData {
    int value;
    explicit Saved(int v) : value(v) {}
};

class Owner : public CUndoHistory {
public:
    int m_value = 0;
    struct Deleted { int saved; BOOL undoSide; };
    std::vector<Deleted> m_deleted;

    // Done here because, once this destructor ends, virtual calls no longer reach the DeleteAction
    // override and m_deleted is gone.
    ~Owner() override { ClearAll(); CancelPending(); }

    void BeginAction(int nKind, std::uintptr_t p) override
    {
        // The base call comes first: it deletes an action still pending, whose pointer is then
        // overwritten.
        CUndoHistory::BeginAction(nKind, p);
        m_pPending = new CUndoAction(nKind, std::make_unique<Saved>(m_value));
    }
    void RecordAction(int nKind, std::uintptr_t p) override
    {
        // The base call drops a pending action and clears the redo list before the new action
        // becomes the undo head.
        CUndoHistory::RecordAction(nKind, p);
        m_undoList.AddHead(new CUndoAction(nKind, std::make_unique<Saved>(m_value)));
    }
    void UndoStep() override { step(m_undoList, m_redoList); }
    void RedoStep() override { step(m_redoList, m_undoList); }
    void DeleteAction(CUndoAction* a, BOOL undoSide) override
    {
        // Read before the base call, which destroys the action.
        if (a) m_deleted.push_back({a->GetDataAs<Saved>()->value, undoSide});
        CUndoHistory::DeleteAction(a, undoSide);
    }

    std::vector<int> undoValues() const { return values(m_undoList); }
    std::vector<int> redoValues() const { return values(m_redoList); }

private:
    void step(CUndoActionList& from, CUndoActionList& to)
    {
        if (from.IsEmpty()) return;
        CUndoAction* a = from.RemoveHead();
        // With 3 saved and 4 current, the owner goes back to 3 and the action, now holding 4, is
        // ready for redo.
        std::swap(a->GetDataAs<Saved>()->value, m_value);
        to.AddHead(a);
    }
    static std::vector<int> values(const CUndoActionList& l)
    {
        std::vector<int> v;
        for (CUndoAction* a : l) v.push_back(a->GetDataAs<Saved>()->value);
        return v;
    }
};

TEST(UndoKinds, NumberingAndMenuTexts)
{
    EXPECT_EQ(undoResize, 1);
    EXPECT_EQ(undoCreate, 4);
    EXPECT_EQ(undoClearBlock, 10);
    EXPECT_EQ(undoTextEdit, 19);
    EXPECT_EQ(undoReplaceAll, 24);
    EXPECT_EQ(GetUndoText(undoMove), QString::fromUtf16(u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ移動\tCtrl+Z"));
    EXPECT_EQ(GetRedoText(undoShapeMove), QString::fromUtf16(u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ移動\tShift+Ctrl+Z"));
    // Texts are compared to the letter, blanks and tab-separated shortcut included: here a blank
    // follows the dash in the undo text but not in the redo text.
    EXPECT_EQ(GetUndoText(undoInsertColumn), QString::fromUtf16(u"元に戻す- 列挿入\tCtrl+Z"));
    EXPECT_EQ(GetRedoText(undoInsertColumn), QString::fromUtf16(u"繰り返す-列挿入\tShift+Ctrl+Z"));
    EXPECT_EQ(GetUndoText(undoDeleteOutside), QString::fromUtf16(u"元に戻す-背景画像の外にあるｵﾌﾞｼﾞｪｸﾄの削除\tCtrl+Z"));
    EXPECT_EQ(GetRedoText(undoReplace), QString::fromUtf16(u"繰り返す-文字置換"));
    // Numbers without a menu text, here 0 and 27, give an empty string.
    EXPECT_TRUE(GetUndoText(0).isEmpty());
    EXPECT_EQ(GetUndoText(undoCellEdit), QString::fromUtf16(u"元に戻す-ｾﾙ入力\tCtrl+Z"));
    EXPECT_TRUE(GetUndoText(27).isEmpty());
    EXPECT_EQ(GetNoUndoText(), QString::fromUtf16(u"元に戻す\tCtrl+Z"));
    EXPECT_EQ(GetNoRedoText(), QString::fromUtf16(u"繰り返す\tShift+Ctrl+Z"));

    CUndoAction a(undoTextReplace, nullptr);
    EXPECT_EQ(a.GetUndoText(), QString::fromUtf16(u"元に戻す-文字置換"));
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(UndoHistory, PendingSlot)
{
    Owner o;
    // Commit without anything pending leaves the redo list alone.
    o.m_value = 1;
    o.RecordAction(undoMove, 0);
    o.m_value = 2;
    o.UndoStep();
    ASSERT_EQ(o.redoValues(), std::vector<int>{2});
    o.CommitPending();
    EXPECT_EQ(o.redoValues(), std::vector<int>{2});
    o.CancelPending();
    EXPECT_TRUE(o.m_deleted.empty());

    // A second BeginAction replaces the first, deleted from the undo side;
    // beginning does not clear the redo list, committing does.
    o.m_value = 10;
    o.BeginAction(undoMove, 0);
    o.m_value = 11;
    o.BeginAction(undoMove, 0);
    ASSERT_EQ(o.m_deleted.size(), 1u);
    EXPECT_EQ(o.m_deleted[0].saved, 10);
    EXPECT_TRUE(o.m_deleted[0].undoSide);
    EXPECT_EQ(o.redoValues(), std::vector<int>{2});
    // The commit makes the pending 11 the undo head and discards the redo action 2, logged as
    // deleted from the redo side.
    o.CommitPending();
    EXPECT_EQ(o.GetPending(), nullptr);
    EXPECT_TRUE(o.redoValues().empty());
    EXPECT_FALSE(o.m_deleted.back().undoSide);
    EXPECT_EQ(o.undoValues(), std::vector<int>{11});

    // RecordAction while pending deletes the pending action first.
    o.m_deleted.clear();
    o.m_value = 20;
    o.BeginAction(undoResize, 0);
    o.m_value = 21;
    o.RecordAction(undoResize, 0);
    ASSERT_EQ(o.m_deleted.size(), 1u);
    EXPECT_EQ(o.m_deleted[0].saved, 20);
    EXPECT_TRUE(o.m_deleted[0].undoSide);
    EXPECT_EQ(o.GetPending(), nullptr);
    EXPECT_EQ(o.GetUndoHead()->GetKind(), undoResize);
}

TEST(UndoHistory, UndoRedoAndNewRecordClearsRedo)
{
    Owner o;
    for (int v : {1, 2, 3}) {
        o.m_value = v;
        o.RecordAction(undoMove, 0);
    }
    o.m_value = 4;
    o.UndoStep();
    o.UndoStep();
    o.UndoStep();
    EXPECT_EQ(o.m_value, 1);
    // The steps swapped 3 for 4, 2 for 3 and 1 for 2, and the last action undone lies at the head.
    EXPECT_EQ(o.redoValues(), (std::vector<int>{2, 3, 4}));
    o.UndoStep(); // nothing left: no effect
    EXPECT_EQ(o.m_value, 1);
    o.RedoStep();
    EXPECT_EQ(o.m_value, 2);
    EXPECT_EQ(o.undoValues(), std::vector<int>{1});
    o.RecordAction(undoMove, 0);
    EXPECT_TRUE(o.redoValues().empty());
    EXPECT_EQ(o.m_deleted.size(), 2u);
    EXPECT_EQ(o.undoValues(), (std::vector<int>{2, 1}));
}

TEST(UndoHistory, DroppingFromEitherEnd)
{
    Owner o;
    for (int v : {1, 2, 3, 4}) {
        o.m_value = v;
        o.RecordAction(undoMove, 0);
    }
    o.m_value = 5;
    o.UndoStep();
    o.UndoStep(); // undo: 2 1, redo: 4 5 (newest undone first)
    ASSERT_EQ(o.redoValues(), (std::vector<int>{4, 5}));
    // Oldest means the tail: this takes 1 from undo and the next call 5 from redo, leaving 2 and 4
    // as the heads for the last two drops.
    o.DropOldestUndo();
    o.DropOldestRedo();
    o.DropUndoHead();
    o.DropRedoHead();
    ASSERT_EQ(o.m_deleted.size(), 4u);
    EXPECT_EQ(o.m_deleted[0].saved, 1);
    EXPECT_TRUE(o.m_deleted[0].undoSide);
    EXPECT_EQ(o.m_deleted[1].saved, 5);
    EXPECT_FALSE(o.m_deleted[1].undoSide);
    EXPECT_EQ(o.m_deleted[2].saved, 2);
    EXPECT_EQ(o.m_deleted[3].saved, 4);
    EXPECT_FALSE(o.m_deleted[3].undoSide);
    EXPECT_EQ(o.GetUndoHead(), nullptr);
    EXPECT_EQ(o.GetRedoHead(), nullptr);
    // On empty lists every drop does nothing.
    o.DropOldestUndo();
    o.DropOldestRedo();
    o.DropUndoHead();
    o.DropRedoHead();
    o.ClearAll();
    EXPECT_EQ(o.m_deleted.size(), 4u);
}

// The document's side of the protocol, as the document drives it: groups of
// owners, at most 30 on the undo stack, purging an owner from its groups.
TEST(UndoHistory, GroupTrimmingAndPurging)
{
    using Group = std::vector<Owner*>;
    Owner a, b;
    std::deque<Group> undoGroups, redoGroups;
    // A new group ends the redo groups, as RecordAction ends an owner's redo list. Trimming can
    // simply drop the oldest action of the owners in the last group, because an owner's tail
    // action belongs to the oldest group it is in.
    auto addGroup = [&](Group g) {
        redoGroups.clear();
        undoGroups.push_front(g);
        while (undoGroups.size() > 30) {
            for (Owner* o : undoGroups.back()) o->DropOldestUndo();
            undoGroups.pop_back();
        }
    };
    for (int i = 1; i <= 31; ++i) {
        a.m_value = i;
        a.RecordAction(undoMove, 0);
        Group g{&a};
        // b joins groups 1 and 31 alone. Adding group 31 pushes out group 1, so a loses its 1 and
        // b its 101.
        if (i == 1 || i == 31) {
            b.m_value = 100 + i;
            b.RecordAction(undoResize, 0);
            g.push_back(&b);
        }
        addGroup(g);
    }
    EXPECT_EQ(undoGroups.size(), 30u);
    EXPECT_EQ(a.GetUndoCount(), 30);
    EXPECT_EQ(a.undoValues().back(), 2);
    ASSERT_EQ(b.m_deleted.size(), 1u);
    EXPECT_EQ(b.m_deleted[0].saved, 101);
    EXPECT_EQ(b.undoValues(), std::vector<int>{131});

    // Undo the newest three groups; b takes part only in the newest.
    for (int i = 0; i < 3; ++i) {
        for (Owner* o : undoGroups.front()) o->UndoStep();
        // Copied before pop_front destroys the original; the group lands at the redo front just as
        // its actions lie at the owners' redo heads.
        redoGroups.push_front(undoGroups.front());
        undoGroups.pop_front();
    }
    ASSERT_EQ(a.GetRedoCount(), 3);
    // Purging a from the redo groups drops its newest redo actions, one a group.
    a.m_deleted.clear();
    // Walking from the front matches a's redo list from its head, so a drop removes the action
    // belonging to the group at hand.
    for (Group& g : redoGroups) {
        std::erase(g, &a);
        a.DropRedoHead();
    }
    // Groups 29 and 30 held a alone and vanish; group 31 stays for b, whose redo action is
    // untouched.
    std::erase_if(redoGroups, [](const Group& g) { return g.empty(); });
    EXPECT_EQ(a.GetRedoCount(), 0);
    ASSERT_EQ(a.m_deleted.size(), 3u);
    EXPECT_FALSE(a.m_deleted[0].undoSide);
    EXPECT_EQ(redoGroups.size(), 1u);
    EXPECT_EQ(b.GetRedoCount(), 1);
}

} // namespace
