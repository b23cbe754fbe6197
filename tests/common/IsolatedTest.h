#pragma once
// A test kept apart from the user and from other tests: a temporary folder of its own (per test and
// process), a profile file inside it, and message boxes answered at once and recorded in `messages`.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afx/ArchiveTestSupport.h"

class IsolatedTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        SetProfilePath(PathOf("profile.conf").c_str());
        m_previousBox = SetMessageBoxHandler([this](const char* text, UINT) {
            messages.emplace_back(text);
            return IDOK;
        });
    }

    void TearDown() override
    {
        SetMessageBoxHandler(m_previousBox);
        // Never back to the user's profile: a later test reads defaults from a file never written.
        SetProfilePath((std::filesystem::temp_directory_path() / "ostrel-test-profile-unused.conf").c_str());
        TempFolderTest::TearDown();
    }

    std::vector<std::string> messages;

private:
    MessageBoxHandler m_previousBox;
};
