/*
 * Wraps one image plug-in module. Load opens it and requires the GetPluginInfo entry point, then
 * reads its type code from the version text and its file name from the module's full path, and
 * looks up the optional entry points, each of which may stay null. The call wrappers forward to
 * those pointers and return 0 or -1 when one is missing. Unload frees the module and clears every
 * pointer and field; it runs at the start of Load, at destruction and before a move assignment, so
 * a record never holds more than one module. Moves pass the handle and pointers over through
 * TakeFrom and leave the source empty.
 */
#include "toolkit/CSPICore.h"

#include <dlfcn.h>

#include <climits>
#include <utility>

#include "platform/win/Library.h"
#include "toolkit/PluginLog.h"

namespace {

// Casts the address found under the name to the entry-point type; a name the module does not
// export gives null, which Load tests for GetPluginInfo and the wrappers test for the rest.
template <typename Entry>
Entry Lookup(HMODULE module, const char* name)
{
    return reinterpret_cast<Entry>(GetProcAddress(module, name));
}

// The interface's version texts and their type codes.
struct TypeEntry {
    // Compared with the third and fourth characters of the version text.
    char letters[2];
    // The value GetPluginType returns, and so what m_type holds, for a matching pair.
    BYTE code;
};
// Searched in order by GetPluginType; a pair that is not listed gives type 0.
constexpr TypeEntry kTypes[] = {
    {{'I', 'N'}, 0x01}, {{'I', 'M'}, 0x81}, {{'X', 'N'}, 0x04}, {{'X', 'M'}, 0x84},
    {{'A', 'N'}, 0x02}, {{'A', 'M'}, 0x82}, {{'C', 'N'}, 0x10}, {{'E', 'N'}, 0x20},
};

} // namespace

// Starts enabled and with no module, so Unload has nothing to free.
CSPICore::CSPICore()
    : m_enabled(1), m_hModule(nullptr), m_type(0), m_pfnGetPluginInfo(nullptr), m_pfnIsSupported(nullptr),
      m_pfnGetPictureInfo(nullptr), m_pfnGetPicture(nullptr), m_pfnGetPreview(nullptr),
      m_pfnGetArchiveInfo(nullptr), m_pfnGetFileInfo(nullptr), m_pfnGetFile(nullptr),
      m_pfnConfigurationDlg(nullptr)
{}

// Frees the module, if one is held, through Unload.
CSPICore::~CSPICore()
{
    Unload();
}

// Delegates to the default constructor first, so TakeFrom writes into an empty record.
CSPICore::CSPICore(CSPICore&& other) noexcept : CSPICore()
{
    TakeFrom(other);
}

CSPICore& CSPICore::operator=(CSPICore&& other) noexcept
{
    // Without this check, Unload would free the module and TakeFrom would then find nothing to
    // take.
    if (this != &other) {
        // Frees this record's own module before taking the other's, so the old handle is not lost.
        Unload();
        TakeFrom(other);
    }
    return *this;
}

void CSPICore::TakeFrom(CSPICore& other) noexcept
{
    // The enabled flag is copied, and the source keeps its value.
    m_enabled = other.m_enabled;
    // The source is left without a handle, so its destructor's Unload does not free the module
    // that is now owned here.
    m_hModule = std::exchange(other.m_hModule, nullptr);
    m_fileName = std::move(other.m_fileName);
    // Clearing leaves the source's name empty, whatever the move left in it.
    other.m_fileName.clear();
    m_type = std::exchange(other.m_type, 0);
    m_pfnGetPluginInfo = std::exchange(other.m_pfnGetPluginInfo, nullptr);
    m_pfnIsSupported = std::exchange(other.m_pfnIsSupported, nullptr);
    m_pfnGetPictureInfo = std::exchange(other.m_pfnGetPictureInfo, nullptr);
    m_pfnGetPicture = std::exchange(other.m_pfnGetPicture, nullptr);
    m_pfnGetPreview = std::exchange(other.m_pfnGetPreview, nullptr);
    m_pfnGetArchiveInfo = std::exchange(other.m_pfnGetArchiveInfo, nullptr);
    m_pfnGetFileInfo = std::exchange(other.m_pfnGetFileInfo, nullptr);
    m_pfnGetFile = std::exchange(other.m_pfnGetFile, nullptr);
    m_pfnConfigurationDlg = std::exchange(other.m_pfnConfigurationDlg, nullptr);
}

