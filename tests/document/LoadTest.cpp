#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include <openjpeg.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "common/AllocationPeak.h"
#include "DocTestSupport.h"
#include "common/JpegEncoding.h"
#include "platform/cv/ImageFile.h"
#include "platform/cv/ImageFileSize.h"
#include "platform/cv/Surf.h"
#include "platform/win/Library.h"

namespace {

// A picture with a few soft dark blobs on a light ground, which the keypoint detector finds.
cv::Vec3b Blobs(int x, int y)
{
    const int centres[][3] = {{30, 30, 5}, {90, 40, 8}, {50, 100, 6}, {120, 110, 10}};
    double v = 220;
    for (const auto& c : centres) {
        const double d2 = (x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]);
        v -= 180 * std::exp(-d2 / (2.0 * c[2] * c[2]));
    }
    const auto level = static_cast<uchar>(std::lround(v));
    return cv::Vec3b(static_cast<uchar>(255 - level), 90, level);
}

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; k++)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string Big32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string Little(std::uint32_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; i++)
        out += static_cast<char>(v >> (8 * i));
    return out;
}

// A PNG of 70 bytes whose header claims 30000 x 30000 colour pixels.
std::string HugePng()
{
    const auto chunk = [](const std::string& type, const std::string& data) {
        return Big32(static_cast<std::uint32_t>(data.size())) + type + data + Big32(Crc32(type + data));
    };
    const std::string header = Big32(30000) + Big32(30000) + std::string("\x08\x02\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", std::string("\x78\x9c\x63\x60\x60\x60\x00\x00\x00\x04\x00\x01\x00", 13)) +
           chunk("IEND", "");
}

// The headers of an uncompressed BMP of width x height at the bit count, its colour table, then
// `rows` bytes of pixels (far fewer than the header announces).
std::string BmpHead(int width, int height, int bitCount, int tableEntries, int rows)
{
    const int offBits = 54 + 4 * tableEntries;
    std::string out = "BM" + Little(static_cast<std::uint32_t>(offBits + rows), 4) + Little(0, 4) +
                      Little(static_cast<std::uint32_t>(offBits), 4);
    out += Little(40, 4) + Little(static_cast<std::uint32_t>(width), 4) +
           Little(static_cast<std::uint32_t>(height), 4) + Little(1, 2) +
           Little(static_cast<std::uint32_t>(bitCount), 2) + Little(0, 4) + Little(0, 4) + Little(2835, 4) +
           Little(2835, 4) + Little(static_cast<std::uint32_t>(tableEntries), 4) + Little(0, 4);
    for (int i = 0; i < tableEntries; i++)
        out += Little(i == 0 ? 0u : 0xFFFFFFu, 4);
    return out + std::string(static_cast<size_t>(rows), '\x55');
}

// A DICOM file of 290 bytes whose data set claims 30000 x 30000 grey pixels (its pixel data holds
// 16 bytes): explicit little-endian elements after the preamble and the file meta group.
std::string HugeDicom()
{
    const auto element = [](int group, int number, const std::string& vr, const std::string& value) {
        const std::string tag = Little(static_cast<std::uint32_t>(group), 2) +
                                Little(static_cast<std::uint32_t>(number), 2);
        if (vr == "OB")
            return tag + vr + std::string(2, '\0') + Little(static_cast<std::uint32_t>(value.size()), 4) + value;
        return tag + vr + Little(static_cast<std::uint32_t>(value.size()), 2) + value;
    };
    const std::string syntax = element(2, 0x10, "UI", std::string("1.2.840.10008.1.2.1", 20));
    std::string out = std::string(128, '\0') + "DICM" +
                      element(2, 0, "UL", Little(static_cast<std::uint32_t>(syntax.size()), 4)) + syntax;
    out += element(0x28, 2, "US", Little(1, 2)) + element(0x28, 4, "CS", "MONOCHROME2 ") +
           element(0x28, 0x10, "US", Little(30000, 2)) + element(0x28, 0x11, "US", Little(30000, 2));
    // Bits allocated, stored, high bit, pixel representation.
    const std::pair<int, std::uint32_t> bits[] = {{0x100, 8}, {0x101, 8}, {0x102, 7}, {0x103, 0}};
    for (const auto& [number, value] : bits)
        out += element(0x28, number, "US", Little(value, 2));
    return out + element(0x7FE0, 0x10, "OB", std::string(16, '\0'));
}

std::string Big16(std::uint32_t v)
{
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A JPEG 2000 code stream of one empty tile part: a picture of w x h in tiles of tile x tile, of
// 8-bit components, coded with `levels` wavelet levels, code blocks of 2^(block + 2) and, when
// `precinct` is given, precincts of that size byte at every resolution, or, when `halving`, at the
// highest resolution and half as wide and high at each one below (as the library's encoder sets
// them from one size), with the code-block style bits `style`, in `layers` quality layers, every
// band of `bitPlanes` bit-planes (2 guard bits, no quantisation).
std::string J2k(std::uint32_t w, std::uint32_t h, std::uint32_t tile, int components, int levels = 0,
                int block = 4, int precinct = -1, bool halving = false, int style = 0, int layers = 1,
                int bitPlanes = 9)
{
    const auto marker = [](std::uint32_t code, const std::string& body) {
        return Big16(code) + Big16(static_cast<std::uint32_t>(body.size() + 2)) + body;
    };
    std::string siz = Big16(0) + Big32(w) + Big32(h) + Big32(0) + Big32(0) + Big32(tile) + Big32(tile) + Big32(0) +
                      Big32(0) + Big16(static_cast<std::uint32_t>(components));
    for (int c = 0; c < components; c++)
        siz += std::string("\x07\x01\x01", 3);
    std::string cod = std::string(1, precinct >= 0 ? '\x01' : '\0') + '\0' +
                      Big16(static_cast<std::uint32_t>(layers)) + '\0' + static_cast<char>(levels) +
                      static_cast<char>(block) + static_cast<char>(block) + static_cast<char>(style) + '\x01';
    for (int r = 0; precinct >= 0 && r <= levels; r++)
        cod += static_cast<char>(halving ? std::max(0, precinct - 0x11 * (levels - r)) : precinct);
    const std::string qcd = '\x40' + std::string(static_cast<size_t>(3 * levels) + 1,
                                                 static_cast<char>((bitPlanes - 1) << 3));
    return "\xFF\x4F" + marker(0xFF51, siz) + marker(0xFF52, cod) + marker(0xFF5C, qcd) + marker(0xFF90, Big16(0) + Big32(14) + std::string("\0\x01", 2)) +
           "\xFF\x93\xFF\xD9";
}

// Settings of the JPEG 2000 library's encoder: code blocks of block x block, precincts of
// precinct x precinct at the highest resolution (0: none), tiles of tile x tile (0: one tile),
// quality layers, resolutions, progression order.
struct J2kSettings {
    int block = 64;
    int precinct = 0;
    int tile = 0;
    int layers = 1;
    int resolutions = 6;
    OPJ_PROG_ORDER order = OPJ_LRCP;
};

// What the library's encoder writes for a colour picture of w x h with varied values, as a bare
// code stream or a JP2 file.
std::string Jpeg2000Encoded(int w, int h, const J2kSettings& settings, OPJ_CODEC_FORMAT format)
{
    std::vector<opj_image_cmptparm_t> components(3);
    for (opj_image_cmptparm_t& c : components) {
        c = {};
        c.dx = c.dy = 1;
        c.w = static_cast<OPJ_UINT32>(w);
        c.h = static_cast<OPJ_UINT32>(h);
        c.prec = 8;
    }
    const std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(
        opj_image_create(3, components.data(), OPJ_CLRSPC_SRGB), opj_image_destroy);
    image->x1 = static_cast<OPJ_UINT32>(w);
    image->y1 = static_cast<OPJ_UINT32>(h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const cv::Vec3b v = Blobs(x, y);
            for (int c = 0; c < 3; c++)
                image->comps[c].data[y * w + x] = (v[c] + x * 3 + y * 5) & 0xFF;
        }
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.cblockw_init = parameters.cblockh_init = settings.block;
    if (settings.precinct > 0) {
        parameters.csty |= 0x01;
        parameters.res_spec = 1;
        parameters.prcw_init[0] = parameters.prch_init[0] = settings.precinct;
    }
    if (settings.tile > 0) {
        parameters.tile_size_on = OPJ_TRUE;
        parameters.cp_tdx = parameters.cp_tdy = settings.tile;
    }
    // Layers of falling compression ratios, the last lossless.
    parameters.tcp_numlayers = settings.layers;
    for (int l = 0; l < settings.layers; l++)
        parameters.tcp_rates[l] = l + 1 == settings.layers ? 0.0F : static_cast<float>(40 >> l);
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = settings.resolutions;
    parameters.prog_order = settings.order;
    parameters.tcp_mct = 1;

    struct Written {
        std::string bytes;
        std::size_t at = 0;
    } written;
    const std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(opj_stream_create(1 << 16, OPJ_FALSE),
                                                                        opj_stream_destroy);
    opj_stream_set_user_data(stream.get(), &written, nullptr);
    opj_stream_set_write_function(stream.get(), [](void* data, OPJ_SIZE_T size, void* user) -> OPJ_SIZE_T {
        auto* out = static_cast<Written*>(user);
        out->bytes.resize(std::max(out->bytes.size(), out->at + size));
        std::memcpy(out->bytes.data() + out->at, data, size);
        out->at += size;
        return size;
    });
    opj_stream_set_skip_function(stream.get(), [](OPJ_OFF_T size, void* user) -> OPJ_OFF_T {
        static_cast<Written*>(user)->at += static_cast<std::size_t>(size);
        return size;
    });
    opj_stream_set_seek_function(stream.get(), [](OPJ_OFF_T at, void* user) -> OPJ_BOOL {
        static_cast<Written*>(user)->at = static_cast<std::size_t>(at);
        return OPJ_TRUE;
    });
    const std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_compress(format),
                                                                     opj_destroy_codec);
    const bool encoded = opj_setup_encoder(codec.get(), &parameters, image.get()) &&
                         opj_start_compress(codec.get(), image.get(), stream.get()) &&
                         opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    return encoded ? written.bytes : std::string();
}

