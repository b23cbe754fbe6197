/*
 * Tests Gaussian noise. iplNoiseGaussianInit fills an IplNoiseParam from a seed, mean and
 * deviation, and iplNoiseImage adds noise from it to the image's region. Noisy builds a 40 by 30
 * image of one level, attaches the optional region only for the call and returns the result. Mean
 * averages channel 0 over the whole image.
 */
#include "IplTestImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

IplImagePtr Noisy(int channels, int level, unsigned int seed, int mean, int stDev, IplROI* roi = nullptr)
{
    IplImagePtr image = MakeImage(channels, 40, 30, level);
    IplNoiseParam param;
    iplNoiseGaussianInit(&param, seed, mean, stDev);
    image->roi = roi;
    iplNoiseImage(image.get(), &param);
    image->roi = nullptr;
    return image;
}

double Mean(IplImage* image)
{
    double sum = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            sum += *At(image, x, y);
        }
    }
    return sum / (image->width * image->height);
}

} // namespace

TEST(IplNoise, SameSeedSameNoise)
{
    IplImagePtr a = Noisy(1, 128, 0, -5, 5);
    IplImagePtr b = Noisy(1, 128, 0, -5, 5);
    IplImagePtr c = Noisy(1, 128, 1, -5, 5);
    EXPECT_EQ(std::memcmp(a->imageData, b->imageData, static_cast<size_t>(a->imageSize)), 0);
    EXPECT_NE(std::memcmp(a->imageData, c->imageData, static_cast<size_t>(a->imageSize)), 0);
    // Level 128 plus mean -5 is 123; over 1200 pixels the average stays within 0.6 of it.
    EXPECT_NEAR(Mean(a.get()), 123.0, 0.6);
}

TEST(IplNoise, MeanAndSaturation)
{
    // Without deviation the mean alone is added.
    EXPECT_EQ(RowsOf(Noisy(1, 128, 0, -5, 0).get()), RowsOf(MakeImage(1, 40, 30, 123).get()));
    // Near black the noise saturates at 0 instead of wrapping round to bright levels.
    IplImagePtr dark = Noisy(1, 2, 0, -5, 5);
    for (const auto& row : RowsOf(dark.get())) {
        for (int v : row) {
            // Level 2 with mean -5 pushes most samples below 0; they clamp to 0, so none can land
            // in the wrapped range near 255.
            ASSERT_LT(v, 40);
        }
    }
    EXPECT_GT(Mean(dark.get()), 0.0);
}

TEST(IplNoise, OnlyTheRegionsColourChannels)
{
    IplROI roi{0, 10, 5, 20, 10};
    IplImagePtr image = Noisy(4, 128, 0, 0, 20, &roi);
    int changed = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The region spans columns 10-29 and rows 5-14.
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 15;
            // Alpha is never touched, inside the region or out.
            EXPECT_EQ(*At(image.get(), x, y, 3), 128);
            for (int c = 0; c < 3; ++c) {
                if (!inside) {
                    EXPECT_EQ(*At(image.get(), x, y, c), 128);
                }
                changed += *At(image.get(), x, y, c) != 128;
            }
        }
    }
    EXPECT_GT(changed, 500); // of the 600 colour bytes in the region
}
