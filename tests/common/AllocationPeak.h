#pragma once

#include <vector>

// The highest the heap in use has stood since this was made, above where it stood then, counted by
// the C library allocator's wrappers of the test program that links this (all threads). Builds
// whose sanitizer brings an allocator of its own count nothing: Counted() is false there, and no
// allocation is made to fail.
class AllocationPeak {
public:
    AllocationPeak();
    ~AllocationPeak(); // lifts the limit of FailAbove
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;

    long long Bytes() const;
    // From now on, an allocation that would take the heap in use more than `bytes` above where
    // it stood when this was made fails: malloc gives null, new throws std::bad_alloc.
    void FailAbove(long long bytes);
    static bool Counted();
    // The limits to step an operation through that takes `need` bytes at its peak: from `least`
    // up to `need` in `steps` even steps, then a tenth more than `need`, where the operation has
    // all it needs (what a heap block takes beyond its size varies by some bytes from run to run).
    static std::vector<long long> Limits(long long least, long long need, long long steps);

private:
    long long m_start;
};
