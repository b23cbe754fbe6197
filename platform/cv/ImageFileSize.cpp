// Picture sizes from image file headers. The decoder is chosen as the image codecs choose it, by
// the first signature that matches in their order; its size is then read through the decoder's own
// library where there is one, and otherwise by a reader that takes the bytes exactly as the codec's
// own reader takes them (its number syntax and integer widths included).
#include "platform/cv/ImageFileSize.h"
#include "platform/cv/WebpLosslessGroups.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <zlib.h>

namespace {

// The codecs read this many bytes to pick a decoder (the longest signature, the geographic
// library's).
constexpr std::size_t kSignatureBytes = 161;
// The largest picture the codecs make at all: wider, taller or larger pictures fail after their
// header is read.
constexpr long long kMaxSide = 1LL << 20;
constexpr long long kMaxPixels = 1LL << 30;

struct Size {
    long long width = 0;
    long long height = 0;
};

// A regular file opened for reading, without waiting on a pipe or device: the stream the decoders'
// libraries read, and bytes at given offsets for the readers of our own.
class HeaderFile {
public:
    explicit HeaderFile(const char* path) : m_file(nullptr, &std::fclose)
    {
        const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            m_file.reset(fdopen(fd, "rb"));
            m_size = static_cast<long long>(info.st_size);
        }
        if (m_file == nullptr) {
            close(fd);
        }
    }

    bool IsOpen() const { return m_file != nullptr; }
    long long Size() const { return m_size; }

    // The stream, at the start of the file.
    std::FILE* Rewound()
    {
        std::fseek(m_file.get(), 0, SEEK_SET);
        return m_file.get();
    }

    bool Read(long long offset, void* buffer, std::size_t size)
    {
        return offset >= 0 && fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(buffer, 1, size, m_file.get()) == size;
    }

    // Up to `size` bytes from `offset` on (fewer at the end of the file), into `buffer`: how many.
    std::size_t ReadSome(long long offset, unsigned char* buffer, std::size_t size)
    {
        if (offset < 0 || fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
            return 0;
        }
        return std::fread(buffer, 1, size, m_file.get());
    }

    std::vector<unsigned char> ReadUpTo(long long offset, std::size_t size)
    {
        std::vector<unsigned char> bytes(size);
        bytes.resize(ReadSome(offset, bytes.data(), size));
        return bytes;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    long long m_size = 0;
};

std::uint64_t Big(const unsigned char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

std::uint64_t Little(const unsigned char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | p[i];
    }
    return v;
}

std::int32_t Int32(std::uint64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

long long DivideUp(long long a, long long b)
{
    return (a + b - 1) / b;
}

// The character classes of the C locale, which the codecs' text readers use.
bool IsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// ---- Through the decoders' libraries ----

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr)
{}

// A file of several scans (progressive, or a scan for each component) is decoded scan by scan
// into the coefficients of the whole picture, and every scan costs a pass over all the blocks it
// covers, whether it holds data or not. Encoders write about 10 scans, 18 for a progressive
// picture of four components; a file of more than this is refused before it is decoded. At the
// largest picture taken (about 60 million pixels) an empty scan of four full-size components
// costs the decoder 10 to 16 ms, so the scans allowed beyond a real file's add under a second.
constexpr int kJpegMostScans = 64;

// Bytes of a file read forward from an offset, a large block at a time.
class ForwardBytes {
public:
    ForwardBytes(HeaderFile& file, long long at) : m_file(file), m_at(at), m_block(kBlock) {}

    // Moves past the next byte of the given value; false at the end of the file.
    bool PassNext(unsigned char value)
    {
        for (;;) {
            const void* found = std::memchr(m_block.data() + m_next, value, m_size - m_next);
            if (found != nullptr) {
                m_next = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - m_block.data()) + 1;
                return true;
            }
            if (!Fill()) {
                return false;
            }
        }
    }

    // The next byte, or -1 at the end of the file.
    int Next() { return m_next < m_size || Fill() ? m_block[m_next++] : -1; }

    void Skip(long long count)
    {
        const auto left = static_cast<long long>(m_size - m_next);
        if (count <= left) {
            m_next += static_cast<std::size_t>(count);
        } else {
            m_at += count - left;
            m_size = m_next = 0;
        }
    }

private:
    static constexpr std::size_t kBlock = 1 << 20;

    bool Fill()
    {
        m_size = m_file.ReadSome(m_at, m_block.data(), kBlock);
        m_at += static_cast<long long>(m_size);
        m_next = 0;
        return m_size != 0;
    }

    HeaderFile& m_file;
    long long m_at; // the file offset just past the block
    std::vector<unsigned char> m_block;
    std::size_t m_size = 0; // the bytes of the block read
    std::size_t m_next = 0;
};

// Whether the scans from the first one's data at `at` on, up to the end of the image, stay within
// kJpegMostScans. The markers are found as the decoder finds them, whether it is reading a scan's
// data or looking for the next marker: past 0xFF fill bytes, a 0xFF followed by 0 (a stuffed data
// byte), a restart marker or another code without a segment (which the decoder passes over, or
// stops at) does not count. Every marker segment is passed by its length. The decoder stops at the
// end of the image, the end of the file, or a marker it cannot take (a second frame or start of
// image among them).
bool JpegScansFit(HeaderFile& file, long long at)
{
    ForwardBytes bytes(file, at);
    int scans = 1;
    for (;;) {
        if (!bytes.PassNext(0xFF)) {
            return true;
        }
        int code = bytes.Next();
        while (code == 0xFF) {
            code = bytes.Next();
        }
        if (code < 0 || code == 0xD9) { // the end of the file or of the image
            return true;
        }
        if (code < 0xC0 || (code >= 0xD0 && code <= 0xD7)) { // stuffing, restart, reserved codes
            continue;
        }
        const bool segment = code == 0xC4 || code == 0xCC || (code >= 0xDA && code <= 0xDD) ||
                             (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
        if (!segment) {
            return true;
        }
        if (code == 0xDA && ++scans > kJpegMostScans) {
            return false;
        }
        const int high = bytes.Next();
        const int low = bytes.Next();
        if (low < 0) {
            return true;
        }
        bytes.Skip(std::max(high << 8 | low, 2) - 2);
    }
}

// The frame's size at scale 1/1, as the decoder reads it: the header up to the first scan, with
// the application segments kept that it keeps; then the scans are counted.
bool Jpeg(HeaderFile& file, Size& size)
{
    std::FILE* stream = file.Rewound();
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.output_message = JpegQuiet;
    volatile bool read = false;
    volatile long long scanData = 0;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, stream);
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&info, TRUE);
        info.scale_num = 1;
        info.scale_denom = 1;
        jpeg_calc_output_dimensions(&info);
        size = {info.output_width, info.output_height};
        // The header ends with the first scan's header: what the source has read of the file and
        // not yet handed on starts its data.
        scanData = static_cast<long long>(ftello(stream)) - static_cast<long long>(info.src->bytes_in_buffer);
        read = true;
    }
    jpeg_destroy_decompress(&info);
    return read && JpegScansFit(file, scanData);
}

[[noreturn]] void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp)
{}

