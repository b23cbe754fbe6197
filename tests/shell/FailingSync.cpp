/*
 * Makes fsync fail with EIO while a FailingSync lives. The wrapped fsync reads a flag shared with
 * the constructor and destructor, and counts each call it refuses.
 */
#include "FailingSync.h"

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> g_failing{false};
std::atomic<int> g_failed{0};

} // namespace

extern "C" {
int __real_fsync(int fd);

int __wrap_fsync(int fd)
{
    if (g_failing.load()) {
        g_failed++;
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}
}

FailingSync::FailingSync()
{
    // The count is reset before the flag is raised, so Failed() counts only calls refused during
    // this instance.
    g_failed = 0;
    g_failing = true;
}

FailingSync::~FailingSync()
{
    g_failing = false;
}

int FailingSync::Failed() const
{
    return g_failed.load();
}
