// Fast-Hessian keypoint detection: box-filter approximations of the second derivatives on an
// integral image, their normalised determinant over a pyramid of filter sizes, 3x3x3 maxima above
// the threshold, refined by a quadratic fit in space and scale.
//
// Filter sizes: octave o (from 0) samples every 2^o pixels and uses sides 3 * (2^(o+1) * (k+1) + 1)
// for its layers k = 0 .. nOctaveLayers+1: 9, 15, 21, 27; then 15, 27, 39, 51; 27, 51, 75, 99;
// 51, 99, 147, 195. Each octave doubles the sampling step and the size increment and starts at the
// second size of the one before. Maxima are sought in the inner layers (1 .. nOctaveLayers).
//
// Responses: a filter of side 3L (L odd) centred on pixel (x, y). Dxx is three lobes of L columns
// by 2L-1 rows weighted +1, -2, +1; Dyy the same turned; Dxy four L by L squares around the centre
// pixel weighted +1, -1, -1, +1. Each lobe's weight is divided by its area, so that a response is
// a difference of mean grey levels (0..255) and the determinant Dxx*Dyy - (0.9*Dxy)^2 is on the
// scale the usual thresholds (300 to 500) were tuned for.
//
// The plane is searched in bands of rows on the image library's threads. A band computes the
// responses its maxima need from integral rows of its own, started a little above it: a box sum
// is a difference of integral entries, and it is the same number whatever row the sums start
// from, so every response, maximum and keypoint is the one a single pass down the plane finds.
#include "platform/cv/Surf.h"

#include "platform/ipl/IplViews.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <opencv2/core/utility.hpp>

namespace {

// Far beyond any plane that fits in memory: larger octaves would only have filters wider than the
// plane, and their sides would overflow an int.
constexpr int kMaxOctaves = 16;
constexpr int kMaxOctaveLayers = 16;
// Fewer rows would spend more on the rows a band reads above and below it than on its own.
constexpr int kMinBandRows = 64;

// Integral image entries. Sums are taken modulo 2^32: a box sum is the difference of four entries,
// and as no box sum reaches 2^32 (the largest box holds 195 * 129 pixels of at most 255) the
// wrapped difference is the exact sum, whatever the size of the plane. Half the memory traffic of
// 64-bit entries, and four of them fit in one vector register.
using Integral = std::uint32_t;

// Four or eight samples of a row at once (GCC vector extensions: SSE2 on x86-64, AVX2 where the
// processor has it, plain code elsewhere). Each lane computes exactly what the scalar code computes
// for its sample: the same integer sums, the same conversion, the same float products.
using IntegralX4 = Integral __attribute__((vector_size(16)));
using Int32X4 = std::int32_t __attribute__((vector_size(16)));
using FloatX4 = float __attribute__((vector_size(16)));
// Everything that handles eight lanes is always inlined (at every optimisation level) into the
// AVX2 function that uses it: no 32-byte vector ever crosses a call, so the calling convention
// GCC warns about for them never comes into play.
#pragma GCC diagnostic ignored "-Wpsabi"
using IntegralX8 = Integral __attribute__((vector_size(32)));
using Int32X8 = std::int32_t __attribute__((vector_size(32)));
using FloatX8 = float __attribute__((vector_size(32)));

// The even lanes of a followed by those of b.
[[gnu::always_inline]] inline IntegralX4 Evens(IntegralX4 a, IntegralX4 b)
{
    return __builtin_shufflevector(a, b, 0, 2, 4, 6);
}

[[gnu::always_inline]] inline IntegralX8 Evens(IntegralX8 a, IntegralX8 b)
{
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
}

// Entries p[0], p[S], p[2S], ... (one per lane; U = Integral: p[0] alone). The vector forms read
// the lanes * S entries from p on.
template <class U, int S>
[[gnu::always_inline]] inline U Load(const Integral* p)
{
    U v;
    if constexpr (S == 1) {
        std::memcpy(&v, p, sizeof v);
    } else {
        constexpr int lanes = sizeof(U) / sizeof(Integral);
        v = Evens(Load<U, S / 2>(p), Load<U, S / 2>(p + lanes * S / 2));
    }
    return v;
}

template <>
[[gnu::always_inline]] inline Integral Load<Integral, 1>(const Integral* p)
{
    return *p;
}

// A wrapped difference of sums read as the small signed value it stands for.
inline float SignedToFloat(Integral v)
{
    return static_cast<float>(static_cast<std::int32_t>(v));
}

[[gnu::always_inline]] inline FloatX4 SignedToFloat(IntegralX4 v)
{
    return __builtin_convertvector(reinterpret_cast<Int32X4>(v), FloatX4);
}

[[gnu::always_inline]] inline FloatX8 SignedToFloat(IntegralX8 v)
{
    return __builtin_convertvector(reinterpret_cast<Int32X8>(v), FloatX8);
}

// The integral image of a plane from row `origin` down, built row by row into a ring of rows:
// entry (y, x) is the sum of the pixels of rows origin .. y-1 left of column x. Only the last
// ringRows rows are kept, which is all the search reads at any time, so the memory stays a few
// megabytes for any plane height.
class IntegralRows {
public:
    IntegralRows(const cv::Mat& plane, int ringRows, int origin)
        : m_plane(plane), m_stride(static_cast<size_t>(plane.cols) + 1), m_ringRows(ringRows), m_last(origin),
          m_ring(std::make_unique_for_overwrite<Integral[]>(m_stride * static_cast<size_t>(ringRows)))
    {
        std::fill_n(m_ring.get() + static_cast<size_t>(origin % m_ringRows) * m_stride, m_stride, Integral{0});
    }

