/*
 * Tests iplWarpAffine with pure translations and iplResize with cubic interpolation. Shift builds
 * the 2x3 affine matrix [1 0 tx; 0 1 ty]. Under it, destination pixel (x, y) takes source (x - tx,
 * y - ty), and pixels with no source keep their value. Numbered gives every pixel a distinct
 * value, so a misplaced copy shows. Regions of interest make each image act as if it were only the
 * region, with the region's corner as origin.
 */
#include "IplTestImages.h"

#include <gtest/gtest.h>

namespace {

// A gray image whose pixel (x, y) is 10 * y + x + 1: every pixel tells where it came from.
IplImagePtr Numbered(int width, int height)
{
    IplImagePtr image = MakeImage(1, width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            *At(image.get(), x, y) = static_cast<unsigned char>(10 * y + x + 1);
        }
    }
    return image;
}

void Shift(IplImage* src, IplImage* dst, double tx, double ty)
{
    const double coeffs[2][3] = {{1, 0, tx}, {0, 1, ty}};
    iplWarpAffine(src, dst, coeffs, IPL_INTER_LINEAR);
}

} // namespace

TEST(IplWarpAffine, WholePixelShiftsCopyExactlyAndLeaveTheRest)
{
    struct Case {
        int tx, ty, dstWidth, dstHeight;
    };
    // {5, 0} moves every source column past the 4-wide destination; {0, -1} into a 4 by 1 image
    // takes source row 1 alone, 11 12 13 14.
    const Case cases[] = {
        {0, 0, 4, 3},  {1, 2, 4, 3},   {-1, 0, 4, 3},
        {2, -1, 4, 3}, {-3, -2, 4, 3}, {5, 0, 4, 3}, // entirely outside: nothing written
        {0, -1, 4, 1},                               // the crop of a save: rows 1 to 1 into a smaller image
        {1, 1, 6, 5},                                // into a larger image
    };
    for (const Case& c : cases) {
        IplImagePtr src = Numbered(4, 3);
        IplImagePtr dst = MakeImage(1, c.dstWidth, c.dstHeight, 0);
        Shift(src.get(), dst.get(), c.tx, c.ty);
        for (int y = 0; y < c.dstHeight; ++y) {
            for (int x = 0; x < c.dstWidth; ++x) {
                // The inverse of the shift: for shift (1, 2), destination (1, 2) reads source (0,
                // 0), value 1.
                const int sx = x - c.tx;
                const int sy = y - c.ty;
                const int expected = (sx >= 0 && sx < 4 && sy >= 0 && sy < 3) ? 10 * sy + sx + 1 : 0;
                EXPECT_EQ(*At(dst.get(), x, y), expected)
                    << "shift " << c.tx << "," << c.ty << " at " << x << "," << y;
            }
        }
    }
}

TEST(IplWarpAffine, ShiftWithinOneImage)
{
    IplImagePtr image = GrayFrom({{1, 2, 3, 4}});
    // In place, column 0 has no source and keeps 1, and the rest read the values from before the
    // call, giving 1 1 2 3.
    Shift(image.get(), image.get(), 1, 0);
    EXPECT_EQ(RowsOf(image.get()), (std::vector<std::vector<int>>{{1, 1, 2, 3}}));
    // Shifting 1 1 2 3 left by 2: columns 0 and 1 take 2 and 3, while columns 2 and 3 have no
    // source and keep theirs.
    Shift(image.get(), image.get(), -2, 0);
    EXPECT_EQ(RowsOf(image.get()), (std::vector<std::vector<int>>{{2, 3, 2, 3}}));
}

TEST(IplWarpAffine, RegionsActAsTheWholeImages)
{
    IplImagePtr src = Numbered(4, 3);
    IplImagePtr dst = MakeImage(1, 4, 3, 0);
    IplROI srcRoi{0, 1, 1, 3, 2}; // 12 13 14 / 22 23 24
    IplROI dstRoi{0, 0, 0, 2, 3}; // columns 0 and 1 only
    src->roi = &srcRoi;
    dst->roi = &dstRoi;
    // Within the regions, destination (x, y) reads source (x, y - 1). Region row 0 gets nothing
    // and rows 1 and 2 get 12 13 and 22 23; source values 14 and 24 fall beyond the 2-wide
    // destination region.
    Shift(src.get(), dst.get(), 0, 1);
    src->roi = dst->roi = nullptr;
    EXPECT_EQ(RowsOf(dst.get()), (std::vector<std::vector<int>>{{0, 0, 0, 0}, {12, 13, 0, 0}, {22, 23, 0, 0}}));
}

TEST(IplWarpAffine, FractionalShiftInterpolates)
{
    const std::vector<int> ramp = {0, 100, 200, 250};
    IplImagePtr src = GrayFrom({ramp, ramp, ramp});
    IplImagePtr dst = MakeImage(1, 4, 3, 7);
    // Destination column 1 reads source column 0.5, halfway between 0 and 100, giving 50; columns
    // 2 and 3 likewise give 150 and 225.
    Shift(src.get(), dst.get(), 0.5, 0);
    // Column 0 would need source column -0.5: it receives nothing and keeps its value.
    EXPECT_EQ(RowsOf(dst.get())[1], (std::vector<int>{7, 50, 150, 225}));
}

TEST(IplResize, CubicFillsTheDestinationRegion)
{
    IplImagePtr src = MakeImage(4, 2, 2, 100);
    IplImagePtr dst = MakeImage(4, 5, 4, 255);
    IplROI roi{0, 1, 1, 3, 2};
    dst->roi = &roi;
    // Scales of 3/2 across and 2/2 down turn the 2 by 2 source into the 3 by 2 region. A uniform
    // 100 stays 100, which is checked on channel 1.
    iplResize(src.get(), dst.get(), 3, 2, 2, 2, IPL_INTER_CUBIC);
    dst->roi = nullptr;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ(*At(dst.get(), x, y, 1), inside ? 100 : 255) << x << "," << y;
        }
    }

    // Scaling up a ramp keeps its ends and its order.
    IplImagePtr ramp = GrayFrom({{0, 80, 160, 240}});
    IplImagePtr wide = MakeImage(1, 8, 1, 0);
    // Scales of 8/4 across and 1/1 down turn the 4 levels into 8; the bounds on the ends allow a
    // few levels either way.
    iplResize(ramp.get(), wide.get(), 8, 4, 1, 1, IPL_INTER_CUBIC);
    const std::vector<int> row = RowsOf(wide.get())[0];
    EXPECT_LE(row.front(), 10);
    EXPECT_GE(row.back(), 230);
    for (size_t i = 1; i < row.size(); ++i) {
        EXPECT_GE(row[i], row[i - 1]);
    }
}
