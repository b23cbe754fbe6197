// The detector against a plain transcription of what it computes: every response from its own box
// sums, every maximum and fit evaluated where it is needed, in the same float and double
// arithmetic. Whatever the detector does to be fast (integral rows kept in a ring, several columns
// at once, bands of rows on several threads), its keypoints must be these, bit for bit and in this
// order, on photo-sized planes.
#include "platform/cv/Surf.h"
#include "platform/ipl/IplTestImages.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Sums of rectangles of a plane, from an integral image in 64 bits.
class BoxSums {
public:
    // The table has an extra leading row and column of zeros, so At(y, x) holds the sum of every
    // pixel above row y and left of column x. Sum therefore needs no special case at the top or
    // left edge. The sums are 64-bit: a 4000 x 3000 plane of 255s already sums to about 3.1e9,
    // which is past 32 bits.
    explicit BoxSums(const cv::Mat& plane) : m_width(plane.cols), m_sums((plane.rows + 1) * (plane.cols + 1), 0)
    {
        for (int y = 0; y < plane.rows; ++y) {
            std::int64_t running = 0;
            for (int x = 0; x < plane.cols; ++x) {
                running += plane.at<std::uint8_t>(y, x);
                // Each entry adds the running sum of row y up to column x to the entry directly
                // above it, which already covers every earlier row.
                At(y + 1, x + 1) = At(y, x + 1) + running;
            }
        }
    }

    // Pixels x0 .. x1 by y0 .. y1, all inclusive.
    std::int64_t Sum(int x0, int y0, int x1, int y1) const
    {
        // Uses the four-corner rule on the padded table, so the caller must keep 0 <= x0 <= x1 <
        // width and the same for y, since nothing is checked. For example, Sum(2, 3, 4, 5) reads
        // At(6, 5) - At(6, 2) - At(3, 5) + At(3, 2).
        return At(y1 + 1, x1 + 1) - At(y1 + 1, x0) - At(y0, x1 + 1) + At(y0, x0);
    }

private:
    // The table is row-major with width + 1 entries per row. The size_t cast keeps the index
    // product from overflowing int on large planes.
    std::int64_t& At(int y, int x) { return m_sums[static_cast<size_t>(y) * (m_width + 1) + x]; }
    std::int64_t At(int y, int x) const { return m_sums[static_cast<size_t>(y) * (m_width + 1) + x]; }

    int m_width;
    std::vector<std::int64_t> m_sums;
};

// Mean-normalised box responses of one filter: the second derivative across columns, the one
// across rows, and the mixed one.
struct Responses {
    float dxx;
    float dyy;
    float dxy;
};

// The responses of the filter of lobe L centred on (x, y): each lobe's mean, in float.
Responses ResponsesAt(const BoxSums& sums, int L, int x, int y)
{
    // L is always odd here (see lobe in ReferenceKeypoints), so h is exact. The middle lobe spans
    // x - h .. x + h, which is L pixels, and the whole box spans 3L. For L = 3, a 9 x 5 outer box
    // minus three times its 3 x 5 middle weights the side lobes +1 and the middle -2.
    const int h = (L - 1) / 2;
    // The lobe area L(2L - 1) and the square area L*L are formed in float and applied as
    // reciprocals. Multiplying by a float reciprocal can round differently from dividing, and the
    // test compares bits.
    const float lobeArea = static_cast<float>(L) * static_cast<float>(2 * L - 1);
    const float squareArea = static_cast<float>(L) * static_cast<float>(L);
    const std::int64_t xx = sums.Sum(x - L - h, y - L + 1, x + L + h, y + L - 1) -
                            3 * sums.Sum(x - h, y - L + 1, x + h, y + L - 1);
    const std::int64_t yy = sums.Sum(x - L + 1, y - L - h, x + L - 1, y + L + h) -
                            3 * sums.Sum(x - L + 1, y - h, x + L - 1, y + h);
    // Sums four L x L squares around the centre, skipping the centre's row and column. The
    // top-left and bottom-right squares count +1, the top-right and bottom-left -1.
    const std::int64_t xy = sums.Sum(x - L, y - L, x - 1, y - 1) + sums.Sum(x + 1, y + 1, x + L, y + L) -
                            sums.Sum(x + 1, y - L, x + L, y - 1) - sums.Sum(x - L, y + 1, x - 1, y + L);
    return {static_cast<float>(xx) * (1.0f / lobeArea), static_cast<float>(yy) * (1.0f / lobeArea),
            static_cast<float>(xy) * (1.0f / squareArea)};
}

