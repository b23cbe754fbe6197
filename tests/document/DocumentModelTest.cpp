/*
 * Checks the document's own state with no view attached: the values a new document starts with,
 * how the profile's settings are read once and held to their ranges, what a source image's Reset
 * keeps and what it drops, and how the gap between the two images follows from the offset and the
 * two trims. Every test gets its document from NewDoc, so each one reads the fixture's own
 * profile.
 */
#include <gtest/gtest.h>

#include "DocTestSupport.h"
#include "document/CSourceImage.h"
#include "document/CSurfPt.h"
#include "platform/afx/Profile.h"

TEST_F(DocTest, ANewDocumentHasTheDefaults)
{
    CPastiqDoc& d = NewDoc();
    EXPECT_EQ(d.m_sysStep, 1);
    EXPECT_EQ(d.m_sysHaba, 5);
    EXPECT_EQ(d.m_sysGosa, 0);
    EXPECT_EQ(d.m_sysLoad, 0);
    EXPECT_EQ(d.m_sysFitting, 0);
    EXPECT_EQ(d.m_margin, 20);
    EXPECT_EQ(d.m_showTeaching, 1);
    EXPECT_EQ(d.m_teachMode, TEACH_NONE);
    EXPECT_EQ(d.m_moveX, 0);
    EXPECT_EQ(d.m_moveY, 0);
    EXPECT_EQ(d.m_trim1, 0);
    EXPECT_EQ(d.m_trim2, 0);
    // -1 stands for a mark that is not set yet.
    EXPECT_EQ(d.m_resize1[0], -1);
    EXPECT_EQ(d.m_resize1[1], -1);
    EXPECT_EQ(d.m_resize2[0], -1);
    EXPECT_EQ(d.m_resize2[1], -1);
    EXPECT_EQ(d.m_composite, nullptr);
    EXPECT_EQ(d.m_currentBorder, nullptr);
    EXPECT_EQ(d.m_gapFillThread, nullptr);
    EXPECT_EQ(d.m_gapFillParam.m_dst, nullptr);
    EXPECT_EQ(d.m_gapFillParam.m_src, nullptr);
    EXPECT_TRUE(d.m_gapFillParam.m_borders.IsEmpty());

    // The histogram table: 257 keys 0..256, so bin i counts the level i.
    EXPECT_EQ(d.m_histLutPtr, &d.m_histLut);
    ASSERT_EQ(d.m_histLut.num, 257);
    for (int i = 0; i <= 256; i++)
        ASSERT_EQ(d.m_histLut.key[i], i);
    EXPECT_NE(d.m_histLut.value, nullptr);
    EXPECT_EQ(d.m_histLut.factor, nullptr);
    EXPECT_EQ(d.m_histLut.interpolateType, 0);

    // Both source images start alike: no file, scale 1, and a 100 x 100 region of interest over
    // every channel (coi 0), all before any picture is loaded.
    for (const CSourceImage* r : {&d.m_source1, &d.m_source2}) {
        EXPECT_TRUE(r->m_file.IsEmpty());
        EXPECT_EQ(r->m_scale, 1.0);
        EXPECT_EQ(r->m_loaded, nullptr);
        ASSERT_NE(r->m_roi, nullptr);
        EXPECT_EQ(r->m_roi->coi, 0);
        EXPECT_EQ(r->m_roi->width, 100);
        EXPECT_EQ(r->m_roi->height, 100);
        EXPECT_EQ(r->m_picture.m_width, 100);
        EXPECT_TRUE(r->m_keypoints.IsEmpty());
    }
    const CSurfPt point;
    EXPECT_EQ(point.m_pt, CPoint(0, 0));
}

TEST_F(DocTest, TheSettingsAreReadFromTheProfileOnceAtConstruction)
{
    WriteProfileInt("Settings", "sys_step", 7);
    WriteProfileInt("Settings", "sys_haba", 12);
    WriteProfileInt("Settings", "sys_gosa", 30);
    WriteProfileInt("Settings", "sys_load", 1);
    WriteProfileInt("Settings", "sys_fitting", 1);
    CPastiqDoc& d = NewDoc();
    // This is written after construction, but the document still holds 12, so the profile is read
    // only once.
    WriteProfileInt("Settings", "sys_haba", 99);
    EXPECT_EQ(d.m_sysStep, 7);
    EXPECT_EQ(d.m_sysHaba, 12);
    EXPECT_EQ(d.m_sysGosa, 30);
    EXPECT_EQ(d.m_sysLoad, 1);
    EXPECT_EQ(d.m_sysFitting, 1);
}

