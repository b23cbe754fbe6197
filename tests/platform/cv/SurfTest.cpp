/*
 * Checks the detector on synthetic gray planes made of Gaussian blobs and textures. It should find
 * each blob at its centre with a size that grows with the blob, and give dark blobs the opposite
 * Laplacian sign. The threshold must act on the byte gray scale, and blob-free planes must give
 * nothing. Keypoints must follow shifts and transposition exactly, repeat across runs, treat a
 * region as a plane of its own, and come back empty for refused input. Detect runs the detector
 * and checks its count against the list it fills; Near and ExpectSameKeypoints compare keypoints
 * by position or by index.
 */
#include "platform/cv/Surf.h"
#include "platform/ipl/IplTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One Gaussian added to the background: centre in pixels, and sigma its standard deviation in
// pixels.
struct Blob {
    double x;
    double y;
    double sigma;
    double amplitude; // added to the background; negative for a dark blob
};

// A gray plane of the given background with Gaussian blobs added (rounded, clamped to 0..255).
IplImagePtr BlobPlane(int width, int height, int background, const std::vector<Blob>& blobs)
{
    IplImagePtr plane = MakeImage(1, width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double v = background;
            for (const Blob& b : blobs) {
                const double d2 = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
                // Every blob contributes at every pixel, so overlapping blobs add. The sum is
                // rounded half away from zero before clamping.
                v += b.amplitude * std::exp(-d2 / (2.0 * b.sigma * b.sigma));
            }
            *At(plane.get(), x, y) = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    return plane;
}

// Passes no mask, since a non-null mask is refused (see RefusedInputsGiveAnEmptyList).
std::vector<CvSURFPoint> Detect(const IplImage* plane, CvSURFParams params = cvSURFParams(500.0, 1))
{
    std::vector<CvSURFPoint> keypoints;
    const int count = cvExtractSURF(plane, nullptr, keypoints, params);
    EXPECT_EQ(count, static_cast<int>(keypoints.size()));
    return keypoints;
}

// The keypoint nearest to (x, y), or null when there is none within `radius`.
const CvSURFPoint* Near(const std::vector<CvSURFPoint>& keypoints, double x, double y, double radius)
{
    // Starting at radius and comparing with <= keeps a keypoint lying exactly at the radius, and
    // among equally near keypoints the last one wins. The result points into keypoints and is
    // valid only as long as that vector is.
    const CvSURFPoint* best = nullptr;
    double bestDistance = radius;
    for (const CvSURFPoint& k : keypoints) {
        const double d = std::hypot(k.pt.x - x, k.pt.y - y);
        if (d <= bestDistance) {
            best = &k;
            bestDistance = d;
        }
    }
    return best;
}

// Five bright blobs with sigma rising from 3 to 20, so the size test can require growth in this
// order. Their centres lie off the pixel grid, which exercises the fit.
const std::vector<Blob> kBlobs = {{80.3, 70.6, 3.0, 200.0},
                                  {221.2, 79.5, 6.0, 200.0},
                                  {100.0, 200.0, 9.0, 200.0},
                                  {301.0, 192.8, 12.0, 200.0},
                                  {430.4, 170.6, 20.0, 200.0}};

void ExpectSameKeypoints(const std::vector<CvSURFPoint>& a, const std::vector<CvSURFPoint>& b, float dx, float dy)
{
    // Lists are compared index by index, so their order must match as well. The shift is added in
    // float and compared exactly.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].pt.x + dx, b[i].pt.x);
        EXPECT_EQ(a[i].pt.y + dy, b[i].pt.y);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].laplacian, b[i].laplacian);
        EXPECT_EQ(a[i].hessian, b[i].hessian);
    }
}

} // namespace

