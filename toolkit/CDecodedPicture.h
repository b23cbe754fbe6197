#pragma once
// One decoded picture as a device-independent bitmap, with the plug-in handles it came from.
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

    BYTE* m_bits = nullptr;          // owned copy of the pixel rows (new[])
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