// The library inflates the text of every zTXt chunk and compressed iTXt chunk, and an iCCP
// profile, and keeps each (up to a thousand chunks of 8 MB each), before and after the image data:
// a file of 150 KB can hold gigabytes. The file's chunks are walked and these inflated, counting
// what they give (an iCCP profile at least at the size its header announces), up to this many bytes.
constexpr long long kPngInflatedBytes = 32LL << 20;

// A compressed text or profile chunk above this size is refused: the library reads such a chunk
// whole (this build sets it no limit of its own), and no ordinary picture holds one.
constexpr long long kPngChunkBytes = 8000000;

// What a zlib stream inflates to, counted up to a little past `limit`; `head` gets its first four
// bytes.
long long PngInflated(const unsigned char* data, std::size_t size, long long limit, std::uint32_t& head)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return limit + 1;
    }
    std::vector<unsigned char> out(1 << 16);
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(size);
    long long inflated = 0;
    int status = Z_OK;
    while (status == Z_OK && inflated <= limit) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        const auto produced = static_cast<long long>(out.size() - z.avail_out);
        for (long long i = 0; i < produced && inflated + i < 4; ++i) {
            head = head << 8 | out[static_cast<std::size_t>(i)];
        }
        inflated += produced;
    }
    inflateEnd(&z);
    return inflated;
}

bool PngChunksFit(HeaderFile& file)
{
    long long inflated = 0;
    for (long long at = 8;;) {
        unsigned char h[8];
        if (!file.Read(at, h, sizeof h)) {
            return true;
        }
        const auto length = static_cast<long long>(Big(h, 4));
        const std::string type(reinterpret_cast<const char*>(h + 4), 4);
        const long long data = at + 8;
        at = data + length + 4;
        if (type == "IEND") {
            return true;
        }
        // The library makes room for a chunk's whole length before reading it (the image data
        // excepted, which it reads in pieces), so a chunk must end within the file.
        if (type != "IDAT" && length > file.Size() - data) {
            return false;
        }
        if (type != "zTXt" && type != "iTXt" && type != "iCCP") {
            continue;
        }
        if (length > kPngChunkBytes) {
            return false;
        }
        // The keyword, then a compression flag (iTXt), the method, and (iTXt) two more texts.
        const std::vector<unsigned char> chunk = file.ReadUpTo(data, static_cast<std::size_t>(length));
        auto field = std::find(chunk.begin(), chunk.end(), 0);
        if (type == "iTXt") {
            if (chunk.end() - field < 3 || field[1] == 0) {
                continue;
            }
            field = std::find(field + 3, chunk.end(), 0);
            field = field == chunk.end() ? field : std::find(field + 1, chunk.end(), 0);
        } else {
            field = chunk.end() - field < 2 ? chunk.end() : field + 1;
        }
        if (field == chunk.end()) {
            continue;
        }
        std::uint32_t announced = 0;
        const auto stream = static_cast<std::size_t>(field - chunk.begin()) + 1;
        const long long text = PngInflated(chunk.data() + stream, chunk.size() - stream,
                                           kPngInflatedBytes - inflated, announced);
        inflated += type == "iCCP" ? std::max(text, static_cast<long long>(announced)) : text;
        if (inflated > kPngInflatedBytes) {
            return false;
        }
    }
}

// The image header, after every chunk before the image data has been read and checked.
bool Png(std::FILE* file, Size& size)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    volatile bool read = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int depth = 0;
        int colour = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
        size = {width, height};
        read = true;
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return read;
}

tmsize_t TiffRead(thandle_t file, void* buffer, tmsize_t size)
{
    return static_cast<tmsize_t>(
        std::fread(buffer, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(file)));
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t TiffSeek(thandle_t file, toff_t offset, int whence)
{
    auto* stream = static_cast<std::FILE*>(file);
    if (fseeko(stream, static_cast<off_t>(offset), whence) != 0) {
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(ftello(stream));
}

int TiffClose(thandle_t)
{
    return 0;
}

toff_t TiffSize(thandle_t file)
{
    struct stat info {};
    return fstat(fileno(static_cast<std::FILE*>(file)), &info) == 0 ? static_cast<toff_t>(info.st_size) : 0;
}

int TiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void TiffUnmap(thandle_t, void*, toff_t)
{}

int TiffQuiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The decoder reads a picture a tile at a time, or a strip of RowsPerStrip rows of the picture's
// width, into a buffer of four bytes a pixel of the whole tile or strip. For a tile the library
// adds a buffer of the whole tile's samples (up to four of 16 bits, eight bytes a pixel); of a
// strip it reads the rows within the picture only. Writers give a strip more rows than the picture
// has to say "one strip", so the part of a tile or strip beyond the picture may cost this much.
constexpr long long kTiffBytesBeyond = 64LL << 20;
constexpr long long kTiffPixelBytes = 4;
constexpr long long kTiffTileSampleBytes = 8;

// The first directory's ImageWidth and ImageLength, as the library reads them (the first of
// duplicate entries, any integer type), when its tiles or strips, as the library gives them to the
// decoder (a single uncompressed strip cut into strips of few rows), reach beyond the picture by
// no more than the bytes above.
bool Tiff(std::FILE* file, Size& size)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    TIFF* tiff = TIFFClientOpenExt("", "r", file, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                   TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) {
        return false;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool read = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
                TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1;
    // The decoder's tile: a missing or zero size is the picture's, and so is a strip of all rows.
    std::uint32_t tileWidth = width;
    std::uint32_t tileHeight = 0;
    const bool tiled = TIFFIsTiled(tiff) != 0;
    if (tiled) {
        read = read && TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) == 1 &&
               TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight) == 1;
    } else if (TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &tileHeight) == 1 && tileHeight == UINT32_MAX) {
        tileHeight = height;
    }
    TIFFClose(tiff);
    tileWidth = tileWidth == 0 ? width : tileWidth;
    tileHeight = tileHeight == 0 ? height : tileHeight;
    const std::uint64_t within =
        static_cast<std::uint64_t>(std::min(tileWidth, width)) * std::min(tileHeight, height);
    const std::uint64_t beyond = static_cast<std::uint64_t>(tileWidth) * tileHeight - within;
    const long long pixelBytes = tiled ? kTiffPixelBytes + kTiffTileSampleBytes : kTiffPixelBytes;
    size = {width, height};
    return read && beyond <= static_cast<std::uint64_t>(kTiffBytesBeyond / pixelBytes);
}

// The codec looks at the first 32 bytes only, with or without the RIFF wrapper around the stream.
constexpr std::size_t kWebpHeader = 32;
// The prefix-code tables a lossless stream may make its decoder allocate: every group its encoder
// writes (at most 2,600 of at most 21 KB) fits.
constexpr long long kWebpTableBytes = 56LL << 20;
// The chunks looked through for the picture's stream; a file of more is refused.
constexpr int kWebpChunks = 4096;

bool Webp(const std::vector<unsigned char>& signature, Size& size)
{
    WebPBitstreamFeatures features{};
    if (signature.size() < kWebpHeader ||
        WebPGetFeatures(signature.data(), kWebpHeader, &features) != VP8_STATUS_OK) {
        return false;
    }
    size = {features.width, features.height};
    return true;
}

