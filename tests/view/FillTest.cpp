// The detailed fill run from the view, its progress window, and the post-filters on its strip.
#include "ViewTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "common/ProcessMemory.h"
#include "fill/CTeachEdge.h"
#include "platform/afxgui/CProgressCtrl.h"
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplImagePtr.h"
#include "view/CDlgWait.h"

namespace {

// Receives the worker's messages on the test's own thread (the worker is run directly).
class Sink : public CWnd {
public:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// A copy of an image's bytes that can be handed to the image library.
IplImagePtr Owned(IplImage* from)
{
    return IplImagePtr(iplCloneImage(from));
}

cv::Mat Bytes(IplImage* image)
{
    return cv::Mat(image->height, image->width, CV_8UC(image->nChannels), image->imageData,
                   static_cast<std::size_t>(image->widthStep))
        .clone();
}

// One plane through the library calls a filter kind is made of, with its parameters; n is the
// step. `plane` is left as it was.
cv::Mat LibraryFiltered(CImageFunc& func, const cv::Mat& plane, int kind, int n)
{
    IplImage* in = nullptr;
    IplImage* out = nullptr;
    func.CreateGrayImage(&in, plane.cols, plane.rows);
    func.CreateGrayImage(&out, plane.cols, plane.rows);
    for (int y = 0; y < plane.rows; y++)
        std::memcpy(in->imageData + y * in->widthStep, plane.ptr(y), plane.cols);
    iplCopy(in, out);
    IplNoiseParam noise;
    switch (kind) {
    case FILTER_SHARPEN:
        iplFixedFilter(in, out, IPL_SHARPEN);
        break;
    case FILTER_NOISE:
        iplNoiseGaussianInit(&noise, 0, -n, n);
        iplNoiseImage(out, &noise);
        break;
    case FILTER_MEDIAN:
    case FILTER_BLUR:
        for (int i = 0; i < n; i++) {
            if (kind == FILTER_MEDIAN)
                iplMedianFilter(in, out, 3, 3, 1, 1);
            else
                iplBlur(in, out, 3, 3, 1, 1);
            iplCopy(out, in);
        }
        break;
    case FILTER_DILATE:
        iplDilate(in, out, n);
        break;
    case FILTER_ERODE:
        iplErode(in, out, n);
        break;
    default:
        break;
    }
    cv::Mat result = Bytes(out);
    func.ReleaseImage(&in);
    func.ReleaseImage(&out);
    return result;
}

// A photo-like picture: shading, texture, hard edges and noise, never white.
cv::Vec3b Photo(int x, int y, int seed)
{
    const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                       static_cast<unsigned>(seed) * 83492791u;
    const int noise = static_cast<int>((h >> 9) % 25);
    const int shade = static_cast<int>(60 * std::sin(0.31 * x + 0.17 * y + seed));
    const bool edge = (2 * x + 3 * y + 7 * seed) % 37 < 15;
    return cv::Vec3b(static_cast<uchar>(90 + shade + noise), static_cast<uchar>(edge ? 200 - noise : 40 + noise),
                     static_cast<uchar>(120 - shade / 2 + 3 * (x % 9) + noise));
}

// The view's display as the full conversion of `composite` shows it (no overlays).
QImage Converted(const cv::Mat& composite)
{
    QImage out(composite.cols, composite.rows, QImage::Format_RGB32);
    for (int y = 0; y < composite.rows; y++)
        for (int x = 0; x < composite.cols; x++) {
            const cv::Vec4b p = composite.at<cv::Vec4b>(y, x);
            out.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    return out;
}

// Pixels whose red, green or blue differ.
int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); y++)
        for (int x = 0; x < a.width(); x++)
            n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

// Bytes the allocator has handed out and not had back.
std::size_t BytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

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
        const IplImagePtr dst = Owned(before);
        const IplImagePtr src = WholeFillSource();
        Sink sink;
        CGapFillParam param;
        param.m_hWnd = &sink;
        param.m_dst = dst.get();
        param.m_src = src.get();
        const GapGeometry gap = doc->GetGapGeometry();
        param.m_gapLeft = gap.m;
        param.m_gapRight = gap.o;
        param.m_gapWidth = gap.band;
        param.m_height1 = H1;
        param.m_top = doc->m_margin;
        param.m_moveY = doc->m_moveY;
        for (POSITION pos = doc->m_gapFillParam.m_borders.GetHeadPosition(); pos;)
            param.m_drawFunc.AddEdge(param.m_borders,
                                     *static_cast<CTeachEdge*>(doc->m_gapFillParam.m_borders.GetNext(pos)));
        GapFillThreadProc(&param);
        param.m_drawFunc.DeleteAllEdges(param.m_borders);
        return Bytes(dst.get());
    }

    // The strip of the gap, columns m + 1 .. o - 1 and image 1's rows.
    cv::Mat Strip() const
    {
        const GapGeometry gap = doc->GetGapGeometry();
        return Composite()(cv::Rect(gap.m + 1, doc->m_margin, gap.band, H1)).clone();
    }
};

