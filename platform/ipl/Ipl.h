#pragma once
// Image records and pixel operations of the image-processing library the program was written
// against, implemented here on OpenCV (every operation works through a cv::Mat header over the
// same bytes). Only what the program calls is offered.
#include "platform/win/WinTypes.h"

constexpr int IPL_DEPTH_8U = 8;

constexpr int IPL_DATA_ORDER_PIXEL = 0;
constexpr int IPL_DATA_ORDER_PLANE = 1;
constexpr int IPL_ORIGIN_TL = 0;
constexpr int IPL_ORIGIN_BL = 1;
constexpr int IPL_ALIGN_4BYTES = 4;
constexpr int IPL_ALIGN_DWORD = IPL_ALIGN_4BYTES;

constexpr int IPL_BORDER_CONSTANT = 0;
constexpr int IPL_BORDER_REPLICATE = 1;
constexpr int IPL_SIDE_TOP = 1;
constexpr int IPL_SIDE_BOTTOM = 2;
constexpr int IPL_SIDE_LEFT = 4;
constexpr int IPL_SIDE_RIGHT = 8;
constexpr int IPL_SIDE_ALL = IPL_SIDE_TOP | IPL_SIDE_BOTTOM | IPL_SIDE_LEFT | IPL_SIDE_RIGHT;

constexpr int IPL_INTER_NN = 0;
constexpr int IPL_INTER_LINEAR = 1;
constexpr int IPL_INTER_CUBIC = 2;

constexpr int IPL_LUT_LOOKUP = 0;
constexpr int IPL_LUT_INTER = 1;

// Fixed 3x3 filter: sharpen.
constexpr int IPL_SHARPEN = 10;

// iplDeallocate flags.
constexpr int IPL_IMAGE_HEADER = 1;
constexpr int IPL_IMAGE_DATA = 2;
constexpr int IPL_IMAGE_ROI = 4;
constexpr int IPL_IMAGE_ALL = IPL_IMAGE_HEADER | IPL_IMAGE_DATA | IPL_IMAGE_ROI;

// A rectangular region of interest; coi is the channel of interest (0: all channels).
struct IplROI {
    int coi = 0;
    int xOffset = 0;
    int yOffset = 0;
    int width = 0;
    int height = 0;
};

struct IplImage {
    int nSize = sizeof(IplImage);
    int nChannels = 0;
    int alphaChannel = 0;
    int depth = IPL_DEPTH_8U;
    char colorModel[4] = {};
    char channelSeq[4] = {};
    int dataOrder = IPL_DATA_ORDER_PIXEL;
    int origin = IPL_ORIGIN_TL;
    int align = IPL_ALIGN_4BYTES;
    int width = 0;
    int height = 0;
    IplROI* roi = nullptr;     // not owned; limits every operation to roi ∩ image
    int imageSize = 0;         // bytes of imageData
    char* imageData = nullptr; // owned by the image once allocated
    int widthStep = 0;         // bytes per row, a multiple of align
    int borderMode[4] = {};    // top, bottom, left, right
    int borderConst[4] = {};
};

// One look-up table: num keys, num - 1 values (interpolating) or counts (histogram).
struct IplLUT {
    int num = 0;
    int* key = nullptr;
    int* value = nullptr;
    int* factor = nullptr;
    int interpolateType = IPL_LUT_LOOKUP;
};

struct IplNoiseParam {
    unsigned int seed = 0;
    int mean = 0;
    int stDev = 0;
};

// Every operation tolerates null pointers and images without pixels by doing nothing, and none
// throws. An attached region makes an operation see only region ∩ image, as if that rectangle
// were the whole image (coordinates count from its corner, borders are its edges).

// Creation and release. Only 8-bit, pixel-order, top-left, 4-byte-aligned images of 1 to 4
// channels can be made; other layouts give null.
IplImage* iplCreateImageHeader(int nChannels, int alphaChannel, int depth, const char* colorModel,
                               const char* channelSeq, int dataOrder, int origin, int align, int width, int height,
                               IplROI* roi = nullptr);
