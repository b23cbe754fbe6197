// The gap-fill worker: byte-for-byte the plain per-pixel rule, its messages, cancel and the
// fills it must leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GapFillSupport.h"
#include "fill/CGapFillParam.h"
#include "fill/CTeachEdge.h"

namespace {

// A parameter block over images and boundaries of its own, reporting to a recording window.
struct Fill {
    Fill(int W, int H, int top, int h1, int m, int band, int moveY = 0) : src(W, H), dst(W, H)
    {
        param.m_hWnd = &window;
        param.m_dst = &dst.image;
        param.m_src = &src.image;
        param.m_gapLeft = m;
        param.m_gapRight = m + band + 1;
        param.m_gapWidth = band;
        param.m_height1 = h1;
        param.m_top = top;
        param.m_moveY = moveY;
        window.param = &param;
    }
    ~Fill() { param.m_drawFunc.DeleteAllEdges(param.m_borders); }

    void AddBoundary(int yLeft, int yRight)
    {
        CTeachEdge e{};
        e.m_count = 2;
        e.m_y[0] = yLeft;
        e.m_y[1] = yRight;
        e.m_strength[0] = e.m_strength[1] = 50;
        param.m_drawFunc.AddEdge(param.m_borders, e);
    }

    // The reference's picture: dst as the plain rule leaves it.
    std::pair<TestImage, ReferenceStats> Reference()
    {
        TestImage out(dst);
        param.m_dst = &out.image;
        const ReferenceStats stats = ReferenceFill(param);
        param.m_dst = &dst.image;
        return {out, stats};
    }

    unsigned Run() { return GapFillThreadProc(&param); }

