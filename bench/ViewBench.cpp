// The interactive paths end to end, through the real program offscreen: the application with its
// main frame, the composite view and both side panels, on a pair of photos of 3, 12 and 24
// megapixels. For each size:
// - opening the pair as the open-images command does, until the composite is painted, split into
//   loading (decode, prepare, keypoints of both images), the canvas (set-up, adjustments,
//   histograms, rebuild) and the first paint; beside it decoding both files alone, preparing each
//   image alone and the keypoint search of each image alone;
// - 15 contrast steps of image 1's red channel and 15 brightness steps of image 2's green channel,
//   each a value typed into the panel's number field, until the window has painted;
// - 15 arrow-key moves of image 2 (right, down, left, up in turn), until the window has painted;
// - the test preview of a 40-column gap until painted, and the detailed fill of it: until its
//   command returns, until its progress window shows, and until the filled composite is painted;
// - matching image 1 to image 2 from the left panel, from the click until the window has painted:
//   "RGB" over the whole seam and over the quiet rows, and the red button over the quiet rows;
// - opening the pair again over the open one, until painted, with the peak memory of it;
// - the peak resident memory of the process, and from before the preview and before the fills
//   (MB here are 10^6 bytes).
// Each figure is also given as a ratio to work timed in the same run: a step and a move to copying
// one 48 MB RGBA matrix into memory already touched, the open to decoding both files with
// cv::imread, the peak memory to the composite's bytes.
//
//   bench/fetch-photos.sh
//   ViewBench [--photos folder] [--sizes 3,12,24] [--steps 15]
//
// Each size runs in a child process of its own, so that its peak memory is its own. The pairs are
// made from aloeL.jpg and aloeR.jpg (a left and a right view of one scene): each photo is scaled
// up by 2 and tiled, mirrored, to the size, and written as JPEG (quality 92) to a temporary folder.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/CPastiqDoc.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afxgui/Resources.h"
#include "platform/cv/ImageFile.h"
#include "platform/win/CWnd.h"
#include "shell/CLeftView.h"
#include "shell/CMainFrame.h"
#include "shell/CPastiqApp.h"
#include "shell/CRightView.h"
#include "shell/PanelTemplates.h"
#include "tests/common/ProcessMemory.h"
#include "view/CDlgWait.h"
#include "view/CPastiqView.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

std::string CpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

// A photo scaled up by 2 and tiled, mirrored, to width x height.
cv::Mat TiledPhoto(const cv::Mat& photo, int width, int height)
{
    cv::Mat big;
    cv::resize(photo, big, cv::Size(), 2.0, 2.0, cv::INTER_CUBIC);
    cv::Mat flippedX, flippedY, flippedXY;
    cv::flip(big, flippedX, 1);
    cv::flip(big, flippedY, 0);
    cv::flip(big, flippedXY, -1);
    cv::Mat out(height, width, big.type());
    for (int ty = 0; ty * big.rows < height; ty++) {
        for (int tx = 0; tx * big.cols < width; tx++) {
            const cv::Mat& tile = (tx % 2) ? ((ty % 2) ? flippedXY : flippedX) : ((ty % 2) ? flippedY : big);
            const int w = std::min(big.cols, width - tx * big.cols);
            const int h = std::min(big.rows, height - ty * big.rows);
            tile(cv::Rect(0, 0, w, h)).copyTo(out(cv::Rect(tx * big.cols, ty * big.rows, w, h)));
        }
    }
    return out;
}

// Records when each view or panel code has been handled by the views before it in the document's
// list.
class CodeClock : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        // Panel codes are told apart from view codes by 1000 (left) and 2000 (right).
        const int offset = message == WM_VIEW_COMMAND        ? 0
                           : message == WM_LEFTPANE_COMMAND  ? 1000
                           : message == WM_RIGHTPANE_COMMAND ? 2000
                                                             : -1;
        if (offset >= 0 && lParam != 0)
            marks.push_back({offset + CommandCode(lParam), Clock::now()});
        return 0;
    }
    struct Mark {
        int code;
        Clock::time_point at;
    };
    std::vector<Mark> marks;
};

// The time the program's views took for each code, in the order the codes were sent; a nested
// code's time is inside its sender's.
std::vector<std::pair<int, double>> CodeTimes(const std::vector<CodeClock::Mark>& starts,
                                              std::vector<CodeClock::Mark> ends)
{
    std::vector<std::pair<int, double>> out;
    for (const CodeClock::Mark& start : starts) {
        size_t j = 0;
        while (j < ends.size() && (ends[j].code != start.code || ends[j].at < start.at))
            j++;
        if (j == ends.size())
            continue;
        out.emplace_back(start.code, std::chrono::duration<double, std::milli>(ends[j].at - start.at).count());
        ends.erase(ends.begin() + static_cast<long>(j));
    }
    return out;
}

