#pragma once
// Dynamic libraries (the plug-ins) on top of dlopen. A module handle is the loader's handle.
#include "platform/win/WinTypes.h"

// Loads the shared object at `path`, a file path (a relative one is taken from the current
// directory; the library search path is not used), resolving all its symbols at once. Null when
// it cannot be loaded. Loading one file again gives the same handle and counts one more use.
HMODULE LoadLibraryA(const char* path);
// The exported symbol `name`, or null.
void* GetProcAddress(HMODULE module, const char* name);
// One use less; the library is unloaded with its last use. Nonzero on success.
BOOL FreeLibrary(HMODULE module);
// The module's full path (the running executable's for a null module), cut to fit `size` bytes
// with its terminator. The length copied without the terminator; 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
