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
//   end row is i + k or i + k - 1. Which one stays the same over every run of rows where the two
//   rounded values c and m*s + c keep their signs and binary exponents: there the row steps by
//   whole units move neither value's position against the grid of representable numbers, so both
//   roundings move it by the same amount. Those runs are found once per fill and the end row is
//   computed at each run's first row with the very same operations.
// - The colour difference of the ends then only depends on the end row N and on K = O - N, so it
//   is tabulated once per fill per diagonal K; a run of rows reads the table contiguously and
//   keeps the smallest key with one vector minimum per eight rows.
// - Along a column the side of one boundary changes at most once (the side value is monotone in
//   the row), so each boundary's side along the edge columns and along every gap column is kept as
//   its starting side and the row where it flips. Within a run of rows where the pixel's sides stay
//   the same, "both ends on the pixel's side of every boundary" is one interval of end rows on
//   each edge column.
// - The hit test runs exactly, but only on the rows near each boundary where it can pass.
#include "fill/CGapFillParam.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fill/CTeachEdge.h"
#include "platform/afx/CString.h"

namespace {

constexpr int kSlopeCount = 60;
constexpr int kTolerance = 2;   // half-width of the hit test's square
constexpr int kBlockRows = 512; // rows searched before they are written; a multiple of 8

// A candidate's key: (difference << 6 | slope index) - 32768, so that the smallest key is the
// smallest difference, ties going to the first slope tried, and keys compare as signed 16-bit
// numbers. The largest difference, 765, gives 16251; kNoCandidate is above every key.
using Key = std::int16_t;
constexpr int kKeyShift = 6;
constexpr int kKeyBias = 32768;
constexpr Key kNoCandidate = 32767;
static_assert(((765 << kKeyShift) | (kSlopeCount - 1)) - kKeyBias < kNoCandidate);

constexpr std::uint32_t kWrite = 0x80000000u;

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

// Where the end row of one trial line lies, for every row i of the fill: N = i + k, or, when
// `perRow`, i + k - 1 on some rows.
struct EndOffset {
    int k;
    bool perRow;
};

// One trial slope at one gap column.
struct Candidate {
    double b; // E * s
    EndOffset n;
    EndOffset o;
};

// From row `start` on (until the next run), the end rows are i + kN + dN and i + kO + dO.
struct OffsetRun {
    int start;
    int dN;
    int dO;
};

// Bytes B, G, R as 0x00RRGGBB.
std::uint32_t PackBgr(const std::uint8_t* px)
{
    return px[0] | px[1] << 8 | px[2] << 16;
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
    int a = lo;     // holds(a) == first
    int b = hi - 1; // holds(b) != first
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

// The end row's value is x = fl(a + fl(i - b)) with a = fl(m*s) (or fl(o*s)) and b = fl(E*s).
// With the unit roundoff u, |x - (i + (a - b))| <= 3u(|a| + |b| + i) < eps. When the exact
// difference a - b lies further than 2 eps from every integer, trunc(x) = i + floor(a - b) for every
// row with i + floor(a - b) >= 0; otherwise x lies within 3 eps of i + k for the nearest integer k,
// and trunc(x) is i + k or i + k - 1 for every row with i + k >= 1.
EndOffset ClassifyEnd(double a, double b, int maxRow)
{
    constexpr double u = 0x1p-53;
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

// The power of two p with |v| in [p, 2p), from the exponent bits alone; 0 for 0.
double PowerOf(double v)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(std::fabs(v)) & 0x7FF0000000000000u);
}

// The spacing of the doubles around v; infinite for 0, which is a multiple of anything.
double SpacingAt(double v)
{
    return v == 0 ? HUGE_VAL : PowerOf(v) * 0x1p-52;
}

// A rounded value's class: its sign and exponent, or, below the magnitude under which the value
// is computed exactly, one class of its own.
std::uint64_t RoundingClass(double v, double exactBelow)
{
    return std::fabs(v) < exactBelow ? 0x1000 : std::bit_cast<std::uint64_t>(v) >> 52;
}

// How many rows it takes a value that grows by about 1 per row, v at this row, to reach another
// class: an estimate, at least 1.
int RowsInClass(double v, double exactBelow)
{
    double rows;
    bool roundUp = true;
    if (std::fabs(v) < exactBelow) {
        rows = exactBelow - v; // exact up to +exactBelow
    } else if (v > 0) {
        rows = 2 * PowerOf(v) - v;
    } else {
        rows = -PowerOf(v) - v; // until the magnitude falls below the power of two
        roundUp = false;
    }
    rows = std::min(rows, 1e9);
    const int whole = static_cast<int>(rows);
    return std::max(1, roundUp ? whole + (whole < rows) : whole + 1);
}

// Appends the runs of rows of [first, end) over which the end rows of slope j at column E are
// i + kN + dN and i + kO + dO with constant dN and dO (each -1 or 0; 0 for an end whose offset
// never varies). An end row is trunc(x) with c = fl(i - b) and x = fl(a + c), b = fl(E*s) and
// a = fl(m*s) or fl(o*s); it is i + k - 1 exactly where x < i + k.
//
// That comparison comes out the same over every run of rows where c and x keep their classes. A
// value of one sign and exponent is rounded to a grid spaced by at most 1/2, a power of two that
// divides 1; the exact i - b steps by whole units over such a binade, so its offset from the grid,
// and with it the rounding, is the same on every row (only the run's first row may have lain just
// inside the next smaller binade and been rounded up onto a power of two, but then it lay within a
// quarter spacing of that integer, as its successor lies within a quarter spacing of the next one,
// and both round by the same amount). Below 2 |b|, i - b is a multiple of b's spacing that the
// double holds exactly, and below 2^53 times the finer spacing of a and b, so is a + c: whatever
// its exponent there, the value is not rounded at all. So a + c = i + const over the run, and x =
// i + const' too.
void AppendOffsetRuns(const Candidate& cand, double aN, double aO, int first, int end,
                      std::vector<OffsetRun>& runs)
{
    const double b = cand.b;
    const double exactC = b == 0 ? HUGE_VAL : 2 * PowerOf(b);
    const double exactN = 0x1p53 * std::min(SpacingAt(aN), SpacingAt(b));
    const double exactO = 0x1p53 * std::min(SpacingAt(aO), SpacingAt(b));
    const bool perN = cand.n.perRow;
    const bool perO = cand.o.perRow;
    const auto classes = [&](int i) {
        const double c = i - b;
        return std::array{RoundingClass(c, exactC), perN ? RoundingClass(aN + c, exactN) : 0,
                          perO ? RoundingClass(aO + c, exactO) : 0};
    };
    const auto below = [](double x, int i, int k) { return x < static_cast<double>(i) + k ? -1 : 0; };
    const size_t firstRun = runs.size();
    for (int i = first; i < end;) {
        const double c = i - b;
        const int dN = perN ? below(aN + c, i, cand.n.k) : 0;
        const int dO = perO ? below(aO + c, i, cand.o.k) : 0;
        if (runs.size() == firstRun || runs.back().dN != dN || runs.back().dO != dO)
            runs.push_back({i, dN, dO});
        // The next row that may have other classes: estimated, then moved back onto the rows
        // that share row i's classes (they are a run from row i on). Stopping short of the run's
        // end only starts the next run early.
        int rows = RowsInClass(c, exactC);
        if (perN)
            rows = std::min(rows, RowsInClass(aN + c, exactN));
        if (perO)
            rows = std::min(rows, RowsInClass(aO + c, exactO));
        const auto start = classes(i);
        int r = i + std::min(rows, end - i);
        while (r > i + 1 && classes(r - 1) != start)
            --r;
        i = r;
    }
}

#if defined(__SSE2__)

inline __m128i InRange(__m128i x, int lo, int hi)
{
    return _mm_and_si128(_mm_cmpgt_epi16(x, _mm_set1_epi16(static_cast<short>(lo - 1))),
                         _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(hi)), x));
}