TEST_F(DocTest, SettingsOutsideTheSettingsPagesRangesReadAsTheirDefaults)
{
    // The profile file as a user or another program may leave it: each setting is held to what the
    // settings page accepts (step 1-999, width 1-100, noise 0-200), otherwise it is its default.
    struct Case {
        const char* step;
        const char* haba;
        const char* gosa;
        int sysStep, sysHaba, sysGosa;
    };
    // "1000", "101" and "201" are each one past the top of their range, and "0", "0" and "-1" are
    // one below the bottom, so all of them fall back. "1e3" would give 1 from its leading digit,
    // yet it reads as 5, so the whole text must be a number. The last two rows show that both ends
    // of each range are accepted.
    const Case cases[] = {
        {"-2147483648", "-2147483648", "-2147483648", 1, 5, 0},
        {"2147483647", "2147483647", "2147483647", 1, 5, 0},
        {"99999999999", "1e3", "text", 1, 5, 0},
        {"0", "0", "-1", 1, 5, 0},
        {"1000", "101", "201", 1, 5, 0},
        {"1", "1", "0", 1, 1, 0},
        {"999", "100", "200", 999, 100, 200},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // A file of its own per case, so that nothing cached of the previous one is read.
        const std::string profile = WriteFile("p" + std::to_string(n++) + ".conf",
                                              std::string("[Settings]\nsys_step=") + c.step +
                                                  "\nsys_haba=" + c.haba + "\nsys_gosa=" + c.gosa + "\n");
        SetProfilePath(profile.c_str());
        CPastiqDoc& d = NewDoc();
        EXPECT_EQ(d.m_sysStep, c.sysStep);
        EXPECT_EQ(d.m_sysHaba, c.sysHaba);
        EXPECT_EQ(d.m_sysGosa, c.sysGosa);
    }
}

TEST_F(DocTest, ResetKeepsWhatDescribesTheImageAndDropsWhatIsDerived)
{
    CPastiqDoc& d = NewDoc();
    CSourceImage& r = d.m_source1;

    // Never loaded: only the histograms (already zero) change.
    r.Reset();
    EXPECT_EQ(r.m_loaded, nullptr);
    EXPECT_EQ(r.m_working, nullptr);

    // A real load makes every derived image exist, so the checks below show that Reset dropped
    // them.
    r.m_file = WriteFlat("a.png", 40, 30);
    ASSERT_EQ(d.LoadLeftImage(r.m_file), 1);
    r.m_contrast[1] = 5;
    r.m_bright[2] = -8;
    r.m_histAtSeam = 1;
    r.m_hist[2][17] = 4;
    // Added by hand: Reset must leave the keypoint list as it is, with a count of 1.
    auto* point = new CSurfPt;
    r.m_keypoints.AddTail(point);
    // Kept to compare pointers: Reset must keep the very same loaded image and region.
    IplImage* loaded = r.m_loaded;
    const IplROI* roi = r.m_roi;

    r.Reset();
    EXPECT_EQ(r.m_loaded, loaded);
    EXPECT_EQ(r.m_roi, roi);
    EXPECT_EQ(r.m_keypoints.GetCount(), 1);
    EXPECT_EQ(r.m_contrast[1], 5);
    EXPECT_EQ(r.m_bright[2], -8);
    EXPECT_EQ(r.m_histAtSeam, 1);
    EXPECT_EQ(r.m_scale, 1.0);
    EXPECT_FALSE(r.m_file.IsEmpty());
    // The histogram bins are zeroed, while the contrast and brightness that shaped them stay.
    EXPECT_EQ(r.m_hist[2][17], 0);
    EXPECT_EQ(r.m_working, nullptr);
    EXPECT_EQ(r.m_adjusted, nullptr);
    EXPECT_EQ(r.m_gray, nullptr);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(r.m_planes[c], nullptr);
        EXPECT_EQ(r.m_adjustedPlanes[c], nullptr);
        EXPECT_EQ(r.m_tempPlanes[c], nullptr);
    }
    EXPECT_EQ(r.m_picture.m_bits, nullptr);
}

TEST_F(DocTest, TheGapLiesBetweenImage1sLastKeptColumnAndImage2sFirst)
{
    CPastiqDoc& d = NewDoc();
    // Only the width matters to the gap: 100 columns make 99 image 1's last column.
    d.m_imageFunc.CreateRgbaImage(&d.m_source1.m_working, 100, 2);
    const struct {
        int moveX, trim1, trim2;
        GapGeometry expected;
    } cases[] = {
        {0, 0, 0, {99, 100, 0}}, {10, 0, 0, {99, 110, 10}}, {0, 3, 0, {96, 100, 3}},
        {0, 0, 4, {99, 104, 4}}, {5, 3, 4, {96, 109, 12}},
    };
    // In every case m = 99 - TRIM1, o = 100 + MOVEX + TRIM2 and band = o - m - 1. For 5, 3, 4 that
    // gives m 96, o 109 and band 109 - 96 - 1 = 12.
    for (const auto& c : cases) {
        d.m_moveX = c.moveX;
        d.m_trim1 = c.trim1;
        d.m_trim2 = c.trim2;
        const GapGeometry gap = d.GetGapGeometry();
        EXPECT_EQ(gap, c.expected) << "MOVEX " << c.moveX << ", TRIM1 " << c.trim1 << ", TRIM2 " << c.trim2
                                   << ": m " << gap.m << ", o " << gap.o << ", band " << gap.band;
    }
}
