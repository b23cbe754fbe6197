// The detailed fill run from the view, its progress window, and the post-filters on its strip.
#include "ViewTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <cstring>
#include <utility>

#include "platform/afxgui/CProgressCtrl.h"
#include "platform/ipl/Ipl.h"
#include "view/CDlgWait.h"
#include "view/CTeachEdge.h"

namespace {

// Receives the worker's messages on the test's own thread (the worker is run directly).
class Sink : public CWnd {
public:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// A copy of an image's bytes that can be handed to the image library.
struct Owned {
    explicit Owned(IplImage* from) : image(iplCloneImage(from)) {}
    ~Owned() { iplDeallocate(image, IPL_IMAGE_ALL); }
    IplImage* image;
};

cv::Mat Bytes(IplImage* image)
{
    return cv::Mat(image->height, image->width, CV_8UC(image->nChannels), image->imageData,
                   static_cast<std::size_t>(image->widthStep)).clone();
}

}  // namespace

class FillTest : public ViewTest {
protected:
    void AddBoundary(int left, int right)
    {
        auto* edge = new CTeachEdge{};
        edge->m_y[0] = left;
        edge->m_y[1] = right;
        edge->m_strength[0] = edge->m_strength[1] = 50;
        edge->m_count = 2;
        doc->m_gapFillParam.m_borders.AddTail(edge);
    }

    // The composite the worker's own rule gives from `before`, run directly on the same inputs.
    cv::Mat ExpectedFill(IplImage* before)
    {
        Owned dst(before);
        Owned src(before);
        view->BuildFillSource(src.image);
        Sink sink;
        CGapFillParam param;
        param.m_hWnd = &sink;
        param.m_dst = dst.image;
        param.m_src = src.image;
        const int w1 = W1;
        param.m_gapLeft = w1 - doc->m_trim1 - 1;
        param.m_gapRight = w1 + doc->m_moveX + doc->m_trim2;
        param.m_gapWidth = doc->m_moveX + doc->m_trim1 + doc->m_trim2;
        param.m_height1 = H1;
        param.m_top = doc->m_margin;
        param.m_moveY = doc->m_moveY;
        for (POSITION pos = doc->m_gapFillParam.m_borders.GetHeadPosition(); pos;)
            param.m_drawFunc.AddEdge(param.m_borders,
                                     *static_cast<CTeachEdge*>(doc->m_gapFillParam.m_borders.GetNext(pos)));
        GapFillThreadProc(&param);
        param.m_drawFunc.DeleteAllEdges(param.m_borders);
        return Bytes(dst.image);
    }

    // The progress window as a start opens it, with `running` standing for the worker.
    void OpenProgressWindow(CWinThread& running)
    {
        running.m_bAutoDelete = FALSE;
        doc->m_gapFillThread = &running;
        view->m_dlgWait = new CDlgWait(view);
        view->m_dlgWait->Create();
        view->m_dlgWait->EnableCancel(TRUE);
    }

