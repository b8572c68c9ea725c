/*
 * Keeps undoable steps as raw owning pointers in two lists and one pending slot, and looks up the
 * menu texts of each kind. A pending action either moves to the head of the undo list through
 * CommitPending or is discarded by CancelPending. Committing one, or calling RecordAction, also
 * empties the redo list. Taking and restoring state is left to overrides; UndoStep and RedoStep do
 * nothing here.
 */
#include "objects/undo.h"
#include "platform/stringtable.h"
#include "resources/resource.h"

namespace {
struct KindTexts {
    const char16_t* undo;
    const char16_t* redo;
};

// Indexed by kind minus 1, so the order must follow UndoActionKind. The tab sets off the shortcut
// shown in the menu; the three replace kinds have none.
const KindTexts kTexts[26] = {
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄｻｲｽﾞ変更\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄｻｲｽﾞ変更\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ移動\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ移動\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ移動\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ移動\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ作成\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ作成\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ削除\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ削除\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄｻｲｽﾞ変更\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄｻｲｽﾞ変更\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ回転\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ回転\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ丸み調整\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ丸み調整\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ貼り付け\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ貼り付け\tShift+Ctrl+Z"},
    {u"元に戻す-ｾﾙﾌﾞﾛｯｸ削除\tCtrl+Z", u"繰り返す-ｾﾙﾌﾞﾛｯｸ削除\tShift+Ctrl+Z"},
    {u"元に戻す-ｾﾙﾌﾞﾛｯｸ切り取り\tCtrl+Z", u"繰り返す-ｾﾙﾌﾞﾛｯｸ切り取り\tShift+Ctrl+Z"},
    {u"元に戻す-ｾﾙﾌﾞﾛｯｸ貼り付け\tCtrl+Z", u"繰り返す-ｾﾙﾌﾞﾛｯｸ貼り付け\tShift+Ctrl+Z"},
    {u"元に戻す-行追加\tCtrl+Z", u"繰り返す-行追加\tShift+Ctrl+Z"},
    {u"元に戻す-列追加\tCtrl+Z", u"繰り返す-列追加\tShift+Ctrl+Z"},
    {u"元に戻す-行挿入\tCtrl+Z", u"繰り返す-行挿入\tShift+Ctrl+Z"},
    {u"元に戻す- 列挿入\tCtrl+Z", u"繰り返す-列挿入\tShift+Ctrl+Z"},
    {u"元に戻す-行削除\tCtrl+Z", u"繰り返す-行削除\tShift+Ctrl+Z"},
    {u"元に戻す-列削除\tCtrl+Z", u"繰り返す-列削除\tShift+Ctrl+Z"},
    {u"元に戻す-文字直接編集\tCtrl+Z", u"繰り返す-文字直接編集\tShift+Ctrl+Z"},
    {u"元に戻す-ｵﾌﾞｼﾞｪｸﾄ属性変更\tCtrl+Z", u"繰り返す-ｵﾌﾞｼﾞｪｸﾄ属性変更\tShift+Ctrl+Z"},
    {u"元に戻す-背景画像の外にあるｵﾌﾞｼﾞｪｸﾄの削除\tCtrl+Z", u"繰り返す-背景画像の外にあるｵﾌﾞｼﾞｪｸﾄの削除\tShift+Ctrl+Z"},
    {u"元に戻す-文字置換", u"繰り返す-文字置換"},
    {u"元に戻す-文字置換", u"繰り返す-文字置換"},
    {u"元に戻す-文字置換", u"繰り返す-文字置換"},
    {u"元に戻す-ｾﾙｻｲｽﾞ変更\tCtrl+Z", u"繰り返す-ｾﾙｻｲｽﾞ変更\tShift+Ctrl+Z"},
    {u"元に戻す-ｾﾙ入力\tCtrl+Z", u"繰り返す-ｾﾙ入力\tShift+Ctrl+Z"},
};

const KindTexts* textsOf(int nKind)
{
    return nKind >= 1 && nKind <= 26 ? &kTexts[nKind - 1] : nullptr;
}
} // namespace

QString GetUndoText(int nKind)
{
    const KindTexts* t = textsOf(nKind);
    return t ? QString::fromUtf16(t->undo) : QString();
}

QString GetRedoText(int nKind)
{
    const KindTexts* t = textsOf(nKind);
    return t ? QString::fromUtf16(t->redo) : QString();
}

QString GetNoUndoText()
{
    return LoadResString(IDS_NO_UNDO);
}

QString GetNoRedoText()
{
    return LoadResString(IDS_NO_REDO);
}

CUndoHistory::~CUndoHistory()
{
    ClearAll();
    // ClearAll leaves the pending slot alone, so it is released here.
    delete m_pPending;
    m_pPending = nullptr;
}

void CUndoHistory::CancelPending()
{
    if (m_pPending) {
        CUndoAction* p = m_pPending;
        // The slot is emptied first, so a DeleteAction override finds no pointer there to an
        // action being destroyed.
        m_pPending = nullptr;
        DeleteAction(p, TRUE);
    }
}

void CUndoHistory::CommitPending()
{
    if (!m_pPending)
        return;
    // Reached only with a pending action; a commit without one keeps the redo list.
    ClearRedo();
    m_undoList.AddHead(m_pPending);
    // The list owns the action now; a pointer left here would be deleted a second time.
    m_pPending = nullptr;
}

void CUndoHistory::BeginAction(int, std::uintptr_t)
{
    // The slot is a raw pointer, so an override must discard its old action before storing a new
    // one, for instance by calling this.
    CancelPending();
}

void CUndoHistory::DropOldestRedo()
{
    // The newest is at the head, so the tail is the oldest. The test is needed because RemoveTail
    // reads the last element unconditionally.
    if (!m_redoList.IsEmpty())
        DeleteAction(m_redoList.RemoveTail(), FALSE);
}

void CUndoHistory::DropOldestUndo()
{
    if (!m_undoList.IsEmpty())
        DeleteAction(m_undoList.RemoveTail(), TRUE);
}

void CUndoHistory::RecordAction(int, std::uintptr_t)
{
    if (m_pPending)
        CancelPending();
    // Nothing is pushed here: the override adds its finished action afterwards, with the redo list
    // already empty.
    ClearRedo();
}

void CUndoHistory::UndoStep() {}

void CUndoHistory::RedoStep() {}

void CUndoHistory::ClearRedo()
{
    while (!m_redoList.IsEmpty())
        DeleteAction(m_redoList.RemoveHead(), FALSE);
}

void CUndoHistory::ClearUndo()
{
    while (!m_undoList.IsEmpty())
        DeleteAction(m_undoList.RemoveHead(), TRUE);
}

void CUndoHistory::ClearAll()
{
    if (!m_undoList.IsEmpty())
        ClearUndo();
    if (!m_redoList.IsEmpty())
        ClearRedo();
}

void CUndoHistory::DeleteAction(CUndoAction* pAction, BOOL)
{
    // The flag matters only to overrides. Deleting the action also frees its saved data through
    // the unique_ptr, so an override must still delete the action or call this.
    delete pAction;
}

void CUndoHistory::DropUndoHead()
{
    // The action is destroyed, not returned; a pointer taken earlier from GetUndoHead is invalid
    // afterwards.
    if (!m_undoList.IsEmpty())
        DeleteAction(m_undoList.RemoveHead(), TRUE);
}

void CUndoHistory::DropRedoHead()
{
    if (!m_redoList.IsEmpty())
        DeleteAction(m_redoList.RemoveHead(), FALSE);
}
