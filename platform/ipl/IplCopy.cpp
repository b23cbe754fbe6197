// Copying, cloning and filling images.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace ipl_detail;

void iplCopy(IplImage* src, IplImage* dst)
{
    RegionPair pair = CommonRegions(src, dst, false);
    if (pair.src.empty()) {
        return;
    }
    const cv::Mat from = Overlaps(pair.src, pair.dst) ? pair.src.clone() : pair.src;
    // Different channel counts: the first channels of each pixel are copied and the destination's
    // remaining bytes (the alpha byte of an RGBA image filled from a 3-channel one) stay.
    const int n = std::min(src->nChannels, dst->nChannels);
    std::vector<int> fromTo;
    for (int c = 0; c < n; ++c) {
        fromTo.push_back(c);
        fromTo.push_back(c);
    }
    // Rows are independent: a large image is copied in bands of rows on the library's threads.
    ForEachRowBand(from.rows, from.cols * dst->nChannels, [&](int first, int end) {
        const cv::Mat part = from.rowRange(first, end);
        cv::Mat target = pair.dst.rowRange(first, end);
        if (src->nChannels == dst->nChannels) {
            part.copyTo(target);
        } else {
            cv::mixChannels(&part, 1, &target, 1, fromTo.data(), static_cast<size_t>(n));
        }
    });
}

IplImage* iplCloneImage(const IplImage* src)
{
    if (src == nullptr) {
        return nullptr;
    }
    // The clone is a whole image of its own: every pixel is copied whatever region the source
    // has, and the clone starts without a region (regions are attached by their owners for one
    // operation at a time and are never owned by an image).
    IplImage* clone = iplCreateImageHeader(src->nChannels, src->alphaChannel, src->depth, src->colorModel,
                                           src->channelSeq, src->dataOrder, src->origin, src->align, src->width,
                                           src->height);
    if (clone == nullptr) {
        return nullptr;
    }
    // Four-byte codes need not end in a zero byte, so they are copied whole.
    std::memcpy(clone->colorModel, src->colorModel, sizeof clone->colorModel);
    std::memcpy(clone->channelSeq, src->channelSeq, sizeof clone->channelSeq);
    std::copy(std::begin(src->borderMode), std::end(src->borderMode), clone->borderMode);
    std::copy(std::begin(src->borderConst), std::end(src->borderConst), clone->borderConst);
    if (src->imageData != nullptr) {
        iplAllocateImage(clone, 0, 0);
        if (clone->imageData == nullptr) {
            iplDeallocate(clone, IPL_IMAGE_ALL);
            return nullptr;
        }
        // Byte for byte, padding included; a large image in blocks on the library's threads.
        const size_t size = static_cast<size_t>(std::min(clone->imageSize, src->imageSize));
        constexpr size_t kBlock = 1 << 16;
        const int blocks = static_cast<int>((size + kBlock - 1) / kBlock);
        ForEachRowBand(blocks, static_cast<int>(kBlock), [&](int first, int end) {
            const size_t from = static_cast<size_t>(first) * kBlock;
            const size_t to = std::min(static_cast<size_t>(end) * kBlock, size);
            std::memcpy(clone->imageData + from, src->imageData + from, to - from);
        });
    }
    return clone;
}

void iplSet(IplImage* image, int fillValue)
{
    cv::Mat region = RegionMat(image);
    if (!region.empty()) {
        region.setTo(cv::Scalar::all(fillValue & 0xFF));
    }
}
