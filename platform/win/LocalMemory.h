#pragma once
// Local memory handles: the blocks a plug-in returns its picture in and the host frees.
//
// A plug-in is a shared object loaded into our own process, so plug-in and host must call the
// very same functions. They have C linkage and are exported from the executable that links them
// (see toolkit/CMakeLists.txt: every executable that links the toolkit keeps these five symbols in
// its dynamic symbol table); a plug-in links nothing and binds to them when it is loaded.
//
// A handle points at the block's bytes, with the block's size and lock count kept just before
// them, so a fixed block can be used through its handle directly as well as through LocalLock.
#include <cstddef>

#include "platform/win/WinTypes.h"

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

extern "C" {
// A new block of `bytes` bytes (cleared with LMEM_ZEROINIT); null when no memory can be had.
HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
// The block's bytes, counting one more lock; null for a null handle.
void* LocalLock(HLOCAL handle);
// One lock less; nonzero while the block stays locked, 0 once it is unlocked (or never was).
BOOL LocalUnlock(HLOCAL handle);
// Frees the block; null on success (and for a null handle).
HLOCAL LocalFree(HLOCAL handle);
// The size the block was allocated with; 0 for a null handle.
std::size_t LocalSize(HLOCAL handle);
}
