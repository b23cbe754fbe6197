// The detailed gap fill.
//
// Every gap pixel (E, i) takes its colour from one pixel of the left edge column m and one of the
// right edge column o, on a straight line through it:
// - next to a boundary (the hit test with tolerance 2), the line parallel to the first boundary hit;
// - otherwise the line, among the 60 trial slopes s, whose two ends differ least in colour and lie
//   on the pixel's side of every boundary, the most negative slope winning ties. Its ends are rows
//   N = (int)(m*s + c) and O = (int)(o*s + c) with c = i - E*s, all in double in that order.
// A pixel depends only on the matching source, the boundaries and the gap geometry, so the work
// can be done in any order; what is observable (the cancel flag read before each pixel, progress,
// the pixel writes) still happens pixel by pixel in row order.
//
// How the search is made fast while giving exactly those results:
// - Rows are searched in blocks of kBlockRows, column by column, slope by slope, so that one slope
//   at one column is a run of consecutive rows.
// - For most (column, slope) pairs the two end rows are i + kN and i + kO for every row i of the
//   fill, with constant offsets: the rounding of the three double operations moves the exact value
//   i + (m*s - E*s) by far less than its distance to the next integer (proved per pair with an
//   error bound). For the other pairs, whose exact value lies within rounding of an integer k, the
//   end row is i + k or i + k - 1, and one double comparison per row, made with the very same
//   operations, decides which.
// - The colour difference of the ends then only depends on the end row N and on K = O - N, so it
//   is tabulated once per fill per diagonal K; a run of rows reads the table contiguously.
// - Along a column the side of one boundary changes at most once (the side value is monotone in
//   the row), so each boundary's side along the edge columns and along every gap column is kept as
//   its starting side and the row where it flips. Within a run of rows where the pixel's sides stay
//   the same, "both ends on the pixel's side of every boundary" is one interval of end rows on
//   each edge column.
// - The hit test runs exactly, but only on the rows near each boundary where it can pass.
#include "view/CGapFillParam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/afx/CString.h"
#include "view/CTeachEdge.h"