// Whether the lossless stream the decoder will read (the picture's own, or the alpha plane of a
// lossy picture) sizes its prefix-code tables within kWebpTableBytes. The chunks are walked as the
// decoder walks them: the RIFF header, an extended header, then (after an extended header, or
// for a bare stream that starts with one) the chunks up to the picture's, keeping the last alpha
// chunk. The decoder reads a stream on to the end of the file.
bool WebpTablesFit(HeaderFile& file, const Size& size)
{
    constexpr std::uint32_t kMaxPayload = 0xFFFFFFFFu - 8 - 1;
    const long long end = file.Size();
    unsigned char head[12] = {};
    long long at = 0;
    long long riff = 0;
    if (file.Read(0, head, sizeof head) && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        riff = static_cast<long long>(Little(head + 4, 4));
        at = 12;
    }
    bool extended = false;
    if (file.Read(at, head, 8) && std::memcmp(head, "VP8X", 4) == 0) {
        extended = true;
        at += 18;
    }
    long long alphaAt = -1;
    long long alphaSize = 0;
    if (file.Read(at, head, 8) && ((riff > 0 && extended) || (riff == 0 && !extended && std::memcmp(head, "ALPH", 4) == 0))) {
        long long total = 4 + 8 + 10;
        for (int chunk = 0;; ++chunk) {
            if (chunk == kWebpChunks || !file.Read(at, head, 8)) {
                return false;
            }
            const std::uint64_t payload = Little(head + 4, 4);
            const long long disk = static_cast<long long>((8 + payload + 1) & ~1ULL);
            total += disk;
            if (payload > kMaxPayload || (riff > 0 && total > riff)) {
                return false;
            }
            if (std::memcmp(head, "VP8 ", 4) == 0 || std::memcmp(head, "VP8L", 4) == 0) {
                break;
            }
            if (disk > end - at) {
                return false;
            }
            if (std::memcmp(head, "ALPH", 4) == 0) {
                alphaAt = at + 8;
                alphaSize = static_cast<long long>(payload);
            }
            at += disk;
        }
    }
    if (!file.Read(at, head, 8)) {
        return false;
    }
    bool lossless = std::memcmp(head, "VP8L", 4) == 0;
    if (lossless || std::memcmp(head, "VP8 ", 4) == 0) {
        at += 8;
    } else {
        lossless = head[0] == 0x2F && head[4] >> 5 == 0;
    }
    long long bytes = 0;
    if (lossless) {
        // After the stream's header of 5 bytes, whose size is the picture's.
        bytes = WebpLosslessGroupTableBytes(file.Rewound(), at + 5, end - at - 5, static_cast<int>(size.width),
                                            static_cast<int>(size.height));
    } else if (alphaAt >= 0 && alphaSize >= 1 && file.Read(alphaAt, head, 1) && (head[0] & 3) == 1 && head[0] >> 6 == 0 &&
               (head[0] >> 4 & 3) <= 1) {
        // An alpha plane coded losslessly: a stream without a header, of the picture's size.
        bytes = WebpLosslessGroupTableBytes(file.Rewound(), alphaAt + 1, std::min(alphaSize - 1, end - alphaAt - 1),
                                            static_cast<int>(size.width), static_cast<int>(size.height));
    }
    return bytes >= 0 && bytes <= kWebpTableBytes;
}

OPJ_SIZE_T OpjRead(void* buffer, OPJ_SIZE_T size, void* file)
{
    const std::size_t read = std::fread(buffer, 1, size, static_cast<std::FILE*>(file));
    return read != 0 ? read : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_OFF_T OpjSkip(OPJ_OFF_T size, void* file)
{
    return fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(size), SEEK_CUR) == 0 ? size : -1;
}

