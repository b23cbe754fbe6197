#pragma once
// Fixture of the application tests: a temporary profile, message boxes answered at once and
// recorded, and the real application started through its InitInstance.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/CPastiqDoc.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afxgui/CDialog.h"
#include "platform/afxgui/CFileDialog.h"
#include "shell/CMainFrame.h"
#include "shell/CPastiqApp.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                (std::string("ostrel-shell-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        SetProfilePath((m_dir / "profile.conf").c_str());
        m_previousBox = SetMessageBoxHandler([this](const char* text, UINT) {
            m_messages.emplace_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        m_app.reset();
        CFileDialog::SetAnswerer({});
        CDialog::SetModalRunner({});
        SetMessageBoxHandler(m_previousBox);
        SetProfilePath((std::filesystem::temp_directory_path() / "ostrel-test-profile-unused.conf").c_str());
        std::filesystem::remove_all(m_dir);
    }

    // Starts the application with the command-line arguments; InitInstance's result.
    BOOL Start(std::vector<CString> arguments = {})
    {
        m_app = std::make_unique<CPastiqApp>();
        m_app->m_arguments = std::move(arguments);
        // What the framework's entry routine names: the executable with the extension HLP.
        m_app->m_pszHelpFilePath = strdup("/opt/ostrel/Ostrelmix.HLP");
        return m_app->InitInstance();
    }
    // Ends the run as closing the main window does: the frame writes its profile values.
    void Close()
    {
        if (CMainFrame* frame = Frame())
            frame->DestroyWindow();
    }
    CMainFrame* Frame() const { return m_app ? dynamic_cast<CMainFrame*>(m_app->m_pMainWnd) : nullptr; }
    CPastiqDoc* Doc() const { return Frame() ? dynamic_cast<CPastiqDoc*>(Frame()->GetActiveDocument()) : nullptr; }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
    std::vector<std::string> m_messages;
    MessageBoxHandler m_previousBox;
    std::unique_ptr<CPastiqApp> m_app;
};
