#include <gtest/gtest.h>

#include <numeric>

#include "DocTestSupport.h"

namespace {

unsigned char At(const IplImage* image, int x, int y, int channel = 0)
{
    return static_cast<unsigned char>(image->imageData[y * image->widthStep + x * image->nChannels + channel]);
}

int Sum(const int table[256])
{
    return std::accumulate(table, table + 256, 0);
}

// Levels that differ per pixel and per channel: red x + 10y, green 2x + y + 40, blue 100.
cv::Vec3b Ramp(int x, int y)
{
    return cv::Vec3b(100, static_cast<uchar>(2 * x + y + 40), static_cast<uchar>(x + 10 * y));
}

class AnalysisTest : public DocTest {
protected:
    CSourceImage& Load(const std::string& file)
    {
        CPastiqDoc& d = NewDoc();
        EXPECT_EQ(d.LoadLeftImage(file), 1);
        return d.m_source1;
    }
};

} // namespace

TEST_F(AnalysisTest, StretchActsAfterTheShiftAndCompressionBeforeIt)
{
    CSourceImage& r = Load(WriteFlat("flat.png", 6, 4, 100));
    r.m_contrast[0] = 50; // red: 100 + 30 = 130, stretched to 131
    r.m_bright[0] = 30;
    r.m_contrast[1] = -20; // green: compressed to 104, then + 30 = 134
    r.m_bright[1] = 30;
    r.m_contrast[2] = 0; // blue: the identity, then + 30
    r.m_bright[2] = 30;
    int low = -5, high = -5;
    doc->SetAnalysisRegion(r, 0);
    doc->UpdateImageAnalysis(r, &low, &high);

    EXPECT_EQ(At(r.m_adjustedPlanes[0], 3, 2), 131);
    EXPECT_EQ(At(r.m_adjustedPlanes[1], 3, 2), 134);
    EXPECT_EQ(At(r.m_adjustedPlanes[2], 3, 2), 130);
    EXPECT_EQ(At(r.m_adjusted, 5, 3, 0), 130);
    EXPECT_EQ(At(r.m_adjusted, 5, 3, 1), 134);
    EXPECT_EQ(At(r.m_adjusted, 5, 3, 2), 131);
    EXPECT_EQ(r.m_hist[1][131], 24);
    EXPECT_EQ(r.m_hist[2][134], 24);
    EXPECT_EQ(r.m_hist[3][130], 24);
    // Luminance (G * 0.587 + R * 0.299) + B * 0.114 in double, truncated.
    const int luminance = static_cast<int>((134 * 0.587 + 131 * 0.299) + 130 * 0.114);
    EXPECT_EQ(r.m_hist[0][luminance], 24);
    EXPECT_EQ(low, luminance);
    EXPECT_EQ(high, luminance);
    // The region is detached again.
    EXPECT_EQ(r.m_adjusted->roi, nullptr);
    EXPECT_EQ(r.m_planes[0]->roi, nullptr);
    EXPECT_EQ(r.m_tempPlanes[2]->roi, nullptr);
}

TEST(HistogramRange, FirstAndLastLevelAboveTheThreshold)
{
    int table[256] = {};
    table[10] = 5;
    table[20] = 6;
    int low = -1, high = -1;
    CPastiqDoc::FindHistogramRange(table, 5, &low, &high);
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, 20);
    CPastiqDoc::FindHistogramRange(table, 4, &low, &high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 20);
    const int zeros[256] = {};
    low = 77, high = 88;
    CPastiqDoc::FindHistogramRange(zeros, 0, &low, &high);
    EXPECT_EQ(low, 77);
    EXPECT_EQ(high, 88);
}

