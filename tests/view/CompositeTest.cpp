// The canvas, the placing of both images, the moves and the display with its overlays.
#include "ViewTestSupport.h"

#include "fill/CTeachEdge.h"

namespace {

// Every composite pixel against the layout: image 1 up to column m, the gap white, image 2's kept
// columns at (w1 + MOVEX + c, M + MOVEY + r), white elsewhere.
void ExpectLayout(const cv::Mat& composite, int M, int moveX, int moveY, int trim1, int trim2, int w1, int h1,
                  int w2, int h2)
{
    int wrong = 0;
    for (int y = 0; y < composite.rows; y++) {
        for (int x = 0; x < composite.cols; x++) {
            cv::Vec3b want(255, 255, 255);
            const int r1 = y - M;
            const int c2 = x - (w1 + moveX);
            const int r2 = y - (M + moveY);
            if (x < w1 - trim1 && r1 >= 0 && r1 < h1)
                want = Colour1(x, r1);
            else if (c2 >= trim2 && c2 < w2 && r2 >= 0 && r2 < h2)
                want = Colour2(c2, r2);
            const cv::Vec4b got = composite.at<cv::Vec4b>(y, x);
            if (cv::Vec3b(got[0], got[1], got[2]) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST_F(ViewTest, CanvasIsThreeTimesImage1WithItsHeightAsMarginAndBothImagesPlaced)
{
    OpenBoth(7, -4, 3, 2);
    EXPECT_EQ(view->m_viewSize.cx, 3 * W1);
    EXPECT_EQ(view->m_viewSize.cy, 3 * H1);
    EXPECT_EQ(doc->m_margin, H1);
    ASSERT_NE(doc->m_composite, nullptr);
    EXPECT_EQ(doc->m_composite->width, 3 * W1);
    EXPECT_EQ(doc->m_composite->height, 3 * H1);
    EXPECT_EQ(view->GetScrollPosition().y, 3 * H1 / 2 - H1 / 2);
    ExpectLayout(Composite(), H1, 7, -4, 3, 2, W1, H1, W2, H2);

    // Without overlays the display shows the composite itself.
    for (int y : {0, H1, H1 + 10, 3 * H1 - 1})
        for (int x : {0, W1 - 4, W1 + 9, W1 + 30, 3 * W1 - 1})
            EXPECT_EQ(Shown(x, y), At(x, y)) << x << ", " << y;
}

TEST_F(ViewTest, EachMoveGivesTheCompositeOfAFullRebuildAtTheNewPlace)
{
    OpenBoth(6, 2, 1, 2);
    struct Case {
        int code;
        int dx;
        int dy;
    };
    for (const Case c : {Case{VC_MOVE_UP, 0, -1}, Case{VC_MOVE_DOWN, 0, 1}, Case{VC_MOVE_LEFT, -1, 0},
                         Case{VC_MOVE_RIGHT, 1, 0}}) {
        const int moveX = doc->m_moveX;
        const int moveY = doc->m_moveY;
        Send(c.code);
        EXPECT_EQ(doc->m_moveX, moveX + c.dx);
        EXPECT_EQ(doc->m_moveY, moveY + c.dy);
        ExpectLayout(Composite(), H1, doc->m_moveX, doc->m_moveY, 1, 2, W1, H1, W2, H2);
    }
}

TEST_F(ViewTest, CodesDoNothingUntilBothImagesArePrepared)
{
    ASSERT_EQ(doc->LoadLeftImage(WritePicture("one.png", W1, H1, Colour1).c_str()), 1);
    for (int code : {VC_RESIZE_CANVAS, VC_REBUILD, VC_MOVE_DOWN, VC_TEST_FILL, VC_DETAILED_FILL})
        Send(code);
    EXPECT_EQ(view->m_viewSize.cx, 100);
    EXPECT_EQ(view->m_viewSize.cy, 100);
    EXPECT_EQ(doc->m_composite, nullptr);
    EXPECT_EQ(doc->m_moveY, 0);
    EXPECT_TRUE(messages.empty());

    // Once both are there, codes outside the table change nothing.
    ASSERT_EQ(doc->LoadRightImage(WritePicture("two.png", W2, H2, Colour2).c_str(), 0), 1);
    const cv::Mat before = Composite();
    for (int code : {23, 201, 502, 86, 49})
        Send(code);
    EXPECT_TRUE(SameBytes(before, Composite()));
}

TEST_F(ViewTest, DisplayRowsArePaddedToFourBytes)
{
    OpenBoth();
    struct Case {
        int width;
        int stride;
        int padding;
    };
    for (const Case c : {Case{101, 304, 1}, Case{100, 300, 0}}) {
        view->m_viewSize = SIZE{c.width, 3};
        view->CreateDib();
        EXPECT_EQ(view->m_dib.m_bitsSize, c.stride * 3);
        EXPECT_EQ(view->m_dib.m_rowPadding, c.padding);
        EXPECT_EQ(view->m_dibHeader.biHeight, -3);
        EXPECT_EQ(doc->m_composite->width, c.width);
    }
}

TEST_F(ViewTest, ReleasedMemoryContextPaintsNothingUntilTheCanvasIsSetUpAgain)
{
    OpenBoth(5);
    Send(VC_RELEASE_DC);
    EXPECT_FALSE(view->m_memDC);
    EXPECT_NE(doc->m_composite, nullptr);
    QImage target(10, 10, QImage::Format_RGB32);
    CDC dc(&target);
    EXPECT_FALSE(view->PaintComposite(&dc, 0, 0));
    Send(VC_RELEASE_DC); // a second release is harmless
    Send(VC_RESIZE_CANVAS);
    EXPECT_TRUE(view->PaintComposite(&dc, 0, 0));
}

TEST_F(ViewTest, ClearResultWhitensTheCompositeDisablesTheBarAndPlacesBothImagesAgain)
{
    OpenBoth(8, 1, 2, 0);
    // Something in the gap, as a fill would leave.
    const int gapX = W1 - 2;
    reinterpret_cast<uchar*>(doc->m_composite->imageData)[H1 * doc->m_composite->widthStep + gapX * 4] = 3;
    Send(VC_CLEAR_RESULT);
    EXPECT_EQ(barStates, std::vector<BOOL>{FALSE});
    ExpectLayout(Composite(), H1, 8, 1, 2, 0, W1, H1, W2, H2);
}

TEST_F(ViewTest, OverlaysMarkTheSelectedBoundaryAndDrawIconsOnlyInTheDisplay)
{
    OpenBoth(10, 3, 2, 1);
    doc->m_showTeaching = 1;
    const int M = H1;
    const int xL = W1 - 2;
    const int o = W1 + 10 + 1;
    auto* edge = new CTeachEdge{};
    edge->m_y[0] = 5;
    edge->m_y[1] = 9;
    edge->m_count = 2;
    doc->m_gapFillParam.m_borders.AddTail(edge);
    doc->m_resize1[0] = 12;
    doc->m_resize1[1] = 12;
    doc->m_source1.m_file = "/tmp/one.png";
    doc->m_source2.m_file = "/tmp/two.png";

    // Listed but not selected: no boundary, but the icons.
    Send(VC_REBUILD);
    const cv::Vec3b markerColour(50, 0, 240);
    EXPECT_NE(Shown(xL - 3, M + 5), markerColour);
    EXPECT_EQ(Shown(xL - 1, M + 12), cv::Vec3b(0, 0, 255)) << "image 1's top-mark arrow ends at the gap";
    EXPECT_EQ(Shown(o, M + 3 + 12), cv::Vec3b(0, 0, 255)) << "image 2's arrow starts at its first column";

    doc->m_currentBorder = doc->m_gapFillParam.m_borders.GetHeadPosition();
    Send(VC_REBUILD);
    // Markers around both ends; the right end counted from the margin plus MOVEY.
    EXPECT_EQ(Shown(xL - 3, M + 5), markerColour);
    EXPECT_EQ(Shown(o - 3, M + 3 + 9), markerColour);
    EXPECT_EQ(Shown(xL + 4, M + 5 + 4), cv::Vec3b(255, 255, 250)) << "the light shadow marker";
    // The black line from the left end, its light shadow one row below.
    EXPECT_EQ(Shown(xL, M + 5), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(Shown(xL + 6, M + 5 + 6 * 7 / 11), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(Shown(xL + 6, M + 5 + 6 * 7 / 11 + 1), cv::Vec3b(100, 255, 255));
    // The composite never carries them.
    EXPECT_EQ(At(xL, M + 5), White());
    // Image 1's path is written in the 14 rows above it, image 2's from its first kept column.
    auto inked = [&](int x0, int x1) {
        int n = 0;
        for (int y = M - 14; y < M; y++)
            for (int x = x0; x < x1; x++)
                n += Shown(x, y) != White();
        return n;
    };
    EXPECT_GT(inked(0, 60), 0);
    EXPECT_GT(inked(o, o + 60), 0);

    doc->m_showTeaching = 0;
    Send(VC_REBUILD);
    EXPECT_EQ(Shown(xL, M + 5), White());
    EXPECT_EQ(Shown(xL - 1, M + 12), At(xL - 1, M + 12));
    EXPECT_EQ(inked(0, 60), 0);
}

TEST_F(ViewTest, ImageTwosMarkIconsPointAtItsMarkRowsTimesItsScale)
{
    OpenBoth(10, 3, 2, 1);
    doc->m_showTeaching = 1;
    const int o = W1 + 10 + 1;
    // Rows of image 2 as loaded, shown at M + MOVEY + trunc(row x scale); an unset mark (-1)
    // is shown too.
    const struct {
        double scale;
        int top, bottom;
        int topRow, bottomRow; // the products, truncated toward zero
    } cases[] = {
        {1.5, 5, 31, 7, 46},   // 7.5 and 46.5
        {0.75, -1, 55, 0, 41}, // -0.75 and 41.25
    };
    for (const auto& c : cases) {
        doc->m_source2.m_scale = c.scale;
        doc->m_resize1[1] = c.top;
        doc->m_resize2[1] = c.bottom;
        Send(VC_REBUILD);
        // The arrows' tips on image 2's first kept column, on icon rows 7 and 8: the mark's row
        // and the one above it.
        std::vector<int> arrowRows;
        for (int y = 0; y < 3 * H1; y++)
            if (Shown(o, y) == cv::Vec3b(0, 0, 255))
                arrowRows.push_back(y);
        const int top = H1 + 3 + c.topRow;
        const int bottom = H1 + 3 + c.bottomRow;
        EXPECT_EQ(arrowRows, (std::vector<int>{top - 1, top, bottom - 1, bottom})) << c.scale;
    }
}