// The median time of each code, in the order the codes first came.
std::string CodeMedians(const std::vector<std::pair<int, double>>& times)
{
    std::vector<int> order;
    for (const auto& [code, ms] : times)
        if (std::find(order.begin(), order.end(), code) == order.end())
            order.push_back(code);
    std::string out;
    for (int code : order) {
        std::vector<double> ms;
        for (const auto& [c, t] : times)
            if (c == code)
                ms.push_back(t);
        char text[64];
        std::snprintf(text, sizeof text, " %d %.1f ms;", code, Median(ms));
        out += text;
    }
    return out;
}

struct SizeSpec {
    int mp;
    int width;
    int height;
};

const SizeSpec kSizes[] = {{3, 2000, 1500}, {12, 4000, 3000}, {24, 6000, 4000}};

// Until every pending event (the window's paint among them) has been handled.
void Settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Steps and moves per kind (15 unless --steps says otherwise, e.g. for a profile of the steps).
int g_steps = 15;

int RunOneSize(const SizeSpec& size, const fs::path& photos)
{
    const fs::path folder = fs::temp_directory_path() / ("ostrel-viewbench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    struct Cleanup {
        fs::path p;
        ~Cleanup()
        {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{folder};

    const std::string left = (folder / "left.jpg").string();
    const std::string right = (folder / "right.jpg").string();
    {
        const cv::Mat l = cv::imread((photos / "aloeL.jpg").string());
        const cv::Mat r = cv::imread((photos / "aloeR.jpg").string());
        if (l.empty() || r.empty()) {
            std::fprintf(stderr, "no photos in %s: run bench/fetch-photos.sh\n", photos.c_str());
            return 1;
        }
        const std::vector<int> quality = {cv::IMWRITE_JPEG_QUALITY, 92};
        cv::imwrite(left, TiledPhoto(l, size.width, size.height), quality);
        cv::imwrite(right, TiledPhoto(r, size.width, size.height), quality);
    }

    SetProfilePath((folder / "profile.conf").c_str());
    std::vector<std::string> messages;
    SetMessageBoxHandler([&messages](const char* text, UINT) {
        messages.emplace_back(text);
        return IDOK;
    });

    // Reference work, timed in the same process before and after the program's work.
    std::vector<double> copyMs;
    std::vector<double> imreadMs;
    auto timeReferences = [&] {
        cv::Mat src(3000, 4000, CV_8UC4);
        cv::randu(src, 0, 256);
        cv::Mat dst(3000, 4000, CV_8UC4, cv::Scalar::all(1));
        for (int i = 0; i < 15; i++) {
            const auto t0 = Clock::now();
            src.copyTo(dst);
            copyMs.push_back(MsSince(t0));
        }
        for (int i = 0; i < 5; i++) {
            const auto t0 = Clock::now();
            cv::Mat a = cv::imread(left);
            cv::Mat b = cv::imread(right);
            imreadMs.push_back(MsSince(t0));
        }
    };
    timeReferences();
    std::vector<double> decodeMs, prepareMs[2], keypointMs[2];
    size_t keypointCount[2] = {0, 0};
    {
        for (int i = 0; i < 3; i++) {
            const auto t0 = Clock::now();
            IplImage* a = cvLoadImage(left.c_str(), 1);
            IplImage* b = cvLoadImage(right.c_str(), 1);
            decodeMs.push_back(MsSince(t0));
            cvReleaseImage(&a);
            cvReleaseImage(&b);
        }
        CPastiqDoc doc;
        const std::string files[2] = {left, right};
        for (int k = 0; k < 2; k++) {
            // Each file in turn as image 1 of a document without views.
            if (!doc.LoadLeftImage(files[k])) {
                std::fprintf(stderr, "the pictures cannot be decoded\n");
                return 1;
            }
            CSourceImage& loaded = doc.m_source1;
            for (int i = 0; i < 3; i++) {
                auto t0 = Clock::now();
                loaded.Prepare();
                prepareMs[k].push_back(MsSince(t0));
                t0 = Clock::now();
                loaded.ExtractKeypoints();
                keypointMs[k].push_back(MsSince(t0));
            }
            keypointCount[k] = static_cast<size_t>(loaded.m_keypoints.GetCount());
        }
    }
    // The figures above leave their memory behind; the program's own peak is measured from here,
    // with what the allocator still holds of them given back.
    malloc_trim(0);
    ResetPeakMemory();

    CPastiqApp app;
    app.m_pszHelpFilePath = strdup((folder / "Ostrelmix.HLP").c_str());
    if (!app.InitInstance()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    auto* doc = frame ? dynamic_cast<CPastiqDoc*>(frame->GetActiveDocument()) : nullptr;
    if (doc == nullptr) {
        std::fprintf(stderr, "no document\n");
        return 1;
    }
    CPastiqView* view = nullptr;
    CLeftView* leftPanel = nullptr;
    CRightView* rightPanel = nullptr;
    std::vector<CWnd*> views;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
        CWnd* w = doc->GetNextView(pos);
        views.push_back(w);
        if (auto* v = dynamic_cast<CPastiqView*>(w))
            view = v;
        if (auto* p = dynamic_cast<CLeftView*>(w))
            leftPanel = p;
        if (auto* p = dynamic_cast<CRightView*>(w))
            rightPanel = p;
    }
    if (view == nullptr || leftPanel == nullptr || rightPanel == nullptr) {
        std::fprintf(stderr, "the views are missing\n");
        return 1;
    }
    // Clocks before and after the program's views, so each code's own time shows.
    CodeClock before, after;
    for (CWnd* w : views)
        doc->RemoveView(w);
    doc->AddView(&before);
    for (CWnd* w : views)
        doc->AddView(w);
    doc->AddView(&after);
    Settle();
    const long startedKb = StatusKb("VmRSS");

    // Opening.
    const auto openStart = Clock::now();
    doc->OpenImages(left.c_str(), right.c_str());
    const double openedMs = MsSince(openStart);
    Settle();
    const double openMs = MsSince(openStart);
    if (doc->m_composite == nullptr || !messages.empty()) {
        std::fprintf(stderr, "the pair did not open%s%s\n", messages.empty() ? "" : ": ",
                     messages.empty() ? "" : messages.front().c_str());
        return 1;
    }
    double loadMs = 0;
    for (const auto& m : before.marks)
        if (m.code == VC_RESIZE_CANVAS) {
            loadMs = std::chrono::duration<double, std::milli>(m.at - openStart).count();
            break;
        }
    const double canvasMs = openedMs - loadMs;
    const double paintMs = openMs - openedMs;
    const long openPeakKb = StatusKb("VmHWM");
    const long openedKb = StatusKb("VmRSS");
    const std::vector<CodeClock::Mark> openStarts = before.marks;
    const std::vector<CodeClock::Mark> openEnds = after.marks;

    // Steps of one channel's value, typed into the panel's number field as the user does (the
    // arrow keys belong to the frame's moves); each is one adjustment and one rebuild.
    auto control = [](CSidePanel* panel, int id) { return panel->GetDlgItem(id)->GetWidget(); };
    std::vector<std::string> stepCodes;
    auto stepsOn = [&](CSidePanel* panel, int kindId, int channelId, int step) {
        qobject_cast<QAbstractButton*>(control(panel, kindId))->click();
        qobject_cast<QAbstractButton*>(control(panel, channelId))->click();
        Settle();
        auto* edit = qobject_cast<QLineEdit*>(control(panel, IDC_VALUE_EDIT));
        before.marks.clear();
        after.marks.clear();
        std::vector<double> ms;
        for (int i = 1; i <= g_steps; i++) {
            const QString text = QString::number((i - 1) % 15 * step + step);
            const auto t0 = Clock::now();
            edit->setText(text);
            emit edit->textEdited(text);
            Settle();
            ms.push_back(MsSince(t0));
        }
        stepCodes.push_back(CodeMedians(CodeTimes(before.marks, after.marks)));
        return ms;
    };
    const std::vector<double> contrastMs = stepsOn(leftPanel, IDC_RADIO_CONTRAST, IDC_RADIO_RED, 5);
    const std::vector<double> brightMs = stepsOn(rightPanel, IDC_RADIO_BRIGHTNESS, IDC_RADIO_GREEN, -3);
    if (doc->m_source1.m_contrast[0] != (g_steps - 1) % 15 * 5 + 5 ||
        doc->m_source2.m_bright[1] != (g_steps - 1) % 15 * -3 - 3) {
        std::fprintf(stderr, "the steps did not reach the document\n");
        return 1;
    }

    // Moves by the arrow keys, as the frame translates them.
    const WORD keys[4] = {VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP};
    std::vector<double> moveMs;
    before.marks.clear();
    after.marks.clear();
    for (int i = 0; i < g_steps; i++) {
        const auto t0 = Clock::now();
        frame->TranslateAccelerator(keys[i % 4], FVIRTKEY);
        Settle();
        moveMs.push_back(MsSince(t0));
    }
    stepCodes.push_back(CodeMedians(CodeTimes(before.marks, after.marks)));
    const long peakKb = StatusKb("VmHWM");

    // The preview and the detailed fill of a 40-column gap (MOVEX 36, TRIM1 2, TRIM2 2, as a
    // work-state file sets them), each started as its menu command does. The peak memory of each
    // is counted from the resident memory when it starts.
    doc->m_moveX = 36;
    doc->m_trim1 = 2;
    doc->m_trim2 = 2;
    doc->OnClearResult();
    Settle();
    const int runs = std::min(g_steps, 5);
    std::vector<double> previewMs;
    ResetPeakMemory();
    for (int i = 0; i < runs; i++) {
        const auto t0 = Clock::now();
        doc->OnTestFill();
        Settle();
        previewMs.push_back(MsSince(t0));
    }
    const long previewPeakKb = StatusKb("VmHWM");
    std::vector<double> fillStartMs, fillShownMs, fillRunMs;
    ResetPeakMemory();
    for (int i = 0; i < runs; i++) {
        doc->OnClearResult();
        Settle();
        const auto t0 = Clock::now();
        doc->OnDetailedFill();
        fillStartMs.push_back(MsSince(t0));
        // One round of events paints the progress window.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const bool shown = view->m_dlgWait != nullptr && view->m_dlgWait->GetWidget() != nullptr &&
                           view->m_dlgWait->GetWidget()->isVisible();
        fillShownMs.push_back(MsSince(t0));
        while (doc->m_gapFillThread != nullptr)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Settle();
        fillRunMs.push_back(MsSince(t0));
        if (!shown || doc->m_gapFillParam.m_status != GAPFILL_FINISHED) {
            std::fprintf(stderr, "the fill did not run\n");
            return 1;
        }
    }
    const long fillPeakKb = StatusKb("VmHWM");

    // Matching image 1 to image 2 from the left panel's buttons, each click until the window has
    // painted: "RGB" over the whole seam and over the quiet rows, then the red button over the
    // quiet rows (it uses the choice the "RGB" click's exchange left).
    auto matchRuns = [&](int choiceId, int buttonId) {
        qobject_cast<QAbstractButton*>(control(leftPanel, choiceId))->click();
        Settle();
        before.marks.clear();
        after.marks.clear();
        std::vector<double> ms;
        for (int i = 0; i < std::min(g_steps, 3); i++) {
            const auto t0 = Clock::now();
            qobject_cast<QAbstractButton*>(control(leftPanel, buttonId))->click();
            Settle();
            ms.push_back(MsSince(t0));
        }
        stepCodes.push_back(CodeMedians(CodeTimes(before.marks, after.marks)));
        return ms;
    };
    const std::vector<double> matchAllMs = matchRuns(IDC_RADIO_MATCH_ALL, IDC_MATCH_RGB);
    const std::vector<double> matchQuietMs = matchRuns(IDC_RADIO_MATCH_QUIET, IDC_MATCH_RGB);
    const std::vector<double> matchRedMs = matchRuns(IDC_RADIO_MATCH_QUIET, IDC_MATCH_RED);
    if (leftPanel->m_match != 1) {
        std::fprintf(stderr, "the match choice did not reach the panel\n");
        return 1;
    }
    // Opening the pair again over the open one, as the open-images command does, until painted:
    // the old pictures and composite are held while the new ones are made.
    ResetPeakMemory();
    const auto reopenStart = Clock::now();
    doc->OpenImages(left.c_str(), right.c_str());
    Settle();
    const double reopenMs = MsSince(reopenStart);
    const long reopenPeakKb = StatusKb("VmHWM");
    if (doc->m_composite == nullptr || !messages.empty()) {
        std::fprintf(stderr, "the pair did not open again\n");
        return 1;
    }
    timeReferences();
    const double compositeMb = static_cast<double>(doc->m_composite->widthStep) * doc->m_composite->height / 1e6;
    const QSize client = view->GetWidget()->size();

    const double copy = Median(copyMs);
    const double imread = Median(imreadMs);
    std::printf("== %d MP pair (%d x %d), composite %d x %d (%.0f MB), view window %d x %d\n", size.mp, size.width,
                size.height, doc->m_composite->width, doc->m_composite->height, compositeMb, client.width(),
                client.height());
    std::printf("reference: copy of a 48 MB RGBA matrix %.1f ms, cv::imread of both files %.0f ms\n", copy,
                imread);
    std::printf("open until painted            %7.0f ms  (%.1f x imread)\n", openMs, openMs / imread);
    std::printf("  load: decode, prepare, keypoints of both   %7.0f ms\n", loadMs);
    std::printf("  canvas: set-up, adjust, histograms, rebuild %6.0f ms\n", canvasMs);
    std::printf("  first paint                                 %6.0f ms\n", paintMs);
    // Each view code of the open with the time the program's views took for it (nested codes
    // inside their senders).
    std::string openCodes;
    for (const auto& [code, ms] : CodeTimes(openStarts, openEnds)) {
        char text[64];
        std::snprintf(text, sizeof text, " %d %.0f ms;", code, ms);
        openCodes += text;
    }
    std::printf("  view codes:%s\n", openCodes.c_str());
    std::printf("  alone: decode both %.0f ms; prepare image 1 %.0f ms, image 2 %.0f ms;"
                " keypoints image 1 %.0f ms (%zu), image 2 %.0f ms (%zu)\n",
                Median(decodeMs), Median(prepareMs[0]), Median(prepareMs[1]), Median(keypointMs[0]),
                keypointCount[0], Median(keypointMs[1]), keypointCount[1]);
    auto row = [copy](const char* what, const std::vector<double>& ms, const std::string& codes) {
        std::printf("%-31s median %6.1f ms, worst %6.1f ms  (%.1f x copy)\n", what, Median(ms), Worst(ms),
                    Median(ms) / copy);
        if (!codes.empty())
            std::printf("  view codes (medians):%s\n", codes.c_str());
    };
    row("contrast step (image 1, red)", contrastMs, stepCodes[0]);
    row("brightness step (image 2, G)", brightMs, stepCodes[1]);
    row("arrow-key move of image 2", moveMs, stepCodes[2]);
    row("preview of a 40-column gap", previewMs, "");
    row("detailed fill: command returns", fillStartMs, "");
    row("  and its progress window shows", fillShownMs, "");
    row("  whole fill until painted", fillRunMs, "");
    std::printf("matching image 1 to image 2 (%d quiet rows):\n", doc->m_quietRowCount);
    row("  RGB, whole seam", matchAllMs, stepCodes[3]);
    row("  RGB, quiet rows", matchQuietMs, stepCodes[4]);
    row("  red, quiet rows", matchRedMs, stepCodes[5]);
    std::printf("peak RSS from before the preview %.0f MB (%.2f x composite), from before the fills %.0f MB"
                " (%.2f x composite)\n",
                previewPeakKb * 1.024e-3, previewPeakKb * 1.024e-3 / compositeMb, fillPeakKb * 1.024e-3,
                fillPeakKb * 1.024e-3 / compositeMb);
    std::printf("peak RSS after open %.0f MB, after the steps %.0f MB  (%.2f x composite); resident with the"
                " program started %.0f MB, once opened %.0f MB\n",
                openPeakKb * 1.024e-3, peakKb * 1.024e-3, peakKb * 1.024e-3 / compositeMb, startedKb * 1.024e-3,
                openedKb * 1.024e-3);
    std::printf("opening the pair again over the open one %.0f ms, peak RSS %.0f MB (%.2f x composite)\n",
                reopenMs, reopenPeakKb * 1.024e-3, reopenPeakKb * 1.024e-3 / compositeMb);
    std::fflush(stdout);

    for (CWnd* w : {static_cast<CWnd*>(&before), static_cast<CWnd*>(&after)})
        doc->RemoveView(w);
    frame->DestroyWindow();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path photos = fs::path(OSTREL_BENCH_DIR) / "photos";
    std::string sizes = "3,12,24";
    int only = 0;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--photos" && i + 1 < argc)
            photos = argv[++i];
        else if (a == "--sizes" && i + 1 < argc)
            sizes = argv[++i];
        else if (a == "--one" && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else if (a == "--steps" && i + 1 < argc)
            g_steps = std::max(1, std::atoi(argv[++i]));
    }
    if (only != 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int qargc = 1;
        QApplication qapp(qargc, argv);
        for (const SizeSpec& s : kSizes)
            if (s.mp == only)
                return RunOneSize(s, photos);
        return 1;
    }

    std::printf("machine: %s, %ld cores online; OpenCV threads %d\n", CpuModel().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN), cv::getNumThreads());
    std::fflush(stdout);
    std::stringstream list(sizes);
    std::string item;
    int failures = 0;
    while (std::getline(list, item, ',')) {
        const std::string command = "\"" + std::string(argv[0]) + "\" --one " + item + " --photos \"" +
                                    photos.string() + "\" --steps " + std::to_string(g_steps);
        if (std::system(command.c_str()) != 0)
            failures++;
    }
    return failures == 0 ? 0 : 1;
}
