/*
 * Tests the profile functions, the message-box hook and the wait-cursor hooks. Each profile test
 * points SetProfilePath at a file in a fresh folder of its own, so reads see only that test's
 * writes and the file is created only by a write. The writes go to an INI file that QSettings also
 * reads. The hook tests install a handler, check what reaches it and then restore the previous
 * handler, so later tests see the hooks as they were.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/afx/CWaitCursor.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afx/WaitCursor.h"

namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random seed and the test name keep concurrent runs and different tests from sharing
        // a folder.
        m_dir = fs::temp_directory_path() /
                ("ostrel-profile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first clears anything a crashed earlier run left behind.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = m_dir / "profile.conf";
        // Set before any test body runs, so no test reads or writes the user's own profile.
        SetProfilePath(m_file.c_str());
    }
    void TearDown() override
    {
        // Never back to the user's profile: a later test reads defaults from a file never written.
        SetProfilePath((std::filesystem::temp_directory_path() / "ostrel-test-profile-unused.conf").c_str());
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    fs::path m_file;
};

} // namespace

TEST_F(ProfileTest, MissingValuesGiveTheDefaults)
{
    EXPECT_EQ(GetProfileInt("Settings", "sys_haba", 5), 5);
    EXPECT_EQ(GetProfileInt("Settings", "sys_gosa", -3), -3);
    EXPECT_EQ(GetProfileString("Settings", "fontname", "ＭＳ ゴシック"), "ＭＳ ゴシック");
    EXPECT_FALSE(fs::exists(m_file)) << "reading never creates the file";
}

TEST_F(ProfileTest, WrittenValuesReadBackAndLandInTheGivenFile)
{
    EXPECT_TRUE(WriteProfileInt("Settings", "sys_step", 999));
    EXPECT_TRUE(WriteProfileInt("Settings", "sys_load", -1));
    EXPECT_TRUE(WriteProfileString("Window size", "Rect", "0010 0020 1034 0760"));
    EXPECT_TRUE(WriteProfileString("Settings", "fontname", "ＭＳ 明朝"));

    EXPECT_EQ(GetProfileInt("Settings", "sys_step", 1), 999);
    EXPECT_EQ(GetProfileInt("Settings", "sys_load", 0), -1);
    EXPECT_EQ(GetProfileString("Window size", "Rect", ""), "0010 0020 1034 0760");
    EXPECT_EQ(GetProfileString("Settings", "fontname", ""), "ＭＳ 明朝");

    // An INI file that another QSettings reads the same way.
    ASSERT_TRUE(fs::exists(m_file));
    // The same file read as INI format: a section and key appear as "Section/key", even for a
    // section name containing a blank.
    QSettings ini(QString::fromStdString(m_file.string()), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Settings/sys_step").toInt(), 999);
    EXPECT_EQ(ini.value("Window size/Rect").toString().toStdString(), "0010 0020 1034 0760");
}

TEST_F(ProfileTest, AValueThatIsNoNumberGivesTheDefault)
{
    {
        std::ofstream out(m_file);
        out << "[Settings]\nsys_haba=wide\ncol_row_info1= 400 \n";
    }
    EXPECT_EQ(GetProfileInt("Settings", "sys_haba", 5), 5);
    EXPECT_EQ(GetProfileInt("Settings", "col_row_info1", 300), 400);
}

TEST(MessageBoxTest, TheInstalledHandlerAnswersAndTheDefaultComesBack)
{
    std::string seen;
    UINT seenType = 0;
    // The returned previous handler is put back at the end, so other tests keep whatever handler
    // was installed before.
    MessageBoxHandler previous = SetMessageBoxHandler([&](const char* text, UINT type) {
        seen = text;
        seenType = type;
        return IDCANCEL;
    });
    EXPECT_EQ(AfxMessageBox("画像ﾌｧｲﾙ1が開けません：/a.png"), IDCANCEL);
    EXPECT_EQ(seen, "画像ﾌｧｲﾙ1が開けません：/a.png");
    // AfxMessageBox called with text only passes MB_OK | MB_ICONEXCLAMATION as the type.
    EXPECT_EQ(seenType, MB_OK | MB_ICONEXCLAMATION);

    // With no handler installed, the text goes to stderr behind a fixed prefix, and the call
    // answers IDOK.
    SetMessageBoxHandler(nullptr); // the default: stderr, IDOK, no dialog
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox("text"), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ostrel合成: text\n");
    SetMessageBoxHandler(previous);
}

TEST(WaitCursorTest, HooksDoNothingUntilAHandlerIsInstalled)
{
    // With no handler, Begin and End do nothing and must not fail.
    AfxBeginWaitCursor();
    AfxEndWaitCursor();
    std::string calls;
    WaitCursorHandler previous = SetWaitCursorHandler([&](bool begin) { calls += begin ? 'B' : 'E'; });
    AfxBeginWaitCursor();
    AfxEndWaitCursor();
    SetWaitCursorHandler(previous);
    // After the previous handler is restored, this begin no longer reaches the recording handler,
    // so calls stays "BE".
    AfxBeginWaitCursor();
    EXPECT_EQ(calls, "BE");
}

TEST(WaitCursorTest, AScopedWaitEndsWhenItsScopeIsLeftAndNests)
{
    std::string calls;
    WaitCursorHandler previous = SetWaitCursorHandler([&](bool begin) { calls += begin ? 'B' : 'E'; });
    auto leaveEarly = [&](bool early) {
        CWaitCursor wait;
        if (early)
            return;
        CWaitCursor inner;
        calls += '-';
    };
    // An early return still ends the wait: "B", then "E" when the scope is left.
    leaveEarly(true);
    // Nested waits end in reverse order: outer B, inner B, '-', inner E, outer E. This gives
    // "BB-EE" after the first "BE".
    leaveEarly(false);
    SetWaitCursorHandler(previous);
    EXPECT_EQ(calls, "BEBB-EE");
}
