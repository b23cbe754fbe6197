// The keypoint search of one picture's red plane, as preparing an image runs it: on the image
// library's threads and on one thread. Prints, per picture, the number of keypoints and a
// fingerprint of the whole list (every byte of every keypoint), so that two builds can be shown
// to find the same keypoints.
// Usage: KeypointBench [benchmark options] picture...
// Without pictures, a synthetic photo-like plane of 4000 x 3000.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/CPastiqDoc.h"
#include "platform/afx/Profile.h"
#include "platform/cv/Surf.h"

namespace {

// FNV-1a over the bytes of every keypoint's fields.
std::uint64_t Fingerprint(const std::vector<CvSURFPoint>& keypoints)
{
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const void* p, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    };
    for (const CvSURFPoint& k : keypoints) {
        add(&k.pt.x, sizeof k.pt.x);
        add(&k.pt.y, sizeof k.pt.y);
        add(&k.laplacian, sizeof k.laplacian);
        add(&k.size, sizeof k.size);
        add(&k.dir, sizeof k.dir);
        add(&k.hessian, sizeof k.hessian);
    }
    return hash;
}

void Search(benchmark::State& state, const IplImage* red, int threads)
{
    const int before = cv::getNumThreads();
    if (threads > 0)
        cv::setNumThreads(threads);
    std::vector<CvSURFPoint> keypoints;
    for (auto _ : state)
        cvExtractSURF(red, nullptr, keypoints, cvSURFParams(500.0, 1));
    cv::setNumThreads(before);
    state.counters["keypoints"] = static_cast<double>(keypoints.size());
    state.counters["threads"] = threads > 0 ? threads : before;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto folder = std::filesystem::temp_directory_path() / "ostrel-keypoint-bench";
    std::filesystem::create_directories(folder);
    SetProfilePath((folder / "profile.conf").c_str());

    // Each picture prepared as the program prepares image 1; the documents live until the end.
    std::vector<std::unique_ptr<CPastiqDoc>> docs;
    std::vector<std::string> names;
    for (int i = 1; i < argc; i++) {
        auto doc = std::make_unique<CPastiqDoc>();
        if (!doc->LoadLeftImage(argv[i])) {
            std::fprintf(stderr, "cannot open %s\n", argv[i]);
            return 1;
        }
        docs.push_back(std::move(doc));
        names.emplace_back(std::filesystem::path(argv[i]).filename().string());
    }
    cv::Mat synthetic;
    IplImage syntheticPlane{};
    std::vector<const IplImage*> planes;
    for (const auto& doc : docs)
        planes.push_back(doc->m_source1.m_planes[0]);
    if (planes.empty()) {
        cv::RNG rng(12345);
        cv::Mat coarse(32, 42, CV_8UC1);
        rng.fill(coarse, cv::RNG::UNIFORM, 40, 220);
        cv::resize(coarse, synthetic, cv::Size(4000, 3000), 0, 0, cv::INTER_CUBIC);
        for (int i = 0; i < 1500; i++)
            cv::ellipse(synthetic, cv::Point(rng.uniform(0, 4000), rng.uniform(0, 3000)),
                        cv::Size(rng.uniform(4, 90), rng.uniform(4, 90)), rng.uniform(0, 180), 0, 360,
                        cv::Scalar(rng.uniform(0, 255)), cv::FILLED, cv::LINE_AA);
        cv::Mat noise(synthetic.size(), CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 12);
        synthetic += noise;
        syntheticPlane.nChannels = 1;
        syntheticPlane.depth = IPL_DEPTH_8U;
        syntheticPlane.width = synthetic.cols;
        syntheticPlane.height = synthetic.rows;
        syntheticPlane.widthStep = static_cast<int>(synthetic.step);
        syntheticPlane.imageData = reinterpret_cast<char*>(synthetic.data);
        planes.push_back(&syntheticPlane);
        names.emplace_back("synthetic");
    }

    for (size_t i = 0; i < planes.size(); i++) {
        std::vector<CvSURFPoint> keypoints;
        cvExtractSURF(planes[i], nullptr, keypoints, cvSURFParams(500.0, 1));
        std::printf("%s: %d x %d, %zu keypoints, fingerprint %016llx\n", names[i].c_str(), planes[i]->width,
                    planes[i]->height, keypoints.size(), static_cast<unsigned long long>(Fingerprint(keypoints)));
        const IplImage* red = planes[i];
        benchmark::RegisterBenchmark(("Keypoints/" + names[i]).c_str(),
                                     [red](benchmark::State& s) { Search(s, red, 0); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("KeypointsOneThread/" + names[i]).c_str(),
                                     [red](benchmark::State& s) { Search(s, red, 1); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
