/*
 * Builds cv::Mat views over the bytes of IplImage buffers, narrowed to each image's region of
 * interest clipped to the image, and splits row work across OpenCV's worker threads. HasPixels
 * gates every view: WholeMat, WorkRect, RegionMat and CommonRegions return empty results for
 * images it rejects. RegionMat and CommonRegions cut their views out of WholeMat using WorkRect.
 * ForEachRowBand sizes bands by sample count and hands them to ParallelFor, which in the thread
 * sanitizer build wraps the body so the sanitizer sees the ordering around the loop.
 */
#include "platform/ipl/IplViews.h"

#include <algorithm>

#if defined(__SANITIZE_THREAD__)
#define OSTREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSTREL_THREAD_SANITIZER 1
#endif
#endif
#if defined(OSTREL_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace ipl_detail {

#if defined(OSTREL_THREAD_SANITIZER)
namespace {

// A loop body that acquires the loop's start before it reads anything of the loop, and releases
// its part's end when done. Both are addresses of this object, one per loop.
class OrderedLoopBody final : public cv::ParallelLoopBody {
public:
    // The body is held by reference, so the wrapper must not outlive the caller's function object;
    // ParallelFor keeps both alive on its stack for the whole loop.
    explicit OrderedLoopBody(const std::function<void(const cv::Range&)>& body) : m_body(body) {}

    void operator()(const cv::Range& range) const override
    {
        // Pairs with the release of m_start before the loop, so each part is seen to follow
        // everything the caller did before ParallelFor.
        __tsan_acquire(const_cast<char*>(&m_start));
        m_body(range);
        // Pairs with the acquire of m_end after the loop, so whatever each part wrote is seen to
        // precede what the caller does next.
        __tsan_release(const_cast<char*>(&m_end));
    }

    // Only the addresses of these two bytes matter as synchronisation tokens; their values are not
    // read.
    char m_start = 0;
    char m_end = 0;

private:
    const std::function<void(const cv::Range&)>& m_body;
};

} // namespace
#endif

void ParallelFor(const cv::Range& range, const std::function<void(const cv::Range&)>& body, double nstripes)
{
#if defined(OSTREL_THREAD_SANITIZER)
    OrderedLoopBody ordered(body);
    // Released before parallel_for_ hands out any part, so every acquire in operator() orders
    // after this point.
    __tsan_release(&ordered.m_start);
    cv::parallel_for_(range, ordered, nstripes);
    // parallel_for_ returns once all parts have finished; acquiring m_end here joins the release
    // made by every part.
    __tsan_acquire(&ordered.m_end);
#else
    cv::parallel_for_(range, body, nstripes);
#endif
}

bool HasPixels(const IplImage* image)
{
    // Each row step must hold width * nChannels bytes, so a Mat over the buffer stays within each
    // row; for example width 10 with 3 channels needs widthStep of at least 30.
    return image != nullptr && image->imageData != nullptr && image->depth == IPL_DEPTH_8U &&
           image->nChannels >= 1 && image->nChannels <= 4 && image->width > 0 && image->height > 0 &&
           image->widthStep >= image->width * image->nChannels;
}

cv::Mat WholeMat(const IplImage* image)
{
    if (!HasPixels(image)) {
        return {};
    }
    // Using widthStep as the step addresses padded rows correctly, for example width 10, 3
    // channels and widthStep 32; the Mat shares the image's bytes.
    return cv::Mat(image->height, image->width, CV_8UC(image->nChannels), image->imageData,
                   static_cast<size_t>(image->widthStep));
}

