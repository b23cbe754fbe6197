/*
 * Tests the lookup-table functions. iplContrastStretch maps each level through an IplLUT, either
 * by step or by linear interpolation between keys. iplComputeHisto counts levels into a table's
 * values, one bin per key interval. Table owns key and value arrays and points an IplLUT at them,
 * with list as the one-entry pointer array the functions take. PerLevel builds keys 0 to 256 with
 * one value per level. Regions limit both functions, and mapping between regions uses their common
 * size.
 */
#include "IplTestImages.h"

#include <gtest/gtest.h>

#include <vector>

using Rows = std::vector<std::vector<int>>;

namespace {

// A one-channel table record over owned arrays.
struct Table {
    std::vector<int> keys, values;
    IplLUT lut;
    // The functions take one table pointer per colour channel; a gray image needs just this one.
    IplLUT* list[1] = {&lut};

    Table(std::vector<int> k, std::vector<int> v, int type) : keys(std::move(k)), values(std::move(v))
    {
        // num counts keys, one more than the values: value i covers levels from key i up to key
        // i+1.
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

} // namespace

TEST(IplContrastStretch, LevelsMapThroughTheTableInsideTheRegion)
{
    // The region is columns 1 and 2 of both rows: 1 and 254 become 254 and 1, 20 and 30 become 235
    // and 225, and columns 0 and 3 keep 7.
    Table invert = PerLevel([](int v) { return 255 - v; });
    IplImagePtr src = GrayFrom({{0, 1, 254, 255}, {10, 20, 30, 40}});
    IplImagePtr dst = MakeImage(1, 4, 2, 7);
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
        std::vector<int> expected; // for levels 0, 50, 99, 100, 255
    };
    const Case cases[] = {
        {IPL_LUT_LOOKUP, {10, 10, 10, 50, 50}},
        {IPL_LUT_INTER, {10, 30, 49, 50, 50}}, // toward the next value; the last interval is flat
    };
    for (const Case& c : cases) {
        // Keys 0, 100, 256 with values 10, 50. Lookup gives 10 below 100 and 50 from 100 on.
        // Interpolation runs from 10 toward 50 across the first interval: 50 gives 10 + 40*50/100
        // = 30, and 99 gives 49.6, cut to 49. The last interval has no next value and stays 50.
        Table table({0, 100, 256}, {10, 50}, c.type);
        IplImagePtr image = GrayFrom({{0, 50, 99, 100, 255}});
        iplContrastStretch(image.get(), image.get(), table.list);
        EXPECT_EQ(RowsOf(image.get())[0], c.expected) << "type " << c.type;
    }
}

TEST(IplComputeHisto, CountsRegionPixelsPerBin)
{
    // The region is the 2 by 2 centre, holding 0, 200, 200 and 255.
    IplImagePtr plane = GrayFrom({{3, 3, 3, 3}, {3, 0, 200, 3}, {3, 200, 255, 3}});
    IplROI roi{0, 1, 1, 2, 2};
    plane->roi = &roi;

    Table levels = PerLevel([](int) { return 99; }); // stale counts are overwritten
    iplComputeHisto(plane.get(), levels.list);
    std::vector<int> expected(256, 0);
    expected[0] = 1;
    expected[200] = 2;
    expected[255] = 1;
    EXPECT_EQ(levels.values, expected);

    // Two bins, [0, 128) and [128, 256): level 0 falls in the first and the other three in the
    // second.
    Table halves({0, 128, 256}, {5, 5}, IPL_LUT_LOOKUP);
    iplComputeHisto(plane.get(), halves.list);
    EXPECT_EQ(halves.values, (std::vector<int>{1, 3}));
    plane->roi = nullptr;
}

TEST(IplContrastStretch, IdentityAndOtherTablesAgreeOnRegionsAndOverlaps)
{
    Table same = PerLevel([](int v) { return v; });
    Table invert = PerLevel([](int v) { return 255 - v; });
    struct Case {
        Table* table;
        Rows betweenImages; // src region (1, 0, 2x2) into dst region (0, 1, 3x2)
        Rows overlapping;   // the row's first four levels onto the four from its second on
    };
    // Source region 2 3 / 12 13 meets a 3 by 2 destination region starting at row 1. Only the
    // common 2 by 2 is written, so column 2 and row 0 keep 7.
    const Case cases[] = {
        {&same, {{7, 7, 7}, {2, 3, 7}, {12, 13, 7}}, {{1, 1, 2, 3, 4}}},
        {&invert, {{7, 7, 7}, {253, 252, 7}, {243, 242, 7}}, {{1, 254, 253, 252, 251}}},
    };
    for (const Case& c : cases) {
        IplImagePtr src = GrayFrom({{1, 2, 3}, {11, 12, 13}});
        IplImagePtr dst = MakeImage(1, 3, 3, 7);
        IplROI fromRoi{0, 1, 0, 2, 2};
        IplROI toRoi{0, 0, 1, 3, 2};
        src->roi = &fromRoi;
        dst->roi = &toRoi;
        iplContrastStretch(src.get(), dst.get(), c.table->list);
        dst->roi = nullptr;
        EXPECT_EQ(RowsOf(dst.get()), c.betweenImages);

        // Two records over the same bytes: the levels are read as they were before the call.
        IplImagePtr row = GrayFrom({{1, 2, 3, 4, 5}});
        // The copied record shares the pixels: columns 0-3 are mapped onto columns 1-4, and column
        // 0 keeps its 1.
        IplImage shifted = *row;
        IplROI first{0, 0, 0, 4, 1};
        IplROI second{0, 1, 0, 4, 1};
        row->roi = &first;
        shifted.roi = &second;
        iplContrastStretch(row.get(), &shifted, c.table->list);
        row->roi = nullptr;
        // The identity result 1 1 2 3 4, rather than a smear of 1, shows each level was read
        // before being overwritten.
        EXPECT_EQ(RowsOf(row.get()), c.overlapping);
    }
}

TEST(IplComputeHisto, LargeRegionsAndInterleavedChannelsCountEverySample)
{
    // Several hundred thousand samples, so the rows are counted in several bands, and the
    // channels of an RGBA image, counted one table per colour channel.
    const int width = 1003, height = 700;
    // A 990 by 690 region, 683,100 samples per channel, starting 5 columns and 3 rows in.
    const IplROI roi{0, 5, 3, 990, 690};
    const auto level = [](int x, int y, int c) {
        // Level 9 takes about one sample in 13, so one bin gets many duplicates; the rest spread
        // by x XOR y, scaled per channel and cut to a byte.
        return (x * x + 3 * y + 50 * c) % 256 < 20 ? 9 : (x ^ y) * (c + 1);
    };
    for (int channels : {1, 4}) {
        SCOPED_TRACE(channels);
        IplImagePtr image = MakeImage(channels, width, height, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    *At(image.get(), x, y, c) = static_cast<unsigned char>(level(x, y, c));
                }
            }
        }
        // Only the three colour channels of RGBA are counted, and alpha gets no table.
        const int colours = channels == 1 ? 1 : 3;
        std::vector<Table> tables;
        tables.reserve(3);
        std::vector<IplLUT*> list;
        for (int c = 0; c < colours; ++c) {
            // Values are preset to -1, so every bin must be written by the count.
            tables.push_back(PerLevel([](int) { return -1; }));
        }
        // The pointers come from the tables as stored in the vector, taken after all of them are
        // added.
        for (Table& t : tables) {
            list.push_back(&t.lut);
        }
        IplROI region = roi;
        image->roi = &region;
        iplComputeHisto(image.get(), list.data());
        image->roi = nullptr;
        for (int c = 0; c < colours; ++c) {
            std::vector<int> expected(256, 0);
            for (int y = roi.yOffset; y < roi.yOffset + roi.height; ++y) {
                for (int x = roi.xOffset; x < roi.xOffset + roi.width; ++x) {
                    // & 0xFF matches the byte cast used when the level was written.
                    ++expected[static_cast<size_t>(level(x, y, c) & 0xFF)];
                }
            }
            EXPECT_EQ(tables[static_cast<size_t>(c)].values, expected) << "channel " << c;
        }
    }
}