OPJ_BOOL OpjSeek(OPJ_OFF_T offset, void* file)
{
    return fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(offset), SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

void OpjQuiet(const char*, void*)
{}

// What the JPEG 2000 library allocates for a code stream's bookkeeping grows with fields of its
// markers: a record for every tile and component while the main header is read (with a copy of
// every multiple-component transform marker for each tile), then, for the tile being decoded, a
// record for every precinct and code block of every resolution and band, and a table of layers x
// resolutions x components x precincts for the packets. The code stream is walked here (its main
// header and every tile part's header) and these are added up from the worst coding style found,
// before the library is called at all. A code block's record grows by a data chunk for every
// layer, and by its data segments. The sizes are those the library takes, with a margin (measured: about 420 bytes a code
// block of one layer, 110 to 130 a precinct of a band).
constexpr long long kJ2kTileRecord = 10240;
constexpr long long kJ2kTileComponentRecord = 1152;
constexpr long long kJ2kPrecinctRecord = 160;
constexpr long long kJ2kCodeBlockRecord = 448;
constexpr long long kJ2kCodeBlockLayer = 32;
constexpr long long kJ2kSegmentRecord = 32;
// The tile records are made while the header is read, and may take this much whatever the picture.
constexpr long long kJ2kRecordBytes = 56LL << 20;
// The precinct and code-block records of a valid code stream grow with the picture, as its planes
// do, so they may take, beyond that, what the picture leaves of its allowance: the picture held
// twice (3 bytes a pixel each) and the decoder's planes of up to four 32-bit components, less what
// the decoder holds beside its records, its planes (4 bytes a sample of every component and of every
// column of a palette, and those of a tile being decoded when there are several) and the 3-byte
// picture it fills.
constexpr double kJ2kAllowedPerPixel = 2 * 3 + 16;
constexpr double kJ2kPicturePerPixel = 3;
constexpr double kJ2kSampleBytes = 4;
constexpr int kJ2kMaxResolutions = 33;

std::array<int, kJ2kMaxResolutions> Filled(int value)
{
    std::array<int, kJ2kMaxResolutions> values{};
    values.fill(value);
    return values;
}

struct J2kCodeStream {
    std::uint32_t x1 = 0, y1 = 0, x0 = 0, y0 = 0; // the reference grid's picture area
    std::uint32_t tileWidth = 0, tileHeight = 0, tileX0 = 0, tileY0 = 0;
    std::vector<std::pair<int, int>> subsampling; // per component
    // The worst coding style of every COD and COC marker, for every tile and component.
    bool coded = false;
    int resolutions = 0;
    int codeBlockWidth = 15; // exponents
    int codeBlockHeight = 15;
    int codeBlockStyle = 0; // every style bit of any of them
    int bitPlanes = 0;      // the most of any band, from the quantisation markers
    // Precinct size exponents by the level below full resolution (0: the full resolution).
    std::array<int, kJ2kMaxResolutions> precinctWidth = Filled(15);
    std::array<int, kJ2kMaxResolutions> precinctHeight = Filled(15);
    long long layers = 0;
    long long transformBytes = 0; // of the main header's MCT, MCC and MCO markers, copied per tile
    int paletteColumns = 0;       // of a JP2 palette: each becomes a plane of the picture's size
};

long long CeilShift(long long value, int shift)
{
    return shift >= 62 ? (value > 0 ? 1 : 0) : (value + (1LL << shift) - 1) >> shift;
}

// A coding style (SPcod or SPcoc: levels, code-block size, style, transform, then the precinct
// sizes when `precincts`) folded into the worst one seen.
bool J2kStyle(const std::vector<unsigned char>& s, std::size_t at, bool precincts, J2kCodeStream& stream)
{
    if (s.size() < at + 5) {
        return false;
    }
    const int resolutions = s[at] + 1;
    const int width = s[at + 1] + 2;
    const int height = s[at + 2] + 2;
    if (resolutions > kJ2kMaxResolutions || width > 10 || height > 10 || width + height > 12 ||
        (precincts && s.size() < at + 5 + static_cast<std::size_t>(resolutions))) {
        return false;
    }
    stream.coded = true;
    stream.resolutions = std::max(stream.resolutions, resolutions);
    stream.codeBlockWidth = std::min(stream.codeBlockWidth, width);
    stream.codeBlockHeight = std::min(stream.codeBlockHeight, height);
    stream.codeBlockStyle |= s[at + 3];
    for (int r = 0; precincts && r < resolutions; ++r) {
        const unsigned char size = s[at + 5 + static_cast<std::size_t>(r)];
        const auto level = static_cast<std::size_t>(resolutions - 1 - r);
        stream.precinctWidth[level] = std::min(stream.precinctWidth[level], size & 0x0F);
        stream.precinctHeight[level] = std::min(stream.precinctHeight[level], size >> 4);
    }
    return true;
}

// One marker segment of a main or tile-part header (its bytes after the length).
bool J2kMarker(int marker, const std::vector<unsigned char>& s, bool mainHeader, J2kCodeStream& stream)
{
    if (marker == 0xFF52) { // COD: style, progression order, layers, transform, then the SPcod
        if (s.size() < 4) {
            return false;
        }
        stream.layers = std::max<long long>(stream.layers, static_cast<long long>(Big(&s[2], 2)));
        return J2kStyle(s, 5, (s[0] & 1) != 0, stream);
    }
    if (marker == 0xFF53) { // COC: the component (one or two bytes), its style, then the SPcoc
        const std::size_t index = stream.subsampling.size() < 257 ? 1 : 2;
        return s.size() > index && J2kStyle(s, index + 1, (s[index] & 1) != 0, stream);
    }
    if (marker == 0xFF5C || marker == 0xFF5D) { // QCD, or QCC after its component: the guard bits
        // and each band's exponent (5 bits of a byte, or of the first byte of two), which give
        // the band's bit-planes
        const std::size_t at = marker == 0xFF5C ? 0 : stream.subsampling.size() < 257 ? 1 : 2;
        if (s.size() <= at) {
            return false;
        }
        const int guard = s[at] >> 5;
        const std::size_t step = (s[at] & 0x1F) == 0 ? 1 : 2;
        for (std::size_t i = at + 1; i < s.size(); i += step) {
            stream.bitPlanes = std::max(stream.bitPlanes, guard + (s[i] >> 3) - 1);
        }
    }
    if (mainHeader && (marker == 0xFF74 || marker == 0xFF75 || marker == 0xFF77)) {
        stream.transformBytes += static_cast<long long>(s.size()) + 256;
    }
    return true;
}

// The marker segments from `at` up to (not into) the marker `end`; `at` is left there.
bool J2kSegments(HeaderFile& file, long long& at, bool mainHeader, int end, J2kCodeStream& stream)
{
    for (;;) {
        unsigned char m[4];
        if (!file.Read(at, m, 2)) {
            return false;
        }
        const int marker = static_cast<int>(Big(m, 2));
        if (marker == end) {
            return true;
        }
        if (!file.Read(at + 2, m + 2, 2) || (marker >> 8) != 0xFF) {
            return false;
        }
        const auto length = static_cast<std::size_t>(Big(m + 2, 2));
        std::vector<unsigned char> s(length < 2 ? 0 : length - 2);
        if (length < 2 || !file.Read(at + 4, s.data(), s.size()) || !J2kMarker(marker, s, mainHeader, stream)) {
            return false;
        }
        at += 2 + static_cast<long long>(length);
    }
}

// The main header from SIZ on (SIZ first, as the library wants it), then every tile part's header:
// each tile part starts with SOT and its length leads to the next, up to EOC or the end of the file.
bool J2kWalk(HeaderFile& file, long long start, J2kCodeStream& stream)
{
    unsigned char h[42];
    if (!file.Read(start, h, sizeof h) || Big(h, 4) != 0xFF4FFF51) {
        return false;
    }
    const auto components = static_cast<std::size_t>(Big(h + 40, 2));
    // The decoder takes one to four components, and refuses others only after the library's header.
    if (components < 1 || components > 4 || Big(h + 4, 2) != 38 + 3 * components) {
        return false;
    }
    stream.x1 = static_cast<std::uint32_t>(Big(h + 8, 4));
    stream.y1 = static_cast<std::uint32_t>(Big(h + 12, 4));
    stream.x0 = static_cast<std::uint32_t>(Big(h + 16, 4));
    stream.y0 = static_cast<std::uint32_t>(Big(h + 20, 4));
    stream.tileWidth = static_cast<std::uint32_t>(Big(h + 24, 4));
    stream.tileHeight = static_cast<std::uint32_t>(Big(h + 28, 4));
    stream.tileX0 = static_cast<std::uint32_t>(Big(h + 32, 4));
    stream.tileY0 = static_cast<std::uint32_t>(Big(h + 36, 4));
    if (stream.x1 <= stream.x0 || stream.y1 <= stream.y0 || stream.tileWidth == 0 || stream.tileHeight == 0 ||
        stream.tileX0 > stream.x0 || stream.tileY0 > stream.y0 ||
        static_cast<std::uint64_t>(stream.tileX0) + stream.tileWidth <= stream.x0 ||
        static_cast<std::uint64_t>(stream.tileY0) + stream.tileHeight <= stream.y0) {
        return false;
    }
    for (std::size_t c = 0; c < components; ++c) {
        unsigned char s[3];
        if (!file.Read(start + 42 + 3 * static_cast<long long>(c), s, 3) || s[1] == 0 || s[2] == 0) {
            return false;
        }
        stream.subsampling.emplace_back(s[1], s[2]);
    }
    long long at = start + 42 + 3 * static_cast<long long>(components);
    if (!J2kSegments(file, at, true, 0xFF90, stream) || !stream.coded) {
        return false;
    }
    for (;;) {
        unsigned char t[12];
        if (!file.Read(at, t, 2) || Big(t, 2) == 0xFFD9) {
            return true;
        }
        if (!file.Read(at, t, sizeof t) || Big(t, 4) != 0xFF90000A) {
            return false;
        }
        const auto length = static_cast<long long>(Big(t + 6, 4));
        long long header = at + 12;
        if (!J2kSegments(file, header, false, 0xFF93, stream)) {
            return false;
        }
        if (length == 0) {
            return true; // the last tile part runs to the end of the stream
        }
        if (length < header + 2 - at) {
            return false;
        }
        at += length;
    }
}

struct J2kRecords {
    double header = 0;   // made while the main header is read
    double decoding = 0; // made for the tile being decoded
};

// The samples of every component over the area `width` x `height` of the reference grid, from
// `x0`, `y0` on.
double J2kSamples(const J2kCodeStream& s, long long x0, long long y0, long long width, long long height)
{
    double samples = 0;
    for (const auto& [dx, dy] : s.subsampling) {
        samples += static_cast<double>(DivideUp(x0 + width, dx) - DivideUp(x0, dx)) *
                   static_cast<double>(DivideUp(y0 + height, dy) - DivideUp(y0, dy));
    }
    return samples;
}

// The tiles of the grid that the picture reaches.
double J2kTiles(const J2kCodeStream& s)
{
    return static_cast<double>(DivideUp(static_cast<long long>(s.x1) - s.tileX0, s.tileWidth)) *
           static_cast<double>(DivideUp(static_cast<long long>(s.y1) - s.tileY0, s.tileHeight));
}

// The bookkeeping bytes the library would allocate, as described above; counted in floating point,
// since a grid of 2^32 by 2^32 tiles, precincts or code blocks is within what the markers can say.
J2kRecords J2kRecordBytes(const J2kCodeStream& s)
{
    const auto components = static_cast<double>(s.subsampling.size());
    J2kRecords records;
    records.header = J2kTiles(s) * (kJ2kTileRecord + components * kJ2kTileComponentRecord +
                                    static_cast<double>(s.transformBytes));
    // Every tile lies within the picture and within one tile of the grid.
    const long long tileWidth = std::min<long long>(s.tileWidth, static_cast<long long>(s.x1) - s.x0);
    const long long tileHeight = std::min<long long>(s.tileHeight, static_cast<long long>(s.y1) - s.y0);
    // A code block's record holds room for ten data segments, and ten more whenever they run out; a
    // block whose coding passes are each terminated, or bypassed, has a segment for each pass (three
    // a bit-plane, less two).
    const double passes = std::max(1, 3 * s.bitPlanes - 2);
    const double segments = (s.codeBlockStyle & 0x05) != 0 ? passes : 1;
    const double blockRecord = kJ2kCodeBlockRecord +
                               kJ2kCodeBlockLayer * static_cast<double>(std::max(s.layers, 1LL)) +
                               (std::ceil(segments / 10) - 1) * 10 * kJ2kSegmentRecord;
    double bytes = 0;
    double mostPrecincts = 0;
    for (const auto& [dx, dy] : s.subsampling) {
        const long long width = DivideUp(tileWidth, dx) + 1;
        const long long height = DivideUp(tileHeight, dy) + 1;
        for (int r = 0; r < s.resolutions; ++r) {
            const int level = s.resolutions - 1 - r;
            const long long resolutionWidth = CeilShift(width, level) + 1;
            const long long resolutionHeight = CeilShift(height, level) + 1;
            // Precincts of the resolution, and code blocks of each band within them.
            const int precinctWidth = std::max(s.precinctWidth[static_cast<std::size_t>(level)], r == 0 ? 0 : 1);
            const int precinctHeight = std::max(s.precinctHeight[static_cast<std::size_t>(level)], r == 0 ? 0 : 1);
            const double precincts = static_cast<double>(CeilShift(resolutionWidth, precinctWidth) + 1) *
                                     static_cast<double>(CeilShift(resolutionHeight, precinctHeight) + 1);
            const double bands = r == 0 ? 1 : 3;
            const long long bandWidth = r == 0 ? resolutionWidth : CeilShift(resolutionWidth, 1) + 1;
            const long long bandHeight = r == 0 ? resolutionHeight : CeilShift(resolutionHeight, 1) + 1;
            const int blockWidth = std::min(s.codeBlockWidth, r == 0 ? precinctWidth : precinctWidth - 1);
            const int blockHeight = std::min(s.codeBlockHeight, r == 0 ? precinctHeight : precinctHeight - 1);
            const double blocks = static_cast<double>(CeilShift(bandWidth, blockWidth) + 1) *
                                  static_cast<double>(CeilShift(bandHeight, blockHeight) + 1);
            bytes += bands * (precincts * kJ2kPrecinctRecord + blocks * blockRecord);
            mostPrecincts = std::max(mostPrecincts, precincts);
        }
    }
    records.decoding = bytes + static_cast<double>(s.layers + 1) * s.resolutions * components * mostPrecincts * 2;
    return records;
}

// What the records may take in all, as described above: a fixed part, and what the announced
// picture leaves of its allowance once the decoder's planes and its picture are counted.
double J2kRecordBound(const J2kCodeStream& s)
{
    const long long width = static_cast<long long>(s.x1) - s.x0;
    const long long height = static_cast<long long>(s.y1) - s.y0;
    // A larger picture is refused whatever its records.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        return 0;
    }
    double planes = J2kSamples(s, s.x0, s.y0, width, height) +
                    s.paletteColumns * static_cast<double>(width * height);
    if (J2kTiles(s) > 1) {
        planes += J2kSamples(s, 0, 0, std::min<long long>(s.tileWidth, width),
                             std::min<long long>(s.tileHeight, height));
    }
    const double left = (kJ2kAllowedPerPixel - kJ2kPicturePerPixel) * static_cast<double>(width * height) -
                        kJ2kSampleBytes * planes;
    return static_cast<double>(kJ2kRecordBytes) + std::max(0.0, left);
}