std::string Box(const std::string& type, const std::string& contents)
{
    return Big32(static_cast<std::uint32_t>(contents.size() + 8)) + type + contents;
}

// A JP2 file around a code stream of `components` components of w x h, with more boxes at the end
// of its header box.
std::string Jp2(const std::string& codestream, std::uint32_t w, std::uint32_t h, int components = 3,
                const std::string& boxes = "")
{
    const std::string header = Box("ihdr", Big32(h) + Big32(w) + Big16(static_cast<std::uint32_t>(components)) +
                                               std::string("\x07\x07\0\0", 4)) +
                               Box("colr", std::string("\x01\0\0", 3) + Big32(components == 3 ? 16 : 17)) + boxes;
    return Box("jP  ", "\r\n\x87\n") + Box("ftyp", "jp2 " + Big32(0) + "jp2 ") + Box("jp2h", header) +
           Box("jp2c", codestream);
}

// The boxes of a palette of one entry in `columns` columns, each mapped to a component of its own.
std::string PaletteBoxes(int columns)
{
    const std::string palette = Big16(1) + static_cast<char>(columns) +
                                std::string(static_cast<size_t>(columns), '\x07') +
                                std::string(static_cast<size_t>(columns), '\0');
    std::string map;
    for (int c = 0; c < columns; c++)
        map += Big16(0) + '\x01' + static_cast<char>(c);
    return Box("pclr", palette) + Box("cmap", map);
}

// A JP2 file of a grey picture whose header gives it a palette of one entry in `columns` columns,
// each mapped to a component of its own.
std::string Jp2Palette(const std::string& path, int columns)
{
    cv::imwrite(path, cv::Mat(500, 500, CV_8UC1, cv::Scalar(100)));
    std::ifstream in(path, std::ios::binary);
    std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t header = file.find("jp2h") - 4;
    const std::uint32_t length = static_cast<std::uint8_t>(file[header + 3]) |
                                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[header + 2])) << 8;
    const std::string boxes = file.substr(header + 8, length - 8) + PaletteBoxes(columns);
    return file.substr(0, header) + Box("jp2h", boxes) + file.substr(header + length);
}

// A TIFF of one directory of the given (tag, value) entries, and 16 bytes of data that its strip
// or tile offsets name.
std::string TiffFile(std::vector<std::pair<int, std::uint32_t>> entries)
{
    std::sort(entries.begin(), entries.end());
    const auto data = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
    std::string out = std::string("II*\0", 4) + Little(8, 4) + Little(static_cast<std::uint32_t>(entries.size()), 2);
    for (const auto& [tag, value] : entries) {
        const bool shortType = tag == 258 || tag == 259 || tag == 262 || tag == 277;
        const bool offsets = tag == 273 || tag == 324;
        out += Little(static_cast<std::uint32_t>(tag), 2) + Little(shortType ? 3 : 4, 2) + Little(1, 4) +
               Little(offsets ? data : value, 4);
    }
    return out + Little(0, 4) + std::string(16, '\x80');
}

// A PNG of 16 x 16 colour pixels with the chunks given before and after its image data.
std::string PngWith(const std::string& before, const std::string& after)
{
    const std::string raw(16 * (1 + 16 * 3), '\0');
    std::string packed(compressBound(raw.size()), '\0');
    uLongf size = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    const auto chunk = [](const std::string& type, const std::string& data) {
        return Big32(static_cast<std::uint32_t>(data.size())) + type + data + Big32(Crc32(type + data));
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", Big32(16) + Big32(16) + std::string("\x08\x02\0\0\0", 5)) +
           before + chunk("IDAT", packed) + after + chunk("IEND", "");
}

std::string Deflated(const std::string& bytes)
{
    std::string packed(compressBound(bytes.size()), '\0');
    uLongf size = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              bytes.size(), 9);
    packed.resize(size);
    return packed;
}

// `count` text chunks of the type ("zTXt" or "iTXt"), each 7.9 MB of text compressed.
std::string PngTexts(const std::string& type, int count)
{
    const std::string packed = Deflated(std::string(7900000, 'a'));
    std::string out;
    for (int i = 0; i < count; i++) {
        const std::string data = "k" + std::to_string(i) + std::string(type == "iTXt" ? "\0\x01\0\0\0" : "\0\0", type == "iTXt" ? 5 : 2) + packed;
        out += Big32(static_cast<std::uint32_t>(data.size())) + type + data + Big32(Crc32(type + data));
    }
    return out;
}