    // The strip of the gap, columns x0 .. x0 + band - 1 and image 1's rows.
    cv::Mat Strip() const
    {
        const int x0 = W1 - doc->m_trim1;
        const int band = doc->m_moveX + doc->m_trim1 + doc->m_trim2;
        return Composite()(cv::Rect(x0, doc->m_margin, band, H1)).clone();
    }
};

TEST_F(FillTest, FinishedFillGivesTheWorkersResultClosesTheWindowAndOpensThePostFilters)
{
    OpenBoth(9, 2, 2, 1);
    AddBoundary(8, 4);
    const cv::Mat expected = [&] {
        Owned before(doc->m_composite);
        return ExpectedFill(before.image);
    }();

    Send(VC_DETAILED_FILL);
    ASSERT_NE(doc->m_gapFillThread, nullptr);
    ASSERT_NE(view->m_dlgWait, nullptr);
    EXPECT_EQ(view->m_dlgWait->m_messageText, "合成中...");
    Send(VC_DETAILED_FILL);   // a second start while one runs does nothing
    Send(VC_MOVE_DOWN);       // neither does a move
    EXPECT_EQ(doc->m_moveY, 2);
    doc->m_teachMode = TEACH_ADD;   // nor a click that would add a boundary
    const CPoint scroll = view->GetScrollPosition();
    view->OnLButtonDown(0, CPoint(W1 + 3 - scroll.x, H1 + 20 - scroll.y));
    EXPECT_EQ(doc->m_gapFillParam.m_borders.GetCount(), 1);
    ASSERT_TRUE(WaitForFill());

    EXPECT_EQ(view->m_dlgWait, nullptr);
    EXPECT_EQ(doc->m_gapFillParam.m_status, GAPFILL_FINISHED);
    EXPECT_TRUE(SameBytes(Composite(), expected));
    EXPECT_EQ(doc->m_gapFillParam.m_src, nullptr) << "the matching source goes with the worker";
    EXPECT_EQ(barStates, std::vector<BOOL>{TRUE});
    ASSERT_NE(view->m_band, nullptr);
    EXPECT_EQ(view->m_band->width, 9 + 2 + 1);
    EXPECT_EQ(waitDepth, -1) << "the done handler ends any wait cursor";
    // The display shows the filled gap.
    EXPECT_EQ(Shown(W1, H1 + 10), At(W1, H1 + 10));
}

TEST_F(FillTest, CancelledFillClosesTheWindowLeavesTheBarAndANewFillCanStart)
{
    OpenBoth(12, 0, 0, 0);
    Send(VC_DETAILED_FILL);
    ASSERT_NE(view->m_dlgWait, nullptr);
    view->m_dlgWait->OnCancel();   // the stop button, before the worker's first pixel is reported
    ASSERT_TRUE(WaitForFill());
    EXPECT_EQ(doc->m_gapFillParam.m_status, GAPFILL_CANCELLED);
    EXPECT_EQ(view->m_dlgWait, nullptr);
    EXPECT_TRUE(barStates.empty());
    EXPECT_EQ(view->m_band, nullptr);

    Send(VC_DETAILED_FILL);
    ASSERT_TRUE(WaitForFill());
    EXPECT_EQ(doc->m_gapFillParam.m_status, GAPFILL_FINISHED);
    EXPECT_EQ(barStates, std::vector<BOOL>{TRUE});
}

TEST_F(FillTest, NoGapOrAnImage2OffTheCanvasStartsNothing)
{
    OpenBoth(0, 0, 0, 0);
    Send(VC_DETAILED_FILL);
    EXPECT_EQ(messages, std::vector<std::string>{"埋め合わせる空隙がありません。"});
    EXPECT_EQ(doc->m_gapFillThread, nullptr);
    EXPECT_EQ(view->m_dlgWait, nullptr);

    // Image 2's first kept column beyond the canvas: the worker would leave the composite.
    messages.clear();
    doc->m_moveX = 2 * W1 + 5;
    Send(VC_DETAILED_FILL);
    Send(VC_TEST_FILL);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(doc->m_gapFillThread, nullptr);
}

TEST_F(FillTest, ProgressMovesTheBarWritesThePercentAndEndsCancellingAfter80)
{
    OpenBoth(4);
    CWinThread running;
    OpenProgressWindow(running);
    EXPECT_EQ(view->m_dlgWait->m_percentText, "0％　終了しました...");
    CWidgetWnd* stop = view->m_dlgWait->GetDlgItem(IDCANCEL);
    ASSERT_NE(stop, nullptr);

    struct Step {
        int percent;
        const char* text;
        bool cancelEnabled;
    };
    for (const Step s : {Step{7, "7％　終了しました...", true}, Step{80, "80％　終了しました...", true},
                         Step{81, "81％　終了しました...", false}, Step{60, "60％　終了しました...", false}}) {
        int p = s.percent;
        view->OnGapFillProgress(reinterpret_cast<WPARAM>(&p), 0);
        EXPECT_EQ(view->m_dlgWait->m_percentText, s.text);
        EXPECT_EQ(view->m_dlgWait->m_progress.GetPos(), s.percent);
        EXPECT_EQ(stop->IsWindowEnabled(), s.cancelEnabled ? TRUE : FALSE) << s.percent;
    }

    // A non-zero request changes nothing.
    int notZero = 1;
    view->OnGapFillCancel(0, reinterpret_cast<LPARAM>(&notZero));
    EXPECT_EQ(doc->m_gapFillParam.m_cancel.load(), 0);

    doc->m_gapFillThread = nullptr;
    int p = 90;
    view->OnGapFillProgress(reinterpret_cast<WPARAM>(&p), 0);   // no fill running: ignored
    EXPECT_EQ(view->m_dlgWait->m_progress.GetPos(), 60);
}

TEST_F(FillTest, NoWayOfCancellingAsksToStopOnceTheStopButtonIsDisabled)
{
    OpenBoth(4);
    CWinThread running;
    OpenProgressWindow(running);
    QWidget* window = view->m_dlgWait->GetWidget();
    QWidget* stop = view->m_dlgWait->GetDlgItem(IDCANCEL)->GetWidget();

    // The user's ways of cancelling the progress window.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"stop button",
         [&] {
             const QPoint at = stop->mapTo(window, stop->rect().center());
             QWidget* target = window->childAt(at) ? window->childAt(at) : window;
             QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
         }},
        {"Esc",
         [&] {
             QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
             QTest::keyClick(focus, Qt::Key_Escape);
         }},
        {"close box", [&] { window->close(); }},
    };
    for (const int percent : {80, 81}) {
        int p = percent;
        view->OnGapFillProgress(reinterpret_cast<WPARAM>(&p), 0);
        for (const auto& [name, cancel] : ways) {
            doc->m_gapFillParam.m_cancel.store(0);
            cancel();
            EXPECT_EQ(doc->m_gapFillParam.m_cancel.load(), percent <= 80 ? 1 : 0) << name << " at " << percent;
            EXPECT_TRUE(window->isVisible()) << "the window stays until the view closes it";
        }
    }
    doc->m_gapFillThread = nullptr;
}

