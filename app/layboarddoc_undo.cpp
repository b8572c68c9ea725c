// The document's undo groups: the owners that took part in one user operation
// are undone and redone together, and the document's own actions (objects
// created, deleted, pasted, their attributes changed).
#include <algorithm>
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "objects/kdrawrect.h"
#include "platform/archive.h"
#include "platform/cmdtarget.h"
#include "resources/resource.h"

namespace {

bool namesObjects(int nKind)
{
    return nKind == undoCreate || nKind == undoDelete || nKind == undoPaste || nKind == undoDeleteOutside;
}

// Whether the action's objects belong to the action on that side: deleted
// objects while the deletion is undoable, created or pasted ones once the
// creation was undone.
bool ownsObjects(int nKind, BOOL bUndoSide)
{
    if (nKind == undoDelete || nKind == undoDeleteOutside)
        return bUndoSide;
    if (nKind == undoCreate || nKind == undoPaste)
        return !bUndoSide;
    return false;
}

QByteArray writeRecord(CDrawObj* pObj, CObjectDoc* pDoc)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    SetArchiveDocument(ar, pDoc);
    pObj->Serialize(ar);
    ar.Flush();
    return bytes;
}

// Our own records read back; FALSE (the object as it was) should one not read.
BOOL readRecord(CDrawObj* pObj, QByteArray bytes, CObjectDoc* pDoc)
{
    try {
        CArchive ar(&bytes, CArchive::load);
        SetArchiveDocument(ar, pDoc);
        pObj->Serialize(ar);
    } catch (const CArchiveException&) {
        return FALSE;
    }
    return TRUE;
}

} // namespace

void CLayboardDoc::RegisterUndoCommands()
{
    AddCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); }, [this](CCmdUI* ui) { OnUpdateEditUndo(ui); });
    AddCommand(ID_EDIT_REDO, [this] { OnEditRedo(); }, [this](CCmdUI* ui) { OnUpdateEditRedo(ui); });
}

void CLayboardDoc::ClearUndoGroups()
{
    qDeleteAll(m_undoGroups);
    m_undoGroups.clear();
}

void CLayboardDoc::ClearRedoGroups()
{
    qDeleteAll(m_redoGroups);
    m_redoGroups.clear();
}

namespace {
void trimUndoGroups(CUndoGroupList& groups)
{
    while (groups.size() > kMaxUndoGroups) {
        CUndoGroup* oldest = groups.takeLast();
        for (CUndoHistory* owner : *oldest)
            owner->DropOldestUndo();
        delete oldest;
    }
}
} // namespace

void CLayboardDoc::AddUndoGroup(CUndoGroup* pGroup)
{
    if (!pGroup)
        return;
    ClearRedoGroups();
    m_undoGroups.prepend(pGroup);
    trimUndoGroups(m_undoGroups);
    // A step that can be undone is a change to save, whoever recorded it.
    SetModifiedFlag();
}

void CLayboardDoc::OnEditUndo()
{
    if (m_undoGroups.isEmpty())
        return;
    CUndoGroup* group = m_undoGroups.takeFirst();
    for (CUndoHistory* owner : *group)
        owner->UndoStep();
    m_redoGroups.prepend(group);
    AfterUndoStep();
}

void CLayboardDoc::OnEditRedo()
{
    if (m_redoGroups.isEmpty())
        return;
    CUndoGroup* group = m_redoGroups.takeFirst();
    for (CUndoHistory* owner : *group)
        owner->RedoStep();
    m_undoGroups.prepend(group);
    trimUndoGroups(m_undoGroups);
    AfterUndoStep();
}

void CLayboardDoc::AfterUndoStep()
{
    // A bound text put back writes its cell of the current record: every
    // object that shows the record follows, the table object too.
    if (m_pTable)
        ApplyRecord(CRecordCells::All(), RecordMark::Unchanged);
    if (m_pObjectView)
        m_pObjectView->InvalidateAll();
    SetModifiedFlag();
}

void CLayboardDoc::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    CUndoAction* head = nullptr;
    if (!m_undoGroups.isEmpty() && !m_undoGroups.first()->isEmpty())
        head = m_undoGroups.first()->first()->GetUndoHead();
    pCmdUI->SetText(head ? head->GetUndoText() : GetNoUndoText());
    pCmdUI->Enable(head != nullptr);
}

