#pragma once
// cv::Mat headers over the bytes of an IplImage, limited to its region of interest. Every ipl
// operation works through these: a region makes the operation see just that rectangle (clipped to
// the image) as if it were the whole image.
#include "platform/ipl/Ipl.h"

#include <opencv2/core.hpp>

#include <functional>

namespace ipl_detail {

// True when the image has pixels in a layout these operations handle (8-bit, 1 to 4 channels).
bool HasPixels(const IplImage* image);

// The whole image as a matrix over its own bytes (no copy).
cv::Mat WholeMat(const IplImage* image);

// The rectangle the operations work on: region ∩ image, or the whole image without a region.
// Empty when the region lies outside the image or the image has no pixels.
cv::Rect WorkRect(const IplImage* image);

// WholeMat restricted to WorkRect (no copy).
cv::Mat RegionMat(const IplImage* image);

// The regions of src and dst trimmed to their common size, both anchored at their top-left
// corners. Both are empty when either image has no pixels or the channel counts differ and
// sameChannels is set.
struct RegionPair {
    cv::Mat src;
    cv::Mat dst;
};
RegionPair CommonRegions(const IplImage* src, IplImage* dst, bool sameChannels);

// True when the two matrices share any byte (so writing one may change what the other reads).
bool Overlaps(const cv::Mat& a, const cv::Mat& b);

// Index of the image's alpha channel, or -1 when it has none.
int AlphaIndex(const IplImage* image);

// cv::parallel_for_: runs body over parts of range, on the image library's worker threads. In the
// thread sanitizer build the sanitizer is also told what the loop orders, which the library does
// with atomics the sanitizer cannot see: what precedes the loop happens before every part, and
// every part before what follows the loop (parts are not ordered among themselves).
void ParallelFor(const cv::Range& range, const std::function<void(const cv::Range&)>& body, double nstripes = -1.);

// Runs body(firstRow, endRow) over bands that together cover rows 0 to rows - 1 once, on the
// image library's worker threads when the rows hold enough samples (cols per row) to be worth
// sharing out. Bands may run in any order and at the same time.
void ForEachRowBand(int rows, int cols, const std::function<void(int, int)>& body);

} // namespace ipl_detail