TEST_F(FillTest, FinishedFillGivesTheWorkersResultClosesTheWindowAndOpensThePostFilters)
{
    OpenBoth(9, 2, 2, 1);
    AddBoundary(8, 4);
    const cv::Mat expected = [&] {
        const IplImagePtr before = Owned(doc->m_composite);
        return ExpectedFill(before.get());
    }();

    Send(VC_DETAILED_FILL);
    ASSERT_NE(doc->m_gapFillThread, nullptr);
    ASSERT_NE(view->m_dlgWait, nullptr);
    EXPECT_EQ(view->m_dlgWait->m_messageText, "合成中...");
    Send(VC_DETAILED_FILL); // a second start while one runs does nothing
    Send(VC_MOVE_DOWN);     // neither does a move
    EXPECT_EQ(doc->m_moveY, 2);
    doc->m_teachMode = TEACH_ADD; // nor a click that would add a boundary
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
    view->m_dlgWait->OnCancel(); // the stop button, before the worker's first pixel is reported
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
    ShowProgressOfAFill(running);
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
    view->OnGapFillProgress(reinterpret_cast<WPARAM>(&p), 0); // no fill running: ignored
    EXPECT_EQ(view->m_dlgWait->m_progress.GetPos(), 60);
}

TEST_F(FillTest, NoWayOfCancellingAsksToStopOnceTheStopButtonIsDisabled)
{
    OpenBoth(4);
    CWinThread running;
    ShowProgressOfAFill(running);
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

TEST_F(FillTest, EachFillReadsTheCpuValueAndRunsItsWorkerAtThatPriority)
{
    OpenBoth(12);
    auto threads = [] {
        std::set<pid_t> ids;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            ids.insert(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
        return ids;
    };
    auto sleeping = [](pid_t id) {
        std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto end = line.rfind(')');
        return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
    };
    const int ours = getpriority(PRIO_PROCESS, 0);

    // The one thread the fill started, once it waits for its first message to be handled (it
    // has set its priority by then); this thread does not handle it until the fill is cancelled.
    auto worker = [&](const std::set<pid_t>& before) -> pid_t {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            std::vector<pid_t> started;
            for (pid_t id : threads())
                if (before.count(id) == 0)
                    started.push_back(id);
            if (started.size() == 1 && sleeping(started[0]))
                return started[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    };
    struct Case {
        int cpu;      // -1: no value in the profile
        int relation; // of the worker's nice value to ours: 1 higher (lower priority), 0 equal,
                      // -1 not higher (raising it may be refused)
    };
    for (const Case c : {Case{-1, 0}, Case{2, 1}, Case{1, 0}, Case{0, -1}, Case{3, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.cpu);
        if (c.cpu >= 0)
            WriteProfileInt("Settings", "cpu", c.cpu);
        const std::set<pid_t> before = threads();
        Send(VC_DETAILED_FILL);
        ASSERT_NE(view->m_dlgWait, nullptr);
        const pid_t id = worker(before);
        ASSERT_NE(id, 0) << "no worker found";
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
        if (c.relation > 0)
            EXPECT_GT(nice, ours);
        else if (c.relation == 0)
            EXPECT_EQ(nice, ours);
        else
            EXPECT_LE(nice, ours);
        view->m_dlgWait->OnCancel();
        ASSERT_TRUE(WaitForFill());
    }
}

TEST_F(FillTest, CancelledFillLeavesTheDisplayAsItWas)
{
    OpenBoth(12, 0, 2, 1);
    const QImage shown = Painted();
    const cv::Mat before = Composite();
    Send(VC_DETAILED_FILL);
    ASSERT_NE(view->m_dlgWait, nullptr);
    // The worker waits for each new percentage to be shown: once 30 is, it has filled about a
    // third of the gap, and it stops before its next pixel.
    QElapsedTimer timer;
    timer.start();
    while (view->m_dlgWait->m_progress.GetPos() < 30 && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    view->m_dlgWait->OnCancel();
    ASSERT_TRUE(WaitForFill());
    ASSERT_EQ(doc->m_gapFillParam.m_status, GAPFILL_CANCELLED);
    ASSERT_FALSE(SameBytes(Composite(), before)) << "the worker filled part of the gap";
    EXPECT_TRUE(Painted() == shown) << "the display was redrawn";
}

TEST_F(FillTest, FillSourceShowsTheTrimmedColumnsMedianFiltered)
{
    OpenBoth(6, 0, 3, 2);
    // One row of four columns: two trimmed columns of image 1, one of image 2, image 1's last.
    const int columns[] = {W1 - 3, W1 - 2, W1 + 6 + 1, W1 - 1};
    IplImagePtr source;
    doc->m_imageFunc.CreateRgbaImage(source.Out(), 4, 1);
    view->BuildFillSource(source.get(), columns, H1 + 10);
    const cv::Mat got = Bytes(source.get());
    // Inside the trimmed columns the picture is smooth, so the median is the pixel itself; the
    // outermost columns border on white and show the median with it.
    auto at = [&](int k) {
        const cv::Vec4b p = got.at<cv::Vec4b>(0, k);
        return cv::Vec3b(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(0), Colour1(W1 - 3, 10));
    EXPECT_EQ(at(1), Colour1(W1 - 2, 10));
    EXPECT_EQ(at(2), Colour2(1, 10));
    EXPECT_EQ(at(3), Colour1(W1 - 1, 11)) << "three of nine neighbours white";
}

TEST_F(FillTest, PostFiltersWorkOnTheKeptStripAndRevertGivesItBack)
{
    OpenBoth(8, 1, 1, 1);
    const cv::Mat untouched = Composite();
    Send(VC_SHARPEN_G); // no fill yet: nothing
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
    EXPECT_TRUE(SameBytes(after[0], LibraryFiltered(doc->m_imageFunc, before[0], FILTER_DILATE, 2)));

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

TEST_F(FillTest, EveryFilterCodeRunsItsLibraryCallOnItsPlanesOnly)
{
    OpenBoth(7, 0, 2, 1);
    // A kept strip whose planes differ and are rough everywhere, so that no filter leaves a plane
    // as it was and a filter on the wrong plane shows.
    const int x0 = W1 - 2;
    const int band = 10;
    cv::Mat strip(H1, band, CV_8UC4);
    cv::RNG(5).fill(strip, cv::RNG::UNIFORM, 0, 256);
    for (int y = 0; y < H1; y++)
        std::memcpy(doc->m_composite->imageData + (doc->m_margin + y) * doc->m_composite->widthStep + x0 * 4,
                    strip.ptr(y), band * 4);
    view->PrepareFilterBand(); // as a finished fill does
    const cv::Mat kept = Strip();
    const cv::Mat around = Composite();
    std::vector<cv::Mat> bgr;
    cv::split(kept, bgr);
    doc->m_sysStep = 3;

    // The codes of the post-filter bar: per kind, red, green, blue, then all three planes.
    const int codes[6][4] = {{50, 51, 52, 80}, {53, 54, 55, 81}, {56, 57, 58, 82},
                             {59, 60, 61, 83}, {62, 63, 64, 84}, {65, 66, 67, 85}};
    for (int kind = 0; kind < 6; kind++) {
        for (int plane = 0; plane < 4; plane++) {
            const int code = codes[kind][plane];
            Send(code);
            std::vector<cv::Mat> got;
            cv::split(Strip(), got);
            // Planes R, G, B are bytes 2, 1 and 0 of a pixel.
            for (int p = 0; p < 3; p++) {
                const cv::Mat& before = bgr[2 - p];
                const bool filtered = plane == 3 || plane == p;
                const cv::Mat want = filtered ? LibraryFiltered(doc->m_imageFunc, before, kind, 3) : before;
                ASSERT_FALSE(SameBytes(want, before) && filtered) << "the strip must show every filter";
                EXPECT_TRUE(SameBytes(got[2 - p], want)) << "code " << code << ", plane " << p;
            }
            cv::Mat outside = Composite();
            kept.copyTo(outside(cv::Rect(x0, doc->m_margin, band, H1)));
            EXPECT_TRUE(SameBytes(outside, around)) << "code " << code << " wrote beside the strip";

            Send(VC_FILTER_REVERT);
            EXPECT_TRUE(SameBytes(Composite(), around)) << "revert after code " << code;
        }
    }
}

// The preview and the fill read the matching source on a few columns only; what they paint is
// what the source made on the whole canvas gives, on a photo-like pair, also where the gap, its
// edge columns or image 2 reach the canvas's edges.
TEST_F(FillTest, PreviewAndFillPaintWhatTheWholeCanvasSourceGives)
{
    constexpr int w1 = 20;
    constexpr int h1 = 30;
    const auto photo1 = [](int x, int y) { return Photo(x, y, 1); };
    const auto photo2 = [](int x, int y) { return Photo(x, y, 2); };
    ASSERT_EQ(doc->LoadLeftImage(WritePicture("one.png", w1, h1, photo1).c_str()), 1);
    ASSERT_EQ(doc->LoadRightImage(WritePicture("two.png", 24, 34, photo2).c_str(), 0), 1);
    doc->m_showTeaching = 0;
    struct Case {
        const char* what;
        int moveX, moveY, trim1, trim2;
        std::vector<std::pair<int, int>> boundaries;
    };
    // The canvas is 60 x 90 with the margin 30.
    const Case cases[] = {
        {"inside the canvas, with a boundary", 5, 3, 2, 1, {{8, 4}}},
        {"image 1's edge column on the canvas's left edge, image 2 at its top", 3, -30, 19, 0, {}},
        {"image 2's edge column on the canvas's right edge, past its bottom", 35, 30, 1, 4, {{2, 25}, {-28, 58}}},
        {"a gap of one column, a steep boundary", 0, -2, 1, 0, {{-29, 58}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->m_drawFunc.DeleteAllEdges(doc->m_gapFillParam.m_borders);
        for (const auto& [left, right] : c.boundaries)
            AddBoundary(left, right);
        Place(c.moveX, c.moveY, c.trim1, c.trim2);
        Send(VC_CLEAR_RESULT);
        const GapGeometry gap = doc->GetGapGeometry();
        const int M = doc->m_margin;
        const int W = doc->m_composite->width;
        const int H = doc->m_composite->height;
        const IplImagePtr whole = WholeFillSource();
        const cv::Mat wholeBytes = Bytes(whole.get());

        // The source on single columns, on all rows and on runs of rows.
        struct Rows {
            int first, count;
        };
        for (const Rows rows : {Rows{0, H}, Rows{M, h1}, Rows{H - 5, 5}, Rows{7, 1}}) {
            int wrong = 0;
            for (int x = 0; x < W; x++) {
                IplImagePtr column;
                doc->m_imageFunc.CreateRgbaImage(column.Out(), 1, rows.count);
                const int at[] = {x};
                view->BuildFillSource(column.get(), at, rows.first);
                wrong += !SameBytes(Bytes(column.get()), wholeBytes(cv::Rect(x, rows.first, 1, rows.count)));
            }
            EXPECT_EQ(wrong, 0) << "columns differing, rows from " << rows.first;
        }

        // The preview: a line per row of image 1 from each edge to the best-matching row of the
        // other, in the colour of the whole canvas's source, then the untouched pixels.
        const cv::Mat composite = Composite();
        QImage expected = Converted(composite);
        ASSERT_EQ(DifferingPixels(Painted(), expected), 0) << "the display before the preview";
        auto drawLines = [&](int from, int to) {
            CDC dc(&expected);
            const int R = 2 * gap.band;
            for (int y = M; y < M + h1; y++) {
                const cv::Vec4b P = wholeBytes.at<cv::Vec4b>(y, from);
                int best = -1;
                int bestD = 0;
                for (int r = y - R; r <= y + R; r++) {
                    if (r < 0 || r >= H)
                        continue;
                    const cv::Vec4b Q = composite.at<cv::Vec4b>(r, to);
                    const int d = std::abs(P[2] - Q[2]) + std::abs(P[1] - Q[1]) + std::abs(P[0] - Q[0]);
                    if (best < 0 || d < bestD) {
                        best = r;
                        bestD = d;
                    }
                }
                doc->m_imageFunc.DrawSolidLine(&dc, POINT{from, y}, POINT{to, best}, RGB(P[2], P[1], P[0]), 1);
            }
        };
        drawLines(gap.m, gap.o);
        drawLines(gap.o, gap.m);
        QRgb prev = expected.pixel(gap.m, 0);
        for (int y = M; y < M + h1; y++)
            for (int x = gap.m; x < gap.o; x++) {
                if ((expected.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    expected.setPixel(x, y, prev);
                else
                    prev = expected.pixel(x, y);
            }
        Send(VC_TEST_FILL);
        EXPECT_EQ(DifferingPixels(Painted(), expected), 0) << "the preview";

        // The fill: the worker's rule on the whole canvas's source.
        const cv::Mat filled = ExpectedFill(doc->m_composite);
        Send(VC_DETAILED_FILL);
        ASSERT_TRUE(WaitForFill());
        EXPECT_TRUE(SameBytes(Composite(), filled)) << "the filled composite";
        EXPECT_EQ(DifferingPixels(Painted(), Converted(filled)), 0) << "the display after the fill";
    }
}

class LargeFillTest : public FillTest {
protected:
    // A pair large enough that a copy of the canvas stands out: 400 x 2000, the canvas 1200 x 6000
    // (29 MB); a gap of 12 columns.
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 2000;

    void SetUp() override
    {
        FillTest::SetUp();
        ASSERT_EQ(doc->LoadLeftImage(WritePicture("one.png", kWidth, kHeight, Colour1).c_str()), 1);
        ASSERT_EQ(doc->LoadRightImage(WritePicture("two.png", kWidth, kHeight, Colour2).c_str(), 0), 1);
        doc->m_showTeaching = 0;
        Place(8, 1, 2, 2);
    }

    double CompositeBytes() const
    {
        return static_cast<double>(doc->m_composite->widthStep) * doc->m_composite->height;
    }
};

// The preview and the fill prepare what they read on a few columns: neither raises the peak
// resident memory by anything near a copy of the canvas.
TEST_F(LargeFillTest, PreviewAndFillMakeNoCopyOfTheCanvas)
{
    // The first of each makes what any later one reuses: the progress window's widgets and the
    // display's pages on the gap's rows (given back only past a budget larger than this canvas).
    Send(VC_TEST_FILL);
    Send(VC_DETAILED_FILL);
    ASSERT_TRUE(WaitForFill());

#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow of what the fill touches counts in the peak";
#endif
    if (!ResetPeakMemory())
        GTEST_SKIP() << "the peak resident memory cannot be reset here";
    long before = StatusKb("VmRSS");
    Send(VC_TEST_FILL);
    EXPECT_LT((StatusKb("VmHWM") - before) * 1024.0, CompositeBytes() / 4) << "the preview";

    ASSERT_TRUE(ResetPeakMemory());
    before = StatusKb("VmRSS");
    Send(VC_DETAILED_FILL);
    ASSERT_NE(doc->m_gapFillParam.m_src, nullptr);
    EXPECT_EQ(doc->m_gapFillParam.m_src->width, 2) << "the matching source holds the edge columns";
    ASSERT_TRUE(WaitForFill());
    EXPECT_LT((StatusKb("VmHWM") - before) * 1024.0, CompositeBytes() / 4) << "the fill";
}

// Nothing of a fill outlives it: finished, cancelled or ended by closing the view, ten fills in a
// row leave the allocator and the resident memory where the first fills left them, and the first
// leave hardly more in use than before them (the strip kept for the post-filters).
TEST_F(LargeFillTest, TenFillsLeaveMemoryWhereOneLeavesIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in quarantine; its leak check covers this build";
#elif defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow of the canvas's pages stays resident";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in quarantine; its leak check covers this build";
#endif
#endif
    auto fill = [&](int kind) {
        Send(VC_DETAILED_FILL);
        ASSERT_NE(view->m_dlgWait, nullptr);
        if (kind == 1) {
            view->m_dlgWait->OnCancel();
        } else if (kind == 2) {
            QCoreApplication::processEvents();
            delete view;
            view = nullptr;
            NewView();
            Place(8, 1, 2, 2);
            return;
        }
        ASSERT_TRUE(WaitForFill());
        ASSERT_EQ(doc->m_gapFillParam.m_status, kind == 0 ? GAPFILL_FINISHED : GAPFILL_CANCELLED);
    };
    auto settled = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        malloc_trim(0);
    };
    // Resident memory but the pages of the display surface that the view has made.
    auto resident = [&] {
        return StatusKb("VmRSS") * 1024.0 - static_cast<double>(view->m_memBitmap.TouchedBytes());
    };
    // Cancelled, ended with the view, finished: the last keeps its strip for the post-filters.
    const int kinds[] = {1, 2, 0};
    settled();
    const std::size_t inUseBefore = BytesInUse();
    const double residentBefore = resident();
    for (const int kind : kinds)
        fill(kind);
    settled();
    const std::size_t inUse = BytesInUse();
    const double residentFirst = resident();
    EXPECT_LT(static_cast<double>(inUse) - static_cast<double>(inUseBefore), CompositeBytes() / 8)
        << "bytes in use after the first fills";
    EXPECT_LT(residentFirst - residentBefore, CompositeBytes() / 4) << "resident memory after the first fills";

    for (int i = 0; i < 10; i++)
        fill(i == 9 ? 0 : kinds[i % 3]);
    settled();
    EXPECT_LT(static_cast<double>(BytesInUse()) - static_cast<double>(inUse), 256 * 1024.0)
        << "bytes in use after ten more";
    EXPECT_LT(resident() - residentFirst, CompositeBytes() / 8) << "resident memory after ten more";
}