// An iCCP chunk holding a colour profile of 7.9 MB (a display profile of RGB, no tags), compressed.
std::string PngProfile()
{
    std::string profile(7900000, '\0');
    profile.replace(0, 4, Big32(static_cast<std::uint32_t>(profile.size())));
    profile.replace(8, 4, Big32(0x02100000));
    profile.replace(12, 12, "mntrRGB XYZ ");
    profile.replace(36, 4, "acsp");
    const std::string data = std::string("icc\0\0", 5) + Deflated(profile);
    return Big32(static_cast<std::uint32_t>(data.size())) + "iCCP" + data + Big32(Crc32("iCCP" + data));
}

// A progressive JPEG header of 6000 x 4000 colour pixels, then its first scan's header 10,000
// times over, without data: 140 KB.
std::string ManyScansJpeg()
{
    std::string small = EncodeJpeg(16, 16, 3, [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); },
                                   [](int, int, int) -> JSAMPLE { return 100; });
    const size_t frame = small.find("\xFF\xC2");
    const size_t scan = small.find("\xFF\xDA");
    small.replace(frame + 5, 4, Big16(4000) + Big16(6000));
    const size_t scanHeader = 2 + (static_cast<size_t>(static_cast<uint8_t>(small[scan + 2])) << 8 |
                                   static_cast<uint8_t>(small[scan + 3]));
    std::string out = small.substr(0, scan);
    for (int i = 0; i < 10000; i++)
        out += small.substr(scan, scanHeader);
    return out + "\xFF\xD9";
}

// An OpenEXR file of scan lines, three float channels, ZIP compression (16 lines a chunk), whose
// data window is w x 2 pixels, with its chunk table and one chunk of no data.
std::string WideExr(std::uint32_t w)
{
    const auto attribute = [](const std::string& name, const std::string& type, const std::string& value) {
        return name + '\0' + type + '\0' + Little(static_cast<std::uint32_t>(value.size()), 4) + value;
    };
    std::string channels;
    for (const char* name : {"B", "G", "R"})
        channels += name + std::string(1, '\0') + Little(2, 4) + Little(0, 4) + Little(1, 4) + Little(1, 4);
    const std::string header = std::string("v/1\x01", 4) + Little(2, 4) +
                               attribute("channels", "chlist", channels + '\0') +
                               attribute("compression", "compression", "\x03") +
                               attribute("dataWindow", "box2i", Little(0, 4) + Little(0, 4) + Little(w - 1, 4) + Little(1, 4)) +
                               '\0';
    return header + Little(static_cast<std::uint32_t>(header.size() + 8), 4) + Little(0, 4) + Little(0, 4) + Little(0, 4);
}

// Bits written least significant first, as a lossless WebP stream holds them.
class BitWriter {
public:
    void Put(std::uint32_t value, int bits)
    {
        for (int i = 0; i < bits; i++, m_used = (m_used + 1) % 8) {
            if (m_used == 0)
                bytes += '\0';
            bytes.back() = static_cast<char>(bytes.back() | ((value >> i) & 1) << m_used);
        }
    }
    // A prefix code's code word, from its first bit on.
    void Code(std::uint32_t word, int length)
    {
        for (int i = length - 1; i >= 0; i--)
            Put(word >> i & 1, 1);
    }
    std::string bytes;

private:
    int m_used = 0;
};

// A lossless WebP picture of 1024 x 1024 whose entropy image (256 x 256 blocks of 4 x 4) names a
// group of prefix codes of its own for every block: 65,536 groups, each of single-symbol codes
// (one colour, no bits per pixel). The entropy image's green and red are each sent with 8-bit
// codes.
std::string ManyGroupsWebp()
{
    BitWriter w;
    w.Put(0x2F, 8);
    w.Put(1023, 14);
    w.Put(1023, 14);
    w.Put(0, 4);     // no alpha, version 0
    w.Put(0, 1);     // no transform
    w.Put(0, 1);     // no colour cache
    w.Put(1, 1);     // an entropy image,
    w.Put(0, 3);     // of blocks of 4 x 4,
    w.Put(0, 1);     // without colour cache
    const auto single = [&w] { w.Put(0b0001, 4); }; // simple code: one symbol, 0
    const auto eightBits = [&w](int alphabet) {
        // Code lengths coded with two code-length symbols of one bit: 0 and 8.
        w.Put(0, 1);
        w.Put(12 - 4, 4);
        for (int symbol : {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8})
            w.Put(symbol == 0 || symbol == 8 ? 1 : 0, 3);
        w.Put(0, 1);
        for (int symbol = 0; symbol < alphabet; symbol++)
            w.Code(symbol < 256 ? 1 : 0, 1);
    };
    eightBits(256 + 24);
    eightBits(256);
    single();
    single();
    single();
    for (std::uint32_t group = 0; group < 65536; group++) {
        w.Code(group & 0xFF, 8);
        w.Code(group >> 8, 8);
    }
    for (int code = 0; code < 65536 * 5; code++)
        single();
    std::string stream = w.bytes;
    if (stream.size() % 2 != 0)
        stream += '\0';
    const auto size = static_cast<std::uint32_t>(stream.size());
    return "RIFF" + Little(4 + 8 + size, 4) + "WEBPVP8L" + Little(size, 4) + stream;
}

// The default matrix allocator while it lives: records the largest matrix asked for, and refuses
// (instead of making) any above 256 MB.
class LargestMatrix : public cv::MatAllocator {
public:
    LargestMatrix() : m_std(cv::Mat::getStdAllocator()), m_previous(cv::Mat::getDefaultAllocator())
    {
        cv::Mat::setDefaultAllocator(this);
    }
    ~LargestMatrix() override { cv::Mat::setDefaultAllocator(m_previous); }

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override
    {
        double bytes = CV_ELEM_SIZE(type);
        for (int i = 0; i < dims; i++)
            bytes *= sizes[i];
        const auto asked = static_cast<long long>(bytes);
        for (long long seen = largest.load(); asked > seen && !largest.compare_exchange_weak(seen, asked);) {
        }
        if (data == nullptr && bytes > 256.0 * (1 << 20))
            throw std::bad_alloc();
        return m_std->allocate(dims, sizes, type, data, step, flags, usage);
    }
    bool allocate(cv::UMatData* u, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        return m_std->allocate(u, flags, usage);
    }
    void deallocate(cv::UMatData* u) const override { m_std->deallocate(u); }

    mutable std::atomic<long long> largest{0};

private:
    cv::MatAllocator* m_std;
    cv::MatAllocator* m_previous;
};

// Runs the load on a thread of its own and tells whether it ended within a few seconds. A load
// left waiting on the pipe is then released by writers opening and closing it, so that the test
// fails instead of hanging.
bool EndsWithoutWaiting(const std::string& pipe, const std::function<void()>& load)
{
    std::atomic<bool> done{false};
    std::thread loader([&] {
        load();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const bool inTime = done;
    while (!done) {
        const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    loader.join();
    return inTime;
}

} // namespace

TEST_F(DocTest, OpeningWithoutFittingSetsTheDefaultMarksAndKeepsTheScale)
{
    CPastiqDoc& d = NewDoc();
    d.m_moveY = 7;
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 80, 60)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 30, 40), 0), 1);
    EXPECT_EQ(d.m_source2.m_scale, 1.0);
    EXPECT_EQ(d.m_resize1[0], 0);
    EXPECT_EQ(d.m_resize1[1], 0);
    EXPECT_EQ(d.m_resize2[0], 60);
    EXPECT_EQ(d.m_resize2[1], 40);
    EXPECT_EQ(d.m_moveY, 7);
    EXPECT_EQ(d.m_source2.m_working->width, 30);
    EXPECT_EQ(d.m_source2.m_working->height, 40);
    // After a decode by OpenCV the picture holds no plug-in picture.
    EXPECT_EQ(d.m_source2.m_picture.m_width, -1);
    EXPECT_EQ(d.m_source2.m_picture.m_height, -1);
    EXPECT_EQ(d.m_source1.m_loaded->nChannels, 3);
}

