/*
 * Pins the numbers of the document's window messages and command codes, and checks how the
 * document broadcasts them. A send reaches every attached view in order. A view may send again
 * from inside its handler; that inner broadcast reaches all views before the outer one moves on to
 * the next view. Loading the two images produces a fixed sequence of codes.
 */
#include <gtest/gtest.h>

#include "DocTestSupport.h"
#include "document/ViewCommands.h"

TEST(ViewCommands, MessageNumbersAndCodes)
{
    // The three messages are consecutive numbers from 0x8001.
    EXPECT_EQ(WM_VIEW_COMMAND, 0x8001u);
    EXPECT_EQ(WM_LEFTPANE_COMMAND, 0x8002u);
    EXPECT_EQ(WM_RIGHTPANE_COMMAND, 0x8003u);
    // The post-filter codes follow 50 + 3 * kind + plane and 80 + kind.
    const int perPlane[] = {VC_SHARPEN_R, VC_SHARPEN_G, VC_SHARPEN_B, VC_NOISE_R, VC_NOISE_G, VC_NOISE_B,
                            VC_MEDIAN_R,  VC_MEDIAN_G,  VC_MEDIAN_B,  VC_BLUR_R,  VC_BLUR_G,  VC_BLUR_B,
                            VC_DILATE_R,  VC_DILATE_G,  VC_DILATE_B,  VC_ERODE_R, VC_ERODE_G, VC_ERODE_B};
    // Kinds run sharpen, noise, median, blur, dilate, erode as 0 to 5, and planes run R, G, B as 0
    // to 2. For example, VC_NOISE_G is 50 + 3 * 1 + 1 = 54, index 4 here, and VC_NOISE_RGB is 80 +
    // 1.
    for (int i = 0; i < 18; i++)
        EXPECT_EQ(perPlane[i], 50 + i);
    const int allPlanes[] = {VC_SHARPEN_RGB, VC_NOISE_RGB,  VC_MEDIAN_RGB,
                             VC_BLUR_RGB,    VC_DILATE_RGB, VC_ERODE_RGB};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(allPlanes[i], 80 + i);
    EXPECT_EQ(VC_MOVE_RIGHT, 103);
    EXPECT_EQ(VC_PLACE_RIGHT, 202);
    EXPECT_EQ(VC_RELEASE_DC, 300);
    EXPECT_EQ(VC_TRIM_RIGHT, 501);
    EXPECT_EQ(PC_DISABLE, 2);
}

TEST_F(DocTest, ABroadcastReachesEveryViewInOrderAndNestedBroadcastsCompleteInside)
{
    CPastiqDoc& d = NewDoc();
    AttachRecorders();
    // The first view answers an adjustment with a histogram code, which it answers with a
    // redraw of the left panel, as the composite view does.
    windows[0]->onMessage = [&d](UINT message, int code) {
        if (message == WM_VIEW_COMMAND && code == VC_ADJUST_LEFT)
            d.SendViewCommand(VC_HISTOGRAM_LEFT);
        if (message == WM_VIEW_COMMAND && code == VC_HISTOGRAM_LEFT)
            d.SendLeftPaneCommand(PC_REDRAW);
    };
    d.SendViewCommand(VC_ADJUST_LEFT);
    d.SendRightPaneCommand(PC_DISABLE);

    const UINT V = WM_VIEW_COMMAND, L = WM_LEFTPANE_COMMAND, R = WM_RIGHTPANE_COMMAND;
    // clang-format off
    const std::vector<Received> expected = {
        {0, V, VC_ADJUST_LEFT},
        {0, V, VC_HISTOGRAM_LEFT},
        {0, L, PC_REDRAW}, {1, L, PC_REDRAW}, {2, L, PC_REDRAW},
        {1, V, VC_HISTOGRAM_LEFT}, {2, V, VC_HISTOGRAM_LEFT},
        {1, V, VC_ADJUST_LEFT}, {2, V, VC_ADJUST_LEFT},
        {0, R, PC_DISABLE}, {1, R, PC_DISABLE}, {2, R, PC_DISABLE},
    };
    // clang-format on
    EXPECT_EQ(received, expected);
}

TEST_F(DocTest, LoadingTheImagesSendsTheirCodesInOrder)
{
    CPastiqDoc& d = NewDoc();
    AttachRecorders();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 60, 40)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 50, 40), 0), 1);
    const UINT V = WM_VIEW_COMMAND, L = WM_LEFTPANE_COMMAND, R = WM_RIGHTPANE_COMMAND;
    // The drawing surfaces are released before the canvas is resized and both panes are reset; the
    // adjustments and the rebuild come last.
    EXPECT_EQ(CodesSeenByFirstView(), (Codes{{V, VC_RELEASE_DC},
                                             {V, VC_RESIZE_CANVAS},
                                             {L, PC_RESET},
                                             {R, PC_RESET},
                                             {V, VC_ADJUST_LEFT},
                                             {V, VC_ADJUST_RIGHT},
                                             {V, VC_REBUILD}}));
    // Each of the three recorder views receives all seven messages.
    EXPECT_EQ(received.size(), 3 * 7u);

    // A load that fails: image 1 has already released the views' drawing surfaces, image 2
    // sends nothing.
    received.clear();
    // The left load fails after it has already broadcast VC_RELEASE_DC; the right load fails
    // before sending anything.
    EXPECT_EQ(d.LoadLeftImage(Path("missing.png")), 0);
    EXPECT_EQ(d.LoadRightImage(Path("missing.png"), 0), 0);
    EXPECT_EQ(CodesSeenByFirstView(), (Codes{{V, VC_RELEASE_DC}}));
}
