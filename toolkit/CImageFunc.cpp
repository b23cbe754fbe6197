#include "toolkit/CImageFunc.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ipl/IplViews.h"
#include "platform/win/LocalMemory.h"
#include "toolkit/LineDrawing.h"

namespace {

// The size of the header layout read here; later layouts (108 and 124 bytes) begin with it.
constexpr int kHeaderSize = 40;

bool HasPixels(const IplImage* image)
{
    return image != nullptr && image->imageData != nullptr;
}

BYTE* PixelAt(IplImage* image, int x, int y)
{
    return reinterpret_cast<BYTE*>(image->imageData) + static_cast<long long>(y) * image->widthStep +
           static_cast<long long>(x) * image->nChannels;
}

// A new image in the program's conventions: 8-bit, interleaved, top-left origin, rows aligned to
// 4 bytes, every byte 255, replicate border on all sides, no region.
IplImage* NewImage(int channels, int alpha, const char* model, const char* sequence, int width, int height)
{
    IplImage* image = iplCreateImageHeader(channels, alpha, IPL_DEPTH_8U, model, sequence, IPL_DATA_ORDER_PIXEL,
                                           IPL_ORIGIN_TL, IPL_ALIGN_4BYTES, width, height, nullptr);
    if (image != nullptr) {
        iplAllocateImage(image, 1, 255);
        iplSetBorderMode(image, IPL_BORDER_REPLICATE, IPL_SIDE_ALL, 0);
    }
    return image;
}

// The pixel bytes of one row of a DIB, without the padding that rounds it to 4 bytes; -1 for a
// bit count this program does not read. Of a row of x pixels, it is also where pixel x's bytes
// (or the byte holding its index) start.
long long PixelBytesOfRow(long long width, int bitCount)
{
    switch (bitCount) {
    case 32:
        return 4 * width;
    case 24:
        return 3 * width;
    case 8:
        return width;
    case 4:
        return width / 2;
    case 1:
        return width / 8;
    default:
        return -1;
    }
}

// The colour-table entries that follow the header of an indexed picture: as many as biClrUsed
// names when that is fewer than the bit count can index, else one per index; none for a picture
// without a table.
long long TableEntries(const BITMAPINFOHEADER& header)
{
    const int bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8) {
        return 0;
    }
    const long long full = 1LL << bits;
    return header.biClrUsed != 0 && header.biClrUsed < full ? header.biClrUsed : full;
}

// The colour table, which follows the header's own size.
const BYTE* ColourTable(const BITMAPINFOHEADER& header)
{
    return reinterpret_cast<const BYTE*>(&header) + header.biSize;
}

// Applies a one-channel table of 256 levels from src to dst through the image library, in the
// table form it expects: 257 keys one apart, interpolating, so level v maps to value[v].
void ApplyTable(IplImage* src, IplImage* dst, const std::array<BYTE, 256>& levels)
{
    std::vector<int> key(257);
    for (int i = 0; i <= 256; ++i) {
        key[static_cast<size_t>(i)] = i;
    }
    std::vector<int> value(levels.begin(), levels.end());
    std::vector<int> factor(256, 1);
    IplLUT lut;
    lut.num = 257;
    lut.key = key.data();
    lut.value = value.data();
    lut.factor = factor.data();
    lut.interpolateType = IPL_LUT_INTER;
    IplLUT* list[1] = {&lut};
    iplContrastStretch(src, dst, list);
}

// The low 8 bits of x truncated toward zero (x is always far inside the range of long long).
int LowByteOfTruncated(double x)
{
    return static_cast<int>(static_cast<long long>(x) & 0xFF);
}

// The luminance of one pixel: (G * 0.587 + R * 0.299) + B * 0.114 in double precision, in that
// order, truncated toward zero.
BYTE Luminance(BYTE blue, BYTE green, BYTE red)
{
    const double b = blue;
    const double g = green;
    const double r = red;
    return static_cast<BYTE>(static_cast<int>((g * 0.587 + r * 0.299) + b * 0.114));
}

// The luminance of four 4-byte pixels as four ints. The same double products and sums as
// Luminance, two pixels to a register, and the same truncation.
__m128i LuminanceOfFour(const BYTE* pixels)
{
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i b = _mm_and_si128(v, lowByte);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 8), lowByte);
    const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 16), lowByte);
    // Lanes 0 and 1 of b, g, r.
    const auto two = [](__m128i b, __m128i g, __m128i r) {
        const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(g), _mm_set1_pd(0.587)),
                                                  _mm_mul_pd(_mm_cvtepi32_pd(r), _mm_set1_pd(0.299))),
                                       _mm_mul_pd(_mm_cvtepi32_pd(b), _mm_set1_pd(0.114)));
        return _mm_cvttpd_epi32(sum);
    };
    const __m128i low = two(b, g, r);
    const __m128i high = two(_mm_srli_si128(b, 8), _mm_srli_si128(g, 8), _mm_srli_si128(r, 8));
    return _mm_unpacklo_epi64(low, high);
}

