#include "toolkit/CSPIControl.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/win/FileHead.h"
#include "toolkit/PluginLog.h"

namespace {

constexpr int kFormatBufferSize = 256;
constexpr int kEntryBufferSize = 512;
constexpr std::size_t kHeadSize = 2048;

// The names in `directory` that match `pattern` (without regard to case, as the system the
// plug-ins come from matches "*.spi"), sorted by name byte by byte: the order of the search.
std::vector<std::string> FindFiles(const std::string& directory, const std::string& pattern)
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) == 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// ASCII letters compared without regard to case, every other byte as it is.
bool SameFileName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<unsigned char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<unsigned char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Appends one filter entry, cut to what a 512-byte entry buffer holds (511 bytes) at the start of
// a whole UTF-8 character.
void AppendEntry(CString& filter, const char* description, const char* pattern)
{
    CString entry;
    entry.Format("%s (%s)|%s|", description, pattern, pattern);
    std::size_t length = entry.size();
    if (length > kEntryBufferSize - 1) {
        length = kEntryBufferSize - 1;
        while (length > 0 && (static_cast<unsigned char>(entry[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    filter.append(entry, 0, length);
}

// Calls visit(description, pattern) for every format of every enabled record, records in list
// order, formats k = 0, 1, ... in order. The texts are fetched anew on every call, and a text a
// plug-in leaves unterminated ends at its buffer's end.
template <typename Visit>
void ForEachFormat(std::vector<CSPICore>& cores, Visit visit)
{
    for (CSPICore& core : cores) {
        if (core.m_enabled == 0) {
            continue;
        }
        for (int k = 0;; ++k) {
            char description[kFormatBufferSize] = {};
            char pattern[kFormatBufferSize] = {};
            if (core.GetFormat(k, description, pattern, kFormatBufferSize) <= 0) {
                break;
            }
            description[kFormatBufferSize - 1] = '\0';
            pattern[kFormatBufferSize - 1] = '\0';
            visit(static_cast<const char*>(description), static_cast<const char*>(pattern));
        }
    }
}

} // namespace

CSPIControl::CSPIControl() : m_progressCallback(nullptr), m_lData(0), m_typeMask(1)
{}

CSPIControl::~CSPIControl() = default;

BOOL CSPIControl::OnPluginAdded(const char*, const char*, int)
{
    return TRUE;
}

int CSPIControl::LoadPlugins(const char* folder)
{
    const int before = GetSize();
    int retained = 0;

    // The folder ends with a separator of either kind, or gets '/'; a folder of one character or
    // none is taken as it is. The pattern is the folder followed by "*.spi".
    std::string prefix = folder != nullptr ? folder : "";
    if (prefix.size() > 1) {
        if (prefix.back() == '\\') {
            prefix.back() = '/';
        } else if (prefix.back() != '/') {
            prefix.push_back('/');
        }
    }
    const std::string pattern = prefix + "*.spi";
    const std::size_t slash = pattern.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);

    const std::vector<std::string> names = FindFiles(directory, namePattern);
    if (names.empty()) {
        return 0;
    }
    for (const std::string& name : names) {
        const std::size_t slot = static_cast<std::size_t>(before + retained);
        if (slot >= m_cores.size()) {
            m_cores.emplace_back();
        }
        CSPICore& core = m_cores[slot];
        if (!core.Load((prefix + name).c_str())) {
            continue;
        }
        const int t = core.m_type & m_typeMask;
        if (t == 0 || t == 0x80) {
            qCInfo(lcPlugins, "%s is not taken: its type 0x%02X is not one the host reads",
                   core.m_fileName.c_str(), core.m_type);
            core.Unload();
            continue;
        }
        const bool heldBefore = std::any_of(m_cores.begin(), m_cores.begin() + before, [&](const CSPICore& held) {
            return SameFileName(held.m_fileName, core.m_fileName);
        });
        if (heldBefore) {
            qCInfo(lcPlugins, "%s is not taken: a plug-in of that name is held already", core.m_fileName.c_str());
            core.Unload();
            continue;
        }
        ++retained;
        OnPluginAdded(core.m_fileName.c_str(), "", before + retained);
    }
    m_cores.resize(static_cast<std::size_t>(before + retained));
    m_cores.shrink_to_fit();
    return retained;
}

int CSPIControl::DecodePicture(const char* path, HLOCAL* info, HLOCAL* bits, PictureInfo* pictureInfo)
{
    if (path == nullptr || info == nullptr || bits == nullptr) {
        return kNullArgument;
    }
    return FirstTaking(path, [&](CSPICore& core) {
        if (core.GetPicture(path, info, bits, m_progressCallback, m_lData) != kDecoded) {
            return false;
        }
        if (pictureInfo != nullptr) {
            std::memset(pictureInfo, 0, sizeof(PictureInfo));
            core.GetPictureInfo(path, pictureInfo);
        }
        return true;
    });
}

int CSPIControl::GetPictureInfo(const char* path, PictureInfo* pictureInfo)
{
    if (path == nullptr || pictureInfo == nullptr) {
        return kNullArgument;
    }
    return FirstTaking(path, [&](CSPICore& core) {
        std::memset(pictureInfo, 0, sizeof(PictureInfo));
        return core.GetPictureInfo(path, pictureInfo) == 0;
    });
}

int CSPIControl::FirstTaking(const char* path, const std::function<bool(CSPICore&)>& take)
{
    // The head is cleared first, so the bytes beyond the end of a shorter file read as 0.
    std::unique_ptr<char[]> head(new (std::nothrow) char[kHeadSize]());
    if (!head) {
        return kFileUnreadable;
    }
    if (ReadFileHead(path, head.get(), kHeadSize) < 0) {
        return kFileUnreadable;
    }
    for (CSPICore& core : m_cores) {
        if (core.IsSupported(path, head.get()) == 1 && take(core)) {
            return kDecoded;
        }
    }
    return kNotDecoded;
}

int CSPIControl::CountFormats()
{
    int count = 0;
    ForEachFormat(m_cores, [&](const char*, const char*) { ++count; });
    return count;
}

CString CSPIControl::GetFilterString()
{
    m_filter = "全てのﾌｧｲﾙ(*.*)|*.*|JPEGﾌｧｲﾙ(*.jpg;*.jpeg)|*.jpg;*.jpeg|";
    if (CountFormats() == 0) {
        return m_filter;
    }
    // All patterns in one entry first, then one entry per format.
    m_filter += "全ての読込可能画像|";
    bool first = true;
    ForEachFormat(m_cores, [&](const char*, const char* pattern) {
        if (!first) {
            m_filter += ";";
        }
        m_filter += pattern;
        first = false;
    });
    m_filter += "|";
    ForEachFormat(m_cores, [&](const char* description, const char* pattern) {
        AppendEntry(m_filter, description, pattern);
    });
    return m_filter;
}
