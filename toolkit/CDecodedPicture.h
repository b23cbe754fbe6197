#pragma once
// One decoded picture as a device-independent bitmap, with the plug-in handles it came from.
// The rows are those of a DIB: 1, 4 and 8 bits per pixel index the colour table behind the
// header; 24 bits hold blue, green, red; 32 bits blue, green, red and an unused byte. Rows are
// stored from the bottom, or from the top when the header's height is negative (m_height is the
// number of rows either way). Pictures of other bit counts are refused when loaded.
#include "platform/susie/SusieTypes.h"
#include "platform/win/WinTypes.h"

class CDecodedPicture {
public:
    CDecodedPicture() = default;
    ~CDecodedPicture();
    CDecodedPicture(const CDecodedPicture&) = delete;
    CDecodedPicture& operator=(const CDecodedPicture&) = delete;

    // Gives the plug-in handles back; keeps the owned copy of the bits and the dimensions.
    void ReleaseHandles();
    // Exchanges everything, bits and handles included, with `other`.
    void Swap(CDecodedPicture& other) noexcept;

    BYTE* m_bits = nullptr; // owned copy of the pixel rows (new[], freed with delete[])
    int m_width = 100;
    int m_height = 100;
    int m_bitsSize = 0;
    int m_bitCount = 24;
    int m_rowPadding = 0;
    HLOCAL m_hInfo = nullptr;
    HLOCAL m_hBits = nullptr;
    PictureInfo m_info{};
    BYTE* m_lockedBits = nullptr;
    BITMAPINFOHEADER* m_lockedHeader = nullptr;
};
