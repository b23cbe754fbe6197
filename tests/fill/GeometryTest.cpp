// Boundary geometry: angles, sides, the hit test and the list operations.
#include <gtest/gtest.h>

#include <vector>

#include "fill/CDrawFunc.h"
#include "fill/CTeachEdge.h"

namespace {

CTeachEdge Edge(int yLeft, int yRight, int strength = 50)
{
    CTeachEdge e{};
    e.m_count = 2;
    e.m_y[0] = yLeft;
    e.m_y[1] = yRight;
    e.m_strength[0] = strength;
    e.m_strength[1] = strength + 1;
    return e;
}

// A list that owns its boundaries for the test's duration.
struct Borders {
    CDrawFunc f;
    CObList list;
    ~Borders() { f.DeleteAllEdges(list); }
    POSITION Add(int yLeft, int yRight, int strength = 50)
    {
        f.AddEdge(list, Edge(yLeft, yRight, strength));
        return list.GetTailPosition();
    }
    CTeachEdge& At(POSITION pos) { return *static_cast<CTeachEdge*>(list.GetAt(pos)); }
};

} // namespace

TEST(CDrawFunc, AngleRunsCounterClockwiseFromPlusX)
{
    CDrawFunc f;
    struct Case {
        POINT p1, p2;
        double angle;
    };
    const Case cases[] = {
        {{5, 5}, {5, 5}, 0.0},     {{0, 0}, {10, 0}, 0.0},   {{0, 0}, {10, -10}, 45.0}, {{0, 0}, {0, -10}, 90.0},
        {{0, 0}, {-10, 0}, 180.0}, {{0, 0}, {0, 10}, 270.0}, {{0, 0}, {10, 10}, 315.0}, {{3, 4}, {2, 4}, 180.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.GetAngle(c.p1, c.p2), c.angle) << c.p2.x << "," << c.p2.y;
    EXPECT_DOUBLE_EQ(f.Distance({0, 0}, {3, -4}), 5.0);
    POINT q1, q2;
    f.SwapXY({1, 2}, {3, 4}, q1, q2);
    EXPECT_EQ(q1.x, 2);
    EXPECT_EQ(q1.y, 1);
    EXPECT_EQ(q2.x, 4);
    EXPECT_EQ(q2.y, 3);
}

TEST(CDrawFunc, SideOfLineCountsOnOrAboveAsPlus)
{
    CDrawFunc f;
    struct Case {
        POINT p1, p2, p;
        int side;
    };
    const Case cases[] = {
        // Horizontal at row 10: on, one row above, one row below.
        {{0, 10}, {100, 10}, {50, 10}, 20},
        {{0, 10}, {100, 10}, {50, 9}, 20},
        {{0, 10}, {100, 10}, {50, 11}, -20},
        {{100, 10}, {0, 10}, {50, 11}, -20},
        // Vertical through x = 5: left counts as above, whichever end comes first.
        {{5, 0}, {5, 20}, {4, 7}, 20},
        {{5, 0}, {5, 20}, {6, 7}, -20},
        {{5, 20}, {5, 0}, {4, 7}, 20},
        {{5, 20}, {5, 0}, {6, 7}, -20},
        // Steep line rising to the right: left is above; falling to the right: right is above.
        {{0, 0}, {2, -10}, {0, -5}, 20},
        {{0, 0}, {2, -10}, {2, -5}, -20},
        {{0, 0}, {2, 10}, {2, 5}, 20},
        {{0, 0}, {2, 10}, {0, 5}, -20},
        // A degenerate line has no side but below.
        {{3, 3}, {3, 3}, {0, 0}, -20},
        {{3, 3}, {3, 3}, {9, 9}, -20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.SideOfLine(c.p1, c.p2, c.p), c.side)
            << "(" << c.p1.x << "," << c.p1.y << ")-(" << c.p2.x << "," << c.p2.y << ") at (" << c.p.x << ","
            << c.p.y << ")";

    // Exactly 45 degrees is solved for the row, exactly 90 for the column.
    EXPECT_FALSE(f.PrepareLine({0, 0}, {10, -10}).steep);
    EXPECT_FALSE(f.PrepareLine({0, 0}, {-10, -10}).steep);
    EXPECT_TRUE(f.PrepareLine({0, 0}, {0, -10}).steep);
    EXPECT_TRUE(f.PrepareLine({0, 0}, {9, -10}).steep);
}

TEST(CDrawFunc, GetSidesWritesOneEntryPerBoundaryInListOrder)
{
    Borders b;
    int sides[5] = {7, 7, 7, 7, 7};
    b.f.GetSides(b.list, 0, 100, {50, 10}, sides);
    EXPECT_EQ(sides[0], 7); // empty list: nothing written

    b.Add(5, 5);   // above the point
    b.Add(20, 20); // below it
    b.Add(10, 10); // through it: counts as above
    b.f.GetSides(b.list, 0, 100, {50, 10}, sides);
    EXPECT_EQ((std::vector<int>(sides, sides + 5)), (std::vector<int>{-1, 1, 1, 7, 7}));

    // The right end is read from m_y[1] plus the offset: a boundary from row 5 to row 5 + 20
    // passes row 15 at the middle.
    b.f.GetSides(b.list, 0, 100, {50, 14}, sides, 20);
    EXPECT_EQ(sides[0], 1);
    b.f.GetSides(b.list, 0, 100, {50, 16}, sides, 20);
    EXPECT_EQ(sides[0], -1);
}

TEST(CDrawFunc, HitTestWithToleranceTwoOnAHorizontalBoundary)
{
    Borders b;
    POSITION only = b.Add(10, 10, 33);
    struct Case {
        POINT p;
        int hit;
    };
    // On rows 8 and 12 the line runs through two corners of the square and separates no pair;
    // column 0 is an end, not strictly between the ends.
    const Case cases[] = {{{50, 9}, 1},  {{50, 10}, 1}, {{50, 11}, 1},  {{50, 8}, 0},
                          {{50, 12}, 0}, {{0, 10}, 0},  {{100, 10}, 0}, {{1, 10}, 1}};
    for (const Case& c : cases) {
        CTeachEdge out = Edge(-1, -1, -1);
        POSITION pos = nullptr;
        EXPECT_EQ(b.f.HitTestEdge(b.list, c.p, 0, 100, 2, out, pos), c.hit) << c.p.x << "," << c.p.y;
        EXPECT_EQ(pos, only);
        if (c.hit) {
            EXPECT_EQ(out.m_y[1], 10);
            EXPECT_EQ(out.m_strength[0], 33);
        } else {
            EXPECT_EQ(out.m_y[0], -1); // a miss leaves the record as it was
        }
    }
}

TEST(CDrawFunc, HitTestTakesTheFirstBoundaryAndReportsTheLastPositionOnAMiss)
{
    Borders b;
    CTeachEdge out = Edge(-1, -1);
    POSITION pos = nullptr;
    EXPECT_EQ(b.f.HitTestEdge(b.list, {50, 10}, 0, 100, 2, out, pos), 0);
    EXPECT_EQ(pos, nullptr); // empty list: position untouched

    POSITION first = b.Add(10, 10);
    b.Add(11, 9);
    POSITION last = b.Add(60, 60);
    ASSERT_EQ(b.f.HitTestEdge(b.list, {50, 10}, 0, 100, 2, out, pos), 1);
    EXPECT_EQ(pos, first);
    EXPECT_EQ(out.m_y[0], 10);

    out = Edge(-1, -1);
    EXPECT_EQ(b.f.HitTestEdge(b.list, {50, 30}, 0, 100, 2, out, pos), 0);
    EXPECT_EQ(pos, last);
    EXPECT_EQ(out.m_y[0], -1);

    // A boundary added later is tried last.
    POSITION newest = b.Add(30, 30);
    EXPECT_EQ(b.f.HitTestEdge(b.list, {50, 30}, 0, 100, 2, out, pos), 1);
    EXPECT_EQ(pos, newest);
}

TEST(CDrawFunc, HitTestOnSteepBoundariesAndWithTheRightEndOffset)
{
    Borders b;
    b.Add(0, 100); // from (10, 0) to (14, 100): steep, rising by rows
    CTeachEdge out{};
    POSITION pos = nullptr;
    struct Case {
        POINT p;
        int offset;
        int hit;
    };
    const Case cases[] = {
        {{12, 50}, 0, 1},
        {{14, 50}, 0, 1},
        {{15, 50}, 0, 0},
        {{9, 50}, 0, 0},
        {{12, 0}, 0, 0}, // an end row is not strictly between the ends
        {{12, 100}, 0, 0},
        // With the right end 200 rows lower the line passes (12, 100).
        {{12, 100}, 100, 1},
        {{14, 50}, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.f.HitTestEdge(b.list, c.p, 10, 14, 2, out, pos, c.offset), c.hit)
            << c.p.x << "," << c.p.y << " offset " << c.offset;

    // A degenerate boundary (both ends in one point) is never hit.
    Borders d;
    d.Add(5, 5);
    EXPECT_EQ(d.f.HitTestEdge(d.list, {10, 5}, 10, 10, 2, out, pos), 0);
}

TEST(CDrawFunc, ListOperations)
{
    Borders b;
    POSITION p1 = b.Add(1, 2, 50);
    POSITION p2 = b.Add(3, 4, 60);
    ASSERT_EQ(b.list.GetCount(), 2);
    EXPECT_EQ(b.list.GetHeadPosition(), p1);
    EXPECT_EQ(b.list.GetTailPosition(), p2);
    EXPECT_EQ(b.At(p2).m_y[0], 3);
    EXPECT_EQ(b.At(p2).m_strength[1], 61);
    EXPECT_EQ(b.At(p2).m_count, 2);

    b.f.SetEdgeY(b.list, p1, 1, 77);
    EXPECT_EQ(b.At(p1).m_y[1], 77);
    // Index outside the points in use, negative, or no position: nothing changes.
    b.f.SetEdgeY(b.list, p1, 2, 99);
    b.f.SetEdgeY(b.list, p1, -1, 99);
    b.f.SetEdgeY(b.list, nullptr, 0, 99);
    EXPECT_EQ(b.At(p1).m_y[0], 1);
    EXPECT_EQ(b.At(p1).m_y[1], 77);
    EXPECT_EQ(b.At(p1).m_y[2], 0);

    // AddEdge copies two points whatever the template's count; the other entries start at 0.
    CTeachEdge wide = Edge(8, 9);
    wide.m_count = 3;
    wide.m_y[2] = 5;
    b.f.AddEdge(b.list, wide);
    POSITION p3 = b.list.GetTailPosition();
    EXPECT_EQ(b.At(p3).m_count, 3);
    EXPECT_EQ(b.At(p3).m_y[2], 0);

    // CopyEdge copies m_count entries, and never more than the arrays hold.
    CTeachEdge target = Edge(0, 0);
    b.f.CopyEdge(wide, target);
    EXPECT_EQ(target.m_count, 3);
    EXPECT_EQ(target.m_y[2], 5);
    CTeachEdge huge = Edge(1, 2);
    huge.m_count = 100000;
    b.f.CopyEdge(huge, target);
    EXPECT_EQ(target.m_count, 100000);
    EXPECT_EQ(target.m_y[1], 2);
    b.f.SetEdgeY(b.list, p3, 255, 1); // beyond the record's count of 3: no change
    EXPECT_EQ(b.At(p3).m_y[255], 0);

    // DeleteAllEdges skips null elements and empties the list.
    b.list.AddTail(nullptr);
    b.f.DeleteAllEdges(b.list);
    EXPECT_TRUE(b.list.IsEmpty());
}