cv::Rect WorkRect(const IplImage* image)
{
    if (!HasPixels(image)) {
        return {};
    }
    const cv::Rect whole(0, 0, image->width, image->height);
    const IplROI* roi = image->roi;
    if (roi == nullptr) {
        return whole;
    }
    // A region with no area yields an empty rectangle rather than the whole image.
    if (roi->width <= 0 || roi->height <= 0) {
        return {};
    }
    // Clip in 64 bits so that no offset plus size can overflow.
    const long long x0 = std::max<long long>(roi->xOffset, 0);
    const long long y0 = std::max<long long>(roi->yOffset, 0);
    // Example: xOffset -5 and width 20 on a 10-pixel-wide image give x0 0 and x1 min(15, 10) = 10,
    // so the work width is 10.
    const long long x1 = std::min<long long>(static_cast<long long>(roi->xOffset) + roi->width, image->width);
    const long long y1 = std::min<long long>(static_cast<long long>(roi->yOffset) + roi->height, image->height);
    // A region wholly off the image ends here; for example xOffset 12 on width 10 gives x0 12 and
    // x1 10.
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    return cv::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                    static_cast<int>(y1 - y0));
}

cv::Mat RegionMat(const IplImage* image)
{
    const cv::Rect rect = WorkRect(image);
    if (rect.empty()) {
        return {};
    }
    // The rectangle is already clipped inside the image, and a non-empty one implies HasPixels
    // held, so WholeMat is not empty here.
    return WholeMat(image)(rect);
}

RegionPair CommonRegions(const IplImage* src, IplImage* dst, bool sameChannels)
{
    // When sameChannels is false the channel counts may differ, so the two views can have
    // different element sizes.
    if (!HasPixels(src) || !HasPixels(dst) || (sameChannels && src->nChannels != dst->nChannels)) {
        return {};
    }
    const cv::Rect s = WorkRect(src);
    const cv::Rect d = WorkRect(dst);
    // Both views take the smaller width and height from each region's top-left corner; regions of
    // 100x50 and 80x60 both become 80x50.
    const int w = std::min(s.width, d.width);
    const int h = std::min(s.height, d.height);
    if (w <= 0 || h <= 0) {
        return {};
    }
    return {WholeMat(src)(cv::Rect(s.x, s.y, w, h)), WholeMat(dst)(cv::Rect(d.x, d.y, w, h))};
}

bool Overlaps(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || b.empty()) {
        return false;
    }
    // One byte past the last pixel of the last row; the test compares whole byte spans, so views
    // interleaving rows of one buffer count as overlapping even without a shared pixel.
    const uchar* aEnd = a.ptr(a.rows - 1) + a.cols * a.elemSize();
    const uchar* bEnd = b.ptr(b.rows - 1) + b.cols * b.elemSize();
    return a.ptr() < bEnd && b.ptr() < aEnd;
}

void ForEachRowBand(int rows, int cols, const std::function<void(int, int)>& body)
{
    if (rows <= 0 || cols <= 0) {
        return;
    }
    // About a quarter of a million samples a band: large enough that starting it costs little,
    // small enough that a 12-megapixel plane gives every thread several bands.
    constexpr long long kSamplesPerBand = 1 << 18;
    const long long samples = static_cast<long long>(rows) * cols;
    // Bands = ceil(samples / 2^18), at least 1 and at most one per row; a 3000x4000 plane
    // (12,000,000 samples) gives 46 bands.
    const long long bands = std::clamp((samples + kSamplesPerBand - 1) / kSamplesPerBand, 1LL,
                                       static_cast<long long>(rows));
    if (bands == 1) {
        // Small planes run on the calling thread without any parallel dispatch.
        body(0, rows);
        return;
    }
    ParallelFor(cv::Range(0, static_cast<int>(bands)), [&](const cv::Range& range) {
        // Band k spans rows*k/bands to rows*(k+1)/bands in 64 bits. Consecutive bounds meet, so
        // every row is covered once even when a range merges several bands; with 3000 rows and 46
        // bands, band 1 covers 65 to 130.
        const int y0 = static_cast<int>(rows * static_cast<long long>(range.start) / bands);
        const int y1 = static_cast<int>(rows * static_cast<long long>(range.end) / bands);
        body(y0, y1);
    });
}

int AlphaIndex(const IplImage* image)
{
    // alphaChannel counts from 1; values below 1 or above nChannels mean no alpha channel.
    if (image == nullptr || image->alphaChannel < 1 || image->alphaChannel > image->nChannels) {
        return -1;
    }
    // Converts to a 0-based index; alphaChannel 4 in a 4-channel image gives 3.
    return image->alphaChannel - 1;
}

} // namespace ipl_detail
