// Image files through OpenCV's codecs, copied into (or viewed from) ipl image records.
#include "platform/cv/ImageFile.h"

#include "platform/ipl/IplViews.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// The extension after the last dot of the file name (not of a folder), in lower case.
std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool IsWritableFormat(const std::string& ext)
{
    static const char* const known[] = {"jpg", "jpeg", "bmp", "png", "tif", "tiff"};
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return ext == k; });
}

// A new record holding a copy of a decoded 3-channel picture, or null when none can be made.
IplImage* RecordFromMat(const cv::Mat& decoded)
{
    IplImage* image = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL,
                                           IPL_ORIGIN_TL, IPL_ALIGN_4BYTES, decoded.cols, decoded.rows);
    if (image == nullptr) {
        return nullptr;
    }
    iplAllocateImage(image, 0, 0);
    if (image->imageData == nullptr) {
        cvReleaseImage(&image);
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(decoded.cols) * 3;
    for (int y = 0; y < decoded.rows; ++y) {
        std::memcpy(image->imageData + static_cast<size_t>(y) * image->widthStep, decoded.ptr(y), rowBytes);
    }
    return image;
}

}  // namespace

IplImage* cvLoadImage(const char* path, int iscolor)
{
    if (path == nullptr || iscolor != 1) {
        return nullptr;
    }
    try {
        // Rows stay in the order the file stores them, whatever orientation tag it carries, so
        // that a picture decodes to the same rows as through the plug-ins.
        const cv::Mat decoded = cv::imread(path, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        if (decoded.empty() || decoded.type() != CV_8UC3) {
            return nullptr;
        }
        return RecordFromMat(decoded);
    } catch (...) {
        // OpenCV's own exceptions and a failed allocation alike mean the file could not be loaded.
        return nullptr;
    }
}

int cvSaveImage(const char* path, const IplImage* image)
{
    if (path == nullptr || !IsWritableFormat(LowerExtension(path)) || image == nullptr ||
        (image->nChannels != 3 && image->nChannels != 4)) {
        return 0;
    }
    try {
        const cv::Mat region = ipl_detail::RegionMat(image);
        if (region.empty()) {
            return 0;
        }
        cv::Mat bgr = region;
        if (region.channels() == 4) {
            cv::cvtColor(region, bgr, cv::COLOR_BGRA2BGR);
        }
        return cv::imwrite(path, bgr) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void cvReleaseImage(IplImage** image)
{
    if (image == nullptr || *image == nullptr) {
        return;
    }
    iplDeallocate(*image, IPL_IMAGE_HEADER | IPL_IMAGE_DATA);
    *image = nullptr;
}
