#include "view/DisplaySurface.h"

#include <sys/mman.h>

#include <opencv2/core.hpp>

#include "platform/ipl/IplViews.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

constexpr std::size_t kPage = 4096;
// Touched memory beyond this is given back at the next Invalidate: a few screens' worth.
constexpr std::size_t kTouchedBudget = 64u << 20;
// Fewer tiles than this (half a megapixel) are made on the calling thread.
constexpr std::size_t kParallelTiles = 64;

} // namespace

DisplaySurface::~DisplaySurface()
{
    Release();
}

bool DisplaySurface::Create(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0)
        return false;
    // Each row starts on a page, and a page holds rows of four tiles side by side: memory that no
    // tile made valid lies on is never touched.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 4 + kPage - 1) / kPage * kPage;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1,
                        0);
    if (memory == MAP_FAILED)
        return false;
    m_memory = static_cast<unsigned char*>(memory);
    m_bytes = bytes;
    m_tilesX = (width + kTileWidth - 1) / kTileWidth;
    m_tilesY = (height + kTileHeight - 1) / kTileHeight;
    // No surface without its image and its tiles' records.
    try {
        m_image = QImage(m_memory, width, height, static_cast<qsizetype>(rowBytes), QImage::Format_RGB32);
        m_valid.assign(static_cast<std::size_t>(m_tilesX) * m_tilesY, 0);
        m_touched.assign(m_valid.size(), 0);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    if (m_image.isNull()) {
        Release();
        return false;
    }
    m_touchedTiles = 0;
    m_source = nullptr;
    return true;
}

void DisplaySurface::Release()
{
    // The image only borrows the memory: it goes first.
    m_image = QImage();
    if (m_memory != nullptr)
        munmap(m_memory, m_bytes);
    m_memory = nullptr;
    m_bytes = 0;
    m_tilesX = m_tilesY = 0;
    m_valid.clear();
    m_touched.clear();
    m_touchedTiles = 0;
    m_source = nullptr;
}

void DisplaySurface::Invalidate(const IplImage* composite)
{
    if (IsNull())
        return;
    m_source = composite;
    std::fill(m_valid.begin(), m_valid.end(), 0);
    if (TouchedBytes() > kTouchedBudget)
        GiveBackPages();
}

std::size_t DisplaySurface::TouchedBytes() const
{
    return m_touchedTiles * kTileHeight * kPage;
}

void DisplaySurface::GiveBackPages()
{
    madvise(m_memory, m_bytes, MADV_DONTNEED);
    std::fill(m_touched.begin(), m_touched.end(), 0);
    m_touchedTiles = 0;
}

bool DisplaySurface::IsValid(int x, int y) const
{
    if (IsNull() || x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return false;
    return m_valid[static_cast<std::size_t>(y / kTileHeight) * m_tilesX + x / kTileWidth] != 0;
}

void DisplaySurface::Validate(int x, int y, int width, int height)
{
    if (IsNull())
        return;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min<long long>(static_cast<long long>(x) + width, m_image.width());
    const int bottom = std::min<long long>(static_cast<long long>(y) + height, m_image.height());
    if (right <= left || bottom <= top)
        return;
    std::vector<int> stale;
    for (int ty = top / kTileHeight; ty <= (bottom - 1) / kTileHeight; ty++)
        for (int tx = left / kTileWidth; tx <= (right - 1) / kTileWidth; tx++)
            if (!m_valid[static_cast<std::size_t>(ty) * m_tilesX + tx])
                stale.push_back(ty * m_tilesX + tx);
    if (stale.empty())
        return;
    // Tiles are independent: many are made on the image library's threads, a few here.
    auto make = [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; i++)
            MakeTile(stale[static_cast<std::size_t>(i)] % m_tilesX, stale[static_cast<std::size_t>(i)] / m_tilesX);
    };
    const cv::Range all(0, static_cast<int>(stale.size()));
    if (stale.size() >= kParallelTiles)
        ipl_detail::ParallelFor(all, make);
    else
        make(all);
    for (int t : stale) {
        m_valid[static_cast<std::size_t>(t)] = 1;
        if (!m_touched[static_cast<std::size_t>(t)]) {
            m_touched[static_cast<std::size_t>(t)] = 1;
            m_touchedTiles++;
        }
    }
}

void DisplaySurface::MakeTile(int tx, int ty)
{
    const int x0 = tx * kTileWidth;
    const int x1 = std::min(x0 + kTileWidth, m_image.width());
    const int y0 = ty * kTileHeight;
    const int y1 = std::min(y0 + kTileHeight, m_image.height());
    const std::size_t rowBytes = static_cast<std::size_t>(m_image.bytesPerLine());
    const IplImage* source = m_source;
    // A composite of another size (only while the canvas is being set up anew) gives what it has.
    const int sourceRight = source ? std::clamp(source->width, x0, x1) : x0;
    const int sourceBottom = source ? source->height : 0;
    for (int y = y0; y < y1; y++) {
        auto* out = reinterpret_cast<std::uint32_t*>(m_memory + static_cast<std::size_t>(y) * rowBytes) + x0;
        const int made = y < sourceBottom ? sourceRight - x0 : 0;
        if (made > 0) {
            // Composite bytes B, G, R, A read as one little-endian word are 0xAARRGGBB: with the
            // alpha byte set it is the RGB32 pixel of those blue, green and red bytes.
            const auto* in = reinterpret_cast<const unsigned char*>(source->imageData) +
                             static_cast<std::size_t>(y) * source->widthStep + static_cast<std::size_t>(x0) * 4;
            for (int i = 0; i < made; i++) {
                std::uint32_t v;
                std::memcpy(&v, in + 4 * i, 4);
                out[i] = v | 0xFF000000u;
            }
        }
        std::fill(out + made, out + (x1 - x0), 0xFFFFFFFFu);
    }
}
