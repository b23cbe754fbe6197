#pragma once
// The composite view's memory surface: a canvas-sized RGB32 image (pixel (x, y) is composite pixel
// (x, y)) whose pixels are made from the composite only where they are needed, that is where the
// window paints and where something is drawn on top (overlays, the preview). Each pixel equals the
// full conversion of the composite as it was at the last Invalidate: blue, green and red of the
// composite pixel, opaque.
//
// The canvas is cut into tiles of 256 columns by 32 rows. A tile is either valid (its pixels hold
// the display) or not (its pixels are stale and made on demand). Drawing on the surface is only
// correct inside valid tiles, so whoever draws first validates the area it draws on.
//
// The memory is mapped lazily: a tile never made valid costs no resident memory, and once more
// than a few tiles' worth has been touched, Invalidate gives all pages back.
#include <QImage>

#include <cstddef>
#include <vector>

#include "platform/ipl/Ipl.h"

class DisplaySurface {
public:
    DisplaySurface() = default;
    ~DisplaySurface();
    DisplaySurface(const DisplaySurface&) = delete;
    DisplaySurface& operator=(const DisplaySurface&) = delete;

    static constexpr int kTileWidth = 256;
    static constexpr int kTileHeight = 32;

    // A surface of width x height whose pixels read white until the first Invalidate. False (and
    // no surface) when the memory cannot be had.
    bool Create(int width, int height);
    void Release();
    bool IsNull() const { return m_image.isNull(); }
    // The image over the surface's memory; never to be copied (a copy would outlive Release).
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

    // From now on the display is the conversion of `composite` (RGBA, bytes B, G, R, A; null:
    // white; where it is smaller than the surface, white); every tile becomes stale. The composite
    // must stay alive and unchanged in size until the next Invalidate or Release.
    void Invalidate(const IplImage* composite);
    // The composite that stale tiles are made from (null: white).
    const IplImage* Source() const { return m_source; }
    // Makes every tile meeting the rectangle (clipped to the surface) valid.
    void Validate(int x, int y, int width, int height);
    bool IsValid(int x, int y) const;

    // Bytes of the surface's pages that have been written since they were last given back (at
    // most; four tiles side by side share their pages).
    std::size_t TouchedBytes() const;

private:
    void MakeTile(int tx, int ty);
    void GiveBackPages();

    QImage m_image;
    unsigned char* m_memory = nullptr;
    std::size_t m_bytes = 0;
    int m_tilesX = 0;
    int m_tilesY = 0;
    std::vector<unsigned char> m_valid;   // per tile
    std::size_t m_touchedTiles = 0;       // tiles written since the pages were given back
    std::vector<unsigned char> m_touched; // per tile, since the pages were given back
    const IplImage* m_source = nullptr;
};
