// Look-up tables: mapping levels through a table and counting levels into one.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

using namespace ipl_detail;

namespace {

bool IsUsable(const IplLUT* lut)
{
    return lut != nullptr && lut->num >= 2 && lut->key != nullptr && lut->value != nullptr;
}

// Level v in [key[k], key[k+1]) maps to value[k]; with IPL_LUT_INTER it moves linearly toward
// value[k+1] across the interval (the last interval has no next value and stays at value[k]).
// With keys one apart both give value[v]. Levels outside every interval keep their value.
std::array<uchar, 256> LevelTable(const IplLUT* lut)
{
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[static_cast<size_t>(v)] = static_cast<uchar>(v);
    }
    if (!IsUsable(lut)) {
        return table;
    }
    for (int k = 0; k + 1 < lut->num; ++k) {
        const long long lo = lut->key[k];
        const long long hi = lut->key[k + 1];
        const bool interpolate = lut->interpolateType == IPL_LUT_INTER && k + 2 < lut->num;
        for (long long v = std::max(lo, 0LL); v < std::min(hi, 256LL); ++v) {
            long long level = lut->value[k];
            if (interpolate) {
                level += (static_cast<long long>(lut->value[k + 1]) - lut->value[k]) * (v - lo) / (hi - lo);
            }
            table[static_cast<size_t>(v)] = static_cast<uchar>(std::clamp(level, 0LL, 255LL));
        }
    }
    return table;
}

// Index into the list of tables of each channel: the colour channels take the tables in order,
// an alpha channel takes none (-1).
std::array<int, 4> TableOfChannel(const IplImage* image)
{
    std::array<int, 4> index{-1, -1, -1, -1};
    const int alpha = AlphaIndex(image);
    int next = 0;
    for (int c = 0; c < image->nChannels; ++c) {
        if (c != alpha) {
            index[static_cast<size_t>(c)] = next++;
        }
    }
    return index;
}

// True when the table of every channel maps each level to itself.
bool IsIdentity(const cv::Mat& levels)
{
    const int cn = levels.channels();
    const uchar* entry = levels.ptr();
    for (int v = 0; v < 256; ++v) {
        for (int c = 0; c < cn; ++c) {
            if (entry[v * cn + c] != v) {
                return false;
            }
        }
    }
    return true;
}

// Level counts of runs of samples. Four sub-counts take turns so that a run of equal levels does
// not make every increment wait for the one before.
struct LevelCounts {
    std::uint32_t sub[4][256] = {};

    // n samples from p on, stride bytes apart.
    void Add(const uchar* p, int n, int stride)
    {
        int i = 0;
        if (stride == 1) {
            for (; i + 8 <= n; i += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, p + i, sizeof word);
                ++sub[0][word & 0xFF];
                ++sub[1][(word >> 8) & 0xFF];
                ++sub[2][(word >> 16) & 0xFF];
                ++sub[3][(word >> 24) & 0xFF];
                ++sub[0][(word >> 32) & 0xFF];
                ++sub[1][(word >> 40) & 0xFF];
                ++sub[2][(word >> 48) & 0xFF];
                ++sub[3][word >> 56];
            }
        } else {
            for (; i + 4 <= n; i += 4) {
                const uchar* q = p + static_cast<std::size_t>(i) * stride;
                ++sub[0][q[0]];
                ++sub[1][q[stride]];
                ++sub[2][q[2 * stride]];
                ++sub[3][q[3 * stride]];
            }
        }
        for (; i < n; ++i) {
            ++sub[0][p[static_cast<std::size_t>(i) * stride]];
        }
    }
};

// The number of samples of each level in channel c of the region. Bands of rows are counted in
// parallel, each into its own counts, which are then added to the total one band at a time.
std::array<long long, 256> CountChannel(const cv::Mat& region, int c)
{
    std::array<long long, 256> total{};
    std::mutex totalLock;
    const int cn = region.channels();
    ForEachRowBand(region.rows, region.cols, [&](int y0, int y1) {
        // A sub-count never reaches 2^32: an image's byte size fits an int.
        LevelCounts counts;
        for (int y = y0; y < y1; ++y) {
            counts.Add(region.ptr(y) + c, region.cols, cn);
        }
        const std::lock_guard<std::mutex> hold(totalLock);
        for (int v = 0; v < 256; ++v) {
            total[static_cast<size_t>(v)] += static_cast<long long>(counts.sub[0][v]) + counts.sub[1][v] +
                                             counts.sub[2][v] + counts.sub[3][v];
        }
    });
    return total;
}

} // namespace

void iplContrastStretch(IplImage* src, IplImage* dst, IplLUT** lut)
{
    RegionPair pair = CommonRegions(src, dst, true);
    if (lut == nullptr || pair.src.empty()) {
        return;
    }
    const int cn = src->nChannels;
    const std::array<int, 4> tableOf = TableOfChannel(src);
    cv::Mat levels(1, 256, CV_8UC(cn));
    for (int c = 0; c < cn; ++c) {
        const int t = tableOf[static_cast<size_t>(c)];
        const std::array<uchar, 256> table = LevelTable(t >= 0 ? lut[t] : nullptr);
        for (int v = 0; v < 256; ++v) {
            levels.ptr()[v * cn + c] = table[static_cast<size_t>(v)];
        }
    }
    const bool sameBytes = pair.src.data == pair.dst.data && pair.src.step == pair.dst.step;
    if (IsIdentity(levels)) {
        // Every level maps to itself: the region is copied (nothing to do when it is its own copy).
        if (!sameBytes) {
            const cv::Mat from = Overlaps(pair.src, pair.dst) ? pair.src.clone() : pair.src;
            ForEachRowBand(from.rows, from.cols * cn,
                           [&](int y0, int y1) { from.rowRange(y0, y1).copyTo(pair.dst.rowRange(y0, y1)); });
        }
        return;
    }
    const cv::Mat from = Overlaps(pair.src, pair.dst) && pair.src.data != pair.dst.data ? pair.src.clone()
                                                                                        : pair.src;
    cv::LUT(from, levels, pair.dst);
}

void iplComputeHisto(IplImage* src, IplLUT** lut)
{
    const cv::Mat region = RegionMat(src);
    if (lut == nullptr || region.empty()) {
        return;
    }
    const int cn = src->nChannels;
    const std::array<int, 4> tableOf = TableOfChannel(src);
    for (int c = 0; c < cn; ++c) {
        const int t = tableOf[static_cast<size_t>(c)];
        IplLUT* table = t >= 0 ? lut[t] : nullptr;
        if (!IsUsable(table)) {
            continue;
        }
        const std::array<long long, 256> count = CountChannel(region, c);
        // Bin k counts the levels from key[k] up to, not including, key[k+1].
        for (int k = 0; k + 1 < table->num; ++k) {
            long long sum = 0;
            for (long long v = std::max<long long>(table->key[k], 0);
                 v < std::min<long long>(table->key[k + 1], 256); ++v) {
                sum += count[static_cast<size_t>(v)];
            }
            table->value[k] = static_cast<int>(sum);
        }
    }
}
