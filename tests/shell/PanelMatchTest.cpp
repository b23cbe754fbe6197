#include "PanelTestSupport.h"

namespace {

// Levels of the strips beside the seam; every other pixel is 128, except the first two pixels of
// image 1, 0 and 255 in every channel, so that image 1's whole range is 0..255 and the first
// fit from it leaves contrast and brightness at 0.
//
// Image 1's strip is columns 39..58 (width 60, TRIM1 0), image 2's columns 0..19 (TRIM2 0).
// Even columns hold the low level, odd columns the high one. Per channel, rows 0..19 / 20..39:
//   red    image 1 100-149 / 100-150, image 2 99-149 / 100-150
//   green  image 1 100-150,           image 2 60-110  (same width, other low end)
//   blue   image 1 100-149,           image 2 99-149
cv::Vec3b Image1(int x, int y)
{
    if (y == 0 && x < 2)
        return x == 0 ? cv::Vec3b(0, 0, 0) : cv::Vec3b(255, 255, 255);
    if (x < 39 || x > 58)
        return cv::Vec3b(128, 128, 128);
    const bool high = x % 2 == 1;
    const auto red = static_cast<uchar>(high ? (y < 20 ? 149 : 150) : 100);
    return cv::Vec3b(high ? 149 : 100, high ? 150 : 100, red);
}

cv::Vec3b Image2(int x, int y)
{
    if (x > 19)
        return cv::Vec3b(128, 128, 128);
    const bool high = x % 2 == 1;
    const auto red = static_cast<uchar>(y < 20 ? (high ? 149 : 99) : (high ? 150 : 100));
    return cv::Vec3b(high ? 149 : 99, high ? 110 : 60, red);
}

class PanelMatchTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Open(WriteImage("1.png", 60, 40, Image1), WriteImage("2.png", 60, 40, Image2));
        doc->m_trim1 = 0;
        doc->m_trim2 = 0;
        doc->m_sysGosa = 0;
        doc->m_quietRowCount = 0;
        SetAll(doc->m_source1, 7);
    }
    void TearDown() override
    {
        if (doc)
            doc->m_gapFillThread = nullptr;
        PanelTest::TearDown();
    }

    static void SetAll(CSourceImage& image, int value)
    {
        for (int c = 0; c < 3; c++) {
            image.m_contrast[c] = value;
            image.m_bright[c] = value;
        }
    }
    // (contrast, brightness) of each channel of image 1.
    std::vector<std::pair<int, int>> Fitted() const
    {
        std::vector<std::pair<int, int>> out;
        for (int c = 0; c < 3; c++)
            out.emplace_back(doc->m_source1.m_contrast[c], doc->m_source1.m_bright[c]);
        return out;
    }
    void UseQuietRows(std::vector<int> rows)
    {
        doc->m_quietRowCount = static_cast<int>(rows.size());
        std::copy(rows.begin(), rows.end(), doc->m_quietRows);
        Click(*left, IDC_RADIO_MATCH_QUIET);
        Click(*left, IDC_RADIO_LUMINANCE); // the match choice counts after an exchange
    }
};

using Fit = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(PanelMatchTest, AllThreeChannelsOverTheWholeHeight)
{
    int waits = 0;
    SetWaitCursorHandler([&](bool begin) { waits += begin ? 1 : -10; });
    Click(*left, IDC_MATCH_RGB);
    // Red: 100..150 against 99..150. Contrast +1 widens to 99..150; the low ends are then equal,
    // and the brightness still takes its one step down (to 98..149), which ends the phase.
    // Green: equal widths at once, so the fit from the whole image (0, 0) stays although the
    // low ends differ. Blue: 100..149 against 99..149, as red.
    EXPECT_EQ(Fitted(), (Fit{{1, -1}, {0, 0}, {1, -1}}));
    EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_ADJUST_LEFT, VC_ADJUST_RIGHT, VC_REBUILD}));
    EXPECT_EQ(waits, -9); // one wait, begun and ended
    // The slider shows the new luminance contrast, (1 + 0 + 1) / 3.
    EXPECT_EQ(left->m_value, 0);
    // Image 2 is left alone.
    EXPECT_EQ(doc->m_source2.m_contrast[0], 0);
    EXPECT_EQ(doc->m_source2.m_bright[0], 0);
}

