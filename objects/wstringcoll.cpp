/*
 * Implements the growth, node handling and archive form of an array and a list of wide strings.
 * The array's block may be larger than its live size, and the size decides which elements are
 * stored. The list takes nodes from blocks through a free chain and gives the blocks back when its
 * last node goes. On loading, the array replaces its contents while the list appends to what it
 * holds.
 */
#include "objects/wstringcoll.h"
#include <algorithm>
#include "platform/archive.h"

ORV_IMPLEMENT_SERIAL(CWStringArray, CObject, 1)
ORV_IMPLEMENT_SERIAL(CWStringList, CObject, 1)

namespace {
// Every stored text takes at least its 4-byte count: a collection count that
// the data left cannot hold is refused before anything is allocated.
void requireTexts(CArchive& ar, DWORD count)
{
    ar.Require(qint64(count) * 4);
}
} // namespace

int CWStringArray::Add(const WString& s)
{
    const int i = m_nSize;
    SetSize(i + 1);
    m_block[size_t(i)] = s;
    return i;
}

void CWStringArray::SetSize(int nNewSize, int nGrowBy)
{
    // -1 leaves the growth step as it is; 0 lets the current size choose it below.
    if (nGrowBy != -1)
        m_nGrowBy = nGrowBy;
    if (nNewSize <= 0) {
        m_block.clear();
        m_block.shrink_to_fit();
        m_nSize = 0;
        return;
    }
    if (m_block.empty()) {
        m_block.resize(size_t(nNewSize));
        m_nSize = nNewSize;
        return;
    }
    // Within the block only the size moves. Dropped elements are blanked, so growing again later
    // finds empty strings there.
    if (size_t(nNewSize) <= m_block.size()) {
        // Elements beyond the new size are not kept.
        for (size_t i = size_t(nNewSize); i < size_t(m_nSize); ++i)
            m_block[i] = WString();
        m_nSize = nNewSize;
        return;
    }
    int step = m_nGrowBy;
    if (step == 0)
        step = std::clamp(m_nSize / 8, 4, 1024);
    // A request beyond one step wins, so the block is never smaller than nNewSize.
    const int capacity = std::max(int(m_block.size()) + step, nNewSize);
    std::vector<WString> block(static_cast<size_t>(capacity));
    for (int i = 0; i < m_nSize; ++i)
        block[size_t(i)] = std::move(m_block[size_t(i)]);
    m_block = std::move(block);
    m_nSize = nNewSize;
}

void CWStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_nSize));
        for (int i = 0; i < m_nSize; ++i)
            SerializeWString(ar, m_block[size_t(i)]);
        return;
    }
    const DWORD count = ar.ReadCount();
    requireTexts(ar, count);
    SetSize(int(count));
    for (DWORD i = 0; i < count; ++i)
        SerializeWString(ar, m_block[i]);
}

// At least 1, so that a fresh block in NewNode always yields a node.
CWStringList::CWStringList(int nBlockSize) : m_nBlockSize(std::max(1, nBlockSize)) {}

CWStringList::~CWStringList()
{
    RemoveAll();
}

// Sets the new node's own links only; the caller must hook up the neighbours, head and tail.
CWStringList::Node* CWStringList::NewNode(Node* pPrev, Node* pNext)
{
    if (!m_pFree) {
        auto block = std::make_unique<Node[]>(size_t(m_nBlockSize));
        // Chained so that the block's first node is taken first.
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            block[size_t(i)].pNext = m_pFree;
            m_pFree = &block[size_t(i)];
        }
        m_blocks.push_back(std::move(block));
    }
    Node* p = m_pFree;
    m_pFree = p->pNext;
    p->pPrev = pPrev;
    p->pNext = pNext;
    p->pText = new WString;
    ++m_nCount;
    return p;
}

void CWStringList::FreeNode(Node* pNode)
{
    delete pNode->pText;
    pNode->pText = nullptr;
    pNode->pPrev = nullptr;
    pNode->pNext = m_pFree;
    m_pFree = pNode;
    // Emptying the list frees the blocks, the one holding pNode included, so the caller must have
    // updated head and tail before and must not touch the node afterwards.
    if (--m_nCount == 0)
        RemoveAll();
}

POSITION CWStringList::AddTail(const WString& s)
{
    Node* p = NewNode(m_pTail, nullptr);
    *p->pText = s;
    if (m_pTail)
        m_pTail->pNext = p;
    else
        m_pHead = p;
    m_pTail = p;
    return reinterpret_cast<POSITION>(p);
}

WString CWStringList::RemoveHead()
{
    Node* p = m_pHead;
    // The text is moved out first because FreeNode deletes it.
    WString text = std::move(*p->pText);
    m_pHead = p->pNext;
    if (m_pHead)
        m_pHead->pPrev = nullptr;
    else
        m_pTail = nullptr;
    FreeNode(p);
    return text;
}

WString& CWStringList::GetNext(POSITION& pos)
{
    // pos must not be null, since its node is read at once. It advances before the text is
    // returned.
    Node* p = reinterpret_cast<Node*>(pos);
    pos = reinterpret_cast<POSITION>(p->pNext);
    return *p->pText;
}

const WString& CWStringList::GetNext(POSITION& pos) const
{
    const Node* p = reinterpret_cast<const Node*>(pos);
    pos = reinterpret_cast<POSITION>(p->pNext);
    return *p->pText;
}

void CWStringList::RemoveAll()
{
    // Only linked nodes own a text; those on the free chain hold null. The nodes live inside the
    // blocks, so the texts go before the blocks do, and the free chain is dropped with them.
    for (Node* p = m_pHead; p; p = p->pNext) {
        delete p->pText;
        p->pText = nullptr;
    }
    m_pHead = m_pTail = m_pFree = nullptr;
    m_nCount = 0;
    m_blocks.clear();
}

void CWStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_nCount));
        for (Node* p = m_pHead; p; p = p->pNext)
            SerializeWString(ar, *p->pText);
        return;
    }
    const DWORD count = ar.ReadCount();
    requireTexts(ar, count);
    for (DWORD i = 0; i < count; ++i) {
        WString s;
        SerializeWString(ar, s);
        AddTail(s);
    }
}
