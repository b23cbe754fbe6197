// Look-up tables: mapping levels through a table and counting levels into one.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <algorithm>
#include <array>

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

}  // namespace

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
    const cv::Mat from = Overlaps(pair.src, pair.dst) && pair.src.data != pair.dst.data ? pair.src.clone() : pair.src;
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
        std::array<long long, 256> count{};
        for (int y = 0; y < region.rows; ++y) {
            const uchar* row = region.ptr(y);
            for (int x = 0; x < region.cols; ++x) {
                ++count[row[x * cn + c]];
            }
        }
        // Bin k counts the levels from key[k] up to, not including, key[k+1].
        for (int k = 0; k + 1 < table->num; ++k) {
            long long sum = 0;
            for (long long v = std::max<long long>(table->key[k], 0); v < std::min<long long>(table->key[k + 1], 256); ++v) {
                sum += count[static_cast<size_t>(v)];
            }
            table->value[k] = static_cast<int>(sum);
        }
    }
}