float DeterminantAt(const BoxSums& sums, int L, int x, int y)
{
    const Responses r = ResponsesAt(sums, L, x, y);
    // Evaluated in float, left to right, with the mixed response weighted by 0.81 before it is
    // subtracted.
    return r.dxx * r.dyy - 0.81f * r.dxy * r.dxy;
}

// Sample indices at which a filter reaching `reach` pixels fits in `extent` pixels.
std::pair<int, int> Fitting(int extent, int reach, int step)
{
    // reach is the filter's half-width, so a sample at pixel p fits when reach <= p <= extent - 1
    // - reach. The function returns the first and last index i with i * step in that span, or the
    // empty pair {0, -1}. For example, extent 100, reach 19 and step 2 give {10, 40}, pixels 20 ..
    // 80. If step skips the whole span, first can exceed last; callers treat that as empty too.
    if (extent - 1 - reach < reach) {
        return {0, -1};
    }
    return {(reach + step - 1) / step, (extent - 1 - reach) / step};
}

bool Solve3(double a[3][3], double b[3], double d[3])
{
    // Gaussian elimination with partial pivoting, done in place: a and b are overwritten, and d
    // receives the solution of the original a d = b.
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
        // An exactly zero pivot means the system is singular, and the caller then drops the
        // candidate.
        if (a[pivot][col] == 0.0) {
            return false;
        }
        if (pivot != col) {
            for (int k = 0; k < 3; ++k) {
                std::swap(a[col][k], a[pivot][k]);
            }
            std::swap(b[col], b[pivot]);
        }
        for (int r = col + 1; r < 3; ++r) {
            const double f = a[r][col] / a[col][col];
            for (int k = col; k < 3; ++k) {
                a[r][k] -= f * a[col][k];
            }
            b[r] -= f * b[col];
        }
    }
    // Back substitution on the upper-triangular result, last unknown first.
    for (int r = 2; r >= 0; --r) {
        double v = b[r];
        for (int k = r + 1; k < 3; ++k) {
            v -= a[r][k] * d[k];
        }
        d[r] = v / a[r][r];
    }
    return true;
}

