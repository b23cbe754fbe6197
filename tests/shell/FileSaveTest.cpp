// Saving through the program's commands: the work state (Save, Save As), the composite picture and
// the histogram text each replace their file whole or not at all, with real files, a real pipe,
// chains of links, a file-size limit standing for a full disk and a failing flush, close or rename.
#include "FailingCall.h"
#include "ShellTestSupport.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "common/FileSizeLimit.h"
#include "platform/afxgui/FrameworkIds.h"
#include "resources/Resource.h"
#include "shell/CDlgOpen.h"

namespace {

// A named pipe that nobody reads. A writer that opens it waits for a reader; so that such a wait
// fails the test instead of hanging it, a guard thread opens the read end once `patience` has
// passed and drains what is written until Finish.
class GuardedPipe {
public:
    GuardedPipe(const std::string& path, std::chrono::milliseconds patience) : m_path(path)
    {
        EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
        m_guard = std::thread([this, patience] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, patience, [this] { return m_finished; }))
                return;
            m_released = true;
            const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
            char buffer[4096];
            while (!m_done.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_finished; }))
                while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
                }
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~GuardedPipe() { Finish(); }
    GuardedPipe(const GuardedPipe&) = delete;
    GuardedPipe& operator=(const GuardedPipe&) = delete;

    // Ends the guard; true when it had to open the read end for a writer that waited.
    bool Finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_guard.joinable())
            m_guard.join();
        return m_released;
    }

private:
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_released = false;
    std::thread m_guard;
};