TEST_F(DocTest, DefaultMarksNeedTheFirstThreeMarksUnsetWhateverTheFourthHolds)
{
    struct Case {
        int r1[2];
        int r2[2];
        int want1[2];
        int want2[2];
    };
    const Case cases[] = {
        {{-1, -1}, {-1, 7}, {0, 0}, {60, 40}},  {{-1, -1}, {-1, 0}, {0, 0}, {60, 40}},
        {{-1, 5}, {-1, -1}, {-1, 5}, {-1, -1}}, {{-1, -1}, {9, -1}, {-1, -1}, {9, -1}},
        {{3, -1}, {-1, -1}, {3, -1}, {-1, -1}},
    };
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 80, 60)), 1);
    const std::string image2 = WriteFlat("b.png", 30, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r1[0] << ", " << c.r1[1] << ", " << c.r2[0] << ", " << c.r2[1]);
        std::copy(c.r1, c.r1 + 2, d.m_resize1);
        std::copy(c.r2, c.r2 + 2, d.m_resize2);
        ASSERT_EQ(d.LoadRightImage(image2, 0), 1);
        EXPECT_EQ(std::vector<int>(d.m_resize1, d.m_resize1 + 2), std::vector<int>(c.want1, c.want1 + 2));
        EXPECT_EQ(std::vector<int>(d.m_resize2, d.m_resize2 + 2), std::vector<int>(c.want2, c.want2 + 2));
    }
}

TEST_F(DocTest, AtScaleOneTheWorkingImageIsTheDecodedPictureInRgbaLayout)
{
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteImage("a.png", 13, 7,
                                         [](int x, int y) {
                                             return cv::Vec3b(static_cast<uchar>(x * 19),
                                                              static_cast<uchar>(y * 31),
                                                              static_cast<uchar>(x * y));
                                         })),
              1);
    const IplImage* loaded = d.m_source1.m_loaded;
    const IplImage* working = d.m_source1.m_working;
    ASSERT_EQ(working->nChannels, 4);
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 13; x++) {
            const auto* from = reinterpret_cast<const unsigned char*>(loaded->imageData) + y * loaded->widthStep +
                               3 * x;
            const auto* to = reinterpret_cast<const unsigned char*>(working->imageData) + y * working->widthStep +
                             4 * x;
            ASSERT_EQ(std::vector<int>(to, to + 4), (std::vector<int>{from[0], from[1], from[2], 255}));
        }
}

TEST_F(DocTest, FittingScalesImage2ToImage1sHeight)
{
    WriteProfileInt("Settings", "sys_fitting", 1);
    CPastiqDoc& d = NewDoc();
    d.m_moveY = 7;
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 800, 600)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 300, 400), 0), 1);
    EXPECT_EQ(d.m_source2.m_scale, 1.5);
    EXPECT_EQ(d.m_moveY, 0);
    const CSourceImage& r = d.m_source2;
    EXPECT_EQ(r.m_working->width, 450);
    EXPECT_EQ(r.m_working->height, 600);
    for (IplImage* i : {r.m_adjusted, r.m_gray, r.m_planes[0], r.m_adjustedPlanes[1], r.m_tempPlanes[2]}) {
        EXPECT_EQ(i->width, 450);
        EXPECT_EQ(i->height, 600);
    }
}

TEST_F(DocTest, MarksAlreadySetAreKeptAndFittingUsesThem)
{
    WriteProfileInt("Settings", "sys_fitting", 1);
    CPastiqDoc& d = NewDoc();
    d.m_resize1[0] = 10;
    d.m_resize1[1] = 20;
    d.m_resize2[0] = 110;
    d.m_resize2[1] = 70;
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 40, 200)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 30, 100), 0), 1);
    EXPECT_EQ(d.m_source2.m_scale, 2.0);
    EXPECT_EQ(d.m_moveY, -30);
    EXPECT_EQ(d.m_resize2[1], 70);
    EXPECT_EQ(d.m_source2.m_working->height, 200);
}

TEST_F(DocTest, MarksFromAWorkFileGiveTheScaleOnlyWhenItIsUsable)
{
    struct Case {
        int r1[2];
        int r2[2];
        double scale;
    };
    const Case cases[] = {
        {{0, 0}, {600, 400}, 1.5},  {{0, 0}, {250, 100}, 2.5},
        {{0, 0}, {40, 100}, 0.4},   {{-1, -1}, {-1, -1}, 1.0}, // 0 / 0
        {{0, 5}, {100, 5}, 1.0},                               // a distance of 0 on image 2
        {{0, 0}, {-100, 100}, 1.0},                            // negative
        {{0, 0}, {1000, 100}, 1.0},                            // beyond what the size fit accepts
        {{0, 0}, {39, 100}, 1.0},
    };
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 20, 30)), 1);
    const std::string image2 = WriteFlat("b.png", 40, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r2[0] << "/" << c.r2[1]);
        d.m_resize1[0] = c.r1[0];
        d.m_resize1[1] = c.r1[1];
        d.m_resize2[0] = c.r2[0];
        d.m_resize2[1] = c.r2[1];
        d.m_moveY = 3;
        ASSERT_EQ(d.LoadRightImage(image2, 1), 1);
        EXPECT_EQ(d.m_source2.m_scale, c.scale);
        EXPECT_EQ(d.m_source2.m_working->width, static_cast<int>(40 * c.scale));
        EXPECT_EQ(d.m_moveY, 3) << "MOVEY stays as the file set it";
        EXPECT_EQ(d.m_resize2[0], c.r2[0]) << "the marks stay";
    }
}

TEST_F(DocTest, OffsetsFromAWorkFileAreHeldWithinTheMovesLimits)
{
    struct Case {
        int moveX, moveY, expectX, expectY;
    };
    // Image 1 is 30 rows high, so the margin becomes 30: MOVEX 0..60, MOVEY -30..30.
    const Case cases[] = {{12, -3, 12, -3}, {1000, 1000, 60, 30}, {-5, -1000, 0, -30}, {60, -30, 60, -30}};
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 20, 30)), 1);
    const std::string image2 = WriteFlat("b.png", 20, 30);
    for (const Case& c : cases) {
        d.m_moveX = c.moveX;
        d.m_moveY = c.moveY;
        ASSERT_EQ(d.LoadRightImage(image2, 1), 1);
        EXPECT_EQ(d.m_moveX, c.expectX);
        EXPECT_EQ(d.m_moveY, c.expectY);
    }
}