namespace {

constexpr int kSlopeCount = 60;
constexpr int kTolerance = 2;    // half-width of the hit test's square
constexpr int kBlockRows = 256;  // rows searched before they are written; a multiple of 8
constexpr std::uint16_t kNoCandidate = 0xFFFF;
constexpr std::uint32_t kWrite = 0x80000000u;

// A candidate's key: its colour difference times 64 plus its slope index, so that the smallest
// key is the smallest difference, ties going to the first slope tried. Never kNoCandidate.
constexpr int kKeyShift = 6;
static_assert(((765 << kKeyShift) | 63) < kNoCandidate);

// The trial slopes: the running sums from -3.0 in steps of 0.1, added in double precision, while
// the sum stays <= 3.0. Rounding makes the 31st about 1.5e-15 and the sum after 2.9 about
// 3.000000000000003, so there are 60 of them and 3.0 itself is not one.
struct SlopeTable {
    double s[kSlopeCount];
};

const SlopeTable& Slopes()
{
    static const SlopeTable table = [] {
        SlopeTable t{};
        int n = 0;
        for (double s = -3.0; s <= 3.0 && n < kSlopeCount; s += 0.1)
            t.s[n++] = s;
        return t;
    }();
    return table;
}

// Rows [lo, hi).
struct Range {
    int lo;
    int hi;
    bool Empty() const { return lo >= hi; }
};

Range Intersect(Range a, Range b)
{
    return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
}

// The rows of [lo, hi) where a predicate holds that changes its value at most once over them.
template <class Pred>
Range MonotoneRun(int lo, int hi, Pred holds)
{
    if (lo >= hi)
        return {lo, lo};
    const bool first = holds(lo);
    if (first == holds(hi - 1))
        return first ? Range{lo, hi} : Range{lo, lo};
    int a = lo;       // holds(a) == first
    int b = hi - 1;   // holds(b) != first
    while (b - a > 1) {
        const int mid = a + (b - a) / 2;
        (holds(mid) == first ? a : b) = mid;
    }
    return first ? Range{lo, b} : Range{b, hi};
}

// The first row of (lo, hi) whose value differs from row lo's, or hi; the value changes at most once.
template <class Value>
int FirstChange(int lo, int hi, Value value)
{
    const auto start = value(lo);
    return MonotoneRun(lo, hi, [&](int r) { return value(r) == start; }).hi;
}

// Where the end row of one trial line lies, for every row i of the fill: N = i + k, or, when
// `perRow`, i + k - 1 for the rows where the double value falls below i + k.
struct EndOffset {
    int k;
    bool perRow;
};

// The end row's value is x = fl(a + fl(i - b)) with a = fl(m*s) (or fl(o*s)) and b = fl(E*s).
// With the unit roundoff u, |x - (i + (a - b))| <= 3u(|a| + |b| + i) < eps. When the exact
// difference a - b lies further than 2 eps from every integer, trunc(x) = i + floor(a - b) for every
// row with i + floor(a - b) >= 0; otherwise x lies within 3 eps of i + k for the nearest integer k.
EndOffset ClassifyEnd(double a, double b, int maxRow)
{
    const double u = std::ldexp(1.0, -53);
    const double eps = 4 * u * (std::fabs(a) + std::fabs(b) + maxRow + 1.0);
    // a - b exactly, as hi + lo (two-sum).
    const double nb = -b;
    const double hi = a + nb;
    const double bv = hi - a;
    const double av = hi - bv;
    const double lo = (a - av) + (nb - bv);
    double f = std::floor(hi);
    if (hi == f && lo < 0)
        f -= 1;
    const double frac = (hi - f) + lo;
    const int k = static_cast<int>(f);
    if (frac > 2 * eps && frac < 1 - 2 * eps)
        return {k, false};
    return {frac <= 2 * eps ? k : k + 1, true};
}

// The search of one trial slope over a run of rows of one column.
struct Scan {
    const std::uint16_t* d00;   // end rows (N, O) = (i + kN, i + kO): table K at N, indexed by row
    const std::uint16_t* dN1;   // (N - 1, O): table K + 1 at N - 1
    const std::uint16_t* dO1;   // (N, O - 1): table K - 1 at N
    const std::uint16_t* dNO;   // (N - 1, O - 1): table K at N - 1
    double b;                   // E * s
    double aN;                  // m * s
    double aO;                  // o * s
    double kN;
    double kO;
    std::uint16_t j;
    // Lanes taken only when the row lies in [ra, rb), its left end row (relative to i + kN) in
    // [na, nb) and its right end row (relative to i + kO) in [oa, ob).
    int ra, rb, na, nb, oa, ob;
};

#if defined(__SSE2__)

inline __m128i MinU16(__m128i a, __m128i b)
{
    return _mm_sub_epi16(a, _mm_subs_epu16(a, b));
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i InRange(__m128i x, int lo, int hi)
{
    return _mm_and_si128(_mm_cmpgt_epi16(x, _mm_set1_epi16(static_cast<short>(lo - 1))),
                         _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(hi)), x));
}

// Eight rows' "x < threshold" as 16-bit lanes (all ones where true).
inline __m128i BelowMask(const double* rowD, __m128d b, __m128d a, __m128d k)
{
    __m128i m[4];
    for (int q = 0; q < 4; q++) {
        const __m128d i = _mm_loadu_pd(rowD + 2 * q);
        const __m128d x = _mm_add_pd(a, _mm_sub_pd(i, b));
        m[q] = _mm_castpd_si128(_mm_cmplt_pd(x, _mm_add_pd(i, k)));
    }
    return _mm_packs_epi16(_mm_packs_epi32(m[0], m[1]), _mm_packs_epi32(m[2], m[3]));
}