// Rows [r0, r1), multiples of 8: best[r] = min(best[r], table[r] + j), over the rows of [lo, hi)
// only when Masked.
template <bool Masked>
void ScanRows(const Key* table, Key* best, Key j, int r0, int r1, int lo, int hi)
{
    const __m128i jv = _mm_set1_epi16(j);
    __m128i rows = _mm_add_epi16(_mm_set1_epi16(static_cast<short>(r0)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
    for (int r = r0; r < r1; r += 8) {
        __m128i key = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + r)), jv);
        if constexpr (Masked) {
            const __m128i in = InRange(rows, lo, hi);
            key = _mm_or_si128(_mm_and_si128(in, key), _mm_andnot_si128(in, _mm_set1_epi16(kNoCandidate)));
            rows = _mm_add_epi16(rows, _mm_set1_epi16(8));
        }
        __m128i* out = reinterpret_cast<__m128i*>(best + r);
        _mm_storeu_si128(out, _mm_min_epi16(_mm_loadu_si128(out), key));
    }
}

#else

template <bool Masked>
void ScanRows(const Key* table, Key* best, Key j, int r0, int r1, int lo, int hi)
{
    for (int r = r0; r < r1; r++)
        if (!Masked || (r >= lo && r < hi))
            best[r] = std::min(best[r], static_cast<Key>(table[r] + j));
}

