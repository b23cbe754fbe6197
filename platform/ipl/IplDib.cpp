// An image as a bottom-up 24-bit device-independent bitmap.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

using namespace ipl_detail;

void iplConvertToDIBSep(IplImage* image, BITMAPINFOHEADER* dib, char* dibData, int /*dither*/,
                        int /*paletteConversion*/)
{
    const cv::Mat region = RegionMat(image);
    if (region.empty() || dib == nullptr) {
        return;
    }
    const int width = region.cols;
    const int height = region.rows;
    const int rowLength = (width * 3 + 3) / 4 * 4;
    *dib = BITMAPINFOHEADER{};
    dib->biSize = sizeof(BITMAPINFOHEADER);
    dib->biWidth = width;
    dib->biHeight = height; // positive: the rows are stored from the bottom
    dib->biPlanes = 1;
    dib->biBitCount = 24;
    dib->biCompression = BI_RGB;
    dib->biSizeImage = static_cast<DWORD>(rowLength) * static_cast<DWORD>(height);
    if (dibData == nullptr) {
        return;
    }
    // Blue, green, red from bytes 0, 1, 2 (a gray level into all three), then the rows turned over.
    cv::Mat rows(height, width, CV_8UC3, dibData, static_cast<size_t>(rowLength));
    switch (region.channels()) {
    case 4:
        cv::cvtColor(region, rows, cv::COLOR_BGRA2BGR);
        break;
    case 3:
        region.copyTo(rows);
        break;
    default: {
        const int fromTo[6] = {0, 0, 0, 1, 0, 2};
        cv::mixChannels(&region, 1, &rows, 1, fromTo, 3);
        break;
    }
    }
    cv::flip(rows, rows, 0);
    for (int y = 0; y < height; ++y) {
        std::memset(rows.ptr(y) + width * 3, 0, static_cast<size_t>(rowLength - width * 3));
    }
}
