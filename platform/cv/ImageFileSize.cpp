// Picture sizes from image file headers, one small reader per format, each following the layout
// the format's decoder reads.
#include "platform/cv/ImageFileSize.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a regular file for reading, without waiting on a pipe or device; null otherwise.
std::FILE* OpenRegularFile(const char* path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    std::FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

// Reads bytes at given offsets of a regular file; every read that runs past the end fails.
class HeaderFile {
public:
    explicit HeaderFile(const char* path) : m_file(OpenRegularFile(path), &std::fclose) {}

    bool IsOpen() const { return m_file != nullptr; }

    bool Read(long long offset, void* buffer, std::size_t size)
    {
        return offset >= 0 && fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(buffer, 1, size, m_file.get()) == size;
    }

    // Up to `size` bytes from `offset` on (fewer at the end of the file).
    std::vector<unsigned char> ReadUpTo(long long offset, std::size_t size)
    {
        std::vector<unsigned char> bytes(size);
        if (offset < 0 || fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
            return {};
        }
        bytes.resize(std::fread(bytes.data(), 1, size, m_file.get()));
        return bytes;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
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

struct Size {
    long long width = 0;
    long long height = 0;
};

bool Png(HeaderFile& file, Size& size)
{
    // The signature, then the IHDR chunk: length, type, width, height (big-endian).
    unsigned char h[24];
    if (!file.Read(0, h, sizeof h) || std::memcmp(h + 12, "IHDR", 4) != 0) {
        return false;
    }
    size = {static_cast<long long>(Big(h + 16, 4)), static_cast<long long>(Big(h + 20, 4))};
    return true;
}

bool Jpeg(HeaderFile& file, Size& size)
{
    // Segment after segment up to the first start-of-frame: precision, height, width.
    long long at = 2;
    for (int guard = 0; guard < 100000; ++guard) {
        unsigned char m[2];
        if (!file.Read(at, m, 1)) {
            return false;
        }
        if (m[0] != 0xFF) {
            ++at; // stray bytes between segments are skipped by the decoder too
            continue;
        }
        do {
            if (!file.Read(++at, m + 1, 1)) {
                return false;
            }
        } while (m[1] == 0xFF);
        ++at;
        const unsigned code = m[1];
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            continue; // markers without a segment
        }
        if (code == 0xD8 || code == 0xD9 || code == 0xDA) {
            return false; // no frame before the image data
        }
        unsigned char s[7];
        if (!file.Read(at, s, sizeof s)) {
            return false;
        }
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            size = {static_cast<long long>(Big(s + 5, 2)), static_cast<long long>(Big(s + 3, 2))};
            return true;
        }
        at += static_cast<long long>(Big(s, 2));
    }
    return false;
}

bool Bmp(HeaderFile& file, Size& size)
{
    unsigned char h[26];
    if (!file.Read(0, h, sizeof h)) {
        return false;
    }
    if (Little(h + 14, 4) == 12) {
        // The old core header: 16-bit width and height.
        size = {static_cast<long long>(Little(h + 18, 2)), static_cast<long long>(Little(h + 20, 2))};
        return true;
    }
    const auto height = static_cast<std::int32_t>(Little(h + 22, 4));
    size = {static_cast<std::int32_t>(Little(h + 18, 4)), height < 0 ? -static_cast<long long>(height) : height};
    return true;
}

bool Tiff(HeaderFile& file, Size& size)
{
    // The first directory's ImageWidth (256) and ImageLength (257); BigTIFF has wider fields.
    unsigned char h[16];
    if (!file.Read(0, h, sizeof h)) {
        return false;
    }
    const bool little = h[0] == 'I';
    const auto get = [little](const unsigned char* p, int bytes) {
        return little ? Little(p, bytes) : Big(p, bytes);
    };
    const bool big = get(h + 2, 2) == 43;
    const int countBytes = big ? 8 : 2;
    const int entryBytes = big ? 20 : 12;
    const int valueBytes = big ? 8 : 4;
    const long long dir = static_cast<long long>(big ? get(h + 8, 8) : get(h + 4, 4));
    unsigned char c[8];
    if (!file.Read(dir, c, static_cast<std::size_t>(countBytes))) {
        return false;
    }
    const std::uint64_t count = get(c, countBytes);
    bool haveWidth = false;
    bool haveHeight = false;
    for (std::uint64_t i = 0; i < count && i < 4096 && !(haveWidth && haveHeight); ++i) {
        unsigned char e[20];
        if (!file.Read(dir + countBytes + static_cast<long long>(i) * entryBytes, e,
                       static_cast<std::size_t>(entryBytes))) {
            return false;
        }
        const std::uint64_t tag = get(e, 2);
        const std::uint64_t type = get(e + 2, 2);
        if (tag != 256 && tag != 257) {
            continue;
        }
        const unsigned char* value = e + 4 + valueBytes;
        // SHORT, LONG or LONG8 values lie at the start of the value field.
        const int bytes = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
        if (bytes == 0) {
            return false;
        }
        const auto v = static_cast<long long>(get(value, bytes) & 0x7FFFFFFFFFFFFFFFull);
        (tag == 256 ? size.width : size.height) = v;
        (tag == 256 ? haveWidth : haveHeight) = true;
    }
    return haveWidth && haveHeight;
}

bool Webp(HeaderFile& file, Size& size)
{
    unsigned char h[30];
    if (!file.Read(0, h, sizeof h)) {
        return false;
    }
    if (std::memcmp(h + 12, "VP8X", 4) == 0) {
        size = {static_cast<long long>(Little(h + 24, 3)) + 1, static_cast<long long>(Little(h + 27, 3)) + 1};
        return true;
    }
    if (std::memcmp(h + 12, "VP8L", 4) == 0 && h[20] == 0x2F) {
        const std::uint64_t bits = Little(h + 21, 4);
        size = {static_cast<long long>(bits & 0x3FFF) + 1, static_cast<long long>((bits >> 14) & 0x3FFF) + 1};
        return true;
    }
    if (std::memcmp(h + 12, "VP8 ", 4) == 0 && h[23] == 0x9D && h[24] == 0x01 && h[25] == 0x2A) {
        size = {static_cast<long long>(Little(h + 26, 2) & 0x3FFF),
                static_cast<long long>(Little(h + 28, 2) & 0x3FFF)};
        return true;
    }
    return false;
}

// The whitespace-separated decimal numbers of a text header, skipping comments from '#' to the end
// of the line.
class TextNumbers {
public:
    TextNumbers(std::vector<unsigned char> text, std::size_t from) : m_text(std::move(text)), m_at(from) {}

    bool Next(long long& value)
    {
        while (m_at < m_text.size()) {
            const unsigned char c = m_text[m_at];
            if (c == '#') {
                while (m_at < m_text.size() && m_text[m_at] != '\n' && m_text[m_at] != '\r') {
                    ++m_at;
                }
            } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
                ++m_at;
            } else {
                break;
            }
        }
        if (m_at >= m_text.size() || m_text[m_at] < '0' || m_text[m_at] > '9') {
            return false;
        }
        value = 0;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
            value = std::min<long long>(value * 10 + (m_text[m_at] - '0'), 1LL << 40);
            ++m_at;
        }
        return true;
    }