    // The last row built so far (0 .. plane height).
    int Last() const { return m_last; }

    // Builds the next row, dropping the oldest one kept.
    void Append()
    {
        const std::uint8_t* src = m_plane.ptr<std::uint8_t>(m_last);
        const Integral* above = Row(m_last);
        ++m_last;
        Integral* row = m_ring.get() + static_cast<size_t>(m_last % m_ringRows) * m_stride;
        row[0] = 0;
        // Four pixels at a time: their running sums within the four (two shifted additions),
        // plus the sum of the row to their left.
        const IntegralX4 zero = {0, 0, 0, 0};
        IntegralX4 carry = zero;
        int x = 0;
        for (; x + 4 <= m_plane.cols; x += 4) {
            IntegralX4 v = {src[x], src[x + 1], src[x + 2], src[x + 3]};
            v += __builtin_shufflevector(zero, v, 3, 4, 5, 6);
            v += __builtin_shufflevector(zero, v, 2, 3, 4, 5);
            v += carry;
            carry = __builtin_shufflevector(v, v, 3, 3, 3, 3);
            const IntegralX4 sums = Load<IntegralX4, 1>(above + x + 1) + v;
            std::memcpy(row + x + 1, &sums, sizeof sums);
        }
        Integral running = carry[0];
        for (; x < m_plane.cols; ++x) {
            running += src[x];
            row[x + 1] = above[x + 1] + running;
        }
    }

    // Row y, which must be one of the last ringRows built.
    const Integral* Row(int y) const { return m_ring.get() + static_cast<size_t>(y % m_ringRows) * m_stride; }

private:
    const cv::Mat& m_plane;
    size_t m_stride;
    int m_ringRows;
    int m_last;
    std::unique_ptr<Integral[]> m_ring;
};

template <class F>
struct Responses {
    F dxx;
    F dyy;
    F dxy;
};

template <class F>
[[gnu::always_inline]] inline F Determinant(const Responses<F>& r)
{
    return r.dxx * r.dyy - 0.81f * r.dxy * r.dxy;
}

// One box filter of side 3L.
class BoxFilter {
public:
    explicit BoxFilter(int lobe)
        : m_lobe(lobe), m_half((lobe - 1) / 2),
          m_invLobeArea(1.0f / (static_cast<float>(lobe) * static_cast<float>(2 * lobe - 1))),
          m_invSquareArea(1.0f / (static_cast<float>(lobe) * static_cast<float>(lobe)))
    {}

    int Side() const { return 3 * m_lobe; }
    // Pixels the filter reaches on each side of its centre.
    int Reach() const { return m_lobe + m_half; }