TEST(Surf, FindsBlobsAtTheirCentresWithSizesGrowingWithTheirRadius)
{
    IplImagePtr plane = BlobPlane(560, 360, 20, kBlobs);
    const std::vector<CvSURFPoint> keypoints = Detect(plane.get());
    // Expects exactly one keypoint per blob; the flat background gives none.
    EXPECT_EQ(keypoints.size(), kBlobs.size());
    int previousSize = 0;
    for (const Blob& b : kBlobs) {
        SCOPED_TRACE(b.sigma);
        const CvSURFPoint* k = Near(keypoints, b.x, b.y, 0.25);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->laplacian, -1); // bright on dark
        EXPECT_GT(k->hessian, 500.0f);
        EXPECT_GT(k->size, previousSize);
        previousSize = k->size;
        // The responding filter grows in proportion to the blob, whatever octave finds it.
        EXPECT_NEAR(k->size / b.sigma, 5.3, 0.4);
    }
}

TEST(Surf, DarkBlobsGiveTheSameKeypointsWithOppositeLaplacian)
{
    IplImagePtr bright = BlobPlane(560, 360, 20, kBlobs);
    std::vector<Blob> dark = kBlobs;
    for (Blob& b : dark) {
        b.amplitude = -b.amplitude;
    }
    // A background of 235 = 255 - 20 with negated amplitudes mirrors the bright plane in gray
    // level, up to rounding. Negating a picture negates every box response, which leaves the
    // determinant unchanged and flips the trace. Positions and sizes must therefore match, and
    // only the sign may differ.
    IplImagePtr inverted = BlobPlane(560, 360, 235, dark);
    const std::vector<CvSURFPoint> a = Detect(bright.get());
    const std::vector<CvSURFPoint> b = Detect(inverted.get());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].pt.x, b[i].pt.x);
        EXPECT_EQ(a[i].pt.y, b[i].pt.y);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(b[i].laplacian, 1);
    }
}

TEST(Surf, ThresholdIsOnTheScaleOfByteGrayLevels)
{
    // Peak determinants grow with the square of the contrast: a blob of contrast 60 clears 500,
    // one of contrast 15 does not, but clears 100.
    IplImagePtr plane = BlobPlane(300, 200, 100, {{80.0, 100.0, 6.0, 60.0}, {220.0, 100.0, 6.0, 15.0}});
    const std::vector<CvSURFPoint> strict = Detect(plane.get());
    EXPECT_NE(Near(strict, 80.0, 100.0, 1.0), nullptr);
    EXPECT_EQ(Near(strict, 220.0, 100.0, 1.0), nullptr);
    const std::vector<CvSURFPoint> loose = Detect(plane.get(), cvSURFParams(100.0, 1));
    EXPECT_NE(Near(loose, 220.0, 100.0, 1.0), nullptr);
}

TEST(Surf, PlanesWithoutBlobsGiveNone)
{
    const std::vector<IplImagePtr> planes = [] {
        std::vector<IplImagePtr> p;
        // Flat planes at black, mid-gray and white, plus a ramp x + y whose largest value, 247,
        // still fits a byte.
        p.push_back(MakeImage(1, 140, 110, 0));
        p.push_back(MakeImage(1, 140, 110, 128));
        p.push_back(MakeImage(1, 140, 110, 255));
        // Second derivatives of a plane are zero at every scale.
        IplImagePtr ramp = MakeImage(1, 140, 110, 0);
        for (int y = 0; y < 110; ++y) {
            for (int x = 0; x < 140; ++x) {
                *At(ramp.get(), x, y) = static_cast<unsigned char>(x + y);
            }
        }
        p.push_back(std::move(ramp));
        return p;
    }();
    for (const IplImagePtr& plane : planes) {
        // Pre-filled, so the test also checks that the list is cleared rather than appended to.
        std::vector<CvSURFPoint> keypoints(3);
        EXPECT_EQ(cvExtractSURF(plane.get(), nullptr, keypoints, cvSURFParams(500.0, 1)), 0);
        EXPECT_TRUE(keypoints.empty());
    }
}

