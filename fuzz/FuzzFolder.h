#pragma once
// A private folder for one fuzzing process, holding the profile and the files the harness writes,
// with message boxes answered at once. The current folder stays as it is: libFuzzer writes the
// corpus and crash files given by relative paths there.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"

class FuzzFolder {
public:
    FuzzFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
        SetProfilePath(File("profile.conf").c_str());
        SetMessageBoxHandler([](const char*, UINT) { return IDOK; });
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const
    {
        const std::string path = File(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path;
    }

private:
    std::filesystem::path m_path;
};
