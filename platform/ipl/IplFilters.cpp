// 3 by 3 neighbourhood filters: median, mean, sharpen, dilate, erode.
//
// Each reads src's region and writes dst's region, trimmed to their common size. The region is
// treated as the whole picture: a neighbour outside it is taken from src's border settings
// (replicate: the nearest pixel of the region; constant: the side's constant). The work is done on
// a padded copy, so src and dst may be the same image. The colour channels are filtered; an alpha
// channel is carried over from src unchanged.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

using namespace ipl_detail;

namespace {

// pixels with one more pixel on every side, made from image's border settings.
cv::Mat Padded(const IplImage* image, const cv::Mat& pixels)
{
    cv::Mat out;
    cv::copyMakeBorder(pixels, out, 1, 1, 1, 1, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
    cv::Mat sides[4] = {out.row(0), out.row(out.rows - 1), out.col(0), out.col(out.cols - 1)};
    for (int i = 0; i < 4; ++i) {
        if (image->borderMode[i] == IPL_BORDER_CONSTANT) {
            sides[i].setTo(cv::Scalar::all(image->borderConst[i]));
        }
    }
    return out;
}

cv::Mat Inner(const cv::Mat& padded)
{
    return padded(cv::Rect(1, 1, padded.cols - 2, padded.rows - 2));
}

// A new image of the padded one's inner size: every byte is op(n) where n holds the byte's 3x3
// neighbourhood in the same channel, row by row (n[4] is the byte itself).
template <class Op>
cv::Mat EachNeighbourhood(const cv::Mat& padded, Op op)
{
    const int cn = padded.channels();
    cv::Mat out(padded.rows - 2, padded.cols - 2, padded.type());
    for (int y = 0; y < out.rows; ++y) {
        const uchar* rows[3] = {padded.ptr(y), padded.ptr(y + 1), padded.ptr(y + 2)};
        uchar* o = out.ptr(y);
        for (int i = 0; i < out.cols * cn; ++i) {
            int n[9];
            for (int r = 0; r < 3; ++r) {
                for (int k = 0; k < 3; ++k) {
                    n[r * 3 + k] = rows[r][i + k * cn];
                }
            }
            o[i] = static_cast<uchar>(op(n));
        }
    }
    return out;
}

// Puts src's alpha channel (when it has one) back over the filtered pixels.
void KeepAlpha(const IplImage* src, const cv::Mat& original, cv::Mat& filtered)
{
    const int alpha = AlphaIndex(src);
    if (alpha >= 0) {
        const int fromTo[2] = {alpha, alpha};
        cv::mixChannels(&original, 1, &filtered, 1, fromTo, 1);
    }
}

// Runs step (padded image -> filtered image) passes times from src's region into dst's.
template <class Step>
bool Filter(IplImage* src, IplImage* dst, int passes, Step step)
{
    RegionPair pair = CommonRegions(src, dst, true);
    if (pair.src.empty()) {
        return false;
    }
    // Each pass reads a padded copy, so the first pass needs no copy of its own.
    cv::Mat result = passes > 0 ? step(Padded(src, pair.src)) : pair.src.clone();
    for (int i = 1; i < passes; ++i) {
        result = step(Padded(src, result));
    }
    KeepAlpha(src, pair.src, result);
    result.copyTo(pair.dst);
    return true;
}

bool IsCentred3x3(int nCols, int nRows, int anchorX, int anchorY)
{
    return nCols == 3 && nRows == 3 && anchorX == 1 && anchorY == 1;
}

int Mean(const int n[9])
{
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        sum += n[i];
    }
    return (sum + 4) / 9; // rounded to nearest
}

// (1/8) * [-1 -1 -1; -1 16 -1; -1 -1 -1], rounded to nearest and saturated.
int Sharpen(const int n[9])
{
    int v = 16 * n[4];
    for (int i = 0; i < 9; ++i) {
        if (i != 4) {
            v -= n[i];
        }
    }
    return v < 0 ? 0 : std::min(255, (v + 4) / 8);
}

} // namespace

void iplMedianFilter(IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY)
{
    if (!IsCentred3x3(nCols, nRows, anchorX, anchorY)) {
        return;
    }
    // OpenCV's 3x3 median replicates the edges of the matrix it is given (a region is not read
    // past), which is the replicate border: between separate images it runs straight from src into
    // dst without a padded copy. Whole composites go this way.
    RegionPair pair = CommonRegions(src, dst, true);
    if (pair.src.empty()) {
        return;
    }
    const bool replicate = std::all_of(std::begin(src->borderMode), std::end(src->borderMode),
                                       [](int mode) { return mode == IPL_BORDER_REPLICATE; });
    if (replicate && !Overlaps(pair.src, pair.dst)) {
        cv::medianBlur(pair.src, pair.dst, 3);
        KeepAlpha(src, pair.src, pair.dst);
        return;
    }
    Filter(src, dst, 1, [](const cv::Mat& padded) {
        cv::Mat out;
        cv::medianBlur(padded, out, 3);
        return cv::Mat(Inner(out));
    });
}

void iplBlur(IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY)
{
    if (!IsCentred3x3(nCols, nRows, anchorX, anchorY)) {
        return;
    }
    Filter(src, dst, 1, [](const cv::Mat& padded) { return EachNeighbourhood(padded, Mean); });
}

int iplFixedFilter(IplImage* src, IplImage* dst, int filter)
{
    if (filter != IPL_SHARPEN) {
        return 0;
    }
    return Filter(src, dst, 1, [](const cv::Mat& padded) { return EachNeighbourhood(padded, Sharpen); }) ? 1 : 0;
}

void iplDilate(IplImage* src, IplImage* dst, int nIterations)
{
    Filter(src, dst, nIterations, [](const cv::Mat& padded) {
        cv::Mat out;
        cv::dilate(padded, out, cv::Mat());
        return cv::Mat(Inner(out));
    });
}

void iplErode(IplImage* src, IplImage* dst, int nIterations)
{
    Filter(src, dst, nIterations, [](const cv::Mat& padded) {
        cv::Mat out;
        cv::erode(padded, out, cv::Mat());
        return cv::Mat(Inner(out));
    });
}
