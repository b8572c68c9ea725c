#pragma once
// Serialisable collections of wide strings: an indexed array held by value
// and a doubly linked list. Both store a count (16 bits, or 0xFFFF and 32 bits)
// followed by each text in its wide-string archive form.
#include <memory>
#include <vector>
#include "objects/wstring.h"
#include "platform/object.h"

#ifndef ORV_POSITION_DEFINED
#define ORV_POSITION_DEFINED
// A place in a list: an opaque pointer to one of its nodes, null past the end.
struct CPositionTag;
using POSITION = CPositionTag*;
#endif

class CWStringArray : public CObject {
    ORV_DECLARE_SERIAL(CWStringArray)
public:
    CWStringArray() = default;
    ~CWStringArray() override = default;
    CWStringArray(const CWStringArray&) = default;
    CWStringArray& operator=(const CWStringArray&) = default;

    int GetSize() const { return m_nSize; }
    // Elements the block holds; the first GetSize() are live.
    int GetCapacity() const { return int(m_block.size()); }
    // The caller keeps i within 0 to size - 1.
    WString GetAt(int i) const { return m_block[size_t(i)]; }
    void SetAt(int i, const WString& s) { m_block[size_t(i)] = s; }
    WString& ElementAt(int i) { return m_block[size_t(i)]; }
    const WString& operator[](int i) const { return m_block[size_t(i)]; }
    WString& operator[](int i) { return m_block[size_t(i)]; }
    int Add(const WString& s);
    void RemoveAll() { SetSize(0); }
    void SetSize(int nNewSize, int nGrowBy = -1);

    void Serialize(CArchive& ar) override;

private:
    std::vector<WString> m_block;
    int m_nSize = 0;
    int m_nGrowBy = 0;
};

class CWStringList : public CObject {
    ORV_DECLARE_SERIAL(CWStringList)
public:
    explicit CWStringList(int nBlockSize = 10);
    ~CWStringList() override;
    CWStringList(const CWStringList&) = delete;
    CWStringList& operator=(const CWStringList&) = delete;

    BOOL IsEmpty() const { return m_nCount == 0; }
    int GetCount() const { return m_nCount; }
    POSITION AddTail(const WString& s);
    // The list must not be empty.
    WString RemoveHead();
    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pHead); }
    // The text at pos; pos moves to the next node (null after the last).
    WString& GetNext(POSITION& pos);
    const WString& GetNext(POSITION& pos) const;
    void RemoveAll();
    // Node blocks held now (all of them are returned when the list empties).
    int GetBlockCount() const { return int(m_blocks.size()); }

    void Serialize(CArchive& ar) override;

private:
    struct Node {
        Node* pNext = nullptr;
        Node* pPrev = nullptr;
        WString* pText = nullptr;
    };
    Node* NewNode(Node* pPrev, Node* pNext);
    void FreeNode(Node* pNode);

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int m_nCount = 0;
    Node* m_pFree = nullptr;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    int m_nBlockSize;
};