void CLayboardDoc::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    CUndoAction* head = nullptr;
    if (!m_redoGroups.isEmpty() && !m_redoGroups.first()->isEmpty())
        head = m_redoGroups.first()->first()->GetRedoHead();
    pCmdUI->SetText(head ? head->GetRedoText() : GetNoRedoText());
    pCmdUI->Enable(head != nullptr);
}

// ---- the document's own actions

void CLayboardDoc::RecordAction(int nKind, std::uintptr_t dwParam)
{
    CUndoHistory::RecordAction(nKind, dwParam);
    const CDrawObjList selection = m_pObjectView ? m_pObjectView->GetSelectedObjects() : CDrawObjList();
    std::unique_ptr<CUndoData> data;
    switch (nKind) {
    case undoCreate: {
        std::unique_ptr<CDrawObjList> list(reinterpret_cast<CDrawObjList*>(dwParam));
        auto d = std::make_unique<CObjListUndoData>();
        if (list)
            d->objects = *list;
        data = std::move(d);
        break;
    }
    case undoDelete:
    case undoPaste: {
        if (selection.isEmpty())
            return;
        auto d = std::make_unique<CObjListUndoData>();
        d->objects = selection;
        data = std::move(d);
        break;
    }
    case undoAttributes: {
        // The action takes the snapshot over, also when it records nothing.
        auto* snapshot = reinterpret_cast<SelectionSnapshot*>(dwParam);
        if (selection.isEmpty() || !snapshot) {
            delete snapshot;
            return;
        }
        data = std::make_unique<CSnapshotUndoData>(snapshot);
        break;
    }
    case undoDeleteOutside: {
        auto d = std::make_unique<CObjListUndoData>();
        if (const auto* list = reinterpret_cast<const CDrawObjList*>(dwParam))
            d->objects = *list;
        data = std::move(d);
        break;
    }
    default:
        return;
    }
    m_undoList.AddHead(new CUndoAction(nKind, std::move(data)));
}

namespace {
// Field numbers that a read changed, so that calculation expressions follow.
struct FieldChange {
    int nOld, nNew;
};
} // namespace

static void swapSnapshot(CLayboardDoc* doc, SelectionSnapshot* snapshot)
{
    std::vector<FieldChange> changes;
    for (int i = 0; i < snapshot->objects.size(); ++i) {
        CDrawObj* obj = snapshot->objects[i];
        QByteArray now = writeRecord(obj, doc);
        const int before = obj->m_nFieldNo;
        if (!readRecord(obj, snapshot->records[i], doc))
            continue;
        snapshot->records[i] = now;
        if (obj->m_nKind == kindText && before != obj->m_nFieldNo)
            changes.push_back({before, obj->m_nFieldNo});
    }
    for (const FieldChange& c : changes)
        for (CDrawObj* obj : doc->GetObjects())
            obj->RenumberField(c.nOld, c.nNew);
}

namespace {
// Takes an object out of the document's list and the view's selection.
void detach(CLayboardDoc* doc, CDrawObj* obj)
{
    doc->m_objects.removeAll(obj);
    if (doc->m_pObjectView)
        doc->m_pObjectView->RemoveFromSelection(obj);
}

// One step of a document action from one list to the other: bUndo undoes it.
void stepAction(CLayboardDoc* doc, CUndoActionList& from, CUndoActionList& to, bool bUndo)
{
    if (from.IsEmpty())
        return;
    CUndoAction* action = from.RemoveHead();
    const int kind = action->GetKind();
    if (kind == undoAttributes) {
        swapSnapshot(doc, action->GetDataAs<CSnapshotUndoData>()->pSnapshot.get());
    } else if (namesObjects(kind)) {
        // Undoing a creation or redoing a deletion takes the objects away;
        // the other way round brings them back at the end of the list.
        const bool takeAway = (kind == undoCreate || kind == undoPaste) == bUndo;
        const bool select = bUndo && kind == undoDelete;
        if (select && doc->m_pObjectView)
            doc->m_pObjectView->Select(nullptr, FALSE);
        for (CDrawObj* obj : action->GetDataAs<CObjListUndoData>()->objects) {
            if (takeAway) {
                detach(doc, obj);
                continue;
            }
            doc->m_objects.append(obj);
            if (select && doc->m_pObjectView)
                doc->m_pObjectView->Select(obj, TRUE);
        }
    }
    doc->Recalculate(TRUE);
    if (doc->m_pObjectView)
        doc->m_pObjectView->InvalidateAll();
    to.AddHead(action);
}
} // namespace