// A JP2 file's boxes up to the code stream's: a length (0: to the end of the file; 1: a 64-bit
// length after the type), a type, the contents. The palette box in the header box makes the library
// expand each sample into as many components as it has columns; the decoder takes four at most.
bool Jp2CodeStream(HeaderFile& file, long long& start, int& paletteColumns)
{
    long long at = 0;
    long long headerEnd = -1;
    for (;;) {
        if (headerEnd >= 0 && at >= headerEnd) {
            if (at > headerEnd) {
                return false;
            }
            headerEnd = -1;
        }
        const long long end = headerEnd >= 0 ? headerEnd : file.Size();
        unsigned char b[16];
        if (!file.Read(at, b, 8)) {
            return false;
        }
        auto length = static_cast<long long>(Big(b, 4));
        long long contents = at + 8;
        if (length == 1) {
            if (!file.Read(at + 8, b + 8, 8) || Big(b + 8, 8) > static_cast<std::uint64_t>(LLONG_MAX)) {
                return false;
            }
            length = static_cast<long long>(Big(b + 8, 8));
            contents += 8;
        } else if (length == 0) {
            length = end - at;
        }
        if (length < contents - at || length > end - at) {
            return false;
        }
        const std::uint64_t type = Big(b + 4, 4);
        if (type == 0x6A703263 && headerEnd < 0) { // 'jp2c' outside the header box
            start = contents;
            return true;
        }
        if (type == 0x6A703268) { // 'jp2h': its boxes are walked, then the file's again
            headerEnd = at + length;
            at = contents;
            continue;
        }
        if (type == 0x70636C72 && headerEnd >= 0) { // 'pclr': entries (2 bytes), columns (1 byte)
            if (!file.Read(contents, b, 3) || b[2] > 4) {
                return false;
            }
            paletteColumns = std::max(paletteColumns, static_cast<int>(b[2]));
        }
        at += length;
    }
}

bool Jpeg2000Fits(HeaderFile& file, OPJ_CODEC_FORMAT format)
{
    long long start = 0;
    J2kCodeStream stream;
    if ((format == OPJ_CODEC_JP2 && !Jp2CodeStream(file, start, stream.paletteColumns)) ||
        !J2kWalk(file, start, stream)) {
        return false;
    }
    const J2kRecords records = J2kRecordBytes(stream);
    return records.header <= static_cast<double>(kJ2kRecordBytes) &&
           records.header + records.decoding <= J2kRecordBound(stream);
}

