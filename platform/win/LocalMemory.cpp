/*
 * Implements the local memory blocks as one malloc allocation each, a header and then the caller's
 * bytes; each function finds the header by stepping back one header size from the handle, so
 * handles must come from LocalAlloc.
 */
#include "platform/win/LocalMemory.h"

#include <cstdlib>
#include <cstring>

namespace {

// Kept in front of the block's bytes; its size keeps the bytes aligned for any type.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
    int locks;
};

BlockHeader* HeaderOf(HLOCAL handle)
{
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(handle) - sizeof(BlockHeader));
}

} // namespace

extern "C" {

HLOCAL LocalAlloc(UINT flags, std::size_t bytes)
{
    // Refuses a size that adding the header would wrap past SIZE_MAX.
    if (bytes > static_cast<std::size_t>(-1) - sizeof(BlockHeader)) {
        return nullptr;
    }
    // The flags only decide clearing: no block is ever moved, so a movable block's handle is its
    // bytes' address too.
    void* raw = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                             : std::malloc(sizeof(BlockHeader) + bytes);
    if (raw == nullptr) {
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(raw);
    header->size = bytes;
    header->locks = 0;
    return reinterpret_cast<HLOCAL>(static_cast<char*>(raw) + sizeof(BlockHeader));
}

void* LocalLock(HLOCAL handle)
{
    if (handle == nullptr) {
        return nullptr;
    }
    ++HeaderOf(handle)->locks;
    return handle;
}

BOOL LocalUnlock(HLOCAL handle)
{
    if (handle == nullptr) {
        return FALSE;
    }
    BlockHeader* header = HeaderOf(handle);
    // Unlocking an unlocked block keeps the count at 0.
    if (header->locks > 0) {
        --header->locks;
    }
    return header->locks > 0 ? TRUE : FALSE;
}

HLOCAL LocalFree(HLOCAL handle)
{
    if (handle != nullptr) {
        std::free(HeaderOf(handle));
    }
    return nullptr;
}

std::size_t LocalSize(HLOCAL handle)
{
    return handle == nullptr ? 0 : HeaderOf(handle)->size;
}

} // extern "C"
