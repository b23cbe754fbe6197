// Decodes uncompressed BMP files of 1, 4, 8, 24 or 32 bits, read by hand: the header as the file
// holds it (biSize bytes, at least 40) and the colour table that follows it (biClrUsed entries, at
// most as many as the bit count indexes) in one block, the rows as stored in the file in another.
// GetPictureInfo gives the size from the file's header alone. TestSetShortBits(1) makes it hand back
// a pixel block one byte shorter than its header announces, TestSetShortInfo(1) a header and table
// block one byte short; TestPictureCalls() counts the calls of GetPicture.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "PluginCommon.h"

namespace {

int g_shortBits = 0;
int g_shortInfo = 0;
int g_pictureCalls = 0;

bool ReadFile(const char* path, std::vector<unsigned char>& data)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        data.insert(data.end(), chunk, chunk + n);
    }
    std::fclose(file);
    return true;
}

unsigned Read32(const std::vector<unsigned char>& d, size_t at)
{
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<unsigned>(d[at + 3]) << 24);
}

} // namespace

SPI_EXPORT void TestSetShortBits(int value)
{
    g_shortBits = value;
}

SPI_EXPORT void TestSetShortInfo(int value)
{
    g_shortInfo = value;
}

SPI_EXPORT int TestPictureCalls()
{
    return g_pictureCalls;
}

SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen)
{
    static const char* const texts[] = {"00IN", "test bitmaps", "*.bmp", "BMP"};
    return plugin::InfoText(texts, infono, buf, buflen);
}

SPI_EXPORT int IsSupported(const char*, void* head)
{
    const auto* bytes = static_cast<const unsigned char*>(head);
    return bytes != nullptr && bytes[0] == 'B' && bytes[1] == 'M' ? 1 : 0;
}

SPI_EXPORT int GetPictureInfo(const char* path, LONG len, unsigned int, PictureInfo* info)
{
    unsigned char head[54];
    std::FILE* file = len == 0 ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        return 2;
    }
    const bool whole = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    if (!whole || head[0] != 'B' || head[1] != 'M') {
        return 2;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, head + 14, sizeof header);
    info->left = 0;
    info->top = 0;
    info->width = header.biWidth;
    info->height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    info->colorDepth = static_cast<short>(header.biBitCount);
    info->hInfo = plugin::MakeText("test bitmap");
    return 0;
}

SPI_EXPORT int GetPicture(const char* path, LONG len, unsigned int, HLOCAL* info, HLOCAL* bits, SPI_PROGRESS, LONG)
{
    ++g_pictureCalls;
    std::vector<unsigned char> d;
    if (len != 0 || !ReadFile(path, d) || d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
        return 2;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, d.data() + 14, sizeof header);
    const int bitCount = header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        return 2;
    }
    const size_t entries = bitCount <= 8 ? (header.biClrUsed != 0 ? header.biClrUsed : 1u << bitCount) : 0;
    const size_t rowLength = (static_cast<size_t>(header.biWidth) * bitCount + 31) / 32 * 4;
    const size_t rows = header.biHeight < 0 ? static_cast<size_t>(-header.biHeight) : header.biHeight;
    const size_t offBits = Read32(d, 10);
    if (14 + header.biSize + 4 * entries > d.size() || offBits + rowLength * rows > d.size()) {
        return 2;
    }
    // A table longer than the bit count can index keeps only the entries that can be used.
    const size_t kept = bitCount <= 8 ? std::min<size_t>(entries, 1u << bitCount) : 0;
    const size_t headerSize = std::max<size_t>(header.biSize, sizeof header);
    const size_t infoSize = headerSize + 4 * kept - (g_shortInfo != 0 ? 1 : 0);
    if (14 + infoSize > d.size()) {
        return 2;
    }
    *info = LocalAlloc(LHND, infoSize);
    auto* infoBytes = static_cast<unsigned char*>(LocalLock(*info));
    std::memcpy(infoBytes, d.data() + 14, infoSize);
    LocalUnlock(*info);
    const size_t bitsBytes = rowLength * rows - (g_shortBits != 0 ? 1 : 0);
    *bits = LocalAlloc(LMEM_MOVEABLE, bitsBytes);
    std::memcpy(LocalLock(*bits), d.data() + offBits, bitsBytes);
    LocalUnlock(*bits);
    return 0;
}