    TestImage src;
    TestImage dst;
    Recorder window;
    CGapFillParam param;
};

// Where two pictures first differ, for failure messages.
std::string FirstDifference(TestImage& a, TestImage& b)
{
    for (int y = 0; y < a.image.height; y++)
        for (int x = 0; x < a.image.width; x++)
            for (int c = 0; c < 4; c++)
                if (a.Pixel(x, y)[c] != b.Pixel(x, y)[c])
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") byte " +
                           std::to_string(c) + ": " + std::to_string(a.Pixel(x, y)[c]) + " vs " +
                           std::to_string(b.Pixel(x, y)[c]);
    return "none";
}

struct Boundary {
    int yLeft, yRight;
};

struct FillCase {
    const char* name;
    int W, H, top, h1, m, band, moveY;
    std::vector<Boundary> boundaries;
    int randomBoundaries; // more, of every kind, from the seed
    unsigned seed;
};

// Gentle, steep, horizontal and edge-hugging boundaries, rows counted from the margin.
void AddRandomBoundaries(Fill& f, const FillCase& c)
{
    std::mt19937 rng(c.seed * 7919u + 1u);
    const auto pick = [&rng](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    for (int b = 0; b < c.randomBoundaries; b++) {
        int y0 = pick(-15, c.h1 + 15);
        int y1 = y0;
        switch (rng() % 5) {
        case 0:
            y1 = y0 + pick(-c.band, c.band);
            break;
        case 1:
            y1 = y0 + (rng() % 2 ? 1 : -1) * pick(c.band + 2, c.band + 2 + 3 * c.h1);
            break;
        case 2:
            y0 = pick(-c.top - 3, -c.top + 3);
            y1 = y0 + pick(-2 * c.band, 2 * c.band);
            break;
        case 3:
            break;
        default:
            y0 = pick(c.h1 - 3, c.h1 + 3);
            y1 = y0 + pick(-2 * c.band, 2 * c.band);
            break;
        }
        f.AddBoundary(y0, y1 - c.moveY);
    }
}

} // namespace

TEST(GapFill, MatchesThePlainRuleByteForByte)
{
    const FillCase cases[] = {
        {"band 1", 24, 40, 10, 20, 5, 1, 0, {}, 0, 1},
        {"band 2 over the whole height", 20, 30, 0, 30, 3, 2, 0, {}, 0, 2},
        {"band 5 between the first and the last column", 7, 36, 3, 30, 0, 5, 0, {}, 0, 3},
        {"band 8, 3 boundaries", 30, 60, 20, 20, 10, 8, 0, {}, 3, 4},
        {"band 13, crossing boundaries, MOVEY 7", 40, 80, 25, 30, 12, 13, 7, {{0, 13}, {20, -7}}, 4, 5},
        {"band 32, 12 boundaries, MOVEY -5", 60, 90, 30, 30, 10, 32, -5, {}, 12, 6},
        {"band 64 over several blocks of rows", 90, 1130, 15, 1100, 12, 64, 0, {}, 0, 7},
        {"band 64, 10 boundaries", 90, 120, 40, 40, 12, 64, 3, {}, 10, 8},
        {"band 40 from the top row to the bottom row", 60, 280, 0, 280, 8, 40, 0, {{-2, 10}, {270, 300}}, 4, 9},
        {"band 17, steep boundaries near the edges", 40, 50, 2, 46, 10, 17, 0, {{-2, 60}, {48, -30}}, 10, 10},
        {"band 24, 2 boundaries, many rows", 50, 900, 100, 700, 10, 24, -20, {}, 2, 11},
        {"band 3, 8 boundaries", 12, 40, 5, 30, 4, 3, 0, {}, 8, 12},
        {"band 50, 1 row", 60, 9, 4, 1, 3, 50, 0, {{0, 1}}, 0, 13},
        {"band 2, a steep boundary read far off the rows", 20, 240, 100, 40, 5, 2, 0, {{-90, 130}}, 0, 14},
    };
    ReferenceStats seen;
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fill f(c.W, c.H, c.top, c.h1, c.m, c.band, c.moveY);
        PaintPhotoLike(f.src, c.seed);
        PaintPhotoLike(f.dst, c.seed + 1000);
        for (const Boundary& b : c.boundaries)
            f.AddBoundary(b.yLeft, b.yRight);
        AddRandomBoundaries(f, c);
        auto [expected, stats] = f.Reference();
        seen.alongBoundary += stats.alongBoundary;
        seen.clampedRead += stats.clampedRead;
        seen.searched += stats.searched;
        seen.leftAlone += stats.leftAlone;

        EXPECT_EQ(f.Run(), 1u);
        EXPECT_TRUE(f.dst == expected) << FirstDifference(f.dst, expected);
        if (f.param.m_borders.IsEmpty()) {
            EXPECT_EQ(stats.searched, c.h1 * c.band);
        }

        // The same from a source that holds only the two edge columns.
        Fill g(c.W, c.H, c.top, c.h1, c.m, c.band, c.moveY);
        PaintPhotoLike(g.dst, c.seed + 1000);
        for (const Boundary& b : c.boundaries)
            g.AddBoundary(b.yLeft, b.yRight);
        AddRandomBoundaries(g, c);
        TestImage edges(2, c.H);
        for (int y = 0; y < c.H; y++) {
            std::copy_n(f.src.Pixel(c.m, y), 4, edges.Pixel(0, y));
            std::copy_n(f.src.Pixel(c.m + c.band + 1, y), 4, edges.Pixel(1, y));
        }
        g.param.m_src = &edges.image;
        g.param.m_srcLeft = 0;
        g.param.m_srcRight = 1;
        EXPECT_EQ(g.Run(), 1u);
        EXPECT_TRUE(g.dst == expected) << "edge columns only: " << FirstDifference(g.dst, expected);
    }
    // The table reaches every branch: along a boundary (with reads past the source's edge), the
    // search, and pixels that no slope can fill.
    EXPECT_GT(seen.alongBoundary, 0);
    EXPECT_GT(seen.clampedRead, 0);
    EXPECT_GT(seen.searched, 0);
    EXPECT_GT(seen.leftAlone, 0);
}

// At the sizes of real pictures the rounded end rows step differently than in small ones: the
// columns and the products E * s run into the thousands and the rows cross several powers of two.
TEST(GapFill, MatchesThePlainRuleAtPhotoSizes)
{
    const FillCase cases[] = {
        {"band 16, 1000 rows from row 1000, 2 boundaries",
         1330,
         3000,
         1000,
         1000,
         1300,
         16,
         4,
         {{300, 340}, {700, 100}},
         0,
         21},
        {"band 128, 300 rows from row 300", 1420, 900, 300, 300, 1280, 128, 0, {}, 0, 22},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fill f(c.W, c.H, c.top, c.h1, c.m, c.band, c.moveY);
        PaintPhotoLike(f.src, c.seed, c.m, c.m + c.band + 2);
        for (const Boundary& b : c.boundaries)
            f.AddBoundary(b.yLeft, b.yRight);
        auto [expected, stats] = f.Reference();
        EXPECT_EQ(f.Run(), 1u);
        EXPECT_TRUE(f.dst == expected) << FirstDifference(f.dst, expected);
    }
}

