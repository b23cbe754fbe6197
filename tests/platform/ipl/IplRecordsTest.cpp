/*
 * Tests image records and their helpers: header creation with row alignment and default settings,
 * plus pixel allocation, filling, reallocation, cloning and freeing. It also covers refusal of
 * unsupported layouts, per-side border modes, single-pixel access, null inputs, and the
 * IplImagePtr owner. Pixels are checked byte by byte over imageSize, so row padding is covered as
 * well as pixel bytes.
 */
#include "IplTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

TEST(IplRecords, CreationFillsEveryByteAndAlignsRows)
{
    struct Case {
        int channels, width, expectedStep;
    };
    // widthStep is channels * width rounded up to a multiple of 4: 4*3 = 12, 5 becomes 8, 4 stays
    // 4, 3*5 = 15 becomes 16, and 3*1 = 3 becomes 4.
    for (const Case c : {Case{4, 3, 12}, Case{1, 5, 8}, Case{1, 4, 4}, Case{3, 5, 16}, Case{3, 1, 4}}) {
        // Without a fill argument, every byte comes out as 255, padding included.
        IplImagePtr image = MakeImage(c.channels, c.width, 3);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->widthStep, c.expectedStep) << c.channels << "x" << c.width;
        EXPECT_EQ(image->imageSize, c.expectedStep * 3);
        for (int i = 0; i < image->imageSize; ++i) {
            ASSERT_EQ(static_cast<unsigned char>(image->imageData[i]), 255) << "byte " << i;
        }
        EXPECT_EQ(image->roi, nullptr);
    }
    IplImagePtr rgba = MakeImage(4, 2, 2);
    EXPECT_EQ(std::memcmp(rgba->channelSeq, "BGRA", 4), 0);
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(rgba->borderMode[side], IPL_BORDER_REPLICATE);
    }
}

// Large pixel buffers are allocated apart from small ones (whole pages of their own, filled in
// bands): the fill must still reach every byte, padding and the last partial page included.
TEST(IplRecords, LargeImagesAreFilledToTheLastByteAndReallocated)
{
    struct Case {
        int channels, width, height;
    };
    // Just below, at and just above 4 MB; a size that ends inside a page, with padded rows; an
    // RGBA picture of several large pages.
    const Case cases[] = {{1, 1024, 4095}, {1, 1024, 4096}, {1, 1028, 4096}, {1, 1001, 4999}, {4, 1500, 1003}};
    const auto countOf = [](const IplImage* image, unsigned char value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(image->imageData);
        return std::count(bytes, bytes + image->imageSize, value);
    };
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + "x" + std::to_string(c.width) + "x" + std::to_string(c.height));
        IplImagePtr image = MakeImage(c.channels, c.width, c.height, 255);
        ASSERT_NE(image->imageData, nullptr);
        EXPECT_EQ(image->imageSize, image->widthStep * c.height);
        EXPECT_EQ(countOf(image.get(), 255), image->imageSize);
        // Allocating again releases the pixels first; without a fill they are zero.
        iplAllocateImage(image.get(), 0, 255);
        ASSERT_NE(image->imageData, nullptr);
        EXPECT_EQ(countOf(image.get(), 0), image->imageSize);
        // Only the low byte of the fill value is used: 0x107 fills with 7.
        iplAllocateImage(image.get(), 1, 0x107);
        EXPECT_EQ(countOf(image.get(), 7), image->imageSize);
        // A clone holds the same bytes in pixels of its own.
        image->imageData[image->imageSize - 1] = 9;
        IplImagePtr clone(iplCloneImage(image.get()));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(std::memcmp(clone->imageData, image->imageData, static_cast<size_t>(image->imageSize)), 0);
        clone->imageData[0] = 1;
        // The clone's write leaves the original alone, because the buffers are separate.
        EXPECT_EQ(image->imageData[0], 7);
        // Freeing the pixels keeps the header but nulls imageData and sets imageSize to 0.
        iplDeallocateImage(image.get());
        EXPECT_EQ(image->imageData, nullptr);
        EXPECT_EQ(image->imageSize, 0);
    }
}

TEST(IplRecords, UnsupportedLayoutsAreRefused)
{
    // A 16-bit depth is refused; the other cases use IPL_DEPTH_8U.
    EXPECT_EQ(iplCreateImageHeader(4, 4, 16, "RGBA", "BGRA", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_TL, IPL_ALIGN_4BYTES,
                                   2, 2),
              nullptr);
    // Planar data order is refused.
    EXPECT_EQ(iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PLANE, IPL_ORIGIN_TL,
                                   IPL_ALIGN_4BYTES, 2, 2),
              nullptr);
    // A 70000 by 70000 picture, 4.9 billion one-byte pixels, is refused.
    EXPECT_EQ(iplCreateImageHeader(1, 0, IPL_DEPTH_8U, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_TL,
                                   IPL_ALIGN_4BYTES, 70000, 70000),
              nullptr);
}

