// The header-size reader against the decoders. Each input is written to a file and its size read
// from the header; when the reader gives a size that the document could take, the file is decoded
// as the document decodes it. Inputs the reader refuses are not decoded, as the document does not
// decode them. The run stops when
//  - the decoder makes a picture of another size than the header gave;
//  - the reader holds more than 64 MiB at once, or takes more than a second over a file it refuses;
//  - the decoder holds more than 64 MiB beyond the picture the header announced: the decoded
//    matrix, the 3-byte record it becomes, the decoder's own decoded form of the whole picture
//    where it keeps one (see kDecodedForms) and the file's bytes.
// Allocations are counted by the sanitizer's malloc hooks. Ours are installed before libFuzzer's,
// so an allocation that breaks the bound is reported here, with what was under way, before
// libFuzzer's -malloc_limit_mb sees it.
//
// With OSTREL_FUZZ_SEEDS=<folder> set, the harness writes its seed files there (a small valid
// file of each format the reader knows, and headers known to cost too much) and exits.
#include "platform/cv/ImageFile.h"
#include "platform/cv/ImageFileSize.h"

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>
#include <webp/decode.h>

namespace {

// Larger pictures are left undecoded: their decoders may rightly allocate that much.
constexpr long long kLargestDecoded = 1LL << 22;

constexpr long long kMiB = 1LL << 20;
// What reading a header, or decoding beyond the picture it announces, may hold at once.
constexpr long long kBound = 64 * kMiB;
// How long the reader may take over a file it refuses.
constexpr auto kLongestRefusal = std::chrono::seconds(1);

// What a decoder keeps of the whole picture besides its 3-byte result, in bytes a pixel: its own
// decoded form, which grows with the announced area as the result does, so it counts as announced.
// Every other decoder works a row, a strip, a tile or a chunk at a time. The decoders are told
// apart as the codecs pick them, in this order; an empty signature stands for a WebP stream, which
// its library recognises.
struct DecodedForm {
    std::string_view signature;
    long long bytes;
};
constexpr DecodedForm kDecodedForms[] = {
    {"BM", 0},
    // Radiance HDR: three floats a pixel, converted at the end.
    {"#?RGBE", 12},
    {"#?RADIANCE", 12},
    // JPEG: 2 bytes a coefficient of up to 4 full-size components, all kept for a progressive or
    // multi-scan file.
    {"\xFF\xD8\xFF", 8},
    // WebP: a lossless picture as 32-bit ARGB.
    {"", 4},
    // PFM: the floats of every pixel twice (read, then turned from RGB to BGR).
    {"PF", 24},
    {"Pf", 8},
    // TIFF: four bytes a pixel of a strip or tile, which may hold the whole picture, beside the
    // library's samples of its rows within the picture (up to four of 16 bits).
    {{"II*\0", 4}, 12},
    {{"MM\0*", 4}, 12},
    {{"II+\0", 4}, 12},
    {{"MM\0+", 4}, 12},
    // JPEG 2000: up to 4 components as 32-bit integers.
    {"\xFF\x4F\xFF\x51", 16},
    {{"\0\0\0\x0CjP  \r\n\x87\n", 12}, 16},
};

long long DecodedFormBytes(const std::uint8_t* data, std::size_t size)
{
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    for (const DecodedForm& form : kDecodedForms) {
        WebPBitstreamFeatures features{};
        const bool webp = form.signature.empty() && size >= 32 &&
                          WebPGetFeatures(data, 32, &features) == VP8_STATUS_OK;
        if (webp || (!form.signature.empty() && head.starts_with(form.signature))) {
            return form.bytes;
        }
    }
    return 0;
}

std::string g_path;

// ---- Allocation bound ----

// Bytes allocated and not freed, over the whole process and all its threads. Blocks allocated
// before the hooks were installed make it drift below the truth as they are freed; only its
// rise during a measured call counts.
std::atomic<long long> g_live{0};
// The live bytes beyond which the call under way breaks its bound; none while nothing is measured.
std::atomic<long long> g_ceiling{LLONG_MAX};
// The measured call: its live bytes when it began, what it may hold, what it is (for the report).
long long g_base = 0;
long long g_allowed = 0;
char g_what[200] = "";

// Reports the broken bound and stops the run. Called from the allocator: formats into a local
// buffer and writes it without allocating.
[[noreturn]] void BoundBroken(long long live)
{
    char line[400];
    const int n = std::snprintf(line, sizeof line, "%s held %.1f MiB at once, more than the %.1f MiB allowed\n",
                                g_what, double(live - g_base) / kMiB, double(g_allowed) / kMiB);
    if (n > 0) {
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, static_cast<std::size_t>(n));
    }
    std::abort();
}

