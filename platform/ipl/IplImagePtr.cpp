/*
 * Frees the held image through reset, which swaps in the new pointer before calling iplDeallocate
 * on the old one; moves hand the image over through release, and Out empties the holder first.
 */
#include "platform/ipl/IplImagePtr.h"

#include <utility>

IplImagePtr::~IplImagePtr()
{
    reset();
}

IplImagePtr::IplImagePtr(IplImagePtr&& other) noexcept : m_image(other.release())
{}

IplImagePtr& IplImagePtr::operator=(IplImagePtr&& other) noexcept
{
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

void IplImagePtr::reset(IplImage* image) noexcept
{
    IplImage* old = std::exchange(m_image, image);
    if (old != nullptr) {
        iplDeallocate(old, IPL_IMAGE_ALL);
    }
}

IplImage* IplImagePtr::release() noexcept
{
    return std::exchange(m_image, nullptr);
}

IplImage** IplImagePtr::Out() noexcept
{
    // The old image is freed here, so a function writing through the returned address cannot leave
    // it behind unreleased.
    reset();
    return &m_image;
}
