/*
 * Supplies helpers for the gap-fill tests. TestImage owns a BGRA buffer whose rows carry 12
 * padding bytes, and it points an IplImage header at that buffer. PaintPhotoLike fills a range of
 * columns with seeded, repeatable texture that has hard steps in it. Recorder records progress and
 * done messages and flags any message whose pointers are not the expected ones. ReferenceFill
 * recomputes the gap fill on its own and counts how each pixel was handled.
 */
#include "GapFillSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

#include "fill/CTeachEdge.h"
#include "platform/afx/CString.h"

namespace {
// The padding makes widthStep differ from width times 4. For width 10, widthStep is 52, so code
// that indexes rows by width reads the wrong pixels.
constexpr int kPad = 12;
}

TestImage::TestImage(int width, int height)
    : bytes(static_cast<size_t>(width * 4 + kPad) * height, static_cast<char>(255))
{
    image.nChannels = 4;
    image.alphaChannel = 4;
    std::memcpy(image.colorModel, "RGBA", 4);
    std::memcpy(image.channelSeq, "BGRA", 4);
    image.width = width;
    image.height = height;
    image.widthStep = width * 4 + kPad;
    image.imageSize = static_cast<int>(bytes.size());
    image.imageData = bytes.data();
}

TestImage::TestImage(const TestImage& other) : bytes(other.bytes), image(other.image)
{
    // The copied header would still point into other.bytes, so it is moved to this object's own
    // buffer.
    image.imageData = bytes.data();
}

unsigned char* TestImage::Pixel(int x, int y)
{
    // With width 10, pixel (2,3) is at 3*52 + 8 = 164.
    return reinterpret_cast<unsigned char*>(image.imageData) + static_cast<size_t>(y) * image.widthStep + x * 4;
}

void PaintPhotoLike(TestImage& img, unsigned seed, int x0, int x1)
{
    // A negative x1 means the right edge of the image. The columns painted are x0 up to, but not
    // including, x1.
    if (x1 < 0)
        x1 = img.image.width;
    std::mt19937 rng(seed);
    // Gives values from 0 to 0.99999 in steps of 1e-5. A fixed mt19937 seed makes every image
    // repeatable.
    const auto unit = [&rng] { return static_cast<double>(rng() % 100000) / 100000.0; };
    struct Wave {
        double fx, fy, fxy, p1, p2, p3;
    } wave[3];
    for (Wave& w : wave)
        w = {0.02 + 0.1 * unit(), 0.02 + 0.1 * unit(), 0.01 + 0.05 * unit(),
             6.3 * unit(),        6.3 * unit(),        6.3 * unit()};
    struct Edge {
        double a, b, c;
        int shift[3];
    } edges[4];
    for (Edge& e : edges) {
        e.a = unit() - 0.5;
        e.b = unit() - 0.5;
        // The line a*x + b*y + c = 0 passes through (width*u1, height*u2), a random point inside
        // the image.
        e.c = -(e.a * img.image.width * unit() + e.b * img.image.height * unit());
        for (int& s : e.shift)
            s = static_cast<int>(rng() % 81) - 40;
    }
    for (int y = 0; y < img.image.height; y++) {
        for (int x = x0; x < x1; x++) {
            unsigned char* px = img.Pixel(x, y);
            for (int c = 0; c < 3; c++) {
                const Wave& w = wave[c];
                // The waves give a smooth base of 128 plus or minus 90. Each edge adds a step on
                // one side of its line, and noise adds plus or minus 4.
                double v = 128 + 60 * std::sin(x * w.fx + w.p1) * std::cos(y * w.fy + w.p2) +
                           30 * std::sin((x + y) * w.fxy + w.p3);
                for (const Edge& e : edges)
                    if (e.a * x + e.b * y + e.c > 0)
                        v += e.shift[c];
                v += static_cast<int>(rng() % 9) - 4;
                // c = 0 is the first byte, so the channels are stored in B, G, R order as
                // channelSeq says.
                px[c] = static_cast<unsigned char>(std::clamp(static_cast<int>(v), 0, 255));
            }
            px[3] = 255;
        }
    }
}

LRESULT Recorder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GAPFILL_PROGRESS) {
        // For progress, wParam must be &m_percent and lParam an empty CString. WM_GAPFILL_DONE
        // swaps these roles. Any mismatch clears pointersOk.
        if (param && reinterpret_cast<int*>(wParam) != &param->m_percent)
            pointersOk = false;
        if (!reinterpret_cast<const CString*>(lParam)->empty())
            pointersOk = false;
        const int percent = *reinterpret_cast<int*>(wParam);
        messages.push_back({message, percent});
        if (onProgress)
            onProgress(percent);
    } else if (message == WM_GAPFILL_DONE) {
        if (param && reinterpret_cast<int*>(lParam) != &param->m_status)
            pointersOk = false;
        if (!reinterpret_cast<const CString*>(wParam)->empty())
            pointersOk = false;
        messages.push_back({message, *reinterpret_cast<int*>(lParam)});
    }
    return 0;
}