    // The integral rows a filter centred on row y reads.
    struct Rows {
        const Integral* a0; // Dxx: rows y-L+1 .. y+L-1
        const Integral* a1;
        const Integral* b0; // Dyy: all three lobes between b0 and b3, the middle one between b1 and b2
        const Integral* b1;
        const Integral* b2;
        const Integral* b3;
        const Integral* c0; // Dxy: upper squares between c0 and c1, lower ones between c2 and c3
        const Integral* c1;
        const Integral* c2;
        const Integral* c3;
    };

    Rows RowsAt(const IntegralRows& sums, int y) const
    {
        const int L = m_lobe;
        const int h = m_half;
        return {sums.Row(y - L + 1), sums.Row(y + L),         sums.Row(y - L - h), sums.Row(y - h),
                sums.Row(y + h + 1), sums.Row(y + L + h + 1), sums.Row(y - L),     sums.Row(y),
                sums.Row(y + 1),     sums.Row(y + L + 1)};
    }

    // The normalised responses centred on column x of the rows (U = Integral: that column; a
    // vector: columns x, x + S, x + 2S, ...). The filter must lie inside the plane.
    template <class U, int S = 1>
    [[gnu::always_inline]] inline auto At(const Rows& r, int x) const
    {
        const int L = m_lobe;
        const int h = m_half;
        // Dxx: all three lobes, then the middle one.
        const U xxAll = Load<U, S>(r.a1 + x + L + h + 1) - Load<U, S>(r.a1 + x - L - h) -
                        Load<U, S>(r.a0 + x + L + h + 1) + Load<U, S>(r.a0 + x - L - h);
        const U xxMid = Load<U, S>(r.a1 + x + h + 1) - Load<U, S>(r.a1 + x - h) - Load<U, S>(r.a0 + x + h + 1) +
                        Load<U, S>(r.a0 + x - h);
        // Dyy: columns x-L+1 .. x+L-1.
        const U yyAll = Load<U, S>(r.b3 + x + L) - Load<U, S>(r.b3 + x - L + 1) - Load<U, S>(r.b0 + x + L) +
                        Load<U, S>(r.b0 + x - L + 1);
        const U yyMid = Load<U, S>(r.b2 + x + L) - Load<U, S>(r.b2 + x - L + 1) - Load<U, S>(r.b1 + x + L) +
                        Load<U, S>(r.b1 + x - L + 1);
        // Dxy: squares above left, above right, below left, below right of the centre pixel.
        const U tl = Load<U, S>(r.c1 + x) - Load<U, S>(r.c1 + x - L) - Load<U, S>(r.c0 + x) +
                     Load<U, S>(r.c0 + x - L);
        const U tr = Load<U, S>(r.c1 + x + L + 1) - Load<U, S>(r.c1 + x + 1) - Load<U, S>(r.c0 + x + L + 1) +
                     Load<U, S>(r.c0 + x + 1);
        const U bl = Load<U, S>(r.c3 + x) - Load<U, S>(r.c3 + x - L) - Load<U, S>(r.c2 + x) +
                     Load<U, S>(r.c2 + x - L);
        const U br = Load<U, S>(r.c3 + x + L + 1) - Load<U, S>(r.c3 + x + 1) - Load<U, S>(r.c2 + x + L + 1) +
                     Load<U, S>(r.c2 + x + 1);
        using F = decltype(SignedToFloat(tl));
        return Responses<F>{SignedToFloat(xxAll - 3u * xxMid) * m_invLobeArea,
                            SignedToFloat(yyAll - 3u * yyMid) * m_invLobeArea,
                            SignedToFloat((tl + br) - (tr + bl)) * m_invSquareArea};
    }

