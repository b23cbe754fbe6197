/*
 * Tests CVexadraw's text helpers (clamped integer parsing, number formatting, byte-based StrRight,
 * quote-aware command-line splitting) and its process launcher. Each expectation table pairs an
 * input with the exact result the helper must give. The launcher test checks that the files a
 * child process creates appear, and that no child is left for the test process to wait on.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PluginFolder.h"
#include "platform/win/Process.h"
#include "toolkit/CVexadraw.h"
#include "toolkit/StrRight.h"

namespace {

// Polls every 10 ms until the path exists or the limit passes. RunProgram returns before the child
// has done its work, so a single check right after the call could miss the file.
bool AppearsWithin(const fs::path& path, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

TEST(CVexadraw, StringToIntReadsLikeTheCLibrary)
{
    // Out-of-range input clamps to INT_MAX or INT_MIN instead of wrapping. "2147483648" gives
    // INT_MAX. "- 5" gives 0 because the sign must touch the digits.
    const std::pair<const char*, int> cases[] = {
        {"  42", 42},
        {"-7x", -7},
        {"abc", 0},
        {"", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"+15", 15},
        {"\t\n\v\f\r 3", 3},
        {"- 5", 0},
        {"12 34", 12},
        {"007", 7},
        {"99999999999999999999999999", INT_MAX},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(CVexadraw::StringToInt(text), value) << '"' << text << '"';
    }
    EXPECT_EQ(CVexadraw::StringToInt(nullptr), 0);
}

TEST(CVexadraw, NumbersAsText)
{
    EXPECT_EQ(CVexadraw::IntToString(-5), "-5");
    EXPECT_EQ(CVexadraw::IntToString(0), "0");
    EXPECT_EQ(CVexadraw::IntToString(INT_MIN), "-2147483648");
    // Always five decimals, rounded: 2.0 / 3.0 becomes "0.66667".
    EXPECT_EQ(CVexadraw::DoubleToString5(127.5), "127.50000");
    EXPECT_EQ(CVexadraw::DoubleToString5(0.0), "0.00000");
    EXPECT_EQ(CVexadraw::DoubleToString5(-0.5), "-0.50000");
    EXPECT_EQ(CVexadraw::DoubleToString5(255.0 / 3.0), "85.00000");
    EXPECT_EQ(CVexadraw::DoubleToString5(100.0 / 3.0), "33.33333");
    EXPECT_EQ(CVexadraw::DoubleToString5(2.0 / 3.0), "0.66667");
}

TEST(CVexadraw, StrRightDropsLeadingBytes)
{
    EXPECT_EQ(StrRight("*.jpg", 1), ".jpg");
    EXPECT_EQ(StrRight("*.jpg", 2), "jpg");
    // Dropping every byte gives an empty string. One byte more (6 of 5) returns the error text
    // instead.
    EXPECT_EQ(StrRight("*.jpg", 5), "");
    EXPECT_EQ(StrRight("*.jpg", 6), "文字列が短すぎます...StrRight");
    // Lengths are bytes: "画像" is six of them.
    EXPECT_EQ(StrRight("画像.png", 6), ".png");
    EXPECT_EQ(StrRight("画像", 7), "文字列が短すぎます...StrRight");
}

TEST(CVexadraw, SplitsCommandLinesIntoWords)
{
    using Words = std::vector<std::string>;
    // Quotes group words and are removed. A quote touching text joins it ("a b"c becomes "a bc"),
    // an unclosed quote runs to the end, and "" yields an empty word.
    const std::pair<const char*, Words> cases[] = {
        {"xdg-open http://example.invalid/", {"xdg-open", "http://example.invalid/"}},
        {"  a\t b  ", {"a", "b"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"x \"a b\"c", {"x", "a bc"}},
        {"x \"\" y", {"x", "", "y"}},
        {"x \"open", {"x", "open"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [line, words] : cases) {
        EXPECT_EQ(SplitCommandLine(line), words) << line;
    }
}

TEST(CVexadraw, RunProgramStartsADetachedProcess)
{
    PluginFolder folder;
    const std::string spaced = folder.File("with space");
    const std::string plain = folder.File("plain");
    CVexadraw vexadraw;
    // Nonzero means the process started. The quotes keep the spaced path as one argument to touch.
    ASSERT_NE(vexadraw.RunProgram(("touch \"" + spaced + "\" " + plain).c_str()), 0);
    EXPECT_TRUE(AppearsWithin(spaced, std::chrono::seconds(10)));
    EXPECT_TRUE(AppearsWithin(plain, std::chrono::seconds(10)));

    // Not waited for, and nothing is left for this process to reap.
    errno = 0;
    // WNOHANG with pid -1 fails with ECHILD only when this process has no children at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    // Each failure to start gives 0 and, as the next check shows, leaves no child behind.
    EXPECT_EQ(vexadraw.RunProgram("ostrel-no-such-program-here"), 0);
    EXPECT_EQ(vexadraw.RunProgram(folder.File("missing").c_str()), 0);
    EXPECT_EQ(vexadraw.RunProgram(""), 0);
    EXPECT_EQ(vexadraw.RunProgram(nullptr), 0);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}
