/*
 * Makes fsync, close or rename fail on demand through the linker's --wrap symbols: a FailingCall
 * sets the one failing kind, each matching call returns -1 with errno EIO and is counted, and its
 * destructor restores normal calls.
 */
#include "FailingCall.h"

#include <atomic>
#include <cerrno>

namespace {

constexpr int kNone = -1;
std::atomic<int> g_failing{kNone};
std::atomic<int> g_failed{0};

// True when a call of `kind` is to fail; it is counted.
bool Fails(FailingCall::Kind kind)
{
    if (g_failing.load() != kind)
        return false;
    g_failed++;
    errno = EIO;
    return true;
}

} // namespace

extern "C" {
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd)
{
    return Fails(FailingCall::Sync) ? -1 : __real_fsync(fd);
}

int __wrap_close(int fd)
{
    // The descriptor is really closed even when failure is reported.
    const int closed = __real_close(fd);
    return Fails(FailingCall::Close) ? -1 : closed;
}

int __wrap_rename(const char* from, const char* to)
{
    return Fails(FailingCall::Rename) ? -1 : __real_rename(from, to);
}
}

FailingCall::FailingCall(Kind kind)
{
    g_failed = 0;
    g_failing = kind;
}

FailingCall::~FailingCall()
{
    g_failing = kNone;
}

int FailingCall::Failed() const
{
    return g_failed.load();
}
