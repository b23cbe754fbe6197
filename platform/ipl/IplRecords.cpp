// Creating and releasing image records and regions, border settings, single pixels.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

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

}  // namespace

IplImage* iplCreateImageHeader(int nChannels, int alphaChannel, int depth, const char* colorModel,
                               const char* channelSeq, int dataOrder, int origin, int align,
                               int width, int height, IplROI* roi)
{
    // Only the layout the program uses exists here: 8-bit, interleaved, top-left origin, rows
    // aligned to 4 bytes.
    if (nChannels < 1 || nChannels > 4 || alphaChannel < 0 || alphaChannel > nChannels ||
        depth != IPL_DEPTH_8U || dataOrder != IPL_DATA_ORDER_PIXEL || origin != IPL_ORIGIN_TL ||
        align != IPL_ALIGN_4BYTES || width < 0 || height < 0) {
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
    image->imageData = new (std::nothrow) char[static_cast<size_t>(size)];
    if (image->imageData == nullptr) {
        return;
    }
    image->imageSize = static_cast<int>(size);
    // Without a fill the image starts black rather than undefined.
    std::memset(image->imageData, doFill ? (fillValue & 0xFF) : 0, static_cast<size_t>(size));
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
    delete[] image->imageData;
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