bool IsLink(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool IsPipe(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

mode_t Permissions(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save command as the user gives it: the command, and for an export the type and path the
// user picks in its file dialog.
struct SaveCommand {
    const char* what;
    UINT id;
    DWORD type; // the file dialog's type, from 1
    const char* extension;
    const char* message; // the text before the path when the save fails
};

constexpr char kCannotSaveWorkState[] = "ﾌｧｲﾙを保存できません：";
constexpr char kCannotSavePicture[] = "画像ﾌｧｲﾙを保存できません：";
constexpr char kFileError[] = "ﾌｧｲﾙの読み書き中にｴﾗｰが発生しました：";

const SaveCommand kExports[] = {
    {"composite", ID_SAVE_COMPOSITE, 2, ".bmp", kCannotSavePicture},
    {"histogram", ID_SAVE_LEFT_HISTOGRAM, 1, ".csv", kFileError},
};

class FileSaveTest : public ShellTest {
protected:
    // A path in the folder of the saved files, which holds nothing else.
    std::string File(const std::string& name) const { return PathOf("files/" + name); }
    std::vector<std::string> Files() const { return Listing(File("")); }

    // Two pictures and a work state naming them with `borders` boundaries, opened from the
    // command line as the user opens it.
    void StartWithWorkState(const std::string& work, int borders)
    {
        std::filesystem::create_directories(File("real"));
        m_left = WriteImage("left.png", 60);
        m_right = WriteImage("right.png", 160);
        std::string text = "-psq1.0-\n[FILE1]\n" + m_left + "\n[FILE2]\n" + m_right + "\n[MOVEX]\n3\n";
        for (int i = 0; i < borders; i++)
            text += "[BORDER]\n2\n" + std::to_string(i % 30) + "\n50\n" + std::to_string(i % 30) + "\n50\n";
        std::ofstream(work, std::ios::binary) << text << "EOF\n";
        ASSERT_TRUE(Start({CString(work)}));
        ASSERT_NE(Doc()->m_composite, nullptr);
    }
    std::string WriteImage(const std::string& name, int shade)
    {
        cv::Mat image(30, 40, CV_8UC3, cv::Scalar(shade, shade / 2, 255 - shade));
        const std::string path = PathOf(name);
        cv::imwrite(path, image);
        return path;
    }
    // Chooses the command's menu item with the mouse; a file dialog it opens is answered with the
    // type and path.
    void Command(UINT id, DWORD type = 1, const std::string& path = {})
    {
        CFileDialog::SetAnswerer([=](CFileDialog&) { return CFileDialog::Answer{TRUE, type, CString(path)}; });
        EXPECT_TRUE(UserChooseMenuItem(Frame(), id));
        CFileDialog::SetAnswerer({});
    }
    // Checks that the save of command `id` wrote `file`: a work state whose shift is 7, a picture,
    // or a histogram text.
    static void ExpectWritten(UINT id, const std::string& file)
    {
        const std::string written = ReadFile(file);
        if (id == ID_FILE_SAVE || id == ID_FILE_SAVE_AS)
            EXPECT_NE(written.find("[MOVEX]\n7\n"), std::string::npos) << written;
        else if (id == ID_SAVE_COMPOSITE)
            EXPECT_FALSE(cv::imread(file).empty());
        else
            EXPECT_EQ(written.substr(0, 12), "[AVERAGE_L]\n");
    }
    // The work state's path and the frame's title.
    std::pair<std::string, std::string> PathAndTitle() const
    {
        return {Doc()->GetPathName(), Frame()->GetWindowText()};
    }

    std::string m_left;
    std::string m_right;
};

} // namespace

TEST_F(FileSaveTest, OnAFullDiskOrAFailedFlushCloseOrRenameEverySaveLeavesTheOldFileAsItWas)
{
    // The user's work state holds 3000 boundaries, far more than the disk has room for.
    const std::string work = File("work.psq");
    StartWithWorkState(work, 3000);
    const std::string stored = ReadFile(work);
    const auto pathAndTitle = PathAndTitle();
    ASSERT_EQ(pathAndTitle.second, "work.psq - Ostrel合成");

    // What fails: the disk is full, or the flush, the close or the rename of the written file.
    const std::optional<FailingCall::Kind> failures[] = {std::nullopt, FailingCall::Sync, FailingCall::Close,
                                                         FailingCall::Rename};
    const char* const failureNames[] = {"the disk is full", "the flush fails", "the close fails",
                                        "the rename fails"};
    std::vector<SaveCommand> commands{{"work state", ID_FILE_SAVE, 1, ".psq", kCannotSaveWorkState}};
    commands.insert(commands.end(), std::begin(kExports), std::end(kExports));
    for (std::size_t f = 0; f < std::size(failures); f++)
        for (const SaveCommand& c : commands) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << failureNames[f]);
            messages.clear();
            const std::string target = c.id == ID_FILE_SAVE ? work : File(std::string("old") + c.extension);
            const std::string old = c.id == ID_FILE_SAVE ? stored : std::string(300, 'o');
            if (c.id != ID_FILE_SAVE)
                std::ofstream(target, std::ios::binary) << old;
            const std::vector<std::string> before = Files();
            {
                std::optional<FileSizeLimit> full;
                std::optional<FailingCall> failing;
                if (failures[f])
                    failing.emplace(*failures[f]);
                else
                    full.emplace(1024);
                Command(c.id, c.type, target);
                if (failing) {
                    EXPECT_GT(failing->Failed(), 0) << "the save never made the call";
                }
            }
            EXPECT_EQ(messages, std::vector<std::string>{c.message + target});
            EXPECT_TRUE(ReadFile(target) == old) << "the old file changed";
            EXPECT_EQ(Files(), before) << "something was left beside it";
            EXPECT_EQ(PathAndTitle(), pathAndTitle);
        }
}

