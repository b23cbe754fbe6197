// Speed of the detailed gap fill: nanoseconds per gap pixel of the worker's own work (its messages
// go to a window on the same thread that does nothing), with 0, 3 and 10 boundaries, beside
// OpenCV's Telea inpainting (radius 3) of the same gap, at gaps of 8, 32 and 128 columns.
//
//   GapFillBench [left-image [right-image]] [benchmark flags]
//   OSTREL_BENCH_PHOTOS=left-image:right-image GapFillBench
//
// bench/fetch-photos.sh fetches real photographs (aloeL.jpg and aloeR.jpg are a left and a right
// view of one scene). One image is cut into a left and a right part; with none, a synthetic
// photo-like picture is.
//
// The composite is laid out as the program lays it out: image 1 at the left edge below a margin
// of h1 rows, image 2 after the gap, the canvas 3 h1 rows high; the matching source is the
// composite after a 3 x 3 median. Telea gets the gap's rows with its four nearest known columns
// on either side, everything it needs and no more, and runs on one thread like the worker.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fill/CGapFillParam.h"
#include "fill/CTeachEdge.h"
#include "platform/win/CWnd.h"

namespace {

struct Pair {
    cv::Mat left;  // BGR
    cv::Mat right; // BGR
    std::string name;
};

// Smooth shading, hard-edged shapes and grain, about two megapixels.
cv::Mat SyntheticPhoto()
{
    cv::Mat img(1200, 1600, CV_8UC3);
    cv::Mat noise(img.size(), CV_32FC3);
    cv::randn(noise, 0, 1);
    cv::GaussianBlur(noise, noise, cv::Size(0, 0), 40);
    cv::normalize(noise, noise, 40, 215, cv::NORM_MINMAX);
    noise.convertTo(img, CV_8UC3);
    std::mt19937 rng(7);
    for (int k = 0; k < 40; k++) {
        const cv::Scalar colour(rng() % 256, rng() % 256, rng() % 256);
        const cv::Point centre(rng() % img.cols, rng() % img.rows);
        if (k % 2)
            cv::circle(img, centre, 20 + rng() % 150, colour, cv::FILLED);
        else
            cv::rectangle(img, centre, centre + cv::Point(rng() % 300, rng() % 200), colour, cv::FILLED);
    }
    cv::Mat grain(img.size(), CV_8UC3);
    cv::randu(grain, 0, 12);
    img += grain;
    cv::GaussianBlur(img, img, cv::Size(3, 3), 0.8);
    return img;
}

Pair LoadPair(const std::vector<std::string>& paths)
{
    Pair pair;
    if (paths.empty()) {
        const cv::Mat photo = SyntheticPhoto();
        pair.left = photo.colRange(0, photo.cols / 2).clone();
        pair.right = photo.colRange(photo.cols / 2, photo.cols).clone();
        pair.name = "synthetic photo-like picture 1600x1200, cut in two";
        return pair;
    }
    const cv::Mat first = cv::imread(paths[0], cv::IMREAD_COLOR);
    if (first.empty()) {
        std::fprintf(stderr, "cannot read %s\n", paths[0].c_str());
        std::exit(2);
    }
    if (paths.size() == 1) {
        pair.left = first.colRange(0, first.cols / 2).clone();
        pair.right = first.colRange(first.cols / 2, first.cols).clone();
        pair.name = paths[0] + ", cut in two";
        return pair;
    }
    pair.left = first;
    pair.right = cv::imread(paths[1], cv::IMREAD_COLOR);
    if (pair.right.empty()) {
        std::fprintf(stderr, "cannot read %s\n", paths[1].c_str());
        std::exit(2);
    }
    pair.name = paths[0] + " and " + paths[1];
    return pair;
}

// An image record over a 4-channel matrix's bytes.
IplImage Header(cv::Mat& m)
{
    IplImage img;
    img.nChannels = 4;
    img.alphaChannel = 4;
    img.width = m.cols;
    img.height = m.rows;
    img.widthStep = static_cast<int>(m.step);
    img.imageSize = static_cast<int>(m.step * m.rows);
    img.imageData = reinterpret_cast<char*>(m.data);
    return img;
}

// A window that handles nothing.
class QuietWindow : public CWnd {};

// One gap with its composite, matching source and boundaries.
class Scene {
public:
    Scene(const Pair& pair, int band, int boundaries)
    {
        const int w1 = pair.left.cols;
        const int h1 = pair.left.rows;
        const int W = w1 + band + pair.right.cols;
        const int H = 3 * h1;
        const int M = h1;
        m_dst = cv::Mat(H, W, CV_8UC4, cv::Scalar::all(255));
        cv::Mat bgra;
        cv::cvtColor(pair.left, bgra, cv::COLOR_BGR2BGRA);
        bgra.copyTo(m_dst(cv::Rect(0, M, w1, h1)));
        cv::cvtColor(pair.right, bgra, cv::COLOR_BGR2BGRA);
        const int h2 = std::min(pair.right.rows, H - M);
        bgra.rowRange(0, h2).copyTo(m_dst(cv::Rect(w1 + band, M, pair.right.cols, h2)));
        cv::medianBlur(m_dst, m_src, 3);
        m_dstHeader = Header(m_dst);
        m_srcHeader = Header(m_src);

        m_param.m_hWnd = &m_window;
        m_param.m_dst = &m_dstHeader;
        m_param.m_src = &m_srcHeader;
        m_param.m_gapLeft = w1 - 1;
        m_param.m_gapRight = w1 + band;
        m_param.m_gapWidth = band;
        m_param.m_height1 = h1;
        m_param.m_top = M;
        // Spread over the height: gentle ones and, every third, a steep one.
        for (int k = 0; k < boundaries; k++) {
            CTeachEdge e{};
            e.m_count = 2;
            e.m_y[0] = (k + 1) * h1 / (boundaries + 1);
            e.m_y[1] = e.m_y[0] + (k % 3 == 2 ? 4 * band : (k % 3 - 1) * band / 2);
            e.m_strength[0] = e.m_strength[1] = 50;
            m_param.m_drawFunc.AddEdge(m_param.m_borders, e);
        }

        // Telea's input: the gap's rows, the gap and 4 known columns on either side.
        const int m = w1 - 1;
        const cv::Rect crop(m - 3, M, band + 8, h1);
        cv::cvtColor(m_src(crop), m_teleaSrc, cv::COLOR_BGRA2BGR);
        m_teleaMask = cv::Mat::zeros(crop.size(), CV_8U);
        m_teleaMask.colRange(4, 4 + band).setTo(255);
        m_pixels = static_cast<double>(h1) * band;
    }
    ~Scene() { m_param.m_drawFunc.DeleteAllEdges(m_param.m_borders); }