TEST_F(DocTest, FilesNoDecoderTakesFailTheLoadAndChangeNothingElse)
{
    std::vector<uchar> png;
    cv::imencode(".png", cv::Mat(64, 64, CV_8UC3, cv::Scalar(1, 2, 3)), png);
    const std::string truncated = WriteFile("truncated.png",
                                            std::string(png.begin(), png.begin() + png.size() / 2));
    const std::string paths[] = {Path("missing.png"), WriteFile("text.png", "not a picture\n"), truncated,
                                 WriteFile("empty.jpg", ""), Path("")};
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 20, 30)), 1);
    ASSERT_EQ(d.LoadRightImage(WriteFlat("b.png", 30, 20), 0), 1);
    d.m_source2.m_scale = 1.25;
    d.m_moveY = 4;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(d.LoadRightImage(path, 0), 0);
        EXPECT_EQ(d.m_source2.m_loaded, nullptr);
        EXPECT_EQ(d.m_source2.m_scale, 1.25);
        EXPECT_EQ(d.m_moveY, 4);
        EXPECT_EQ(d.m_resize2[1], 20);
        EXPECT_EQ(d.LoadLeftImage(path), 0);
        EXPECT_EQ(d.m_source1.m_loaded, nullptr);
    }
    EXPECT_TRUE(messages.empty()) << "loading shows no message of its own";
}

TEST_F(DocTest, KeypointsAreTheDetectorsPositionsTruncatedTowardZero)
{
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(WriteImage("blobs.png", 160, 140, Blobs)), 1);
    const CSourceImage& r = d.m_source1;

    std::vector<CvSURFPoint> expected;
    cvExtractSURF(r.m_planes[0], nullptr, expected, cvSURFParams(500.0, 1));
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(r.m_keypoints.GetCount(), static_cast<int>(expected.size()));
    POSITION pos = r.m_keypoints.GetHeadPosition();
    for (const CvSURFPoint& k : expected) {
        const auto* p = static_cast<const CSurfPt*>(r.m_keypoints.GetNext(pos));
        EXPECT_EQ(p->m_pt.x, static_cast<int>(std::trunc(k.pt.x)));
        EXPECT_EQ(p->m_pt.y, static_cast<int>(std::trunc(k.pt.y)));
        EXPECT_EQ(p->m_size, k.size);
    }
    // The planes hold the working image's red, green and blue; the other planes start white.
    const auto at = [](const IplImage* i, int x, int y) {
        return static_cast<unsigned char>(i->imageData[y * i->widthStep + x * i->nChannels]);
    };
    const cv::Vec3b bgr = Blobs(30, 30);
    EXPECT_EQ(at(r.m_planes[0], 30, 30), bgr[2]);
    EXPECT_EQ(at(r.m_planes[1], 30, 30), bgr[1]);
    EXPECT_EQ(at(r.m_planes[2], 30, 30), bgr[0]);
    EXPECT_EQ(at(r.m_adjustedPlanes[0], 30, 30), 255);
    EXPECT_EQ(at(r.m_gray, 30, 30), 255);
    EXPECT_EQ(at(r.m_adjusted, 30, 30), bgr[0]);
}

TEST_F(DocTest, ThePlugInDecoderIsUsedWhenChosen)
{
    const auto plugin = std::filesystem::path(OSTREL_PLUGIN_DIR) / "bmp.spi";
    ASSERT_TRUE(std::filesystem::exists(plugin));
    const auto folder = std::filesystem::path(Path("spi"));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(plugin, folder / "bmp.spi");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    WriteProfileInt("Settings", "sys_load", 1);
    CPastiqDoc& d = NewDoc();
    std::filesystem::current_path(previous);
    const std::string bmp1 = WriteImage("a.bmp", 21, 30, [](int x, int y) {
        return cv::Vec3b(static_cast<uchar>(x), static_cast<uchar>(y), 200);
    });
    const std::string bmp2 = WriteFlat("b.bmp", 10, 15);
    ASSERT_EQ(d.LoadLeftImage(bmp1), 1);
    ASSERT_EQ(d.LoadRightImage(bmp2, 0), 1);
    const IplImage* loaded = d.m_source1.m_loaded;
    ASSERT_EQ(loaded->nChannels, 4);
    ASSERT_EQ(loaded->width, 21);
    const unsigned char* p = reinterpret_cast<unsigned char*>(loaded->imageData) + 7 * loaded->widthStep + 5 * 4;
    EXPECT_EQ(p[0], 5);
    EXPECT_EQ(p[1], 7);
    EXPECT_EQ(p[2], 200);
    EXPECT_EQ(d.m_resize2[0], 30) << "default marks from the decoded pictures' heights";
    EXPECT_EQ(d.m_resize2[1], 15);

    // A file the plug-ins do not take: the load fails and the record keeps its image.
    const std::string png = WriteFlat("c.png", 8, 8);
    EXPECT_EQ(d.LoadLeftImage(png), 0);
    EXPECT_EQ(d.m_source1.m_loaded, loaded);

    // Opening such a pair changes nothing; a pair the plug-ins take opens through them.
    d.m_moveX = 3;
    d.OpenImages(bmp2, png);
    EXPECT_EQ(messages, std::vector<std::string>{"画像ﾌｧｲﾙ2が開けません：" + png});
    EXPECT_EQ(d.m_source1.m_loaded, loaded);
    EXPECT_EQ(d.m_source1.m_file, "");
    EXPECT_EQ(d.m_moveX, 3);
    d.OpenImages(bmp2, bmp1);
    ASSERT_NE(d.m_source2.m_working, nullptr);
    EXPECT_EQ(d.m_source1.m_loaded->width, 10);
    const IplImage* right = d.m_source2.m_loaded;
    ASSERT_EQ(right->width, 21);
    const unsigned char* q = reinterpret_cast<unsigned char*>(right->imageData) + 7 * right->widthStep + 5 * 4;
    EXPECT_EQ(q[0], 5);
    EXPECT_EQ(q[1], 7);
    EXPECT_EQ(q[2], 200);
    EXPECT_EQ(std::vector<int>({d.m_resize2[0], d.m_resize2[1], d.m_moveX}), std::vector<int>({15, 30, 0}));
}

// A named pipe, a folder or a device picked as a picture is a failed load, through either decoder
// and from a work-state file alike; nothing opens it, so no load waits for a writer.
TEST_F(DocTest, OnlyRegularFilesAreOpenedAsPictures)
{
    const std::string pipe = Path("pipe.bmp");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = Path("folder.bmp");
    std::filesystem::create_directory(folder);
    const std::string good = WriteFlat("good.bmp", 40, 30);
    const auto plugins = std::filesystem::path(Path("spi"));
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(std::filesystem::path(OSTREL_PLUGIN_DIR) / "bmp.spi", plugins / "bmp.spi");
    const auto previous = std::filesystem::current_path();

    for (int sysLoad : {0, 1}) {
        WriteProfileInt("Settings", "sys_load", sysLoad);
        std::filesystem::current_path(plugins);
        CPastiqDoc& d = NewDoc();
        std::filesystem::current_path(previous);
        for (const std::string& path : {pipe, folder, std::string("/dev/null")}) {
            for (int slot : {1, 2}) {
                SCOPED_TRACE(testing::Message() << path << " as image " << slot << ", sys_load " << sysLoad);
                messages.clear();
                EXPECT_TRUE(EndsWithoutWaiting(
                    pipe, [&] { d.OpenImages(slot == 1 ? path : good, slot == 1 ? good : path); }));
                EXPECT_EQ(messages,
                          std::vector<std::string>{
                              (slot == 1 ? "画像ﾌｧｲﾙ1が開けません：" : "画像ﾌｧｲﾙ2が開けません：") + path});
            }
        }
        const std::string work = WriteFile("w.psq",
                                           "-psq1.0-\n[FILE1]\n" + good + "\n[FILE2]\n" + pipe + "\nEOF\n");
        messages.clear();
        BOOL opened = TRUE;
        EXPECT_TRUE(EndsWithoutWaiting(pipe, [&] { opened = d.OpenDocumentFile(work.c_str()); }));
        EXPECT_FALSE(opened);
        EXPECT_EQ(messages, std::vector<std::string>{"画像ﾌｧｲﾙ2が開けません：" + pipe});
    }
}

