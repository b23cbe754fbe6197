#pragma once
// Writes a file whole or not at all.
#include <cstddef>

// Makes `size` bytes from `data` the whole content of the file at `path` (its bytes as the system
// takes them): they are written to a new file with a short name of its own beside it, flushed to
// disk and renamed over it, so the old file is replaced in one step, whatever the length of its
// name. The new file keeps the old one's permissions; a path that is a symbolic link replaces the
// file the link names, and the link stays. False when the file cannot be replaced; the old file is
// then as it was, and nothing is left beside it. A path that names something other than a regular
// file (a pipe, a device, a folder) or whose status cannot be read (a loop of links) is refused
// from its status alone, without opening it, so it never blocks the caller.
bool ReplaceFileWhole(const char* path, const void* data, std::size_t size);