void CLayboardDoc::UndoStep()
{
    stepAction(this, m_undoList, m_redoList, true);
}

void CLayboardDoc::RedoStep()
{
    stepAction(this, m_redoList, m_undoList, false);
}

void CLayboardDoc::DeleteAction(CUndoAction* pAction, BOOL bUndoSide)
{
    if (pAction && namesObjects(pAction->GetKind()) && ownsObjects(pAction->GetKind(), bUndoSide)) {
        for (CDrawObj* obj : pAction->GetDataAs<CObjListUndoData>()->objects) {
            detach(this, obj);
            obj->Remove();
        }
    }
    CUndoHistory::DeleteAction(pAction, bUndoSide);
}

void CLayboardDoc::SwapSnapshot(SelectionSnapshot* pSnapshot)
{
    if (pSnapshot)
        swapSnapshot(this, pSnapshot);
}

SelectionSnapshot* CLayboardDoc::SnapshotSelection()
{
    auto* snapshot = new SelectionSnapshot;
    if (m_pObjectView)
        for (CDrawObj* obj : m_pObjectView->GetSelectedObjects()) {
            snapshot->objects.append(obj);
            snapshot->records.append(writeRecord(obj, this));
        }
    return snapshot;
}

// ---- taking objects out of the undo state

int CLayboardDoc::RemoveObjectFromAction(CUndoAction* pAction, CDrawObj* pObj)
{
    if (!pAction)
        return -1;
    if (namesObjects(pAction->GetKind())) {
        CDrawObjList& objects = pAction->GetDataAs<CObjListUndoData>()->objects;
        if (!objects.removeOne(pObj))
            return -1;
        return objects.isEmpty() ? 1 : 0;
    }
    if (pAction->GetKind() == undoAttributes) {
        SelectionSnapshot* snapshot = pAction->GetDataAs<CSnapshotUndoData>()->pSnapshot.get();
        const qsizetype i = snapshot->objects.indexOf(pObj);
        if (i < 0)
            return -1;
        // Each record stands alone, so the others stay byte for byte.
        snapshot->objects.removeAt(i);
        snapshot->records.removeAt(i);
        return snapshot->objects.isEmpty() ? 1 : 0;
    }
    return -1;
}

namespace {
// Takes pOwner out of every group of one stack, dropping as many of its
// newest actions on that side. Empty groups go.
void dropOwnerFromGroups(CUndoGroupList& groups, CUndoHistory* pOwner, bool bUndoSide)
{
    for (qsizetype g = 0; g < groups.size();) {
        CUndoGroup* group = groups[g];
        for (qsizetype i = group->size() - 1; i >= 0; --i)
            if (group->at(i) == pOwner) {
                group->removeAt(i);
                if (bUndoSide)
                    pOwner->DropUndoHead();
                else
                    pOwner->DropRedoHead();
            }
        if (group->isEmpty()) {
            delete group;
            groups.removeAt(g);
        } else {
            ++g;
        }
    }
}
} // namespace