    void Fill() { GapFillThreadProc(&m_param); }
    void Telea() { cv::inpaint(m_teleaSrc, m_teleaMask, m_teleaOut, 3, cv::INPAINT_TELEA); }
    double Pixels() const { return m_pixels; }

private:
    cv::Mat m_dst, m_src;
    IplImage m_dstHeader, m_srcHeader;
    QuietWindow m_window;
    CGapFillParam m_param;
    cv::Mat m_teleaSrc, m_teleaMask, m_teleaOut;
    double m_pixels = 0;
};

// Keeps each run's seconds per gap pixel for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> pixels;
    std::map<std::string, double> nsPerPixel;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && pixels.count(name))
                nsPerPixel[name] = run.real_accumulated_time / run.iterations / pixels[name] * 1e9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string FillName(int band, int boundaries)
{
    return "GapFill/band:" + std::to_string(band) + "/boundaries:" + std::to_string(boundaries);
}

std::string TeleaName(int band)
{
    return "Telea/band:" + std::to_string(band);
}

} // namespace

int main(int argc, char** argv)
{
    // Image paths are the arguments that are not benchmark flags.
    std::vector<std::string> paths;
    std::vector<char*> rest{argv[0]};
    for (int k = 1; k < argc; k++) {
        if (std::string(argv[k]).rfind("--", 0) == 0)
            rest.push_back(argv[k]);
        else
            paths.emplace_back(argv[k]);
    }
    if (paths.empty()) {
        if (const char* env = std::getenv("OSTREL_BENCH_PHOTOS")) {
            std::string list = env;
            for (size_t at = 0; at <= list.size();) {
                const size_t end = std::min(list.find(':', at), list.size());
                if (end > at)
                    paths.push_back(list.substr(at, end - at));
                at = end + 1;
            }
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    cv::setNumThreads(1);
    const Pair pair = LoadPair(paths);
    std::printf("pictures: %s (%dx%d and %dx%d)\n", pair.name.c_str(), pair.left.cols, pair.left.rows,
                pair.right.cols, pair.right.rows);

    const int bands[] = {8, 32, 128};
    const int boundaryCounts[] = {0, 3, 10};
    std::vector<std::unique_ptr<Scene>> scenes;
    SummaryReporter reporter;
    for (int band : bands) {
        for (int n : boundaryCounts) {
            scenes.push_back(std::make_unique<Scene>(pair, band, n));
            Scene* scene = scenes.back().get();
            reporter.pixels[FillName(band, n)] = scene->Pixels();
            benchmark::RegisterBenchmark(FillName(band, n).c_str(), [scene](benchmark::State& state) {
                for (auto _ : state)
                    scene->Fill();
                state.counters["per_px"] = benchmark::Counter(
                    scene->Pixels(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
            })->Unit(benchmark::kMillisecond);
        }
        Scene* scene = scenes[scenes.size() - 3].get();
        reporter.pixels[TeleaName(band)] = scene->Pixels();
        benchmark::RegisterBenchmark(TeleaName(band).c_str(), [scene](benchmark::State& state) {
            for (auto _ : state)
                scene->Telea();
            state.counters["per_px"] = benchmark::Counter(
                scene->Pixels(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf(
        "\nns per gap pixel   fill, 0 / 3 / 10 boundaries   Telea   Telea / fill(0)   fill(10) / fill(0)\n");
    for (int band : bands) {
        const auto ns = [&](const std::string& name) {
            const auto it = reporter.nsPerPixel.find(name);
            return it == reporter.nsPerPixel.end() ? 0.0 : it->second;
        };
        const double f0 = ns(FillName(band, 0));
        const double f3 = ns(FillName(band, 3));
        const double f10 = ns(FillName(band, 10));
        const double telea = ns(TeleaName(band));
        std::printf("band %3d           %8.1f %8.1f %8.1f   %8.1f   %10.1f x   %10.2f x\n", band, f0, f3, f10,
                    telea, f0 > 0 ? telea / f0 : 0.0, f0 > 0 ? f10 / f0 : 0.0);
    }
    return 0;
}