// The keypoints of a plane: octave by octave, then row, layer and column of the maximum.
std::vector<CvSURFPoint> ReferenceKeypoints(const cv::Mat& plane, const CvSURFParams& params)
{
    // Every response is rebuilt from these sums each time it is needed; nothing is kept between
    // candidates.
    const BoxSums sums(plane);
    const float threshold = static_cast<float>(params.hessianThreshold);
    std::vector<CvSURFPoint> found;
    for (int octave = 0; octave < params.nOctaves; ++octave) {
        const int step = 1 << octave;
        // Adds one layer below and one above the nOctaveLayers searched; those two serve only as
        // neighbours.
        const int layers = params.nOctaveLayers + 2;
        // For layer k of octave o the lobe is (2 << o)(k + 1) + 1: 3, 5, 7, 9 in octave 0 and 5,
        // 9, 13, 17 in octave 1. reach(k) adds (lobe - 1) / 2, the half-width of its widest box.
        auto lobe = [&](int k) { return (2 << octave) * (k + 1) + 1; };
        auto reach = [&](int k) { return lobe(k) + (lobe(k) - 1) / 2; };
        // Maxima lie where the third filter fits; larger layers must fit around them too.
        const auto [firstRow, lastRow] = Fitting(plane.rows, reach(2), step);
        const auto [firstCol, lastCol] = Fitting(plane.cols, reach(2), step);
        // An octave whose third filter fits nowhere ends the search, and later octaves are not
        // tried.
        if (lastRow < firstRow || lastCol < firstCol) {
            break;
        }
        // The bound on c is loose, because the fitting test below skips rows whose neighbours do
        // not fit. The loop order (row, then layer, then column) is the order in which keypoints
        // are listed.
        for (int c = 0; c * step < plane.rows; ++c) {
            for (int m = 1; m < layers - 1; ++m) {
                // Layer m + 1 is the largest of the three layers compared, so wherever it fits,
                // all three fit. Rows c - 1 .. c + 1 and columns j - 1 .. j + 1 must lie in its
                // range.
                const auto [aboveFirstRow, aboveLastRow] = Fitting(plane.rows, reach(m + 1), step);
                const auto [aboveFirstCol, aboveLastCol] = Fitting(plane.cols, reach(m + 1), step);
                if (c - 1 < aboveFirstRow || c + 1 > aboveLastRow) {
                    continue;
                }
                // D takes a layer offset s, a row offset r and an absolute column, and turns
                // sample indices into pixels by multiplying by step.
                auto D = [&](int s, int r, int j) {
                    return DeterminantAt(sums, lobe(m + s), j * step, (c + r) * step);
                };
                for (int j = aboveFirstCol + 1; j <= aboveLastCol - 1; ++j) {
                    const float v = D(0, 0, j);
                    // All comparisons are strict. A value not above the threshold disqualifies the
                    // candidate, and so does a tie with any of the 26 neighbours or a NaN.
                    bool maximum = v > threshold;
                    for (int s = -1; s <= 1 && maximum; ++s) {
                        for (int r = -1; r <= 1; ++r) {
                            for (int dj = -1; dj <= 1; ++dj) {
                                if ((s != 0 || r != 0 || dj != 0) && !(v > D(s, r, j + dj))) {
                                    maximum = false;
                                }
                            }
                        }
                    }
                    if (!maximum) {
                        continue;
                    }
                    // The fit runs in double. g is minus the gradient and h is the Hessian of D
                    // over (column, row, layer), both taken by central differences. Solving h d =
                    // g then gives the offset to the peak of the fitted quadratic.
                    auto N = [&](int s, int r, int dj) { return static_cast<double>(D(s, r, j + dj)); };
                    const double dv = N(0, 0, 0);
                    double g[3] = {-(N(0, 0, 1) - N(0, 0, -1)) / 2.0, -(N(0, 1, 0) - N(0, -1, 0)) / 2.0,
                                   -(N(1, 0, 0) - N(-1, 0, 0)) / 2.0};
                    const double xx = N(0, 0, 1) + N(0, 0, -1) - 2.0 * dv;
                    const double yy = N(0, 1, 0) + N(0, -1, 0) - 2.0 * dv;
                    const double ss = N(1, 0, 0) + N(-1, 0, 0) - 2.0 * dv;
                    const double xy = (N(0, 1, 1) - N(0, 1, -1) - N(0, -1, 1) + N(0, -1, -1)) / 4.0;
                    const double xs = (N(1, 0, 1) - N(1, 0, -1) - N(-1, 0, 1) + N(-1, 0, -1)) / 4.0;
                    const double ys = (N(1, 1, 0) - N(1, -1, 0) - N(-1, 1, 0) + N(-1, -1, 0)) / 4.0;
                    double h[3][3] = {{xx, xy, xs}, {xy, yy, ys}, {xs, ys, ss}};
                    double d[3] = {};
                    // Drops a candidate whose fitted peak lies more than one sample away on any
                    // axis. The negated <= also drops NaN offsets.
                    if (!Solve3(h, g, d) || !(std::fabs(d[0]) <= 1.0) || !(std::fabs(d[1]) <= 1.0) ||
                        !(std::fabs(d[2]) <= 1.0)) {
                        continue;
                    }
                    // The sign comes from the trace of the unrefined centre responses in float,
                    // not from the fit.
                    const Responses centre = ResponsesAt(sums, lobe(m), j * step, c * step);
                    const float trace = centre.dxx + centre.dyy;
                    CvSURFPoint point;
                    // Offsets are added in sample units and scaled to pixels in double, then
                    // rounded to float once. For example, j = 40, d[0] = 0.25 and step 2 give
                    // 80.5.
                    point.pt.x = static_cast<float>((j + d[0]) * step);
                    point.pt.y = static_cast<float>((c + d[1]) * step);
                    // The size is three times the lobe, shifted by the layer offset at three times
                    // the lobe spacing between layers (2 << octave). For octave 0, m = 1 and d[2]
                    // = 0.5 this gives 15 + 3 = 18; lround rounds halves away from zero.
                    point.size = static_cast<int>(std::lround(3 * lobe(m) + d[2] * (6 << octave)));
                    point.laplacian = trace > 0.0f ? 1 : (trace < 0.0f ? -1 : 0);
                    // The reported response is the determinant at the sample itself, not at the
                    // fitted peak.
                    point.hessian = static_cast<float>(dv);
                    found.push_back(point);
                }
            }
        }
    }
    return found;
}

