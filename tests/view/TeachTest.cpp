// Teaching with the mouse, the test preview, the trim dialog and the histogram regions.
#include "ViewTestSupport.h"

#include <QTest>

#include <cstring>

#include "fill/CTeachEdge.h"
#include "platform/afxgui/Cursors.h"
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplImagePtr.h"
#include "view/TeachPictures.h"

class TeachTest : public ViewTest {
protected:
    // Gap from column xL = 100 to image 2's first kept column xR = 110.
    void SetUp() override
    {
        ViewTest::SetUp();
        OpenBoth(8, 0, 2, 0);
    }

    // A left click at composite column x and row y counted from image 1's top row.
    void Click(int x, int y)
    {
        const CPoint scroll = view->GetScrollPosition();
        view->OnLButtonDown(0, CPoint(x - scroll.x, y + doc->m_margin - scroll.y));
    }
    CObList& Borders() { return doc->m_gapFillParam.m_borders; }
    CTeachEdge* Edge(int index) { return static_cast<CTeachEdge*>(Borders().GetAt(Borders().FindIndex(index))); }
    CTeachEdge* Selected()
    {
        return doc->m_currentBorder ? static_cast<CTeachEdge*>(Borders().GetAt(doc->m_currentBorder)) : nullptr;
    }
};

TEST_F(TeachTest, AddSelectsTheNewBoundaryUnlessOneIsHitAndDeleteRemovesTheFirstHit)
{
    doc->m_teachMode = TEACH_ADD;
    Click(105, 5);
    ASSERT_EQ(Borders().GetCount(), 1);
    EXPECT_EQ(Edge(0)->m_y[0], 5);
    EXPECT_EQ(Edge(0)->m_y[1], 5);
    EXPECT_EQ(Edge(0)->m_strength[0], 50);
    EXPECT_EQ(Edge(0)->m_count, 2);
    EXPECT_EQ(Selected(), Edge(0));
    EXPECT_EQ(doc->m_teachMode, TEACH_MODIFY);

    doc->m_teachMode = TEACH_ADD;
    Click(105, 15);
    ASSERT_EQ(Borders().GetCount(), 2);
    doc->m_teachMode = TEACH_ADD;
    Click(104, 7); // within the tolerance of the first: nothing added, selection stays
    EXPECT_EQ(Borders().GetCount(), 2);
    EXPECT_EQ(Selected(), Edge(1));
    EXPECT_EQ(doc->m_teachMode, TEACH_MODIFY);

    doc->m_teachMode = TEACH_DELETE;
    Click(105, 14);
    ASSERT_EQ(Borders().GetCount(), 1);
    EXPECT_EQ(Edge(0)->m_y[0], 5);
    EXPECT_EQ(doc->m_currentBorder, Borders().GetHeadPosition());
    EXPECT_EQ(doc->m_teachMode, TEACH_NONE);

    doc->m_teachMode = TEACH_DELETE;
    Click(105, 25); // nothing hit: the mode still ends
    EXPECT_EQ(Borders().GetCount(), 1);
    EXPECT_EQ(doc->m_teachMode, TEACH_NONE);

    doc->m_teachMode = TEACH_ADD;
    view->OnRButtonDown(0, CPoint(0, 0));
    EXPECT_EQ(doc->m_teachMode, TEACH_NONE);
    EXPECT_EQ(Borders().GetCount(), 1);
}

TEST_F(TeachTest, RightEndsAreCountedFromTheMarginPlusMoveY)
{
    Place(8, 4, 2, 0);
    doc->m_teachMode = TEACH_ADD;
    Click(105, 5);
    ASSERT_EQ(Borders().GetCount(), 1);
    EXPECT_EQ(Edge(0)->m_y[1], 1) << "a level boundary stores the click row minus MOVEY";

    // Its right end lies at row 5 on the screen, where a hit near image 2 finds it.
    doc->m_teachMode = TEACH_DELETE;
    Click(109, 5);
    EXPECT_EQ(Borders().GetCount(), 0);

    // Setting the right end from image 2's side stores the row minus MOVEY.
    doc->m_teachMode = TEACH_ADD;
    Click(105, 5);
    Click(120, 12);
    EXPECT_EQ(Edge(0)->m_y[1], 8);
    Click(50, -3); // left of the gap; a row above image 1 is kept as it is
    EXPECT_EQ(Edge(0)->m_y[0], -3);
}