TEST_F(FileSaveTest, APicturePathHoldingALineEndIsNotSavedInTheWorkState)
{
    const std::string work = File("work.psq");
    StartWithWorkState(work, 1);
    const std::string stored = ReadFile(work);
    const auto pathAndTitle = PathAndTitle();
    const struct {
        const char* name;
        bool first;
    } cases[] = {{"new\nleft.png", true}, {"new\rright.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The picture opens through the open-images dialog, chosen with its file button.
        const std::string picture = WriteImage(c.name, 90);
        const std::vector<std::string> before = Files();
        std::vector<CString> chosen{c.first ? picture : m_left, c.first ? m_right : picture};
        CFileDialog::SetAnswerer([&chosen](CFileDialog&) {
            CFileDialog::Answer answer{TRUE, 0, chosen.front()};
            chosen.erase(chosen.begin());
            return answer;
        });
        CDialog::SetModalRunner([](CDialog& dialog) {
            dialog.OnCmdMsg(IDC_SELECT_FILE1, BN_CLICKED, nullptr);
            dialog.OnCmdMsg(IDC_SELECT_FILE2, BN_CLICKED, nullptr);
            dialog.OnOK();
        });
        Frame()->OnCommand(MAKEWPARAM(ID_OPEN_IMAGES, 0), 0);
        CDialog::SetModalRunner({});
        ASSERT_EQ((c.first ? Doc()->m_source1 : Doc()->m_source2).m_file, picture);
        ASSERT_TRUE(messages.empty()) << messages.front();

        Command(ID_FILE_SAVE);
        EXPECT_EQ(messages, std::vector<std::string>{"作業状態に保存できないﾌｧｲﾙ名です：" + picture});
        EXPECT_TRUE(ReadFile(work) == stored) << "the work state changed";
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(PathAndTitle(), pathAndTitle);
    }
}

TEST_F(FileSaveTest, ASaveOntoAPipeIsRefusedAtOnce)
{
    const std::string work = File("work.psq");
    StartWithWorkState(work, 1);
    const auto pathAndTitle = PathAndTitle();
    std::vector<SaveCommand> commands{{"work state", ID_FILE_SAVE_AS, 1, ".psq", kCannotSaveWorkState}};
    commands.insert(commands.end(), std::begin(kExports), std::end(kExports));
    for (const SaveCommand& c : commands) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const std::string pipe = File(std::string("pipe") + c.extension);
        GuardedPipe guarded(pipe, std::chrono::milliseconds(3000));
        const std::vector<std::string> before = Files();
        Command(c.id, c.type, pipe);
        EXPECT_FALSE(guarded.Finish()) << "the save waited for a reader of the pipe";
        EXPECT_EQ(messages, std::vector<std::string>{c.message + pipe});
        EXPECT_TRUE(IsPipe(pipe));
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(PathAndTitle(), pathAndTitle);
    }
}

TEST_F(FileSaveTest, ASaveThroughALinkReplacesTheFileItNamesAndKeepsItsPermissions)
{
    // Every file lies in a folder of its own and is reached through a link.
    const std::string work = File("real/work.psq");
    const std::string workLink = File("work.psq");
    std::filesystem::create_directories(File("real"));
    std::filesystem::create_symlink(work, workLink);
    StartWithWorkState(workLink, 1);
    ASSERT_EQ(Doc()->GetPathName(), workLink);
    Doc()->m_moveX = 7;

    std::vector<SaveCommand> commands{{"work state", ID_FILE_SAVE, 1, ".psq", ""}};
    commands.insert(commands.end(), std::begin(kExports), std::end(kExports));
    for (const SaveCommand& c : commands) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string(c.id == ID_FILE_SAVE ? "work" : "export") + c.extension;
        const std::string file = File("real/" + name);
        const std::string link = File(name);
        if (c.id != ID_FILE_SAVE) {
            std::ofstream(file, std::ios::binary) << "old";
            std::filesystem::create_symlink(file, link);
        }
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        const std::vector<std::string> before = Files();
        const std::vector<std::string> beforeReal = Listing(File("real"));
        Command(c.id, c.type, link);
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(IsLink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), file);
        EXPECT_EQ(Permissions(file), 0640u);
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(Listing(File("real")), beforeReal);
        ExpectWritten(c.id, file);
    }
    EXPECT_EQ(Doc()->GetPathName(), workLink);
}