// Rows [r0, r1), both multiples of 8: folds each row's candidate key into best.
template <bool PerRowN, bool PerRowO, bool Masked>
void ScanRows(const Scan& s, std::uint16_t* best, const double* rowD, int r0, int r1)
{
    const __m128i j = _mm_set1_epi16(static_cast<short>(s.j));
    const __m128i none = _mm_set1_epi16(-1);
    const __m128d b = _mm_set1_pd(s.b);
    const __m128d aN = _mm_set1_pd(s.aN);
    const __m128d aO = _mm_set1_pd(s.aO);
    const __m128d kN = _mm_set1_pd(s.kN);
    const __m128d kO = _mm_set1_pd(s.kO);
    __m128i rows = _mm_add_epi16(_mm_set1_epi16(static_cast<short>(r0)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
    for (int r = r0; r < r1; r += 8, rows = _mm_add_epi16(rows, _mm_set1_epi16(8))) {
        __m128i mN = _mm_setzero_si128();
        __m128i mO = _mm_setzero_si128();
        if constexpr (PerRowN)
            mN = BelowMask(rowD + r, b, aN, kN);
        if constexpr (PerRowO)
            mO = BelowMask(rowD + r, b, aO, kO);
        const auto load = [r](const std::uint16_t* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + r));
        };
        __m128i key;
        if constexpr (PerRowN && PerRowO)
            key = Select(mN, Select(mO, load(s.dNO), load(s.dN1)), Select(mO, load(s.dO1), load(s.d00)));
        else if constexpr (PerRowN)
            key = Select(mN, load(s.dN1), load(s.d00));
        else if constexpr (PerRowO)
            key = Select(mO, load(s.dO1), load(s.d00));
        else
            key = load(s.d00);
        key = _mm_add_epi16(key, j);
        if constexpr (Masked) {
            __m128i valid = InRange(rows, s.ra, s.rb);
            if constexpr (PerRowN)
                valid = _mm_and_si128(valid, InRange(_mm_add_epi16(rows, mN), s.na, s.nb));
            if constexpr (PerRowO)
                valid = _mm_and_si128(valid, InRange(_mm_add_epi16(rows, mO), s.oa, s.ob));
            key = Select(valid, key, none);
        }
        __m128i* out = reinterpret_cast<__m128i*>(best + r);
        _mm_storeu_si128(out, MinU16(_mm_loadu_si128(out), key));
    }
}

#else

template <bool PerRowN, bool PerRowO, bool Masked>
void ScanRows(const Scan& s, std::uint16_t* best, const double* rowD, int r0, int r1)
{
    for (int r = r0; r < r1; r++) {
        const double c = rowD[r] - s.b;
        const int dn = PerRowN && (s.aN + c) < rowD[r] + s.kN ? -1 : 0;
        const int dO = PerRowO && (s.aO + c) < rowD[r] + s.kO ? -1 : 0;
        const std::uint16_t* table = dn ? (dO ? s.dNO : s.dN1) : (dO ? s.dO1 : s.d00);
        if (Masked && (r < s.ra || r >= s.rb || (PerRowN && (r + dn < s.na || r + dn >= s.nb))
                       || (PerRowO && (r + dO < s.oa || r + dO >= s.ob))))
            continue;
        const std::uint16_t key = static_cast<std::uint16_t>(table[r] + s.j);
        best[r] = std::min(best[r], key);
    }
}

#endif

template <bool PerRowN, bool PerRowO>
void ScanRun(const Scan& s, std::uint16_t* best, const double* rowD, Range outer, Range inner)
{
    const int g0 = outer.lo & ~7;
    const int g1 = (outer.hi + 7) & ~7;
    const int f0 = (inner.lo + 7) & ~7;
    const int f1 = inner.hi & ~7;
    if (f0 < f1) {
        ScanRows<PerRowN, PerRowO, true>(s, best, rowD, g0, f0);
        ScanRows<PerRowN, PerRowO, false>(s, best, rowD, f0, f1);
        ScanRows<PerRowN, PerRowO, true>(s, best, rowD, f1, g1);
    } else {
        ScanRows<PerRowN, PerRowO, true>(s, best, rowD, g0, g1);
    }
}

class GapFill {
public:
    explicit GapFill(CGapFillParam& param) : m_p(param) {}
    unsigned int Run();

private:
    struct Boundary {
        CDrawFunc::Line line;
        int yLeft;
        int yRight;
    };
    // One trial slope at one gap column.
    struct Candidate {
        double b;   // E * s
        EndOffset n;
        EndOffset o;
    };

    bool Prepare();
    void PrepareSides();
    void PrepareCandidates();
    void PrepareDifferences();
    void SearchBlock(int i0, int rows);
    void SearchSlope(int e, int j, int i0, Range seg, Range left, Range right);
    void FindHits(int e, int i0, int rows);
    std::uint16_t ExactKey(int i, int e, int j, Range left, Range right) const;
    std::uint32_t Blend(int e, int rowLeft, int rowRight) const;
    std::uint32_t BoundaryColour(int e, int i, const Boundary& edge) const;
    const std::uint16_t* Diagonal(int K, int row) const;
    void Finish(int status);