// A photo-like plane: smooth colour fields, soft-edged shapes of every size, sensor noise.
IplImagePtr PhotoPlane(int width, int height, std::uint64_t seed)
{
    // The same seed yields the same plane, because every random draw comes from this one generator
    // in a fixed order.
    cv::RNG rng(seed);
    // A coarse grid of gray levels between 40 and 220, about one per 100 pixels, is upscaled by
    // cubic interpolation to give the smooth fields.
    cv::Mat coarse(height / 100 + 2, width / 100 + 2, CV_8UC1);
    rng.fill(coarse, cv::RNG::UNIFORM, 40, 220);
    cv::Mat scene;
    cv::resize(coarse, scene, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    // Draws one shape per 8000 pixels (1500 on a 4000 x 3000 plane), with half-axes from 2 up to
    // 90 pixels.
    for (int i = 0; i < width * height / 8000; i++) {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        const cv::Size axes(rng.uniform(2, 90), rng.uniform(2, 90));
        cv::ellipse(scene, centre, axes, rng.uniform(0, 180), 0, 360, cv::Scalar(rng.uniform(0, 255)), cv::FILLED,
                    cv::LINE_AA);
    }
    cv::GaussianBlur(scene, scene, cv::Size(5, 5), 1.2);
    // Noise is added in signed 16 bits so that values below 0 or above 255 do not wrap; the
    // conversion back to bytes saturates them.
    cv::Mat noise(scene.size(), CV_16SC1);
    rng.fill(noise, cv::RNG::NORMAL, 0, 5);
    cv::Mat noisy;
    scene.convertTo(noisy, CV_16SC1);
    noisy += noise;
    IplImagePtr plane = MakeImage(1, width, height, 0);
    // The destination header wraps the image's own buffer with its row stride. Having the same
    // size and type, it is written in place rather than reallocated.
    noisy.convertTo(cv::Mat(height, width, CV_8UC1, plane->imageData, static_cast<size_t>(plane->widthStep)),
                    CV_8UC1);
    return plane;
}

// Builds a header over the image's pixels without copying, narrowed to the region when one is set,
// so the reference searches only the region.
cv::Mat PlaneMat(const IplImage* image)
{
    cv::Mat whole(image->height, image->width, CV_8UC1, image->imageData, static_cast<size_t>(image->widthStep));
    if (image->roi == nullptr) {
        return whole;
    }
    return whole(cv::Rect(image->roi->xOffset, image->roi->yOffset, image->roi->width, image->roi->height));
}

void ExpectIdentical(const std::vector<CvSURFPoint>& expected, const std::vector<CvSURFPoint>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const CvSURFPoint& e = expected[i];
        const CvSURFPoint& a = actual[i];
        // Floats are compared by their bits, so even -0 against 0, or two different NaNs, count as
        // a difference.
        if (std::bit_cast<std::uint32_t>(e.pt.x) != std::bit_cast<std::uint32_t>(a.pt.x) ||
            std::bit_cast<std::uint32_t>(e.pt.y) != std::bit_cast<std::uint32_t>(a.pt.y) || e.size != a.size ||
            e.laplacian != a.laplacian ||
            std::bit_cast<std::uint32_t>(e.dir) != std::bit_cast<std::uint32_t>(a.dir) ||
            std::bit_cast<std::uint32_t>(e.hessian) != std::bit_cast<std::uint32_t>(a.hessian)) {
            ADD_FAILURE() << "keypoint " << i << " differs: expected (" << e.pt.x << ", " << e.pt.y << ") size "
                          << e.size << " laplacian " << e.laplacian << " hessian " << e.hessian << ", got ("
                          << a.pt.x << ", " << a.pt.y << ") size " << a.size << " laplacian " << a.laplacian
                          << " hessian " << a.hessian;
            return;
        }
    }
}

