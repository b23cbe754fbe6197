/*
 * Keeps a doubly linked list of heap nodes whose addresses serve directly as POSITION values, so a
 * position stays valid until its own node is removed. Adding allocates a node, and removing frees
 * it but never the object it points to. Each change updates the head, the tail and the count
 * together.
 */
#include "platform/afx/CObList.h"

#include <cassert>
#include <utility>

struct CObList::Node {
    Node* prev = nullptr;
    Node* next = nullptr;
    CObject* data = nullptr;
};

CObList::Node* CObList::node(POSITION p)
{
    return reinterpret_cast<Node*>(p);
}
POSITION CObList::pos(Node* n)
{
    return reinterpret_cast<POSITION>(n);
}

CObList::CObList(int)
{}

CObList::~CObList()
{
    RemoveAll();
}

POSITION CObList::AddHead(CObject* p)
{
    // The node is built under a unique_ptr and released only once linking can no longer fail, so a
    // failed allocation leaves the list unchanged.
    auto n = std::make_unique<Node>();
    n->data = p;
    n->next = m_head;
    Node* raw = n.release();
    if (m_head)
        m_head->prev = raw;
    else
        m_tail = raw;
    m_head = raw;
    ++m_count;
    return pos(raw);
}

POSITION CObList::AddTail(CObject* p)
{
    auto n = std::make_unique<Node>();
    n->data = p;
    n->prev = m_tail;
    Node* raw = n.release();
    if (m_tail)
        m_tail->next = raw;
    else
        m_head = raw;
    m_tail = raw;
    ++m_count;
    return pos(raw);
}

POSITION CObList::InsertBefore(POSITION at, CObject* p)
{
    Node* old = node(at);
    // A null position and the head both mean inserting at the front.
    if (!old || old == m_head)
        return AddHead(p);
    auto n = std::make_unique<Node>();
    n->data = p;
    n->prev = old->prev;
    n->next = old;
    Node* raw = n.release();
    old->prev->next = raw;
    old->prev = raw;
    ++m_count;
    return pos(raw);
}

POSITION CObList::InsertAfter(POSITION at, CObject* p)
{
    Node* old = node(at);
    if (!old || old == m_tail)
        return AddTail(p);
    auto n = std::make_unique<Node>();
    n->data = p;
    n->prev = old;
    n->next = old->next;
    Node* raw = n.release();
    old->next->prev = raw;
    old->next = raw;
    ++m_count;
    return pos(raw);
}

void CObList::RemoveAt(POSITION at)
{
    // The node is owned here and freed on return, after its neighbours are relinked; the element
    // itself is not deleted.
    std::unique_ptr<Node> n(node(at));
    assert(n);
    if (n->prev)
        n->prev->next = n->next;
    else
        m_head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        m_tail = n->prev;
    --m_count;
}

CObject* CObList::RemoveHead()
{
    assert(m_head);
    // The element is read before RemoveAt frees its node.
    CObject* p = m_head->data;
    RemoveAt(pos(m_head));
    return p;
}

CObject* CObList::RemoveTail()
{
    assert(m_tail);
    CObject* p = m_tail->data;
    RemoveAt(pos(m_tail));
    return p;
}

void CObList::RemoveAll()
{
    while (m_head)
        RemoveAt(pos(m_head));
}

void CObList::Swap(CObList& other) noexcept
{
    // Only the three fields move, so no node is touched or copied.
    std::swap(m_head, other.m_head);
    std::swap(m_tail, other.m_tail);
    std::swap(m_count, other.m_count);
}

POSITION CObList::GetHeadPosition() const
{
    return pos(m_head);
}
POSITION CObList::GetTailPosition() const
{
    return pos(m_tail);
}
CObject*& CObList::GetHead()
{
    assert(m_head);
    return m_head->data;
}
CObject*& CObList::GetTail()
{
    assert(m_tail);
    return m_tail->data;
}

CObject*& CObList::GetNext(POSITION& at) const
{
    Node* n = node(at);
    assert(n);
    at = pos(n->next);
    return n->data;
}

CObject*& CObList::GetPrev(POSITION& at) const
{
    Node* n = node(at);
    assert(n);
    at = pos(n->prev);
    return n->data;
}

CObject*& CObList::GetAt(POSITION at) const
{
    assert(at);
    return node(at)->data;
}

void CObList::SetAt(POSITION at, CObject* p)
{
    GetAt(at) = p;
}

POSITION CObList::Find(const CObject* p, POSITION startAfter) const
{
    // Because the search starts after startAfter, passing each hit back in finds every occurrence
    // in turn.
    Node* n = startAfter ? node(startAfter)->next : m_head;
    for (; n; n = n->next)
        if (n->data == p)
            return pos(n);
    return nullptr;
}

POSITION CObList::FindIndex(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    Node* n = m_head;
    // The walk starts at the head, so index 3 takes three steps; an index outside 0 to count minus
    // 1 gives null.
    while (index-- > 0)
        n = n->next;
    return pos(n);
}