    CGapFillParam& m_p;
    int m_band = 0;
    int m_m = 0;
    int m_o = 0;
    int m_h1 = 0;
    int m_top = 0;
    int m_W = 0;
    int m_H = 0;
    int m_n = 0;

    std::vector<Boundary> m_edges;
    // The edge columns' B, G and R bytes of the matching source, by row.
    std::vector<std::uint8_t> m_left[3];
    std::vector<std::uint8_t> m_right[3];
    // Side of each boundary: its value at the first row and the row where it flips.
    std::vector<int> m_leftStart, m_leftFlip, m_rightStart, m_rightFlip;   // per boundary
    std::vector<int> m_pixStart, m_pixFlip;                               // per column and boundary
    std::vector<Range> m_window;   // per column and boundary: rows where the hit test can pass

    double m_aN[kSlopeCount] = {};   // m * s
    double m_aO[kSlopeCount] = {};   // o * s
    std::vector<Candidate> m_cand;   // per column and slope

    // Difference tables: for diagonal K (index K + m_kOffset), entry N - m_tableTop is the key base
    // (difference << kKeyShift) of the ends (m, N) and (o, N + K); 0 where an end leaves the source.
    int m_kOffset = 0;
    int m_tableTop = 0;
    int m_tableRows = 0;
    std::vector<std::unique_ptr<std::uint16_t[]>> m_diag;

    std::vector<double> m_quot;   // (v * w) / band for weight w and byte v, at w * 256 + v

    // Per block.
    double m_rowD[kBlockRows] = {};
    std::uint16_t m_best[kBlockRows] = {};
    int m_hit[kBlockRows] = {};
    std::vector<int> m_breaks;
    std::vector<std::uint32_t> m_out;   // per row and column of the block: kWrite | 0x00RRGGBB
};

unsigned int GapFill::Run()
{
    m_band = m_p.m_gapWidth;
    m_m = m_p.m_gapLeft;
    m_o = m_p.m_gapRight;
    m_h1 = m_p.m_height1;
    m_top = m_p.m_top;
    if (m_band < 1 || m_o - m_m - 1 != m_band || m_h1 <= 0) {
        Finish(GAPFILL_FINISHED);   // no gap pixel
        return 1;
    }
    const bool writable = Prepare();

    CString empty;
    const long long total = static_cast<long long>(m_h1) * m_band;
    long long done = 0;
    long long nextReport = 0;
    int lastSent = -1;
    for (int i0 = m_top; i0 < m_top + m_h1; i0 += kBlockRows) {
        const int rows = std::min(kBlockRows, m_top + m_h1 - i0);
        if (writable)
            SearchBlock(i0, rows);
        for (int r = 0; r < rows; r++) {
            for (int e = 0; e < m_band; e++) {
                if (m_p.m_cancel.load(std::memory_order_relaxed) != 0) {
                    Finish(GAPFILL_CANCELLED);
                    return 0;
                }
                if (done >= nextReport) {
                    const int percent = static_cast<int>(done * 100 / total);
                    if (percent != lastSent) {
                        m_p.m_percent = percent;
                        SendMessage(m_p.m_hWnd, WM_GAPFILL_PROGRESS, reinterpret_cast<WPARAM>(&m_p.m_percent),
                                    reinterpret_cast<LPARAM>(&empty));
                        lastSent = percent;
                    }
                    // The first pixel count with a higher percentage.
                    nextReport = ((percent + 1LL) * total + 99) / 100;
                }
                ++done;
                if (!writable)
                    continue;
                const std::uint32_t v = m_out[static_cast<size_t>(r) * m_band + e];
                if (v & kWrite) {
                    auto* px = reinterpret_cast<std::uint8_t*>(m_p.m_dst->imageData)
                               + static_cast<size_t>(i0 + r) * m_p.m_dst->widthStep
                               + static_cast<size_t>(m_m + 1 + e) * 4;
                    px[0] = static_cast<std::uint8_t>(v);
                    px[1] = static_cast<std::uint8_t>(v >> 8);
                    px[2] = static_cast<std::uint8_t>(v >> 16);
                }
            }
        }
    }
    Finish(GAPFILL_FINISHED);
    return 1;
}

void GapFill::Finish(int status)
{
    CString empty;
    m_p.m_status = status;
    SendMessage(m_p.m_hWnd, WM_GAPFILL_DONE, reinterpret_cast<WPARAM>(&empty), reinterpret_cast<LPARAM>(&m_p.m_status));
}

