// The header-size reader against the decoders. Each input is written to a file; when the reader
// gives a size that the document could take, the file is decoded as the document decodes it, and a
// picture of any other size stops the run. Inputs the reader refuses are not decoded, as the
// document does not decode them. Run with -malloc_limit_mb so that a decoder allocating what the
// header did not announce stops it too.
//
// With OSTREL_FUZZ_SEEDS=<folder> set, the harness writes its seed files there (a small valid
// file of each format the reader knows) and exits.
#include "platform/cv/ImageFile.h"
#include "platform/cv/ImageFileSize.h"

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Larger pictures are left undecoded: their decoders may rightly allocate that much.
constexpr long long kLargestDecoded = 1LL << 22;

std::string g_path;

void RemoveInputFile()
{
    unlink(g_path.c_str());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteSeeds(const std::string& folder)
{
    struct Seed {
        const char* name;
        int type;
        std::vector<int> params;
    };
    const Seed seeds[] = {
        {"a.png", CV_8UC3, {}},
        {"a.jpg", CV_8UC3, {}},
        {"p.jpg", CV_8UC3, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}},
        {"a.bmp", CV_8UC3, {}},
        {"g.bmp", CV_8UC1, {}},
        {"a.tif", CV_8UC3, {}},
        {"a.webp", CV_8UC3, {cv::IMWRITE_WEBP_QUALITY, 80}},
        {"l.webp", CV_8UC3, {cv::IMWRITE_WEBP_QUALITY, 101}},
        {"a.ppm", CV_8UC3, {}},
        {"a.pgm", CV_8UC1, {cv::IMWRITE_PXM_BINARY, 0}},
        {"a.pbm", CV_8UC1, {}},
        {"a.pam", CV_8UC3, {}},
        {"a.pfm", CV_32FC3, {}},
        {"a.sr", CV_8UC3, {}},
        {"a.hdr", CV_32FC3, {}},
        {"a.jp2", CV_8UC3, {}},
        {"a.exr", CV_32FC3, {}},
    };
    for (const Seed& seed : seeds) {
        // The JPEG 2000 encoder's default resolution levels need 32 pixels each way.
        const bool jp2 = std::string(seed.name) == "a.jp2";
        cv::Mat picture(jp2 ? 33 : 9, jp2 ? 40 : 14, seed.type);
        for (int y = 0; y < picture.rows; ++y) {
            for (int x = 0; x < picture.cols; ++x) {
                const double v = (x * 7 + y * 11) % 64;
                if (seed.type == CV_32FC3) {
                    picture.at<cv::Vec3f>(y, x) = cv::Vec3f(float(v / 64), float(x) / 16, float(y) / 16);
                } else if (seed.type == CV_8UC1) {
                    picture.at<uchar>(y, x) = cv::saturate_cast<uchar>(v * 4);
                } else {
                    picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(v * 4), uchar(x * 16), uchar(y * 20));
                }
            }
        }
        cv::imwrite(folder + "/" + seed.name, picture, seed.params);
    }
    // The bare forms: a lossless WebP stream without its RIFF wrapper, a JPEG 2000 code stream
    // without its boxes.
    const std::string webp = ReadFile(folder + "/l.webp");
    std::ofstream(folder + "/bare.webp", std::ios::binary) << webp.substr(20);
    const std::string jp2 = ReadFile(folder + "/a.jp2");
    std::ofstream(folder + "/a.j2k", std::ios::binary) << jp2.substr(jp2.find("jp2c") + 4);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    if (const char* seeds = std::getenv("OSTREL_FUZZ_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/ostrel-fuzz-XXXXXX"
                                                        : "/tmp/ostrel-fuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();
    }
    close(fd);
    g_path = pattern;
    std::atexit(RemoveInputFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    long long width = 0;
    long long height = 0;
    if (!ReadImageFileSize(g_path.c_str(), &width, &height) || width * height > kLargestDecoded) {
        return 0;
    }
    IplImage* decoded = cvLoadImage(g_path.c_str(), 1);
    if (decoded != nullptr && (decoded->width != width || decoded->height != height)) {
        std::fprintf(stderr, "The header gives %lld x %lld, the decoder made %d x %d\n", width, height,
                     decoded->width, decoded->height);
        std::abort();
    }
    cvReleaseImage(&decoded);
    return 0;
}
