/*
 * Reads a file's first bytes and checks its kind with plain POSIX calls; the two functions share
 * no state.
 */
#include "platform/win/FileHead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

long ReadFileHead(const char* path, void* buffer, std::size_t size)
{
    if (path == nullptr || (buffer == nullptr && size != 0)) {
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    bool failed = false;
    // read may return fewer bytes than asked, so it loops: EINTR retries, end of file stops with
    // what was read, and any other error gives -1. E.g. size 16 on a 10-byte file returns 10.
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return failed ? -1 : static_cast<long>(got);
}

bool IsRegularFile(const char* path)
{
    struct stat info {};
    return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}
