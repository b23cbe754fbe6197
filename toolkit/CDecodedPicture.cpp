#include "toolkit/CDecodedPicture.h"

#include <cstring>

#include "platform/win/LocalMemory.h"

CDecodedPicture::~CDecodedPicture()
{
    delete[] m_bits;
    m_bits = nullptr;
    ReleaseHandles();
}

void CDecodedPicture::ReleaseHandles()
{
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
    if (m_info.hInfo != nullptr) {
        LocalFree(m_info.hInfo);
        std::memset(&m_info, 0, sizeof m_info);
    }
}