// The image area of the main header (the reference grid less its offset), read by the library as
// the decoder reads it, for a JP2 file or a bare code stream.
bool Jpeg2000(HeaderFile& header, OPJ_CODEC_FORMAT format, Size& size)
{
    if (!Jpeg2000Fits(header, format)) {
        return false;
    }
    std::FILE* file = header.Rewound();
    const std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(
        opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE), opj_stream_destroy);
    const std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_decompress(format),
                                                                     opj_destroy_codec);
    if (stream == nullptr || codec == nullptr) {
        return false;
    }
    opj_stream_set_user_data(stream.get(), file, nullptr);
    opj_stream_set_user_data_length(stream.get(), static_cast<OPJ_UINT64>(header.Size()));
    opj_stream_set_read_function(stream.get(), OpjRead);
    opj_stream_set_skip_function(stream.get(), OpjSkip);
    opj_stream_set_seek_function(stream.get(), OpjSeek);
    opj_set_error_handler(codec.get(), OpjQuiet, nullptr);
    opj_set_warning_handler(codec.get(), OpjQuiet, nullptr);
    opj_set_info_handler(codec.get(), OpjQuiet, nullptr);
    opj_dparameters parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_read_header(stream.get(), codec.get(), &image)) {
        return false;
    }
    size = {static_cast<OPJ_UINT32>(image->x1 - image->x0), static_cast<OPJ_UINT32>(image->y1 - image->y0)};
    opj_image_destroy(image);
    return true;
}

// ---- The codec's own readers ----

// The bitmap header: a 40-byte (or longer) one with 32-bit width and height, the height negative
// for rows stored top down; or the old 12-byte core header with 16-bit ones.
bool Bmp(HeaderFile& file, Size& size)
{
    unsigned char h[50];
    if (!file.Read(0, h, 26)) {
        return false;
    }
    const std::int32_t headerSize = Int32(Little(h + 14, 4));
    if (headerSize == 12) {
        const auto width = static_cast<long long>(Little(h + 18, 2));
        const auto height = static_cast<long long>(Little(h + 20, 2));
        size = {width, height};
        return width > 0 && height > 0;
    }
    if (headerSize < 36 || !file.Read(26, h + 26, 24)) {
        return false;
    }
    const std::int32_t width = Int32(Little(h + 18, 4));
    const std::int32_t height = Int32(Little(h + 22, 4));
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        return false;
    }
    size = {width, height < 0 ? -static_cast<long long>(height) : height};
    return true;
}

bool SunRaster(HeaderFile& file, Size& size)
{
    unsigned char h[32];
    if (!file.Read(0, h, sizeof h)) {
        return false;
    }
    size = {Int32(Big(h + 4, 4)), Int32(Big(h + 8, 4))};
    return size.width > 0 && size.height > 0;
}

// A number of a PBM/PGM/PPM header: before it whitespace and comments ('#' to the end of the
// line); the byte after its digits is taken with it. Any other byte, the end of the file or a value
// above INT_MAX fails the header.
bool PxmNumber(std::FILE* file, long long& value)
{
    int code = std::getc(file);
    while (!IsDigit(code)) {
        if (code == '#') {
            do {
                code = std::getc(file);
            } while (code != '\n' && code != '\r' && code != EOF);
            if (code == EOF) {
                return false;
            }
            code = std::getc(file);
        } else if (IsSpace(code)) {
            while (IsSpace(code)) {
                code = std::getc(file);
            }
        } else {
            return false;
        }
    }
    value = 0;
    do {
        value = value * 10 + (code - '0');
        if (value > INT_MAX) {
            return false;
        }
        code = std::getc(file);
    } while (IsDigit(code));
    return code != EOF;
}

bool Pxm(HeaderFile& header, Size& size)
{
    std::FILE* file = header.Rewound();
    std::getc(file);
    const int kind = std::getc(file);
    long long maxval = 1;
    if (!PxmNumber(file, size.width) || !PxmNumber(file, size.height) ||
        (kind != '1' && kind != '4' && !PxmNumber(file, maxval))) {
        return false;
    }
    return size.width > 0 && size.height > 0 && maxval > 0 && maxval <= 65535;
}

enum class PamField { None, Comment, EndOfHeader, Height, Width, Depth, MaxValue, TupleType };

constexpr std::size_t kPamValue = 255;

// One line of a PAM header: a comment, or a keyword and its value (the rest of the line after
// whitespace, which may run over line ends before the value starts).
bool PamLine(std::FILE* file, PamField& field, char (&value)[kPamValue + 1])
{
    int code = 0;
    do {
        code = std::getc(file);
    } while (IsSpace(code));
    if (code == EOF) {
        return false;
    }
    if (code == '#') {
        do {
            code = std::getc(file);
        } while (code != '\n' && code != '\r' && code != EOF);
        field = PamField::Comment;
        return code != EOF;
    }
    char keyword[9] = {};
    for (std::size_t i = 0; i < 8 && !IsSpace(code); ++i) {
        keyword[i] = static_cast<char>(code);
        if ((code = std::getc(file)) == EOF) {
            return false;
        }
    }
    if (!IsSpace(code)) {
        return false;
    }
    static const std::pair<const char*, PamField> keywords[] = {
        {"ENDHDR", PamField::EndOfHeader}, {"HEIGHT", PamField::Height},   {"WIDTH", PamField::Width},
        {"DEPTH", PamField::Depth},        {"MAXVAL", PamField::MaxValue}, {"TUPLTYPE", PamField::TupleType}};
    field = PamField::None;
    for (const auto& [name, type] : keywords) {
        if (std::strncmp(name, keyword, sizeof keyword) == 0) {
            field = type;
        }
    }
    if (field == PamField::None) {
        return false;
    }
    std::memset(value, 0, sizeof value);
    if (code == '\n' || code == '\r') {
        return true;
    }
    do {
        code = std::getc(file);
    } while (IsSpace(code));
    std::size_t length = 0;
    for (; length < kPamValue && code != '\n' && code != '\r'; ++length) {
        if (code == EOF) {
            return false;
        }
        value[length] = static_cast<char>(code);
        code = std::getc(file);
    }
    // A value filling the codec's whole buffer is left unterminated there: refused.
    return (code == '\n' || code == '\r') && length < kPamValue;
}

// A PAM number: strtol in any base, kept to an int as the codec keeps it.
bool PamNumber(const char* text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 0);
    if ((errno == ERANGE && (number == LONG_MAX || number == LONG_MIN)) || end == text) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// The header's lines up to the ENDHDR line: each of WIDTH, HEIGHT, DEPTH and MAXVAL once.
bool Pam(HeaderFile& header, Size& size)
{
    std::FILE* file = header.Rewound();
    std::getc(file);
    std::getc(file);
    const int lineEnd = std::getc(file);
    if (lineEnd != '\n' && lineEnd != '\r') {
        return false;
    }
    std::map<PamField, long long> numbers;
    PamField field = PamField::None;
    char value[kPamValue + 1] = {};
    do {
        if (!PamLine(file, field, value)) {
            return false;
        }
        if (field == PamField::Height || field == PamField::Width || field == PamField::Depth ||
            field == PamField::MaxValue) {
            long long number = 0;
            if (numbers.count(field) != 0 || !PamNumber(value, number) ||
                (field == PamField::MaxValue && number > 65535)) {
                return false;
            }
            numbers[field] = number;
        }
    } while (field != PamField::EndOfHeader);
    if (numbers.size() != 4) {
        return false;
    }
    size = {numbers[PamField::Width], numbers[PamField::Height]};
    return size.width > 0 && size.height > 0;
}

