#pragma once
// Looks at a file before it is handed to a decoder: its kind, and its first bytes.
#include <cstddef>

// Opens the existing file at `path` for reading (it is never created) and reads up to `size`
// bytes from its start into `buffer`; the file is closed again before returning. The number of
// bytes read (fewer for a shorter file), or -1 when the file cannot be opened or read: it does
// not exist, may not be read, is a directory, or is a pipe or device with nothing to read yet
// (the file is opened without waiting, so such a file never blocks the caller).
long ReadFileHead(const char* path, void* buffer, std::size_t size);

// True when `path` names a regular file (a symbolic link counts as what it points to). Only the
// file's status is read: nothing is opened, so a pipe or a device never blocks the caller.
bool IsRegularFile(const char* path);