void iplAllocateImage(IplImage* image, int doFill, int fillValue);
void iplSetBorderMode(IplImage* image, int mode, int sides, int constVal);
void iplDeallocateImage(IplImage* image); // pixels only
// IPL_IMAGE_DATA frees the pixels, IPL_IMAGE_HEADER frees the record with its pixels,
// IPL_IMAGE_ROI detaches the region (regions are never owned by an image).
void iplDeallocate(IplImage* image, int flag);

IplROI* iplCreateROI(int coi, int xOffset, int yOffset, int width, int height);
void iplSetROI(IplROI* roi, int coi, int xOffset, int yOffset, int width, int height);
void iplDeleteROI(IplROI* roi);

// Copying and filling. A copy covers the common size of the two regions; with differing channel
// counts the first channels of each pixel are copied (3-channel src into RGBA: B, G, R into bytes
// 0, 1, 2, dst's alpha kept).
void iplCopy(IplImage* src, IplImage* dst);
IplImage* iplCloneImage(const IplImage* src); // same size, settings, all pixels; no region
void iplSet(IplImage* image, int fillValue);

// Geometry (equal channel counts): coeffs is [[a, b, tx], [c, d, ty]], src(x, y) lands at
// dst(a x + b y + tx, c x + d y + ty); with the identity and integer shifts the pixels move
// exactly, and destination pixels that receive nothing stay unchanged.
void iplWarpAffine(IplImage* src, IplImage* dst, const double coeffs[2][3], int interpolate);
// src's region scaled to fill dst's region; the factors (dst/src sizes) must be positive.
void iplResize(IplImage* src, IplImage* dst, int xDst, int xSrc, int yDst, int ySrc, int interpolate);

// 3 by 3 neighbourhood filters (centred masks only) from src's region into dst's region (common
// size, equal channel counts), reading outside the region through src's border settings. src may
// be dst. Colour channels are filtered; an alpha channel is copied from src. The blur rounds the
// mean to nearest; IPL_SHARPEN is (1/8) [-1 -1 -1; -1 16 -1; -1 -1 -1] rounded and saturated.
void iplMedianFilter(IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY);
void iplBlur(IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY);
int iplFixedFilter(IplImage* src, IplImage* dst, int filter); // 1 done, 0 not
void iplDilate(IplImage* src, IplImage* dst, int nIterations);
void iplErode(IplImage* src, IplImage* dst, int nIterations);

// Adds rounded N(mean, stDev) noise, saturated, to the colour channels of the region. The
// generator restarts from the seed on every call, so equal calls add equal noise.
void iplNoiseGaussianInit(IplNoiseParam* param, unsigned int seed, int mean, int stDev);
void iplNoiseImage(IplImage* image, const IplNoiseParam* param);

// Tables: lut is a list of one table per colour channel (a gray plane takes one). Bin k spans
// levels key[k] to key[k+1] - 1: a stretch maps them to value[k] (IPL_LUT_INTER moves linearly
// toward value[k+1]), levels outside every bin keep their value; a histogram overwrites value[k]
// with the number of region pixels in bin k.
void iplContrastStretch(IplImage* src, IplImage* dst, IplLUT** lut);
void iplComputeHisto(IplImage* src, IplLUT** lut);

// One pixel: nChannels bytes in channel order; (x, y) counts from the image's top-left corner
// whatever region is attached, and a pixel outside the image is neither read nor written.
void iplGetPixel(IplImage* image, int x, int y, void* pixel);
void iplPutPixel(IplImage* image, int x, int y, void* pixel);

// The image (its region) as a bottom-up 24-bit DIB: fills the header and writes rows of B, G, R
// (a gray level into all three) padded to 4 bytes with zeros into dibData.
void iplConvertToDIBSep(IplImage* image, BITMAPINFOHEADER* dib, char* dibData, int dither, int paletteConversion);
