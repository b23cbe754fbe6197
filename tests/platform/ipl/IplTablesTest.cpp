#include "IplTestImages.h"

#include <gtest/gtest.h>

#include <vector>

using Rows = std::vector<std::vector<int>>;

namespace {

// A one-channel table record over owned arrays.
struct Table {
    std::vector<int> keys, values;
    IplLUT lut;
    IplLUT* list[1] = {&lut};

    Table(std::vector<int> k, std::vector<int> v, int type) : keys(std::move(k)), values(std::move(v))
    {
        lut.num = static_cast<int>(keys.size());
        lut.key = keys.data();
        lut.value = values.data();
        lut.interpolateType = type;
    }
};

// The program's table: keys 0 to 256, one value per level.
Table PerLevel(int (*f)(int))
{
    std::vector<int> keys, values;
    for (int i = 0; i <= 256; ++i) {
        keys.push_back(i);
    }
    for (int i = 0; i < 256; ++i) {
        values.push_back(f(i));
    }
    return Table(keys, values, IPL_LUT_INTER);
}

}  // namespace

TEST(IplContrastStretch, LevelsMapThroughTheTableInsideTheRegion)
{
    Table invert = PerLevel([](int v) { return 255 - v; });
    ImagePtr src = GrayFrom({{0, 1, 254, 255}, {10, 20, 30, 40}});
    ImagePtr dst = MakeImage(1, 4, 2, 7);
    IplROI roi{0, 1, 0, 2, 2};
    src->roi = dst->roi = &roi;
    iplContrastStretch(src.get(), dst.get(), invert.list);
    EXPECT_EQ(RowsOf(dst.get()), (Rows{{7, 254, 1, 7}, {7, 235, 225, 7}}));

    // In place, the whole image.
    src->roi = nullptr;
    iplContrastStretch(src.get(), src.get(), invert.list);
    EXPECT_EQ(RowsOf(src.get()), (Rows{{255, 254, 1, 0}, {245, 235, 225, 215}}));
}

TEST(IplContrastStretch, KeysFurtherApart)
{
    struct Case {
        int type;
        std::vector<int> expected;  // for levels 0, 50, 99, 100, 255
    };
    const Case cases[] = {
        {IPL_LUT_LOOKUP, {10, 10, 10, 50, 50}},
        {IPL_LUT_INTER, {10, 30, 49, 50, 50}},  // toward the next value; the last interval is flat
    };
    for (const Case& c : cases) {
        Table table({0, 100, 256}, {10, 50}, c.type);
        ImagePtr image = GrayFrom({{0, 50, 99, 100, 255}});
        iplContrastStretch(image.get(), image.get(), table.list);
        EXPECT_EQ(RowsOf(image.get())[0], c.expected) << "type " << c.type;
    }
}

TEST(IplComputeHisto, CountsRegionPixelsPerBin)
{
    ImagePtr plane = GrayFrom({{3, 3, 3, 3}, {3, 0, 200, 3}, {3, 200, 255, 3}});
    IplROI roi{0, 1, 1, 2, 2};
    plane->roi = &roi;

    Table levels = PerLevel([](int) { return 99; });  // stale counts are overwritten
    iplComputeHisto(plane.get(), levels.list);
    std::vector<int> expected(256, 0);
    expected[0] = 1;
    expected[200] = 2;
    expected[255] = 1;
    EXPECT_EQ(levels.values, expected);

    Table halves({0, 128, 256}, {5, 5}, IPL_LUT_LOOKUP);
    iplComputeHisto(plane.get(), halves.list);
    EXPECT_EQ(halves.values, (std::vector<int>{1, 3}));
    plane->roi = nullptr;
}