// One pixel, gap of one column at row 5: slope s joins left row ~5 - s to right row ~5 + s, and
// the pixel takes the right end's colour.
TEST(GapFill, TriesTheSixtySlopesFromMinusThreeAndKeepsTheFirstOfEqualDifferences)
{
    struct Px {
        int row;
        unsigned char b, g, r;
    };
    struct Case {
        const char* name;
        unsigned char left[3]; // every left row
        std::vector<Px> leftRows;
        unsigned char right[3]; // every right row
        std::vector<Px> rightRows;
        unsigned char expected[3];
    };
    const Case cases[] = {
        // Only slope 3.0 would join rows 2 and 8 with no difference; it is not tried.
        {"3.0 is never tried", {50, 50, 50}, {{2, 200, 0, 0}}, {53, 50, 50}, {{8, 200, 0, 0}}, {53, 50, 50}},
        // Only -3.0 joins rows 8 and 2 (-2.9 joins 7 and 2).
        {"-3.0 is tried", {50, 50, 50}, {{8, 9, 9, 9}}, {90, 90, 90}, {{2, 9, 9, 9}}, {9, 9, 9}},
        // Every line differs by 2; the first slope's right end (row 2) decides.
        {"ties go to the most negative slope",
         {50, 50, 50},
         {},
         {52, 50, 50},
         {{2, 50, 52, 50}, {4, 50, 50, 48}, {6, 48, 50, 50}},
         {50, 52, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill f(8, 12, 5, 1, 2, 1);
        for (int y = 0; y < 12; y++) {
            std::copy(c.left, c.left + 3, f.src.Pixel(2, y));
            std::copy(c.right, c.right + 3, f.src.Pixel(4, y));
        }
        const auto set = [](unsigned char* px, const Px& p) {
            px[0] = p.b;
            px[1] = p.g;
            px[2] = p.r;
        };
        for (const Px& p : c.leftRows)
            set(f.src.Pixel(2, p.row), p);
        for (const Px& p : c.rightRows)
            set(f.src.Pixel(4, p.row), p);
        auto [expected, stats] = f.Reference();
        f.Run();
        const unsigned char* px = f.dst.Pixel(3, 5);
        EXPECT_EQ((std::vector<int>(px, px + 3)), (std::vector<int>(c.expected, c.expected + 3)));
        EXPECT_TRUE(f.dst == expected);
    }
}

TEST(GapFill, EqualEndColoursGiveExactlyThatColourAndAlphaIsKept)
{
    for (int band : {1, 2, 3, 7, 64}) {
        SCOPED_TRACE(band);
        Fill f(band + 6, 40, 10, 20, 2, band);
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < band + 6; x++) {
                unsigned char* p = f.src.Pixel(x, y);
                p[0] = 37, p[1] = 142, p[2] = 201;
                f.dst.Pixel(x, y)[3] = 77;
            }
        f.AddBoundary(3, 12);  // a boundary branch ...
        f.AddBoundary(15, 15); // ... and pixels between the two that no slope may leave
        auto [expected, stats] = f.Reference();
        ASSERT_GT(stats.alongBoundary, 0);
        ASSERT_GT(stats.searched, 0);
        f.Run();
        int untouched = 0;
        for (int y = 10; y < 30; y++)
            for (int x = 3; x < 3 + band; x++) {
                const std::vector<int> p(f.dst.Pixel(x, y), f.dst.Pixel(x, y) + 4);
                if (p == std::vector<int>{255, 255, 255, 77})
                    ++untouched;
                else
                    ASSERT_EQ(p, (std::vector<int>{37, 142, 201, 77})) << x << "," << y;
            }
        EXPECT_EQ(untouched, stats.leftAlone);
    }
}

TEST(GapFill, ReportsEachNewPercentageThenDoneOnce)
{
    struct Case {
        int h1, band;
    };
    for (const Case& c : {Case{3, 5}, Case{50, 40}, Case{7, 1}}) {
        SCOPED_TRACE(std::to_string(c.h1) + " rows of " + std::to_string(c.band));
        Fill f(c.band + 4, c.h1 + 4, 2, c.h1, 1, c.band);
        PaintPhotoLike(f.src, 5);
        EXPECT_EQ(f.Run(), 1u);

        // The percentages the pixels have, each sent once, before its first pixel.
        const long long total = static_cast<long long>(c.h1) * c.band;
        std::vector<int> expected;
        for (long long done = 0; done < total; done++) {
            const int p = static_cast<int>(done * 100 / total);
            if (expected.empty() || expected.back() != p)
                expected.push_back(p);
        }
        std::vector<int> progress;
        for (size_t k = 0; k + 1 < f.window.messages.size(); k++) {
            ASSERT_EQ(f.window.messages[k].id, WM_GAPFILL_PROGRESS);
            progress.push_back(f.window.messages[k].value);
        }
        EXPECT_EQ(progress, expected);
        EXPECT_EQ(progress.front(), 0);
        EXPECT_LT(progress.back(), 100);
        ASSERT_FALSE(f.window.messages.empty());
        EXPECT_EQ(f.window.messages.back().id, WM_GAPFILL_DONE);
        EXPECT_EQ(f.window.messages.back().value, GAPFILL_FINISHED);
        EXPECT_EQ(f.param.m_status, GAPFILL_FINISHED);
        EXPECT_TRUE(f.window.pointersOk);
    }
    // With fewer pixels than percent steps every pixel has its own message.
    Fill f(9, 7, 2, 3, 1, 5);
    f.Run();
    EXPECT_EQ(f.window.messages.size(), 3u * 5u + 1u);
}

TEST(GapFill, CancelStopsBeforeTheNextPixel)
{
    // Requested before the start: not one pixel, no progress, only the cancelled done.
    {
        Fill f(30, 40, 10, 20, 5, 12);
        PaintPhotoLike(f.src, 8);
        const TestImage before(f.dst);
        f.param.m_cancel = 1;
        EXPECT_EQ(f.Run(), 0u);
        ASSERT_EQ(f.window.messages.size(), 1u);
        EXPECT_EQ(f.window.messages[0].id, WM_GAPFILL_DONE);
        EXPECT_EQ(f.window.messages[0].value, GAPFILL_CANCELLED);
        EXPECT_TRUE(f.dst == before);
    }
    // Requested while the view handles 37 %: the pixel that message announced is still filled,
    // the next one is not.
    Fill f(30, 40, 10, 20, 5, 12);
    PaintPhotoLike(f.src, 8);
    PaintPhotoLike(f.dst, 9);
    f.AddBoundary(4, 9);
    TestImage before(f.dst);
    auto [filled, stats] = f.Reference();
    f.window.onProgress = [&f](int percent) {
        if (percent == 37)
            f.param.m_cancel = 1;
    };
    EXPECT_EQ(f.Run(), 0u);
    const int total = 20 * 12;
    const int last = (37 * total + 99) / 100; // the first pixel at 37 %
    for (int k = 0; k < total; k++) {
        const int x = 6 + k % 12;
        const int y = 10 + k / 12;
        TestImage& want = k <= last ? filled : before;
        for (int c = 0; c < 4; c++)
            ASSERT_EQ(f.dst.Pixel(x, y)[c], want.Pixel(x, y)[c]) << "pixel " << k;
    }
    ASSERT_GE(f.window.messages.size(), 2u);
    EXPECT_EQ(f.window.messages[f.window.messages.size() - 2].value, 37);
    EXPECT_EQ(f.window.messages.back().id, WM_GAPFILL_DONE);
    EXPECT_EQ(f.window.messages.back().value, GAPFILL_CANCELLED);
    EXPECT_EQ(f.param.m_status, GAPFILL_CANCELLED);
}

TEST(GapFill, LeavesThePictureAloneWhenTheGapCannotBeRead)
{
    struct Case {
        const char* name;
        int W, H, top, h1, m, band;
        bool srcMissing;
        int gapWidthError; // added to m_gapWidth
        size_t progressMessages;
    };
    const Case cases[] = {
        // Image 2's first column o is outside the canvas: no line has both ends in it.
        {"o at the canvas width", 10, 30, 5, 20, 2, 7, false, 0, 100},
        {"o beyond the canvas", 10, 30, 5, 20, 4, 9, false, 0, 100},
        {"rows past the bottom", 20, 30, 15, 20, 2, 7, false, 0, 100},
        {"no matching source", 20, 30, 5, 20, 2, 7, true, 0, 100},
        // A width that disagrees with m and o has no pixels to go through.
        {"inconsistent gap width", 20, 30, 5, 20, 2, 7, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill f(c.W, c.H, c.top, c.h1, c.m, c.band);
        PaintPhotoLike(f.src, 3);
        f.AddBoundary(2, 6);
        f.AddBoundary(-5, 40);
        if (c.srcMissing)
            f.param.m_src = nullptr;
        f.param.m_gapWidth += c.gapWidthError;
        const TestImage before(f.dst);
        EXPECT_EQ(f.Run(), 1u);
        EXPECT_TRUE(f.dst == before);
        ASSERT_EQ(f.window.messages.size(), c.progressMessages + 1);
        EXPECT_EQ(f.window.messages.back().value, GAPFILL_FINISHED);
    }
}