TEST_F(AnalysisTest, HistogramsCountTheRegionClippedToTheImage)
{
    CSourceImage& r = Load(WriteImage("ramp.png", 20, 24, Ramp));
    doc->SetAnalysisRegion(r, 0);
    doc->ApplyAnalysisRegion(r, 0);
    doc->ApplyAdjustments(r);

    const struct {
        int x, y, w, h, pixels;
    } regions[] = {
        {3, 2, 5, 20, 100},  // a seam strip 5 wide and 20 high
        {17, 20, 5, 20, 12}, // partly outside: 3 x 4 pixels inside
        {-2, -3, 4, 5, 4},
    };
    for (const auto& g : regions) {
        iplSetROI(r.m_roi, 0, g.x, g.y, g.w, g.h);
        doc->ComputeHistograms(r);
        for (int t = 0; t < 4; t++)
            EXPECT_EQ(Sum(r.m_hist[t]), g.pixels) << "table " << t << " region " << g.x << "," << g.y;
    }
    EXPECT_EQ(r.m_hist[3][100], 4) << "blue is 100 everywhere";
    EXPECT_EQ(r.m_hist[1][0], 1) << "red x + 10y is 0 only at (0, 0)";

    // A region wholly outside the image leaves the histograms as they were.
    iplSetROI(r.m_roi, 0, 20, 0, 5, 20);
    doc->ComputeHistograms(r);
    EXPECT_EQ(Sum(r.m_hist[0]), 4);
    int low = -1, high = -1;
    doc->UpdateChannelAnalysis(r, 1, 0, &low, &high);
    EXPECT_EQ(low, -1);
    EXPECT_EQ(high, -1);
}

TEST_F(AnalysisTest, AnAdjustmentThenAStripHistogramLeaveTheRegionWhereTheViewExpectsIt)
{
    CSourceImage& r = Load(WriteImage("ramp.png", 20, 24, Ramp));
    doc->SetAnalysisRegion(r, 0); // as the view's adjustment code
    doc->ApplyAnalysisRegion(r, 0);
    doc->ApplyAdjustments(r);
    iplSetROI(r.m_roi, 0, 14, 4, 5, 20); // then the histogram code on the seam strip
    doc->ComputeHistograms(r);

    EXPECT_EQ(r.m_adjusted->roi, r.m_roi);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(r.m_planes[c]->roi, r.m_roi);
        EXPECT_EQ(r.m_tempPlanes[c]->roi, r.m_roi);
        EXPECT_EQ(r.m_adjustedPlanes[c]->roi, nullptr);
    }
    EXPECT_EQ(r.m_gray->roi, nullptr);
    EXPECT_EQ(r.m_working->roi, nullptr);
    EXPECT_EQ(r.m_roi->xOffset, 14);
    EXPECT_EQ(r.m_roi->width, 5);
    EXPECT_EQ(Sum(r.m_hist[2]), 100);
}

TEST_F(AnalysisTest, AChannelAnalysisChangesOnlyThatChannelInsideTheStrip)
{
    CSourceImage& r = Load(WriteImage("ramp.png", 20, 24, Ramp));
    int low = 0, high = 0;
    doc->SetAnalysisRegion(r, 0);
    doc->UpdateImageAnalysis(r, &low, &high); // adjusted = working everywhere

    r.m_bright[1] = 20;
    r.m_bright[0] = 50; // not the channel analysed: stays unapplied
    iplSetROI(r.m_roi, 0, 2, 3, 4, 5);
    low = high = -1;
    doc->UpdateChannelAnalysis(r, 1, 0, &low, &high);

    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 20; x++) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            const cv::Vec3b v = Ramp(x, y);
            ASSERT_EQ(At(r.m_adjustedPlanes[1], x, y), inside ? v[1] + 20 : v[1]) << x << "," << y;
            ASSERT_EQ(At(r.m_adjustedPlanes[0], x, y), v[2]);
            ASSERT_EQ(At(r.m_adjusted, x, y, 1), v[1]) << "the adjusted image is not merged";
        }
    EXPECT_EQ(Sum(r.m_hist[2]), 20);
    EXPECT_EQ(low, 2 * 2 + 3 + 40 + 20);
    EXPECT_EQ(high, 2 * 5 + 7 + 40 + 20);
    EXPECT_EQ(r.m_adjustedPlanes[1]->roi, nullptr);
    EXPECT_EQ(r.m_planes[1]->roi, nullptr);

    // With a threshold the range takes only levels counted more often than it.
    int counts[256] = {};
    for (int y = 3; y < 8; y++)
        for (int x = 2; x < 6; x++)
            counts[2 * x + y + 40 + 20]++;
    const int threshold = 2;
    int expectLow = -1, expectHigh = -1;
    for (int k = 0; k < 256; k++)
        if (counts[k] > threshold) {
            expectLow = expectLow < 0 ? k : expectLow;
            expectHigh = k;
        }
    ASSERT_GT(expectLow, 67);
    low = high = -1;
    doc->UpdateChannelAnalysis(r, 1, threshold, &low, &high);
    EXPECT_EQ(low, expectLow);
    EXPECT_EQ(high, expectHigh);
}