    // Determinants for samples first .. last (inclusive) of row y, sample j at column j * step.
    void DeterminantRow(const IntegralRows& sums, int y, int step, int first, int last, float* det) const
    {
        const Rows rows = RowsAt(sums, y);
        int j = first;
        switch (step) {
        case 1:
            j = VectorDeterminants<1>(rows, first, last, det);
            break;
        case 2:
            j = VectorDeterminants<2>(rows, first, last, det);
            break;
        case 4:
            j = VectorDeterminants<4>(rows, first, last, det);
            break;
        case 8:
            j = VectorDeterminants<8>(rows, first, last, det);
            break;
        default:
            break;
        }
        for (; j <= last; ++j) {
            det[j] = Determinant(At<Integral>(rows, j * step));
        }
    }

    // Determinants from sample first on, eight or four samples at a time as the processor allows,
    // as far as whole vectors go; returns the first sample not done.
    template <int S>
    int VectorDeterminants(const Rows& rows, int first, int last, float* det) const
    {
#if defined(__x86_64__)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) {
            return DeterminantsWide<S>(rows, first, last, det);
        }
#endif
        return Determinants<IntegralX4, S>(rows, first, last, det);
    }

    // Determinants from sample first on, a vector of samples at a time, as long as the vector's
    // samples are at most `last` and its loads stay inside the integral row; returns the first
    // sample not done.
    template <class U, int S>
    [[gnu::always_inline]] inline int Determinants(const Rows& rows, int first, int last, float* det) const
    {
        constexpr int lanes = sizeof(U) / sizeof(Integral);
        // The rightmost load of a vector at sample j reads entries j * S + Reach() + 1 up to
        // (j + lanes) * S + Reach(). A row holds entries 0 .. width, and as the filter of sample
        // `last` fits, last * S + Reach() + 1 <= width: loads up to there stay inside the row.
        int j = first;
        for (; j + lanes - 1 <= last && (j + lanes) * S <= last * S + 1; j += lanes) {
            const auto d = Determinant(At<U, S>(rows, j * S));
            std::memcpy(det + j, &d, sizeof d);
        }
        return j;
    }

    // Eight samples at a time on a processor with AVX2 (no fused multiply-adds: the same products
    // and differences as four at a time).
    template <int S>
#if defined(__x86_64__)
    [[gnu::target("avx2")]]
#endif
    [[gnu::noinline]] int
    DeterminantsWide(const Rows& rows, int first, int last, float* det) const
    {
        return Determinants<IntegralX8, S>(rows, first, last, det);
    }

private:
    int m_lobe;
    int m_half;
    float m_invLobeArea;
    float m_invSquareArea;
};

// Sample indices i (position i * step) at which a filter reaching `reach` pixels fits in `extent`.
struct SampleRange {
    int first = 0;
    int last = -1; // inclusive; empty when last < first

    SampleRange(int extent, int reach, int step)
    {
        if (extent - 1 - reach >= reach) {
            first = (reach + step - 1) / step;
            last = (extent - 1 - reach) / step;
        }
    }
    bool Contains(int i) const { return i >= first && i <= last; }
    bool Empty() const { return last < first; }
};

// The determinants of one layer for the three most recent sample rows.
class LayerRows {
public:
    LayerRows(int lobe, int width, int height, int step, int samplesAcross)
        : filter(lobe), cols(width, filter.Reach(), step), rows(height, filter.Reach(), step)
    {
        for (auto& row : m_rows) {
            row.assign(static_cast<size_t>(samplesAcross), 0.0f);
        }
    }

    float* Row(int i) { return m_rows[static_cast<size_t>(i % 3)].data(); }
    const float* Row(int i) const { return m_rows[static_cast<size_t>(i % 3)].data(); }

    BoxFilter filter;
    SampleRange cols; // where this layer is computed
    SampleRange rows;

private:
    std::array<std::vector<float>, 3> m_rows;
};

// Solves the 3x3 system a * d = b by elimination with partial pivoting; false when singular.
bool Solve3(double a[3][3], double b[3], double d[3])
{
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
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
    for (int r = 2; r >= 0; --r) {
        double v = b[r];
        for (int k = r + 1; k < 3; ++k) {
            v -= a[r][k] * d[k];
        }
        d[r] = v / a[r][r];
    }
    return true;
}