// Photo-like pictures (large enough for the colour images to get pages of their own) are prepared
// to exactly what the plain steps give: the codec's pixels, the RGBA layout with alpha 255, the cubic
// resize of image 2, the clone, the channels, the white planes and the detector's keypoints.
TEST_F(DocTest, LargePicturesArePreparedByThePlainSteps)
{
    const int w = 1200, h = 1000;
    const std::string path = Path("photo.jpg");
    {
        cv::Mat photo(h, w, CV_8UC3);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                photo.at<cv::Vec3b>(y, x) = Blobs(x % 160, y % 140) / 2 +
                                            cv::Vec3b(static_cast<uchar>(x / 17), static_cast<uchar>(y / 16), 40);
        ASSERT_TRUE(cv::imwrite(path, photo));
    }
    CPastiqDoc& d = NewDoc();
    d.m_sysFitting = 1;
    d.m_resize1[0] = d.m_resize1[1] = 0;
    d.m_resize2[0] = 900;
    d.m_resize2[1] = h;
    ASSERT_EQ(d.LoadLeftImage(path), 1);
    ASSERT_EQ(d.LoadRightImage(path, 0), 1);
    ASSERT_EQ(d.m_source2.m_scale, 0.9);

    const cv::Mat decoded = cv::imread(path, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    cv::Mat rgba;
    cv::cvtColor(decoded, rgba, cv::COLOR_BGR2BGRA);
    const auto matOf = [](const IplImage* i) {
        return cv::Mat(i->height, i->width, CV_8UC(i->nChannels), i->imageData, static_cast<size_t>(i->widthStep));
    };
    const auto same = [](const cv::Mat& a, const cv::Mat& b) {
        return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
    };
    const auto allWhite = [](const IplImage* i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(i->imageData);
        return std::all_of(bytes, bytes + i->imageSize, [](unsigned char b) { return b == 255; });
    };
    for (const CSourceImage* r : {&d.m_source1, &d.m_source2}) {
        SCOPED_TRACE(r == &d.m_source1 ? "image 1" : "image 2");
        EXPECT_TRUE(same(matOf(r->m_loaded), decoded));
        cv::Mat working = rgba;
        if (r->m_scale != 1.0)
            cv::resize(rgba, working, cv::Size(1080, 900), 0, 0, cv::INTER_CUBIC);
        EXPECT_TRUE(same(matOf(r->m_working), working));
        ASSERT_EQ(r->m_adjusted->imageSize, r->m_working->imageSize);
        EXPECT_EQ(std::memcmp(r->m_adjusted->imageData, r->m_working->imageData,
                              static_cast<size_t>(r->m_working->imageSize)),
                  0);
        for (int c = 0; c < 3; c++) {
            cv::Mat channel;
            cv::extractChannel(working, channel, 2 - c);
            EXPECT_TRUE(same(matOf(r->m_planes[c]), channel)) << "plane " << c;
            EXPECT_TRUE(allWhite(r->m_adjustedPlanes[c])) << "plane " << c;
            EXPECT_TRUE(allWhite(r->m_tempPlanes[c])) << "plane " << c;
        }
        EXPECT_TRUE(allWhite(r->m_gray));

        std::vector<CvSURFPoint> expected;
        cvExtractSURF(r->m_planes[0], nullptr, expected, cvSURFParams(500.0, 1));
        EXPECT_GT(expected.size(), 100u);
        ASSERT_EQ(r->m_keypoints.GetCount(), static_cast<int>(expected.size()));
        POSITION pos = r->m_keypoints.GetHeadPosition();
        for (const CvSURFPoint& k : expected) {
            const auto* p = static_cast<const CSurfPt*>(r->m_keypoints.GetNext(pos));
            ASSERT_EQ(p->m_pt.x, static_cast<int>(k.pt.x));
            ASSERT_EQ(p->m_pt.y, static_cast<int>(k.pt.y));
            ASSERT_EQ(p->m_size, k.size);
        }
    }
}

// Pictures whose images could not be made are refused from their header before anything of their
// size is made, with the message that names the image. Image 1 must make the canvas (3 w1 x 3 h1
// RGBA pixels below 2^31 bytes), image 2 an RGBA image of its own size.
TEST_F(DocTest, PicturesTooLargeToPrepareAreRefusedFromTheirHeader)
{
    const std::string png = Path("huge.png");
    const std::string bmp = Path("wide.bmp");
    const std::string tall = Path("tall.bmp");
    std::ofstream(png, std::ios::binary) << HugePng();
    std::ofstream(bmp, std::ios::binary) << BmpHead(327680, 2304, 24, 0, 970);
    std::ofstream(tall, std::ios::binary) << BmpHead(1032, 131069, 1, 2, 16);
    // 65536 x 911 pixels: 3 w x 3 h x 4 bytes just pass 2^31, while 4 w h bytes stay far below.
    const std::string mid = Path("mid.bmp");
    std::ofstream(mid, std::ios::binary) << BmpHead(65536, 911, 24, 0, 64);
    // A file whose header gives no size is not decoded either.
    const std::string dicom = Path("huge.dcm");
    std::ofstream(dicom, std::ios::binary) << HugeDicom();
    ASSERT_EQ(std::filesystem::file_size(png), 70u);
    ASSERT_EQ(std::filesystem::file_size(dicom), 290u);
    const std::string good = WriteFlat("good.bmp", 40, 30);

    // The plug-in folder is the current directory while the documents are made.
    const auto folder = std::filesystem::path(Path("spi"));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(OSTREL_PLUGIN_DIR) / "bmp.spi", folder / "bmp.spi");
    const auto previous = std::filesystem::current_path();

    struct Case {
        std::string file;
        int slot;     // 1: image 1, 2: image 2
        int sysLoad;  // 1: through the plug-ins
        bool decoded; // the decoder is asked for it (it then fails on the missing rows)
    };
    const Case cases[] = {{png, 1, 0, false},  {png, 2, 0, false}, {bmp, 1, 0, false}, {bmp, 2, 0, false},
                          {tall, 1, 1, false}, {mid, 1, 0, false}, {mid, 2, 0, true},  {dicom, 2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " as image " + std::to_string(c.slot));
        WriteProfileInt("Settings", "sys_load", c.sysLoad);
        std::filesystem::current_path(folder);
        CPastiqDoc& d = NewDoc();
        std::filesystem::current_path(previous);
        auto pictureCalls = reinterpret_cast<int (*)()>(
            GetProcAddress(d.m_imageFunc.m_spiControl[0].m_hModule, "TestPictureCalls"));
        ASSERT_NE(pictureCalls, nullptr);
        const int callsBefore = pictureCalls();
        messages.clear();
        LargestMatrix matrices;
        d.OpenImages(c.slot == 1 ? c.file : good, c.slot == 1 ? good : c.file);
        EXPECT_EQ(messages, std::vector<std::string>{
                                (c.slot == 1 ? "画像ﾌｧｲﾙ1が開けません：" : "画像ﾌｧｲﾙ2が開けません：") + c.file});
        const bool matrixAsked = matrices.largest.load() > 1 << 20;
        const bool pluginAsked = pictureCalls() != callsBefore;
        EXPECT_EQ(c.sysLoad == 1 ? pluginAsked : matrixAsked, c.decoded) << "whether the decoder was asked for it";
        const CSourceImage& refused = c.slot == 1 ? d.m_source1 : d.m_source2;
        EXPECT_EQ(refused.m_working, nullptr);
        EXPECT_EQ(refused.m_keypoints.GetCount(), 0);
    }

    // A work-state file naming such a picture fails to open, with the same message.
    WriteProfileInt("Settings", "sys_load", 0);
    const std::string work = Path("w.psq");
    std::ofstream(work, std::ios::binary) << "-psq1.0-\n[FILE1]\n" + png + "\n[FILE2]\n" + good + "\nEOF\n";
    CPastiqDoc& d = NewDoc();
    messages.clear();
    EXPECT_FALSE(d.OpenDocumentFile(work.c_str()));
    EXPECT_EQ(messages, std::vector<std::string>{"画像ﾌｧｲﾙ1が開けません：" + png});
}

