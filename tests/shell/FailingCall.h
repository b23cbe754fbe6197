#pragma once
// A flush to disk, a close or a rename that fails. The shell test program is linked with these
// calls wrapped (-Wl,--wrap=fsync,--wrap=close,--wrap=rename), which reaches every call from the
// program's own code.

// While it lives, every call of its kind from the program's code fails with EIO; outside it the
// calls work. A failing close still releases the descriptor, as the system's does.
class FailingCall {
public:
    enum Kind { Sync, Close, Rename };

    explicit FailingCall(Kind kind);
    ~FailingCall();
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;

    // How many calls failed since it was made.
    int Failed() const;
};
