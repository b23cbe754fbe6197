/*
 * Tests OnApplySizeAdjust, which fits image 2 to image 1 from four marks: a and c are rows of
 * image 1, b and d the matching rows of image 2. The scale is (c - a) / (d - b), accepted from 0.4
 * to 2.5, and MOVEY becomes a - b * scale, truncated toward zero. An accepted fit rebuilds image
 * 2's working picture at that scale and sends four view codes in order. A refused fit shows one
 * message, sends nothing, and keeps the scale, MOVEY and the marks.
 */
#include <gtest/gtest.h>

#include <string>

#include "DocTestSupport.h"

namespace {

const char kTooLarge[] = "ﾌﾟﾛｸﾞﾗﾑ内部でのｻｲｽﾞ変更は2倍までです。調整の配置を確認してください。"
                         "他のｿﾌﾄで画像ｻｲｽﾞを調整してください。";
const char kTooSmall[] = "ﾌﾟﾛｸﾞﾗﾑ内部でのｻｲｽﾞ変更は1/2倍までです。調整の配置を確認してください。"
                         "他のｿﾌﾄで画像ｻｲｽﾞを調整してください。";

class SizeFitTest : public DocTest {
protected:
    // Image 1 of 300 rows and image 2 of 200 rows, both at scale 1.0, MOVEY 5.
    void Open()
    {
        CPastiqDoc& d = NewDoc();
        ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 20, 300)), 1);
        ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 16, 200), 0), 1);
        d.m_moveY = 5;
        AttachRecorders();
    }
    void SetMarks(int a, int b, int c, int d)
    {
        doc->m_resize1[0] = a;
        doc->m_resize1[1] = b;
        doc->m_resize2[0] = c;
        doc->m_resize2[1] = d;
    }
};

} // namespace

TEST_F(SizeFitTest, MarksGiveTheScaleAndTheOffsetOrTheFirstFailingTestsMessage)
{
    // Worked: {10, 20, 110, 70} gives (110 - 10) / (70 - 20) = 2.0 and MOVEY 10 - 20 * 2 = -30.
    // {0, 0, 251, 100} gives 2.51, above 2.5. {-1, 0, 400, 100} reports only the negative mark,
    // although its ratio and bottom mark fail too. {50, 0, 50, 100} reports the order, although
    // its ratio of 0 is also too small.
    const struct {
        int a, b, c, d;
        std::string message; // empty: accepted
        double scale;
        int moveY;
    } cases[] = {
        {10, 20, 110, 70, "", 2.0, -30},
        {10, 7, 160, 107, "", 1.5, 0}, // 10 - 10.5 truncates toward zero
        {0, 0, 250, 100, "", 2.5, 0},
        {0, 0, 40, 100, "", 0.4, 0},
        {0, 0, 220, 100, "", 2.2, 0},
        {0, 0, 251, 100, kTooLarge, 1.0, 5},
        {0, 0, 39, 100, kTooSmall, 1.0, 5},
        {0, 0, 300, 200, "画像調整下の設定値が画面外です。", 1.0, 5}, // the default marks
        {0, 0, 299, 200, "画像調整下の設定値が画面外です。", 1.0, 5},
        // Bottom marks on the last rows (299 and 199) are accepted; one row further is not.
        {99, 99, 299, 199, "", 2.0, -99},
        {99, 99, 300, 199, "画像調整下の設定値が画面外です。", 1.0, 5},
        {99, 99, 299, 200, "画像調整下の設定値が画面外です。", 1.0, 5},
        {50, 0, 50, 100, "左画像の画像ｻｲｽﾞ調整の設定の上下関係が不正です。", 1.0, 5},
        {60, 0, 50, 100, "左画像の画像ｻｲｽﾞ調整の設定の上下関係が不正です。", 1.0, 5},
        {0, 50, 100, 50, "右画像の画像ｻｲｽﾞ調整の設定の上下関係が不正です。", 1.0, 5},
        {-1, 0, 400, 100, "画像調整上の設定値がﾏｲﾅｽです。", 1.0, 5},
        {0, -1, 100, 100, "画像調整上の設定値がﾏｲﾅｽです。", 1.0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        // Each case reopens both images, so no scale or MOVEY from an earlier case carries over;
        // the loading codes are then cleared.
        Open();
        messages.clear();
        received.clear();
        SetMarks(c.a, c.b, c.c, c.d);
        doc->OnApplySizeAdjust();
        EXPECT_EQ(doc->m_source2.m_scale, c.scale);
        EXPECT_EQ(doc->m_moveY, c.moveY);
        // The working height is int(200 * scale), 200 being image 2's loaded height; a refusal
        // leaves it at 200.
        EXPECT_EQ(doc->m_source2.m_working->height, static_cast<int>(200 * c.scale));
        EXPECT_EQ(doc->m_resize2[0], c.c) << "the marks are not changed";
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty());
            const UINT V = WM_VIEW_COMMAND;
            EXPECT_EQ(CodesSeenByFirstView(),
                      (Codes{{V, VC_RESIZE_CANVAS}, {V, VC_ADJUST_LEFT}, {V, VC_ADJUST_RIGHT}, {V, VC_REBUILD}}));
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
            EXPECT_TRUE(received.empty());
        }
    }
}

TEST_F(SizeFitTest, ARefusedRatioKeepsTheScaleOfTheLastFit)
{
    Open();
    // This fit gives 1.5 and a working height of 300. MOVEY is then overwritten so the test can
    // show that the refused fit does not recompute it.
    SetMarks(10, 7, 160, 107);
    doc->OnApplySizeAdjust();
    ASSERT_EQ(doc->m_source2.m_scale, 1.5);
    doc->m_moveY = -12;
    SetMarks(0, 0, 280, 100);
    doc->OnApplySizeAdjust();
    EXPECT_EQ(messages, std::vector<std::string>{kTooLarge});
    EXPECT_EQ(doc->m_source2.m_scale, 1.5);
    EXPECT_EQ(doc->m_source2.m_working->height, 300);
    EXPECT_EQ(doc->m_moveY, -12);
}

TEST_F(SizeFitTest, NothingHappensWhileAFillRuns)
{
    Open();
    received.clear();
    CWinThread worker;
    // A non-null fill thread alone turns the call into a no-op. The pointer is cleared before
    // worker goes out of scope.
    doc->m_gapFillThread = &worker;
    SetMarks(10, 20, 110, 70);
    doc->OnApplySizeAdjust();
    doc->m_gapFillThread = nullptr;
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(doc->m_source2.m_scale, 1.0);
    EXPECT_EQ(doc->m_moveY, 5);
}

TEST_F(SizeFitTest, NothingHappensWithoutWorkingImages)
{
    Open();
    doc->m_source1.Reset();
    doc->m_source2.Reset();
    received.clear();
    // Marks that fail every check still give no message, so the working-image check comes before
    // any check of the marks.
    SetMarks(-1, -1, 1000, 1000);
    doc->OnApplySizeAdjust();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(doc->m_moveY, 5);
}
