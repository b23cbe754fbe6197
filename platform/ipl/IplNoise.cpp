// Gaussian noise from a generator of our own, so that one seed always gives the same noise.
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplViews.h"

#include <cmath>
#include <numbers>
#include <random>

using namespace ipl_detail;

namespace {

// Standard normal numbers by the Box-Muller transform over a 32-bit Mersenne Twister (whose
// output the C++ standard fixes), two numbers per pair of uniforms.
class NormalSource {
public:
    explicit NormalSource(unsigned int seed) : m_engine(seed) {}

    double Next()
    {
        if (m_hasSpare) {
            m_hasSpare = false;
            return m_spare;
        }
        constexpr double scale = 4294967296.0;                             // 2^32
        const double u1 = (static_cast<double>(m_engine()) + 1.0) / scale; // (0, 1]: log is finite
        const double u2 = static_cast<double>(m_engine()) / scale;         // [0, 1)
        const double r = std::sqrt(-2.0 * std::log(u1));
        const double a = 2.0 * std::numbers::pi * u2;
        m_spare = r * std::sin(a);
        m_hasSpare = true;
        return r * std::cos(a);
    }

private:
    std::mt19937 m_engine;
    double m_spare = 0.0;
    bool m_hasSpare = false;
};

} // namespace

void iplNoiseGaussianInit(IplNoiseParam* param, unsigned int seed, int mean, int stDev)
{
    if (param == nullptr) {
        return;
    }
    param->seed = seed;
    param->mean = mean;
    param->stDev = stDev;
}

void iplNoiseImage(IplImage* image, const IplNoiseParam* param)
{
    cv::Mat region = RegionMat(image);
    if (param == nullptr || region.empty()) {
        return;
    }
    // The generator starts from the seed on every call: equal calls add equal noise. Pixels are
    // visited row by row, colour channels in order; an alpha channel gets none.
    NormalSource normal(param->seed);
    const int cn = region.channels();
    const int alpha = AlphaIndex(image);
    for (int y = 0; y < region.rows; ++y) {
        uchar* row = region.ptr(y);
        for (int i = 0; i < region.cols * cn; ++i) {
            if (i % cn == alpha) {
                continue;
            }
            const double noise = param->mean + param->stDev * normal.Next();
            row[i] = cv::saturate_cast<uchar>(row[i] + std::lround(noise));
        }
    }
}
