#pragma once
// Test scaffolding: a fresh folder holding copies of some of the test plug-ins (so every test
// loads its own instances), optionally made the current directory for the folder's lifetime.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

class PluginFolder {
public:
    // Copies the named built plug-ins (e.g. "bmp.spi") into the new folder.
    explicit PluginFolder(std::initializer_list<const char*> names = {})
    {
        std::string pattern = (fs::temp_directory_path() / "ostrel-toolkit-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        for (const char* name : names) {
            Copy(name, name);
        }
    }
    ~PluginFolder()
    {
        if (!m_previous.empty()) {
            fs::current_path(m_previous);
        }
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    PluginFolder(const PluginFolder&) = delete;
    PluginFolder& operator=(const PluginFolder&) = delete;

    // Makes the folder the current directory until the folder goes.
    void Enter()
    {
        m_previous = fs::current_path();
        fs::current_path(m_path);
    }

    // Copies the built plug-in `from` into the folder under the name `to`.
    void Copy(const char* from, const char* to) const
    {
        fs::copy_file(fs::path(OSTREL_PLUGIN_DIR) / from, m_path / to);
    }
    void WriteText(const char* name, const char* text) const { std::ofstream(m_path / name) << text; }
    std::string Folder() const { return m_path.string() + "/"; }
    std::string File(const char* name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
    fs::path m_previous;
};
