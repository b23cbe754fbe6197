/*
 * Wraps a POSIX file descriptor. Open maps the flags onto open(2) and refuses folders. Read and
 * Write loop over partial transfers and interrupted calls. A failing read or write becomes a
 * CFileException carrying the path given to Open.
 */
#include "platform/afx/CFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/afx/CFileException.h"

CFile::~CFile()
{
    Close();
}

BOOL CFile::Open(const char* path, UINT flags)
{
    Close();
    if (!path)
        return FALSE;
    // O_CLOEXEC keeps the descriptor from passing into programs started with exec.
    int oflags = O_CLOEXEC;
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeCreate) {
        // Emptying needs write access; a create without it still creates or empties the file.
        if ((oflags & O_ACCMODE) == O_RDONLY)
            oflags = (oflags & ~O_ACCMODE) | O_WRONLY;
        oflags |= O_CREAT | O_TRUNC;
    }
    const int fd = ::open(path, oflags, 0666);
    if (fd < 0)
        return FALSE;
    struct stat st {};
    // open(2) accepts a folder for reading, so the status check turns it away here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return FALSE;
    }
    m_fd = fd;
    m_path = path;
    return TRUE;
}

void CFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

UINT CFile::Read(void* buffer, UINT count)
{
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Throw(CFileException::generic, errno);
        }
        // Zero means the end of the file, and only then does Read return fewer than count bytes.
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    const auto* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // ENOSPC is told apart as diskFull; every other error is generic.
            Throw(errno == ENOSPC ? CFileException::diskFull : CFileException::generic, errno);
        }
        done += static_cast<UINT>(n);
    }
}

std::uint64_t CFile::GetLength() const
{
    struct stat st {};
    // A closed file or a failed status reads as length 0.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

void CFile::Throw(int cause, int error) const
{
    throw CFileException(cause, error, m_path);
}