private:
    std::vector<unsigned char> m_text;
    std::size_t m_at;
};

constexpr std::size_t kTextHeader = 64 * 1024;

bool Pnm(HeaderFile& file, Size& size)
{
    TextNumbers numbers(file.ReadUpTo(0, kTextHeader), 2);
    return numbers.Next(size.width) && numbers.Next(size.height);
}

// The value after a keyword at the start of a line of a text header, or -1.
long long ValueAfter(const std::string& text, const std::string& keyword)
{
    for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') {
            TextNumbers numbers(
                std::vector<unsigned char>(text.begin() + static_cast<long>(at + keyword.size()), text.end()), 0);
            long long value = 0;
            return numbers.Next(value) ? value : -1;
        }
    }
    return -1;
}

bool Pam(HeaderFile& file, Size& size)
{
    const std::vector<unsigned char> bytes = file.ReadUpTo(0, kTextHeader);
    std::string text(bytes.begin(), bytes.end());
    text = text.substr(0, text.find("ENDHDR"));
    size = {ValueAfter(text, "WIDTH"), ValueAfter(text, "HEIGHT")};
    return size.width >= 0 && size.height >= 0;
}

bool SunRaster(HeaderFile& file, Size& size)
{
    unsigned char h[12];
    if (!file.Read(0, h, sizeof h)) {
        return false;
    }
    size = {static_cast<long long>(Big(h + 4, 4)), static_cast<long long>(Big(h + 8, 4))};
    return true;
}

bool Hdr(HeaderFile& file, Size& size)
{
    // Header lines up to an empty one, then the resolution line "-Y height +X width".
    const std::vector<unsigned char> bytes = file.ReadUpTo(0, kTextHeader);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("\n\n");
    if (end == std::string::npos) {
        return false;
    }
    long long height = 0;
    long long width = 0;
    if (std::sscanf(text.c_str() + end + 2, "-Y %lld +X %lld", &height, &width) != 2) {
        return false;
    }
    size = {width, height};
    return true;
}

// The image and tile size marker of a JPEG 2000 code stream at `at`: the width and height are
// the reference grid's size less its offsets.
bool J2kCodestream(HeaderFile& file, long long at, Size& size)
{
    unsigned char h[24];
    if (!file.Read(at, h, sizeof h) || Big(h, 2) != 0xFF4F || Big(h + 2, 2) != 0xFF51) {
        return false;
    }
    size = {static_cast<long long>(Big(h + 8, 4)) - static_cast<long long>(Big(h + 16, 4)),
            static_cast<long long>(Big(h + 12, 4)) - static_cast<long long>(Big(h + 20, 4))};
    return true;
}