// False when no pixel can be written: the images are missing or not alike, an edge column lies
// outside them (no candidate line can then count, and the boundary branch could not read its
// ends either), or the filled rows leave them.
bool GapFill::Prepare()
{
    const IplImage* dst = m_p.m_dst;
    const IplImage* src = m_p.m_src;
    if (dst == nullptr || src == nullptr || dst->imageData == nullptr || src->imageData == nullptr
        || dst->nChannels != 4 || src->nChannels != 4 || dst->width != src->width
        || dst->height != src->height)
        return false;
    m_W = dst->width;
    m_H = dst->height;
    if (m_m < 0 || m_o >= m_W || m_top < 0 || m_top + m_h1 > m_H)
        return false;

    for (POSITION pos = m_p.m_borders.GetHeadPosition(); pos;) {
        const auto* b = static_cast<const CTeachEdge*>(m_p.m_borders.GetNext(pos));
        if (b == nullptr)
            continue;
        const POINT left{m_m, b->m_y[0]};
        const POINT right{m_o, b->m_y[1] + m_p.m_moveY};
        m_edges.push_back({m_p.m_drawFunc.PrepareLine(left, right), left.y, right.y});
    }
    m_n = static_cast<int>(m_edges.size());

    for (int c = 0; c < 3; c++) {
        m_left[c].resize(m_H);
        m_right[c].resize(m_H);
    }
    for (int r = 0; r < m_H; r++) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(src->imageData) + static_cast<size_t>(r) * src->widthStep;
        for (int c = 0; c < 3; c++) {
            m_left[c][r] = row[static_cast<size_t>(m_m) * 4 + c];
            m_right[c][r] = row[static_cast<size_t>(m_o) * 4 + c];
        }
    }

    PrepareSides();
    PrepareCandidates();
    PrepareDifferences();

    m_quot.resize(static_cast<size_t>(m_band + 1) * 256);
    for (int w = 0; w <= m_band; w++)
        for (int v = 0; v < 256; v++)
            m_quot[static_cast<size_t>(w) * 256 + v] = static_cast<double>(v * w) / m_band;

    m_out.resize(static_cast<size_t>(kBlockRows) * m_band);
    m_breaks.reserve(m_n + 2);
    return true;
}

void GapFill::PrepareSides()
{
    const int n = m_n;
    m_leftStart.resize(n);
    m_leftFlip.resize(n);
    m_rightStart.resize(n);
    m_rightFlip.resize(n);
    m_pixStart.resize(static_cast<size_t>(m_band) * n);
    m_pixFlip.resize(static_cast<size_t>(m_band) * n);
    m_window.resize(static_cast<size_t>(m_band) * n);
    const int M = m_top;
    for (int k = 0; k < n; k++) {
        const CDrawFunc::Line& line = m_edges[k].line;
        const auto sideAt = [&](int x) {
            return [&line, x, M](int r) { return CDrawFunc::SideOf(line, POINT{x, r - M}); };
        };
        m_leftStart[k] = sideAt(m_m)(0);
        m_leftFlip[k] = FirstChange(0, m_H, sideAt(m_m));
        m_rightStart[k] = sideAt(m_o)(0);
        m_rightFlip[k] = FirstChange(0, m_H, sideAt(m_o));
        for (int e = 0; e < m_band; e++) {
            const int E = m_m + 1 + e;
            const size_t at = static_cast<size_t>(e) * n + k;
            m_pixStart[at] = sideAt(E)(M);
            m_pixFlip[at] = FirstChange(M, M + m_h1, sideAt(E));

            // The hit test can pass only where the line comes within the square: its column in the
            // square's top and bottom rows (steep) or its row in the square's left and right
            // columns must reach past the square's near edges. Both conditions are monotone in the
            // row. Rows y are counted from the margin.
            const auto near = [&](auto reach) {
                const Range a = MonotoneRun(0, m_h1, [&](int y) { return reach(y).first; });
                const Range b = MonotoneRun(0, m_h1, [&](int y) { return reach(y).second; });
                return Intersect(a, b);
            };
            Range w;
            if (line.steep) {
                w = near([&](int y) {
                    const double p = line.At(y - kTolerance);
                    const double q = line.At(y + kTolerance);
                    return std::pair{std::max(p, q) > E - kTolerance, std::min(p, q) < E + kTolerance};
                });
                const Range between{std::min(line.p1.y, line.p2.y) + 1, std::max(line.p1.y, line.p2.y)};
                w = Intersect(w, between);
            } else {
                const double p = line.At(E - kTolerance);
                const double q = line.At(E + kTolerance);
                w = near([&](int y) {
                    return std::pair{std::max(p, q) > y - kTolerance, std::min(p, q) < y + kTolerance};
                });
            }
            m_window[at] = w.Empty() ? Range{0, 0} : Range{w.lo + M, w.hi + M};
        }
    }
}

