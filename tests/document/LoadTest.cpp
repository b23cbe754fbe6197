#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "DocTestSupport.h"
#include "platform/cv/Surf.h"

namespace {

// A picture with a few soft dark blobs on a light ground, which the keypoint detector finds.
cv::Vec3b Blobs(int x, int y)
{
    const int centres[][3] = {{30, 30, 5}, {90, 40, 8}, {50, 100, 6}, {120, 110, 10}};
    double v = 220;
    for (const auto& c : centres) {
        const double d2 = (x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]);
        v -= 180 * std::exp(-d2 / (2.0 * c[2] * c[2]));
    }
    const auto level = static_cast<uchar>(std::lround(v));
    return cv::Vec3b(static_cast<uchar>(255 - level), 90, level);
}

} // namespace

TEST_F(DocTest, OpeningWithoutFittingSetsTheDefaultMarksAndKeepsTheScale)
{
    CPastiqDoc& d = NewDoc();
    d.m_moveY = 7;
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 80, 60)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 30, 40), 0), 1);
    EXPECT_EQ(d.m_source2.m_scale, 1.0);
    EXPECT_EQ(d.m_resize1[0], 0);
    EXPECT_EQ(d.m_resize1[1], 0);
    EXPECT_EQ(d.m_resize2[0], 60);
    EXPECT_EQ(d.m_resize2[1], 40);
    EXPECT_EQ(d.m_moveY, 7);
    EXPECT_EQ(d.m_source2.m_working->width, 30);
    EXPECT_EQ(d.m_source2.m_working->height, 40);
    // After a decode by OpenCV the picture holds no plug-in picture.
    EXPECT_EQ(d.m_source2.m_picture.m_width, -1);
    EXPECT_EQ(d.m_source2.m_picture.m_height, -1);
    EXPECT_EQ(d.m_source1.m_loaded->nChannels, 3);
}

TEST_F(DocTest, DefaultMarksNeedTheFirstThreeMarksUnsetWhateverTheFourthHolds)
{
    struct Case {
        int r1[2];
        int r2[2];
        int want1[2];
        int want2[2];
    };
    const Case cases[] = {
        {{-1, -1}, {-1, 7}, {0, 0}, {60, 40}},
        {{-1, -1}, {-1, 0}, {0, 0}, {60, 40}},
        {{-1, 5}, {-1, -1}, {-1, 5}, {-1, -1}},
        {{-1, -1}, {9, -1}, {-1, -1}, {9, -1}},
        {{3, -1}, {-1, -1}, {3, -1}, {-1, -1}},
    };
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 80, 60)), 1);
    const std::string image2 = WriteFlat("b.png", 30, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r1[0] << ", " << c.r1[1] << ", " << c.r2[0] << ", " << c.r2[1]);
        std::copy(c.r1, c.r1 + 2, d.m_resize1);
        std::copy(c.r2, c.r2 + 2, d.m_resize2);
        ASSERT_EQ(d.LoadRightImage(image2, 0), 1);
        EXPECT_EQ(std::vector<int>(d.m_resize1, d.m_resize1 + 2), std::vector<int>(c.want1, c.want1 + 2));
        EXPECT_EQ(std::vector<int>(d.m_resize2, d.m_resize2 + 2), std::vector<int>(c.want2, c.want2 + 2));
    }
}

TEST_F(DocTest, AtScaleOneTheWorkingImageIsTheDecodedPictureInRgbaLayout)
{
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteImage("a.png", 13, 7, [](int x, int y) {
        return cv::Vec3b(static_cast<uchar>(x * 19), static_cast<uchar>(y * 31), static_cast<uchar>(x * y));
    })), 1);
    const IplImage* loaded = d.m_source1.m_loaded;
    const IplImage* working = d.m_source1.m_working;
    ASSERT_EQ(working->nChannels, 4);
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 13; x++) {
            const auto* from = reinterpret_cast<const unsigned char*>(loaded->imageData) + y * loaded->widthStep + 3 * x;
            const auto* to = reinterpret_cast<const unsigned char*>(working->imageData) + y * working->widthStep + 4 * x;
            ASSERT_EQ(std::vector<int>(to, to + 4), (std::vector<int>{from[0], from[1], from[2], 255}));
        }
}