TEST_F(TeachTest, ClickInTheGapSelectsOrMovesTheSelectedBoundaryParallel)
{
    doc->m_teachMode = TEACH_ADD;
    Click(105, 3);
    Click(120, 0); // right end 0: the line falls from 3 to 0
    doc->m_teachMode = TEACH_ADD;
    Click(105, 20);
    ASSERT_EQ(Borders().GetCount(), 2);

    // On the first boundary: it becomes the selected one.
    Click(101, 3);
    EXPECT_EQ(Selected(), Edge(0));

    // Away from both: K = -0.3, c = 21.5, rows -8.5 and -11.5 truncated toward zero.
    Click(105, -10);
    EXPECT_EQ(Edge(0)->m_y[0], -8);
    EXPECT_EQ(Edge(0)->m_y[1], -11);
    EXPECT_EQ(Edge(1)->m_y[0], 20);
    EXPECT_EQ(doc->m_teachMode, TEACH_MODIFY);
}

TEST(TeachGeometry, AParallelMoveTruncatesItsNewRowsTowardZero)
{
    const struct {
        int y0, y1, xL, xR, rho, x, y;
        int movedY0, movedY1;
    } cases[] = {
        // K = -0.3 and c = 30.5: rows 0.5 and -2.5 become 0 and -2, a rise of -2 instead of -3.
        {3, 0, 100, 110, 0, 105, -1, 0, -2},
        // The same line with the right end stored 4 rows below it: truncated before rho is taken
        // off (-2 + 4, not -2.5 + 4 truncated).
        {3, 4, 100, 110, -4, 105, -1, 0, 2},
        // K = -2.5 and c = 252.5: rows 2.5 and -22.5.
        {25, 0, 100, 110, 0, 101, 0, 2, -22},
    };
    for (const auto& c : cases) {
        CTeachEdge edge{};
        edge.m_y[0] = c.y0;
        edge.m_y[1] = c.y1;
        edge.m_count = 2;
        CPastiqView::MoveEdgeParallel(edge, c.x, c.y, c.xL, c.xR, c.rho);
        EXPECT_EQ(edge.m_y[0], c.movedY0) << c.y0 << " " << c.y1 << " rho " << c.rho;
        EXPECT_EQ(edge.m_y[1], c.movedY1) << c.y0 << " " << c.y1 << " rho " << c.rho;
    }
}

TEST_F(TeachTest, SizeMarksStoreImage1RowsAndImage2RowsBeforeScaling)
{
    doc->m_teachMode = TEACH_SIZE_TOP;
    Click(99, 7);
    EXPECT_EQ(doc->m_resize1[0], 7);
    Click(100, 9); // column xL belongs to image 2
    EXPECT_EQ(doc->m_resize1[1], 9);

    doc->m_moveY = 10;
    doc->m_source2.m_scale = 2.0;
    doc->m_teachMode = TEACH_SIZE_BOTTOM;
    Click(130, 110);
    EXPECT_EQ(doc->m_resize2[1], 50);
    EXPECT_EQ(doc->m_teachMode, TEACH_SIZE_BOTTOM);
}

TEST_F(TeachTest, PicturesPointAtTheGapEdgeFromTheirHotSpots)
{
    struct Case {
        QImage picture;
        int x;
        int y;
    };
    for (const Case& c : {Case{TeachIconPicture(139), 31, 7}, Case{TeachIconPicture(141), 31, 8},
                          Case{TeachIconPicture(140), 0, 7}, Case{TeachIconPicture(142), 0, 8},
                          Case{TeachCursorPicture(141), 31, 7}, Case{TeachCursorPicture(179), 31, 7},
                          Case{TeachCursorPicture(142), 0, 7}, Case{TeachCursorPicture(178), 0, 7},
                          Case{TeachCursorPicture(176), 0, 0}}) {
        ASSERT_EQ(c.picture.size(), QSize(32, 32));
        EXPECT_GT(qAlpha(c.picture.pixel(c.x, c.y)), 0) << c.x << ", " << c.y;
    }
}

TEST_F(TeachTest, PreviewDrawsMatchLinesOnTheDisplayOnly)
{
    const cv::Mat before = Composite();
    Send(VC_TEST_FILL);
    EXPECT_EQ(waitDepth, 0);
    const int M = doc->m_margin;
    const int m = W1 - 3;
    const int o = W1 + 8;
    int white = 0;
    for (int y = M; y < M + H1; y++)
        for (int x = m + 1; x < o; x++)
            white += Shown(x, y) == White();
    EXPECT_EQ(white, 0);
    EXPECT_TRUE(SameBytes(Composite(), before));

    // Each line from image 1's edge starts in the filtered colour of its first pixel.
    const IplImagePtr source = WholeFillSource();
    const auto* p = reinterpret_cast<const uchar*>(source->imageData) + (M + 5) * source->widthStep + m * 4;
    EXPECT_EQ(Shown(m, M + 5), cv::Vec3b(p[0], p[1], p[2]));

    Send(VC_REPAINT);
    EXPECT_NE(Shown(m + 2, M + 5), White());
    Send(VC_REBUILD);
    EXPECT_EQ(Shown(m + 2, M + 5), White());
}