// A PFM header word: up to 2048 bytes before a whitespace byte (taken with it), read as atoi reads
// it.
bool PfmNumber(std::FILE* file, long long& value)
{
    std::string word;
    for (std::size_t i = 0; i < 2048; ++i) {
        const int code = std::getc(file);
        if (code == EOF) {
            return false;
        }
        if (IsSpace(code)) {
            break;
        }
        word.push_back(static_cast<char>(code));
    }
    value = static_cast<int>(std::strtol(word.c_str(), nullptr, 10));
    return true;
}

bool Pfm(HeaderFile& header, Size& size)
{
    std::FILE* file = header.Rewound();
    std::getc(file);
    std::getc(file);
    long long scale = 0;
    return std::getc(file) == '\n' && PfmNumber(file, size.width) && PfmNumber(file, size.height) &&
           PfmNumber(file, scale) && size.width > 0 && size.height > 0;
}

// Radiance HDR: header lines (read 127 bytes at a time, as the codec reads them) up to an empty
// one, then the resolution line "-Y height +X width" scanned with %d.
bool Hdr(HeaderFile& header, Size& size)
{
    std::FILE* file = header.Rewound();
    char line[128];
    if (std::fgets(line, sizeof line, file) == nullptr) {
        return false;
    }
    do {
        if (std::fgets(line, sizeof line, file) == nullptr) {
            return false;
        }
    } while (line[0] != '\n');
    int width = 0;
    int height = 0;
    if (std::fgets(line, sizeof line, file) == nullptr || std::sscanf(line, "-Y %d +X %d", &height, &width) != 2) {
        return false;
    }
    size = {width, height};
    return width > 0 && height > 0;
}

// ---- OpenEXR ----

// OpenEXR's own header parser allocates what attribute sizes, string lengths, preview sizes and
// the chunk tables announce before it has read them, so its headers are taken only in the plain
// layout read here: one part of scan lines or tiles, every attribute inside the file with the size
// its type reads, no string or preview longer than its attribute, a chunk offset table the file can
// hold, and chunk buffers below kExrChunkBytes. The decoder holds about three buffers of a chunk's
// size at once (the line buffer and the decompressor's two).
constexpr long long kExrChunkBytes = 16LL << 20;

struct ExrHeader {
    long long fileSize = 0;
    long long end = 0; // where the chunk offset table starts
    bool tiled = false;
    bool window = false;
    std::int32_t box[4] = {};
    int compression = 3; // the header's default, ZIP
    long long pixelBytes = 0;
    std::uint32_t tileX = 0;
    std::uint32_t tileY = 0;
    int levelMode = -1;
};

// The value size each fixed-size attribute type reads.
long long ExrFixedSize(const std::string& type)
{
    static const std::map<std::string, long long> sizes = {{"box2i", 16},
                                                           {"box2f", 16},
                                                           {"chromaticities", 32},
                                                           {"compression", 1},
                                                           {"deepImageState", 1},
                                                           {"double", 8},
                                                           {"envmap", 1},
                                                           {"float", 4},
                                                           {"int", 4},
                                                           {"keycode", 28},
                                                           {"lineOrder", 1},
                                                           {"m33f", 36},
                                                           {"m33d", 72},
                                                           {"m44f", 64},
                                                           {"m44d", 128},
                                                           {"rational", 8},
                                                           {"tiledesc", 9},
                                                           {"timecode", 8},
                                                           {"v2i", 8},
                                                           {"v2f", 8},
                                                           {"v2d", 16},
                                                           {"v3i", 12},
                                                           {"v3f", 12},
                                                           {"v3d", 24}};
    const auto found = sizes.find(type);
    return found == sizes.end() ? -1 : found->second;
}

// A zero-terminated name of at most `longest` bytes at `at`; `at` moves past it.
bool ExrName(HeaderFile& file, long long& at, std::size_t longest, std::string& name)
{
    const std::vector<unsigned char> bytes = file.ReadUpTo(at, longest + 1);
    const auto zero = std::find(bytes.begin(), bytes.end(), 0);
    if (zero == bytes.end()) {
        return false;
    }
    name.assign(bytes.begin(), zero);
    at += static_cast<long long>(name.size()) + 1;
    return true;
}

// The channel list: names, then pixel type, linearity, reserved bytes and sampling; an empty name
// ends it, which must be the attribute's last byte.
bool ExrChannels(const std::vector<unsigned char>& v, long long& pixelBytes)
{
    pixelBytes = 0;
    std::size_t at = 0;
    for (;;) {
        const auto zero = std::find(v.begin() + static_cast<long>(at), v.end(), 0);
        if (zero == v.end()) {
            return false;
        }
        const std::size_t name = static_cast<std::size_t>(zero - v.begin()) - at;
        if (name == 0) {
            return at + 1 == v.size();
        }
        at += name + 1;
        if (name > 255 || v.size() - at < 16) {
            return false;
        }
        const std::int32_t type = Int32(Little(&v[at], 4));
        if (type < 0 || type > 2 || Int32(Little(&v[at + 8], 4)) < 1 || Int32(Little(&v[at + 12], 4)) < 1) {
            return false;
        }
        pixelBytes += type == 1 ? 2 : 4;
        at += 16;
    }
}

// Strings each after a 32-bit length, filling the attribute exactly.
bool ExrStrings(const std::vector<unsigned char>& v)
{
    std::size_t at = 0;
    while (at < v.size()) {
        if (v.size() - at < 4) {
            return false;
        }
        const std::int32_t length = Int32(Little(&v[at], 4));
        at += 4;
        if (length < 0 || static_cast<std::size_t>(length) > v.size() - at) {
            return false;
        }
        at += static_cast<std::size_t>(length);
    }
    return true;
}

// One attribute's value, checked against what its type reads; the known fields are kept.
bool ExrAttribute(HeaderFile& file, const std::string& name, const std::string& type, long long at,
                  std::int32_t size, ExrHeader& header)
{
    const long long fixed = ExrFixedSize(type);
    if (fixed >= 0 && size != fixed) {
        return false;
    }
    const bool parsed = type == "chlist" || type == "stringvector" || type == "preview" || type == "compression" ||
                        type == "tiledesc" || (name == "dataWindow" && type == "box2i");
    if (!parsed) {
        return (type != "floatvector" || size % 4 == 0) && (type != "idmanifest" || size >= 4);
    }
    std::vector<unsigned char> v(static_cast<std::size_t>(size));
    if (!file.Read(at, v.data(), v.size())) {
        return false;
    }
    if (type == "chlist") {
        long long pixelBytes = 0;
        if (!ExrChannels(v, pixelBytes)) {
            return false;
        }
        if (name == "channels") {
            header.pixelBytes = pixelBytes;
        }
        return true;
    }
    if (type == "stringvector") {
        return ExrStrings(v);
    }
    if (type == "preview") {
        if (size < 8) {
            return false;
        }
        const std::uint64_t pixels = static_cast<std::uint64_t>(size - 8) / 4;
        const std::uint64_t w = Little(&v[0], 4);
        const std::uint64_t h = Little(&v[4], 4);
        return (size - 8) % 4 == 0 && (h == 0 ? pixels == 0 : w <= pixels / h && w * h == pixels);
    }
    if (type == "compression") {
        if (v[0] > 9) {
            return false;
        }
        if (name == "compression") {
            header.compression = v[0];
        }
        return true;
    }
    if (type == "tiledesc") {
        const int levelMode = v[8] & 0x0F;
        if (levelMode > 2 || (v[8] >> 4) > 1) {
            return false;
        }
        if (name == "tiles") {
            header.tileX = static_cast<std::uint32_t>(Little(&v[0], 4));
            header.tileY = static_cast<std::uint32_t>(Little(&v[4], 4));
            header.levelMode = levelMode;
        }
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        header.box[i] = Int32(Little(&v[static_cast<std::size_t>(4 * i)], 4));
    }
    header.window = true;
    return true;
}