#endif

// Folds slope j's keys into best over the rows [rows.lo, rows.hi) of the block.
void ScanRange(const Key* table, Key* best, Key j, Range rows)
{
    const int g0 = rows.lo & ~7;
    const int g1 = (rows.hi + 7) & ~7;
    const int f0 = (rows.lo + 7) & ~7;
    const int f1 = rows.hi & ~7;
    if (f0 >= f1) {
        ScanRows<true>(table, best, j, g0, g1, rows.lo, rows.hi);
        return;
    }
    if (g0 < f0)
        ScanRows<true>(table, best, j, g0, f0, rows.lo, rows.hi);
    ScanRows<false>(table, best, j, f0, f1, rows.lo, rows.hi);
    if (f1 < g1)
        ScanRows<true>(table, best, j, f1, g1, rows.lo, rows.hi);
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
    // One diagonal of colour differences.
    struct Diagonal {
        bool used = false; // read by some run
        int minBase = 0;   // the smallest and largest kN + dN of the runs that read it
        int maxBase = 0;
        int top = 0; // row of the first entry
        std::unique_ptr<Key[]> keys;
    };

    bool Prepare();
    void PrepareSides();
    void PrepareCandidates();
    void PrepareDifferences();
    void SearchBlock(int i0, int rows);
    void SearchSlope(int e, int j, int i0, Range seg, Range left, Range right);
    void FindHits(int e, int i0, int rows);
    Key ExactKey(int i, int e, int j, Range left, Range right) const;
    inline std::uint32_t Blend(int e, std::uint32_t pL, std::uint32_t pR) const;
    std::uint32_t BoundaryColour(int e, int i, const Boundary& edge) const;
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
    // The same as 0x00RRGGBB.
    std::vector<std::uint32_t> m_leftPx;
    std::vector<std::uint32_t> m_rightPx;
    // Side of each boundary: its value at the first row and the row where it flips.
    std::vector<int> m_leftStart, m_leftFlip, m_rightStart, m_rightFlip; // per boundary
    std::vector<int> m_pixStart, m_pixFlip;                              // per column and boundary
    std::vector<Range> m_window; // per column and boundary: rows where the hit test can pass

    double m_aN[kSlopeCount] = {}; // m * s
    double m_aO[kSlopeCount] = {}; // o * s
    std::vector<Candidate> m_cand; // per column and slope
    std::vector<OffsetRun> m_runs; // per column and slope, from m_runFirst[column * 60 + slope]
    std::vector<int> m_runFirst;

    // Diagonal K (index K + m_kOffset): entry N - top is the key base of the ends (m, N) and
    // (o, N + K), kNoCandidate where an end leaves the source.
    int m_kOffset = 0;
    std::vector<Diagonal> m_diag;

    std::unique_ptr<double[]> m_quot; // (v * w) / band for weight w and byte v, at w * 256 + v

    // Per block.
    Key m_best[kBlockRows] = {};
    int m_hit[kBlockRows] = {};
    std::vector<int> m_breaks;
    std::unique_ptr<std::uint32_t[]> m_out; // per row and column of the block: kWrite | 0x00RRGGBB
};