TEST_F(PanelMatchTest, ImageTwoIsMeasuredWithItsOwnAdjustments)
{
    doc->m_source2.m_bright[2] = 10; // image 2's blue strip becomes 109..159
    Click(*left, IDC_MATCH_BLUE);
    // Blue steps up until its low end reaches 109: at brightness 10, (110 - 127) * 127 / 126 + 127
    // truncates to 109.
    EXPECT_EQ(Fitted(), (Fit{{7, 7}, {7, 7}, {1, 10}}));
    EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_ADJUST_LEFT, VC_ADJUST_RIGHT, VC_REBUILD}));
}

TEST_F(PanelMatchTest, QuietRowsAreAveragedTowardZero)
{
    // Rows 0..19 fit red to (1, -1), rows 20..39 to (0, 0) (equal ranges): the averages 1 / 2
    // and -1 / 2 truncate to 0.
    UseQuietRows({0, 20});
    Click(*left, IDC_MATCH_RED);
    EXPECT_EQ(Fitted(), (Fit{{0, 0}, {7, 7}, {7, 7}}));

    // A row whose strips lie below the images takes no part: only row 0 counts.
    SetAll(doc->m_source1, 7);
    UseQuietRows({0, 40});
    Click(*left, IDC_MATCH_RED);
    EXPECT_EQ(Fitted(), (Fit{{1, -1}, {7, 7}, {7, 7}}));
}

TEST_F(PanelMatchTest, QuietChoiceWithoutQuietRowsFitsTheWholeHeight)
{
    UseQuietRows({});
    Click(*left, IDC_MATCH_RED);
    EXPECT_EQ(Fitted(), (Fit{{1, -1}, {7, 7}, {7, 7}}));
}

TEST_F(PanelMatchTest, RgbCopiesWidthAndNoiseWhichOneChannelThenUses)
{
    Type(*left, IDC_STRIP_WIDTH, "9");
    Type(*left, IDC_NOISE_AMOUNT, "30");
    Click(*left, IDC_MATCH_RGB);
    EXPECT_EQ(doc->m_sysHaba, 9);
    EXPECT_EQ(doc->m_sysGosa, 30);
    // The one-channel command neither exchanges nor copies.
    Type(*left, IDC_NOISE_AMOUNT, "0");
    Click(*left, IDC_MATCH_GREEN);
    EXPECT_EQ(doc->m_sysGosa, 30);
    EXPECT_EQ(left->m_gosa, 30);
}

TEST_F(PanelMatchTest, AFieldOutOfRangeStopsTheMatchBeforeAnythingChanges)
{
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    const Case cases[] = {{IDC_NOISE_AMOUNT, "201", "0 から 200 までの整数を入力してください。"},
                          {IDC_STRIP_WIDTH, "0", "1 から 100 までの整数を入力してください。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(*left, IDC_NOISE_AMOUNT, "0");
        Type(*left, IDC_STRIP_WIDTH, "5");
        Type(*left, c.id, c.text);
        messages.clear();
        composite->codes.clear();
        doc->m_sysGosa = 3;
        doc->m_sysHaba = 4;
        Click(*left, IDC_MATCH_RGB);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Fitted(), (Fit{{7, 7}, {7, 7}, {7, 7}}));
        EXPECT_EQ(doc->m_sysGosa, 3);
        EXPECT_EQ(doc->m_sysHaba, 4);
        EXPECT_TRUE(composite->codes.empty());
    }
}

TEST_F(PanelMatchTest, NothingChangesTheImagesWhileAFillRuns)
{
    // Any non-null worker counts as running; it is never touched.
    doc->m_gapFillThread = reinterpret_cast<CWinThread*>(&composite);
    Click(*left, IDC_MATCH_RGB);
    Click(*left, IDC_MATCH_RED);
    Click(*left, IDC_AUTO_RGB);
    Click(*right, IDC_AUTO_RED);
    Type(*left, IDC_VALUE_EDIT, "40");
    left->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(&left->m_slider));
    EXPECT_EQ(Fitted(), (Fit{{7, 7}, {7, 7}, {7, 7}}));
    EXPECT_EQ(doc->m_source2.m_contrast[0], 0);
    EXPECT_TRUE(composite->ViewCodes().empty());
    EXPECT_EQ(Text(*left, IDC_VALUE_EDIT), QString::number(left->m_value));
}

