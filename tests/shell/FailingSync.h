#pragma once
// A flush to disk that fails. The shell test program is linked with fsync wrapped
// (-Wl,--wrap=fsync), which reaches every call from the program's own code.

// While it lives, every fsync of the program's code fails with EIO; outside it fsync works.
class FailingSync {
public:
    FailingSync();
    ~FailingSync();
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;

    // How many calls failed since it was made.
    int Failed() const;
};
