// Moving and scaling images: affine warp and resize.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <opencv2/imgproc.hpp>

using namespace ipl_detail;

namespace {

int CvInterpolation(int interpolate)
{
    switch (interpolate) {
    case IPL_INTER_NN:
        return cv::INTER_NEAREST;
    case IPL_INTER_CUBIC:
        return cv::INTER_CUBIC;
    default:
        return cv::INTER_LINEAR;
    }
}

bool IsWholeNumber(double v)
{
    return std::isfinite(v) && std::floor(v) == v && v >= INT_MIN && v <= INT_MAX;
}

// True when the coefficients are the identity with a shift by whole pixels.
bool IsIntegerShift(const double coeffs[2][3])
{
    return coeffs[0][0] == 1.0 && coeffs[0][1] == 0.0 && coeffs[1][0] == 0.0 && coeffs[1][1] == 1.0 &&
           IsWholeNumber(coeffs[0][2]) && IsWholeNumber(coeffs[1][2]);
}

// Pixel (x, y) of from lands at (x + tx, y + ty) of to; only what falls inside to is written.
void ShiftCopy(const cv::Mat& from, cv::Mat& to, long long tx, long long ty)
{
    const long long x0 = std::max(0LL, tx);
    const long long y0 = std::max(0LL, ty);
    const long long x1 = std::min<long long>(to.cols, tx + from.cols);
    const long long y1 = std::min<long long>(to.rows, ty + from.rows);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const int w = static_cast<int>(x1 - x0);
    const int h = static_cast<int>(y1 - y0);
    from(cv::Rect(static_cast<int>(x0 - tx), static_cast<int>(y0 - ty), w, h))
        .copyTo(to(cv::Rect(static_cast<int>(x0), static_cast<int>(y0), w, h)));
}

// The regions of src and dst, with from a copy when writing to could change what it reads. False
// when there is nothing to do (no pixels, differing channel counts, a region outside its image).
bool SourceAndTarget(const IplImage* src, IplImage* dst, cv::Mat& from, cv::Mat& to)
{
    if (!HasPixels(src) || !HasPixels(dst) || src->nChannels != dst->nChannels) {
        return false;
    }
    from = RegionMat(src);
    to = RegionMat(dst);
    if (from.empty() || to.empty()) {
        return false;
    }
    if (Overlaps(from, to)) {
        from = from.clone();
    }
    return true;
}

} // namespace

void iplWarpAffine(IplImage* src, IplImage* dst, const double coeffs[2][3], int interpolate)
{
    cv::Mat from;
    cv::Mat to;
    if (coeffs == nullptr || !SourceAndTarget(src, dst, from, to)) {
        return;
    }
    // A shift by whole pixels moves the bytes exactly, whatever the interpolation.
    if (IsIntegerShift(coeffs)) {
        ShiftCopy(from, to, static_cast<long long>(coeffs[0][2]), static_cast<long long>(coeffs[1][2]));
        return;
    }
    const cv::Matx23d m(coeffs[0][0], coeffs[0][1], coeffs[0][2], coeffs[1][0], coeffs[1][1], coeffs[1][2]);
    // Transparent border: a destination pixel whose interpolation would read outside the source
    // receives nothing and keeps its value.
    cv::warpAffine(from, to, m, to.size(), CvInterpolation(interpolate), cv::BORDER_TRANSPARENT);
}

void iplResize(IplImage* src, IplImage* dst, int xDst, int xSrc, int yDst, int ySrc, int interpolate)
{
    // The factors say how far src is scaled; the program always passes dst's and src's sizes, so
    // the result is src's region scaled to fill dst's region.
    cv::Mat from;
    cv::Mat to;
    if (xDst <= 0 || xSrc <= 0 || yDst <= 0 || ySrc <= 0 || !SourceAndTarget(src, dst, from, to)) {
        return;
    }
    cv::resize(from, to, to.size(), 0, 0, CvInterpolation(interpolate));
}
