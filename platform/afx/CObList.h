#pragma once
// The framework's list of CObject pointers with stable node positions. The list does not own
// the objects it points to; nodes keep their POSITION until they are removed.
#include <cstddef>
#include <memory>

#include "platform/afx/CObject.h"

struct __POSITION;
using POSITION = __POSITION*;

class CObList : public CObject {
public:
    explicit CObList(int blockSize = 10);
    ~CObList() override;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    POSITION AddHead(CObject* p);
    POSITION AddTail(CObject* p);
    POSITION InsertBefore(POSITION pos, CObject* p);
    POSITION InsertAfter(POSITION pos, CObject* p);
    CObject* RemoveHead();
    CObject* RemoveTail();
    void RemoveAt(POSITION pos);
    void RemoveAll();
    // Exchanges the elements with `other`'s; every position stays valid in the list that now
    // holds its node. Allocates nothing.
    void Swap(CObList& other) noexcept;

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    CObject*& GetHead();
    CObject*& GetTail();
    // The element at pos; pos moves on to the next (or previous) node, null at the end.
    CObject*& GetNext(POSITION& pos) const;
    CObject*& GetPrev(POSITION& pos) const;
    CObject*& GetAt(POSITION pos) const;
    void SetAt(POSITION pos, CObject* p);
    // First position holding p after the given one (from the head when null); null when none.
    POSITION Find(const CObject* p, POSITION startAfter = nullptr) const;
    POSITION FindIndex(int index) const;

private:
    struct Node;
    static Node* node(POSITION pos);
    static POSITION pos(Node* n);
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};