// Small files whose headers make a decoder allocate or work far beyond their picture are refused from
// their header with the message naming the image, at once and without the heap growing by more than
// 64 MiB: a JPEG 2000 code stream's tile records (bare and in a JP2 file), its precincts and code
// blocks (beyond what its picture leaves for them, among them the library encoder's 16 x 16 code
// blocks in 32 x 32 precincts at 4000 x 3000, 16 x 16 code blocks whose every coding pass is
// terminated at 6000 x 4000, and 8 x 8 code blocks of a grey picture whose palette makes four planes
// of it), its components and a JP2 palette's columns; a TIFF's tiles and strips; a PNG's compressed
// texts and profile before or after its image data, and a text chunk longer than the file; an
// OpenEXR file's chunks; the prefix-code groups a lossless WebP stream's entropy image names; and a
// JPEG's scans, each of which the decoder would take over the whole picture.
TEST_F(DocTest, PicturesWhoseDecodersWouldAllocateBeyondThemAreRefused)
{
    const std::string tiles = J2k(256, 255, 1, 3);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tiles.j2k", tiles},
        {"tiles.jp2", Jp2(tiles, 256, 255)},
        {"precincts.j2k", J2k(500, 500, 500, 3, 5, 0, 0x11)},
        {"precincts-1000.j2k", J2k(1000, 1000, 1000, 3, 5, 0, 0x11)},
        {"blocks16-precincts32.j2k", J2k(4000, 3000, 4000, 3, 5, 2, 0x55, true)},
        {"blocks16-terminated.j2k", J2k(6000, 4000, 6000, 3, 5, 2, -1, false, 0x04)},
        {"components.j2k", J2k(64, 64, 32, 16384)},
        {"grid.j2k", J2k(0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1)},
        {"palette.jp2", Jp2Palette(Path("grey.jp2"), 255)},
        {"palette-planes.jp2", Jp2(J2k(3000, 3000, 3000, 1, 5, 1), 3000, 3000, 1, PaletteBoxes(4))},
        {"tiles.tif", TiffFile({{256, 1}, {257, 1}, {258, 8}, {259, 1}, {262, 2}, {277, 3}, {322, 16384}, {323, 16368},
                                {324, 0}, {325, 16}})},
        {"grey-tiles.tif", TiffFile({{256, 16}, {257, 16}, {258, 8}, {259, 1}, {262, 1}, {277, 1}, {322, 16384},
                                     {323, 16384}, {324, 0}, {325, 16}})},
        {"strips.tif", TiffFile({{256, 16}, {257, 16}, {258, 8}, {259, 32773}, {262, 1}, {273, 0}, {277, 1},
                                 {278, 1 << 22}, {279, 16}})},
        {"lzw-strip.tif", TiffFile({{256, 4000}, {257, 3000}, {258, 8}, {259, 5}, {262, 2}, {273, 0}, {277, 3},
                                    {278, 65535}, {279, 16}})},
        {"texts.png", PngWith(PngTexts("zTXt", 20), "")},
        {"texts-after.png", PngWith("", PngTexts("iTXt", 20))},
        {"texts-profile.png", PngWith(PngTexts("zTXt", 4) + PngProfile(), "")},
        {"long-text.png", PngWith(Big32(1u << 30) + "tEXt" + std::string("k\0text", 6), "")},
        {"wide.exr", WideExr(131072)},
        {"groups.webp", ManyGroupsWebp()},
        {"scans.jpg", ManyScansJpeg()},
    };
    const std::string good = WriteFlat("good.bmp", 40, 30);
    CPastiqDoc& d = NewDoc();
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        messages.clear();
        const AllocationPeak heap;
        const auto start = std::chrono::steady_clock::now();
        d.OpenImages(path, good);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(messages, std::vector<std::string>{"画像ﾌｧｲﾙ1が開けません：" + path});
        EXPECT_LT(taken.count(), 1.0);
        if (AllocationPeak::Counted()) {
            EXPECT_LT(heap.Bytes(), 64LL << 20);
        }
        EXPECT_EQ(d.m_source1.m_loaded, nullptr);
    }
}

