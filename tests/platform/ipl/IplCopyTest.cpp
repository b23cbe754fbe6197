/*
 * Tests iplCopy and related calls: copying between regions of interest of different sizes, three
 * channels into four with alpha kept, large images copied in row bands, overlapping regions of one
 * buffer, cloning, and iplSet filling only the part of a region inside the image. The copied area
 * is the common size of the two regions after each is clipped to its image. Each test attaches
 * IplROI records to images only for the call and detaches them again before checking.
 */
#include "IplTestImages.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(IplCopy, RegionIntoRegionOfCommonSize)
{
    IplImagePtr src = GrayFrom({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    IplImagePtr dst = MakeImage(1, 5, 4, 0);
    IplROI* srcRoi = iplCreateROI(0, 1, 1, 3, 2);     // 6 7 8 / 10 11 12
    IplROI* dstRoi = iplCreateROI(0, 3, 2, 100, 100); // clipped to 2 x 2 by the image
    src->roi = srcRoi;
    dst->roi = dstRoi;
    // The copied area is the smaller size of the two clipped regions: the source is 3 by 2 and the
    // destination 2 by 2. So 6 7 / 10 11 land at columns 3-4 of rows 2-3, and 8 and 12 are
    // dropped.
    iplCopy(src.get(), dst.get());
    // Detached before the records are deleted below, so neither image points at a freed region.
    src->roi = dst->roi = nullptr;
    EXPECT_EQ(RowsOf(dst.get()), (std::vector<std::vector<int>>{
                                     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 6, 7}, {0, 0, 0, 10, 11}}));
    iplDeleteROI(srcRoi);
    iplDeleteROI(dstRoi);
}

TEST(IplCopy, ThreeChannelsIntoRgbaKeepAlpha)
{
    IplImagePtr bgr = MakeImage(3, 3, 2, 0);
    // A fill of 200 in every byte gives the alpha channel a value the copy must leave alone.
    IplImagePtr rgba = MakeImage(4, 3, 2, 200);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 3; ++c) {
                *At(bgr.get(), x, y, c) = static_cast<unsigned char>(10 * x + 5 * y + c);
            }
        }
    }
    iplCopy(bgr.get(), rgba.get());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(*At(rgba.get(), x, y, c), 10 * x + 5 * y + c);
            }
            EXPECT_EQ(*At(rgba.get(), x, y, 3), 200);
        }
    }
}

// Large images are copied in bands of rows: every row of the regions, and nothing else, is copied,
// with the alpha byte kept when three channels go into four.
TEST(IplCopy, LargeRegionsAreCopiedWhole)
{
    const int width = 1030, height = 997;
    IplImagePtr bgr = MakeImage(3, width, height, 0);
    IplImagePtr gray = MakeImage(1, width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            *At(gray.get(), x, y) = static_cast<unsigned char>(x * 7 + y * 13);
            for (int c = 0; c < 3; ++c) {
                *At(bgr.get(), x, y, c) = static_cast<unsigned char>(x * 3 + y * 5 + c * 101);
            }
        }
    }
    IplImagePtr rgba = MakeImage(4, width, height, 200);
    iplCopy(bgr.get(), rgba.get());
    // A gray region of all but the outer row and column, one pixel down and right.
    IplImagePtr target = MakeImage(1, width, height, 9);
    IplROI from{0, 0, 0, width - 1, height - 1};
    // This region runs off the right and bottom edges, so it is clipped to width-1 by height-1,
    // the same size as the source region; gray pixel (x, y) lands at (x+1, y+1).
    IplROI to{0, 1, 1, width, height};
    gray->roi = &from;
    target->roi = &to;
    iplCopy(gray.get(), target.get());
    gray->roi = target->roi = nullptr;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(*At(rgba.get(), x, y, c), *At(bgr.get(), x, y, c)) << x << "," << y;
            }
            ASSERT_EQ(*At(rgba.get(), x, y, 3), 200) << x << "," << y;
            // Column 0 and row 0 lie outside the destination region and keep the fill 9; for
            // example, target (1, 1) must hold gray (0, 0) = 0.
            const int expected = x == 0 || y == 0 ? 9 : *At(gray.get(), x - 1, y - 1);
            ASSERT_EQ(*At(target.get(), x, y), expected) << x << "," << y;
        }
    }
}

TEST(IplCopy, OverlappingRegionsOfOneImage)
{
    IplImagePtr image = GrayFrom({{1, 2, 3, 4, 5}});
    IplROI src{0, 0, 0, 4, 1};
    IplROI dst{0, 1, 0, 4, 1};
    // One image, two regions: attached in turn through two records over the same bytes.
    IplImage view = *image;
    image->roi = &src;
    view.roi = &dst;
    iplCopy(image.get(), &view);
    image->roi = nullptr;
    // 1 1 2 3 4 rather than 1 1 1 1 1 shows the source was read as it was before the copy.
    EXPECT_EQ(RowsOf(image.get()), (std::vector<std::vector<int>>{{1, 1, 2, 3, 4}}));
}

TEST(IplCopy, CloneCopiesPixelsAndSettingsWithoutRegion)
{
    IplImagePtr src = MakeImage(4, 3, 3, 9);
    *At(src.get(), 2, 2, 3) = 77;
    IplROI roi{0, 1, 1, 1, 1};
    src->roi = &roi;
    IplImagePtr clone(iplCloneImage(src.get()));
    src->roi = nullptr;
    ASSERT_NE(clone, nullptr);
    // The clone has a pixel buffer of its own, not shared with the source.
    EXPECT_NE(clone->imageData, src->imageData);
    EXPECT_EQ(clone->roi, nullptr);
    EXPECT_EQ(clone->widthStep, src->widthStep);
    EXPECT_EQ(clone->alphaChannel, 4);
    EXPECT_EQ(std::memcmp(clone->channelSeq, "BGRA", 4), 0);
    EXPECT_EQ(clone->borderMode[3], IPL_BORDER_REPLICATE);
    EXPECT_EQ(std::memcmp(clone->imageData, src->imageData, static_cast<size_t>(src->imageSize)), 0);
}

TEST(IplCopy, SetFillsRegionInsideImageOnly)
{
    IplImagePtr image = MakeImage(4, 4, 3, 0);
    // The region starts at column 2 and is 5 wide on a 4-wide image, so only columns 2 and 3 of
    // row 1 are set, in all four channels including alpha.
    IplROI roi{0, 2, 1, 5, 1};
    image->roi = &roi;
    iplSet(image.get(), 255);
    image->roi = nullptr;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(*At(image.get(), x, y, c), (y == 1 && x >= 2) ? 255 : 0) << x << "," << y;
            }
        }
    }
}