// One row of the luminance: width pixels from src into byte 0 of gray's pixels (pixel sizes in
// bytes: srcStep, grayStep).
void LuminanceRow(const BYTE* src, int srcStep, BYTE* gray, int grayStep, int width)
{
    int x = 0;
    if (srcStep == 4 && grayStep == 1) {
        // Every luminance lies in 0..255, so the saturating packs keep it as it is.
        for (; x + 16 <= width; x += 16) {
            const BYTE* p = src + 4 * x;
            const __m128i first = _mm_packs_epi32(LuminanceOfFour(p), LuminanceOfFour(p + 16));
            const __m128i second = _mm_packs_epi32(LuminanceOfFour(p + 32), LuminanceOfFour(p + 48));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(gray + x), _mm_packus_epi16(first, second));
        }
    }
    for (; x < width; ++x) {
        const BYTE* p = src + static_cast<long long>(x) * srcStep;
        gray[static_cast<long long>(x) * grayStep] = Luminance(p[0], p[1], p[2]);
    }
}

// Where one row of the three planes and of the interleaved image starts, and the size of a pixel
// of each in bytes.
struct PlaneRows {
    BYTE* r;
    BYTE* g;
    BYTE* b;
    BYTE* pixels;
};
struct PlaneSteps {
    int r, g, b, pixels;

    // One-byte planes beside 4-byte pixels: the layout of the fast paths.
    bool AreRgba() const { return r == 1 && g == 1 && b == 1 && pixels == 4; }
};

PlaneRows RowsAt(IplImage* r, IplImage* g, IplImage* b, IplImage* image, int x, int y)
{
    return {PixelAt(r, x, y), PixelAt(g, x, y), PixelAt(b, x, y), PixelAt(image, x, y)};
}

// Byte `Shift / 8` of sixteen 4-byte pixels as sixteen bytes.
template <int Shift>
__m128i ByteOfSixteen(const BYTE* pixels)
{
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    const auto four = [&](int at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at));
        return _mm_and_si128(_mm_srli_epi32(v, Shift), lowByte);
    };
    return _mm_packus_epi16(_mm_packs_epi32(four(0), four(16)), _mm_packs_epi32(four(32), four(48)));
}

// One row of a split: bytes 2, 1, 0 of width pixels into byte 0 of the planes r, g, b.
void SplitRow(const PlaneRows& row, const PlaneSteps& step, int width)
{
    int x = 0;
    if (step.AreRgba()) {
        for (; x + 16 <= width; x += 16) {
            const BYTE* p = row.pixels + 4 * x;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row.b + x), ByteOfSixteen<0>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row.g + x), ByteOfSixteen<8>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row.r + x), ByteOfSixteen<16>(p));
        }
    }
    for (; x < width; ++x) {
        const long long i = x;
        const BYTE* p = row.pixels + i * step.pixels;
        row.r[i * step.r] = p[2];
        row.g[i * step.g] = p[1];
        row.b[i * step.b] = p[0];
    }
}

// One row of a merge: width pixels of byte 0 of the planes b, g, r into bytes 0, 1, 2 of the
// pixels; any further byte of a pixel keeps its value.
void MergeRow(const PlaneRows& row, const PlaneSteps& step, int width)
{
    int x = 0;
    if (step.AreRgba()) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const auto store = [&](BYTE* p, __m128i bgr) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(_mm_and_si128(old, alpha), bgr));
        };
        for (; x + 16 <= width; x += 16) {
            const __m128i bs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.b + x));
            const __m128i gs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.g + x));
            const __m128i rs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.r + x));
            const __m128i bgLow = _mm_unpacklo_epi8(bs, gs);
            const __m128i bgHigh = _mm_unpackhi_epi8(bs, gs);
            const __m128i rLow = _mm_unpacklo_epi8(rs, zero);
            const __m128i rHigh = _mm_unpackhi_epi8(rs, zero);
            BYTE* p = row.pixels + 4 * x;
            store(p, _mm_unpacklo_epi16(bgLow, rLow));
            store(p + 16, _mm_unpackhi_epi16(bgLow, rLow));
            store(p + 32, _mm_unpacklo_epi16(bgHigh, rHigh));
            store(p + 48, _mm_unpackhi_epi16(bgHigh, rHigh));
        }
    }
    for (; x < width; ++x) {
        const long long i = x;
        BYTE* p = row.pixels + i * step.pixels;
        p[0] = row.b[i * step.b];
        p[1] = row.g[i * step.g];
        p[2] = row.r[i * step.r];
    }
}

} // namespace

