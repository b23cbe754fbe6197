#pragma once
// An image record that releases itself, pixels and record, when it goes (iplDeallocate with
// IPL_IMAGE_ALL), so that nothing is left to forget on an early return. It owns one image or none
// and moves like std::unique_ptr; a region attached to the image stays its owner's to free.
#include <cstddef>

#include "platform/ipl/Ipl.h"

class IplImagePtr {
public:
    IplImagePtr() noexcept = default;
    explicit IplImagePtr(IplImage* image) noexcept : m_image(image) {}
    ~IplImagePtr();
    IplImagePtr(IplImagePtr&& other) noexcept;
    IplImagePtr& operator=(IplImagePtr&& other) noexcept;
    IplImagePtr(const IplImagePtr&) = delete;
    IplImagePtr& operator=(const IplImagePtr&) = delete;

    IplImage* get() const noexcept { return m_image; }
    IplImage* operator->() const noexcept { return m_image; }
    IplImage& operator*() const noexcept { return *m_image; }
    explicit operator bool() const noexcept { return m_image != nullptr; }
    friend bool operator==(const IplImagePtr& p, std::nullptr_t) noexcept { return p.m_image == nullptr; }

    // Releases the image held and holds `image` instead.
    void reset(IplImage* image = nullptr) noexcept;
    // Gives up the image without releasing it.
    IplImage* release() noexcept;
    // Releases the image held and gives the address of the empty pointer, for the operations that
    // make an image through the address of a pointer (CImageFunc::CreateRgbaImage).
    IplImage** Out() noexcept;

private:
    IplImage* m_image = nullptr;
};