void GapFill::PrepareCandidates()
{
    const SlopeTable& slopes = Slopes();
    for (int j = 0; j < kSlopeCount; j++) {
        m_aN[j] = m_m * slopes.s[j];
        m_aO[j] = m_o * slopes.s[j];
    }
    const int maxRow = m_top + m_h1;
    m_cand.resize(static_cast<size_t>(m_band) * kSlopeCount);
    for (int e = 0; e < m_band; e++) {
        const int E = m_m + 1 + e;
        for (int j = 0; j < kSlopeCount; j++) {
            Candidate& c = m_cand[static_cast<size_t>(e) * kSlopeCount + j];
            c.b = E * slopes.s[j];
            c.n = ClassifyEnd(m_aN[j], c.b, maxRow);
            c.o = ClassifyEnd(m_aO[j], c.b, maxRow);
        }
    }
}

void GapFill::PrepareDifferences()
{
    // |k| <= 3 band + 2, so K = kO - kN (and K +- 1) stays within 6 band + 6.
    m_kOffset = 6 * m_band + 8;
    m_diag.resize(2 * static_cast<size_t>(m_kOffset) + 1);
    const int pad = 3 * m_band + 8;
    m_tableTop = m_top - pad;
    m_tableRows = m_h1 + kBlockRows + 2 * pad;

    std::vector<bool> needed(m_diag.size());
    for (const Candidate& c : m_cand) {
        const int K = c.o.k - c.n.k + m_kOffset;
        needed[K] = true;
        if (c.n.perRow)
            needed[K + 1] = true;
        if (c.o.perRow)
            needed[K - 1] = true;
    }
    for (size_t idx = 0; idx < needed.size(); idx++) {
        if (!needed[idx])
            continue;
        const int K = static_cast<int>(idx) - m_kOffset;
        auto table = std::make_unique<std::uint16_t[]>(m_tableRows);   // zero
        // Rows N of the table whose ends (m, N) and (o, N + K) both lie in the source.
        const int lo = std::max({m_tableTop, 0, -K});
        const int hi = std::min({m_tableTop + m_tableRows, m_H, m_H - K});
        int N = lo;
#if defined(__SSE2__)
        for (; N + 16 <= hi; N += 16) {
            __m128i lo16 = _mm_setzero_si128();
            __m128i hi16 = _mm_setzero_si128();
            for (int c = 0; c < 3; c++) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_left[c][N]));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_right[c][N + K]));
                const __m128i d = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
                lo16 = _mm_add_epi16(lo16, _mm_unpacklo_epi8(d, _mm_setzero_si128()));
                hi16 = _mm_add_epi16(hi16, _mm_unpackhi_epi8(d, _mm_setzero_si128()));
            }
            auto* out = reinterpret_cast<__m128i*>(&table[N - m_tableTop]);
            _mm_storeu_si128(out, _mm_slli_epi16(lo16, kKeyShift));
            _mm_storeu_si128(out + 1, _mm_slli_epi16(hi16, kKeyShift));
        }
#endif
        for (; N < hi; N++) {
            int d = 0;
            for (int c = 0; c < 3; c++)
                d += std::abs(m_left[c][N] - m_right[c][N + K]);
            table[N - m_tableTop] = static_cast<std::uint16_t>(d << kKeyShift);
        }
        m_diag[idx] = std::move(table);
    }
}

const std::uint16_t* GapFill::Diagonal(int K, int row) const
{
    return m_diag[K + m_kOffset].get() + (row - m_tableTop);
}

