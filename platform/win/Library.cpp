/*
 * Maps the module functions onto dlopen, dlsym, dlclose and dlinfo; a module handle is the dlopen
 * handle itself under an opaque type, turned back by NativeHandle before each call.
 */
#include "platform/win/Library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

void* NativeHandle(HMODULE module)
{
    return static_cast<void*>(module);
}

// Copies at most size − 1 bytes and always terminates, so a 20-character path into a 10-byte
// buffer yields 9 bytes and returns 9; with no buffer or no room nothing is written and 0 is
// returned.
DWORD CopyCut(const std::string& text, char* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

} // namespace

HMODULE LoadLibraryA(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return nullptr;
    }
    // Made absolute first: dlopen would search the library path for a name without a slash, and
    // the module's recorded name (GetModuleFileNameA) is then its full path.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error).lexically_normal();
    if (error) {
        return nullptr;
    }
    return static_cast<HMODULE>(dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (module == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(NativeHandle(module), name);
}

BOOL FreeLibrary(HMODULE module)
{
    if (module == nullptr) {
        return FALSE;
    }
    return dlclose(NativeHandle(module)) == 0 ? TRUE : FALSE;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    if (module == nullptr) {
        std::error_code error;
        // For the executable itself the kernel's /proc/self/exe link gives its resolved path.
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? 0 : CopyCut(exe.string(), buffer, size);
    }
    link_map* map = nullptr;
    // l_name is the path the library was loaded under, which LoadLibraryA made absolute.
    if (dlinfo(NativeHandle(module), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return 0;
    }
    return CopyCut(map->l_name, buffer, size);
}