unsigned int GapFill::Run()
{
    m_band = m_p.m_gapWidth;
    m_m = m_p.m_gapLeft;
    m_o = m_p.m_gapRight;
    m_h1 = m_p.m_height1;
    m_top = m_p.m_top;
    if (m_band < 1 || m_o - m_m - 1 != m_band || m_h1 <= 0) {
        Finish(GAPFILL_FINISHED); // no gap pixel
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
                    auto* px = reinterpret_cast<std::uint8_t*>(m_p.m_dst->imageData) +
                               static_cast<size_t>(i0 + r) * m_p.m_dst->widthStep +
                               static_cast<size_t>(m_m + 1 + e) * 4;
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
    SendMessage(m_p.m_hWnd, WM_GAPFILL_DONE, reinterpret_cast<WPARAM>(&empty),
                reinterpret_cast<LPARAM>(&m_p.m_status));
}

// False when no pixel can be written: the images are missing or not alike, an edge column lies
// outside them (no candidate line can then count, and the boundary branch could not read its
// ends either), or the filled rows leave them.
bool GapFill::Prepare()
{
    const IplImage* dst = m_p.m_dst;
    const IplImage* src = m_p.m_src;
    if (dst == nullptr || src == nullptr || dst->imageData == nullptr || src->imageData == nullptr ||
        dst->nChannels != 4 || src->nChannels != 4 || dst->height != src->height)
        return false;
    m_W = dst->width;
    m_H = dst->height;
    if (m_m < 0 || m_o >= m_W || m_top < 0 || m_top + m_h1 > m_H)
        return false;
    // The source's columns that hold the edge columns m and o.
    const int srcLeft = m_p.m_srcLeft < 0 ? m_m : m_p.m_srcLeft;
    const int srcRight = m_p.m_srcRight < 0 ? m_o : m_p.m_srcRight;
    if (srcLeft >= src->width || srcRight >= src->width)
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
    m_leftPx.resize(m_H);
    m_rightPx.resize(m_H);
    // Every row: a line parallel to a boundary may end on any of them.
    for (int r = 0; r < m_H; r++) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(src->imageData) +
                          static_cast<size_t>(r) * src->widthStep;
        const std::uint8_t* pl = row + static_cast<size_t>(srcLeft) * 4;
        const std::uint8_t* pr = row + static_cast<size_t>(srcRight) * 4;
        for (int c = 0; c < 3; c++) {
            m_left[c][r] = pl[c];
            m_right[c][r] = pr[c];
        }
        m_leftPx[r] = PackBgr(pl);
        m_rightPx[r] = PackBgr(pr);
    }

    PrepareSides();
    PrepareCandidates();
    PrepareDifferences();

    m_quot = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(m_band + 1) * 256);
    for (int w = 0; w <= m_band; w++)
        for (int v = 0; v < 256; v++)
            m_quot[static_cast<size_t>(w) * 256 + v] = static_cast<double>(v * w) / m_band;

    m_out = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<size_t>(kBlockRows) * m_band);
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
    const int first = m_top;
    const int end = m_top + m_h1;
    m_cand.resize(static_cast<size_t>(m_band) * kSlopeCount);
    m_runFirst.resize(m_cand.size() + 1);
    m_runs.clear();
    for (int e = 0; e < m_band; e++) {
        const int E = m_m + 1 + e;
        for (int j = 0; j < kSlopeCount; j++) {
            const size_t at = static_cast<size_t>(e) * kSlopeCount + j;
            Candidate& c = m_cand[at];
            c.b = E * slopes.s[j];
            c.n = ClassifyEnd(m_aN[j], c.b, end);
            c.o = ClassifyEnd(m_aO[j], c.b, end);

            m_runFirst[at] = static_cast<int>(m_runs.size());
            if (c.n.perRow || c.o.perRow)
                AppendOffsetRuns(c, m_aN[j], m_aO[j], first, end, m_runs);
            else
                m_runs.push_back({first, 0, 0});
        }
    }
    m_runFirst.back() = static_cast<int>(m_runs.size());
}