// The search in one octave for maxima in the sample rows whose pixel rows lie in band
// firstRow .. endRow - 1, fed one integral row at a time.
class OctaveSearch {
public:
    OctaveSearch(int octave, int innerLayers, int width, int height, float threshold, int firstRow, int endRow)
        : m_step(1 << octave), m_sizeStep(6 << octave), m_down((height - 1) / m_step + 1),
          m_innerLayers(innerLayers), m_threshold(threshold), m_firstCentre((firstRow + m_step - 1) / m_step),
          m_endCentre((endRow + m_step - 1) / m_step)
    {
        const int across = (width - 1) / m_step + 1;
        m_layers.reserve(static_cast<size_t>(innerLayers) + 2);
        for (int k = 0; k < innerLayers + 2; ++k) {
            m_layers.emplace_back((2 << octave) * (k + 1) + 1, width, height, m_step, across);
        }
        // The two smallest layers are read only where the third one is.
        for (int k = 0; k < 2; ++k) {
            m_layers[static_cast<size_t>(k)].cols = m_layers[2].cols;
            m_layers[static_cast<size_t>(k)].rows = m_layers[2].rows;
        }
        for (const LayerRows& layer : m_layers) {
            if (!layer.rows.Empty() && !layer.cols.Empty()) {
                m_reach = std::max(m_reach, layer.filter.Reach());
            }
        }
        // A maximum in sample row c needs the responses of rows c - 1 .. c + 1.
        m_next = std::max(0, m_firstCentre - 1);
        m_end = std::min(m_down, m_endCentre + 1);
    }

    // False when not even the smallest search window fits in the plane, so that no later (larger)
    // octave can either.
    bool Fits() const { return !m_layers[2].rows.Empty() && !m_layers[2].cols.Empty(); }

    // Integral rows this octave needs kept: a sample row reads `reach` rows on either side, the
    // maxima of the row before it are refined after it, and it waits for its last row to be built.
    int RingRowsNeeded() const { return 2 * m_reach + m_step + 3; }

    // The first integral row the band's responses read.
    int FirstIntegralRow() const { return std::max(0, m_next * m_step - m_reach); }

    // True once every sample row of the band has been handled.
    bool Done() const { return m_next >= m_end; }

    // Handles every sample row whose integral rows are all built.
    void Advance(const IntegralRows& sums, int height)
    {
        for (; m_next < m_end; ++m_next) {
            const int y = m_next * m_step;
            if (std::min(y + m_reach + 1, height) > sums.Last()) {
                return;
            }
            for (LayerRows& layer : m_layers) {
                if (layer.rows.Contains(m_next)) {
                    layer.filter.DeterminantRow(sums, y, m_step, layer.cols.first, layer.cols.last,
                                                layer.Row(m_next));
                }
            }
            const int centre = m_next - 1;
            if (centre < m_firstCentre) {
                continue;
            }
            for (int m = 1; m <= m_innerLayers; ++m) {
                const LayerRows& upper = m_layers[static_cast<size_t>(m) + 1];
                if (centre - 1 >= upper.rows.first && centre + 1 <= upper.rows.last) {
                    FindMaxima(sums, m, centre);
                }
            }
        }
    }

    std::vector<CvSURFPoint> found;

private:
    void FindMaxima(const IntegralRows& sums, int m, int c)
    {
        const LayerRows& below = m_layers[static_cast<size_t>(m) - 1];
        const LayerRows& here = m_layers[static_cast<size_t>(m)];
        const LayerRows& above = m_layers[static_cast<size_t>(m) + 1];
        const float* rows[3][3] = {{below.Row(c - 1), below.Row(c), below.Row(c + 1)},
                                   {here.Row(c - 1), here.Row(c), here.Row(c + 1)},
                                   {above.Row(c - 1), above.Row(c), above.Row(c + 1)}};
        const float* centreRow = rows[1][1];
        const int end = above.cols.last - 1;
        int j = above.cols.first + 1;
        // Most samples fail against the threshold or a neighbour in their own row: test those
        // three for four samples together before the whole neighbourhood of any of them.
        for (; j + 3 <= end; j += 4) {
            FloatX4 v;
            FloatX4 left;
            FloatX4 right;
            std::memcpy(&v, centreRow + j, sizeof v);
            std::memcpy(&left, centreRow + j - 1, sizeof left);
            std::memcpy(&right, centreRow + j + 1, sizeof right);
            const Int32X4 candidates = (v > m_threshold) & (v > left) & (v > right);
            std::uint64_t halves[2];
            std::memcpy(halves, &candidates, sizeof halves);
            if ((halves[0] | halves[1]) == 0) {
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                if (candidates[k] != 0 && IsStrictMaximum(rows, j + k, v[k])) {
                    Refine(sums, rows, here, c, j + k);
                }
            }
        }
        for (; j <= end; ++j) {
            const float v = centreRow[j];
            const bool candidate = (v > m_threshold) & (v > centreRow[j - 1]) & (v > centreRow[j + 1]);
            if (candidate && IsStrictMaximum(rows, j, v)) {
                Refine(sums, rows, here, c, j);
            }
        }
    }

