#pragma once
// Small images for the image-library tests.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplImagePtr.h"

#include <cstddef>
#include <vector>

// An image the way the program makes them: RGBA (4 channels, alpha 4) or gray (1 channel),
// replicate border, every byte `fill`. Three channels give the loader's BGR layout.
inline IplImagePtr MakeImage(int channels, int width, int height, int fill = 255)
{
    const char* model = channels == 1 ? "GRAY" : channels == 3 ? "RGB" : "RGBA";
    const char* seq = channels == 1 ? "GRAY" : channels == 3 ? "BGR" : "BGRA";
    IplImagePtr image(iplCreateImageHeader(channels, channels == 4 ? 4 : 0, IPL_DEPTH_8U, model, seq,
                                           IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_TL, IPL_ALIGN_4BYTES, width, height));
    iplAllocateImage(image.get(), 1, fill);
    iplSetBorderMode(image.get(), IPL_BORDER_REPLICATE, IPL_SIDE_ALL, 0);
    return image;
}

inline unsigned char* At(IplImage* image, int x, int y, int c = 0)
{
    return reinterpret_cast<unsigned char*>(image->imageData) + y * image->widthStep + x * image->nChannels + c;
}

// A gray image whose rows are given top to bottom.
inline IplImagePtr GrayFrom(const std::vector<std::vector<int>>& rows)
{
    IplImagePtr image = MakeImage(1, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 0);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            *At(image.get(), static_cast<int>(x), static_cast<int>(y)) = static_cast<unsigned char>(rows[y][x]);
        }
    }
    return image;
}

// The rows of a gray image (or of channel c), top to bottom.
inline std::vector<std::vector<int>> RowsOf(IplImage* image, int c = 0)
{
    std::vector<std::vector<int>> rows(static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            rows[static_cast<size_t>(y)].push_back(*At(image, x, y, c));
        }
    }
    return rows;
}