// JPEG 2000 pictures as the library's encoder writes them open, whatever their code blocks,
// precincts, tiles, layers, resolutions and progression order, and their decoder stays within what
// their picture allows: the picture twice (3 bytes a pixel), the decoder's planes (16 bytes), the
// file twice and 64 MiB. The records of code blocks and precincts grow with the picture, so larger
// pictures of such settings are taken from their header too (these headers are the encoder's, of
// photos of 12 to 48 megapixels, with a tile part of no data), up to the edge of what the picture
// allows them, and their tile records up to 56 MiB: a header a layer, a bit-plane or a row past an
// edge is refused.
TEST_F(DocTest, Jpeg2000PicturesOfTheEncodersSettingsOpen)
{
    struct Case {
        std::string name;
        J2kSettings settings;
    };
    const Case cases[] = {
        {"blocks16.j2k", {.block = 16}},
        {"blocks32.jp2", {.block = 32}},
        {"precincts32.j2k", {.precinct = 32}},
        {"blocks16-precincts32.j2k", {.block = 16, .precinct = 32}},
        {"blocks32-precincts64.j2k", {.block = 32, .precinct = 64}},
        {"precincts256.j2k", {.precinct = 256}},
        {"tiles64.j2k", {.tile = 64}},
        {"tiles64-blocks16.j2k", {.block = 16, .tile = 64}},
        {"layers3.j2k", {.layers = 3}},
        {"layers10-blocks16.j2k", {.block = 16, .layers = 10}},
        {"resolutions1.j2k", {.resolutions = 1}},
        {"resolutions8-blocks16.j2k", {.block = 16, .resolutions = 8}},
        {"rpcl.j2k", {.precinct = 128, .order = OPJ_RPCL}},
        {"pcrl.j2k", {.block = 32, .precinct = 64, .order = OPJ_PCRL}},
        {"cprl.j2k", {.block = 16, .order = OPJ_CPRL}},
        {"rlcp.j2k", {.precinct = 256, .layers = 3, .order = OPJ_RLCP}},
    };
    const int w = 256;
    const int h = 192;
    const std::string good = WriteFlat("good.bmp", 40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Jpeg2000Encoded(w, h, c.settings,
                                                  c.name.ends_with(".jp2") ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        ASSERT_FALSE(bytes.empty());
        const std::string path = Path(c.name);
        std::ofstream(path, std::ios::binary) << bytes;
        CPastiqDoc& d = NewDoc();
        messages.clear();
        d.OpenImages(path, good);
        EXPECT_EQ(messages, std::vector<std::string>{});
        ASSERT_NE(d.m_source1.m_loaded, nullptr);
        EXPECT_EQ(d.m_source1.m_loaded->width, w);
        EXPECT_EQ(d.m_source1.m_loaded->height, h);
        const AllocationPeak heap;
        IplImage* decoded = cvLoadImage(path.c_str(), 1);
        const long long used = heap.Bytes();
        EXPECT_NE(decoded, nullptr);
        cvReleaseImage(&decoded);
        if (AllocationPeak::Counted()) {
            const long long picture = (w * 3 + 3) / 4 * 4 * h;
            EXPECT_LT(used, 2 * picture + 16LL * w * h + 2 * static_cast<long long>(bytes.size()) + (64LL << 20));
        }
    }

    struct Header {
        std::string name;
        std::uint32_t w;
        std::uint32_t h;
        int block;    // the exponent less 2
        int precinct; // at the highest resolution, halving below; -1: none
        std::uint32_t tile = 0; // 0: the picture's size
        int layers = 1;
        int style = 0;     // the code-block style bits
        int bitPlanes = 9; // of every band
        bool fits = true;  // whether the header is taken
    };
    // A tile's records take 10,240 bytes and 1,152 a component, up to 56 MiB in all.
    constexpr std::uint32_t kMostTiles = (56 << 20) / (10240 + 3 * 1152);
    constexpr std::uint32_t kTileRows = kMostTiles / 64;
    static_assert(64 * (kTileRows + 1) == kMostTiles + 1);
    const Header headers[] = {
        {"blocks16-12mp.j2k", 4000, 3000, 2, -1},
        {"blocks32-precincts64-12mp.j2k", 4000, 3000, 3, 0x66},
        {"blocks16-24mp.j2k", 6000, 4000, 2, -1},
        {"precincts128-24mp.j2k", 6000, 4000, 4, 0x77},
        {"blocks32-precincts64-24mp.j2k", 6000, 4000, 3, 0x66},
        {"blocks32-48mp.j2k", 8000, 6000, 3, -1},
        // The pairs around the edges. A 24-megapixel colour picture allows its records 56 MiB and 7
        // bytes a pixel, 226.7 MB; its 16 x 16 code blocks in 10 layers take 222.9 MB, in 11, 232.2 MB.
        {"layers10-blocks16-24mp.j2k", 6000, 4000, 2, -1, 0, 10},
        {"layers11-blocks16-24mp.j2k", 6000, 4000, 2, -1, 0, 11, 0, 9, false},
        // 16 x 16 code blocks in 64 x 64 precincts fit at 6000 x 2299 (155.23 MB against 155.28), not
        // a row taller (155.37 MB against 155.32).
        {"blocks16-precincts64-2299.j2k", 6000, 2299, 2, 0x66},
        {"blocks16-precincts64-2300.j2k", 6000, 2300, 2, 0x66, 0, 1, 0, 9, false},
        // Passes bypassed (style 0x01) or each terminated (0x04) are a data segment each: 4 bit-planes
        // give 10 passes, which a code block's record holds room for; 5 give 13, and the room for ten
        // more (320 bytes a block) takes the records to 232.2 MB.
        {"bypass-4.j2k", 6000, 4000, 2, -1, 0, 1, 0x01, 4},
        {"bypass-5.j2k", 6000, 4000, 2, -1, 0, 1, 0x01, 5, false},
        {"terminated-4.j2k", 6000, 4000, 2, -1, 0, 1, 0x04, 4},
        {"terminated-5.j2k", 6000, 4000, 2, -1, 0, 1, 0x04, 5, false},
        // The tile records, whatever the picture allows: 8192 pixels wide in tiles of 128 x 128, the
        // rows of 64 tiles that fit in 56 MiB, and a row of pixels more, whose tiles are one too many.
        {"tiles128-fit.j2k", 8192, kTileRows * 128, 4, -1, 128},
        {"tiles128-past.j2k", 8192, kTileRows * 128 + 1, 4, -1, 128, 1, 0, 9, false},
    };
    for (const Header& c : headers) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        std::ofstream(path, std::ios::binary) << J2k(c.w, c.h, c.tile == 0 ? c.w : c.tile, 3, 5, c.block,
                                                     c.precinct, true, c.style, c.layers, c.bitPlanes);
        long long width = 0;
        long long height = 0;
        EXPECT_EQ(ReadImageFileSize(path.c_str(), &width, &height), c.fits);
        if (c.fits) {
            EXPECT_EQ(width, c.w);
            EXPECT_EQ(height, c.h);
        }
    }
}

// A load whose preparation fails is a failed load. Fitting scales a picture one row high to image
// 1's height: its working image (4,000,000 x 2000) cannot be made, so image 2 cannot be loaded,
// and the marks, the offsets and the scale stay as they were. Opening the two pictures finds
// that out before anything of the document changes.
TEST_F(DocTest, AnImageThatCannotBePreparedFailsItsLoad)
{
    WriteProfileInt("Settings", "sys_fitting", 1);
    CPastiqDoc& d = NewDoc();
    AttachRecorders();
    const std::string tall = WriteFlat("tall.png", 1, 2000);
    const std::string flat = WriteFlat("flat.png", 2000, 1);
    ASSERT_EQ(d.LoadLeftImage(tall), 1);
    EXPECT_EQ(d.LoadRightImage(flat, 0), 0);
    EXPECT_NE(d.m_source1.m_working, nullptr);
    EXPECT_EQ(d.m_source2.m_working, nullptr);
    EXPECT_EQ(d.m_source2.m_loaded, nullptr);
    EXPECT_EQ(d.m_source2.m_scale, 1.0);
    EXPECT_EQ(std::vector<int>({d.m_resize1[0], d.m_resize1[1], d.m_resize2[0], d.m_resize2[1], d.m_moveY}),
              std::vector<int>({-1, -1, -1, -1, 0}));
    EXPECT_EQ(CodesSeenByFirstView(), (Codes{{WM_VIEW_COMMAND, VC_RELEASE_DC}})) << "nothing sent for image 2";

    received.clear();
    const IplImage* working1 = d.m_source1.m_working;
    d.m_moveX = 5;
    d.OpenImages(tall, flat);
    EXPECT_EQ(messages, std::vector<std::string>{"画像ﾌｧｲﾙ2が開けません：" + flat});
    EXPECT_EQ(d.m_source1.m_working, working1);
    EXPECT_EQ(d.m_moveX, 5);
    EXPECT_TRUE(received.empty()) << "nothing sent";
}