    static bool IsStrictMaximum(const float* const (&rows)[3][3], int j, float v)
    {
        for (int s = 0; s < 3; ++s) {
            for (int r = 0; r < 3; ++r) {
                const float* row = rows[s][r];
                for (int dj = -1; dj <= 1; ++dj) {
                    if ((s != 1 || r != 1 || dj != 0) && !(v > row[j + dj])) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    // Fits a quadratic to the 3x3x3 neighbourhood and keeps the keypoint when the fitted peak lies
    // within one sample of the maximum in every direction.
    void Refine(const IntegralRows& sums, const float* const (&rows)[3][3], const LayerRows& here, int c, int j)
    {
        auto D = [&](int s, int r, int dj) { return static_cast<double>(rows[s + 1][r + 1][j + dj]); };
        const double v = D(0, 0, 0);
        double g[3] = {-(D(0, 0, 1) - D(0, 0, -1)) / 2.0, -(D(0, 1, 0) - D(0, -1, 0)) / 2.0,
                       -(D(1, 0, 0) - D(-1, 0, 0)) / 2.0};
        const double xx = D(0, 0, 1) + D(0, 0, -1) - 2.0 * v;
        const double yy = D(0, 1, 0) + D(0, -1, 0) - 2.0 * v;
        const double ss = D(1, 0, 0) + D(-1, 0, 0) - 2.0 * v;
        const double xy = (D(0, 1, 1) - D(0, 1, -1) - D(0, -1, 1) + D(0, -1, -1)) / 4.0;
        const double xs = (D(1, 0, 1) - D(1, 0, -1) - D(-1, 0, 1) + D(-1, 0, -1)) / 4.0;
        const double ys = (D(1, 1, 0) - D(1, -1, 0) - D(-1, 1, 0) + D(-1, -1, 0)) / 4.0;
        double h[3][3] = {{xx, xy, xs}, {xy, yy, ys}, {xs, ys, ss}};
        double d[3] = {};
        if (!Solve3(h, g, d) || !(std::fabs(d[0]) <= 1.0) || !(std::fabs(d[1]) <= 1.0) ||
            !(std::fabs(d[2]) <= 1.0)) {
            return;
        }
        const Responses<float> r = here.filter.At<Integral>(here.filter.RowsAt(sums, c * m_step), j * m_step);
        const float trace = r.dxx + r.dyy;
        CvSURFPoint point;
        point.pt.x = static_cast<float>((j + d[0]) * m_step);
        point.pt.y = static_cast<float>((c + d[1]) * m_step);
        point.size = static_cast<int>(std::lround(here.filter.Side() + d[2] * m_sizeStep));
        point.laplacian = trace > 0.0f ? 1 : (trace < 0.0f ? -1 : 0);
        point.dir = 0.0f;
        point.hessian = static_cast<float>(v);
        found.push_back(point);
    }

    int m_step;
    int m_sizeStep; // difference of the sides of neighbouring layers
    int m_down;     // sample rows
    int m_innerLayers;
    float m_threshold;
    int m_firstCentre; // sample rows in which this band seeks maxima: m_firstCentre .. m_endCentre - 1
    int m_endCentre;
    int m_reach = 0; // largest reach of a layer that is computed anywhere
    int m_next = 0;  // next sample row to compute
    int m_end = 0;   // sample rows this band computes end before this one
    std::vector<LayerRows> m_layers;
};

// The keypoints of every octave whose maxima lie in rows firstRow .. endRow - 1, octave by octave:
// one pass down the band, in which each new integral row lets every octave go as far as it can.
std::vector<std::vector<CvSURFPoint>> SearchBand(const cv::Mat& plane, int innerLayers, int octaves,
                                                 float threshold, int ringRows, int firstRow, int endRow)
{
    std::vector<OctaveSearch> searches;
    int origin = plane.rows;
    for (int octave = 0; octave < octaves; ++octave) {
        searches.emplace_back(octave, innerLayers, plane.cols, plane.rows, threshold, firstRow, endRow);
        origin = std::min(origin, searches.back().FirstIntegralRow());
    }
    IntegralRows sums(plane, std::min(ringRows, plane.rows + 1), origin);
    for (;;) {
        bool done = true;
        for (OctaveSearch& search : searches) {
            search.Advance(sums, plane.rows);
            done = done && search.Done();
        }
        if (done || sums.Last() == plane.rows) {
            break;
        }
        sums.Append();
    }
    std::vector<std::vector<CvSURFPoint>> found;
    for (OctaveSearch& search : searches) {
        found.push_back(std::move(search.found));
    }
    return found;
}

} // namespace

CvSURFParams cvSURFParams(double hessianThreshold, int extended)
{
    CvSURFParams params;
    params.hessianThreshold = hessianThreshold;
    params.extended = extended;
    return params;
}

int cvExtractSURF(const IplImage* image, const IplImage* mask, std::vector<CvSURFPoint>& keypoints,
                  const CvSURFParams& params)
{
    keypoints.clear();
    if (mask != nullptr || image == nullptr || image->nChannels != 1 || params.nOctaves < 1 ||
        params.nOctaves > kMaxOctaves || params.nOctaveLayers < 1 || params.nOctaveLayers > kMaxOctaveLayers) {
        return 0;
    }
    const cv::Mat plane = ipl_detail::RegionMat(image);
    if (plane.empty()) {
        return 0;
    }
    try {
        const float threshold = static_cast<float>(params.hessianThreshold);
        int octaves = 0;
        int ringRows = 2;
        for (; octaves < params.nOctaves; ++octaves) {
            const OctaveSearch search(octaves, params.nOctaveLayers, plane.cols, plane.rows, threshold, 0,
                                      plane.rows);
            if (!search.Fits()) {
                break;
            }
            ringRows = std::max(ringRows, search.RingRowsNeeded());
        }
        // Bands of at least kMinBandRows rows, a few per thread so that uneven bands even out.
        const int bands = std::clamp(std::min(plane.rows / kMinBandRows, 4 * cv::getNumThreads()), 1, plane.rows);
        std::vector<std::vector<std::vector<CvSURFPoint>>> found(static_cast<size_t>(bands));
        std::atomic<bool> failed = false;
        ipl_detail::ParallelFor(
            cv::Range(0, bands),
            [&](const cv::Range& range) {
                for (int band = range.start; band < range.end; ++band) {
                    try {
                        found[static_cast<size_t>(band)] = SearchBand(
                            plane, params.nOctaveLayers, octaves, threshold, ringRows,
                            static_cast<int>(static_cast<long long>(plane.rows) * band / bands),
                            static_cast<int>(static_cast<long long>(plane.rows) * (band + 1) / bands));
                    } catch (...) {
                        failed = true;
                    }
                }
            },
            bands);
        if (failed) {
            throw std::bad_alloc();
        }
        // Octave by octave, each in the order of its rows.
        for (int octave = 0; octave < octaves; ++octave) {
            for (const auto& band : found) {
                const std::vector<CvSURFPoint>& points = band[static_cast<size_t>(octave)];
                keypoints.insert(keypoints.end(), points.begin(), points.end());
            }
        }
    } catch (...) {
        // Only a failed allocation can end up here: report no keypoints rather than throw.
        keypoints.clear();
        return 0;
    }
    return static_cast<int>(keypoints.size());
}
