// Creating and releasing image records and regions, border settings, single pixels.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Pixel buffers of this size or more are mapped straight from the system instead of taken from
// the heap. Such a buffer is written right after it is made (filled, copied or decoded into), and
// a fresh heap block takes its pages one 4 KB fault at a time as that first write reaches them:
// for the dozen images of a 12-megapixel picture the faults cost more than all the work on the
// pixels. A mapping of its own can be backed by large pages where the system offers them, and
// have its pages put in place by the kernel ahead of the first write.
constexpr long long kMappedBytes = 4LL << 20;
constexpr uintptr_t kLargePage = 2u << 20;

bool IsMapped(long long size)
{
    return size >= kMappedBytes;
}

uintptr_t RoundUp(uintptr_t value, uintptr_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// A writable mapping of size bytes, every byte `value`, starting on a large-page boundary (so
// that large pages can back all of it); null when the system has no memory for it.
char* MapPixels(size_t size, int value)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t length = RoundUp(size, page);
    void* raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    // Keep the aligned part and give back what lies before and after it.
    const uintptr_t rawStart = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t rawEnd = rawStart + length + kLargePage;
    const uintptr_t start = RoundUp(rawStart, kLargePage);
    if (start > rawStart) {
        munmap(raw, start - rawStart);
    }
    if (rawEnd > start + length) {
        munmap(reinterpret_cast<void*>(start + length), rawEnd - (start + length));
    }
    char* pixels = reinterpret_cast<char*>(start);
    // A request the system may ignore (large pages switched off): 4 KB pages then back it.
    madvise(pixels, length, MADV_HUGEPAGE);
    // The kernel clears every page it puts in place, and that clearing is most of what a fresh
    // image costs; it runs on the thread whose request brings the page in. So the pages are
    // brought in, and filled, a run of large pages per band on the image library's threads. An
    // older kernel without the populate request brings them in as the fill first writes them.
    // Only a plain lack of memory is a failure.
    const int runs = static_cast<int>((length + kLargePage - 1) / kLargePage);
    std::atomic<bool> outOfMemory{false};
    ipl_detail::ForEachRowBand(runs, static_cast<int>(kLargePage), [&](int first, int end) {
        const uintptr_t from = static_cast<uintptr_t>(first) * kLargePage;
        const uintptr_t to = std::min<uintptr_t>(static_cast<uintptr_t>(end) * kLargePage, length);
        if (madvise(pixels + from, to - from, MADV_POPULATE_WRITE) != 0 && errno == ENOMEM) {
            outOfMemory = true;
            return;
        }
        // A fresh mapping reads as zero already.
        if (value != 0 && from < size) {
            std::memset(pixels + from, value, std::min<uintptr_t>(to, size) - from);
        }
    });
    if (outOfMemory) {
        munmap(pixels, length);
        return nullptr;
    }
    return pixels;
}

// Pixels of size bytes, every byte `value`; null when there is no memory for them.
char* AllocatePixels(long long size, int value)
{
    if (IsMapped(size)) {
        return MapPixels(static_cast<size_t>(size), value);
    }
    char* pixels = new (std::nothrow) char[static_cast<size_t>(size)];
    if (pixels != nullptr) {
        std::memset(pixels, value, static_cast<size_t>(size));
    }
    return pixels;
}

void FreePixels(char* pixels, long long size)
{
    if (pixels == nullptr) {
        return;
    }
    if (IsMapped(size)) {
        munmap(pixels, static_cast<size_t>(size));
    } else {
        delete[] pixels;
    }
}

void CopyCode(char (&field)[4], const char* text)
{
    // Up to four characters; a four-letter code such as "RGBA" fills the field without a zero.
    std::memset(field, 0, sizeof field);
    for (size_t i = 0; text != nullptr && i < sizeof field && text[i] != '\0'; ++i) {
        field[i] = text[i];
    }
}

// Pointer to the first byte of pixel (x, y), or null when it lies outside the image.
char* PixelAt(IplImage* image, int x, int y)
{
    if (!ipl_detail::HasPixels(image) || x < 0 || y < 0 || x >= image->width || y >= image->height) {
        return nullptr;
    }
    return image->imageData + static_cast<long long>(y) * image->widthStep +
           static_cast<long long>(x) * image->nChannels;
}

} // namespace