TEST(Surf, MovingThePictureMovesTheKeypointsExactly)
{
    // Octave 0 alone samples every column, so any shift must give the same responses; with every
    // octave a shift by a multiple of the largest sampling step (8) must.
    struct Case {
        int shift;
        int octaves;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{8, 4}, Case{16, 4}}) {
        SCOPED_TRACE(c.shift);
        std::vector<Blob> moved = kBlobs;
        for (Blob& b : moved) {
            b.x += c.shift;
            b.y += c.shift;
        }
        CvSURFParams params = cvSURFParams(500.0, 1);
        params.nOctaves = c.octaves;
        // The planes are 20 pixels larger than in the other tests, so blobs moved by up to 16 keep
        // a margin.
        const std::vector<CvSURFPoint> original = Detect(BlobPlane(580, 380, 20, kBlobs).get(), params);
        const std::vector<CvSURFPoint> shifted = Detect(BlobPlane(580, 380, 20, moved).get(), params);
        ASSERT_FALSE(original.empty());
        ExpectSameKeypoints(original, shifted, static_cast<float>(c.shift), static_cast<float>(c.shift));
    }
}

// A textured plane with keypoints of every size: repeatable blobs of random place, radius and
// contrast on slow waves.
IplImagePtr Texture(int width, int height)
{
    // A fixed-seed linear congruential generator makes the texture the same on every run.
    // next(range) takes the bits from 16 up, reduced modulo range.
    unsigned state = 12345;
    auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(range));
    };
    std::vector<Blob> blobs;
    // Draws one blob per 800 pixels (84 on 260 x 260), with centres to a tenth of a pixel, sigma
    // 1.5 to 11.4 and amplitude -80 to 79.
    for (int i = 0; i < width * height / 800; ++i) {
        blobs.push_back({next(width * 10) / 10.0, next(height * 10) / 10.0, 1.5 + next(100) / 10.0,
                         static_cast<double>(next(160) - 80)});
    }
    IplImagePtr plane = BlobPlane(width, height, 128, blobs);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Adds waves of up to 30 gray levels; the sum is clamped to 0 .. 255 and truncated
            // back to a byte.
            const double wave = 30 * std::sin(x * 0.11) * std::cos(y * 0.07);
            *At(plane.get(), x,
                y) = static_cast<unsigned char>(std::clamp(*At(plane.get(), x, y) + wave, 0.0, 255.0));
        }
    }
    return plane;
}

TEST(Surf, TransposingThePictureTransposesTheKeypoints)
{
    // Columns and rows are read by different code (whole vectors of columns, single rows), so any
    // slip in one of them breaks the symmetry.
    IplImagePtr plane = Texture(260, 260);
    IplImagePtr transposed = MakeImage(1, 260, 260, 0);
    for (int y = 0; y < 260; ++y) {
        for (int x = 0; x < 260; ++x) {
            *At(transposed.get(), y, x) = *At(plane.get(), x, y);
        }
    }
    const std::vector<CvSURFPoint> a = Detect(plane.get());
    const std::vector<CvSURFPoint> b = Detect(transposed.get());
    // Sizes below 27 and above 51 must both appear, so the symmetry is tested with small and large
    // filters alike.
    ASSERT_GT(std::count_if(a.begin(), a.end(), [](const CvSURFPoint& k) { return k.size < 27; }), 5);
    ASSERT_GT(std::count_if(a.begin(), a.end(), [](const CvSURFPoint& k) { return k.size > 51; }), 3);
    // Transposition reorders the list, so each keypoint is looked up at its swapped position
    // instead of by index.
    ASSERT_EQ(a.size(), b.size());
    for (const CvSURFPoint& k : a) {
        const CvSURFPoint* t = Near(b, k.pt.y, k.pt.x, 1e-3);
        ASSERT_NE(t, nullptr) << k.pt.x << ", " << k.pt.y;
        EXPECT_EQ(t->size, k.size);
        EXPECT_EQ(t->laplacian, k.laplacian);
        EXPECT_EQ(t->hessian, k.hessian);
    }
}

TEST(Surf, RepeatedRunsGiveTheSameList)
{
    IplImagePtr plane = Texture(333, 251);
    const std::vector<CvSURFPoint> first = Detect(plane.get());
    // More than ten keypoints keep the comparison meaningful; the two runs must agree in order and
    // in every compared field.
    ASSERT_GT(first.size(), 10u);
    ExpectSameKeypoints(first, Detect(plane.get()), 0.0f, 0.0f);
}

