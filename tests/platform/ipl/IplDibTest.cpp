/*
 * Checks iplConvertToDIBSep, which fills a BITMAPINFOHEADER and writes pixel bits as 24-bit BGR
 * rows. The rows are stored bottom row first, each padded with zero bytes to a multiple of 4, with
 * alpha dropped and gray levels repeated into all three bytes.
 */
#include "IplTestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> ToDib(IplImage* image, BITMAPINFOHEADER& header, size_t bytes)
{
    // Prefilled with 0xAA, so any byte the conversion leaves unwritten, padding included, shows in
    // the comparison.
    std::vector<unsigned char> bits(bytes, 0xAA);
    iplConvertToDIBSep(image, &header, reinterpret_cast<char*>(bits.data()), 1, 1);
    return bits;
}

} // namespace

TEST(IplConvertToDIBSep, BottomUpRowsOfBgrWithPadding)
{
    IplImagePtr image = MakeImage(4, 3, 2, 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 4; ++c) {
                *At(image.get(), x, y, c) = static_cast<unsigned char>(100 * y + 10 * x + c + 1);
            }
        }
    }
    BITMAPINFOHEADER header{};
    // 3 pixels * 3 bytes = 9, padded to 12, times 2 rows = 24 bytes.
    const std::vector<unsigned char> bits = ToDib(image.get(), header, 24);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, BI_RGB);
    EXPECT_EQ(header.biSizeImage, 24u);
    // Row length 12: 9 pixel bytes and 3 zero bytes; the image's bottom row comes first.
    const std::vector<unsigned char> expected = {
        101, 102, 103, 111, 112, 113, 121, 122, 123, 0, 0, 0, 1, 2, 3, 11, 12, 13, 21, 22, 23, 0, 0, 0,
    };
    EXPECT_EQ(bits, expected);
}

TEST(IplConvertToDIBSep, GrayAndThreeChannelSources)
{
    IplImagePtr gray = GrayFrom({{1, 2}, {3, 4}});
    BITMAPINFOHEADER header{};
    // Each gray level fills three bytes, so a row of 6 bytes pads to 8, and the bottom row (3, 4)
    // comes first.
    EXPECT_EQ(ToDib(gray.get(), header, 16),
              (std::vector<unsigned char>{3, 3, 3, 4, 4, 4, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0}));

    IplImagePtr bgr = MakeImage(3, 1, 1, 0);
    *At(bgr.get(), 0, 0, 0) = 5;
    *At(bgr.get(), 0, 0, 2) = 7;
    // Green stays 0 from the fill, and the one 3-byte pixel pads to 4.
    EXPECT_EQ(ToDib(bgr.get(), header, 4), (std::vector<unsigned char>{5, 0, 7, 0}));
    EXPECT_EQ(header.biSizeImage, 4u);
}