void OnMalloc(const volatile void*, std::size_t size)
{
    const long long live = g_live.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) +
                           static_cast<long long>(size);
    // The first allocation past the ceiling lifts it, so that nothing reports twice, not even the
    // allocations made while stopping.
    long long ceiling = g_ceiling.load(std::memory_order_acquire);
    while (live > ceiling) {
        if (g_ceiling.compare_exchange_weak(ceiling, LLONG_MAX, std::memory_order_acq_rel)) {
            BoundBroken(live);
        }
    }
}

void OnFree(const volatile void* block)
{
    g_live.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}

// Holds the allocations of one call to `allowed` bytes at once beyond what was live when it began.
class AllocationBound {
public:
    AllocationBound(long long allowed, const char* format, long long a = 0, long long b = 0)
    {
        std::snprintf(g_what, sizeof g_what, format, a, b);
        g_allowed = allowed;
        g_base = g_live.load(std::memory_order_relaxed);
        g_ceiling.store(g_base + allowed, std::memory_order_release);
    }
    AllocationBound(const AllocationBound&) = delete;
    AllocationBound& operator=(const AllocationBound&) = delete;
    ~AllocationBound() { g_ceiling.store(LLONG_MAX, std::memory_order_release); }
};

// ---- Seeds ----

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Put(std::string& out, std::uint64_t value, int bytes, bool bigEndian)
{
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type; // 3 short, 4 long
    std::vector<std::uint32_t> values;
    bool pixelOffsets = false; // values counted from the start of the pixel bytes
};

// A little-endian TIFF of one directory, right after the file header, then the values that do not
// fit in their entries, then the pixel bytes.
std::string TiffFile(const std::vector<TiffEntry>& entries, const std::string& pixels)
{
    const auto width = [](const TiffEntry& e) { return e.type == 3 ? 2 : 4; };
    std::size_t pixelStart = 8 + 2 + 12 * entries.size() + 4;
    for (const TiffEntry& e : entries) {
        if (e.values.size() * width(e) > 4) {
            pixelStart += e.values.size() * width(e);
        }
    }
    std::string out("II*\0", 4);
    Put(out, 8, 4, false);
    Put(out, entries.size(), 2, false);
    std::string outside;
    for (const TiffEntry& e : entries) {
        Put(out, e.tag, 2, false);
        Put(out, e.type, 2, false);
        Put(out, e.values.size(), 4, false);
        std::string values;
        for (std::uint32_t v : e.values) {
            Put(values, e.pixelOffsets ? pixelStart + v : v, width(e), false);
        }
        if (values.size() <= 4) {
            values.resize(4, '\0');
            out += values;
        } else {
            Put(out, 8 + 2 + 12 * entries.size() + 4 + outside.size(), 4, false);
            outside += values;
        }
    }
    Put(out, 0, 4, false);
    return out + outside + pixels;
}

// A TIFF of 8-bit samples cut into tiles, each tile's bytes given (a tile may be cut short).
std::string TiledTiff(std::uint32_t width, std::uint32_t height, std::uint16_t samples, std::uint32_t tileWidth,
                      std::uint32_t tileHeight, const std::vector<std::string>& tiles)
{
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> counts;
    std::string pixels;
    for (const std::string& tile : tiles) {
        offsets.push_back(static_cast<std::uint32_t>(pixels.size()));
        counts.push_back(static_cast<std::uint32_t>(tile.size()));
        pixels += tile;
    }
    return TiffFile(
        {
            {256, 4, {width}},
            {257, 4, {height}},
            {258, 3, std::vector<std::uint32_t>(samples, 8)},
            {259, 3, {1}},                      // no compression
            {262, 3, {samples == 3 ? 2u : 1u}}, // RGB, or grey with black 0
            {277, 3, {samples}},
            {284, 3, {1}}, // samples of a pixel together
            {322, 4, {tileWidth}},
            {323, 4, {tileHeight}},
            {324, 4, offsets, true},
            {325, 4, counts},
        },
        pixels);
}

// A JPEG 2000 code stream of 8-bit components: SIZ with the given picture and tile grid, COD,
// QCD, one empty tile part, EOC.
std::string J2kCodeStream(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth,
                          std::uint32_t tileHeight, std::uint16_t components)
{
    std::string s;
    const auto put = [&s](std::uint64_t value, int bytes) { Put(s, value, bytes, true); };
    put(0xFF4F, 2); // SOC
    put(0xFF51, 2); // SIZ
    put(38 + 3 * components, 2);
    put(0, 2);
    for (std::uint32_t v : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u}) {
        put(v, 4);
    }
    put(components, 2);
    for (int c = 0; c < components; ++c) {
        put(0x070101, 3); // 8-bit unsigned, not subsampled
    }
    put(0xFF52, 2); // COD: layer-resolution order, one layer, no transform, no decomposition,
    put(12, 2);     // 64 x 64 code blocks, the reversible filter
    for (int v : {0, 0, 0, 1, 0, 0, 4, 4, 0, 1}) {
        put(v, 1);
    }
    put(0xFF5C, 2); // QCD: no quantisation, two guard bits, one band
    put(4, 2);
    put(0x40, 1);
    put(0x48, 1);
    put(0xFF90, 2); // SOT: tile 0, 14 bytes with SOD, part 0 of 1
    put(10, 2);
    put(0, 2);
    put(14, 4);
    put(0, 1);
    put(1, 1);
    put(0xFF93, 2); // SOD
    put(0xFFD9, 2); // EOC
    return s;
}

void WriteSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    struct Seed {
        const char* name;
        int type;
        std::vector<int> params;
    };
    const Seed seeds[] = {
        {"a.png", CV_8UC3, {}},
        {"a.jpg", CV_8UC3, {}},
        {"p.jpg", CV_8UC3, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}},
        {"restarts.jpg", CV_8UC3, {cv::IMWRITE_JPEG_PROGRESSIVE, 1, cv::IMWRITE_JPEG_RST_INTERVAL, 1}},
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
        if (!cv::imwrite(folder + "/" + seed.name, picture, seed.params)) {
            std::fprintf(stderr, "%s/%s could not be written\n", folder.c_str(), seed.name);
            std::exit(1);
        }
    }
    // The bare forms: a lossless WebP stream without its RIFF wrapper, a JPEG 2000 code stream
    // without its boxes.
    WriteFile(folder + "/bare.webp", ReadFile(folder + "/l.webp").substr(20));
    const std::string jp2 = ReadFile(folder + "/a.jp2");
    WriteFile(folder + "/a.j2k", jp2.substr(jp2.find("jp2c") + 4));

    // A tiled TIFF: 20 x 17 pixels in four 16 x 16 tiles.
    std::vector<std::string> tiles;
    for (int t = 0; t < 4; ++t) {
        std::string tile;
        for (int i = 0; i < 16 * 16 * 3; ++i) {
            tile.push_back(static_cast<char>((i * 7 + t * 50) & 0xFF));
        }
        tiles.push_back(tile);
    }
    WriteFile(folder + "/tiled.tif", TiledTiff(20, 17, 3, 16, 16, tiles));
    // A code stream in 16 x 16 tiles, 256 of them: its tile grid and components within reach.
    WriteFile(folder + "/tiles16.j2k", J2kCodeStream(256, 255, 16, 16, 3));
    // Small pictures whose headers make the decoders allocate far more than the pictures: a
    // 256 x 255 code stream in 1 x 1 tiles of three components, a 1 x 1 colour TIFF in one
    // 16384 x 16368 tile, a 16 x 16 grey TIFF in one 16384 x 16384 tile.
    WriteFile(folder + "/tiles1x1.j2k", J2kCodeStream(256, 255, 1, 1, 3));
    WriteFile(folder + "/hugetile.tif", TiledTiff(1, 1, 3, 16384, 16368, {std::string(3, '\x80')}));
    WriteFile(folder + "/hugetile-grey.tif", TiledTiff(16, 16, 1, 16384, 16384, {std::string(256, '\x80')}));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) == 0) {
        std::fprintf(stderr, "The allocation hooks could not be installed\n");
        std::abort();
    }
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
    std::atexit([] { unlink(g_path.c_str()); });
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
    bool read = false;
    {
        const auto start = std::chrono::steady_clock::now();
        {
            const AllocationBound bound(kBound, "The header reader");
            read = ReadImageFileSize(g_path.c_str(), &width, &height);
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (!read && spent > kLongestRefusal) {
            std::fprintf(stderr, "The header reader took %.2f s to refuse the file\n", spent.count());
            std::abort();
        }
    }
    if (!read || width * height > kLargestDecoded) {
        return 0;
    }
    // The picture as the document holds it (rows of 3 bytes a pixel, aligned to 4 bytes), twice:
    // the decoder's matrix and the record it is copied into. The load reads the file whole, and
    // some decoders read it again.
    const long long picture = (width * 3 + 3) / 4 * 4 * height;
    const long long announced = 2 * picture + DecodedFormBytes(data, size) * width * height +
                                2 * static_cast<long long>(size);
    IplImage* decoded = nullptr;
    {
        const AllocationBound bound(announced + kBound, "Decoding the %lld x %lld picture", width, height);
        decoded = cvLoadImage(g_path.c_str(), 1);
    }
    if (decoded != nullptr && (decoded->width != width || decoded->height != height)) {
        std::fprintf(stderr, "The header gives %lld x %lld, the decoder made %d x %d\n", width, height,
                     decoded->width, decoded->height);
        std::abort();
    }
    cvReleaseImage(&decoded);
    return 0;
}