TEST_F(AnalysisTest, EveryOperationWaitsForAWorkingImage)
{
    CPastiqDoc& d = NewDoc();
    CSourceImage& r = d.m_source2;
    r.m_hist[0][3] = 9;
    int low = 11, high = 12;
    d.SetAnalysisRegion(r, 0);
    d.ApplyAnalysisRegion(r, 0);
    d.ApplyAdjustments(r);
    d.ComputeHistograms(r);
    d.GetLuminanceRange(r, &low, &high);
    d.AdjustChannel(r, 0, 0, &low, &high);
    d.UpdateImageAnalysis(r, &low, &high);
    d.UpdateChannelAnalysis(r, 2, 0, &low, &high);
    EXPECT_EQ(low, 11);
    EXPECT_EQ(high, 12);
    EXPECT_EQ(r.m_hist[0][3], 9);
    EXPECT_EQ(r.m_roi->width, 100);
}

TEST_F(AnalysisTest, CountsTakenThroughTheAdjustmentTableAreWhatAdjustingAndCountingFind)
{
    // Red holds the levels 0..255 row by row and then 0..127 again, so each level below 128 is
    // counted twice and each other once; green x + 10y, blue 100.
    CSourceImage& r = Load(WriteImage("levels.png", 16, 24, [](int x, int y) {
        const int i = x + 16 * y;
        return cv::Vec3b(100, static_cast<uchar>(x + 10 * y), static_cast<uchar>(i % 256));
    }));
    int counts[256] = {};
    doc->SetAnalysisRegion(r, 0);
    doc->CountChannelLevels(r, 0, counts);
    for (int v = 0; v < 256; v++)
        ASSERT_EQ(counts[v], v < 128 ? 2 : 1) << v;

    // Inside a strip the unadjusted counts are those of a measurement with no adjustment, and the
    // region is left detached.
    doc->ApplyAnalysisRegion(r, 0);
    iplSetROI(r.m_roi, 0, 3, 5, 4, 6);
    int strip[256] = {};
    doc->CountChannelLevels(r, 1, strip);
    EXPECT_EQ(r.m_planes[1]->roi, nullptr);
    EXPECT_EQ(r.m_adjusted->roi, nullptr);
    int low = -1, high = -1;
    doc->UpdateChannelAnalysis(r, 1, 0, &low, &high);
    EXPECT_TRUE(std::equal(strip, strip + 256, r.m_hist[2]));
    EXPECT_EQ(Sum(strip), 24);

    // Every contrast and brightness from -255 to 255, and some beyond, that the fit's steps may
    // reach: each level becomes what adjusting the plane makes of it, and the counts taken
    // through that table are the adjusted plane's histogram.
    std::vector<int> values;
    for (int v = -255; v <= 255; v++)
        values.push_back(v);
    for (int v : {256, 300, 511, 1000, 100000})
        values.insert(values.end(), {v, -v});
    doc->SetAnalysisRegion(r, 0);
    for (int k : values)
        for (int b : values) {
            r.m_contrast[0] = k;
            r.m_bright[0] = b;
            doc->UpdateChannelAnalysis(r, 0, 0, &low, &high);
            const std::array<BYTE, 256> levels = CPastiqDoc::ChannelLevels(k, b);
            for (int v = 0; v < 256; v++)
                ASSERT_EQ(At(r.m_adjustedPlanes[0], v % 16, v / 16), levels[static_cast<size_t>(v)])
                    << "level " << v << ", contrast " << k << ", brightness " << b;
            int adjusted[256];
            CPastiqDoc::AdjustCounts(counts, k, b, adjusted);
            ASSERT_TRUE(std::equal(adjusted, adjusted + 256, r.m_hist[1]))
                << "contrast " << k << ", brightness " << b;
        }
}