TEST_F(FileSaveTest, AFileWhoseNameIsAsLongAsTheFolderTakesIsSavedOver)
{
    // 83 characters of three bytes each, filled up to 255 bytes, the longest name of a file.
    const auto longest = [](char fill, const std::string& extension) {
        std::string name;
        for (int i = 0; i < 83; i++)
            name += "保";
        return name + std::string(255 - name.size() - extension.size(), fill) + extension;
    };
    const std::string work = File(longest('w', ".psq"));
    StartWithWorkState(work, 1);
    Doc()->m_moveX = 7;

    std::vector<SaveCommand> commands{{"work state", ID_FILE_SAVE, 1, ".psq", ""}};
    commands.insert(commands.end(), std::begin(kExports), std::end(kExports));
    commands.push_back({"work state saved as", ID_FILE_SAVE_AS, 1, ".psq", ""});
    for (const SaveCommand& c : commands) {
        SCOPED_TRACE(c.what);
        const std::string file = c.id == ID_FILE_SAVE ? work : File(longest('e', c.extension));
        ASSERT_EQ(std::filesystem::path(file).filename().string().size(), 255u);
        if (c.id != ID_FILE_SAVE)
            std::ofstream(file, std::ios::binary) << "old";
        const std::vector<std::string> before = Files();
        if (c.id == ID_FILE_SAVE)
            UserKey(Frame()->GetWidget(), Qt::Key_S, Qt::ControlModifier);
        else
            Command(c.id, c.type, file);
        EXPECT_TRUE(messages.empty()) << messages.front();
        ExpectWritten(c.id, file);
        EXPECT_EQ(Files(), before) << "something was left beside it";
    }
    EXPECT_EQ(Doc()->GetPathName(), File(longest('e', ".psq")));
}

TEST_F(FileSaveTest, ASaveFollowsAsManyLinksAsTheSystemFollows)
{
    const std::string work = File("work.psq");
    StartWithWorkState(work, 1);
    Doc()->m_moveX = 7;
    std::filesystem::create_directories(File("links"));

    // A chain of `count` links in a folder of their own, each naming the next by its bare name, the
    // last the file in real/; a count of 0 is two links naming each other. Their names end in the
    // file's extension, which the exports add to a name without it.
    const auto chain = [this](int count, const std::string& extension, const std::string& file) {
        const auto link = [&](int i) { return std::to_string(count) + "-" + std::to_string(i) + extension; };
        if (count == 0) {
            std::filesystem::create_symlink(link(2), File("links/" + link(1)));
            std::filesystem::create_symlink(link(1), File("links/" + link(2)));
        }
        for (int i = 1; i <= count; i++)
            std::filesystem::create_symlink(i < count ? link(i + 1) : file, File("links/" + link(i)));
        return File("links/" + link(1));
    };
    // Where each link of the folder points.
    const auto links = [this] {
        std::vector<std::pair<std::string, std::string>> found;
        for (const std::string& name : Listing(File("links"))) {
            EXPECT_TRUE(IsLink(File("links/" + name))) << name;
            found.emplace_back(name, std::filesystem::read_symlink(File("links/" + name)).string());
        }
        return found;
    };

    std::vector<SaveCommand> commands{{"work state", ID_FILE_SAVE_AS, 1, ".psq", kCannotSaveWorkState}};
    commands.insert(commands.end(), std::begin(kExports), std::end(kExports));
    const struct {
        int links; // 0: a loop
        bool saved;
    } cases[] = {{39, true}, {40, true}, {41, false}, {0, false}};
    for (const auto& l : cases)
        for (const SaveCommand& c : commands) {
            SCOPED_TRACE(testing::Message() << c.what << " through " << l.links << " links");
            messages.clear();
            const std::string file = File("real/" + std::to_string(l.links) + c.extension);
            std::ofstream(file, std::ios::binary) << "old";
            const std::string first = chain(l.links, c.extension, file);
            // The title follows a save as at the frame's next idle time.
            EXPECT_TRUE(QTest::qWaitFor(
                [this] { return Frame()->GetWindowText() == Doc()->GetTitle() + " - Ostrel合成"; }));
            const auto pathAndTitle = PathAndTitle();
            const std::vector<std::string> before = Files();
            const std::vector<std::string> beforeReal = Listing(File("real"));
            const auto beforeLinks = links();
            Command(c.id, c.type, first);
            if (l.saved) {
                EXPECT_TRUE(messages.empty()) << messages.front();
                ExpectWritten(c.id, file);
            } else {
                EXPECT_EQ(messages, std::vector<std::string>{c.message + first});
                EXPECT_EQ(ReadFile(file), "old");
                EXPECT_EQ(PathAndTitle(), pathAndTitle);
            }
            EXPECT_EQ(links(), beforeLinks);
            EXPECT_EQ(Files(), before);
            EXPECT_EQ(Listing(File("real")), beforeReal);
        }
}