CImageFunc::CImageFunc()
{
    m_spiControl.LoadPlugins("./");
}

CImageFunc::~CImageFunc() = default;

void CImageFunc::CreateRgbaImage(IplImage** image, int width, int height)
{
    if (image != nullptr) {
        ReleaseImage(image);
        *image = NewImage(4, 4, "RGBA", "BGRA", width, height);
    }
}

void CImageFunc::CreateGrayImage(IplImage** image, int width, int height)
{
    if (image != nullptr) {
        ReleaseImage(image);
        *image = NewImage(1, 0, "GRAY", "GRAY", width, height);
    }
}

void CImageFunc::ReleaseImage(IplImage** image)
{
    if (image == nullptr || *image == nullptr) {
        return;
    }
    // Pixels and record; a region attached to the image is only detached, its owner frees it.
    iplDeallocate(*image, IPL_IMAGE_ALL);
    *image = nullptr;
}

int CImageFunc::GetDibPixel(const CDecodedPicture& picture, int x, int y)
{
    // Coordinates outside the picture, and rows that would lie beyond the owned bits, read as 0.
    if (picture.m_bits == nullptr || x < 0 || y < 0 || x >= picture.m_width || y >= picture.m_height) {
        return 0;
    }
    const BITMAPINFOHEADER* header = picture.m_lockedHeader;
    const long long width = picture.m_width;
    const int bitCount = header != nullptr ? header->biBitCount : 24;
    const long long rowLength = PixelBytesOfRow(width, bitCount) + picture.m_rowPadding;
    if (rowLength < 0) {
        return 0;
    }
    // Without a header the rows run from the top; with one from the bottom unless its height is
    // negative.
    const bool topDown = header == nullptr || header->biHeight < 0;
    const long long row = topDown ? y : picture.m_height - 1 - y;
    const BYTE* rowStart = picture.m_bits + row * rowLength;
    const long long byteInRow = PixelBytesOfRow(x, bitCount);
    if (byteInRow < 0) {
        return 0;
    }
    const int bytesRead = bitCount >= 24 ? 3 : 1;
    const long long end = row * rowLength + byteInRow + bytesRead;
    if (end > picture.m_bitsSize) {
        return 0;
    }
    const BYTE* p = rowStart + byteInRow;
    if (bitCount >= 24) {
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
    int index = 0;
    if (bitCount == 8) {
        index = p[0];
    } else if (bitCount == 4) {
        index = x % 2 == 0 ? p[0] >> 4 : p[0] & 0x0F;
    } else {
        index = (p[0] >> (7 - x % 8)) & 1;
    }
    // An index beyond the table the picture has reads as black.
    if (index >= TableEntries(*header)) {
        return 0;
    }
    const BYTE* entry = ColourTable(*header) + 4 * index;
    return (entry[0] << 16) | (entry[1] << 8) | entry[2];
}

void CImageFunc::CopyDibToImage(const CDecodedPicture& picture, IplImage* dst)
{
    if (!HasPixels(dst) || dst->nChannels < 3) {
        return;
    }
    const int height = std::min(picture.m_height, dst->height);
    const int width = std::min(picture.m_width, dst->width);
    if (height <= 0 || width <= 0) {
        return;
    }
    // The rows as GetDibPixel reads them, a whole row at a time where all of it lies within the
    // bits; a row that runs beyond them (or a layout GetDibPixel reads as 0) goes pixel by pixel.
    const BITMAPINFOHEADER* header = picture.m_lockedHeader;
    const int bitCount = header != nullptr ? header->biBitCount : 24;
    const long long pixelBytes = PixelBytesOfRow(picture.m_width, bitCount);
    const long long rowLength = pixelBytes + picture.m_rowPadding;
    const bool topDown = header == nullptr || header->biHeight < 0;
    // The picture's table padded with black to every index the bit count can give, so that an
    // index beyond a short table reads black without reading past it.
    std::array<BYTE, 4 * 256> palette{};
    if (header != nullptr) {
        const long long entries = std::min<long long>(TableEntries(*header), 256);
        std::memcpy(palette.data(), ColourTable(*header), static_cast<std::size_t>(4 * entries));
    }
    const BYTE* table = palette.data();
    const int bytesRead = bitCount >= 24 ? 3 : 1;
    const auto setPixel = [](BYTE* p, const BYTE* bgr) {
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
    };
    ipl_detail::ForEachRowBand(height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            BYTE* out = PixelAt(dst, 0, y);
            const int step = dst->nChannels;
            const long long row = topDown ? y : picture.m_height - 1 - y;
            const long long rowStart = row * rowLength;
            const bool whole = picture.m_bits != nullptr && pixelBytes >= 0 && rowLength >= 0 &&
                               rowStart + PixelBytesOfRow(width - 1, bitCount) + bytesRead <= picture.m_bitsSize;
            if (!whole) {
                for (int x = 0; x < width; ++x) {
                    const int c = GetDibPixel(picture, x, y);
                    const BYTE bgr[3] = {static_cast<BYTE>(c >> 16), static_cast<BYTE>((c >> 8) & 0xFF),
                                         static_cast<BYTE>(c & 0xFF)};
                    setPixel(out + static_cast<long long>(x) * step, bgr);
                }
                continue;
            }
            const BYTE* in = picture.m_bits + rowStart;
            for (int x = 0; x < width; ++x) {
                BYTE* p = out + static_cast<long long>(x) * step;
                switch (bitCount) {
                case 32:
                    setPixel(p, in + 4LL * x);
                    break;
                case 24:
                    setPixel(p, in + 3LL * x);
                    break;
                case 8:
                    setPixel(p, table + 4 * in[x]);
                    break;
                case 4:
                    setPixel(p, table + 4 * (x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F));
                    break;
                default:
                    setPixel(p, table + 4 * ((in[x / 8] >> (7 - x % 8)) & 1));
                    break;
                }
            }
        }
    });
}

