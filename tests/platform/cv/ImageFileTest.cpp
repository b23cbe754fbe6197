#include "platform/cv/ImageFile.h"
#include "platform/cv/ImageFileSize.h"
#include "platform/ipl/IplTestImages.h"
#include "common/JpegEncoding.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <tiffio.h>

namespace fs = std::filesystem;

namespace {

struct LoadedDeleter {
    void operator()(IplImage* image) const { cvReleaseImage(&image); }
};
using LoadedPtr = std::unique_ptr<IplImage, LoadedDeleter>;

LoadedPtr Load(const fs::path& path)
{
    return LoadedPtr(cvLoadImage(path.c_str(), 1));
}

// A picture with distinct values in every channel and smooth enough for JPEG: an odd width so
// that its rows carry padding.
IplImagePtr Pattern(int channels, int width = 37, int height = 23)
{
    IplImagePtr image = MakeImage(channels, width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            *At(image.get(), x, y, 0) = static_cast<unsigned char>(20 + 5 * x);
            *At(image.get(), x, y, 1) = static_cast<unsigned char>(30 + 7 * y);
            *At(image.get(), x, y, 2) = static_cast<unsigned char>(200 - 2 * x - 3 * y);
            if (channels == 4) {
                *At(image.get(), x, y, 3) = static_cast<unsigned char>(x * y);
            }
        }
    }
    return image;
}

// Largest difference between the B, G, R bytes of two images of the same size.
int MaxDifference(IplImage* a, IplImage* b)
{
    int worst = 0;
    for (int y = 0; y < a->height; ++y) {
        for (int x = 0; x < a->width; ++x) {
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(*At(a, x, y, c) - *At(b, x, y, c)));
            }
        }
    }
    return worst;
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Little(std::uint64_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i) {
        s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    }
    return s;
}

std::string Big(std::uint64_t v, int bytes)
{
    std::string s;
    for (int i = bytes - 1; i >= 0; --i) {
        s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    }
    return s;
}

// An uncompressed 8-bit grey TIFF of 6 x 3 pixels whose first directory holds the size entries
// given (tag, type, value) before the layout's own, in this order.
struct TiffEntry {
    int tag;
    int type;
    std::uint32_t value;
};

std::string Tiff(const std::vector<TiffEntry>& sizeEntries)
{
    std::vector<TiffEntry> entries = sizeEntries;
    const std::vector<TiffEntry> layout = {{258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 0},
                                           {277, 3, 1}, {278, 3, 3}, {279, 4, 18}};
    entries.insert(entries.end(), layout.begin(), layout.end());
    const auto pixels = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
    std::string s = std::string("II*\0", 4) + Little(8, 4) + Little(entries.size(), 2);
    for (const TiffEntry& e : entries) {
        const int bytes = e.type == 1 ? 1 : e.type == 3 ? 2 : 4;
        s += Little(e.tag, 2) + Little(e.type, 2) + Little(1, 4) + Little(e.tag == 273 ? pixels : e.value, bytes) +
             std::string(4 - bytes, '\0');
    }
    return s + Little(0, 4) + std::string(18, '\x80');
}

// A lossless WebP of 256 x 192 whose parts differ (noise, gradients, stripes): its encoder writes
// predictor and colour transforms with their sub-images, a colour cache and an entropy image
// naming several groups of prefix codes.
std::string VariedLosslessWebp()
{
    cv::Mat picture(192, 256, CV_8UC3);
    for (int y = 0; y < picture.rows; y++) {
        for (int x = 0; x < picture.cols; x++) {
            picture.at<cv::Vec3b>(y, x) =
                x < 128 ? cv::Vec3b(uchar(x), uchar(y), uchar(x * y))
                        : cv::Vec3b(uchar((x * 37 + y * 11) % 7 * 30), y < 96 ? 200 : 20, (x ^ y) & 16 ? 255 : 0);
        }
    }
    cv::RNG random(1);
    random.fill(picture(cv::Rect(0, 0, 64, 96)), cv::RNG::UNIFORM, 0, 255);
    std::vector<uchar> bytes;
    cv::imencode(".webp", picture, bytes, {cv::IMWRITE_WEBP_QUALITY, 101});
    return {bytes.begin(), bytes.end()};
}