// Destroying the view in the middle of a fill, then the document or not: the worker is stopped
// and waited for, and the document counts no fill as running and keeps nothing of it. Under the
// sanitizers this also shows that the worker touches nothing once they are gone.
TEST_F(FillTest, DestroyingTheViewMidFillStopsAndJoinsItsWorker)
{
    for (const bool documentGoes : {true, false}) {
        SCOPED_TRACE(documentGoes ? "the document goes next" : "the document stays");
        OpenBoth(12, 1, 1, 1);
        const cv::Mat before = Composite();
        Send(VC_DETAILED_FILL);
        ASSERT_NE(view->m_dlgWait, nullptr);
        // Let the worker get well into the gap, one message at a time (a round of posted events
        // leaves those posted meanwhile for the next), then leave it waiting on its next one.
        QElapsedTimer timer;
        timer.start();
        while (view->m_dlgWait != nullptr && view->m_dlgWait->m_progress.GetPos() < 30 && timer.elapsed() < 20000)
            QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(doc->IsFillRunning());
        ASSERT_LT(view->m_dlgWait->m_progress.GetPos(), 99);
        QThread::msleep(20);

        delete view;
        view = nullptr;
        EXPECT_FALSE(doc->IsFillRunning()) << "commands are no longer held off";
        EXPECT_EQ(doc->m_gapFillParam.m_src, nullptr) << "the matching source is released";
        EXPECT_EQ(doc->m_gapFillParam.m_status, GAPFILL_CANCELLED);
        EXPECT_FALSE(SameBytes(Composite(), before)) << "what was filled stays";

        if (documentGoes) {
            doc = std::make_unique<CPastiqDoc>();
            NewView();
        } else {
            // A new view on the same document fills again.
            NewView();
            Place(12, 1, 1, 1);
            Send(VC_DETAILED_FILL);
            ASSERT_TRUE(WaitForFill());
            EXPECT_EQ(doc->m_gapFillParam.m_status, GAPFILL_FINISHED);
        }
    }
}

