/*
 * Frees and exchanges a decoded picture's storage: the owned copy of the bits goes with delete[],
 * the plug-in handles are unlocked before they are freed, and Swap trades every field so each
 * record keeps matching pairs of handle and locked pointer.
 */
#include "toolkit/CDecodedPicture.h"

#include <cstring>
#include <utility>

#include "platform/win/LocalMemory.h"

CDecodedPicture::~CDecodedPicture()
{
    delete[] m_bits;
    m_bits = nullptr;
    ReleaseHandles();
}

void CDecodedPicture::ReleaseHandles()
{
    // Each lock is undone while its handle still exists, before the frees below.
    if (m_lockedHeader != nullptr) {
        LocalUnlock(m_hInfo);
        m_lockedHeader = nullptr;
    }
    if (m_lockedBits != nullptr) {
        LocalUnlock(m_hBits);
        m_lockedBits = nullptr;
    }
    if (m_hInfo != nullptr) {
        LocalFree(m_hInfo);
        m_hInfo = nullptr;
    }
    if (m_hBits != nullptr) {
        LocalFree(m_hBits);
        m_hBits = nullptr;
    }
    // Zeroing the whole info record also clears hInfo, so a second call frees nothing twice.
    if (m_info.hInfo != nullptr) {
        LocalFree(m_info.hInfo);
        std::memset(&m_info, 0, sizeof m_info);
    }
}

void CDecodedPicture::Swap(CDecodedPicture& other) noexcept
{
    std::swap(m_bits, other.m_bits);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_bitsSize, other.m_bitsSize);
    std::swap(m_bitCount, other.m_bitCount);
    std::swap(m_rowPadding, other.m_rowPadding);
    std::swap(m_hInfo, other.m_hInfo);
    std::swap(m_hBits, other.m_hBits);
    std::swap(m_info, other.m_info);
    std::swap(m_lockedBits, other.m_lockedBits);
    std::swap(m_lockedHeader, other.m_lockedHeader);
}