void GapFill::SearchBlock(int i0, int rows)
{
    for (int r = 0; r < kBlockRows; r++)
        m_rowD[r] = static_cast<double>(i0 + r);
    const int n = m_n;
    for (int e = 0; e < m_band; e++) {
        std::fill(std::begin(m_best), std::end(m_best), kNoCandidate);

        // Runs of rows where the pixel's side of every boundary stays the same.
        m_breaks.clear();
        m_breaks.push_back(0);
        m_breaks.push_back(rows);
        for (int k = 0; k < n; k++) {
            const int f = m_pixFlip[static_cast<size_t>(e) * n + k];
            if (f > i0 && f < i0 + rows)
                m_breaks.push_back(f - i0);
        }
        std::sort(m_breaks.begin(), m_breaks.end());
        m_breaks.erase(std::unique(m_breaks.begin(), m_breaks.end()), m_breaks.end());

        for (size_t s = 0; s + 1 < m_breaks.size(); s++) {
            const Range seg{m_breaks[s], m_breaks[s + 1]};
            // The end rows on the pixel's side of every boundary: one interval per edge column.
            Range left{0, m_H};
            Range right{0, m_H};
            const int i = i0 + seg.lo;
            for (int k = 0; k < n; k++) {
                const size_t at = static_cast<size_t>(e) * n + k;
                const int side = i < m_pixFlip[at] ? m_pixStart[at] : -m_pixStart[at];
                if (side == m_leftStart[k])
                    left.hi = std::min(left.hi, m_leftFlip[k]);
                else
                    left.lo = std::max(left.lo, m_leftFlip[k]);
                if (side == m_rightStart[k])
                    right.hi = std::min(right.hi, m_rightFlip[k]);
                else
                    right.lo = std::max(right.lo, m_rightFlip[k]);
            }
            if (left.Empty() || right.Empty())
                continue;
            for (int j = 0; j < kSlopeCount; j++)
                SearchSlope(e, j, i0, seg, left, right);
        }

        FindHits(e, i0, rows);
        for (int r = 0; r < rows; r++) {
            std::uint32_t v = 0;
            if (m_hit[r] >= 0) {
                v = kWrite | BoundaryColour(e, i0 + r, m_edges[m_hit[r]]);
            } else if (m_best[r] != kNoCandidate) {
                const int j = m_best[r] & ((1 << kKeyShift) - 1);
                const double c = m_rowD[r] - m_cand[static_cast<size_t>(e) * kSlopeCount + j].b;
                const int N = static_cast<int>(m_aN[j] + c);
                const int O = static_cast<int>(m_aO[j] + c);
                if (N >= 0 && N < m_H && O >= 0 && O < m_H)   // always so: the key came from these rows
                    v = kWrite | Blend(e, N, O);
            }
            m_out[static_cast<size_t>(r) * m_band + e] = v;
        }
    }
}

// Folds the keys of slope j into the run seg of the block's rows at column e; left and right are
// the end rows allowed on the two edge columns.
void GapFill::SearchSlope(int e, int j, int i0, Range seg, Range left, Range right)
{
    const Candidate& c = m_cand[static_cast<size_t>(e) * kSlopeCount + j];
    const int kN = c.n.k;
    const int kO = c.o.k;
    // Rows with i + k >= 1 at both ends go by the offsets; of the rest, the rows with an end at
    // i + k = -1 or 0 are computed one by one (trunc toward zero can still give row 0 there), and
    // the others have an end above row 0.
    const int offsetsFrom = std::max({seg.lo, 1 - i0 - kN, 1 - i0 - kO});
    for (int r = std::max(seg.lo, offsetsFrom - 2); r < std::min(seg.hi, offsetsFrom); r++) {
        const std::uint16_t key = ExactKey(i0 + r, e, j, left, right);
        m_best[r] = std::min(m_best[r], key);
    }

    // End rows relative to i + k: [na, nb) on the left, [oa, ob) on the right. A row whose end
    // row is decided per row (i + k or i + k - 1) surely counts inside `inner`, may count inside
    // `outer`.
    const int na = left.lo - i0 - kN;
    const int nb = left.hi - i0 - kN;
    const int oa = right.lo - i0 - kO;
    const int ob = right.hi - i0 - kO;
    const Range rows{offsetsFrom, seg.hi};
    const Range nOuter{na, nb + (c.n.perRow ? 1 : 0)};
    const Range nInner{na + (c.n.perRow ? 1 : 0), nb};
    const Range oOuter{oa, ob + (c.o.perRow ? 1 : 0)};
    const Range oInner{oa + (c.o.perRow ? 1 : 0), ob};
    const Range outer = Intersect(rows, Intersect(nOuter, oOuter));
    if (outer.Empty())
        return;
    const Range inner = Intersect(rows, Intersect(nInner, oInner));

    const auto clampLane = [](int v) { return std::clamp(v, -2, kBlockRows + 2); };
    Scan s{};
    const int K = kO - kN;
    const int N = i0 + kN;
    s.d00 = Diagonal(K, N);
    if (c.n.perRow)
        s.dN1 = Diagonal(K + 1, N - 1);
    if (c.o.perRow)
        s.dO1 = Diagonal(K - 1, N);
    if (c.n.perRow && c.o.perRow)
        s.dNO = Diagonal(K, N - 1);
    s.b = c.b;
    s.aN = m_aN[j];
    s.aO = m_aO[j];
    s.kN = kN;
    s.kO = kO;
    s.j = static_cast<std::uint16_t>(j);
    s.ra = outer.lo;
    s.rb = outer.hi;
    s.na = clampLane(na);
    s.nb = clampLane(nb);
    s.oa = clampLane(oa);
    s.ob = clampLane(ob);
    if (c.n.perRow && c.o.perRow)
        ScanRun<true, true>(s, m_best, m_rowD, outer, inner);
    else if (c.n.perRow)
        ScanRun<true, false>(s, m_best, m_rowD, outer, inner);
    else if (c.o.perRow)
        ScanRun<false, true>(s, m_best, m_rowD, outer, inner);
    else
        ScanRun<false, false>(s, m_best, m_rowD, outer, inner);
}

