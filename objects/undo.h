#pragma once
// The undo history that every owner of undoable state (layout objects, the
// table, the document) takes as a second base: an undo list and a redo list
// of actions, newest at the head, and at most one pending action. What an
// action saves and how it is restored is the owner's business.
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include "platform/wintypes.h"

// One numbering of action kinds for all owners.
enum UndoActionKind {
    undoResize = 1,
    undoMove = 2,
    undoShapeMove = 3,
    undoCreate = 4,
    undoDelete = 5,
    undoShapeResize = 6,
    undoShapeRotate = 7,
    undoShapeRounding = 8,
    undoPaste = 9,
    undoClearBlock = 10,
    undoCutBlock = 11,
    undoPasteBlock = 12,
    undoAddRow = 13,
    undoAddColumn = 14,
    undoInsertRow = 15,
    undoInsertColumn = 16,
    undoDeleteRows = 17,
    undoDeleteColumns = 18,
    undoTextEdit = 19,
    undoAttributes = 20,
    undoDeleteOutside = 21,
    undoTextReplace = 22,
    undoReplace = 23,
    undoReplaceAll = 24,
    // A table column's width or row's height dragged by the user.
    undoCellSize = 25,
    // A table cell's text typed in its editor and taken.
    undoCellEdit = 26,
};

// The Undo and Redo menu texts of a kind (empty for a number outside 1-26).
QString GetUndoText(int nKind);
QString GetRedoText(int nKind);
// The menu texts while there is nothing to undo or redo (strings 61677, 61690).
QString GetNoUndoText();
QString GetNoRedoText();

// The owner's saved state of one action; owners derive their own block from it.
struct CUndoData {
    virtual ~CUndoData() = default;
};

class CUndoAction {
public:
    CUndoAction(int nKind, std::unique_ptr<CUndoData> pData, const QString& strUndo, const QString& strRedo)
        : m_nKind(nKind), m_pData(std::move(pData)), m_strRedo(strRedo), m_strUndo(strUndo)
    {
    }
    // The menu texts of the kind.
    CUndoAction(int nKind, std::unique_ptr<CUndoData> pData)
        : CUndoAction(nKind, std::move(pData), ::GetUndoText(nKind), ::GetRedoText(nKind))
    {
    }
    CUndoAction(const CUndoAction&) = delete;
    CUndoAction& operator=(const CUndoAction&) = delete;

    int GetKind() const { return m_nKind; }
    CUndoData* GetData() const { return m_pData.get(); }
    template <class T> T* GetDataAs() const { return static_cast<T*>(m_pData.get()); }
    QString GetUndoText() const { return m_strUndo; }
    QString GetRedoText() const { return m_strRedo; }

    int m_nKind;
    std::unique_ptr<CUndoData> m_pData;
    QString m_strRedo;
    QString m_strUndo;
};

// A list of action pointers, head first.
class CUndoActionList {
public:
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return int(m_items.size()); }
    CUndoAction* GetHead() const { return m_items.front(); }
    CUndoAction* GetTail() const { return m_items.back(); }
    void AddHead(CUndoAction* p) { m_items.push_front(p); }
    CUndoAction* RemoveHead()
    {
        CUndoAction* p = m_items.front();
        m_items.pop_front();
        return p;
    }
    CUndoAction* RemoveTail()
    {
        CUndoAction* p = m_items.back();
        m_items.pop_back();
        return p;
    }
    // By place from the head (0 the newest).
    CUndoAction* GetAt(int i) const { return m_items[size_t(i)]; }
    CUndoAction* RemoveAt(int i)
    {
        CUndoAction* p = m_items[size_t(i)];
        m_items.erase(m_items.begin() + i);
        return p;
    }
    // Head first.
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::deque<CUndoAction*> m_items;
};

class CUndoHistory {
public:
    CUndoHistory() = default;
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    virtual void CancelPending();
    virtual void CommitPending();
    // Owners override it to capture the current state as the pending action.
    virtual void BeginAction(int nKind, std::uintptr_t dwParam);
    virtual void DropOldestRedo();
    virtual void DropOldestUndo();
    // Owners override it, call this first, then push a complete action.
    virtual void RecordAction(int nKind, std::uintptr_t dwParam);
    virtual void UndoStep();
    virtual void RedoStep();
    // Virtual calls do not reach an owner's overrides from here: an owner whose
    // DeleteAction releases more than the action clears its history in its own
    // destructor.
    virtual ~CUndoHistory();
    virtual void ClearRedo();
    virtual void ClearUndo();
    virtual void ClearAll();
    // bUndoSide: TRUE for an action from the undo list or the pending slot.
    virtual void DeleteAction(CUndoAction* pAction, BOOL bUndoSide);

    CUndoAction* GetUndoHead() const { return m_undoList.IsEmpty() ? nullptr : m_undoList.GetHead(); }
    CUndoAction* GetRedoHead() const { return m_redoList.IsEmpty() ? nullptr : m_redoList.GetHead(); }
    CUndoAction* GetPending() const { return m_pPending; }
    void DropUndoHead();
    void DropRedoHead();
    int GetUndoCount() const { return m_undoList.GetCount(); }
    int GetRedoCount() const { return m_redoList.GetCount(); }

protected:
    CUndoActionList m_undoList;
    CUndoActionList m_redoList;
    CUndoAction* m_pPending = nullptr;
};