TEST(IplRecords, BorderModeIsStoredPerSide)
{
    IplImagePtr image = MakeImage(1, 2, 2);
    // The side flags select slots: TOP sets index 0 and RIGHT sets index 3, while 1 and 2 keep the
    // replicate default.
    iplSetBorderMode(image.get(), IPL_BORDER_CONSTANT, IPL_SIDE_TOP | IPL_SIDE_RIGHT, 7);
    EXPECT_EQ(image->borderMode[0], IPL_BORDER_CONSTANT);
    EXPECT_EQ(image->borderConst[0], 7);
    EXPECT_EQ(image->borderMode[1], IPL_BORDER_REPLICATE);
    EXPECT_EQ(image->borderMode[2], IPL_BORDER_REPLICATE);
    EXPECT_EQ(image->borderMode[3], IPL_BORDER_CONSTANT);
}

TEST(IplRecords, PixelsReadAndWrittenInChannelOrder)
{
    IplImagePtr image = MakeImage(4, 3, 2);
    unsigned char in[4] = {1, 2, 3, 4};
    // Writes the four channel bytes of pixel (2, 1) in the order given.
    iplPutPixel(image.get(), 2, 1, in);
    EXPECT_EQ(*At(image.get(), 2, 1, 0), 1);
    EXPECT_EQ(*At(image.get(), 2, 1, 3), 4);
    unsigned char out[4] = {};
    iplGetPixel(image.get(), 2, 1, out);
    EXPECT_EQ(std::memcmp(in, out, 4), 0);

    // Outside the image nothing is read or written.
    unsigned char untouched[4] = {9, 9, 9, 9};
    // x = 3 is one past the last column of a 3-wide image, and x = -1 is before the first.
    iplGetPixel(image.get(), 3, 0, untouched);
    iplPutPixel(image.get(), -1, 0, in);
    EXPECT_EQ(untouched[0], 9);
}

TEST(IplRecords, NullArgumentsDoNothing)
{
    // Each call must return without touching memory; the calls with results return 0 or nullptr.
    iplAllocateImage(nullptr, 1, 0);
    iplSetBorderMode(nullptr, 0, IPL_SIDE_ALL, 0);
    iplDeallocateImage(nullptr);
    iplDeallocate(nullptr, IPL_IMAGE_ALL);
    iplSetROI(nullptr, 0, 0, 0, 1, 1);
    iplDeleteROI(nullptr);
    iplCopy(nullptr, nullptr);
    iplSet(nullptr, 0);
    EXPECT_EQ(iplCloneImage(nullptr), nullptr);
    iplGetPixel(nullptr, 0, 0, nullptr);
    iplPutPixel(nullptr, 0, 0, nullptr);
    iplWarpAffine(nullptr, nullptr, nullptr, IPL_INTER_LINEAR);
    iplResize(nullptr, nullptr, 1, 1, 1, 1, IPL_INTER_CUBIC);
    iplMedianFilter(nullptr, nullptr, 3, 3, 1, 1);
    iplBlur(nullptr, nullptr, 3, 3, 1, 1);
    EXPECT_EQ(iplFixedFilter(nullptr, nullptr, IPL_SHARPEN), 0);
    iplDilate(nullptr, nullptr, 1);
    iplErode(nullptr, nullptr, 1);
    iplNoiseGaussianInit(nullptr, 0, 0, 1);
    iplNoiseImage(nullptr, nullptr);
    iplContrastStretch(nullptr, nullptr, nullptr);
    iplComputeHisto(nullptr, nullptr);
    iplConvertToDIBSep(nullptr, nullptr, nullptr, 1, 1);

    // An image without pixels is left alone too.
    IplImagePtr header(iplCreateImageHeader(1, 0, IPL_DEPTH_8U, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL,
                                            IPL_ORIGIN_TL, IPL_ALIGN_4BYTES, 4, 4));
    IplImagePtr image = MakeImage(1, 4, 4, 1);
    iplCopy(header.get(), image.get());
    iplSet(header.get(), 0);
    // Copying from a pixel-less source leaves the destination's fill of 1 intact.
    EXPECT_EQ(*At(image.get(), 0, 0), 1);
}

TEST(IplImagePtr, OwnsOneImageAndPassesItOnWhenMoved)
{
    IplImagePtr image = MakeImage(1, 2, 2);
    IplImage* const held = image.get();
    // Moving hands over the pointer and leaves the source empty.
    IplImagePtr moved = std::move(image);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(moved.get(), held);

    // Out() frees the image held before handing over its slot; release() frees nothing.
    IplImage** slot = moved.Out();
    // Out() has freed the 2 by 2 image and handed back its slot emptied.
    EXPECT_EQ(*slot, nullptr);
    *slot = MakeImage(1, 3, 1).release();
    EXPECT_EQ(moved->width, 3);
    IplImage* const kept = moved.release();
    EXPECT_FALSE(moved);
    // After release() the caller owns the image and must free it itself.
    iplDeallocate(kept, IPL_IMAGE_ALL);
}