// The key of slope j at pixel (m + 1 + e, i), straight from the definition.
std::uint16_t GapFill::ExactKey(int i, int e, int j, Range left, Range right) const
{
    const double c = static_cast<double>(i) - m_cand[static_cast<size_t>(e) * kSlopeCount + j].b;
    const int N = static_cast<int>(m_aN[j] + c);
    const int O = static_cast<int>(m_aO[j] + c);
    if (N < left.lo || N >= left.hi || O < right.lo || O >= right.hi)
        return kNoCandidate;
    int d = 0;
    for (int ch = 0; ch < 3; ch++)
        d += std::abs(m_left[ch][N] - m_right[ch][O]);
    return static_cast<std::uint16_t>((d << kKeyShift) | j);
}

void GapFill::FindHits(int e, int i0, int rows)
{
    std::fill(m_hit, m_hit + rows, -1);
    const int E = m_m + 1 + e;
    for (int k = 0; k < m_n; k++) {
        const Range w = Intersect(m_window[static_cast<size_t>(e) * m_n + k], Range{i0, i0 + rows});
        for (int i = w.lo; i < w.hi; i++) {
            int& hit = m_hit[i - i0];
            if (hit < 0 && CDrawFunc::PassesSquare(m_edges[k].line, POINT{E, i - m_top}, kTolerance))
                hit = k;
        }
    }
}

// (pL * wL) / band + (pR * wR) / band per byte, truncated; the right end weighs E - m.
std::uint32_t GapFill::Blend(int e, int rowLeft, int rowRight) const
{
    const double* qL = &m_quot[static_cast<size_t>(m_band - 1 - e) * 256];
    const double* qR = &m_quot[static_cast<size_t>(e + 1) * 256];
    std::uint32_t v = 0;
    for (int ch = 0; ch < 3; ch++) {
        const int out = static_cast<int>(qL[m_left[ch][rowLeft]] + qR[m_right[ch][rowRight]]);
        v |= static_cast<std::uint32_t>(out) << (8 * ch);
    }
    return v;
}

// The line through the pixel parallel to the boundary; an end row outside the source reads the
// nearest row.
std::uint32_t GapFill::BoundaryColour(int e, int i, const Boundary& edge) const
{
    const int E = m_m + 1 + e;
    const double K = (static_cast<double>(edge.yRight) - edge.yLeft) / (m_o - m_m);
    const double L = i - E * K;
    const auto row = [this](double x) {
        if (!(x > 0))
            return 0;   // also trunc toward zero of (-1, 0)
        return x >= m_H - 1 ? m_H - 1 : static_cast<int>(x);
    };
    return Blend(e, row(m_m * K + L), row(m_o * K + L));
}

} // namespace

unsigned int GapFillThreadProc(void* param)
{
    GapFill fill(*static_cast<CGapFillParam*>(param));
    return fill.Run();
}