TEST_F(DocTest, FittingScalesImage2ToImage1sHeight)
{
    WriteProfileInt("Settings", "sys_fitting", 1);
    CPastiqDoc& d = NewDoc();
    d.m_moveY = 7;
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 800, 600)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 300, 400), 0), 1);
    EXPECT_EQ(d.m_source2.m_scale, 1.5);
    EXPECT_EQ(d.m_moveY, 0);
    const CSourceImage& r = d.m_source2;
    EXPECT_EQ(r.m_working->width, 450);
    EXPECT_EQ(r.m_working->height, 600);
    for (IplImage* i : {r.m_adjusted, r.m_gray, r.m_planes[0], r.m_adjustedPlanes[1], r.m_tempPlanes[2]}) {
        EXPECT_EQ(i->width, 450);
        EXPECT_EQ(i->height, 600);
    }
}

TEST_F(DocTest, MarksAlreadySetAreKeptAndFittingUsesThem)
{
    WriteProfileInt("Settings", "sys_fitting", 1);
    CPastiqDoc& d = NewDoc();
    d.m_resize1[0] = 10;
    d.m_resize1[1] = 20;
    d.m_resize2[0] = 110;
    d.m_resize2[1] = 70;
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 40, 200)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 30, 100), 0), 1);
    EXPECT_EQ(d.m_source2.m_scale, 2.0);
    EXPECT_EQ(d.m_moveY, -30);
    EXPECT_EQ(d.m_resize2[1], 70);
    EXPECT_EQ(d.m_source2.m_working->height, 200);
}

TEST_F(DocTest, MarksFromAWorkFileGiveTheScaleOnlyWhenItIsUsable)
{
    struct Case {
        int r1[2];
        int r2[2];
        double scale;
    };
    const Case cases[] = {
        {{0, 0}, {600, 400}, 1.5},
        {{0, 0}, {250, 100}, 2.5},
        {{0, 0}, {40, 100}, 0.4},
        {{-1, -1}, {-1, -1}, 1.0},    // 0 / 0
        {{0, 5}, {100, 5}, 1.0},      // a distance of 0 on image 2
        {{0, 0}, {-100, 100}, 1.0},   // negative
        {{0, 0}, {1000, 100}, 1.0},   // beyond what the size fit accepts
        {{0, 0}, {39, 100}, 1.0},
    };
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 20, 30)), 1);
    const std::string image2 = WriteFlat("b.png", 40, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r2[0] << "/" << c.r2[1]);
        d.m_resize1[0] = c.r1[0];
        d.m_resize1[1] = c.r1[1];
        d.m_resize2[0] = c.r2[0];
        d.m_resize2[1] = c.r2[1];
        d.m_moveY = 3;
        ASSERT_EQ(d.LoadRightImage(image2, 1), 1);
        EXPECT_EQ(d.m_source2.m_scale, c.scale);
        EXPECT_EQ(d.m_source2.m_working->width, static_cast<int>(40 * c.scale));
        EXPECT_EQ(d.m_moveY, 3) << "MOVEY stays as the file set it";
        EXPECT_EQ(d.m_resize2[0], c.r2[0]) << "the marks stay";
    }
}

TEST_F(DocTest, OffsetsFromAWorkFileAreHeldWithinTheMovesLimits)
{
    struct Case {
        int moveX, moveY, expectX, expectY;
    };
    // Image 1 is 30 rows high, so the margin becomes 30: MOVEX 0..60, MOVEY -30..30.
    const Case cases[] = {{12, -3, 12, -3}, {1000, 1000, 60, 30}, {-5, -1000, 0, -30}, {60, -30, 60, -30}};
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 20, 30)), 1);
    const std::string image2 = WriteFlat("b.png", 20, 30);
    for (const Case& c : cases) {
        d.m_moveX = c.moveX;
        d.m_moveY = c.moveY;
        ASSERT_EQ(d.LoadRightImage(image2, 1), 1);
        EXPECT_EQ(d.m_moveX, c.expectX);
        EXPECT_EQ(d.m_moveY, c.expectY);
    }
}

