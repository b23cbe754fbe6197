// Interactive paths of the document on a pair of 12-megapixel photos:
// - opening both images: decode, prepare (working image, planes), keypoints, quiet rows; once
//   more with image 2 scaled to fit image 1's height;
// - one contrast change of one channel: the adjustments and histograms of one image, as the
//   composite view runs them for an adjustment code; once more with the image library's passes
//   on one thread.
// Usage: DocumentBench [benchmark options] [left.jpg right.jpg]
// Without paths, a synthetic photo-like pair of 4000 x 3000 is written as JPEG to a temp folder.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/CPastiqDoc.h"
#include "platform/afx/Profile.h"
#include "platform/cv/ImageFile.h"

namespace {

std::string g_left;
std::string g_right;

// A scene of smooth colour fields, soft-edged shapes and sensor-like noise; the two pictures
// are overlapping crops of it, as two shots of one panorama.
void WriteSyntheticPair(const std::filesystem::path& folder)
{
    const int width = 4000, height = 3000, sceneWidth = 7000;
    cv::RNG rng(12345);
    cv::Mat coarse(30, 70, CV_8UC3);
    rng.fill(coarse, cv::RNG::UNIFORM, 40, 220);
    cv::Mat scene;
    cv::resize(coarse, scene, cv::Size(sceneWidth, height), 0, 0, cv::INTER_CUBIC);
    for (int i = 0; i < 1500; i++) {
        const cv::Point centre(rng.uniform(0, sceneWidth), rng.uniform(0, height));
        const cv::Size axes(rng.uniform(4, 90), rng.uniform(4, 90));
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        cv::ellipse(scene, centre, axes, rng.uniform(0, 180), 0, 360, colour, cv::FILLED, cv::LINE_AA);
    }
    cv::GaussianBlur(scene, scene, cv::Size(5, 5), 1.2);
    cv::Mat noise(scene.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 5);
    cv::Mat noisy;
    scene.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(scene, CV_8UC3);
    const std::vector<int> quality = {cv::IMWRITE_JPEG_QUALITY, 92};
    g_left = (folder / "left.jpg").string();
    g_right = (folder / "right.jpg").string();
    cv::imwrite(g_left, scene(cv::Rect(0, 0, width, height)), quality);
    cv::imwrite(g_right, scene(cv::Rect(sceneWidth - width, 0, width, height)), quality);
}

// Opens the pair as the open-images command does. With fitted set, image 2 is scaled to nine
// tenths of image 1's height by size marks set beforehand (a cubic resize of image 2).
void OpenPairWith(benchmark::State& state, bool fitted)
{
    CPastiqDoc doc;
    doc.m_sysFitting = fitted ? 1 : 0;
    for (auto _ : state) {
        doc.m_source1.Reset();
        doc.m_source2.Reset();
        doc.m_resize1[0] = doc.m_resize1[1] = doc.m_resize2[0] = doc.m_resize2[1] = -1;
        if (fitted) {
            doc.m_resize1[0] = doc.m_resize1[1] = 0;
            doc.m_resize2[0] = 2700;
            doc.m_resize2[1] = 3000;
        }
        if (!doc.LoadLeftImage(g_left) || !doc.LoadRightImage(g_right, 0)) {
            state.SkipWithError("the pictures cannot be decoded");
            return;
        }
        doc.FindQuietRows();
    }
    state.counters["keypoints1"] = doc.m_source1.m_keypoints.GetCount();
    state.counters["keypoints2"] = doc.m_source2.m_keypoints.GetCount();
    state.counters["quietRows"] = doc.m_quietRowCount;
}

void OpenPair(benchmark::State& state)
{
    OpenPairWith(state, false);
}

void OpenPairFitted(benchmark::State& state)
{
    OpenPairWith(state, true);
}

void Decode(benchmark::State& state)
{
    for (auto _ : state) {
        IplImage* image = cvLoadImage(g_left.c_str(), 1);
        benchmark::DoNotOptimize(image);
        cvReleaseImage(&image);
    }
}

void PrepareWithKeypoints(benchmark::State& state)
{
    CPastiqDoc doc;
    doc.LoadLeftImage(g_left);
    for (auto _ : state)
        doc.m_source1.Prepare();
}

void Keypoints(benchmark::State& state)
{
    CPastiqDoc doc;
    doc.LoadLeftImage(g_left);
    for (auto _ : state)
        doc.m_source1.ExtractKeypoints();
    state.counters["keypoints"] = doc.m_source1.m_keypoints.GetCount();
}

// One step of the red contrast slider: the adjustments over the whole image, then the
// histograms of the whole image.
void ContrastChange(benchmark::State& state)
{
    CPastiqDoc doc;
    if (!doc.LoadLeftImage(g_left)) {
        state.SkipWithError("the picture cannot be decoded");
        return;
    }
    CSourceImage& image = doc.m_source1;
    int step = 0;
    for (auto _ : state) {
        image.m_contrast[0] = 10 + (step++ & 1);
        doc.SetAnalysisRegion(image, 0);
        doc.ApplyAnalysisRegion(image, 0);
        doc.ApplyAdjustments(image);
        doc.ComputeHistograms(image);
    }
}

// The same step with the image library's passes on the calling thread alone, as on a machine
// with one core.
void ContrastChangeOneThread(benchmark::State& state)
{
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    ContrastChange(state);
    cv::setNumThreads(threads);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto folder = std::filesystem::temp_directory_path() / "ostrel-document-bench";
    std::filesystem::create_directories(folder);
    // The settings' defaults, whatever the user's profile holds (OpenCV decodes).
    SetProfilePath((folder / "profile.conf").c_str());
    if (argc >= 3) {
        g_left = argv[1];
        g_right = argv[2];
    } else {
        WriteSyntheticPair(folder);
    }
    std::printf("pictures: %s %s\n", g_left.c_str(), g_right.c_str());

    benchmark::RegisterBenchmark("OpenPair", OpenPair)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("OpenPairFitted", OpenPairFitted)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Decode", Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("PrepareWithKeypoints", PrepareWithKeypoints)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Keypoints", Keypoints)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("ContrastChange", ContrastChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("ContrastChangeOneThread", ContrastChangeOneThread)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
