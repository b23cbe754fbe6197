#include "platform/win/FileReplace.h"

#include <cerrno>
#include <climits>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most links a path is followed through, as many as the system follows.
constexpr int kMostLinks = 40;

// The file a path finally names: each symbolic link on the way is replaced by what it names, a
// relative one read from the link's own folder. Empty for a loop of links, or a chain longer than
// the system follows.
std::string FollowLinks(std::string path)
{
    for (int followed = 0;; followed++) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        if (followed == kMostLinks)
            return {};
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return {};
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos)
                target = path.substr(0, slash + 1) + target;
        }
        path = target;
    }
}

// The folder part of a path, with its closing slash ("" for a bare name in the working folder).
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Creates a new file with a short name of its own in `folder`, for writing only; its name is
// stored in `name`. -1 when none can be made.
int CreateBeside(const std::string& folder, mode_t mode, std::string& name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; attempt++) {
        name = folder + ".ostrel-";
        for (int i = 0; i < 8; i++)
            name += kLetters[letter(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool ReplaceFileWhole(const char* path, const void* data, std::size_t size)
{
    if (path == nullptr || *path == '\0' || (data == nullptr && size != 0)) {
        return false;
    }
    // Only a regular file, or a path where nothing is yet, is written; the status is read
    // through any link.
    struct stat info {};
    const bool exists = ::stat(path, &info) == 0;
    if (exists ? !S_ISREG(info.st_mode) : errno != ENOENT) {
        return false;
    }
    // The new file is made beside the file a link names, so that the rename replaces that file
    // and the link stays. Its short name leaves room for a target name as long as a folder takes.
    const std::string target = FollowLinks(path);
    if (target.empty()) {
        return false;
    }
    std::string temporary;
    // A new file is made as any other (0666 less the umask); one that replaces a file gets its
    // permissions, set while only the owner can open it.
    const int fd = CreateBeside(FolderOf(target), exists ? 0600 : 0666, temporary);
    if (fd < 0) {
        return false;
    }
    bool written = (!exists || ::fchmod(fd, info.st_mode & 07777) == 0) &&
                   WriteAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