// A pair built so that the matching rows are known: both images are level rows of one colour per
// row, and some rows of image 2 (blue) and of image 1's last kept column (red) are marked so that
// they match nothing well. A marked row then ends its line on the nearest unmarked row within the
// window of 2 x band rows, the upper one of two at equal distance.
TEST_F(ViewTest, PreviewLinesEndOnTheBestMatchingRowAndUntouchedPixelsTakeThePreviousColour)
{
    constexpr int w1 = 40, h = 34;
    const auto marked = [](int y) { return y == 4 || (y >= 12 && y <= 28); };
    const auto level = [](int y) { return cv::Vec3b(90, static_cast<uchar>(20 + 5 * y), 40); };
    ASSERT_EQ(doc->LoadLeftImage(WritePicture("one.png", w1, h,
                                              [&](int x, int y) {
                                                  cv::Vec3b c = level(y);
                                                  if (x == w1 - 2 && marked(y))
                                                      c[2] = 140;
                                                  return c;
                                              })
                                     .c_str()),
              1);
    ASSERT_EQ(doc->LoadRightImage(WritePicture("two.png", 30, h,
                                               [&](int, int y) {
                                                   cv::Vec3b c = level(y);
                                                   if (marked(y))
                                                       c[0] = 190;
                                                   return c;
                                               })
                                      .c_str(),
                                  0),
              1);
    doc->m_showTeaching = 0;
    Place(2, 0, 1, 1); // band 4, window 8
    const int M = doc->m_margin;
    const int m = w1 - 2;
    const int o = w1 + 3;

    // The row each line ends on, in image rows; the same for both directions. Row 0's filtered
    // colour takes in the white row above and matches row 1; row 4 ties between rows 3 and 5; rows
    // 12 to 19 and 21 to 28 reach the unmarked rows 11 and 29; row 20 has none within 8 rows.
    auto endRow = [](int y) {
        if (y == 0)
            return 1;
        if (y == 4)
            return 3;
        if (y >= 12 && y <= 19)
            return 11;
        if (y >= 21 && y <= 28)
            return 29;
        return y;
    };

    const IplImagePtr source = WholeFillSource();
    auto colourAt = [&](int x, int y) {
        const auto* p = reinterpret_cast<const uchar*>(source->imageData) + y * source->widthStep + x * 4;
        return RGB(p[2], p[1], p[0]);
    };
    const cv::Mat composite = Composite();
    QImage expected(composite.cols, composite.rows, QImage::Format_RGB32);
    auto drawLines = [&](int from, int to) {
        CDC dc(&expected);
        for (int y = 0; y < h; y++)
            doc->m_imageFunc.DrawSolidLine(&dc, POINT{from, M + y}, POINT{to, M + endRow(y)},
                                           colourAt(from, M + y), 1);
    };
    auto reset = [&] {
        for (int y = 0; y < composite.rows; y++)
            std::memcpy(expected.scanLine(y), composite.ptr(y), composite.cols * 4);
        Send(VC_REBUILD);
    };
    auto expectShown = [&](const char* what) {
        int wrong = 0;
        for (int y = 0; y < composite.rows; y++)
            for (int x = m; x <= o; x++) {
                const QRgb c = expected.pixel(x, y);
                const cv::Vec3b want(static_cast<uchar>(qBlue(c)), static_cast<uchar>(qGreen(c)),
                                     static_cast<uchar>(qRed(c)));
                if (Shown(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y - M << ") of image 1's rows";
            }
        EXPECT_EQ(wrong, 0) << what;
    };

    reset();
    view->DrawMatchLines(m, o);
    drawLines(m, o);
    expectShown("from image 1's edge");

    reset();
    view->DrawMatchLines(o, m);
    drawLines(o, m);
    expectShown("from image 2's edge");

    // The whole preview: both passes, then every pixel still white takes the last colour met
    // before it, scanning image 1's rows from column m and carrying on from row to row.
    reset();
    Send(VC_TEST_FILL);
    drawLines(m, o);
    drawLines(o, m);
    QRgb prev = expected.pixel(m, 0);
    int untouched = 0;
    for (int y = M; y < M + h; y++)
        for (int x = m; x < o; x++) {
            if ((expected.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) {
                expected.setPixel(x, y, prev);
                untouched++;
            } else {
                prev = expected.pixel(x, y);
            }
        }
    ASSERT_GT(untouched, 0) << "the lines must leave pixels of the gap untouched";
    expectShown("the preview");
}

TEST_F(TeachTest, PreviewWithoutAGapOnlySaysSo)
{
    Place(0, 0, 0, 0);
    Send(VC_TEST_FILL);
    EXPECT_EQ(messages, std::vector<std::string>{"埋め合わせる空隙がありません。"});
    EXPECT_EQ(waitDepth, 0);
}

TEST_F(TeachTest, TrimDialogSetsTheTrimAndPlacesBothImagesAnewOnlyOnOk)
{
    int preset = -1;
    int answer = IDOK;
    CPastiqView::SetTrimDialogRunner([&](int& trim) {
        preset = trim;
        trim = 5;
        return answer;
    });
    Send(VC_TRIM_LEFT);
    EXPECT_EQ(preset, 2);
    EXPECT_EQ(doc->m_trim1, 5);
    EXPECT_EQ(At(W1 - 4, H1 + 3), White()) << "the newly trimmed columns are whitened";
    EXPECT_EQ(At(W1 - 6, H1 + 3), Colour1(W1 - 6, 3));

    answer = IDCANCEL;
    Send(VC_TRIM_RIGHT);
    EXPECT_EQ(preset, 0);
    EXPECT_EQ(doc->m_trim2, 0);
}

TEST_F(TeachTest, SeamHistogramsAnalyseTheStripNextToTheGap)
{
    doc->m_sysHaba = 5;
    doc->m_source1.m_histAtSeam = 1;
    doc->m_quietRowCount = 1;
    doc->m_quietRows[0] = 4;
    Send(VC_HISTOGRAM_LEFT);
    ASSERT_NE(doc->m_source1.m_roi, nullptr);
    EXPECT_EQ(doc->m_source1.m_roi->xOffset, W1 - 2 - 5 - 1);
    EXPECT_EQ(doc->m_source1.m_roi->yOffset, 4);
    EXPECT_EQ(doc->m_source1.m_roi->width, 5);
    EXPECT_EQ(doc->m_source1.m_roi->height, 20);

    // With no quiet row the strip starts at the top row.
    doc->m_quietRowCount = 0;
    doc->m_source2.m_histAtSeam = 1;
    Send(VC_HISTOGRAM_RIGHT);
    EXPECT_EQ(doc->m_source2.m_roi->xOffset, 0);
    EXPECT_EQ(doc->m_source2.m_roi->yOffset, 0);

    // A strip reaching below the image is clipped to it; one wholly outside is not analysed.
    doc->m_quietRowCount = 1;
    doc->m_quietRows[0] = H1 - 6;
    Send(VC_HISTOGRAM_LEFT);
    EXPECT_EQ(doc->m_source1.m_roi->yOffset, H1 - 6);
    EXPECT_EQ(doc->m_source1.m_roi->height, 6);
    doc->m_quietRows[0] = H1 + 3;
    Send(VC_HISTOGRAM_LEFT);
    EXPECT_EQ(doc->m_source1.m_roi->yOffset, H1 - 6);
}

TEST_F(TeachTest, CursorTellsWhatAClickWillDo)
{
    doc->m_teachMode = TEACH_ADD;
    Click(105, 5); // a boundary, selected, and the modify mode
    const CPoint scroll = view->GetScrollPosition();
    auto cursorAt = [&](int mode, int x, int y) -> QImage {
        doc->m_teachMode = mode;
        QTest::mouseMove(view->GetWidget(), QPoint(x - scroll.x, y + doc->m_margin - scroll.y));
        const QCursor cursor = view->GetWidget()->cursor();
        return cursor.shape() == Qt::BitmapCursor ? cursor.pixmap().toImage() : QImage();
    };
    auto picture = [](UINT id) { return AfxFindCursor(id)->pixmap().toImage(); };

    EXPECT_EQ(cursorAt(TEACH_MODIFY, 50, 5), picture(IDC_TEACH_LEFT_END));
    EXPECT_EQ(cursorAt(TEACH_MODIFY, 130, 5), picture(IDC_TEACH_RIGHT_END));
    EXPECT_EQ(cursorAt(TEACH_MODIFY, 105, 6), picture(IDC_TEACH_SELECT));
    EXPECT_EQ(cursorAt(TEACH_MODIFY, 105, 20), picture(IDC_TEACH_MOVE));
    EXPECT_EQ(cursorAt(TEACH_ADD, 104, 20), picture(IDC_TEACH_ADD));
    EXPECT_TRUE(cursorAt(TEACH_ADD, 105, 5).isNull()) << "on a boundary nothing is added";
    EXPECT_EQ(cursorAt(TEACH_DELETE, 106, 5), picture(IDC_TEACH_DELETE));
    EXPECT_EQ(cursorAt(TEACH_SIZE_TOP, 99, 5), picture(IDC_MARK_LEFT));
    EXPECT_EQ(cursorAt(TEACH_SIZE_BOTTOM, 100, 5), picture(IDC_MARK_RIGHT));
    EXPECT_TRUE(cursorAt(TEACH_NONE, 105, 5).isNull());
}