// Restores the image library's thread count when a test ends.
class ThreadCount {
public:
    ThreadCount() : m_threads(cv::getNumThreads()) {}
    ~ThreadCount() { cv::setNumThreads(m_threads); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    int m_threads;
};

} // namespace

TEST(SurfReference, PhotoSizedPlanesGiveTheReferenceKeypointsOnAnyNumberOfThreads)
{
    // Restores the thread count even when an assertion ends the test early.
    const ThreadCount restore;
    struct Case {
        int width;
        int height;
        int threads; // 0: the image library's default
    };
    // 12 megapixels; then sizes that no sampling step divides, on one thread and on many.
    for (const Case c : {Case{4000, 3000, 0}, Case{2999, 1997, 1}, Case{1283, 2221, 3}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", threads " << c.threads);
        // The seed is the pixel count, so each size gets its own repeatable picture.
        const IplImagePtr plane = PhotoPlane(c.width, c.height, static_cast<std::uint64_t>(c.width) * c.height);
        const CvSURFParams params = cvSURFParams(500.0, 1);
        // The reference does not use the library's threads, so it is computed before the thread
        // count changes.
        const std::vector<CvSURFPoint> expected = ReferenceKeypoints(PlaneMat(plane.get()), params);
        // Requiring over a thousand keypoints ensures the comparison covers many rows, layers and
        // octaves.
        ASSERT_GT(expected.size(), 1000u);
        if (c.threads > 0) {
            cv::setNumThreads(c.threads);
        }
        std::vector<CvSURFPoint> found;
        const int count = cvExtractSURF(plane.get(), nullptr, found, params);
        EXPECT_EQ(count, static_cast<int>(found.size()));
        ExpectIdentical(expected, found);
        // Passing -1 returns the image library to its default thread count before the next case.
        cv::setNumThreads(-1);
    }
}

TEST(SurfReference, RegionsAndOtherParametersGiveTheReferenceKeypoints)
{
    const IplImagePtr plane = PhotoPlane(1900, 1400, 7);
    struct Case {
        const char* what;
        IplROI roi;
        int octaves;
        int layers;
        double threshold;
    };
    // IplROI lists channel, x offset, y offset, width and height. The thin region is 61 rows high:
    // octave 1's third filter (lobe 13, reach 19, step 2) still fits at samples 10 .. 20, but
    // octave 2's (lobe 25, reach 37) does not, so the search stops after two octaves.
    for (const Case& c : {Case{"region", {0, 301, 17, 1501, 1303}, 4, 2, 500.0},
                          Case{"thin region", {0, 5, 900, 1890, 61}, 4, 2, 500.0},
                          Case{"one octave, three layers", {0, 0, 0, 1900, 1400}, 1, 3, 300.0},
                          Case{"five octaves, one layer", {0, 0, 0, 1900, 1400}, 5, 1, 100.0}}) {
        SCOPED_TRACE(c.what);
        IplROI roi = c.roi;
        plane->roi = &roi;
        CvSURFParams params = cvSURFParams(c.threshold, 1);
        params.nOctaves = c.octaves;
        params.nOctaveLayers = c.layers;
        const std::vector<CvSURFPoint> expected = ReferenceKeypoints(PlaneMat(plane.get()), params);
        ASSERT_FALSE(expected.empty());
        std::vector<CvSURFPoint> found;
        cvExtractSURF(plane.get(), nullptr, found, params);
        // Detaches the region before roi goes out of scope at the end of this iteration.
        plane->roi = nullptr;
        ExpectIdentical(expected, found);
    }
}