ReferenceStats ReferenceFill(CGapFillParam& param)
{
    ReferenceStats stats;
    const int band = param.m_gapWidth;
    const int m = param.m_gapLeft;
    const int o = param.m_gapRight;
    const int h1 = param.m_height1;
    const int M = param.m_top;
    const int moveY = param.m_moveY;
    IplImage* src = param.m_src;
    IplImage* dst = param.m_dst;
    const int W = dst->width;
    const int H = dst->height;
    CObList& borders = param.m_borders;
    CDrawFunc& f = param.m_drawFunc;
    const int n = borders.GetCount();
    std::vector<int> S0(n), SL(n), SR(n);

    const auto pixel = [](IplImage* img, int x, int y) {
        return reinterpret_cast<unsigned char*>(img->imageData) + static_cast<size_t>(y) * img->widthStep + x * 4;
    };
    const auto blend = [&](const unsigned char* pL, const unsigned char* pR, int E, int out[3]) {
        // wL + wR always equals band. With m=10, band=10 and E=13, the weights are 7 and 3, so the
        // result is 0.7 of the left plus 0.3 of the right. Each term is divided separately, and
        // the sum is truncated.
        const int wL = band + m - E;
        const int wR = E - m;
        for (int c = 0; c < 3; c++)
            out[c] = static_cast<int>(static_cast<double>(pL[c] * wL) / band +
                                      static_cast<double>(pR[c] * wR) / band);
    };
    // The boundary path reads columns m and o without a bounds check, so pixels are skipped when
    // those columns lie outside the image.
    const bool edgeColumnsInside = 0 <= m && m < W && 0 <= o && o < W;

    // Fills dst rows M to M+h1-1. Border coordinates are relative to M, which is why p.y is i - M.
    for (int i = M; i <= M + h1 - 1; i++) {
        for (int E = m + 1; E <= o - 1; E++) {
            const POINT p{E, i - M};
            // S0 records which side of each border the target pixel lies on.
            f.GetSides(borders, m, o, p, S0.data(), moveY);
            CTeachEdge copy{};
            POSITION pos = nullptr;
            int out[3];
            // Pixels within 2 of a border take the border's own slope, from its left end yL to its
            // right end shifted by moveY.
            if (f.HitTestEdge(borders, p, m, o, 2, copy, pos, moveY)) {
                if (!edgeColumnsInside)
                    continue; // the ends could not be read
                ++stats.alongBoundary;
                const int yL = copy.m_y[0];
                const int yR = copy.m_y[1] + moveY;
                // With m=10, o=20, yL=5 and yR=15, K is 1. Then i=12 and E=15 give L=-3, rL=7 and
                // rR=17.
                const double K = static_cast<double>(yR - yL) / (o - m);
                const double L = i - E * K;
                int rL = static_cast<int>(m * K + L);
                int rR = static_cast<int>(o * K + L);
                // Reads that fall outside the image are counted before they are clamped.
                if (rL < 0 || rL >= H || rR < 0 || rR >= H)
                    ++stats.clampedRead;
                rL = std::clamp(rL, 0, H - 1);
                rR = std::clamp(rR, 0, H - 1);
                blend(pixel(src, m, rL), pixel(src, o, rR), E, out);
            } else {
                int best = INT_MAX;
                // Otherwise the code tries slopes from -3 to 3 in steps of 0.1, skipping any whose
                // end rows fall outside the image.
                for (double s = -3.0; s <= 3.0; s += 0.1) {
                    const double c = i - E * s;
                    const int N = static_cast<int>(m * s + c);
                    const int O = static_cast<int>(o * s + c);
                    if (!(0 <= m && m < W && 0 <= N && N < H && 0 <= o && o < W && 0 <= O && O < H))
                        continue;
                    const unsigned char* pL = pixel(src, m, N);
                    const unsigned char* pR = pixel(src, o, O);
                    f.GetSides(borders, m, o, POINT{m, N - M}, SL.data(), moveY);
                    f.GetSides(borders, m, o, POINT{o, O - M}, SR.data(), moveY);
                    bool sameSide = true;
                    // A slope counts only if both of its end pixels lie on the same side of every
                    // border as the target pixel.
                    for (int k = 0; k < n; k++)
                        sameSide = sameSide && S0[k] == SL[k] && S0[k] == SR[k];
                    if (!sameSide)
                        continue;
                    const int d = std::abs(pL[2] - pR[2]) + std::abs(pL[1] - pR[1]) + std::abs(pL[0] - pR[0]);
                    // The code keeps the smallest sum of channel differences. Because the
                    // comparison is strict, ties keep the earlier slope.
                    if (d < best) {
                        best = d;
                        blend(pL, pR, E, out);
                    }
                }
                // If no slope is valid, the pixel keeps its dst value and is counted as leftAlone.
                if (best == INT_MAX) {
                    ++stats.leftAlone;
                    continue;
                }
                ++stats.searched;
            }
            unsigned char* q = pixel(dst, E, i);
            // Only B, G and R are written, so the alpha byte keeps its value.
            for (int c = 0; c < 3; c++)
                q[c] = static_cast<unsigned char>(out[c]);
        }
    }
    return stats;
}
