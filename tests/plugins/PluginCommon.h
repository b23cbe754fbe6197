#pragma once
// Shared pieces of the test plug-ins: each is a shared object named *.spi exporting the plug-in
// entry points with C linkage. They link nothing: LocalAlloc and its family come from the process
// that loads them.
#include <cstring>

#include "platform/susie/SusieTypes.h"
#include "platform/win/LocalMemory.h"

#define SPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace plugin {

// Copies a text into a plug-in info buffer the way plug-ins do: cut to the buffer, terminated,
// the number of bytes written without the terminator as the result.
inline int CopyText(const char* text, char* buffer, int length)
{
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    int n = static_cast<int>(std::strlen(text));
    if (n > length - 1) {
        n = length - 1;
    }
    std::memcpy(buffer, text, static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// GetPluginInfo over a table of texts: text number infono, 0 beyond the table.
template <int N>
int InfoText(const char* const (&texts)[N], int infono, char* buffer, int length)
{
    return infono >= 0 && infono < N ? CopyText(texts[infono], buffer, length) : 0;
}

// A 24-bit bottom-up DIB of one row of `width` pixels, all of one colour (blue, green, red), in
// two local-memory blocks as GetPicture returns them.
inline void MakeSolidRow(int width, BYTE blue, BYTE green, BYTE red, HLOCAL* info, HLOCAL* bits)
{
    const int rowLength = (width * 24 + 31) / 32 * 4;
    *info = LocalAlloc(LHND, sizeof(BITMAPINFOHEADER));
    auto* header = static_cast<BITMAPINFOHEADER*>(LocalLock(*info));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = 1;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    LocalUnlock(*info);
    *bits = LocalAlloc(LHND, static_cast<size_t>(rowLength));
    auto* row = static_cast<BYTE*>(LocalLock(*bits));
    for (int x = 0; x < width; ++x) {
        row[3 * x] = blue;
        row[3 * x + 1] = green;
        row[3 * x + 2] = red;
    }
    LocalUnlock(*bits);
}

// A text block for PictureInfo::hInfo, which the host frees.
inline HLOCAL MakeText(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    HLOCAL block = LocalAlloc(LMEM_FIXED, n);
    std::memcpy(LocalLock(block), text, n);
    LocalUnlock(block);
    return block;
}

} // namespace plugin