void CImageFunc::SplitPlanes(IplImage* src, IplImage* r, IplImage* g, IplImage* b)
{
    if (!HasPixels(src) || src->nChannels < 3 || !HasPixels(r) || !HasPixels(g) || !HasPixels(b)) {
        return;
    }
    const int height = std::min({src->height, r->height, g->height, b->height});
    const int width = std::min({src->width, r->width, g->width, b->width});
    const PlaneSteps steps{r->nChannels, g->nChannels, b->nChannels, src->nChannels};
    ipl_detail::ForEachRowBand(height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            SplitRow(RowsAt(r, g, b, src, 0, y), steps, width);
        }
    });
}

void CImageFunc::MergePlanes(IplImage* r, IplImage* g, IplImage* b, IplImage* dst)
{
    if (!HasPixels(dst) || dst->nChannels < 3 || !HasPixels(r) || !HasPixels(g) || !HasPixels(b)) {
        return;
    }
    int left = 0;
    int top = 0;
    int right = dst->width;
    int bottom = dst->height;
    const IplROI* region = r->roi != nullptr ? r->roi : dst->roi;
    if (region != nullptr) {
        left = region->xOffset;
        top = region->yOffset;
        right = left + region->width;
        bottom = top + region->height;
    }
    // Only pixels that exist in all four images are touched.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min({right, dst->width, r->width, g->width, b->width});
    bottom = std::min({bottom, dst->height, r->height, g->height, b->height});
    if (right <= left || bottom <= top) {
        return;
    }
    const PlaneSteps steps{r->nChannels, g->nChannels, b->nChannels, dst->nChannels};
    ipl_detail::ForEachRowBand(bottom - top, right - left, [&](int first, int end) {
        for (int y = top + first; y < top + end; ++y) {
            MergeRow(RowsAt(r, g, b, dst, left, y), steps, right - left);
        }
    });
}

void CImageFunc::ConvertToGray(IplImage* src, IplImage* gray)
{
    if (!HasPixels(src) || src->nChannels < 3 || !HasPixels(gray)) {
        return;
    }
    const int height = std::min(src->height, gray->height);
    const int width = std::min(src->width, gray->width);
    ipl_detail::ForEachRowBand(height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            LuminanceRow(PixelAt(src, 0, y), src->nChannels, PixelAt(gray, 0, y), gray->nChannels, width);
        }
    });
}

BYTE CImageFunc::BrightnessLevel(int amount, int level)
{
    // level + amount clamped to 0..255 (in 64 bits, so no amount overflows).
    const long long a = amount;
    const long long i = level;
    if (a > 0)
        return static_cast<BYTE>(i < 255 - a ? i + a : 255);
    return static_cast<BYTE>(i > -a ? i + a : 0);
}