void GapFill::PrepareDifferences()
{
    // |k| <= 3 band + 2, so K = kO - kN (and K +- 1) stays within 6 band + 6.
    m_kOffset = 6 * m_band + 8;
    m_diag.clear();
    m_diag.resize(2 * static_cast<size_t>(m_kOffset) + 1);
    // The rows each diagonal is read at: from i0 + kN + dN at the block's first row to at most 7
    // rows past the fill's last row, for the offsets kN + dN of the runs that read it.
    for (size_t at = 0; at < m_cand.size(); at++) {
        const Candidate& c = m_cand[at];
        for (int r = m_runFirst[at]; r < m_runFirst[at + 1]; r++) {
            const int base = c.n.k + m_runs[r].dN;
            Diagonal& d = m_diag[c.o.k + m_runs[r].dO - base + m_kOffset];
            if (!d.used) {
                d.used = true;
                d.minBase = d.maxBase = base;
            }
            d.minBase = std::min(d.minBase, base);
            d.maxBase = std::max(d.maxBase, base);
        }
    }
    for (size_t idx = 0; idx < m_diag.size(); idx++) {
        Diagonal& d = m_diag[idx];
        if (!d.used)
            continue;
        const int K = static_cast<int>(idx) - m_kOffset;
        d.top = m_top + d.minBase;
        const int rows = m_h1 + 8 + d.maxBase - d.minBase;
        d.keys = std::make_unique_for_overwrite<Key[]>(rows);
        // Rows N whose ends (m, N) and (o, N + K) both lie in the source.
        const int lo = std::clamp(std::max(0, -K), d.top, d.top + rows);
        const int hi = std::clamp(std::min(m_H, m_H - K), lo, d.top + rows);
        Key* const keys = d.keys.get();
        std::fill(keys, keys + (lo - d.top), kNoCandidate);
        std::fill(keys + (hi - d.top), keys + rows, kNoCandidate);
        int N = lo;
#if defined(__SSE2__)
        const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
        for (; N + 16 <= hi; N += 16) {
            __m128i lo16 = _mm_setzero_si128();
            __m128i hi16 = _mm_setzero_si128();
            for (int c = 0; c < 3; c++) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_left[c][N]));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_right[c][N + K]));
                const __m128i diff = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
                lo16 = _mm_add_epi16(lo16, _mm_unpacklo_epi8(diff, _mm_setzero_si128()));
                hi16 = _mm_add_epi16(hi16, _mm_unpackhi_epi8(diff, _mm_setzero_si128()));
            }
            auto* dst = reinterpret_cast<__m128i*>(keys + (N - d.top));
            _mm_storeu_si128(dst, _mm_xor_si128(_mm_slli_epi16(lo16, kKeyShift), bias));
            _mm_storeu_si128(dst + 1, _mm_xor_si128(_mm_slli_epi16(hi16, kKeyShift), bias));
        }
#endif
        for (; N < hi; N++) {
            int diff = 0;
            for (int c = 0; c < 3; c++)
                diff += std::abs(m_left[c][N] - m_right[c][N + K]);
            keys[N - d.top] = static_cast<Key>((diff << kKeyShift) - kKeyBias);
        }
    }
}

void GapFill::SearchBlock(int i0, int rows)
{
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
                const int j = (m_best[r] + kKeyBias) & ((1 << kKeyShift) - 1);
                const double c = (i0 + r) - m_cand[static_cast<size_t>(e) * kSlopeCount + j].b;
                const int N = static_cast<int>(m_aN[j] + c);
                const int O = static_cast<int>(m_aO[j] + c);
                if (N >= 0 && N < m_H && O >= 0 && O < m_H) // always so: the key came from these rows
                    v = kWrite | Blend(e, m_leftPx[N], m_rightPx[O]);
            }
            m_out[static_cast<size_t>(r) * m_band + e] = v;
        }
    }
}