TEST_F(PanelMatchTest, NoStripOrNoTargetRangeLeavesTheChannel)
{
    // Image 2's strip would start at its right edge.
    doc->m_trim2 = 60;
    Click(*left, IDC_MATCH_RED);
    EXPECT_EQ(Fitted(), (Fit{{7, 7}, {7, 7}, {7, 7}}));

    // Each level fills 200 pixels of a 20-row strip: none exceeds a noise amount of 200.
    doc->m_trim2 = 0;
    doc->m_sysGosa = 200;
    UseQuietRows({0});
    Click(*left, IDC_MATCH_RED);
    EXPECT_EQ(Fitted(), (Fit{{7, 7}, {7, 7}, {7, 7}}));
    // The commands still adjust both images again and rebuild the composite.
    EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_ADJUST_LEFT, VC_ADJUST_RIGHT, VC_REBUILD,
                                                        VC_ADJUST_LEFT, VC_ADJUST_RIGHT, VC_REBUILD}));
}

TEST_F(PanelMatchTest, ImageWithoutWorkingPictureIsLeftAlone)
{
    // A failed open leaves the controls enabled while the images are gone.
    doc->m_source1.Reset();
    Click(*left, IDC_AUTO_RGB);
    Click(*left, IDC_MATCH_RGB);
    EXPECT_EQ(Fitted(), (Fit{{7, 7}, {7, 7}, {7, 7}}));
}

TEST_F(PanelMatchTest, RedFitFromAWholeRangeInsideTheLevelsToStripsBesideOtherLevels)
{
    // Red levels only; green and blue are 128 throughout. Image 1's strip, columns
    // x1 = 60 - TRIM1 - 21 to x1 + 19, alternates two levels; the columns just left and right of
    // it hold other levels, and those give image 1's whole range. Image 2's strip, columns TRIM2
    // to TRIM2 + 19, alternates two levels between other levels too.
    struct Case {
        const char* what;
        int trim1, trim2;
        int strip1[2], left1, right1;
        int strip2[2], left2, right2;
        int contrast, bright;
    };
    const Case cases[] = {
        // The whole range 10..240 gives contrast 12 and brightness 2; the strip's 60..200 then
        // measures 55..209.
        {"equal widths", 3, 2, {60, 200}, 10, 240, {50, 204}, 5, 250, 12, 2},
        // Wider than image 2's 80..181: the contrast narrows step by step until -35 gives
        // 80..181, as wide; equal low ends, so the brightness takes its one step down.
        {"narrowing", 3, 2, {60, 200}, 10, 240, {80, 181}, 5, 250, -35, 1},
        // The whole range 28..250 gives contrast 16 and brightness -11, under which the strip's
        // one level 28 measures 1..1. Contrast 17 makes it 0..0; eleven more steps change nothing
        // and end the phase at 28. The counter, at 11, goes on: the first brightness step up
        // leaves 0..0 too, and that ends the fit at -10.
        {"unchanged steps", 1, 0, {28, 28}, 250, 140, {100, 110}, 128, 250, 28, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int x1 = 60 - c.trim1 - 21;
        auto red = [](int level) { return cv::Vec3b(128, 128, static_cast<uchar>(level)); };
        Open(WriteImage("1.png", 60, 40,
                        [&](int x, int) {
                            if (x == x1 - 1)
                                return red(c.left1);
                            if (x == x1 + 20)
                                return red(c.right1);
                            return red(x >= x1 && x < x1 + 20 ? c.strip1[x % 2] : 128);
                        }),
             WriteImage("2.png", 60, 40, [&](int x, int) {
                 if (x == c.trim2 - 1)
                     return red(c.left2);
                 if (x == c.trim2 + 20)
                     return red(c.right2);
                 return red(x >= c.trim2 && x < c.trim2 + 20 ? c.strip2[x % 2] : 128);
             }));
        doc->m_trim1 = c.trim1;
        doc->m_trim2 = c.trim2;
        doc->m_sysGosa = 0;
        doc->m_quietRowCount = 0;
        SetAll(doc->m_source1, 7);
        Click(*left, IDC_MATCH_RED);
        EXPECT_EQ(Fitted(), (Fit{{c.contrast, c.bright}, {7, 7}, {7, 7}}));
    }
}