// A grey progressive JPEG of 64 x 48 written by the library's encoder with a restart marker after
// every block, in `scans` scans (65 at most): the DC coefficients (in two scans, a first and a
// refinement, when 65), then one scan for each AC coefficient in turn.
std::string ProgressiveJpeg(int scans)
{
    std::vector<jpeg_scan_info> script;
    const bool refined = scans == 65;
    script.push_back({1, {0}, 0, 0, 0, refined ? 1 : 0});
    if (refined)
        script.push_back({1, {0}, 0, 0, 1, 0});
    for (int k = 1; static_cast<int>(script.size()) < scans; k++)
        script.push_back({1, {0}, k, k, 0, 0});
    return EncodeJpeg(
        64, 48, 1,
        [&script](jpeg_compress_struct& info) {
            info.scan_info = script.data();
            info.num_scans = static_cast<int>(script.size());
            info.restart_interval = 1;
        },
        [](int x, int y, int) { return static_cast<JSAMPLE>((x * 37 + y * 101) % 251); });
}

// A colour TIFF of width x height written by the library's encoder, deflated, in one strip of
// `length` rows (writers give a strip more rows than the picture has to say "one strip"), or, when
// `tileWidth` is given, in tiles of tileWidth x length.
std::string WrittenTiff(const fs::path& path, std::uint32_t width, std::uint32_t height, std::uint32_t length,
                        std::uint32_t tileWidth = 0)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    if (tiff == nullptr)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    const auto value = [](std::uint32_t x, std::uint32_t y, std::uint32_t sample) {
        return static_cast<unsigned char>(x + y * sample);
    };
    if (tileWidth == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, length);
        std::vector<unsigned char> row(width * 3);
        for (std::uint32_t y = 0; y < height; y++) {
            for (std::uint32_t i = 0; i < row.size(); i++)
                row[i] = value(i / 3, y, i % 3);
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, length);
        std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(tiff)));
        for (std::uint32_t y0 = 0; y0 < height; y0 += length) {
            for (std::uint32_t x0 = 0; x0 < width; x0 += tileWidth) {
                std::fill(tile.begin(), tile.end(), 0);
                for (std::uint32_t y = y0; y < std::min(height, y0 + length); y++)
                    for (std::uint32_t x = x0; x < std::min(width, x0 + tileWidth); x++)
                        for (std::uint32_t c = 0; c < 3; c++)
                            tile[((y - y0) * tileWidth + (x - x0)) * 3 + c] = value(x, y, c);
                TIFFWriteTile(tiff, tile.data(), x0, y0, 0, 0);
            }
        }
    }
    TIFFClose(tiff);
    return ReadBytes(path);
}

// The JPEG with three fill bytes (0xFF) before every marker after the start of image, whether
// between segments or among a scan's data (before its restart markers and the marker that ends it).
std::string WithFillBytes(const std::string& jpeg)
{
    const auto byte = [&jpeg](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    std::string out = jpeg.substr(0, 2);
    std::size_t at = 2;
    while (at + 1 < jpeg.size()) {
        const unsigned char code = byte(at + 1);
        const bool restart = code >= 0xD0 && code <= 0xD7;
        std::size_t end = at + 2;
        if (code != 0xD9 && !restart)
            end += static_cast<std::size_t>(byte(end) << 8 | byte(end + 1));
        // A scan's data runs to the next marker: 0xFF followed by anything but a stuffed zero.
        if (code == 0xDA || restart)
            while (end + 1 < jpeg.size() && !(byte(end) == 0xFF && byte(end + 1) != 0))
                end++;
        out += "\xFF\xFF\xFF" + jpeg.substr(at, end - at);
        at = end;
    }
    return out + jpeg.substr(at);
}

class ImageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ostrel-cv-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The bytes OpenCV writes for a picture of 67 x 45 (big enough for the JPEG 2000 encoder's
    // default number of resolution levels) with varied values.
    std::string Encoded(const std::string& name, int type, const std::vector<int>& params = {}) const
    {
        cv::Mat picture(45, 67, type);
        cv::randu(picture, 0, type == CV_32FC3 ? 1 : 255);
        const fs::path path = dir / name;
        EXPECT_TRUE(cv::imwrite(path.string(), picture, params)) << name;
        return ReadBytes(path);
    }

    fs::path dir;
};

} // namespace