BYTE CImageFunc::ContrastLevel(int amount, int level)
{
    const long long c = amount;
    const long long i = level;
    if (c >= 1) {
        // Levels above c and below 255 - c stretched about 127; from c = 127 on a threshold, for
        // which the slope is never needed (nor computed).
        if (i <= c)
            return 0;
        if (i >= 255 - c)
            return 255;
        const double s = 127.0 / (127.0 - static_cast<double>(c));
        const double t = 127.0 - 127.0 * s;
        return static_cast<BYTE>(LowByteOfTruncated(static_cast<double>(i) * s + t));
    }
    const double s = (static_cast<double>(c) + 127.0) / 127.0;
    const double t = -static_cast<double>(c);
    return static_cast<BYTE>(LowByteOfTruncated(static_cast<double>(i) * s + t));
}

std::array<BYTE, 256> CImageFunc::BrightnessLevels(int amount)
{
    std::array<BYTE, 256> levels{};
    for (int i = 0; i < 256; ++i) {
        levels[static_cast<size_t>(i)] = BrightnessLevel(amount, i);
    }
    return levels;
}

std::array<BYTE, 256> CImageFunc::ContrastLevels(int amount)
{
    std::array<BYTE, 256> levels{};
    for (int i = 0; i < 256; ++i) {
        levels[static_cast<size_t>(i)] = ContrastLevel(amount, i);
    }
    return levels;
}

void CImageFunc::ApplyBrightness(IplImage* src, IplImage* dst, int amount)
{
    ApplyTable(src, dst, BrightnessLevels(amount));
}

void CImageFunc::ApplyContrast(IplImage* src, IplImage* dst, int amount)
{
    ApplyTable(src, dst, ContrastLevels(amount));
}

int CImageFunc::LoadPicture(const char* path, CDecodedPicture& picture)
{
    picture.ReleaseHandles();
    if (m_spiControl.DecodePicture(path, &picture.m_hInfo, &picture.m_hBits, &picture.m_info) !=
        CSPIControl::kDecoded) {
        // A plug-in that declined may have written into the handle slots: nothing it left there
        // belongs to the record.
        picture.m_hInfo = nullptr;
        picture.m_hBits = nullptr;
        return 0;
    }
    picture.m_lockedHeader = static_cast<BITMAPINFOHEADER*>(LocalLock(picture.m_hInfo));
    picture.m_lockedBits = static_cast<BYTE*>(LocalLock(picture.m_hBits));
    delete[] picture.m_bits;
    picture.m_bits = nullptr;

    // What the plug-in handed back must hold what its header announces: a header of at least the
    // layout read here, of its own size (biSize), then the colour table of an indexed picture
    // (biClrUsed entries when it names fewer than the bit count can index) and every row. Anything
    // less is refused rather than read beyond its end; the handles stay in the record like after a
    // failed copy.
    const BITMAPINFOHEADER* header = picture.m_lockedHeader;
    if (header == nullptr || picture.m_lockedBits == nullptr ||
        LocalSize(picture.m_hInfo) < static_cast<std::size_t>(kHeaderSize) || header->biSize < kHeaderSize) {
        return 0;
    }
    const long long w = header->biWidth;
    const long long h = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
    const int bits = header->biBitCount;
    const long long pixelBytes = PixelBytesOfRow(w, bits);
    if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX || pixelBytes < 0) {
        return 0;
    }
    const long long rowLength = (w * bits + 31) / 32 * 4;
    const long long bitsSize = rowLength * h;
    const std::size_t tableSize = static_cast<std::size_t>(4 * TableEntries(*header));
    if (bitsSize > INT_MAX || LocalSize(picture.m_hBits) < static_cast<std::size_t>(bitsSize) ||
        LocalSize(picture.m_hInfo) < header->biSize + tableSize) {
        return 0;
    }
    picture.m_rowPadding = static_cast<int>(rowLength - pixelBytes);
    picture.m_bitsSize = static_cast<int>(bitsSize);

    BYTE* block = new (std::nothrow) BYTE[static_cast<std::size_t>(bitsSize)];
    if (block == nullptr) {
        return 0;
    }
    std::memcpy(block, picture.m_lockedBits, static_cast<std::size_t>(bitsSize));
    picture.m_bits = block;
    picture.m_width = static_cast<int>(w);
    picture.m_height = static_cast<int>(h);
    picture.m_bitCount = bits;
    return 1;
}

void CImageFunc::DrawSolidLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width)
{
    DrawSolidPenLine(dc, from, to, colour, width);
}