// The image header box of a JP2 file: height, then width. Boxes are walked from `at` to `end`,
// into the header superbox.
bool Jp2Boxes(HeaderFile& file, long long at, long long end, int depth, Size& size)
{
    while (depth < 4 && (end < 0 || at + 8 <= end)) {
        unsigned char b[16];
        if (!file.Read(at, b, 8)) {
            return false;
        }
        long long length = static_cast<long long>(Big(b, 4));
        long long body = at + 8;
        if (length == 1) {
            if (!file.Read(at + 8, b + 8, 8)) {
                return false;
            }
            length = static_cast<long long>(Big(b + 8, 8) & 0x7FFFFFFFFFFFFFFFull);
            body = at + 16;
        }
        const long long next = length == 0 ? -1 : at + length;
        if (std::memcmp(b + 4, "ihdr", 4) == 0) {
            unsigned char h[8];
            if (!file.Read(body, h, sizeof h)) {
                return false;
            }
            size = {static_cast<long long>(Big(h + 4, 4)), static_cast<long long>(Big(h, 4))};
            return true;
        }
        if (std::memcmp(b + 4, "jp2h", 4) == 0) {
            return Jp2Boxes(file, body, next, depth + 1, size);
        }
        if (std::memcmp(b + 4, "jp2c", 4) == 0) {
            return J2kCodestream(file, body, size);
        }
        if (next < 0 || next <= at) {
            return false;
        }
        at = next;
    }
    return false;
}

// The data window of an OpenEXR file's first header: xMin, yMin, xMax, yMax (each inclusive).
// Attributes are a name and a type (zero-terminated), a byte count and the value; an empty name
// ends the header.
bool Exr(HeaderFile& file, Size& size)
{
    long long at = 8;
    for (int guard = 0; guard < 10000; ++guard) {
        const std::vector<unsigned char> text = file.ReadUpTo(at, 600);
        const auto nameEnd = std::find(text.begin(), text.end(), 0);
        if (nameEnd == text.end()) {
            return false;
        }
        const std::string name(text.begin(), nameEnd);
        if (name.empty()) {
            return false;
        }
        const auto typeEnd = std::find(nameEnd + 1, text.end(), 0);
        if (typeEnd == text.end() || text.end() - typeEnd < 5) {
            return false;
        }
        const auto valueSize = static_cast<std::int32_t>(Little(&*(typeEnd + 1), 4));
        const long long value = at + (typeEnd - text.begin()) + 5;
        if (name == "dataWindow") {
            unsigned char w[16];
            if (valueSize != 16 || !file.Read(value, w, sizeof w)) {
                return false;
            }
            const auto coordinate = [&](int i) {
                return static_cast<long long>(static_cast<std::int32_t>(Little(w + 4 * i, 4)));
            };
            size = {coordinate(2) - coordinate(0) + 1, coordinate(3) - coordinate(1) + 1};
            return true;
        }
        if (valueSize < 0) {
            return false;
        }
        at = value + valueSize;
    }
    return false;
}

bool StartsWith(const unsigned char* head, std::size_t length, const char* signature, std::size_t size)
{
    return length >= size && std::memcmp(head, signature, size) == 0;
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
    const std::vector<unsigned char> bytes = file.ReadUpTo(0, 16);
    const unsigned char* h = bytes.data();
    const std::size_t n = bytes.size();
    const auto is = [&](const char* signature, std::size_t size) { return StartsWith(h, n, signature, size); };
    Size size;
    bool found = false;
    if (is("\x89PNG\r\n\x1a\n", 8)) {
        found = Png(file, size);
    } else if (is("\xFF\xD8\xFF", 3)) {
        found = Jpeg(file, size);
    } else if (is("BM", 2)) {
        found = Bmp(file, size);
    } else if (is("II\x2A\0", 4) || is("MM\0\x2A", 4) || is("II\x2B\0", 4) || is("MM\0\x2B", 4)) {
        found = Tiff(file, size);
    } else if (is("RIFF", 4) && n >= 12 && std::memcmp(h + 8, "WEBP", 4) == 0) {
        found = Webp(file, size);
    } else if (n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' && std::isspace(h[2])) {
        found = Pnm(file, size);
    } else if (is("P7", 2)) {
        found = Pam(file, size);
    } else if (n >= 3 && h[0] == 'P' && (h[1] == 'F' || h[1] == 'f') && std::isspace(h[2])) {
        found = Pnm(file, size);
    } else if (is("\x59\xA6\x6A\x95", 4)) {
        found = SunRaster(file, size);
    } else if (is("#?RGBE", 6) || is("#?RADIANCE", 10)) {
        found = Hdr(file, size);
    } else if (is("\0\0\0\x0CjP  \r\n\x87\n", 12)) {
        found = Jp2Boxes(file, 0, -1, 0, size);
    } else if (is("\xFF\x4F\xFF\x51", 4)) {
        found = J2kCodestream(file, 0, size);
    } else if (is("\x76\x2F\x31\x01", 4)) {
        found = Exr(file, size);
    }
    if (!found) {
        return false;
    }
    *width = size.width;
    *height = size.height;
    return true;
}
