#include "IplTestImages.h"

#include <gtest/gtest.h>

#include <functional>

using Rows = std::vector<std::vector<int>>;

TEST(IplFilters, BlurRoundsTheMeanToNearest)
{
    // One bright pixel in the middle of a 3 by 3 image: with the replicate border it lies once in
    // every pixel's neighbourhood, so every output is (c + 4) / 9.
    struct Case {
        int centre, expected;
    };
    for (const Case c : {Case{4, 0}, Case{5, 1}, Case{13, 1}, Case{14, 2}, Case{255, 28}}) {
        IplImagePtr src = GrayFrom({{0, 0, 0}, {0, c.centre, 0}, {0, 0, 0}});
        IplImagePtr dst = MakeImage(1, 3, 3, 0);
        iplBlur(src.get(), dst.get(), 3, 3, 1, 1);
        EXPECT_EQ(RowsOf(dst.get()), Rows(3, std::vector<int>(3, c.expected))) << "centre " << c.centre;
    }
}

TEST(IplFilters, SharpenOnAKnownNeighbourhood)
{
    // Output = (16 * centre - sum of the 8 neighbours) / 8, rounded to nearest, saturated.
    struct Case {
        int centre, corner, others, expected;
    };
    const Case cases[] = {
        {100, 100, 100, 100}, // flat: unchanged
        {100, 103, 100, 100}, // 797 / 8 = 99.6 rounds up
        {100, 105, 100, 99},  // 795 / 8 = 99.4 rounds down
        {200, 100, 100, 255}, // 300 saturates
        {10, 100, 100, 0},    // negative saturates
    };
    for (const Case& c : cases) {
        IplImagePtr src = GrayFrom(
            {{c.corner, c.others, c.others}, {c.others, c.centre, c.others}, {c.others, c.others, c.others}});
        IplImagePtr dst = MakeImage(1, 3, 3, 0);
        EXPECT_EQ(iplFixedFilter(src.get(), dst.get(), IPL_SHARPEN), 1);
        EXPECT_EQ(*At(dst.get(), 1, 1), c.expected) << "centre " << c.centre << " corner " << c.corner;
    }
    IplImagePtr image = MakeImage(1, 3, 3, 0);
    EXPECT_EQ(iplFixedFilter(image.get(), image.get(), IPL_SHARPEN + 1), 0);
}

TEST(IplFilters, NeighbourhoodFollowsTheBorderMode)
{
    // A dip between two bright pixels: the replicate border repeats the bright edge pixels, a
    // constant 0 border surrounds the row with black.
    IplImagePtr src = GrayFrom({{200, 10, 200}});
    IplImagePtr dst = MakeImage(1, 3, 1, 0);
    iplMedianFilter(src.get(), dst.get(), 3, 3, 1, 1);
    EXPECT_EQ(RowsOf(dst.get()), (Rows{{200, 200, 200}}));

    iplSetBorderMode(src.get(), IPL_BORDER_CONSTANT, IPL_SIDE_ALL, 0);
    iplMedianFilter(src.get(), dst.get(), 3, 3, 1, 1);
    EXPECT_EQ(RowsOf(dst.get()), (Rows{{0, 0, 0}}));
}

TEST(IplFilters, DilateAndErodeIterate)
{
    using Morph = std::function<void(IplImage*, IplImage*, int)>;
    struct Case {
        Morph op;
        int fill, spot, iterations;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {iplDilate, 0, 9, 1, {0, 9, 9, 9, 0, 0}}, {iplDilate, 0, 9, 2, {9, 9, 9, 9, 9, 0}},
        {iplDilate, 0, 9, 0, {0, 0, 9, 0, 0, 0}}, {iplErode, 9, 0, 1, {9, 0, 0, 0, 9, 9}},
        {iplErode, 9, 0, 3, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        IplImagePtr src = GrayFrom({{c.fill, c.fill, c.spot, c.fill, c.fill, c.fill}});
        IplImagePtr dst = MakeImage(1, 6, 1, 77);
        c.op(src.get(), dst.get(), c.iterations);
        EXPECT_EQ(RowsOf(dst.get())[0], c.expected) << c.iterations << " iterations";
    }
}

TEST(IplFilters, RegionLimitsAndIsolatesTheFilter)
{
    // A 2 by 2 region of dark pixels inside bright ones: the region's own edges are replicated,
    // nothing bright leaks in, and pixels outside the destination region stay.
    using Op = std::function<void(IplImage*, IplImage*)>;
    struct Case {
        const char* name;
        Op op;
        Rows expected;
    };
    const Case cases[] = {
        {"dilate", [](IplImage* s, IplImage* d) { iplDilate(s, d, 1); }, {{5, 5}, {5, 5}}},
        {"median", [](IplImage* s, IplImage* d) { iplMedianFilter(s, d, 3, 3, 1, 1); }, {{0, 0}, {0, 0}}},
        {"blur", [](IplImage* s, IplImage* d) { iplBlur(s, d, 3, 3, 1, 1); }, {{1, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        IplImagePtr src = GrayFrom({{9, 9, 9, 9}, {9, 0, 0, 9}, {9, 0, 5, 9}, {9, 9, 9, 9}});
        IplImagePtr dst = MakeImage(1, 4, 4, 1);
        IplROI roi{0, 1, 1, 2, 2};
        src->roi = &roi;
        dst->roi = &roi;
        c.op(src.get(), dst.get());
        src->roi = dst->roi = nullptr;
        const Rows& e = c.expected;
        EXPECT_EQ(RowsOf(dst.get()),
                  (Rows{{1, 1, 1, 1}, {1, e[0][0], e[0][1], 1}, {1, e[1][0], e[1][1], 1}, {1, 1, 1, 1}}))
            << c.name;
    }
}

TEST(IplFilters, ColourChannelsFilteredAlphaKept)
{
    for (const bool inPlace : {true, false}) {
        IplImagePtr image = MakeImage(4, 3, 3, 0);
        for (int c = 0; c < 4; ++c) {
            *At(image.get(), 1, 1, c) = 200; // a lone spike on every channel, alpha included
        }
        IplImagePtr other = MakeImage(4, 3, 3, 50);
        IplImage* dst = inPlace ? image.get() : other.get();
        iplMedianFilter(image.get(), dst, 3, 3, 1, 1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(RowsOf(dst, c), Rows(3, std::vector<int>(3, 0))) << "channel " << c;
        }
        EXPECT_EQ(RowsOf(dst, 3), (Rows{{0, 0, 0}, {0, 200, 0}, {0, 0, 0}})) << "in place " << inPlace;
    }
}