// The attributes up to the empty name that ends the header. An attribute named again replaces the
// earlier value (with the same type); the attributes every header starts with have fixed types.
bool ExrAttributes(HeaderFile& file, ExrHeader& header)
{
    unsigned char h[8];
    if (!file.Read(0, h, sizeof h)) {
        return false;
    }
    const auto version = static_cast<std::uint32_t>(Little(h + 4, 4));
    // Version 2; tiles (0x200) and long names (0x400) are taken, several parts and deep data not.
    if ((version & 0xFF) != 2 || (version & ~0x6FFu) != 0) {
        return false;
    }
    header.tiled = (version & 0x200) != 0;
    const std::size_t longest = (version & 0x400) != 0 ? 255 : 31;
    std::map<std::string, std::string> types = {{"channels", "chlist"},        {"compression", "compression"},
                                                {"dataWindow", "box2i"},       {"displayWindow", "box2i"},
                                                {"lineOrder", "lineOrder"},    {"pixelAspectRatio", "float"},
                                                {"screenWindowCenter", "v2f"}, {"screenWindowWidth", "float"}};
    long long at = 8;
    for (;;) {
        std::string name;
        std::string type;
        unsigned char s[4];
        if (!ExrName(file, at, longest, name)) {
            return false;
        }
        if (name.empty()) {
            header.end = at;
            return true;
        }
        if (!ExrName(file, at, longest, type) || type.empty() || !file.Read(at, s, sizeof s)) {
            return false;
        }
        at += 4;
        const std::int32_t size = Int32(Little(s, 4));
        const auto known = types.find(name);
        if (size < 0 || size > header.fileSize - at || (known != types.end() && known->second != type) ||
            !ExrAttribute(file, name, type, at, size, header)) {
            return false;
        }
        types[name] = type;
        at += size;
    }
}

// The data window of a plain single-part header, when the decoder's tables and buffers for it stay
// within the file and kExrChunkBytes.
bool Exr(HeaderFile& file, Size& size)
{
    ExrHeader header;
    header.fileSize = file.Size();
    if (!ExrAttributes(file, header) || !header.window) {
        return false;
    }
    const long long width = static_cast<long long>(header.box[2]) - header.box[0] + 1;
    const long long height = static_cast<long long>(header.box[3]) - header.box[1] + 1;
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        return false;
    }
    long long chunks = 0;
    long long chunkBytes = 0;
    if (!header.tiled) {
        static const int linesPerChunk[] = {1, 1, 1, 16, 32, 16, 32, 32, 32, 256};
        const int lines = linesPerChunk[header.compression];
        chunks = DivideUp(height, lines);
        chunkBytes = header.pixelBytes * width * lines;
    } else {
        if (header.levelMode < 0 || header.tileX < 1 || header.tileY < 1 || header.tileX > kMaxSide ||
            header.tileY > kMaxSide) {
            return false;
        }
        // Every level at its rounded-up size, which counts at least the tiles there are.
        const int levels = header.levelMode == 0 ? 1 : 21;
        for (int ly = 0; ly < levels; ++ly) {
            for (int lx = 0; lx < levels; ++lx) {
                if (header.levelMode == 1 && lx != ly) {
                    continue;
                }
                chunks += DivideUp(DivideUp(width, 1LL << lx), header.tileX) *
                          DivideUp(DivideUp(height, 1LL << ly), header.tileY);
            }
        }
        chunkBytes = header.pixelBytes * DivideUp(width, header.tileX) * header.tileX * header.tileY;
    }
    if (chunks > (header.fileSize - header.end) / 8 || chunkBytes > kExrChunkBytes) {
        return false;
    }
    size = {width, height};
    return true;
}

bool StartsWith(const std::vector<unsigned char>& head, const char* signature, std::size_t size)
{
    return head.size() >= size && std::memcmp(head.data(), signature, size) == 0;
}

} // namespace

bool ReadImageFileSize(const char* path, long long* width, long long* height)
{
    if (path == nullptr || width == nullptr || height == nullptr) {
        return false;
    }
    HeaderFile file(path);
    if (!file.IsOpen()) {
        return false;
    }
    const std::vector<unsigned char> h = file.ReadUpTo(0, kSignatureBytes);
    const std::size_t n = h.size();
    const auto is = [&](const char* signature, std::size_t size) { return StartsWith(h, signature, size); };
    const auto portable = [&](bool kind) { return n >= 3 && h[0] == 'P' && kind && IsSpace(h[2]); };
    // The codecs' decoders in the order they are asked whether the file is theirs.
    Size size;
    bool found = false;
    if (is("BM", 2)) {
        found = Bmp(file, size);
    } else if (is("#?RGBE", 6) || is("#?RADIANCE", 10)) {
        found = Hdr(file, size);
    } else if (is("\xFF\xD8\xFF", 3)) {
        found = Jpeg(file, size);
    } else if (Webp(h, size)) {
        found = WebpTablesFit(file, size);
    } else if (is("\x59\xA6\x6A\x95", 4)) {
        found = SunRaster(file, size);
    } else if (portable(n >= 2 && h[1] >= '1' && h[1] <= '6')) {
        found = Pxm(file, size);
    } else if (portable(n >= 2 && h[1] == '7')) {
        found = Pam(file, size);
    } else if (portable(n >= 2 && (h[1] == 'f' || h[1] == 'F'))) {
        found = Pfm(file, size);
    } else if (is("II\x2A\0", 4) || is("MM\0\x2A", 4) || is("II\x2B\0", 4) || is("MM\0\x2B", 4)) {
        found = Tiff(file.Rewound(), size);
    } else if (is("\x89PNG\r\n\x1a\n", 8)) {
        found = PngChunksFit(file) && Png(file.Rewound(), size);
    } else if (n >= 132 && std::memcmp(h.data() + 128, "DICM", 4) == 0) {
        found = false; // DICOM: its size lies in a data set not read here, and its decoder makes
                       // whatever size the data set claims, with or without the pixels
    } else if (is("\0\0\0\x0CjP  \r\n\x87\n", 12)) {
        found = Jpeg2000(file, OPJ_CODEC_JP2, size);
    } else if (is("\xFF\x4F\xFF\x51", 4)) {
        found = Jpeg2000(file, OPJ_CODEC_J2K, size);
    } else if (is("\x76\x2F\x31\x01", 4)) {
        found = Exr(file, size);
    }
    if (!found || size.width < 1 || size.height < 1 || size.width > kMaxSide || size.height > kMaxSide ||
        size.width * size.height > kMaxPixels) {
        return false;
    }
    *width = size.width;
    *height = size.height;
    return true;
}
