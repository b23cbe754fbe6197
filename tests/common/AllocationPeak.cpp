/*
 * Wraps the C library's allocation functions so that each block's usable size is counted while it
 * lives, the highest count is kept, and any allocation that would take the count past a limit
 * fails with errno set to ENOMEM. AllocationPeak notes the count when it is made and resets the
 * peak there, so Bytes gives the rise since then. FailAbove sets the limit relative to that start,
 * and the destructor lifts it. Under a sanitizer the wrappers are left out, so nothing is counted
 * or refused, and Counted returns false.
 */
#include "common/AllocationPeak.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OSTREL_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC marks its sanitizers with these macros instead of __has_feature.
#define OSTREL_SANITIZER_ALLOCATOR 1
#endif

namespace {

// The sum of the usable sizes of the live counted blocks, shared by all threads.
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};
std::atomic<long long> g_limit{LLONG_MAX}; // the most the heap may hold in use

#ifndef OSTREL_SANITIZER_ALLOCATOR
// The helpers of the wrappers below, which a sanitizer's allocator replaces.

// An allocation of `bytes` more would take the heap beyond its limit.
bool Refused(std::size_t bytes)
{
    if (g_inUse.load() + static_cast<long long>(bytes) <= g_limit.load())
        return false;
    errno = ENOMEM;
    return true;
}

void Grow(long long bytes)
{
    // A negative amount shrinks the count and never raises the peak. The loop retries while
    // another thread changes the peak, and stops once the peak is at least now.
    const long long now = g_inUse.fetch_add(bytes) + bytes;
    for (long long peak = g_peak.load(); now > peak && !g_peak.compare_exchange_weak(peak, now);) {
    }
}

void* Counted(void* block)
{
    // The usable size may exceed the request, and free subtracts that same size.
    if (block != nullptr)
        Grow(static_cast<long long>(malloc_usable_size(block)));
    return block;
}
#endif

} // namespace

#ifndef OSTREL_SANITIZER_ALLOCATOR
// The C library's own entry points, which these wrap.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept
{
    return Refused(size) ? nullptr : Counted(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    if (size != 0 && count > SIZE_MAX / size)
        return __libc_calloc(count, size); // the C library refuses it
    return Refused(count * size) ? nullptr : Counted(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size) noexcept
{
    const auto before = static_cast<long long>(block != nullptr ? malloc_usable_size(block) : 0);
    // Only growth beyond the old usable size is checked, so shrinking is never refused here.
    if (static_cast<long long>(size) > before && Refused(size - static_cast<std::size_t>(before)))
        return nullptr;
    void* moved = __libc_realloc(block, size);
    // A failed realloc leaves the old block alive and counted. With size 0 the old block is gone
    // either way.
    if (moved != nullptr || size == 0)
        Grow(-before);
    return Counted(moved);
}

void free(void* block) noexcept
{
    if (block != nullptr)
        g_inUse.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    return Refused(size) ? nullptr : Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept
{
    void* made = memalign(alignment, size);
    if (made == nullptr)
        return 12; // ENOMEM
    *block = made;
    return 0;
}

void* valloc(std::size_t size) noexcept
{
    return memalign(4096, size);
}

void* pvalloc(std::size_t size) noexcept
{
    // Rounds up to a multiple of 4096: 5000 becomes 8192, and 4096 stays 4096.
    return memalign(4096, (size + 4095) & ~static_cast<std::size_t>(4095));
}
}
#endif

AllocationPeak::AllocationPeak() : m_start(g_inUse.load())
{
    g_peak.store(m_start);
}

AllocationPeak::~AllocationPeak()
{
    g_limit.store(LLONG_MAX);
}

void AllocationPeak::FailAbove(long long bytes)
{
    // Started at 1000 bytes in use, FailAbove(500) refuses whatever would go past 1500.
    g_limit.store(m_start + bytes);
}

long long AllocationPeak::Bytes() const
{
    return g_peak.load() - m_start;
}

std::vector<long long> AllocationPeak::Limits(long long least, long long need, long long steps)
{
    std::vector<long long> limits;
    // steps must not be zero. For least 100, need 1000 and steps 4, the step is 251, giving 100,
    // 351, 602, 853 and then 1100.
    for (long long limit = least; limit < need; limit += need / steps + 1)
        limits.push_back(limit);
    limits.push_back(need + need / 10);
    return limits;
}

bool AllocationPeak::Counted()
{
#ifdef OSTREL_SANITIZER_ALLOCATOR
    return false;
#else
    return true;
#endif
}