void CLayboardDoc::PurgeObjectUndo(CDrawObj* pObj)
{
    CUndoHistory* self = this;
    CUndoHistory* owner = pObj;
    for (const bool undoSide : {true, false}) {
        CUndoGroupList& groups = undoSide ? m_undoGroups : m_redoGroups;
        CUndoActionList& list = undoSide ? m_undoList : m_redoList;
        // The k-th time the document is met (newest first) pairs with its
        // k-th newest action on that side.
        int cursor = 0;
        for (qsizetype g = 0; g < groups.size();) {
            CUndoGroup* group = groups[g];
            for (qsizetype i = 0; i < group->size();) {
                CUndoHistory* p = group->at(i);
                if (p == owner) {
                    if (undoSide)
                        owner->DropUndoHead();
                    else
                        owner->DropRedoHead();
                    group->removeAt(i);
                    continue;
                }
                if (p == self) {
                    CUndoAction* action = cursor < list.GetCount() ? list.GetAt(cursor) : nullptr;
                    if (action && RemoveObjectFromAction(action, pObj) == 1) {
                        list.RemoveAt(cursor);
                        DeleteAction(action, undoSide);
                        group->removeAt(i);
                        continue;
                    }
                    ++cursor;
                }
                ++i;
            }
            if (group->isEmpty()) {
                delete group;
                groups.removeAt(g);
            } else {
                ++g;
            }
        }
    }
}

void CLayboardDoc::PurgeUndoFor(CUndoHistory* pOwner)
{
    dropOwnerFromGroups(m_redoGroups, pOwner, false);
    dropOwnerFromGroups(m_undoGroups, pOwner, true);

    CUndoHistory* self = this;
    for (const bool undoSide : {false, true}) {
        CUndoGroupList& groups = undoSide ? m_undoGroups : m_redoGroups;
        CUndoActionList& list = undoSide ? m_undoList : m_redoList;
        for (int a = 0; a < list.GetCount();) {
            CUndoAction* action = list.GetAt(a);
            const int kind = action->GetKind();
            if (kind != undoCreate && kind != undoPaste && kind != undoDelete) {
                ++a;
                continue;
            }
            CDrawObjList& objects = action->GetDataAs<CObjListUndoData>()->objects;
            bool changed = false;
            for (qsizetype i = objects.size() - 1; i >= 0; --i) {
                CDrawObj* obj = objects[i];
                if (static_cast<CUndoHistory*>(obj) != pOwner)
                    continue;
                objects.removeAt(i);
                changed = true;
                if (ownsObjects(kind, undoSide)) {
                    detach(this, obj);
                    obj->Remove();
                }
            }
            if (!changed || !objects.isEmpty()) {
                ++a;
                continue;
            }
            // The emptied action leaves the one group paired with it.
            int cursor = 0;
            bool done = false;
            for (qsizetype g = 0; g < groups.size() && !done; ++g) {
                CUndoGroup* group = groups[g];
                for (qsizetype i = 0; i < group->size(); ++i) {
                    if (group->at(i) != self)
                        continue;
                    if (cursor++ == a) {
                        group->removeAt(i);
                        if (group->isEmpty()) {
                            delete group;
                            groups.removeAt(g);
                        }
                        done = true;
                        break;
                    }
                }
            }
            list.RemoveAt(a);
            DeleteAction(action, undoSide);
        }
    }
}

void CLayboardDoc::RotateSelectedShapes(const CDrawObjList& objects, int nDegrees)
{
    for (CDrawObj* obj : objects) {
        auto* shape = obj->m_nKind == kindShape ? dynamic_cast<CKDrawRect*>(obj) : nullptr;
        if (!shape || shape->CanRotateBy(nDegrees))
            continue;
        // The span named is that of the place, along the axis the turned
        // figure leaves, from which it could turn: the span around the
        // image's edge on that axis.
        const CRect n = shape->GetNormalizedRect();
        const auto turnsAt = [&](int nAxis) {
            return std::function<bool(double)>([=](double v) {
                return shape->CanTurnAt(nAxis == 0 ? v : n.left, nAxis == 1 ? v : n.top, nDegrees) != FALSE;
            });
        };
        const int axis = turnsAt(1)(0.0) ? 1 : 0;
        ReportFittingRange(axis, 0.0, turnsAt(axis));
        return;
    }
    auto* group = new CUndoGroup;
    for (CDrawObj* obj : objects) {
        auto* shape = obj->m_nKind == kindShape ? dynamic_cast<CKDrawRect*>(obj) : nullptr;
        if (!shape)
            continue;
        shape->RecordAction(undoShapeRotate, 0);
        group->append(shape);
        shape->RotateBy(nDegrees);
    }
    if (group->isEmpty())
        delete group;
    else
        AddUndoGroup(group);
}
