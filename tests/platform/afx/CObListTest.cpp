/*
 * Tests that CObList keeps its insertion order and that positions stay valid across inserts and
 * removals. It also checks the lookups by value and by index, and that CString::Format pads and
 * rounds as printf does.
 */
#include <gtest/gtest.h>

#include "platform/afx/CObList.h"
#include "platform/afx/CString.h"

namespace {
struct Item : CObject {
    explicit Item(int v) : value(v) {}
    int value;
};

// The list stores CObject pointers, so each one is cast back to Item to read its value.
int valueAt(const CObList& list, POSITION pos)
{
    return static_cast<Item*>(list.GetAt(pos))->value;
}
}

TEST(CObList, KeepsOrderAndStablePositions)
{
    Item a(1), b(2), c(3), d(4);
    CObList list;
    POSITION pa = list.AddTail(&a);
    POSITION pb = list.AddTail(&b);
    POSITION pd = list.AddTail(&d);
    // Inserting before d's position puts c between b and d, giving the order 1, 2, 3, 4.
    POSITION pc = list.InsertBefore(pd, &c);
    EXPECT_EQ(list.GetCount(), 4);
    std::vector<int> seen;
    for (POSITION p = list.GetHeadPosition(); p;)
        seen.push_back(static_cast<Item*>(list.GetNext(p))->value);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));

    // Removing b leaves pa, pc and pd still addressing their own items.
    list.RemoveAt(pb);
    EXPECT_EQ(valueAt(list, pa), 1);
    EXPECT_EQ(valueAt(list, pc), 3);
    EXPECT_EQ(list.GetTailPosition(), pd);
    EXPECT_EQ(list.Find(&c), pc);
    EXPECT_EQ(list.Find(&b), nullptr);
    // FindIndex counts from zero over the current list: once b is gone, index 1 is c.
    EXPECT_EQ(list.FindIndex(1), pc);
    POSITION back = pd;
    // GetPrev moves the position one step towards the head and returns the item it left.
    list.GetPrev(back);
    EXPECT_EQ(back, pc);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CString, FormatsLikeTheCLibrary)
{
    CString s;
    s.Format("%04d %04d", 3, -12);
    EXPECT_EQ(s, "0003 -012");
    s.Format("%.5f", 127.5);
    EXPECT_EQ(s, "127.50000");
    EXPECT_EQ(s.GetLength(), 9);
}