TEST_F(DocTest, FilesNoDecoderTakesFailTheLoadAndChangeNothingElse)
{
    std::vector<uchar> png;
    cv::imencode(".png", cv::Mat(64, 64, CV_8UC3, cv::Scalar(1, 2, 3)), png);
    const std::string truncated =
        WriteFile("truncated.png", std::string(png.begin(), png.begin() + png.size() / 2));
    const std::string paths[] = {Path("missing.png"), WriteFile("text.png", "not a picture\n"),
                                 truncated, WriteFile("empty.jpg", ""), Path("")};
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 20, 30)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 30, 20), 0), 1);
    d.m_source2.m_scale = 1.25;
    d.m_moveY = 4;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(d.LoadRightImage(path, 0), 0);
        EXPECT_EQ(d.m_source2.m_loaded, nullptr);
        EXPECT_EQ(d.m_source2.m_scale, 1.25);
        EXPECT_EQ(d.m_moveY, 4);
        EXPECT_EQ(d.m_resize2[1], 20);
        EXPECT_EQ(d.LoadLeftImage(path), 0);
        EXPECT_EQ(d.m_source1.m_loaded, nullptr);
    }
    EXPECT_TRUE(messages.empty()) << "loading shows no message of its own";
}

TEST_F(DocTest, KeypointsAreTheDetectorsPositionsTruncatedTowardZero)
{
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteImage("blobs.png", 160, 140, Blobs)), 1);
    const CSourceImage& r = d.m_source1;

    std::vector<CvSURFPoint> expected;
    cvExtractSURF(r.m_planes[0], nullptr, expected, cvSURFParams(500.0, 1));
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(r.m_keypoints.GetCount(), static_cast<int>(expected.size()));
    POSITION pos = r.m_keypoints.GetHeadPosition();
    for (const CvSURFPoint& k : expected) {
        const auto* p = static_cast<const CSurfPt*>(r.m_keypoints.GetNext(pos));
        EXPECT_EQ(p->m_pt.x, static_cast<int>(std::trunc(k.pt.x)));
        EXPECT_EQ(p->m_pt.y, static_cast<int>(std::trunc(k.pt.y)));
        EXPECT_EQ(p->m_size, k.size);
    }
    // The planes hold the working image's red, green and blue; the other planes start white.
    const auto at = [](const IplImage* i, int x, int y) {
        return static_cast<unsigned char>(i->imageData[y * i->widthStep + x * i->nChannels]);
    };
    const cv::Vec3b bgr = Blobs(30, 30);
    EXPECT_EQ(at(r.m_planes[0], 30, 30), bgr[2]);
    EXPECT_EQ(at(r.m_planes[1], 30, 30), bgr[1]);
    EXPECT_EQ(at(r.m_planes[2], 30, 30), bgr[0]);
    EXPECT_EQ(at(r.m_adjustedPlanes[0], 30, 30), 255);
    EXPECT_EQ(at(r.m_gray, 30, 30), 255);
    EXPECT_EQ(at(r.m_adjusted, 30, 30), bgr[0]);
}

TEST_F(DocTest, ThePlugInDecoderIsUsedWhenChosen)
{
    const auto plugin = std::filesystem::path(OSTREL_PLUGIN_DIR) / "bmp.spi";
    ASSERT_TRUE(std::filesystem::exists(plugin));
    const auto folder = std::filesystem::path(Path("spi"));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(plugin, folder / "bmp.spi");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    WriteProfileInt("Settings", "sys_load", 1);
    CPastiqDoc& d = NewDoc();
    std::filesystem::current_path(previous);
    const std::string bmp1 = WriteImage("a.bmp", 21, 30, [](int x, int y) {
        return cv::Vec3b(static_cast<uchar>(x), static_cast<uchar>(y), 200);
    });
    const std::string bmp2 = WriteFlat("b.bmp", 10, 15);
    ASSERT_EQ(d.LoadLeftImage(bmp1), 1);
    ASSERT_EQ(d.LoadRightImage(bmp2, 0), 1);
    const IplImage* loaded = d.m_source1.m_loaded;
    ASSERT_EQ(loaded->nChannels, 4);
    ASSERT_EQ(loaded->width, 21);
    const unsigned char* p = reinterpret_cast<unsigned char*>(loaded->imageData) + 7 * loaded->widthStep + 5 * 4;
    EXPECT_EQ(p[0], 5);
    EXPECT_EQ(p[1], 7);
    EXPECT_EQ(p[2], 200);
    EXPECT_EQ(d.m_resize2[0], 30) << "default marks from the decoded pictures' heights";
    EXPECT_EQ(d.m_resize2[1], 15);

    // A file the plug-ins do not take: the load fails and the record keeps its image.
    EXPECT_EQ(d.LoadLeftImage(WriteFlat("c.png", 8, 8)), 0);
    EXPECT_EQ(d.m_source1.m_loaded, loaded);
}