TEST_F(ImageFile, RoundTripEveryFormat)
{
    IplImagePtr source = Pattern(3);
    // name, largest difference allowed per byte
    const std::vector<std::pair<std::string, int>> cases = {
        {"a.png", 0}, {"a.bmp", 0},  {"a.tif", 0},   {"a.tiff", 0}, {"A.PNG", 0},
        {"a.Bmp", 0}, {"a.jpg", 12}, {"a.jpeg", 12}, {"a.JPG", 12}, {"絵 1.png", 0}};
    for (const auto& [name, tolerance] : cases) {
        SCOPED_TRACE(name);
        const fs::path path = dir / name;
        ASSERT_EQ(cvSaveImage(path.c_str(), source.get()), 1);
        LoadedPtr loaded = Load(path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->width, 37);
        EXPECT_EQ(loaded->height, 23);
        EXPECT_EQ(loaded->nChannels, 3);
        EXPECT_EQ(loaded->depth, IPL_DEPTH_8U);
        EXPECT_EQ(loaded->origin, IPL_ORIGIN_TL);
        EXPECT_EQ(loaded->widthStep, 112); // 111 bytes of pixels, padded to 4
        EXPECT_LE(MaxDifference(loaded.get(), source.get()), tolerance);
    }
}

TEST_F(ImageFile, FourChannelsAreWrittenWithoutAlpha)
{
    IplImagePtr source = Pattern(4);
    const fs::path path = dir / "rgba.png";
    ASSERT_EQ(cvSaveImage(path.c_str(), source.get()), 1);
    // The file itself holds three channels: decoding it unchanged gives no alpha.
    EXPECT_EQ(cv::imread(path.string(), cv::IMREAD_UNCHANGED).channels(), 3);
    LoadedPtr loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(MaxDifference(loaded.get(), source.get()), 0);
}

TEST_F(ImageFile, RegionLimitsWhatIsWritten)
{
    IplImagePtr source = Pattern(4);
    IplROI roi{0, 5, 3, 10, 100}; // clipped to the image's 20 rows below row 3
    source->roi = &roi;
    const fs::path path = dir / "part.bmp";
    ASSERT_EQ(cvSaveImage(path.c_str(), source.get()), 1);
    source->roi = nullptr;
    LoadedPtr loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->width, 10);
    ASSERT_EQ(loaded->height, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 10; ++x) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(*At(loaded.get(), x, y, c), *At(source.get(), x + 5, y + 3, c));
            }
        }
    }
    // A region outside the image leaves nothing to write.
    IplROI outside{0, 50, 0, 10, 10};
    source->roi = &outside;
    EXPECT_EQ(cvSaveImage((dir / "none.png").c_str(), source.get()), 0);
    source->roi = nullptr;
}

TEST_F(ImageFile, OrientationTagIsNotApplied)
{
    IplImagePtr source = Pattern(3);
    std::vector<unsigned char> jpeg;
    cv::Mat bgr(source->height, source->width, CV_8UC3, source->imageData, source->widthStep);
    ASSERT_TRUE(cv::imencode(".jpg", bgr, jpeg));
    // An Exif segment saying "rotate 90 degrees" (orientation 6) right after the start marker.
    const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,    'I',  'I',
                                  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12, 0x01, 0x03, 0x00,
                                  0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    const fs::path path = dir / "rotated.jpg";
    WriteBytes(path, std::string(jpeg.begin(), jpeg.end()));
    ASSERT_EQ(cv::imread(path.string(), cv::IMREAD_COLOR).cols, 23); // the tag is read as intended
    LoadedPtr loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width, 37);
    EXPECT_EQ(loaded->height, 23);
    EXPECT_LE(MaxDifference(loaded.get(), source.get()), 12);
}