int CSPICore::Load(const char* path)
{
    // Any earlier module is freed first, so a failed Load leaves the record empty.
    Unload();
    // A null path gives an empty record and 0.
    if (path == nullptr) {
        return 0;
    }
    dlerror(); // so that a failure below is told with its own reason, not an older one
    m_hModule = LoadLibraryA(path);
    if (m_hModule == nullptr) {
        const char* reason = dlerror();
        qCWarning(lcPlugins, "%s is not loaded: %s", path,
                  reason != nullptr ? reason : "its path cannot be resolved");
        return 0;
    }
    // Room for the longest path the system allows, so a deep folder never cuts the file name.
    char fullPath[PATH_MAX] = {};
    // The buffer starts zeroed, so if nothing is written the scan below finds an empty name.
    GetModuleFileNameA(m_hModule, fullPath, PATH_MAX);

    // The one required entry point: without it the module is freed again and Load returns 0.
    m_pfnGetPluginInfo = Lookup<SPI_GetPluginInfo>(m_hModule, "GetPluginInfo");
    if (m_pfnGetPluginInfo == nullptr) {
        qCWarning(lcPlugins, "%s is not taken: it has no entry point GetPluginInfo", path);
        Unload();
        return 0;
    }
    // Read through the wrapper, so this step must come after the pointer above is set.
    m_type = GetPluginType();

    // The file name and extension: what follows the last folder separator of either kind.
    const char* name = fullPath;
    // Example: "/usr/lib/spi/ifjpeg.spi" leaves "ifjpeg.spi", "C:\spi\a.spi" leaves "a.spi", and a
    // path with no separator is kept whole.
    for (const char* p = fullPath; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    m_fileName = name;

    // Optional entry points: a missing one stays null, and its wrapper then returns 0 or -1
    // without calling.
    m_pfnIsSupported = Lookup<SPI_IsSupported>(m_hModule, "IsSupported");
    m_pfnGetPictureInfo = Lookup<SPI_GetPictureInfo>(m_hModule, "GetPictureInfo");
    m_pfnGetPicture = Lookup<SPI_GetPicture>(m_hModule, "GetPicture");
    m_pfnGetPreview = Lookup<SPI_GetPreview>(m_hModule, "GetPreview");
    m_pfnGetArchiveInfo = Lookup<SPI_Generic>(m_hModule, "GetArchiveInfo");
    m_pfnGetFileInfo = Lookup<SPI_Generic>(m_hModule, "GetFileInfo");
    m_pfnGetFile = Lookup<SPI_Generic>(m_hModule, "GetFile");
    m_pfnConfigurationDlg = Lookup<SPI_Generic>(m_hModule, "ConfigurationDlg");
    // A module is taken even when its type code came out 0.
    return 1;
}

void CSPICore::Unload()
{
    // Does nothing to the module when none is held, so Load, the destructor and the move
    // assignment can call it on an empty record.
    if (m_hModule != nullptr) {
        FreeLibrary(m_hModule);
    }
    m_hModule = nullptr;
    m_fileName.clear();
    m_type = 0;
    m_pfnGetPluginInfo = nullptr;
    m_pfnIsSupported = nullptr;
    m_pfnGetPictureInfo = nullptr;
    m_pfnGetPicture = nullptr;
    m_pfnGetPreview = nullptr;
    m_pfnGetArchiveInfo = nullptr;
    m_pfnGetFileInfo = nullptr;
    m_pfnGetFile = nullptr;
    m_pfnConfigurationDlg = nullptr;
}

int CSPICore::GetPluginInfo(int infono, char* buffer, int length)
{
    // With no module the buffer is left untouched and 0 is returned.
    return m_pfnGetPluginInfo != nullptr ? m_pfnGetPluginInfo(infono, buffer, length) : 0;
}

int CSPICore::GetFormat(int k, char* description, char* pattern, int length)
{
    // Format k's texts come from info numbers 2k+3 (description) and 2k+2 (pattern): k = 0 reads 3
    // and then 2, and k = 1 reads 5 and then 4. A result of 0 or less for the description ends the
    // list with 0; the pattern's result is not checked.
    if (GetPluginInfo(2 * k + 3, description, length) <= 0) {
        return 0;
    }
    GetPluginInfo(2 * k + 2, pattern, length);
    return 1;
}

int CSPICore::IsSupported(const char* path, void* head)
{
    return m_pfnIsSupported != nullptr ? m_pfnIsSupported(path, head) : 0;
}

int CSPICore::GetPictureInfo(const char* path, PictureInfo* info)
{
    if (m_pfnGetPictureInfo == nullptr) {
        return -1;
    }
    // The first call uses offset 0; any nonzero result leads to a second call with offset 128,
    // whose result is returned as it is.
    const int result = m_pfnGetPictureInfo(path, 0, 0, info);
    return result == 0 ? 0 : m_pfnGetPictureInfo(path, 128, 0, info);
}

int CSPICore::GetPicture(const char* path, HLOCAL* info, HLOCAL* bits, SPI_PROGRESS callback, LONG data)
{
    if (m_pfnGetPicture == nullptr) {
        return -1;
    }
    // A picture behind a 128-byte header (the files of some tools) is found on the second try;
    // 1 means the plug-in stopped on its own and is not asked again.
    const int result = m_pfnGetPicture(path, 0, 0, info, bits, callback, data);
    if (result == 0 || result == 1) {
        return result;
    }
    return m_pfnGetPicture(path, 128, 0, info, bits, callback, data);
}

BYTE CSPICore::GetPluginType()
{
    // Room for 8 characters and a terminator; any byte the plug-in does not write stays 0.
    char version[9] = {};
    // A result below 4 cannot hold the two digits and the two letters, so it gives type 0.
    if (GetPluginInfo(0, version, 9) < 4) {
        return 0;
    }
    // Example: "00IN" passes this check and matches the table's first pair, giving 0x01, while
    // "01IN" or "00ZZ" give 0.
    if (version[0] != '0' || version[1] != '0') {
        return 0;
    }
    for (const TypeEntry& entry : kTypes) {
        if (version[2] == entry.letters[0] && version[3] == entry.letters[1]) {
            return entry.code;
        }
    }
    return 0;
}