TEST_F(FillTest, CpuValueChoosesTheWorkersPriority)
{
    EXPECT_EQ(CPastiqView::WorkerPriority(0), THREAD_PRIORITY_HIGHEST);
    EXPECT_EQ(CPastiqView::WorkerPriority(1), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(CPastiqView::WorkerPriority(2), THREAD_PRIORITY_LOWEST);
    EXPECT_EQ(CPastiqView::WorkerPriority(3), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(CPastiqView::WorkerPriority(-1), THREAD_PRIORITY_NORMAL);
}

TEST_F(FillTest, FillSourceShowsTheTrimmedColumnsMedianFiltered)
{
    OpenBoth(6, 0, 3, 2);
    Owned source(doc->m_composite);
    view->BuildFillSource(source.image);
    const cv::Mat got = Bytes(source.image);
    // Inside the trimmed columns the picture is smooth, so the median is the pixel itself; the
    // outermost columns border on white and show the median with it.
    auto at = [&](int x, int y) {
        const cv::Vec4b p = got.at<cv::Vec4b>(y, x);
        return cv::Vec3b(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(W1 - 3, H1 + 10), Colour1(W1 - 3, 10));
    EXPECT_EQ(at(W1 - 2, H1 + 10), Colour1(W1 - 2, 10));
    EXPECT_EQ(at(W1 + 6 + 1, H1 + 10), Colour2(1, 10));
    EXPECT_EQ(at(W1 - 1, H1 + 10), Colour1(W1 - 1, 11)) << "three of nine neighbours white";
}

TEST_F(FillTest, PostFiltersWorkOnTheKeptStripAndRevertGivesItBack)
{
    OpenBoth(8, 1, 1, 1);
    const cv::Mat untouched = Composite();
    Send(VC_SHARPEN_G);   // no fill yet: nothing
    EXPECT_TRUE(SameBytes(Composite(), untouched));
    EXPECT_EQ(waitDepth, 0);

    Send(VC_DETAILED_FILL);
    ASSERT_TRUE(WaitForFill());
    const cv::Mat filled = Strip();
    const cv::Mat around = Composite();

    Send(VC_SHARPEN_R);
    cv::Mat once = Strip();
    std::vector<cv::Mat> before, after;
    cv::split(filled, before);
    cv::split(once, after);
    EXPECT_TRUE(SameBytes(before[0], after[0])) << "blue untouched";
    EXPECT_TRUE(SameBytes(before[1], after[1])) << "green untouched";

    // Effects accumulate from plane to plane result.
    doc->m_sysStep = 2;
    Send(VC_DILATE_RGB);
    cv::Mat dilated = Strip();
    cv::split(dilated, after);
    // The blue plane was never filtered before: two iterations of the library's dilation on it.
    IplImage* in = nullptr;
    IplImage* out = nullptr;
    doc->m_imageFunc.CreateGrayImage(&in, before[0].cols, before[0].rows);
    doc->m_imageFunc.CreateGrayImage(&out, before[0].cols, before[0].rows);
    for (int y = 0; y < before[0].rows; y++)
        std::memcpy(in->imageData + y * in->widthStep, before[0].ptr(y), before[0].cols);
    iplDilate(in, out, 2);
    EXPECT_TRUE(SameBytes(after[0], Bytes(out)));
    doc->m_imageFunc.ReleaseImage(&in);
    doc->m_imageFunc.ReleaseImage(&out);

    Send(VC_FILTER_REVERT);
    EXPECT_TRUE(SameBytes(Strip(), filled));
    EXPECT_TRUE(SameBytes(Composite(), around)) << "only the strip is written back";
    EXPECT_EQ(waitDepth, -1);
}

TEST_F(FillTest, ChangingTheGapDropsTheStripAndDisablesTheBar)
{
    OpenBoth(8, 0, 1, 1);
    Send(VC_DETAILED_FILL);
    ASSERT_TRUE(WaitForFill());
    ASSERT_NE(view->m_band, nullptr);
    barStates.clear();

    Send(VC_MOVE_RIGHT);
    EXPECT_EQ(view->m_band, nullptr);
    EXPECT_EQ(barStates, std::vector<BOOL>{FALSE});
    const cv::Mat moved = Composite();
    Send(VC_SHARPEN_RGB);
    Send(VC_FILTER_REVERT);
    EXPECT_TRUE(SameBytes(Composite(), moved)) << "no old strip over the new picture";

    // A strip whose place changed behind the view's back (a work-state file) is dropped too.
    Send(VC_DETAILED_FILL);
    ASSERT_TRUE(WaitForFill());
    barStates.clear();
    doc->m_trim1 = 3;
    Send(VC_REBUILD);
    EXPECT_EQ(view->m_band, nullptr);
    EXPECT_EQ(barStates, std::vector<BOOL>{FALSE});
}