// The record holds exactly what OpenCV's own reading of the file gives, padding bytes zero: for
// every format, for a picture large enough to get pages of its own, and for JPEGs in several
// forms, whole or not (a JPEG cut short has its missing rows made up by the decoder).
TEST_F(ImageFile, RecordHoldsTheCodecsPixels)
{
    IplImagePtr small = Pattern(3);
    IplImagePtr large = Pattern(3, 1201, 1203);
    for (int y = 0; y < large->height; ++y) {
        for (int x = 0; x < large->width; ++x) {
            *At(large.get(), x, y, 0) = static_cast<unsigned char>((x * y) >> 4);
        }
    }
    std::vector<fs::path> files;
    for (const char* name : {"s.png", "s.bmp", "s.tif", "s.jpg", "l.png", "l.jpg"}) {
        files.push_back(dir / name);
        ASSERT_EQ(cvSaveImage(files.back().c_str(), name[0] == 's' ? small.get() : large.get()), 1);
    }
    // Progressive and with restart markers; cut short; with bytes after its end.
    const cv::Mat bgr(large->height, large->width, CV_8UC3, large->imageData, large->widthStep);
    files.push_back(dir / "progressive.jpg");
    ASSERT_TRUE(cv::imwrite(files.back().string(), bgr, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
    files.push_back(dir / "restarts.jpg");
    ASSERT_TRUE(cv::imwrite(files.back().string(), bgr, {cv::IMWRITE_JPEG_RST_INTERVAL, 3}));
    const std::string jpeg = ReadBytes(dir / "l.jpg");
    files.push_back(dir / "short.jpg");
    WriteBytes(files.back(), jpeg.substr(0, jpeg.size() / 2));
    files.push_back(dir / "trailing.jpg");
    WriteBytes(files.back(), jpeg + "more");
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const cv::Mat expected = cv::imread(path.string(), cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        ASSERT_FALSE(expected.empty());
        LoadedPtr loaded = Load(path);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->width, expected.cols);
        ASSERT_EQ(loaded->height, expected.rows);
        ASSERT_EQ(loaded->widthStep, (expected.cols * 3 + 3) / 4 * 4);
        const size_t rowBytes = static_cast<size_t>(expected.cols) * 3;
        for (int y = 0; y < expected.rows; ++y) {
            const char* row = loaded->imageData + static_cast<size_t>(y) * loaded->widthStep;
            ASSERT_EQ(std::memcmp(row, expected.ptr(y), rowBytes), 0) << "row " << y;
            for (size_t pad = rowBytes; pad < static_cast<size_t>(loaded->widthStep); ++pad) {
                ASSERT_EQ(row[pad], 0) << "row " << y;
            }
        }
    }
}

TEST_F(ImageFile, UndecodableFilesGiveNull)
{
    IplImagePtr source = Pattern(3);
    for (const char* ext : {".png", ".bmp", ".tif"}) {
        const fs::path good = dir / (std::string("good") + ext);
        ASSERT_EQ(cvSaveImage(good.c_str(), source.get()), 1);
        const std::string bytes = ReadBytes(good);
        WriteBytes(dir / (std::string("truncated") + ext), bytes.substr(0, bytes.size() / 2));
    }
    WriteBytes(dir / "empty.png", "");
    WriteBytes(dir / "text.png", "This is not a picture.\n");
    fs::create_directory(dir / "folder.png");
    for (const char* name : {"missing.png", "empty.png", "truncated.png", "truncated.bmp", "truncated.tif",
                             "text.png", "folder.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Load(dir / name), nullptr);
    }
    EXPECT_EQ(cvLoadImage(nullptr, 1), nullptr);
    EXPECT_EQ(cvLoadImage((dir / "good.png").c_str(), 0), nullptr); // only colour decoding exists
}

TEST_F(ImageFile, UnwritableTargetsGiveZero)
{
    IplImagePtr color = Pattern(3);
    IplImagePtr gray = MakeImage(1, 8, 8, 0);
    struct Case {
        fs::path path;
        IplImage* image;
    };
    const std::vector<Case> cases = {
        {dir / "a.gif", color.get()},       {dir / "a.webp", color.get()},
        {dir / "noextension", color.get()}, {dir / "no" / "such" / "folder.png", color.get()},
        {dir / "a.jpg", nullptr},           {dir / "b.png", gray.get()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(cvSaveImage(c.path.c_str(), c.image), 0);
        EXPECT_FALSE(fs::exists(c.path));
    }
    EXPECT_EQ(cvSaveImage(nullptr, color.get()), 0);
    // A folder where the file should go cannot be written over.
    fs::create_directory(dir / "taken.png");
    EXPECT_EQ(cvSaveImage((dir / "taken.png").c_str(), color.get()), 0);
    EXPECT_TRUE(fs::is_directory(dir / "taken.png"));
}

TEST(CvReleaseImage, FreesAndNullsOnlyWhatThereIs)
{
    IplImage* image = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_TL,
                                           IPL_ALIGN_4BYTES, 4, 4);
    iplAllocateImage(image, 1, 7);
    cvReleaseImage(&image);
    EXPECT_EQ(image, nullptr);
    cvReleaseImage(&image);
    cvReleaseImage(nullptr);
}

// For every format, the reader gives the size the decoder makes, or refuses the picture. Made in
// code: a valid small file of each format the decoders take, and files whose headers lie in the
// ways a reader of its own gets wrong.
TEST_F(ImageFile, HeaderSizeIsTheDecodersOrTheFileIsRefused)
{
    const std::string jpeg = Encoded("s.jpg", CV_8UC3);
    const std::string afterStart = jpeg.substr(2);
    // The frame header of the JPEG with its size changed to 30000 x 30000.
    std::string hugeFrame = afterStart;
    const std::size_t frame = hugeFrame.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    hugeFrame.replace(frame + 5, 4, Big(30000, 2) + Big(30000, 2));
    const std::string jp2 = Encoded("s.jp2", CV_8UC3);
    const std::size_t codestream = jp2.find("jp2c");
    ASSERT_NE(codestream, std::string::npos);
    const std::string lossless = Encoded("l.webp", CV_8UC3, {cv::IMWRITE_WEBP_QUALITY, 101});
    const std::string exr = Encoded("s.exr", CV_32FC3);
    // The pixels a TIFF strip may hold past the picture (4 bytes each, 64 MiB in all), and the pair
    // around the edge for a tile (12 bytes a pixel): each tile's area less its picture's.
    constexpr std::uint32_t kStripBeyond = (64 << 20) / 4;
    static_assert(2192 * 2688 - 639 * 469 == (64 << 20) / (4 + 8));
    static_assert(1856 * 3184 - 662 * 479 == (64 << 20) / (4 + 8) + 1);

    struct Case {
        std::string name;
        std::string bytes;
        // The size the reader must give: the decoder's when it is not given here (the decoder
        // then makes a picture of that size); nothing when the picture is refused.
        std::optional<std::pair<long long, long long>> announced = std::nullopt;
        bool refused = false;
    };
    const Case cases[] = {
        {"a.png", Encoded("a.png", CV_8UC3)},
        {"a.jpg", jpeg},
        {"p.jpg", Encoded("p.jpg", CV_8UC3, {cv::IMWRITE_JPEG_PROGRESSIVE, 1})},
        {"a.bmp", Encoded("a.bmp", CV_8UC3)},
        {"g.bmp", Encoded("g.bmp", CV_8UC1)},
        {"a.tif", Encoded("a.tif", CV_8UC3)},
        {"a.webp", Encoded("a.webp", CV_8UC3, {cv::IMWRITE_WEBP_QUALITY, 80})},
        {"l.webp", lossless},
        {"varied.webp", VariedLosslessWebp()},
        {"a.ppm", Encoded("a.ppm", CV_8UC3)},
        {"a.pgm", Encoded("a.pgm", CV_8UC1, {cv::IMWRITE_PXM_BINARY, 0})},
        {"a.pbm", Encoded("a.pbm", CV_8UC1)},
        {"a.pam", Encoded("a.pam", CV_8UC3)},
        {"a.pfm", Encoded("a.pfm", CV_32FC3)},
        {"a.sr", Encoded("a.sr", CV_8UC3)},
        {"a.hdr", Encoded("a.hdr", CV_32FC3)},
        {"a.jp2", jp2},
        {"a.j2k", jp2.substr(codestream + 4)},
        {"a.exr", exr},
        {"one-strip.tif", WrittenTiff(dir / "one-strip-source.tif", 640, 480, 8192)},
        // TIFF: the part of a strip past the picture may take 64 MiB of the decoder's buffer of 4
        // bytes a pixel: a strip of exactly that opens, a row more is refused. That of a tile may
        // take them with the library's samples of the whole tile (8 bytes a pixel): 64 MiB / 12
        // pixels, rounded down, open and a pixel more is refused.
        {"strip-edge.tif", WrittenTiff(dir / "strip-edge-source.tif", 1024, 480, 480 + kStripBeyond / 1024)},
        {"strip-past.tif", WrittenTiff(dir / "strip-past-source.tif", 1024, 480, 480 + kStripBeyond / 1024 + 1),
         std::nullopt, true},
        {"tile-edge.tif", WrittenTiff(dir / "tile-edge-source.tif", 639, 469, 2688, 2192)},
        {"tile-past.tif", WrittenTiff(dir / "tile-past-source.tif", 662, 479, 3184, 1856), std::nullopt, true},
        // JPEG: up to 64 scans open, more are refused (the scans are counted over their data and
        // restart markers).
        {"scans-64.jpg", ProgressiveJpeg(64)},
        {"scans-65.jpg", ProgressiveJpeg(65), std::nullopt, true},
        // The same with fill bytes before every marker: they are passed over, not counted as scans,
        // nor taken as a marker the decoder would stop at.
        {"scans-64-filled.jpg", WithFillBytes(ProgressiveJpeg(64))},
        {"scans-65-filled.jpg", WithFillBytes(ProgressiveJpeg(65)), std::nullopt, true},
        // JPEG: FF 00 between segments is a stuffed byte, skipped; the frame header after it is
        // found, and a frame header inside a segment after it is not read.
        {"stuffed-then-frame.jpg", "\xFF\xD8\xFF" + std::string(1, '\0') + hugeFrame, std::pair{30000LL, 30000LL}},
        {"stuffed-then-segment.jpg", "\xFF\xD8\xFF" + std::string("\0\0\x06", 3) + "\xFF\xE1" + Big(12, 2) +
                                         "\xFF\xC0" + Big(17, 2) + "\x08" + Big(30000, 2) + Big(30000, 2) +
                                         "\x03" + afterStart},
        // TIFF: of ImageWidth or ImageLength given twice, the first counts; a width of type BYTE
        // is a width.
        {"width-twice.tif", Tiff({{256, 3, 6}, {256, 4, 30000}, {257, 3, 3}})},
        {"length-twice.tif", Tiff({{257, 3, 3}, {257, 4, 30000}, {256, 3, 6}})},
        {"byte-width.tif", Tiff({{256, 1, 6}, {257, 3, 3}})},
        // PAM: ENDHDR in a comment does not end the header.
        {"comment.pam",
         "P7\n#ENDHDR\nWIDTH 5\nHEIGHT 3\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n" + std::string(45, '\x40')},
        // WebP: a bare lossless stream, without its RIFF wrapper, is a WebP picture.
        {"bare.webp", lossless.substr(20)},
        {"bare-huge.webp", "\x2F" + Little(16383 | 16383 << 14, 4) + std::string(64, '\0'),
         std::pair{16384LL, 16384LL}},
        // Radiance HDR: the height is scanned with %d, so 2^32 + 3 rows are 3.
        {"wrapped.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4294967299 +X 6\n" + std::string(72, '\x80')},
        // JPEG 2000: a box of 2^63 - 1 bytes after the signature.
        {"long-box.jp2",
         std::string("\0\0\0\x0CjP  \r\n\x87\n", 12) + Big(1, 4) + "ftyp" + Big(INT64_MAX, 8) +
             std::string(16, '\0'),
         std::nullopt, true},
        // Headers whose decoders allocate what they announce before a size is known: DICOM, and an
        // OpenEXR header with a list of strings announcing 1.8 GB.
        {"a.dcm", std::string(128, '\0') + "DICM" + std::string(64, '\0'), std::nullopt, true},
        {"strings.exr",
         exr.substr(0, 8) + std::string("s\0stringvector\0", 15) + Little(8, 4) + Little(0x70000000, 4) +
             Little(0, 4) + exr.substr(8),
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        long long width = 0;
        long long height = 0;
        const bool sized = ReadImageFileSize(path.c_str(), &width, &height);
        std::optional<std::pair<long long, long long>> expected = c.announced;
        if (!c.refused && !expected) {
            IplImage* decoded = cvLoadImage(path.c_str(), 1);
            EXPECT_NE(decoded, nullptr) << "the decoder makes no picture";
            if (decoded != nullptr)
                expected = {decoded->width, decoded->height};
            cvReleaseImage(&decoded);
        }
        EXPECT_EQ(sized ? std::optional(std::pair(width, height)) : std::nullopt, expected);
    }

    // A header cut short, a file of no known format, a missing file and a folder give no size.
    std::ofstream(dir / "cut.png", std::ios::binary) << Encoded("c.png", CV_8UC3).substr(0, 20);
    std::ofstream(dir / "a.txt") << "no picture";
    long long width = 0;
    long long height = 0;
    for (const char* name : {"cut.png", "a.txt", "missing.png"})
        EXPECT_FALSE(ReadImageFileSize((dir / name).c_str(), &width, &height)) << name;
    EXPECT_FALSE(ReadImageFileSize(dir.c_str(), &width, &height));
}