TEST(Surf, RegionIsSearchedAsAPlaneOfItsOwn)
{
    IplImagePtr alone = BlobPlane(560, 360, 20, kBlobs);
    std::vector<Blob> inside = kBlobs;
    for (Blob& b : inside) {
        b.x += 13;
        b.y += 7;
    }
    // The same picture inside a larger plane whose surroundings hold blobs of their own.
    inside.push_back({5.0, 5.0, 4.0, 200.0});
    // Blobs at (5, 5) and (590, 370) lie outside the region, which spans x 13 .. 572 and y 7 ..
    // 366. A detector reading past the region's edges would see them.
    inside.push_back({590.0, 370.0, 4.0, 200.0});
    IplImagePtr larger = BlobPlane(610, 390, 20, inside);
    // Channel 0, offset (13, 7), and 560 x 360, the standalone plane's size.
    IplROI roi{0, 13, 7, 560, 360};
    // Restore the region's own border pixels so that it equals the standalone plane exactly.
    for (int y = 0; y < 360; ++y) {
        for (int x = 0; x < 560; ++x) {
            *At(larger.get(), x + 13, y + 7) = *At(alone.get(), x, y);
        }
    }
    larger->roi = &roi;
    const std::vector<CvSURFPoint> viaRegion = Detect(larger.get());
    larger->roi = nullptr;
    // Zero offsets, because keypoints are expected in coordinates relative to the region's corner
    // and in the same order.
    ExpectSameKeypoints(Detect(alone.get()), viaRegion, 0.0f, 0.0f);
}

TEST(Surf, RefusedInputsGiveAnEmptyList)
{
    IplImagePtr plane = BlobPlane(120, 120, 20, {{60.0, 60.0, 4.0, 200.0}});
    IplImagePtr color = MakeImage(3, 120, 120, 0);
    // 22 x 22 is too small for any maximum: octave 0's third filter (lobe 7, reach 10) fits only
    // at samples 10 and 11, too few for a sample with a neighbour on each side.
    IplImagePtr tiny = BlobPlane(22, 22, 20, {{11.0, 11.0, 2.0, 200.0}});
    IplImagePtr single = MakeImage(1, 1, 1, 0);
    CvSURFParams noLayers = cvSURFParams(500.0, 1);
    // With no layers, only the two neighbour layers remain, and neither can be a maximum.
    noLayers.nOctaveLayers = 0;
    struct Case {
        const char* what;
        const IplImage* image;
        const IplImage* mask;
        CvSURFParams params;
    };
    const CvSURFParams standard = cvSURFParams(500.0, 1);
    // The base plane does give keypoints, so the empty results below come from the refusal, not
    // from the picture.
    ASSERT_FALSE(Detect(plane.get()).empty());
    for (const Case& c :
         {Case{"mask", plane.get(), plane.get(), standard}, Case{"null", nullptr, nullptr, standard},
          Case{"3 channels", color.get(), nullptr, standard},
          Case{"smaller than the smallest search", tiny.get(), nullptr, standard},
          Case{"one pixel", single.get(), nullptr, standard}, Case{"no layers", plane.get(), nullptr, noLayers}}) {
        SCOPED_TRACE(c.what);
        // Pre-filled to check that each refusal clears the list.
        std::vector<CvSURFPoint> keypoints(2);
        EXPECT_EQ(cvExtractSURF(c.image, c.mask, keypoints, c.params), 0);
        EXPECT_TRUE(keypoints.empty());
    }
}

TEST(Surf, DefaultParameters)
{
    const CvSURFParams p = cvSURFParams(500.0, 1);
    EXPECT_EQ(p.hessianThreshold, 500.0);
    EXPECT_EQ(p.extended, 1);
    EXPECT_EQ(p.nOctaves, 4);
    EXPECT_EQ(p.nOctaveLayers, 2);
}