// Photo-like pictures (large enough for the colour images to get pages of their own) are prepared
// to exactly what the plain steps give: the codec's pixels, the RGBA layout with alpha 255, the cubic
// resize of image 2, the clone, the channels, the white planes and the detector's keypoints.
TEST_F(DocTest, LargePicturesArePreparedByThePlainSteps)
{
    const int w = 1200, h = 1000;
    const std::string path = Path("photo.jpg");
    {
        cv::Mat photo(h, w, CV_8UC3);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                photo.at<cv::Vec3b>(y, x) = Blobs(x % 160, y % 140) / 2 +
                                            cv::Vec3b(static_cast<uchar>(x / 17), static_cast<uchar>(y / 16), 40);
        ASSERT_TRUE(cv::imwrite(path, photo));
    }
    CPastiqDoc& d = NewDoc();
    d.m_sysFitting = 1;
    d.m_resize1[0] = d.m_resize1[1] = 0;
    d.m_resize2[0] = 900;
    d.m_resize2[1] = h;
    ASSERT_EQ(d.LoadLeftImage(path), 1);
    ASSERT_EQ(d.LoadRightImage(path, 0), 1);
    ASSERT_EQ(d.m_source2.m_scale, 0.9);

    const cv::Mat decoded = cv::imread(path, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    cv::Mat rgba;
    cv::cvtColor(decoded, rgba, cv::COLOR_BGR2BGRA);
    const auto matOf = [](const IplImage* i) {
        return cv::Mat(i->height, i->width, CV_8UC(i->nChannels), i->imageData, static_cast<size_t>(i->widthStep));
    };
    const auto same = [](const cv::Mat& a, const cv::Mat& b) {
        return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
    };
    const auto allWhite = [](const IplImage* i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(i->imageData);
        return std::all_of(bytes, bytes + i->imageSize, [](unsigned char b) { return b == 255; });
    };
    for (const CSourceImage* r : {&d.m_source1, &d.m_source2}) {
        SCOPED_TRACE(r == &d.m_source1 ? "image 1" : "image 2");
        EXPECT_TRUE(same(matOf(r->m_loaded), decoded));
        cv::Mat working = rgba;
        if (r->m_scale != 1.0)
            cv::resize(rgba, working, cv::Size(1080, 900), 0, 0, cv::INTER_CUBIC);
        EXPECT_TRUE(same(matOf(r->m_working), working));
        ASSERT_EQ(r->m_adjusted->imageSize, r->m_working->imageSize);
        EXPECT_EQ(std::memcmp(r->m_adjusted->imageData, r->m_working->imageData,
                              static_cast<size_t>(r->m_working->imageSize)), 0);
        for (int c = 0; c < 3; c++) {
            cv::Mat channel;
            cv::extractChannel(working, channel, 2 - c);
            EXPECT_TRUE(same(matOf(r->m_planes[c]), channel)) << "plane " << c;
            EXPECT_TRUE(allWhite(r->m_adjustedPlanes[c])) << "plane " << c;
            EXPECT_TRUE(allWhite(r->m_tempPlanes[c])) << "plane " << c;
        }
        EXPECT_TRUE(allWhite(r->m_gray));

        std::vector<CvSURFPoint> expected;
        cvExtractSURF(r->m_planes[0], nullptr, expected, cvSURFParams(500.0, 1));
        EXPECT_GT(expected.size(), 100u);
        ASSERT_EQ(r->m_keypoints.GetCount(), static_cast<int>(expected.size()));
        POSITION pos = r->m_keypoints.GetHeadPosition();
        for (const CvSURFPoint& k : expected) {
            const auto* p = static_cast<const CSurfPt*>(r->m_keypoints.GetNext(pos));
            ASSERT_EQ(p->m_pt.x, static_cast<int>(k.pt.x));
            ASSERT_EQ(p->m_pt.y, static_cast<int>(k.pt.y));
            ASSERT_EQ(p->m_size, k.size);
        }
    }
}