// Folds the keys of slope j into the run seg of the block's rows at column e; left and right are
// the end rows allowed on the two edge columns.
void GapFill::SearchSlope(int e, int j, int i0, Range seg, Range left, Range right)
{
    const size_t at = static_cast<size_t>(e) * kSlopeCount + j;
    const Candidate& c = m_cand[at];
    const int kN = c.n.k;
    const int kO = c.o.k;
    // Rows with i + k >= 1 at both ends go by the offsets; of the rest, the rows with an end at
    // i + k = -1 or 0 are computed one by one (trunc toward zero can still give row 0 there), and
    // the others have an end above row 0.
    const int offsetsFrom = std::max({seg.lo, 1 - i0 - kN, 1 - i0 - kO});
    for (int r = std::max(seg.lo, offsetsFrom - 2); r < std::min(seg.hi, offsetsFrom); r++)
        m_best[r] = std::min(m_best[r], ExactKey(i0 + r, e, j, left, right));
    const Range rows{offsetsFrom, seg.hi};
    if (rows.Empty())
        return;

    // The runs of constant end-row offsets that meet these rows.
    const OffsetRun* run = m_runs.data() + m_runFirst[at];
    const OffsetRun* const runEnd = m_runs.data() + m_runFirst[at + 1];
    const int firstRow = i0 + rows.lo;
    while (run + 1 < runEnd && run[1].start <= firstRow)
        ++run;
    for (; run < runEnd && run->start < i0 + rows.hi; ++run) {
        const int next = run + 1 < runEnd ? run[1].start : m_top + m_h1;
        const int kn = kN + run->dN;
        const int ko = kO + run->dO;
        // Rows of the run whose end rows i + kn and i + ko lie on the allowed rows.
        Range part = Intersect(rows, Range{run->start - i0, next - i0});
        part = Intersect(part, Range{left.lo - i0 - kn, left.hi - i0 - kn});
        part = Intersect(part, Range{right.lo - i0 - ko, right.hi - i0 - ko});
        if (part.Empty())
            continue;
        const Diagonal& d = m_diag[ko - kn + m_kOffset];
        ScanRange(d.keys.get() + (i0 + kn - d.top), m_best, static_cast<Key>(j), part);
    }
}

// The key of slope j at pixel (m + 1 + e, i), straight from the definition.
Key GapFill::ExactKey(int i, int e, int j, Range left, Range right) const
{
    const double c = static_cast<double>(i) - m_cand[static_cast<size_t>(e) * kSlopeCount + j].b;
    const int N = static_cast<int>(m_aN[j] + c);
    const int O = static_cast<int>(m_aO[j] + c);
    if (N < left.lo || N >= left.hi || O < right.lo || O >= right.hi)
        return kNoCandidate;
    int d = 0;
    for (int ch = 0; ch < 3; ch++)
        d += std::abs(m_left[ch][N] - m_right[ch][O]);
    return static_cast<Key>(((d << kKeyShift) | j) - kKeyBias);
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
std::uint32_t GapFill::Blend(int e, std::uint32_t pL, std::uint32_t pR) const
{
    const double* qL = &m_quot[static_cast<size_t>(m_band - 1 - e) * 256];
    const double* qR = &m_quot[static_cast<size_t>(e + 1) * 256];
    const int b = static_cast<int>(qL[pL & 0xFF] + qR[pR & 0xFF]);
    const int g = static_cast<int>(qL[(pL >> 8) & 0xFF] + qR[(pR >> 8) & 0xFF]);
    const int r = static_cast<int>(qL[pL >> 16] + qR[pR >> 16]);
    return static_cast<std::uint32_t>(b | g << 8 | r << 16);
}

// The line through the pixel parallel to the boundary; an end row outside the source reads the
// nearest row.
std::uint32_t GapFill::BoundaryColour(int e, int i, const Boundary& edge) const
{
    const int E = m_m + 1 + e;
    const double K = (static_cast<double>(edge.yRight) - edge.yLeft) / (m_o - m_m);
    const double L = i - E * K;
    const auto row = [this](double y) {
        if (!(y > 0))
            return 0; // also trunc toward zero of (-1, 0)
        return y >= m_H - 1 ? m_H - 1 : static_cast<int>(y);
    };
    return Blend(e, m_leftPx[row(m_m * K + L)], m_rightPx[row(m_o * K + L)]);
}

} // namespace

unsigned int GapFillThreadProc(void* param)
{
    GapFill fill(*static_cast<CGapFillParam*>(param));
    return fill.Run();
}