IplImage* iplCreateImageHeader(int nChannels, int alphaChannel, int depth, const char* colorModel,
                               const char* channelSeq, int dataOrder, int origin, int align, int width, int height,
                               IplROI* roi)
{
    // Only the layout the program uses exists here: 8-bit, interleaved, top-left origin, rows
    // aligned to 4 bytes.
    if (nChannels < 1 || nChannels > 4 || alphaChannel < 0 || alphaChannel > nChannels || depth != IPL_DEPTH_8U ||
        dataOrder != IPL_DATA_ORDER_PIXEL || origin != IPL_ORIGIN_TL || align != IPL_ALIGN_4BYTES || width < 0 ||
        height < 0) {
        return nullptr;
    }
    const long long step = (static_cast<long long>(width) * nChannels + 3) / 4 * 4;
    if (step * height > INT_MAX) {
        return nullptr;
    }
    auto* image = new (std::nothrow) IplImage;
    if (image == nullptr) {
        return nullptr;
    }
    image->nChannels = nChannels;
    image->alphaChannel = alphaChannel;
    image->depth = depth;
    CopyCode(image->colorModel, colorModel);
    CopyCode(image->channelSeq, channelSeq);
    image->dataOrder = dataOrder;
    image->origin = origin;
    image->align = align;
    image->width = width;
    image->height = height;
    image->roi = roi;
    image->widthStep = static_cast<int>(step);
    return image;
}

void iplAllocateImage(IplImage* image, int doFill, int fillValue)
{
    if (image == nullptr) {
        return;
    }
    iplDeallocateImage(image);
    const long long size = static_cast<long long>(image->widthStep) * image->height;
    if (size <= 0 || size > INT_MAX) {
        return;
    }
    // Without a fill the image starts black rather than undefined.
    image->imageData = AllocatePixels(size, doFill ? (fillValue & 0xFF) : 0);
    if (image->imageData == nullptr) {
        return;
    }
    image->imageSize = static_cast<int>(size);
}

void iplSetBorderMode(IplImage* image, int mode, int sides, int constVal)
{
    if (image == nullptr) {
        return;
    }
    const int sideBits[4] = {IPL_SIDE_TOP, IPL_SIDE_BOTTOM, IPL_SIDE_LEFT, IPL_SIDE_RIGHT};
    for (int i = 0; i < 4; ++i) {
        if ((sides & sideBits[i]) != 0) {
            image->borderMode[i] = mode;
            image->borderConst[i] = constVal;
        }
    }
}

void iplDeallocateImage(IplImage* image)
{
    if (image == nullptr) {
        return;
    }
    // The size chooses how the pixels were allocated; only iplAllocateImage sets it.
    FreePixels(image->imageData, image->imageSize);
    image->imageData = nullptr;
    image->imageSize = 0;
}

void iplDeallocate(IplImage* image, int flag)
{
    if (image == nullptr) {
        return;
    }
    // The region is never owned by the image (one region may be attached to several images at
    // once), so releasing "the region" only detaches it.
    if ((flag & IPL_IMAGE_ROI) != 0) {
        image->roi = nullptr;
    }
    if ((flag & IPL_IMAGE_DATA) != 0) {
        iplDeallocateImage(image);
    }
    // The record owns its pixels: freeing the record frees them as well.
    if ((flag & IPL_IMAGE_HEADER) != 0) {
        iplDeallocateImage(image);
        delete image;
    }
}

IplROI* iplCreateROI(int coi, int xOffset, int yOffset, int width, int height)
{
    auto* roi = new (std::nothrow) IplROI;
    iplSetROI(roi, coi, xOffset, yOffset, width, height);
    return roi;
}

void iplSetROI(IplROI* roi, int coi, int xOffset, int yOffset, int width, int height)
{
    if (roi == nullptr) {
        return;
    }
    roi->coi = coi;
    roi->xOffset = xOffset;
    roi->yOffset = yOffset;
    roi->width = width;
    roi->height = height;
}

void iplDeleteROI(IplROI* roi)
{
    delete roi;
}

void iplGetPixel(IplImage* image, int x, int y, void* pixel)
{
    const char* at = PixelAt(image, x, y);
    if (at != nullptr && pixel != nullptr) {
        std::memcpy(pixel, at, static_cast<size_t>(image->nChannels));
    }
}

void iplPutPixel(IplImage* image, int x, int y, void* pixel)
{
    char* at = PixelAt(image, x, y);
    if (at != nullptr && pixel != nullptr) {
        std::memcpy(at, pixel, static_cast<size_t>(image->nChannels));
    }
}
